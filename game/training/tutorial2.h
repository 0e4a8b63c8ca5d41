#pragma once
// The second tutorial: the flower character's power, its flower, the three
// charge attacks against targets made for them (in an order set by the
// player's charge type), the charge levels, a big flower and a mini-boss with
// minions, run by one spawner ("mp_spawner_TUTORIAL2" /
// "ap_spawner_TUTORIAL2") on the talk steps of the first tutorial, with its
// own companion. While a charge-attack exercise runs, a kill tracker runs as
// the spawner's post-turn hook.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"

class DrawField;

inline constexpr int kTutorial2LastState = 92;
inline constexpr int kTutorial2HintCount = 10;

// The tutorial spawner's exercise words.
enum Tutorial2Word : int {
    kTutorial2Word5 = 5,
    kTutorial2Word6 = 6,
    kTutorial2Word7 = 7,
};

// Words every target carries: its step count (the attack-toggle spawner
// holds its charge type there instead) and its leave mark.
enum Tutorial2TargetWord : int {
    kTargetWordStep = 0,
    kTargetWordLeave = 1,
    kTargetWordHome = 2,  // the multi target's home row
};
// Leave marks: walk off; the multi target's guard fell (walk off on the
// other side of its home row).
inline constexpr int32_t kTargetLeave = 1;
inline constexpr int32_t kTargetGuardFell = 2;

// Target, companion, shot and tracker keys.
inline constexpr StringCode kPowerSpawner1a = StrCode("mp_tutorial_powerspawner1a");
inline constexpr StringCode kPowerSpawner1b = StrCode("mp_tutorial_powerspawner1b");
inline constexpr StringCode kPowerSpawner2a = StrCode("mp_tutorial_powerspawner2a");
inline constexpr StringCode kPowerSpawner2b = StrCode("mp_tutorial_powerspawner2b");
inline constexpr StringCode kPowerSpawner3 = StrCode("mp_tutorial_powerspawner3");
inline constexpr StringCode kAttackToggleSpawner = StrCode("mp_tutorial_attacktoggleitemspawner");
inline constexpr StringCode kWideTarget1 = StrCode("mp_tutorial_sc2_widetarget1");
inline constexpr StringCode kWideTarget2 = StrCode("mp_tutorial_sc2_widetarget2");
inline constexpr StringCode kWideTarget3 = StrCode("mp_tutorial_sc2_widetarget3");
inline constexpr StringCode kSpearTarget1 = StrCode("mp_tutorial_sc2_speartarget1");
inline constexpr StringCode kSpearTarget2 = StrCode("mp_tutorial_sc2_speartarget2");
inline constexpr StringCode kMultiTarget1 = StrCode("mp_tutorial_sc2_multitarget1");
inline constexpr StringCode kSpearShot = StrCode("mp_tutorial_sc2_speartarget1_shot");
inline constexpr StringCode kMiniboss = StrCode("mp_tutorial_sc2_miniboss");
inline constexpr StringCode kMinibossMinion = StrCode("mp_tutorial_sc2_miniboss_minion");
inline constexpr StringCode kTutorial2Companion = StrCode("mp_holchan_practice2");
inline constexpr StringCode kTutorial2CompanionLook = StrCode("ap_holchan_tutorial");
inline constexpr StringCode kTutorial2CompanionKind = 0xa3508f3434aa0deeULL;
inline constexpr StringCode kKillTrackWide = StrCode("mp_spawner_tutorial2_killtrack1");
inline constexpr StringCode kKillTrackSpear = StrCode("mp_spawner_tutorial2_killtrack2");
inline constexpr StringCode kKillTrackMulti = StrCode("mp_spawner_tutorial2_killtrack3");
// The spear shot's look and the minions' kind.
inline constexpr StringCode kSpearShotKind = 0xcf0f0f8859b9665eULL;
inline constexpr StringCode kSpearShotVariant = 4;
inline constexpr StringCode kMinionKind = 0x7e3058c7021542ecULL;
// The charge-toggle items of the attack-toggle spawner, by charge type 1-3.
inline constexpr StringCode kChargeToggle1Item = 0xe450ec95b68c1c29ULL;
inline constexpr StringCode kChargeToggle2Item = 0x89b461d9f00df9c3ULL;
inline constexpr StringCode kChargeToggle3Item = 0xed44bfc3f9619d9fULL;
// Exercise 8's panel shows this item's picture (family kHeldItemSprites,
// game/training/training_sections.h).
inline constexpr StringCode kChargeType2Item = 0x89b46206c002865eULL;

