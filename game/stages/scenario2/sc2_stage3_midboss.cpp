#include "game/stages/scenario2/sc2_stage3_midboss.h"

#include <algorithm>

#include "engine/media/draw_field.h"
#include "game/hud/hp_bar.h"
#include "game/player/random_drops.h"
#include "game/stages/scenario1/sc1_stage2_enemies.h"
#include "game/stages/scenario2/sc2_stage3_looks.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/defeat_motions.h"
#include "game/world/looks/particle_looks.h"
#include "game/world/rhythm/turn_resolution.h"

namespace {

constexpr StringCode kMidbossXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kMidbossStraightLook = StrCode("ap_generic_bullet_straight");
constexpr int32_t kMidbossBulletDamage = 1;
constexpr int32_t kMidbossBulletLifetime = 999;
constexpr int kMidbossSizeReal = 11;  // animWorkReal slot of a bullet's drawn size
constexpr double kWallBulletSize = 1.5;

// HP per attack level of the player, EASY .. NIGHTMARE, on top of 100.
constexpr int32_t kMidbossHpPerLevel[5] = {7, 9, 11, 13, 15};
constexpr int32_t kMidbossBaseHp = 100;

constexpr int kMidbossWallColumn = 15;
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
constexpr LoopLeg kLoop[kLoopLegs] = {
    {6, 0}, {-3, -2}, {-2, 1}, {2, kPlayerMirror}, {3, 0}, {-2, 2}, {-2, -1}, {-2, kPlayerMirror},
};
constexpr int32_t kMoveTimerLimit = 8;
constexpr int kLeaveStep = 3;

constexpr uint64_t kMidbossAttackFlags = kEntityBossTurn | kThawAtDetonationFlag;

// The draw.
constexpr int kMidbossPriority = 11;
constexpr int kPlainAlphaBlend = 17;
constexpr int kAuraBlend = 2;
constexpr int kOpaque = 255;
constexpr int kWhite = 0xFFFFFF;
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

void beaten(Entity* e) {
    cancelAllProjectiles();
    word(e, kMidbossPhase) = kMidbossBeaten;
    dropCarrierItems(e, kMidbossCarrierKind, 0);
    word(e, kMidbossStep) = 0;
}

void firstTurn(Entity* e) {
    StringCode markers[kBossMarkerCount] = {};
    markers[0] = kMidbossMarker;
    GameControl::GetInstance().setBossDisplay(kMidbossName, markers);
    e->hp = e->maxHp = e->prevHp = e->prevMaxHp = midbossHp(e->difficulty);
    e->flags |= kEntityGuarded;
    e->y = 0;
    word(e, kMidbossStarted) = 1;
    word(e, kMidbossPhase) = kMidbossEntering;
    word(e, kMidbossStep) = 0;
}

int32_t enter(Entity* e, int step) {
    if (step == 2) e->x += 1;
    if (step > 2) e->x += 2;
    if (step >= kMidbossEntranceTurns) {
        word(e, kMidbossPhase) = kMidbossAttacking;
        word(e, kMidbossStep) = 0;
        word(e, kMidbossTargetX) = e->x;
        word(e, kMidbossTargetY) = e->y;
    }
    return step % 2 == 0 ? 1 : 0;
}

void fireWall(const Entity* e, int step) {
    if (e->difficulty <= kDifficultyEasy) return;
    const int period = e->difficulty == kDifficultyNormal ? kWallPeriodNormal : kWallPeriodAbove;
    const int q = (step - 1) % period;
    if (q < kWallRows) {
        fireMidbossShot(e, MidbossShotCell::kAbsolute, kMidbossWallColumn, q - 2, kWallXStep, kWallDelay, kWallSprite);
    }
}

void fireVolley(const Entity* e, int step) {
    const VolleyStep& v = kVolleySteps[step % kVolleyCycle];
    if (v.normalAndAbove && e->difficulty <= kDifficultyEasy) return;
    for (int i = 0; i < v.count; ++i) {
        fireMidbossShot(e, MidbossShotCell::kRelative, -1, v.bullets[i].dy, kAimedXStep, kAimedDelay,
                        v.bullets[i].sprite);
    }
}

// Her loop: a hit turn hurries it; each time the timer runs over, the next leg.
void advanceLoop(Entity* e) {
    word(e, kMidbossMoveTimer) += e->hp != e->prevHp ? 2 : 1;
    if (word(e, kMidbossMoveTimer) > kMoveTimerLimit) {
        word(e, kMidbossMoveTimer) -= kMoveTimerLimit;
        ++word(e, kMidbossMoveIndex);
        word(e, kMidbossMoveState) = kMidbossTargetDue;
    }
    if (word(e, kMidbossMoveState) != kMidbossTargetDue) return;
    const LoopLeg& leg = kLoop[((word(e, kMidbossMoveIndex) % kLoopLegs) + kLoopLegs) % kLoopLegs];
    word(e, kMidbossTargetX) += leg.dx;
    word(e, kMidbossTargetY) = leg.row == kPlayerMirror ? -activePlayer().y : leg.row;
    word(e, kMidbossMoveState) = kMidbossMoving;
}

int towards(int from, int to) { return from + std::clamp(to - from, -1, 1); }

void stepTowardTarget(Entity* e) {
    e->x = towards(e->x, word(e, kMidbossTargetX));
    e->y = towards(e->y, word(e, kMidbossTargetY));
    if (e->x == word(e, kMidbossTargetX) && e->y == word(e, kMidbossTargetY)) word(e, kMidbossMoveState) = kMidbossAtRest;
}

int32_t attack(Entity* e, int step) {
    e->flags &= ~static_cast<uint64_t>(kEntityGuarded);
    e->flags |= kMidbossAttackFlags;
    fireWall(e, step);
    fireVolley(e, step);
    advanceLoop(e);
    const int32_t pose = step % 2 == 0 ? 1 : 0;
    if (step >= kMidbossAttackTurns) {
        word(e, kMidbossPhase) = kMidbossLeaving;
        word(e, kMidbossStep) = 0;
        return pose;
    }
    stepTowardTarget(e);
    return pose;
}

// --- the draw -----------------------------------------------------------------------

double smooth(double b) { return (3.0 - 2.0 * b) * b * b; }

void drawAura(Entity* e, DrawField* field, double x, double y, bool falling, int f) {
    int32_t& frames = e->animWork[kMidbossAuraWord];
    if ((e->flags & kEntityGuarded) == 0) ++frames;
    if (falling) frames = std::min(frames, static_cast<int32_t>(kAuraFullFrames)) - 1;
    if (frames <= 0) return;
    const double a = std::clamp(frames / kAuraFullFrames, 0.0, 1.0);
    const double s = smooth(std::clamp(f / kAuraTurnFrames, 0.0, 1.0));
    for (const AuraRing& ring : kAuraRings) {
        field->queueSprite(kMidbossAuraLook, 0, kMidbossPriority, x, y, ring.scale, ring.scale, ring.turn * s, false,
                           false, 0.5, 0.5, kAuraBlend, static_cast<int>(ring.value * a), kWhite);
    }
}

}  // namespace

