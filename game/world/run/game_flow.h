#pragma once
// Starting and restarting runs: game initialisation (run in this order for a
// new run: gameinit_game, gameinit_player, gameinit_finalize_and_start), the
// restarts of the game-over screen and the way back to the title. The stage,
// practice, snapshot and stage-clear operations are GameControl's own
// (run_modes.cpp beside this header).
#include "engine/base/string_code.h"

class GameControl;

// What GameControl::startStage calls for a stage of a scenario: the stage
// table's start request (scenario, stage, at the boss), which lives above
// the world; the assembly connects it at start-up.
using StageStartRequester = int (*)(int scenario, int stage, int atBoss);
void setStageStartRequester(StageStartRequester requester);

// Zeroes the section's turn, hit and missed-beat counts and stops the miss
// counting.
void clearSectionStatistics(GameControl& g);

// Resets the game object for a new run or a restart, registers every pattern
// table again and writes both save files.
void gameinit_game();
// Readies the player at (0, 0) for the character of the run. Without keep it
// is reset and gets the character's HP, attack level and starting item, and
// the run's counters and snapshots are dropped.
void gameinit_player(bool keep);
// Requests the first stage of the run (the debug stage keys pick another),
// brings the display levels in and puts the field origin back.
void gameinit_finalize_and_start();

// The item meaning "the loadout chosen before the run" in giveStartingItem.
inline constexpr StringCode kLoadoutItem = ~StringCode{0};
// Hands the live player its starting item and the character kind of
// `characterType`; a flower item also sets the flower character's charge
// type and attack levels.
void giveStartingItem(int characterType, StringCode itemCode);

// The game-over screen's new game.
void reinitNewGame();
// A restart whose caller restores a snapshot itself.
void reinitKeepPlayer();
// A retry of the boss rush from its stage-start snapshot.
void reinitBossRushRetry();

// Leaving the game for the title: in practice only logged; otherwise the
// title's asset groups are requested. Returns 0.
int GoingBackToTitle(bool training);

// The flower items the flower character may start with: charge-attack type
// and wide, spear and multi levels.
struct StartingFlower {
    const char* item;
    int chargeType;
    int wideLevel, spearLevel, multiLevel;
};
inline constexpr StartingFlower kStartingFlowers[] = {
    {"flowerNormal", 3, 1, 1, 1}, {"flowerNewbie", 1, 2, 1, 1}, {"flowerGraze", 3, 1, 1, 1},
    {"flowerCharge", 2, 1, 1, 1}, {"flowerWhite", 3, 1, 1, 1},  {"flowerBud", 3, 1, 1, 1},
};
