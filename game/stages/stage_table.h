#pragma once
// The stage table: each stage's song, length and script spawner pair, the
// stage start, and the small helpers every stage script calls each turn.
#include <cstdint>

#include "engine/base/string_code.h"

inline constexpr int kStageSongLayers = 6;

// One scenario stage. The table leaves the spawner keys 0; each lookup makes
// them from the scenario and stage.
struct StageTableEntry {
    int32_t length;                 // beats: the section's turn limit and the sum of the timed STATEs
    StringCode songs[kStageSongLayers];  // BGM layers 0 to 5; only layer 0 is set
    StringCode movementKey;         // 0 in the table
    StringCode animationKey;        // 0 in the table
};

// 0 and the outputs filled for scenario 1, 2 or 101 and stage 1..4; -1 and
// nothing written otherwise.
int lookupStageTable(int mode, int stage, StringCode& movementKey, StringCode& animationKey, int32_t& length,
                     StringCode songs[kStageSongLayers]);

// Starts the stage's section: its script spawner, its music and its turn
// limit (at its boss, without the music, when asked). 0, or -1 for a stage
// outside the table (nothing requested).
int requestStageStart(int scenario, int stage, int atBoss);

// True when the stage table holds the scenario's stage.
bool isStageInTable(int scenario, int stage);

// Live enemies that are neither killed this turn nor dying, carrying
// `movementKey` (0 counts them all).
int countStageEnemiesByMovement(StringCode movementKey);
// Sets moveWork[1] = 1 on every live, not dying enemy carrying `movementKey`
// (0: all of them).
void signalEnemiesByMovement(StringCode movementKey);
// The ice character starts every stage with at least 50 units of charge.
void topUpIceChargeForStage();
