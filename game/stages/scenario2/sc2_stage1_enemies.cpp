/*
 * Per-turn behaviours for a stage's enemies: small fairies, a walking shooter, rabbits, two kinds
 * of yin-yang ball and two unique fairies, one of them ringed by guard balls. Each exported mp_
 * function runs once per turn for one entity and keeps all its state in that entity's moveWork
 * words. It first handles drops and dying through turnGoesOn, then sets up its words on the first
 * turn through initialiseOnce, then moves and spawns projectiles through newBullet, fireStraight
 * or fireXy. Guards hold their fairy's handle, are placed each turn with sc2GuardRingOffset and
 * are rebuilt by the fairy through createSc2UniqueGuard.
 */
#include "game/stages/scenario2/sc2_stage1_enemies.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario1/sc1_stage4_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr StringCode kStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kVanishingXyMovement = StrCode("mp_xy_movement_auto_disappear");
constexpr StringCode kStraightLook = StrCode("ap_generic_bullet_straight");
constexpr StringCode kBallLook = StrCode("ap_onmyoBall");

constexpr int32_t kBulletDamage = 1;
// Rows on which a straight bullet is kept; fireStraight clears the flags of a bullet spawned
// outside them.
constexpr int kFixedRowMin = -2;
constexpr int kFixedRowMax = 2;
constexpr int32_t kShotLifetime = 20;
constexpr double kBallShotScale = 1.25;
constexpr int kShotScaleSlot = 11;  // animWorkReal slot of a bullet's drawn scale

// Sprites of the straight bullet group used here.
enum StraightSprite : int32_t {
    kSpriteS0 = 0,
    kSpriteS2 = 2,
    kSpriteS4 = 4,
    kSpriteS6 = 6,
    kSpriteS16 = 16,
    kSpriteS20 = 20,
    kSpriteS22 = 22,
};
// Sprites of the ball shot group and the xy group.
constexpr int32_t kBallShotSprite = 0;
constexpr int32_t kGuardShotSprite = 12;
constexpr int32_t kBurstSprite = 14;

// --- bullets -----------------------------------------------------------------------

bool onFixedRows(int row) { return row >= kFixedRowMin && row <= kFixedRowMax; }

// The bullet's previous position is set to the shooter's cell, not the spawn cell, so the two
// differ when a shot starts beside its shooter. Every bullet gets the straight look here, whatever
// its group; the sprite number is stored through a cast into the StringCode field.
Entity* newBullet(const Entity* shooter, int x, int y, StringCode group, int32_t sprite, StringCode movement) {
    Entity* p = createProjectile();
    p->x = x;
    p->y = y;
    p->prevX = shooter->x;
    p->prevY = shooter->y;
    p->attackLevel = kBulletDamage;
    p->kind = group;
    p->spriteId = static_cast<StringCode>(sprite);
    p->movementKey = movement;
    p->animationKey = kStraightLook;
    return p;
}

// A straight bullet moving `speed` columns a turn toward the player (away
// when negative), freed at once off rows -2..2.
void fireStraight(const Entity* shooter, int x, int row, int32_t sprite, int speed) {
    // A bullet created on row 3 gets flags 0 and keeps untouched movement words; only bullets on
    // rows -2..2 get the speed in word 0 and 1 in word 1.
    Entity* p = newBullet(shooter, x, row, kStraightBulletGroup, sprite, kStraightMovement);
    if (!onFixedRows(row)) {
        p->flags = 0;
        return;
    }
    p->moveWork[0] = speed;
    p->moveWork[1] = 1;
}

// Written by fireXy into moveWork 0, 1, 3 and 4, with word 2 always set to 1.
struct XyStep {
    int32_t dx, dy, delay, lifetime;
};

Entity* fireXy(const Entity* shooter, int x, int y, StringCode group, int32_t sprite, StringCode movement,
               const XyStep& s) {
    Entity* p = newBullet(shooter, x, y, group, sprite, movement);
    p->moveWork[0] = s.dx;
    p->moveWork[1] = s.dy;
    p->moveWork[2] = 1;
    p->moveWork[3] = s.delay;
    p->moveWork[4] = s.lifetime;
    return p;
}

