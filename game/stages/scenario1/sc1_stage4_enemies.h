#pragma once
// The ordinary enemies of scenario 1 stage 4: three yin-yang balls, three
// fairies (one of them very fast) and an item carrier (per-turn patterns),
// their talismans and straight bullets, and the ball, fast-fairy, talisman,
// telegraphed-talisman and trail drawings that later stages and the stage's
// boss pair share.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

// Sprite groups of the stage's enemies and bullets.
inline constexpr StringCode kYinYangBallLookA = StrCode("yinYangBallLookA");
inline constexpr StringCode kYinYangBallLookC = StrCode("yinYangBallLookC");
inline constexpr StringCode kYinYangBallLookD = StrCode("yinYangBallLookD");
inline constexpr StringCode kFastFairyLook = StrCode("fastFairyLook");
inline constexpr StringCode kTalismanBulletGroup = StrCode("talismanBulletGroup");
// The plain dot family the talisman's telegraph line is drawn with.
inline constexpr StringCode kDotFamily = StrCode("dot");

// Drop kind of the stage's carrier.
inline constexpr int32_t kCarrier09DropKind = 403;

// The leave signal the script writes into moveWork[1] of an orbiting ball
// or a very fast fairy.
inline constexpr int32_t kStage4LeaveSignal = 1;

// The very fast fairy's moveWork[0]: the direction of its first sweep.
enum FastFairyFirstSweep : int32_t {
    kFirstSweepDown = 0,  // toward row 2
    kFirstSweepUp = 1,    // toward row -2
};

int32_t mp_ball_s4_01(Entity* enemy);
int32_t mp_ball_s4_02(Entity* enemy);
int32_t mp_ball_s4_03(Entity* enemy);
int32_t mp_fairy_s4_01(Entity* enemy);
int32_t mp_fairy_s4_02(Entity* enemy);
int32_t mp_fairy_s4_02_noFollow(Entity* enemy);
int32_t mp_fairy_s4_03(Entity* enemy);
int32_t mp_itemCarrier09(Entity* enemy);

int32_t ap_onmyoBall(Entity* enemy, DrawField* field);
int32_t ap_VERY_SPEEDY_zakofairy(Entity* enemy, DrawField* field);
int32_t ap_ofudaBullet_speedy(Entity* projectile, DrawField* field);
int32_t ap_ofudaBullet_telegraph_direction(Entity* projectile, DrawField* field);
int32_t ap_trail(Entity* projectile, DrawField* field);
