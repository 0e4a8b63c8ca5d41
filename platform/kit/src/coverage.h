#pragma once
// Internal to the kit: where a framebuffer may hold anything but
// transparent black, tile by tile.
//
// A screen cleared transparent and then drawn into holds its pictures where
// the draws' triangles fell and nothing elsewhere. A pass whose result
// outside those parts is what was there already (a graph blend of a
// transparent picture over the destination, a layer of the window's
// picture) need only visit the tiles marked.
#include <cstdint>
#include <vector>

#include "render_core.h"

namespace kit::detail {

// Tile side in pixels: small enough that a rotated sprite marks little
// beyond itself, large enough that a whole window is a few thousand tiles.
inline constexpr int kCoverTile = 16;

// A rectangle of pixels [x0, x1) x [y0, y1).
struct PixelRect {
    int x0, y0, x1, y1;
    int64_t Area() const { return int64_t{x1 - x0} * (y1 - y0); }
};

// The pixels `a` and `b` share; empty (x0 >= x1 or y0 >= y1) when none.
PixelRect Intersection(const PixelRect& a, const PixelRect& b);
// `a` less `b`, as up to four rectangles added to `out`.
void Subtract(const PixelRect& a, const PixelRect& b, std::vector<PixelRect>& out);
// Moves the parts of `rects` inside the rectangles `known` into `taken`.
void TakeRects(std::vector<PixelRect>& rects, const std::vector<PixelRect>& known, std::vector<PixelRect>& taken);

class Coverage {
public:
    // Nothing anywhere over `w` x `h` pixels.
    void Reset(int w, int h);
    int Width() const { return w_; }
    int Height() const { return h_; }
    bool Empty() const;
    // Marks the tiles of the pixels [x0, x1) x [y0, y1) (clipped).
    void MarkRect(int x0, int y0, int x1, int y1);
    // Marks every tile holding a pixel the triangle may touch: those whose
    // centre lies inside it, with a pixel to spare for the rasteriser's
    // snapping of its corners. A corner that is not finite marks everything.
    void MarkTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
    void MarkAll();
    // Marks the tiles lying wholly inside the pixels [x0, x1) x [y0, y1).
    void MarkInside(int x0, int y0, int x1, int y1);
    // Unmarks every tile `other` (of the same size) marks.
    void Unmark(const Coverage& other);
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    bool TileMarked(int col, int row) const { return Tile(col, row); }
    void MarkTile(int col, int row) { tiles_[static_cast<size_t>(row) * cols_ + col] = 1; }
    // The marked parts, or the unmarked ones, of the pixels [x0, x1) x
    // [y0, y1) as rectangles: runs of tiles along each tile row, a run
    // merged with the same run of the row above.
    std::vector<PixelRect> Rects(const PixelRect& within, bool marked) const;

private:
    bool Tile(int col, int row) const { return tiles_[static_cast<size_t>(row) * cols_ + col] != 0; }
    void MarkRow(int row, double xmin, double xmax);
    int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
    std::vector<uint8_t> tiles_;
};

// What the GL ES backend knows of its framebuffers' coverage: null for a
// framebuffer it knows nothing of (anything may be anywhere), and always for
// the window's (0).
const Coverage* KnownCoverage(GLuint fbo);
// The framebuffer of `w` x `h` now holds transparent black only.
void NoteTransparentClear(GLuint fbo, int w, int h);
// Pixels [x0, x1) x [y0, y1) of the framebuffer may have been written.
void NoteGlWriteRect(GLuint fbo, int x0, int y0, int x1, int y1);
// Triangles (three vertices each) in pixels of the framebuffer were drawn;
// `keepsOpaque`: through a blend that leaves an opaque pixel opaque.
void NoteGlWriteTriangles(GLuint fbo, const Vertex* v, size_t count, bool keepsOpaque);
// The framebuffer's coverage is `c` (one made of others' coverage).
void SetKnownCoverage(GLuint fbo, const Coverage& c);
// Nothing more is known of the framebuffer (NoteGlWrite, render_core.h).
void ForgetCoverage(GLuint fbo);

// Where a framebuffer is known to hold wholly opaque pixels (alpha 255),
// tile by tile: a marked tile is opaque in every pixel. Null when no part
// is known to be. A draw over such a part with premultiplied-over blending
// replaces what is there, so it may be drawn without blending. The writes
// noted above unmark what they may have made less than opaque.
const Coverage* KnownOpaque(GLuint fbo);
// The framebuffer of `w` x `h` was cleared to an opaque colour.
void NoteOpaqueClear(GLuint fbo, int w, int h);
// The pixels of `rects` in the framebuffer of `w` x `h` now hold wholly
// opaque pixels.
void NoteOpaqueRects(GLuint fbo, int w, int h, const std::vector<PixelRect>& rects);

// Writes into a framebuffer since a pass began watching it: the tiles any
// noted write may have touched, so a pass can tell which of its last
// results still lie there untouched. A clear held back (HoldingBackClear)
// counts where it is drawn in the end (NoteClearedRects).
void WatchWrites(GLuint fbo, int w, int h);
// The tiles written since WatchWrites; null when not watched.
const Coverage* WrittenSinceWatch(GLuint fbo);
// A serial every noted write of the framebuffer raises: the same serial
// twice, and its picture did not change between.
uint64_t WriteSerial(GLuint fbo);
// While a clear is being held back, its notes mark nothing watched.
class HoldingBackClear {
public:
    HoldingBackClear();
    ~HoldingBackClear();
    HoldingBackClear(const HoldingBackClear&) = delete;
    HoldingBackClear& operator=(const HoldingBackClear&) = delete;
};
// A held clear drew these rectangles of the framebuffer.
void NoteClearedRects(GLuint fbo, const std::vector<PixelRect>& rects);

// A framebuffer's picture, tile by tile, where a tile holds one colour in
// every pixel: what a pass that reads the picture there would fetch, which
// it may take from a uniform instead. Read back from the framebuffer, so
// only for pictures that stay as they are from one read to the next (the
// stage background's sliding pictures, drawn once a stage); the writes
// noted above forget it.
class TileColours {
public:
    // Tiles of `w` x `h` pixels, none read yet.
    void Reset(int w, int h);
    // Reads `rows` rows of pixels from row `y0` (a tile row's first), as
    // `rgba` holds them (rows as read back, the whole width).
    void ReadRows(int y0, int rows, const uint8_t* rgba);
    int Width() const { return mixed_.Width(); }
    int Height() const { return mixed_.Height(); }
    // The colour (its bytes) every pixel of [x0, x1) x [y0, y1) holds,
    // when the tiles under it all hold that one colour.
    bool ColourOf(const PixelRect& r, uint32_t* colour) const;

