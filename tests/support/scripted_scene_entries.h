#pragma once
// A double of the main loop's scenes: each call a test sets in `replaced`
// runs instead of the wrapped scenes' own (the game's, or the engine's
// stand-in), so a test scripts transitions and records calls one at a time.
// Made current with SetSceneEntries while it lives; the scenes current
// before come back when it is dropped.
#include <functional>

#include "engine/shell/main_loop.h"

class ScriptedSceneEntries final : public SceneEntries {
public:
    // The calls to replace; one left empty goes to the wrapped scenes.
    struct Calls {
        std::function<SceneTransition(DrawField*)> main_menu;
        std::function<SceneTransition(DrawField*)> game;
        std::function<SceneTransition(DrawField*, StringCode)> playEndingScene;
        std::function<void()> registerAllPatterns;
        std::function<void()> gameinit_game;
        std::function<void(bool)> gameinit_player;
        std::function<void()> gameinit_finalize_and_start;
        std::function<void()> clearWorlds;
        std::function<void(int, int, int)> startStage;
        std::function<void()> startTrainingRun;
        std::function<void()> startStaffRollTransition;
        std::function<int()> runScenario;
        std::function<int()> runCharacterType;
        std::function<StringCode(int, int)> endingForRun;
        std::function<int32_t*()> hitStopMs;
        std::function<bool()> isSimulating;
        std::function<FileHandler*()> cutsceneBundle;
        std::function<FileHandler*()> openingSceneBundle;
        std::function<FileHandler*()> endingSceneBundle;
    };
    Calls replaced;

    // Wraps the scenes current now.
    ScriptedSceneEntries();
    // Wraps `wrapped`, which must outlive the double.
    explicit ScriptedSceneEntries(SceneEntries& wrapped);
    ~ScriptedSceneEntries() override;
    ScriptedSceneEntries(const ScriptedSceneEntries&) = delete;
    ScriptedSceneEntries& operator=(const ScriptedSceneEntries&) = delete;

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

private:
    SceneEntries& wrapped_;
    SceneEntries* previous_;
};
