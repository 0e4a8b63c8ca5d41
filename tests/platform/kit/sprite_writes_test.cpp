// Large batches of upright sprites into a cleared screen are written by the
// CPU rather than the rasteriser when they come from an image: the picture
// must be the very one the rasteriser draws, which the same drawing from a
// screen copy of the image (never written by the CPU) shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/graphics.h"
#include "tests/support/kit_window.h"

namespace {

using test_support::EnsureKitWindow;
using test_support::Pixels;
using test_support::ReadBack;

constexpr int kSheetW = 40, kSheetH = 24;
constexpr int kTargetW = 128, kTargetH = 80;

// A sheet with what the CPU's shortcuts key on: its top rows opaque, the
// first in stripes and the second flat (filtered, the first row is sampled
// twice above the sheet's edge, then with the second); blocks of flat
// colour, opaque and translucent; rows of noise of every alpha; and a band
// with a wavy transparent edge.
int SpriteTestSheet() {
    std::vector<uint8_t> px(static_cast<size_t>(kSheetW) * kSheetH * 4);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xffu;
    };
    for (int y = 0; y < kSheetH; ++y) {
        for (int x = 0; x < kSheetW; ++x) {
            int a = 255, c[3] = {0, 0, 0};
            if (y < 2) {
                c[0] = y == 0 ? (x % 3 == 0 ? 220 : 120) : 30;
                c[1] = 90;
                c[2] = y == 0 ? 40 : 200;
            } else if (y < 8) {
                const int block = x / 4 + (y / 2) * 10;
                a = block % 3 == 0 ? 255 : (block % 3 == 1 ? 150 : 0);
                c[0] = (block * 37) % 256;
                c[1] = (block * 91) % 256;
                c[2] = (block * 53) % 256;
            } else if (y < 16) {
                a = (x + y) % 5 == 0 ? 0 : ((x * y) % 7 == 0 ? 255 : static_cast<int>(next()));
                for (int& ch : c)
                    ch = static_cast<int>(next());
            } else {
                const int edge = 17 + (x * 3) % 5;
                a = y < edge ? 0 : (y == edge ? 100 : 255);
                c[0] = x * 6;
                c[1] = 255 - x * 6;
                c[2] = y * 10;
            }
            uint8_t* p = &px[(static_cast<size_t>(y) * kSheetW + x) * 4];
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = static_cast<uint8_t>(c[ch] * a / 255);
            p[3] = static_cast<uint8_t>(a);
        }
    }
    return kit::MakeImageFromRgba(kSheetW, kSheetH, px.data(), true);
}

// One sprite: the whole sheet or a part of it, its top-left at (x, y).
struct SheetSprite {
    bool part;
    float x, y;
    double scale;
    bool mirror = false;
};

// Sprites drawn in one batch (one draw state), and the state.
struct SpriteBatch {
    std::vector<SheetSprite> sprites;
    int filter = kit::kDrawModeBilinear;
    int blendMode = 17;   // 18 (added) the CPU does not write
    bool tinted = false;  // nor a brightness
};

struct SpriteWriteCase {
    const char* name;
    std::vector<SpriteBatch> batches;
};

void DrawSpriteBatch(const SpriteBatch& batch, int whole, int part) {
    kit::SetDrawMode(batch.filter);
    kit::SetDrawBlendMode(batch.blendMode, 255);
    if (batch.tinted) kit::SetDrawBright(200, 120, 255);
    for (const SheetSprite& s : batch.sprites) {
        kit::DrawRotaImage3F(s.x, s.y, 0.0f, 0.0f, s.scale, s.scale, 0.0, s.part ? part : whole, true,
                             s.mirror);
    }
    kit::SetDrawBright(255, 255, 255);
    kit::SetDrawBlendMode(17, 255);
}

