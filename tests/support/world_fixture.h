#pragma once
// A fresh game object for each test: rebuilt to its constructed state, with
// the sound queue, on-screen messages, game store and settings emptied, the
// achievements registered afresh and the global generator seeded and
// unscripted, so every test starts alike.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/sound_control.h"
#include "game/world/entities/game_control.h"

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override;

    GameControl& game() { return GameControl::GetInstance(); }
    World& live() { return *game().liveWorld; }

    // The queued sound-effect requests of one key.
    static std::vector<SoundRequest> SoundsOf(StringCode key);
    // The texts of the live on-screen messages (without the frame prefix).
    static std::vector<std::string> OnScreenTexts();
    // The colour and lifetime of the on-screen message holding `text`; false
    // when there is none.
    static bool OnScreenMessage(const std::string& text, int& colour, int& lifetime);
    // The achievements unlocked so far (with a pop-up), in order.
    static std::vector<StringCode> Unlocks();
};
