// Image draws: whole images and rectangles, placed, rotated, scaled,
// mirrored or stretched, and textured triangles. All go through the batch.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "kit/graphics.h"
#include "kit/log.h"
#include "render_core.h"

namespace kit::detail {
namespace {

// The surface and rectangle of an image, view, screen or the back buffer to
// draw from; null (logged for the loop case) when it cannot be drawn onto the
// current target.
const Surface* Source(int handle, int* x, int* y, int* w, int* h) {
    if (!RendererReady()) return nullptr;
    const Surface* s = SurfaceOf(handle, x, y, w, h);
    if (!s) return nullptr;
    int tx, ty, tw, th;
    if (s == SurfaceOf(State().target, &tx, &ty, &tw, &th)) {
        LogMessage(LogLevel::Error, "kit::DrawImage", "a screen cannot be drawn onto itself");
        return nullptr;
    }
    return s;
}

// Whether texels of no colour leave the target as it is in the current draw
// state: true for every blend mode but the ones that write texels as they
// are, when the texels are premultiplied (so transparent ones are all zero)
// and drawn as transparent.
bool TransparentTexelsDrawNothing(const Surface& s, bool trans) {
    return trans && s.premultiplied && !RecipeFor(State().blendMode).raw;
}

// An axis-aligned draw of a rectangle of an image leaves out the rows and
// columns of it that hold no colour, with a texel to spare on every side
// for filtered sampling: what is left out would have changed no pixel.
// Rotated draws are drawn whole. (sx, sy, sw, sh) is taken in the image's
// own pixels, as the corners px, py are in the target's.
void TrimTransparentEdges(const std::vector<RowSpan>& spans, int rx, int ry, bool mirror, bool filtered, float* sx,
                          float* sy, float* sw, float* sh, float px[4], float py[4]) {
    const bool axisAligned = px[0] == px[3] && px[1] == px[2] && py[0] == py[1] && py[2] == py[3];
    if (!axisAligned || *sw <= 0 || *sh <= 0) return;
    // Whole texels only: a rectangle that starts inside a texel is drawn whole.
    if (*sx != std::floor(*sx) || *sy != std::floor(*sy) || *sw != std::floor(*sw) || *sh != std::floor(*sh)) return;
    const int x0 = rx + static_cast<int>(*sx), y0 = ry + static_cast<int>(*sy);
    const int x1 = x0 + static_cast<int>(*sw), y1 = y0 + static_cast<int>(*sh);  // exclusive
    int top = y1, bottom = y0 - 1, left = x1, right = x0 - 1;
    for (int y = y0; y < y1; ++y) {
        const RowSpan& span = spans[static_cast<size_t>(y)];
        const int first = std::max(span.first, x0), last = std::min(span.last, x1 - 1);
        if (first > last) continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top > bottom) return;  // wholly transparent: drawn as it was asked
    top = std::max(top - 1, y0);
    left = std::max(left - 1, x0);
    bottom = std::min(bottom + 1, y1 - 1);
    right = std::min(right + 1, x1 - 1);
    if (top == y0 && left == x0 && bottom == y1 - 1 && right == x1 - 1) return;
    // The corners move with the rectangle: per texel the draw spans
    // (px[1] - px[0]) / sw pixels across and (py[3] - py[0]) / sh down.
    const double stepX = (static_cast<double>(px[1]) - px[0]) / *sw;
    const double stepY = (static_cast<double>(py[3]) - py[0]) / *sh;
    if (!filtered && !CutsOnWholePixels(stepX, stepY, px[0], py[0])) return;
    // Mirrored, the rectangle's left column is drawn at the right.
    const int fromLeft = mirror ? x1 - 1 - right : left - x0;
    const int fromRight = mirror ? left - x0 : x1 - 1 - right;
    const float newLeft = static_cast<float>(px[0] + stepX * fromLeft);
    const float newRight = static_cast<float>(px[1] - stepX * fromRight);
    const float newTop = static_cast<float>(py[0] + stepY * (top - y0));
    const float newBottom = static_cast<float>(py[3] - stepY * (y1 - 1 - bottom));
    px[0] = px[3] = newLeft;
    px[1] = px[2] = newRight;
    py[0] = py[1] = newTop;
    py[2] = py[3] = newBottom;
    *sx = static_cast<float>(left - rx);
    *sy = static_cast<float>(top - ry);
    *sw = static_cast<float>(right - left + 1);
    *sh = static_cast<float>(bottom - top + 1);
}

// Whether the corners place the rectangle upright at its own size on whole
// pixels: then every pixel centre falls on a texel centre.
bool SamplesTexelCentres(const float px[4], const float py[4], float sx, float sy, float sw, float sh) {
    const bool axisAligned = px[0] == px[3] && px[1] == px[2] && py[0] == py[1] && py[2] == py[3];
    const bool wholeTexels = sx == std::floor(sx) && sy == std::floor(sy);
    return axisAligned && wholeTexels && std::fabs(px[1] - px[0]) == sw && py[3] - py[0] == sh &&
           px[0] == std::floor(px[0]) && py[0] == std::floor(py[0]);
}

// Draws the rectangle (sx, sy, sw, sh) of the image (in its own pixels) onto
// the four corners (top-left, top-right, bottom-right, bottom-left).
int DrawQuad(int handle, float sx, float sy, float sw, float sh, const float pxIn[4], const float pyIn[4],
             bool trans, bool mirror) {
    int rx, ry, rw, rh;
    const Surface* s = Source(handle, &rx, &ry, &rw, &rh);
    if (!s) return -1;
    float px[4] = {pxIn[0], pxIn[1], pxIn[2], pxIn[3]};
    float py[4] = {pyIn[0], pyIn[1], pyIn[2], pyIn[3]};
    if (TransparentTexelsDrawNothing(*s, trans)) {
        if (const PixelSpans* spans = SpansOfTexture(s->tex))
            TrimTransparentEdges(spans->colour, rx, ry, mirror, State().drawMode == kDrawModeBilinear, &sx, &sy, &sw,
                                 &sh, px, py);
    }
    float u0 = (rx + sx) / s->w, u1 = (rx + sx + sw) / s->w;
    float v0 = (ry + sy) / s->h, v1 = (ry + sy + sh) / s->h;
    if (mirror) std::swap(u0, u1);
    uint16_t t[4];
    TintFor(255, 255, 255, 255, t);
    // Drawn at no opacity (a fade at rest) in a mode where that adds
    // nothing: nothing to draw.
    if (t[3] == 0 && TransparentTexelsDrawNothing(*s, trans)) return 0;
    Vertex c[4] = {
        {px[0], py[0], u0, v0, t[0], t[1], t[2], t[3]},
        {px[1], py[1], u1, v0, t[0], t[1], t[2], t[3]},
        {px[2], py[2], u1, v1, t[0], t[1], t[2], t[3]},
        {px[3], py[3], u0, v1, t[0], t[1], t[2], t[3]},
    };
    Vertex tri[6] = {c[0], c[1], c[2], c[0], c[2], c[3]};
    PushTriangles(*s, trans, SamplesTexelCentres(px, py, sx, sy, sw, sh), tri, 6);
    return 0;
}

int DrawRotated(float x, float y, float srcX, float srcY, float w, float h, float cx, float cy, double scaleX,
                double scaleY, double angle, int handle, bool trans, bool mirror) {
    double cs = std::cos(angle), sn = std::sin(angle);
    double lx[4] = {-cx * scaleX, (w - cx) * scaleX, (w - cx) * scaleX, -cx * scaleX};
    double ly[4] = {-cy * scaleY, -cy * scaleY, (h - cy) * scaleY, (h - cy) * scaleY};
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = static_cast<float>(x + lx[i] * cs - ly[i] * sn);
        py[i] = static_cast<float>(y + lx[i] * sn + ly[i] * cs);
    }
    return DrawQuad(handle, srcX, srcY, w, h, px, py, trans, mirror);
}

int DrawBox(float x1, float y1, float x2, float y2, float srcX, float srcY, float w, float h, int handle,
            bool trans) {
    float px[4] = {x1, x2, x2, x1};
    float py[4] = {y1, y1, y2, y2};
    return DrawQuad(handle, srcX, srcY, w, h, px, py, trans, false);
}

bool SizeOf(int handle, int* w, int* h) { return GetImageSize(handle, w, h) == 0; }

// A rectangle must lie inside its image: outside it a sheet's neighbouring
// cells would show.
bool RectInside(int handle, int x, int y, int w, int h) {
    int iw, ih;
    if (!SizeOf(handle, &iw, &ih)) return false;
    return w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= iw && y + h <= ih;
}

}  // namespace
}  // namespace kit::detail

