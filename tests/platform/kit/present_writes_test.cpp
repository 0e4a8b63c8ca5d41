// The window's picture is the base colour with the layers laid over it,
// each channel s + round(d * (255 - sa) / 255) cut to 255: composed by the
// CPU for layers of the window's size, by the present program for layers
// it scales, and the same bytes either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/graphics.h"
#include "kit/window.h"
#include "platform/kit/src/present_writes.h"
#include "platform/kit/src/render_core.h"
#include "tests/support/kit_window.h"

namespace {

using test_support::EnsureKitWindow;

int LaidOver(int s, int sa, int d) {
    const int exact = s + (d * (255 - sa) + 127) / 255;
    return exact > 255 ? 255 : exact;
}

// Every texel the layers may hold (premultiplied or not) over every byte
// below it, in each channel.
TEST(PresentWrites, LayOverRoundsEveryChannelExactly) {
    int wrong = 0;
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (uint32_t s = 0; s < 256; ++s) {
            for (uint32_t d = 0; d < 256; ++d) {
                // Each channel its own combination: s, d, the two swapped.
                const uint32_t src = s | (255 - s) << 8 | d << 16 | alpha << 24;
                const uint32_t dst = d | (255 - d) << 8 | s << 16 | (d ^ s) << 24;
                const uint32_t got = kit::detail::LayOver(src, dst);
                const int want[4] = {LaidOver(s, alpha, d), LaidOver(255 - s, alpha, 255 - d),
                                     LaidOver(d, alpha, s), LaidOver(alpha, alpha, d ^ s)};
                for (int c = 0; c < 4; ++c)
                    wrong += static_cast<int>((got >> (8 * c)) & 0xffu) != want[c];
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Texels of every kind: clear, opaque, translucent, and colour above alpha
// (which the cut to 255 keeps in range).
std::vector<uint8_t> NoiseTexels(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = seed >> 8;
        const int kind = static_cast<int>(r % 7);
        const int alpha = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<int>((r >> 3) & 0xffu);
        for (int c = 0; c < 3; ++c) {
            const int level = static_cast<int>((r >> (4 + 5 * c)) & 0xffu);
            px[i + c] = static_cast<uint8_t>(kind == 2 ? level : level * alpha / 255);
        }
        px[i + 3] = static_cast<uint8_t>(alpha);
    }
    return px;
}

struct WindowPixels {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
};

// The pixels of the window that are not `layers` pictures of its size
// (RGBA rows, top first) laid over the base.
int PixelsNotComposed(const WindowPixels& window, const int base[4], const std::vector<uint8_t>* texels,
                      int layers) {
    int wrong = 0;
    for (size_t at = 0; at < window.rgba.size(); at += 4) {
        int c[4] = {base[0], base[1], base[2], base[3]};
        for (int i = 0; i < layers; ++i) {
            const uint8_t* s = &texels[i][at];
            for (int ch = 0; ch < 4; ++ch)
                c[ch] = LaidOver(s[ch], s[3], c[ch]);
        }
        for (int ch = 0; ch < 4; ++ch) {
            if (window.rgba[at + ch] != c[ch]) {
                ++wrong;
                break;
            }
        }
    }
    return wrong;
}

// Screens of the window's size composed over the cleared back buffer wait
// for the flip, which the CPU composes: one layer of noise everywhere, one
// sparse (a few boxes, so tiles show different sets of layers), one of
// noise again.
TEST(PresentWrites, LayersOfTheWindowsSizeAreComposedExactly) {
    EnsureKitWindow();
    int w = 0, h = 0;
    kit::GetImageSize(kit::kBackBuffer, &w, &h);
    std::vector<uint8_t> texels[3] = {
        NoiseTexels(w, h, 7), std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 0), NoiseTexels(w, h, 99)};
    const std::vector<uint8_t> boxNoise = NoiseTexels(w, h, 1234);
    const int boxes[3][4] = {
        {5, 3, 70, 41}, {w / 2 - 1, h / 3, w / 2 + 45, h / 3 + 33}, {w - 20, h - 17, w, h}};
    for (const auto& b : boxes) {
        for (int y = b[1]; y < b[3]; ++y) {
            for (int x = b[0]; x < b[2]; ++x) {
                const size_t at = (static_cast<size_t>(y) * w + x) * 4;
                std::copy(&boxNoise[at], &boxNoise[at] + 4, &texels[1][at]);
            }
        }
    }
    int screens[3];
    for (int i = 0; i < 3; ++i) {
        const int image = kit::MakeImageFromRgba(w, h, texels[i].data(), true);
        screens[i] = kit::MakeScreen(w, h, true);
        kit::SetDrawScreen(screens[i]);
        kit::SetDrawBlendMode(14, 255);
        if (i == 1) {
            // Only the boxes drawn, so the screen's coverage is known.
            for (const auto& b : boxes)
                kit::DrawRectExtendImage(b[0], b[1], b[2], b[3], b[0], b[1], b[2] - b[0], b[3] - b[1], image,
                                         true);
        } else {
            kit::DrawImage(0, 0, image, true);
        }
        kit::DeleteImage(image);
    }
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawMode(kit::kDrawModeNearest);
    kit::SetBackgroundColor(10, 200, 30);
    kit::ClearDrawScreen();
    kit::SetDrawBlendMode(17, 255);
    for (int screen : screens)
        kit::DrawImage(0, 0, screen, true);
    ASSERT_EQ(kit::ScreenFlip(), 0);
    WindowPixels window;
    kit::ReadBackWindow(&window.rgba, &window.w, &window.h);
    ASSERT_EQ(window.w, w);
    ASSERT_EQ(window.h, h);
    const int base[4] = {10, 200, 30, 255};
    EXPECT_EQ(PixelsNotComposed(window, base, texels, 3), 0);
    kit::SetBackgroundColor(0, 0, 0);
    for (int screen : screens)
        kit::DeleteImage(screen);
}

// Layers the window shows scaled go through the present program: twice the
// window's size, each 2 x 2 block of one texel, so every pixel's filtered
// sample is that texel whatever the filter's arithmetic.
TEST(PresentWrites, ScaledLayersAreComposedExactly) {
    EnsureKitWindow();
    int w = 0, h = 0;
    kit::GetImageSize(kit::kBackBuffer, &w, &h);
    std::vector<uint8_t> texels[2] = {NoiseTexels(w, h, 5), NoiseTexels(w, h, 77)};
    kit::detail::Surface layers[2];
    kit::detail::PresentPlan plan;
    plan.base[0] = 40 / 255.0f;
    plan.base[1] = 0.0f;
    plan.base[2] = 1.0f;
    plan.base[3] = 1.0f;
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> doubled(static_cast<size_t>(w) * h * 16);
        for (int y = 0; y < 2 * h; ++y) {
            for (int x = 0; x < 2 * w; ++x) {
                const uint8_t* t = &texels[i][(static_cast<size_t>(y / 2) * w + x / 2) * 4];
                std::copy(t, t + 4, &doubled[(static_cast<size_t>(y) * 2 * w + x) * 4]);
            }
        }
        ASSERT_TRUE(kit::detail::MakeSurface(layers[i], 2 * w, 2 * h, doubled.data(), true));
        plan.layers[i] = &layers[i];
    }
    plan.count = 2;
    kit::detail::GlPresent(plan, w, h);
    WindowPixels window;
    kit::ReadBackWindow(&window.rgba, &window.w, &window.h);
    for (kit::detail::Surface& s : layers)
        kit::detail::FreeSurface(s);
    ASSERT_EQ(window.w, w);
    ASSERT_EQ(window.h, h);
    const int base[4] = {40, 0, 255, 255};
    EXPECT_EQ(PixelsNotComposed(window, base, texels, 2), 0);
}

}  // namespace
