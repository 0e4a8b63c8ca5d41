/*
 * Tracks, per GL framebuffer and in 16-pixel tiles, where pictures may lie, which tiles are wholly
 * opaque, which tiles hold one colour, and which tiles were written since a pass began watching.
 * Coverage is the tile grid every record uses: Reset sizes it, the Mark calls set tiles
 * conservatively, and Rects turns marks back into pixel rectangles. TileColours reads back pixels
 * to find one-colour tiles and a palette. The Note functions keep the per-framebuffer maps in
 * step: each noted write goes through Written, which drops read-back colours, raises the write
 * serial and marks watched tiles, and then marks known coverage and unmarks opaque tiles.
 */
#include "coverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kit::detail {

// The result is not normalised: callers test x0 >= x1 or y0 >= y1 themselves.
PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The pieces are disjoint and together cover a less b: the top and bottom bands span a's full
// width, the left and right ones only the overlap's rows. For a {0,0,10,10} less b {4,4,6,6}:
// {0,0,10,4}, {0,6,10,10}, {0,4,4,6}, {6,4,10,6}. When they do not meet, a goes to out whole.
void Subtract(const PixelRect& a, const PixelRect& b, std::vector<PixelRect>& out) {
    const PixelRect i = Intersection(a, b);
    if (i.x0 >= i.x1 || i.y0 >= i.y1) {
        out.push_back(a);
        return;
    }
    if (a.y0 < i.y0) out.push_back({a.x0, a.y0, a.x1, i.y0});
    if (i.y1 < a.y1) out.push_back({a.x0, i.y1, a.x1, a.y1});
    if (a.x0 < i.x0) out.push_back({a.x0, i.y0, i.x0, i.y1});
    if (i.x1 < a.x1) out.push_back({i.x1, i.y0, a.x1, i.y1});
}

// Each known rectangle in turn splits what is still left: its overlap with each remaining piece
// goes to taken, and the pieces outside it carry on to the next known rectangle. Parts taken by
// different known rectangles never overlap, since a later one sees only what earlier ones left;
// rects ends holding what no known rectangle covers.
void TakeRects(std::vector<PixelRect>& rects, const std::vector<PixelRect>& known, std::vector<PixelRect>& taken) {
    std::vector<PixelRect> rest = std::move(rects), next;
    for (const PixelRect& k : known) {
        next.clear();
        for (const PixelRect& r : rest) {
            const PixelRect i = Intersection(r, k);
            if (i.x0 < i.x1 && i.y0 < i.y1) taken.push_back(i);
            Subtract(r, k, next);
        }
        rest.swap(next);
    }
    rects = std::move(rest);
}

// Negative sizes count as zero. Tile counts round up, so a 33-pixel width gives 3 columns, the
// last holding one pixel; every tile starts unmarked.
void Coverage::Reset(int w, int h) {
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    cols_ = (w_ + kCoverTile - 1) / kCoverTile;
    rows_ = (h_ + kCoverTile - 1) / kCoverTile;
    tiles_.assign(static_cast<size_t>(cols_) * rows_, 0);
}

bool Coverage::Empty() const {
    return std::none_of(tiles_.begin(), tiles_.end(), [](uint8_t t) { return t != 0; });
}

void Coverage::MarkAll() { std::fill(tiles_.begin(), tiles_.end(), uint8_t{1}); }

// Clipped to the framebuffer first; every tile holding any pixel of the rectangle is marked, even
// in part. For x0 10, x1 40 the columns are 0 to 39 / 16 = 2.
void Coverage::MarkRect(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w_);
    y1 = std::min(y1, h_);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0 / kCoverTile; row <= (y1 - 1) / kCoverTile; ++row) {
        for (int col = x0 / kCoverTile; col <= (x1 - 1) / kCoverTile; ++col)
            tiles_[static_cast<size_t>(row) * cols_ + col] = 1;
    }
}

