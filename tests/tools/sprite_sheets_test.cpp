/*
 * Tests the sprite sheet generator from manifest to pixels. ParseAll parses manifest text into
 * SpriteSheets and lays each one out. PaintedSheet paints a laid-out sheet with a loaded TextFace,
 * writes it as a PNG and reads it back as RGBA, so checks see exactly what was written. Every
 * painting test loads the face at kFace first. Other tests check the dictionary text, the manifest
 * errors, and that the real sprites manifest holds the entries named by the unlock registry, the
 * achievement table, the achievement announcer and the button prompts.
 */
#include "tools/asset_gen/sprite_sheets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/media/achievement_announcer.h"
#include "engine/media/button_prompt.h"
#include "engine/media/graph_control.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/graphics.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/manifest_fault.h"

namespace asset_gen {
namespace {

// Each painting test loads this face file at index 0 and stops if it cannot be loaded.
constexpr const char* kFace = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// One row of every shape, odd sizes included, packed onto two sheets.
constexpr const char* kAllShapes = R"(sheet actors 2+20
player 0 48 48 figure-left 0x3080ff
player 1 48 48 figure-right 0x3080ff
enemy  0 40 44 figure-up 0xff4040
enemy  1 40 44 figure-down 0xff4040
bullet 0 17 17 disc 0xff40ff
item meat 32 32 icon 0xe0a020 - "Meat"
ui 0 500 30 panel 0x203060 - "Wide panel wraps the shelf"
ui 1 64 64 spinner 0x66ccff
ui 2 20 10 label 0xffffff - "x"
sheet system 0
dot 0 2 2 box 0xffffff dot
font ascii 8 14 glyphs 0xffffff dot,scale=2x1
)";

// Row-major RGBA bytes; alpha reads the fourth byte of pixel (x, y), so callers must keep x and y
// within w and h.
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    unsigned char alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3]; }
};

// A temporary folder holds the PNG only for this call; a failed read returns an empty 0 by 0
// Image.
Image PaintedSheet(const SpriteSheet& sheet, const TextFace& face) {
    TempDir dir;
    const std::string path = (dir.path() / "sheet.png").string();
    EXPECT_TRUE(PaintSheet(sheet, face).WritePng(path));
    Image img;
    if (kit::ReadImageFile(path.c_str(), &img.w, &img.h, &img.rgba) != 0) img = Image{};
    return img;
}

std::vector<SpriteSheet> ParseAll(const std::string& text) {
    Manifest m;
    std::string error;
    EXPECT_TRUE(ParseManifestText("sprites.txt", text, m, error)) << error;
    std::vector<SpriteSheet> sheets;
    EXPECT_TRUE(ParseSpriteManifest(m, sheets, error)) << error;
    // Every sheet is laid out before it is returned, and the tests take positions and sheet sizes
    // only from these laid-out sheets.
    for (auto& s : sheets) LayOutSheet(s);
    return sheets;
}

TEST(SpriteSheets, EveryCellHasATransparentGutterAndNoCellsOverlap) {
    TextFace face;
    ASSERT_TRUE(face.Load(kFace, 0));
    for (const auto& sheet : ParseAll(kAllShapes)) {
        SCOPED_TRACE(sheet.name);
        const Image img = PaintedSheet(sheet, face);
        ASSERT_EQ(img.w, sheet.width);
        ASSERT_EQ(img.h, sheet.height);
        // owner maps each pixel to the index of the cell that claimed it, or -1 while free, so a
        // second claim shows an overlap.
        std::vector<int> owner(static_cast<std::size_t>(img.w) * img.h, -1);
        for (std::size_t i = 0; i < sheet.sprites.size(); ++i) {
            const auto& s = sheet.sprites[i];
            // The cell grown by the gutter lies on the sheet and on no other cell.
            for (int y = s.y - kGutter; y < s.y + s.height + kGutter; ++y)
                for (int x = s.x - kGutter; x < s.x + s.width + kGutter; ++x) {
                    // Every pixel of the grown cell must lie on the sheet, so a cell at the
                    // sheet's edge still needs kGutter pixels of margin.
                    ASSERT_TRUE(x >= 0 && y >= 0 && x < img.w && y < img.h);
                    int& o = owner[static_cast<std::size_t>(y) * img.w + x];
                    ASSERT_EQ(o, -1) << "cells " << o << " and " << i << " overlap";
                    o = static_cast<int>(i);
                    const bool inside = x >= s.x && y >= s.y && x < s.x + s.width && y < s.y + s.height;
                    if (!inside) {
                        // Gutter pixels must be fully transparent so no neighbour's colour can
                        // show at a sprite's border.
                        EXPECT_EQ(img.alpha(x, y), 0) << "gutter pixel " << x << "," << y;
                    }
                }
            // A sprite labelled with a single space, such as the space glyph, may be blank; every
            // other sprite must paint at least one pixel.
            if (s.label != " ") {
                int opaque = 0;
                for (int y = s.y; y < s.y + s.height; ++y)
                    for (int x = s.x; x < s.x + s.width; ++x) opaque += img.alpha(x, y) > 0;
                EXPECT_GT(opaque, 0) << "sprite " << i << " is empty";
            }
        }
    }
}

