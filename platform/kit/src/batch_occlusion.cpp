#include "batch_occlusion.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kit::detail {
namespace {

// The blend modes where an opaque texel replaces what lies under it: alpha
// (over premultiplied texels), premultiplied alpha and its other name.
constexpr int kOverModes[] = {1, 17, 33};
// Gaps left in a cover (seams between tiles) are drawn as strips of the
// quad under them; a cover that leaves more than this share of the quad's
// width open is not worth the strips.
constexpr double kMostOpen = 0.25;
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
    std::optional<Rect> cover;
};

bool SameVertex(const Vertex& a, const Vertex& b) {
    return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.r == b.r && a.g == b.g && a.b == b.b &&
           a.a == b.a;
}

bool SameTint(const Vertex& a, const Vertex& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::optional<Quad> ReadQuad(const Vertex* v) {
    if (!SameVertex(v[3], v[0]) || !SameVertex(v[4], v[2])) return std::nullopt;
    Quad q{{v[0], v[1], v[2], v[5]}, {}, std::nullopt};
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

// Where the quad lays opaque texels whatever it is drawn over: the pixels
// whose centres fall there sample (filtered or not) only opaque texels of
// its own rectangle. None for a quad of partial opacity or an unknown texture.
std::optional<Rect> CoverOf(const Quad& q, const Surface& source, const PixelSpans& spans, bool filtered) {
    if (q.c[0].a != 65535) return std::nullopt;
    const double u0 = std::min(q.c[0].u, q.c[1].u) * static_cast<double>(source.w);
    const double u1 = std::max(q.c[0].u, q.c[1].u) * static_cast<double>(source.w);
    const double v0 = std::min(q.c[0].v, q.c[3].v) * static_cast<double>(source.h);
    const double v1 = std::max(q.c[0].v, q.c[3].v) * static_cast<double>(source.h);
    if (!Whole(u0) || !Whole(u1) || !Whole(v0) || !Whole(v1)) return std::nullopt;
    const int tx0 = static_cast<int>(std::lround(u0)), tx1 = static_cast<int>(std::lround(u1)) - 1;
    const int ty0 = static_cast<int>(std::lround(v0)), ty1 = static_cast<int>(std::lround(v1)) - 1;
    if (tx1 < tx0 || ty1 < ty0) return std::nullopt;
    // The longest run of rows opaque over the whole width of the rectangle.
    int bestFirst = 0, bestLast = -1;
    for (int y = ty0; y <= ty1;) {
        if (!spans.RowOpaque(y, tx0, tx1)) {
            ++y;
            continue;
        }
        const int first = y;
        while (y <= ty1 && spans.RowOpaque(y, tx0, tx1)) ++y;
        if (y - first > bestLast - bestFirst + 1) {
            bestFirst = first;
            bestLast = y - 1;
        }
    }
    if (bestLast < bestFirst) return std::nullopt;
    // In the quad's pixels: filtered, a pixel centre between the centres of
    // those texels samples none outside them; unfiltered, one anywhere on
    // them samples only them.
    const Rect& a = q.area;
    const double perTexelX = (a.x1 - a.x0) / (u1 - u0);
    const double perTexelY = (a.y1 - a.y0) / (v1 - v0);
    const double margin = filtered ? 0.5 : 0.0;
    // Texture rows run up the target when the quad is turned upside down.
    const bool flippedY = (q.c[0].v < q.c[3].v) != (q.c[0].y < q.c[3].y);
    const double rowTop = bestFirst + margin - v0, rowBottom = bestLast + 1.0 - margin - v0;
    Rect cover{a.x0 + margin * perTexelX, 0, a.x1 - margin * perTexelX, 0};
    if (flippedY) {
        cover.y0 = a.y1 - rowBottom * perTexelY;
        cover.y1 = a.y1 - rowTop * perTexelY;
    } else {
        cover.y0 = a.y0 + rowTop * perTexelY;
        cover.y1 = a.y0 + rowBottom * perTexelY;
    }
    if (cover.x1 <= cover.x0 || cover.y1 <= cover.y0) return std::nullopt;
    return cover;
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

struct Interval {
    double a, b;
};

// The open stretches of [from, to] that no interval covers.
std::vector<Interval> Gaps(std::vector<Interval> covered, double from, double to) {
    std::sort(covered.begin(), covered.end(), [](const Interval& l, const Interval& r) { return l.a < r.a; });
    std::vector<Interval> gaps;
    double at = from;
    for (const Interval& c : covered) {
        if (c.b <= at) continue;
        if (c.a > at) gaps.push_back({at, std::min(c.a, to)});
        at = std::max(at, c.b);
        if (at >= to) break;
    }
    if (at < to) gaps.push_back({at, to});
    return gaps;
}

// The parts of `q` (already clipped to `visible`) still to draw under the
// covers of the quads after it: the rows above a cut line, and strips where
// the covers below the line leave gaps. False when nothing is left out.
bool DrawUncovered(const Quad& q, const Rect& visible, const std::vector<Rect>& later, std::vector<Vertex>& out) {
    const double bottom = visible.y1;
    const double width = visible.x1 - visible.x0;
    // Pixels count by their centres: the lowest the quad reaches.
    const double lastCentre = std::ceil(bottom - 0.5) - 0.5;
    // Candidate cut lines: the tops of covers that reach the quad's bottom.
    std::vector<double> tops;
    for (const Rect& c : later) {
        if (c.y1 >= lastCentre && c.y0 < bottom && c.x1 > visible.x0 && c.x0 < visible.x1) tops.push_back(c.y0);
    }
    std::sort(tops.begin(), tops.end());
    for (double top : tops) {
        // Whole pixel rows: the first row whose centre the cover reaches.
        const double cut = std::max(std::ceil(top - 0.5), std::floor(visible.y0));
        if (cut >= bottom) break;
        std::vector<Interval> covering;
        for (const Rect& c : later) {
            if (c.y0 <= cut + 0.5 && c.y1 >= lastCentre) covering.push_back({c.x0, c.x1});
        }
        const std::vector<Interval> gaps = Gaps(covering, visible.x0, visible.x1);
        double open = 0;
        for (const Interval& g : gaps) open += g.b - g.a;
        if (open > kMostOpen * width) continue;
        EmitRect(q, q.area.x0, q.area.y0, q.area.x1, cut, out);
        for (const Interval& g : gaps) {
            // Whole pixel columns, so every pixel centre in the gap is drawn.
            const double from = std::max(std::floor(g.a), visible.x0), to = std::min(std::ceil(g.b), visible.x1);
            EmitRect(q, from, cut, to, q.area.y1, out);
        }
        return true;
    }
    return false;
}

}  // namespace

void LeaveOutCoveredParts(const BatchKey& key, const Surface& source, int targetW, int targetH,
                          std::vector<Vertex>& vertices) {
    const size_t quads = vertices.size() / 6;
    if (quads < 2 || quads > kMostQuads || vertices.size() % 6 != 0) return;
    const bool overMode = std::find(std::begin(kOverModes), std::end(kOverModes), key.mode) != std::end(kOverModes);
    if (!overMode || !key.texPremul || !key.trans || key.atCmp != -1) return;
    const PixelSpans* spans = SpansOfTexture(key.tex);
    if (spans == nullptr) return;
    std::vector<std::optional<Quad>> read(quads);
    std::vector<Rect> covers;
    std::vector<size_t> coverOwner;
    for (size_t i = 0; i < quads; ++i) {
        read[i] = ReadQuad(&vertices[i * 6]);
        if (!read[i]) continue;
        read[i]->cover = CoverOf(*read[i], source, *spans, key.linear);
        if (read[i]->cover) {
            covers.push_back(*read[i]->cover);
            coverOwner.push_back(i);
        }
    }
    if (covers.empty()) return;
    const Rect target{0, 0, static_cast<double>(targetW), static_cast<double>(targetH)};
    std::vector<Vertex> out;
    out.reserve(vertices.size());
    bool changed = false;
    for (size_t i = 0; i < quads; ++i) {
        const Vertex* v = &vertices[i * 6];
        std::vector<Rect> later;
        for (size_t k = 0; k < covers.size(); ++k) {
            if (coverOwner[k] > i) later.push_back(covers[k]);
        }
        if (!read[i] || later.empty() || !CutsExactly(*read[i], source, key.linear)) {
            out.insert(out.end(), v, v + 6);
            continue;
        }
        const Rect& a = read[i]->area;
        const Rect visible{std::max(a.x0, target.x0), std::max(a.y0, target.y0), std::min(a.x1, target.x1),
                           std::min(a.y1, target.y1)};
        if (visible.x1 <= visible.x0 || visible.y1 <= visible.y0 || !DrawUncovered(*read[i], visible, later, out)) {
            out.insert(out.end(), v, v + 6);
            continue;
        }
        changed = true;
    }
    if (changed) vertices.swap(out);
}

}  // namespace kit::detail
