#pragma once
// The mastery medal particle: a medal earned in practice hovers at the right
// of the screen with expanding rings for three seconds, then flies into the
// player with growing speed and bursts there in sparkles with a chime.
#include <cstdint>

#include "engine/base/string_code.h"

// Sprite family of the medals (ids 0 gold, 1 silver, 2 bronze) and of the
// ring drawn around them (id 0).
inline constexpr StringCode kMasteryMedalSprites = StrCode("masteryMedalSprites");
inline constexpr StringCode kGlowRingSprite = StrCode("glowRingSprite");
inline constexpr StringCode kMedalCatchSE = StrCode("medalCatchSE");
inline constexpr StringCode kMedalChimeSE = StrCode("medalChimeSE");

// The particle's animation work area.
enum MedalParticleWork : int {
    kMedalWorkCounter = 0,  // int: frames; may start negative to stagger the medals
    kMedalWorkColour = 1,   // int: colour of the rings and the glow
    kMedalWorkPhase = 2,    // int: a MedalParticlePhase
};
enum MedalParticleReal : int {
    kMedalRealX = 0,  // screen position
    kMedalRealY = 1,
    kMedalRealHeading = 2,  // degrees, in flight
    kMedalRealSpeed = 3,    // pixels a frame in flight; the medal's scale in the burst
};
enum MedalParticlePhase : int32_t {
    kMedalHover = 0,
    kMedalFlight = 1,
    kMedalBurst = 2,
};
