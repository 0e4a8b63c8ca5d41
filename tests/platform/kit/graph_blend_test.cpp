// Graph blends against CPU references of their formulas, and image filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/shapes.h"
#include "kit/window.h"
#include "platform/kit/src/coverage.h"
#include "tests/support/kit_window.h"

namespace {

using test_support::EnsureKitWindow;
using test_support::ReadBack;

using Px = std::array<int, 4>;  // premultiplied RGBA bytes

// Bottom and top pictures: dark, light, half-transparent and empty texels,
// so both branches of overlay and every alpha case are met.
const Px kSrc[6] = {{40, 80, 120, 255}, {200, 150, 230, 255}, {60, 20, 90, 128},
                    {0, 0, 0, 0},       {100, 100, 100, 255}, {30, 200, 10, 220}};
const Px kBlend[6] = {{180, 60, 20, 255}, {30, 90, 200, 255}, {50, 50, 100, 160},
                      {120, 40, 80, 200}, {0, 0, 0, 0},       {220, 220, 220, 255}};

int Picture(const Px* px) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c) rgba.push_back(static_cast<uint8_t>(px[i][c]));
    return kit::MakeImageFromRgba(6, 1, rgba.data(), true);
}

double Overlay(double s, double b) { return s < 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b); }
double SoftLight(double s, double b) { return (1 - 2 * b) * s * s + 2 * b * s; }
double Exclusion(double s, double b) { return s + b - 2 * s * b; }

// The premultiplied blend of `top` over `bottom` by f, mixed by the ratio.
std::array<double, 4> Premultiplied(const Px& S, const Px& B, int ratio, double (*f)(double, double)) {
    double sa = S[3] / 255.0, ba = B[3] / 255.0;
    std::array<double, 4> out{};
    for (int c = 0; c < 3; ++c) {
        double Sc = S[c] / 255.0, Bc = B[c] / 255.0;
        double s = sa > 0 ? std::min(1.0, Sc / sa) : 0, b = ba > 0 ? std::min(1.0, Bc / ba) : 0;
        double C = (1 - ba) * Sc + (1 - sa) * Bc + sa * ba * f(s, b);
        out[c] = 255 * (Sc + (C - Sc) * ratio / 255.0);
    }
    double Ca = sa + ba - sa * ba;
    out[3] = 255 * (sa + (Ca - sa) * ratio / 255.0);
    return out;
}

struct GraphBlendCase {
    const char* name;
    int type;
    int ratio;
    double (*f)(double, double);
};

class GraphBlends : public ::testing::TestWithParam<GraphBlendCase> {
protected:
    void SetUp() override {
        EnsureKitWindow();
        src = Picture(kSrc);
        blend = Picture(kBlend);
        dest = kit::MakeScreen(6, 1, true);
    }
    void TearDown() override {
        for (int h : {src, blend, dest}) kit::DeleteImage(h);
    }
    int src = -1, blend = -1, dest = -1;
};

TEST_P(GraphBlends, MatchTheCpuReference) {
    const GraphBlendCase& c = GetParam();
    ASSERT_EQ(kit::GraphBlendBlt(src, blend, dest, c.ratio, c.type), 0);
    auto got = ReadBack(dest);
    for (int i = 0; i < 6; ++i) {
        auto want = Premultiplied(kSrc[i], kBlend[i], c.ratio, c.f);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got.at(i, 0)[ch], want[ch], 1.0) << "texel " << i << " ch " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(ReachedTypes, GraphBlends,
                         ::testing::Values(GraphBlendCase{"overlay", 23, 255, Overlay},
                                           GraphBlendCase{"overlay_partial", 23, 100, Overlay},
                                           GraphBlendCase{"soft_light", 28, 255, SoftLight},
                                           GraphBlendCase{"soft_light_partial", 28, 160, SoftLight},
                                           GraphBlendCase{"exclusion", 30, 255, Exclusion},
                                           GraphBlendCase{"exclusion_partial", 30, 77, Exclusion}),
                         [](const auto& info) { return std::string(info.param.name); });

// Channel `sel` of a texel pair as type 18 reads it: 0..3 the bottom
// picture's straight r, g, b, a, 4..7 the top one's.
double Straight(int sel, const Px& S, const Px& B) {
    const Px& p = sel < 4 ? S : B;
    const int c = sel % 4;
    if (c == 3) return p[3] / 255.0;
    return p[3] > 0 ? std::min(1.0, p[c] / static_cast<double>(p[3])) : 0.0;
}

TEST_F(GraphBlends, ChannelSelectTakesEachChannelFromWhereItIsTold) {
    // Type 1: the stored values as they are. Colour from the bottom
    // picture, alpha from the top one; then a swizzle.
    ASSERT_EQ(kit::GraphBlendBlt(src, blend, dest, 255, 1, 0, 1, 2, 7), 0);
    auto got = ReadBack(dest);
    for (int i = 0; i < 6; ++i) {
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(got.at(i, 0)[ch], kSrc[i][ch]) << "texel " << i;
        EXPECT_EQ(got.at(i, 0)[3], kBlend[i][3]) << "texel " << i;
    }
    ASSERT_EQ(kit::GraphBlendBlt(src, blend, dest, 255, 1, 6, 4, 3, 1), 0);
    got = ReadBack(dest);
    for (int i = 0; i < 6; ++i) {
        Px want = {kBlend[i][2], kBlend[i][0], kSrc[i][3], kSrc[i][1]};
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(got.at(i, 0)[ch], want[ch]) << "texel " << i;
    }
    // Type 18: straight colours picked, premultiplied by the picked alpha.
    // Where the top picture is empty, the colour of the bottom one vanishes.
    for (const std::array<int, 4>& sel : {std::array<int, 4>{0, 1, 2, 7}, std::array<int, 4>{6, 4, 3, 1}}) {
        ASSERT_EQ(kit::GraphBlendBlt(src, blend, dest, 255, 18, sel[0], sel[1], sel[2], sel[3]), 0);
        got = ReadBack(dest);
        for (int i = 0; i < 6; ++i) {
            const double a = Straight(sel[3], kSrc[i], kBlend[i]);
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_NEAR(got.at(i, 0)[ch], 255 * Straight(sel[ch], kSrc[i], kBlend[i]) * a, 1.0)
                    << "texel " << i << " ch " << ch;
            }
            EXPECT_NEAR(got.at(i, 0)[3], 255 * a, 1.0) << "texel " << i;
        }
    }
    // A ratio mixes the selection with the bottom picture.
    ASSERT_EQ(kit::GraphBlendBlt(src, blend, dest, 128, 18, 4, 5, 6, 7), 0);
    got = ReadBack(dest);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_NEAR(got.at(0, 0)[ch], kSrc[0][ch] + (kBlend[0][ch] - kSrc[0][ch]) * 128 / 255.0, 1.0);
}

TEST_F(GraphBlends, InPlaceBlendAndUnknownTypes) {
    int screen = kit::MakeScreen(6, 1, true);
    kit::SetDrawScreen(screen);
    kit::SetDrawBlendMode(14, 255);
    kit::DrawImage(0, 0, src, true);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(0, 255);
    ASSERT_EQ(kit::GraphBlend(screen, blend, 255, 30), 0);
    auto got = ReadBack(screen);
    auto want = Premultiplied(kSrc[1], kBlend[1], 255, Exclusion);
    EXPECT_NEAR(got.at(1, 0)[0], want[0], 1.0);
    EXPECT_EQ(kit::GraphBlendBlt(src, blend, dest, 255, 15), -1);
    EXPECT_EQ(kit::GraphBlendBlt(src, blend, src, 255, 30), -1);  // an image is no destination
    kit::DeleteImage(screen);
}

// The non-premultiplied family (types under 17) on stored values: the
// function's colour mixed in by the top picture's alpha, the bottom alpha kept.
std::array<double, 4> Stored(const Px& S, const Px& B, int ratio, double (*f)(double, double)) {
    std::array<double, 4> out{};
    const double ba = B[3] / 255.0;
    for (int c = 0; c < 3; ++c) {
        const double s = S[c] / 255.0, C = s + (f(s, B[c] / 255.0) - s) * ba;
        out[c] = 255 * (s + (C - s) * ratio / 255.0);
    }
    out[3] = S[3];
    return out;
}