// Shots start on the ball's own cell, use the shared lifetime, and are drawn at 1.25 scale through
// the scale slot.
void fireBallShot(const Entity* ball, int32_t sprite, int dx, int dy, int32_t delay) {
    Entity* p = fireXy(ball, ball->x, ball->y, kBallShotGroup, sprite, kVanishingXyMovement,
                       XyStep{dx, dy, delay, kShotLifetime});
    p->animWorkReal[kShotScaleSlot] = kBallShotScale;
}

// --- the prologue --------------------------------------------------------------------

enum class Drop { kPower, kUniqueFairy, kNone };

// Drops on the turn the HP ran out; false while dying (nothing more happens).
bool turnGoesOn(Entity* e, Drop drop) {
    // The drop happens before the dying check, so a kill still drops pickups on the turn it
    // happens. The unique-fairy drop gives three power and three heart pickups.
    if (e->flags & kEntityKilled) {
        if (drop == Drop::kPower) {
            dropPickup(e, 0, kSmallPickupPower);
        } else if (drop == Drop::kUniqueFairy) {
            for (int i = 0; i < 3; ++i) dropPickup(e, 0, kSmallPickupPower);
            for (int i = 0; i < 3; ++i) dropPickup(e, 0, kSmallPickupHeart);
        }
    }
    return !e->isDying();
}

// On the first turn sets the mark and clears the counters; true then.
bool initialiseOnce(Entity* e, int markSlot, std::initializer_list<int> counterSlots) {
    // A non-zero mark means the entity is already set up. This relies on a new entity's mark word
    // starting at 0.
    if (e->moveWork[markSlot] != 0) return false;
    e->moveWork[markSlot] = 1;
    for (int slot : counterSlots) e->moveWork[slot] = 0;
    return true;
}

// Uses two consecutive words, so callers must leave columnSlot + 1 free. For example, the fairy's
// spawn column is word 2, so its row goes to word 3, just below kFairyLeaveVolleys at 4.
void rememberSpawnCell(Entity* e, int columnSlot) {
    e->moveWork[columnSlot] = e->x;
    e->moveWork[columnSlot + 1] = e->y;
}

Entity& activePlayer() { return GameControl::GetInstance().activeWorld().player; }

// --- the small fairies -------------------------------------------------------------

enum FairyWord : int { kFairyMark = 0, kFairyTurn = 1, kFairySpawnX = 2, kFairyLeaveVolleys = 4 };

// The single volley comes on turn 9 on Easy and turn 5 otherwise. From turn 12 onward the fairy
// moves one column a turn and may fire leaving volleys.
constexpr int kFairyVolleyTurnEasy = 9;
constexpr int kFairyVolleyTurn = 5;
constexpr int kFairyLeaveTurn = 12;
constexpr int kFairyLastWideLeaveTurn = 16;
constexpr int kVariant2NormalLeaveVolleys = 2;
constexpr int kVariant2HardLeaveVolleys = 3;

// The rows of the volley, as offsets from the fairy's row.
void fairyVolley(Entity* e, int variant) {
    // With low = high = 0 the loop fires one bullet on the fairy's own row. This is variant 0, and
    // variant 1 below Hard. Variant 1 on Hard and above fires three rows. Variant 2 fires the rows
    // above and below on Easy, three rows on Normal and five on Hard and above. Rows outside -2..2
    // are dropped by fireStraight.
    int low = 0, high = 0;
    if (variant == 1 && e->difficulty >= kDifficultyHard) {
        low = -1;
        high = 1;
    } else if (variant == 2) {
        switch (e->difficulty) {
            case kDifficultyEasy:
                fireStraight(e, e->x, e->y - 1, kSpriteS0, 1);
                fireStraight(e, e->x, e->y + 1, kSpriteS0, 1);
                return;
            case kDifficultyNormal: low = -1; high = 1; break;
            default: low = -2; high = 2; break;
        }
    }
    for (int dy = low; dy <= high; ++dy) fireStraight(e, e->x, e->y + dy, kSpriteS0, 1);
}

// A volley while leaving; counted against variant 2's limits.
void leavingVolley(Entity* e, std::initializer_list<int> rowOffsets) {
    // The counter grows once per volley, however many rows the volley has.
    for (int dy : rowOffsets) fireStraight(e, e->x, e->y + dy, kSpriteS6, 1);
    ++e->moveWork[kFairyLeaveVolleys];
}

