// Shapes: coverage of plain shapes pixel by pixel, anti-aliased edges fading,
// and the draw state applied to shape colours.
#include <gtest/gtest.h>

#include "kit/graphics.h"
#include "kit/shapes.h"
#include "tests/support/kit_window.h"

namespace {

using test_support::EnsureKitWindow;
using test_support::Pixels;
using test_support::ReadBack;

// Each test draws on its own 24 by 24 screen, so pixels read back come only from that test's
// shapes.
class Shapes : public ::testing::Test {
protected:
    // The window must exist before the screen is made. The screen is then made the draw target and
    // the blend mode and brightness are reset, because the draw state outlives a single test.
    void SetUp() override {
        EnsureKitWindow();
        target = kit::MakeScreen(24, 24, true);
        kit::SetDrawScreen(target);
        kit::SetDrawBlendMode(1, 255);
        kit::SetDrawBright(255, 255, 255);
    }
    // The draw target goes back to the back buffer before the screen is deleted, so the shared
    // draw state never names a deleted image.
    void TearDown() override {
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
        kit::SetDrawBright(255, 255, 255);
        kit::DeleteImage(target);
    }
    // Alpha of each pixel as a map of '#' (full), '.' (empty), '+' (partial).
    static char Cover(const Pixels& p, int x, int y) {
        int a = p.at(x, y)[3];
        return a == 255 ? '#' : a == 0 ? '.' : '+';
    }
    // Stays -1 until SetUp makes the screen.
    int target = -1;
};

TEST_F(Shapes, FilledAndOutlinedBoxesCoverTheirPixels) {
    kit::DrawBox(2, 3, 6, 6, 0xffffff, true);
    kit::DrawBox(10, 10, 15, 14, 0xffffff, false);
    auto p = ReadBack(target);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // Right and bottom edges are exclusive: DrawBox(2, 3, 6, 6) fills x 2..5 and y 3..5,
            // or 4 by 3 pixels.
            bool filled = x >= 2 && x < 6 && y >= 3 && y < 6;
            bool inRing = x >= 10 && x < 15 && y >= 10 && y < 14;
            // The outline box 10..15 by 10..14 is a ring one pixel wide, with its last column at
            // 14 and its last row at 13.
            bool border = inRing && (x == 10 || x == 14 || y == 10 || y == 13);
            ASSERT_EQ(Cover(p, x, y), (filled || border) ? '#' : '.') << x << "," << y;
        }
}

TEST_F(Shapes, PixelsAndStraightLines) {
    kit::DrawPixel(20, 20, 0xffffff);
    kit::DrawLine(1, 1, 6, 1, 0xffffff);
    // A line of width 3 centred on x = 1 covers columns 0, 1 and 2.
    kit::DrawLine(1, 10, 1, 15, 0xffffff, 3);
    auto p = ReadBack(target);
    EXPECT_EQ(Cover(p, 20, 20), '#');
    EXPECT_EQ(Cover(p, 21, 20), '.');
    for (int x = 1; x < 6; ++x) EXPECT_EQ(Cover(p, x, 1), '#') << x;
    EXPECT_EQ(Cover(p, 6, 1), '.');  // the end point is not drawn
    EXPECT_EQ(Cover(p, 3, 0), '.');
    EXPECT_EQ(Cover(p, 3, 2), '.');
    for (int x = 0; x <= 2; ++x) EXPECT_EQ(Cover(p, x, 12), '#') << x;  // three wide about column 1
    EXPECT_EQ(Cover(p, 3, 12), '.');
}

// A circle of radius 5 at 8 reaches from column 3 to column 13, which is 11 pixels, or 2 * 5 + 1.
TEST_F(Shapes, CirclesSpanTwiceTheRadiusPlusOne) {
    kit::DrawCircle(8, 8, 5, 0xffffff, true);
    auto p = ReadBack(target);
    EXPECT_EQ(Cover(p, 8, 8), '#');
    EXPECT_EQ(Cover(p, 3, 8), '#');
    EXPECT_EQ(Cover(p, 13, 8), '#');
    EXPECT_EQ(Cover(p, 8, 3), '#');
    EXPECT_EQ(Cover(p, 2, 8), '.');
    EXPECT_EQ(Cover(p, 14, 8), '.');
    EXPECT_EQ(Cover(p, 4, 4), '.');  // the corner of the bounding box
}

