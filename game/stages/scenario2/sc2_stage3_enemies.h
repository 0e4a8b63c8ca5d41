#pragma once
// The ordinary enemies of scenario 2 stage 3: the retreat step that the
// script's send-away starts, three small fairies (the second one flanked by
// attack bits that live on after it), the bomb fairy and the bomb it throws.
// The bomb also serves the bombs that the stage boss's fight leaves behind.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

// Sprite groups first met here: one attack-bit colour per fairy-2
// formation, and the bomb.
inline constexpr StringCode kAttackBitGroups[] = {
    StrCode("attackBitLook0"), StrCode("attackBitLook1"), StrCode("attackBitLook2"),
    StrCode("attackBitLook3"), StrCode("attackBitLook4"),
};
inline constexpr int kAttackBitFormations = 5;
inline constexpr StringCode kEnemyBombGroup = StrCode("enemyBombLook");

// Sounds of the bomb.
inline constexpr StringCode kBombExplosionSound = StrCode("bomb-explosion");
inline constexpr StringCode kBombExplosionLayerSound = StrCode("bomb-explosion-layer");
inline constexpr StringCode kBombHitSound = StrCode("bomb-hit");

// Movement keys the script and the boss fight look up.
inline constexpr StringCode kSc2St3Fairy1Key = StrCode("mp_fairy_sc2st3_01");
inline constexpr StringCode kSc2St3Fairy2Key = StrCode("mp_fairy_sc2st3_02");
inline constexpr StringCode kSc2St3AttackBitKey = StrCode("mp_ball_sc2st3_fairy_atk_bit");
inline constexpr StringCode kSc2St3Fairy3Key = StrCode("mp_fairy_sc2st3_03");
inline constexpr StringCode kSc2St3BombFairyKey = StrCode("mp_bombfairy_sc2st3");
inline constexpr StringCode kEnemyBombKey = StrCode("mp_enemybomb");
inline constexpr StringCode kEnemyBombLookKey = StrCode("ap_enemybomb");

// The retreat words every enemy of the stage carries.
enum RetreatWord : int {
    kRetreatTurn = 14,  // 0 none; the send-away sets 1
    kRetreatDir = 15,
};

// Which way the retreat's sidestep went.
enum RetreatDirection : int32_t {
    kRetreatBack = 0,  // on row 0: back one column
    kRetreatUp = 1,    // on a negative row: one row further out
    kRetreatDown = 2,  // on a positive row: one row further out
};

// Retreat steps with a meaning of their own.
inline constexpr int kRetreatBurstStep = 1;
inline constexpr int kRetreatLeaveStep = 5;      // from here it walks off the field
inline constexpr int kRetreatNearLeftColumn = 7;  // at or left of it, it leaves to the left

// Words of fairy 1.
enum Sc2St3Fairy1Word : int { kFairy1Started = 0, kFairy1Step = 1, kFairy1Phase = 2 };
// Words of fairy 2.
enum Sc2St3Fairy2Word : int { kFairy2Started = 0, kFairy2Turn = 1, kFairy2Formation = 2 };
// Words of the attack bit.
enum AttackBitWord : int {
    kBitIndex = 0,
    kBitTurn = 1,
    kBitFire = 2,
    kBitOwner = 3,
    kBitLoose = 4,   // 2 or more: it has lost its fairy and drifts left
    kBitToggle = 5,  // NORMAL's every-other second shot
    kBitStarted = 10,
};
// Words of fairy 3.
enum Sc2St3Fairy3Word : int { kFairy3Started = 0, kFairy3Turn = 1 };
// Words of the bomb fairy.
enum BombFairyWord : int { kBombFairyState = 0, kBombFairyTurn = 1, kBombFairyPlaced = 2 };
// Words of the bomb.
enum EnemyBombWord : int { kBombState = 0, kBombTurn = 1, kBombFuse = 2 };
inline constexpr int32_t kBombDefaultFuse = 3;  // a fuse word of 0 means this

// The bomb fairy's states.
enum BombFairyState : int32_t {
    kBombFairyNew = 0,
    kBombFairyWalking = 1,
    kBombFairyAiming = 2,
    kBombFairyThrowing = 3,
    kBombFairyLeaving = 4,
};

// The bullets a retreating enemy bursts into on its first retreat step.
struct RetreatBurst {
    StringCode group;
    int32_t sprite;
    StringCode look;
    double size;
};

// Advances a send-away retreat; returns the step it found (0 = none).
int retreatStep(Entity* self, const RetreatBurst& burst);

int32_t mp_fairy_sc2st3_01(Entity* self);
int32_t mp_fairy_sc2st3_02(Entity* self);
int32_t mp_ball_sc2st3_fairy_atk_bit(Entity* self);
int32_t mp_fairy_sc2st3_03(Entity* self);
int32_t mp_bombfairy_sc2st3(Entity* self);
int32_t mp_enemybomb(Entity* self);

// Makers.
void fireFairyBullet(const Entity* fairy, int column, int row, int speed, int32_t sprite);
Entity* makeAttackBit(const Entity* fairy, int index);
void fireBitShot(const Entity* shooter, int xStep, int32_t sprite);
void placeEnemyBomb(Entity* bombFairy, int column, int row);
