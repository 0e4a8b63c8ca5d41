/*
 * Implements the owner of the game's subsystems and the accessors every floor uses to reach them.
 * The Currency member is declared before every subsystem, so the new owner is already current
 * while the members after it are built. connectFloors then runs in the constructor body. Dropping
 * an owner restores the previous one, so owners nest like a stack. Each accessor below looks up
 * Current() on every call, so a reference fetched under one owner points into that owner's
 * members.
 */
#include "game/assembly/game_systems.h"

#include "game/assembly/floor_hooks.h"

GameSystems* GameSystems::current_ = nullptr;

// Remembers the owner that was current so the destructor can restore it. currency_ is the first
// member, so that destructor runs after every other member is gone.
GameSystems::Currency::Currency(GameSystems* owner) : previous_(current_) { current_ = owner; }

GameSystems::Currency::~Currency() { current_ = previous_; }

// game is allocated in the initializer list, after the members declared before it; connectFloors
// runs once every member exists.
GameSystems::GameSystems() : currency_(this), game(std::make_unique<GameControl>()) { connectFloors(); }

GameSystems::~GameSystems() = default;

// With no owner, the static fallback's constructor makes itself current, so current_ is set by the
// time of the return. The static local is built at most once per process.
GameSystems& GameSystems::Current() {
    if (current_ == nullptr) {
        // Never dropped: the default owner lives until the process ends.
        static GameSystems* const fallback = new GameSystems();
        (void)fallback;
    }
    return *current_;
}

// Every floor declares the accessor of its own system; the owner, which sees
// them all, hands out the current owner's instance.
GameControl& GameControl::GetInstance() { return *GameSystems::Current().game; }
UnlockRegistry& UnlockRegistry::GetInstance() { return GameSystems::Current().unlocks; }
PatternRegistry& PatternRegistry::GetInstance() { return GameSystems::Current().patterns; }
ReplayRecorder& ReplayRecorder::GetInstance() { return GameSystems::Current().replays; }
std::vector<BossSection>& bossSectionStorage() { return GameSystems::Current().bossSections; }
UnlockNoticePresenter& unlockNoticePresenter() { return GameSystems::Current().unlockNotice; }
CutsceneData::Bundle& CutsceneData::Bundle::GetInstance() { return GameSystems::Current().cutscenes; }
OpeningScenes::Bundle& OpeningScenes::Bundle::GetInstance() { return GameSystems::Current().openingScenes; }
EndingScenes::Bundle& EndingScenes::Bundle::GetInstance() { return GameSystems::Current().endingScenes; }
StartSeamState& startSeamState() { return GameSystems::Current().startSeam; }
PauseMenuState& pauseMenuState() { return GameSystems::Current().pauseMenu; }
CalibrationField& calibrationField() { return GameSystems::Current().calibration.field; }
CalibrationProgress& calibrationProgress() { return GameSystems::Current().calibration.progress; }
std::vector<double>& calibrationVideoSamples() { return GameSystems::Current().calibration.videoSamples; }
std::vector<double>& calibrationAudioSamples() { return GameSystems::Current().calibration.audioSamples; }
TrainingStats& TrainingStats::GetInstance() { return GameSystems::Current().trainingStats; }
HudState& hudState() { return GameSystems::Current().hud; }
FlowerRingState& flowerRingState() { return GameSystems::Current().hud.flowerRing; }
MenuScreens& menuScreens() { return GameSystems::Current().menus; }
StageBackgroundState& stageBackgroundState() { return GameSystems::Current().backgrounds; }
StageBackgroundWork& backgroundWork() { return GameSystems::Current().backgrounds.work; }
StaffRollTransition& staffRollTransition() { return GameSystems::Current().staffRollTransition; }
HelpItemOffer& helpItemOffer() { return GameSystems::Current().helpItemOffer; }
TrainingMenuScreen& trainingMenu() { return GameSystems::Current().trainingMenu; }
