#pragma once
// The boss of scenario 2, stage 2: the Dewlight Trio, Pomi Ashbell, Rone
// Ivelle and Zoli Vistrel, three enemies fighting as one boss. In phase 01
// all three dance in lanes; in phase 02 one of them attacks alone while the
// other two withdraw off the field; in phase 03 they lock into a two-by-two
// block, completed by an invisible hit-box dummy, and bounce around a
// re-centred field. They share their damage (linked damage, group 0), so they
// always fall together. Registered by registerSc2Boss2Patterns
// (boss_patterns.h).
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;

// The members' sheets (the boss table's member kinds) and their auras.
inline constexpr StringCode kPomiFamily = 0xBF19F1FBF6AC6AC6ull;
inline constexpr StringCode kRoneFamily = 0xBEF1260A2D0C79A5ull;
inline constexpr StringCode kZoliFamily = 0xBF62B585E5AB7B27ull;
inline constexpr StringCode kPomiAuraFamily = StrCode("pomi-aura");
inline constexpr StringCode kRoneAuraFamily = StrCode("rone-aura");
inline constexpr StringCode kZoliAuraFamily = StrCode("zoli-aura");
// Bullet sheets of the trio's attacks.
inline constexpr StringCode kTrioBulletAFamily = StrCode("trio-bullet-a");
inline constexpr StringCode kTrioBulletBFamily = 0x08F3A88E2EC6859Bull;
inline constexpr StringCode kGleamBulletFamily = 0xF5C9038C7F744E2Aull;

// One code for the trio in the training records, all five sections.
inline constexpr StringCode kTrioBossCode = StrCode("boss-dewlighttrio");
// The boss display's markers: the group, each member, and the slot shown for
// phase 02 until its attacker is known.
inline constexpr StringCode kTrioGroupMarker = 0xAC45C40AC4FFF3C8ull;
inline constexpr StringCode kPomiMarker = 0x000000310BC9D87Aull;
inline constexpr StringCode kRoneMarker = 0x000000017C6D9693ull;
inline constexpr StringCode kZoliMarker = 0x000000017C790851ull;
inline constexpr StringCode kTrioPlaceholderMarker = StrCode("dewlighttrio-placeholder");

// Member indices; the dummy's index runs only through the phase-03 routine.
enum TrioMember : int {
    kTrioPomi = 0,
    kTrioRone = 1,
    kTrioZoli = 2,
    kTrioDummy = 3,
};
inline constexpr int kTrioMemberCount = 3;

inline constexpr int kTrioStoryPhaseCount = 3;
inline constexpr int kTrioWholeFightPhaseCount = 5;
inline constexpr int32_t kTrioPhase01Hp = 700;
inline constexpr int32_t kPomiPhase02Hp = 660;
inline constexpr int32_t kRonePhase02Hp = 680;
inline constexpr int32_t kZoliPhase02Hp = 700;
inline constexpr int32_t kTrioPhase03Hp = 750;
inline constexpr int32_t kTrioDummyHp = 9999;

// Poses of the members (sprite ids of their sheets).
enum TrioPose : int32_t {
    kTrioIdle = 0,
    kTrioPose1 = 1,
    kTrioPose2 = 2,
    kTrioDefeated = 3,
    kTrioWin = 4,
    kTrioPose18 = 18,
};

// Pattern words: phase 01's lane; "_absent"'s set-up flag and HP-copied flag;
// phase 03's gathered flag and Pomi's directions.
inline constexpr int kTrioWordLane = 3;
inline constexpr int kAbsentWordSetUp = 0;
inline constexpr int kAbsentWordCopied = 1;
inline constexpr int kPhase03WordFormed = 2;
inline constexpr int kPhase03WordDx = 3;
inline constexpr int kPhase03WordDy = 4;
// Animation word 1: the formation flag the draw reads.
inline constexpr int kTrioAnimFormation = 1;

// The column an absent member withdraws to, and the column bounds the trio
// keeps while it fights.
inline constexpr int kAbsentColumn = 21;
inline constexpr int kTrioColumnMin = -12;
inline constexpr int kTrioColumnMax = 22;
// Field origins: the stage's, and the centred one of phase 03.
inline constexpr double kTrioHomeOriginX = 225.0;
inline constexpr double kTrioCentredOriginX = 640.0;

// Movement keys by member (0 Pomi, 1 Rone, 2 Zoli).
StringCode trioPhaseKey(int member, int phase);  // phase 1..3
StringCode trioAbsentKey(int member);
StringCode trioDedKey(int member);
StringCode trioDedPracticeKey(int member);
StringCode trioWinPracticeKey(int member);

// The member in whatever state it is; null when it is not in the pool.
Entity* findPomi();
Entity* findRone();
Entity* findZoli();

// The next-phase selector, the story defeat, the practice defeat and the
// practice victory, each given the member index; the three return the pose.
void sc2Boss2NextPhase(Entity* member, int index);
int32_t trioDefeat(Entity* member, int index);
int32_t trioDefeatPractice(Entity* member, int index);
int32_t trioWinPractice(Entity* member, int index);
// The withdrawn member of phase 02, given its lane row: 0 Pomi, -1 Rone, 1 Zoli.
int32_t trioAbsentStep(Entity* member, int laneRow);
// The hit-box dummy that fills the block's fourth cell, made from Pomi.
Entity* createTrioDummy(const Entity* pomi);

// The attacks (sc2_boss2_attacks.cpp), run after the phase prologue.
int32_t trioPhase01Step(Entity* member, int index);
int32_t pomiPhase02(Entity* pomi);
int32_t ronePhase02(Entity* rone);
int32_t zoliPhase02(Entity* zoli);
int32_t trioPhase03Step(Entity* member, int index);
// A member's plain bullet look from its phase-01 key (0 Pomi, 1 Rone, 2 Zoli),
// else `ownIndex`, the caller's own.
int trioLookOf(const Entity* member, int ownIndex);

// The trio's bullets (sc2_boss2_attacks.cpp) and bullet looks
// (sc2_boss2_draw.cpp).
int32_t mp_sc2_boss2_comet1(Entity* comet);
int32_t mp_sc2_boss2_comet2(Entity* comet);
int32_t mp_gladerush_bullet(Entity* bullet);
int32_t ap_speedy_trail_bullet(Entity* bullet, DrawField* field);
int32_t ap_bullet_rotates(Entity* bullet, DrawField* field);
int32_t ap_soft_illuminated_bullet(Entity* bullet, DrawField* field);

// The member draw behind "ap_3fpomi", "ap_3frone" and "ap_3fzoli".
void drawTrioMember(int index, Entity* member, DrawField* field);