TEST(SpriteWrites, PictureIsTheOneTheRasteriserDraws) {
    EnsureKitWindow();
    const SpriteWriteCase cases[] = {
        // Past every edge of the target, over one another.
        {"filtered_four_times", {{{{false, -7, -5, 4.0}, {true, 20, 30, 4.0}, {false, 60, -40, 4.0}}}}},
        {"filtered_twice_mirrored",
         {{{{false, -3, 2, 2.0, true}, {true, 50, 10, 2.0, true}, {false, 30, 40, 2.0}}}}},
        // At its own size a pixel row shares a texel row with the next; at
        // three times each texel row serves three or four pixel rows.
        {"filtered_once_and_three_times",
         {{{{false, 0, 0, 1.0}, {true, 60, 7, 1.0, true}, {false, -11, 13, 3.0}, {true, 70, 30, 3.0}}}}},
        {"nearest_once_and_twice",
         {{{{false, 0, 0, 1.0}, {true, 90, 50, 1.0, true}, {false, 10, 20, 2.0}, {true, 70, -10, 2.0}},
           kit::kDrawModeNearest}}},
        // Halved, every other pixel centre falls on the edge between two
        // texels: unfiltered, only the rasteriser knows which side it takes.
        {"halved_among_large",
         {{{{false, -7, -5, 4.0}, {false, 3, 7, 0.5}, {true, 40, 60, 0.5}}, kit::kDrawModeNearest},
          {{{false, -20, -1, 4.0}, {false, 13, 17, 0.5}}}}},
        // Half a pixel off: the rasteriser's own sampling decides.
        {"filtered_half_pixel_positions", {{{{false, -7.5f, -5, 4.0}, {true, 20, 30.5f, 4.0}}}}},
        // A batch the CPU does not write between two it does: the picture
        // goes up to the screen, the rasteriser draws over it, and the CPU
        // reads it back to go on.
        {"added_batch_between",
         {{{{false, -7, -5, 4.0}}},
          {{{true, 10, 10, 1.0}, {false, 40, 30, 2.0}}, kit::kDrawModeBilinear, 18, true},
          {{{false, -20, -10, 4.0}, {true, 30, 20, 2.0}}}}},
        {"added_batch_first",
         {{{{false, 5, 5, 2.0}}, kit::kDrawModeBilinear, 18}, {{{false, -10, -9, 4.0}, {true, 0, 40, 4.0}}}}},
        // One tinted sprite keeps its whole batch from the CPU.
        {"tinted_sprite_in_batch",
         {{{{false, -7, -5, 4.0}, {true, 20, 30, 4.0}}},
          {{{false, 30, 10, 2.0}}, kit::kDrawModeBilinear, 17, true}}},
    };
    const int sheet = SpriteTestSheet();
    const int sheetScreen = test_support::ScreenCopyOf(sheet);
    const int target = kit::MakeScreen(kTargetW, kTargetH, true);
    for (const SpriteWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels got[2];
        const int sources[2] = {sheet, sheetScreen};
        for (int i = 0; i < 2; ++i) {
            const int whole = kit::DeriveImage(0, 0, kSheetW, kSheetH, sources[i]);
            const int part = kit::DeriveImage(3, 5, 30, 14, sources[i]);
            kit::SetDrawScreen(target);
            kit::ClearDrawScreen();
            for (const SpriteBatch& batch : c.batches)
                DrawSpriteBatch(batch, whole, part);
            got[i] = ReadBack(target);
            kit::DeleteImage(part);
            kit::DeleteImage(whole);
        }
        int differing = 0, lit = 0;
        for (size_t b = 0; b < got[0].rgba.size(); ++b) {
            differing += got[0].rgba[b] != got[1].rgba[b];
            lit += got[1].rgba[b] != 0;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, kTargetW * kTargetH);  // the sprites were drawn at all
    }
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawMode(kit::kDrawModeNearest);
    for (int h : {sheet, sheetScreen, target})
        kit::DeleteImage(h);
}

}  // namespace
