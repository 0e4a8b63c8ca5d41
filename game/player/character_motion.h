#pragma once
// The motion curves and attack-pose tables that the player characters'
// drawings share: a character's pose is a frame picked by the frames since
// the turn, lifted by hops and rises eased the same way for every character.
#include <algorithm>
#include <cstdint>

#include "engine/base/look_basics.h"

namespace character_motion {

// A hop of height h and half-time half at frame f; negative is up.
inline double hop(double h, double f, double half) {
    if (f < half) return -h * EaseOutQuad01(f / half);
    const double c = std::clamp((f - half) / half, 0.0, 1.0);
    return h * (c * c - 1.0);
}

// A rise that holds its top: up over 5 frames, back down over the next 5.
inline double lift(double h, double f) {
    if (f < 5) return h * EaseOutQuad01(f / 5.0);
    const double c = std::clamp((f - 5.0) / 5.0, 0.0, 1.0);
    return h - h * c * c;
}

// One window of an attack variant: the frame shown while the frames since
// the turn are below `until`.
struct AttackWindow {
    double until;
    int frame;
};

struct AttackVariant {
    AttackWindow windows[5];
    int count;
    double hopHeight;  // 0: the hop of a move
    double hopHalf;
};

// Where a character is drawn `frames` after the turn: eased over 5 frames
// from its previous cell's point to its cell's, on a field of `cell`-pixel
// cells whose origin is (originX, originY).
struct FieldPoint {
    double x, y;
};
inline FieldPoint glidePoint(int prevX, int prevY, int x, int y, double frames, double cell, double originX,
                             double originY) {
    const double e = EaseOutQuad01(frames / 5.0);
    const double fromX = prevX * cell + originX, fromY = prevY * cell + originY;
    return {fromX + e * (x * cell + originX - fromX), fromY + e * (y * cell + originY - fromY)};
}

// The alpha of a character while hit: every third frame of its counter is
// dimmed, unless a shake shows the hit instead.
constexpr int kHitBlinkAlpha = 160;
inline int hitBlinkAlpha(int hitTimer, bool shaking, int32_t& counter) {
    if (hitTimer <= 0 || shaking) return 255;
    ++counter;
    return counter % 3 == 0 ? kHitBlinkAlpha : 255;
}

}  // namespace character_motion