    // Every pixel's colour, as an index into a palette, where the picture
    // holds at most kMostPaletteColours colours (false otherwise): kept for
    // the tiles of more than one colour, so a pass can look up the pixels
    // there without fetching them.
    static constexpr int kMostPaletteColours = 256;
    bool HasPalette() const { return !paletteOverflow_ && !palette_.empty(); }
    int PaletteSize() const { return static_cast<int>(palette_.size()); }
    uint32_t PaletteColour(int index) const { return palette_[static_cast<size_t>(index)]; }
    // The palette indices of the `n` pixels from (x, y) on along the row;
    // false when the run leaves the picture or there is no palette.
    bool RowIndices(int x, int y, int n, uint8_t* out) const;

private:
    // The palette index of a colour, added when new; false when the
    // palette is full.
    bool IndexOf(uint32_t colour, uint8_t* index);

    std::vector<uint32_t> colours_;  // each tile's first pixel
    Coverage mixed_;                 // marks the tiles of more than one colour
    std::vector<uint32_t> palette_;
    uint8_t lastIndex_ = 0;
    bool paletteOverflow_ = false;
    std::vector<uint8_t> tileIndex_;     // a one-colour tile's palette index
    std::vector<int32_t> block_;         // a mixed tile's block of indices, -1 for none
    std::vector<uint8_t> blockIndices_;  // kCoverTile x kCoverTile indices a block, rows in order
};

// The framebuffer's tile colours once known; null before.
const TileColours* KnownTileColours(GLuint fbo);
void NoteTileColours(GLuint fbo, TileColours colours);
// A pass read the framebuffer's picture: true from the second read without
// a write between, when reading its colours back is worth it.
bool NoteReadOfPicture(GLuint fbo);

}  // namespace kit::detail
