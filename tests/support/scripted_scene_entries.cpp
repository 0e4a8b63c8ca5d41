/*
 * Implements a SceneEntries double that is the current scene entries while it lives. Each call
 * goes to the test's replacement when one is set, and otherwise to the wrapped entries. The
 * constructor records the previously current entries before installing itself, and the destructor
 * reinstates them, so nested doubles must be destroyed in reverse order.
 */
#include "tests/support/scripted_scene_entries.h"

// A double made inside another wraps the outer one, so its unset calls reach the outer double's
// replacements.
ScriptedSceneEntries::ScriptedSceneEntries() : ScriptedSceneEntries(GetSceneEntries()) {}

// previous_ is read before SetSceneEntries(this), so it holds the entries that were current.
ScriptedSceneEntries::ScriptedSceneEntries(SceneEntries& wrapped) : wrapped_(wrapped), previous_(&GetSceneEntries()) {
    SetSceneEntries(this);
}

ScriptedSceneEntries::~ScriptedSceneEntries() { SetSceneEntries(previous_); }

// An empty std::function falls through to wrapped_. Returning a void call is valid C++, so the
// void members use the same macro.
#define CM_SCRIPTED_CALL(name, ...) \
    return replaced.name ? replaced.name(__VA_ARGS__) : wrapped_.name(__VA_ARGS__)

SceneTransition ScriptedSceneEntries::main_menu(DrawField* field) { CM_SCRIPTED_CALL(main_menu, field); }
SceneTransition ScriptedSceneEntries::game(DrawField* field) { CM_SCRIPTED_CALL(game, field); }
SceneTransition ScriptedSceneEntries::playEndingScene(DrawField* field, StringCode endingId) {
    CM_SCRIPTED_CALL(playEndingScene, field, endingId);
}
void ScriptedSceneEntries::registerAllPatterns() { CM_SCRIPTED_CALL(registerAllPatterns); }
void ScriptedSceneEntries::gameinit_game() { CM_SCRIPTED_CALL(gameinit_game); }
void ScriptedSceneEntries::gameinit_player(bool keep) { CM_SCRIPTED_CALL(gameinit_player, keep); }
void ScriptedSceneEntries::gameinit_finalize_and_start() { CM_SCRIPTED_CALL(gameinit_finalize_and_start); }
void ScriptedSceneEntries::clearWorlds() { CM_SCRIPTED_CALL(clearWorlds); }
void ScriptedSceneEntries::startStage(int scenario, int stage, int atBoss) {
    CM_SCRIPTED_CALL(startStage, scenario, stage, atBoss);
}
void ScriptedSceneEntries::startTrainingRun() { CM_SCRIPTED_CALL(startTrainingRun); }
void ScriptedSceneEntries::startStaffRollTransition() { CM_SCRIPTED_CALL(startStaffRollTransition); }
int ScriptedSceneEntries::runScenario() { CM_SCRIPTED_CALL(runScenario); }
int ScriptedSceneEntries::runCharacterType() { CM_SCRIPTED_CALL(runCharacterType); }
StringCode ScriptedSceneEntries::endingForRun(int scenario, int characterType) {
    CM_SCRIPTED_CALL(endingForRun, scenario, characterType);
}
int32_t* ScriptedSceneEntries::hitStopMs() { CM_SCRIPTED_CALL(hitStopMs); }
bool ScriptedSceneEntries::isSimulating() { CM_SCRIPTED_CALL(isSimulating); }
FileHandler* ScriptedSceneEntries::cutsceneBundle() { CM_SCRIPTED_CALL(cutsceneBundle); }
FileHandler* ScriptedSceneEntries::openingSceneBundle() { CM_SCRIPTED_CALL(openingSceneBundle); }
FileHandler* ScriptedSceneEntries::endingSceneBundle() { CM_SCRIPTED_CALL(endingSceneBundle); }

#undef CM_SCRIPTED_CALL
