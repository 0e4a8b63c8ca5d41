/*
 * Runs the per-turn movement patterns and the drawings of scenario 1 stage 2's ordinary enemies.
 * Each pattern first lets turnGoesOn hand out drops and stop a dying enemy. It then counts its own
 * turns in moveWork slots, steps by whole cells, fires projectiles and returns a pose. Projectiles
 * come from createProjectile and are filled through placeProjectile, which may free them at once,
 * then given a straight, xy or charge-trail movement. The drawings read e->pose together with the
 * GameControl singleton's frame count since the turn, sliding the sprite from its previous cell to
 * its current one.
 */
#include "game/stages/scenario1/sc1_stage2_enemies.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/hud/stage_hud.h"
#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/particle_looks.h"

namespace {

constexpr StringCode kStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kBulletLook = StrCode("ap_generic_bullet_straight");

// Sprites of the bullet groups used here.
enum BulletSprite : int {
    // Values repeat across the two sets (0 and 8) because each number is a sprite within its own
    // group: straight ones go with kStraightBulletGroup, xy ones with kXyBulletGroup, and the
    // group is set as kind beside spriteId.
    kStraightS0 = 0,
    kStraightS8 = 8,
    kStraightS20 = 20,
    kXyPlain = 0,
    kXyTrail = 8,
    kXyAimed = 12,
    kXyBurst = 14,
};

// How placeProjectile checks a projectile's row before keeping it; a refused projectile is freed
// and nothing else is set on it.
enum RowCheck : int {
    kAnyRow,     // no check
    kFixedRows,  // rows -2..2
    kFieldRows,  // rows -fieldExtentUp..fieldExtentDown
};

constexpr int kFixedRowMin = -2;
constexpr int kFixedRowMax = 2;
constexpr int32_t kBulletDamage = 1;
constexpr int32_t kForever = 999;  // an xy bullet's lifetime when none is given

// Turn marks and steps.
constexpr int kFairyVolleyTurn = 4;
// From turn 12 on, mp_fairy_s2_01 moves kLeaveStep columns right every turn; the shooters of
// periodicShooterTurn move by the same step once they leave.
constexpr int kFairyLeaveFrom = 12;
constexpr int kLeaveStep = 2;
// A shooter with the timed signal keeps its column through turn 15 and starts leaving on turn 16.
constexpr int kShooterStaysTurns = 15;
// Both carriers fire and sway for 32 turns, then only drift one column right per turn.
constexpr int kCarrierStaysTurns = 32;
// Lifetime of the NIGHTMARE rabbit's mine, a bullet left on the rabbit's own cell.
constexpr int kMineLifetime = 16;
// Defence a charger holds while it is level with the player's row or charging; it is 0 otherwise.
constexpr int32_t kChargerDefence = 8;
// Consecutive turns level with the player's row after which the lock-on charger charges.
constexpr int kLockTurnsToCharge = 2;

// Rows on which the upper and lower carriers' volleys land, by volley % 4.
constexpr int kSweepRows[4][2] = {{-2, 2}, {-1, 1}, {0, 0}, {-1, 1}};

// Per-difficulty values, EASY to NIGHTMARE.
using ByDifficulty = int32_t[5];
// Indexed by difficulty through byDifficulty; for example kChargeLength at NORMAL is 2, so a
// charge sweeps two columns.
constexpr ByDifficulty kRabbit01Lifetime = {1, 1, 1, 3, 4};
constexpr ByDifficulty kRabbit02Lifetime = {1, 1, 2, 3, 4};
constexpr ByDifficulty kChargeLength = {2, 2, 3, 4, 4};

// Charge-trail numbers: damage of the hit boxes on swept cells, and the sprite and xy period,
// delay and lifetime of the side bullets.
struct TrailValues {
    ByDifficulty hitBoxDamage;
    int32_t sideSprite;
    ByDifficulty sidePeriod;
    ByDifficulty sideDelay;
    ByDifficulty sideLifetime;
};
constexpr TrailValues kLockOnTrail = {{1, 2, 2, 3, 3}, kXyPlain, {3, 3, 3, 2, 2}, {0, 1, 1, 2, 2}, {1, 1, 1, 2, 3}};
constexpr TrailValues kChargeTrail = {{1, 2, 3, 3, 3}, kXyTrail, {3, 3, 3, 2, 2}, {0, 1, 1, 2, 2}, {1, 1, 1, 2, 3}};

// Draw constants.
constexpr int kEnemyPriority = 11;
// Colour the locked-on charger flickers to on frames where framesSinceTurn % 4 is 0 or 1.
constexpr int kChargerLockTint = 0xFF9999;
// hopperPose eases an enemy from its previous cell to its current one over this many frames since
// the turn.
constexpr double kSlideFrames = 5.0;
// Hop height when the enemy changed cell this turn; the bob height is used when it stayed.
constexpr double kHopHeight = 16.0;
constexpr double kBobHeight = 4.0;
// The hop rises for 3 frames and falls for 4.
constexpr double kRiseFrames = 3.0;
constexpr double kFallFrames = 4.0;
constexpr int kHpBarClearance = 36;  // the sprite size the HP bar keeps clear of
// shakeOffset fades to zero over 20 frames; the two amplitudes are for rabbits and chargers.
constexpr double kShakeFrames = 20.0;
constexpr double kRabbitShake = 12.0;
constexpr double kChargerShake = 8.0;

// Sprites of the rabbit and charger sheets.
constexpr int kRabbitIdleSprite = 0;
constexpr int kRabbitHurtSprite = 2;
constexpr int kRabbitShakeSprite = 4;
constexpr int kChargerIdleSprite = 0;
constexpr int kChargerChargeSpriteA = 2;
constexpr int kChargerChargeSpriteB = 3;
constexpr int kChargerHurtSprite = 4;

// Difficulties outside EASY to NIGHTMARE are clamped, so the five-entry tables read their first or
// last entry instead of going out of range.
int32_t byDifficulty(const ByDifficulty& values, int difficulty) {
    return values[std::clamp(difficulty, static_cast<int>(kDifficultyEasy), static_cast<int>(kDifficultyNightmare))];
}

int playerRow() { return GameControl::GetInstance().activeWorld().player.y; }

// One-row step, -1, 0 or 1, that moves `from` toward `to`; for example from -1 to 2 it is 1.
int towardRow(int from, int to) { return from < to ? 1 : (from > to ? -1 : 0); }

// --- bullets -----------------------------------------------------------------

bool rowAllowed(int row, RowCheck check) {
    const GameControl& g = GameControl::GetInstance();
    switch (check) {
        case kFixedRows: return row >= kFixedRowMin && row <= kFixedRowMax;
        // Uses the live field extents, so the allowed rows can change between turns.
        case kFieldRows: return row >= -g.fieldExtentUp && row <= g.fieldExtentDown;
        case kAnyRow: return true;
    }
    // Reached only for a check value outside the enum; such a row is kept.
    return true;
}

// The parts every projectile here shares: cell, slide-out start, damage 1,
// look. False (and the projectile freed) when its row fails the check.
bool placeProjectile(const Entity* shooter, Entity* p, int x, int y, RowCheck check) {
    if (!rowAllowed(y, check)) {
        p->flags = 0;
        return false;
    }
    p->x = x;
    p->y = y;
    p->prevX = shooter->x;
    p->prevY = shooter->y;
    p->attackLevel = kBulletDamage;
    p->animationKey = kBulletLook;
    return true;
}

// Fires at the shooter's own column on `row`; a row outside the check makes no bullet.
void fireStraight(const Entity* shooter, int row, int sprite, RowCheck check) {
    Entity* p = createProjectile();
    if (!placeProjectile(shooter, p, shooter->x, row, check)) return;
    p->kind = kStraightBulletGroup;
    p->spriteId = static_cast<StringCode>(sprite);
    p->movementKey = kStraightMovement;
    p->moveWork[0] = 1;
    p->moveWork[1] = 1;
}

// Written to moveWork[0..4] in this order by setXyMovement.
struct XyMove {
    int32_t dx, dy, period, delay, lifetime;
};

void setXyMovement(Entity* p, const XyMove& m) {
    p->movementKey = kXyMovement;
    p->moveWork[0] = m.dx;
    p->moveWork[1] = m.dy;
    p->moveWork[2] = m.period;
    p->moveWork[3] = m.delay;
    p->moveWork[4] = m.lifetime == 0 ? kForever : m.lifetime;
}

// Unlike fireStraight, places at any cell (x, y); only y is checked.
void fireXy(const Entity* shooter, int x, int y, int sprite, const XyMove& m, RowCheck check) {
    Entity* p = createProjectile();
    if (!placeProjectile(shooter, p, x, y, check)) return;
    p->kind = kXyBulletGroup;
    p->spriteId = static_cast<StringCode>(sprite);
    setXyMovement(p, m);
}

// --- the prologue ------------------------------------------------------------

// Drops on the turn the HP ran out; false while dying.
bool turnGoesOn(Entity* e, int32_t carrierKind = 0) {
    // A non-zero carrierKind gives the carrier's drop instead of an ordinary pickup; either drop
    // happens while the killed flag is set, before isDying is asked.
    if (e->flags & kEntityKilled) {
        if (carrierKind != 0) dropCarrierItems(e, carrierKind, 0);
        else dropPickup(e, 0, 0);
    }
    return !e->isDying();
}

// True on the first turn, after setting the mark and clearing the counters.
bool initialiseOnce(Entity* e, int markSlot, std::initializer_list<int> counterSlots) {
    // A non-zero mark, whether set here or by the spawn, skips the clearing, so the counters then
    // keep their old values.
    if (e->moveWork[markSlot] != 0) return false;
    e->moveWork[markSlot] = 1;
    for (int slot : counterSlots) e->moveWork[slot] = 0;
    return true;
}

// Fairies and rabbits: mark in [1], own turn counter in [2].
int countTurn(Entity* e) {
    // The first call clears the counter and returns 1, then 2, 3 and so on.
    initialiseOnce(e, 1, {2});
    return ++e->moveWork[2];
}

// --- rabbits -----------------------------------------------------------------

void burstBullet(const Entity* r, int dx, int dy, int32_t lifetime) {
    // From HARD up a burst bullet flies dx, dy each step; below HARD it sits still on the
    // neighbouring cell for its lifetime.
    const bool flying = r->difficulty >= kDifficultyHard;
    const XyMove m = flying ? XyMove{dx, dy, 1, 1, lifetime} : XyMove{0, 0, 1, 0, lifetime};
    fireXy(r, r->x + dx, r->y + dy, kXyBurst, m, kAnyRow);
}

// EASY fires up and down only, NORMAL and up fire on all four sides, and NIGHTMARE also leaves a
// 16-turn mine on the rabbit's cell; for example kRabbit01Lifetime gives 3 at HARD.
void rabbitBurst(const Entity* r, const ByDifficulty& lifetimes) {
    const int32_t life = byDifficulty(lifetimes, r->difficulty);
    if (r->difficulty >= kDifficultyNormal) {
        burstBullet(r, 1, 0, life);
        burstBullet(r, -1, 0, life);
    }
    burstBullet(r, 0, 1, life);
    burstBullet(r, 0, -1, life);
    if (r->difficulty >= kDifficultyNightmare) burstBullet(r, 0, 0, kMineLifetime);
}

// Aimed bullets carry dx -1. EASY fires rows y-1 and y+1, NORMAL y-1 to y+1, HARD adds y-2 and
// y+2, and LUNATIC adds two more one column behind on y-2 and y+2. Rows outside -2..2 are dropped,
// so a rabbit on row 2 at NORMAL fires two.
void trackerVolley(const Entity* r) {
    const XyMove aimed{-1, 0, 1, 0, kForever};
    const int x = r->x;
    const int y = r->y;
    if (r->difficulty == kDifficultyEasy) {
        fireXy(r, x, y - 1, kXyAimed, aimed, kFixedRows);
        fireXy(r, x, y + 1, kXyAimed, aimed, kFixedRows);
        return;
    }
    for (int dy = -1; dy <= 1; ++dy) fireXy(r, x, y + dy, kXyAimed, aimed, kFixedRows);
    if (r->difficulty >= kDifficultyHard) {
        fireXy(r, x, y - 2, kXyAimed, aimed, kFixedRows);
        fireXy(r, x, y + 2, kXyAimed, aimed, kFixedRows);
    }
    if (r->difficulty >= kDifficultyLunatic) {
        fireXy(r, x + 1, y - 2, kXyAimed, aimed, kFixedRows);
        fireXy(r, x + 1, y + 2, kXyAimed, aimed, kFixedRows);
    }
}

// --- chargers ----------------------------------------------------------------

using TrailMaker = Entity* (*)(const Entity*, Entity*, int, int, int);

// The charger moves left first and the trail is built from its new cell: at NORMAL (length 2) a
// charger on column 10 ends on 8, with hit boxes on columns 8 and 9 and side bullets leaving from
// columns 9 and 10. The lock word becomes kChargerCharging, which stays above the lock threshold.
void charge(Entity* c, TrailMaker make) {
    c->moveWork[3] = kChargerCharging;
    c->defence = kChargerDefence;
    const int length = byDifficulty(kChargeLength, c->difficulty);
    c->x -= length;
    for (int i = 0; i < length; ++i) {
        make(c, createProjectile(), i, 0, kChargeTrailHitBox);
        make(c, createProjectile(), i + 1, -1, kChargeTrailSide);
        make(c, createProjectile(), i + 1, 1, kChargeTrailSide);
    }
}

// kAnyRow means placeProjectile never refuses here, so its result is ignored. The hit box has no
// group or sprite, a lifetime of 1 and the trail's per-difficulty damage in place of 1; a side
// bullet moves rowStep rows by the trail's period, delay and lifetime.
Entity* fillTrail(const TrailValues& v, const Entity* c, Entity* p, int a, int rowStep, int part) {
    placeProjectile(c, p, c->x + a, c->y, kAnyRow);
    const int d = c->difficulty;
    if (part == kChargeTrailHitBox) {
        p->attackLevel = byDifficulty(v.hitBoxDamage, d);
        p->kind = 0;
        p->spriteId = 0;
        setXyMovement(p, {0, 0, 0, 0, 1});
        return p;
    }
    p->kind = kXyBulletGroup;
    p->spriteId = static_cast<StringCode>(v.sideSprite);
    setXyMovement(p, {0, rowStep, byDifficulty(v.sidePeriod, d), byDifficulty(v.sideDelay, d),
                      byDifficulty(v.sideLifetime, d)});
    return p;
}

// --- carriers ----------------------------------------------------------------

bool carrier03Fires(int difficulty, int c) {
    // EASY fires on turns 1, 5, 9 and so on, NORMAL and HARD on odd turns, higher difficulties
    // every turn.
    if (difficulty <= kDifficultyEasy) return c % 4 == 1;
    if (difficulty <= kDifficultyHard) return c % 2 == 1;
    return true;
}

// --- drawing -----------------------------------------------------------------

// The hop (or bob) of height h: up to -h at frame 3, landed at frame 7.
double hopOffset(double f, double h) {
    // Rising, -(2-u)u·h goes from 0 to -h, slowing near the top; for example h 16 at frame 1.5
    // gives -12. Falling, (u²-1)h returns to 0 and stays there once u is clamped to 1.
    if (f < kRiseFrames) {
        const double u = f / kRiseFrames;
        return -(2.0 - u) * u * h;
    }
    const double u = std::clamp((f - kRiseFrames) / kFallFrames, 0.0, 1.0);
    return (u * u - 1.0) * h;
}

// A shake dying out by frame 20, `turns` half-waves over it.
double shakeOffset(double f, double turns, double amplitude) {
    // s runs 0 to 1 over 20 frames and the phase grows as s + s², so the waves quicken while the
    // amplitude falls linearly. At frame 0 the offset is the full amplitude; at frame 10 with 3
    // half-waves and amplitude 12 it is cos(2.25π)·6, about 4.2.
    const double s = std::clamp(f / kShakeFrames, 0.0, 1.0);
    return std::cos(turns * std::numbers::pi * (s + s * s)) * amplitude * (1.0 - s);
}

// Screen position and angle of a hopping enemy, whether it is in knockout flight, and whether it
// changed cell this turn.
struct HopperPose {
    double x, y, angle;
    bool dying, moved;
};

HopperPose hopperPose(Entity* e) {
    const GameControl& g = GameControl::GetInstance();
    const double t = EaseOutQuad01(g.framesSinceTurn / kSlideFrames);
    HopperPose p{};
    // Interpolated cell times cell size, counted from the field origin; for example prevX 10 and x
    // 8 halfway through the ease give cell 9.
    p.x = g.fieldOriginX + (e->prevX + (e->x - e->prevX) * t) * g.cellSize;
    p.y = g.fieldOriginY + (e->prevY + (e->y - e->prevY) * t) * g.cellSize;
    p.moved = e->x != e->prevX || e->y != e->prevY;
    p.dying = knockoutFlight(e, p.x, p.y, p.angle, 17, 18, 19, 15, 16, 17, 18, 19);
    return p;
}

// Queues the sprite centred on the pose at priority 11, then the HP bar and guard-break mark at
// the same point.
void drawHopper(Entity* e, DrawField* field, const HopperPose& p, int sprite, int blend, int colour) {
    field->queueSprite({.family = e->kind, .id = static_cast<uint64_t>(sprite), .priority = kEnemyPriority,
                        .x = p.x, .y = p.y, .angle = p.angle, .originX = 0.5, .originY = 0.5,
                        .blendMode = blend, .color = colour});
    drawEnemyHPBar(e, p.x, p.y, kHpBarClearance, 1.0, 1.0);
    drawGuardBreak(e, field, static_cast<int>(p.x), static_cast<int>(p.y),
                   GameControl::GetInstance().framesSinceTurn);
}

}  // namespace

