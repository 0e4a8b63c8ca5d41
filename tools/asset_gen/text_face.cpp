/*
 * Loads a TrueType face into memory and uses stb_truetype to measure and rasterise UTF-8 text onto
 * a Canvas. Load reads the whole file into Impl::data, and stbtt_fontinfo keeps pointing into that
 * buffer, so it must live as long as the info. Measure, DrawLine and DrawCentred return early
 * unless the last Load succeeded. DrawCentred splits the text into lines, shrinks the pixel height
 * until every line fits, then calls Measure and DrawLine for each line.
 */
#include "tools/asset_gen/text_face.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace asset_gen {

struct TextFace::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool ok = false;
};

TextFace::TextFace() : impl_(std::make_unique<Impl>()) {}
TextFace::~TextFace() = default;

bool TextFace::Load(const std::string& path, int index) {
    // Cleared first so that a failed reload leaves the face unusable rather than half-replaced.
    impl_->ok = false;
    // Opened at the end so that tellg gives the file size.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    const std::streamsize size = f.tellg();
    if (size <= 0) return false;
    impl_->data.resize(static_cast<std::size_t>(size));
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(impl_->data.data()), size)) return false;
    // index picks a face inside a TTC collection; a negative offset means there is no such face.
    const int offset = stbtt_GetFontOffsetForIndex(impl_->data.data(), index);
    if (offset < 0) return false;
    impl_->ok = stbtt_InitFont(&impl_->info, impl_->data.data(), offset) != 0;
    return impl_->ok;
}

bool TextFace::loaded() const { return impl_->ok; }

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the count of continuation bytes: 110xxxxx gives 1, 1110xxxx gives 2
        // and 11110xxx gives 3; any other byte of 0x80 or above gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A bad lead byte, or a sequence that would run past the end, becomes '?' and consumes
        // only that one byte.
        if (extra < 0 || i + extra >= s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits. For "é" (0xC3 0xA9), 0xC3 & 0x1F = 3, then
        // (3 << 6) | 0x29 = 0xE9.
        uint32_t cp = extra == 0 ? c : (c & (0x3f >> extra));
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::vector<std::string> SplitTextLines(const std::string& s) {
    // Starts with one empty line, so empty input gives one empty line and a trailing break gives a
    // trailing empty line.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') {
            lines.emplace_back();
        } else if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            lines.emplace_back();
            // Skips the 'n' of the two-character escape.
            ++i;
        } else {
            lines.back() += s[i];
        }
    }
    return lines;
}

double TextFace::Measure(const std::string& utf8, double pixelHeight) const {
    if (!impl_->ok) return 0;
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(pixelHeight));
    double w = 0;
    for (uint32_t cp : DecodeUtf8(utf8)) {
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &advance, &lsb);
        // Width is the sum of the scaled advances, with no kerning and no bearing adjustment.
        w += advance * scale;
    }
    return w;
}

void TextFace::DrawLine(Canvas& canvas, double x, double baseline, const std::string& utf8, double pixelHeight,
                        uint32_t colour) const {
    if (!impl_->ok) return;
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(pixelHeight));
    double pen = x;
    for (uint32_t cp : DecodeUtf8(utf8)) {
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &advance, &lsb);
        // Splits the pen into a whole pixel column and a subpixel shift; for a pen at 10.4, left
        // is 10 and shift is 0.4.
        const double left = std::floor(pen);
        const float shift = static_cast<float>(pen - left);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(&impl_->info, static_cast<int>(cp), scale, scale, shift, 0.f, &x0, &y0,
                                            &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // Blank glyphs such as space have an empty box, so nothing is drawn for them, but the pen
        // still advances.
        if (gw > 0 && gh > 0) {
            std::vector<unsigned char> bitmap(static_cast<std::size_t>(gw) * gh);
            stbtt_MakeCodepointBitmapSubpixel(&impl_->info, bitmap.data(), gw, gh, gw, scale, scale, shift, 0.f,
                                              static_cast<int>(cp));
            const int ox = static_cast<int>(left) + x0;
            const int oy = static_cast<int>(std::lround(baseline)) + y0;
            for (int j = 0; j < gh; ++j)
                for (int i = 0; i < gw; ++i) {
                    const unsigned char a = bitmap[static_cast<std::size_t>(j) * gw + i];
                    // The glyph coverage becomes the blend alpha.
                    if (a) canvas.Blend(ox + i, oy + j, colour, a / 255.0);
                }
        }
        pen += advance * scale;
    }
}

void TextFace::DrawCentred(Canvas& canvas, int x, int y, int w, int h, const std::string& utf8, double pixelHeight,
                           uint32_t colour) const {
    if (!impl_->ok || utf8.empty()) return;
    const std::vector<std::string> lines = SplitTextLines(utf8);
    double size = pixelHeight;
    // Shrinks by one pixel until the widest line fits w and the lines fit h. For example, three
    // lines at 20 in h = 50 need 60, so the size drops to 16 (48). The loop stops at 6 even if the
    // text still does not fit.
    for (;;) {
        double widest = 0;
        for (const auto& line : lines) widest = std::max(widest, Measure(line, size));
        if ((widest <= w && size * lines.size() <= h) || size <= 6) break;
        size -= 1;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&impl_->info, static_cast<float>(size));
    const double lineHeight = (ascent - descent) * scale;
    // Centres the block vertically; the line gap from the font is ignored.
    const double top = y + (h - lineHeight * lines.size()) / 2.0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double lw = Measure(lines[i], size);
        // The x is rounded so that each line starts on a whole pixel.
        DrawLine(canvas, std::round(x + (w - lw) / 2.0), top + ascent * scale + lineHeight * i, lines[i], size,
                 colour);
    }
}

}  // namespace asset_gen