double Multiply(double s, double b) { return s * b; }

Px At(const test_support::Pixels& p, int x, int y) {
    const uint8_t* q = p.at(x, y);
    return {q[0], q[1], q[2], q[3]};
}

struct InPlaceCase {
    const char* name;
    int type;
    int ratio;
    double (*f)(double, double);
    bool premultipliedFamily;
    bool coverMost;  // the top picture covers most of the screen, or a little of it
};

// A picture blended onto itself with a top picture of rotated sprites on a
// transparent screen: each pixel is the formula's where the top picture
// holds anything and the bottom picture's own bytes everywhere else, whether
// the sprites cover a little of the screen or most of it.
class InPlaceBlends : public ::testing::TestWithParam<InPlaceCase> {
protected:
    static constexpr int kW = 150, kH = 90;
    void SetUp() override {
        EnsureKitWindow();
        kit::SetDrawMode(kit::kDrawModeNearest);
        kit::SetDrawBright(255, 255, 255);
        std::vector<uint8_t> rgba;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint8_t a = static_cast<uint8_t>(x % 3 == 0 ? 255 : 120 + y);
                const uint8_t px[4] = {uint8_t(x * 255 / kW * a / 255), uint8_t(y * 255 / kH * a / 255),
                                       uint8_t((x + y) % 256 * a / 255), a};
                rgba.insert(rgba.end(), px, px + 4);
            }
        }
        const int picture = kit::MakeImageFromRgba(kW, kH, rgba.data(), true);
        bottom = kit::MakeScreen(kW, kH, true);
        top = kit::MakeScreen(kW, kH, true);
        Draw(bottom, picture, 14, kW / 2, kH / 2, 1.0, 0.0);
        kit::DeleteImage(picture);
        sprite = test_support::SolidImage(9, 7, 150, 40, 90, 200);
    }
    void TearDown() override {
        for (int h : {bottom, top, sprite}) kit::DeleteImage(h);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
    }
    void Draw(int screen, int image, int mode, int x, int y, double scale, double angle) {
        kit::SetDrawScreen(screen);
        kit::SetDrawBlendMode(mode, 255);
        kit::DrawRotaImage(x, y, scale, angle, image, true);
        kit::SetDrawScreen(kit::kBackBuffer);
    }
    int bottom = -1, top = -1, sprite = -1;
};

TEST_P(InPlaceBlends, ChangeWhatTheTopPictureHoldsAndNothingElse) {
    const InPlaceCase& c = GetParam();
    // Sprites across tile edges, one half off the screen; for "most", a large
    // turned one as well.
    Draw(top, sprite, 17, 17, 15, 1.0, 0.6);
    Draw(top, sprite, 17, 64, 47, 2.0, 2.2);
    Draw(top, sprite, 17, kW - 2, kH - 3, 1.5, 0.3);
    if (c.coverMost) Draw(top, sprite, 17, kW / 2, kH / 2, 14.0, 0.25);
    const auto S = ReadBack(bottom);
    const auto B = ReadBack(top);
    ASSERT_EQ(kit::GraphBlendBlt(bottom, top, bottom, c.ratio, c.type), 0);
    const auto got = ReadBack(bottom);
    int covered = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Px s = At(S, x, y), b = At(B, x, y), g = At(got, x, y);
            if (b == Px{0, 0, 0, 0}) {
                ASSERT_EQ(g, s) << "untouched pixel " << x << "," << y;
                continue;
            }
            ++covered;
            const auto want = c.premultipliedFamily ? Premultiplied(s, b, c.ratio, c.f) : Stored(s, b, c.ratio, c.f);
            for (int ch = 0; ch < 4; ++ch) ASSERT_NEAR(g[ch], want[ch], 1.0) << x << "," << y << " ch " << ch;
        }
    }
    // The top picture holds what the case means it to.
    if (c.coverMost) {
        EXPECT_GT(covered, kW * kH / 2);
    } else {
        EXPECT_LT(covered, kW * kH / 8);
    }
    // What the destination is known to hold after the blend: a clear of it
    // is drawn, not taken as done already.
    kit::SetDrawScreen(bottom);
    kit::ClearDrawScreen();
    const auto cleared = ReadBack(bottom);
    for (int y = 0; y < kH; y += 7)
        for (int x = 0; x < kW; x += 5) ASSERT_EQ(At(cleared, x, y), (Px{0, 0, 0, 0})) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceBlends,
    ::testing::Values(InPlaceCase{"overlay_little", 23, 255, Overlay, true, false},
                      InPlaceCase{"overlay_most", 23, 255, Overlay, true, true},
                      InPlaceCase{"soft_light_partial_little", 28, 140, SoftLight, true, false},
                      InPlaceCase{"soft_light_partial_most", 28, 140, SoftLight, true, true},
                      InPlaceCase{"exclusion_most", 30, 77, Exclusion, true, true},
                      InPlaceCase{"multiply_little", 2, 255, Multiply, false, false},
                      InPlaceCase{"multiply_partial_most", 2, 200, Multiply, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InPlaceBlends, AnEmptyTopPictureLeavesTheDestinationAsItIs) {
    const auto before = ReadBack(bottom);
    ASSERT_EQ(kit::GraphBlendBlt(bottom, top, bottom, 255, 23), 0);
    EXPECT_EQ(ReadBack(bottom).rgba, before.rgba);
}

TEST_F(InPlaceBlends, ChannelSelectionsTakeTheTopPicturesAlphaEvenWhereItIsEmpty) {
    // Colour of the bottom picture, alpha of the top one: away from the
    // sprite every pixel turns transparent, since that alpha is 0 there.
    Draw(top, sprite, 17, 20, 20, 1.0, 0.0);
    for (int type : {1, 18}) {
        Draw(bottom, sprite, 14, kW / 2, kH / 2, 30.0, 0.0);
        ASSERT_EQ(kit::GraphBlendBlt(bottom, top, bottom, 255, type, 0, 1, 2, 7), 0);
        const auto got = ReadBack(bottom);
        EXPECT_EQ(At(got, 120, 70)[3], 0) << "type " << type;
        EXPECT_EQ(At(got, 20, 20)[3], 200) << "type " << type;
    }
}

// Two blends chained in one call give the bytes of the two blends drawn one
// after the other, whose first result the destination stores in 8 bits a
// channel before the second reads it. Random premultiplied pictures (with
// empty and opaque texels among them) meet every rounding case many times.
class ChainedBlends : public ::testing::Test {
protected:
    static constexpr int kW = 203, kH = 77;
    // The second top picture is a view into a larger picture, as the
    // game's sliding pictures are: an image, or a screen drawn into over
    // its right part only (where the second blend changes anything).
    static constexpr int kViewX = 13, kViewY = 7;
    void SetUp() override {
        EnsureKitWindow();
        kit::SetDrawMode(kit::kDrawModeNearest);
        kit::SetDrawBright(255, 255, 255);
        src = RandomPicture(kW, kH, 1);
        top1 = RandomPicture(kW, kH, 2);
        wide = RandomPicture(kW + 40, kH + 30, 3);
        top2 = kit::DeriveImage(kViewX, kViewY, kW, kH, wide);
        ASSERT_NE(top2, -1);
        partScreen = kit::MakeScreen(kW + 40, kH + 30, true);
        kit::SetDrawScreen(partScreen);
        kit::ClearDrawScreen();
        kit::SetDrawBlendMode(17, 255);
        kit::DrawImage(kW / 2, 0, wide, true);
        partTop2 = kit::DeriveImage(kViewX, kViewY, kW, kH, partScreen);
        ASSERT_NE(partTop2, -1);
        want = kit::MakeScreen(kW, kH, true);
        got = kit::MakeScreen(kW, kH, true);
    }
    void TearDown() override {
        for (int h : {src, top1, top2, wide, partTop2, partScreen, want, got}) kit::DeleteImage(h);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
    }
    static int RandomPicture(int w, int h, uint32_t seed) {
        std::vector<uint8_t> rgba;
        uint32_t x = seed * 2654435761u + 12345u;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        for (int i = 0; i < w * h; ++i) {
            const uint32_t r = next();
            const int kind = r % 8;
            const int a = kind == 0 ? 0 : kind < 3 ? 255 : static_cast<int>(next() % 256);
            for (int c = 0; c < 3; ++c) rgba.push_back(static_cast<uint8_t>(next() % (a + 1)));
            rgba.push_back(static_cast<uint8_t>(a));
        }
        return kit::MakeImageFromRgba(w, h, rgba.data(), true);
    }
    // Copies `image` into `screen` as it is.
    static void CopyInto(int screen, int image) {
        kit::SetDrawScreen(screen);
        kit::ClearDrawScreen();
        kit::SetDrawBlendMode(14, 255);
        kit::DrawImage(0, 0, image, true);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
    }
    // The draw calls of what `draw` draws, as a frame counts them.
    static int DrawCalls(const std::function<void()>& draw) {
        kit::ScreenFlip();
        draw();
        kit::ScreenFlip();
        return kit::GetDrawCallCount();
    }
    // The chain of `bottom`, top1 and `second` over a random picture, drawn
    // both ways: into a screen of its own, then that screen drawn with the
    // draw state `state` sets, into `want`; straight onto `got` with that
    // state. The draw calls of the straight way.
    int DrawChainOverBothWays(int bottom, int second, const std::function<void()>& state, int type1 = 23,
                              int type2 = 28, int first = -1) {
        if (first == -1) first = top1;
        const int base = RandomPicture(kW, kH, 6);
        const int work = kit::MakeScreen(kW, kH, true);
        CopyInto(want, base);
        EXPECT_EQ(kit::GraphBlendChainBlt(bottom, first, second, work, 160, type1, 255, type2), 0);
        kit::SetDrawScreen(want);
        state();
        EXPECT_EQ(kit::DrawImage(0, 0, work, true), 0);
        kit::SetDrawBright(255, 255, 255);  // the copy below takes the bright too
        CopyInto(got, base);
        const int calls = DrawCalls([&] {
            kit::SetDrawScreen(got);
            state();
            EXPECT_EQ(kit::DrawGraphBlendChain(bottom, first, second, 160, type1, 255, type2), 0);
        });
        kit::SetDrawBright(255, 255, 255);
        kit::DeleteImage(work);
        kit::DeleteImage(base);
        return calls;
    }
    // Where the pictures of `want` and `got` first differ, or "" when they agree.
    std::string FirstDifference() const {
        const auto a = ReadBack(want), b = ReadBack(got);
        if (a.rgba.size() != b.rgba.size()) return "sizes differ";
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            if (a.rgba[i] == b.rgba[i]) continue;
            const size_t px = i / 4;
            return "pixel " + std::to_string(px % kW) + "," + std::to_string(px / kW) + " channel " +
                   std::to_string(i % 4) + ": two passes " + std::to_string(a.rgba[i]) + ", chained " +
                   std::to_string(b.rgba[i]);
        }
        return "";
    }
    int src = -1, top1 = -1, top2 = -1, wide = -1, partScreen = -1, partTop2 = -1, want = -1, got = -1;
};

