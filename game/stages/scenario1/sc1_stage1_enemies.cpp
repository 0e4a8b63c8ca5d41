/*
 * Runs the turn patterns and the drawings of the stage's fairies and item carrier. Each pattern
 * runs once per enemy per turn. A shared prologue drops pickups on the turn the enemy is killed
 * and stops enemies that are dying. countOwnTurn then raises a counter kept in moveWork, and
 * difficulty-keyed switches choose the turns on which straight bullets are filled through
 * fillStraightBullet. Drawing builds a FairyPose that eases from prevX/prevY to x/y over the
 * frames since the turn, then queues the body, HP bar and guard break, adding two additive auras
 * for the carrier.
 */
#include "game/stages/scenario1/sc1_stage1_enemies.h"

#include <algorithm>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/hud/stage_hud.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/particle_looks.h"

namespace {

// Keys stamped on every straight bullet, one for its movement and one for its look.
constexpr StringCode kStraightMovement = StrCode("mp_straight_movement");
constexpr StringCode kStraightBulletLook = StrCode("ap_generic_bullet_straight");

// Sprites of a fairy sheet.
constexpr StringCode kFairyIdleSprite = 0;
constexpr StringCode kFairyKnockedSprite = 2;

// Bullet sprites of the straight bullet group.
enum StraightBulletSprite : int {
    kBulletS0 = 0,
    kBulletS8 = 8,
    kBulletS12 = 12,
    kBulletS18 = 18,
    kBulletS20 = 20,
};

// Which rows a recipe may be fired on.
enum RowCheck : int {
    kAnyRow,         // no check: the shooter's own row
    kFixedRows,      // rows -2..2
    kFieldRows,      // rows -fieldExtentUp..fieldExtentDown
};

// The bounds used by kFixedRows, fixed whatever the field's size.
constexpr int kFixedRowMin = -2;
constexpr int kFixedRowMax = 2;
constexpr int32_t kBulletDamage = 1;

// The carrier's drop kind.
constexpr int32_t kCarrierDropKind = 101;

// Leaving speeds and turn marks.
constexpr int kFairyLeaveTurn = 16;
constexpr int kFairyLeaveStep = 2;
constexpr int kGuardTimedLeaveTurn = 17;
constexpr int kSeekerGiveUpTurn = 16;
constexpr int kSeekerLevelTurns = 2;
constexpr int kSeekerJumpBack = 3;
constexpr int kSeekerLeaveDelay = 3;
constexpr int kCarrierLeaveTurn = 40;

// The row-seeking fairy's phases.
enum SeekerPhase : int32_t { kSeekerApproach = 0, kSeekerFire = 1, kSeekerLeave = 2 };

// Draw constants shared by the fairies and carriers.
constexpr int kEnemyPriority = 11;
constexpr int kAuraPriority = 10;
constexpr double kSlideFrames = 5.0;
constexpr double kBobHeight = 4.0;
constexpr double kBobRiseFrames = 3.0;
constexpr double kBobFallFrames = 4.0;
constexpr int kHpBarClearance = 36;  // the sprite size the HP bar keeps clear of
constexpr double kAuraSettleFrames = 20.0;

// --- bullets -----------------------------------------------------------------

bool rowAllowed(int row, RowCheck check) {
    const GameControl& g = GameControl::GetInstance();
    switch (check) {
        case kFixedRows: return row >= kFixedRowMin && row <= kFixedRowMax;
        case kFieldRows: return row >= -g.fieldExtentUp && row <= g.fieldExtentDown;
        case kAnyRow: return true;
    }
    return true;
}

// A rejected row clears the projectile's flags and returns it unfilled, so the caller gets the
// same pointer either way. prevX/prevY take the shooter's cell rather than the bullet's own cell.
Entity* fillStraightBullet(Entity* shooter, Entity* p, int column, int row, int sprite, int speed, RowCheck check) {
    if (!rowAllowed(row, check)) {
        p->flags = 0;
        return p;
    }
    p->x = column;
    p->y = row;
    p->prevX = shooter->x;
    p->prevY = shooter->y;
    p->attackLevel = kBulletDamage;
    p->kind = kStraightBulletGroup;
    p->spriteId = static_cast<StringCode>(sprite);
    p->movementKey = kStraightMovement;
    p->moveWork[0] = speed;
    p->moveWork[1] = 1;
    p->animationKey = kStraightBulletLook;
    return p;
}

void fire(Entity* shooter, int column, int row, int sprite, int speed, RowCheck check) {
    fillStraightBullet(shooter, createProjectile(), column, row, sprite, speed, check);
}

void fireOwnColumn(Entity* shooter, int row, int sprite, RowCheck check) {
    // Own-column shots always fly at speed 1.
    fire(shooter, shooter->x, row, sprite, 1, check);
}

void fireThreeRows(Entity* shooter, int sprite) {
    // Every row is checked against -2..2, so a fairy on row 2 gets only two live bullets; the one
    // for row 3 is freed.
    for (int dy = -1; dy <= 1; ++dy) fireOwnColumn(shooter, shooter->y + dy, sprite, kFixedRows);
}

// --- the prologue every enemy here shares --------------------------------------

// Drops the power pickup (or the carrier's items) on the turn the HP ran
// out; false while dying (nothing more happens).
bool enemyTurnGoesOn(Entity* e, bool carrier) {
    // The pickup drops before the dying check, so the turn on which the enemy is killed still
    // drops it.
    if (e->flags & kEntityKilled) {
        if (carrier) dropCarrierItems(e, kCarrierDropKind, 0);
        else dropPickup(e, 0, 0);
    }
    return !e->isDying();
}

// Raises the enemy's own turn counter in `counterSlot` after the first
// turn's initialisation in `markSlot`.
int countOwnTurn(Entity* e, int markSlot, int counterSlot) {
    // On the first call the mark is 0, so the counter is reset and then raised. Calls therefore
    // return 1, 2, 3, and so on, one per turn.
    if (e->moveWork[markSlot] == 0) {
        e->moveWork[markSlot] = 1;
        e->moveWork[counterSlot] = 0;
    }
    return ++e->moveWork[counterSlot];
}

int playerRow() { return GameControl::GetInstance().activeWorld().player.y; }

// --- the small fairy ---------------------------------------------------------

void smallFairyFire(Entity* e, int c, bool variant1) {
    // `c` starts at 1. Easy fires only from the _01 variant, on turn 9. Normal fires on turn 9
    // from both variants. Hard fires on turns 6 and 8, and the _01 variant adds a three-row S20 on
    // turn 12. Higher difficulties fire on turns 4 and 8, fire S8 bullets one row above and one
    // row below on turn 6, and the _01 variant adds the same turn-12 spread.
    switch (e->difficulty) {
        case kDifficultyEasy:
            if (c == 9 && variant1) fireOwnColumn(e, e->y, kBulletS0, kFixedRows);
            break;
        case kDifficultyNormal:
            if (c == 9) fireOwnColumn(e, e->y, kBulletS0, kFixedRows);
            break;
        case kDifficultyHard:
            if (c == 6 || c == 8) fireOwnColumn(e, e->y, kBulletS0, kFixedRows);
            if (c == 12 && variant1) fireThreeRows(e, kBulletS20);
            break;
        default:
            if (c == 4 || c == 8) fireOwnColumn(e, e->y, kBulletS0, kFixedRows);
            if (c == 6) {
                fireOwnColumn(e, e->y - 1, kBulletS8, kFixedRows);
                fireOwnColumn(e, e->y + 1, kBulletS8, kFixedRows);
            }
            if (c == 12 && variant1) fireThreeRows(e, kBulletS20);
            break;
    }
}

int32_t smallFairy(Entity* e, bool variant1) {
    if (!enemyTurnGoesOn(e, false)) return 0;
    // Slot 0 is still 0 only before countOwnTurn sets it, so the spawn cell is stored into slots 2
    // and 3 on the first turn only.
    if (e->moveWork[0] == 0) {
        e->moveWork[2] = e->x;
        e->moveWork[3] = e->y;
    }
    const int c = countOwnTurn(e, 0, 1);
    smallFairyFire(e, c, variant1);
    // From turn 16 on, the fairy moves two columns a turn toward higher x.
    if (c >= kFairyLeaveTurn) e->x += kFairyLeaveStep;
    return 0;
}

// --- the row-seeking fairy ---------------------------------------------------

void seekerVolley(Entity* e) {
    // Easy and Normal fire on the fairy's own column and the next. Hard speeds the first bullet up
    // to 2. Higher difficulties add a third bullet, at speed 2, starting one column back.
    switch (e->difficulty) {
        case kDifficultyEasy:
        case kDifficultyNormal:
            fire(e, e->x, e->y, kBulletS12, 1, kAnyRow);
            fire(e, e->x + 1, e->y, kBulletS12, 1, kAnyRow);
            break;
        case kDifficultyHard:
            fire(e, e->x, e->y, kBulletS12, 2, kAnyRow);
            fire(e, e->x + 1, e->y, kBulletS12, 1, kAnyRow);
            break;
        default:
            fire(e, e->x - 1, e->y, kBulletS12, 2, kAnyRow);
            fire(e, e->x, e->y, kBulletS12, 1, kAnyRow);
            fire(e, e->x + 1, e->y, kBulletS12, 1, kAnyRow);
            break;
    }
}

// `c`, `phase` and `level` are references into moveWork, so every change here carries over to the
// next turn. Each turn the fairy moves one row toward the player and resets `level`. Once it is
// level, it counts turns there. For example, if it lands on the player's row on turn 4, level
// reaches 1, 2 and 3 on turns 5, 6 and 7, and on turn 7 it switches to the fire phase. After turn
// 16 the give-up test sends it to leave, but only if it is not level at the start of the turn.
void seekerApproach(Entity* e) {
    int& c = e->moveWork[1];
    int& phase = e->moveWork[2];
    int& level = e->moveWork[3];
    if (c > kSeekerGiveUpTurn && level == 0) phase = kSeekerLeave;
    const int target = playerRow();
    if (e->y != target) {
        e->y += e->y < target ? 1 : -1;
        level = 0;
    } else if (++level > kSeekerLevelTurns) {
        phase = kSeekerFire;
        c = 0;
    }
}

// --- the item carrier --------------------------------------------------------

// Which way the carrier sidesteps from row 0: toward the side with fewer
// enemies, by the world generator when even.
int carrierSidestepFromCentre() {
    // Counts live, non-dying enemies by the sign of prevY. A positive balance gives +2 and a
    // negative one -2. On a tie the game's generator gives -2 when Below(2) returns 0 and +2
    // otherwise.
    int balance = 0;
    for (const Entity& other : GameControl::GetInstance().activeWorld().enemies) {
        if (!other.isLive() || other.isDying()) continue;
        if (other.prevY > 0) ++balance;
        if (other.prevY < 0) --balance;
    }
    if (balance > 0) return 2;
    if (balance < 0) return -2;
    return GameControl::GetInstance().rng.Below(2) == 0 ? -2 : 2;
}

// This acts only when the carrier shares the player's row. It moves two rows toward row 0, so row
// 1 becomes -1 and row -2 becomes 0. From row 0 the direction comes from
// carrierSidestepFromCentre.
void carrierSidestep(Entity* e) {
    if (e->y != playerRow()) return;
    if (e->y > 0) e->y -= 2;
    else if (e->y < 0) e->y += 2;
    else e->y += carrierSidestepFromCentre();
}

void carrierVolley(Entity* e) {
    // Easy fires two bullets, at rows y-1 and y+1; Normal and above add one on the carrier's own
    // row. Any of them lying outside the field's rows is freed.
    const bool wide = e->difficulty >= kDifficultyNormal;
    sc1BulletS12FieldBounded(e, createProjectile(), e->y - 1);
    if (wide) sc1BulletS12FieldBounded(e, createProjectile(), e->y);
    sc1BulletS12FieldBounded(e, createProjectile(), e->y + 1);
}

// --- drawing -----------------------------------------------------------------

struct FairyPose {
    double x, y;      // eased cell position, before the bob
    double bob;
    double angle;
    StringCode sprite;
    bool dying;
};

FairyPose fairyPose(Entity* e) {
    const GameControl& g = GameControl::GetInstance();
    const double f = g.framesSinceTurn;
    // When f = 0 the pose sits on the previous cell and eases toward the current one over 5
    // frames. Pixel position is the field origin plus the eased cell times cellSize.
    const double t = EaseOutQuad01(f / kSlideFrames);
    FairyPose pose{};
    pose.x = g.fieldOriginX + (e->prevX + (e->x - e->prevX) * t) * g.cellSize;
    pose.y = g.fieldOriginY + (e->prevY + (e->y - e->prevY) * t) * g.cellSize;
    pose.sprite = kFairyIdleSprite;
    // While knockoutFlight reports a flight, it sets the position and angle, and the pose returns
    // early, so a dying fairy keeps a bob of 0.
    if (knockoutFlight(e, pose.x, pose.y, pose.angle, 17, 18, 19, 15, 16, 17, 18, 19)) {
        pose.dying = true;
        pose.sprite = kFairyKnockedSprite;
        return pose;
    }
    // The fairy rises 4 px over 3 frames with an ease-out curve: f = 1.5 gives -(1.5)(0.5) x 4 =
    // -3. It then sinks back to 0 by frame 7 through (u² - 1) x 4, held at 0 after that.
    if (f < kBobRiseFrames) {
        const double u = f / kBobRiseFrames;
        pose.bob = -(2.0 - u) * u * kBobHeight;
    } else {
        const double u = std::clamp((f - kBobRiseFrames) / kBobFallFrames, 0.0, 1.0);
        pose.bob = (u * u - 1.0) * kBobHeight;
    }
    return pose;
}

void drawFairyBody(Entity* e, DrawField* field, const FairyPose& pose, bool mirror) {
    // The HP bar and the guard break follow the bobbing y, so they move along with the body.
    const double y = pose.y + pose.bob;
    field->queueSprite({.family = e->kind, .id = pose.sprite, .priority = kEnemyPriority, .x = pose.x, .y = y,
                        .angle = pose.angle, .mirror = mirror, .originX = 0.5, .originY = 0.5});
    drawEnemyHPBar(e, pose.x, y, kHpBarClearance, 1.0, 1.0);
    drawGuardBreak(e, field, static_cast<int>(pose.x), static_cast<int>(y),
                   GameControl::GetInstance().framesSinceTurn);
}

int32_t drawFairy(Entity* e, DrawField* field, bool mirror) {
    drawFairyBody(e, field, fairyPose(e), mirror);
    return 0;
}

// Two auras turning against each other after each beat.
void drawTurningAuras(DrawField* field, const FairyPose& pose, StringCode auraGroup) {
    // A smoothstep over 20 frames: s = 0.5 gives g = 0.5. The first aura turns from 0 to 180
    // degrees and the second, 1.25 times larger and at half the blend strength, turns from 0 to
    // -120 degrees. From frame 20 on both hold their angles.
    const double s = std::clamp(GameControl::GetInstance().framesSinceTurn / kAuraSettleFrames, 0.0, 1.0);
    const double g = (3.0 - 2.0 * s) * s * s;
    field->queueSprite({.family = auraGroup, .priority = kAuraPriority, .x = pose.x, .y = pose.y,
                        .angle = g * 180.0, .originX = 0.5, .originY = 0.5, .blendMode = kBlendAdd,
                        .blendParam = 100});
    field->queueSprite({.family = auraGroup, .priority = kAuraPriority, .x = pose.x, .y = pose.y,
                        .scaleX = 1.25, .scaleY = 1.25, .angle = -g * 120.0, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAdd, .blendParam = 50});
}

}  // namespace