// Unlike MarkRect, only tiles the rectangle holds whole are marked: the first column and row round
// up, and each loop stops at the first tile reaching past x1 or y1. With w_ 100, x 10 to 40 marks
// only column 1 (pixels 16 to 32); with w_ 40, column 2, clipped to pixels 32 to 40, counts as
// whole and is marked too.
void Coverage::MarkInside(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w_);
    y1 = std::min(y1, h_);
    // A tile at the right or bottom edge of the framebuffer may be cut short.
    for (int row = (y0 + kCoverTile - 1) / kCoverTile; row < rows_; ++row) {
        if (std::min((row + 1) * kCoverTile, h_) > y1) break;
        for (int col = (x0 + kCoverTile - 1) / kCoverTile; col < cols_; ++col) {
            if (std::min((col + 1) * kCoverTile, w_) > x1) break;
            tiles_[static_cast<size_t>(row) * cols_ + col] = 1;
        }
    }
}

// Only a coverage of the same tile count is used; any other leaves this one unchanged.
void Coverage::Unmark(const Coverage& other) {
    if (other.tiles_.size() != tiles_.size()) return;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        if (other.tiles_[i]) tiles_[i] = 0;
    }
}

// row is a tile row, xmin and xmax pixel positions. For xmin 20.3, xmax 35.7 the spare pixels give
// columns 19 to 36, so tiles 1 to 2 are marked.
void Coverage::MarkRow(int row, double xmin, double xmax) {
    // A pixel column c is touched when its centre c + 0.5 lies within the
    // span; one pixel either side covers the rasteriser's snapping.
    const double lo = std::clamp(std::floor(xmin - 1.0), 0.0, static_cast<double>(w_ - 1));
    const double hi = std::clamp(std::floor(xmax + 1.0), 0.0, static_cast<double>(w_ - 1));
    // The clamps above keep lo and hi in range; this check is what drops a span lying wholly off
    // the framebuffer.
    if (xmax + 1.0 < 0.0 || xmin - 1.0 >= w_) return;
    for (int col = static_cast<int>(lo) / kCoverTile; col <= static_cast<int>(hi) / kCoverTile; ++col)
        tiles_[static_cast<size_t>(row) * cols_ + col] = 1;
}

void Coverage::MarkTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
    // A zero-sized coverage has no tiles to mark.
    if (cols_ == 0 || rows_ == 0) return;
    const Vertex* v[3] = {&a, &b, &c};
    // A non-finite corner leaves the triangle's extent unknown, so every tile is marked.
    for (const Vertex* p : v) {
        if (!std::isfinite(p->x) || !std::isfinite(p->y)) {
            MarkAll();
            return;
        }
    }
    const double ymin = std::min({a.y, b.y, c.y}), ymax = std::max({a.y, b.y, c.y});
    // Rows of pixels whose centres lie in [ymin, ymax], a pixel to spare.
    const double top = std::floor(ymin - 1.0), bottom = std::floor(ymax + 1.0);
    // Wholly above or below the framebuffer, even with the spare pixel: nothing is marked.
    if (bottom < 0.0 || top >= h_) return;
    const int firstRow = static_cast<int>(std::max(top, 0.0)) / kCoverTile;
    const int lastRow = static_cast<int>(std::min(bottom, static_cast<double>(h_ - 1))) / kCoverTile;
    // The fast path needs the spare-widened rows to stay inside one tile row and inside the
    // framebuffer; a triangle reaching past the top or bottom edge goes through the band loop.
    if (firstRow == lastRow && top >= 0.0 && bottom <= h_ - 1) {
        // Wholly inside one tile row's band (most of a frame's triangles are
        // small): its span there is that of its corners.
        MarkRow(firstRow, std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}));
        return;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        // The triangle within the band of the tile row (a pixel to spare
        // above and below): its span is reached at a corner inside the
        // band or where an edge crosses the band's top or bottom.
        const double y0 = row * kCoverTile - 1.0, y1 = (row + 1) * kCoverTile + 1.0;
        // For tile row 1 the band runs from y 15 to 33. Each edge is clipped to the band and its x
        // taken at both clipped ends, which bounds the edge's x there since x is linear in y.
        double xmin = INFINITY, xmax = -INFINITY;
        for (int i = 0; i < 3; ++i) {
            const Vertex& p = *v[i];
            const Vertex& q = *v[(i + 1) % 3];
            const double py = p.y, qy = q.y;
            const double lo = std::max(std::min(py, qy), y0), hi = std::min(std::max(py, qy), y1);
            if (lo > hi) continue;
            // A horizontal edge in the band has no single x per y; both its ends count.
            if (py == qy) {
                xmin = std::min({xmin, static_cast<double>(p.x), static_cast<double>(q.x)});
                xmax = std::max({xmax, static_cast<double>(p.x), static_cast<double>(q.x)});
                continue;
            }
            for (double y : {lo, hi}) {
                const double t = (y - py) / (qy - py);
                const double x = p.x + (static_cast<double>(q.x) - p.x) * t;
                xmin = std::min(xmin, x);
                xmax = std::max(xmax, x);
            }
        }
        // xmin stays above xmax only when no edge meets the band.
        if (xmin <= xmax) MarkRow(row, xmin, xmax);
    }
}

