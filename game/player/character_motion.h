#pragma once
// The motion curves and attack-pose tables that the player characters'
// drawings share: a character's pose is a frame picked by the frames since
// the turn, lifted by hops and rises eased the same way for every character.
#include <algorithm>

namespace character_motion {

// Ease-out over t in [0, 1] (clamped).
inline double ease(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return (2.0 - t) * t;
}

// A hop of height h and half-time half at frame f; negative is up.
inline double hop(double h, double f, double half) {
    if (f < half) return -h * ease(f / half);
    const double c = std::clamp((f - half) / half, 0.0, 1.0);
    return h * (c * c - 1.0);
}

// A rise that holds its top: up over 5 frames, back down over the next 5.
inline double lift(double h, double f) {
    if (f < 5) return h * ease(f / 5.0);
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

}  // namespace character_motion
