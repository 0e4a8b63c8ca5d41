/*
 * Turn-by-turn movement routines for the stage's enemies, the shot recipes they fire, and the draw
 * routine of the red warning particle. Most movement routines first call turnGoesOn, which drops
 * pickups on the kill turn and stops the routine while the enemy is dying, and then firstTurn,
 * which runs one-time setup keyed on a moveWork mark word. Fairies with rings create guard balls
 * through makeGuardBall; each guard stores its owner's handle, looks the owner up every turn,
 * circles it through kRingOffsets, and dies once the owner is gone. Every shot is built by
 * newProjectile plus setXy, which fill the moveWork words read by the xy movement. The warning
 * particle counts its own clock and draws three staggered rings, taking their alpha from
 * sc2St4WarningAlpha.
 */
#include "game/stages/scenario2/sc2_stage4_enemies.h"

#include <algorithm>

#include "engine/base/easing.h"
#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kStraightLook = StrCode("ap_generic_bullet_straight");
constexpr StringCode kBallLook = StrCode("ap_onmyoBall");

constexpr int32_t kBulletDamage = 1;
constexpr int32_t kForever = 999;
constexpr int32_t kGuardShotLifetime = 20;
constexpr double kBallShotScale = 1.25;
constexpr int kShotScaleSlot = 11;  // animWorkReal slot of a bullet's drawn scale

// Looks within the ball shot group.
constexpr int32_t kHuntShotLook = 4;
constexpr int32_t kAimedGuardLook = 12;
// Burst looks by speed 1 .. 4.
constexpr int32_t kBurstLooks[] = {4, 2, 0, 14};
// The sweep's look in the straight bullet group.
constexpr int32_t kSweepLook = 20;

// The outer rows; a dash always ends on the outer row opposite its start.
constexpr int kTopRow = -2;
constexpr int kBottomRow = 2;

// Guard balls.
constexpr uint64_t kGuardFlags = kEntityLive | kEntityLastGroup;
constexpr int32_t kGuardHp = 8;
constexpr int kRingSize = 8;
// A negative slot is allowed: the guard folds slot plus orbit into 0..7 with a double modulo, so
// slot -1 at orbit 0 lands on cell 7.
constexpr int kFairyRingSlots[] = {-1, 1, 3, 5};
constexpr int kUniqueRingSlots[] = {0, 1, 2, 4, 5, 6};
// Ring cells clockwise on screen, starting left of the owner.
constexpr int kRingOffsets[kRingSize][2] = {
    {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1},
};
// A missing owner adds 2 in one turn, enough to kill the guard at once; a dying owner adds 1 per
// turn, so the guard dies on the owner's second dying turn.
constexpr int kOwnerGoneAtOnce = 2;
constexpr int kOwnerDying = 1;

// The walking fairy walks every second turn up to this turn, then every turn.
constexpr int kFairySlowTurns = 16;
// The bonus fairy stands until this turn, then flees this far a turn.
constexpr int kBonusLeaveTurn = 4;
constexpr int kBonusLeaveStep = 8;
// The unique fairy hurries after this turn.
constexpr int kUniqueHurryTurn = 32;
constexpr int kUniqueHurryStep = 3;
constexpr int kUniqueStepEvery = 4;

// The fast fairy's leave.
constexpr int kLeaveStepBack = 4;
constexpr int kSweepEndColumn = -5;
constexpr int kLeaveOffField = 5;
constexpr int kDashBackStep = 2;
constexpr int kSecondBulletDelay = 3;

// One sweep bullet, for a fairy on a negative row (y steps flip below).
struct SweepShot {
    int yStep, delay;
};
// From row -2 (sign 1), shots move by +1 and +2 rows, each with delays 1 and 2; from a positive
// row the y steps are negated.
constexpr SweepShot kSweepShots[] = {{-1, 1}, {-2, 1}, {-1, 2}, {-2, 2}};

// The warning ring.
constexpr int kWarningRingDelays[] = {0, 7, 14};
constexpr double kWarningGrowFrames = 28.0;
constexpr double kWarningBaseScale = 0.1;
constexpr double kWarningScaleFrom = 0.7;
constexpr double kWarningScaleGrowth = 1.3;
constexpr int kWarningPriority = 10;
constexpr int kWarningColour = 0xFF0000;

