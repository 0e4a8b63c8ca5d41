#pragma once
// The boss of scenario 1, stage 2: Nadele Fosbrook, two phases. Phase 01
// throws star volleys while four shield bits orbit her, shoot stars and
// finally charge the player; phase 02 sweeps a row-long beam up and down the
// field while attack bits fire at the player. Registered by
// registerSc1Boss2Patterns (boss_patterns.h).
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;
struct BossProfile;

// Her sheet: a sprite family of her own (the boss table's kind).
inline constexpr StringCode kNadeleFamily = 0xBEF43344EA3016C3ull;
inline constexpr StringCode kNadeleAuraFamily = StrCode("nadele-aura");
inline constexpr StringCode kNadeleBitAuraFamily = StrCode("nadele-bit-aura");
inline constexpr StringCode kNadeleBeamFamily = StrCode("nadele-beam");
// The star sheet, shared with later bosses: even ids are stars, each drawn
// alternately with the next odd id.
inline constexpr StringCode kStarBulletFamily = 0xABE95D1D52D3538Aull;
inline constexpr StringCode kNadeleBossCode = StrCode("boss-nadele");

enum NadelePose : int32_t {
    kNadeleIdle = 0,
    kNadeleHopA = 3,
    kNadeleHopB = 4,
    kNadeleBeamPose = 7,
    kNadeleDefeated = 11,
    kNadeleWin = 19,
};

enum NadeleStar : int32_t {
    kStarAimed = 2,
    kStarVolley = 8,
    kStarBurst = 10,
};
// Beam segments carry this sprite id with no family.
inline constexpr StringCode kBeamSegmentSprite = 12;

// Bits' HP.
inline constexpr int32_t kShieldBitHpEasy = 30;
inline constexpr int32_t kShieldBitHpNormal = 40;  // NORMAL and HARD
inline constexpr int32_t kShieldBitHpHigh = 45;
inline constexpr int32_t kAttackBitHp = 48;
// What a destroyed bit takes from her.
inline constexpr int32_t kBitDestroyedDamage = 15;

// Words of a bit.
inline constexpr int kBitWordBoss = 0;
inline constexpr int kBitWordIndex = 1;
inline constexpr int kBitWordLaunched = 2;
inline constexpr int kBitWordAge = 3;
inline constexpr int kBitWordState = 10;
// States of a bit's word 10.
enum BitState : int32_t {
    kBitCircling = 0,
    kBitAboutToBurst = 1,
    kBitBurst = 2,
    kBitBossGone = 3,
};
// Words of a beam segment.
inline constexpr int kBeamWordBoss = 0;
inline constexpr int kBeamWordArmed = 1;
inline constexpr int kBeamWordStarted = 6;
inline constexpr int kBeamWordOffsetX = 7;
inline constexpr int kBeamWordOffsetY = 8;
enum BeamArming : int32_t { kBeamIdle = 0, kBeamArmed = 1, kBeamDisarmed = -1 };

const BossProfile& nadeleProfile();

int32_t mp_2boss_nadele01(Entity* boss);
int32_t mp_2boss_nadele02(Entity* boss);
int32_t mp_shieldBits(Entity* bit);
int32_t mp_attackBits(Entity* bit);
int32_t mp_beamweapon(Entity* segment);
int32_t mp_2boss_nadele_ded(Entity* boss);
int32_t mp_2boss_nadele_ded_p(Entity* boss);
int32_t mp_2boss_nadele_win_p(Entity* boss);
// Her next-phase selector: phases cleared 0 to 3 give phases 01 to 04.
void sc1Boss2NextPhase(Entity* boss);

int32_t ap_nadele(Entity* boss, DrawField* field);
int32_t ap_shieldBits(Entity* bit, DrawField* field);
int32_t ap_starBullet(Entity* star, DrawField* field);
// The star look at priority 11; nothing uses it.
int32_t ap_prismburst(Entity* star, DrawField* field);
int32_t ap_prismthread(Entity* beam, DrawField* field);
