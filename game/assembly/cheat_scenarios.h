#pragma once
// The game's rows of the debug cheat menu and what they do: the stage jumps
// under "stagejump", the endings under "ending", and the play counts the
// unlock-everything commands leave.
#include <cstdint>

#include "engine/base/string_code.h"

class DrawField;

// One stage jump: "jumptoM-S" / "jumptosM-S" under "stagejump".
struct CheatStageJump {
    const char* key;
    const char* label;
    int32_t mode;  // scenario 1, 2, or 101 for the side scenario
    int32_t stage;
};
inline constexpr int kCheatStageJumpCount = 12;
extern const CheatStageJump kCheatStageJumps[kCheatStageJumpCount];

// Game-store flags of the two tutorials having been played (key 0), set by
// the unlock-everything commands.
inline constexpr StringCode kTutorialPlayedCategory = 0xe838298ee8289d16ull;
inline constexpr StringCode kTutorial2PlayedCategory = 0x227c39b00cf4de15ull;

// Adds the children of "stagejump" (the twelve jumps) or "ending" (the three
// endings) to the cheat menu; any other submenu gets none.
void addCheatScenarioEntries(const char* submenu);
// Each jump chosen this frame re-initialises the game, sets the scenario and
// stage, asks for the stage's start and takes the stage-start snapshot, each
// step through the cheat command hooks.
void runCheatStageJumps();
// Each ending chosen this frame starts its ending scene; true when one was.
bool runCheatEndings(DrawField* field);
// Counts a reach of every stage and a clear of both scenarios, and marks
// both tutorials played.
void countEverythingPlayed();
