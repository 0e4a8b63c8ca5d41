// The blend table: each mode drawn onto a known target and read back, against
// its formula computed here on the CPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/shapes.h"
#include "kit/window.h"
#include "tests/support/kit_window.h"

namespace {

using test_support::EnsureKitWindow;
using test_support::FillScreen;
using test_support::ReadBack;

struct Rgba {
    double r, g, b, a;
};

struct BlendCase {
    const char* name;
    int mode;
    int param;
    bool premultipliedLoad;
};

// Source colour (straight) and the target's premultiplied content.
constexpr int kSr = 200, kSg = 120, kSb = 40, kSa = 160;
constexpr int kDr = 60, kDg = 150, kDb = 230, kDa = 200;

double Clamp(double v) { return std::clamp(v, 0.0, 255.0); }

// What the target holds after the draw, from the formulas of the blend table.
Rgba Expected(const BlendCase& c, const int bright[3]) {
    const int straight[3] = {kSr, kSg, kSb};
    const double d[3] = {kDr, kDg, kDb};
    // The stored texel: premultiplied with truncation, or as it is.
    double texel[3];
    for (int i = 0; i < 3; ++i) texel[i] = c.premultipliedLoad ? straight[i] * kSa / 255 : straight[i];
    const double p = c.param / 255.0;
    const double a = kSa * p;  // source alpha, 0..255
    int mode = c.mode >= 288 ? c.mode - 288 : c.mode;
    bool alphaKeptByMode = c.mode >= 288;
    Rgba out{};
    double col[3];
    for (int i = 0; i < 3; ++i) {
        double b = bright[i] / 255.0;
        // Straight modes treat a straight texel as straight (times its alpha);
        // premultiplied modes take the texel as premultiplied already.
        bool straightMode = mode != 17 && mode != 18 && mode != 19 && mode != 22 && mode != 33;
        double premul = (straightMode && !c.premultipliedLoad) ? texel[i] * kSa / 255.0 : texel[i];
        double src = premul * b * p;
        switch (mode) {
            case 1:
            case 17:
            case 33: col[i] = src + d[i] * (1 - a / 255); break;
            case 2:
            case 18: col[i] = Clamp(d[i] + src); break;
            case 3:
            case 19: col[i] = Clamp(d[i] - src); break;
            case 9: col[i] = src * (1 - d[i] / 255) + d[i] * (1 - a / 255); break;
            case 11: col[i] = d[i] * (src + 255 - a) / 255; break;
            case 12: col[i] = Clamp(Clamp(4 * src) + d[i] * (1 - a / 255)); break;
            case 13:
            case 22: col[i] = Clamp(d[i] + Clamp(4 * src)); break;
            case 0:
            case 14: col[i] = texel[i] * b; break;
            default: col[i] = -1000;
        }
    }
    out.r = col[0];
    out.g = col[1];
    out.b = col[2];
    switch (mode) {
        case 1:
        case 9:
        case 12:
        case 17:
        case 33: out.a = a + kDa * (1 - a / 255); break;
        case 0:
        case 14: out.a = a; break;
        default: out.a = kDa;  // additive, subtractive and multiply keep it
    }
    if (alphaKeptByMode) out.a = kDa;
    return out;
}

class BlendTable : public ::testing::TestWithParam<BlendCase> {
protected:
    void SetUp() override { EnsureKitWindow(); }
};

void CheckCase(const BlendCase& c, const int bright[3]) {
    int target = kit::MakeScreen(4, 4, true);
    ASSERT_NE(target, -1);
    FillScreen(target, kDr, kDg, kDb, kDa);
    kit::SetPremultipliedLoad(c.premultipliedLoad);
    int src = -1;
    {
        std::vector<uint8_t> px(4 * 4 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = kSr;
            px[i + 1] = kSg;
            px[i + 2] = kSb;
            px[i + 3] = kSa;
        }
        src = kit::MakeImageFromRgba(4, 4, px.data(), false);
    }
    kit::SetPremultipliedLoad(true);
    ASSERT_NE(src, -1);
    kit::SetDrawScreen(target);
    kit::SetDrawBlendMode(c.mode, c.param);
    kit::SetDrawBright(bright[0], bright[1], bright[2]);
    kit::DrawImage(0, 0, src, true);
    kit::SetDrawBlendMode(0, 255);
    kit::SetDrawBright(255, 255, 255);
    kit::SetDrawScreen(kit::kBackBuffer);

    Rgba want = Expected(c, bright);
    auto got = ReadBack(target);
    const uint8_t* px = got.at(1, 1);
    SCOPED_TRACE(std::string(c.name) + " bright " + std::to_string(bright[0]) + "," + std::to_string(bright[1]) + "," +
                 std::to_string(bright[2]));
    EXPECT_NEAR(px[0], want.r, 1.0);
    EXPECT_NEAR(px[1], want.g, 1.0);
    EXPECT_NEAR(px[2], want.b, 1.0);
    EXPECT_NEAR(px[3], want.a, 1.0);
    kit::DeleteImage(src);
    kit::DeleteImage(target);
}

TEST_P(BlendTable, WhiteBrightnessMatchesFormula) {
    const int white[3] = {255, 255, 255};
    CheckCase(GetParam(), white);
}

TEST_P(BlendTable, TintedBrightnessMatchesFormula) {
    const int tint[3] = {200, 100, 50};
    CheckCase(GetParam(), tint);
}

// Black brightness at no strength gives a draw of zero tint, which the kit
// leaves out where such a draw keeps the target; where it writes (the
// copies) it must still be drawn.
TEST_P(BlendTable, BlackBrightnessMatchesFormula) {
    const int black[3] = {0, 0, 0};
    CheckCase(GetParam(), black);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTable,
    ::testing::Values(BlendCase{"alpha", 1, 255, true}, BlendCase{"alpha_half", 1, 128, true},
                      BlendCase{"alpha_straight_texture", 1, 200, false}, BlendCase{"add", 2, 255, true},
                      BlendCase{"add_half", 2, 128, true}, BlendCase{"subtract", 3, 255, true},
                      BlendCase{"subtract_half", 3, 128, true}, BlendCase{"inverse", 9, 200, true}, BlendCase{"multiply", 11, 255, true},
                      BlendCase{"multiply_half", 11, 128, true}, BlendCase{"alpha_x4", 12, 128, true},
                      BlendCase{"add_x4", 13, 100, true}, BlendCase{"none", 0, 200, true}, BlendCase{"copy", 14, 255, true},
                      BlendCase{"copy_half", 14, 128, true}, BlendCase{"copy_straight_texture", 14, 255, false},
                      BlendCase{"pm_alpha", 17, 255, true}, BlendCase{"pm_alpha_half", 17, 128, true},
                      BlendCase{"pm_alpha_straight_texture", 17, 200, false}, BlendCase{"pm_add", 18, 255, true},
                      BlendCase{"pm_add_half", 18, 128, true}, BlendCase{"pm_subtract", 19, 255, true},
                      BlendCase{"pm_subtract_half", 19, 128, true}, BlendCase{"pm_add_x4", 22, 64, true}, BlendCase{"screen_space_alone", 33, 128, true},
                      BlendCase{"alpha_kept_alpha", 289, 255, true}, BlendCase{"alpha_kept_pm_alpha", 305, 128, true},
                      BlendCase{"alpha_kept_add", 290, 255, true}, BlendCase{"alpha_zero", 1, 0, true},
                      BlendCase{"pm_alpha_zero", 17, 0, true}, BlendCase{"add_zero", 2, 0, true},
                      BlendCase{"subtract_zero", 3, 0, true}, BlendCase{"inverse_zero", 9, 0, true},
                      BlendCase{"multiply_zero", 11, 0, true}, BlendCase{"none_zero", 0, 0, true},
                      BlendCase{"copy_zero", 14, 0, true},
                      BlendCase{"alpha_kept_pm_alpha_zero", 305, 0, true}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST(DrawState, BlendModeAndBrightnessReadBackWhatWasSet) {
    EnsureKitWindow();
    kit::SetDrawBlendMode(18, 77);
    int mode = 0, param = 0;
    kit::GetDrawBlendMode(&mode, &param);
    EXPECT_EQ(mode, 18);
    EXPECT_EQ(param, 77);
    kit::SetDrawBright(1, 2, 300);
    int r, g, b;
    kit::GetDrawBright(&r, &g, &b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 255);
    kit::SetDrawBlendMode(0, 255);
    kit::SetDrawBright(255, 255, 255);
}

class DrawSwitches : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureKitWindow();
        target = kit::MakeScreen(4, 4, true);
        FillScreen(target, 0, 0, 100, 255);
        kit::SetDrawScreen(target);
        kit::SetDrawBlendMode(17, 255);
    }
    void TearDown() override {
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
        kit::SetDrawBright(255, 255, 255);
        kit::SetIgnoreImageColor(false);
        kit::SetDrawAlphaTest(-1, 0);
        kit::SetAlphaWrite(true);
        kit::DeleteImage(target);
    }
    int target = -1;
};

TEST_F(DrawSwitches, SilhouetteDrawsTheAlphaInTheBrightness) {
    int img = test_support::SolidImage(4, 4, 64, 32, 0, 128);  // premultiplied red-ish, half alpha
    kit::SetIgnoreImageColor(true);
    kit::SetDrawBright(255, 255, 0);
    kit::DrawImage(0, 0, img, true);
    auto px = ReadBack(target);
    // Yellow at half alpha over blue: 128 + 0, 128 + 0, 0 + 100 * 127 / 255.
    EXPECT_NEAR(px.at(1, 1)[0], 128, 1);
    EXPECT_NEAR(px.at(1, 1)[1], 128, 1);
    EXPECT_NEAR(px.at(1, 1)[2], 50, 1);
    kit::DeleteImage(img);
}

TEST_F(DrawSwitches, AlphaTestGreaterSkipsFaintTexels) {
    std::vector<uint8_t> rgba = {16, 16, 16, 16, 200, 200, 200, 200};  // two texels, alpha 16 and 200
    int img = kit::MakeImageFromRgba(2, 1, rgba.data(), true);
    kit::SetDrawAlphaTest(5, 16);
    kit::DrawExtendImage(0, 0, 4, 4, img, true);
    auto px = ReadBack(target);
    EXPECT_EQ(px.at(0, 1)[0], 0);     // alpha 16 is not greater than 16: untouched
    EXPECT_EQ(px.at(0, 1)[2], 100);
    EXPECT_NEAR(px.at(3, 1)[0], 200, 1);
    kit::DeleteImage(img);
}

TEST_F(DrawSwitches, AlphaWriteOffKeepsTargetAlpha) {
    FillScreen(target, 0, 0, 0, 0);
    int img = test_support::SolidImage(4, 4, 100, 100, 100, 255);
    kit::SetAlphaWrite(false);
    kit::DrawImage(0, 0, img, true);
    auto px = ReadBack(target);
    EXPECT_NEAR(px.at(1, 1)[0], 100, 1);
    EXPECT_EQ(px.at(1, 1)[3], 0);
    kit::DeleteImage(img);
}

TEST_F(DrawSwitches, OpaqueDrawIgnoresImageAlpha) {
    int img = test_support::SolidImage(4, 4, 50, 0, 0, 50);
    kit::DrawImage(0, 0, img, false);
    auto px = ReadBack(target);
    EXPECT_NEAR(px.at(1, 1)[0], 50, 1);
    EXPECT_EQ(px.at(1, 1)[2], 0);  // the blue below is covered entirely
    kit::DeleteImage(img);
}

}  // namespace