Entity* makeChargeTrail(const Entity* charger, Entity* projectile, int columnOffset, int rowStep, int part) {
    return fillTrail(kChargeTrail, charger, projectile, columnOffset, rowStep, part);
}

Entity* makeLockOnChargeTrail(const Entity* charger, Entity* projectile, int columnOffset, int rowStep, int part) {
    return fillTrail(kLockOnTrail, charger, projectile, columnOffset, rowStep, part);
}

// For example period 4 from turn 2 fires on turns 5, 9 and 13, and period 2 from turn 0 fires on
// every odd turn. Leaving moves 2 columns right each turn.
int32_t periodicShooterTurn(Entity* e, int period, int firstTurn) {
    if (!turnGoesOn(e)) return 0;
    const int t = countTurn(e);
    if (t % period == 1 && t >= firstTurn) fireStraight(e, e->y, kStraightS0, kFixedRows);
    const int signal = e->moveWork[0];
    if (signal == kGuardFairyLeave || (signal == kGuardFairyTimed && t > kShooterStaysTurns)) e->x += kLeaveStep;
    return 0;
}

// Fires one volley on turn 4: its own row on EASY, rows y-1 to y+1 otherwise, each kept only
// inside rows -2..2.
int32_t mp_fairy_s2_01(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    const int t = countTurn(e);
    if (t == kFairyVolleyTurn) {
        if (e->difficulty == kDifficultyEasy) {
            fireStraight(e, e->y, kStraightS20, kFixedRows);
        } else {
            for (int dy = -1; dy <= 1; ++dy) fireStraight(e, e->y + dy, kStraightS20, kFixedRows);
        }
    }
    if (t >= kFairyLeaveFrom) e->x += kLeaveStep;
    return 0;
}

