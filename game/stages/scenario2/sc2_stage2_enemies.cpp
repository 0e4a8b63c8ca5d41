/*
 * Movement and one drawing for scenario 2 stage 2's enemies: a zig-zag rabbit whose bursts grow
 * with difficulty, a fairy whose column volleys widen, a slow shooting fairy, a sweeping ghost
 * that lays mines, a charger held to HARD, a dashing wolf and two unique fairies. Each mp_
 * function that starts with turnGoesOn drops pickups on the killing turn and does nothing more
 * while dying; each keeps its own state in moveWork words and fires bullets through newBullet as
 * straight or xy movement. The wolf's movement returns pose values from a small state machine. Its
 * drawing picks the sprite, slide and afterimages from e->pose and keeps the trail in animWork.
 */
#include "game/stages/scenario2/sc2_stage2_enemies.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/hud/hp_bar.h"
#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/particle_looks.h"

namespace {

constexpr StringCode kStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kStraightLook = StrCode("ap_generic_bullet_straight");

constexpr int32_t kBulletDamage = 1;
// The field's rows: a column-volley bullet outside -2..2 is created and then freed at once.
constexpr int kFixedRowMin = -2;
constexpr int kFixedRowMax = 2;

using ByDifficulty = int32_t[5];  // EASY, NORMAL, HARD, LUNATIC, NIGHTMARE

// Sprites of the bullet groups used here.
constexpr int32_t kColumnSprite = 0;   // straightBulletGroup
constexpr int32_t kCreeperSprite = 6;  // straightBulletGroup
constexpr int32_t kBlockSprite = 8;    // xyBulletGroup: crosses and blocks
constexpr int32_t kBurstSprite = 14;   // xyBulletGroup
constexpr int32_t kTrailSprite = 18;   // xyBulletGroup
constexpr int32_t kHitBoxSprite = 18;  // drawn by nothing: the hit box has no group
constexpr int32_t kMineSprite = 20;    // xyBulletGroup

// Burst bullets live one turn, or two on NIGHTMARE; the NIGHTMARE mine lasts 16.
constexpr int32_t kBurstLifetime = 1;
constexpr int32_t kBurstLifetimeNightmare = 2;
constexpr int32_t kBurstMineLifetime = 16;

// Clamps into EASY..NIGHTMARE so the ByDifficulty tables are indexed within range for any stored
// difficulty.
int difficultyOf(const Entity* e) {
    return std::clamp<int>(e->difficulty, kDifficultyEasy, kDifficultyNightmare);
}
int32_t byDifficulty(const ByDifficulty& values, const Entity* e) { return values[difficultyOf(e)]; }

Entity& activePlayer() { return GameControl::GetInstance().activeWorld().player; }

// The sign of the step from `from` to `to`: towards(2, -1) is -1 and towards(0, 0) is 0.
int towards(int from, int to) { return from < to ? 1 : (from > to ? -1 : 0); }

// --- bullets -------------------------------------------------------------------------

Entity* newBullet(const Entity* shooter, int x, int y, StringCode group, int32_t sprite, StringCode movement) {
    // Every bullet starts with its previous position at the shooter's cell and deals
    // kBulletDamage.
    Entity* p = createProjectile();
    p->x = x;
    p->y = y;
    p->prevX = shooter->x;
    p->prevY = shooter->y;
    p->attackLevel = kBulletDamage;
    p->kind = group;
    p->spriteId = static_cast<StringCode>(sprite);
    p->movementKey = movement;
    // Group 0, which the wolf's hit boxes use, gets no look key.
    p->animationKey = group == 0 ? 0 : kStraightLook;
    return p;
}

// Words 0 to 3 of mp_straight_movement, in this order.
struct StraightArgs {
    int32_t speed, period, delay, lifetime;
};

Entity* fireStraight(const Entity* shooter, int x, int y, StringCode group, int32_t sprite, const StraightArgs& a) {
    Entity* p = newBullet(shooter, x, y, group, sprite, kStraightMovement);
    p->moveWork[0] = a.speed;
    p->moveWork[1] = a.period;
    p->moveWork[2] = a.delay;
    p->moveWork[3] = a.lifetime;
    return p;
}

// Words 0 to 4 of mp_xy_movement, in this order.
struct XyArgs {
    int32_t dx, dy, period, delay, lifetime;
};

void fireXy(const Entity* shooter, int x, int y, StringCode group, int32_t sprite, const XyArgs& a) {
    Entity* p = newBullet(shooter, x, y, group, sprite, kXyMovement);
    p->moveWork[0] = a.dx;
    p->moveWork[1] = a.dy;
    p->moveWork[2] = a.period;
    p->moveWork[3] = a.delay;
    p->moveWork[4] = a.lifetime;
}

// --- the prologue ----------------------------------------------------------------------

enum class Drop { kPower, kUniqueFairy };

// Drops on the turn the HP ran out; false while dying (nothing more happens).
bool turnGoesOn(Entity* e, Drop drop) {
    // kEntityKilled marks the turn the HP ran out: an ordinary enemy drops one power, and a unique
    // fairy drops three powers and three hearts.
    if (e->flags & kEntityKilled) {
        const int powers = drop == Drop::kUniqueFairy ? 3 : 1;
        for (int i = 0; i < powers; ++i) dropPickup(e, 0, kSmallPickupPower);
        if (drop == Drop::kUniqueFairy) {
            for (int i = 0; i < 3; ++i) dropPickup(e, 0, kSmallPickupHeart);
        }
    }
    return !e->isDying();
}

// True only on the first call, since the mark word is expected to start at 0; after that the mark
// stays 1.
bool firstTurn(Entity* e, int markSlot) {
    if (e->moveWork[markSlot] != 0) return false;
    e->moveWork[markSlot] = 1;
    return true;
}

// --- the rabbit ------------------------------------------------------------------------

constexpr int kRabbitCycle = 8;

// Outward on LUNATIC and NIGHTMARE, standing below; a mine too on NIGHTMARE.
void rabbitBurst(const Entity* e) {
    const int d = difficultyOf(e);
    // On LUNATIC and above each burst bullet uses its offset as velocity and flies outward; below
    // that its velocity is 0.
    const bool flies = d >= kDifficultyLunatic;
    const int32_t delay = d >= kDifficultyHard ? 1 : 0;
    const int32_t life = d == kDifficultyNightmare ? kBurstLifetimeNightmare : kBurstLifetime;
    auto burst = [&](int dx, int dy) {
        fireXy(e, e->x + dx, e->y + dy, kXyBulletGroup, kBurstSprite,
               XyArgs{flies ? dx : 0, flies ? dy : 0, 1, delay, life});
    };
    // Counts: EASY fires 2 (up and down), NORMAL to LUNATIC fire 4, and NIGHTMARE fires those 4
    // plus a mine on its own cell.
    if (d >= kDifficultyNormal) {
        burst(1, 0);
        burst(-1, 0);
    }
    burst(0, 1);
    burst(0, -1);
    if (d == kDifficultyNightmare) fireXy(e, e->x, e->y, kXyBulletGroup, kBurstSprite, XyArgs{0, 0, 1, delay, kBurstMineLifetime});
}

// --- the widening-column fairy ----------------------------------------------------------

enum ColumnFairyState : int32_t { kColumnFresh = 0, kColumnWaiting = 1, kColumnFiring = 2 };
// EASY waits 9 turns before the first volley; the other difficulties wait 7.
constexpr int kColumnWaitEasy = 9;
constexpr int kColumnWait = 7;
// After the first volley, volleys come when the counter is 1 modulo 4, that is at counters 5, 9,
// 13 and so on.
constexpr int kColumnVolleyPeriod = 4;
constexpr int kColumnDriftTurn = 9;
constexpr int kColumnFirstVolley = 1;
constexpr int kColumnFirstVolleyLunatic = 3;
constexpr int kColumnVolleyCapLow = 5;  // EASY and NORMAL

void columnVolley(Entity* e) {
    // The size word chooses the rows through sc2ColumnVolleyRows before it grows.
    const VolleyRows rows = sc2ColumnVolleyRows(e->moveWork[kColumnFairyVolley]);
    for (int i = 0; i < rows.count; ++i) {
        const int row = e->y + rows.offsets[i];
        Entity* p = fireStraight(e, e->x, row, kStraightBulletGroup, kColumnSprite, StraightArgs{1, 1, 0, 0});
        if (row < kFixedRowMin || row > kFixedRowMax) p->flags = 0;  // off the field: freed at once
    }
    int32_t& size = e->moveWork[kColumnFairyVolley];
    // HARD and up add 2 with no cap; EASY and NORMAL add 1 up to 5. From 1, EASY and NORMAL give
    // sizes 1, 2, 3, 4, 5, 5 (1, 2, 2, 3, 3, 3 bullets); HARD gives 1, 3, 5, 7, 9 (1 to 5
    // bullets); LUNATIC starts at 3 and gives 2, 3, 4, 5 bullets.
    size = difficultyOf(e) >= kDifficultyHard ? size + 2 : std::min(size + 1, kColumnVolleyCapLow);
}

// --- the ghost --------------------------------------------------------------------------

constexpr ByDifficulty kGhostSweeps = {2, 3, 4, 6, 8};
constexpr ByDifficulty kMineDelay = {0, 1, 2, 2, 3};
// No difficulty's sweep count goes past 8, so setting the sweep to 8 after the last sweep always
// means leaving.
constexpr int kGhostLeaving = 8;
constexpr int kGhostLeftEdge = -3;
constexpr int kGhostRightEdge = 3;
constexpr int kGhostFollowSweeps = 3;  // sweeps that still close in on the player's row

// HARD and up lay a mine every turn. NORMAL lays them only on even sweeps. EASY lays them on even
// sweeps when turn % 4 is 0, 1 or 2, which is three turns in four.
bool ghostMines(const Entity* e, int sweep, int turn) {
    const int d = difficultyOf(e);
    if (d >= kDifficultyHard) return true;
    if (sweep % 2 != 0) return false;
    return d == kDifficultyNormal || turn % 4 <= 2;
}

// --- the wolf ---------------------------------------------------------------------------

constexpr ByDifficulty kWolfGuardTurns = {0, 1, 1, 2, 2};
constexpr ByDifficulty kWolfDashLimit = {1, 2, 2, 3, 0};  // 0: no limit
constexpr ByDifficulty kWolfTrailDelay = {0, 0, 1, 2, 3};
constexpr int kBehindPlayer = -3;
constexpr int kRunBackSteps = 2;

// Walks every enemy with the wolf key through findEnemyByMovement's continuation form, skipping
// itself and dying wolves.
bool wolfOnRow(const Entity* self, int row) {
    for (const Entity* w = findEnemyByMovement(kSc2St2WolfKey); w != nullptr;
         w = findEnemyByMovement(kSc2St2WolfKey, w)) {
        if (w != self && !w->isDying() && w->y == row) return true;
    }
    return false;
}

// On the player's row it drops its quiet-hit flag, takes guard turns by difficulty and winds up.
// Otherwise it steps one row towards the player, or waits when another live wolf holds that row.
void wolfAlign(Entity* e) {
    const int target = activePlayer().y;
    if (e->y == target) {
        e->flags &= ~kEntityQuietHit;
        e->guardTurns = byDifficulty(kWolfGuardTurns, e);
        e->moveWork[kWolfState] = kWolfWindUp;
        return;
    }
    const int next = e->y + towards(e->y, target);
    if (!wolfOnRow(e, next)) e->y = next;
}

// Lays a still one-turn hit box on every cell of its row from column -3 up to its own, which is
// nine cells from x = 5. It then jumps to -3 and turns to run back.
void wolfDash(Entity* e) {
    for (int x = kBehindPlayer; x <= e->x; ++x) {
        fireStraight(e, x, e->y, 0, kHitBoxSprite, StraightArgs{0, 1, 0, 1});
    }
    e->x = kBehindPlayer;
    e->moveWork[kWolfState] = kWolfRunBack;
}

void wolfTrail(const Entity* e) {
    // A still trail bullet on its own cell, with a delay that grows with difficulty.
    fireStraight(e, e->x, e->y, kXyBulletGroup, kTrailSprite, StraightArgs{0, 1, byDifficulty(kWolfTrailDelay, e), 1});
}

// Takes quiet hits and has no guard while running back, moving two steps right per turn. Before
// the limit it lays a trail on each step and rests on reaching its spawn column. Once its dash
// count reaches the limit (0 means no limit), it never rests: it keeps walking right and trails
// only while left of the spawn column.
void wolfRunBack(Entity* e) {
    e->flags |= kEntityQuietHit;
    e->guardTurns = 0;
    const int32_t limit = byDifficulty(kWolfDashLimit, e);
    const bool spent = limit != 0 && e->moveWork[kWolfDashes] >= limit;
    for (int step = 0; step < kRunBackSteps; ++step) {
        if (spent) {
            if (e->x < e->moveWork[kWolfSpawnColumn]) wolfTrail(e);
            ++e->x;
            continue;
        }
        wolfTrail(e);
        ++e->x;
        if (e->x == e->moveWork[kWolfSpawnColumn]) {
            e->moveWork[kWolfState] = kWolfRest;
            return;
        }
    }
}

// Order: fresh, align until on the player's row, wind-up (which counts the dash), dash, run back,
// rest. HARD and up go from rest straight back to align, while lower difficulties rest one more
// turn. Any other state walks right two columns per turn.
int32_t wolfStep(Entity* e) {
    switch (e->moveWork[kWolfState]) {
        case kWolfFresh: e->moveWork[kWolfState] = kWolfAlign; return kWolfPoseStand;
        case kWolfAlign: wolfAlign(e); return kWolfPoseStand;
        case kWolfWindUp:
            ++e->moveWork[kWolfDashes];
            e->moveWork[kWolfState] = kWolfDash;
            return kWolfPoseWindUp;
        case kWolfDash: wolfDash(e); return kWolfPoseDash;
        case kWolfRunBack: wolfRunBack(e); return kWolfPoseRunBack;
        case kWolfRest:
            e->moveWork[kWolfState] = difficultyOf(e) >= kDifficultyHard ? kWolfAlign : kWolfRestMore;
            return kWolfPoseRise;
        case kWolfRestMore: e->moveWork[kWolfState] = kWolfAlign; return kWolfPoseRise;
        default: e->x += 2; return kWolfPoseStand;
    }
}

// --- the unique fairies -----------------------------------------------------------------

enum Unique1Word : int { kU1Mark = 0, kU1Turn = 1, kU1RowStep = 2, kU1MoveTimer = 3, kU1ShotTimer = 4, kU1Toggle = 5 };
enum Unique2Word : int { kU2Mark = 0, kU2Turn = 1, kU2RowStep = 2, kU2Volleys = 3, kU2Period = 4, kU2Toggle = 5 };
// Turns after which each unique fairy walks off to the right at two columns per turn.
constexpr int kU1LeaveTurn = 65;
constexpr int kU2LeaveTurn = 33;
constexpr int kU1MoveEvery = 8;
constexpr int kU1ShotEvery = 16;
// When never hit, the first unique fires on turns 4, 20, 36 and 52 and changes row on turns 8, 16
// and so on up to 64.
constexpr int kU1FirstShot = 4;
constexpr int kUniqueRows[4] = {-1, 0, 1, 0};
// Turns between the second unique's volleys; the hurt table applies at half HP or less, so LUNATIC
// uses 4 while healthy and 3 when hurt.
constexpr ByDifficulty kU2PeriodHealthy = {8, 8, 8, 4, 3};
constexpr ByDifficulty kU2PeriodHurt = {8, 8, 6, 3, 3};

struct Offset {
    int dx, dy;
};
constexpr Offset kPlusOffsets[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
// The cross includes the centre, so both volleys of the first unique have five bullets on HARD and
// up, while below HARD the plus has four.
constexpr Offset kCrossOffsets[] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {0, 0}};

// Uses the block sprite of the xy group but moves as a straight bullet: speed 1, period 1, delay
// 1.
void fireBlockBullet(const Entity* e, int x, int y) {
    fireStraight(e, x, y, kXyBulletGroup, kBlockSprite, StraightArgs{1, 1, 1, 0});
}

void unique1Volley(Entity* e) {
    if (e->moveWork[kU1Toggle] == 0) {
        for (const Offset& o : kPlusOffsets) fireBlockBullet(e, e->x + o.dx, e->y + o.dy);
        if (difficultyOf(e) >= kDifficultyHard) fireBlockBullet(e, e->x, e->y);
    } else {
        for (const Offset& o : kCrossOffsets) fireBlockBullet(e, e->x + o.dx, e->y + o.dy);
    }
    // Alternates between the plus and the cross on each volley.
    e->moveWork[kU1Toggle] ^= 1;
}

void nextUniqueRow(Entity* e, int stepSlot) {
    // Step 0 gives row -1, step 1 row 0, step 2 row 1, step 3 row 0, and step 4 row -1 again.
    e->y = kUniqueRows[e->moveWork[stepSlot] % 4];
    ++e->moveWork[stepSlot];
}

// --- the wolf's drawing -----------------------------------------------------------------

constexpr int kWolfPriority = 11;
constexpr int kTrailParam = 96;
constexpr int kGhostCopyParam = 160;
constexpr int kFlashColour = 0x1FFFFFF;  // the additive white of the wind-up's flash copy
constexpr int kWolfHpBarOffset = 40;
// Ordinary moves slide over 5 frames; a dash slides its column over 15 frames while its row still
// uses 5.
constexpr double kSlideFrames = 5.0;
constexpr double kDashSlideFrames = 15.0;
constexpr int kTrailImages = 3;
constexpr int kTrailMark = 9;     // animWork: 1 once the trail is cleared
constexpr int kTrailFirst = 0;    // animWork 0..8: sprite, x, y of each trail image
constexpr int kEmptyImage = -1;

enum WolfSprite : int { kWolfStandSprite = 0, kWolfRunSprite = 1, kWolfLungeSprite = 2, kWolfHurtSprite = 3 };

// A hop of height h: rising over R frames, falling over F.
double hop(double f, double h, double rise, double fall) {
    // Negative y is up. The fall part eases from -h back to 0: with h = 20 and rise = fall = 7.5,
    // frame 7.5 gives -20, frame 11.25 gives -15 and frame 15 gives 0.
    if (f < rise) return -EaseOutQuad01(f / rise) * h;
    const double u = std::clamp((f - rise) / fall, 0.0, 1.0);
    return (u * u - 1.0) * h;
}

struct WolfImage {
    int sprite;
    double x, y;
    bool mirror;
};

void shiftTrail(Entity* e, const WolfImage& current, int p) {
    // animWork 0..8 holds three trail images as sprite, x, y, with image 0 the newest.
    int32_t* w = e->animWork + kTrailFirst;
    // On the first draw all three images are set empty, and kTrailMark keeps that from running
    // again.
    if (e->animWork[kTrailMark] == 0) {
        e->animWork[kTrailMark] = 1;
        for (int i = 0; i < kTrailImages; ++i) w[i * 3] = kEmptyImage;
    }
    // The trail shifts only on frames 0, 3, 6 and so on after a turn.
    if (p % 3 != 0) return;
    for (int i = kTrailImages - 1; i > 0; --i) {
        for (int k = 0; k < 3; ++k) w[i * 3 + k] = w[(i - 1) * 3 + k];
    }
    // Only the dash pose records a sprite; other poses push empty images, so the trail empties
    // within three shifts once the dash ends.
    const bool recording = e->pose == kWolfPoseDash;
    w[0] = recording ? current.sprite : kEmptyImage;
    w[1] = static_cast<int32_t>(current.x);
    w[2] = static_cast<int32_t>(current.y);
}

void drawTrail(const Entity* e, DrawField* field) {
    const int32_t* w = e->animWork + kTrailFirst;
    for (int i = 0; i < kTrailImages; ++i) {
        if (w[i * 3] == kEmptyImage) continue;
        // Afterimages are always mirrored and use the trail blend.
        field->queueSprite({.family = e->kind, .id = static_cast<uint64_t>(w[i * 3]),
                            .priority = kWolfPriority, .x = static_cast<double>(w[i * 3 + 1]),
                            .y = static_cast<double>(w[i * 3 + 2]), .mirror = true, .originX = 0.5,
                            .originY = 0.5, .blendParam = kTrailParam});
    }
}

WolfImage wolfPose(const Entity* e, DrawField* field, int p) {
    const GameControl& g = GameControl::GetInstance();
    const double slide = e->pose == kWolfPoseDash ? kDashSlideFrames : kSlideFrames;
    WolfImage im{kWolfStandSprite, 0.0, 0.0, false};
    im.x = g.fieldOriginX + (e->prevX + (e->x - e->prevX) * EaseOutQuad01(p / slide)) * g.cellSize;
    im.y = g.fieldOriginY + (e->prevY + (e->y - e->prevY) * EaseOutQuad01(p / kSlideFrames)) * g.cellSize;
    switch (e->pose) {
        case kWolfPoseWindUp: {
            // Wind-up: a shake whose amplitude is 12 times (1 - s) and so fades to nothing by
            // frame 20, plus a flash copy on frames where p % 6 is 0, 1 or 2.
            const double s = std::clamp(p / 20.0, 0.0, 1.0);
            im.sprite = kWolfRunSprite;
            im.x += std::sin(4.0 * std::numbers::pi * (s + s * s)) * 12.0 * (1.0 - s);
            if (p % 6 < 3) {
                field->queueSprite({.family = e->kind, .id = static_cast<uint64_t>(im.sprite),
                                    .priority = kWolfPriority, .x = im.x, .y = im.y, .originX = 0.5,
                                    .originY = 0.5, .blendParam = kGhostCopyParam, .color = kFlashColour});
            }
            break;
        }
        case kWolfPoseDash:
            // Dash: up to frame 14 a 20-pixel hop with a double-size lunge copy; after that the
            // mirrored run sprite.
            if (p > 14) {
                im.sprite = kWolfRunSprite;
                im.mirror = true;
            } else {
                im.y += hop(p, 20.0, 7.5, 7.5);
                field->queueSprite({.family = e->kind, .id = kWolfLungeSprite, .priority = kWolfPriority,
                                    .x = im.x, .y = im.y, .scaleX = 2.0, .scaleY = 2.0, .originX = 0.3,
                                    .originY = 0.5, .blendParam = kGhostCopyParam});
            }
            break;
        case kWolfPoseRunBack:
            im.mirror = true;
            // Run back: mirrored, hopping 6 pixels up to frame 6 and running after that.
            if (p > 6) {
                im.sprite = kWolfRunSprite;
            } else {
                im.y += hop(p, 6.0, 3.5, 3.5);
            }
            break;
        case kWolfPoseRise:
            // Rise: lifts up to 16 pixels over the first 3 frames, holds through frame 7, then
            // drops back; mirrored for frames 0 to 2.
            im.y -= 16.0 * EaseOutQuad01(p / 3.0) * (p <= 7 ? 1.0 : 0.0);
            im.mirror = p < 3;
            break;
        // Any other pose hops 16 pixels, rising over 3 frames and falling over 4.
        default: im.y += hop(p, 16.0, 3.0, 4.0); break;
    }
    return im;
}

}  // namespace

