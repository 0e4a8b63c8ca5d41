#include "tools/asset_gen/sprite_sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "tools/asset_gen/pixel_font.h"

namespace asset_gen {

namespace {

bool ParseGroups(const std::string& s) {
    if (s.empty()) return false;
    std::size_t start = 0;
    int count = 0;
    while (start <= s.size()) {
        const std::size_t plus = std::min(s.find('+', start), s.size());
        const auto n = ParseInt(s.substr(start, plus - start));
        if (!n || *n < 0 || *n > 511 || ++count > 8) return false;
        start = plus + 1;
    }
    return true;
}

bool ParseFlags(const std::string& s, SpriteEntry& e) {
    if (s == "-") return true;
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t comma = std::min(s.find(',', start), s.size());
        const std::string flag = s.substr(start, comma - start);
        if (flag == "dot") {
            e.dot = true;
        } else if (flag.rfind("scale=", 0) == 0) {
            const std::string v = flag.substr(6);
            const std::size_t x = v.find('x');
            if (!ParseReal(v.substr(0, x)) || (x != std::string::npos && !ParseReal(v.substr(x + 1)))) return false;
            e.scale = v;
        } else {
            return false;
        }
        start = comma + 1;
    }
    return true;
}

StringCode ParseId(const std::string& field) {
    if (auto n = ParseInt(field)) return static_cast<StringCode>(*n);
    return StrCode(field);
}

}  // namespace

bool ParseSpriteManifest(const Manifest& m, std::vector<SpriteSheet>& sheets, std::string& error) {
    std::set<std::pair<StringCode, StringCode>> seen;
    std::set<std::string> sheetNames;
    for (const auto& l : m.lines) {
        const auto& f = l.fields;
        if (f[0] == "sheet") {
            if (f.size() != 3 || !ParseGroups(f[2])) {
                error = LineError(m, l, "expected: sheet NAME GROUPS");
                return false;
            }
            if (!sheetNames.insert(f[1]).second) {
                error = LineError(m, l, "sheet " + f[1] + " is named twice");
                return false;
            }
            sheets.push_back(SpriteSheet{f[1], f[2], {}, 0, 0});
            continue;
        }
        if (sheets.empty()) {
            error = LineError(m, l, "sprite before the first sheet line");
            return false;
        }
        if (f.size() < 6 || f.size() > 8) {
            error = LineError(m, l, "expected: FAMILY ID WIDTH HEIGHT SHAPE COLOUR [FLAGS] [\"LABEL\"]");
            return false;
        }
        SpriteEntry e;
        e.family = ParseCode(f[0]);
        const auto w = ParseInt(f[2]), h = ParseInt(f[3]);
        const auto colour = ParseColour(f[5]);
        if (!w || !h || *w < 1 || *h < 1 || *w > kSheetWidth - 2 * kGutter || *h > 1024) {
            error = LineError(m, l, "bad size " + f[2] + " x " + f[3]);
            return false;
        }
        if (!colour) {
            error = LineError(m, l, "bad colour " + f[5]);
            return false;
        }
        e.width = static_cast<int>(*w);
        e.height = static_cast<int>(*h);
        e.colour = *colour;
        if (f.size() > 6 && !ParseFlags(f[6], e)) {
            error = LineError(m, l, "bad flags " + f[6]);
            return false;
        }
        if (f.size() > 7) e.label = f[7];
        std::vector<SpriteEntry> made;
        if (f[4] == "glyphs") {
            if (f[1] != "ascii") {
                error = LineError(m, l, "a glyphs row takes the id ascii");
                return false;
            }
            e.glyph = true;
            for (int ch = 0x20; ch <= 0x7e; ++ch) {
                SpriteEntry g = e;
                g.id = static_cast<StringCode>(ch);
                g.label = std::string(1, static_cast<char>(ch));
                made.push_back(g);
            }
        } else {
            const auto shape = ParseShape(f[4]);
            if (!shape) {
                error = LineError(m, l, "unknown shape " + f[4]);
                return false;
            }
            e.shape = *shape;
            e.id = ParseId(f[1]);
            made.push_back(e);
        }
        for (auto& s : made) {
            if (!seen.insert({s.family, s.id}).second) {
                error = LineError(m, l, "sprite " + CodeName(s.family) + " / " + CodeName(s.id) + " is listed twice");
                return false;
            }
            sheets.back().sprites.push_back(std::move(s));
        }
    }
    return true;
}