TEST(SpriteSheets, PlainBoxIsTwoByTwoOpaqueWhite) {
    TextFace face;
    ASSERT_TRUE(face.Load(kFace, 0));
    const auto sheets = ParseAll(kAllShapes);
    // The second sheet is system, and its first sprite is the 2 by 2 dot box.
    const SpriteSheet& system = sheets[1];
    const SpriteEntry& box = system.sprites[0];
    // The family code is pinned to this literal, so any change in how the name is coded fails
    // here.
    EXPECT_EQ(box.family, 0x000000000b87633aull);
    EXPECT_EQ(box.id, 0u);
    const Image img = PaintedSheet(system, face);
    // All four pixels must be opaque white: a six-digit colour paints at full alpha.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const unsigned char* p = &img.rgba[(static_cast<std::size_t>(box.y + y) * img.w + box.x + x) * 4];
            EXPECT_EQ(p[0], 255);
            EXPECT_EQ(p[1], 255);
            EXPECT_EQ(p[2], 255);
            EXPECT_EQ(p[3], 255);
        }
}

// A background layer: clear along its top, filled along its bottom, and its
// hill line meets itself across the width, so copies side by side join.
TEST(SpriteSheets, BandIsClearAboveFilledBelowAndTilesAcross) {
    TextFace face;
    ASSERT_TRUE(face.Load(kFace, 0));
    // The eight-digit colour's top byte is its alpha, here 0xff, fully opaque.
    const auto sheets = ParseAll("sheet layers 20\nlayer 1 320 60 band 0xff336633\n");
    const SpriteEntry& band = sheets[0].sprites[0];
    const Image img = PaintedSheet(sheets[0], face);
    // edge(x) is the first opaque row from the top in column x, or band.height when the whole
    // column is clear.
    auto edge = [&](int x) {
        int y = 0;
        while (y < band.height && img.alpha(band.x + x, band.y + y) == 0) ++y;
        return y;
    };
    for (int x = 0; x < band.width; ++x) {
        EXPECT_EQ(img.alpha(band.x + x, band.y), 0) << x;
        EXPECT_EQ(img.alpha(band.x + x, band.y + band.height - 1), 255) << x;
    }
    // The first and last columns' hill heights differ by at most one row, so copies set side by
    // side join without a step.
    EXPECT_LE(std::abs(edge(0) - edge(band.width - 1)), 1);
    // lowest and highest collect the smallest and largest edge row over all columns; a gap of more
    // than 10 rows means the hill line really rises and falls.
    int lowest = band.height, highest = 0;
    for (int x = 0; x < band.width; ++x) {
        lowest = std::min(lowest, edge(x));
        highest = std::max(highest, edge(x));
    }
    EXPECT_GT(highest - lowest, 10) << "hills, not a flat stripe";
}

