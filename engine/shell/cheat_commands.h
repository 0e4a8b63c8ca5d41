#pragma once
// The debug cheat commands that act on global state, run once a frame by the
// main loop right after the frame-begin step: the game's achievement unlocks
// and the
// lock-all, the music override the game's toggles choose, the game's stage
// jumps and the two unlock-everything commands. The other entries of the
// cheat table are read where they take effect.
//
// The engine never calls game code by name: the game's menu rows, the music
// toggles, the stage jumps, the endings and the content unlocks reach the
// game through CheatCommandHooks, which the game fills (FillCheatCommandHooks
// in game/assembly/cheat_command_hooks.h) before WinMain runs. Tests
// replace single hooks to record calls.
#include <cstdint>
#include <vector>

#include "engine/base/string_code.h"

class DrawField;

struct CheatCommandHooks {
    // Adds the game's children of a submenu of the cheat table ("stagejump",
    // "ending", "override-bgm" or "acunlock"), right after the submenu's own
    // row ("acunlock": after the "aclock" row that follows it).
    void (*addSubmenuEntries)(const char* submenu) = nullptr;
    // Appends the achievements whose unlock commands were chosen this frame,
    // in menu order.
    void (*chosenAchievementUnlocks)(std::vector<StringCode>& chosen) = nullptr;
    // The BGM id the game's music toggles choose to play instead of a
    // section's own music; 0 for none.
    StringCode (*chosenOverrideBgm)() = nullptr;
    // Carries out every stage jump chosen this frame, in table order.
    void (*runStageJumps)() = nullptr;
    // Starts the ending scene of every ending command chosen this frame, in
    // table order; true when one was.
    bool (*runEndingCommands)(DrawField* field) = nullptr;
    // After an unlock-everything command: counts every stage and scenario as
    // played.
    void (*countEverythingPlayed)() = nullptr;

    // Leaves training as a scenario change does, then sets the game object's
    // scenario and stage.
    void (*setScenarioAndStage)(int scenario, int stage) = nullptr;
    // Asks for the stage's section start; -1 when the stage does not exist.
    int (*requestStageStart)(int scenario, int stage, int atBoss) = nullptr;
    // Unless simulating: the stage-start snapshot becomes a copy of the live
    // player and the boss-start snapshot is reset.
    void (*takeStageStartSnapshot)() = nullptr;
    // Unlocks every registered unlock id in registration order; unless
    // silent each new unlock queues its notice.
    void (*unlockAllContent)(bool silent) = nullptr;
    // The obtained-item record of the item becomes 1.
    void (*markItemObtained)(StringCode item) = nullptr;
};

// The hooks the commands call through; a hook left null does nothing.
CheatCommandHooks& GetCheatCommandHooks();

// Once a frame. Without the cheat table every query is false and only the
// override BGM id is written (0).
void runCheatCommands();
