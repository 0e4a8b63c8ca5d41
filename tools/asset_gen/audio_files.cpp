/*
 * Turns mono float samples into sound files. A WAV gets a hand-built 44-byte RIFF header followed
 * by 16-bit little-endian samples. For Ogg Vorbis, each sample is copied into both channels and
 * handed to the encoders library. The WAV's FILE handle is owned by a unique_ptr, so it closes on
 * every return path.
 */
#include "tools/asset_gen/audio_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "encoders/ogg_vorbis_writer.h"

namespace asset_gen {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Little-endian, low byte first, as RIFF requires.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate) {
    std::vector<uint8_t> b;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after these eight bytes: 36 header bytes plus the data.
    // Example: 1000 samples give 36 + 2000 = 2036.
    Put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, 1);  // mono
    Put32(b, static_cast<uint32_t>(rate));
    // Byte rate and block align for one channel of two-byte samples.
    Put32(b, static_cast<uint32_t>(rate * 2));
    Put16(b, 2);
    Put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, dataBytes);
    for (float s : samples)
        Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    File f(std::fopen(path.c_str(), "wb"));
    // False if the file cannot be opened or fewer bytes than built are written.
    return f && std::fwrite(b.data(), 1, b.size(), f.get()) == b.size();
}

bool WriteOgg(const std::string& path, const std::vector<float>& samples, int rate, int serial, float quality) {
    std::vector<float> stereo(samples.size() * 2);
    // Interleaved left/right pairs, both equal to the mono sample.
    for (std::size_t i = 0; i < samples.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = samples[i];
    return encoders::WriteOggVorbis(path, 2, rate, stereo, serial, quality);
}

}  // namespace asset_gen