// A background band's label is placeholder art, not HUD text: drawn 4
// times its size, it stays small (at most 8 rows, 32 on the screen) and
// within the band's rows 38 to 122 (screen rows 152 to 488, clear of the
// boss bar above and the status panels below); a band too short to reach
// those rows carries none.
TEST(SpriteSheets, BandLabelsStaySmallAndClearOfTheHud) {
    TextFace face;
    ASSERT_TRUE(face.Load(kFace, 0));
    const struct {
        int height;
        bool labelled;
    } bands[] = {{175, true}, {129, true}, {60, true}, {40, false}};
    for (const auto& band : bands) {
        SCOPED_TRACE(band.height);
        // Painting the band once without and once with a label isolates the label, since only the
        // rows it touched differ.
        Canvas plain(320, band.height), labelled(320, band.height);
        PaintShape(plain, 0, 0, 320, band.height, Shape::Band, 0xff919041, "", face);
        PaintShape(labelled, 0, 0, 320, band.height, Shape::Band, 0xff919041, "L11", face);
        int top = band.height, bottom = -1;
        for (int y = 0; y < band.height; ++y)
            for (int x = 0; x < 320; ++x)
                if (plain.At(x, y) != labelled.At(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // A 40-row band cannot fit an 8-row label starting at row 38 (38 + 8 = 46), so both
        // canvases must match everywhere.
        if (!band.labelled) {
            EXPECT_EQ(bottom, -1) << "rows " << top << " to " << bottom;
            continue;
        }
        ASSERT_GE(bottom, 0) << "the label was drawn";
        EXPECT_GE(top, 38);
        EXPECT_LE(bottom, 122);
        EXPECT_LE(bottom - top + 1, 8);
    }
}

// Small glyph cells: no stroke covers a whole pixel, yet every glyph has a
// fully covered pixel in the row's colour, so a job's colour shows at full
// strength; a dot (pixel) font has only set and clear pixels; a row whose
// colour is half transparent peaks at that alpha.
TEST(SpriteSheets, GlyphsReachTheirRowsColourAndDotGlyphsArePixels) {
    TextFace face;
    ASSERT_TRUE(face.Load(kFace, 0));
    // The third row's colour 0x80ffffff carries alpha 0x80 = 128, which is its expected peak.
    const auto sheets = ParseAll(
        "sheet glyphs 0\n"
        "pixel ascii 4 6 glyphs 0xffffff dot\n"
        "small ascii 10 14 glyphs 0x70ff90\n"
        "shade ascii 9 14 glyphs 0x80ffffff\n");
    const Image img = PaintedSheet(sheets[0], face);
    const struct {
        StringCode family;
        int peakAlpha;
        uint32_t rgb;
        bool pixels;
    } rows[] = {
        {StrCode("pixel"), 255, 0xffffff, true},
        {StrCode("small"), 255, 0x70ff90, false},
        {StrCode("shade"), 128, 0xffffff, false},
    };
    for (const auto& row : rows) {
        for (const SpriteEntry& s : sheets[0].sprites) {
            // Space glyphs are skipped because they have no pixels to check.
            if (s.family != row.family || s.label == " ") continue;
            SCOPED_TRACE(s.label);
            int peak = 0, otherColour = 0, partlySet = 0;
            for (int y = s.y; y < s.y + s.height; ++y)
                for (int x = s.x; x < s.x + s.width; ++x) {
                    const unsigned char* p = &img.rgba[(static_cast<std::size_t>(y) * img.w + x) * 4];
                    // peak tracks the highest alpha; among painted pixels, otherColour counts RGB
                    // values other than the row's, and partlySet counts alpha below 255.
                    peak = std::max<int>(peak, p[3]);
                    if (p[3] == 0) continue;
                    // RGB is packed as 0xRRGGBB to compare with the row colour: a pixel of 112,
                    // 255, 144 gives 0x70ff90.
                    otherColour += (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) != row.rgb;
                    partlySet += p[3] != 255;
                }
            EXPECT_EQ(peak, row.peakAlpha);
            EXPECT_EQ(otherColour, 0);
            // Only the dot row must be strictly set or clear; the other rows may have partial edge
            // pixels but must still reach their peak alpha.
            if (row.pixels) {
                EXPECT_EQ(partlySet, 0) << "a dot glyph's pixels are set or clear";
            }
        }
    }
}

// The small dot glyph fonts (the menus' 4 x 8 and 6 x 8, the HUD's 4 x 6)
// tell every letter apart: no two glyphs of a family are alike (in the
// 6-pixel-tall design lower case is drawn as small capitals), the pairs a
// reader confuses first differ in more than a pixel, every glyph keeps its
// cell's last column clear, and the 8-pixel-tall cells their top row, so
// that neighbouring letters and lines set one cell apart do not touch.
TEST(SpriteSheets, SmallDotGlyphsTellTheirLettersApart) {
    TextFace face;
    ASSERT_TRUE(face.Load(kFace, 0));
    const auto sheets = ParseAll(
        "sheet glyphs 0\n"
        "menu ascii 4 8 glyphs 0xffffff dot\n"
        "wide ascii 6 8 glyphs 0xffffff dot\n"
        "hud ascii 4 6 glyphs 0xffffff dot\n");
    const Image img = PaintedSheet(sheets[0], face);
    // cellOf returns the family's sprite whose label starts with c, or null; differing counts
    // pixels set in one glyph and clear in the other, compared at the same offsets over a's size.
    auto cellOf = [&](StringCode family, char c) {
        for (const SpriteEntry& s : sheets[0].sprites)
            if (s.family == family && s.label[0] == c) return &s;
        return static_cast<const SpriteEntry*>(nullptr);
    };
    auto differing = [&](const SpriteEntry& a, const SpriteEntry& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += (img.alpha(a.x + x, a.y + y) > 0) != (img.alpha(b.x + x, b.y + y) > 0);
        return n;
    };
    // Each string is a pair of characters, first and second, that must differ in at least two
    // pixels in every family.
    const char* confused[] = {"il", "l1", "Il", "i!", "(|", ")|", "[(", "0O", "DO", "ND", "MN", "HN", "5S", "8B", "2Z"};
    for (const char* family : {"menu", "wide", "hud"}) {
        SCOPED_TRACE(family);
        const StringCode code = StrCode(family);
        // The hud family draws lower case as small capitals, so pairs with a lower-case letter are
        // allowed to match there and are skipped.
        const bool smallCapitals = std::string(family) == "hud";
        for (const SpriteEntry& a : sheets[0].sprites) {
            if (a.family != code) continue;
            const char ca = a.label[0];
            for (int y = 0; y < a.height; ++y)
                EXPECT_EQ(img.alpha(a.x + a.width - 1, a.y + y), 0) << "'" << ca << "' fills its last column";
            if (a.height >= 8)
                for (int x = 0; x < a.width; ++x) EXPECT_EQ(img.alpha(a.x + x, a.y), 0) << "'" << ca << "' fills its top row";
            for (const SpriteEntry& b : sheets[0].sprites) {
                const char cb = b.label[0];
                // The check cb <= ca visits each unordered pair once and never compares a glyph
                // with itself.
                if (b.family != code || cb <= ca) continue;
                if (smallCapitals && (std::islower(static_cast<unsigned char>(ca)) ||
                                      std::islower(static_cast<unsigned char>(cb))))
                    continue;
                EXPECT_GT(differing(a, b), 0) << "'" << ca << "' and '" << cb << "' look alike";
            }
        }
        for (const char* pair : confused) {
            const SpriteEntry* a = cellOf(code, pair[0]);
            const SpriteEntry* b = cellOf(code, pair[1]);
            // Each confused pair must exist in every family, hud included, and here lower-case
            // pairs such as i and l are checked even in hud.
            ASSERT_TRUE(a && b);
            EXPECT_GE(differing(*a, *b), 2) << "'" << pair[0] << "' and '" << pair[1] << "'";
        }
    }
}

// Splits on every comma with no quoting, so n commas give n + 1 fields, empty ones included:
// "a,,b" gives a, an empty field and b.
std::vector<std::string> SplitComma(const std::string& s) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == ',')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

TEST(SpriteSheets, DictionaryIsVersionFourWithOneRowPerSprite) {
    const auto sheets = ParseAll(kAllShapes);
    const std::string dict = SpriteDictionaryText(sheets);
    std::vector<std::string> rows;
    std::string header;
    std::size_t start = 0;
    // Lines are split at newlines; blank lines and # comments are skipped, the first remaining
    // line is the header, and the rest are sprite rows.
    while (start < dict.size()) {
        const std::size_t end = dict.find('\n', start);
        const std::string line = dict.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (header.empty())
            header = line;
        else
            rows.push_back(line);
    }
    // The header's fifth blank-separated field is the version.
    std::vector<std::string> fields;
    // Splits the header at single spaces; j is clamped to the header's end so the last field is
    // taken whole.
    for (std::size_t i = 0, j; i < header.size(); i = j + 1) {
        j = std::min(header.find(' ', i), header.size());
        fields.push_back(header.substr(i, j - i));
    }
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[4], "4");

    std::size_t sprites = 0;
    for (const auto& s : sheets) sprites += s.sprites.size();
    // Rows follow the order of the sheets and their sprites, one row each, so row r pairs with the
    // r-th sprite overall.
    ASSERT_EQ(rows.size(), sprites);
    std::size_t r = 0;
    for (const auto& sheet : sheets)
        for (const auto& s : sheet.sprites) {
            const auto f = SplitComma(rows[r++]);
            // Field 0 is the sheet's groups, fields 2 and 3 the family and id in hex, 4 the PNG
            // path, 5 to 8 the rectangle, 16 the dot flag, and 17 is expected to read No.
            ASSERT_EQ(f.size(), 19u) << rows[r - 1];
            EXPECT_EQ(f[0], sheet.groups);
            EXPECT_EQ(std::stoull(f[2], nullptr, 16), s.family);
            EXPECT_EQ(std::stoull(f[3], nullptr, 16), s.id);
            EXPECT_EQ(f[4], "asset/sprites/" + sheet.name + ".png");
            EXPECT_EQ(std::stoi(f[5]), s.x);
            EXPECT_EQ(std::stoi(f[6]), s.y);
            EXPECT_EQ(std::stoi(f[7]), s.width);
            EXPECT_EQ(std::stoi(f[8]), s.height);
            EXPECT_EQ(f[16], s.dot ? "Yes" : "No");
            EXPECT_EQ(f[17], "No");
        }
    // Family and id codes: names go through StrCode, glyph ids are the bytes.
    EXPECT_EQ(sheets[0].sprites[5].id, StrCode("meat"));
    EXPECT_EQ(sheets[1].sprites[1].family, StrCode("font"));
    // In system, sprite 1 is the first font glyph, with id 0x20 (space), and the last has 0x7e
    // (tilde), so the ascii run covers the printable bytes.
    EXPECT_EQ(sheets[1].sprites[1].id, 0x20u);
    EXPECT_EQ(sheets[1].sprites.back().id, 0x7eu);
    // The scale flag keeps its value as text, 2x1 from "dot,scale=2x1".
    EXPECT_EQ(sheets[1].sprites[1].scale, "2x1");
}

