#include "tools/asset_gen/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace asset_gen {

std::optional<Shape> ParseShape(const std::string& name) {
    static const std::pair<const char*, Shape> kNames[] = {
        {"box", Shape::Box},
        {"panel", Shape::Panel},
        {"disc", Shape::Disc},
        {"figure-left", Shape::FigureLeft},
        {"figure-right", Shape::FigureRight},
        {"figure-up", Shape::FigureUp},
        {"figure-down", Shape::FigureDown},
        {"icon", Shape::Icon},
        {"star", Shape::Star},
        {"label", Shape::Label},
        {"spinner", Shape::Spinner},
        {"ring", Shape::Ring},
        {"band", Shape::Band},
    };
    for (const auto& [n, s] : kNames)
        if (name == n) return s;
    return std::nullopt;
}

namespace {

double Luminance(uint32_t c) {
    return (0.299 * ((c >> 16) & 0xff) + 0.587 * ((c >> 8) & 0xff) + 0.114 * (c & 0xff)) / 255.0;
}

uint32_t ContrastText(uint32_t c) { return Luminance(c) > 0.6 ? 0xff000000u : 0xffffffffu; }

void PaintFigure(Canvas& c, int x, int y, int w, int h, Shape shape, uint32_t colour) {
    const uint32_t dark = WithAlpha(Shade(colour, -0.6), 0xff);
    const double cx = x + w / 2.0;
    // Body: a rounded block in the lower two thirds; head: a disc above it.
    const int bx = x + w / 6, bw = w - 2 * (w / 6), by = y + h * 2 / 5, bh = h - h * 2 / 5 - 1;
    c.FillRoundRect(bx - 1, by - 1, bw + 2, bh + 2, bw / 3.0, dark);
    c.FillRoundRect(bx, by, bw, bh, bw / 3.0, colour);
    const double hr = std::min(w, h) * 0.22;
    const double hy = y + h * 0.27;
    c.FillEllipse(cx, hy, hr + 1, hr + 1, dark);
    c.FillEllipse(cx, hy, hr, hr, Shade(colour, 0.35));
    // Facing mark: an arrow head on the side the figure looks to, white on a
    // dark body, dark on a light one.
    const double my = y + h * 0.62, s = std::min(w, h) * 0.22;
    const uint32_t mark = Luminance(colour) > 0.6 ? 0xff202020u : 0xffffffffu;
    switch (shape) {
        case Shape::FigureLeft:
            c.FillTriangle(bx + 1, my, bx + 1 + s, my - s, bx + 1 + s, my + s, mark);
            break;
        case Shape::FigureRight:
            c.FillTriangle(bx + bw - 1, my, bx + bw - 1 - s, my - s, bx + bw - 1 - s, my + s, mark);
            break;
        case Shape::FigureUp:
            c.FillTriangle(cx, by + 1, cx - s, by + 1 + s, cx + s, by + 1 + s, mark);
            break;
        default:
            c.FillTriangle(cx, by + bh - 1, cx - s, by + bh - 1 - s, cx + s, by + bh - 1 - s, mark);
            break;
    }
}

// The band's top edge at column i: whole numbers of waves across the width,
// so copies side by side join without a seam; the height shifts the waves,
// so bands of other heights differ.
double BandEdge(int i, int w, int h) {
    const double u = 2.0 * 3.14159265358979323846 * (i + 0.5) / w;
    const int waves = 2 + h % 3;
    return h * 0.55 + h * 0.12 * std::sin(waves * u + h * 0.7) + h * 0.06 * std::sin(7.0 * u + 1.0 + h * 0.3);
}

// A disc of `colour` in the box, of which only the pixels `keep(dx, dy, r)`
// accepts stay (dx, dy from the centre, r the radius).
template <typename Keep>
void PaintDiscPart(Canvas& c, int x, int y, int w, int h, uint32_t colour, Keep keep) {
    const double cx = x + w / 2.0, cy = y + h / 2.0, r = std::min(w, h) / 2.0;
    c.FillEllipse(cx, cy, r, r, colour);
    Canvas part(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const double dx = x + i + 0.5 - cx, dy = y + j + 0.5 - cy;
            if (keep(dx, dy, r)) part.Blend(i, j, c.At(x + i, y + j));
        }
    c.Paste(part, x, y);
}

// A five-pointed star, one point up, about the rectangle's exact centre: a
// label's glyph sits where its font puts it, a pixel or so off the middle,
// and a sprite that spins about its centre would carry that mark around.
void PaintStarMark(Canvas& c, int x, int y, int w, int h, uint32_t colour) {
    constexpr double kPi = 3.14159265358979323846;
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    const double outer = std::min(w, h) * 0.34, inner = outer * 0.45;
    double px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2.0 + i * kPi / 5.0;
        const double r = i % 2 == 0 ? outer : inner;
        px[i] = cx + r * std::cos(a);
        py[i] = cy + r * std::sin(a);
    }
    for (int i = 0; i < 10; ++i) c.FillTriangle(cx, cy, px[i], py[i], px[(i + 1) % 10], py[(i + 1) % 10], colour);
}

