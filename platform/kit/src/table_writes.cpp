#include "table_writes.h"

#include <GLES3/gl31.h>
// (after gl31.h, which it extends)
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace kit::detail {

GLenum TexelOrder(GLuint tex) {
    GLint internal = 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    if (glGetError() != GL_NO_ERROR) internal = 0;
    if (internal == GL_RGBA8) return GL_RGBA;
    if (internal == GL_BGRA_EXT || internal == GL_BGRA8_EXT) return GL_BGRA_EXT;
    return 0;
}

bool ReadsBlueFirst() {
    static const bool reads = [] {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return extensions != nullptr && std::strstr(extensions, "GL_EXT_read_format_bgra") != nullptr;
    }();
    return reads;
}

namespace {

// Looks each texel of `texels` up in its table, in place: read in one
// texel order and written in the other or the same (blue first, or red
// first). Texel i takes table tables[i] (`kPerPixel`), or `table`.
template <bool kInBlueFirst, bool kOutBlueFirst, bool kPerPixel>
void LookUp(uint8_t* texels, size_t count, const LevelTable* table, const LevelTable* const* tables) {
    constexpr int kInRed = kInBlueFirst ? 2 : 0, kInBlue = kInBlueFirst ? 0 : 2;
    constexpr int kOutRed = kOutBlueFirst ? 2 : 0, kOutBlue = kOutBlueFirst ? 0 : 2;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* px = texels + i * 4;
        const uint8_t* t = (kPerPixel ? tables[i] : table)->rgba;
        const uint8_t* atRed = t + px[kInRed] * 4;
        const uint8_t green = t[px[1] * 4 + 1], blue = t[px[kInBlue] * 4 + 2];
        px[kOutRed] = atRed[0];
        px[1] = green;
        px[kOutBlue] = blue;
        px[3] = atRed[3];
    }
}

using LookUpFunction = void (*)(uint8_t*, size_t, const LevelTable*, const LevelTable* const*);

template <bool kPerPixel>
LookUpFunction LookUpFor(bool inBlueFirst, bool outBlueFirst) {
    if (inBlueFirst) return outBlueFirst ? LookUp<true, true, kPerPixel> : LookUp<true, false, kPerPixel>;
    return outBlueFirst ? LookUp<false, true, kPerPixel> : LookUp<false, false, kPerPixel>;
}

// Texels read, looked up and written at a time: a band of a rectangle's
// rows, so a whole window's part needs no window-sized buffer.
constexpr size_t kBandTexels = 32 * 1024;

// Reads, looks up and writes the rectangles band by band; the tables of a
// band's rows come from `table` or, when it is null, from `rowTables`.
bool WriteBands(const Surface& src, int srcX, int srcY, const Surface& dest, int destX, int destY,
                const std::vector<PixelRect>& rects, const LevelTable* table, const RowTables* rowTables) {
    if (src.fbo == 0 || dest.tex == 0 || src.format != TexelFormat::Rgba8 ||
        dest.format != TexelFormat::Rgba8)
        return false;
    // The destination stays bound to unit 0 for the uploads.
    glActiveTexture(GL_TEXTURE0);
    const GLenum srcOrder = TexelOrder(src.tex) == GL_BGRA_EXT && ReadsBlueFirst() ? GL_BGRA_EXT : GL_RGBA;
    const GLenum order = TexelOrder(dest.tex);
    if (order == 0) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return false;
    }
    const bool inBlueFirst = srcOrder == GL_BGRA_EXT, outBlueFirst = order == GL_BGRA_EXT;
    const LookUpFunction lookUp = table != nullptr ? LookUpFor<false>(inBlueFirst, outBlueFirst)
                                                   : LookUpFor<true>(inBlueFirst, outBlueFirst);
    std::vector<uint8_t> band;
    std::vector<const LevelTable*> tables;
    glBindFramebuffer(GL_FRAMEBUFFER, src.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const PixelRect& r : rects) {
        const int w = r.x1 - r.x0;
        if (w <= 0) continue;
        const int bandRows = std::max(1, static_cast<int>(kBandTexels / static_cast<size_t>(w)));
        if (table == nullptr) tables.resize(static_cast<size_t>(w));
        for (int y = r.y0; y < r.y1; y += bandRows) {
            const int rows = std::min(bandRows, r.y1 - y);
            const size_t texels = static_cast<size_t>(w) * static_cast<size_t>(rows);
            band.resize(texels * 4);
            glReadPixels(srcX + r.x0, srcY + y, w, rows, srcOrder, GL_UNSIGNED_BYTE, band.data());
            if (table != nullptr) {
                lookUp(band.data(), texels, table, nullptr);
            } else {
                for (int row = 0; row < rows; ++row) {
                    (*rowTables)(r.x0, y + row, w, tables.data());
                    lookUp(band.data() + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w), nullptr,
                           tables.data());
                }
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, destX + r.x0, destY + y, w, rows, order, GL_UNSIGNED_BYTE,
                            band.data());
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

}  // namespace

bool WriteThroughTable(const Surface& src, int srcX, int srcY, const Surface& dest, int destX, int destY,
                       const std::vector<PixelRect>& rects, const LevelTable& table) {
    return WriteBands(src, srcX, srcY, dest, destX, destY, rects, &table, nullptr);
}

bool WriteThroughPixelTables(const Surface& src, int srcX, int srcY, const Surface& dest, int destX,
                             int destY, const std::vector<PixelRect>& rects, const RowTables& rowTables) {
    return WriteBands(src, srcX, srcY, dest, destX, destY, rects, nullptr, &rowTables);
}

}  // namespace kit::detail
