#pragma once
// The game's music toggles of the debug cheat menu: one toggle
// "orBGM--" + BGM id under "override-bgm" for each of the game's tracks, and
// the track the toggles choose to play instead of a section's own music.
#include <cstdint>

#include "engine/base/string_code.h"

// One of the game's tracks: the number its toggle shows, its BGM id and tempo.
struct CheatMusicTrack {
    int32_t track;
    const char* bgmId;
    int32_t bpm;
};
inline constexpr int kCheatMusicCount = 22;
extern const CheatMusicTrack kCheatMusic[kCheatMusicCount];

// Adds the music toggles under "override-bgm" in track order; any other
// submenu gets none.
void addCheatMusicEntries(const char* submenu);
// The BGM id of the last toggle that is on, in track order; 0 when none is.
StringCode chosenCheatMusic();