VolleyRows sc2ColumnVolleyRows(int size) {
    // Sizes 0 and 1: centre only; 2 and 3: rows -1 and 1; 4 and 5: -1, 0, 1; 6 and 7: -2, -1, 1,
    // 2; 8 and up: all five rows.
    if (size <= 1) return {1, {0}};
    if (size <= 3) return {2, {-1, 1}};
    if (size <= 5) return {3, {-1, 0, 1}};
    if (size <= 7) return {4, {-2, -1, 1, 2}};
    return {5, {-2, -1, 0, 1, 2}};
}

int32_t mp_rabbit_sc2st2_01(Entity* e) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    // The phase word seeds the turn counter on the first turn, so a phase of 1 shifts the whole
    // cycle by one turn.
    if (firstTurn(e, kSc2RabbitMark)) e->moveWork[kSc2RabbitTurn] = e->moveWork[kSc2RabbitPhase];
    const int counter = ++e->moveWork[kSc2RabbitTurn];
    const int c = counter % kRabbitCycle;
    // Within each cycle of 8, counters with c = 1, 3 or 5 step two left, c = 7 and c = 0 step one
    // left and mirror the row, and c = 2, 4, 6 stand. It moves 8 columns per cycle, and the two
    // mirrors leave its row as it was.
    if (c == 0 || c == 7) {
        e->x -= 1;
        e->y = -e->y;
    } else if (c % 2 == 1) {
        e->x -= 2;
    }
    // Even counters return 1 without firing; odd counters burst and return 0.
    if (counter % 2 == 0) return 1;
    rabbitBurst(e);
    return 0;
}