void PaintBand(Canvas& c, int x, int y, int w, int h, uint32_t colour) {
    const uint32_t post = Shade(colour, 0.45);
    const int postEvery = std::max(w / 16, 4);
    for (int i = 0; i < w; ++i) {
        const int top = static_cast<int>(BandEdge(i, w, h));
        const bool isPost = i % postEvery < std::max(postEvery / 6, 1);
        for (int j = std::max(top, 0); j < h; ++j) c.Blend(x + i, y + j, isPost ? post : colour);
    }
}

// Background layers are drawn four times their size with their top near the
// screen's top, where the boss bar, its name and markers take the rows above
// 150 and the status panels those below 490: a band's label stands between
// its rows 38 and 122, small, on the band under its highest crest. A band
// whose body does not reach down into that stretch carries no label.
constexpr int kBandLabelSize = 6;
constexpr int kBandLabelTop = 38;
constexpr int kBandLabelBottom = 122;

void PaintBandLabel(Canvas& c, int x, int y, int w, int h, uint32_t colour, const std::string& label,
                    const TextFace& face) {
    int crest = 0;
    for (int i = 1; i < w; ++i)
        if (BandEdge(i, w, h) < BandEdge(crest, w, h)) crest = i;
    const int top = std::max(kBandLabelTop, static_cast<int>(std::ceil(BandEdge(crest, w, h))) + 2);
    if (top + kBandLabelSize > std::min(kBandLabelBottom, h)) return;
    const int boxWidth = std::max(w / 4, 1);
    const int left = std::clamp(crest - boxWidth / 2, 0, std::max(w - boxWidth, 0));
    face.DrawCentred(c, x + left, y + top, boxWidth, kBandLabelSize, label, kBandLabelSize, ContrastText(colour));
}

}  // namespace

void PaintShape(Canvas& c, int x, int y, int w, int h, Shape shape, uint32_t colour, const std::string& label,
                const TextFace& face, double textSize) {
    const double autoSize = std::max(6.0, std::min(h * 0.45, 28.0));
    const double size = textSize > 0 ? textSize : autoSize;
    switch (shape) {
        case Shape::Box:
            c.FillRect(x, y, w, h, colour);
            break;
        case Shape::Panel: {
            c.FillRect(x, y, w, h, colour);
            const int t = std::clamp(std::min(w, h) / 24, 1, 4);
            if (w > 2 * t && h > 2 * t) c.Outline(x, y, w, h, t, WithAlpha(Shade(colour, 0.6), 0xff));
            break;
        }
        case Shape::Disc:
            c.FillEllipse(x + w / 2.0, y + h / 2.0, w / 2.0, h / 2.0, colour);
            c.FillEllipse(x + w / 2.0, y + h / 2.0, w * 0.32, h * 0.32, Shade(colour, 0.55));
            c.FillEllipse(x + w / 2.0, y + h / 2.0, w * 0.14, h * 0.14, 0xffffffffu);
            break;
        case Shape::FigureLeft:
        case Shape::FigureRight:
        case Shape::FigureUp:
        case Shape::FigureDown:
            PaintFigure(c, x, y, w, h, shape, colour);
            break;
        case Shape::Icon:
        case Shape::Star: {
            const double r = std::min(w, h) / 5.0;
            c.FillRoundRect(x, y, w, h, r, WithAlpha(Shade(colour, -0.6), 0xff));
            c.FillRoundRect(x + 2, y + 2, w - 4, h - 4, r, colour);
            if (shape == Shape::Star) PaintStarMark(c, x, y, w, h, WithAlpha(Shade(colour, 0.6), 0xff));
            break;
        }
        case Shape::Label:
            break;
        case Shape::Band:
            PaintBand(c, x, y, w, h, colour);
            break;
        case Shape::Ring:
            PaintDiscPart(c, x, y, w, h, colour,
                          [](double dx, double dy, double r) { return std::sqrt(dx * dx + dy * dy) >= r * 0.72; });
            break;
        case Shape::Spinner:
            // Keep only an open ring of the disc: no centre, a wedge cut out.
            PaintDiscPart(c, x, y, w, h, colour, [](double dx, double dy, double r) {
                const bool gap = dx > 0 && std::fabs(dy) < dx * 0.5;
                return std::sqrt(dx * dx + dy * dy) >= r * 0.6 && !gap;
            });
            break;
    }
    if (label.empty()) return;
    switch (shape) {
        case Shape::Label:
            face.DrawCentred(c, x, y, w, h, label, size, colour);
            break;
        case Shape::Band:
            PaintBandLabel(c, x, y, w, h, colour, label, face);
            break;
        case Shape::Box:
        case Shape::Panel:
        case Shape::Icon:
            face.DrawCentred(c, x + 2, y + 2, w - 4, h - 4, label, size, ContrastText(colour));
            break;
        default:
            break;
    }
}

}  // namespace asset_gen