namespace kit {

using namespace detail;

int DrawImageF(float x, float y, int handle, bool trans) {
    int w, h;
    if (!SizeOf(handle, &w, &h)) return -1;
    return DrawBox(x, y, x + w, y + h, 0, 0, w, h, handle, trans);
}

int DrawImage(int x, int y, int handle, bool trans) {
    return DrawImageF(static_cast<float>(x), static_cast<float>(y), handle, trans);
}

int DrawRotaImageF(float x, float y, double scale, double angle, int handle, bool trans, bool mirror) {
    int w, h;
    if (!SizeOf(handle, &w, &h)) return -1;
    return DrawRotated(x, y, 0, 0, w, h, w * 0.5f, h * 0.5f, scale, scale, angle, handle, trans, mirror);
}

int DrawRotaImage(int x, int y, double scale, double angle, int handle, bool trans, bool mirror) {
    return DrawRotaImageF(static_cast<float>(x), static_cast<float>(y), scale, angle, handle, trans, mirror);
}

int DrawRotaImage3F(float x, float y, float cx, float cy, double sx, double sy, double angle, int handle, bool trans,
                    bool mirror) {
    int w, h;
    if (!SizeOf(handle, &w, &h)) return -1;
    return DrawRotated(x, y, 0, 0, w, h, cx, cy, sx, sy, angle, handle, trans, mirror);
}

int DrawRotaImage3(int x, int y, int cx, int cy, double sx, double sy, double angle, int handle, bool trans,
                   bool mirror) {
    return DrawRotaImage3F(static_cast<float>(x), static_cast<float>(y), static_cast<float>(cx),
                           static_cast<float>(cy), sx, sy, angle, handle, trans, mirror);
}

int DrawRectRotaImage3F(float x, float y, int srcX, int srcY, int w, int h, float cx, float cy, double sx, double sy,
                        double angle, int handle, bool trans, bool mirror) {
    if (!RectInside(handle, srcX, srcY, w, h)) return -1;
    return DrawRotated(x, y, srcX, srcY, w, h, cx, cy, sx, sy, angle, handle, trans, mirror);
}

int DrawRectRotaImage3(int x, int y, int srcX, int srcY, int w, int h, int cx, int cy, double sx, double sy,
                       double angle, int handle, bool trans, bool mirror) {
    return DrawRectRotaImage3F(static_cast<float>(x), static_cast<float>(y), srcX, srcY, w, h, static_cast<float>(cx),
                               static_cast<float>(cy), sx, sy, angle, handle, trans, mirror);
}

int DrawExtendImageF(float x1, float y1, float x2, float y2, int handle, bool trans) {
    int w, h;
    if (!SizeOf(handle, &w, &h)) return -1;
    return DrawBox(x1, y1, x2, y2, 0, 0, w, h, handle, trans);
}

int DrawExtendImage(int x1, int y1, int x2, int y2, int handle, bool trans) {
    return DrawExtendImageF(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                            static_cast<float>(y2), handle, trans);
}

int DrawRectExtendImageF(float x1, float y1, float x2, float y2, int srcX, int srcY, int w, int h, int handle,
                         bool trans) {
    if (!RectInside(handle, srcX, srcY, w, h)) return -1;
    return DrawBox(x1, y1, x2, y2, srcX, srcY, w, h, handle, trans);
}

int DrawRectExtendImage(int x1, int y1, int x2, int y2, int srcX, int srcY, int w, int h, int handle, bool trans) {
    return DrawRectExtendImageF(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                                static_cast<float>(y2), srcX, srcY, w, h, handle, trans);
}

int DrawTexturedTriangles(const TexturedVertex* vertices, int count, int handle, bool trans) {
    if (!vertices || count < 3) return -1;
    int rx, ry, rw, rh;
    const Surface* s = Source(handle, &rx, &ry, &rw, &rh);
    if (!s) return -1;
    count -= count % 3;
    std::vector<Vertex> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TexturedVertex& tv = vertices[i];
        uint16_t t[4];
        TintFor(tv.r, tv.g, tv.b, tv.a, t);
        out[i] = Vertex{tv.x, tv.y, (rx + tv.u * rw) / s->w, (ry + tv.v * rh) / s->h, t[0], t[1], t[2], t[3]};
    }
    PushTriangles(*s, trans, false, out.data(), count);
    return 0;
}

}  // namespace kit
