// Stacks of layers drawn in one batch: what later opaque layers cover of
// earlier ones is left out, and so are the clear rows above each layer's
// wavy edge, and the picture stays the same as the stack drawn whole. The
// same holds for earlier batches into the same target.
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
    const int sheetScreen = test_support::ScreenCopyOf(sheet);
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

// A translucent picture of colour gradients, every texel of partial alpha.
int GlowPicture(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            const int a = 40 + (x * 7 + y * 5) % 180;
            const int c[3] = {(x * 13) % 256, (y * 17) % 256, ((x + y) * 5) % 256};
            for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>(c[ch] * a / 255);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    return kit::MakeImageFromRgba(w, h, px.data(), true);
}

// What is drawn before the bands, as batches of their own, and what comes
// between them.
struct UnderCase {
    const char* name;
    // Blend modes of the batches under the bands (0 ends the list).
    int under[2];
    int bandMode = 17;
    // The target's pixels are read between the batches under and the bands.
    bool readBetween = false;
    // A batch into another screen comes between them.
    bool otherTargetBetween = false;
    // The target is drawn into (and that drawn) and cleared first: the
    // clear waits, and the bands cover parts of it as they cover batches.
    bool clearedFirst = false;
};

// Batches drawn before a batch of bands into the same target are drawn
// without what the bands then cover with opaque pixels: the picture is
// the same as with the bands drawn from a screen, which covers nothing the
// kit can know of.
TEST(BatchOcclusion, WhatLaterBatchesCoverOfEarlierOnesChangesNoPixel) {
    EnsureKitWindow();
    const UnderCase cases[] = {
        {"glow_added_under_bands", {22, 0}},
        {"sky_and_glow_under_bands", {17, 18}},
        {"stretched_sky_under_bands_filtered", {17, 0}},
        // Bands that leave the target's alpha as it is cover nothing.
        {"bands_without_alpha_write", {17, 22}, 288 + 17},
        {"pixels_read_between", {17, 22}, 17, true},
        {"other_target_between", {17, 22}, 17, false, true},
        {"clear_under_bands", {0, 0}, 17, false, false, true},
        {"clear_and_sky_and_glow_under_bands", {17, 18}, 17, false, false, true},
        {"clear_under_bands_read_between", {0, 0}, 17, true, false, true},
    };
    const int sheet = BandSheet();
    const int sheetScreen = test_support::ScreenCopyOf(sheet);
    const int glow = GlowPicture(40, 24);
    for (const UnderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels got[2], between[2];
        const int sources[2] = {sheet, sheetScreen};
        for (int i = 0; i < 2; ++i) {
            std::vector<int> cells;
            for (int band = 0; band < 3; ++band)
                cells.push_back(kit::DeriveImage(1 + band * (kCellW + 2), 1, kCellW, kCellH, sources[i]));
            // Screens of their own: nothing drawn before into them is drawn
            // again here (a screen drawn alike frame after frame keeps its
            // pixels instead).
            const int target = kit::MakeScreen(64, 40, true);
            const int other = kit::MakeScreen(64, 40, true);
            // The other screen's clear is drawn now, so nothing else reaches
            // the GL stage between the batches below.
            ReadBack(other);
            kit::SetDrawScreen(target);
            kit::SetDrawMode(kit::kDrawModeBilinear);
            if (c.clearedFirst) {
                kit::SetDrawBlendMode(17, 255);
                kit::DrawRotaImage3F(3.0f, 2.0f, 0, 0, 1.2, 1.3, 0.0, glow, true);
                ReadBack(target);
                kit::SetDrawScreen(target);
                kit::ClearDrawScreen();
            }
            for (int k = 0; k < 2 && c.under[k] != 0; ++k) {
                kit::SetDrawBlendMode(c.under[k], 255);
                // Stretched over the whole target, a little off the pixel grid.
                kit::DrawRotaImage3F(-0.5f + k, -1.25f, 0, 0, 1.7, 1.8, 0.0, glow, true);
            }
            if (c.readBetween) between[i] = ReadBack(target);
            if (c.otherTargetBetween) {
                // Opaque where it lies: what it covers is another target's.
                kit::SetDrawScreen(other);
                kit::SetDrawBlendMode(17, 255);
                kit::DrawRotaImage3F(0.0f, -12.0f, 0, 0, 3.0, 3.0, 0.0, cells[2], true);
                kit::SetDrawScreen(target);
            }
            kit::SetDrawBlendMode(c.bandMode, 255);
            for (int band = 0; band < 3; ++band) {
                for (int k = 0; k < 3; ++k) {
                    const float x = static_cast<float>(-2.5 * (band + 1) + k * kCellW * 2.0);
                    kit::DrawRotaImage3F(x, 22.0f - 4.0f * band, 0, 0, 2.0, 2.0, 0.0, cells[band], true);
                }
            }
            got[i] = ReadBack(target);
            for (int h : cells) kit::DeleteImage(h);
            for (int h : {target, other}) kit::DeleteImage(h);
        }
        int differing = 0;
        for (size_t b = 0; b < got[0].rgba.size(); ++b) differing += got[0].rgba[b] != got[1].rgba[b];
        EXPECT_EQ(differing, 0);
        if (c.readBetween) {
            EXPECT_EQ(between[0].rgba, between[1].rgba);
            // The batches under the bands are there when read; a clear
            // alone leaves nothing of what was drawn before it.
            int drawn = 0;
            for (size_t b = 3; b < between[0].rgba.size(); b += 4) drawn += between[0].rgba[b] != 0;
            if (c.under[0] != 0) {
                EXPECT_GT(drawn, 0);
            } else {
                EXPECT_EQ(drawn, 0);
            }
        }
    }
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawMode(kit::kDrawModeNearest);
    kit::SetDrawBlendMode(0, 255);
    for (int h : {sheet, sheetScreen, glow}) kit::DeleteImage(h);
}

