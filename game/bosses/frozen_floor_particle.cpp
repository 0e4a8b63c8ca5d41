/*
 * Animation pattern for a frost-splinter particle entity. On its first draw it rolls random motion
 * into the animation reals. Each later draw spins, moves, shrinks and ages the splinter, queues
 * one sprite, and frees the entity once its life or scale runs out.
 */
#include "game/bosses/frozen_floor_particle.h"

#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/base/string_code.h"
#include "engine/media/draw_field.h"
#include "game/world/entities/entity.h"
#include "game/world/looks/look_helpers.h"

namespace {

constexpr StringCode kSmallFamily = StrCode("frozen-splinter-small");
constexpr StringCode kLargeFamily = StrCode("frozen-splinter-large");
constexpr int kPriority = 13;
constexpr double kAlpha = 200.0;
constexpr double kFadeFrames = 16.0;
// White, with the job flag bit 24 set.
constexpr int kColour = 0x1FFFFFF;
// Per-draw decay factors. Because speed keeps 0.9 each draw, the total drift is at most 10 times
// the first speed; for example, a small splinter's speed below 20 gives under 200 pixels.
constexpr double kSpinKeep = 0.98;
constexpr double kSpeedKeep = 0.9;

// Animation word 2: 0 small, 1 large.
constexpr int kWordLarge = 2;
// Animation reals.
enum Real { kSpeed = 0, kDirection, kAngle, kSpin, kScale, kScaleFactor, kLife, kOffsetX, kOffsetY };

// The per-form ranges: the upper bound of the speed roll, the spin range (±), the scale and
// scale-factor ranges, and the extra life added to kBaseLife.
struct Roll {
    float speed, spin, scaleLow, scaleHigh, factorLow, factorHigh;
    int lifeExtra;
};
constexpr Roll kSmall{20.0f, 6.0f, 0.5f, 0.9f, 0.94f, 0.96f, 60};
constexpr Roll kLarge{40.0f, 30.0f, 1.6f, 2.0f, 0.92f, 0.93f, 100};
constexpr float kStartOffset = 24.0f;
constexpr int kBaseLife = 10;

// The first draw's roll; a preset speed (the ice character's effects) is kept.
void roll(Entity* e, const Roll& r) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    double* ar = e->animWorkReal;
    // A speed of 0 means no speed was preset, so one is rolled.
    if (ar[kSpeed] == 0.0) ar[kSpeed] = rng.FloatBelow(r.speed);
    ar[kDirection] = rng.FloatBelow(360.0f);
    ar[kAngle] = rng.FloatBelow(360.0f);
    ar[kSpin] = rng.FloatRange(-r.spin, r.spin);
    ar[kScale] = rng.FloatRange(r.scaleLow, r.scaleHigh);
    ar[kScaleFactor] = rng.FloatRange(r.factorLow, r.factorHigh);
    // For a small splinter, life is 10 plus a roll from Below(60).
    ar[kLife] = kBaseLife + rng.Below(static_cast<uint32_t>(r.lifeExtra));
    ar[kOffsetX] = rng.FloatRange(-kStartOffset, kStartOffset);
    ar[kOffsetY] = rng.FloatRange(-kStartOffset, kStartOffset);
}

// Animation word 0 marks the first draw as done.
constexpr int kWordRolled = 0;

}  // namespace

int32_t ap_frozen_floor_particle(Entity* e, DrawField* field) {
    const bool large = e->animWork[kWordLarge] == 1;
    double* ar = e->animWorkReal;
    // The roll happens exactly once: the flag is set first, and later draws skip it.
    if (e->animWork[kWordRolled] == 0) {
        e->animWork[kWordRolled] = 1;
        roll(e, large ? kLarge : kSmall);
    }
    // Each value is applied before it decays, so the first draw moves at the full rolled speed and
    // spin.
    ar[kAngle] += ar[kSpin];
    ar[kSpin] *= kSpinKeep;
    ar[kOffsetX] += ar[kSpeed] * std::cos(radians(ar[kDirection]));
    ar[kOffsetY] += ar[kSpeed] * std::sin(radians(ar[kDirection]));
    ar[kSpeed] *= kSpeedKeep;
    ar[kScale] *= ar[kScaleFactor];
    ar[kLife] -= 1.0;
    const ScreenPoint cell = cellScreenPosition(e->x, e->y);
    // The alpha stays at the full 200 until life drops below 16, then falls linearly. For example,
    // life 8 gives 100.
    const int alpha = static_cast<int>(kAlpha * Clamp01(ar[kLife] / kFadeFrames));
    field->queueSprite({.family = large ? kLargeFamily : kSmallFamily, .priority = kPriority,
                        .x = cell.x + ar[kOffsetX], .y = cell.y + ar[kOffsetY], .scaleX = ar[kScale],
                        .scaleY = ar[kScale], .angle = ar[kAngle], .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha, .blendParam = alpha, .color = kColour});
    // The entity is freed after its sprite is queued, so its final frame is still drawn.
    if (ar[kLife] < 1.0 || ar[kScale] <= 0.001) freeEntity(e);
    return 0;
}