TEST_F(Shapes, CircleOutlineLeavesTheMiddleEmpty) {
    // A ring of radius 6 and thickness 2 covers columns 13 and 14 on the centre row, and leaves 11
    // empty.
    kit::DrawCircle(8, 8, 6, 0xffffff, false, 2);
    auto p = ReadBack(target);
    EXPECT_EQ(Cover(p, 8, 8), '.');
    EXPECT_EQ(Cover(p, 14, 8), '#');
    EXPECT_EQ(Cover(p, 13, 8), '#');
    EXPECT_EQ(Cover(p, 11, 8), '.');
}

TEST_F(Shapes, AntiAliasedEdgesFadeAndInteriorsAreFull) {
    kit::DrawCircleAA(12.0f, 12.0f, 8.0f, 64, 0xffffff, true);
    auto p = ReadBack(target);
    EXPECT_EQ(Cover(p, 12, 12), '#');
    EXPECT_EQ(Cover(p, 12, 23), '.');
    // A pixel crossed by the rim at 45 degrees is partly covered.
    int partial = 0;
    // The rim crosses the diagonal twice, once on each side of the centre, so at least two partial
    // pixels are expected.
    for (int i = 0; i < 24; ++i) partial += Cover(p, i, i) == '+';
    EXPECT_GE(partial, 2);
    // A box on half-pixel edges covers its edge pixels by half.
    kit::DrawBoxAA(1.5f, 1.0f, 4.0f, 3.0f, 0xffffff, true);
    p = ReadBack(target);
    EXPECT_NEAR(p.at(1, 2)[3], 128, 2);
    EXPECT_EQ(Cover(p, 2, 2), '#');
}

TEST_F(Shapes, AntiAliasedOutlineIsCentredOnTheEdge) {
    // A width of 2 centred on the edge at 4 spans 3.0 to 5.0, so pixels 3 and 4 are full and
    // pixels 2 and 5 are empty.
    kit::DrawBoxAA(4.0f, 4.0f, 16.0f, 16.0f, 0xffffff, false, 2.0f);
    auto p = ReadBack(target);
    EXPECT_EQ(Cover(p, 3, 10), '#');
    EXPECT_EQ(Cover(p, 4, 10), '#');
    EXPECT_EQ(Cover(p, 2, 10), '.');
    EXPECT_EQ(Cover(p, 5, 10), '.');
    EXPECT_EQ(Cover(p, 10, 10), '.');
}

TEST_F(Shapes, TrianglesQuadranglesOvalsAndRoundBoxes) {
    kit::DrawTriangle(0, 0, 10, 0, 0, 10, 0xffffff, true);
    kit::DrawQuadrangle(12, 0, 20, 0, 20, 8, 12, 8, 0xffffff, true);
    kit::DrawOvalRect(0, 12, 10, 16, 0xffffff, true);
    kit::DrawRoundRect(12, 12, 22, 22, 4, 4, 0xffffff, true);
    auto p = ReadBack(target);
    EXPECT_EQ(Cover(p, 1, 1), '#');
    EXPECT_EQ(Cover(p, 8, 8), '.');
    EXPECT_EQ(Cover(p, 12, 0), '#');
    EXPECT_EQ(Cover(p, 19, 7), '#');
    EXPECT_EQ(Cover(p, 20, 7), '.');
    EXPECT_EQ(Cover(p, 5, 14), '#');
    EXPECT_EQ(Cover(p, 0, 12), '.');
    EXPECT_EQ(Cover(p, 17, 17), '#');
    // With corner radii of 4, the corner pixel at (12, 12) lies outside the rounded edge.
    EXPECT_EQ(Cover(p, 12, 12), '.');  // a rounded corner
    EXPECT_EQ(Cover(p, 17, 12), '#');
}

TEST_F(Shapes, ColourIsTintedByBrightnessUnderTheBlendMode) {
    kit::SetDrawBright(128, 255, 255);
    kit::SetDrawBlendMode(1, 128);
    kit::DrawBox(0, 0, 4, 4, 0xff8040, true);
    auto p = ReadBack(target);
    // Red 255 is scaled to 128 by the brightness and then by the blend alpha 128/255, giving 64.
    // Green 0x80 keeps 128 under brightness 255 and also ends at 64. Blue 0x40 ends at 32.
    EXPECT_NEAR(p.at(1, 1)[0], 128 * 128 / 255, 1);
    EXPECT_NEAR(p.at(1, 1)[1], 128 * 128 / 255, 1);
    EXPECT_NEAR(p.at(1, 1)[2], 64 * 128 / 255, 1);
    EXPECT_NEAR(p.at(1, 1)[3], 128, 1);
}

}  // namespace
