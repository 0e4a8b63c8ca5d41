#pragma once
// Wires the game into the engine's debug cheat commands: the game's menu
// rows, the music toggles, the achievement unlocks, the stage jumps and their game-object steps, the
// endings, the content unlocks and the play counts.
struct CheatCommandHooks;

// Fills every hook with the game's real function.
void FillCheatCommandHooks(CheatCommandHooks& hooks);

// The game's children of a cheat-menu submenu: the stage jumps, the endings,
// the music toggles or the achievement commands.
void addCheatSubmenuEntries(const char* submenu);
// A stage jump's step on the game object: training left as a scenario change
// leaves it, then scenario and stage set.
void cheatSetScenarioAndStage(int scenario, int stage);
// unlockContent of every registered unlock id, in registration order.
void cheatUnlockAllContent(bool silent);
