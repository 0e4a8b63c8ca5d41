#pragma once
// The training runtime's hooks: every boss phase reports to them when it
// begins and ends. Outside training only enterBossSection acts (it saves the
// practice checkpoint); in training they keep the attempt statistics
// (TrainingStats) and restart the practice display's result. Every operation
// does nothing while the game object runs its graze simulation.
#include <cstdint>

#include "engine/base/string_code.h"

struct Entity;

// The practice display: the live spawner with this animation key, and the
// animation work ints of its result display.
inline constexpr StringCode kPracticeDisplayLook = StrCode("ap_spawner_practiceMode");
inline constexpr int kPracticeDisplayResultTimer = 11;  // frames of the result; 0 = (re)start
inline constexpr int kPracticeDisplayResultMode = 15;   // a PracticeResultMode

enum PracticeResultMode : int32_t {
    kPracticeResultAttempt = 0,       // the attempt's result, medals evaluated
    kPracticeResultRushProgress = 1,  // the boss rush's running totals
};

// The boss rush's item pickups carry this movement key: no handler is
// registered for it, so they stay where they are laid out.
inline constexpr StringCode kBossRushItemTag = 0x9fe7fb6eedfaa061ull;
// The sprite family of held items, by item code.
inline constexpr StringCode kHeldItemSprites = 0x72680205f3da5158ull;

// First turn of a boss phase (after it has set its HP).
void enterBossSection(StringCode bossCode, StringCode sectionCode);
// A section was cleared and the run goes on: its row is recorded, the
// attempt stays open and the section stays current.
void recordTrainingSection();
// A practice section was cleared and the attempt ends as a success.
void finishTrainingSectionCleared();
// The player lost a practice section: the attempt ends as a failure; the
// section stays current, so its restart does not restore the player.
void finishTrainingSectionFailed();
// Between two bosses of a boss rush: the running totals.
void showBossRushProgress();
// The last boss of a boss rush is down and its closing scene is over.
void finishBossRushCleared();
// The three section counters to 0, and missed beats not yet counted.
void clearTrainingSectionCounters();
// One of the boss rush's item choices: slots 1-4 at fixed cells, sliding in
// from five times as far; any other slot at (0, 0) without a pickup.
Entity* dropBossRushItem(int slot, StringCode itemCode);
