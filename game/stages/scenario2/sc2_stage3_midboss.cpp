/*
 * Runs the scenario 2 stage 3 mid-boss turn by turn and draws her between turns. Each turn,
 * mp_midboss_ambresolay increments the step word and dispatches on the phase word. Entering slides
 * her right. Attacking fires the wall and the aimed volley, advances her eight-leg loop and steps
 * her one cell toward its target. Leaving pushes her off to the right, and beaten keeps her
 * guarded. Each phase switch resets the step to 0, so a phase's first turn sees step 1. The draw
 * reads framesSinceTurn and keeps its aura counter in animWork, apart from the turn words.
 */
#include "game/stages/scenario2/sc2_stage3_midboss.h"

#include <algorithm>

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/hud/hp_bar.h"
#include "game/hud/hud_state.h"
#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario2/sc2_stage3_looks.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/particle_looks.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

constexpr StringCode kAmbreXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kAmbreStraightLook = StrCode("ap_generic_bullet_straight");
constexpr int32_t kAmbreBulletDamage = 1;
constexpr int32_t kAmbreBulletLifetime = 999;
constexpr int kAmbreSizeReal = 11;  // animWorkReal slot of a bullet's drawn size
constexpr double kWallBulletSize = 1.5;

// HP per attack level of the player, EASY .. NIGHTMARE, on top of 100.
constexpr int32_t kAmbreHpPerLevel[5] = {7, 9, 11, 13, 15};
constexpr int32_t kAmbreBaseHp = 100;

constexpr int kAmbreWallColumn = 15;
constexpr int kWallXStep = -2;
constexpr int kWallDelay = 2;
constexpr int32_t kWallSprite = 11;
constexpr int kWallRows = 5;          // rows -2 to 2, one a turn
constexpr int kWallPeriodNormal = 10;  // a five-turn pause after each sweep
constexpr int kWallPeriodAbove = 5;
constexpr int kAimedXStep = -1;
constexpr int kAimedDelay = 1;
constexpr int32_t kSpriteA = 22;
constexpr int32_t kSpriteB = 14;
constexpr int kVolleyCycle = 16;

// One step of the aimed volley: its bullets' rows and sprites.
struct VolleyBullet {
    int dy;
    int32_t sprite;
};
// Indexed by the attack step mod 16, so steps 12, 15 and 16 fire nothing. Steps 13 and 14 fire the
// three-bullet spreads that Easy skips.
struct VolleyStep {
    int count;
    VolleyBullet bullets[3];
    bool normalAndAbove;  // left out on EASY
};
// By step mod 16.
constexpr VolleyStep kVolleySteps[kVolleyCycle] = {
    {0, {}, false},                                                  // 0
    {1, {{0, kSpriteA}}, false},                                     // 1
    {2, {{-1, kSpriteA}, {1, kSpriteB}}, false},                     // 2
    {2, {{-2, kSpriteA}, {2, kSpriteB}}, false},                     // 3
    {2, {{-1, kSpriteA}, {1, kSpriteB}}, false},                     // 4
    {1, {{0, kSpriteB}}, false},                                     // 5
    {2, {{-1, kSpriteB}, {1, kSpriteA}}, false},                     // 6
    {2, {{-2, kSpriteB}, {2, kSpriteA}}, false},                     // 7
    {2, {{-3, kSpriteB}, {3, kSpriteA}}, false},                     // 8
    {2, {{-2, kSpriteB}, {2, kSpriteA}}, false},                     // 9
    {2, {{-1, kSpriteB}, {1, kSpriteA}}, false},                     // 10
    {1, {{0, kSpriteB}}, false},                                     // 11
    {0, {}, false},                                                  // 12
    {3, {{-1, kSpriteA}, {0, kSpriteA}, {1, kSpriteA}}, true},       // 13
    {3, {{-2, kSpriteB}, {0, kSpriteB}, {2, kSpriteB}}, true},       // 14
    {0, {}, false},                                                  // 15
};

