#pragma once
// Writing sound files: 16-bit PCM WAV and Ogg Vorbis.
#include <cstdint>
#include <string>
#include <vector>

namespace asset_gen {

inline constexpr int kSampleRate = 44100;

// Mono samples in -1..1.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate);
// Mono samples in -1..1, written as a two-channel Ogg Vorbis stream whose
// decoded length is exactly samples.size() frames. `serial` names the Ogg
// stream so that the bytes never depend on anything but the input.
bool WriteOgg(const std::string& path, const std::vector<float>& samples, int rate, int serial, float quality);

}  // namespace asset_gen