// Any row is allowed and the speed is 1, so the bullet is never freed for its row.
Entity* sc1BulletS0(Entity* shooter, Entity* projectile, int row) {
    return fillStraightBullet(shooter, projectile, shooter->x, row, kBulletS0, 1, kAnyRow);
}

// The bullet is freed (flags 0) when `row` lies outside -fieldExtentUp..fieldExtentDown.
Entity* sc1BulletS12FieldBounded(Entity* shooter, Entity* projectile, int row) {
    return fillStraightBullet(shooter, projectile, shooter->x, row, kBulletS12, 1, kFieldRows);
}

int32_t mp_zakofairy_s1_00(Entity* enemy) { return smallFairy(enemy, false); }
int32_t mp_zakofairy_s1_01(Entity* enemy) { return smallFairy(enemy, true); }

// The fast-bullet fairy.
int32_t mp_zakofairy_s1_02(Entity* e) {
    if (!enemyTurnGoesOn(e, false)) return 0;
    if (e->moveWork[0] == 0) {
        e->moveWork[2] = e->x;
        e->moveWork[3] = e->y;
    }
    const int c = countOwnTurn(e, 0, 1);
    bool shoots = false;
    switch (e->difficulty) {
        case kDifficultyEasy:
        case kDifficultyNormal: shoots = c == 9; break;
        // The S18 shots fly at speed 2: Hard fires on turns 5 and 9, Lunatic adds turn 13.
        case kDifficultyHard: shoots = c == 5 || c == 9; break;
        case kDifficultyLunatic: shoots = c == 5 || c == 9 || c == 13; break;
        default: break;  // NIGHTMARE: never
    }
    if (shoots) fire(e, e->x, e->y, kBulletS18, 2, kAnyRow);
    if (c >= kFairyLeaveTurn) e->x += kFairyLeaveStep;
    return 0;
}

