#pragma once
// Easing, keyframe timelines, a clamped integer and a 64-bit flag test: the
// numeric helpers behind every animation by frame count or song position.
#include <climits>
#include <cstdint>

// Each easing maps x in a..b to t = (x - a) / (b - a) (0.5 for an empty
// range), clamps t as documented, and returns from + f(t) * (to - from).
double EaseLinear(double x, double a, double b, double from, double to, bool clampLow, bool clampHigh);
// t*t; t below 0 always clamps, t above 1 only with clampHigh.
double EaseIn(double x, double a, double b, double from, double to, bool clampLow, bool clampHigh);
// (2 - t)t; t above 1 always clamps, t below 0 only with clampLow.
double EaseOut(double x, double a, double b, double from, double to, bool clampLow, bool clampHigh);
// (3 - 2t)t*t; always clamped at both ends.
double EaseSmoothstep(double x, double a, double b, double from, double to, bool clampLow, bool clampHigh);
// from + amplitude (1 - t) cos(pi frequency (t + t*t)), t clamped to 0..1.
double EaseDampedWave(double x, double a, double b, double from, double amplitude, double frequency);
// Per-channel blend of two 0xRRGGBB colours, t clamped to 0..1, truncated.
int LerpColor(int c0, int c1, double x, double a, double b);
double AbsDouble(double x);
// One step of `current` towards `target` by the fraction `rate` (clamped to
// 0..1); the target itself once within `epsilon` of it.
double ApproachByRate(double current, double target, double rate, double epsilon);

// One evaluation of a keyframe timeline, built on the caller's stack:
// Begin, then AddKey/AddHold in increasing time, setting `mode` for the
// segment that follows after each call that has not resolved.
struct TimelineEval {
    enum Mode : int {
        kNone = 0,
        kResolved = 1,
        kInvalid = 2,
        kLinear = 3,
        kEaseIn = 4,
        kEaseOut = 5,
        kSmoothstep = 6,
        kOutAndBack = 7,
    };

    int mode = kNone;
    double prevTime = 0.0;
    double prevValue = 0.0;
    double queryTime = 0.0;
    double result = 0.0;

    void Begin(double query);
    void AddKey(double time, double value);
    void AddHold(double start, double value, double end);
    double GetValue() const { return result; }
    // Eases the following segment by smoothstep, unless already resolved.
    TimelineEval& UseSmoothstep();
};

struct BoundedInt {
    int value;
    int minimum = INT_MIN;
    int maximum = INT_MAX;

    explicit BoundedInt(int v) : value(v) {}
    void Clamp();
    // Stores the value limited to [minimum, maximum].
    BoundedInt& Set(int v);
    void StepToward(int target);
    int Get() const { return value; }
};

// A 64-bit flag word stored as its low and high halves.
struct FlagMask {
    uint32_t low = 0;
    uint32_t high = 0;

    bool Test(uint32_t lowMask, uint32_t highMask) const { return (low & lowMask) != 0 || (high & highMask) != 0; }
};