enum Drops : int { kNoHeart = 0 };

GameControl& game() { return GameControl::GetInstance(); }

void dropMany(Entity* e, int power, int hearts) {
    for (int i = 0; i < power; ++i) dropPickup(e, 0, kSmallPickupPower);
    for (int i = 0; i < hearts; ++i) dropPickup(e, 0, kSmallPickupHeart);
}

// Drops on the turn of the kill; false while dying.
bool turnGoesOn(Entity* e, int power, int hearts) {
    if (e->flags & kEntityKilled) dropMany(e, power, hearts);
    return (e->flags & kEntityDying) == 0;
}

// Uses a moveWork word as a once-only mark: it returns true only while that word is 0, so any code
// that clears the word makes the setup run again.
bool firstTurn(Entity* e, int markSlot) {
    if (e->moveWork[markSlot] != 0) return false;
    e->moveWork[markSlot] = 1;
    return true;
}

Entity* makeGuardBall(const Entity* owner, int slot, int32_t guardTurns) {
    Entity* g = createEnemy();
    g->flags = kGuardFlags;
    g->x = g->prevX = owner->x;
    g->y = g->prevY = owner->y;
    g->difficulty = owner->difficulty;
    g->hp = g->prevHp = g->maxHp = kGuardHp;
    g->guardTurns = g->prevGuardTurns = guardTurns;
    g->attackLevel = g->defence = 0;
    g->kind = kYinYangBallLookC;
    g->movementKey = kSc2St4GuardKey;
    g->animationKey = kBallLook;
    g->moveWork[kRingSlot] = slot;
    // The orbit starts from the owner's word 1, which both ring-making fairies increment as their
    // turn counter before calling firstTurn, so it holds 1 when the guards are made.
    g->moveWork[kRingOrbit] = owner->moveWork[1];
    g->moveWork[kRingShots] = 0;
    g->moveWork[kRingOwner] = static_cast<int32_t>(owner->handle);
    return g;
}

// Returns 0 guard turns up to Normal, 1 up to Lunatic and 2 above that.
int32_t fairyGuardTurns(int difficulty) {
    if (difficulty <= kDifficultyNormal) return 0;
    if (difficulty <= kDifficultyLunatic) return 1;
    return 2;
}

// The group goes into kind and the look number into spriteId; every projectile gets kStraightLook
// as its draw routine, whatever its group.
Entity* newProjectile(const Entity* shooter, Entity* p, StringCode group, int32_t look) {
    p->x = p->prevX = shooter->x;
    p->y = p->prevY = shooter->y;
    p->attackLevel = kBulletDamage;
    p->kind = group;
    p->spriteId = static_cast<StringCode>(look);
    p->movementKey = kXyMovement;
    p->animationKey = kStraightLook;
    return p;
}

// Fills words 0..4 for the xy movement: x step, y step, a fixed 1, start delay and lifetime.
void setXy(Entity* p, int xStep, int yStep, int delay, int32_t lifetime) {
    p->moveWork[0] = xStep;
    p->moveWork[1] = yStep;
    p->moveWork[2] = 1;
    p->moveWork[3] = delay;
    p->moveWork[4] = lifetime;
}

// --- the fast fairy ----------------------------------------------------------------------

// A dash to the far outer row, firing from every cell it leaves.
void dashAcross(Entity* f) {
    // Example: from row -2 the fairy takes four steps to row 2, moving one column left with each
    // step and firing left-flying bullets with looks 0, 2, 4 and 6. On Hard and above, each cell
    // gets a second bullet with delay 3.
    const int dy = f->y < 0 ? 1 : -1;
    const int target = f->y < 0 ? kBottomRow : kTopRow;
    for (int step = 0; f->y != target; ++step) {
        fireStraightBullet(f, createProjectile(), -1, 0, 1, 2 * step);
        if (f->difficulty >= kDifficultyHard) fireStraightBullet(f, createProjectile(), -1, 0, kSecondBulletDelay, 2 * step);
        f->y += dy;
        f->x -= 1;
    }
}

// Because c is 0 on the first turn, even turns step two columns right and odd turns dash across,
// so the fairy zigzags leftward.
void runDash(Entity* f) {
    const int c = f->moveWork[kFastTurn];
    if (c % 4 == 0 || c % 4 == 2) f->x += kDashBackStep;
    else dashAcross(f);
}