TEST(SpriteSheets, ManifestFaultsNameTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a 0 2 2 box 0xffffff\n", "before the first sheet"},
        {"sheet s\n", "expected: sheet NAME GROUPS"},
        {"sheet s 512\n", "expected: sheet NAME GROUPS"},
        {"sheet s 0\na 0 2 box 0xffffff\n", "expected: FAMILY"},
        {"sheet s 0\na 0 0 2 box 0xffffff\n", "bad size"},
        {"sheet s 0\na 0 2 2 blob 0xffffff\n", "unknown shape"},
        {"sheet s 0\na 0 2 2 box white\n", "bad colour"},
        {"sheet s 0\na 0 2 2 box 0xffffff shiny\n", "bad flags"},
        {"sheet s 0\na 7 8 8 glyphs 0xffffff\n", "takes the id ascii"},
        {"sheet s 0\na 0 2 2 box 0xffffff\na 0x0 2 2 box 0xffffff\n", "listed twice"},
        {"sheet s 0\nsheet s 1\n", "named twice"},
    };
    // Among the refusals, 512 groups fail the sheet line, and ids 0 and 0x0 count as the same
    // number, so the second row is listed twice.
    for (const auto& c : cases)
        ExpectManifestFault("sprites.txt", c.text, [](const Manifest& m, std::string& error) {
            std::vector<SpriteSheet> sheets;
            return ParseSpriteManifest(m, sheets, error);
        }, c.message);
}

