// Stacks of layers drawn in one batch: what later opaque layers cover of
// earlier ones is left out, and so are the clear rows above each layer's
// wavy edge, and the picture stays the same as the stack drawn whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kit/graphics.h"
#include "tests/support/kit_window.h"

namespace {

using test_support::EnsureKitWindow;
using test_support::Pixels;
using test_support::ReadBack;

constexpr int kCellW = 20, kCellH = 12;

// A sheet of three bands side by side, each with a transparent gutter: a
// wavy top edge over opaque rows, the lower the edge the nearer the band;
// the middle band has a transparent hole in its opaque part.
int BandSheet() {
    const int w = 3 * (kCellW + 2), h = kCellH + 2;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int band = 0; band < 3; ++band) {
        const int left = 1 + band * (kCellW + 2);
        for (int x = 0; x < kCellW; ++x) {
            const int edge = 2 + band * 2 + static_cast<int>(2 * std::sin(x * 0.9 + band));
            for (int y = std::max(edge, 0); y < kCellH; ++y) {
                uint8_t* p = &px[(static_cast<size_t>(y + 1) * w + left + x) * 4];
                const bool hole = band == 1 && x == 7 && y == kCellH - 5;
                const uint8_t a = hole ? 0 : (y == edge ? 128 : 255);
                const uint8_t c[3] = {uint8_t(60 + 60 * band), uint8_t(200 - 50 * band), uint8_t(11 * x)};
                for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(c[ch] * a / 255);
                p[3] = a;
            }
        }
    }
    return kit::MakeImageFromRgba(w, h, px.data(), true);
}

struct StackCase {
    const char* name;
    int filter;
    double scale;
    float shift;  // of every layer's pair of copies
    int blendMode = 17;
    // A tall copy of the far band first, reaching past the target's bottom,
    // with the stack ending above it: covers then hide its middle rows.
    bool backdrop = false;
};

TEST(BatchOcclusion, CoveredPartsLeftOutChangeNoPixel) {
    EnsureKitWindow();
    const StackCase cases[] = {
        {"filtered_twice", kit::kDrawModeBilinear, 2.0, 3.0f},
        {"filtered_odd_scale", kit::kDrawModeBilinear, 1.75, 0.5f},
        {"nearest_twice", kit::kDrawModeNearest, 2.0, 5.0f},
        {"nearest_odd_scale", kit::kDrawModeNearest, 1.5, 1.0f},
        {"filtered_over_backdrop", kit::kDrawModeBilinear, 2.0, 3.0f, 17, true},
        {"nearest_over_backdrop", kit::kDrawModeNearest, 1.0, 2.0f, 17, true},
        {"filtered_odd_scale_over_backdrop", kit::kDrawModeBilinear, 1.75, 0.5f, 17, true},
        // Added layers cover nothing, but their clear rows add nothing.
        {"filtered_added", kit::kDrawModeBilinear, 2.0, 3.0f, 18},
        {"nearest_added_four_times", kit::kDrawModeNearest, 1.0, 1.0f, 22},
    };
    const int sheet = BandSheet();
    int sw = 0, sh = 0;
    kit::GetImageSize(sheet, &sw, &sh);
    // The same sheet as a screen, which is drawn whole.
    const int sheetScreen = kit::MakeScreen(sw, sh, true);
    kit::SetDrawScreen(sheetScreen);
    kit::SetDrawBlendMode(14, 255);
    kit::DrawImage(0, 0, sheet, true);
    const int target = kit::MakeScreen(64, 40, true);
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels got[2];
        const int sources[2] = {sheet, sheetScreen};
        for (int i = 0; i < 2; ++i) {
            std::vector<int> cells;
            for (int band = 0; band < 3; ++band)
                cells.push_back(kit::DeriveImage(1 + band * (kCellW + 2), 1, kCellW, kCellH, sources[i]));
            kit::SetDrawScreen(target);
            kit::ClearDrawScreen();
            kit::SetDrawBlendMode(c.blendMode, 255);
            kit::SetDrawMode(c.filter);
            // Far to near, each band three times side by side, all in one
            // batch, running past the target's bottom as a background does
            // (or ending above it over the backdrop).
            const double width = kCellW * c.scale;
            if (c.backdrop)
                kit::DrawRotaImage3F(0.0f, -4.0f, 0, 0, 64.0 / kCellW, 4.0, 0.0, cells[0], true);
            const float top = (c.backdrop ? 28.0f : 40.0f) - 9.0f * static_cast<float>(c.scale);
            for (int band = 0; band < 3; ++band) {
                const float shift = c.shift * static_cast<float>(band + 1);
                for (int k = 0; k < 3; ++k) {
                    const float x = static_cast<float>(-shift + k * width);
                    kit::DrawRotaImage3F(x, top, 0, 0, c.scale, c.scale, 0.0, cells[band], true);
                }
            }
            got[i] = ReadBack(target);
            for (int cell : cells) kit::DeleteImage(cell);
        }
        int differing = 0;
        for (size_t b = 0; b < got[0].rgba.size(); ++b) differing += got[0].rgba[b] != got[1].rgba[b];
        EXPECT_EQ(differing, 0);
    }
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawMode(kit::kDrawModeNearest);
    for (int h : {sheet, sheetScreen, target}) kit::DeleteImage(h);
}

}  // namespace