void LayOutSheet(SpriteSheet& sheet) {
    int x = 0, y = 0, shelf = 0, widest = 0;
    for (auto& s : sheet.sprites) {
        const int cw = s.width + 2 * kGutter, ch = s.height + 2 * kGutter;
        if (x > 0 && x + cw > kSheetWidth) {
            y += shelf;
            x = 0;
            shelf = 0;
        }
        s.x = x + kGutter;
        s.y = y + kGutter;
        x += cw;
        widest = std::max(widest, x);
        shelf = std::max(shelf, ch);
    }
    sheet.width = std::max(widest, 1);
    sheet.height = std::max(y + shelf, 1);
}

std::string SpriteDictionaryText(const std::vector<SpriteSheet>& sheets) {
    std::string out =
        "# Sprite dictionary written by the asset generator from tools/manifests/sprites.txt.\n"
        "# groups,serial,family,id,path,x,y,width,height,left,right,top,bottom,alternate,scale,mipmap,dot,cut,"
        "compressed\n"
        "CobaltMarchers sprite dictionary version 4\n";
    char row[512];
    for (const auto& sheet : sheets)
        for (const auto& s : sheet.sprites) {
            std::snprintf(row, sizeof row, "%s,-1,0x%016llx,0x%llx,asset/sprites/%s.png,%d,%d,%d,%d,0,0,0,0,-1,%s,0,%s,No,No\n",
                          sheet.groups.c_str(), static_cast<unsigned long long>(s.family),
                          static_cast<unsigned long long>(s.id), sheet.name.c_str(), s.x, s.y, s.width, s.height,
                          s.scale.c_str(), s.dot ? "Yes" : "No");
            out += row;
        }
    return out;
}

namespace {

// Dot glyph cells up to this tall are drawn from the pixel fonts: a face
// rasterised at so few pixels merges i with l and ( with |. Taller dot cells
// keep the face's own shapes.
constexpr int kPixelFontMaxCellHeight = 10;

// Stretched coverage at or above this is a set pixel of a dot glyph; below
// it, clear. Lower than half, so the thin strokes of a few-pixel glyph stay.
constexpr double kDotGlyphThreshold = 0.3;

// Glyphs fill their cell: the capitals reach from the top to the baseline
// near the bottom, centred across. At the few pixels of a glyph cell no
// stroke covers a whole pixel, so the glyph's coverage is stretched until
// its strongest pixel is fully covered: a white glyph stays white, and the
// colour a job multiplies it by shows at full strength instead of faint. A
// dot glyph (drawn nearest-neighbour) is a pixel font: each pixel is set or
// clear. The row's colour, its alpha included, is then painted at that
// coverage.
void PaintGlyphCell(Canvas& cell, const SpriteEntry& s, const TextFace& face) {
    if (s.dot && s.height <= kPixelFontMaxCellHeight) {
        PaintPixelGlyph(cell, s.label[0], s.colour);
        return;
    }
    const double size = s.height * 1.1;
    const double w = face.Measure(s.label, size);
    Canvas coverage(s.width, s.height);
    face.DrawLine(coverage, std::round((s.width - w) / 2.0), std::round(s.height * 0.8), s.label, size,
                  0xffffffff);
    int strongest = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            strongest = std::max<int>(strongest, coverage.At(x, y) >> 24);
    if (strongest == 0) return;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            double c = static_cast<double>(coverage.At(x, y) >> 24) / strongest;
            if (s.dot) c = c >= kDotGlyphThreshold ? 1.0 : 0.0;
            if (c > 0.0) cell.Blend(x, y, s.colour, c);
        }
}

}  // namespace

Canvas PaintSheet(const SpriteSheet& sheet, const TextFace& face) {
    Canvas c(sheet.width, sheet.height);
    for (const auto& s : sheet.sprites) {
        // Each cell is painted on its own canvas so nothing can spill into
        // the gutter.
        Canvas cell(s.width, s.height);
        if (s.glyph) {
            PaintGlyphCell(cell, s, face);
        } else {
            PaintShape(cell, 0, 0, s.width, s.height, s.shape, s.colour, s.label, face);
        }
        c.Paste(cell, s.x, s.y);
    }
    return c;
}

}  // namespace asset_gen