int32_t mp_fairy_sc2st2_01(Entity* e) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    int32_t& state = e->moveWork[kColumnFairyState];
    int32_t& counter = e->moveWork[kColumnFairyTurn];
    // A fresh fairy starts waiting on the same turn.
    if (state == kColumnFresh) state = kColumnWaiting;
    if (state == kColumnWaiting) {
        const int wait = difficultyOf(e) == kDifficultyEasy ? kColumnWaitEasy : kColumnWait;
        // The counter is reset to 1 at the first volley. On NORMAL the 7th turn fires, then
        // counters 5, 9, 13 and so on fire, and from counter 9 it drifts right one column per
        // turn.
        if (++counter < wait) return 0;
        state = kColumnFiring;
        counter = 1;
        e->moveWork[kColumnFairyVolley] =
            difficultyOf(e) >= kDifficultyLunatic ? kColumnFirstVolleyLunatic : kColumnFirstVolley;
        columnVolley(e);
        return 0;
    }
    ++counter;
    if (counter % kColumnVolleyPeriod == 1) columnVolley(e);
    if (counter >= kColumnDriftTurn) e->x += 1;
    return 0;
}

int32_t mp_fairy_sc2st2_02(Entity* e) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    // Only sets the mark; the result is not used.
    firstTurn(e, 0);
    const int counter = ++e->moveWork[1];
    if (counter % 4 == 0) e->x -= 1;
    const int d = difficultyOf(e);
    const StraightArgs shot{1, 1, 0, 0};
    // EASY and NORMAL never shoot. HARD and up fire one bullet at counters 13, 21, 29 and so on,
    // and LUNATIC and up add a pair above and below at 9, 17, 25 and so on.
    if (d >= kDifficultyHard && counter % 8 == 5 && counter > 5) {
        fireStraight(e, e->x, e->y, kStraightBulletGroup, kCreeperSprite, shot);
    }
    if (d >= kDifficultyLunatic && counter % 8 == 1 && counter > 1) {
        fireStraight(e, e->x, e->y - 1, kStraightBulletGroup, kCreeperSprite, shot);
        fireStraight(e, e->x, e->y + 1, kStraightBulletGroup, kCreeperSprite, shot);
    }
    return 0;
}