// Here c is the fairy's turn, 12 or more. Variants 0 and 1 have no limit: on Hard they fire on
// turns 12, 16, 20 and so on, and on Lunatic and above on every even turn. Variant 2 stops at a
// volley count instead: on Normal it fires on turns 12 and 16, on Hard on turns 12, 14 and 16. On
// higher difficulties it fires until turn 16, alternating a centre shot and a two-row shot.
void fairyLeavingVolleys(Entity* e, int variant, int c) {
    const int d = e->difficulty;
    if (d == kDifficultyEasy) return;
    int& volleys = e->moveWork[kFairyLeaveVolleys];
    if (variant != 2) {
        if ((d == kDifficultyHard && c % 4 == 0) || (d >= kDifficultyLunatic && c % 2 == 0)) leavingVolley(e, {0});
        return;
    }
    if (d == kDifficultyNormal) {
        if (c % 4 == 0 && volleys < kVariant2NormalLeaveVolleys) leavingVolley(e, {0});
    } else if (d == kDifficultyHard) {
        if (c % 2 == 0 && volleys < kVariant2HardLeaveVolleys) leavingVolley(e, {0});
    } else if (c <= kFairyLastWideLeaveTurn) {
        if (c % 2 == 0) leavingVolley(e, {-1, 1});
        else leavingVolley(e, {0});
    }
}

// Always returns 0. The spawn cell is recorded only on the first turn, and the turn counter
// increments before the comparisons, so the first turn is counted as 1.
int32_t fairy(Entity* e, int variant) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    if (initialiseOnce(e, kFairyMark, {kFairyTurn, kFairyLeaveVolleys})) rememberSpawnCell(e, kFairySpawnX);
    const int c = ++e->moveWork[kFairyTurn];
    const int volleyTurn = e->difficulty == kDifficultyEasy ? kFairyVolleyTurnEasy : kFairyVolleyTurn;
    if (c == volleyTurn) fairyVolley(e, variant);
    if (c >= kFairyLeaveTurn) {
        ++e->x;
        fairyLeavingVolleys(e, variant, c);
    }
    return 0;
}

// --- the walking pair-shooter ------------------------------------------------------

enum WalkerWord : int { kWalkerMark = 1, kWalkerTurn = 2, kWalkerSpawnX = 3 };

// Fires on the rows above and below the shooter but not on its own row.
void firePair(const Entity* e, int32_t sprite, int speed) {
    fireStraight(e, e->x, e->y - 1, sprite, speed);
    fireStraight(e, e->x, e->y + 1, sprite, speed);
}

// --- rabbits -------------------------------------------------------------------------

enum RabbitWord : int { kRabbitMark = 1, kRabbitHops = 2, kRabbitWaited = 3, kRabbitSpawnX = 4 };

constexpr int kRabbitHopRows = 2;

// Settings for a rabbit burst. delay and lifetime go straight into each bullet's XyStep.
struct BurstParameters {
    bool moving;  // the steps are kept; otherwise every burst bullet stands still
    int32_t delay, lifetime;
};

// Easy and Normal bursts stand still with delay 0 and lifetime 1, and Hard adds a delay of 1.
// Lunatic bullets move with lifetime 2, and anything above Lunatic with lifetime 3.
BurstParameters burstParameters(int difficulty) {
    switch (difficulty) {
        case kDifficultyEasy:
        case kDifficultyNormal: return {false, 0, 1};
        case kDifficultyHard: return {false, 1, 1};
        case kDifficultyLunatic: return {true, 1, 2};
        default: return {true, 1, 3};
    }
}

// Each arm spawns on the neighbouring cell in its direction and, when moving, keeps travelling
// that way. Easy fires only the vertical pair; Normal and above add the horizontal pair, four
// bullets in all.
void rabbitBurst(const Entity* r) {
    const BurstParameters b = burstParameters(r->difficulty);
    struct Arm {
        int dx, dy;
    };
    const Arm vertical[] = {{0, 1}, {0, -1}};
    const Arm horizontal[] = {{1, 0}, {-1, 0}};
    auto fireArm = [&](const Arm& a) {
        const XyStep step{b.moving ? a.dx : 0, b.moving ? a.dy : 0, b.delay, b.lifetime};
        fireXy(r, r->x + a.dx, r->y + a.dy, kXyBulletGroup, kBurstSprite, kXyMovement, step);
    };
    for (const Arm& a : vertical) fireArm(a);
    if (r->difficulty >= kDifficultyNormal) {
        for (const Arm& a : horizontal) fireArm(a);
    }
}