// Along its row to the left edge, filling the outer half with bullets.
void sweepToEdge(Entity* f) {
    // Each column moved through fires four vertical bullets. Example: starting at x 0, the fairy
    // passes five columns down to -5 and fires 20 bullets.
    const int sign = f->y < 0 ? 1 : -1;
    while (f->x > kSweepEndColumn) {
        f->x -= 1;
        for (const SweepShot& s : kSweepShots) {
            fireStraightBullet(f, createProjectile(), 0, sign * s.yStep, s.delay, kSweepLook);
        }
    }
}

// kFastTurn is 1 on the leave's first turn. Turn 1 slides diagonally to row 0, turn 2 jumps to the
// home row (-1 or 1), turn 3 steps right 4 columns, turn 4 sweeps to the edge, and turn 5 moves 5
// columns left off the field; later turns do nothing.
void runLeave(Entity* f) {
    switch (f->moveWork[kFastTurn]) {
        case 1:
            while (f->y != 0) {
                f->y += f->y < 0 ? 1 : -1;
                f->x -= 1;
            }
            break;
        case 2: f->y = f->moveWork[kFastHome]; break;
        case 3: f->x += kLeaveStepBack; break;
        case 4: sweepToEdge(f); break;
        case 5: f->x -= kLeaveOffField; break;
        default: break;
    }
}

// --- the guard ball ------------------------------------------------------------------------

int burstSpeeds(int difficulty) {
    if (difficulty <= kDifficultyNormal) return 2;
    if (difficulty <= kDifficultyLunatic) return 3;
    return 4;
}

// Each speed fires one shot in each of the four directions, using the look for that speed. On the
// highest level this is 4 speeds and 16 shots, which matches the four entries of kBurstLooks.
void burst(Entity* g) {
    const int n = burstSpeeds(g->difficulty);
    for (int s = 1; s <= n; ++s) {
        const int32_t look = kBurstLooks[s - 1];
        fireGuardShot(g, createProjectile(), -s, 0, look);
        fireGuardShot(g, createProjectile(), s, 0, look);
        fireGuardShot(g, createProjectile(), 0, -s, look);
        fireGuardShot(g, createProjectile(), 0, s, look);
    }
}

// Counts a kill, an HP drop below prevHp, or a drop in guard turns as a hit.
bool wasHurt(const Entity* g) {
    return (g->flags & kEntityKilled) || g->hp < g->prevHp || g->guardTurns < g->prevGuardTurns;
}

// An aimed shot every 16 turns up to Easy, every 8 up to Hard, and every 4 above that.
int aimedShotPeriod(int difficulty) {
    if (difficulty <= kDifficultyEasy) return 16;
    if (difficulty <= kDifficultyHard) return 8;
    return 4;
}

// Scores the owner's absence; the owner while it is still there.
const Entity* watchOwner(Entity* g) {
    // The owner's handle was stored as an int32 in kRingOwner when the guard was made.
    const Entity* owner = getEnemyPtr(static_cast<EntityHandle>(g->moveWork[kRingOwner]));
    if (owner == nullptr) g->moveWork[kRingOwnerGone] += kOwnerGoneAtOnce;
    else if (owner->flags & kEntityDying) g->moveWork[kRingOwnerGone] += kOwnerDying;
    return owner;
}

}  // namespace

// Straight bullets live for kForever turns.
Entity* fireStraightBullet(const Entity* shooter, Entity* projectile, int xStep, int yStep, int delay, int32_t look) {
    newProjectile(shooter, projectile, kStraightBulletGroup, look);
    setXy(projectile, xStep, yStep, delay, kForever);
    return projectile;
}

// Always one cell left per move with no delay, drawn at 1.25 scale.
Entity* fireBallShot(const Entity* shooter, Entity* projectile) {
    newProjectile(shooter, projectile, kBallShotGroup, kHuntShotLook);
    setXy(projectile, -1, 0, 0, kForever);
    projectile->animWorkReal[kShotScaleSlot] = kBallShotScale;
    return projectile;
}