struct ChainCase {
    const char* name;
    int type1, ratio1, type2, ratio2;
    bool inPlace;  // the bottom picture is the destination's own
    bool partTop;  // the second top picture holds nothing over the left part
    bool byFetch = false;  // levels read back through the texture of levels
};

// For its lifetime, chains read stored levels back through the texture of
// levels, as where the arithmetic the kit probes for at start is not exact.
class LevelsByFetch {
public:
    explicit LevelsByFetch(bool on) : on_(on) {
        if (on_) kit::detail::ReadChainLevelsByFetch(true);
    }
    ~LevelsByFetch() {
        if (on_) kit::detail::ReadChainLevelsByFetch(false);
    }
    LevelsByFetch(const LevelsByFetch&) = delete;
    LevelsByFetch& operator=(const LevelsByFetch&) = delete;

private:
    bool on_;
};

class ChainedBlendPairs : public ChainedBlends, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainedBlendPairs, GiveTheBytesOfTheTwoBlendsInOnePass) {
    const ChainCase& c = GetParam();
    const LevelsByFetch levels(c.byFetch);
    int bottom = src;
    if (c.inPlace) {
        CopyInto(want, src);
        CopyInto(got, src);
        bottom = want;
    }
    ASSERT_EQ(kit::GraphBlendBlt(bottom, top1, want, c.ratio1, c.type1), 0);
    const int second = c.partTop ? partTop2 : top2;
    ASSERT_EQ(kit::GraphBlendBlt(want, second, want, c.ratio2, c.type2), 0);
    const int calls = DrawCalls([&] {
        ASSERT_EQ(kit::GraphBlendChainBlt(c.inPlace ? got : src, top1, second, got, c.ratio1, c.type1, c.ratio2,
                                          c.type2),
                  0);
    });
    EXPECT_EQ(FirstDifference(), "");
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ChainedBlendPairs,
    ::testing::Values(ChainCase{"overlay_then_soft_light", 23, 160, 28, 255, false, false},
                      ChainCase{"overlay_then_soft_light_weak", 23, 80, 28, 127, false, false},
                      ChainCase{"overlay_then_soft_light_in_place", 23, 160, 28, 255, true, false},
                      ChainCase{"overlay_then_soft_light_part", 23, 160, 28, 255, false, true},
                      ChainCase{"overlay_then_soft_light_part_in_place", 23, 120, 28, 200, true, true},
                      ChainCase{"none_of_either", 23, 0, 28, 0, false, false},
                      ChainCase{"exclusion_then_overlay", 30, 77, 23, 255, false, false},
                      ChainCase{"multiply_then_soft_light", 2, 200, 28, 255, false, true},
                      ChainCase{"soft_light_then_hard_light", 28, 255, 12, 128, true, false},
                      ChainCase{"normal_then_dodge", 17, 255, 24, 200, false, false},
                      ChainCase{"burn_then_screen", 25, 190, 5, 255, false, false},
                      ChainCase{"difference_then_channel_select", 3, 255, 18, 140, false, true},
                      ChainCase{"overlay_then_soft_light_by_fetch", 23, 160, 28, 255, false, false, true},
                      ChainCase{"overlay_then_soft_light_part_in_place_by_fetch", 23, 120, 28, 200, true, true,
                                true},
                      ChainCase{"exclusion_then_overlay_by_fetch", 30, 77, 23, 255, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Where one pass cannot give the same picture the call draws two, and the
// bytes still agree: a top picture stretched over the destination, and a
// second top picture that is the destination itself (it must read what the
// first blend wrote).
TEST_F(ChainedBlends, FallBackToTwoPassesWhereOneWouldDiffer) {
    const int small = RandomPicture(kW / 2, kH / 2, 4);
    ASSERT_EQ(kit::GraphBlendBlt(src, small, want, 200, 23), 0);
    ASSERT_EQ(kit::GraphBlendBlt(want, top2, want, 255, 28), 0);
    EXPECT_EQ(DrawCalls([&] { ASSERT_EQ(kit::GraphBlendChainBlt(src, small, top2, got, 200, 23, 255, 28), 0); }),
              2);
    EXPECT_EQ(FirstDifference(), "");
    kit::DeleteImage(small);

    ASSERT_EQ(kit::GraphBlendBlt(src, top1, want, 160, 23), 0);
    ASSERT_EQ(kit::GraphBlendBlt(want, want, want, 255, 28), 0);
    EXPECT_EQ(DrawCalls([&] { ASSERT_EQ(kit::GraphBlendChainBlt(src, top1, got, got, 160, 23, 255, 28), 0); }), 2);
    EXPECT_EQ(FirstDifference(), "");
}

TEST_F(ChainedBlends, RefuseWhatASingleBlendRefusesAndDrawNothing) {
    CopyInto(got, src);
    const auto before = ReadBack(got);
    EXPECT_EQ(kit::GraphBlendChainBlt(src, top1, top2, got, 255, 15, 255, 28), -1);
    EXPECT_EQ(kit::GraphBlendChainBlt(src, top1, top2, got, 255, 23, 255, 31), -1);
    EXPECT_EQ(kit::GraphBlendChainBlt(src, top1, top2, top1, 255, 23, 255, 28), -1);  // an image is no destination
    const int gone = RandomPicture(kW, kH, 5);
    kit::DeleteImage(gone);
    EXPECT_EQ(kit::GraphBlendChainBlt(src, top1, gone, got, 255, 23, 255, 28), -1);
    EXPECT_EQ(ReadBack(got).rgba, before.rgba);
}

// A chain drawn over a picture: what the call draws onto the draw screen is
// the chain left in a screen of its own and drawn with the draw state. Only
// premultiplied alpha at full strength and white bright is one pass.
struct OverCase {
    const char* name;
    int mode, param;
    int bright[3];
    bool partTop;
    int drawCalls;
    bool byFetch = false;  // levels read back through the texture of levels
};

class ChainsDrawnOver : public ChainedBlends, public ::testing::WithParamInterface<OverCase> {};

TEST_P(ChainsDrawnOver, GiveTheBytesOfTheChainDrawnFromAScreen) {
    const OverCase& c = GetParam();
    const LevelsByFetch levels(c.byFetch);
    const int calls = DrawChainOverBothWays(src, c.partTop ? partTop2 : top2, [&] {
        kit::SetDrawBlendMode(c.mode, c.param);
        kit::SetDrawBright(c.bright[0], c.bright[1], c.bright[2]);
    });
    EXPECT_EQ(FirstDifference(), "");
    EXPECT_EQ(calls, c.drawCalls);
}

INSTANTIATE_TEST_SUITE_P(
    States, ChainsDrawnOver,
    ::testing::Values(OverCase{"premultiplied_alpha", 17, 255, {255, 255, 255}, false, 1},
                      OverCase{"premultiplied_alpha_part", 17, 255, {255, 255, 255}, true, 1},
                      OverCase{"premultiplied_over", 33, 255, {255, 255, 255}, false, 1},
                      OverCase{"premultiplied_alpha_weak", 17, 128, {255, 255, 255}, false, 2},
                      OverCase{"premultiplied_alpha_tinted", 17, 255, {200, 255, 90}, true, 2},
                      OverCase{"straight_alpha", 1, 255, {255, 255, 255}, false, 2},
                      OverCase{"premultiplied_add", 18, 255, {255, 255, 255}, false, 2},
                      OverCase{"premultiplied_alpha_part_by_fetch", 17, 255, {255, 255, 255}, true, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Drawn over a picture, a chain whose bottom picture is known to be opaque
// lays its result down without the blend stage there: the bytes are still
// those of the chain drawn from a screen of its own. The kit learns where a
// screen is opaque from its draws, and each bottom picture here is drawn in
// a way that leaves a different part of it known to be opaque.
struct OpaqueBottomCase {
    const char* name;
    // Draws the bottom picture into `screen` (w x h), given an opaque and a
    // translucent picture of that size.
    void (*draw)(int screen, int opaque, int translucent, int w, int h);
    // A tile (column, row) the kit must know to be opaque afterwards, and
    // one it must not.
    int knownCol, knownRow, unknownCol, unknownRow;
};

// Clears `screen` and draws the opaque picture over all of it in two halves
// (a whole picture over a whole screen would be taken as a copy, not drawn).
void DrawOpaqueAllOver(int screen, int opaque, int w, int h) {
    kit::SetDrawScreen(screen);
    kit::ClearDrawScreen();
    kit::SetDrawBlendMode(17, 255);
    const int left = kit::DeriveImage(0, 0, w / 2, h, opaque);
    const int right = kit::DeriveImage(w / 2, 0, w - w / 2, h, opaque);
    kit::DrawImage(0, 0, left, true);
    kit::DrawImage(w / 2, 0, right, true);
    kit::DeleteImage(left);
    kit::DeleteImage(right);
}

// A picture of random colours, every texel opaque.
int OpaquePicture(int w, int h, uint32_t seed) {
    std::vector<uint8_t> rgba;
    uint32_t x = seed * 2246822519u + 7u;
    for (int i = 0; i < w * h; ++i) {
        for (int c = 0; c < 3; ++c) {
            x = x * 1664525u + 1013904223u;
            rgba.push_back(static_cast<uint8_t>(x >> 24));
        }
        rgba.push_back(255);
    }
    return kit::MakeImageFromRgba(w, h, rgba.data(), true);
}

class ChainsOverAnOpaqueBottom : public ChainedBlends, public ::testing::WithParamInterface<OpaqueBottomCase> {
protected:
    static const kit::detail::Coverage* KnownOpaqueOf(int screen) {
        int x = 0, y = 0, w = 0, h = 0;
        const kit::detail::Surface* s = kit::detail::SurfaceOf(screen, &x, &y, &w, &h);
        return s == nullptr ? nullptr : kit::detail::KnownOpaque(s->fbo);
    }
};

TEST_P(ChainsOverAnOpaqueBottom, GiveTheBytesOfTheChainDrawnFromAScreen) {
    const OpaqueBottomCase& c = GetParam();
    const int opaque = OpaquePicture(kW, kH, 8);
    const int translucent = RandomPicture(kW, kH, 9);
    const int bottom = kit::MakeScreen(kW, kH, true);
    c.draw(bottom, opaque, translucent, kW, kH);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(0, 255);
    kit::ScreenFlip();  // the draws reach the GL stage

    const kit::detail::Coverage* known = KnownOpaqueOf(bottom);
    ASSERT_NE(known, nullptr);
    EXPECT_TRUE(known->TileMarked(c.knownCol, c.knownRow));
    EXPECT_FALSE(known->TileMarked(c.unknownCol, c.unknownRow));

    EXPECT_EQ(DrawChainOverBothWays(bottom, partTop2, [] { kit::SetDrawBlendMode(17, 255); }), 1);
    EXPECT_EQ(FirstDifference(), "");
    for (int h : {opaque, translucent, bottom}) kit::DeleteImage(h);
}

INSTANTIATE_TEST_SUITE_P(
    Bottoms, ChainsOverAnOpaqueBottom,
    ::testing::Values(
        // An opaque picture over the left part, a translucent one over all
        // of it: premultiplied over keeps the left part opaque.
        OpaqueBottomCase{"opaque_part_under_translucent",
                         [](int screen, int opaque, int translucent, int w, int h) {
                             kit::SetDrawScreen(screen);
                             kit::ClearDrawScreen();
                             kit::SetDrawBlendMode(17, 255);
                             const int left = kit::DeriveImage(0, 0, 2 * w / 3, h, opaque);
                             kit::DrawImage(0, 0, left, true);
                             kit::DrawImage(0, 0, translucent, true);
                             kit::DeleteImage(left);
                         },
                         1, 1, 11, 1},
        // Then the translucent picture copied over a band as it is: the
        // band is opaque no more.
        OpaqueBottomCase{"copy_over_a_band",
                         [](int screen, int opaque, int translucent, int w, int h) {
                             DrawOpaqueAllOver(screen, opaque, w, h);
                             kit::SetDrawBlendMode(14, 255);
                             const int band = kit::DeriveImage(32, 0, 32, h, translucent);
                             kit::DrawImage(32, 0, band, true);
                             kit::DeleteImage(band);
                         },
                         0, 1, 2, 1},
        // Opaque all over, then a graph blend of a translucent picture into
        // a view of the right part: the blend's rectangle is opaque no more.
        OpaqueBottomCase{"blend_into_a_part",
                         [](int screen, int opaque, int translucent, int w, int h) {
                             DrawOpaqueAllOver(screen, opaque, w, h);
                             const int into = kit::DeriveImage(w / 2, 0, w - w / 2, h, screen);
                             const int part = kit::DeriveImage(0, 0, w - w / 2, h, translucent);
                             kit::GraphBlendBlt(part, part, into, 255, 18, 4, 5, 6, 7);
                             kit::DeleteImage(into);
                             kit::DeleteImage(part);
                         },
                         1, 2, 10, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Over a bottom known to be opaque all over, a chain of each premultiplied
// blend type (both steps of it) but the channel selection runs programs of
// its own for such a bottom; they give the bytes of the chain drawn from a
// screen, which runs the general ones.
class ChainTypesOverAnOpaqueBottom : public ChainedBlends, public ::testing::WithParamInterface<int> {};

TEST_P(ChainTypesOverAnOpaqueBottom, GiveTheBytesOfTheChainDrawnFromAScreen) {
    const int type = GetParam();
    const int opaque = OpaquePicture(kW, kH, 8);
    const int bottom = kit::MakeScreen(kW, kH, true);
    DrawOpaqueAllOver(bottom, opaque, kW, kH);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(0, 255);
    kit::ScreenFlip();  // the draws reach the GL stage
    DrawChainOverBothWays(bottom, top2, [] { kit::SetDrawBlendMode(17, 255); }, type, type);
    EXPECT_EQ(FirstDifference(), "");
    for (int h : {opaque, bottom}) kit::DeleteImage(h);
}

INSTANTIATE_TEST_SUITE_P(PremultipliedTypes, ChainTypesOverAnOpaqueBottom,
                         ::testing::Values(17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30));

// Top pictures that are screens holding one colour over most of their
// tiles, as a stage's sliding pictures do: from the second chain that reads
// a screen without a write into it between, the kit reads its colours back
// and draws those parts with the colours as uniforms. The bytes stay those
// of the two blends (or of the chain drawn from a screen), and a write into
// a top picture is seen by the next chain. Drawn over a picture, the chain
// follows a sprite still held back there, which it covers only where it
// writes without the blend stage (over a bottom known to be opaque).
struct UniformTopsCase {
    const char* name;
    int type1, type2;
    bool over;  // drawn over a picture, else into a screen of its own
    bool byFetch = false;  // levels read back through the texture of levels
    bool opaqueBottom = false;
    int ratio1 = 160, ratio2 = 255;
};

class ChainsOverUniformTops : public ChainedBlends, public ::testing::WithParamInterface<UniformTopsCase> {
protected:
    static constexpr int kScreenW = kW + 40, kScreenH = kH + 30;
    // Fills [x, x + w) x [y, y + h) of the draw screen with one
    // premultiplied colour, as it is.
    static void Fill(int x, int y, int w, int h, Px colour) {
        const uint8_t texel[4] = {static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]),
                                  static_cast<uint8_t>(colour[2]), static_cast<uint8_t>(colour[3])};
        const int image = kit::MakeImageFromRgba(1, 1, texel, true);
        kit::SetDrawBlendMode(14, 255);
        kit::DrawExtendImage(x, y, x + w, y + h, image, true);
        kit::DeleteImage(image);
    }
    // Draws a random picture of `w` x `h` at (x, y) of `screen`.
    static void Patch(int screen, int x, int y, int w, int h, uint32_t seed) {
        const int patch = RandomPicture(w, h, seed);
        kit::SetDrawScreen(screen);
        kit::SetDrawBlendMode(17, 255);
        kit::DrawImage(x, y, patch, true);
        kit::DeleteImage(patch);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
    }
    static bool ColoursKnown(int screen) {
        int x = 0, y = 0, w = 0, h = 0;
        const kit::detail::Surface* s = kit::detail::SurfaceOf(screen, &x, &y, &w, &h);
        return s != nullptr && kit::detail::KnownTileColours(s->fbo) != nullptr;
    }
    // The chain both ways over the views of the two screens; "" when the
    // bytes agree.
    std::string DrawBothWays(const UniformTopsCase& c) {
        const int bottom = c.opaqueBottom ? opaqueBottom : src;
        if (c.over) {
            const int base = RandomPicture(kW, kH, 6);
            const int sprite = RandomPicture(30, 20, 7);
            const int work = kit::MakeScreen(kW, kH, true);
            auto baseAndSprite = [&](int screen) {
                CopyInto(screen, base);
                kit::SetDrawScreen(screen);
                kit::SetDrawBlendMode(17, 255);
                kit::DrawImage(10, 10, sprite, true);
            };
            baseAndSprite(want);
            EXPECT_EQ(
                kit::GraphBlendChainBlt(bottom, first, second, work, c.ratio1, c.type1, c.ratio2, c.type2),
                0);
            kit::SetDrawScreen(want);
            kit::SetDrawBlendMode(17, 255);
            EXPECT_EQ(kit::DrawImage(0, 0, work, true), 0);
            baseAndSprite(got);
            EXPECT_EQ(kit::DrawGraphBlendChain(bottom, first, second, c.ratio1, c.type1, c.ratio2, c.type2),
                      0);
            for (int h : {base, sprite, work}) kit::DeleteImage(h);
            kit::SetDrawScreen(kit::kBackBuffer);
        } else {
            EXPECT_EQ(kit::GraphBlendBlt(bottom, first, want, c.ratio1, c.type1), 0);
            EXPECT_EQ(kit::GraphBlendBlt(want, second, want, c.ratio2, c.type2), 0);
            EXPECT_EQ(
                kit::GraphBlendChainBlt(bottom, first, second, got, c.ratio1, c.type1, c.ratio2, c.type2), 0);
        }
        kit::ScreenFlip();
        return FirstDifference();
    }
    void SetUp() override {
        ChainedBlends::SetUp();
        // The first: two colours side by side, and a random patch.
        firstScreen = kit::MakeScreen(kScreenW, kScreenH, true);
        kit::SetDrawScreen(firstScreen);
        kit::ClearDrawScreen();
        Fill(0, 0, kScreenW / 2, kScreenH, {90, 60, 30, 120});
        Fill(kScreenW / 2, 0, kScreenW - kScreenW / 2, kScreenH, {20, 40, 80, 200});
        Patch(firstScreen, 50, 30, 30, 20, 11);
        // The second: one colour over the top half and another over the
        // bottom right quarter, nothing over the bottom left one (where it
        // changes nothing), and a random patch.
        secondScreen = kit::MakeScreen(kScreenW, kScreenH, true);
        kit::SetDrawScreen(secondScreen);
        kit::ClearDrawScreen();
        Fill(0, 0, kScreenW, kScreenH / 2, {60, 60, 60, 100});
        Fill(kScreenW / 2, kScreenH / 2, kScreenW - kScreenW / 2, kScreenH - kScreenH / 2, {200, 10, 120, 255});
        Patch(secondScreen, 120, 10, 25, 25, 12);
        first = kit::DeriveImage(kViewX, kViewY, kW, kH, firstScreen);
        second = kit::DeriveImage(kViewX + 5, kViewY + 3, kW, kH, secondScreen);
        opaque = OpaquePicture(kW, kH, 8);
        opaqueBottom = kit::MakeScreen(kW, kH, true);
        DrawOpaqueAllOver(opaqueBottom, opaque, kW, kH);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ScreenFlip();
    }
    void TearDown() override {
        for (int h : {first, second, firstScreen, secondScreen, opaque, opaqueBottom}) kit::DeleteImage(h);
        ChainedBlends::TearDown();
    }
    int firstScreen = -1, secondScreen = -1, first = -1, second = -1, opaque = -1, opaqueBottom = -1;
};

TEST_P(ChainsOverUniformTops, GiveTheBytesOfTheTwoBlendsAndSeeWritesIntoTheTops) {
    const UniformTopsCase& c = GetParam();
    const LevelsByFetch levels(c.byFetch);
    EXPECT_EQ(DrawBothWays(c), "") << "first read";
    EXPECT_EQ(DrawBothWays(c), "") << "second read, colours read back";
    EXPECT_TRUE(ColoursKnown(firstScreen));
    EXPECT_TRUE(ColoursKnown(secondScreen));
    EXPECT_EQ(DrawBothWays(c), "") << "colours known";
    // A patch over the first screen's left colour and one over the
    // second's right one, where the chain read them as uniforms.
    Patch(firstScreen, 20, 20, 40, 30, 13);
    Patch(secondScreen, 150, 60, 30, 30, 14);
    EXPECT_FALSE(ColoursKnown(firstScreen));
    EXPECT_EQ(DrawBothWays(c), "") << "after writes into the tops";
    EXPECT_EQ(DrawBothWays(c), "") << "after writes, colours read back again";
    EXPECT_TRUE(ColoursKnown(firstScreen));
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ChainsOverUniformTops,
    ::testing::Values(UniformTopsCase{"overlay_then_soft_light", 23, 28, false},
                      UniformTopsCase{"overlay_then_soft_light_over", 23, 28, true},
                      UniformTopsCase{"overlay_then_soft_light_over_by_fetch", 23, 28, true, true},
                      UniformTopsCase{"overlay_then_soft_light_over_an_opaque_bottom", 23, 28, true, false, true},
                      UniformTopsCase{"multiply_then_screen", 2, 5, false},
                      UniformTopsCase{"hard_light_then_difference_by_fetch", 29, 20, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Over a bottom known to be opaque, where both top pictures hold one colour,
// each channel of a chain's result follows from the same channel of the
// bottom alone, so the kit draws those parts from a table of the chain's
// own results. Every type that works channel by channel, as the first step
// and as the second, drawn into a screen of its own and over a picture,
// must still give the bytes of the two blends.
class ChainTypesOverUniformTops : public ChainsOverUniformTops {};

TEST_F(ChainTypesOverUniformTops, GiveTheBytesOfTheTwoBlendsForEveryTypeThatWorksByChannel) {
    std::vector<int> types;
    for (int t = 0; t <= 30; ++t) {
        const bool known = t <= 13 || t >= 17;
        if (known && t != 1 && t != 18) types.push_back(t);
    }
    // The colours of the top pictures are read back from the second read on.
    const UniformTopsCase first{"", 23, 28, false, false, true};
    EXPECT_EQ(DrawBothWays(first), "") << "first read";
    for (size_t i = 0; i < types.size(); ++i) {
        const int type1 = types[i], type2 = types[(i + 5) % types.size()];
        for (const bool over : {false, true}) {
            const UniformTopsCase c{"", type1, type2, over, false, true};
            EXPECT_EQ(DrawBothWays(c), "")
                << "types " << type1 << " then " << type2 << (over ? ", over" : "");
        }
    }
    EXPECT_TRUE(ColoursKnown(firstScreen));
    EXPECT_TRUE(ColoursKnown(secondScreen));
}

// The parts drawn by table are written where the bottom picture and the
// destination lie in their screens: here both are views into larger
// screens, at corners of their own, and nothing of the destination's screen
// around its view may change.
TEST_F(ChainTypesOverUniformTops, ReadAndWriteViewsAtTheirCorners) {
    const int wideOpaque = OpaquePicture(kScreenW, kScreenH, 9);
    const int bottomScreen = kit::MakeScreen(kScreenW, kScreenH, true);
    DrawOpaqueAllOver(bottomScreen, wideOpaque, kScreenW, kScreenH);
    const int bottom = kit::DeriveImage(kViewX + 9, kViewY + 4, kW, kH, bottomScreen);
    const int destScreen = kit::MakeScreen(kScreenW, kScreenH, true);
    constexpr int kDestX = kViewX + 17, kDestY = kViewY + 11;
    const int dest = kit::DeriveImage(kDestX, kDestY, kW, kH, destScreen);
    ASSERT_NE(bottom, -1);
    ASSERT_NE(dest, -1);
    const int pairs[][2] = {{23, 28}, {2, 5}, {29, 20}};
    // From the second round on the top pictures' colours are known.
    for (int round = 0; round < 3; ++round) {
        for (const auto& types : pairs) {
            EXPECT_EQ(kit::GraphBlendBlt(bottom, first, want, 160, types[0]), 0);
            EXPECT_EQ(kit::GraphBlendBlt(want, second, want, 255, types[1]), 0);
            kit::SetDrawScreen(destScreen);
            kit::ClearDrawScreen();
            kit::SetDrawScreen(kit::kBackBuffer);
            EXPECT_EQ(kit::GraphBlendChainBlt(bottom, first, second, dest, 160, types[0], 255, types[1]), 0);
            kit::ScreenFlip();
            const auto a = ReadBack(want), b = ReadBack(dest), around = ReadBack(destScreen);
            ASSERT_EQ(a.rgba.size(), b.rgba.size());
            EXPECT_TRUE(a.rgba == b.rgba)
                << "types " << types[0] << " then " << types[1] << ", round " << round;
            size_t touched = 0;
            for (int y = 0; y < kScreenH; ++y) {
                for (int x = 0; x < kScreenW; ++x) {
                    const bool inside = x >= kDestX && x < kDestX + kW && y >= kDestY && y < kDestY + kH;
                    const size_t i = (static_cast<size_t>(y) * kScreenW + x) * 4;
                    if (!inside &&
                        (around.rgba[i] | around.rgba[i + 1] | around.rgba[i + 2] | around.rgba[i + 3]))
                        ++touched;
                }
            }
            EXPECT_EQ(touched, 0u) << "pixels around the view, types " << types[0] << " then " << types[1];
        }
    }
    for (int h : {wideOpaque, bottomScreen, bottom, destScreen, dest})
        kit::DeleteImage(h);
}

// Chains over the same pictures one after another, each differing from the
// one before in one input only, each drawn from a table of its own.
TEST_F(ChainTypesOverUniformTops, TellTheirTablesApartByEveryInput) {
    const UniformTopsCase chains[] = {
        {"the first", 23, 28, false, false, true},
        {"another second type", 23, 29, false, false, true},
        {"another first type", 22, 29, false, false, true},
        {"another first strength", 22, 29, false, false, true, 90},
        {"another second strength", 22, 29, false, false, true, 90, 130},
        {"drawn over a picture", 22, 29, true, false, true, 90, 130},
    };
    for (int round = 0; round < 2; ++round) {
        for (const UniformTopsCase& c : chains)
            EXPECT_EQ(DrawBothWays(c), "") << c.name << ", round " << round;
    }
}

// A chain over a whole window: its largest part written by table holds more
// texels than the CPU reads back, looks up and writes at a time, so its rows
// are cut where it crosses from one batch into the next, and each batch's
// lookups are shared with a helper thread. Top pictures of one colour over
// most of the window, with stripes and a second colour beside it (looked up
// pixel by pixel, the tables changing along rows and down columns), over a
// random opaque bottom: the bytes must stay those of the two blends, while
// the tables are made and once they are kept.
TEST_F(ChainTypesOverUniformTops, WriteAWindowSizedChainInBatches) {
    constexpr int kBigW = 1280, kBigH = 720;
    const int bigOpaque = OpaquePicture(kBigW, kBigH, 21);
    const int bottom = kit::MakeScreen(kBigW, kBigH, true);
    DrawOpaqueAllOver(bottom, bigOpaque, kBigW, kBigH);
    const int tops[2] = {kit::MakeScreen(kBigW, kBigH, true), kit::MakeScreen(kBigW, kBigH, true)};
    kit::SetDrawScreen(tops[0]);
    kit::ClearDrawScreen();
    Fill(0, 0, 1100, kBigH, {90, 60, 30, 120});
    const Px stripes[] = {{200, 150, 20, 255}, {0, 0, 0, 0}, {60, 60, 60, 100}};
    for (int x = 1100; x < kBigW; x += 2)
        Fill(x, 0, 2, kBigH, stripes[(x / 2) % 3]);
    kit::SetDrawScreen(tops[1]);
    kit::ClearDrawScreen();
    Fill(0, 0, kBigW, kBigH, {60, 60, 60, 100});
    Fill(1100, 333, kBigW - 1100, kBigH - 333, {200, 10, 120, 255});
    const int bigWant = kit::MakeScreen(kBigW, kBigH, true), bigGot = kit::MakeScreen(kBigW, kBigH, true);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::ScreenFlip();
    for (int round = 0; round < 8; ++round) {
        EXPECT_EQ(kit::GraphBlendBlt(bottom, tops[0], bigWant, 160, 23), 0);
        EXPECT_EQ(kit::GraphBlendBlt(bigWant, tops[1], bigWant, 255, 28), 0);
        EXPECT_EQ(kit::GraphBlendChainBlt(bottom, tops[0], tops[1], bigGot, 160, 23, 255, 28), 0);
        kit::ScreenFlip();
        const auto a = ReadBack(bigWant), b = ReadBack(bigGot);
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        size_t differing = 0, first = a.rgba.size();
        for (size_t i = 0; i < a.rgba.size(); ++i) {
            if (a.rgba[i] == b.rgba[i]) continue;
            ++differing;
            first = std::min(first, i);
        }
        EXPECT_EQ(differing, 0u) << "round " << round << ", first at pixel (" << first / 4 % kBigW << ", "
                                 << first / 4 / kBigW << ")";
    }
    EXPECT_TRUE(ColoursKnown(tops[0]));
    EXPECT_TRUE(ColoursKnown(tops[1]));
    for (int h : {bigOpaque, bottom, tops[0], tops[1], bigWant, bigGot})
        kit::DeleteImage(h);
}

// Top pictures whose colours vary within tiles (stripes, and the rows of a
// fading edge) but hold few colours in all, as a stage's sliding pictures
// do at their edges and stripes. Over a bottom known to be opaque the kit
// writes those parts pixel by pixel through a table for each pair of
// colours met there, made a batch at a time. The bytes stay those of the
// two blends while the tables are being made, once all are kept, when the
// chain's strength changes from one pass to the next, and drawn over a
// picture.
class ChainsOverVaryingTops : public ChainsOverUniformTops {
protected:
    void SetUp() override {
        ChainsOverUniformTops::SetUp();
        // The first: columns of three pixels in four colours over the left
        // half, rows fading in over the right half.
        kit::SetDrawScreen(firstScreen);
        kit::ClearDrawScreen();
        const Px columns[] = {{90, 60, 30, 120}, {20, 40, 80, 200}, {200, 150, 20, 255}, {0, 0, 0, 0}};
        for (int x = 0; x < kScreenW / 2; x += 3)
            Fill(x, 0, 3, kScreenH, columns[(x / 3) % 4]);
        for (int y = 0; y < kScreenH; ++y) {
            const int a = 40 + 2 * y;
            Fill(kScreenW / 2, y, kScreenW - kScreenW / 2, 1, {a / 2, a / 3, a / 4, a});
        }
        // The second: rows of two pixels in five colours over the top half,
        // one colour over the bottom right quarter, nothing elsewhere.
        kit::SetDrawScreen(secondScreen);
        kit::ClearDrawScreen();
        const Px rows[] = {
            {60, 60, 60, 100}, {10, 200, 30, 255}, {5, 5, 40, 60}, {0, 0, 0, 0}, {128, 64, 0, 128}};
        for (int y = 0; y < kScreenH / 2; y += 2)
            Fill(0, y, kScreenW, 2, rows[(y / 2) % 5]);
        Fill(kScreenW / 2, kScreenH / 2, kScreenW - kScreenW / 2, kScreenH - kScreenH / 2,
             {200, 10, 120, 255});
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ScreenFlip();
    }
    static bool PaletteKnown(int screen) {
        int x = 0, y = 0, w = 0, h = 0;
        const kit::detail::Surface* s = kit::detail::SurfaceOf(screen, &x, &y, &w, &h);
        const kit::detail::TileColours* colours =
            s != nullptr ? kit::detail::KnownTileColours(s->fbo) : nullptr;
        return colours != nullptr && colours->HasPalette();
    }
};

TEST_F(ChainsOverVaryingTops, GiveTheBytesOfTheTwoBlendsAsTheirTablesAreMadeAndKept) {
    // The pairs met are more than one pass makes tables for: the first
    // passes draw the parts by program while the tables are made.
    for (int round = 0; round < 10; ++round) {
        const UniformTopsCase c{"", 23, 28, false, false, true};
        EXPECT_EQ(DrawBothWays(c), "") << "round " << round;
    }
    EXPECT_TRUE(PaletteKnown(firstScreen));
    EXPECT_TRUE(PaletteKnown(secondScreen));
    // A fade: every pass at another strength.
    for (int ratio = 200; ratio > 60; ratio -= 20) {
        const UniformTopsCase c{"", 23, 28, false, false, true, ratio, 255};
        EXPECT_EQ(DrawBothWays(c), "") << "first strength " << ratio;
    }
    for (int round = 0; round < 6; ++round) {
        const UniformTopsCase c{"", 29, 20, true, false, true};
        EXPECT_EQ(DrawBothWays(c), "") << "drawn over a picture, round " << round;
    }
}

// A chain drawn into the same screen again, over an opaque bottom with one
// colour of each top picture over most of it, keeps the tiles that still
// hold its result and draws the rest, as a paused stage's background is
// drawn frame after frame. Each frame clears the screen, draws the chain
// over it and a sprite over part of the result; the screen must hold what a
// fresh screen drawn the same way holds, as the frames repeat, the sprite
// moves and the bottom and a top picture change.
class RepeatedChains : public ChainsOverUniformTops {};

TEST_F(RepeatedChains, KeepOnlyTheTilesThatStillHoldTheirResult) {
    const int sprite = RandomPicture(30, 20, 7);
    const int black = test_support::SolidImage(1, 1, 0, 0, 0, 255);
    int top2 = second;
    auto frame = [&](int screen, int spriteX) {
        // Filled opaque black, which the kit clears.
        kit::SetDrawScreen(screen);
        kit::SetDrawBlendMode(14, 255);
        kit::DrawExtendImage(0, 0, kW, kH, black, true);
        kit::SetDrawBlendMode(17, 255);
        EXPECT_EQ(kit::DrawGraphBlendChain(opaqueBottom, first, top2, 160, 23, 255, 28), 0);
        kit::SetDrawBlendMode(17, 255);
        kit::DrawImage(spriteX, 10, sprite, true);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ScreenFlip();
    };
    auto step = [&](int spriteX) {
        frame(got, spriteX);
        kit::DeleteImage(want);
        want = kit::MakeScreen(kW, kH, true);
        frame(want, spriteX);
        return FirstDifference();
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(step(10), "") << "frame " << i << ", nothing changed";
    EXPECT_EQ(step(60), "") << "the sprite moved";
    EXPECT_EQ(step(60), "") << "again";
    // Over tiles where both top pictures hold one colour.
    const int patch = OpaquePicture(60, 40, 15);
    kit::SetDrawScreen(opaqueBottom);
    kit::SetDrawBlendMode(17, 255);
    kit::DrawImage(140, 20, patch, true);
    kit::SetDrawScreen(kit::kBackBuffer);
    EXPECT_EQ(step(60), "") << "the bottom changed";
    EXPECT_EQ(step(60), "") << "again";
    // Another second top picture, of other colours over the same tiles (as
    // a sliding picture brings another of its colours under a tile).
    top2 = kit::DeriveImage(kViewX + 5, kViewY + 3, kW, kH, firstScreen);
    EXPECT_EQ(step(60), "") << "another top picture";
    EXPECT_EQ(step(60), "") << "again";
    Patch(secondScreen, 150, 60, 30, 30, 14);
    EXPECT_EQ(step(60), "") << "a top picture changed";
    EXPECT_EQ(step(60), "") << "again";
    EXPECT_EQ(step(60), "") << "its colours read back";
    for (int h : {sprite, patch, black, top2}) kit::DeleteImage(h);
}

// A draw screen the chain reads from, or of another size, takes the chain
// through a screen of its own; bad types draw nothing.
TEST_F(ChainedBlends, DrawnOverTheirOwnSourceOrAnotherSizeGoThroughAScreen) {
    const int base = RandomPicture(kW, kH, 6);
    const int work = kit::MakeScreen(kW, kH, true);
    CopyInto(want, base);
    ASSERT_EQ(kit::GraphBlendChainBlt(want, top1, top2, work, 160, 23, 255, 28), 0);
    kit::SetDrawScreen(want);
    kit::SetDrawBlendMode(17, 255);
    ASSERT_EQ(kit::DrawImage(0, 0, work, true), 0);
    CopyInto(got, base);
    EXPECT_EQ(DrawCalls([&] {
                  kit::SetDrawScreen(got);
                  kit::SetDrawBlendMode(17, 255);
                  ASSERT_EQ(kit::DrawGraphBlendChain(got, top1, top2, 160, 23, 255, 28), 0);
              }),
              2);
    EXPECT_EQ(FirstDifference(), "");

    const int large = kit::MakeScreen(kW + 10, kH, true);
    const int largeWant = kit::MakeScreen(kW + 10, kH, true);
    for (int screen : {large, largeWant}) {
        kit::SetDrawScreen(screen);
        kit::ClearDrawScreen();
        kit::SetDrawBlendMode(17, 255);
        kit::DrawImage(0, 0, base, true);
    }
    ASSERT_EQ(kit::GraphBlendChainBlt(src, top1, top2, work, 160, 23, 255, 28), 0);
    kit::SetDrawScreen(largeWant);
    ASSERT_EQ(kit::DrawImage(0, 0, work, true), 0);
    kit::SetDrawScreen(large);
    ASSERT_EQ(kit::DrawGraphBlendChain(src, top1, top2, 160, 23, 255, 28), 0);
    EXPECT_EQ(ReadBack(large).rgba, ReadBack(largeWant).rgba);

    const auto before = ReadBack(got);
    kit::SetDrawScreen(got);
    EXPECT_EQ(kit::DrawGraphBlendChain(src, top1, top2, 255, 15, 255, 28), -1);
    EXPECT_EQ(kit::DrawGraphBlendChain(src, top1, -1, 255, 23, 255, 28), -1);
    EXPECT_EQ(ReadBack(got).rgba, before.rgba);
    for (int h : {base, work, large, largeWant}) kit::DeleteImage(h);
}

class Filters : public ::testing::Test {
protected:
    void SetUp() override { EnsureKitWindow(); }
};

TEST_F(Filters, InvertAndTwoColours) {
    int img = Picture(kSrc);
    int out = kit::MakeScreen(6, 1, true);
    ASSERT_EQ(kit::FilterBlt(img, out, 6), 0);
    auto got = ReadBack(out);
    // Straight colour inverted, alpha kept: (255 - 40, 255 - 80, 255 - 120).
    EXPECT_NEAR(got.at(0, 0)[0], 215, 1);
    EXPECT_NEAR(got.at(0, 0)[2], 135, 1);
    EXPECT_EQ(got.at(3, 0)[3], 0);
    // Half-transparent texel: straight (120, 40, 180) -> (135, 215, 75), times 128/255.
    EXPECT_NEAR(got.at(2, 0)[0], 135 * 128 / 255.0, 1.5);
    ASSERT_EQ(kit::FilterBlt(img, out, 8, 128, 0x000000, 255, 0xffffff, 255), 0);
    got = ReadBack(out);
    EXPECT_EQ(got.at(0, 0)[0], 0);    // dark
    EXPECT_EQ(got.at(1, 0)[0], 255);  // light
    kit::DeleteImage(out);
    kit::DeleteImage(img);
}

TEST_F(Filters, DownScaleAveragesBlocks) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) rgba.insert(rgba.end(), {uint8_t(x * 60), uint8_t(y * 60), 0, 255});
    int img = kit::MakeImageFromRgba(4, 4, rgba.data(), true);
    int out = kit::MakeScreen(2, 2, true);
    ASSERT_EQ(kit::FilterBlt(img, out, 2, 2), 0);
    auto got = ReadBack(out);
    EXPECT_NEAR(got.at(0, 0)[0], 30, 1);
    EXPECT_NEAR(got.at(1, 0)[0], 150, 1);
    EXPECT_NEAR(got.at(1, 1)[1], 150, 1);
    EXPECT_EQ(kit::FilterBlt(img, out, 2, 3), -1);
    kit::DeleteImage(out);
    kit::DeleteImage(img);
}

TEST_F(Filters, BlurSpreadsADotSymmetricallyAndKeepsItsWeight) {
    std::vector<uint8_t> rgba(9 * 9 * 4, 0);
    size_t centre = (4 * 9 + 4) * 4;
    rgba[centre] = rgba[centre + 3] = 255;
    int img = kit::MakeImageFromRgba(9, 9, rgba.data(), true);
    int out = kit::MakeScreen(9, 9, true);
    ASSERT_EQ(kit::FilterBlt(img, out, 1, 8, 100), 0);
    auto got = ReadBack(out);
    EXPECT_LT(got.at(4, 4)[3], 255);
    EXPECT_GT(got.at(3, 4)[3], 0);
    EXPECT_NEAR(got.at(3, 4)[3], got.at(5, 4)[3], 1);
    EXPECT_NEAR(got.at(4, 3)[3], got.at(4, 5)[3], 1);
    EXPECT_NEAR(got.at(3, 4)[3], got.at(4, 3)[3], 1);
    int sum = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) sum += got.at(x, y)[3];
    EXPECT_NEAR(sum, 255, 12);
    kit::DeleteImage(out);
    kit::DeleteImage(img);
}

// One opaque texel through a filter; the straight colour that comes out.
Px FilterOne(Px in, int filter, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0, int map = -1) {
    uint8_t rgba[4] = {uint8_t(in[0]), uint8_t(in[1]), uint8_t(in[2]), uint8_t(in[3])};
    int img = kit::MakeImageFromRgba(1, 1, rgba, true);
    int out = kit::MakeScreen(1, 1, true);
    EXPECT_EQ(kit::FilterBlt(img, out, filter, map >= 0 ? map : p1, p2, p3, p4, p5), 0);
    auto got = ReadBack(out);
    kit::DeleteImage(out);
    kit::DeleteImage(img);
    return {got.at(0, 0)[0], got.at(0, 0)[1], got.at(0, 0)[2], got.at(0, 0)[3]};
}

void ExpectPx(const Px& got, const Px& want, int line) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 1) << "line " << line << " channel " << c;
}
#define EXPECT_PX(got, ...) ExpectPx(got, Px __VA_ARGS__, __LINE__)

TEST_F(Filters, BrightnessClipHueLevelsAndGradientMap) {
    // Clip: dark pixels (below 100) cleared, or filled with a colour.
    EXPECT_PX(FilterOne({40, 40, 40, 255}, 3, 0, 100), {0, 0, 0, 0});
    EXPECT_PX(FilterOne({200, 200, 200, 255}, 3, 0, 100), {200, 200, 200, 255});
    EXPECT_PX(FilterOne({40, 40, 40, 255}, 3, 0, 100, 1, 0x00ff00, 255), {0, 255, 0, 255});
    EXPECT_PX(FilterOne({200, 200, 200, 255}, 3, 1, 100, 1, 0xff0000, 128), {128, 0, 0, 128});
    // Hue: red shifted by 120 degrees is green; set to 240 it is blue.
    EXPECT_PX(FilterOne({255, 0, 0, 255}, 5, 0, 120, 0, 0), {0, 255, 0, 255});
    EXPECT_PX(FilterOne({255, 0, 0, 255}, 5, 1, 240, 0, 0), {0, 0, 255, 255});
    EXPECT_PX(FilterOne({255, 0, 0, 255}, 5, 0, 0, -255, 0), {255, 255, 255, 255});
    // Levels: 50..150 stretched to 0..255, gamma 1.
    EXPECT_PX(FilterOne({100, 50, 150, 255}, 7, 50, 150, 100, 0, 255), {128, 0, 255, 255});
    // Gradient map: a two-texel map from black to (0, 0, 255), read by luma.
    uint8_t mapPx[8] = {0, 0, 0, 255, 0, 0, 255, 255};
    int map = kit::MakeImageFromRgba(2, 1, mapPx, true);
    EXPECT_PX(FilterOne({255, 255, 255, 255}, 9, 0, 0, 0, 0, 0, map), {0, 0, 255, 255});
    EXPECT_PX(FilterOne({255, 255, 255, 255}, 9, 0, 1, 0, 0, 0, map), {0, 0, 0, 255});
    kit::DeleteImage(map);
}

TEST_F(Filters, MonochromeGreysAndUnknownFiltersFail) {
    int img = Picture(kSrc);
    int out = kit::MakeScreen(6, 1, true);
    ASSERT_EQ(kit::FilterBlt(img, out, 0, 0, 0), 0);
    auto got = ReadBack(out);
    double y = 0.299 * 40 + 0.587 * 80 + 0.114 * 120;
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got.at(0, 0)[ch], y, 1);
    EXPECT_EQ(kit::FilterBlt(img, out, 4), -1);
    EXPECT_EQ(kit::FilterBlt(img, out, 12), -1);
    kit::DeleteImage(out);
    kit::DeleteImage(img);
}

}  // namespace
