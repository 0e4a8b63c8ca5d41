#pragma once
// A sound file read whole, outside the mixer: for tools and tests that check
// what a file holds. The kit's own decoder reads it, as LoadSound would.
#include <cstdint>
#include <vector>

namespace kit {

struct SoundFileFacts {
    int rate = 0;        // sample frames a second
    int channels = 0;    // 1 or 2 (further channels are dropped, as the mixer drops them)
    int64_t frames = 0;  // length in sample frames
};

// The facts of an Ogg Vorbis or WAV file, and with `pcm` its samples decoded
// whole (interleaved 16-bit, `channels` a frame); without, an Ogg file is
// only measured. 0, or -1 when the file cannot be read or decoded. Touches no
// other kit state and writes no log line.
int ReadSoundFile(const char* path, SoundFileFacts* facts, std::vector<int16_t>* pcm = nullptr);

}  // namespace kit
