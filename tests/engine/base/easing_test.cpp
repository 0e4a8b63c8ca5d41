/*
 * Tests the easing helpers, which map x in a..b onto from..to through a shape with optional
 * clamps. It also covers colour blending, the TimelineEval keyframe evaluator and two small value
 * types. TimelineEval takes Begin with the query time, then keys and holds in time order with its
 * mode set between them, and GetValue last.
 */
#include "engine/base/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using EaseFn = double (*)(double, double, double, double, double, bool, bool);

// Cases call fn(x, a, b, from, to, clampLow, clampHigh); the two flags cut the result at from and
// at to.
struct EaseCase {
    const char* name;
    EaseFn fn;
    double x, a, b, from, to;
    bool clampLow, clampHigh;
    double expected;
};

// With t = (x - a) / (b - a), ease in is t² (x 5 → 25) and never drops below from. Ease out is 1 -
// (1 - t)² (x -10 → -300) and never passes to. Smoothstep 3t² - 2t³ (t 0.25 → 15.625) clamps both
// ends anyway. An empty range counts as t = 0.5, so ease in gives 10 + 0.25 × 10 = 12.5.
TEST(Easing, ShapesAndClampRules) {
    const EaseCase cases[] = {
        {"linear mid", EaseLinear, 5, 0, 10, 0, 100, false, false, 50},
        {"linear extrapolates below", EaseLinear, -5, 0, 10, 0, 100, false, false, -50},
        {"linear extrapolates above", EaseLinear, 15, 0, 10, 0, 100, false, false, 150},
        {"linear clamps low", EaseLinear, -5, 0, 10, 0, 100, true, false, 0},
        {"linear clamps high", EaseLinear, 15, 0, 10, 0, 100, false, true, 100},
        {"linear empty range", EaseLinear, 3, 4, 4, 10, 20, false, false, 15},
        {"in mid", EaseIn, 5, 0, 10, 0, 100, false, false, 25},
        {"in never below from", EaseIn, -5, 0, 10, 0, 100, false, false, 0},
        {"in overshoots to", EaseIn, 20, 0, 10, 0, 100, false, false, 400},
        {"in clamps high", EaseIn, 20, 0, 10, 0, 100, false, true, 100},
        {"in empty range", EaseIn, 3, 4, 4, 10, 20, false, false, 12.5},
        {"out mid", EaseOut, 5, 0, 10, 0, 100, false, false, 75},
        {"out never past to", EaseOut, 20, 0, 10, 0, 100, false, false, 100},
        {"out below from", EaseOut, -10, 0, 10, 0, 100, false, false, -300},
        {"out clamps low", EaseOut, -10, 0, 10, 0, 100, true, false, 0},
        {"smoothstep mid", EaseSmoothstep, 5, 0, 10, 0, 100, false, false, 50},
        {"smoothstep quarter", EaseSmoothstep, 2.5, 0, 10, 0, 100, false, false, 15.625},
        {"smoothstep clamps anyway", EaseSmoothstep, 20, 0, 10, 0, 100, false, false, 100},
        {"smoothstep clamps low anyway", EaseSmoothstep, -20, 0, 10, 0, 100, false, false, 0},
        {"reverse range", EaseLinear, 7.5, 10, 0, 0, 100, true, true, 25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.fn(c.x, c.a, c.b, c.from, c.to, c.clampLow, c.clampHigh), c.expected) << c.name;
    }
}

// From 3 with amplitude 2, t = 0 gives 3 + 2 × cos 0 = 5, and t = 1 gives 3 since (1 - t) is zero;
// x outside 0..10 is clamped.
TEST(Easing, DampedWaveStartsAtFromPlusAmplitudeAndEndsAtFrom) {
    EXPECT_DOUBLE_EQ(EaseDampedWave(0, 0, 10, 3, 2, 4), 5);
    EXPECT_DOUBLE_EQ(EaseDampedWave(10, 0, 10, 3, 2, 4), 3);
    EXPECT_DOUBLE_EQ(EaseDampedWave(-5, 0, 10, 3, 2, 4), 5);   // clamped
    EXPECT_DOUBLE_EQ(EaseDampedWave(50, 0, 10, 3, 2, 4), 3);   // clamped
    const double t = 0.5;
    EXPECT_NEAR(EaseDampedWave(5, 0, 10, 3, 2, 4), 3 + 2 * (1 - t) * std::cos(M_PI * 4 * (t + t * t)), 1e-12);
}

// Each 8-bit channel is blended and truncated: 0 to 255 at 0.5 is 127.5, stored as 0x7f, and 255
// to 0 at 0.25 is 191.25, stored as 0xbf.
TEST(Easing, LerpColorTruncatesEachChannel) {
    struct Case {
        int c0, c1;
        double x;
        int expected;
    };
    const Case cases[] = {
        {0x000000, 0xffffff, 0.5, 0x7f7f7f},
        {0x102030, 0x405060, 0.0, 0x102030},
        {0x102030, 0x405060, 1.0, 0x405060},
        {0x102030, 0x405060, 2.0, 0x405060},  // clamped
        {0xff0000, 0x0000ff, 0.5, 0x7f007f},
        {0xffffff, 0x000000, 0.25, 0xbfbfbf},
    };
    for (const auto& c : cases) EXPECT_EQ(LerpColor(c.c0, c.c1, c.x, 0, 1), c.expected) << std::hex << c.c0;
}

TEST(Easing, AbsDouble) {
    EXPECT_EQ(AbsDouble(-2.5), 2.5);
    EXPECT_EQ(AbsDouble(2.5), 2.5);
    EXPECT_FALSE(std::signbit(AbsDouble(-0.0)));
}