// The walking fairy: a column toward the player every second turn.
int32_t mp_zakofairy_s1_03(Entity* e) {
    if (!enemyTurnGoesOn(e, false)) return 0;
    if (e->moveWork[0] == 0) {
        e->moveWork[2] = e->x;
        e->moveWork[3] = e->y;
    }
    const int c = countOwnTurn(e, 0, 1);
    // On even turns the fairy walks one column toward lower x. Easy fires on turns 13, 25 and so
    // on; Normal on 9, 17 and so on; Hard on 5, 9, 13 and so on, with turn 1 left out by c > 1.
    // Higher difficulties fire on turns ≡ 1, 5, 7, 9 or 13 mod 16, which includes turn 1.
    if (c % 2 == 0) --e->x;
    bool shoots = false;
    switch (e->difficulty) {
        case kDifficultyEasy: shoots = c % 12 == 1 && c > 1; break;
        case kDifficultyNormal: shoots = c % 8 == 1 && c > 1; break;
        case kDifficultyHard: shoots = c % 4 == 1 && c > 1; break;
        default: {
            const int m = c % 16;
            shoots = m == 1 || m == 5 || m == 7 || m == 9 || m == 13;
            break;
        }
    }
    if (shoots) sc1BulletS0(e, createProjectile(), e->y);
    return 0;
}

