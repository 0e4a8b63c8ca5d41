#pragma once
// Wires the game into the engine's main loop: the scenes, the game's steps
// and the game-object values the loop reads.
#include "engine/shell/main_loop.h"

// The game's scenes, each call the game's real function.
class GameSceneEntries : public SceneEntries {
public:
    SceneTransition main_menu(DrawField* field) override;
    SceneTransition game(DrawField* field) override;
    SceneTransition playEndingScene(DrawField* field, StringCode endingId) override;

    void registerAllPatterns() override;
    void gameinit_game() override;
    void gameinit_player(bool keep) override;
    void gameinit_finalize_and_start() override;
    void clearWorlds() override;
    void startStage(int scenario, int stage, int atBoss) override;
    void startTrainingRun() override;
    void startStaffRollTransition() override;

    int runScenario() override;
    int runCharacterType() override;
    StringCode endingForRun(int scenario, int characterType) override;

    int32_t* hitStopMs() override;
    bool isSimulating() override;

    FileHandler* cutsceneBundle() override;
    FileHandler* openingSceneBundle() override;
    FileHandler* endingSceneBundle() override;
};

// StartTrainingRun: sets up a training run of the training scenario and
// stage chosen in the menu.
void startTrainingRun();
