#pragma once
// An RGBA picture (straight alpha) with the few drawing operations the
// placeholder art needs, written out as PNG.
#include <cstdint>
#include <string>
#include <vector>

namespace asset_gen {

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return rgba_; }
    uint32_t At(int x, int y) const;  // 0xAARRGGBB

    // Draws `colour` (0xAARRGGBB) over the pixel with the given coverage 0..1.
    void Blend(int x, int y, uint32_t colour, double coverage = 1.0);
    void FillRect(int x, int y, int w, int h, uint32_t colour);
    void Outline(int x, int y, int w, int h, int thickness, uint32_t colour);
    // Anti-aliased shapes, covered by 4 x 4 samples per pixel.
    void FillEllipse(double cx, double cy, double rx, double ry, uint32_t colour);
    void FillTriangle(double x0, double y0, double x1, double y1, double x2, double y2, uint32_t colour);
    // A rounded rectangle, radius r.
    void FillRoundRect(int x, int y, int w, int h, double r, uint32_t colour);
    // Copies `src` so that its top-left lands on (x, y), replacing pixels.
    void Paste(const Canvas& src, int x, int y);

    bool WritePng(const std::string& path) const;

private:
    template <typename Inside>
    void FillCovered(int x0, int y0, int x1, int y1, uint32_t colour, Inside inside);

    int width_;
    int height_;
    std::vector<uint8_t> rgba_;
};

uint32_t WithAlpha(uint32_t colour, uint8_t alpha);
// Mixes the colour's RGB toward white (t > 0) or black (t < 0) by |t|.
uint32_t Shade(uint32_t colour, double t);

}  // namespace asset_gen
