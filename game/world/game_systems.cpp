/*
 * Keeps a chain of current GameSystems owners. Each owner's Currency member makes it current when
 * built and restores the previous owner when destroyed, so owners nest. The free accessors reach
 * their state through Current, which builds a default owner that is never freed when none is
 * current.
 */
#include "game/world/game_systems.h"

GameSystems* GameSystems::current_ = nullptr;

GameSystems::Currency::Currency(GameSystems* owner) : previous_(current_) { current_ = owner; }

GameSystems::Currency::~Currency() { current_ = previous_; }

GameSystems::GameSystems() : currency_(this), game(std::make_unique<GameControl>()) {}

GameSystems::~GameSystems() = default;

GameSystems& GameSystems::Current() {
    // Building the fallback sets current_ through its own Currency member, so the return below
    // reads it.
    if (current_ == nullptr) {
        // Never dropped: the default owner lives until the process ends.
        static GameSystems* const fallback = new GameSystems();
        (void)fallback;
    }
    return *current_;
}

HudState& hudState() { return GameSystems::Current().hud; }

MenuScreens& menuScreens() { return GameSystems::Current().menus; }

StageBackgroundState& stageBackgroundState() { return GameSystems::Current().backgrounds; }

StaffRollTransition& staffRollTransition() { return GameSystems::Current().staffRollTransition; }

HelpItemOffer& helpItemOffer() { return GameSystems::Current().helpItemOffer; }
