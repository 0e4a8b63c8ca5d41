/*
 * Drives the two stage-4 mid-bosses one turn at a time. Each call to mp_midboss_pelia or
 * mp_midboss_gaela first runs countTurn, which handles a kill, sets the boss up on its first call
 * and bumps the turn count for the current state; all of this lives in the entity's moveWork
 * words. The state word then picks entering, fighting, leaving or defeated. Each branch moves the
 * entity, fires its bullets and returns a pose for the shared draw. The two mirror each other:
 * Pelia walks left and fires sweeping talismans, while Gaela walks right, pans the field view over
 * and back, and fires fans of chain talismans.
 */
#include "game/bosses/sc1_stage4_midbosses.h"

#include <algorithm>

#include "game/bosses/sc1_boss4_bullets.h"
#include "game/hud/hud_state.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

// Four entering turns of kEnteringStep give a walk-in of 8 cells; the fourth turn also switches to
// fighting, whose count restarts at 1.
constexpr int kEnteringTurns = 4;
constexpr int kFightingTurns = 64;
constexpr int kEnteringStep = 2;
constexpr int kLeavingStep = 3;
// A beaten mid-boss shows its first fallen pose this many turns.
constexpr int kFallenPoseTurns = 3;
constexpr double kPanTolerance = 0.5;

// Pelia's HP by difficulty, EASY to NIGHTMARE; Gaela has the same on all.
constexpr int32_t kPeliaHp[] = {320, 400, 550, 600, 650};
constexpr int32_t kGaelaHp = 400;

constexpr const char* kPeliaName = "Pelia Wolcourt";
constexpr const char* kGaelaName = "Gaela Corvane";
constexpr StringCode kPeliaMarker = StrCode("pelia");
constexpr StringCode kGaelaMarker = StrCode("gaela");

// Poses: the shared member draw reads pose % 100 for the frame and mirrors
// from 2001 on.
enum MidbossPose : int32_t {
    kPoseStand = 1,
    kPoseFallen = 5,
    kPoseFlyingOff = 6,
    kPoseStepLeft = 1001,
    kPoseCastLeft = 1002,
    kPoseJumpLeft = 1003,
    kPoseStepRight = 2001,
    kPoseCastRight = 2002,
    kPoseFallenMirrored = 2005,
    kPoseFlyingOffMirrored = 2006,
};

// The poses of the first three turns walking in.
constexpr int32_t kPeliaWalkIn[] = {kPoseStepLeft, kPoseStepRight, kPoseCastRight};
constexpr int32_t kGaelaWalkIn[] = {kPoseStepRight, kPoseStepLeft, kPoseCastLeft};

// Gaela's fans: five chains of lengths 5m down to m.
constexpr int kFanChains = 5;

GameControl& game() { return GameControl::GetInstance(); }
bool simulating() { return game().simulating != 0; }

void panField(double x) {
    // The pan is requested only outside simulation, so a simulated turn leaves the HUD view
    // untouched.
    if (!simulating()) hudState().moveFieldOriginX(x, kPanTolerance, kFieldPanFrames);
}

// Resetting the turn word here makes the next countTurn return 1, so every state's turns are
// numbered from 1.
void enterState(Entity* m, int32_t state) {
    m->moveWork[kMidbossState] = state;
    m->moveWork[kMidbossTurns] = 0;
}

// Projectile cancelling is skipped while simulating, but the state change and the drop always
// happen. Turns go to 0 so countTurn's increment makes this defeated turn 1.
void fall(Entity* m, int32_t dropKind, uint8_t facing) {
    if (!simulating()) cancelAllProjectiles();
    m->moveWork[kMidbossState] = kMidbossDefeated;
    dropCarrierItems(m, dropKind, facing);
    m->moveWork[kMidbossTurns] = 0;
}

// The first turn: the boss display with the member's marker (also in
// training), the HP, row 0.
void setUp(Entity* m, const char* name, StringCode marker, int32_t hp) {
    // Only the first marker slot is filled; the rest stay zero.
    StringCode markers[kBossMarkerCount] = {};
    markers[0] = marker;
    hudState().setBossDisplay(name, markers);
    // All four HP fields start equal, so current and previous values agree on the first turn.
    m->hp = m->prevHp = m->maxHp = m->prevMaxHp = hp;
    m->y = 0;
    m->moveWork[kMidbossSetUp] = 1;
    enterState(m, kMidbossEntering);
}

// Called on every fighting turn; it clears the guard and marks the boss turn, the reverse of
// lieDefeated.
void startFighting(Entity* m) {
    m->flags &= ~static_cast<uint64_t>(kEntityGuarded);
    m->flags |= kEntityBossTurn;
}

void lieDefeated(Entity* m) {
    m->flags |= kEntityGuarded;
    m->flags &= ~static_cast<uint64_t>(kEntityBossTurn);
}

