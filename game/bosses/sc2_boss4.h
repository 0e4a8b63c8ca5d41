#pragma once
// The last boss of scenario 2, stage 4: Ebril Gorrit, eight phases. Phase 01
// is timed (60 steps on a 5 x 5 field, rings of kunai around her); after it
// the field moves right and grows to 7 x 7 for phases 02 to 05 (kunai
// volleys, fire bullets round the edge, kunai rows, coal golems), which end
// in her seated defeat; phases 06 to 08 end in her standing one. Her chair
// crosses the field in phase 06. Registered by registerSc2Boss4Patterns
// (boss_patterns.h).
#include <cstdint>

#include "engine/base/string_code.h"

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

// Bullet sheets of the late phases: the gleam sheet (44 and 42 the returning
// bullets, 38 and 36 their way back, 2 and 0 the arrows), the three ice rings.
inline constexpr StringCode kEbrilGleamFamily = 0xF5C9038C7F744E2Aull;
inline constexpr StringCode kEbrilIceRing8Family = 0x7E1325751E193E68ull;
inline constexpr StringCode kEbrilIceRing12Family = 0x7CC1C4C973C393AAull;
inline constexpr StringCode kEbrilIceRing16Family = 0x7D6A1E5EBFC141C9ull;
// The sound of phase 08's pauses, known only by its code.
inline constexpr StringCode kEbrilPauseSound = 0x037773D9073D0B4Dull;
// Phase 07 keeps her on the field past the column bounds (the stage script's
// clearing passes her by).
inline constexpr uint64_t kEbrilKeptOnField = 0x10000000;

// Pattern word 2 of phases 06 to 08: the sub-state.
inline constexpr int kEbrilWordSubState = 2;
enum Ebril06State : int32_t { kEbril06Chair = 0, kEbril06Returning = 1 };
enum Ebril07State : int32_t { kEbril07Leaving = 0, kEbril07Entering = 1, kEbril07Waiting = 2, kEbril07Attacking = 3 };
// Phase 07's shot counter n and its counters A, B and C of three shot kinds.
inline constexpr int kEbril07WordShots = 3;
inline constexpr int kEbril07WordCounterA = 4;
inline constexpr int kEbril07WordCounterB = 5;
inline constexpr int kEbril07WordCounterC = 6;
enum Ebril08State : int32_t {
    kEbril08Approach = 0,
    kEbril08Ready = 1,
    kEbril08Stage2 = 2,
    kEbril08Pause3 = 3,
    kEbril08Stage4 = 4,
    kEbril08Pause5 = 5,
    kEbril08Stage6 = 6,
    kEbril08Pause7 = 7,
    kEbril08Stage8 = 8,  // NIGHTMARE only
};
// Phase 08: the six beam handles (offsets -4, -3, -2, +2, +3, +4), the beam
// drift, the four attack timers (-1 idle) and attack A's row-centred flag.
inline constexpr int kEbril08WordBeams = 3;
inline constexpr int kEbril08BeamSlots = 6;
inline constexpr int kEbril08WordDrift = 9;
inline constexpr int kEbril08WordTimerA = 10;
inline constexpr int kEbril08WordTimerB = 11;
inline constexpr int kEbril08WordTimerC = 12;
inline constexpr int kEbril08WordTimerD = 13;
inline constexpr int kEbril08WordRowCentred = 14;
inline constexpr int32_t kEbril08TimerIdle = -1;

// Words of the returning bullet.
inline constexpr int kReturningWordSpeed = 0;
inline constexpr int kReturningWordState = 10;
enum ReturningState : int32_t { kReturningNew = 0, kReturningOut = 1, kReturningBack = 2 };
inline constexpr int32_t kReturningSprite = 44;
inline constexpr int32_t kReturningExtraSprite = 42;  // the LUNATIC extras
inline constexpr int32_t kReturningSpeed = 2;
inline constexpr int32_t kReturningTurnColumn = -4;
inline constexpr int32_t kReturningBackSpriteDrop = 6;  // 44 -> 38, 42 -> 36

const BossProfile& ebrilProfile();
// The prologue of phases 02 to 08 (`phase` counting from 1): true when she
// was killed this turn and `pose` is the defeat key's. A first turn changes
// only her column.
bool runEbrilPhasePrologue(Entity* boss, int phase, int32_t& pose);
// The field's origin x moves there over 30 frames; never while the graze preview runs.
void moveEbrilFieldOrigin(double originX);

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
