#pragma once
// What the beat clock reads of the music: a BGM's timing from its
// description, and the song on layer 0 with its raw sample position.
#include <cstdint>

#include "engine/core/string_code.h"

struct SongTiming {
    int64_t sampleRate;
    double bpm;
    int64_t length;     // samples: the end of the loop
    int64_t loopPoint;  // samples: where the loop restarts
};

// The timing of a registered BGM (the description's defaults for an
// unknown one).
SongTiming songTimingOf(StringCode bgmId);
// Layer 0's BGM: false when the layer plays none; else its timing and the
// position the sound manager read at its last update.
bool layer0Song(SongTiming* timing, int64_t* rawPosition);
// Moves layer 0's BGM to a sample (nothing while the sound is suppressed).
void seekLayer0(int64_t position);
