/*
 * Moves defeated enemies off the field one frame per call. knockoutFlight and fallAwayMotion throw
 * the body sideways along a parabola; their first frame draws a random height, speed and spin, and
 * later frames advance a counter. playDefeatAnimation spins and lifts a large enemy, slows the
 * game, draws rising lines that widen into a white band, and shakes the screen and plays sounds at
 * fixed frames. All three add offsets to the base x and y the caller passes in, keep their state
 * in the entity's animation work arrays, and free the entity themselves when done.
 */
#include "game/world/looks/defeat_motions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

// Limit on the resulting y (base plus drop) past which a flight frees its entity; the drop grows
// positive as the body falls.
constexpr double kFreedBelowY = 850.0;
constexpr StringCode kDefeatRumble = 0xbf2d169b66132332ULL;
constexpr StringCode kDefeatBurst = 0x2dc7e7a50beee368ULL;

// One shared generator, so each flight's random draws advance the same sequence as every other
// user's.
RNG_dxlib& rng() { return RNG_dxlib::GetInstance(); }

double randomIn(float a, float b) { return rng().FloatRange(a, b); }

// The thrown-up parabola: one height above the base at the apex.
double flightDrop(int c, double period, double root, double height) {
    // k runs from -root at c = 0 to 0 at c = period / 2.5 and on to +root, so the drop starts at
    // 0, reaches -height at the apex and returns to 0. Example: period 45, height 100, root 10: c
    // = 9 gives k = -5 and a drop of -75; c = 18 gives the apex, -100; c = 36 gives 0.
    const double k = (std::max(0.0, c / period) * 2.5 - 1.0) * root;
    return k * k - height;
}

// Only raises the shake, never lowers it, and does nothing during a simulation run, so simulated
// turns leave the screen still.
void raiseShake(GameControl& game, double atLeast) {
    if (!game.simulating) game.screenShake = std::max(game.screenShake, atLeast);
}

}  // namespace

bool knockoutFlight(Entity* e, double& x, double& y, double& angle, int counterSlot, int damageSlot, int strongSlot,
                    int angleSlot, int heightSlot, int xSpeedSlot, int rootSlot, int spinSlot) {
    // Not dying: nothing is read or written, and the caller draws its normal pose.
    if (!e->isDying()) return false;
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // Every hp loss while dying is recorded as the killing damage; one that reaches the full maxHp
    // marks the flight strong, which also selects the larger random ranges below.
    if (e->hp < e->prevHp) {
        ai[damageSlot] = e->prevHp - e->hp;
        if (ai[damageSlot] >= e->maxHp) ai[strongSlot] = 1;
    }
    // Counter 0 means the first frame: the random flight is drawn once and reused until the entity
    // is freed.
    if (ai[counterSlot] == 0) {
        const bool strong = ai[strongSlot] == 1;
        ar[heightSlot] = strong ? randomIn(110, 130) : randomIn(95, 115);
        ar[xSpeedSlot] = strong ? randomIn(11, 13.3f) : randomIn(9.75f, 10.5f);
        ar[spinSlot] = strong ? randomIn(27.1f, 34.7f) : randomIn(-3.5f, 3.5f);
        // Now and then a flight goes much further.
        if (rng().Below(80) <= static_cast<uint32_t>(std::max(0, ai[strongSlot]))) {
            // The Below(80) draw is compared with the strong mark, so a strong flight (mark 1)
            // also passes on a draw of 1; height, x speed and spin then grow by independent
            // factors.
            ar[heightSlot] *= randomIn(1.4f, 1.9f);
            ar[xSpeedSlot] *= randomIn(1.4f, 1.9f);
            ar[spinSlot] *= randomIn(1.4f, 1.9f);
        }
        // Cached so flightDrop can build its parabola without a square root each frame; with it
        // the apex lands exactly at -height.
        ar[rootSlot] = std::sqrt(ar[heightSlot]);
    }
    // Pre-incremented, so the first drawn frame is c = 1. Because x is the caller's base each
    // frame, the offset is c times the speed, not a running sum: speed 10 at c = 5 puts the body
    // 50 pixels right.
    const int c = ++ai[counterSlot];
    // Spin accumulates in the angle slot, so a strong flight with spin 30 has turned 300 degrees
    // by frame 10.
    ar[angleSlot] += ar[spinSlot];
    x += c * ar[xSpeedSlot];
    y += flightDrop(c, 45.0, ar[rootSlot], ar[heightSlot]);
    angle = ar[angleSlot];
    if (y > kFreedBelowY) freeEntity(e);
    return true;
}

bool fallAwayMotion(Entity* e, double& x, double& y, double& angle) {
    if (!e->isDying()) return false;
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // Fixed slots: int 17 is the counter, reals 15 angle, 16 height, 17 x speed, 18 root of the
    // height, 19 spin.
    if (ai[17] == 0) {
        ar[16] = randomIn(95, 115);
        ar[17] = randomIn(4.75f, 5.5f);
        // Base spin of 0.75 degrees a frame; a zero draw from Below(20) multiplies it by 20 to 30,
        // and a second zero draw adds 60 more.
        ar[19] = 0.75;
        if (rng().Below(20) == 0) {
            ar[19] = 0.75 * randomIn(20, 30);
            if (rng().Below(20) == 0) ar[19] += 60.0;
        }
        ar[18] = std::sqrt(ar[16]);
    }
    const int c = ++ai[17];
    ar[15] += ar[19];
    x += c * ar[17];
    // Period 135 puts the apex at c = 54 and the return to the base height at c = 108, three times
    // slower than the knock-out flight.
    y += flightDrop(c, 135.0, ar[18], ar[16]);
    angle = ar[15];
    if (y > kFreedBelowY) freeEntity(e);
    return true;
}

