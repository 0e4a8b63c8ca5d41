#include "game/bosses/sc1_boss4_bullets.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/base/look_basics.h"
#include "engine/base/random_generators.h"

#include "engine/media/draw_field.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc1_boss4.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/look_helpers.h"

namespace {

constexpr StringCode kSweepingMovement = StrCode("mp_midboss_ofuda_1");
constexpr StringCode kChainMovement = StrCode("mp_midboss_ofuda_2");
constexpr StringCode kBehindYouMovement = StrCode("mp_behindyou");
constexpr StringCode kXyMovement = StrCode("mp_xy_movement");
constexpr StringCode kVanishingXyMovement = StrCode("mp_xy_movement_auto_disappear");
constexpr StringCode kTalismanLook = StrCode("ap_ofudaBullet_telegraph_direction");
constexpr StringCode kThinLaserLook = StrCode("ap_thinlaser");
constexpr StringCode kBehindYouLook = StrCode("ap_behindyou");
// The plain straight look at size 1.25.
constexpr StringCode kStraightTalismanLook = StrCode("ap_generic_bullet_straight_initializer_bsize125");

// Words of mp_xy_movement.
enum XyWord : int {
    kXyWordStepX = 0,
    kXyWordStepY = 1,
    kXyWordPeriod = 2,
    kXyWordDelay = 3,
};

// A thin laser slides in from this column; a vertical one shoots up from this row.
constexpr int kThinLaserEntryColumn = 20;
constexpr int kVerticalLaserEntryRow = 4;
constexpr int kThinLaserStep = -6;
constexpr int kVerticalLaserStep = 3;
// Straight talismans start on this column and step one column left a turn.
constexpr int kStraightTalismanColumn = 9;

// A pose of 0: no warning drawn.
constexpr int32_t kNoWarning = 0;
// The sweep runs between these rows; a talisman on one sweeps to the other.
constexpr int kTopRow = -2;
constexpr int kBottomRow = 2;
// Warning angles in degrees, by the next sweep's direction.
constexpr int32_t kWarnUpLeft = 225;
constexpr int32_t kWarnUpRight = 315;
constexpr int32_t kWarnDownLeft = 135;
constexpr int32_t kWarnDownRight = 45;
// The chain is laid on the talisman's second turn.
constexpr int kChainLayingTurn = 2;
constexpr StringCode kTrailLook = StrCode("ap_trail");
constexpr int kTrailLifetime = 1;
// Words of mp_xy_movement beyond the steps.
constexpr int kXyWordLifetime = 4;
constexpr int kXyWordCollisionCountdown = 7;
// A countdown that never runs out within a segment's one-turn life: the
// segment keeps its no-collision flag.
constexpr int32_t kKeepNoCollision = 1;

constexpr int kBehindYouDefaultTarget = -5;
// It stands on the turn it is made and the next.
constexpr int kBehindYouStandingTurns = 2;
// Rows past the field's edge rows are held here, the row step reversed.
constexpr int kBehindYouRowLimit = 3;

// Look words and reals of the laser and the behind-you bullet.
enum LookWord : int {
    kBehindLookTurned = 0,  // set by mp_behindyou
    kBehindLookFrames = 1,  // frames since it turned
    kBehindLookTurnX = 2,
    kBehindLookTurnY = 3,
    kLookWordSetUp = 8,
};
constexpr int kLookRealAngle = 10;

constexpr double kLookGlideFrames = 5.0;
constexpr int kLaserHeadPriority = 12;
constexpr double kLaserHeadScale = 3.0;
constexpr double kLaserFlicker = 0.4;
constexpr int kLaserTailCopies = 12;
constexpr int kLaserTailPriority = 11;
constexpr double kLaserTailLag = 0.25;  // frames between copies
constexpr double kLaserTailScale = 1.33;
constexpr double kLaserTailShrink = 0.33;
constexpr double kLaserTailFade = 95.0;

constexpr int kBehindYouPriority = 12;
constexpr double kBehindYouScale = 2.0;
constexpr int kFlashPriority = 13;
constexpr double kFlashScaleStart = 0.1;
constexpr double kFlashScaleGrowth = 0.65;
constexpr double kFlashGrowFrames = 45.0;
constexpr int kFlashSteadyFrames = 20;   // then it blinks and fades
constexpr double kFlashFadeFrames = 20.0;
constexpr int kFlashBlinkCycle = 4;      // shown for the first half of each
constexpr double kShakeFrames = 16.0;
constexpr double kShakeWidth = 16.0;
constexpr double kChargingScale = 1.33;

void setXy(Entity* e, int stepX, int stepY, int period, int delay) {
    e->moveWork[kXyWordStepX] = stepX;
    e->moveWork[kXyWordStepY] = stepY;
    e->moveWork[kXyWordPeriod] = period;
    e->moveWork[kXyWordDelay] = delay;
}

// A laser at an absolute cell, entering from (fromX, fromY); grazed from the
// start, so it gives no graze.
Entity* fireLaser(Entity* maker, int column, int row, int fromX, int fromY, StringCode movement) {
    const BossBulletKind kind{kThinLaserSheet, kThinLaserSprite, movement, kThinLaserLook};
    Entity* laser = fireBossBullet(maker, kind, column - maker->x, row - maker->y, RowTest::kNone);
    laser->prevX = fromX;
    laser->prevY = fromY;
    laser->flags |= kEntityGrazed;
    return laser;
}

// A trail segment on (x, y), drawn coming from (fromX, fromY): it stands one
// turn and is gone. Laid while the projectiles move, it makes its own move
// after them, so the step from its previous cell counts this turn. One laid
// by a talisman already consumed never hurts.
void layTrail(const Entity& talisman, int x, int y, int fromX, int fromY) {
    Entity* seg = createProjectile();
    seg->attackLevel = 1;
    seg->x = x;
    seg->y = y;
    seg->prevX = fromX;
    seg->prevY = fromY;
    seg->kind = talisman.kind;
    seg->spriteId = talisman.spriteId;
    seg->movementKey = kXyMovement;
    seg->animationKey = kTrailLook;
    seg->flags |= kEntityLateProjectile;
    setXy(seg, 0, 0, 0, 0);
    seg->moveWork[kXyWordLifetime] = kTrailLifetime;
    if (talisman.flags & kEntityConsumed) {
        seg->flags |= kEntityNoCollision;
        seg->moveWork[kXyWordCollisionCountdown] = kKeepNoCollision;
    }
}

bool isSweepTurn(int c) { return c % 4 == 0 || c % 4 == 1; }
bool isWarningTurn(int c) { return c % 4 == 3 || c % 4 == 0; }

// The row the next sweep from `row` ends on.
int sweepTarget(int row, bool up) {
    if (row == kBottomRow) return kTopRow;
    if (row == kTopRow) return kBottomRow;
    return up ? kTopRow : kBottomRow;
}

// Across the rows to the far edge row, one column sideways a row, a
// segment on every cell it leaves.
void sweep(Entity* t) {
    const int dir = t->moveWork[kSweepWordRight] != 0 ? -1 : 1;
    const int target = sweepTarget(t->y, t->moveWork[kSweepWordUp] != 0);
    const int step = target > t->y ? 1 : -1;
    int fromX = t->x;
    int fromY = t->y;
    while (t->y != target) {
        layTrail(*t, t->x, t->y, fromX, fromY);
        fromX = t->x;
        fromY = t->y;
        t->y += step;
        t->x -= dir;
    }
}

// The direction of the next sweep from where the talisman stands.
int32_t nextSweepAngle(const Entity& t) {
    const bool right = t.moveWork[kSweepWordRight] != 0;
    bool up = t.moveWork[kSweepWordUp] != 0;
    if (t.y == kBottomRow) up = true;
    if (t.y == kTopRow) up = false;
    if (up) return right ? kWarnUpRight : kWarnUpLeft;
    return right ? kWarnDownRight : kWarnDownLeft;
}

int chainColumnStep(const Entity& t) { return t.moveWork[kChainWordLeft] != 0 ? -1 : 1; }
int chainRowStep(const Entity& t) {
    const int n = t.moveWork[kChainWordLength];
    return n > 0 ? 1 : (n < 0 ? -1 : 0);
}

// |n| cells diagonally, a segment on each; the talisman ends on the last.
void layChain(Entity* t) {
    const int links = std::abs(t->moveWork[kChainWordLength]);
    const int dx = chainColumnStep(*t);
    const int dy = chainRowStep(*t);
    for (int i = 0; i < links; ++i) {
        const int fromX = t->x;
        const int fromY = t->y;
        t->x += dx;
        t->y += dy;
        layTrail(*t, t->x, t->y, fromX, fromY);
    }
}

void driftBack(Entity* t) {
    if (t->moveWork[kChainWordLength] == 0) return;
    const int speed = t->moveWork[kChainWordDrift];
    t->x += chainColumnStep(*t) * speed;
    t->y -= chainRowStep(*t) * speed;
}

void walkBehind(Entity* b) {
    int32_t* w = b->moveWork;
    b->x += w[kBehindWordStepX];
    b->y += w[kBehindWordStepY];
    if (b->y < -kBehindYouRowLimit + 1) {
        b->y = -kBehindYouRowLimit;
        w[kBehindWordStepY] = -w[kBehindWordStepY];
    } else if (b->y > kBehindYouRowLimit - 1) {
        b->y = kBehindYouRowLimit;
        w[kBehindWordStepY] = -w[kBehindWordStepY];
    }
}

bool reachedTarget(const Entity& b) {
    const int target = b.moveWork[kBehindWordTarget];
    return b.moveWork[kBehindWordStepX] < 0 ? b.x <= target : b.x >= target;
}

// At the target: face back along the walk and step one row toward the
// player, or, already on the player's row, one column into the charge.
void turnTowardThePlayer(Entity* b) {
    int32_t* w = b->moveWork;
    const int target = w[kBehindWordTarget];
    const int charge = w[kBehindWordStepX] < 0 ? 1 : -1;
    b->x = target;
    w[kBehindWordCharge] = charge;
    b->animWork[kBehindLookTurned] = 1;
    const int playerRow = GameControl::GetInstance().activeWorld().player.y;
    if (b->y < playerRow) ++b->y;
    else if (b->y > playerRow) --b->y;
    else b->x = target + charge;
}

// In degrees, from the previous cell toward the cell, turned half round.
double travelAngle(const Entity& e) {
    const double deg = std::atan2(e.y - e.prevY, e.x - e.prevX) * 180.0 / std::numbers::pi;
    return deg + 180.0;
}

ScreenPoint easedPosition(const Entity& e, double frame) {
    const ScreenPoint from = cellScreenPosition(e.prevX, e.prevY);
    const ScreenPoint to = cellScreenPosition(e.x, e.y);
    const double k = EaseOutQuad01(frame / kLookGlideFrames);
    return {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
}

// The charging bullet shaking down to rest beside the warning flash on the
// cell where it turned.
void drawTurnedBehindYou(Entity* bullet, ScreenPoint at, DrawField* field) {
    int32_t* w = bullet->animWork;
    const int c = ++w[kBehindLookFrames];
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    const double jx = rng.DoubleRange(-1.0, 1.0);
    const double jy = rng.DoubleRange(-1.0, 1.0);
    const double j = kShakeWidth - kShakeWidth * EaseOutQuad01(c / kShakeFrames);
    if (c < kFlashSteadyFrames || c % kFlashBlinkCycle < kFlashBlinkCycle / 2) {
        const ScreenPoint flash = cellScreenPosition(w[kBehindLookTurnX], w[kBehindLookTurnY]);
        const double scale = kFlashScaleStart + kFlashScaleGrowth * EaseOutQuad01(c / kFlashGrowFrames);
        const int param =
            static_cast<int>(kOpaque - kOpaque * Clamp01((c - kFlashSteadyFrames) / kFlashFadeFrames));
        field->queueSprite({.family = kGaepelFlashFamily, .priority = kFlashPriority, .x = flash.x,
                            .y = flash.y, .scaleX = scale, .scaleY = scale, .originX = 0.5, .originY = 0.5,
                            .blendMode = kBlendAlpha, .blendParam = param});
    }
    field->queueSprite({.family = kPairTalismanSheet, .id = kChargingTalismanSprite,
                        .priority = kBehindYouPriority, .x = at.x + j * jx, .y = at.y + j * jy,
                        .scaleX = kChargingScale, .scaleY = kChargingScale, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAlpha});
}

}  // namespace

Entity* fireSweepingTalisman(Entity* maker, int dx, int dy, int offset, int up, int right) {
    const BossBulletKind kind{kPairTalismanSheet, kSweepingTalismanSprite, kSweepingMovement, kTalismanLook};
    Entity* t = fireBossBullet(maker, kind, dx, dy, RowTest::kNone);
    t->moveWork[kSweepWordCounter] = offset;
    t->moveWork[kSweepWordUp] = up;
    t->moveWork[kSweepWordRight] = right;
    return t;
}

Entity* fireChainTalisman(Entity* maker, int dx, int dy, int length, bool leftward) {
    const BossBulletKind kind{kPairTalismanSheet, kChainTalismanSprite, kChainMovement, kTalismanLook};
    Entity* t = fireBossBullet(maker, kind, dx, dy, RowTest::kNone);
    t->moveWork[kChainWordLength] = length;
    t->moveWork[kChainWordWait] = kChainMakersWait;
    t->moveWork[kChainWordLeft] = leftward ? 1 : 0;
    return t;
}

Entity* fireThinLaser(Entity* maker, int column, int row) {
    Entity* laser = fireLaser(maker, column, row, kThinLaserEntryColumn, row, kXyMovement);
    setXy(laser, kThinLaserStep, 0, 1, 1);
    return laser;
}

Entity* fireVerticalLaser(Entity* maker, int column, int row) {
    Entity* laser = fireLaser(maker, column, row, column, kVerticalLaserEntryRow, kVanishingXyMovement);
    setXy(laser, 0, kVerticalLaserStep, 1, 1);
    return laser;
}

Entity* fireStraightTalisman(Entity* maker, int row, bool pelia) {
    const StringCode sprite = pelia ? kSweepingTalismanSprite : kChainTalismanSprite;
    const BossBulletKind kind{kPairTalismanSheet, sprite, kXyMovement, kStraightTalismanLook};
    Entity* t = fireBossBullet(maker, kind, kStraightTalismanColumn - maker->x, row - maker->y, RowTest::kNone);
    setXy(t, -1, 0, 1, 0);
    return t;
}

Entity* fireBehindYou(Entity* maker, int dx, int dy, StringCode sprite, int stepX, int target) {
    const BossBulletKind kind{kBehindYouSheet, sprite, kBehindYouMovement, kBehindYouLook};
    Entity* b = fireBossBullet(maker, kind, dx, dy, RowTest::kNone);
    b->moveWork[kBehindWordStepX] = stepX;
    b->moveWork[kBehindWordStepY] = 0;
    b->moveWork[kBehindWordTarget] = target;
    return b;
}

int32_t mp_midboss_ofuda_1(Entity* talisman) {
    int32_t* w = talisman->moveWork;
    const int c = ++w[kSweepWordCounter];
    const bool resting = c == 1;
    if (!resting && isSweepTurn(c)) sweep(talisman);
    if (!resting && isWarningTurn(c)) return nextSweepAngle(*talisman);
    return kNoWarning;
}

int32_t mp_midboss_ofuda_2(Entity* talisman) {
    int32_t* w = talisman->moveWork;
    if (w[kChainWordDrift] <= 0) w[kChainWordDrift] = 1;
    const int c = ++w[kChainWordCounter];
    if (c == kChainLayingTurn) layChain(talisman);
    if (c >= w[kChainWordWait] + kChainLayingTurn) driftBack(talisman);
    return kNoWarning;
}

int32_t mp_behindyou(Entity* bullet) {
    int32_t* w = bullet->moveWork;
    if (w[kBehindWordStarted] == 0) {
        w[kBehindWordStarted] = 1;
        if (w[kBehindWordTarget] == 0) w[kBehindWordTarget] = kBehindYouDefaultTarget;
    }
    const int c = ++w[kBehindWordCounter];
    if (w[kBehindWordCharge] != 0) {
        bullet->x += w[kBehindWordCharge];
        return 0;
    }
    if (c > kBehindYouStandingTurns) walkBehind(bullet);
    if (reachedTarget(*bullet)) turnTowardThePlayer(bullet);
    return 0;
}

int32_t ap_thinlaser(Entity* laser, DrawField* field) {
    double& angle = laser->animWorkReal[kLookRealAngle];
    if (laser->animWork[kLookWordSetUp] == 0) {
        laser->animWork[kLookWordSetUp] = 1;
        angle = 0.0;
    }
    if (laser->x != laser->prevX || laser->y != laser->prevY) angle = travelAngle(*laser);
    const double frame = GameControl::GetInstance().framesSinceTurn;
    const ScreenPoint head = easedPosition(*laser, frame);
    const double flicker = RNG_dxlib::GetInstance().DoubleRange(-kLaserFlicker, kLaserFlicker);
    field->queueSprite({.family = laser->kind, .id = laser->spriteId, .priority = kLaserHeadPriority,
                        .x = head.x, .y = head.y, .scaleX = kLaserHeadScale,
                        .scaleY = kLaserHeadScale + flicker, .angle = angle, .originX = 0.5, .originY = 0.5,
                        .blendMode = kBlendAdd});
    for (int i = 0; i < kLaserTailCopies; ++i) {
        const double h = static_cast<double>(i) / kLaserTailCopies;
        const ScreenPoint at = easedPosition(*laser, frame - kLaserTailLag * i);
        const double scale = kLaserTailScale - kLaserTailShrink * h;
        const int param = static_cast<int>(kOpaque - kLaserTailFade * h);
        field->queueSprite({.family = laser->kind, .id = laser->spriteId, .priority = kLaserTailPriority,
                            .x = at.x, .y = at.y, .scaleX = scale, .scaleY = scale, .angle = angle,
                            .originX = 0.5, .originY = 0.5, .blendMode = kBlendAddX4, .blendParam = param});
    }
    return 0;
}

int32_t ap_behindyou(Entity* bullet, DrawField* field) {
    int32_t* w = bullet->animWork;
    double& angle = bullet->animWorkReal[kLookRealAngle];
    if (w[kLookWordSetUp] == 0) {
        w[kLookWordSetUp] = 1;
        angle = 0.0;
    }
    const bool turned = w[kBehindLookTurned] != 0;
    if (turned) {
        angle = 0.0;
        if (w[kBehindLookFrames] == 0) {
            w[kBehindLookTurnX] = bullet->x;
            w[kBehindLookTurnY] = bullet->y;
        }
    } else if (bullet->x != bullet->prevX || bullet->y != bullet->prevY) {
        angle = travelAngle(*bullet);
    }
    const ScreenPoint at = easedPosition(*bullet, GameControl::GetInstance().framesSinceTurn);
    if (!turned) {
        field->queueSprite({.family = bullet->kind, .id = bullet->spriteId, .priority = kBehindYouPriority,
                            .x = at.x, .y = at.y, .scaleX = kBehindYouScale, .scaleY = kBehindYouScale,
                            .angle = angle, .originX = 0.5, .originY = 0.5, .blendMode = kBlendAlpha});
        return 0;
    }
    drawTurnedBehindYou(bullet, at, field);
    return 0;
}
