#include "batch_occlusion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace kit::detail {
namespace {

// The blend modes where an opaque texel replaces what lies under it: alpha
// (over premultiplied texels), premultiplied alpha and its other name.
constexpr int kOverModes[] = {1, 17, 33};
// Opaque parts are also found a group of this many texel columns at a
// time, down to the quad's bottom: a layer's wavy edge then covers what lies
// under it column by column, not only under its lowest point.
constexpr int kColumnGroupTexels = 16;
// Batches of many quads (sprites, bullets) are drawn as they are: the
// search is quadratic, and such quads seldom cover one another whole.
constexpr size_t kMostQuads = 64;

struct Rect {
    double x0, y0, x1, y1;
};

// An upright quad of the batch as DrawQuad lays it out: corners top-left,
// top-right, bottom-right, bottom-left as the triangles (0 1 2) (0 2 3).
struct Quad {
    Vertex c[4];
    Rect area;  // in target pixels
    std::vector<Rect> covers;
};

bool SameVertex(const Vertex& a, const Vertex& b) {
    return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.r == b.r && a.g == b.g && a.b == b.b &&
           a.a == b.a;
}

bool SameTint(const Vertex& a, const Vertex& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::optional<Quad> ReadQuad(const Vertex* v) {
    if (!SameVertex(v[3], v[0]) || !SameVertex(v[4], v[2])) return std::nullopt;
    Quad q{{v[0], v[1], v[2], v[5]}, {}, {}};
    const Vertex* c = q.c;
    const bool upright = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x &&
                         c[0].x != c[1].x && c[0].y != c[3].y;
    if (!upright || !SameTint(c[0], c[1]) || !SameTint(c[0], c[2]) || !SameTint(c[0], c[3])) return std::nullopt;
    q.area = {std::min(c[0].x, c[1].x), std::min(c[0].y, c[3].y), std::max(c[0].x, c[1].x), std::max(c[0].y, c[3].y)};
    return q;
}

bool Whole(double t) { return std::fabs(t - std::round(t)) < 1e-3; }

// Unfiltered quads are cut only where CutsOnWholePixels allows.
bool CutsExactly(const Quad& q, const Surface& source, bool filtered) {
    if (filtered) return true;
    const double texelsX = std::fabs(static_cast<double>(q.c[1].u) - q.c[0].u) * source.w;
    const double texelsY = std::fabs(static_cast<double>(q.c[3].v) - q.c[0].v) * source.h;
    if (texelsX <= 0 || texelsY <= 0) return false;
    const Rect& a = q.area;
    return CutsOnWholePixels((a.x1 - a.x0) / texelsX, (a.y1 - a.y0) / texelsY, a.x0, a.y0);
}

// The quad's texel rectangle and how it lies over the quad's pixels.
struct TexelFrame {
    double u0, u1, v0, v1;  // texel edges
    int tx0, tx1, ty0, ty1;  // texel columns and rows, inclusive
    double perTexelX, perTexelY;
    bool flippedY;  // texture rows run up the target
    bool mirroredX;  // texture columns run leftwards
};

std::optional<TexelFrame> FrameOf(const Quad& q, const Surface& source) {
    TexelFrame f{};
    f.u0 = std::min(q.c[0].u, q.c[1].u) * static_cast<double>(source.w);
    f.u1 = std::max(q.c[0].u, q.c[1].u) * static_cast<double>(source.w);
    f.v0 = std::min(q.c[0].v, q.c[3].v) * static_cast<double>(source.h);
    f.v1 = std::max(q.c[0].v, q.c[3].v) * static_cast<double>(source.h);
    if (!Whole(f.u0) || !Whole(f.u1) || !Whole(f.v0) || !Whole(f.v1)) return std::nullopt;
    f.tx0 = static_cast<int>(std::lround(f.u0));
    f.tx1 = static_cast<int>(std::lround(f.u1)) - 1;
    f.ty0 = static_cast<int>(std::lround(f.v0));
    f.ty1 = static_cast<int>(std::lround(f.v1)) - 1;
    if (f.tx1 < f.tx0 || f.ty1 < f.ty0) return std::nullopt;
    const Rect& a = q.area;
    f.perTexelX = (a.x1 - a.x0) / (f.u1 - f.u0);
    f.perTexelY = (a.y1 - a.y0) / (f.v1 - f.v0);
    f.flippedY = (q.c[0].v < q.c[3].v) != (q.c[0].y < q.c[3].y);
    f.mirroredX = (q.c[0].u < q.c[1].u) != (q.c[0].x < q.c[1].x);
    return f;
}

// The pixels of texel rows `rowTop` to `rowBottom` (texel edges from the
// rectangle's first row) over pixel columns x0 to x1.
Rect PixelsOfRows(const Quad& q, const TexelFrame& f, double x0, double x1, double rowTop, double rowBottom) {
    const Rect& a = q.area;
    Rect r{x0, 0, x1, 0};
    if (f.flippedY) {
        r.y0 = a.y1 - rowBottom * f.perTexelY;
        r.y1 = a.y1 - rowTop * f.perTexelY;
    } else {
        r.y0 = a.y0 + rowTop * f.perTexelY;
        r.y1 = a.y0 + rowBottom * f.perTexelY;
    }
    return r;
}

// Where the quad lays opaque texels whatever it is drawn over: the pixels
// whose centres fall there sample (filtered or not) only opaque texels of
// its own rectangle. Filtered, a pixel centre between the centres of opaque
// texels samples none outside them; unfiltered, one anywhere on them samples
// only them. Found twice: the longest run of rows opaque over the whole
// width, and, a group of columns at a time, the opaque rows up from the
// bottom. None for a quad of partial opacity or an unknown texture.
std::vector<Rect> CoversOf(const Quad& q, const Surface& source, const PixelSpans& spans, bool filtered) {
    std::vector<Rect> covers;
    if (q.c[0].a != 65535) return covers;
    const std::optional<TexelFrame> frame = FrameOf(q, source);
    if (!frame) return covers;
    const TexelFrame& f = *frame;
    const Rect& a = q.area;
    const double margin = filtered ? 0.5 : 0.0;
    auto keep = [&](const Rect& r) {
        if (r.x1 > r.x0 && r.y1 > r.y0) covers.push_back(r);
    };
    // The longest run of rows opaque over the whole width of the rectangle.
    int bestFirst = 0, bestLast = -1;
    for (int y = f.ty0; y <= f.ty1;) {
        if (!spans.RowOpaque(y, f.tx0, f.tx1)) {
            ++y;
            continue;
        }
        const int first = y;
        while (y <= f.ty1 && spans.RowOpaque(y, f.tx0, f.tx1)) ++y;
        if (y - first > bestLast - bestFirst + 1) {
            bestFirst = first;
            bestLast = y - 1;
        }
    }
    if (bestLast >= bestFirst)
        keep(PixelsOfRows(q, f, a.x0 + margin * f.perTexelX, a.x1 - margin * f.perTexelX,
                          bestFirst + margin - f.v0, bestLast + 1.0 - margin - f.v0));
    if (f.mirroredX || f.tx1 - f.tx0 + 1 <= kColumnGroupTexels) return covers;
    // Per group of columns, the first of the rows opaque from the bottom up
    // (none when the bottom row is not); f.ty1 + 1 marks none.
    std::vector<int> tops;
    for (int gx = f.tx0; gx <= f.tx1; gx += kColumnGroupTexels) {
        const int gx1 = std::min(gx + kColumnGroupTexels - 1, f.tx1);
        int top = f.ty1 + 1;
        while (top > f.ty0 && spans.RowOpaque(top - 1, gx, gx1)) --top;
        tops.push_back(top);
    }
    for (size_t g = 0; g < tops.size(); ++g) {
        if (tops[g] > f.ty1) continue;
        // Filtered, a pixel centre near a seam samples the neighbour's
        // columns too: no margin at a seam whose neighbour is opaque over
        // all of these rows.
        const bool openLeft = g == 0 || tops[g - 1] > tops[g];
        const bool openRight = g + 1 == tops.size() || tops[g + 1] > tops[g];
        const int gx0 = f.tx0 + static_cast<int>(g) * kColumnGroupTexels;
        const int gx1 = std::min(gx0 + kColumnGroupTexels - 1, f.tx1);
        const double left = gx0 - f.u0 + (openLeft ? margin : 0.0);
        const double right = gx1 + 1.0 - f.u0 - (openRight ? margin : 0.0);
        keep(PixelsOfRows(q, f, a.x0 + left * f.perTexelX, a.x0 + right * f.perTexelX, tops[g] + margin - f.v0,
                          f.ty1 + 1.0 - margin - f.v0));
    }
    return covers;
}

// The quad's vertex at (x, y) of its area, its texture coordinates and tint
// carried along.
Vertex At(const Quad& q, double x, double y) {
    const Vertex& tl = q.c[0];
    const Vertex& br = q.c[2];
    Vertex v = tl;
    const double fx = (x - tl.x) / (static_cast<double>(br.x) - tl.x);
    const double fy = (y - tl.y) / (static_cast<double>(br.y) - tl.y);
    v.x = static_cast<float>(x);
    v.y = static_cast<float>(y);
    v.u = static_cast<float>(tl.u + fx * (static_cast<double>(br.u) - tl.u));
    v.v = static_cast<float>(tl.v + fy * (static_cast<double>(br.v) - tl.v));
    // Corners keep their own coordinates exactly.
    for (const Vertex& c : q.c) {
        if (c.x == v.x) v.u = c.u;
        if (c.y == v.y) v.v = c.v;
    }
    return v;
}

void EmitRect(const Quad& q, double x0, double y0, double x1, double y1, std::vector<Vertex>& out) {
    if (x1 <= x0 || y1 <= y0) return;
    // Corners in the quad's own turn: its first corner's side first.
    const bool mirroredX = q.c[0].x > q.c[1].x;
    const bool mirroredY = q.c[0].y > q.c[3].y;
    const double left = mirroredX ? x1 : x0, right = mirroredX ? x0 : x1;
    const double top = mirroredY ? y1 : y0, bottom = mirroredY ? y0 : y1;
    const Vertex a = At(q, left, top), b = At(q, right, top), c = At(q, right, bottom), d = At(q, left, bottom);
    out.insert(out.end(), {a, b, c, a, c, d});
}

// Per pixel column from `first` to `last` (one past), the row the quad's
// drawing may start at: above it the quad lays only texels of no colour,
// which leave the target as it is. Rows are left out a group of texel
// columns at a time, down to the group's first row holding colour over its
// columns and, filtered, a column either side (what a pixel centre of the
// group may sample); filtered, the row above that one is kept too. The
// quad's own top where nothing is left out.
std::vector<double> ClearTops(const Quad& q, const Surface& source, const PixelSpans& spans, bool filtered,
                              int first, int last) {
    std::vector<double> start(static_cast<size_t>(last - first), q.area.y0);
    const std::optional<TexelFrame> frame = FrameOf(q, source);
    if (!frame || frame->flippedY || frame->mirroredX) return start;
    const TexelFrame& f = *frame;
    const Rect& a = q.area;
    // Only where texels span whole pixels from a whole corner: there a strip's
    // corners land where the whole quad's texture coordinates were exact, and
    // each pixel samples as it did. At other scales the strips' own
    // interpolation may round a sample a step apart.
    const double stepX = (a.x1 - a.x0) / (f.tx1 - f.tx0 + 1);
    const double stepY = (a.y1 - a.y0) / (f.ty1 - f.ty0 + 1);
    if (!CutsOnWholePixels(stepX, stepY, a.x0, a.y0)) return start;
    const int margin = filtered ? 1 : 0;
    const int groups = (f.tx1 - f.tx0) / kColumnGroupTexels + 1;
    std::vector<double> groupStart(static_cast<size_t>(groups), a.y0);
    for (int g = 0; g < groups; ++g) {
        const int gx0 = f.tx0 + g * kColumnGroupTexels;
        const int gx1 = std::min(gx0 + kColumnGroupTexels - 1, f.tx1);
        const int c0 = std::max(gx0 - margin, f.tx0), c1 = std::min(gx1 + margin, f.tx1);
        int top = f.ty0;
        while (top <= f.ty1 && spans.RowClear(top, c0, c1)) ++top;
        const int kept = std::max(top - margin, f.ty0);
        if (kept > f.ty0) groupStart[static_cast<size_t>(g)] = a.y0 + (kept - f.ty0) * stepY;
    }
    for (int x = first; x < last; ++x) {
        const double texel = (x + 0.5 - a.x0) / stepX;
        const int g = std::clamp(static_cast<int>(std::floor(texel)) / kColumnGroupTexels, 0, groups - 1);
        start[static_cast<size_t>(x - first)] = groupStart[static_cast<size_t>(g)];
    }
    return start;
}

// A stretch of pixel rows of one column still to draw, from `top` to
// `bottom` (the quad's own edges or whole rows).
struct Stretch {
    double top, bottom;
    bool operator==(const Stretch&) const = default;
};

// The stretches of a column from `top` to `bottom` left when the hidden
// rows [begin, end) (whole rows, first and one past the last, sorted by
// first row) are taken out.
template <typename Rows>
void Uncovered(double top, double bottom, Rows begin, Rows end, std::vector<Stretch>& out) {
    out.clear();
    double at = top;
    for (Rows row = begin; row != end; ++row) {
        const auto& [first, pastLast] = *row;
        if (pastLast <= at) continue;
        if (first >= bottom) break;
        if (first > at) out.push_back({at, first});
        at = std::max(at, pastLast);
    }
    if (at < bottom) out.push_back({at, bottom});
}

// Buffers kept from quad to quad: a layer stack's quads hide some hundred
// kilobytes of column stretches each, which fresh buffers would take from
// the system and zero every time. Drawing runs on one thread.
struct CutScratch {
    struct Hidden {
        int a, b;  // first and last column
        std::pair<double, double> rows;
    };
    std::vector<Hidden> covers;
    std::vector<size_t> offset, filled;
    std::vector<std::pair<double, double>> hidden;
};

CutScratch& Scratch() {
    static CutScratch scratch;
    return scratch;
}

// The parts of `q` (already clipped to `visible`) still to draw: column by
// column from the row ClearTops gives down to the quad's bottom, less the
// rows the covers of the quads after it hide; columns drawn alike are drawn
// as one strip. False when nothing is left out.
bool DrawUncovered(const Quad& q, const Rect& visible, const std::vector<Rect>& later, const Surface& source,
                   const PixelSpans* clearOf, bool filtered, std::vector<Vertex>& out) {
    const int first = static_cast<int>(std::floor(visible.x0));
    const int last = static_cast<int>(std::ceil(visible.x1));  // one past
    if (last <= first) return false;
    const size_t columns = static_cast<size_t>(last - first);
    const std::vector<double> start = clearOf != nullptr
                                          ? ClearTops(q, source, *clearOf, filtered, first, last)
                                          : std::vector<double>(columns, q.area.y0);
    // The whole rows each cover hides over the columns whose centres it
    // spans: a pixel is hidden when its centre lies inside a cover.
    CutScratch& scratch = Scratch();
    std::vector<CutScratch::Hidden>& covers = scratch.covers;
    covers.clear();
    bool any = std::any_of(start.begin(), start.end(), [&](double y) { return y != q.area.y0; });
    for (const Rect& c : later) {
        const double firstRow = std::max(std::ceil(c.y0 - 0.5), std::floor(visible.y0));
        const double pastRow = std::ceil(c.y1 - 0.5);
        if (pastRow <= firstRow || firstRow >= visible.y1) continue;
        const int a = std::max(first, static_cast<int>(std::ceil(c.x0 - 0.5)));
        const int b = std::min(last - 1, static_cast<int>(std::floor(c.x1 - 0.5)));
        if (a > b) continue;
        covers.push_back({a, b, {firstRow, pastRow}});
        any = true;
    }
    if (!any) return false;
    // Per pixel column, its hidden rows, all columns' in one array (a count
    // a column, then each column's rows from its offset): a layer stack
    // hides thousands of column stretches a quad. The covers are taken in
    // the order of their rows, so each column's come sorted.
    std::sort(covers.begin(), covers.end(),
              [](const CutScratch::Hidden& l, const CutScratch::Hidden& r) { return l.rows < r.rows; });
    std::vector<size_t>& offset = scratch.offset;
    offset.assign(columns + 1, 0);
    for (const CutScratch::Hidden& h : covers) {
        for (int x = h.a; x <= h.b; ++x) ++offset[static_cast<size_t>(x - first) + 1];
    }
    for (size_t x = 0; x < columns; ++x) offset[x + 1] += offset[x];
    std::vector<std::pair<double, double>>& hidden = scratch.hidden;
    hidden.resize(offset[columns]);
    std::vector<size_t>& filled = scratch.filled;
    filled.assign(offset.begin(), offset.end() - 1);
    for (const CutScratch::Hidden& h : covers) {
        for (int x = h.a; x <= h.b; ++x) hidden[filled[static_cast<size_t>(x - first)]++] = h.rows;
    }
    // Per column, what is left; runs of columns left alike are one strip
    // each. The outer runs keep the quad's own edges (what lies beyond the
    // target is clipped anyway).
    std::vector<Stretch> runLeft, columnLeft;
    auto leftOf = [&](int x, std::vector<Stretch>& into) {
        const size_t column = static_cast<size_t>(x - first);
        const auto begin = hidden.begin() + static_cast<std::ptrdiff_t>(offset[column]);
        const auto end = hidden.begin() + static_cast<std::ptrdiff_t>(offset[column + 1]);
        Uncovered(start[column], q.area.y1, begin, end, into);
    };
    leftOf(first, runLeft);
    int runStart = first;
    for (int x = first + 1; x <= last; ++x) {
        if (x < last) {
            leftOf(x, columnLeft);
            if (columnLeft == runLeft) continue;
        }
        const double x0 = runStart == first ? q.area.x0 : static_cast<double>(runStart);
        const double x1 = x == last ? q.area.x1 : static_cast<double>(x);
        for (const Stretch& stretch : runLeft) EmitRect(q, x0, stretch.top, x1, stretch.bottom, out);
        runStart = x;
        runLeft.swap(columnLeft);
    }
    return true;
}

// The parts of `q` still to draw, clipped to the target, into `out`: false
// (nothing added) when nothing is left out of it.
bool CutQuad(const Quad& q, const Rect& target, const std::vector<Rect>& later, const Surface& source,
             const PixelSpans* clearOf, bool filtered, std::vector<Vertex>& out) {
    const Rect& a = q.area;
    const Rect visible{std::max(a.x0, target.x0), std::max(a.y0, target.y0), std::min(a.x1, target.x1),
                       std::min(a.y1, target.y1)};
    return visible.x1 > visible.x0 && visible.y1 > visible.y0 &&
           DrawUncovered(q, visible, later, source, clearOf, filtered, out);
}

// Rewrites `vertices` quad by quad: `cut(i, out)` adds what is left of quad
// i to `out` and returns true, or returns false, and the quad stays as it is.
template <typename Cut>
void RewriteQuads(std::vector<Vertex>& vertices, Cut cut) {
    const size_t quads = vertices.size() / 6;
    std::vector<Vertex> out;
    out.reserve(vertices.size());
    bool changed = false;
    for (size_t i = 0; i < quads; ++i) {
        if (cut(i, out)) {
            changed = true;
            continue;
        }
        out.insert(out.end(), vertices.begin() + static_cast<std::ptrdiff_t>(i * 6),
                   vertices.begin() + static_cast<std::ptrdiff_t>(i * 6 + 6));
    }
    if (changed) vertices.swap(out);
}

}  // namespace

void LeaveOutCoveredParts(const BatchKey& key, const Surface& source, int targetW, int targetH,
                          std::vector<Vertex>& vertices, std::vector<PixelRect>* opaque) {
    const size_t quads = vertices.size() / 6;
    if (quads == 0 || quads > kMostQuads || vertices.size() % 6 != 0) return;
    const PixelSpans* spans = SpansOfTexture(key.tex);
    if (spans == nullptr || !key.texPremul || !key.trans || key.atCmp != -1) return;
    const bool overMode = std::find(std::begin(kOverModes), std::end(kOverModes), key.mode) != std::end(kOverModes);
    // Texels of no colour add nothing in every mode but those that write
    // texels as they are: there the quads' clear tops may be left out.
    const PixelSpans* clearOf = RecipeFor(key.mode).raw ? nullptr : spans;
    if (!overMode && clearOf == nullptr) return;
    std::vector<std::optional<Quad>> read(quads);
    std::vector<Rect> covers;
    std::vector<size_t> coverOwner;
    for (size_t i = 0; i < quads; ++i) {
        read[i] = ReadQuad(&vertices[i * 6]);
        if (!read[i] || !overMode) continue;
        read[i]->covers = CoversOf(*read[i], source, *spans, key.linear);
        for (const Rect& c : read[i]->covers) {
            covers.push_back(c);
            coverOwner.push_back(i);
        }
    }
    if (opaque != nullptr) {
        // The pixels whose centres a cover holds.
        for (const Rect& c : covers) {
            const PixelRect p{static_cast<int>(std::ceil(c.x0 - 0.5)), static_cast<int>(std::ceil(c.y0 - 0.5)),
                              static_cast<int>(std::ceil(c.x1 - 0.5)), static_cast<int>(std::ceil(c.y1 - 0.5))};
            if (p.x1 > p.x0 && p.y1 > p.y0) opaque->push_back(p);
        }
    }
    if (covers.empty() && clearOf == nullptr) return;
    const Rect target{0, 0, static_cast<double>(targetW), static_cast<double>(targetH)};
    RewriteQuads(vertices, [&](size_t i, std::vector<Vertex>& out) {
        std::vector<Rect> later;
        for (size_t k = 0; k < covers.size(); ++k) {
            if (coverOwner[k] > i) later.push_back(covers[k]);
        }
        return read[i] && (!later.empty() || clearOf != nullptr) &&
               CutsExactly(*read[i], source, key.linear) &&
               CutQuad(*read[i], target, later, source, clearOf, key.linear, out);
    });
}

namespace {

// A batch of one upright quad sampling its texels unflipped and unmirrored:
// the quad and its texel frame.
struct UprightTexels {
    Quad quad;
    TexelFrame frame;
};
std::optional<UprightTexels> UprightTexelsOf(const Surface& source, const std::vector<Vertex>& vertices) {
    if (vertices.size() != 6) return std::nullopt;
    const std::optional<Quad> q = ReadQuad(vertices.data());
    if (!q) return std::nullopt;
    const std::optional<TexelFrame> f = FrameOf(*q, source);
    if (!f || f->flippedY || f->mirroredX) return std::nullopt;
    return UprightTexels{*q, *f};
}

}  // namespace

bool TexelsOfQuad(const Surface& source, const std::vector<Vertex>& vertices, PixelRect* texels) {
    const std::optional<UprightTexels> read = UprightTexelsOf(source, vertices);
    if (!read) return false;
    const TexelFrame& f = read->frame;
    *texels = {f.tx0, f.ty0, f.tx1 + 1, f.ty1 + 1};
    return true;
}

bool SplitInsideOfQuad(const BatchKey& key, const Surface& source, int targetW, int targetH,
                       std::vector<Vertex>& vertices, std::vector<Vertex>& inside) {
    const std::optional<UprightTexels> read = UprightTexelsOf(source, vertices);
    if (!read) return false;
    const Quad& q = read->quad;
    const TexelFrame& f = read->frame;
    const Rect& a = q.area;
    // Steps from whole texel counts: texture coordinates of a sheet's cell
    // are seldom exact in float.
    const int texelsX = f.tx1 - f.tx0 + 1, texelsY = f.ty1 - f.ty0 + 1;
    const double stepX = (a.x1 - a.x0) / texelsX, stepY = (a.y1 - a.y0) / texelsY;
    if (!CutsOnWholePixels(stepX, stepY, a.x0, a.y0)) return false;
    // A pixel centre at texel coordinate t (from the rectangle's edge) of a
    // rectangle n texels across samples inside it where t lies in [0.5,
    // n - 0.5) filtered (both texels of the pair around it) and in [0, n)
    // unfiltered; a pixel more is given up either side.
    const double from = key.linear ? 0.5 : 0.0;
    auto insidePixels = [&](double edge, double perTexel, int texels, int size, int* first, int* past) {
        const double lo = edge + from * perTexel - 0.5;               // first centre inside
        const double hi = edge + (texels - from) * perTexel - 0.5;    // centres inside lie below
        *first = std::max(static_cast<int>(std::ceil(lo)) + 1, 0);
        *past = std::min(static_cast<int>(std::ceil(hi)) - 1, size);
        return *first < *past;
    };
    int x0, x1, y0, y1;
    if (!insidePixels(a.x0, stepX, texelsX, targetW, &x0, &x1) ||
        !insidePixels(a.y0, stepY, texelsY, targetH, &y0, &y1))
        return false;
    std::vector<Vertex> rest;
    EmitRect(q, a.x0, a.y0, a.x1, y0, rest);
    EmitRect(q, a.x0, y1, a.x1, a.y1, rest);
    EmitRect(q, a.x0, y0, x0, y1, rest);
    EmitRect(q, x1, y0, a.x1, y1, rest);
    inside.clear();
    EmitRect(q, x0, y0, x1, y1, inside);
    vertices.swap(rest);
    return true;
}

void LeaveOutPartsUnder(const BatchKey& key, const Surface& source, int targetW, int targetH,
                        std::vector<Vertex>& vertices, const std::vector<PixelRect>& hidden) {
    const size_t quads = vertices.size() / 6;
    if (quads == 0 || quads > kMostQuads || vertices.size() % 6 != 0 || hidden.empty()) return;
    std::vector<Rect> later;
    later.reserve(hidden.size());
    for (const PixelRect& p : hidden)
        later.push_back({static_cast<double>(p.x0), static_cast<double>(p.y0), static_cast<double>(p.x1),
                         static_cast<double>(p.y1)});
    const Rect target{0, 0, static_cast<double>(targetW), static_cast<double>(targetH)};
    RewriteQuads(vertices, [&](size_t i, std::vector<Vertex>& out) {
        const std::optional<Quad> q = ReadQuad(&vertices[i * 6]);
        return q && CutsExactly(*q, source, key.linear) &&
               CutQuad(*q, target, later, source, nullptr, key.linear, out);
    });
}

}  // namespace kit::detail