namespace {

// Far more triangles than one batch holds, drawn in one run: the parts must
// keep the order of the draws. Each quad is copied over the same corner in
// a colour of its own, so the corner ends in the last one's colour, while
// a pixel only the first quad covers shows that the first part was drawn.
TEST(Batching, ALongRunOfDrawsKeepsItsOrderAcrossBatches) {
    EnsureKitWindow();
    const int screen = kit::MakeScreen(16, 16, true);
    const int white = test_support::SolidImage(1, 1, 255, 255, 255, 255);
    kit::SetDrawScreen(screen);
    kit::SetDrawBlendMode(14, 255);
    constexpr int kQuads = 10007;  // about 60,000 vertices
    for (int i = 0; i < kQuads; ++i) {
        kit::SetDrawBright(i % 256, (i / 256) % 256, 7);
        kit::DrawExtendImage(0, 0, i == 0 ? 16 : 4, 4, white, true);
    }
    kit::SetDrawBright(255, 255, 255);
    kit::SetDrawScreen(kit::kBackBuffer);
    const test_support::Pixels px = ReadBack(screen);
    const int last = kQuads - 1;
    EXPECT_EQ(px.at(1, 1)[0], last % 256);
    EXPECT_EQ(px.at(1, 1)[1], (last / 256) % 256);
    EXPECT_EQ(px.at(10, 1)[0], 0) << "the first quad";
    EXPECT_EQ(px.at(10, 1)[2], 7) << "the first quad";
    kit::DeleteImage(white);
    kit::DeleteImage(screen);
}

// Marks at no width or no height (a health bar's spent part at full health)
// draw nothing, in the same batch as quads that do and between batches of
// alternating modes: the quads around them keep their pixels and their
// order.
TEST(Batching, MarksWithoutAreaLeaveTheirNeighboursAsDrawn) {
    EnsureKitWindow();
    const int screen = kit::MakeScreen(16, 16, true);
    const int white = test_support::SolidImage(1, 1, 255, 255, 255, 255);
    auto draw = [&](bool withMarks) {
        kit::SetDrawScreen(screen);
        FillScreen(screen, 40, 50, 60, 255);
        kit::SetDrawBright(100, 20, 10);
        for (int mode : {2, 3, 2}) {
            kit::SetDrawBlendMode(mode, 255);
            if (withMarks) kit::DrawExtendImage(4, 0, 4, 16, white, true);  // no width
            kit::DrawExtendImage(mode == 3 ? 9 : 8, 2, 10, 14, white, true);
            if (withMarks) kit::DrawExtendImage(0, 7, 16, 7, white, true);  // no height
        }
        kit::SetDrawBright(255, 255, 255);
        kit::SetDrawScreen(kit::kBackBuffer);
        return ReadBack(screen);
    };
    const test_support::Pixels plain = draw(false);
    const test_support::Pixels marked = draw(true);
    EXPECT_EQ(marked.rgba, plain.rgba);
    // Column 8 is added to twice, column 9 also taken from once between;
    // the marks' column 4 keeps its fill.
    EXPECT_EQ(marked.at(8, 5)[0], 40 + 2 * 100);
    EXPECT_EQ(marked.at(9, 5)[0], 40 + 100);
    EXPECT_EQ(marked.at(4, 5)[0], 40);
    kit::DeleteImage(white);
    kit::DeleteImage(screen);
}

// A batch of marks without area alone still counts as the draw it was.
TEST(Batching, ABatchOfMarksWithoutAreaCountsAsADraw) {
    EnsureKitWindow();
    const int screen = kit::MakeScreen(16, 16, true);
    const int white = test_support::SolidImage(1, 1, 255, 255, 255, 255);
    auto calls = [&](int width) {
        kit::SetDrawScreen(screen);
        kit::SetDrawBlendMode(2, 255);
        kit::DrawExtendImage(4, 0, 4 + width, 16, white, true);
        kit::SetDrawBlendMode(3, 255);
        kit::DrawExtendImage(6, 0, 6 + width, 16, white, true);
        kit::SetDrawBlendMode(1, 255);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ScreenFlip();
        return kit::GetDrawCallCount();
    };
    kit::ScreenFlip();  // what earlier tests drew is counted in that frame
    const int withoutArea = calls(0);
    const int withArea = calls(1);
    EXPECT_EQ(withoutArea, withArea);
    EXPECT_GE(withArea, 2);
    kit::DeleteImage(white);
    kit::DeleteImage(screen);
}

}  // namespace

