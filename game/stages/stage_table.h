#pragma once
// The stage table: each stage's song, length and script spawner pair.
#include <cstdint>

// Starts the stage's section: its script spawner, its music and its turn
// limit (at its boss, without the music, when asked). 0, or -1 for a stage
// outside 1..4 or a scenario other than 1, 2 and 101 (nothing requested).
int requestStageStart(int scenario, int stage, int atBoss);

// True when the stage table holds the scenario's stage.
bool isStageInTable(int scenario, int stage);
