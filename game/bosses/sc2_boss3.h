#pragma once
// The boss of scenario 2, stage 3: Motlequin, five phases in two costumes.
// Phases 01 to 03 are fought in costume A, 04 and 05 in costume B; before a
// phase whose costume she is not wearing she runs off the right edge, changes
// in a burst of debris and runs back. Phase 01 fires blue lasers and star
// lines; phase 02 slides the field, sends striped lasers up from below and
// sweeps star columns across it; phase 03 raises a moon that circles her and
// burns a 3 x 3 block where it stands; phase 04 fires pink lasers and brings
// fairies whose defeat hurts her; phase 05 moves the field to the middle of
// the screen, where she circles the middle cell while fairies on moon
// rockets cross the field. Her movers and makers are in sc2_boss3_bullets.cpp,
// her looks in sc2_boss3_draw.cpp. Registered by registerSc2Boss3Patterns
// (boss_patterns.h).
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;
class DrawField;
struct BossProfile;

// Her two costumes: sprite families of her own with the same frame numbers
// (0 to 3 her spin, 5 defeated, 6 victory).
inline constexpr StringCode kQuinCostumeA = 0xD8B30D025D247B85ull;
inline constexpr StringCode kQuinCostumeB = 0xD8B271077560D645ull;
inline constexpr StringCode kQuinAuraFamily = StrCode("quin-aura");
// The laser sheet: 16 the blue emitter, 20 the pink, 0 the red stripe emitter.
inline constexpr StringCode kQuinLaserSheet = 0xD2E9B18713823568ull;
inline constexpr StringCode kQuinBlueEmitter = 16;
inline constexpr StringCode kQuinPinkEmitter = 20;
inline constexpr StringCode kQuinStripeEmitter = 0;
inline constexpr StringCode kQuinBeamFamily = StrCode("quin-beam");
inline constexpr StringCode kQuinSmallStarFamily = StrCode("quin-small-star");
inline constexpr StringCode kQuinMoonFamily = StrCode("quin-moon");
// The fairy-rider sheet: 3 and 4 facing left, 8 and 9 facing right.
inline constexpr StringCode kQuinFairyRiderFamily = StrCode("quin-fairy-rider");
// The sprite family of both kinds of minion fairy as enemies.
inline constexpr StringCode kQuinMinionFamily = StrCode("quin-minion");
inline constexpr StringCode kQuinBossCode = StrCode("boss-quin");
// The four sounds of the costume change, known only by their codes.
inline constexpr StringCode kQuinCostumeSounds[4] = {
    0x8E41D27A6B30C915ull,
    0x3FA96E0D1C54B872ull,
    0xC27B5E19A4D0836Full,
    0x6D18F4A2B97CE053ull,
};

inline constexpr StringCode kQuinIntroKey = StrCode("mp_sc2_boss3_intro");
inline constexpr StringCode kQuinPhase01Key = StrCode("mp_sc2_boss3_quin01");
inline constexpr StringCode kQuinPhase02Key = StrCode("mp_sc2_boss3_quin02");
inline constexpr StringCode kQuinPhase03Key = StrCode("mp_sc2_boss3_quin03");
inline constexpr StringCode kQuinPhase04Key = StrCode("mp_sc2_boss3_quin04");
inline constexpr StringCode kQuinPhase05Key = StrCode("mp_sc2_boss3_quin05");
inline constexpr StringCode kQuinDedKey = StrCode("mp_sc2_boss3_quin_ded");
inline constexpr StringCode kQuinDedPracticeKey = StrCode("mp_sc2_boss3_quin_ded_p");
inline constexpr StringCode kQuinWinPracticeKey = StrCode("mp_sc2_boss3_quin_win_p");
inline constexpr StringCode kQuinLaserKey = StrCode("mp_quin_laserbullet");
inline constexpr StringCode kQuinStripeLaserKey = StrCode("mp_quin_stripe_laser");
inline constexpr StringCode kQuinStripeStarKey = StrCode("mp_quin_stripe_star");
inline constexpr StringCode kQuinMoonKey = StrCode("mp_quin_duskveil_moon");
inline constexpr StringCode kQuinFairy04Key = StrCode("mp_quin_minion_fairy_04");
inline constexpr StringCode kQuinRocketKey = StrCode("mp_quin_minion_fairy_05");
inline constexpr StringCode kQuinRocketDummyKey = StrCode("mp_quin_minion_fairy_05_dummy");
inline constexpr StringCode kQuinLook = StrCode("ap_quin_sc2");
inline constexpr StringCode kQuinLaserLook = StrCode("ap_quin_laserbullet");
inline constexpr StringCode kQuinStripeStarLook = StrCode("ap_quin_stripe_star");
inline constexpr StringCode kQuinMoonLook = StrCode("ap_quin_duskveil_moon");
inline constexpr StringCode kQuinDebrisLook = StrCode("ap_quin_costumechange_random_stuff_flying_away");
inline constexpr StringCode kQuinRocketLook = StrCode("ap_zakofairy_on_moon");
// The spawner of the stage-3 script, whose animation word 10 takes her
// layout requests.
inline constexpr StringCode kSc2Stage3SpawnerKey = StrCode("mp_spawner_sc2_stage3");
inline constexpr int kSc2Stage3LayoutWord = 10;