int32_t mp_fairy_s2_03(Entity* e) {
    // EASY fires on turns 5, 9, 13 and so on; other difficulties fire on every odd turn.
    if (e->difficulty == kDifficultyEasy) return periodicShooterTurn(e, 4, 2);
    return periodicShooterTurn(e, 2, 0);
}

// Fires on turns 5, 9, 13 and so on; firstTurn 4 skips turn 1.
int32_t mp_fairy_s2_05(Entity* e) { return periodicShooterTurn(e, 4, 4); }

// Creeps a column toward the player every fourth turn and never leaves.
int32_t mp_fairy_s2_04(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    // Mark in slot 0 and counter in slot 1, not countTurn's slots.
    initialiseOnce(e, 0, {1});
    const int t = ++e->moveWork[1];
    if (t % 4 == 0) --e->x;
    // Fires on turns 5, 9, 13 and so on, one turn after the steps on turns 4, 8 and 12. Below HARD
    // nothing fires; HARD fires its own row, one level higher adds rows ±1 and two levels higher
    // adds ±2.
    if (t % 4 != 1 || t == 1) return 0;
    if (e->difficulty >= kDifficultyHard) sc1BulletS0(e, createProjectile(), e->y);
    for (int spread = 1; spread <= 2; ++spread) {
        if (e->difficulty < kDifficultyHard + spread) break;
        sc1BulletS0(e, createProjectile(), e->y - spread);
        sc1BulletS0(e, createProjectile(), e->y + spread);
    }
    return 0;
}