// The zig-zag: -2, -2, +2, +2, ... from the spawn row for phase 0, mirrored for phase 1.
int hopRowStep(int hops, int phase) {
    // Worked: hops 1 and 2 give k 1 and 2, so -2 each. Hops 3 and 4 give k 3 and 0, so +2 each.
    // Hop 5 repeats hop 1. The phase word is read here but not written.
    const int k = hops % 4;
    const int firstHalf = (k == 1 || k == 2) ? -kRabbitHopRows : kRabbitHopRows;
    return phase == kRabbitPhaseDownFirst ? -firstHalf : firstHalf;
}

// With waitTurns 1 the waited counter goes 1 (return), then 2 (hop and reset), so the rabbit hops
// every second turn; with 0 it hops every turn. Each hop moves one column to lower x and two rows,
// then bursts from the new cell. Returns 1 only on hop turns.
int32_t rabbit(Entity* e, int waitTurns) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    if (initialiseOnce(e, kRabbitMark, {kRabbitHops, kRabbitWaited})) rememberSpawnCell(e, kRabbitSpawnX);
    if (++e->moveWork[kRabbitWaited] <= waitTurns) return 0;
    e->moveWork[kRabbitWaited] = 0;
    const int hops = ++e->moveWork[kRabbitHops];
    --e->x;
    e->y += hopRowStep(hops, e->moveWork[kRabbitPhaseWord]);
    rabbitBurst(e);
    return 1;
}

// --- yin-yang balls ---------------------------------------------------------------------

enum FlyingBallWord : int { kFlyingMark = 2, kFlyingArrival = 3 };
// Both ball kinds use words 2 and 3, but each kind runs only its own mp_ function, so the meanings
// never mix on one entity.
enum HomingBallWord : int { kHomingMark = 2, kHomingTurn = 3 };

constexpr int kBallFlightStep = 3;
constexpr int kBallLeaveCount = 11;
constexpr int kHomingLeaveTurn = 14;
// The homing ball's turns map onto the flying ball's arrival counts.
constexpr int kHomingShotOffset = 4;

void fourWay(const Entity* ball, int32_t delay) {
    fireBallShot(ball, kBallShotSprite, 1, 0, delay);
    fireBallShot(ball, kBallShotSprite, -1, 0, delay);
    fireBallShot(ball, kBallShotSprite, 0, 1, delay);
    fireBallShot(ball, kBallShotSprite, 0, -1, delay);
}

void horizontalPair(const Entity* ball) {
    fireBallShot(ball, kBallShotSprite, 1, 0, 0);
    fireBallShot(ball, kBallShotSprite, -1, 0, 0);
}

void verticalPair(const Entity* ball) {
    fireBallShot(ball, kBallShotSprite, 0, 1, 0);
    fireBallShot(ball, kBallShotSprite, 0, -1, 0);
}

// Both balls fire on the counts 5 and 6 of their own clock.
void ballShots(const Entity* ball, int count) {
    switch (ball->difficulty) {
        case kDifficultyEasy:
            if (count == 6) horizontalPair(ball);
            break;
        case kDifficultyNormal:
            if (count == 5) verticalPair(ball);
            if (count == 6) horizontalPair(ball);
            break;
        case kDifficultyHard:
            if (count == 5 || count == 6) fourWay(ball, 0);
            break;
        default:
            if (count == 5) {
                fourWay(ball, 0);
                fourWay(ball, 1);
            }
            break;
    }
}

int stepToward(int from, int to) { return from < to ? from + 1 : from > to ? from - 1 : from; }