// The eight legs of her loop: a column change from the last target and a
// row (kPlayerMirror: the player's row, mirrored).
constexpr int kPlayerMirror = 99;
struct LoopLeg {
    int dx;
    int row;
};
constexpr int kLoopLegs = 8;
// dx is added to the previous target column, not to her own column. The eight dx values sum to 0
// (6-3-2+2+3-2-2-2), so one full loop brings the target back to the column where the attack began.
constexpr LoopLeg kLoop[kLoopLegs] = {
    {6, 0}, {-3, -2}, {-2, 1}, {2, kPlayerMirror}, {3, 0}, {-2, 2}, {-2, -1}, {-2, kPlayerMirror},
};
// The loop timer gains 1 a turn, or 2 on a turn she lost HP. Past 8 it drops by 8 and the next leg
// starts. Unhurt, it wraps from 9 to 1 and overflows again eight turns later.
constexpr int32_t kMoveTimerLimit = 8;
constexpr int kLeaveStep = 3;

constexpr uint64_t kAmbreAttackFlags = kEntityBossTurn | kThawAtDetonationFlag;

// The draw.
constexpr int kAmbrePriority = 11;
constexpr int32_t kFallingSprite = 2;
constexpr int32_t kMirroredPose = 1000;
constexpr double kAuraFullFrames = 30.0;
constexpr double kAuraTurnFrames = 20.0;
constexpr int kHpBarOffset = 60;
struct AuraRing {
    double scale, turn, value;
};
constexpr AuraRing kAuraRings[3] = {{1.0, 180.0, 120.0}, {1.25, -120.0, 60.0}, {1.5, 60.0, 30.0}};

Entity& activePlayer() { return GameControl::GetInstance().activeWorld().player; }

int difficultyIndex(int difficulty) {
    return std::clamp(difficulty, static_cast<int>(kDifficultyEasy), static_cast<int>(kDifficultyNightmare));
}

int32_t& word(Entity* e, int w) { return e->moveWork[w]; }

// Runs before the phase dispatch on a turn the killed flag is set. Because it switches to the
// beaten phase, this same turn already applies the guard and strips the attack flags.
void beaten(Entity* e) {
    cancelAllProjectiles();
    word(e, kAmbrePhase) = kAmbreBeaten;
    dropCarrierItems(e, kAmbreCarrierKind, 0);
    word(e, kAmbreStep) = 0;
}

// Runs only while the started word is 0. Only the first marker slot names her; the rest stay zero.
// She stays guarded through the entrance, until attack() clears the flag. The step is reset to 0
// so the increment right after makes this turn step 1.
void firstTurn(Entity* e) {
    StringCode markers[kBossMarkerCount] = {};
    markers[0] = kAmbreMarker;
    hudState().setBossDisplay(kAmbreName, markers);
    e->hp = e->maxHp = e->prevHp = e->prevMaxHp = ambreSolayHp(e->difficulty);
    e->flags |= kEntityGuarded;
    e->y = 0;
    word(e, kAmbreStarted) = 1;
    word(e, kAmbrePhase) = kAmbreEntering;
    word(e, kAmbreStep) = 0;
}

// Step 1 holds still, step 2 moves one column and steps 3 to 8 move two each, 13 columns in all.
// On step 8 the attack phase takes over with her current cell as the target, so she stands there
// until the loop picks a leg. The pose is 1 on even steps.
int32_t enter(Entity* e, int step) {
    if (step == 2) e->x += 1;
    if (step > 2) e->x += 2;
    if (step >= kAmbreEntranceTurns) {
        word(e, kAmbrePhase) = kAmbreAttacking;
        word(e, kAmbreStep) = 0;
        word(e, kAmbreTargetX) = e->x;
        word(e, kAmbreTargetY) = e->y;
    }
    return step % 2 == 0 ? 1 : 0;
}

