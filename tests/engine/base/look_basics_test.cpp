#include "engine/base/look_basics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The unit-range curves: where they start and end, their middle, and that
// the clamped ones hold their ends outside [0, 1].
TEST(LookBasics, UnitCurvesMeetTheirEndsAndClamp) {
    using Curve = double (*)(double);
    struct Case {
        const char* name;
        Curve curve;
        double t, expected;
    };
    const Case cases[] = {
        {"ease-out start", EaseOutQuad, 0.0, 0.0},
        {"ease-out middle is past half", EaseOutQuad, 0.5, 0.75},
        {"ease-out end", EaseOutQuad, 1.0, 1.0},
        {"ease-out unclamped turns back", EaseOutQuad, 2.0, 0.0},
        {"ease-out unclamped below", EaseOutQuad, -1.0, -3.0},
        {"clamped ease-out middle", EaseOutQuad01, 0.5, 0.75},
        {"clamped ease-out holds its end", EaseOutQuad01, 2.0, 1.0},
        {"clamped ease-out holds its start", EaseOutQuad01, -1.0, 0.0},
        {"smoothstep start", SmoothStep01, 0.0, 0.0},
        {"smoothstep quarter", SmoothStep01, 0.25, 0.15625},
        {"smoothstep middle", SmoothStep01, 0.5, 0.5},
        {"smoothstep end", SmoothStep01, 1.0, 1.0},
        {"smoothstep holds its end", SmoothStep01, 3.0, 1.0},
        {"smoothstep holds its start", SmoothStep01, -3.0, 0.0},
        {"slope-first quarter", SmoothStep01SlopeFirst, 0.25, 0.15625},
        {"slope-first holds its end", SmoothStep01SlopeFirst, 3.0, 1.0},
        {"slope-first holds its start", SmoothStep01SlopeFirst, -3.0, 0.0},
        {"clamp inside", Clamp01, 0.3, 0.3},
        {"clamp above", Clamp01, 1.5, 1.0},
        {"clamp below", Clamp01, -0.5, 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.curve(c.t), c.expected) << c.name;
}

// The two smoothstep products are one curve: they differ by rounding only.
TEST(LookBasics, BothSmoothstepOrdersDrawTheSameCurve) {
    for (int i = 0; i <= 1000; ++i) {
        const double t = i / 1000.0;
        EXPECT_NEAR(SmoothStep01(t), SmoothStep01SlopeFirst(t), 1e-15) << t;
        EXPECT_NEAR(SmoothStep01(t) + SmoothStep01(1.0 - t), 1.0, 1e-15) << "symmetric about the middle at " << t;
    }
}

// Each channel moves on its own and rounds half up; t is not clamped.
TEST(LookBasics, MixColourMovesEachChannelAndRounds) {
    struct Case {
        int from, to;
        double t;
        int expected;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, 0.0, 0x000000},
        {0x000000, 0xFFFFFF, 1.0, 0xFFFFFF},
        {0x000000, 0x0000FF, 0.5, 0x000080},  // 127.5 rounds up
        {0x0000FF, 0x000000, 0.5, 0x000080},
        {0xFF0000, 0x00FF00, 0.25, 0xBF4000},  // red and green each on its own
        {0x102030, 0x102030, 0.7, 0x102030},
        {0x000000, 0x000010, 2.0, 0x000020},  // beyond the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixColour(c.from, c.to, c.t), c.expected) << std::hex << c.from << " -> " << c.to << " at " << c.t;
}

}  // namespace