// The turn's count in the current state, after this turn's increment; the
// set-up and the fall run first.
int countTurn(Entity* m, int32_t hp, const char* name, StringCode marker, int32_t dropKind, uint8_t facing) {
    // The kill check runs before the increment, so on a set-up boss the turn that sees the flag
    // already counts as defeated turn 1.
    if (m->flags & kEntityKilled) fall(m, dropKind, facing);
    if (m->moveWork[kMidbossSetUp] == 0) setUp(m, name, marker, hp);
    return ++m->moveWork[kMidbossTurns];
}

// Pulls any out-of-range difficulty into EASY..NIGHTMARE, which also keeps the kPeliaHp index
// inside its five entries.
int clampedDifficulty(const Entity& m) {
    return std::clamp(m.difficulty, static_cast<int>(kDifficultyEasy), static_cast<int>(kDifficultyNightmare));
}

// Pelia's fight: her sweeping talismans, fired left, timed by c % 4.
void peliaTalismans(Entity* m, int c, int d) {
    // o runs from -1 to 2 with c % 4, and up flips from 0 to 1 halfway through each 32 turns; both
    // are passed to every talisman fired this turn.
    const int c4 = c % 4, c16 = c % 16, c32 = c % 32;
    const int o = c4 - 1;
    const int up = c32 >= 16 ? 1 : 0;
    auto fire = [&](int dx, int dy, int u) { fireSweepingTalisman(m, dx, dy, o, u, 0); };
    // Example: on EASY at c = 1, c32 is 1 so dy is 1; at c = 17 it is -1, as it always is on the
    // other difficulties.
    if (c16 == 1) fire(0, (d == kDifficultyEasy && c32 < 16) ? 1 : -1, up);
    if (c16 == 2 && d >= kDifficultyNormal) fire(0, 1, up);
    if (c16 == 5 || c16 == 9) fire(-1, 0, up);
    if ((c16 == 6 || c16 == 10) && d >= kDifficultyNormal) fire(1, 0, up);
    // From HARD, turns 3, 7 and 11 of each 16 add a centred talisman; from LUNATIC a second one
    // with the opposite up value.
    if ((c16 == 3 || c16 == 7 || c16 == 11) && d >= kDifficultyHard) {
        fire(0, 0, up);
        if (d >= kDifficultyLunatic) fire(0, 0, 1 - up);
    }
}

// Pelia's steps around her cell over each 16 turns; returns the pose they
// set, or 0.
int32_t peliaSteps(Entity* m, int c16) {
    // Over one cycle from turn 1 to turn 16, the x moves are -1 (4), -1 (8), +1 (12), +1 (13), +1
    // (14) and -1 (16 = 0). They sum to zero, so she ends each cycle in the column she began it.
    switch (c16) {
        case 0: --m->x; m->y = 0; return 0;
        case 4: --m->x; m->y = 1; return kPoseCastLeft;
        case 8: --m->x; m->y = -1; return kPoseCastRight;
        case 12: ++m->x; m->y = 0; return kPoseCastLeft;
        case 13:
        case 14: ++m->x; return 0;
        default: return 0;
    }
}

int32_t peliaFights(Entity* m, int c) {
    startFighting(m);
    const int c16 = c % 16;
    // Turns 1, 5 and 9 of each 16 jump; any pose from peliaSteps wins over this default.
    int32_t pose = (c16 == 1 || c16 == 5 || c16 == 9) ? kPoseJumpLeft : kPoseStand;
    const int32_t stepPose = peliaSteps(m, c16);
    if (stepPose != 0) pose = stepPose;
    peliaTalismans(m, c, clampedDifficulty(*m));
    // The 64th fighting turn still steps and fires before the switch to leaving.
    if (c >= kFightingTurns) enterState(m, kMidbossLeaving);
    return pose;
}

int32_t peliaEnters(Entity* m, int c) {
    m->x -= kEnteringStep;
    if (c >= kEnteringTurns) {
        enterState(m, kMidbossFighting);
        return kPoseCastLeft;
    }
    // c is 1 to 3 here, so the index stays inside the three-entry walk-in table.
    return kPeliaWalkIn[c - 1];
}

void chainFan(Entity* m, int dx, int base) {
    // Fires from the longest chain down: with base -1 the values go -5, -4, -3, -2, -1.
    for (int i = kFanChains; i >= 1; --i) fireChainTalisman(m, dx, 0, i * base, false);
}