int32_t mp_ghost_sc2st2_01(Entity* e) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    int32_t& sweep = e->moveWork[0];
    // Once leaving, it only walks right.
    if (sweep == kGhostLeaving) {
        e->x += 1;
        return 0;
    }
    // Mines are laid only while sweeps remain, with a delay set by difficulty.
    if (sweep < byDifficulty(kGhostSweeps, e)) {
        const int turn = ++e->moveWork[1];
        if (ghostMines(e, sweep, turn)) {
            fireStraight(e, e->x, e->y, kXyBulletGroup, kMineSprite, StraightArgs{0, 1, byDifficulty(kMineDelay, e), 1});
        }
    }
    // During sweeps 0 to 3 it also closes in on the player's row by one row per turn.
    if (sweep <= kGhostFollowSweeps) e->y += towards(e->y, activePlayer().y);
    // Even sweeps run left to column -3 and odd sweeps run right to 3; finishing an odd sweep with
    // no sweeps left switches it to leaving. On EASY: sweep 0 goes left, sweep 1 goes right, then
    // it leaves.
    if (sweep % 2 == 0) {
        e->x -= 1;
        if (e->x <= kGhostLeftEdge) ++sweep;
    } else {
        e->x += 1;
        if (e->x >= kGhostRightEdge) {
            ++sweep;
            if (sweep >= byDifficulty(kGhostSweeps, e)) sweep = kGhostLeaving;
        }
    }
    return 0;
}

