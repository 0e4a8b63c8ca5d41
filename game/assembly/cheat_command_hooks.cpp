/*
 * Gives the engine's cheat commands their game-side actions by filling a hooks struct with
 * function pointers and lambdas. The helpers here adapt game calls to the shapes the hooks take.
 */
#include "game/assembly/cheat_command_hooks.h"

#include "engine/base/save_file_handler.h"
#include "engine/shell/cheat_commands.h"
#include "game/assembly/cheat_scenarios.h"
#include "game/stages/stage_table.h"
#include "game/world/debug/cheat_achievements.h"
#include "game/world/debug/cheat_music.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/run/asset_group_tables.h"

void cheatSetScenarioAndStage(int scenario, int stage) {
    GameControl& control = GameControl::GetInstance();
    control.setScenario(scenario, false);
    control.stage = stage;
    // The jump plays the stage as a run would: its sheets come with it.
    requestRunAssetGroupsForStage(scenario, stage);
}

// Unlocks every registered content id in registry order, passing silent through to each unlock.
void cheatUnlockAllContent(bool silent) {
    for (uint64_t id : UnlockRegistry::GetInstance().order) unlockContent(id, silent);
}

// Scenario entries come first, then music, then achievements, all under the same submenu.
void addCheatSubmenuEntries(const char* submenu) {
    addCheatScenarioEntries(submenu);
    addCheatMusicEntries(submenu);
    addCheatAchievementEntries(submenu);
}

void FillCheatCommandHooks(CheatCommandHooks& hooks) {
    hooks.addSubmenuEntries = &addCheatSubmenuEntries;
    hooks.chosenOverrideBgm = &chosenCheatMusic;
    hooks.chosenAchievementUnlocks = &chosenCheatAchievements;
    hooks.runStageJumps = &runCheatStageJumps;
    hooks.runEndingCommands = &runCheatEndings;
    hooks.countEverythingPlayed = &countEverythingPlayed;
    hooks.setScenarioAndStage = &cheatSetScenarioAndStage;
    hooks.requestStageStart = &requestStageStart;
    // Lambdas wrap the calls that need the game instance or the store, which the hook signatures
    // do not carry.
    hooks.takeStageStartSnapshot = [] { GameControl::GetInstance().saveStageStartPlayer(); };
    hooks.unlockAllContent = &cheatUnlockAllContent;
    // Marks the item by storing 1 under its code in the obtained-item category of the game store.
    hooks.markItemObtained = [](StringCode item) { GameStore().GetInt(ObtainedItemCategory, item) = 1; };
}