// Moves three columns a turn until within two of the target column, then snaps onto it. For
// example, x goes 10 → 7 → 4, then 4 is within two of target 3, so it snaps to 3. Arrival depends
// on the column only; the row moves one step a turn toward the target row.
void flyToTarget(Entity* e) {
    const int tx = e->moveWork[kBallTargetColumnWord];
    if (e->x > tx + 2) {
        e->x -= kBallFlightStep;
    } else if (e->x < tx - 2) {
        e->x += kBallFlightStep;
    } else {
        e->x = tx;
        e->moveWork[kFlyingArrival] = 1;
    }
    e->y = stepToward(e->y, e->moveWork[kBallTargetRowWord]);
}

// Where the homing ball stands on its turn n, relative to the player.
struct HomingPlace {
    int columnsAhead;
    int sideRows;  // times the side's sign
};
constexpr HomingPlace kHomingPlaces[] = {{15, -1}, {12, 0}, {9, 1}, {6, 0}, {3, -1}, {0, 0}};

// Turns outside 1..6 leave the position unchanged. For example, on turn 1 with side 0 the ball
// stands 15 columns ahead of the player, one row above. On turn 6 it lands on the player's cell. A
// side value other than 0 or 1 leaves the row unchanged on turns with a side offset.
void homeIn(Entity* e, int n) {
    if (n < 1 || n > static_cast<int>(std::size(kHomingPlaces))) return;
    const HomingPlace& place = kHomingPlaces[n - 1];
    const Entity& player = activePlayer();
    const int side = e->moveWork[kHomingBallSideWord];
    e->x = player.x + place.columnsAhead;
    if (place.sideRows == 0) {
        e->y = player.y;
    } else if (side == 0 || side == 1) {
        e->y = player.y + place.sideRows * (side == 0 ? 1 : -1);
    }
}

// --- the unique fairies --------------------------------------------------------------

struct UniqueParameters {
    // Bob period and shot period in turns, the energy cost of one shot-or-rebuild, and the energy
    // ceiling.
    int bobPeriod, shotPeriod, guardCost, energyCap;
};

UniqueParameters uniqueParameters(int difficulty) {
    switch (difficulty) {
        case kDifficultyEasy:
        case kDifficultyNormal: return {8, 4, 4, 99};
        case kDifficultyHard: return {8, 2, 3, 20};
        case kDifficultyLunatic: return {4, 2, 3, 10};
        default: return {4, 2, 2, 99};
    }
}

// Turn 65 is the last on which the fairy can act, and it is also the first leaving turn.
constexpr int kUniqueLastActionTurn = 65;
constexpr int kUniqueLeaveTurn = 64;
constexpr int kUniqueLeaveStep = 2;
constexpr int kUniqueBobStart = 2;

// Guard HP by difficulty: EASY to NIGHTMARE.
constexpr int32_t kGuardHp[] = {8, 8, 9, 11, 13};
// Guards are live and flagged with the last-group bit.
constexpr uint64_t kGuardFlags = kEntityLive | kEntityLastGroup;
constexpr int kGuardLeaveStep = 3;
// The ring around the fairy by step: left, then clockwise.
constexpr RingOffset kRing[kGuardRingSlots] = {
    {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1},
};
constexpr int kOrphaned = 2;

// On Easy only every second ring slot is used, both when guards are created and when missing ones
// are searched for.
int guardSlotStride(int difficulty) { return difficulty == kDifficultyEasy ? 2 : 1; }

// Re-creates the first missing guard of the ring; false when none is missing.
bool replaceFirstMissingGuard(const Entity* fairy) {
    bool present[kGuardRingSlots] = {};
    for (const Entity& other : GameControl::GetInstance().activeWorld().enemies) {
        if (!other.isLive() || other.movementKey != kSc2UniqueGuardKey || other.hp <= 0) continue;
        const int slot = other.moveWork[kGuardSlot];
        if (slot >= 0 && slot < kGuardRingSlots) present[slot] = true;
    }
    for (int slot = 0; slot < kGuardRingSlots; slot += guardSlotStride(fairy->difficulty)) {
        if (!present[slot]) return createSc2UniqueGuard(fairy, slot) != nullptr;
    }
    return false;
}

