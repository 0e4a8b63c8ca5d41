#pragma once
// The last fight of scenario 1: Pelia Wolcourt and Gaela Corvane at once,
// six phases. Each member is an enemy of its own with its own phase
// handlers, defeat and practice handlers and draw; both carry linked damage
// and the same phase HP, so they fall in the same turn. In phases 02 and 04
// one of them steps aside to column 18 while the other attacks. Pelia leads:
// she shows the boss display, spends the markers, moves the field view back
// and marks the turns the two share a cell. Registered by
// registerSc1Boss4Patterns (boss_patterns.h).
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

// The members' character sheets (the boss table's member kinds).
inline constexpr StringCode kPeliaFamily = 0x001AE46CBD255743ull;
inline constexpr StringCode kGaelaFamily = 0xBF24DB9F5F1EBDAEull;
inline constexpr StringCode kPeliaAuraFamily = StrCode("pelia-aura");
inline constexpr StringCode kGaelaAuraFamily = StrCode("gaela-aura");
// Both members in one picture, drawn while they share a cell.
inline constexpr StringCode kGaepelPairFamily = StrCode("gaepel-pair");
inline constexpr StringCode kGaepelFlashFamily = StrCode("gaepel-flash");
// One code for the pair in the training records.
inline constexpr StringCode kGaepelBossCode = 0x98E9FEADCEFFF2FCull;

inline constexpr int kGaepelPhaseCount = 6;
inline constexpr int32_t kGaepelPhaseHp[kGaepelPhaseCount] = {980, 680, 980, 680, 980, 1450};

// Poses: the pose modulo 100 picks the frame; from 2001 on it is drawn
// mirrored, so 2 and 1002 look alike and 2002 is their mirror image.
inline constexpr int32_t kPoseMirrorFrom = 2001;
inline constexpr int32_t kPoseFrameModulus = 100;
enum GaepelPose : int32_t {
    kGaepelStand = 1,
    kGaepelCast = 2,
    kGaepelJump = 3,
    kGaepelDown = 4,
    kGaepelMidbossFall = 5,
    kGaepelMidbossFlight = 6,
    kGaepelWin = 7,
    kGaepelSideStep = 1002,
    kGaepelSideStepMirrored = 2002,
    kGaepelDefeated = 1004,
    kGaepelDefeatedMirrored = 2004,
};

// Column a member steps aside to, guarded.
inline constexpr int kStepAsideColumn = 18;
// Field origins of the fight.
inline constexpr double kPairHomeOriginX = 225.0;
inline constexpr double kGaelaSoloOriginX = 420.0;
inline constexpr double kWideFieldOriginX = 640.0;

// Pattern words of phase 06: the opening's end and the member's side.
inline constexpr int kPhase06WordOpened = 2;
inline constexpr int kPhase06WordSide = 3;
inline constexpr int32_t kPhase06OpeningDefence = 99;

int32_t mp_4boss_pelia01(Entity* boss);
int32_t mp_4boss_pelia02(Entity* boss);
int32_t mp_4boss_pelia03(Entity* boss);
int32_t mp_4boss_pelia04(Entity* boss);
int32_t mp_4boss_pelia05(Entity* boss);
int32_t mp_4boss_pelia06(Entity* boss);
int32_t mp_4boss_gaela01(Entity* boss);
int32_t mp_4boss_gaela02(Entity* boss);
int32_t mp_4boss_gaela03(Entity* boss);
int32_t mp_4boss_gaela04(Entity* boss);
int32_t mp_4boss_gaela05(Entity* boss);
int32_t mp_4boss_gaela06(Entity* boss);
int32_t mp_4boss_pelia_ded(Entity* boss);
int32_t mp_4boss_pelia_ded_p(Entity* boss);
int32_t mp_4boss_pelia_win_p(Entity* boss);
int32_t mp_4boss_gaela_ded(Entity* boss);
int32_t mp_4boss_gaela_ded_p(Entity* boss);
int32_t mp_4boss_gaela_win_p(Entity* boss);

// The next phase of a member: its own key of phase phases-cleared + 1.
void sc1Boss4NextPhase(Entity* boss, bool isPelia);

// A member's draw, in the fight and as a mid-boss.
void drawSc1Boss4Member(bool isPelia, Entity* member, DrawField* field);
int32_t ap_pelia(Entity* member, DrawField* field);
int32_t ap_gaela(Entity* member, DrawField* field);
// The achievement code Pelia's defeat animation carries: the scenario-1
// clear of the difficulty, only for the first character; none for Gaela.
uint64_t sc1Boss4ClearCode(bool isPelia, int scenario, int characterType, int difficulty);