// Tiles are tested, but runs are cut back to within, so rectangles at its edges may be part tiles.
// With tiles 0 and 1 marked in tile rows 0 and 1 and within {0,0,100,100}, row 0 gives {0,0,32,16}
// and row 1 extends it to one rectangle {0,0,32,32}.
std::vector<PixelRect> Coverage::Rects(const PixelRect& within, bool marked) const {
    std::vector<PixelRect> out;
    const int x0 = std::max(within.x0, 0), y0 = std::max(within.y0, 0);
    const int x1 = std::min(within.x1, w_), y1 = std::min(within.y1, h_);
    if (x0 >= x1 || y0 >= y1) return out;
    // Rectangles that reach the bottom of the tile row above, which a run of
    // this row with the same sides extends.
    std::vector<size_t> open, nextOpen;
    const int lastCol = (x1 - 1) / kCoverTile;
    for (int row = y0 / kCoverTile; row <= (y1 - 1) / kCoverTile; ++row) {
        const int top = std::max(row * kCoverTile, y0), bottom = std::min((row + 1) * kCoverTile, y1);
        nextOpen.clear();
        for (int col = x0 / kCoverTile; col <= lastCol;) {
            if (Tile(col, row) != marked) {
                ++col;
                continue;
            }
            const int first = col;
            while (col <= lastCol && Tile(col, row) == marked) ++col;
            const PixelRect run{std::max(first * kCoverTile, x0), top, std::min(col * kCoverTile, x1), bottom};
            // A run merges only with a rectangle of exactly the same sides ending at this row's
            // top; any other run starts a new rectangle, and rectangles not continued drop out of
            // open.
            const auto same = std::find_if(open.begin(), open.end(), [&](size_t i) {
                return out[i].x0 == run.x0 && out[i].x1 == run.x1 && out[i].y1 == run.y0;
            });
            if (same != open.end()) {
                out[*same].y1 = run.y1;
                nextOpen.push_back(*same);
            } else {
                out.push_back(run);
                nextOpen.push_back(out.size() - 1);
            }
        }
        std::swap(open, nextOpen);
    }
    return out;
}

// Every tile starts one-colour with index 0 and no block (-1); mixed_ holds the size and the tile
// grid the other vectors follow.
void TileColours::Reset(int w, int h) {
    mixed_.Reset(w, h);
    const size_t tiles = static_cast<size_t>(mixed_.Cols()) * mixed_.Rows();
    colours_.assign(tiles, 0);
    palette_.clear();
    lastIndex_ = 0;
    paletteOverflow_ = false;
    tileIndex_.assign(tiles, 0);
    block_.assign(tiles, -1);
    blockIndices_.clear();
}

// Tries the last index found first, then a linear search, and appends a new colour. The palette is
// capped at 256, so every index fits a uint8_t, the last added being 255.
bool TileColours::IndexOf(uint32_t colour, uint8_t* index) {
    // Neighbouring pixels mostly share a colour.
    if (!palette_.empty() && palette_[lastIndex_] == colour) {
        *index = lastIndex_;
        return true;
    }
    const auto found = std::find(palette_.begin(), palette_.end(), colour);
    if (found != palette_.end()) {
        *index = lastIndex_ = static_cast<uint8_t>(found - palette_.begin());
        return true;
    }
    if (palette_.size() == kMostPaletteColours) return false;
    *index = lastIndex_ = static_cast<uint8_t>(palette_.size());
    palette_.push_back(colour);
    return true;
}

