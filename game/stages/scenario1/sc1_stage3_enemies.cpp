/*
 * Scenario 1 stage 3 enemies. The mp_ turn functions move an enemy by whole cells once a turn and
 * create projectiles. The ap_ draw functions place sprites between an entity's previous and
 * current cell over the frames since the turn. Turn state lives in each entity's moveWork words
 * (counters, first-turn marks, phases, slots, beats), and draw state lives in animWork and
 * animWorkReal. Each turn function first calls turnGoesOn, which makes the kill-turn drop and
 * stops the turn while dying. The dancing rabbits read rows and steps from a 64-beat table through
 * danceStep.
 */
#include "game/stages/scenario1/sc1_stage3_enemies.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"
#include "engine/media/draw_field.h"
#include "game/hud/stage_hud.h"
#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/look_helpers.h"
#include "game/world/looks/particle_looks.h"

namespace {

constexpr StringCode kStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kVanishingXyMovement = StrCode("mp_xy_movement_auto_disappear");
constexpr StringCode kBulletLook = StrCode("ap_generic_bullet_straight");
constexpr StringCode kStarLook = StrCode("ap_starBullet_spawn");
constexpr StringCode kGhostBulletLook = StrCode("ap_ghastly_bullet");
// carrierDropKind and mp_itemCarrier04 compare a carrier's movementKey with these two; any other
// key drops as carrier 04 and stays 40 turns.
constexpr StringCode kCarrier05Key = StrCode("mp_itemCarrier05");
constexpr StringCode kCarrier06Key = StrCode("mp_itemCarrier06");

constexpr int32_t kBulletDamage = 1;
constexpr int32_t kForever = 999;  // an xy bullet's lifetime when none is given
// fireFairyShot keeps a shot only while the fairy is on rows -2 to 2; on any other row the new
// projectile's flags are cleared.
constexpr int kFixedRowMin = -2;
constexpr int kFixedRowMax = 2;
// Columns added on each leaving turn by magic rabbits (even turns only) and the two shooting
// fairies.
constexpr int kLeaveStep = 2;

// Sprites of the bullet groups used here.
enum BulletSprite : int {
    kStarSprite = 2,
    kFairyShotBase = 12,  // plus twice the speed: 14 slow, 16 fast
    kDoubleShotSprite = 8,
    kGhostShotSprite = 12,
    kCrossBurstSprite = 4,
    kDiagonalBurstSprite = 10,
    kRingBurstSprite = 16,
};

// The formation's wall of shots: sprite by column offset from the fairy,
// and the lowest difficulty that fires it.
struct WallShot {
    int offset;
    int sprite;
    int fromDifficulty;
};
// fireWall skips entries above the fairy's difficulty, so NORMAL fires offsets 0, -1 and -2 and
// LUNATIC all five.
constexpr WallShot kWallShots[] = {
    {0, 4, kDifficultyEasy},   {-1, 2, kDifficultyEasy},     {-2, 0, kDifficultyNormal},
    {-3, 22, kDifficultyHard}, {-4, 20, kDifficultyLunatic},
};

// Magic rabbits: star calls on the even turns up to 14, leaving from 25.
constexpr int kStarLastTurn = 14;
// From turn 25 a magic rabbit waits in place on odd turns and moves two columns on even ones.
constexpr int kMagicLeaveFrom = 25;
constexpr int kStarDelay = 4;

// Fairies.
constexpr int kFairy01LeaveFrom = 21;
constexpr int kFairy02LeaveFrom = 17;
constexpr int kSlowShot = 1;
constexpr int kFastShot = 2;

// Formation counts.
constexpr int kFormationLastSlot = 5;
constexpr int kFormationLateSlotCount = 8;  // the spawn turn that stands for slot 5
// On this count closeFormation jumps the fairy three columns and fires its wall.
constexpr int kFormationFire = 15;
constexpr int kFormationDrift = 16;  // from the count after it, a column away a turn
constexpr int kFormationWallJump = 3;

// Ghost.
constexpr int kGhostCrossColumn = 2;  // past it the ghost turns to cross

// Carriers.
constexpr int kCarrierStays = 40;
constexpr int kCarrier06Stays = 60;
// A dodge also needs the player's row; with the 4-turn period above NORMAL, only every second
// lunge cycle reaches a count divisible by 8.
constexpr int kCarrierDodgeEvery = 8;

// Dancing rabbits.
constexpr int kChoreographyBeats = 64;
// Past beat 64 a rabbit keeps stepping one column a turn on row 2 or -2.
constexpr DanceMove kAfterTheDance = {2, 1};
constexpr DanceMove kBeforeTheDance = {0, 0};

// The choreography, beats 1 to 64 (row, columns toward the player).
constexpr DanceMove kChoreography[kChoreographyBeats] = {
    // beats 1-16
    {1, 0}, {2, 1}, {1, 1}, {0, -1}, {1, 2}, {0, 1}, {1, 1}, {2, -1},
    {1, 2}, {2, 1}, {1, 1}, {0, -1}, {1, 2}, {2, 0}, {1, 0}, {0, 0},
    // beats 17-32: the same again
    {1, 0}, {2, 1}, {1, 1}, {0, -1}, {1, 2}, {0, 1}, {1, 1}, {2, -1},
    {1, 2}, {2, 1}, {1, 1}, {0, -1}, {1, 2}, {2, 0}, {1, 0}, {0, 0},
    // beats 33-48
    {1, 0}, {2, 1}, {1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {2, 1},
    {1, 1}, {2, 1}, {2, -1}, {1, 1}, {0, 1}, {-1, 1}, {-2, 1}, {1, 0},
    // beats 49-64
    {1, 1}, {2, 1}, {1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {2, 1},
    {1, 1}, {2, 1}, {2, -1}, {1, 1}, {0, 1}, {1, 1}, {2, 1}, {0, 0},
};

// A burst bullet's offset (and, from HARD, its step).
struct Offset {
    int dx, dy;
};
// kRing is kCross followed by kDiagonals; the pairs are the halves that EASY fires.
constexpr Offset kCross[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
constexpr Offset kVerticalPair[] = {{0, 1}, {0, -1}};
constexpr Offset kHorizontalPair[] = {{-1, 0}, {1, 0}};
constexpr Offset kDiagonals[] = {{-1, 1}, {1, -1}, {1, 1}, {-1, -1}};
constexpr Offset kRisingPair[] = {{-1, 1}, {1, -1}};
constexpr Offset kFallingPair[] = {{1, 1}, {-1, -1}};
constexpr Offset kRing[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, -1}, {1, 1}, {-1, -1}};

// burstOf takes the count from the array type, so offsets and count cannot disagree.
struct Burst {
    const Offset* offsets;
    int count;
};
template <size_t N>
constexpr Burst burstOf(const Offset (&offsets)[N]) {
    return Burst{offsets, static_cast<int>(N)};
}

// Drawing.
constexpr int kEnemyPriority = 11;
constexpr int kBulletPriority = 14;
constexpr int kGhostBulletBlendParam = 190;
constexpr int kHpBarClearance = 36;  // the sprite size the HP bar keeps clear of
constexpr double kGhostEaseFrames = 10.0;
constexpr double kGhostFloat = 5.0;
constexpr double kGhostCaughtPeriod = 15.0;
constexpr double kGhostIdlePeriod = 30.0;
constexpr int kGhostFacingSprites = 4;  // sprites + 4 face right
constexpr double kBulletEaseFrames = 7.0;
constexpr double kStarUnwindFrames = 40.0;
constexpr double kStarUnwindDegrees = 720.0;
constexpr double kStarScale = 1.5;
constexpr double kStarSpinMin = 5.0;   // degrees a frame
constexpr double kStarSpinMax = 13.3;
constexpr double kStarStarted = 2.0;   // animWorkReal[3] once the star has its spin
constexpr double kWobbleFrames = 22.5;
// Each frame a trail point moves 15% of the way to the point ahead of it, the head for the first.
constexpr double kTrailPull = 0.15;
// The points are stored as x, y pairs in animWorkReal[0] to [9].
constexpr int kTrailPoints = 5;

// Sprites of the magic rabbit and ghost sheets.
constexpr RabbitSprites kMagicRabbitSprites = {0, 5, 1};
enum GhostSprite : int {
    kGhostUp = 0,
    kGhostDown = 1,
    kGhostStartled = 2,
};

const Entity& player() { return GameControl::GetInstance().activeWorld().player; }

// Sign of the step between rows: from -2 toward 1 gives 1; equal rows give 0.
int towardRow(int from, int to) { return from < to ? 1 : (from > to ? -1 : 0); }

// --- projectiles -------------------------------------------------------------

// Cell, slide-out start (the shooter's cell), damage 1 and the plain look.
Entity* makeProjectile(const Entity* shooter, int x, int y) {
    Entity* p = createProjectile();
    p->x = x;
    p->y = y;
    // The shooter's cell as previous cell lets the eased draw slide the projectile out of it;
    // callStar overwrites this so a star appears in place.
    p->prevX = shooter->x;
    p->prevY = shooter->y;
    p->attackLevel = kBulletDamage;
    p->animationKey = kBulletLook;
    return p;
}

// Written to moveWork[0] to [4] in this order.
struct XyMove {
    int32_t dx, dy, period, delay, lifetime;
};

void setXyMovement(Entity* p, StringCode key, const XyMove& m) {
    p->movementKey = key;
    p->moveWork[0] = m.dx;
    p->moveWork[1] = m.dy;
    p->moveWork[2] = m.period;
    p->moveWork[3] = m.delay;
    // A zero lifetime becomes kForever, so callers may leave it 0; ghostHitBox passes 1.
    p->moveWork[4] = m.lifetime == 0 ? kForever : m.lifetime;
}

void fireXy(const Entity* shooter, int x, int y, StringCode group, int sprite, const XyMove& m) {
    Entity* p = makeProjectile(shooter, x, y);
    p->kind = group;
    p->spriteId = static_cast<StringCode>(sprite);
    setXyMovement(p, kXyMovement, m);
}

// A fairy's shot of speed v on its own cell, freed at once off rows -2..2.
void fireFairyShot(const Entity* fairy, int speed) {
    Entity* p = makeProjectile(fairy, fairy->x, fairy->y);
    if (fairy->y < kFixedRowMin || fairy->y > kFixedRowMax) {
        p->flags = 0;
        return;
    }
    p->kind = kStraightBulletGroup;
    p->spriteId = static_cast<StringCode>(kFairyShotBase + 2 * speed);
    p->movementKey = kStraightMovement;
    p->moveWork[0] = speed;
    p->moveWork[1] = 1;
}

// A star called onto an absolute cell above the field: it appears there,
// waits, then falls toward the player's side.
void callStar(const Entity* rabbit, int x, int y) {
    Entity* p = makeProjectile(rabbit, x, y);
    p->prevX = x;
    p->prevY = y;
    p->kind = kStarBulletGroup;
    p->spriteId = kStarSprite;
    p->animationKey = kStarLook;
    // dx -1, dy 1, period 1, delay kStarDelay; the zero lifetime becomes kForever.
    setXyMovement(p, kVanishingXyMovement, XyMove{-1, 1, 1, kStarDelay, 0});
}

// --- the prologue ------------------------------------------------------------

// Drops on the turn the HP ran out; false while dying.
bool turnGoesOn(Entity* e, int32_t carrierKind = 0) {
    // The drop happens only on the turn kEntityKilled is set. Carriers pass their drop kind;
    // others get a plain pickup. While dying the result is false and callers return 0 at once.
    if (e->flags & kEntityKilled) {
        if (carrierKind != 0) dropCarrierItems(e, carrierKind, 0);
        else dropPickup(e, 0, 0);
    }
    return !e->isDying();
}

// The enemy's own turn counter in `counterSlot`, cleared on the first turn
// (marked in `markSlot`), raised every turn.
int countTurn(Entity* e, int markSlot, int counterSlot) {
    // A zero mark means a fresh enemy, so counts start at 1: a magic rabbit's first turn gets t =
    // 1.
    if (e->moveWork[markSlot] == 0) {
        e->moveWork[markSlot] = 1;
        e->moveWork[counterSlot] = 0;
    }
    return ++e->moveWork[counterSlot];
}

// --- magic rabbits -----------------------------------------------------------

void callStars(const Entity* r, int t) {
    // h moves the stars one column left every two turns: t = 2 gives h = -1, and t = 14 gives h =
    // -7. EASY calls one star at (8 + h, -3), and NORMAL and HARD add one at (7 + h, -4), both
    // only up to turn 14.
    const int h = -t / 2;
    switch (r->difficulty) {
        case kDifficultyEasy:
            if (t <= kStarLastTurn) callStar(r, 8 + h, -3);
            break;
        case kDifficultyNormal:
        case kDifficultyHard:
            if (t > kStarLastTurn) break;
            callStar(r, 7 + h, -4);
            callStar(r, 8 + h, -3);
            break;
        default:  // a plus of five, for as long as it lives
            callStar(r, h + 6, -4);
            callStar(r, h + 7, -4);
            callStar(r, h + 8, -4);
            callStar(r, h + 7, -3);
            callStar(r, h + 7, -5);
            break;
    }
}

// Only variant 01 calls stars, but both take the waiting pose on even turns up to 14. Example: at
// t = 26 a LUNATIC rabbit calls stars and moves two columns, and at t = 25 it waits.
int32_t magicRabbitTurn(Entity* e, bool callsStars) {
    if (!turnGoesOn(e)) return 0;
    const int t = countTurn(e, 1, 2);
    const bool even = t % 2 == 0;
    if (callsStars && even) callStars(e, t);
    if (t >= kMagicLeaveFrom) {
        if (!even) return kPoseWaiting;
        e->x += kLeaveStep;
        return kPoseNormal;
    }
    return even && t <= kStarLastTurn ? kPoseWaiting : kPoseNormal;
}

// --- formation fairy ---------------------------------------------------------

// The row's toggle within its half of the field: -2 <-> -1, 2 <-> 1.
int toggledRow(int y) {
    // -2 and 2 halve to -1 and 1; -1 and 1 double back; row 0 stays.
    if (y == -2 || y == 2) return y / 2;
    if (y == -1 || y == 1) return y * 2;
    return y;
}

// kFormationEarly toggles on counts 5 to 7 and other modes on 6 to 8; three toggles leave the
// fairy on the other row of its pair.
bool togglesOn(int mode, int c) {
    const int first = mode == kFormationEarly ? 5 : 6;
    return c >= first && c < first + 3;
}

// The wall of shots on the fairy's row, from its column toward the player.
void fireWall(const Entity* f) {
    for (const WallShot& s : kWallShots) {
        if (f->difficulty < s.fromDifficulty) continue;
        fireXy(f, f->x + s.offset, f->y, kStraightBulletGroup, s.sprite, XyMove{-2, 0, 1, 0, kForever});
    }
}

// Where the formation closes: each slot takes one row from -2 to 2 and
// the outer slots draw in to the middle column.
void closeFormation(Entity* f, int slot, int c) {
    // side is -1 for a negative start row and 1 otherwise, row 0 included. With side -1, counts 9
    // to 11 put slots 1 to 5 on rows -2, -1, 0, 1 and 2. Counts 11 and 12 shift slot 1 by +2
    // columns, slot 2 by +1, slot 4 by -1 and slot 5 by -2.
    const int side = f->moveWork[kFormationWordStartY] < 0 ? -1 : 1;
    switch (c) {
        case 9:
            if (slot == 1) f->y = 2 * side;
            if (slot == kFormationLastSlot) f->y = -2 * side;
            break;
        case 10:
            if (slot == 2) f->y = side;
            if (slot == 4) f->y = -side;
            break;
        case 11:
            if (slot == 3) f->y = 0;
            if (slot == 1) ++f->x;
            if (slot == kFormationLastSlot) --f->x;
            break;
        case 12:
            if (slot == 1 || slot == 2) ++f->x;
            if (slot == 4 || slot == kFormationLastSlot) --f->x;
            break;
        // Counts 13 and 14 step every slot one column and back.
        case 13: --f->x; break;
        case 14: ++f->x; break;
        case kFormationFire:
            f->x += kFormationWallJump;
            fireWall(f);
            break;
        default: break;
    }
}

// --- ghost -------------------------------------------------------------------

void ghostShot(const Entity* g) {
    Entity* p = makeProjectile(g, g->x, g->y);
    p->kind = kStraightBulletGroup;
    p->spriteId = kGhostShotSprite;
    p->animationKey = kGhostBulletLook;
    // dy is 1 from a negative row and -1 from row 0 or a positive one.
    setXyMovement(p, kVanishingXyMovement, XyMove{0, g->y < 0 ? 1 : -1, 0, 0, 0});
}

// An unseen one-turn hit box on the ghost's cell.
void ghostHitBox(const Entity* g) {
    Entity* p = makeProjectile(g, g->x, g->y);
    p->kind = 0;
    p->spriteId = 0;
    setXyMovement(p, kXyMovement, XyMove{0, 0, 0, 0, 1});
}

// Coming in, the ghost walks one column a turn until it passes column 2. Crossing, it moves one
// row a turn toward the mirror of its start row: from -2 it takes four odd turns to reach 2, and a
// row-0 start ends the crossing at once. Later phases walk back a column a turn.
void ghostOddTurn(Entity* g) {
    int& phase = g->moveWork[kGhostWordPhase];
    switch (phase) {
        case kGhostComingIn:
            ++g->x;
            if (g->x > kGhostCrossColumn) phase = kGhostCrossing;
            break;
        case kGhostCrossing: {
            const int target = -g->moveWork[kGhostWordStartRow];
            g->y += towardRow(g->y, target);
            if (g->y == target) phase = kGhostGoingBack;
            break;
        }
        default: --g->x; break;
    }
}

void ghostEvenTurn(Entity* g) {
    const int phase = g->moveWork[kGhostWordPhase];
    if (phase != kGhostComingIn && phase != kGhostGoingBack) return;
    // The shot count rises only in the walking phases; EASY fires on even counts, so on every
    // second such turn.
    const int shots = ++g->moveWork[kGhostWordShots];
    if (g->difficulty >= kDifficultyNormal || shots % 2 == 0) ghostShot(g);
}

// --- dancing rabbits ---------------------------------------------------------

XyMove burstMove(const Entity* r, const Offset& o) {
    // From HARD each bullet moves by its own offset after delay 1; below HARD it stays put.
    // LUNATIC and up give it two turns of life.
    const int32_t life = r->difficulty >= kDifficultyLunatic ? 2 : 1;
    if (r->difficulty >= kDifficultyHard) return XyMove{o.dx, o.dy, 1, 1, life};
    return XyMove{0, 0, 1, 0, life};
}

void fireBurst(const Entity* r, const Burst& b, int sprite) {
    for (int i = 0; i < b.count; ++i) {
        const Offset& o = b.offsets[i];
        fireXy(r, r->x + o.dx, r->y + o.dy, kXyBulletGroup, sprite, burstMove(r, o));
    }
}

// Odd beats, or every beat from LUNATIC.
bool oddOrLunatic(int difficulty, int beat) { return beat % 2 == 1 || difficulty >= kDifficultyLunatic; }

void crossBurst(const Entity* r, int b) {
    const int d = r->difficulty;
    // Odd beats always fire, LUNATIC alone adds beats 2, 6, 10 and so on, and NIGHTMARE and up
    // fire every beat. EASY reaches only odd beats: the vertical pair on 1, 5, 9 and the
    // horizontal pair on 3, 7, 11.
    const bool fires = b % 2 == 1 || (d == kDifficultyLunatic && b % 4 == 2) || d >= kDifficultyNightmare;
    if (!fires) return;
    if (d == kDifficultyEasy) {
        fireBurst(r, b % 4 == 1 ? burstOf(kVerticalPair) : burstOf(kHorizontalPair), kCrossBurstSprite);
    } else {
        fireBurst(r, burstOf(kCross), kCrossBurstSprite);
    }
}

void diagonalBurst(const Entity* r, int b) {
    if (!oddOrLunatic(r->difficulty, b)) return;
    if (r->difficulty == kDifficultyEasy) {
        // EASY fires the rising pair on beats 1, 5, 9 and the falling pair on 3, 7, 11.
        fireBurst(r, b % 4 == 1 ? burstOf(kRisingPair) : burstOf(kFallingPair), kDiagonalBurstSprite);
    } else {
        fireBurst(r, burstOf(kDiagonals), kDiagonalBurstSprite);
    }
}

void ringBurst(const Entity* r, int b) {
    if (!oddOrLunatic(r->difficulty, b)) return;
    fireBurst(r, r->difficulty == kDifficultyEasy ? burstOf(kCross) : burstOf(kRing), kRingBurstSprite);
}

int32_t dancerTurn(Entity* e, void (*burst)(const Entity*, int)) {
    if (!turnGoesOn(e)) return 0;
    // danceStep advances the beat before the burst, so the step that used beat 1 fires with b = 2.
    danceStep(e);
    burst(e, e->moveWork[kDanceWordBeat]);
    return kPoseWaiting;
}

// --- carriers ----------------------------------------------------------------

// From row 0: toward the side where the enemies stood at the turn's start.
int dodgeFromCentre() {
    // Two rows toward the side whose starting rows sum larger: enemies on rows 2 and -1 sum to 1
    // and give 2. A zero sum goes to a coin flip.
    int sum = 0;
    for (const Entity& other : GameControl::GetInstance().activeWorld().enemies) {
        if (!other.isLive() || other.isDying()) continue;
        sum += other.prevY;
    }
    if (sum > 0) return 2;
    if (sum < 0) return -2;
    return GameControl::GetInstance().rng.Below(2) != 0 ? 2 : -2;
}

void carrierDodge(Entity* e, int c) {
    if (e->y != player().y || c % kCarrierDodgeEvery != 0) return;
    // Positive rows lose two (2 to 0, 1 to -1), negative rows gain two, and row 0 takes
    // dodgeFromCentre's ±2.
    if (e->y >= 1) e->y -= 2;
    else if (e->y < 0) e->y += 2;
    else e->y += dodgeFromCentre();
}

int32_t carrierDropKind(StringCode key) {
    if (key == kCarrier06Key) return kCarrier06DropKind;
    if (key == kCarrier05Key) return kCarrier05DropKind;
    return kCarrier04DropKind;
}

// --- drawing -----------------------------------------------------------------

ScreenPoint easedPosition(const Entity* e, double t) {
    const GameControl& g = GameControl::GetInstance();
    // Linear from the previous cell at t = 0 to the current cell at t = 1, scaled by cellSize from
    // the field origin.
    return ScreenPoint{g.fieldOriginX + (e->prevX + (e->x - e->prevX) * t) * g.cellSize,
                       g.fieldOriginY + (e->prevY + (e->y - e->prevY) * t) * g.cellSize};
}

// The ghost's sprite and float offset on its own frame g.
int ghostSprite(const Entity* e, int g, double& yOffset) {
    // In kPoseWaiting the ghost shows kGhostStartled and bobs on a 15-frame period instead of 30.
    // Otherwise the sign of the bob picks kGhostUp or kGhostDown.
    if (e->pose == kPoseWaiting) {
        yOffset = std::sin(g * 2.0 * std::numbers::pi / kGhostCaughtPeriod) * kGhostFloat;
        return kGhostStartled;
    }
    yOffset = std::sin(g * 2.0 * std::numbers::pi / kGhostIdlePeriod) * kGhostFloat;
    return yOffset >= 0.0 ? kGhostUp : kGhostDown;
}

void startStar(Entity* e) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    e->animWork[0] = 0;
    // Raising animWorkReal[3] to 2, past the 1.0 that ap_starBullet_spawn tests, makes this run
    // once per star; the spin is 5 to 13.3 degrees a frame in either direction.
    e->animWorkReal[3] = kStarStarted;
    double spin = rng.DoubleRange(kStarSpinMin, kStarSpinMax);
    if (rng.Below(2) == 0) spin = -spin;
    e->animWorkReal[2] = spin;
}

// The trail's five points chase the bullet, each the one before it.
void pullTrail(Entity* e, const ScreenPoint& head) {
    double* t = e->animWorkReal;
    // The first call puts every point on the head, so the trail starts collapsed on the bullet.
    if (e->animWork[0] == 0) {
        for (int i = 0; i < kTrailPoints; ++i) {
            t[2 * i] = head.x;
            t[2 * i + 1] = head.y;
        }
        e->animWork[0] = 1;
    }
    double toX = head.x;
    double toY = head.y;
    // Each point chases the already moved point ahead: with the head 100 away, point 0 moves 15
    // and point 1 moves 2.25.
    for (int i = 0; i < kTrailPoints; ++i) {
        t[2 * i] += (toX - t[2 * i]) * kTrailPull;
        t[2 * i + 1] += (toY - t[2 * i + 1]) * kTrailPull;
        toX = t[2 * i];
        toY = t[2 * i + 1];
    }
}

}  // namespace

DanceMove danceMoveAt(int beat) {
    // Beat 0 or below gives {0, 0}, beats 1 to 64 read kChoreography[beat - 1] and later beats
    // give {2, 1}.
    if (beat <= 0) return kBeforeTheDance;
    if (beat > kChoreographyBeats) return kAfterTheDance;
    return kChoreography[beat - 1];
}

void danceStep(Entity* r) {
    int& beat = r->moveWork[kDanceWordBeat];
    const DanceMove m = danceMoveAt(beat);
    // The row is set outright: a nonzero mirror word keeps the table row and a zero one negates
    // it. So beat 2, {2, 1}, unmirrored puts the rabbit on row -2 at x - 1.
    r->y = r->moveWork[kDanceWordMirror] != 0 ? m.row : -m.row;
    r->x -= m.step;
    ++beat;
}

int32_t mp_magirabbit_s3_01(Entity* e) { return magicRabbitTurn(e, true); }
int32_t mp_magirabbit_s3_02(Entity* e) { return magicRabbitTurn(e, false); }

// Two-speed shots on turns 5, 9, 13 and 21 by difficulty; leaves from 21.
int32_t mp_fairy_s3_01(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    const int t = countTurn(e, 0, 1);
    const int d = e->difficulty;
    // Turn 5 fires fast on all difficulties and slow from NORMAL; 9 fires both from HARD, 13 fires
    // both, and 21 fires both from LUNATIC. EASY thus shoots at 5 and 13 only.
    const bool both = (t == 9 && d >= kDifficultyHard) || t == 13 || (t == 21 && d >= kDifficultyLunatic);
    if (both || (t == 5 && d >= kDifficultyNormal)) fireFairyShot(e, kSlowShot);
    if (both || t == 5) fireFairyShot(e, kFastShot);
    if (t >= kFairy01LeaveFrom) e->x += kLeaveStep;
    return 0;
}

// Double fast shots on turns 7, 9 and 13 by difficulty; leaves from 17.
int32_t mp_fairy_s3_02(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    const int t = countTurn(e, 0, 1);
    const int d = e->difficulty;
    // Each volley is two shots, on the fairy's column and the one before it, moving -2 columns a
    // period after delay 1.
    if ((t == 7 && d >= kDifficultyLunatic) || t == 9 || (t == 13 && d >= kDifficultyHard)) {
        const XyMove fast{-2, 0, 1, 1, kForever};
        fireXy(e, e->x - 1, e->y, kStraightBulletGroup, kDoubleShotSprite, fast);
        fireXy(e, e->x, e->y, kStraightBulletGroup, kDoubleShotSprite, fast);
    }
    if (t >= kFairy02LeaveFrom) e->x += kLeaveStep;
    return 0;
}

int32_t mp_fairy_s3_03(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    int32_t* w = e->moveWork;
    // A zero slot marks the first turn: the slot is the count the fairy started with, count 8
    // meaning slot 5. The stored start row later picks the side.
    if (w[kFormationWordSlot] == 0) {
        const int k = w[kFormationWordCount];
        w[kFormationWordSlot] = k == kFormationLateSlotCount ? kFormationLastSlot : k;
        w[kFormationWordStartX] = e->x;
        w[kFormationWordStartY] = e->y;
    }
    // The count is read before this turn's increment, so the toggle, closing moves and drift test
    // see one value; drift begins at count 17.
    const int c = w[kFormationWordCount];
    if (togglesOn(w[kFormationWordMode], c)) e->y = toggledRow(e->y);
    closeFormation(e, w[kFormationWordSlot], c);
    if (c > kFormationDrift) ++e->x;
    ++w[kFormationWordCount];
    return 0;
}

int32_t mp_ghost_s3_01(Entity* e) {
    if (!turnGoesOn(e)) return 0;
    int32_t* w = e->moveWork;
    if (w[kGhostWordMark] == 0) {
        w[kGhostWordMark] = 1;
        w[kGhostWordCount] = 0;
        w[kGhostWordPhase] = kGhostComingIn;
        w[kGhostWordStartRow] = e->y;
        w[kGhostWordCaught] = 0;
        w[kGhostWordShots] = 0;
    }
    // A caught ghost stops shooting and runs -2 columns a turn in kGhostGoingBack, +2 otherwise.
    const int t = ++w[kGhostWordCount];
    if (w[kGhostWordCaught] != 0) {
        e->x += w[kGhostWordPhase] == kGhostGoingBack ? -2 : 2;
    } else if (t % 2 == 1) {
        ghostOddTurn(e);
    } else {
        ghostEvenTurn(e);
    }
    if (e->difficulty >= kDifficultyNightmare) ghostHitBox(e);
    const Entity& p = player();
    // The catch is tested after moving and is never cleared here; it is the return value, 0 or 1.
    if (e->x == p.x && e->y == p.y) w[kGhostWordCaught] = 1;
    return w[kGhostWordCaught];
}

int32_t mp_dance_rabbit_s3_01(Entity* e) { return dancerTurn(e, crossBurst); }
int32_t mp_dance_rabbit_s3_02(Entity* e) { return dancerTurn(e, diagonalBurst); }
int32_t mp_dance_rabbit_s3_03(Entity* e) { return dancerTurn(e, ringBurst); }

// Sways, lunges two columns with a volley of three, dodges off the player's
// row; leaves after 40 turns (60 for carrier 06).
int32_t mp_itemCarrier04(Entity* e) {
    if (!turnGoesOn(e, carrierDropKind(e->movementKey))) return 0;
    const int c = countTurn(e, 0, 1);
    // Past its stay (60 turns for carrier 06, 40 for others) a carrier only walks +1 column a
    // turn.
    const int stays = e->movementKey == kCarrier06Key ? kCarrier06Stays : kCarrierStays;
    if (c > stays) {
        ++e->x;
        return 0;
    }
    // Count modulo the period: 2 steps +1, 3 lunges -2 with shots on rows y-1 to y+1, 0 steps +1
    // and may dodge, so each cycle nets zero columns.
    const int period = e->difficulty <= kDifficultyNormal ? 8 : 4;
    switch (c % period) {
        case 2: ++e->x; break;
        case 3:
            e->x -= 2;
            for (int dy = -1; dy <= 1; ++dy) sc1BulletS12FieldBounded(e, createProjectile(), e->y + dy);
            break;
        case 0:
            ++e->x;
            carrierDodge(e, c);
            break;
        default: break;
    }
    return 0;
}

int32_t ap_magirabbit(Entity* e, DrawField* field) { return drawRabbit(e, field, kMagicRabbitSprites); }

int32_t ap_ghost(Entity* e, DrawField* field) {
    const GameControl& g = GameControl::GetInstance();
    const int f = g.framesSinceTurn;
    ScreenPoint p = easedPosition(e, SmoothStep01SlopeFirst(f / kGhostEaseFrames));
    // Facing changes only on a column move, to 1 after a move to a larger column; it adds 4 to the
    // sprite, so kGhostDown facing right draws sprite 5.
    if (e->prevX != e->x) e->animWork[0] = e->x > e->prevX ? 1 : 0;
    const int ownFrame = ++e->animWork[1];
    double angle = 0.0;
    int sprite = kGhostStartled;
    // When knockoutFlight returns true the bob is skipped and the startled sprite is drawn with p
    // and angle as they stand after the call.
    if (!knockoutFlight(e, p.x, p.y, angle, 17, 18, 19, 15, 16, 17, 18, 19)) {
        double yOffset = 0.0;
        sprite = ghostSprite(e, ownFrame, yOffset);
        p.y += yOffset;
    }
    sprite += kGhostFacingSprites * e->animWork[0];
    field->queueSprite({.family = e->kind, .id = static_cast<uint64_t>(sprite), .priority = kEnemyPriority,
                        .x = p.x, .y = p.y, .angle = angle, .originX = 0.5, .originY = 0.5});
    drawEnemyHPBar(e, p.x, p.y, kHpBarClearance, 1.0, 1.0);
    drawGuardBreak(e, field, static_cast<int>(p.x), static_cast<int>(p.y), f);
    return 0;
}

int32_t ap_starBullet_spawn(Entity* e, DrawField* field) {
    if (e->animWorkReal[3] < 1.0) startStar(e);
    const int f = GameControl::GetInstance().framesSinceTurn;
    const int n = ++e->animWork[0];
    e->animWorkReal[1] += e->animWorkReal[2];
    const ScreenPoint p = easedPosition(e, EaseOutQuad01(f / kBulletEaseFrames));
    // s ramps over 40 own frames and (2 - s) s eases it out. The angle unwinds from 720 degrees
    // back to the spin alone while alpha fades in. At n = 20, unwound = 0.75 and the angle is -180
    // degrees plus spin.
    const double s = Clamp01(n / kStarUnwindFrames);
    const double unwound = (2.0 - s) * s;
    const double angle = radians(unwound * kStarUnwindDegrees - kStarUnwindDegrees + e->animWorkReal[1]);
    const int alpha = static_cast<int>(s * kOpaque);
    // Frames 0-1 of every four after the turn use spriteId; frames 2-3 use the next sprite.
    const uint64_t sprite = e->spriteId + (f % 4 >= 2 ? 1 : 0);
    // The outer copy shrinks from 4.5 to 1.5 and the inner grows from 0 to 1.5; at n = 20 they are
    // 2.25 and 1.125.
    const double outer = (3.0 - 2.0 * unwound) * kStarScale;
    const double inner = unwound * kStarScale;
    field->queueSprite({.family = kStarBulletGroup, .id = sprite, .priority = kBulletPriority, .x = p.x,
                        .y = p.y, .scaleX = outer, .scaleY = outer, .angle = angle, .originX = 0.5,
                        .originY = 0.5, .blendParam = alpha});
    field->queueSprite({.family = kStarBulletGroup, .id = sprite, .priority = kBulletPriority, .x = p.x,
                        .y = p.y, .scaleX = inner, .scaleY = inner, .angle = angle, .originX = 0.5,
                        .originY = 0.5, .blendParam = alpha});
    return 0;
}

int32_t ap_ghastly_bullet(Entity* e, DrawField* field) {
    const int f = GameControl::GetInstance().framesSinceTurn;
    const ScreenPoint p = easedPosition(e, EaseOutQuad01(f / kBulletEaseFrames));
    // The wobble restarts each turn: w is 3.2 at f = 0, and the cosine term decays with 1 - u to
    // leave w at 2 from frame 22.5.
    const double u = Clamp01(f / kWobbleFrames);
    const double w = (std::cos(12.0 * std::numbers::pi * (u + u * u)) * 0.6 * (1.0 - u) + 1.0) * 2.0;
    pullTrail(e, p);
    field->queueSprite({.family = kGhostBulletGroup, .id = e->spriteId, .priority = kBulletPriority, .x = p.x,
                        .y = p.y, .scaleX = w, .scaleY = w, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha, .blendParam = kGhostBulletBlendParam});
    // Point i is scaled w / (i + 1.25) across and w / (i + 1) down, so the tail thins and stays
    // taller than wide.
    for (int i = 0; i < kTrailPoints; ++i) {
        field->queueSprite({.family = kGhostBulletGroup, .id = e->spriteId, .priority = kBulletPriority,
                            .x = e->animWorkReal[2 * i], .y = e->animWorkReal[2 * i + 1],
                            .scaleX = w / (i + 1.25), .scaleY = w / (i + 1), .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAlpha, .blendParam = kGhostBulletBlendParam});
    }
    return 0;
}
