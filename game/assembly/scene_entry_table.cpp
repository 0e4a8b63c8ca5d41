/*
 * Implements the engine's SceneEntries interface by forwarding each entry to the game's free
 * functions or to GameControl. Every forwarder fetches the GameControl singleton at call time
 * rather than holding it. startTrainingRun is the one entry with its own logic. It chains the
 * gameinit steps and clears the worlds. Outside simulation, it then switches to the training
 * scenario and stage and requests a practice-mode section.
 */
#include "game/assembly/scene_entry_table.h"

#include "engine/media/sound_control.h"
#include "engine/shell/main_loop.h"
#include "game/assembly/all_patterns.h"
#include "game/menus/main_menu.h"
#include "game/scenes/ending_choice.h"
#include "game/scenes/ending_scene.h"
#include "game/scenes/ingame_frame.h"
#include "game/scenes/scene_bundles.h"
#include "game/scenes/staff_roll.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/boss_section.h"
#include "game/world/run/game_flow.h"

namespace {
// The live bit of an entity's flags, tested here on bossStartPlayer.
constexpr uint64_t kEntityLiveBit = 1;
}  // namespace

void startTrainingRun() {
    GameControl& control = GameControl::GetInstance();
    // In the boss rush the player is not rebuilt. With a live boss-start snapshot, the stage-start
    // player is restored. Otherwise, outside simulation, the live player becomes the stage-start
    // snapshot and the boss-start one is cleared. Other stages keep the player through
    // gameinit_player(true).
    if (control.stage == kBossRushStage) {
        gameinit_game();
        if ((control.bossStartPlayer.flags & kEntityLiveBit) != 0) {
            control.restoreStageStartPlayer(true);
        } else if (!control.simulating) {
            control.stageStartPlayer = control.liveWorld->player;
            control.bossStartPlayer.reset(0);
        }
    } else {
        gameinit_game();
        gameinit_player(true);
    }
    gameinit_finalize_and_start();
    // The worlds are cleared after gameinit_finalize_and_start has requested its stage start.
    control.clearWorlds();
    if (control.simulating) return;
    // Scenario and stage are set after gameinit_finalize_and_start, so its stage request used the
    // values held before.
    control.scenario = control.trainingScenario;
    control.stage = control.trainingStage;
    // The music of layer 0 keeps playing into the section.
    const StringCode bgm0 = SoundControl::GetInstance().bgmLayers[0].key;
    control.requestSectionStart(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"), bgm0,
                                0, -1, 0, 0, 0, 0, 0, 0, 0);
    // training is set last, so the gameinit steps above ran with the previous flag, as in
    // gameinit_finalize_and_start's asset-group check.
    control.training = 1;
}

SceneTransition GameSceneEntries::main_menu(DrawField* field) { return ::main_menu(field); }
SceneTransition GameSceneEntries::game(DrawField* field) { return ingameScene(GameControl::GetInstance(), field); }
SceneTransition GameSceneEntries::playEndingScene(DrawField* field, StringCode endingId) {
    return ::playEndingScene(field, endingId);
}

void GameSceneEntries::registerAllPatterns() { ::registerAllPatterns(); }
void GameSceneEntries::gameinit_game() { ::gameinit_game(); }
void GameSceneEntries::gameinit_player(bool keep) { ::gameinit_player(keep); }
void GameSceneEntries::gameinit_finalize_and_start() { ::gameinit_finalize_and_start(); }
void GameSceneEntries::clearWorlds() { GameControl::GetInstance().clearWorlds(); }
void GameSceneEntries::startStage(int scenario, int stage, int atBoss) {
    GameControl::GetInstance().startStage(scenario, stage, atBoss);
}
void GameSceneEntries::startTrainingRun() { ::startTrainingRun(); }
void GameSceneEntries::startStaffRollTransition() { ::startStaffRollTransition(); }

// The game object's fields are cast to the interface's int.
int GameSceneEntries::runScenario() { return static_cast<int>(GameControl::GetInstance().scenario); }
int GameSceneEntries::runCharacterType() { return static_cast<int>(GameControl::GetInstance().characterType); }
StringCode GameSceneEntries::endingForRun(int scenario, int characterType) {
    return EndingIdForRun(scenario, characterType);
}

// Hands the loop a pointer into the current game object, so it can read and write the hit stop in
// place.
int32_t* GameSceneEntries::hitStopMs() { return &GameControl::GetInstance().hitStopMs; }
bool GameSceneEntries::isSimulating() { return GameControl::GetInstance().simulating != 0; }

FileHandler* GameSceneEntries::cutsceneBundle() { return &CutsceneData::Bundle::GetInstance(); }
FileHandler* GameSceneEntries::openingSceneBundle() { return &OpeningScenes::Bundle::GetInstance(); }
FileHandler* GameSceneEntries::endingSceneBundle() { return &EndingScenes::Bundle::GetInstance(); }