enum QuinPose : int32_t {
    kQuinNoChange = -1,  // changeCostume: nothing to do
    kQuinDefeated = 5,
    kQuinWin = 6,
    kQuinNoPose = -52149,  // stands for no pose
};

// Stage layouts of the stage-3 script she asks for.
enum QuinLayout : int32_t {
    kQuinLayoutHome = 0,    // column bounds (-5, 18), origin 225
    kQuinLayoutWide = 2,    // column bounds (-18, 18), origin 425
};

// Pattern words of her phases beyond the set-up flag and the step.
inline constexpr int kQuinWordPart = 2;      // 0 walk-in, then 1 and 2
inline constexpr int kQuinWordCounter = 3;   // phase 02 star counter, phase 05 spawn index
inline constexpr int kQuinWordBombCountdown = 4;
inline constexpr int kQuinWordMilestones = 5;
inline constexpr int kQuinWordCamping = 6;
inline constexpr int kQuinWordSpawnTimer = 7;
inline constexpr int kQuinWordSpin = 12;     // also the costume change's counter
// Flat defence that forces a costume change.
inline constexpr int32_t kQuinForceChangeDefence = 52149;
// Set with the guarded flag while a costume change runs: the stage's clean-up
// of objects outside the column bounds keeps her.
inline constexpr uint64_t kQuinKeptOffField = 0x10000000;
// The costume change's counter: below it she runs out, from it she changes,
// from the second she runs back.
inline constexpr int32_t kQuinChangeStart = 100;
inline constexpr int32_t kQuinRunBackStart = 200;

// Words of a laser (blue, pink and stripe).
inline constexpr int kLaserWordDirection = 0;  // -1 toward the left edge, +1 toward the right
inline constexpr int kLaserWordCharge = 1;
inline constexpr int kLaserWordFire = 2;
inline constexpr int kLaserWordLength = 3;     // 0 at creation: 99
inline constexpr int kLaserWordColour = 4;
inline constexpr int kLaserWordTurn = 10;
inline constexpr int kLaserWordLengthBefore = 11;
inline constexpr int32_t kLaserFullLength = 99;
inline constexpr int kLaserEdge = 20;          // the beam never passes column -20 or 20
inline constexpr int32_t kBlueLaserColour = 0x0000FF;
inline constexpr int32_t kPinkLaserColour = 0xFF0080;
inline constexpr int32_t kStripeLaserColour = 0xFF0000;
// Words of a stripe star.
inline constexpr int kStripeWordIntangible = 0;
inline constexpr int kStripeWordSolid = 1;
inline constexpr int kStripeWordStep = 2;
inline constexpr int kStripeWordTurn = 10;
// Word of the moon: its turn count.
inline constexpr int kMoonWordTurns = 0;
// Words of the minions.
inline constexpr int kMinionWordStarted = 0;   // the phase-04 fairy
inline constexpr int kMinionWordTurns = 1;
inline constexpr int kRocketWordDirection = 0; // +1 right, -1 left; 0 before its first turn
inline constexpr int kRocketWordBomb = 10;     // 1: it carries a bomb
inline constexpr int kRocketAnimWordTurns = 1; // its turn count, for the look
// What the minions take from her.
inline constexpr int32_t kFairyDefeatDamage = 8;
inline constexpr int32_t kRocketRamDamage = 20;
inline constexpr int32_t kMinionHp = 8;
inline constexpr int32_t kEnemyBombHp = 99999;
inline constexpr int kCostumeDebrisKeys = 48;