// Two passes: the first compares every pixel with its tile's first pixel and marks the tile mixed
// on any difference; the second builds palette indices. Rows past the picture's height are
// ignored, and rgba's row y - y0 holds picture row y.
void TileColours::ReadRows(int y0, int rows, const uint8_t* rgba) {
    const int w = mixed_.Width();
    const int yEnd = std::min(y0 + rows, mixed_.Height());
    for (int y = std::max(y0, 0); y < yEnd; ++y) {
        const int row = y / kCoverTile;
        for (int x = 0; x < w; ++x) {
            uint32_t c;
            std::memcpy(&c, rgba + (static_cast<size_t>(y - y0) * w + x) * 4, 4);
            const int col = x / kCoverTile;
            uint32_t& first = colours_[static_cast<size_t>(row) * mixed_.Cols() + col];
            // A tile's first pixel names its colour.
            if (x % kCoverTile == 0 && y % kCoverTile == 0) {
                first = c;
            } else if (first != c) {
                mixed_.MarkTile(col, row);
            }
        }
    }
    // The palette, once each tile row read is whole: indices of a one-colour
    // tile's colour, and of every pixel of a mixed tile.
    for (int row = std::max(y0, 0) / kCoverTile; row * kCoverTile < yEnd && !paletteOverflow_; ++row) {
        const int top = row * kCoverTile;
        const int bottom = std::min(top + kCoverTile, mixed_.Height());
        // Indices are built only for tile rows this call holds whole.
        if (top < y0 || bottom > yEnd) continue;
        for (int col = 0; col < mixed_.Cols() && !paletteOverflow_; ++col) {
            const size_t tile = static_cast<size_t>(row) * mixed_.Cols() + col;
            if (!mixed_.TileMarked(col, row)) {
                paletteOverflow_ = !IndexOf(colours_[tile], &tileIndex_[tile]);
                continue;
            }
            // Each mixed tile appends a block of 16 x 16 indices and block_ keeps its block
            // number; a tile cut short at the right or bottom edge leaves its unused entries 0.
            block_[tile] = static_cast<int32_t>(blockIndices_.size() / (kCoverTile * kCoverTile));
            blockIndices_.resize(blockIndices_.size() + kCoverTile * kCoverTile, 0);
            uint8_t* block = &blockIndices_[static_cast<size_t>(block_[tile]) * kCoverTile * kCoverTile];
            const int left = col * kCoverTile, right = std::min(left + kCoverTile, w);
            for (int y = top; y < bottom && !paletteOverflow_; ++y) {
                for (int x = left; x < right && !paletteOverflow_; ++x) {
                    uint32_t c;
                    std::memcpy(&c, rgba + (static_cast<size_t>(y - y0) * w + x) * 4, 4);
                    paletteOverflow_ = !IndexOf(c, &block[(y - top) * kCoverTile + (x - left)]);
                }
            }
        }
    }
    // An overflow anywhere drops the palette and all blocks, so HasPalette is false;
    // paletteOverflow_ stays set until Reset, so later calls build no indices.
    if (paletteOverflow_) {
        palette_.clear();
        blockIndices_.clear();
        blockIndices_.shrink_to_fit();
    }
}

// Copies tile by tile: a one-colour tile fills its part of the run with its single index, a mixed
// one copies from its block's row. For x 10, n 30 the runs are 6, 16 and 8 pixels.
bool TileColours::RowIndices(int x, int y, int n, uint8_t* out) const {
    if (!HasPalette() || x < 0 || y < 0 || n < 0 || x + n > Width() || y >= Height()) return false;
    const int row = y / kCoverTile;
    const int inRow = (y % kCoverTile) * kCoverTile;
    while (n > 0) {
        const int col = x / kCoverTile;
        const int run = std::min(n, (col + 1) * kCoverTile - x);
        const size_t tile = static_cast<size_t>(row) * mixed_.Cols() + col;
        if (block_[tile] < 0) {
            std::memset(out, tileIndex_[tile], static_cast<size_t>(run));
        } else {
            const uint8_t* block =
                &blockIndices_[static_cast<size_t>(block_[tile]) * kCoverTile * kCoverTile];
            std::memcpy(out, block + inRow + x % kCoverTile, static_cast<size_t>(run));
        }
        out += run;
        x += run;
        n -= run;
    }
    return true;
}