namespace {

// A whole-target fill from texels of one colour is written as a clear; the
// pixels must be those the draw writes. Each case fills from a cell of an
// image made from pixels and from the same cell copied into a screen (whose
// draws are always rasterised), over the same picture, with a small faint
// quad drawn after it in the same batch, and compares every byte.
struct WholeFillCase {
    const char* name;
    uint8_t cell[4];  // the cell's colour, premultiplied
    bool oddTexel;    // one texel of the cell differs
    int bright[3];
    int mode, param;
    float inset;  // the quad starts this far inside the target's corner
};

TEST(WholeTargetFill, WritesWhatTheDrawWrites) {
    EnsureKitWindow();
    const WholeFillCase cases[] = {
        {"white", {255, 255, 255, 255}, false, {255, 255, 255}, 17, 255, 0.0f},
        {"white_tinted", {255, 255, 255, 255}, false, {200, 100, 50}, 17, 255, 0.0f},
        {"colour_tinted_off_the_steps", {12, 200, 90, 255}, false, {255, 128, 64}, 17, 255, 0.0f},
        {"colour_straight_alpha_mode", {12, 200, 90, 255}, false, {255, 255, 255}, 1, 255, 0.0f},
        {"two_colours", {12, 200, 90, 255}, true, {255, 255, 255}, 17, 255, 0.0f},
        {"translucent_cell", {60, 60, 60, 128}, false, {255, 255, 255}, 17, 255, 0.0f},
        {"faded", {255, 255, 255, 255}, false, {255, 255, 255}, 17, 128, 0.0f},
        {"short_of_the_corner", {255, 255, 255, 255}, false, {255, 255, 255}, 17, 255, 1.0f},
        {"added", {255, 255, 255, 255}, false, {90, 90, 90}, 18, 255, 0.0f},
    };
    constexpr int kW = 24, kH = 16;
    const int target = kit::MakeScreen(kW, kH, true);
    const int under = test_support::SolidImage(1, 1, 40, 80, 160, 200);
    for (const WholeFillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A 4 x 4 sheet: the 2 x 2 cell in the middle, a gutter of another
        // colour round it that a wrong texel rectangle would take in.
        std::vector<uint8_t> px(4 * 4 * 4);
        for (int i = 0; i < 16; ++i) {
            const bool inCell = i / 4 >= 1 && i / 4 <= 2 && i % 4 >= 1 && i % 4 <= 2;
            const uint8_t gutter[4] = {0, 0, 255, 255};
            std::copy_n(inCell ? c.cell : gutter, 4, &px[static_cast<size_t>(i) * 4]);
        }
        if (c.oddTexel) px[(2 * 4 + 2) * 4] ^= 1;
        const int sheet = kit::MakeImageFromRgba(4, 4, px.data(), true);
        const int sheetScreen = kit::MakeScreen(4, 4, true);
        kit::SetDrawScreen(sheetScreen);
        kit::SetDrawBlendMode(14, 255);
        kit::DrawImage(0, 0, sheet, true);
        test_support::Pixels got[2];
        const int sources[2] = {sheet, sheetScreen};
        for (int i = 0; i < 2; ++i) {
            const int cell = kit::DeriveImage(1, 1, 2, 2, sources[i]);
            kit::SetDrawScreen(target);
            kit::ClearDrawScreen();
            kit::SetDrawBlendMode(17, 255);
            kit::DrawExtendImage(3, 2, 20, 12, under, true);
            kit::SetDrawBlendMode(c.mode, c.param);
            kit::SetDrawBright(c.bright[0], c.bright[1], c.bright[2]);
            kit::DrawExtendImageF(c.inset, c.inset, static_cast<float>(kW), static_cast<float>(kH), cell, true);
            // Faint, so it hides no part of the fill (which would be drawn
            // in strips then).
            kit::SetDrawBlendMode(c.mode, c.param / 2);
            kit::DrawExtendImage(5, 5, 9, 9, cell, true);
            kit::SetDrawBright(255, 255, 255);
            got[i] = ReadBack(target);
            kit::DeleteImage(cell);
        }
        EXPECT_EQ(got[0].rgba, got[1].rgba);
        kit::DeleteImage(sheet);
        kit::DeleteImage(sheetScreen);
    }
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(0, 255);
    kit::DeleteImage(under);
    kit::DeleteImage(target);
}

}  // namespace

