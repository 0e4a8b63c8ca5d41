#pragma once
// Engine-wide values handed over from the stored settings.
// Stand-in: the audio offset only; still lacks LoadSettings, ApplySettings and the other applied values.
#include <cstdint>

// Milliseconds by which every beat of the song is moved (the calibrated
// latency of the player's audio output); the calibration scene sets it too.
extern int64_t audioOffsetMs;
