/*
 * Turn logic for stage 3's brown rabbit, DJ rabbit, fan balls and unique fairy, plus the shot
 * helpers they fire through. Each turn function first calls turnGoesOn, which drops pickups on the
 * killed turn and stops a dying enemy. retreatStep then owns the turn while it returns nonzero.
 * Only after that does the enemy run its own step counter in moveWork, returning the pose to draw.
 * Fan balls link to a DJ rabbit by storing its handle and offset and follow it while it stands.
 * The unique fairy refills a chevron of fan balls on fixed turns.
 */
#include "game/stages/scenario2/sc2_stage3_rabbits.h"

#include <algorithm>
#include <cstdlib>

#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kStraightLook = StrCode("ap_generic_bullet_straight");
constexpr StringCode kRabbitBulletLook = StrCode("ap_rabbitbullet");
constexpr StringCode kBallLook = StrCode("ap_onmyoBall");

constexpr int32_t kBulletDamage = 1;
constexpr int kSizeSlot = 11;  // animWorkReal slot of a bullet's drawn size
constexpr double kRabbitBulletSize = 0.888;
constexpr double kBallShotSize = 1.25;

constexpr int kDifficulties = 5;
int byDifficulty(const int (&table)[kDifficulties], int difficulty) {
    return table[std::clamp(difficulty, static_cast<int>(kDifficultyEasy), static_cast<int>(kDifficultyNightmare))];
}

struct XyTuple {
    int32_t dx, dy, period, delay, lifetime;
};

// x and y are the absolute spawn cell and the previous cell is the shooter's. The tuple fills the
// XY movement's five work words in order.
Entity* fireXy(const Entity* shooter, int x, int y, StringCode group, int32_t sprite, StringCode look,
               const XyTuple& t) {
    Entity* p = createProjectile();
    p->attackLevel = kBulletDamage;
    p->x = x;
    p->y = y;
    p->prevX = shooter->x;
    p->prevY = shooter->y;
    p->kind = group;
    p->spriteId = static_cast<StringCode>(sprite);
    p->movementKey = kXyMovement;
    p->animationKey = look;
    p->moveWork[0] = t.dx;
    p->moveWork[1] = t.dy;
    p->moveWork[2] = t.period;
    p->moveWork[3] = t.delay;
    p->moveWork[4] = t.lifetime;
    return p;
}

// Drops on the turn the HP ran out; false while dying.
bool turnGoesOn(Entity* e, int powerItems, int hearts) {
    if (e->flags & kEntityKilled) {
        for (int i = 0; i < powerItems; ++i) dropPickup(e, 0, kSmallPickupPower);
        for (int i = 0; i < hearts; ++i) dropPickup(e, 0, kSmallPickupHeart);
    }
    return !e->isDying();
}

// --- the brown rabbit ---------------------------------------------------------------

constexpr RetreatBurst kBrownBurst{kRabbitBulletGroup, 2, kRabbitBulletLook, kRabbitBulletSize};
constexpr int32_t kBrownRetreatPoses[] = {0, 3, 4, 2, 4};  // by step; 0 from 5 on
constexpr int kBrownCycle = 8;
constexpr int32_t kRabbitShotSprite = 8;
constexpr int32_t kRabbitLunaticShotSprite = 9;
constexpr int kRabbitShotLifetime[kDifficulties] = {2, 3, 5, 6, 9};
constexpr int kRabbitShotDelay = 2;
constexpr int kRowEdge = 2;

