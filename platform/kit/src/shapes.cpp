// Shapes: every shape becomes a convex outline that is filled (a fan) or
// stroked (a strip between two offset outlines), with a one-pixel fading
// fringe for the anti-aliased variants. Drawn through the batch with a white
// texel.
#include "kit/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "kit/graphics.h"
#include "render_core.h"

namespace kit::detail {
namespace {

constexpr double kPi = 3.14159265358979323846;

using P = ShapePoint;

class ShapeBuilder {
public:
    explicit ShapeBuilder(unsigned color) : verts_(Shapes().vertices), outer_(Shapes().outer), inner_(Shapes().inner), mitres_(Shapes().mitres) {
        r_ = static_cast<int>((color >> 16) & 255);
        g_ = static_cast<int>((color >> 8) & 255);
        b_ = static_cast<int>(color & 255);
        verts_.clear();
    }

    // Interior, optionally with a fading fringe of one pixel across the edge.
    void Fill(const std::vector<P>& pts, bool aa) {
        if (pts.size() < 3) return;
        Prepare(pts);
        if (!aa) {
            Fan(pts, 0.0, 1.0);
            return;
        }
        Fan(pts, -0.5, 1.0);
        Ring(pts, 0.5, 0.0, -0.5, 1.0);
    }

    // Outline of `t` pixels inside the edge (plain shapes).
    void StrokeInside(const std::vector<P>& pts, double t) {
        if (pts.size() < 3) return;
        Prepare(pts);
        Ring(pts, 0.0, 1.0, -t, 1.0);
    }

    // Outline of `t` pixels centred on the edge, edges fading over a pixel.
    void StrokeCentred(const std::vector<P>& pts, double t) {
        if (pts.size() < 3) return;
        Prepare(pts);
        double h = t * 0.5;
        if (t < 1.0) {
            Ring(pts, 0.5, 0.0, 0.0, t);
            Ring(pts, 0.0, t, -0.5, 0.0);
            return;
        }
        Ring(pts, h + 0.5, 0.0, h - 0.5, 1.0);
        if (t > 1.0) Ring(pts, h - 0.5, 1.0, -h + 0.5, 1.0);
        Ring(pts, -h + 0.5, 1.0, -h - 0.5, 0.0);
    }

    int Submit() {
        if (verts_.empty()) return 0;
        PushTriangles(WhiteSurface(), true, false, verts_.data(), static_cast<int>(verts_.size()));
        verts_.clear();
        return 0;
    }

private:
    // The outline's orientation and its mitres, once per shape: a filled
    // anti-aliased shape offsets its outline three times.
    void Prepare(const std::vector<P>& pts) {
        double area = 0;
        for (size_t i = 0; i < pts.size(); ++i) {
            const P& a = pts[i];
            const P& b = pts[(i + 1) % pts.size()];
            area += a.x * b.y - b.x * a.y;
        }
        sign_ = area >= 0 ? 1.0 : -1.0;
        Mitres(pts);
    }

    P Normal(const P& a, const P& b) const {
        double dx = b.x - a.x, dy = b.y - a.y;
        double len = std::sqrt(dx * dx + dy * dy);  // screen coordinates: no overflow to guard against
        if (len < 1e-12) return {0, 0};
        return {sign_ * dy / len, -sign_ * dx / len};
    }

    void Mitres(const std::vector<P>& pts) {
        size_t n = pts.size();
        mitres_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const P& prev = pts[(i + n - 1) % n];
            const P& cur = pts[i];
            const P& next = pts[(i + 1) % n];
            P n1 = Normal(prev, cur), n2 = Normal(cur, next);
            if (n1.x == 0 && n1.y == 0) n1 = n2;
            if (n2.x == 0 && n2.y == 0) n2 = n1;
            P m{n1.x + n2.x, n1.y + n2.y};
            double len = std::sqrt(m.x * m.x + m.y * m.y);
            if (len < 1e-9) {
                m = n1;
                len = 1;
            }
            m = {m.x / len, m.y / len};
            mitres_[i] = {m.x, m.y, m.x * n1.x + m.y * n1.y};
        }
    }

    // The outline moved outwards by d (inwards for negative d) along its
    // mitres, into `out`.
    void Offset(const std::vector<P>& pts, double d, std::vector<P>& out) const {
        size_t n = pts.size();
        out.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const ShapeMitre& m = mitres_[i];
            double scale = m.cosHalf > 0.25 ? d / m.cosHalf : d * 4.0;
            out[i] = {pts[i].x + m.x * scale, pts[i].y + m.y * scale};
        }
    }

