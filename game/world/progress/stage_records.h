#pragma once
// Per-stage counters of the game store: scenario clears, stage clears, stage
// reaches and heard music. Counting only changes the store; the counts reach
// the disk with the next WriteSaveFiles.
#include "engine/base/string_code.h"

// Category codes of the counters in the game store.
inline constexpr StringCode kScenarioClearsCategory = 0x430DFEDEE53AC222ull;  // scenario-clears
inline constexpr StringCode kStageClearsCategory = 0x7C83CED542A69568ull;     // stage-clears
inline constexpr StringCode kStageReachesCategory = 0x6BB837DA750500E9ull;    // stage-reaches
inline constexpr StringCode kHeardMusicCategory = 0x99AFFC147F8D5D3Eull;      // heard-music

// StrCode of "sc<scenario>_st<stage>_<variant>".
StringCode stageRecordCode(int scenario, int stage, int variant);

// Clears of the scenario, every variant together.
int getScenarioClearCount(int scenario);
// Counts a clear under the variant and, for a real variant, under -1 too.
void countScenarioClear(int scenario, int variant);
// Counts a clear under the difficulty and, for a real difficulty, under -1 too.
void countStageClear(int scenario, int stage, int difficulty);
int getStageReachCount(int scenario, int stage);
void countStageReach(int scenario, int stage);
// The heard-music value under a music id's code (1 once heard).
int getSaveValueByCode(StringCode code);