// Guard shots expire after 20 turns.
Entity* fireGuardShot(const Entity* shooter, Entity* projectile, int xStep, int yStep, int32_t look) {
    newProjectile(shooter, projectile, kBallShotGroup, look);
    setXy(projectile, xStep, yStep, 0, kGuardShotLifetime);
    projectile->animWorkReal[kShotScaleSlot] = kBallShotScale;
    return projectile;
}

// At most one of the two loops runs, and a shot is fired before each step. Example: from y -1 to
// row 2 the ball takes three steps, fires three shots and ends three columns left; a ball already
// on the row returns 0.
int stepBallToRow(Entity* ball, int targetRow) {
    int steps = 0;
    for (; ball->y < targetRow; ++steps) {
        fireBallShot(ball, createProjectile());
        ball->y += 1;
        ball->x -= 1;
    }
    for (; ball->y > targetRow; ++steps) {
        fireBallShot(ball, createProjectile());
        ball->y -= 1;
        ball->x -= 1;
    }
    return steps;
}

Entity* spawnGuardBall(const Entity* fairy, int slot) { return makeGuardBall(fairy, slot, 0); }

// The turn counter is incremented before setup, so the first turn is 1. The fairy moves on odd
// turns 1..15, stays put on turn 16, then moves every turn from turn 17 on. The kill drops 4 power
// and 1 heart.
int32_t mp_fairy_sc2st4_01(Entity* f) {
    if (!turnGoesOn(f, 4, 1)) return 0;
    const int turn = ++f->moveWork[1];
    if (firstTurn(f, 0)) {
        f->moveWork[2] = 0;
        for (int slot : kFairyRingSlots) makeGuardBall(f, slot, fairyGuardTurns(f->difficulty));
    }
    if (turn > kFairySlowTurns || turn % 2 == 1) f->x -= 1;
    return 0;
}

// The phase checks run in sequence, so on the turn the script's signal is seen, the phase becomes
// leaving and leave step 1 runs in the same call, while the dash is skipped.
int32_t mp_fairy_sc2st4_02(Entity* f) {
    if (!turnGoesOn(f, 2, kNoHeart)) return 0;
    ++f->moveWork[kFastTurn];
    if (firstTurn(f, kFastMark)) {
        f->moveWork[kFastPhase] = kFastDashing;
        f->moveWork[kFastTurn] = 0;
        f->moveWork[kFastHome] = f->y < 0 ? -1 : 1;
    }
    if (f->moveWork[kFastPhase] == kFastDashing) runDash(f);
    if (f->moveWork[kFastPhase] == kFastLeaveSignalled) {
        f->moveWork[kFastPhase] = kFastLeaving;
        f->moveWork[kFastTurn] = 1;
    }
    if (f->moveWork[kFastPhase] == kFastLeaving) runLeave(f);
    return 0;
}

// kHuntTurn is reset to 0 on the first turn, so the cycle of 8 starts at case 0. Turns 1 and 5
// rest, and the others move toward the player's row or an offset of it.
int32_t mp_oBall_sc2st4_01(Entity* b) {
    if (!turnGoesOn(b, 2, kNoHeart)) return 0;
    ++b->moveWork[kHuntTurn];
    if (firstTurn(b, kHuntMark)) {
        b->moveWork[kHuntHold] = 0;
        b->moveWork[kHuntTurn] = 0;
        b->moveWork[kHuntSide] = b->y < 0 ? -1 : 1;
    }
    if (b->moveWork[kHuntHold] != 0) return 0;
    const int p = game().activeWorld().player.y;
    switch (b->moveWork[kHuntTurn] % 8) {
        case 0:
        case 4: stepBallToRow(b, p); break;
        case 2: stepBallToRow(b, p - 1); break;
        case 3: stepBallToRow(b, p + 2); break;
        case 6: stepBallToRow(b, p + 1); break;
        case 7: stepBallToRow(b, p - 2); break;
        default: break;  // a resting turn
    }
    return 0;
}

int32_t mp_oBall_sc2st4_02(Entity*) { return 0; }

// The fairy stands for its first three calls; from the fourth, word 1 is at least 4 and it moves 8
// columns right each turn. The kill drops 3 power and 3 hearts.
int32_t mp_zakofairy_sc2st4_unique1(Entity* f) {
    if (!turnGoesOn(f, 3, 3)) return 0;
    if (firstTurn(f, 0)) {
        f->moveWork[1] = 1;
        return 0;
    }
    if (++f->moveWork[1] >= kBonusLeaveTurn) f->x += kBonusLeaveStep;
    return 0;
}

