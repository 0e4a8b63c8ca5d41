#pragma once
// The ordinary enemies of scenario 1 stage 2: fairies, hopping rabbits,
// charging fuzzballs and two item carriers (per-turn patterns), their
// bullets and charge trails, and the rabbit and charger drawings that later
// stages share.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

// Sprite groups of the stage's enemies and bullets.
inline constexpr StringCode kRabbitLookA = StrCode("rabbitLookA");
inline constexpr StringCode kRabbitLookB = StrCode("rabbitLookB");
inline constexpr StringCode kRabbitLookC = StrCode("rabbitLookC");
inline constexpr StringCode kLockOnChargerLook = StrCode("lockOnChargerLook");
inline constexpr StringCode kChargerLook = StrCode("chargerLook");
inline constexpr StringCode kXyBulletGroup = StrCode("xyBulletGroup");

// Drop kinds of the stage's two carriers.
inline constexpr int32_t kCarrier02DropKind = 201;
inline constexpr int32_t kCarrier03DropKind = 202;

// The charger's lock counter once it charges.
inline constexpr int32_t kChargerCharging = 99;

// Which part of a charge trail a projectile becomes.
enum ChargeTrailPart : int32_t {
    kChargeTrailHitBox = 0,  // an unseen one-turn hit box on a swept cell
    kChargeTrailSide = 1,    // a bullet thrown up or down off the trail
};

// Results of the movement patterns here: the enemy's pose for its draw.
enum Sc1Stage2Pose : int32_t {
    kPoseNormal = 0,
    kPoseWaiting = 1,   // rabbit resting, charger locked on
    kPoseCharging = 2,
};

int32_t mp_fairy_s2_01(Entity* enemy);
int32_t mp_fairy_s2_03(Entity* enemy);
int32_t mp_fairy_s2_04(Entity* enemy);
int32_t mp_fairy_s2_05(Entity* enemy);
int32_t mp_charger_s2_01(Entity* enemy);
int32_t mp_charger_s2_02(Entity* enemy);
int32_t mp_rabbit_s2_01(Entity* enemy);
int32_t mp_rabbit_s2_02(Entity* enemy);
int32_t mp_rabbit_s2_03(Entity* enemy);
int32_t mp_itemCarrier02(Entity* enemy);
int32_t mp_itemCarrier03(Entity* enemy);

int32_t ap_rabbit(Entity* enemy, DrawField* field);

// The rabbit drawing (hop, bob, shake in place, knockout flight) with the
// sprite numbers of a sheet: idle, knocked out, shaking in place.
struct RabbitSprites {
    int idle, hurt, shake;
};
int32_t drawRabbit(Entity* enemy, DrawField* field, const RabbitSprites& sprites);
int32_t ap_charger(Entity* enemy, DrawField* field);

// One turn of a shooting fairy: a bullet on its own row on every turn t with
// t % period == 1 from `firstTurn` on; it leaves after its 15th turn unless
// the script holds it (moveWork[0] = -1), and at once when told to leave.
int32_t periodicShooterTurn(Entity* enemy, int period, int firstTurn);

// Fill `projectile`, just made, as a part of the charge trail of `charger`
// (the enemy whose pattern runs), at column offset `columnOffset` from its
// new cell, a side bullet stepping `rowStep` rows. The lock-on charger's
// trail hits softer on HARD and throws plainer side bullets.
Entity* makeChargeTrail(const Entity* charger, Entity* projectile, int columnOffset, int rowStep, int part);
Entity* makeLockOnChargeTrail(const Entity* charger, Entity* projectile, int columnOffset, int rowStep, int part);
