/*
 * A software RGBA canvas. Pixels are stored row by row as R, G, B, A bytes, while colours are
 * passed and returned as 0xAARRGGBB words. Shape fills and At skip or zero any pixel off the
 * canvas. Fills composite through Blend, source-over with straight alpha. Curved and slanted
 * shapes go through FillCovered, which takes coverage from a 4×4 grid of sample points per pixel.
 * Paste copies raw bytes without blending, and WritePng hands the byte buffer to the PNG encoder.
 */
#include "tools/asset_gen/canvas.h"

#include <algorithm>
#include <cmath>

#include "encoders/png_writer.h"

namespace asset_gen {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), rgba_(static_cast<std::size_t>(width) * height * 4, 0) {}

uint32_t Canvas::At(int x, int y) const {
    // A read outside the canvas returns 0, transparent black.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

void Canvas::Blend(int x, int y, uint32_t colour, double coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0) return;
    uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    // Coverage above 1 is capped, so the source alpha never exceeds the colour's own.
    const double sa = ((colour >> 24) & 0xff) / 255.0 * std::min(coverage, 1.0);
    const double da = p[3] / 255.0;
    const double oa = sa + da * (1.0 - sa);
    // Both alphas zero: nothing to draw, and the division below is avoided.
    if (oa <= 0.0) return;
    const double src[3] = {double((colour >> 16) & 0xff), double((colour >> 8) & 0xff), double(colour & 0xff)};
    for (int c = 0; c < 3; ++c) {
        // Each layer's colour is weighted by its share of the result, then divided by the result
        // alpha. Example: opaque red over transparent gives sa = 1, da = 0, oa = 1, so red stays
        // 255.
        const double v = (src[c] * sa + p[c] * da * (1.0 - sa)) / oa;
        p[c] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    }
    p[3] = static_cast<uint8_t>(std::lround(oa * 255.0));
}

void Canvas::FillRect(int x, int y, int w, int h, uint32_t colour) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) Blend(i, j, colour);
}

void Canvas::Outline(int x, int y, int w, int h, int t, uint32_t colour) {
    FillRect(x, y, w, t, colour);
    FillRect(x, y + h - t, w, t, colour);
    // The side bars skip the top and bottom t rows, so the corners are not blended twice.
    FillRect(x, y + t, t, h - 2 * t, colour);
    FillRect(x + w - t, y + t, t, h - 2 * t, colour);
}

template <typename Inside>
void Canvas::FillCovered(int x0, int y0, int x1, int y1, uint32_t colour, Inside inside) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    // Bounds are inclusive and clamped to the canvas.
    x1 = std::min(x1, width_ - 1);
    y1 = std::min(y1, height_ - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0)) ++hits;
            if (hits) Blend(x, y, colour, hits / 16.0);
        }
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, uint32_t colour) {
    if (rx <= 0 || ry <= 0) return;
    FillCovered(int(std::floor(cx - rx)), int(std::floor(cy - ry)), int(std::ceil(cx + rx)), int(std::ceil(cy + ry)),
                colour, [&](double px, double py) {
                    const double dx = (px - cx) / rx, dy = (py - cy) / ry;
                    return dx * dx + dy * dy <= 1.0;
                });
}

void Canvas::FillTriangle(double x0, double y0, double x1, double y1, double x2, double y2, uint32_t colour) {
    const double area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    // A zero-area triangle draws nothing.
    if (area == 0) return;
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    FillCovered(int(std::floor(std::min({x0, x1, x2}))), int(std::floor(std::min({y0, y1, y2}))),
                int(std::ceil(std::max({x0, x1, x2}))), int(std::ceil(std::max({y0, y1, y2}))), colour,
                [&](double px, double py) {
                    const double a = edge(x0, y0, x1, y1, px, py), b = edge(x1, y1, x2, y2, px, py),
                                 c = edge(x2, y2, x0, y0, px, py);
                    // The sign of area gives the winding, so a point inside lies on the same side
                    // of all three edges for either vertex order.
                    return area > 0 ? (a >= 0 && b >= 0 && c >= 0) : (a <= 0 && b <= 0 && c <= 0);
                });
}

void Canvas::FillRoundRect(int x, int y, int w, int h, double r, uint32_t colour) {
    // The radius is capped at half the shorter side, so the corners never overlap.
    r = std::min({r, w / 2.0, h / 2.0});
    FillCovered(x, y, x + w - 1, y + h - 1, colour, [&](double px, double py) {
        // qx and qy measure how far the point lies outside the rectangle inset by r. Both are zero
        // inside it, so only the corner regions test against the circle.
        const double qx = std::max({x + r - px, px - (x + w - r), 0.0});
        const double qy = std::max({y + r - py, py - (y + h - r), 0.0});
        return px >= x && px <= x + w && py >= y && py <= y + h && qx * qx + qy * qy <= r * r;
    });
}

void Canvas::Paste(const Canvas& src, int x, int y) {
    for (int j = 0; j < src.height_; ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= height_) continue;
        for (int i = 0; i < src.width_; ++i) {
            const int tx = x + i;
            if (tx < 0 || tx >= width_) continue;
            const uint8_t* s = &src.rgba_[(static_cast<std::size_t>(j) * src.width_ + i) * 4];
            // Overwrites the destination pixel, alpha included, clipped to the destination bounds.
            std::copy(s, s + 4, &rgba_[(static_cast<std::size_t>(ty) * width_ + tx) * 4]);
        }
    }
}

bool Canvas::WritePng(const std::string& path) const {
    return encoders::WritePng(path, width_, height_, rgba_.data());
}

uint32_t WithAlpha(uint32_t colour, uint8_t alpha) { return (colour & 0x00ffffffu) | (uint32_t{alpha} << 24); }

uint32_t Shade(uint32_t colour, double t) {
    // Positive t moves each channel toward white and negative t toward black, by |t| capped at 1;
    // alpha is kept. Example: channel 100 with t = 0.5 gives 100 + 155 × 0.5 = 177.5, rounded to
    // 178.
    const double target = t > 0 ? 255.0 : 0.0;
    const double k = std::min(std::fabs(t), 1.0);
    uint32_t out = colour & 0xff000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double c = (colour >> shift) & 0xff;
        out |= static_cast<uint32_t>(std::lround(c + (target - c) * k)) << shift;
    }
    return out;
}

}  // namespace asset_gen
