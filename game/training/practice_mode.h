#pragma once
// The practice-mode script: one spawner runs a training section or a whole
// boss fight. Its per-turn pattern plays a short prelude with a talk scene,
// puts the row's bosses on the field and keeps the fight restartable; its
// per-frame pattern (the practice display) shows the now-playing banner,
// enforces the training mode, shows each attempt's result and awards the
// mastery medals and the practice achievements. A boss-rush choice hands
// over at once to a boss-rush script that keeps the practice display.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/training/training_sections.h"
#include "game/world/entities/entity.h"
#include "game/world/progress/boss_section.h"

// The script's movement work ints (the boss-rush scripts share them).
enum PracticeScriptWord : int {
    kPracticeWordInitialised = 0,    // 0 until the first turn
    kPracticeWordTurnCount = 1,      // TURN-COUNT: turns in the current STATE
    kPracticeWordState = 2,          // STATE
    kPracticeWordTalkSpawner = 3,    // handle of the current talk-scene spawner
    kPracticeWordFirstBoss = 4,      // handles of the bosses of slots 0, 1, 2: words 4..6
    kPracticeWordSectionRow = 12,    // index of the BossSection row in use (a rush: its own row)
    kPracticeWordLegRow = 13,        // the boss rush: the row of the current boss
    kPracticeWordRestartRequest = 15,  // a PracticeRestartRequest
    kPracticeWordBossInfoRequest = 16,  // 1: a boss started its fight over
    kPracticeWordLevelItemCount = 18,  // the scenario-1 rush: level items taken
    kPracticeWordItemChoice = 19,    // the rush: choice slot (1-4) taken in this leg, -1 before
};

// The practice display's animation work ints (with kPracticeDisplayResultTimer
// and kPracticeDisplayResultMode of training_sections.h).
enum PracticeDisplayWord : int {
    kPracticeDisplayStarted = 10,   // 1 once the display has run its first frame
    kPracticeDisplayNewGold = 12,   // 1 when the last evaluation earned the medal
    kPracticeDisplayNewSilver = 13,
    kPracticeDisplayNewBronze = 14,
};

// The practice script's STATEs.
enum PracticeState : int32_t {
    kPracticeStatePrelude = 0,
    kPracticeStateTalk = 1,
    kPracticeStateFight = 2,
};

// What the practice script's restartRequest asks for.
enum PracticeRestartRequest : int32_t {
    kPracticeRestartNone = 0,
    kPracticeRestartDefeat = 1,  // the player's defeat animation has ended
    kPracticeRestartRetry = 2,   // the pause menu's retry of the section
};

// The training modes of the training menu (GameControl::trainingMode).
enum TrainingMode : int32_t {
    kTrainingModeRefill = 0,      // the player's HP refilled every turn of the fight
    kTrainingModePlain = 1,
    kTrainingModeMedalLimit = 2,  // killed once the misses exceed the most lenient medal allowance
    kTrainingModeNoMiss = 3,      // killed at the section's first counted miss
};

inline constexpr int kPracticeBossSlots = 3;
// The result display hides itself after this many frames.
inline constexpr int kPracticeResultFrames = 700;
// Played when a training mode ends the attempt.
inline constexpr StringCode kTrainingFailSE = StrCode("trainingFailSE");

// The result display's titles, known by the codes of their names.
inline constexpr StringCode kTrainingTitleRushProgress = StrCode("TRAINING_TITLE_RUSH_PROGRESS");
inline constexpr StringCode kTrainingTitleFailed = StrCode("TRAINING_TITLE_FAILED");
inline constexpr StringCode kTrainingTitleRushClearNoMiss = StrCode("TRAINING_TITLE_RUSH_CLEAR_NOMISS");
inline constexpr StringCode kTrainingTitleClearNoMiss = StrCode("TRAINING_TITLE_CLEAR_NOMISS");
inline constexpr StringCode kTrainingTitleRushClear = StrCode("TRAINING_TITLE_RUSH_CLEAR");
inline constexpr StringCode kTrainingTitleClear = StrCode("TRAINING_TITLE_CLEAR");
// The display's own lines beside the result panel's six.
inline constexpr StringCode kTrainingResultStreak = StrCode("TRAINING_RESULT_STREAK");          // streak
inline constexpr StringCode kTrainingResultWorstPhase = StrCode("TRAINING_RESULT_WORST_PHASE");  // section name, hit turns
inline constexpr StringCode kTrainingResultMedal = StrCode("TRAINING_RESULT_MEDAL");

// The practice script's per-turn and per-frame patterns are declared with the
// other training patterns (training_patterns.h).

// The BossSection row the practice spawner has in use (its sectionRow); null
// without a practice spawner or outside the table.
const BossSection* practiceSectionRow();
// The same of a given practice or boss-rush spawner.
const BossSection* practiceRowOf(const Entity* spawner);
// The row of the boss-rush spawner's current leg (its legRow).
const BossSection* bossRushLegRow(const Entity* spawner);

// Starts the fight of boss slot 0-2: the section's music, the boss unguarded
// on its phase, the row's boss display. Nothing when the slot is empty or the
// enemy is gone.
void switchPracticeBoss(int slot, EntityHandle handle);
// The row's name and markers in the HUD's boss display.
void showPracticeBossInfo();
// Awards the medal of `grade` (a MedalGrade) for the practice row at the
// game's difficulty when the attempt meets the rule; 1 when it was earned
// now, 0 when the rule fails or the medal is already held.
int awardMasteryMedal(int grade, int32_t streakNeeded, int32_t missAllowance);

// The boss rush's counterpart of switchPracticeBoss on the current leg's
// row: the music never goes without tempo.
void switchBossRushBoss(int slot, EntityHandle handle);

// Shared by the practice and boss-rush scripts.
// Creates the row's bosses, slot 2 first, guarded and sliding in from the
// right on their intro keys; their handles go into the spawner's words.
void createPracticeBosses(Entity* spawner, const BossSection& row);
// A talk-scene spawner playing `scene`; its handle goes into the spawner's word.
void startPracticeTalk(Entity* spawner, StringCode scene);
// True once the spawner's talk scene has reported its end; the talk spawner
// then goes. False while it runs or when there is none.
bool practiceTalkFinished(Entity* spawner);
// Counts the turn and prints the STATE line; clears the strays first.
void countPracticeTurn(Entity* spawner);