// A timeline written as a list of steps, so each case reads like the caller.
struct Step {
    enum Kind { kKey, kHold, kMode } kind;
    double a, b, c;
};

double Evaluate(double query, std::initializer_list<Step> steps) {
    TimelineEval t;
    t.Begin(query);
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::kKey: t.AddKey(s.a, s.b); break;
            case Step::kHold: t.AddHold(s.a, s.b, s.c); break;
            case Step::kMode:
                // Callers set mode directly between keys, but a resolved evaluator keeps
                // kResolved.
                if (t.mode != TimelineEval::kResolved) t.mode = static_cast<int>(s.a);
                break;
        }
    }
    return t.GetValue();
}

Step Key(double time, double value) { return {Step::kKey, time, value, 0}; }
Step Hold(double s, double v, double e) { return {Step::kHold, s, v, e}; }
Step Mode(int m) { return {Step::kMode, static_cast<double>(m), 0, 0}; }

// Modes 3 to 7 are linear, ease in, ease out, smoothstep and out-and-back, which reaches the end
// value mid-segment and returns to the start value at its end. A hold keeps its value from start
// to end and meets keys at both ends, so at 17 the segment runs from 50 at 14 to 80 at 20, giving
// 65. A query before the first key takes that key's value. A lone key, an unknown mode or a
// reversed hold give 0.
TEST(TimelineEval, EveryModeAndTheResolveRules) {
    struct Case {
        const char* name;
        double query;
        std::initializer_list<Step> steps;
        double expected;
    };
    // In the hold-before-mode case, 30 is three quarters of the way to 40 and 6.75 is three
    // quarters of 9, so the hold's 7 does not start the segment.
    const Case cases[] = {
        {"linear inside", 10, {Key(0, 5), Mode(3), Key(20, 25)}, 15},
        {"held past the last key", 30, {Key(0, 5), Mode(3), Key(20, 25)}, 25},
        {"before the first key resolves", -1, {Key(0, 5), Mode(3), Key(20, 25)}, 5},
        {"only key at or before query", 10, {Key(10, 5)}, 0},
        {"ease in", 5, {Key(0, 0), Mode(4), Key(10, 100)}, 25},
        {"ease out", 5, {Key(0, 0), Mode(5), Key(10, 100)}, 75},
        {"smoothstep", 2.5, {Key(0, 0), Mode(6), Key(10, 100)}, 15.625},
        {"out and back, first half", 2.5, {Key(0, 0), Mode(7), Key(10, 100)}, 75},
        {"out and back, midpoint", 5, {Key(0, 0), Mode(7), Key(10, 100)}, 100},
        {"out and back, second half", 7.5, {Key(0, 0), Mode(7), Key(10, 100)}, 75},
        {"out and back, end", 10, {Key(0, 0), Mode(7), Key(10, 100)}, 0},
        {"second segment", 15, {Key(0, 0), Mode(3), Key(10, 100), Mode(3), Key(20, 0)}, 50},
        {"empty segment gives half", 10, {Key(0, 0), Mode(3), Key(10, 100), Mode(3), Key(10, 200)}, 100},
        {"hold inside", 12, {Key(0, 0), Mode(3), Hold(10, 50, 14)}, 50},
        {"hold approach", 5, {Key(0, 0), Mode(3), Hold(10, 50, 14)}, 25},
        {"hold passed then key", 17, {Key(0, 0), Mode(3), Hold(10, 50, 14), Mode(3), Key(20, 80)}, 65},
        {"hold with start after end is invalid", 5, {Key(0, 1), Mode(3), Hold(10, 50, 4), Key(20, 80)}, 0},
        {"hold before any mode is not a previous key", 30, {Hold(0, 7, 1), Mode(3), Key(40, 9)}, 6.75},
        {"hold in mode 0 containing the query", 0.5, {Hold(0, 7, 1)}, 7},
        {"unknown mode ignores keys", 15, {Key(0, 1), Mode(9), Key(20, 5)}, 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Evaluate(c.query, c.steps), c.expected) << c.name;
}

// The first key at 0 already lies after query -1, so AddKey resolves to 5 and later keys and holds
// change nothing.
TEST(TimelineEval, ResolvedStaysResolved) {
    TimelineEval t;
    t.Begin(-1);
    t.AddKey(0, 5);
    ASSERT_EQ(t.mode, TimelineEval::kResolved);
    t.AddKey(10, 50);
    t.AddHold(-5, 1, 5);
    EXPECT_EQ(t.GetValue(), 5);
}

// Limits start at the full int range. Clamp pulls value inside them, and StepToward moves one unit
// per call, so from 9 toward 6 three calls arrive and two more stay put.
TEST(BoundedInt, ClampAndStep) {
    BoundedInt b(5);
    EXPECT_EQ(b.minimum, INT_MIN);
    EXPECT_EQ(b.maximum, INT_MAX);
    b.minimum = 7;
    b.maximum = 9;
    b.Clamp();
    EXPECT_EQ(b.Get(), 7);
    b.value = 12;
    b.Clamp();
    EXPECT_EQ(b.Get(), 9);
    for (int i = 0; i < 5; ++i) b.StepToward(6);
    EXPECT_EQ(b.Get(), 6);  // reached and stays
    b.StepToward(8);
    EXPECT_EQ(b.Get(), 7);
}

// Test is true when either word shares a bit with its mask.
TEST(FlagMask, AnyBitOfTheMask) {
    const FlagMask f{0x10, 0x80000000u};
    EXPECT_FALSE(f.Test(0, 0));
    EXPECT_TRUE(f.Test(0x10, 0));
    EXPECT_TRUE(f.Test(0, 0x80000000u));
    EXPECT_FALSE(f.Test(0x01, 0x01));
}

}  // namespace
