#pragma once
// Scenario 2 stage 3's rabbits and fan balls: the hopping brown rabbit, the
// DJ rabbit that walks the field gathering the yin-yang fan balls it touches,
// the two fan balls (the second one lazy), and the unique fairy that keeps a
// chevron of fan balls in front of it.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

inline constexpr StringCode kRabbitBulletGroup = StrCode("rabbitBulletGroup");

inline constexpr StringCode kSc2St3BrownRabbitKey = StrCode("mp_p_rabbit_sc2st3_01");
inline constexpr StringCode kSc2St3DjRabbitKey = StrCode("mp_dj_rabbit_sc2st3_01");
inline constexpr StringCode kSc2St3FanBall1Key = StrCode("mp_ball_sc2st3_dj_fan_1");
inline constexpr StringCode kSc2St3FanBall2Key = StrCode("mp_ball_sc2st3_dj_fan_2");
inline constexpr StringCode kSc2St3UniqueFairyKey = StrCode("mp_zakofairy_sc2st3_unique1");

// Words of the brown rabbit.
enum BrownRabbitWord : int {
    kBrownStarted = 0,
    kBrownStep = 1,
    kBrownPhase = 2,
    kBrownDirection = 3,  // +1 down, -1 up; 0 picks by row on the first turn
    kBrownHoldFire = 4,   // set by the script's silence signal
};
// Words of the DJ rabbit.
enum DjRabbitWord : int { kDjStarted = 0, kDjTurn = 1, kDjSide = 2, kDjHoldFire = 4 };
enum DjSide : int32_t { kDjWalksRight = 0, kDjWalksLeft = 1 };
inline constexpr int32_t kDjMirroredPose = 10000;  // added to the pose while it walks right
inline constexpr int kDjTurnColumn = 10;           // where a right-walker turns back
// Words of the fan balls.
enum FanBallWord : int {
    kFanStarted = 0,
    kFanTurn = 1,
    kFanFollowed = 2,  // handle of the DJ rabbit followed, 0 none
    kFanOffsetX = 3,
    kFanOffsetY = 4,
    kFanShotTurns = 5,  // may be preset by its maker
};
inline constexpr int kFanFollowingAnimWord = 1;  // animWork slot: following, for the draw
inline constexpr int kFanShotTurnLimit = 64;
// Words of the unique fairy.
enum Sc2St3UniqueWord : int { kUniqueFairyTurn = 1 };
inline constexpr int kUniqueLeaveTurn = 65;
inline constexpr int kUniqueLastRebuild = 57;

int32_t mp_p_rabbit_sc2st3_01(Entity* self);
int32_t mp_dj_rabbit_sc2st3_01(Entity* self);
int32_t mp_ball_sc2st3_dj_fan_1(Entity* self);
int32_t mp_ball_sc2st3_dj_fan_2(Entity* self);
int32_t mp_zakofairy_sc2st3_unique1(Entity* self);

// One turn of a fan ball; variant 1 or 2 (the lazy one).
int32_t fanBallTurn(Entity* ball, int variant);

// Makers.
void fireRabbitShot(const Entity* rabbit, int dx, int dy, int32_t sprite);
void fireDjRingShot(const Entity* rabbit, int dx, int dy, int32_t sprite);
void fireDjNote(const Entity* rabbit, int dx, int dy, int xStep);