// Every tile the rectangle touches, even in part, must be one-colour and match the first, so a
// rectangle reaching into a mixed tile fails even where its own pixels share a colour. Empty or
// out-of-picture rectangles return false.
bool TileColours::ColourOf(const PixelRect& r, uint32_t* colour) const {
    if (r.x0 < 0 || r.y0 < 0 || r.x1 > Width() || r.y1 > Height() || r.x0 >= r.x1 || r.y0 >= r.y1) return false;
    bool first = true;
    for (int row = r.y0 / kCoverTile; row <= (r.y1 - 1) / kCoverTile; ++row) {
        for (int col = r.x0 / kCoverTile; col <= (r.x1 - 1) / kCoverTile; ++col) {
            const size_t tile = static_cast<size_t>(row) * mixed_.Cols() + col;
            if (mixed_.TileMarked(col, row) || (!first && colours_[tile] != *colour)) return false;
            *colour = colours_[tile];
            first = false;
        }
    }
    return true;
}

namespace {
// Per framebuffer: where pictures may lie (known coverage), and below, the tiles known wholly
// opaque.
std::unordered_map<GLuint, Coverage> g_known;
std::unordered_map<GLuint, Coverage> g_opaque;
// Read-back tile colours, and reads of pictures since their last write.
std::unordered_map<GLuint, TileColours> g_colours;
// Erased by every noted write, so the count starts again from zero.
std::unordered_map<GLuint, int> g_readsSinceWrite;

// Watched framebuffers' tiles written since the watch began, each
// framebuffer's write serial, and whether a clear is being held back.
std::unordered_map<GLuint, Coverage> g_watched;
std::unordered_map<GLuint, uint64_t> g_serials;
// Serials start at 1, so WriteSerial's 0 means no write has been noted for that framebuffer.
uint64_t g_nextSerial = 1;
// A single flag, set while a HoldingBackClear exists.
bool g_holdingBackClear = false;

// Any write forgets what was read back of the framebuffer's picture, raises
// its serial and marks, where it is watched, what `mark` marks.
template <typename Mark>
void Written(GLuint fbo, Mark mark) {
    // The serial rises even while a clear is held back; only the marking of watched tiles waits
    // for NoteClearedRects.
    g_colours.erase(fbo);
    g_readsSinceWrite.erase(fbo);
    g_serials[fbo] = g_nextSerial++;
    if (g_holdingBackClear) return;
    const auto watched = g_watched.find(fbo);
    if (watched != g_watched.end()) mark(watched->second);
}
// A write with no extent given: a watched framebuffer counts as written everywhere.
void ForgetPicture(GLuint fbo) {
    Written(fbo, [](Coverage& c) { c.MarkAll(); });
}

// The framebuffer's opaque tiles, made empty for `w` x `h` when none were
// known or their size differs.
Coverage& OpaqueOf(GLuint fbo, int w, int h) {
    // A change of size resets the coverage, dropping every opaque mark.
    Coverage& c = g_opaque[fbo];
    if (c.Width() != w || c.Height() != h) c.Reset(w, h);
    return c;
}

// Unmarks the framebuffer's opaque tiles that `mark` marks on a coverage of
// their size (what a write may have touched).
template <typename Mark>
void UnmarkOpaque(GLuint fbo, Mark mark) {
    const auto opaque = g_opaque.find(fbo);
    if (opaque == g_opaque.end()) return;
    // written takes the opaque coverage's size, which Unmark requires.
    Coverage written;
    written.Reset(opaque->second.Width(), opaque->second.Height());
    mark(written);
    opaque->second.Unmark(written);
}
}  // namespace

const Coverage* KnownCoverage(GLuint fbo) {
    if (fbo == 0) return nullptr;
    const auto found = g_known.find(fbo);
    return found == g_known.end() ? nullptr : &found->second;
}

// The known coverage becomes empty (transparent black everywhere), and no opaque tiles stay known.
void NoteTransparentClear(GLuint fbo, int w, int h) {
    ForgetPicture(fbo);
    if (fbo != 0) g_known[fbo].Reset(w, h);
    g_opaque.erase(fbo);
}

// A written rectangle may hold anything: its tiles become known coverage and stop counting as
// opaque, whole tiles at a time, even tiles it touches only in part.
void NoteGlWriteRect(GLuint fbo, int x0, int y0, int x1, int y1) {
    Written(fbo, [&](Coverage& c) { c.MarkRect(x0, y0, x1, y1); });
    const auto found = g_known.find(fbo);
    if (found != g_known.end()) found->second.MarkRect(x0, y0, x1, y1);
    UnmarkOpaque(fbo, [&](Coverage& written) { written.MarkRect(x0, y0, x1, y1); });
}

