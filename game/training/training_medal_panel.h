#pragma once
// The training menu's medal qualification: whether the chosen run may earn
// mastery medals and why not, the owned medal counts of the lists, the tempo
// line of the grid's tempo row and the medal and reasons panels.
#include <cstdint>

#include "game/training/training_menu_cards.h"

class DrawField;
struct BossSection;
struct Entity;
struct SoundInfo;

inline constexpr int kTrainingTempoFadeFrames = 10;
inline constexpr int kTrainingGrazeLimit = 200;         // graze points that still qualify
inline constexpr int kTrainingFlowerLevelLimit = 2;     // wide, pierce and multi levels that still qualify
inline constexpr int kTrainingFlowerCounterLimit = 5;   // flower counter that still qualifies
inline constexpr int32_t kMedalKeyDifficulty = 1000000;
inline constexpr int32_t kMedalKeyScenario = 1000;

// What the qualification reads besides the settings and the player.
struct TrainingQualificationInputs {
    const BossSection* row = nullptr;     // the chosen section's boss-table row
    const SoundInfo* ownMusic = nullptr;  // its own music's sound entry; null when it has none
    const SoundInfo* chosenBgm = nullptr; // the music list entry chosen; null for the own music
};

// Whether the run qualifies; `reasons` (kTrainingReasonSlots bytes) gets
// the reasons it does not.
bool evaluateTrainingQualification(const TrainingSettings& settings, const Entity& player,
                                   const TrainingQualificationInputs& in, uint8_t* reasons);

// Whether the run set up on the page may earn mastery medals.
bool trainingMedalsQualified(const TrainingMenuScreen& menu);
// The frame's qualification and reasons-panel slide.
void updateTrainingQualification(TrainingMenuScreen& menu);
// Refills the cache of owned medal counts (on every visit).
void refillTrainingMedalCounts(TrainingMenuScreen& menu);
// The cache key of (difficulty, scenario, stage); 0 = any scenario / stage.
int32_t medalCountKey(int difficulty, int scenario, int stage);
// Sections, gold, silver, bronze of a key; zeros for a key not held.
void cachedMedalCounts(const MedalCountCache& cache, int32_t key, int32_t out[4]);

// The medal kind of the panel: 3 in the boss rush, 2 on a flagged row, else 1.
int trainingMedalKind(const TrainingSettings& settings, const BossSection* row);
// Which of a kind's four condition texts a threshold pair (a, b) shows.
int trainingMedalConditionText(int a, int b);
// The x of the medal panel (or of the reasons panel) for the reasons slide.
double trainingMedalPanelX(int reasonsSlide, bool reasonsPanel);
// The grid's tempo row: its caption, the tempo and the required tempo;
// `gridX` is the grid's slide offset.
void drawTrainingTempoLine(TrainingMenuScreen& menu, DrawField* field, double gridX);
// The medal panel and the reasons panel at the right edge.
void drawTrainingMedalPanels(TrainingMenuScreen& menu, DrawField* field);
// The medal counts at the foot of an open list panel of rows 0..2.
void drawTrainingListMedalFoot(const TrainingMenuScreen& menu, DrawField* field, double left, double bottom,
                               int32_t key, double open);
// The three medal icons of a section-list entry, white when owned.
void drawTrainingSectionMedals(const TrainingSettings& settings, DrawField* field, double right, double y,
                               int section, double open);
// The cache key of the list entry under the cursor of row 0, 1 or 2.
int32_t trainingListMedalKey(const TrainingSettings& settings, int row, int entryValue);
