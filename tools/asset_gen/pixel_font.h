#pragma once
// The placeholder pixel fonts: hand-drawn glyphs of the printable ASCII bytes
// for the small nearest-neighbour glyph cells, where a face rasterised at a
// few pixels loses the strokes that tell letters apart (i from l, ( from |).
//
// Two designs, three pixels wide so that a four-pixel cell keeps a clear
// column between letters:
//   tall   3 x 7: capitals and ascenders on rows 0-5 (the baseline), the
//          x-height on rows 2-5, the descenders of g, j, p, q, y and the comma
//          on row 6; for cells 7 or more pixels tall, where the free row
//          above the capitals keeps lines of glyphs set 7 pixels apart (the
//          menus' rows) from touching;
//   short  3 x 6: capitals on rows 0-4, the descender row 5; lower case is
//          drawn as small capitals (the capitals' shapes); for shorter cells.
#include <cstdint>

#include "tools/asset_gen/canvas.h"

namespace asset_gen {

inline constexpr int kPixelGlyphWidth = 3;
inline constexpr int kTallGlyphRows = 7;
inline constexpr int kShortGlyphRows = 6;

// Whether the design's pixel (column, row) of the byte is set; bytes outside
// 0x20..0x7e draw nothing.
bool TallGlyphPixel(char c, int column, int row);
bool ShortGlyphPixel(char c, int column, int row);

// Paints the byte's glyph into a cell of the canvas's size in `colour`: the
// tall design when the cell is 7 or more pixels tall, else the short one,
// each design pixel a block of whole pixels as large as the cell allows
// (leaving a free column), centred across and standing on the cell's bottom.
void PaintPixelGlyph(Canvas& cell, char c, uint32_t colour);

}  // namespace asset_gen