int32_t mp_charger_sc2st2_01(Entity* e) {
    // LUNATIC and NIGHTMARE are lowered to HARD on the entity itself before the charger movement
    // runs, so that movement sees HARD on this turn and every later one.
    if (e->difficulty >= kDifficultyLunatic) e->difficulty = kDifficultyHard;
    return mp_charger_s2_02(e);
}

int32_t mp_wolfie_sc2st2_01(Entity* e) {
    if (!turnGoesOn(e, Drop::kPower)) return 0;
    // The spawn column is where running back stops.
    if (firstTurn(e, kWolfMark)) {
        e->moveWork[kWolfSpawnColumn] = e->x;
        e->moveWork[kWolfDashes] = 0;
    }
    const int32_t before = e->moveWork[kWolfState];
    const int32_t pose = wolfStep(e);
    // The leave signal is taken on any turn whose step did not start in the dash or leaving state.
    // The dash's own turn is never cut short, and the switch comes by the next turn at the latest.
    const bool mayLeave = before != kWolfDash && before != kWolfLeaving;
    if (mayLeave && e->moveWork[kWolfLeaveSignal] != 0) e->moveWork[kWolfState] = kWolfLeaving;
    return pose;
}

int32_t mp_zakofairy_sc2st2_unique1(Entity* e) {
    if (!turnGoesOn(e, Drop::kUniqueFairy)) return 0;
    if (firstTurn(e, kU1Mark)) {
        e->moveWork[kU1Turn] = 0;
        e->moveWork[kU1RowStep] = 0;
        e->moveWork[kU1MoveTimer] = kU1MoveEvery;
        e->moveWork[kU1ShotTimer] = kU1FirstShot;
        e->moveWork[kU1Toggle] = 0;
    }
    if (++e->moveWork[kU1Turn] >= kU1LeaveTurn) {
        e->x += 2;
        return 0;
    }
    const int tick = e->hp < e->prevHp ? 2 : 1;  // a hit this turn runs the timers twice
    e->moveWork[kU1MoveTimer] -= tick;
    e->moveWork[kU1ShotTimer] -= tick;
    // Timers add their period back instead of resetting, so a double tick that goes below zero
    // carries over into the next period.
    if (e->moveWork[kU1ShotTimer] <= 0) {
        e->moveWork[kU1ShotTimer] += kU1ShotEvery;
        unique1Volley(e);
    }
    if (e->moveWork[kU1MoveTimer] <= 0) {
        e->moveWork[kU1MoveTimer] += kU1MoveEvery;
        nextUniqueRow(e, kU1RowStep);
    }
    return 0;
}