// Normal fires one bullet on its own row when n % 4 == 1, otherwise on the rows above and below.
// Hard fires on its own row and both neighbours.
void uniqueFairyFires(const Entity* e, int n) {
    switch (e->difficulty) {
        case kDifficultyNormal:
            if (n % 4 == 1) {
                fireStraight(e, e->x, e->y, kSpriteS16, 1);
            } else {
                fireStraight(e, e->x, e->y - 1, kSpriteS16, 1);
                fireStraight(e, e->x, e->y + 1, kSpriteS16, 1);
            }
            break;
        case kDifficultyHard:
            for (int dy = -1; dy <= 1; ++dy) fireStraight(e, e->x, e->y + dy, kSpriteS16, 1);
            break;
        default: break;  // EASY, LUNATIC and NIGHTMARE leave it to the guards
    }
}

// Moves only on the first two turns of each period and never on turns 1 or 2. Over eight moves the
// offsets are +1, +1, -1, -1, -1, -1, +1, +1, so the fairy returns to its starting row.
void uniqueFairyBob(Entity* e, int n, int period) {
    const int phase = n % period;
    if ((phase != 0 && phase != 1) || n <= kUniqueBobStart) return;
    const int step = e->moveWork[kUniqueBobStep] % 8;
    e->y += (step >= 2 && step <= 5) ? -1 : 1;
    ++e->moveWork[kUniqueBobStep];
}

// moveWork words of the second unique fairy.
enum SweeperWord : int { kSweeperMark = 0, kSweeperTurn = 1, kSweeperSpare = 2 };

// The second unique fairy's absolute row by n % 8: a smooth sweep.
constexpr int kSweepRows[8] = {1, 0, -1, -2, -1, 0, 1, 2};
// The sweep lasts turns 1 to 16; from turn 17 the fairy only moves off. Its shots wait kSweepDelay
// before moving.
constexpr int kSweepLastTurn = 16;
constexpr int32_t kSweepDelay = 4;

// One fan bullet: its column step, its sprite and the lowest difficulty that fires it.
struct SweepShot {
    int32_t dx, sprite;
    int fromDifficulty;
};
// Easy and Normal fire one bullet stepping -1, Hard adds a -2 bullet, and Lunatic and above add a
// -3 bullet.
constexpr SweepShot kSweepShots[] = {
    {-1, kSpriteS0, kDifficultyEasy},
    {-2, kSpriteS16, kDifficultyHard},
    {-3, kSpriteS20, kDifficultyLunatic},
};

}  // namespace

// The variant number chooses the volley pattern and the leaving-volley rules.
int32_t mp_zakofairy_sc2st1_00(Entity* enemy) { return fairy(enemy, 0); }
int32_t mp_zakofairy_sc2st1_01(Entity* enemy) { return fairy(enemy, 1); }
int32_t mp_zakofairy_sc2st1_02(Entity* enemy) { return fairy(enemy, 2); }

// Walks a column toward the player every second turn, firing a bullet on
// the rows above and below.
int32_t mp_zakofairy_sc2st1_03(Entity* e) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    if (initialiseOnce(e, kWalkerMark, {kWalkerTurn})) rememberSpawnCell(e, kWalkerSpawnX);
    // Moves on odd turns 1, 3, 5 and so on, before firing, so shots leave from the new column.
    // Easy fires a pair on turns 1, 7, 13 and Normal on turns 1, 5, 9. Hard fires two pairs with
    // speeds 1 and 2 on every odd turn. Higher difficulties add a speed-3 pair and, on turns 2, 6,
    // 10, one bullet with speed -1.
    const int c = ++e->moveWork[kWalkerTurn];
    const bool odd = c % 2 == 1;
    if (odd) --e->x;
    switch (e->difficulty) {
        case kDifficultyEasy:
            if (c % 6 == 1) firePair(e, kSpriteS4, 1);
            break;
        case kDifficultyNormal:
            if (c % 4 == 1) firePair(e, kSpriteS4, 1);
            break;
        case kDifficultyHard:
            if (odd) {
                firePair(e, kSpriteS4, 1);
                firePair(e, kSpriteS2, 2);
            }
            break;
        default:
            if (odd) {
                firePair(e, kSpriteS4, 1);
                firePair(e, kSpriteS2, 2);
                firePair(e, kSpriteS22, 3);
            }
            if (c % 4 == 2) fireStraight(e, e->x, e->y, kSpriteS16, -1);
            break;
    }
    return 0;
}