struct CellStep {
    int dx, dy;
};
constexpr CellStep kOrthogonal[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Four shots start on the rabbit's neighbours and move away from it. Nightmare adds a fifth on the
// rabbit's own cell with step (0, 0), which stays put.
void rabbitShot(const Entity* e, int32_t sprite) {
    for (CellStep s : kOrthogonal) fireRabbitShot(e, s.dx, s.dy, sprite);
    if (e->difficulty >= kDifficultyNightmare) fireRabbitShot(e, 0, 0, sprite);
}

// Bounces the hop direction off rows -2 and 2.
void bounce(Entity* e) {
    int& dir = e->moveWork[kBrownDirection];
    // Checked before step 5 changes the row, so a rabbit moving +1 that already stands on row 2
    // turns to -1 before it moves.
    if (dir == 1 && e->y >= kRowEdge) dir = -1;
    else if (dir == -1 && e->y <= -kRowEdge) dir = 1;
}

// Steps 1 to 3 move one column left and step 4 pauses. Step 5 moves left and one row along the
// direction, step 6 moves two rows back, and step 7 moves one column right and two rows forward.
// From row 0 with direction 1 the rows go 1, -1, 1, netting 3 columns left per cycle.
int32_t brownHop(Entity* e, int s) {
    // A nonzero hold-fire word silences every shot. Otherwise step 5 fires on any difficulty, step
    // 7 from Normal, and step 6, with its own sprite, from Lunatic.
    const bool fire = e->moveWork[kBrownHoldFire] == 0;
    const int dir = e->moveWork[kBrownDirection];
    switch (s) {
        case 1:
        case 2:
        case 3: --e->x; return 0;
        case 4: return 2;
        case 5:
            bounce(e);
            --e->x;
            e->y += e->moveWork[kBrownDirection];
            if (fire) rabbitShot(e, kRabbitShotSprite);
            return 3;
        case 6:
            e->y -= 2 * dir;
            if (fire && e->difficulty >= kDifficultyLunatic) rabbitShot(e, kRabbitLunaticShotSprite);
            return 4;
        case 7:
            ++e->x;
            e->y += 2 * dir;
            if (fire && e->difficulty >= kDifficultyNormal) rabbitShot(e, kRabbitShotSprite);
            return 3;
        default: return 0;
    }
}

// --- the DJ rabbit ------------------------------------------------------------------

constexpr RetreatBurst kDjBurst{kRabbitBulletGroup, 10, kRabbitBulletLook, kRabbitBulletSize};
constexpr int32_t kDjRetreatPoses[] = {0, 0, 1, 0, 2};  // by step; 0 from 5 on
constexpr CellStep kDiagonalRing[] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr CellStep kOrthogonalRing[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
constexpr int32_t kDiagonalRingSprite = 18;
constexpr int32_t kOrthogonalRingSprite = 8;
constexpr int32_t kNoteSprite = 2;
constexpr int kNoteLifetime = 99;

// c counts from 1, so the first turn is case 1. Per 8 turns the rabbit moves 6 columns along dir
// (1+1+1+1+2). Cases 3 and 7 stand still. The ring shots obey the hold-fire word, but the notes of
// case 0 do not (one from Hard, three rows from Lunatic).
int32_t djStep(Entity* e, int c, int dir) {
    const bool fire = e->moveWork[kDjHoldFire] == 0;
    switch (c % 8) {
        case 0:
            if (e->difficulty >= kDifficultyHard) fireDjNote(e, dir, 0, dir);
            if (e->difficulty >= kDifficultyLunatic) {
                fireDjNote(e, dir, 1, dir);
                fireDjNote(e, dir, -1, dir);
            }
            return 2;
        case 1:
        case 5:
            e->x += dir;
            if (fire)
                for (CellStep s : kDiagonalRing) fireDjRingShot(e, s.dx, s.dy, kDiagonalRingSprite);
            return 0;
        case 2:
        case 6:
            e->x += dir;
            if (fire)
                for (CellStep s : kOrthogonalRing) fireDjRingShot(e, s.dx, s.dy, kOrthogonalRingSprite);
            return 1;
        case 4: e->x += 2 * dir; return 1;
        default: return 0;
    }
}

// Fan balls that follow nobody and stand side by side with the rabbit now
// follow it, keeping their offsets.
void gatherFans(const Entity* rabbit) {
    for (StringCode key : {kSc2St3FanBall1Key, kSc2St3FanBall2Key}) {
        for (Entity* b = findEnemyByMovement(key); b != nullptr; b = findEnemyByMovement(key, b)) {
            // Only balls that follow no rabbit yet are taken, and only from an orthogonal
            // neighbour cell (|dx|+|dy| = 1). A ball at (rabbit.x+1, rabbit.y) stores offset (1,
            // 0) and keeps it as the rabbit walks.
            if (b->moveWork[kFanFollowed] != 0) continue;
            const int dx = b->x - rabbit->x, dy = b->y - rabbit->y;
            if (std::abs(dx) + std::abs(dy) != 1) continue;
            b->moveWork[kFanFollowed] = static_cast<int32_t>(rabbit->handle);
            b->moveWork[kFanOffsetX] = dx;
            b->moveWork[kFanOffsetY] = dy;
        }
    }
}

// --- the fan balls ------------------------------------------------------------------

constexpr RetreatBurst kFanBurst{kBallShotGroup, 14, kStraightLook, kBallShotSize};
constexpr int kNoPeriod = 0;
// Fan 1 fires every 8 turns alone, and while following every 8, 4, 4, 4 or 2 turns by difficulty.
// Fan 2 fires only while following, and never on the two lowest difficulties (period 0).
constexpr int kFan1FollowingPeriod[kDifficulties] = {8, 4, 4, 4, 2};
constexpr int kFan1AlonePeriod = 8;
constexpr int kFan2FollowingPeriod[kDifficulties] = {kNoPeriod, kNoPeriod, 16, 16, 2};
constexpr int32_t kFanShotSprite = 12;
constexpr int32_t kFanFastShotSprite = 14;
constexpr int kFanLeaveStep = 3;

// Follows its rabbit when it still stands; the firing period (0 none).
int fanFollow(Entity* ball, int variant) {
    bool following = false;
    if (ball->moveWork[kFanFollowed] != 0) {
        const Entity* rabbit = getEnemyPtr(static_cast<EntityHandle>(ball->moveWork[kFanFollowed]));
        // A missing, dying or killed rabbit clears the handle. The ball stays on its last cell,
        // and gatherFans may later attach it to another rabbit.
        if (rabbit == nullptr || rabbit->isDying() || (rabbit->flags & kEntityKilled)) {
            ball->moveWork[kFanFollowed] = 0;
        } else {
            following = true;
            ball->x = rabbit->x + ball->moveWork[kFanOffsetX];
            ball->y = rabbit->y + ball->moveWork[kFanOffsetY];
        }
    }
    ball->animWork[kFanFollowingAnimWord] = following ? 1 : 0;
    if (variant == 1) return following ? byDifficulty(kFan1FollowingPeriod, ball->difficulty) : kFan1AlonePeriod;
    return following ? byDifficulty(kFan2FollowingPeriod, ball->difficulty) : kNoPeriod;
}

// --- the unique fairy ---------------------------------------------------------------

constexpr CellStep kChevron[] = {{11, -2}, {10, -1}, {9, 0}, {10, 1}, {11, 2}};
constexpr int kChevronBallHp[kDifficulties] = {5, 5, 13, 16, 25};
constexpr int kChevronPeriod = 8;
constexpr int kAttackBitFifthColour = 4;

bool fanBallOn(int x, int y) {
    for (Entity* b = findEnemyByMovement(kSc2St3FanBall1Key); b != nullptr;
         b = findEnemyByMovement(kSc2St3FanBall1Key, b))
        if (b->x == x && b->y == y) return true;
    return false;
}

void makeChevronBall(const Entity* fairy, CellStep cell) {
    Entity* b = createEnemy();
    b->flags = kEntityLive | kEntityLastGroup;
    // The chevron cell is absolute, columns 9 to 11 with the tip at column 9 on row 0. Only the
    // previous cell is the fairy's.
    b->x = cell.dx;
    b->y = cell.dy;
    b->prevX = fairy->x;
    b->prevY = fairy->y;
    b->difficulty = fairy->difficulty;
    b->hp = b->prevHp = b->maxHp = byDifficulty(kChevronBallHp, fairy->difficulty);
    b->guardTurns = b->prevGuardTurns = fairy->difficulty == kDifficultyEasy ? 0 : 1;
    b->attackLevel = b->defence = 0;
    b->movementKey = kSc2St3FanBall1Key;
    b->animationKey = kBallLook;
    // The shot-turn count starts at the fairy's turn, so a ball rebuilt on turn 17 starts 16 turns
    // closer to the firing limit, and to leaving, than one built on turn 1.
    b->moveWork[kFanShotTurns] = fairy->moveWork[kUniqueFairyTurn];
    b->kind = kAttackBitGroups[kAttackBitFifthColour];
}

}  // namespace

int32_t mp_p_rabbit_sc2st3_01(Entity* self) {
    if (!turnGoesOn(self, 1, 0)) return 0;
    if (const int r = retreatStep(self, kBrownBurst)) return r < 5 ? kBrownRetreatPoses[r] : 0;
    if (self->moveWork[kBrownStarted] == 0) {
        self->moveWork[kBrownStarted] = 1;
        // The phase word seeds the step, staggering rabbits within the 8-step cycle. For example,
        // phase 4 makes the first turn step 5, the firing hop.
        self->moveWork[kBrownStep] = self->moveWork[kBrownPhase];
        // An unset direction (0) becomes +1 when y >= 0 and -1 otherwise.
        if (self->moveWork[kBrownDirection] == 0) self->moveWork[kBrownDirection] = self->y >= 0 ? 1 : -1;
    }
    const int step = ++self->moveWork[kBrownStep];
    return brownHop(self, step % kBrownCycle);
}

void fireRabbitShot(const Entity* rabbit, int dx, int dy, int32_t sprite) {
    Entity* p = fireXy(rabbit, rabbit->x + dx, rabbit->y + dy, kRabbitBulletGroup, sprite, kRabbitBulletLook,
                       XyTuple{dx, dy, 1, kRabbitShotDelay, byDifficulty(kRabbitShotLifetime, rabbit->difficulty)});
    p->animWorkReal[kSizeSlot] = kRabbitBulletSize;
}

int32_t mp_dj_rabbit_sc2st3_01(Entity* self) {
    if (!turnGoesOn(self, 1, 0)) return 0;
    if (self->moveWork[kDjStarted] == 0) {
        self->moveWork[kDjStarted] = 1;
        self->moveWork[kDjSide] = self->x > 0 ? kDjWalksLeft : kDjWalksRight;
    }
    if (const int r = retreatStep(self, kDjBurst)) return r < 5 ? kDjRetreatPoses[r] : 0;
    const int c = ++self->moveWork[kDjTurn];
    const int dir = self->moveWork[kDjSide] == kDjWalksRight ? 1 : -1;
    const int32_t pose = djStep(self, c, dir);
    gatherFans(self);
    if (self->moveWork[kDjSide] == kDjWalksRight && self->x >= kDjTurnColumn) {
        self->moveWork[kDjSide] = kDjWalksLeft;
        self->x = kDjTurnColumn;
    }
    return self->moveWork[kDjSide] == kDjWalksRight ? pose + kDjMirroredPose : pose;
}

void fireDjRingShot(const Entity* rabbit, int dx, int dy, int32_t sprite) {
    const bool nightmare = rabbit->difficulty >= kDifficultyNightmare;
    // Below Nightmare the ring shots have step (0, 0) and a lifetime of 1, so they only mark the
    // cells around the rabbit. On Nightmare they fly outward along their offset for two turns.
    // From Lunatic they wait one turn first.
    const XyTuple t{nightmare ? dx : 0, nightmare ? dy : 0, 1, rabbit->difficulty >= kDifficultyLunatic ? 1 : 0,
                    nightmare ? 2 : 1};
    fireXy(rabbit, rabbit->x + dx, rabbit->y + dy, kXyBulletGroup, sprite, kStraightLook, t);
}

void fireDjNote(const Entity* rabbit, int dx, int dy, int xStep) {
    Entity* p = fireXy(rabbit, rabbit->x + dx, rabbit->y + dy, kRabbitBulletGroup, kNoteSprite, kRabbitBulletLook,
                       XyTuple{xStep, 0, 1, 1, kNoteLifetime});
    p->animWorkReal[kSizeSlot] = kRabbitBulletSize;
}

int32_t fanBallTurn(Entity* ball, int variant) {
    if (!turnGoesOn(ball, 1, 0)) return 0;
    // The counter increments before the first-turn setup resets it to 0. The first turn therefore
    // sees counter 0 and, with any nonzero period, fires at once, since 0 % period is 0.
    ++ball->moveWork[kFanTurn];
    if (ball->moveWork[kFanStarted] == 0) {
        ball->moveWork[kFanStarted] = 1;
        ball->moveWork[kFanTurn] = 0;
        ball->moveWork[kFanFollowed] = 0;
    }
    if (retreatStep(ball, kFanBurst) != 0) return 0;
    const int period = fanFollow(ball, variant);
    const int counter = ball->moveWork[kFanTurn];
    if (period != kNoPeriod && ball->moveWork[kFanShotTurns] < kFanShotTurnLimit && counter % period == 0) {
        fireBitShot(ball, -1, kFanShotSprite);
        if (ball->difficulty >= kDifficultyNormal) fireBitShot(ball, -2, kFanFastShotSprite);
    }
    const int shotTurns = ++ball->moveWork[kFanShotTurns];
    // Past the limit an unfollowed ball leaves 3 columns a turn: from column 0 or left of it, to
    // the left, otherwise to the right.
    if (shotTurns >= kFanShotTurnLimit && ball->animWork[kFanFollowingAnimWord] == 0)
        ball->x += ball->x <= 0 ? -kFanLeaveStep : kFanLeaveStep;
    return 0;
}

int32_t mp_ball_sc2st3_dj_fan_1(Entity* self) { return fanBallTurn(self, 1); }
int32_t mp_ball_sc2st3_dj_fan_2(Entity* self) { return fanBallTurn(self, 2); }

int32_t mp_zakofairy_sc2st3_unique1(Entity* self) {
    if (!turnGoesOn(self, 3, 3)) return 0;
    const int c = ++self->moveWork[kUniqueFairyTurn];
    if (c >= kUniqueLeaveTurn) {
        self->x += 2;
        return 0;
    }
    // Rebuilds on turns 1, 9, 17 and so on up to kUniqueLastRebuild, filling only chevron cells
    // that hold no fan-1 ball. The leave check comes first, so from kUniqueLeaveTurn on the fairy
    // only walks right 2 columns a turn.
    if (c % kChevronPeriod == 1 && c <= kUniqueLastRebuild) {
        for (CellStep cell : kChevron)
            if (!fanBallOn(cell.dx, cell.dy)) makeChevronBall(self, cell);
    }
    return 0;
}