// The charge attack types.
enum ChargeAttackType : int32_t { kChargeWide = 1, kChargeSpear = 2, kChargeMulti = 3 };

// One row of the second target table (the first tutorial's row form).
struct Tutorial2TargetKind {
    StringCode movementKey;
    StringCode animationKey;
    StringCode kind;
    int32_t hp;
    int32_t guardTurns;
};
inline constexpr int kTutorial2TargetKinds = 14;
extern const Tutorial2TargetKind kTutorial2TargetTable[kTutorial2TargetKinds];
const Tutorial2TargetKind& tutorial2TargetKind(StringCode movementKey);

// Fills the fresh enemy from the row of `movementKey` at (x, y), sliding in
// from column 16; returns its handle. The caller sets its step to 0.
EntityHandle spawnTutorial2Target(const Entity* spawner, Entity* enemy, StringCode movementKey, int x, int y);
// Makes the enemy and spawns it, its step at 0; its handle.
EntityHandle createTutorial2Target(const Entity* spawner, StringCode movementKey, int x, int y);
// The companion at (11, 0) from (16, 0); its handle.
EntityHandle createTutorial2Companion(const Entity* spawner);

// True when the player's charge type is `type` (every live attack-toggle
// spawner then leaves). Otherwise false, and an attack-toggle spawner
// holding `type` comes to (4, 0), unless one is live already or a held-item
// pickup waits on the field.
bool ensureChargeType(const Entity* spawner, int type);
// Every live enemy of `movementKey` gets its leave mark.
void dismissTutorialTargets(StringCode movementKey);

// One turn of the exercise STATEs of the script (3 to 88).
void runTutorial2Exercise(Entity* spawner, int exercise);

// The targets, shot, mini-boss and minions, trackers and companion.
int32_t mp_holchan_practice2(Entity* e);
int32_t mp_tutorial_powerspawner1(Entity* e);  // 1a and 1b
int32_t mp_tutorial_powerspawner2(Entity* e);  // 2a and 2b
int32_t mp_tutorial_powerspawner3(Entity* e);
int32_t mp_tutorial_attacktoggleitemspawner(Entity* e);
int32_t mp_tutorial_sc2_widetarget(Entity* e);  // 1 to 3
int32_t mp_tutorial_sc2_speartarget1(Entity* e);
int32_t mp_tutorial_sc2_speartarget2(Entity* e);
int32_t mp_tutorial_sc2_speartarget1_shot(Entity* e);
int32_t mp_tutorial_sc2_multitarget1(Entity* e);
int32_t mp_tutorial_sc2_miniboss(Entity* e);
int32_t mp_tutorial_sc2_miniboss_minion(Entity* e);
int32_t mp_spawner_tutorial2_killtrack1(Entity* spawner);
int32_t mp_spawner_tutorial2_killtrack2(Entity* spawner);
int32_t mp_spawner_tutorial2_killtrack3(Entity* spawner);
int32_t ap_holchan_tutorial(Entity* e, DrawField* field);

// The mini-boss's and the minions' words.
enum MinibossWord : int {
    kMinibossWordStarted = 0,
    kMinibossWordStep = 1,
    kMinibossWordMoves = 2,
};
enum MinionWord : int {
    kMinionWordIndex = 0,
    kMinionWordStep = 1,
    kMinionWordMoves = 2,
    kMinionWordBoss = 3,
    kMinionWordBossDying = 4,
};
inline constexpr int kMinibossMinions = 8;
