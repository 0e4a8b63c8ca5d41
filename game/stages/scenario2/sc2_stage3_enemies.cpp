/*
 * Runs the per-turn movers of stage 3's ordinary enemies and makes what they fire or leave behind.
 * Each fairy and bit mover first hands out death drops and stops while dying (turnGoesOn), then
 * defers to retreatStep once the send-away has set the retreat word, and only otherwise plays its
 * pattern from counters in moveWork. Fairy 2 makes its attack bits on its first turn; each bit
 * holds the fairy's handle and keeps its slot beside it until the fairy dies or goes, then drifts
 * left. The bomb fairy places one bomb, thrown or dropped at death, and mp_enemybomb counts that
 * bomb down to a diamond-shaped blast.
 */
#include "game/stages/scenario2/sc2_stage3_enemies.h"

#include <algorithm>
#include <cstdlib>

#include "engine/media/sound_control.h"
#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario2/sc2_stage1_enemies.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"

namespace {

constexpr StringCode kStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kVanishingXyMovement = StrCode("mp_xy_movement_auto_disappear");
constexpr StringCode kStraightLook = StrCode("ap_generic_bullet_straight");
constexpr StringCode kTalismanLook = StrCode("ap_ofudaBullet_speedy");
constexpr StringCode kBallLook = StrCode("ap_onmyoBall");

constexpr int32_t kBulletDamage = 1;
constexpr int kFixedRowMin = -2;
constexpr int kFixedRowMax = 2;
constexpr int kSizeSlot = 11;      // animWorkReal slot of a bullet's drawn size
constexpr int kStretchXSlot = 12;  // animWorkReal slots of a bit shot's stretch
constexpr int kStretchYSlot = 13;
constexpr double kBallShotSize = 1.25;
constexpr int32_t kBitShotLifetime = 20;

constexpr int kDifficulties = 5;
// Clamps the difficulty into the Easy..Nightmare range before indexing, so a difficulty outside it
// reads the nearest end of the five-entry table.
int byDifficulty(const int (&table)[kDifficulties], int difficulty) {
    return table[std::clamp(difficulty, static_cast<int>(kDifficultyEasy), static_cast<int>(kDifficultyNightmare))];
}

bool onFixedRows(int row) { return row >= kFixedRowMin && row <= kFixedRowMax; }

Entity& activePlayer() { return GameControl::GetInstance().activeWorld().player; }

// The previous cell is the shooter's cell, not the firing cell, so anything reading prevX/prevY
// sees the projectile come from the shooter.
Entity* newProjectile(const Entity* shooter, int x, int y, StringCode group, int32_t sprite, StringCode movement,
                      StringCode look) {
    Entity* p = createProjectile();
    p->attackLevel = kBulletDamage;
    p->x = x;
    p->y = y;
    p->prevX = shooter->x;
    p->prevY = shooter->y;
    p->kind = group;
    p->spriteId = static_cast<StringCode>(sprite);
    p->movementKey = movement;
    p->animationKey = look;
    return p;
}

struct XyTuple {
    int32_t dx, dy, period, delay, lifetime;
};

Entity* fireXy(const Entity* shooter, int x, int y, StringCode group, int32_t sprite, StringCode movement,
               StringCode look, const XyTuple& t) {
    Entity* p = newProjectile(shooter, x, y, group, sprite, movement, look);
    p->moveWork[0] = t.dx;
    p->moveWork[1] = t.dy;
    p->moveWork[2] = t.period;
    p->moveWork[3] = t.delay;
    p->moveWork[4] = t.lifetime;
    return p;
}

// A straight projectile moving `speed` columns left every `period` turns;
// freed at once off rows -2..2.
void fireStraightOnRow(const Entity* shooter, int x, int row, StringCode group, int32_t sprite, StringCode look,
                       int speed, int period) {
    Entity* p = newProjectile(shooter, x, row, group, sprite, kStraightMovement, look);
    // A row outside -2..2 clears every flag instead of setting the speed words; this is how fairy
    // 3's outward talismans vanish when their row is off the field.
    if (!onFixedRows(row)) {
        p->flags = 0;
        return;
    }
    p->moveWork[0] = speed;
    p->moveWork[1] = period;
}

// --- the prologue -------------------------------------------------------------------

enum class Drop { kPower, kBombFairy };

// Makes the drops on the turn the HP ran out; false while dying.
bool turnGoesOn(Entity* e, Drop drop) {
    // Drops are keyed on the killed flag: an ordinary enemy leaves one small power item; the bomb
    // fairy leaves two power items and a heart and puts its bomb on its own cell, which
    // placeEnemyBomb skips if the fairy already threw one.
    if (e->flags & kEntityKilled) {
        if (drop == Drop::kPower) {
            dropPickup(e, 0, kSmallPickupPower);
        } else {
            dropPickup(e, 0, kSmallPickupPower);
            dropPickup(e, 0, kSmallPickupPower);
            dropPickup(e, 0, kSmallPickupHeart);
            placeEnemyBomb(e, e->x, e->y);
        }
    }
    return !e->isDying();
}

// The small fairies' pose on retreat step r.
int32_t fairyRetreatPose(int r) { return (r == 2 || r == 3) ? 4 : 0; }

constexpr RetreatBurst kFairy1Burst{kStraightBulletGroup, 16, kStraightLook, 0.0};
constexpr RetreatBurst kFairy2Burst{kXyBulletGroup, 4, kStraightLook, 0.0};
constexpr RetreatBurst kBitBurst{kBallShotGroup, 4, kStraightLook, kBallShotSize};
constexpr RetreatBurst kFairy3Burst{kBallShotGroup, 4, kTalismanLook, 0.0};
constexpr RetreatBurst kBombFairyBurst{kXyBulletGroup, 0, kStraightLook, kBallShotSize};

struct CellStep {
    int dx, dy;
};
constexpr CellStep kOrthogonalBurst[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
constexpr CellStep kDiagonalBurst[] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

void burstAround(const Entity* e, const RetreatBurst& burst) {
    auto place = [&](CellStep s) {
        Entity* p = fireXy(e, e->x + s.dx, e->y + s.dy, burst.group, burst.sprite, kXyMovement, burst.look,
                           XyTuple{0, 0, 0, 0, 1});
        p->animWorkReal[kSizeSlot] = burst.size;
    };
    for (CellStep s : kOrthogonalBurst) place(s);
    if (e->difficulty >= kDifficultyNormal)
        for (CellStep s : kDiagonalBurst) place(s);
}

// The first retreat move goes outward from the middle row: back one column on row 0, up on a
// negative row, down on a positive one; the chosen way is stored in kRetreatDir for steps 2 and 3.
void sidestepOut(Entity* e) {
    if (e->y == 0) {
        e->moveWork[kRetreatDir] = kRetreatBack;
        --e->x;
    } else if (e->y < 0) {
        e->moveWork[kRetreatDir] = kRetreatUp;
        --e->y;
    } else {
        e->moveWork[kRetreatDir] = kRetreatDown;
        ++e->y;
    }
}

// Moves along the sidestep's axis: `amount` times its outward direction.
void sidestepBy(Entity* e, int amount) {
    switch (e->moveWork[kRetreatDir]) {
        case kRetreatBack: e->x -= amount; break;
        case kRetreatUp: e->y -= amount; break;
        default: e->y += amount; break;
    }
}

// --- fairy 1 ------------------------------------------------------------------------

constexpr int kFairy1FireStep = 7;
constexpr int kFairy1HardFireStep = 8;
constexpr int kFairy1LeaveStep = 14;

// --- fairy 2 and its bits -----------------------------------------------------------

constexpr int kFairy2LeaveTurn = 32;  // past it, it leaves even with bits left
constexpr int kFairy2MovePeriod = 4;

// The bits each formation makes, in making order; -1 ends a row.
constexpr int kFormationBits[kAttackBitFormations][7] = {
    {0, 1, 2, -1},
    {0, 3, 4, -1},
    {5, 3, 4, -1},
    {3, 4, -1},
    {0, 1, 2, 3, 4, 5, -1},
};

constexpr int kBitHp[kDifficulties] = {12, 16, 18, 18, 25};
constexpr int kBitPeriodAttached[kDifficulties] = {8, 8, 6, 6, 4};
constexpr int kBitPeriodLoose[kDifficulties] = {8, 4, 4, 4, 2};
constexpr int kBitLooseThreshold = 2;
// Slot offsets from the fairy by bit index: 0 one column to its left, 1 and 2 on the left
// diagonals, 3 and 4 one row either side, 5 two columns left, 6 one right, 7 three left.
constexpr CellStep kBitPlaces[8] = {{-1, 0}, {-1, -1}, {-1, 1}, {0, -1}, {0, 1}, {-2, 0}, {1, 0}, {-3, 0}};
constexpr int32_t kBitShotSprite = 12;
constexpr int32_t kBitFastShotSprite = 14;

bool bitAlive(const Entity* bit, EntityHandle owner) {
    return static_cast<EntityHandle>(bit->moveWork[kBitOwner]) == owner && !(bit->flags & kEntityKilled) &&
           !bit->isDying();
}

bool hasLiveBit(const Entity* fairy) {
    for (Entity* b = findEnemyByMovement(kSc2St3AttackBitKey); b != nullptr;
         b = findEnemyByMovement(kSc2St3AttackBitKey, b))
        if (bitAlive(b, fairy->handle)) return true;
    return false;
}

// The formation word is clamped to 0..4 and each row stops at -1, so formation 4 makes all six
// indexes 0..5 and formation 3 only the two bits beside the fairy.
void makeFormationBits(const Entity* fairy) {
    const int formation = std::clamp(fairy->moveWork[kFairy2Formation], 0, kAttackBitFormations - 1);
    for (int index : kFormationBits[formation]) {
        if (index < 0) break;
        makeAttackBit(fairy, index);
    }
}

// Tracks whether the bit's fairy is still there; returns it when alive.
const Entity* followOwner(Entity* bit) {
    // Looseness accumulates: a missing owner adds 2 per turn and a dying one adds 1, so a bit goes
    // loose at once when its fairy is gone but only on the second turn of the fairy's dying.
    const Entity* owner = getEnemyPtr(static_cast<EntityHandle>(bit->moveWork[kBitOwner]));
    if (owner == nullptr) bit->moveWork[kBitLoose] += 2;
    else if (owner->isDying()) bit->moveWork[kBitLoose] += 1;
    return owner;
}

// Hard and up add the two-column fast shot on every volley, Normal only when its toggle count is
// even, so every second volley, and Easy never.
void bitVolley(Entity* bit) {
    fireBitShot(bit, -1, kBitShotSprite);
    if (bit->difficulty >= kDifficultyHard) {
        fireBitShot(bit, -2, kBitFastShotSprite);
    } else if (bit->difficulty == kDifficultyNormal) {
        if (++bit->moveWork[kBitToggle] % 2 == 0) fireBitShot(bit, -2, kBitFastShotSprite);
    }
}

// --- fairy 3 ------------------------------------------------------------------------

constexpr int32_t kTalismanSprite = 4;
constexpr int kFairy3Cycle = 8;

void talismanPair(const Entity* e, int row) {
    for (int dx = 0; dx <= 1; ++dx)
        fireStraightOnRow(e, e->x + dx, row, kBallShotGroup, kTalismanSprite, kTalismanLook, 2, 0);
}

// Fires on an eight-turn cycle of c: own row on 1 and 3, from Normal one row toward row 0 on 2 and
// one row away on 4, from Lunatic own row again on 5. Row 0 counts as positive, so d is -1 there.
// Example: at row -2, turn 2 fires on row -1 and turn 4 on row -3, which fireStraightOnRow frees
// at once.
void fairy3Volley(const Entity* e, int c) {
    const int d = e->y < 0 ? 1 : -1;  // toward the middle
    switch (c % kFairy3Cycle) {
        case 1:
        case 3: talismanPair(e, e->y); break;
        case 2:
            if (e->difficulty >= kDifficultyNormal) talismanPair(e, e->y + d);
            break;
        case 4:
            if (e->difficulty >= kDifficultyNormal) talismanPair(e, e->y - d);
            break;
        case 5:
            if (e->difficulty >= kDifficultyLunatic) talismanPair(e, e->y);
            break;
        default: break;
    }
}

// Past its attack turns it drifts right: two columns a turn after turn 16 on Easy and Normal,
// after 24 on Hard, and one column a turn after 24 otherwise.
void fairy3Leave(Entity* e, int c) {
    switch (e->difficulty) {
        case kDifficultyEasy:
        case kDifficultyNormal:
            if (c > 16) e->x += 2;
            break;
        case kDifficultyHard:
            if (c > 24) e->x += 2;
            break;
        default:
            if (c > 24) e->x += 1;
            break;
    }
}

// --- the bomb fairy and the bomb ----------------------------------------------------

constexpr int kBombFairyAimColumn = 6;  // at or left of it, it stops to throw
constexpr int kBombFairyLeaveStep = 3;

enum BombFairyPose : int32_t {
    kPoseStill = 0,
    kPoseWalk = 1,
    kPoseAim = 2,
    kPoseThrow = 3,
    kPoseAway = 8,
};

// From retreat step 5 the throw pose shows while it moves left and the away pose otherwise.
int32_t bombFairyRetreatPose(const Entity* e, int r) {
    switch (r) {
        case 1:
        case 3: return kPoseThrow;
        case 2:
        case 4: return kPoseAway;
        default: return e->x < e->prevX ? kPoseThrow : kPoseAway;
    }
}

constexpr int32_t kBombHp = 99999;
constexpr int kBombReach = 3;  // cells within this many steps are hit
constexpr int kBombPlayerDamage[kDifficulties] = {3, 5, 7, 10, 999};
constexpr int kBombEnemyDamage = 100;
constexpr double kBombShake = 48.0;
constexpr double kExplosionVolume = 1.0, kExplosionRate = 1.8;
constexpr double kExplosionLayerVolume = 0.33, kExplosionLayerRate = 3.75;
constexpr double kBombHitVolume = 0.7, kBombHitRate = 1.25;

enum BombState : int32_t { kBombNew = 0, kBombLanded = 1, kBombTicking = 2 };

// Shake and sounds are skipped while simulating, but damage is always dealt; the shake keeps the
// larger of the running and bomb values.
void explode(Entity* bomb) {
    GameControl& g = GameControl::GetInstance();
    SoundControl& sound = SoundControl::GetInstance();
    if (!g.simulating) {
        g.screenShake = std::max(g.screenShake, kBombShake);
        sound.PlaySE(kBombExplosionSound, kExplosionVolume, kExplosionRate, 0, 0);
        sound.PlaySE(kBombExplosionLayerSound, kExplosionLayerVolume, kExplosionLayerRate, 0, 0);
    }
    const int playerDamage = byDifficulty(kBombPlayerDamage, bomb->difficulty);
    // Covers the 25 cells with |dx|+|dy| at most 3, hitting the player and then enemies on each;
    // the hit sound plays once per cell where player damage returned more than 0.
    for (int dx = -kBombReach; dx <= kBombReach; ++dx) {
        for (int dy = -kBombReach; dy <= kBombReach; ++dy) {
            if (std::abs(dx) + std::abs(dy) > kBombReach) continue;
            const int x = bomb->x + dx, y = bomb->y + dy;
            if (damageAtCell(x, y, playerDamage, true) > 0)
                sound.PlaySE(kBombHitSound, kBombHitVolume, kBombHitRate, 0, 0);
            damageAtCell(x, y, kBombEnemyDamage, false);
        }
    }
}

}  // namespace

// --- the retreat --------------------------------------------------------------------

int retreatStep(Entity* self, const RetreatBurst& burst) {
    // Step 0 means no retreat and the caller carries on with its own pattern; any nonzero return
    // tells the caller to stop there.
    const int r = self->moveWork[kRetreatTurn];
    if (r < 1) return 0;
    // Steps 1 to 3 sidestep out one, in two, out one, so the enemy is back on its start cell after
    // step 3: at row 1 it goes to 2, then 0, then 1. Step 4 stands still.
    if (r == kRetreatBurstStep) {
        burstAround(self, burst);
        sidestepOut(self);
    } else if (r == 2) {
        sidestepBy(self, -2);
    } else if (r == 3) {
        sidestepBy(self, 1);
    } else if (r >= kRetreatLeaveStep) {
        // From step 5 it leaves sideways every turn: left when at or left of column 7, otherwise
        // right.
        self->x += self->x <= kRetreatNearLeftColumn ? -1 : 1;
    }
    self->moveWork[kRetreatTurn] = r + 1;
    return r;
}

// --- handlers -----------------------------------------------------------------------

int32_t mp_fairy_sc2st3_01(Entity* self) {
    if (!turnGoesOn(self, Drop::kPower)) return 0;
    if (self->moveWork[kFairy1Started] == 0) {
        self->moveWork[kFairy1Started] = 1;
        self->moveWork[kFairy1Step] = self->moveWork[kFairy1Phase];
    }
    // The retreat check comes before the step count, so a retreating fairy stops advancing its
    // pattern.
    if (const int r = retreatStep(self, kFairy1Burst)) return fairyRetreatPose(r);
    const int step = ++self->moveWork[kFairy1Step];
    if (step == kFairy1FireStep) fireFairyBullet(self, self->x, self->y, 2, 16);
    if (step == kFairy1HardFireStep && self->difficulty >= kDifficultyHard)
        fireFairyBullet(self, self->x - 2, self->y, 1, 10);
    if (step >= kFairy1LeaveStep) ++self->x;
    return 0;
}

void fireFairyBullet(const Entity* fairy, int column, int row, int speed, int32_t sprite) {
    fireStraightOnRow(fairy, column, row, kStraightBulletGroup, sprite, kStraightLook, speed, 1);
}

int32_t mp_fairy_sc2st3_02(Entity* self) {
    if (!turnGoesOn(self, Drop::kPower)) return 0;
    if (const int r = retreatStep(self, kFairy2Burst)) return fairyRetreatPose(r);
    // The turn count rises before the bits are made, so makeAttackBit copies turn 1 into each
    // bit's turn word.
    const int c = ++self->moveWork[kFairy2Turn];
    if (self->moveWork[kFairy2Started] == 0) {
        self->moveWork[kFairy2Started] = 1;
        makeFormationBits(self);
    }
    // Otherwise it moves on a four-turn cycle: a column left when c is divisible by 4 and a row
    // toward the player's row on the turn after.
    if (!hasLiveBit(self) || c > kFairy2LeaveTurn) {
        self->x += 2;
        return 0;
    }
    switch (c % kFairy2MovePeriod) {
        case 0: --self->x; break;
        case 1: {
            const int toward = activePlayer().y;
            if (toward > self->y) ++self->y;
            else if (toward < self->y) --self->y;
            break;
        }
        default: break;
    }
    return 0;
}

// Bits start on the fairy's cell with its difficulty; index 0 always gets one guard turn and from
// Lunatic up every bit does. The sprite group follows the clamped formation, and the owner word
// holds the fairy's handle for followOwner and bitAlive.
Entity* makeAttackBit(const Entity* fairy, int index) {
    Entity* b = createEnemy();
    b->flags = kEntityLive | kEntityLastGroup;
    b->x = b->prevX = fairy->x;
    b->y = b->prevY = fairy->y;
    b->difficulty = fairy->difficulty;
    b->hp = b->prevHp = b->maxHp = byDifficulty(kBitHp, fairy->difficulty);
    const bool guarded = index == 0 || fairy->difficulty >= kDifficultyLunatic;
    b->guardTurns = b->prevGuardTurns = guarded ? 1 : 0;
    b->attackLevel = b->defence = 0;
    b->kind = kAttackBitGroups[std::clamp(fairy->moveWork[kFairy2Formation], 0, kAttackBitFormations - 1)];
    b->movementKey = kSc2St3AttackBitKey;
    b->moveWork[kBitIndex] = index;
    b->moveWork[kBitTurn] = fairy->moveWork[kFairy2Turn];
    b->moveWork[kBitFire] = 0;
    b->moveWork[kBitOwner] = static_cast<int32_t>(fairy->handle);
    b->animationKey = kBallLook;
    return b;
}

int32_t mp_ball_sc2st3_fairy_atk_bit(Entity* self) {
    if (!turnGoesOn(self, Drop::kPower)) return 0;
    if (self->moveWork[kBitStarted] == 0) {
        self->moveWork[kBitStarted] = 1;
        self->moveWork[kBitFire] = 0;
        self->moveWork[kBitToggle] = 0;
    }
    if (retreatStep(self, kBitBurst) != 0) return 0;
    const Entity* owner = followOwner(self);
    // A loose bit drifts two columns left a turn and uses the loose firing period.
    const bool loose = self->moveWork[kBitLoose] >= kBitLooseThreshold;
    if (loose) self->x -= 2;
    ++self->moveWork[kBitTurn];
    const int fire = ++self->moveWork[kBitFire];
    const int period = byDifficulty(loose ? kBitPeriodLoose : kBitPeriodAttached, self->difficulty);
    // The bit snaps to its slot only while its looseness is 0; on the owner's first dying turn it
    // neither snaps nor drifts, so it stays where it was.
    if (owner != nullptr && self->moveWork[kBitLoose] == 0) {
        const CellStep place = kBitPlaces[std::clamp(self->moveWork[kBitIndex], 0, 7)];
        self->x = owner->x + place.dx;
        self->y = owner->y + place.dy;
    }
    // A volley fires when the fire count leaves remainder 1: with period 4 on fire turns 1, 5, 9;
    // with period 2 on every odd turn.
    if (fire % period == 1) bitVolley(self);
    return 0;
}

// The stretch grows with shot speed: a one-column shot is unstretched, while a two-column shot
// gets t = 1/3, drawing 1.333 wide and 0.8 tall.
void fireBitShot(const Entity* shooter, int xStep, int32_t sprite) {
    Entity* p = fireXy(shooter, shooter->x, shooter->y, kBallShotGroup, sprite, kVanishingXyMovement, kStraightLook,
                       XyTuple{xStep, 0, 1, 0, kBitShotLifetime});
    p->animWorkReal[kSizeSlot] = kBallShotSize;
    const double t = std::clamp((std::abs(xStep) - 1) / 3.0, 0.0, 1.0);
    p->animWorkReal[kStretchXSlot] = 1.0 + t;
    p->animWorkReal[kStretchYSlot] = 1.0 - 0.6 * t;
}

int32_t mp_fairy_sc2st3_03(Entity* self) {
    if (!turnGoesOn(self, Drop::kPower)) return 0;
    if (self->moveWork[kFairy3Started] == 0) {
        self->moveWork[kFairy3Started] = 1;
        self->moveWork[kFairy3Turn] = 0;
    }
    if (const int r = retreatStep(self, kFairy3Burst)) return fairyRetreatPose(r);
    const int c = ++self->moveWork[kFairy3Turn];
    fairy3Volley(self, c);
    fairy3Leave(self, c);
    return 0;
}

// The bomb fairy walks left on even turns until column 6 or less, aims one turn, throws the next,
// then leaves right three columns a turn. Example: from column 8 it reaches 7 on turn 2 and 6 on
// turn 4, aims on 5, throws on 6 and leaves from 7.
int32_t mp_bombfairy_sc2st3(Entity* self) {
    if (!turnGoesOn(self, Drop::kBombFairy)) return 0;
    if (self->moveWork[kBombFairyState] == kBombFairyNew) {
        self->moveWork[kBombFairyState] = kBombFairyWalking;
        self->moveWork[kBombFairyTurn] = 0;
        self->moveWork[kBombFairyPlaced] = 0;
    }
    if (const int r = retreatStep(self, kBombFairyBurst)) return bombFairyRetreatPose(self, r);
    const int c = ++self->moveWork[kBombFairyTurn];
    switch (self->moveWork[kBombFairyState]) {
        case kBombFairyAiming:
            self->moveWork[kBombFairyState] = kBombFairyThrowing;
            return kPoseAim;
        case kBombFairyThrowing:
            self->moveWork[kBombFairyState] = kBombFairyLeaving;
            // The throw lands at column 0 on the fairy's row; a fairy already killed throws
            // nothing, its death drop having placed the bomb on its own cell.
            if (!(self->flags & kEntityKilled)) placeEnemyBomb(self, 0, self->y);
            return kPoseThrow;
        case kBombFairyLeaving:
            self->x += kBombFairyLeaveStep;
            return kPoseAway;
        default:
            if (c % 2 != 0) return kPoseStill;
            --self->x;
            if (self->x <= kBombFairyAimColumn) self->moveWork[kBombFairyState] = kBombFairyAiming;
            return kPoseWalk;
    }
}

// The placed word allows one bomb per fairy, thrown or dropped. The bomb's previous cell is the
// fairy's cell, where the bomb's look starts the throw arc.
void placeEnemyBomb(Entity* bombFairy, int column, int row) {
    if (bombFairy->moveWork[kBombFairyPlaced] != 0) return;
    Entity* b = createEnemy();
    b->flags = kEntityLive | kEntityFirstGroup;
    b->x = column;
    b->y = row;
    b->difficulty = bombFairy->difficulty;
    b->prevX = bombFairy->x;
    b->prevY = bombFairy->y;
    // The HP is set to 0 only by mp_enemybomb when the fuse ends, and the bomb's look reads that
    // to switch to the blast glow.
    b->hp = b->prevHp = b->maxHp = kBombHp;
    b->attackLevel = b->defence = 0;
    b->kind = kEnemyBombGroup;
    b->movementKey = kEnemyBombKey;
    b->animationKey = kEnemyBombLookKey;
    bombFairy->moveWork[kBombFairyPlaced] = 1;
}

// The turn count rises first; the first call resets it to 0 and fills in the default fuse, the
// second marks the bomb ticking. With fuse 3, calls one to four see counts 0, 1, 2, 3, so the
// fourth call explodes.
int32_t mp_enemybomb(Entity* self) {
    if (self->isDying()) return 0;
    ++self->moveWork[kBombTurn];
    if (self->moveWork[kBombState] == kBombNew) {
        self->moveWork[kBombState] = kBombLanded;
        self->moveWork[kBombTurn] = 0;
        if (self->moveWork[kBombFuse] == 0) self->moveWork[kBombFuse] = kBombDefaultFuse;
    } else if (self->moveWork[kBombState] == kBombLanded) {
        self->moveWork[kBombState] = kBombTicking;
    }
    if (self->moveWork[kBombTurn] != self->moveWork[kBombFuse]) {
        if (self->knockRight) ++self->x;
        if (self->knockLeft) --self->x;
        return 0;
    }
    self->flags |= kEntityDying | kEntityKilled;
    if (self->hp == 0) return 0;
    self->hp = 0;
    explode(self);
    return 0;
}