    void Push(const P& p, double alpha) {
        const uint16_t* t = TintOf(static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255.0)));
        verts_.push_back(Vertex{static_cast<float>(p.x), static_cast<float>(p.y), 0.5f, 0.5f, t[0], t[1], t[2], t[3]});
        // A shape of many triangles goes to the batch a batch's worth at a
        // time, so it is never held whole twice over.
        if (verts_.size() >= kMaxBatchVertices) Submit();
    }

    void Fan(const std::vector<P>& pts, double d, double alpha) {
        const std::vector<P>* outline = &pts;
        if (d != 0.0) {
            Offset(pts, d, outer_);
            outline = &outer_;
        }
        const std::vector<P>& o = *outline;
        for (size_t i = 1; i + 1 < o.size(); ++i) {
            Push(o[0], alpha);
            Push(o[i], alpha);
            Push(o[i + 1], alpha);
        }
    }

    void Ring(const std::vector<P>& pts, double dOuter, double aOuter, double dInner, double aInner) {
        Offset(pts, dOuter, outer_);
        Offset(pts, dInner, inner_);
        const std::vector<P>& o = outer_;
        const std::vector<P>& in = inner_;
        size_t n = pts.size();
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            Push(o[i], aOuter);
            Push(o[j], aOuter);
            Push(in[j], aInner);
            Push(o[i], aOuter);
            Push(in[j], aInner);
            Push(in[i], aInner);
        }
    }

    // The tint of a vertex of this shape at `alpha`, worked out once per
    // alpha: a shape's vertices take one or two alphas (a fill and its
    // fading fringe) and the draw state cannot change while it is built, and
    // long outlines made the per-vertex sum a large part of a frame.
    const uint16_t* TintOf(int alpha) {
        for (TintMemo& m : tints_) {
            if (m.alpha == alpha) return m.tint;
        }
        TintMemo& m = tints_[nextTint_];
        nextTint_ = (nextTint_ + 1) % tints_.size();
        m.alpha = alpha;
        TintFor(r_, g_, b_, alpha, m.tint);
        return m.tint;
    }

    struct TintMemo {
        int alpha = -1;
        uint16_t tint[4] = {};
    };

    int r_, g_, b_;
    double sign_ = 1.0;
    std::vector<Vertex>& verts_;
    std::vector<P>& outer_;
    std::vector<P>& inner_;
    std::vector<ShapeMitre>& mitres_;
    std::array<TintMemo, 2> tints_{};
    size_t nextTint_ = 0;
};

int SegmentsFor(double rx, double ry, int segments) {
    if (segments > 2) return std::min(segments, 4096);
    double r = std::max(std::abs(rx), std::abs(ry));
    return std::clamp(static_cast<int>(2.0 * kPi * r / 2.0), 16, 1024);
}

std::vector<P> Ellipse(double cx, double cy, double rx, double ry, int segments) {
    int n = SegmentsFor(rx, ry, segments);
    std::vector<P> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double a = 2.0 * kPi * i / n;
        pts[i] = {cx + rx * std::cos(a), cy + ry * std::sin(a)};
    }
    return pts;
}

std::vector<P> Rect(double x1, double y1, double x2, double y2) {
    return {{std::min(x1, x2), std::min(y1, y2)},
            {std::max(x1, x2), std::min(y1, y2)},
            {std::max(x1, x2), std::max(y1, y2)},
            {std::min(x1, x2), std::max(y1, y2)}};
}

std::vector<P> RoundRect(double x1, double y1, double x2, double y2, double rx, double ry, int segments) {
    double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    rx = std::clamp(rx, 0.0, (r - l) / 2);
    ry = std::clamp(ry, 0.0, (b - t) / 2);
    if (rx <= 0 || ry <= 0) return Rect(l, t, r, b);
    int quarter = std::max(2, SegmentsFor(rx, ry, segments) / 4);
    std::vector<P> pts;
    // Corner centres clockwise from the top right, each arc a quarter turn.
    const P centres[4] = {{r - rx, t + ry}, {r - rx, b - ry}, {l + rx, b - ry}, {l + rx, t + ry}};
    const double starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= quarter; ++i) {
            double a = starts[c] + (kPi / 2) * i / quarter;
            pts.push_back({centres[c].x + rx * std::cos(a), centres[c].y + ry * std::sin(a)});
        }
    }
    return pts;
}

// A line as a rectangle of its thickness along it, in the reused outline
// buffer (lines are the most frequent shape).
const std::vector<P>& LineRect(double x1, double y1, double x2, double y2, double t) {
    std::vector<P>& out = Shapes().outline;
    out.clear();
    double dx = x2 - x1, dy = y2 - y1;
    double len = std::hypot(dx, dy);
    if (len < 1e-9) return out;
    double nx = -dy / len * t * 0.5, ny = dx / len * t * 0.5;
    out.assign({{x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}});
    return out;
}