// On Normal the period is 10: steps 1 to 5 give q 0 to 4 and fire at rows -2 to 2 of column 15,
// steps 6 to 10 are silent, and step 11 starts over. Above Normal the period is 5, so a wall
// bullet leaves every turn.
void fireWall(const Entity* e, int step) {
    if (e->difficulty <= kDifficultyEasy) return;
    const int period = e->difficulty == kDifficultyNormal ? kWallPeriodNormal : kWallPeriodAbove;
    const int q = (step - 1) % period;
    if (q < kWallRows) {
        fireMidbossShot(e, AmbreShotCell::kAbsolute, kAmbreWallColumn, q - 2, kWallXStep, kWallDelay,
                        kWallSprite);
    }
}

// Aimed bullets start one column left of her, offset by each entry's row. For example, step 19
// uses entry 3 and fires at her row -2 and her row +2.
void fireVolley(const Entity* e, int step) {
    const VolleyStep& v = kVolleySteps[step % kVolleyCycle];
    if (v.normalAndAbove && e->difficulty <= kDifficultyEasy) return;
    for (int i = 0; i < v.count; ++i) {
        fireMidbossShot(e, AmbreShotCell::kRelative, -1, v.bullets[i].dy, kAimedXStep, kAimedDelay,
                        v.bullets[i].sprite);
    }
}

// Her loop: a hit turn hurries it; each time the timer runs over, the next leg.
void advanceLoop(Entity* e) {
    word(e, kAmbreMoveTimer) += e->hp != e->prevHp ? 2 : 1;
    if (word(e, kAmbreMoveTimer) > kMoveTimerLimit) {
        word(e, kAmbreMoveTimer) -= kMoveTimerLimit;
        ++word(e, kAmbreMoveIndex);
        word(e, kAmbreMoveState) = kAmbreTargetDue;
    }
    if (word(e, kAmbreMoveState) != kAmbreTargetDue) return;
    const LoopLeg& leg = kLoop[((word(e, kAmbreMoveIndex) % kLoopLegs) + kLoopLegs) % kLoopLegs];
    word(e, kAmbreTargetX) += leg.dx;
    // A mirrored leg targets the player's row with its sign flipped: a player on row 2 sends her
    // toward row -2. The row is fixed at this pick and does not follow the player afterwards.
    word(e, kAmbreTargetY) = leg.row == kPlayerMirror ? -activePlayer().y : leg.row;
    word(e, kAmbreMoveState) = kAmbreMoving;
}

// Moves at most one cell per axis: towards(3, 7) is 4 and towards(3, 3) is 3. With both axes
// stepping, she can move diagonally.
int towards(int from, int to) { return from + std::clamp(to - from, -1, 1); }

void stepTowardTarget(Entity* e) {
    e->x = towards(e->x, word(e, kAmbreTargetX));
    e->y = towards(e->y, word(e, kAmbreTargetY));
    if (e->x == word(e, kAmbreTargetX) && e->y == word(e, kAmbreTargetY))
        word(e, kAmbreMoveState) = kAmbreAtRest;
}

// On step 64 she still fires and the loop timer still runs, but she switches to leaving without
// stepping toward the target.
int32_t attack(Entity* e, int step) {
    e->flags &= ~static_cast<uint64_t>(kEntityGuarded);
    e->flags |= kAmbreAttackFlags;
    fireWall(e, step);
    fireVolley(e, step);
    advanceLoop(e);
    const int32_t pose = step % 2 == 0 ? 1 : 0;
    if (step >= kAmbreAttackTurns) {
        word(e, kAmbrePhase) = kAmbreLeaving;
        word(e, kAmbreStep) = 0;
        return pose;
    }
    stepTowardTarget(e);
    return pose;
}

// --- the draw -----------------------------------------------------------------------

