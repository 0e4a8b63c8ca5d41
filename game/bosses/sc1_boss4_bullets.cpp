#include "game/bosses/sc1_boss4_bullets.h"

#include "engine/media/draw_field.h"
#include "game/bosses/boss_phase.h"
#include "game/world/entities/entity.h"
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

constexpr int kBulletPriority = 11;
constexpr int kAlphaBlend = 1;
constexpr int kOpaque = 255;
constexpr int kWhite = 0xFFFFFF;
constexpr double kStandInScale = 2.0;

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

void drawOwnSprite(Entity* e, DrawField* field) {
    const ScreenPoint at = glidePosition(*e);
    field->queueSprite(e->kind, e->spriteId, kBulletPriority, at.x, at.y, kStandInScale, kStandInScale, 0.0, false,
                       false, 0.5, 0.5, kAlphaBlend, kOpaque, kWhite);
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
    ++talisman->moveWork[kSweepWordCounter];
    --talisman->x;
    return 0;
}

int32_t mp_midboss_ofuda_2(Entity* talisman) {
    ++talisman->moveWork[kChainWordCounter];
    --talisman->x;
    return 0;
}

int32_t mp_behindyou(Entity* bullet) {
    bullet->moveWork[kBehindWordStarted] = 1;
    ++bullet->moveWork[kBehindWordCounter];
    --bullet->x;
    return 0;
}

int32_t ap_thinlaser(Entity* laser, DrawField* field) {
    drawOwnSprite(laser, field);
    return 0;
}

int32_t ap_behindyou(Entity* bullet, DrawField* field) {
    drawOwnSprite(bullet, field);
    return 0;
}