int32_t mp_zakofairy_sc2st2_unique2(Entity* e) {
    if (!turnGoesOn(e, Drop::kUniqueFairy)) return 0;
    if (firstTurn(e, kU2Mark)) {
        for (int slot : {kU2Turn, kU2RowStep, kU2Volleys, kU2Period, kU2Toggle}) e->moveWork[slot] = 0;
    }
    if (++e->moveWork[kU2Turn] >= kU2LeaveTurn || e->moveWork[kUnique2LeaveSignal] != 0) {
        e->x += 2;
        return 0;
    }
    // Hurt means HP at half of maxHp or less.
    const bool hurt = e->hp * 2 <= e->maxHp;
    const int period = byDifficulty(hurt ? kU2PeriodHurt : kU2PeriodHealthy, e);
    const int volleys = e->moveWork[kU2Volleys];
    // On the first turn of each period that follows every second volley, it moves to the next row
    // of the cycle.
    if (++e->moveWork[kU2Period] == 1 && volleys % 2 == 0 && volleys != 0) nextUniqueRow(e, kU2RowStep);
    if (e->moveWork[kU2Period] >= period) {
        // Fires a 2x2 block at columns x-2 and x-1 on rows top and top+1; top alternates between
        // y-1 and y, so at y = 0 the rows are -1..0 and then 0..1.
        const int top = e->moveWork[kU2Toggle] == 0 ? e->y - 1 : e->y;
        for (int dx : {-2, -1}) {
            for (int dy : {0, 1}) fireBlockBullet(e, e->x + dx, top + dy);
        }
        e->moveWork[kU2Toggle] ^= 1;
        e->moveWork[kU2Period] = 0;
        ++e->moveWork[kU2Volleys];
    }
    return 0;
}

