/*
 * Implements the easing curves, the colour blend and the keyframe timeline evaluator. TimelineEval
 * is fed keys and holds in increasing time; it remembers the last point at or before the query
 * time and, once the query falls inside a segment or a hold, stores the result and ignores
 * everything after. The caller chooses how each segment is interpolated by setting mode between
 * calls, and the mode stays in force until it is changed again.
 */
#include "engine/base/easing.h"

#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"

namespace {

// A range narrower than 1e-7 gives the midpoint and not a division by a near-zero width.
double Normalise(double x, double a, double b) {
    if (std::fabs(a - b) < 1e-7) return 0.5;
    return (x - a) / (b - a);
}

// u of a segment p..k at query q, clamped, 0.5 for an empty segment.
double SegmentU(double q, double p, double k) {
    if (std::fabs(p - k) < 1e-7) return 0.5;
    return Clamp01((q - p) / (k - p));
}

// Interpolates from (p, w) to (k, v) at q by the segment mode.
double Interpolate(int mode, double q, double p, double w, double k, double v) {
    // Out-and-back rises from w to v over the first half and returns to w over the second, so the
    // segment ends at w. Example: p 0, k 2, w 0, v 10 gives 7.5 at q 0.5, 10 at q 1 and 0 at q 2.
    if (mode == TimelineEval::kOutAndBack) {
        const double m = (p + k) / 2.0;
        if (q < m) {
            const double u = SegmentU(q, p, m);
            return w + (v - w) * (2.0 - u) * u;
        }
        const double u = SegmentU(q, m, k);
        return v + (w - v) * u * u;
    }
    // kLinear and any other mode fall to the default, which keeps g = u.
    const double u = SegmentU(q, p, k);
    double g = u;
    switch (mode) {
        case TimelineEval::kEaseIn: g = u * u; break;
        case TimelineEval::kEaseOut: g = (2.0 - u) * u; break;
        case TimelineEval::kSmoothstep: g = (3.0 - 2.0 * u) * u * u; break;
        default: break;
    }
    return w + (v - w) * g;
}

// Modes 3 to 7 are the ones that interpolate a segment; kNone, kResolved and kInvalid do not.
bool IsSegmentMode(int mode) { return mode >= TimelineEval::kLinear && mode <= TimelineEval::kOutAndBack; }

}  // namespace

double EaseLinear(double x, double a, double b, double from, double to, bool clampLow, bool clampHigh) {
    double t = Normalise(x, a, b);
    if (clampLow && t < 0.0) t = 0.0;
    if (clampHigh && t > 1.0) t = 1.0;
    return from + t * (to - from);
}

double EaseIn(double x, double a, double b, double from, double to, bool, bool clampHigh) {
    double t = Normalise(x, a, b);
    // The low end clamps without the flag because t*t rises again for negative t, which would bend
    // the curve back towards `to`.
    if (t < 0.0) t = 0.0;
    if (clampHigh && t > 1.0) t = 1.0;
    return from + t * t * (to - from);
}

double EaseOut(double x, double a, double b, double from, double to, bool clampLow, bool) {
    double t = Normalise(x, a, b);
    if (clampLow && t < 0.0) t = 0.0;
    // The high end clamps without the flag because (2 - t)t falls again above 1.
    if (t > 1.0) t = 1.0;
    return from + (2.0 - t) * t * (to - from);
}

double EaseSmoothstep(double x, double a, double b, double from, double to, bool, bool) {
    const double t = Clamp01(Normalise(x, a, b));
    return from + (3.0 - 2.0 * t) * t * t * (to - from);
}

double EaseDampedWave(double x, double a, double b, double from, double amplitude, double frequency) {
    const double t = Clamp01(Normalise(x, a, b));
    // At t 0 this gives from + amplitude and at t 1 exactly from; the phase t + t*t grows faster
    // towards the end, so the swings get shorter as they die out.
    return from + amplitude * (1.0 - t) * std::cos(std::numbers::pi * frequency * (t + t * t));
}

int LerpColor(int c0, int c1, double x, double a, double b) {
    const double t = Clamp01(Normalise(x, a, b));
    // The cast truncates, so blending channel 0 to 255 at t 0.5 gives 127, not 128.
    auto channel = [t](int k0, int k1) { return static_cast<int>(k0 + (k1 - k0) * t); };
    const int r = channel((c0 >> 16) & 0xFF, (c1 >> 16) & 0xFF);
    const int g = channel((c0 >> 8) & 0xFF, (c1 >> 8) & 0xFF);
    const int bl = channel(c0 & 0xFF, c1 & 0xFF);
    return r * 65536 + g * 256 + bl;
}

double AbsDouble(double x) { return std::fabs(x); }

// Setting mode to kNone makes the first AddKey take the starting branch.
void TimelineEval::Begin(double query) {
    mode = kNone;
    prevTime = 0.0;
    prevValue = 0.0;
    queryTime = query;
    result = 0.0;
}

void TimelineEval::AddKey(double time, double value) {
    const double q = queryTime;
    // While mode is kNone, the first key later than the query resolves to that key's own value, so
    // a query before the first key gets the first value; keys at or before the query are only
    // remembered.
    if (mode == kNone) {
        if (time > q) {
            result = value;
            mode = kResolved;
        } else {
            prevTime = time;
            prevValue = value;
        }
        return;
    }
    // After resolving or being marked invalid, further keys are ignored.
    if (!IsSegmentMode(mode)) return;
    if (prevTime <= q && q <= time) {
        result = Interpolate(mode, q, prevTime, prevValue, time, value);
        mode = kResolved;
        return;
    }
    // A query past this key takes its value for now, so a query past the last key ends with the
    // last value.
    if (q > time) result = value;
    prevTime = time;
    prevValue = value;
}

void TimelineEval::AddHold(double start, double value, double end) {
    if (mode == kResolved) return;
    // A reversed hold marks the evaluation invalid, which makes AddKey ignore every later key.
    if (start > end) {
        mode = kInvalid;
        return;
    }
    const double q = queryTime;
    // The span test comes before the mode test, so a hold that covers the query resolves even
    // while mode is kNone.
    if (start <= q && q <= end) {
        result = value;
        mode = kResolved;
        return;
    }
    if (!IsSegmentMode(mode)) return;
    // A query in the gap before the hold eases from the previous point to the hold's value,
    // reaching it at the hold's start.
    if (prevTime <= q && q <= start) {
        result = Interpolate(mode, q, prevTime, prevValue, start, value);
        mode = kResolved;
        return;
    }
    if (q > end) result = value;
    // The next segment starts from the end of the hold, not its start.
    prevTime = end;
    prevValue = value;
}

void BoundedInt::Clamp() {
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
}

BoundedInt& BoundedInt::Set(int v) {
    value = v;
    Clamp();
    return *this;
}

TimelineEval& TimelineEval::UseSmoothstep() {
    if (mode != kResolved) mode = kSmoothstep;
    return *this;
}

// Moves exactly one unit per call, so a target n away is reached after n calls.
void BoundedInt::StepToward(int target) {
    if (value < target) {
        ++value;
    } else if (value > target) {
        --value;
    }
}

double ApproachByRate(double current, double target, double rate, double epsilon) {
    // Without the snap, a rate below 1 only ever halves or shrinks the gap and never lands on the
    // target; a rate above 1 is clamped to 1, so one step never passes the target. Example: 0
    // towards 10 at rate 0.25 gives 2.5.
    if (std::fabs(current - target) <= epsilon) return target;
    return current + (target - current) * Clamp01(rate);
}