// Hops two columns every second turn.
int32_t mp_rabbit_s2_01(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    const int t = countTurn(e);
    // Odd turns rest in place (drawn as a shake); even turns jump and burst from the new cell.
    if (t % 2 == 1) return kPoseWaiting;
    e->x -= 2;
    rabbitBurst(e, kRabbit01Lifetime);
    return kPoseNormal;
}

// Zig-zags two rows every second turn; moveWork[0] picks the phase.
int32_t mp_rabbit_s2_02(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    const int t = countTurn(e);
    const int sign = e->moveWork[0] == 1 ? 1 : -1;
    // Turns with t % 4 == 2 move 2 rows one way and turns with t % 4 == 0 move them back, so the
    // row repeats every four turns while each move also takes one column; with moveWork[0] = 1 the
    // first move goes toward +y.
    if (t % 4 == 2) {
        e->y += 2 * sign;
    } else if (t % 4 == 0) {
        e->y -= 2 * sign;
    } else {
        return kPoseWaiting;
    }
    --e->x;
    rabbitBurst(e, kRabbit02Lifetime);
    return kPoseNormal;
}

// Follows the player's row, a column closer every four turns.
int32_t mp_rabbit_s2_03(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    const int t = countTurn(e);
    // Four-turn cycle: jump two columns left and one row toward the player, step one column back,
    // stand, rest; net one column closer each cycle. The volley comes when t % every == 1, so HARD
    // and up fire on turns 1, 5, 9 and lower difficulties on turns 1, 9, 17.
    switch (t % 4) {
        case 1: {
            e->x -= 2;
            e->y += towardRow(e->y, playerRow());
            const int every = e->difficulty >= kDifficultyHard ? 4 : 8;
            if (t % every == 1) trackerVolley(e);
            return kPoseNormal;
        }
        case 2: ++e->x; return kPoseNormal;
        case 0: return kPoseWaiting;
        default: return kPoseNormal;
    }
}