int Shape(unsigned color, const std::vector<P>& pts, bool fill, bool aa, double thickness) {
    if (!RendererReady()) return -1;
    ShapeBuilder s(color);
    if (fill) {
        s.Fill(pts, aa);
    } else if (aa) {
        s.StrokeCentred(pts, thickness);
    } else {
        s.StrokeInside(pts, std::max(1.0, thickness));
    }
    return s.Submit();
}

}  // namespace
}  // namespace kit::detail

namespace kit {

using namespace detail;

int DrawPixel(int x, int y, unsigned color) { return Shape(color, Rect(x, y, x + 1, y + 1), true, false, 1); }

int DrawLine(int x1, int y1, int x2, int y2, unsigned color, int thickness) {
    if (!RendererReady()) return -1;
    return Shape(color, LineRect(x1 + 0.5, y1 + 0.5, x2 + 0.5, y2 + 0.5, std::max(1, thickness)), true, false, 1);
}

int DrawLineAA(float x1, float y1, float x2, float y2, unsigned color, float thickness) {
    if (!RendererReady()) return -1;
    if (thickness >= 1.0f) return Shape(color, LineRect(x1, y1, x2, y2, thickness), true, true, 1);
    // Thinner than a pixel: a one-pixel line at reduced strength.
    int mode, param;
    GetDrawBlendMode(&mode, &param);
    SetDrawBlendMode(mode, static_cast<int>(param * std::max(0.0f, thickness)));
    int rc = Shape(color, LineRect(x1, y1, x2, y2, 1.0), true, true, 1);
    SetDrawBlendMode(mode, param);
    return rc;
}

int DrawBox(int x1, int y1, int x2, int y2, unsigned color, bool fill) {
    return Shape(color, Rect(x1, y1, x2, y2), fill, false, 1);
}

int DrawBoxAA(float x1, float y1, float x2, float y2, unsigned color, bool fill, float thickness) {
    return Shape(color, Rect(x1, y1, x2, y2), fill, true, thickness);
}

int DrawFillBox(int x1, int y1, int x2, int y2, unsigned color) { return DrawBox(x1, y1, x2, y2, color, true); }

int DrawLineBox(int x1, int y1, int x2, int y2, unsigned color) { return DrawBox(x1, y1, x2, y2, color, false); }

int DrawCircle(int x, int y, int r, unsigned color, bool fill, int thickness) {
    return DrawOval(x, y, r, r, color, fill, thickness);
}

int DrawCircleAA(float x, float y, float r, int segments, unsigned color, bool fill, float thickness) {
    return Shape(color, Ellipse(x, y, r, r, segments), fill, true, thickness);
}

int DrawOval(int x, int y, int rx, int ry, unsigned color, bool fill, int thickness) {
    return Shape(color, Ellipse(x + 0.5, y + 0.5, std::abs(rx) + 0.5, std::abs(ry) + 0.5, 0), fill, false,
                 thickness);
}

int DrawOvalAA(float x, float y, float rx, float ry, int segments, unsigned color, bool fill, float thickness) {
    return Shape(color, Ellipse(x, y, rx, ry, segments), fill, true, thickness);
}

int DrawOvalRect(int x1, int y1, int x2, int y2, unsigned color, bool fill) {
    return Shape(color, Ellipse((x1 + x2) * 0.5, (y1 + y2) * 0.5, std::abs(x2 - x1) * 0.5, std::abs(y2 - y1) * 0.5, 0),
                 fill, false, 1);
}

int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, bool fill) {
    return Shape(color, {{double(x1), double(y1)}, {double(x2), double(y2)}, {double(x3), double(y3)}}, fill, false,
                 1);
}

int DrawTriangleAA(float x1, float y1, float x2, float y2, float x3, float y3, unsigned color, bool fill,
                   float thickness) {
    return Shape(color, {{x1, y1}, {x2, y2}, {x3, y3}}, fill, true, thickness);
}

int DrawQuadrangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, unsigned color, bool fill) {
    return Shape(color,
                 {{double(x1), double(y1)}, {double(x2), double(y2)}, {double(x3), double(y3)}, {double(x4), double(y4)}},
                 fill, false, 1);
}

int DrawQuadrangleAA(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, unsigned color,
                     bool fill, float thickness) {
    return Shape(color, {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}}, fill, true, thickness);
}

int DrawRoundRect(int x1, int y1, int x2, int y2, int rx, int ry, unsigned color, bool fill) {
    return Shape(color, RoundRect(x1, y1, x2, y2, rx, ry, 0), fill, false, 1);
}

int DrawRoundRectAA(float x1, float y1, float x2, float y2, float rx, float ry, int segments, unsigned color,
                    bool fill, float thickness) {
    return Shape(color, RoundRect(x1, y1, x2, y2, rx, ry, segments), fill, true, thickness);
}

}  // namespace kit