// Gaela's fight: fans of chain talismans running right.
void gaelaFans(Entity* m, int c, int d) {
    const int c8 = c % 8, c32 = c % 32;
    // k flips the fans' sign each half of 32 turns; the HARD and LUNATIC fans use -k, so they run
    // opposite to that half's main fans.
    const int k = c32 < 16 ? 1 : -1;
    if (c8 == 1) chainFan(m, 1, k);
    if (c8 == 2 && d >= kDifficultyNormal) chainFan(m, 0, k);
    if (c8 == 3) chainFan(m, -1, k);
    if (d >= kDifficultyHard) {
        // At c32 = 4, k is 1 so this fan gets -1; at c32 = 28, k is -1 so it gets 1.
        if (c32 == 4 || c32 == 28) chainFan(m, -2, -k);
        if (c32 == 12 || c32 == 20) chainFan(m, 0, -k);
    }
    // Every listed c32 falls one or two turns after a HARD fan turn (4, 12, 20, 28), so these add
    // a follow-up to each.
    if (d >= kDifficultyLunatic && (c8 == 5 || c8 == 6)) {
        if (c32 == 5 || c32 == 6 || c32 == 29 || c32 == 30) chainFan(m, -2, -k);
        if (c32 == 13 || c32 == 14 || c32 == 21 || c32 == 22) chainFan(m, 0, -k);
    }
}

int32_t gaelaFights(Entity* m, int c) {
    startFighting(m);
    const int c4 = c % 4, c8 = c % 8, c16 = c % 16;
    // Her row over 16 turns is 0 at turns 0 and 8, -1 from turn 4 and 1 from turn 12, each held
    // until the next change.
    if (c8 == 0) m->y = 0;
    if (c16 == 4) m->y = -1;
    if (c16 == 12) m->y = 1;
    int32_t pose = kPoseStepRight;
    // Poses cycle with c % 4: step right, cast right, cast left, cast right.
    if (c4 == 1 || c4 == 3) pose = kPoseCastRight;
    if (c4 == 2) pose = kPoseCastLeft;
    gaelaFans(m, c, clampedDifficulty(*m));
    if (c >= kFightingTurns) enterState(m, kMidbossLeaving);
    return pose;
}

int32_t gaelaEnters(Entity* m, int c) {
    // Requested on every entering turn, so the view keeps heading to Gaela's side while she walks
    // in.
    panField(kGaelaFieldOriginX);
    m->x += kEnteringStep;
    if (c >= kEnteringTurns) {
        enterState(m, kMidbossFighting);
        return kPoseCastRight;
    }
    return kGaelaWalkIn[c - 1];
}

}  // namespace

int32_t mp_midboss_pelia(Entity* m) {
    // The HP argument matters only on the first call, when countTurn sets her up.
    const int c = countTurn(m, kPeliaHp[clampedDifficulty(*m)], kPeliaName, kPeliaMarker, kPeliaMidbossDropKind, 0);
    switch (m->moveWork[kMidbossState]) {
        case kMidbossEntering: return peliaEnters(m, c);
        case kMidbossFighting: return peliaFights(m, c);
        case kMidbossLeaving:
            // Leaving has no turn limit here; she keeps moving right 3 cells a turn.
            m->x += kLeavingStep;
            return c % 2 == 1 ? kPoseCastRight : kPoseCastLeft;
        case kMidbossDefeated:
            // She stays guarded and off the boss turn while defeated; her pose turns from fallen
            // to flying off once c reaches kFallenPoseTurns.
            lieDefeated(m);
            return c < kFallenPoseTurns ? kPoseFallen : kPoseFlyingOff;
        default: return kPoseStand;
    }
}

int32_t mp_midboss_gaela(Entity* m) {
    // Gaela passes facing 1 where Pelia passes 0, and her HP does not depend on difficulty.
    const int c = countTurn(m, kGaelaHp, kGaelaName, kGaelaMarker, kGaelaMidbossDropKind, 1);
    switch (m->moveWork[kMidbossState]) {
        case kMidbossEntering: return gaelaEnters(m, c);
        case kMidbossFighting: return gaelaFights(m, c);
        case kMidbossLeaving:
            m->x -= kLeavingStep;
            // Requested every leaving turn, turning the view back to the home origin as she walks
            // out to the left.
            panField(kHomeFieldOriginX);
            return c % 2 == 1 ? kPoseCastLeft : kPoseCastRight;
        case kMidbossDefeated:
            lieDefeated(m);
            // Back from the fall on, so the view returns even if she is
            // freed before her last pose.
            panField(kHomeFieldOriginX);
            return c < kFallenPoseTurns ? kPoseFallenMirrored : kPoseFlyingOffMirrored;
        default: return kPoseStepRight;
    }
}

void registerSc1Stage4MidbossPatterns() {
    // The End entry terminates the list handed to addMovementPatterns.
    const PatternEntry movement[] = {
        PatternEntry::Movement("mp_midboss_pelia", "ぺりあちゃん", mp_midboss_pelia),
        PatternEntry::Movement("mp_midboss_gaela", "がえらちゃん", mp_midboss_gaela),
        PatternEntry::End(),
    };
    PatternRegistry& registry = PatternRegistry::GetInstance();
    registry.addMovementPatterns(movement);
}