// Steps toward the player's row every second turn and charges after two
// turns level with it.
int32_t mp_charger_s2_01(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    int& lock = e->moveWork[3];
    int& stepped = e->moveWork[2];
    const int target = playerRow();
    // The lock grows before the first-turn check, so a first turn spent level with the player is
    // wiped when initialiseOnce clears slot 3.
    if (e->y == target) ++lock;
    if (initialiseOnce(e, 1, {2, 3})) return kPoseNormal;
    int32_t pose = kPoseNormal;
    // Level: wait, and restart the step rhythm. Not level before locking: forget any lock and step
    // a row on every other turn.
    if (e->y == target) {
        pose = kPoseWaiting;
        stepped = 0;
    } else if (lock < kLockTurnsToCharge) {
        lock = 0;
        if (stepped == 1) {
            stepped = 0;
        } else {
            e->y += towardRow(e->y, target);
            stepped = 1;
        }
    }
    e->defence = lock > 0 ? kChargerDefence : 0;
    // After a charge the lock is 99, so from then on this branch runs every turn whether or not
    // the rows match. For example, a charger that steps onto the player's row on turn n finds
    // itself level on turn n+1 (lock 1, waiting) and charges on turn n+2 if still level.
    if (lock >= kLockTurnsToCharge) {
        charge(e, makeLockOnChargeTrail);
        pose = kPoseCharging;
    }
    return pose;
}

