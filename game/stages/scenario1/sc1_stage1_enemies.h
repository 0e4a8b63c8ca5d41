#pragma once
// The ordinary enemies of scenario 1 stage 1: six fairies and the item
// carrier (per-turn patterns), their straight bullets, and the fairy and
// carrier drawings every stage shares.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

// Sprite groups of the stage's enemies and bullets.
inline constexpr StringCode kFairyLookA = StrCode("fairyLookA");
inline constexpr StringCode kFairyLookB = StrCode("fairyLookB");
inline constexpr StringCode kFairyLookC = StrCode("fairyLookC");
inline constexpr StringCode kFairyLookD = StrCode("fairyLookD");
inline constexpr StringCode kFairyLookE = StrCode("fairyLookE");
inline constexpr StringCode kCarrierLook = StrCode("carrierLook");
inline constexpr StringCode kCarrierAuraGroup = StrCode("carrierAuraGroup");
inline constexpr StringCode kStraightBulletGroup = StrCode("straightBulletGroup");

// The guard fairy's moveWork[0], written by the stage script.
enum GuardFairySignal : int32_t {
    kGuardFairyTimed = 0,   // leaves after its 16th turn
    kGuardFairyHold = -1,   // stays and fires until told to leave
    kGuardFairyLeave = 1,   // leaves now
};

int32_t mp_zakofairy_s1_00(Entity* enemy);
int32_t mp_zakofairy_s1_01(Entity* enemy);
int32_t mp_zakofairy_s1_02(Entity* enemy);
int32_t mp_zakofairy_s1_03(Entity* enemy);
int32_t mp_zakofairy_s1_04(Entity* enemy);
int32_t mp_zakofairy_s1_05(Entity* enemy);
int32_t mp_itemCarrier01(Entity* enemy);

int32_t ap_zakofairy(Entity* enemy, DrawField* field);
int32_t ap_zakofairy_R(Entity* enemy, DrawField* field);
int32_t ap_fairy_itemCarrier(Entity* enemy, DrawField* field);
// The carrier's drawing (eased slide, knockout flight, bob, two turning
// auras of `auraGroup` under the body, HP bar, guard break).
int32_t drawAuraFairy(Entity* enemy, DrawField* field, StringCode auraGroup);

// The shared bullets: fill the fresh projectile as a straight bullet of the
// enemy whose pattern runs, at the shooter's column on `row`. S0 flies one
// column a turn on any row; S12 field-bounded is freed at once when `row`
// lies outside the player's rows.
Entity* sc1BulletS0(Entity* shooter, Entity* projectile, int row);
Entity* sc1BulletS12FieldBounded(Entity* shooter, Entity* projectile, int row);
