/*
 * Connects the engine's main loop to the game. FillSceneEntries stores the game's functions in the
 * SceneEntries table, and its small lambdas reach the GameControl singleton when they are called.
 * startTrainingRun reinitialises the game for the practice stage chosen in the menu. It then
 * queues the practice section start, which start_new_song carries out on the next frame.
 */
#include "game/world/run/scene_entry_table.h"

#include "engine/core/main_loop.h"
#include "engine/media/sound_control.h"
#include "game/menus/main_menu.h"
#include "game/scenes/ending_choice.h"
#include "game/scenes/ending_scene.h"
#include "game/scenes/ingame_frame.h"
#include "game/scenes/scene_bundles.h"
#include "game/scenes/staff_roll.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/all_patterns.h"
#include "game/world/progress/boss_section.h"
#include "game/world/run/game_flow.h"

namespace {
// Bit 0 of an entity's flags marks a live entity.
constexpr uint64_t kEntityLiveBit = 1;
}  // namespace

void startTrainingRun() {
    GameControl& control = GameControl::GetInstance();
    // In the boss rush, a stored boss-start player is restored. Without one, the live player
    // becomes the stage-start snapshot and the boss-start slot is reset.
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
        // Passing true keeps the current player rather than resetting it to the character's
        // defaults.
        gameinit_player(true);
    }
    gameinit_finalize_and_start();
    // The worlds are cleared after finalize so the section starts with an empty field.
    control.clearWorlds();
    // While simulating, the menu's practice settings are not copied and no section is queued.
    if (control.simulating) return;
    control.scenario = control.trainingScenario;
    control.stage = control.trainingStage;
    // The music of layer 0 keeps playing into the section.
    const StringCode bgm0 = SoundControl::GetInstance().bgmLayers[0].key;
    control.requestSectionStart(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"), bgm0,
                                0, -1, 0, 0, 0, 0, 0, 0, 0);
    control.training = 1;
}

void FillSceneEntries(SceneEntries& entries) {
    entries.main_menu = &main_menu;
    // The lambdas capture nothing; each looks up the game object only when the loop calls it.
    entries.game = [](DrawField* field) { return ingameScene(GameControl::GetInstance(), field); };
    entries.playEndingScene = &playEndingScene;
    entries.registerAllPatterns = &registerAllPatterns;
    entries.gameinit_game = &gameinit_game;
    entries.gameinit_player = &gameinit_player;
    entries.gameinit_finalize_and_start = &gameinit_finalize_and_start;
    entries.clearWorlds = [] { GameControl::GetInstance().clearWorlds(); };
    // A nonzero atBoss from the loop becomes true for startStage.
    entries.startStage = [](int scenario, int stage, int atBoss) {
        GameControl::GetInstance().startStage(scenario, stage, atBoss);
    };
    entries.startTrainingRun = &startTrainingRun;
    entries.startStaffRollTransition = &startStaffRollTransition;
    entries.runScenario = [] { return static_cast<int>(GameControl::GetInstance().scenario); };
    entries.runCharacterType = [] { return static_cast<int>(GameControl::GetInstance().characterType); };
    entries.endingForRun = &EndingIdForRun;
    // Returns the field's address so the loop can read and change the hit stop in place.
    entries.hitStopMs = [] { return &GameControl::GetInstance().hitStopMs; };
    entries.isSimulating = [] { return GameControl::GetInstance().simulating != 0; };
    entries.cutsceneBundle = []() -> FileHandler* { return &CutsceneData::Bundle::GetInstance(); };
    entries.openingSceneBundle = []() -> FileHandler* { return &OpeningScenes::Bundle::GetInstance(); };
    entries.endingSceneBundle = []() -> FileHandler* { return &EndingScenes::Bundle::GetInstance(); };
}