// Charges on every turn from its first.
int32_t mp_charger_s2_02(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    initialiseOnce(e, 1, {2, 3});
    charge(e, makeChargeTrail);
    return kPoseCharging;
}

// Sways in place and lunges two columns with each volley, drifting down.
int32_t mp_itemCarrier02(Entity* e) {
    if (!turnGoesOn(e, kCarrier02DropKind)) return 0;
    initialiseOnce(e, 0, {1});
    const int t = ++e->moveWork[1];
    if (t > kCarrierStaysTurns) {
        ++e->x;
        return 0;
    }
    // Over four turns it goes right, two left with the volley, then right, so the column returns
    // to where it was. The y±1 bullets are fired between the two left steps and the own-row bullet
    // (NORMAL and up) after them.
    switch (t % 4) {
        case 2:
        case 0: ++e->x; break;
        case 3:
            --e->x;
            sc1BulletS12FieldBounded(e, createProjectile(), e->y - 1);
            sc1BulletS12FieldBounded(e, createProjectile(), e->y + 1);
            --e->x;
            if (e->difficulty >= kDifficultyNormal) sc1BulletS12FieldBounded(e, createProjectile(), e->y);
            break;
        default: break;
    }
    // On every eighth turn from turn 7 it moves one row toward +y, stopping at row 2.
    if (t % 8 == 7 && e->y < kFixedRowMax) ++e->y;
    return 0;
}