// The row-seeking fairy: lines up with the player, fires on its third turn
// there, jumps back and leaves.
int32_t mp_zakofairy_s1_04(Entity* e) {
    // Slot 0 is the first-turn mark, slot 1 the counter and slot 2 the phase. The approach can
    // switch to firing within the same turn, so the volley comes on the turn the fairy becomes
    // level for the third time. Resetting the counter then makes the leave test count from the
    // jump.
    if (!enemyTurnGoesOn(e, false)) return 0;
    countOwnTurn(e, 0, 1);
    if (e->moveWork[2] == kSeekerApproach) seekerApproach(e);
    if (e->moveWork[2] == kSeekerFire) {
        seekerVolley(e);
        e->x += kSeekerJumpBack;
        e->moveWork[1] = 0;
        e->moveWork[2] = kSeekerLeave;
    } else if (e->moveWork[2] == kSeekerLeave && e->moveWork[1] > kSeekerLeaveDelay) {
        ++e->x;
    }
    return 0;
}

// The guard fairy: holds its row and fires while the script keeps it.
int32_t mp_zakofairy_s1_05(Entity* e) {
    if (!enemyTurnGoesOn(e, false)) return 0;
    // Slot 0 holds the script's signal, so this fairy keeps its mark and counter in slots 1 and 2.
    // A timed guard leaves from turn 17; a held guard never leaves on its own.
    const int c = countOwnTurn(e, 1, 2);
    const int signal = e->moveWork[0];
    if (signal == kGuardFairyLeave || (signal == kGuardFairyTimed && c >= kGuardTimedLeaveTurn)) {
        e->x += kFairyLeaveStep;
        return 0;
    }
    switch (e->difficulty) {
        case kDifficultyEasy:
            // Easy fires on its own row every 8th turn, Normal uses a three-row spread every 8th,
            // and Hard every 4th. Higher difficulties also fire on their own row two turns after
            // each spread.
            if (c % 8 == 0) fireOwnColumn(e, e->y, kBulletS20, kFixedRows);
            break;
        case kDifficultyNormal:
            if (c % 8 == 0) fireThreeRows(e, kBulletS20);
            break;
        case kDifficultyHard:
            if (c % 4 == 0) fireThreeRows(e, kBulletS20);
            break;
        default:
            if (c % 4 == 0) fireThreeRows(e, kBulletS20);
            if (c % 4 == 2) fireOwnColumn(e, e->y, kBulletS20, kFixedRows);
            break;
    }
    return 0;
}

