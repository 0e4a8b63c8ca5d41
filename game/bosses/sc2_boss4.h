#pragma once
// The last boss of scenario 2, stage 4: Ebril Gorrit, eight phases. Phase 01
// is timed (60 steps on a 5 x 5 field, rings of kunai around her); after it
// the field moves right and grows to 7 x 7 for phases 02 to 05 (kunai
// volleys, fire bullets round the edge, kunai rows, coal golems), which end
// in her seated defeat; phases 06 to 08 end in her standing one. Her chair
// crosses the field in phase 06. Registered by registerSc2Boss4Patterns
// (boss_patterns.h).
#include <cstdint>

#include "engine/core/string_code.h"

struct Entity;
class DrawField;
struct BossProfile;

inline constexpr StringCode kEbrilFamily = 0x726464F1532137A4ull;
inline constexpr StringCode kEbrilAuraFamily = 0x4C6CDA8AC6B61A22ull;
inline constexpr StringCode kEbrilFlameFamily = 0x7B42D858C65A4D76ull;
inline constexpr StringCode kEbrilStraightFamily = 0xA189E5D62BCB9DD2ull;
inline constexpr StringCode kEbrilKunaiFamily = 0x24383D0A47E93620ull;
inline constexpr StringCode kTrioBulletsBFamily = 0x08F3A88E2EC6859Bull;
inline constexpr StringCode kRiderAFamily = 0x001AE46CBD255743ull;  // Pelia's body
inline constexpr StringCode kRiderBFamily = 0xBF24DB9F5F1EBDAEull;  // Gaela's body
inline constexpr StringCode kEbrilBossCode = 0xD6E5D2EB109D33B2ull;
inline constexpr StringCode kEbrilMarkerCode = StrCode("ebrilsama");
// The effect the turn resolution plays on a hit, named by its code.
inline constexpr StringCode kEbrilChairHitSound = 0x72652383157F4FE0ull;
// The chair flag's store keys are the ending choice's kAlternativeEndingCategory / Key (game/scenes/ending_choice.h).

// Her poses: 6 the seated defeat, 28 the standing one.
inline constexpr int32_t kEbrilSeatedDefeatPose = 6;
inline constexpr int32_t kEbrilStandingDefeatPose = 28;

// Field origin x and bounds of her fight.
inline constexpr double kEbrilFiveByFiveOrigin = 225.0;
inline constexpr double kEbrilSevenBySevenOrigin = 335.0;
inline constexpr int32_t kEbrilFiveByFiveBounds = 2;
inline constexpr int32_t kEbrilSevenBySevenBounds = 3;

// Phase 01's pattern word: turns spent with her HP empty.
inline constexpr int kEbril01WordEmptyTurns = 2;
// Practice spawner word asking the practice script to restart the section.
inline constexpr int kPracticeWordRestart = 15;
// Phase 03's row-cycle counter and phase 05's volley counter.
inline constexpr int kEbrilWordCounter = 2;

// Words of the coal-golem bullet.
inline constexpr int kGolemWordSpeed = 0;
inline constexpr int kGolemWordFuse = 1;
inline constexpr int kGolemWordState = 10;
enum GolemState : int32_t {
    kGolemNew = 0,
    kGolemApproaching = 1,
    kGolemStopped = 2,
    kGolemArming = 3,
    kGolemSolid = 4,
};

// Words of the chair.
inline constexpr int kChairWordSpeed = 0;
inline constexpr int kChairWordState = 10;
enum ChairState : int32_t { kChairSliding = 0, kChairStopped = 1 };
inline constexpr int32_t kChairAttackLevel = 5;
inline constexpr StringCode kChairSprite = 39;
inline constexpr int32_t kChairSpeed = 3;

// Animation word 10 of a fire bullet: its flame variant.
inline constexpr int kFireAnimWordVariant = 10;

const BossProfile& ebrilProfile();

int32_t mp_sc2_boss4_ebril01(Entity* boss);
int32_t mp_sc2_boss4_ebril02(Entity* boss);
int32_t mp_sc2_boss4_ebril03(Entity* boss);
int32_t mp_sc2_boss4_ebril04(Entity* boss);
int32_t mp_sc2_boss4_ebril05(Entity* boss);
int32_t mp_sc2_boss4_ebril06(Entity* boss);
int32_t mp_sc2_boss4_ebril07(Entity* boss);
int32_t mp_sc2_boss4_ebril08(Entity* boss);
int32_t mp_sc2_boss4_7x7ready(Entity* boss);
int32_t mp_ebrilchair(Entity* chair);
int32_t mp_coalgolem_bullet(Entity* golem);
int32_t mp_ebril_returningBullet(Entity* bullet);
int32_t mp_sc2_boss4_ebril_ded(Entity* boss);
int32_t mp_sc2_boss4_ebril_ded_p(Entity* boss);
int32_t mp_sc2_boss4_ebril_win_p(Entity* boss);
int32_t mp_sc2_boss4_ebril_sitdown_ded(Entity* boss);
int32_t mp_sc2_boss4_ebril_stand_ded(Entity* boss);
// Her next-phase selector: phase 01 to 08 by the phases cleared.
void sc2Boss4NextPhase(Entity* boss);

// The chair as phase 06 makes it, on the boss's cell.
Entity* makeEbrilChair(Entity* boss);

int32_t ap_ebril(Entity* boss, DrawField* field);
int32_t ap_firebullet(Entity* bullet, DrawField* field);
int32_t ap_ebril_summericebullet(Entity* bullet, DrawField* field);
int32_t ap_ebrilchair(Entity* chair, DrawField* field);
int32_t ap_coalgolem_bullet(Entity* golem, DrawField* field);