// Up to turn 32 the fairy moves one column left on turns 1, 5, 9 and so on; from turn 33 it moves
// 3 columns left every turn.
int32_t mp_zakofairy_sc2st4_unique2(Entity* f) {
    if (!turnGoesOn(f, 3, 3)) return 0;
    const int turn = ++f->moveWork[1];
    if (firstTurn(f, 0)) {
        f->moveWork[2] = 0;
        for (int slot : kUniqueRingSlots) spawnGuardBall(f, slot);
    }
    if (turn > kUniqueHurryTurn) f->x -= kUniqueHurryStep;
    else if (turn % kUniqueStepEvery == 1) f->x -= 1;
    return 0;
}

// A hit bursts only while the owner has never been scored as gone or dying, but it always drops a
// power pickup.
int32_t mp_ball_sc2st4_01_guarder(Entity* g) {
    if (wasHurt(g)) {
        if (g->moveWork[kRingOwnerGone] == 0) burst(g);
        dropPickup(g, 0, kSmallPickupPower);
    }
    if (g->flags & kEntityDying) return 0;
    if (firstTurn(g, kRingMark)) g->moveWork[kRingShots] = 0;
    const Entity* owner = watchOwner(g);
    // A null owner always raises the score to at least 2, so past this return the owner is present
    // and can be dereferenced below.
    if (g->moveWork[kRingOwnerGone] >= kOwnerGoneAtOnce) {
        g->hp = 0;
        return 0;
    }
    const int orbit = ++g->moveWork[kRingOrbit];
    const int shots = ++g->moveWork[kRingShots];
    // The orbit rises by one each turn, moving the guard one ring cell per turn. Example: slot 5
    // at orbit 4 gives 9 % 8 = 1, the cell {-1, -1}.
    const int p = ((g->moveWork[kRingSlot] + orbit) % kRingSize + kRingSize) % kRingSize;
    g->x = owner->x + kRingOffsets[p][0];
    g->y = owner->y + kRingOffsets[p][1];
    // Right after setup, shots is 1 on the first counted turn, so on Easy the aimed shot fires on
    // turns 16, 32 and so on.
    if (shots % aimedShotPeriod(g->difficulty) == 0) fireGuardShot(g, createProjectile(), -1, 0, kAimedGuardLook);
    return 0;
}

// Builds a linear timeline with keys 0 at n = -3, 255 at n = 0 and 0 at n = 25, and returns 0
// unless the evaluator ends in its resolved mode.
int sc2St4WarningAlpha(int n) {
    TimelineEval t;
    t.Begin(n);
    t.AddKey(-3, 0);
    t.mode = TimelineEval::kLinear;
    t.AddKey(0, 255);
    if (t.mode != TimelineEval::kResolved) t.mode = TimelineEval::kLinear;
    t.AddKey(25, 0);
    if (t.mode != TimelineEval::kResolved) return 0;
    return static_cast<int>(t.GetValue());
}

int32_t ap_particle_sc2st4_warning(Entity* e, DrawField* field) {
    // The clock starts at column minus 24, so columns further right reach zero sooner and the
    // rings appear from right to left.
    const int clock = ++e->animWork[kWarningClockWord];
    if (clock > kWarningLastClock) e->flags = 0;  // freed; this frame still draws
    const GameControl& g = game();
    const double x = g.fieldOriginX + e->x * g.cellSize;
    const double y = g.fieldOriginY + e->y * g.cellSize;
    for (int delay : kWarningRingDelays) {
        const int n = clock - delay;
        // t runs from 0 at n = -3 to 1 at n = 25, and scale eases out from 0.07 to 0.2. The three
        // delays draw the same particle's ring three times, 7 frames apart.
        const double t = std::clamp((n + 3) / kWarningGrowFrames, 0.0, 1.0);
        const double scale = kWarningBaseScale * (kWarningScaleFrom + kWarningScaleGrowth * t * (2.0 - t));
        field->queueSprite({.family = kSc2St4WarningSprite, .priority = kWarningPriority, .x = x, .y = y,
                            .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                            .blendParam = sc2St4WarningAlpha(n), .color = kWarningColour});
    }
    return 0;
}
