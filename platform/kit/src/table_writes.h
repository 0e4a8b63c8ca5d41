#pragma once
// Internal to the kit: parts of a screen written by the CPU through a
// table of 256 results.
//
// Where each channel of a pass's result follows from the same channel of
// one picture's texel alone (a chain's blends over an opaque bottom, with
// one colour of each top picture), the pass is a lookup per channel. A
// software rasteriser spends ten to fifteen nanoseconds a pixel on such a
// pass, however plain its program; reading the texels back, looking them up
// and writing the results in costs a few. The table holds what the pass's
// own program gave for each level, so the bytes are the program's.
#include <cstdint>
#include <functional>
#include <vector>

#include "coverage.h"
#include "render_core.h"

namespace kit::detail {

// One table: texel n (RGBA bytes) is the result for a texel of level n in
// every colour channel. A texel's result takes its red from the table's
// texel at the texel's red level, green at its green level, blue at its
// blue level, and alpha from the texel at its red level (the program's
// table lookup does the same).
struct LevelTable {
    uint8_t rgba[256 * 4];
};

// How a screen's texture stores its texels, as its upload names them
// (GL_RGBA or GL_BGRA_EXT); 0 when it is neither of the two orders of 8-bit
// RGBA (or the driver cannot say). Leaves the texture bound to the active
// unit.
GLenum TexelOrder(GLuint tex);
// Whether the driver reads a framebuffer back in blue-first order.
bool ReadsBlueFirst();

// Writes the rectangles `rects` (pixels relative to (destX, destY), bottom
// row first as the framebuffer's) of `dest` from the texels of `src` under
// them, texel for pixel from (srcX, srcY) on, through `table`. False, having
// written nothing, unless both are screens of 8-bit RGBA texels (the source
// with a framebuffer) and the destination's texel order is one it can
// write.
bool WriteThroughTable(const Surface& src, int srcX, int srcY, const Surface& dest, int destX, int destY,
                       const std::vector<PixelRect>& rects, const LevelTable& table);

// Gives the tables of `n` pixels of a row, from (x, y) on (relative to the
// destination's corner, as the rectangles are), one a pixel into `out`.
using RowTables = std::function<void(int x, int y, int n, const LevelTable** out)>;

// As WriteThroughTable, each pixel through a table of its own: where a
// pass's result at a pixel follows from each channel of the picture's texel
// under it and from things that vary by pixel (the colours of the pass's
// other pictures there), which pick the table.
bool WriteThroughPixelTables(const Surface& src, int srcX, int srcY, const Surface& dest, int destX,
                             int destY, const std::vector<PixelRect>& rects, const RowTables& rowTables);

}  // namespace kit::detail
