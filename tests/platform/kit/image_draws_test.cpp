// Image draws: placement, rotation, mirroring, rectangles, filtering, and
// composition of premultiplied screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kit/graphics.h"
#include "kit/window.h"
#include "tests/support/kit_window.h"

namespace {

using test_support::EnsureKitWindow;
using test_support::Pixels;
using test_support::ReadBack;

constexpr double kPi = 3.14159265358979323846;

// A 4x4 image whose texel (x, y) is (40 x + 1, 40 y + 1, 7, 255): every texel
// tells where it came from.
int CoordinateImage() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px.insert(px.end(), {uint8_t(40 * x + 1), uint8_t(40 * y + 1), 7, 255});
    return kit::MakeImageFromRgba(4, 4, px.data(), true);
}

class ImageDraws : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureKitWindow();
        target = kit::MakeScreen(16, 16, true);
        kit::SetDrawScreen(target);
        kit::SetDrawBlendMode(17, 255);
        kit::SetDrawMode(kit::kDrawModeNearest);
        image = CoordinateImage();
    }
    void TearDown() override {
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
        kit::SetDrawMode(kit::kDrawModeNearest);
        kit::DeleteImage(image);
        kit::DeleteImage(target);
    }
    // The coordinate image copied into a screen of its own, which is then
    // composed as the shell composes screens.
    int ScreenOfImage() {
        int screen = kit::MakeScreen(4, 4, true);
        kit::SetDrawScreen(screen);
        kit::SetDrawBlendMode(14, 255);
        kit::DrawImage(0, 0, image, true);
        kit::SetDrawScreen(target);
        kit::SetDrawBlendMode(17, 255);
        return screen;
    }
    // Expects the target pixel (x, y) to show image texel (tx, ty).
    void ExpectTexel(const Pixels& px, int x, int y, int tx, int ty) {
        SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(px.at(x, y)[0], 40 * tx + 1);
        EXPECT_EQ(px.at(x, y)[1], 40 * ty + 1);
        EXPECT_EQ(px.at(x, y)[3], 255);
    }
    int target = -1;
    int image = -1;
};

TEST_F(ImageDraws, PlainDrawPutsEachTexelOnItsPixel) {
    kit::DrawImage(3, 5, image, true);
    auto px = ReadBack(target);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ExpectTexel(px, 3 + x, 5 + y, x, y);
    EXPECT_EQ(px.at(2, 5)[3], 0);
    EXPECT_EQ(px.at(7, 5)[3], 0);
}

TEST_F(ImageDraws, QuarterTurnAboutTheTopLeftCorner) {
    // Clockwise on screen: image x runs down, image y runs left.
    kit::DrawRotaImage3(8, 2, 0, 0, 1.0, 1.0, kPi / 2, image, true);
    auto px = ReadBack(target);
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 4; ++tx) ExpectTexel(px, 7 - ty, 2 + tx, tx, ty);
    EXPECT_EQ(px.at(8, 2)[3], 0);
    EXPECT_EQ(px.at(3, 2)[3], 0);
}

TEST_F(ImageDraws, MirroredDrawReversesRows) {
    kit::DrawRotaImage3F(2, 2, 0, 0, 1.0, 1.0, 0.0, image, true, true);
    auto px = ReadBack(target);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ExpectTexel(px, 2 + x, 2 + y, 3 - x, y);
}

TEST_F(ImageDraws, SubRectangleDrawShowsOnlyThatRectangle) {
    // Texels (1..2, 2..3) placed with their own top-left at (10, 10).
    kit::DrawRectRotaImage3(10, 10, 1, 2, 2, 2, 0, 0, 1.0, 1.0, 0.0, image, true);
    auto px = ReadBack(target);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) ExpectTexel(px, 10 + x, 10 + y, 1 + x, 2 + y);
    EXPECT_EQ(px.at(12, 10)[3], 0);
    EXPECT_EQ(px.at(10, 12)[3], 0);
    EXPECT_EQ(px.at(9, 10)[3], 0);
    // A rectangle reaching out of the image is refused.
    EXPECT_EQ(kit::DrawRectRotaImage3(0, 0, 3, 0, 2, 2, 0, 0, 1.0, 1.0, 0.0, image, true), -1);
    EXPECT_EQ(kit::DrawRectExtendImage(0, 0, 4, 4, -1, 0, 2, 2, image, true), -1);
}