// Costume change toward `costume`: the pose while it runs, or -1 when no
// change is needed (or it ended this turn and the phase goes on).
int32_t changeCostume(Entity* boss, StringCode costume);

const BossProfile& quinProfile();

int32_t mp_sc2_boss3_intro(Entity* boss);
int32_t mp_sc2_boss3_quin01(Entity* boss);
int32_t mp_sc2_boss3_quin02(Entity* boss);
int32_t mp_sc2_boss3_quin03(Entity* boss);
int32_t mp_sc2_boss3_quin04(Entity* boss);
int32_t mp_sc2_boss3_quin05(Entity* boss);
int32_t mp_sc2_boss3_quin_ded(Entity* boss);
int32_t mp_sc2_boss3_quin_ded_p(Entity* boss);
int32_t mp_sc2_boss3_quin_win_p(Entity* boss);
// Her next-phase selector: phases 01 to 05 after 0 to 4 cleared.
void sc2Boss3NextPhase(Entity* boss);

// ---- bullets and minions (sc2_boss3_bullets.cpp) ----

int32_t mp_quin_laserbullet(Entity* laser);
int32_t mp_quin_stripe_laser(Entity* laser);
int32_t mp_quin_stripe_star(Entity* star);
int32_t mp_quin_duskveil_moon(Entity* moon);
int32_t mp_quin_minion_fairy_04(Entity* fairy);
int32_t mp_quin_minion_fairy_05(Entity* rocket);
int32_t mp_quin_minion_fairy_05_dummy(Entity* dummy);

// Laser charge and firing turns by difficulty.
int32_t quinBlueLaserCharge(int difficulty);
int32_t quinBlueLaserFire(int difficulty);
int32_t quinPinkLaserCharge(int difficulty);
int32_t quinPinkLaserFire(int difficulty);

// Makers the phases use.
Entity* fireQuinLaser(Entity* boss, int dx, int dy, bool pink);
Entity* fireQuinStripeLaser(Entity* boss, int row);
// Phase 02's star column (a, b).
void makeQuinStarColumn(Entity* boss, int a, int b);
// The stripe-star table: 1 where a star stands.
int quinStripeTable(int row, int column);
Entity* makeQuinMoon(Entity* boss);
// A star on the small star sheet at the cell, moving dx a turn, drawn
// leaving the boss's cell; `vanishing` takes the auto-disappearing move.
Entity* fireQuinStar(Entity* boss, int x, int y, int dx, int dy, StringCode sprite, bool vanishing);
Entity* makeQuinFairy04(Entity* boss, int row);
Entity* launchQuinRocket(Entity* boss, int row, int prevRow, bool fromLeft, bool bomb);
// The moon's orbit point at index n % 13 (indices taken on the unsigned count).
void quinMoonOrbit(int32_t n, int& dx, int& dy);
// Sweeps every other live enemy of the active world down at once.
void sweepQuinEnemies(const Entity* boss);
// A burst of costume debris: `count` particles.
void makeQuinCostumeDebris(int count);

// ---- looks (sc2_boss3_draw.cpp) ----

int32_t ap_quin_sc2(Entity* boss, DrawField* field);
int32_t ap_quin_laserbullet(Entity* laser, DrawField* field);
int32_t ap_quin_stripe_star(Entity* star, DrawField* field);
int32_t ap_quin_duskveil_moon(Entity* moon, DrawField* field);
int32_t ap_quin_costumechange_random_stuff_flying_away(Entity* debris, DrawField* field);
int32_t ap_zakofairy_on_moon(Entity* rocket, DrawField* field);

struct QuinDebrisKey {
    StringCode family;
    StringCode id;
};
// The debris sprite of index i (0 to 47).
QuinDebrisKey quinDebrisKey(int index);
