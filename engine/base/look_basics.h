#pragma once
// The colours, the unit-range clamp and the plain ease-out that looks share,
// from the engine's own screens to the game's sprites.
#include <algorithm>

// Colours as the draw calls take them, 0xRRGGBB.
inline constexpr int kWhite = 0xFFFFFF;
inline constexpr int kBlack = 0x000000;
// The blend parameter of a draw at full strength.
inline constexpr int kOpaque = 255;

// v clamped to [0, 1].
inline double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
// t(2 - t): a fast start and a gentle arrival over t in [0, 1], unclamped.
inline double EaseOutQuad(double t) {
    return t * (2.0 - t);
}
