/*
 * Holds the game's cheat-menu rows for stage jumps and endings, and runs whichever ones the menu
 * reports active. addCheatScenarioEntries registers the rows by submenu name. runCheatStageJumps
 * and runCheatEndings then poll each row's key through CheatMenu::IsActive. A stage jump first
 * re-initialises the game through the engine's scene entries. It then sets scenario and stage,
 * requests the stage start and takes the snapshot, each through the cheat command hooks.
 * countEverythingPlayed writes reach and clear counts straight into the save records, plus the two
 * tutorial flags.
 */
#include "game/assembly/cheat_scenarios.h"

#include <string>

#include "engine/base/save_file_handler.h"
#include "engine/shell/cheat_commands.h"
#include "engine/shell/cheat_menu.h"
#include "engine/shell/main_loop.h"
#include "game/scenes/ending_choice.h"
#include "game/world/progress/stage_records.h"

// The table order sets both the menu order and the order runCheatStageJumps handles active jumps
// in. Mode 101 is the side scenario, whose stages countEverythingPlayed does not count.
const CheatStageJump kCheatStageJumps[kCheatStageJumpCount] = {
    {"jumpto1-1", "scenario #1, stage 1", 1, 1},
    {"jumpto1-2", "scenario #1, stage 2", 1, 2},
    {"jumpto1-3", "scenario #1, stage 3", 1, 3},
    {"jumpto1-4", "scenario #1, stage 4", 1, 4},
    {"jumpto2-1", "scenario #2, stage 1", 2, 1},
    {"jumpto2-2", "scenario #2, stage 2", 2, 2},
    {"jumpto2-3", "scenario #2, stage 3", 2, 3},
    {"jumpto2-4", "scenario #2, stage 4", 2, 4},
    {"jumptos1-1", "sidescenario #1, stage 1", 101, 1},
    {"jumptos1-2", "sidescenario #1, stage 2", 101, 2},
    {"jumptos1-3", "sidescenario #1, stage 3", 101, 3},
    {"jumptos1-4", "sidescenario #1, stage 4", 101, 4},
};

namespace {

// One ending command under "ending".
struct CheatEnding {
    const char* key;
    const char* label;
    const char* description;
    StringCode endingId;
};

// Each row pairs a menu key with the ending id that runCheatEndings passes to playEndingScene.
constexpr CheatEnding kCheatEndings[] = {
    {"ending1", "scenario #1", "invoke the ending of scenario #1.", kEndingScenario1},
    {"ending2", "scenario #2", "invoke the ending of scenario #2.", kEndingScenario2},
    {"ending2-bandage", "scenario #2 (bandage version)",
     "invoke the ending of scenario #2.\n(this variation is used if you get hit by the chair Ebril throws at you)",
     kEndingScenario2Alternative},
};

// countEverythingPlayed fills stages 1 to 4 of scenarios 1 and 2, giving eight reaches and two
// clears.
constexpr int kCountedScenarios[] = {1, 2};
constexpr int kCountedStages = 4;

// Calls a hook only when it is set, so a partly filled hook table skips those steps instead of
// calling null. The arguments are taken by value.
template <typename Fn, typename... Args>
void Call(Fn fn, Args... args) {
    if (fn != nullptr) fn(args...);
}

// gameinit_game resets the game object, and gameinit_finalize_and_start requests a start for
// whatever scenario and stage it still holds. Only then do the hooks set the jump's scenario and
// stage and request its start, so the jump's request comes last. gameinit_player is not called, so
// the player entity is not rebuilt.
void jumpToStage(const CheatStageJump& jump) {
    SceneEntries& entries = GetSceneEntries();
    const CheatCommandHooks& hooks = GetCheatCommandHooks();
    entries.gameinit_game();
    entries.gameinit_finalize_and_start();
    Call(hooks.setScenarioAndStage, jump.mode, jump.stage);
    // A pair missing from the stage table requests nothing; the game has
    // been re-initialised all the same.
    if (hooks.requestStageStart != nullptr) hooks.requestStageStart(jump.mode, jump.stage, 0);
    // The snapshot is taken last, after scenario and stage have been set.
    Call(hooks.takeStageStartSnapshot);
}

}  // namespace

void addCheatScenarioEntries(const char* submenu) {
    CheatMenu& menu = CheatMenu::GetInstance();
    // The name is copied to std::string so the comparisons below go by content, not by pointer.
    const std::string which = submenu;
    if (which == "stagejump") {
        for (const CheatStageJump& jump : kCheatStageJumps)
            menu.AddEntry(jump.key, "stagejump", jump.label, "change stage and scenario.");
    } else if (which == "ending") {
        for (const CheatEnding& ending : kCheatEndings)
            menu.AddEntry(ending.key, "ending", ending.label, ending.description);
    }
}

// Every row is polled each frame. If several are active in one frame, each jump runs fully in
// table order and the last one's stage stands.
void runCheatStageJumps() {
    for (const CheatStageJump& jump : kCheatStageJumps) {
        if (CheatMenu::IsActive(StrCode(jump.key))) jumpToStage(jump);
    }
}

// Unlike a single choice, every active ending plays its scene in turn. The result only says that
// at least one did.
bool runCheatEndings(DrawField* field) {
    bool started = false;
    for (const CheatEnding& ending : kCheatEndings) {
        if (!CheatMenu::IsActive(StrCode(ending.key))) continue;
        GetSceneEntries().playEndingScene(field, ending.endingId);
        started = true;
    }
    return started;
}

void countEverythingPlayed() {
    for (int scenario : kCountedScenarios) {
        for (int stage = 1; stage <= kCountedStages; ++stage) countStageReach(scenario, stage);
        // The scenario's clear is counted after all four of its stage reaches.
        countScenarioClear(scenario, -1);
    }
    // GetInt hands back a reference into the store, so assigning 1 writes the flag in place.
    GameStore().GetInt(kTutorialPlayedCategory, 0) = 1;
    GameStore().GetInt(kTutorial2PlayedCategory, 0) = 1;
}