void NoteGlWriteTriangles(GLuint fbo, const Vertex* v, size_t count, bool keepsOpaque) {
    Written(fbo, [&](Coverage& c) {
        for (size_t i = 0; i + 2 < count; i += 3) c.MarkTriangle(v[i], v[i + 1], v[i + 2]);
    });
    const auto found = g_known.find(fbo);
    if (found != g_known.end()) {
        for (size_t i = 0; i + 2 < count; i += 3) found->second.MarkTriangle(v[i], v[i + 1], v[i + 2]);
    }
    // A blend that keeps opaque pixels opaque leaves the opaque tiles marked.
    if (keepsOpaque) return;
    UnmarkOpaque(fbo, [&](Coverage& written) {
        for (size_t i = 0; i + 2 < count; i += 3) written.MarkTriangle(v[i], v[i + 1], v[i + 2]);
    });
}

// The opaque tiles are left as they were.
void SetKnownCoverage(GLuint fbo, const Coverage& c) {
    ForgetPicture(fbo);
    if (fbo != 0) g_known[fbo] = c;
}

// With both records gone, KnownCoverage and KnownOpaque return null: anything may be anywhere.
void ForgetCoverage(GLuint fbo) {
    ForgetPicture(fbo);
    g_known.erase(fbo);
    g_opaque.erase(fbo);
}

const Coverage* KnownOpaque(GLuint fbo) {
    if (fbo == 0) return nullptr;
    const auto found = g_opaque.find(fbo);
    return found == g_opaque.end() ? nullptr : &found->second;
}

// Only the opaque record changes; the known coverage stays as it was.
void NoteOpaqueClear(GLuint fbo, int w, int h) {
    ForgetPicture(fbo);
    if (fbo != 0) OpaqueOf(fbo, w, h).MarkAll();
}

void NoteOpaqueRects(GLuint fbo, int w, int h, const std::vector<PixelRect>& rects) {
    // Said of pixels a noted write just wrote: not a write of its own.
    g_colours.erase(fbo);
    g_readsSinceWrite.erase(fbo);
    if (fbo == 0 || rects.empty()) return;
    // MarkInside marks only tiles wholly inside a rectangle, so a part tile is never claimed
    // opaque. No serial rises and no watched tile is marked here.
    Coverage& c = OpaqueOf(fbo, w, h);
    for (const PixelRect& r : rects) c.MarkInside(r.x0, r.y0, r.x1, r.y1);
}

const TileColours* KnownTileColours(GLuint fbo) {
    if (fbo == 0) return nullptr;
    const auto found = g_colours.find(fbo);
    return found == g_colours.end() ? nullptr : &found->second;
}

void NoteTileColours(GLuint fbo, TileColours colours) {
    if (fbo != 0) g_colours[fbo] = std::move(colours);
}

// The window (0) never counts. The first read returns false, the second and later ones true until
// a write erases the count.
bool NoteReadOfPicture(GLuint fbo) { return fbo != 0 && ++g_readsSinceWrite[fbo] >= 2; }

// Restarts the watch with all tiles unmarked, sized w x h.
void WatchWrites(GLuint fbo, int w, int h) {
    if (fbo != 0) g_watched[fbo].Reset(w, h);
}

const Coverage* WrittenSinceWatch(GLuint fbo) {
    const auto found = g_watched.find(fbo);
    return found == g_watched.end() ? nullptr : &found->second;
}

uint64_t WriteSerial(GLuint fbo) {
    const auto found = g_serials.find(fbo);
    return found == g_serials.end() ? 0 : found->second;
}

// Construction and destruction set and clear the one flag Written checks.
HoldingBackClear::HoldingBackClear() { g_holdingBackClear = true; }
HoldingBackClear::~HoldingBackClear() { g_holdingBackClear = false; }

// Does not check the holding-back flag: called once the held clear is drawn, it raises the serial
// again and marks only the rectangles the clear drew.
void NoteClearedRects(GLuint fbo, const std::vector<PixelRect>& rects) {
    Written(fbo, [&](Coverage& c) {
        for (const PixelRect& r : rects) c.MarkRect(r.x0, r.y0, r.x1, r.y1);
    });
}

}  // namespace kit::detail
