#pragma once
// Writing Ogg Vorbis files, for the build-time tools and the tests that make
// sound fixtures. The game only decodes (kit/sound.h); encoding lives beside
// the kit so that no code above the platform layer touches the codec.
#include <string>
#include <vector>

namespace encoders {

// Interleaved samples in -1..1, `channels` a frame, written as one Ogg Vorbis
// stream at `quality` (the encoder's VBR scale, -0.1..1) whose decoded length
// is exactly the given frames. `serial` names the stream, so that the bytes
// depend on nothing but the input. False when the file cannot be written or
// the encoder refuses the format.
bool WriteOggVorbis(const std::string& path, int channels, int rate, const std::vector<float>& interleaved,
                    int serial, float quality);

}  // namespace encoders