TEST_F(ImageDraws, CentredRotaDrawAndStretchedRectangle) {
    kit::DrawRotaImage(4, 4, 1.0, 0.0, image, true);  // centre (2, 2) of the image at (4, 4)
    kit::DrawRectExtendImage(8, 8, 16, 12, 0, 0, 2, 1, image, true);  // 2x1 texels into 8x4
    auto px = ReadBack(target);
    ExpectTexel(px, 2, 2, 0, 0);
    ExpectTexel(px, 5, 5, 3, 3);
    ExpectTexel(px, 9, 9, 0, 0);
    ExpectTexel(px, 13, 11, 1, 0);
}

TEST_F(ImageDraws, NearestCompositionIsExactAtOneAndTwoTimes) {
    int screen = ScreenOfImage();
    kit::DrawRotaImage3(0, 0, 0, 0, 2.0, 2.0, 0.0, screen, true);
    kit::DrawRotaImage3(10, 0, 0, 0, 1.0, 1.0, 0.0, screen, true);
    kit::DeleteImage(screen);
    auto px = ReadBack(target);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ExpectTexel(px, x, y, x / 2, y / 2);
    ExpectTexel(px, 12, 1, 2, 1);
}

TEST_F(ImageDraws, BilinearCompositionAtOneAndAHalfDiffersFromNearest) {
    int screen = ScreenOfImage();
    kit::DrawRotaImage3F(0, 0, 0, 0, 1.5, 1.5, 0.0, screen, true);
    auto nearest = ReadBack(target);
    kit::SetDrawMode(kit::kDrawModeBilinear);
    kit::DrawRotaImage3F(0, 0, 0, 0, 1.5, 1.5, 0.0, screen, true);
    kit::DeleteImage(screen);
    auto bilinear = ReadBack(target);
    int differing = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Nearest only ever shows texel values; bilinear mixes them.
            EXPECT_EQ((nearest.at(x, y)[0] - 1) % 40, 0);
            differing += nearest.at(x, y)[0] != bilinear.at(x, y)[0];
        }
    EXPECT_GT(differing, 4);
}

TEST_F(ImageDraws, PremultipliedScreenComposesLikeDirectDrawing) {
    // Sprites: a half-transparent one and an additive light.
    int sprite = test_support::SolidImage(4, 4, 100, 50, 10, 128);  // premultiplied
    int light = test_support::SolidImage(4, 4, 90, 90, 30, 255);
    auto drawScene = [&] {
        kit::SetDrawBlendMode(17, 255);
        kit::DrawImage(2, 2, sprite, true);
        kit::DrawImage(4, 4, sprite, true);
        kit::SetDrawBlendMode(18, 200);
        kit::DrawImage(5, 1, light, true);
    };
    int direct = kit::MakeScreen(12, 12, false);
    test_support::FillScreen(direct, 30, 60, 90, 255);
    kit::SetDrawScreen(direct);
    drawScene();

    int background = kit::MakeScreen(12, 12, false);
    test_support::FillScreen(background, 30, 60, 90, 255);
    int layer = kit::MakeScreen(12, 12, true);
    kit::SetDrawScreen(layer);
    drawScene();
    kit::SetDrawScreen(background);
    kit::SetDrawBlendMode(17, 255);
    kit::DrawImage(0, 0, layer, true);

    auto a = ReadBack(direct);
    auto b = ReadBack(background);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < 4; ++c) ASSERT_NEAR(a.at(x, y)[c], b.at(x, y)[c], 1) << x << "," << y << " ch " << c;
    // The light alone (no sprite below) survived the composition.
    EXPECT_NEAR(b.at(8, 1)[0], 30 + 90 * 200 / 255, 1);
    for (int h : {sprite, light, direct, background, layer}) kit::DeleteImage(h);
}

TEST_F(ImageDraws, TheBackBufferDrawsAsAnImageButNothingDrawsOntoItself) {
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetBackgroundColor(10, 20, 30);
    kit::ClearDrawScreen();
    kit::SetBackgroundColor(0, 0, 0);
    EXPECT_EQ(kit::DrawImage(0, 0, kit::kBackBuffer, true), -1);
    kit::SetDrawScreen(target);
    EXPECT_EQ(kit::DrawImage(0, 0, target, true), -1);
    kit::SetDrawBlendMode(14, 255);
    EXPECT_EQ(kit::DrawImage(0, 0, kit::kBackBuffer, true), 0);
    auto px = ReadBack(target);
    EXPECT_EQ(px.at(3, 3)[0], 10);
    EXPECT_EQ(px.at(3, 3)[2], 30);
    EXPECT_EQ(px.at(3, 3)[3], 255);
}