int32_t midbossHp(int difficulty) {
    return kMidbossHpPerLevel[difficultyIndex(difficulty)] * activePlayer().attackLevel + kMidbossBaseHp;
}

Entity* fireMidbossShot(const Entity* midboss, MidbossShotCell cell, int dx, int dy, int xStep, int delay,
                        int32_t sprite) {
    const bool relative = cell == MidbossShotCell::kRelative;
    Entity* p = createProjectile();
    p->attackLevel = kMidbossBulletDamage;
    p->x = relative ? midboss->x + dx : dx;
    p->y = relative ? midboss->y + dy : dy;
    p->prevX = midboss->x;
    p->prevY = midboss->y;
    p->kind = relative ? kXyBulletGroup : kWallBulletGroup;
    p->spriteId = static_cast<StringCode>(sprite);
    p->movementKey = kMidbossXyMovement;
    p->animationKey = kMidbossStraightLook;
    p->moveWork[0] = xStep;
    p->moveWork[1] = 0;
    p->moveWork[2] = 1;
    p->moveWork[3] = delay;
    p->moveWork[4] = kMidbossBulletLifetime;
    if (!relative) p->animWorkReal[kMidbossSizeReal] = kWallBulletSize;
    return p;
}

int32_t mp_midboss_ambresolay(Entity* self) {
    if (self->flags & kEntityKilled) beaten(self);
    if (word(self, kMidbossStarted) == 0) firstTurn(self);
    const int step = ++word(self, kMidbossStep);
    switch (word(self, kMidbossPhase)) {
        case kMidbossEntering: return enter(self, step);
        case kMidbossAttacking: return attack(self, step);
        case kMidbossLeaving: self->x += kLeaveStep; return 0;
        case kMidbossBeaten:
            self->flags |= kEntityGuarded;
            self->flags &= ~kMidbossAttackFlags;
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
    field->queueSprite(self->kind, static_cast<uint64_t>(pose % kMirroredPose), kMidbossPriority, at.x, at.y + hop,
                       1.0, 1.0, angle, pose > kMirroredPose, false, 0.5, 0.5, kPlainAlphaBlend, kOpaque, kWhite);
    drawEnemyHPBar(self, at.x, at.y, kHpBarOffset, 1.0, 1.0);
    drawGuardBreak(self, field, static_cast<int>(at.x), static_cast<int>(at.y), f);
    return 0;
}