int32_t mp_rabbit_sc2st1_01(Entity* enemy) { return rabbit(enemy, 1); }
int32_t mp_rabbit_sc2st1_02(Entity* enemy) { return rabbit(enemy, 0); }

// Flies three columns a turn to its target cell, fires there, and leaves.
int32_t mp_ball_sc2st1_01(Entity* e) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    // No spawn cell is stored. The arrival count stays 0 until flyToTarget snaps the ball to its
    // column. It then counts up each turn, the ball fires at counts 5 and 6, and it leaves from
    // count 12.
    initialiseOnce(e, kFlyingMark, {kFlyingArrival});
    int& arrival = e->moveWork[kFlyingArrival];
    if (arrival == 0) {
        flyToTarget(e);
    } else {
        ++arrival;
    }
    ballShots(e, arrival);
    if (arrival > kBallLeaveCount) ++e->x;
    return 0;
}

// Closes in on the player in six turns, landing on its cell, fires, and leaves.
int32_t mp_ball_sc2st1_02(Entity* e) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    initialiseOnce(e, kHomingMark, {kHomingTurn});
    // Homes in on turns 1..6, then stays put. The offset turns turn 9 and 10 into counts 5 and 6
    // for the shots, and the ball moves off from turn 15.
    const int n = ++e->moveWork[kHomingTurn];
    homeIn(e, n);
    ballShots(e, n - kHomingShotOffset);
    if (n > kHomingLeaveTurn) ++e->x;
    return 0;
}

// Bobs in place behind its ring of guard balls, rebuilding lost guards while
// its energy lasts, and leaves after 64 turns.
int32_t mp_zakofairy_sc2st1_unique1(Entity* e) {
    if (!turnGoesOn(e, Drop::kUniqueFairy)) return 0;
    const UniqueParameters p = uniqueParameters(e->difficulty);
    // Guards are requested for every slot, and createSc2UniqueGuard refuses the odd ones on Easy.
    // Energy starts full.
    if (initialiseOnce(e, kUniqueMark, {kUniqueTurn, kUniqueBobStep})) {
        for (int slot = 0; slot < kGuardRingSlots; ++slot) createSc2UniqueGuard(e, slot);
        e->moveWork[kUniqueEnergy] = p.energyCap;
    }
    const int n = ++e->moveWork[kUniqueTurn];
    int& energy = e->moveWork[kUniqueEnergy];
    // Worked for Lunatic (cap 10, cost 3, period 2): turn 1 gives 10, minus 3 leaves 7. Turn 2
    // gives 8, turn 3 gives 9 and pays down to 6, so energy falls by one every two turns until it
    // drops below 3. On Normal it gains 4 per period and pays 4, so it stays full. Energy is paid
    // even on difficulties where uniqueFairyFires fires nothing.
    energy = std::min(energy + 1, p.energyCap);
    if (n <= kUniqueLastActionTurn && n % p.shotPeriod == 1 && energy >= p.guardCost) {
        energy -= p.guardCost;
        if (!replaceFirstMissingGuard(e)) uniqueFairyFires(e, n);
    }
    uniqueFairyBob(e, n, p.bobPeriod);
    if (n > kUniqueLeaveTurn) e->x += kUniqueLeaveStep;
    return 0;
}