// A sheet cell all of one colour drawn over a large part of its target (a
// box sprite stretched into a backdrop) is drawn in two parts: the pixels
// that sample the cell only, with its colour given as a uniform, and the
// edges, which sample its transparent gutter too. The picture is the one
// the cell gives drawn from a screen, which is drawn whole.
struct UniformCellCase {
    const char* name;
    int filter;
    double scaleX, scaleY;
    float x, y;
    int mode;
};

TEST(BatchOcclusion, ACellOfOneColourDrawnInTwoPartsChangesNoPixel) {
    EnsureKitWindow();
    constexpr int kUniformW = 50, kUniformH = 30;
    const UniformCellCase cases[] = {
        {"four_times_filtered", kit::kDrawModeBilinear, 4.0, 4.0, 0.0f, 40.0f, 17},
        {"filtered_over_the_edges", kit::kDrawModeBilinear, 6.0, 5.0, -7.0f, -3.0f, 17},
        {"nearest", kit::kDrawModeNearest, 4.0, 5.0, 2.0f, 5.0f, 17},
        {"filtered_added", kit::kDrawModeBilinear, 4.0, 4.0, 8.0f, 0.0f, 18},
        {"filtered_multiplied", kit::kDrawModeBilinear, 4.0, 4.0, 0.0f, 8.0f, 11},
        {"filtered_added_four_times", kit::kDrawModeBilinear, 4.0, 4.0, 0.0f, 8.0f, 22},
        {"straight_alpha", kit::kDrawModeBilinear, 5.0, 4.0, 4.0f, 4.0f, 1},
        // Texels over fractions of pixels: drawn whole.
        {"filtered_odd_scale", kit::kDrawModeBilinear, 4.5, 4.25, 0.5f, 0.0f, 17},
    };
    // One cell of a premultiplied colour, and beside it one of gradients,
    // each with a transparent gutter.
    const int w = 2 * (kUniformW + 2), h = kUniformH + 2;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < kUniformH; ++y) {
        for (int x = 0; x < kUniformW; ++x) {
            const uint8_t one[4] = {24, 40, 72, 80};
            std::copy(one, one + 4, &px[(static_cast<size_t>(y + 1) * w + 1 + x) * 4]);
            uint8_t* g = &px[(static_cast<size_t>(y + 1) * w + kUniformW + 3 + x) * 4];
            g[3] = static_cast<uint8_t>(90 + x * 3);
            for (int c = 0; c < 3; ++c) g[c] = static_cast<uint8_t>((x * 5 + y * 7 * c) % (g[3] + 1));
        }
    }
    const int sheet = kit::MakeImageFromRgba(w, h, px.data(), true);
    const int sheetScreen = test_support::ScreenCopyOf(sheet);
    const int glow = GlowPicture(64, 40);
    for (const UniformCellCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels got[2];
        const int sources[2] = {sheet, sheetScreen};
        for (int i = 0; i < 2; ++i) {
            const int cell = kit::DeriveImage(1, 1, kUniformW, kUniformH, sources[i]);
            const int target = kit::MakeScreen(256, 160, true);
            kit::SetDrawScreen(target);
            kit::SetDrawMode(kit::kDrawModeBilinear);
            kit::SetDrawBlendMode(17, 255);
            kit::DrawRotaImage3F(0.0f, 0.0f, 0, 0, 4.0, 4.0, 0.0, glow, true);
            kit::SetDrawMode(c.filter);
            kit::SetDrawBlendMode(c.mode, 255);
            kit::DrawRotaImage3F(c.x, c.y, 0, 0, c.scaleX, c.scaleY, 0.0, cell, true);
            got[i] = ReadBack(target);
            for (int h : {cell, target}) kit::DeleteImage(h);
        }
        int differing = 0;
        for (size_t b = 0; b < got[0].rgba.size(); ++b) differing += got[0].rgba[b] != got[1].rgba[b];
        EXPECT_EQ(differing, 0);
    }
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawMode(kit::kDrawModeNearest);
    kit::SetDrawBlendMode(0, 255);
    for (int h : {sheet, sheetScreen, glow}) kit::DeleteImage(h);
}

}  // namespace