bool playDefeatAnimation(Entity* e, DrawField* field, double& x, double& y, double& angle, bool longForm,
                         bool silent, uint64_t, double scale) {
    // Not dying: false and no state change.
    if (!e->isDying()) return false;
    GameControl& game = GameControl::GetInstance();
    int32_t* ai = e->animWork;
    double* ar = e->animWorkReal;
    // -1 for enemies left of x 0, otherwise 0 when silent and 1 when not, so a silent enemy on the
    // right neither spins nor drifts sideways.
    const int side = e->x < 0 ? -1 : silent ? 0 : 1;
    // Int 15 counts frames; real 15 is the angle until frame 130, when it is reused as the height
    // of the closing white band.
    const int c = ++ai[15];
    const double root = std::sqrt(130.0);

    if (!game.simulating) {
        // The game slows while the enemy falls.
        const double g = longForm ? 60.0 : 45.0;
        // The hit-stop falls linearly from g to 0: long form c = 65 gives k = 0.5 and 30.
        const double k = Clamp01(c / (longForm ? 130.0 : 45.0));
        game.hitStopMs = static_cast<int32_t>(std::lround(g - g * k));
    }

    // Capped at 90, so from frame 90 the sideways and vertical offsets stay where they are.
    const int t = std::min(c, 90);
    // The added spin shrinks with the easing of t / 75 and stops being added after frame 110.
    if (c <= 110) ar[15] += 45.0 * side * (1.0 - EaseOutQuad01(t / 75.0));
    x += t * 4.0 * side * scale;
    // Period 160 on t puts the apex, -130, at t = 64; at the cap t = 90, k is about 0.406 x 11.40
    // = 4.63 and y sits about 108.6 above the base.
    const double rise = (Clamp01(t / 160.0) * 2.5 - 1.0) * root;
    y += rise * rise - 130.0;
    angle = ar[15];

    // Six lines, i = 0 to 10 in steps of 2, each lagging 2 frames behind the last, so d is the
    // line's own frame.
    if (c >= 60 && c <= 130) {
        // Growing lines rise at the enemy and widen into a white flash.
        for (int i = 0; i <= 10; i += 2) {
            const int d = c - i;
            const double turn = -90.0 * side * (1.0 - EaseOutQuad01((d - 60) / 25.0));
            const double p = EaseOutQuad01((d - 60) / 15.0);
            const double q = EaseOutQuad01((d - 90) / 15.0);
            // Each line grows from 0.5 to 2048 tall over the 15 frames after its frame 60.
            const double tall = 0.5 + 2047.5 * p;
            // Wide box: it widens after d = 90, and its opacity is 0 until d = 89 and full from d
            // = 90, turning the lines into the flash.
            field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 20, .x = x, .y = y,
                                    .scaleX = 0.5 + 2047.5 * q, .scaleY = tall, .angle = turn, .originX = 0.5,
                                    .originY = 0.5,
                                    .blendParam = static_cast<int>(255.0 * std::clamp(d - 89.0, 0.0, 1.0))});
            // Thin line: fades in over d 60 to 75 and out over d 85 to 90.
            const double shown = Clamp01((d - 60) / 15.0) * (1.0 - Clamp01((d - 85) / 5.0));
            field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 20, .x = x, .y = y,
                                    .scaleX = 0.5, .scaleY = tall, .angle = turn, .originX = 0.5,
                                    .originY = 0.5, .blendParam = static_cast<int>(255.0 * shown)});
        }
    }
    SoundControl& sound = SoundControl::GetInstance();
    if (c == 90) {
        raiseShake(game, 120.0);
        if (!silent) sound.PlaySE(kDefeatRumble, 1.0, 1.0, -1, 0);
    }
    // The boss-turn flag is cleared ten frames after the shake and rumble.
    if (c == 100) e->flags &= ~uint64_t{kEntityBossTurn};
    if (c == 130) {
        // Reset to full height so the band below starts at 2048 in the same frame.
        ar[15] = 2048.0;
        if (!silent) {
            sound.PlaySE(kDefeatBurst, 0.8, 0.75, -1, 0);
            sound.PlaySE(kDefeatBurst, 0.8, 0.85, -1, 0);
            sound.PlaySE(kDefeatBurst, 1.0, 1.0, -1, 0);
        }
        raiseShake(game, 120.0);
    }
    // Before frame 130 the enemy is still drawn by the caller, hence false.
    if (c < 130) return false;
    if (c <= 140) raiseShake(game, 15.0);
    // The white band closes to a line and the enemy is gone.
    ar[15] += (0.5 - ar[15]) * 0.2;
    field->queueSpriteFast({.family = GraphCtrl::family_PlainBox, .priority = 20, .x = x, .y = y,
                            .scaleX = 2048.0, .scaleY = ar[15], .originX = 0.5, .originY = 0.5,
                            .blendMode = 1});
    // Each frame the band moves 20% of the way to 0.5; from 2048 it takes 41 steps to reach 0.75,
    // so the entity is freed at frame 170.
    if (ar[15] <= 0.75) freeEntity(e);
    return true;
}