// Turns around its fairy one step a turn; once the fairy is gone it flies off.
int32_t mp_ball_sc2st1_unique1_guarder(Entity* e) {
    // A guard killed while its fairy is still alive drops nothing; a power drop comes only after
    // the orphan counter has started.
    if (!turnGoesOn(e, e->moveWork[kGuardOrphan] > 0 ? Drop::kPower : Drop::kNone)) return 0;
    initialiseOnce(e, kGuardMark, {});
    const Entity* fairy = getEnemyPtr(static_cast<EntityHandle>(e->moveWork[kGuardFairy]));
    int& orphan = e->moveWork[kGuardOrphan];
    // A missing fairy adds 2 and orphans the guard at once. A dying fairy adds 1 a turn, so the
    // guard leaves after two such turns. Until then the fairy pointer is non-null, so the reads
    // below are reached only with a fairy present.
    if (fairy == nullptr) orphan += 2;
    else if (fairy->isDying()) orphan += 1;
    if (orphan >= kOrphaned) {
        e->x += kGuardLeaveStep;
        return 0;
    }
    // Each guard is offset by its slot and advances one ring step a turn. For example, slot 0 on
    // turn 0 gives k = 1, ring entry {-1, -1}.
    const int k = e->moveWork[kGuardTurn] + e->moveWork[kGuardSlot] + 1;
    ++e->moveWork[kGuardTurn];
    const RingOffset at = sc2GuardRingOffset(k % kGuardRingSlots);
    e->x = fairy->x + at.dx;
    e->y = fairy->y + at.dy;
    // Guards fire every 8th turn on Normal and below, every 6th on Hard and Lunatic, and every 4th
    // above that. Each shot steps one column toward lower x.
    const int period = e->difficulty <= kDifficultyNormal ? 8 : e->difficulty <= kDifficultyLunatic ? 6 : 4;
    if (++e->moveWork[kGuardShots] % period == 0) {
        Entity* p = fireXy(e, e->x, e->y, kBallShotGroup, kGuardShotSprite, kVanishingXyMovement,
                           XyStep{-1, 0, 0, kShotLifetime});
        p->animWorkReal[kShotScaleSlot] = kBallShotScale;
    }
    return 0;
}

// Sweeps over the rows for 16 turns with a fan of straight shots, then leaves.
int32_t mp_zakofairy_sc2st1_unique2(Entity* e) {
    if (!turnGoesOn(e, Drop::kUniqueFairy)) return 0;
    initialiseOnce(e, kSweeperMark, {kSweeperTurn, kSweeperSpare});
    const int n = ++e->moveWork[kSweeperTurn];
    if (n > kSweepLastTurn) {
        e->x += kUniqueLeaveStep;
        return 0;
    }
    // Sets the row absolutely, not relative to the spawn row. For example, n = 3 gives row -2 and
    // n = 8 gives row 1.
    e->y = kSweepRows[n % 8];
    // On Easy the fairy still moves on even turns but fires only on odd ones.
    if (e->difficulty == kDifficultyEasy && n % 2 == 0) return 0;
    for (const SweepShot& s : kSweepShots) {
        if (e->difficulty < s.fromDifficulty) continue;
        fireXy(e, e->x, e->y, kStraightBulletGroup, s.sprite, kVanishingXyMovement,
               XyStep{s.dx, 0, kSweepDelay, kShotLifetime});
    }
    return 0;
}

// Draws the fairy with the unique aura group.
int32_t ap_fairy_uniques(Entity* enemy, DrawField* field) { return drawAuraFairy(enemy, field, kUniqueAuraGroup); }

Entity* createSc2UniqueGuard(const Entity* fairy, int slot) {
    // Returns nullptr for a slot outside the ring or, on Easy, an odd slot. The guard starts on
    // the fairy's own cell, and its first guarder turn moves it onto the ring.
    if (slot < 0 || slot >= kGuardRingSlots || slot % guardSlotStride(fairy->difficulty) != 0) return nullptr;
    Entity* g = createEnemy();
    g->flags = kGuardFlags;
    g->x = g->prevX = fairy->x;
    g->y = g->prevY = fairy->y;
    g->difficulty = fairy->difficulty;
    // Difficulty is clamped before indexing the five-entry HP table.
    g->hp = g->prevHp = g->maxHp = kGuardHp[std::clamp<int>(fairy->difficulty, kDifficultyEasy, kDifficultyNightmare)];
    g->moveWork[kGuardSlot] = slot;
    // Copying the fairy's turn count makes a replacement start its rotation from the fairy's
    // current turn instead of from 0.
    g->moveWork[kGuardTurn] = fairy->moveWork[kUniqueTurn];
    g->moveWork[kGuardShots] = 0;
    g->moveWork[kGuardFairy] = static_cast<int32_t>(fairy->handle);
    g->attackLevel = g->defence = 0;
    g->kind = kYinYangBallLookC;
    g->movementKey = kSc2UniqueGuardKey;
    g->animationKey = kBallLook;
    return g;
}

RingOffset sc2GuardRingOffset(int step) {
    // The double modulo maps negative steps into range: step -1 picks the last ring slot instead
    // of indexing before the array.
    return kRing[((step % kGuardRingSlots) + kGuardRingSlots) % kGuardRingSlots];
}