void drawAura(Entity* e, DrawField* field, double x, double y, bool falling, int f) {
    // Counted once per drawn frame while she isn't guarded. The aura is therefore absent through
    // the guarded entrance and builds over 30 frames once she attacks.
    int32_t& frames = e->animWork[kAmbreAuraWord];
    if ((e->flags & kEntityGuarded) == 0) ++frames;
    // While falling, the count is capped at 30 and then lowered by one a frame, so the aura fades
    // out within 30 frames however long the fight ran.
    if (falling) frames = std::min(frames, static_cast<int32_t>(kAuraFullFrames)) - 1;
    if (frames <= 0) return;
    const double a = std::clamp(frames / kAuraFullFrames, 0.0, 1.0);
    const double s = SmoothStep01SlopeFirst(f / kAuraTurnFrames);
    for (const AuraRing& ring : kAuraRings) {
        field->queueSprite({.family = kAmbreAuraLook, .priority = kAmbrePriority, .x = x, .y = y,
                            .scaleX = ring.scale, .scaleY = ring.scale, .angle = ring.turn * s,
                            .originX = 0.5, .originY = 0.5, .blendMode = kBlendAdd,
                            .blendParam = static_cast<int>(ring.value * a)});
    }
}

}  // namespace

// The difficulty is clamped first, so out-of-range values use the end entries. With the entry 11
// and an attack level of 3 on the active world's player, the HP is 11 * 3 + 100 = 133.
int32_t ambreSolayHp(int difficulty) {
    return kAmbreHpPerLevel[difficultyIndex(difficulty)] * activePlayer().attackLevel + kAmbreBaseHp;
}

Entity* fireMidbossShot(const Entity* midboss, AmbreShotCell cell, int dx, int dy, int xStep, int delay,
                        int32_t sprite) {
    const bool relative = cell == AmbreShotCell::kRelative;
    Entity* p = createProjectile();
    p->attackLevel = kAmbreBulletDamage;
    // Aimed shots take dx and dy relative to her cell, while wall shots take them as a plain cell.
    // Either way the recorded previous cell is hers, not the shot's.
    p->x = relative ? midboss->x + dx : dx;
    p->y = relative ? midboss->y + dy : dy;
    p->prevX = midboss->x;
    p->prevY = midboss->y;
    p->kind = relative ? kXyBulletGroup : kWallBulletGroup;
    p->spriteId = static_cast<StringCode>(sprite);
    p->movementKey = kAmbreXyMovement;
    p->animationKey = kAmbreStraightLook;
    p->moveWork[0] = xStep;
    p->moveWork[1] = 0;
    p->moveWork[2] = 1;
    p->moveWork[3] = delay;
    p->moveWork[4] = kAmbreBulletLifetime;
    if (!relative) p->animWorkReal[kAmbreSizeReal] = kWallBulletSize;
    return p;
}

int32_t mp_midboss_ambresolay(Entity* self) {
    if (self->flags & kEntityKilled) beaten(self);
    if (word(self, kAmbreStarted) == 0) firstTurn(self);
    const int step = ++word(self, kAmbreStep);
    switch (word(self, kAmbrePhase)) {
        case kAmbreEntering: return enter(self, step);
        case kAmbreAttacking: return attack(self, step);
        case kAmbreLeaving: self->x += kLeaveStep; return 0;
        case kAmbreBeaten:
            self->flags |= kEntityGuarded;
            self->flags &= ~kAmbreAttackFlags;
            return 0;
        default: return 0;
    }
}

int32_t ap_midboss_ambresolay(Entity* self, DrawField* field) {
    const int f = GameControl::GetInstance().framesSinceTurn;
    Sc2St3Point at = sc2St3Slide(self, f);
    double angle = 0.0;
    const bool falling = fallAwayMotion(self, at.x, at.y, angle);
    const int32_t pose = falling ? kFallingSprite : self->pose;
    const double hop = falling ? 0.0 : sc2St3Hop(self, f);
    drawAura(self, field, at.x, at.y + hop, falling, f);
    field->queueSprite({.family = self->kind, .id = static_cast<uint64_t>(pose % kMirroredPose),
                        .priority = kAmbrePriority, .x = at.x, .y = at.y + hop, .angle = angle,
                        .mirror = pose > kMirroredPose, .originX = 0.5, .originY = 0.5});
    // The HP bar uses the slid position without the hop, so it does not bounce with the beat.
    drawEnemyHPBar(self, at.x, at.y, kHpBarOffset, 1.0, 1.0);
    drawGuardBreak(self, field, static_cast<int>(at.x), static_cast<int>(at.y), f);
    return 0;
}