TEST_F(ImageDraws, TexturedTrianglesMapTheirCoordinates) {
    kit::TexturedVertex v[6] = {
        {0, 0, 0, 0, 255, 255, 255, 255},   {8, 0, 1, 0, 255, 255, 255, 255},
        {8, 8, 1, 1, 255, 255, 255, 255},   {0, 0, 0, 0, 255, 255, 255, 255},
        {8, 8, 1, 1, 255, 255, 255, 255},   {0, 8, 0, 1, 255, 255, 255, 255},
    };
    kit::DrawTexturedTriangles(v, 6, image, true);
    auto px = ReadBack(target);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ExpectTexel(px, x, y, x / 2, y / 2);
}

// A 12 x 10 image, transparent but for a 4 x 3 patch of colours (and one
// faint texel) off its centre: the draws below leave most of it out.
int PatchImage() {
    std::vector<uint8_t> px(12 * 10 * 4, 0);
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &px[(static_cast<size_t>(y) * 12 + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    for (int y = 4; y < 7; ++y)
        for (int x = 3; x < 7; ++x) set(x, y, uint8_t(30 * x), uint8_t(20 * y), 90, 200);
    set(8, 2, 5, 5, 5, 6);
    return kit::MakeImageFromRgba(12, 10, px.data(), true);
}

struct TrimCase {
    const char* name;
    int mode;
    int filter;
    bool mirror;
    float x, y;
    double scale, angle;
};

// What a draw leaves out of an image where it is transparent changes no
// pixel: the same draw of a screen holding the same picture (screens are
// drawn whole) gives the same pixels, over a target that already holds some.
TEST_F(ImageDraws, TransparentPartsLeftOutChangeNoPixel) {
    const TrimCase cases[] = {
        {"own_size", 17, kit::kDrawModeNearest, false, 3, 2, 1.0, 0.0},
        {"magnified_filtered", 17, kit::kDrawModeBilinear, false, 1.5f, 0.25f, 3.0, 0.0},
        {"odd_scale_nearest", 17, kit::kDrawModeNearest, false, 0, 1, 1.5, 0.0},
        {"mirrored_filtered", 17, kit::kDrawModeBilinear, true, 2, 3, 2.0, 0.0},
        {"added", 18, kit::kDrawModeBilinear, false, 0.5f, 0, 2.5, 0.0},
        {"multiplied", 11, kit::kDrawModeBilinear, false, 1, 1, 2.0, 0.0},
        {"straight_alpha", 1, kit::kDrawModeBilinear, false, 2, 0, 1.75, 0.0},
        {"turned", 17, kit::kDrawModeBilinear, false, 4, 4, 2.0, 0.3},
    };
    const int image = PatchImage();
    const int whole = kit::MakeScreen(12, 10, true);
    kit::SetDrawScreen(whole);
    kit::SetDrawBlendMode(14, 255);
    kit::DrawImage(0, 0, image, true);
    const int ground = CoordinateImage();
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pixels got[2];
        const int sources[2] = {image, whole};
        for (int i = 0; i < 2; ++i) {
            kit::SetDrawScreen(target);
            kit::ClearDrawScreen();
            kit::SetDrawBlendMode(14, 255);
            kit::SetDrawMode(kit::kDrawModeNearest);
            kit::DrawExtendImage(0, 0, 16, 16, ground, true);
            kit::SetDrawBlendMode(c.mode, 255);
            kit::SetDrawMode(c.filter);
            ASSERT_EQ(kit::DrawRotaImage3F(c.x, c.y, 0, 0, c.scale, c.scale, c.angle, sources[i], true, c.mirror), 0);
            got[i] = ReadBack(target);
        }
        int differing = 0, largest = 0;
        for (size_t b = 0; b < got[0].rgba.size(); ++b) {
            const int d = std::abs(int(got[0].rgba[b]) - int(got[1].rgba[b]));
            differing += d != 0;
            largest = std::max(largest, d);
        }
        EXPECT_EQ(differing, 0) << "largest difference " << largest;
    }
    for (int h : {image, whole, ground}) kit::DeleteImage(h);
}

// A draw at no opacity in a blending mode draws nothing and leaves a blank
// screen blank; one in a mode that writes texels as they are still writes.
TEST_F(ImageDraws, DrawsAtNoOpacityOnlyWriteInTheCopyingModes) {
    kit::SetDrawBlendMode(17, 0);
    ASSERT_EQ(kit::DrawImage(0, 0, image, true), 0);
    EXPECT_TRUE(kit::IsScreenBlank(target));
    kit::SetDrawBlendMode(14, 0);
    ASSERT_EQ(kit::DrawImage(0, 0, image, true), 0);
    EXPECT_FALSE(kit::IsScreenBlank(target));
    auto px = ReadBack(target);
    EXPECT_EQ(px.at(1, 1)[0], 41);
    EXPECT_EQ(px.at(1, 1)[3], 0);
}

}  // namespace
