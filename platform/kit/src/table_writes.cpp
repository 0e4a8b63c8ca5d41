#include "table_writes.h"

#include <GLES3/gl31.h>
// (after gl31.h, which it extends)
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "row_parts.h"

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

// Texels read, looked up and written at a time: a chunk of the rectangles'
// rows (a window's part in four chunks), so no window-sized buffer is kept,
// while a chunk has rows enough to share its lookups with a helper thread.
constexpr size_t kChunkTexels = 256 * 1024;

// The chunk's texels, kept from one chunk to the next (a buffer made anew
// for each was faulted in again each frame). Every byte is read back into
// before it is used, so it is never cleared.
uint8_t* ChunkBuffer(size_t bytes) {
    static std::unique_ptr<uint8_t[]> buffer;
    static size_t size = 0;
    if (size < bytes) {
        buffer = std::make_unique_for_overwrite<uint8_t[]>(bytes);
        size = bytes;
    }
    return buffer.get();
}

// Consecutive rows of one rectangle within a chunk, and where their texels
// start in the chunk's buffer.
struct RowRun {
    const PixelRect* rect;
    int y0, rows;
    size_t firstRow;  // the run's first row among the chunk's rows
    size_t offset;    // bytes into the chunk's buffer
};

// Reads the chunk's rows back, looks them up (the rows shared with the
// helper thread: each row depends on its own texels alone) and writes them
// into the destination.
void WriteChunk(const std::vector<RowRun>& runs, size_t chunkRows, size_t chunkBytes, uint8_t* buffer,
                int srcX, int srcY, int destX, int destY, GLenum srcOrder, GLenum order,
                LookUpFunction lookUp, const LevelTable* table, const RowTables* rowTables) {
    for (const RowRun& run : runs) {
        const PixelRect& r = *run.rect;
        glReadPixels(srcX + r.x0, srcY + run.y0, r.x1 - r.x0, run.rows, srcOrder, GL_UNSIGNED_BYTE,
                     buffer + run.offset);
    }
    const auto lookUpRows = [&](int begin, int end) {
        thread_local std::vector<const LevelTable*> tables;
        size_t k = 0;
        for (int row = begin; row < end; ++row) {
            while (runs[k].firstRow + static_cast<size_t>(runs[k].rows) <= static_cast<size_t>(row))
                ++k;
            const RowRun& run = runs[k];
            const int w = run.rect->x1 - run.rect->x0;
            const int inRun = row - static_cast<int>(run.firstRow);
            uint8_t* texels = buffer + run.offset + static_cast<size_t>(inRun) * w * 4;
            if (table != nullptr) {
                lookUp(texels, static_cast<size_t>(w), table, nullptr);
            } else {
                tables.resize(static_cast<size_t>(w));
                (*rowTables)(run.rect->x0, run.y0 + inRun, w, tables.data());
                lookUp(texels, static_cast<size_t>(w), nullptr, tables.data());
            }
        }
    };
    ForRowParts(static_cast<int>(chunkRows), static_cast<int64_t>(chunkBytes / 4), lookUpRows);
    for (const RowRun& run : runs) {
        const PixelRect& r = *run.rect;
        glTexSubImage2D(GL_TEXTURE_2D, 0, destX + r.x0, destY + run.y0, r.x1 - r.x0, run.rows, order,
                        GL_UNSIGNED_BYTE, buffer + run.offset);
    }
}

// Reads, looks up and writes the rectangles chunk by chunk; the tables of a
// chunk's rows come from `table` or, when it is null, from `rowTables`.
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
    glBindFramebuffer(GL_FRAMEBUFFER, src.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    std::vector<RowRun> runs;
    size_t chunkRows = 0, chunkBytes = 0;
    auto writeChunk = [&] {
        if (runs.empty()) return;
        WriteChunk(runs, chunkRows, chunkBytes, ChunkBuffer(chunkBytes), srcX, srcY, destX, destY, srcOrder,
                   order, lookUp, table, rowTables);
        runs.clear();
        chunkRows = 0;
        chunkBytes = 0;
    };
    for (const PixelRect& r : rects) {
        const int w = r.x1 - r.x0;
        if (w <= 0) continue;
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        for (int y = r.y0; y < r.y1;) {
            const size_t room = kChunkTexels * 4 - std::min(chunkBytes, kChunkTexels * 4);
            if (room < rowBytes && !runs.empty()) {
                writeChunk();
                continue;
            }
            // A row wider than a chunk is a chunk of its own.
            const int rows = std::clamp(static_cast<int>(room / rowBytes), 1, r.y1 - y);
            runs.push_back({&r, y, rows, chunkRows, chunkBytes});
            chunkRows += static_cast<size_t>(rows);
            chunkBytes += rowBytes * static_cast<size_t>(rows);
            y += rows;
        }
    }
    writeChunk();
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