TEST(SpriteSheets, EveryUnlockHasItsPictureAndIcon) {
    Manifest m;
    std::vector<SpriteSheet> sheets;
    std::string error;
    ASSERT_TRUE(ReadManifest(CM_MANIFEST_DIR "/sprites.txt", m, error) && ParseSpriteManifest(m, sheets, error)) << error;
    // For each unlock id in registry order, both the picture family and the icon family must hold
    // a sprite with that id.
    for (uint64_t id : UnlockRegistry::GetInstance().order) {
        for (StringCode family : {UnlockPictureFamily, UnlockIconFamily}) {
            bool found = false;
            for (const SpriteSheet& sheet : sheets)
                for (const SpriteEntry& e : sheet.sprites) found = found || (e.family == family && e.id == id);
            EXPECT_TRUE(found) << CodeName(family) << " " << CodeName(id);
        }
    }
}

TEST(SpriteSheets, EveryAchievementHasItsIconsAndThePopupItsLock) {
    Manifest m;
    std::vector<SpriteSheet> sheets;
    std::string error;
    ASSERT_TRUE(ReadManifest(CM_MANIFEST_DIR "/sprites.txt", m, error) && ParseSpriteManifest(m, sheets, error)) << error;
    auto has = [&](StringCode family, StringCode id) {
        for (const SpriteSheet& sheet : sheets)
            for (const SpriteEntry& e : sheet.sprites)
                if (e.family == family && e.id == id) return true;
        return false;
    };
    for (const AchievementEntry& a : kAchievementTable) {
        for (const char* prefix : {"achievement-icons-small.", "achievement-icons-small.locked."})
            EXPECT_TRUE(has(PrependStrCode(prefix, StrCode(a.name)), GraphCtrl::id_CurrentLanguage)) << prefix << a.name;
    }
    EXPECT_TRUE(has(GameAchievementAnnouncer::kLockFamily, GameAchievementAnnouncer::kLockId));
    // The button prompt strip's body and cap are looked up at id 0.
    EXPECT_TRUE(has(ButtonPromptList::kStripBodyFamily, 0));
    EXPECT_TRUE(has(ButtonPromptList::kStripCapFamily, 0));
}

}  // namespace
}  // namespace asset_gen