int32_t ap_wolfie_backstab(Entity* e, DrawField* field) {
    // Frames since the turn began drive every animation step in this drawing.
    const int p = GameControl::GetInstance().framesSinceTurn;
    WolfImage im{kWolfHurtSprite, 0.0, 0.0, false};
    double angle = 0.0;
    const GameControl& g = GameControl::GetInstance();
    im.x = g.fieldOriginX + e->x * g.cellSize;
    im.y = g.fieldOriginY + e->y * g.cellSize;
    // knockoutFlight reports whether the wolf is in its defeat flight; when it is not, the pose
    // replaces the hurt-sprite image.
    const bool dying = knockoutFlight(e, im.x, im.y, angle, 17, 18, 19, 15, 16, 17, 18, 19);
    if (!dying) im = wolfPose(e, field, p);
    // The trail is shifted and queued before the body; wolfPose may already have queued a flash or
    // lunge copy.
    shiftTrail(e, im, p);
    drawTrail(e, field);
    field->queueSprite({.family = e->kind, .id = static_cast<uint64_t>(im.sprite), .priority = kWolfPriority,
                        .x = im.x, .y = im.y, .angle = angle, .mirror = im.mirror, .originX = 0.5,
                        .originY = 0.5});
    // The HP bar follows the drawn position, including any slide or hop, offset by 40.
    drawEnemyHPBar(e, im.x, im.y, kWolfHpBarOffset, 1.0, 1.0);
    drawGuardBreak(e, field, static_cast<int>(im.x), static_cast<int>(im.y), p);
    return 0;
}
