#pragma once
// A fresh world with songs from the generated asset tree on the kit's manual
// sound device and keys pressed through the window system's events and the
// real input update. Every game input has its default key; the diagonals
// and the diagonal button, which have none, get the keypad's 7, 9, 3, 1 and
// the left shift.
#include <string>
#include <vector>

#include "engine/base/string_code.h"
#include "tests/support/world_fixture.h"

class SongFixture : public WorldFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Kit key codes.
    static constexpr int kLeft = 203, kRight = 205, kUp = 200, kDown = 208, kZ = 44, kX = 45, kEscape = 1;
    static constexpr int kShift = 42, kPad7 = 71, kPad9 = 73, kPad3 = 81, kPad1 = 79;

    static void ReleaseKeys();
    // Registers "base.ogg" with its description "base.txt" under `name` in
    // asset group 0 and loads it; fails the test when it does not load.
    static void LoadSong(const std::string& base, const std::string& name);
    static void SetSetting(const char* key, int value);
    // The sound device moves on by `samples`, then the message pump, the
    // input update and the sound update run, as at the start of a frame.
    static void Pump(int64_t samples);
};