namespace {

// Full-width boxes of one colour drawn in one batch over transparent rows
// are drawn once into a column whose rows are then cleared across; each case
// draws them so twice (the second time from the rows the column held) and,
// as the reference, with a draw of another image between each two, which
// parts the batch, and compares every byte.
struct FullWidthCase {
    const char* name;
    int mode;
    struct Band {
        int top, bottom, param;
        unsigned colour;
    } bands[6];
    int bandCount;
    bool narrowBoxAfter;  // a box short of the width closes the batch
    bool rowsDrawnBefore;  // the rows already hold a picture somewhere
};

TEST(FullWidthRuns, DrawnThroughAColumnWriteWhatEachBoxWrites) {
    EnsureKitWindow();
    const FullWidthCase cases[] = {
        {"nested_translucent_black",
         17,
         {{20, 60, 192, 0}, {17, 63, 150, 0}, {14, 66, 120, 0}, {11, 69, 102, 0}, {8, 72, 96, 0}, {5, 75, 96, 0}},
         6,
         false,
         false},
        {"added_colours", 18, {{0, 30, 200, 0x3060c0}, {20, 50, 90, 0xc03010}, {40, 80, 255, 0x10a010}}, 3, false,
         false},
        {"straight_alpha", 1, {{10, 40, 77, 0xffffff}, {30, 70, 180, 0x804020}}, 2, false, false},
        {"narrow_box_after", 17, {{10, 40, 77, 0x2080ff}, {30, 70, 180, 0x804020}}, 2, true, false},
        {"rows_drawn_before", 17, {{10, 40, 77, 0x2080ff}, {30, 70, 180, 0x804020}}, 2, false, true},
    };
    constexpr int kW = 96, kH = 80;
    const int target = kit::MakeScreen(kW, kH, true);
    const int clearDot = test_support::SolidImage(1, 1, 0, 0, 0, 0);
    const int redDot = test_support::SolidImage(1, 1, 255, 0, 0, 255);
    for (const FullWidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::Pixels got[3];
        for (int pass = 0; pass < 3; ++pass) {
            const bool parted = pass == 2;
            kit::SetDrawScreen(target);
            kit::ClearDrawScreen();
            if (c.rowsDrawnBefore) {
                kit::SetDrawBlendMode(17, 255);
                kit::DrawExtendImage(40, 30, 44, 34, redDot, true);
            }
            for (int i = 0; i < c.bandCount; ++i) {
                const FullWidthCase::Band& band = c.bands[i];
                if (parted) {
                    kit::SetDrawBlendMode(17, 255);
                    kit::DrawImage(0, 79, clearDot, true);
                }
                kit::SetDrawBlendMode(c.mode, band.param);
                kit::DrawFillBox(0, band.top, kW, band.bottom, band.colour);
            }
            if (c.narrowBoxAfter) kit::DrawFillBox(10, 5, 50, 75, 0x40ff40);
            got[pass] = ReadBack(target);
        }
        EXPECT_EQ(got[0].rgba, got[2].rgba) << "first draw";
        EXPECT_EQ(got[1].rgba, got[2].rgba) << "drawn again";
    }
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(0, 255);
    for (int h : {clearDot, redDot, target}) kit::DeleteImage(h);
}

using test_support::EnsureKitWindow;
using test_support::FillScreen;
using test_support::ReadBack;

// A draw that paints a whole screen one colour may be done as a clear to
// it. Each case draws a 2 x 2 cell of a sheet (in a transparent gutter)
// stretched over the whole screen, and the same cell in two halves, which
// no such shortcut takes: both screens must end byte for byte alike.
struct FillCase {
    const char* name;
    uint8_t texels[4][4];  // the cell's four texels, premultiplied
    int mode, param;
    int bright[3];
    bool underlay;  // the screen holds a picture before the draw
    float x0, x1;   // the draw's left and right edges (the screen is 96 wide)
};

constexpr int kFillW = 96, kFillH = 64;

const FillCase kFillCases[] = {
    {"opaque_over_a_clear",
     {{200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}},
     17,
     255,
     {255, 255, 255},
     false,
     0,
     kFillW},
    {"translucent_over_a_clear",
     {{100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}},
     17,
     255,
     {255, 255, 255},
     false,
     0,
     kFillW},
    {"translucent_over_a_picture",
     {{100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}},
     17,
     255,
     {255, 255, 255},
     true,
     0,
     kFillW},
    {"opaque_over_a_picture",
     {{200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}},
     17,
     255,
     {255, 255, 255},
     true,
     0,
     kFillW},
    {"copy_over_a_picture",
     {{100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}},
     14,
     255,
     {255, 255, 255},
     true,
     0,
     kFillW},
    {"one_texel_differs",
     {{200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 41, 255}, {200, 120, 40, 255}},
     17,
     255,
     {255, 255, 255},
     false,
     0,
     kFillW},
    {"channels_tinted_away",
     {{200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}},
     17,
     255,
     {0, 255, 0},
     true,
     0,
     kFillW},
    {"tinted_half_way",
     {{200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}},
     17,
     255,
     {128, 255, 255},
     false,
     0,
     kFillW},
    {"at_half_opacity",
     {{200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}},
     17,
     128,
     {255, 255, 255},
     false,
     0,
     kFillW},
    {"alpha_mode",
     {{200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}},
     1,
     255,
     {255, 255, 255},
     true,
     0,
     kFillW},
    {"add_mode",
     {{100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}},
     18,
     255,
     {255, 255, 255},
     true,
     0,
     kFillW},
    {"beyond_the_screen",
     {{100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}, {100, 60, 20, 128}},
     17,
     255,
     {255, 255, 255},
     false,
     -2,
     kFillW + 2},
    {"texels_between_pixels",
     {{200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 41, 255}, {200, 120, 40, 255}},
     17,
     255,
     {255, 255, 255},
     false,
     -0.5f,
     kFillW + 0.5f},
    {"short_of_the_edge",
     {{200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}, {200, 120, 40, 255}},
     17,
     255,
     {255, 255, 255},
     false,
     0,
     kFillW - 1},
};

class WholeScreenFills : public ::testing::TestWithParam<FillCase> {
protected:
    void SetUp() override { EnsureKitWindow(); }
};

TEST_P(WholeScreenFills, DrawAsTheCellDrawnInParts) {
    const FillCase& c = GetParam();
    std::vector<uint8_t> sheet(4 * 4 * 4, 0);
    for (int i = 0; i < 4; ++i) {
        uint8_t* p = &sheet[((1 + i / 2) * 4 + 1 + i % 2) * 4];
        for (int ch = 0; ch < 4; ++ch)
            p[ch] = c.texels[i][ch];
    }
    const int image = kit::MakeImageFromRgba(4, 4, sheet.data(), true);
    const int cell = kit::DeriveImage(1, 1, 2, 2, image);
    ASSERT_NE(cell, -1);
    int screens[2];
    for (int& s : screens) {
        s = kit::MakeScreen(kFillW, kFillH, true);
        if (c.underlay) FillScreen(s, 30, 90, 150, 200);
    }
    kit::SetDrawMode(kit::kDrawModeNearest);
    kit::SetDrawBlendMode(c.mode, c.param);
    kit::SetDrawBright(c.bright[0], c.bright[1], c.bright[2]);
    kit::SetDrawScreen(screens[0]);
    kit::DrawExtendImageF(c.x0, 0, c.x1, kFillH, cell, true);
    kit::SetDrawScreen(screens[1]);
    const float mid = (c.x0 + c.x1) / 2;
    kit::DrawRectExtendImageF(c.x0, 0, mid, kFillH, 0, 0, 1, 2, cell, true);
    kit::DrawRectExtendImageF(mid, 0, c.x1, kFillH, 1, 0, 1, 2, cell, true);
    kit::SetDrawBlendMode(0, 255);
    kit::SetDrawBright(255, 255, 255);
    kit::SetDrawScreen(kit::kBackBuffer);
    const auto whole = ReadBack(screens[0]);
    const auto parts = ReadBack(screens[1]);
    EXPECT_TRUE(whole.rgba == parts.rgba) << c.name;
    for (int s : screens)
        kit::DeleteImage(s);
    kit::DeleteImage(image);
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeScreenFills, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
