#pragma once
// The one owner of the game's subsystems, the game-side twin of Engine: every
// game `GetInstance()` hands out the current owner's instance. Built after an
// Engine (the game object draws its seeds from the engine's generator) and
// dropped before it; members are built top to bottom and destroyed in
// reverse. The process entry builds one; a test builds a fresh one for every
// test. A program that builds none gets one default owner on first use.
#include <memory>
#include <vector>

#include "game/hud/hud_state.h"
#include "game/menus/game_over_screen.h"
#include "game/menus/menu_state.h"
#include "game/menus/pause_menu.h"
#include "game/menus/start_seam.h"
#include "game/scenes/calibration_scene.h"
#include "game/scenes/scene_bundles.h"
#include "game/scenes/staff_roll.h"
#include "game/stages/stage_backgrounds.h"
#include "game/training/training_menu_cards.h"
#include "game/world/debug/replay_recorder.h"
#include "game/world/entities/game_control.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/progress/boss_section.h"
#include "game/world/progress/training_stats.h"
#include "game/world/progress/unlock_notice.h"
#include "game/world/progress/unlock_registry.h"

class GameSystems {
public:
    GameSystems();
    ~GameSystems();
    GameSystems(const GameSystems&) = delete;
    GameSystems& operator=(const GameSystems&) = delete;

    // The owner built last and not yet dropped (the default one if none).
    static GameSystems& Current();

private:
    // Makes its owner current from before the first member is built until
    // after the last one is dropped.
    class Currency {
    public:
        explicit Currency(GameSystems* owner);
        ~Currency();

    private:
        GameSystems* previous_;
    };
    Currency currency_;

public:
    UnlockRegistry unlocks;
    PatternRegistry patterns;
    ReplayRecorder replays;
    std::vector<BossSection> bossSections;
    // The worlds are large (about 17 MB): allocated once with the owner.
    std::unique_ptr<GameControl> game;
    // What the screens draw from beside the run: the HUD, the main menu's
    // pages, the stage backgrounds' words, the staff roll's transition and
    // the game-over screen's help items.
    HudState hud;
    MenuScreens menus;
    StageBackgroundState backgrounds;
    StaffRollTransition staffRollTransition;
    HelpItemOffer helpItemOffer;
    CutsceneData::Bundle cutscenes;
    OpeningScenes::Bundle openingScenes;
    EndingScenes::Bundle endingScenes;
    // The run the start seam asked for, until the title menu starts it.
    StartSeamState startSeam;
    PauseMenuState pauseMenu;
    CalibrationSceneState calibration;
    UnlockNoticePresenter unlockNotice;
    TrainingStats trainingStats;
    // The training menu, its settings kept for the whole process.
    TrainingMenuScreen trainingMenu;

private:
    static GameSystems* current_;
};
