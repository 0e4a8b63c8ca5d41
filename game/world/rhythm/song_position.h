#pragma once
// What the beat clock reads of the music: a BGM's timing from its
// description, and the song on layer 0 with its raw sample position.
#include <cstdint>

#include "engine/base/string_code.h"

struct SongTiming {
    int64_t sampleRate;
    double bpm;
    int64_t length;     // samples: the end of the loop
    int64_t loopPoint;  // samples: where the loop restarts
};

// The timing of a registered BGM (the description's defaults for an
// unknown one).
SongTiming songTimingOf(StringCode bgmId);
// A layer's BGM: false when the layer plays none or one whose track is not
// loaded; else its timing and the position the sound manager read at its
// last update.
bool layerSong(int layer, SongTiming* timing, int64_t* rawPosition);
bool layer0Song(SongTiming* timing, int64_t* rawPosition);
// The playback position of a song read at `raw`, loops included: a jump back
// by more than a second is the song looping, and the debug cheats
// "add-100loops", "add-1000loops" and "add-10000loops" add loops while on.
// Updates the previous raw position and the loop count.
int64_t loopedPosition(int64_t raw, const SongTiming& song, int64_t* prevRawPosition, int64_t* loopCount);
// Moves layer 0's BGM to a sample (nothing while the sound is suppressed).
void seekLayer0(int64_t position);
