#pragma once
// The colours, blend modes, unit-range clamp and easing curves that looks
// share, from the engine's own screens to the game's sprites.
#include <algorithm>

// Colours as the draw calls take them, 0xRRGGBB.
inline constexpr int kWhite = 0xFFFFFF;
inline constexpr int kBlack = 0x000000;
// The blend parameter of a draw at full strength.
inline constexpr int kOpaque = 255;

// The kit's blend modes by number. The premultiplied modes take the colour
// times the parameter and the parameter as alpha; the x4 modes scale the
// source colour by up to 4.
inline constexpr int kBlendAlpha = 1;
inline constexpr int kBlendAdd = 2;
inline constexpr int kBlendSubtract = 3;
inline constexpr int kBlendMultiply = 11;
inline constexpr int kBlendAddX4 = 13;
inline constexpr int kBlendPremultAlpha = 17;
inline constexpr int kBlendPremultAdd = 18;
inline constexpr int kBlendPremultSubtract = 19;
inline constexpr int kBlendPremultAddX4 = 22;

// v clamped to [0, 1].
inline double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
// t(2 - t): a fast start and a gentle arrival over t in [0, 1], unclamped.
inline double EaseOutQuad(double t) {
    return t * (2.0 - t);
}
// EaseOutQuad with t clamped to [0, 1] first.
inline double EaseOutQuad01(double t) {
    return EaseOutQuad(Clamp01(t));
}
// 3t^2 - 2t^3 with t clamped to [0, 1]: a gentle start and a gentle arrival.
inline double SmoothStep01(double t) {
    t = Clamp01(t);
    return t * t * (3.0 - 2.0 * t);
}
// The same curve with the product taken as (3 - 2t) t t, which rounds
// differently in the last bit; the looks tuned with it keep it.
inline double SmoothStep01SlopeFirst(double t) {
    t = Clamp01(t);
    return (3.0 - 2.0 * t) * t * t;
}
// The colour `t` of the way from `from` to `to` (0xRRGGBB), channel by
// channel, rounded to nearest; t is not clamped.
inline int MixColour(int from, int to, double t) {
    int out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        out |= static_cast<int>(a + (b - a) * t + 0.5) << shift;
    }
    return out;
}