// Stands still and sweeps fixed rows: outer, inner, centre, inner.
int32_t mp_itemCarrier03(Entity* e) {
    if (!turnGoesOn(e, kCarrier03DropKind)) return 0;
    initialiseOnce(e, 0, {1, 2});
    const int t = ++e->moveWork[1];
    if (t > kCarrierStaysTurns) {
        ++e->x;
        return 0;
    }
    if (!carrier03Fires(e->difficulty, t)) return 0;
    // Slot 2 counts volleys, not turns, so the sweep order holds on every difficulty; the centre
    // step fires one bullet because both of its rows are 0.
    const int* rows = kSweepRows[e->moveWork[2] % 4];
    ++e->moveWork[2];
    fireStraight(e, rows[0], kStraightS8, kFieldRows);
    if (rows[1] != rows[0]) fireStraight(e, rows[1], kStraightS8, kFieldRows);
    return 0;
}

// The default rabbit sheet's sprite numbers.
int32_t ap_rabbit(Entity* e, DrawField* field) {
    return drawRabbit(e, field, RabbitSprites{kRabbitIdleSprite, kRabbitHurtSprite, kRabbitShakeSprite});
}

int32_t drawRabbit(Entity* e, DrawField* field, const RabbitSprites& sprites) {
    // Shakes only while resting and still on its cell, with 3 half-waves of amplitude 12 and the
    // shake sprite; otherwise it makes a 16-high hop after a move or a 4-high bob.
    HopperPose p = hopperPose(e);
    const double f = GameControl::GetInstance().framesSinceTurn;
    int sprite = sprites.idle;
    if (p.dying) {
        sprite = sprites.hurt;
    } else if (e->pose == kPoseWaiting && !p.moved) {
        p.x += shakeOffset(f, 3.0, kRabbitShake);
        sprite = sprites.shake;
    } else {
        p.y += hopOffset(f, p.moved ? kHopHeight : kBobHeight);
    }
    drawHopper(e, field, p, sprite, kBlendPremultAlpha, kWhite);
    return 0;
}

int32_t ap_charger(Entity* e, DrawField* field) {
    HopperPose p = hopperPose(e);
    // Here the frame count is an integer for the modulo tests. Charging swaps sprites every 3
    // frames; waiting adds a 6-half-wave shake of 8 and the tint flicker on top of the bob. Drawn
    // with plain alpha blending, where the rabbit uses premultiplied alpha.
    const int f = GameControl::GetInstance().framesSinceTurn;
    int sprite = kChargerIdleSprite;
    int colour = kWhite;
    if (p.dying) {
        sprite = kChargerHurtSprite;
    } else if (e->pose == kPoseCharging) {
        sprite = f % 6 <= 2 ? kChargerChargeSpriteA : kChargerChargeSpriteB;
    } else {
        p.y += hopOffset(f, p.moved ? kHopHeight : kBobHeight);
        if (e->pose == kPoseWaiting) {
            p.x += shakeOffset(f, 6.0, kChargerShake);
            if (f % 4 < 2) colour = kChargerLockTint;
        }
    }
    drawHopper(e, field, p, sprite, kBlendAlpha, colour);
    return 0;
}