// The item carrier sways in place (+1, -2, +1 a period), firing once a
// period and stepping aside from the player's row.
int32_t mp_itemCarrier01(Entity* e) {
    // After turn 40 the carrier only moves toward higher x. Before that, each period moves it +1,
    // -2 and +1, ending where it began. With period 4, turn 2 moves +1, turn 3 moves -2 and fires,
    // and turn 4 moves +1 and may sidestep.
    if (!enemyTurnGoesOn(e, true)) return 0;
    const int c = countOwnTurn(e, 0, 1);
    if (c > kCarrierLeaveTurn) {
        ++e->x;
        return 0;
    }
    const int period = e->difficulty <= kDifficultyNormal ? 8 : 4;
    switch (c % period) {
        case 2: ++e->x; break;
        case 3:
            e->x -= 2;
            carrierVolley(e);
            break;
        case 0:
            ++e->x;
            carrierSidestep(e);
            break;
        default: break;
    }
    return 0;
}

int32_t ap_zakofairy(Entity* enemy, DrawField* field) { return drawFairy(enemy, field, false); }
int32_t ap_zakofairy_R(Entity* enemy, DrawField* field) { return drawFairy(enemy, field, true); }

int32_t ap_fairy_itemCarrier(Entity* e, DrawField* field) { return drawAuraFairy(e, field, kCarrierAuraGroup); }

// The auras use priority 10, below the body's 11, so they show beneath it. They are skipped once
// the knockout flight starts.
int32_t drawAuraFairy(Entity* e, DrawField* field, StringCode auraGroup) {
    const FairyPose pose = fairyPose(e);
    if (!pose.dying) drawTurningAuras(field, pose, auraGroup);
    drawFairyBody(e, field, pose, false);
    return 0;
}
