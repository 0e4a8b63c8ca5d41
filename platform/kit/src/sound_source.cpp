/*
 * Loads sound files into SoundData shared by voices and hands their frames out one at a time
 * through SoundReader. LoadSoundData rejects oversized files and picks a decoder by a
 * case-insensitive suffix. A streamed Ogg file is only probed for its facts and then closed, while
 * other files are decoded whole to 16-bit PCM with at most two channels. A reader serves whole
 * sounds from that PCM; for a streamed one it opens its own decoder and keeps a window of decoded
 * frames, refilled when a frame falls outside it. Every failure goes through Fail, which either
 * logs it or stores its text for the caller.
 */
#include "sound_source.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kit/files.h"
#include "kit/log.h"
#include "kit/sound_file.h"

namespace kit::detail {
namespace {

// A load failure: logged, or kept in `error` when the caller gave one (a
// load on a worker thread, logged later by the thread that uses it).
[[gnu::format(printf, 2, 3)]] void Fail(std::string* error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char text[1024];
    // Text past 1023 characters is cut off.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (error != nullptr)
        *error = text;
    else
        LogMessage(LogLevel::Error, "LoadSound", "%s", text);
}

// Frames decoded at a time by a streamed reader: about 93 ms at 44.1 kHz.
constexpr int64_t kWindowFrames = 4096;

bool HasSuffix(const std::string& path, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = path[path.size() - n + i];
        // Only ASCII capitals are lowered, so the suffix must be given in lower case: "A.OGG"
        // matches ".ogg".
        if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != suffix[i]) return false;
    }
    return true;
}

// Reads up to `frames` frames at the decoder's position into `out`, keeping
// the first two channels. Returns the frames read, -1 on a decode error.
int64_t ReadOgg(OggVorbis_File* vf, int channels, int16_t* out, int64_t frames) {
    const int fileChannels = ov_info(vf, -1)->channels;
    int64_t done = 0;
    std::vector<char> buffer;
    while (done < frames) {
        // Bytes still wanted, at two bytes a sample, capped at 32768 a read. For 4096 stereo
        // frames that is 16384.
        const int64_t want = (frames - done) * fileChannels * 2;
        buffer.resize(static_cast<size_t>(std::min<int64_t>(want, 32768)));
        int section = 0;
        const long n = ov_read(vf, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section);
        // A hole in the stream is skipped and the read tried again. An end of file (0) returns the
        // frames read so far.
        if (n == OV_HOLE) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        // Whole frames in the bytes read, for example 16384 bytes of stereo gives 4096. Only the
        // first `channels` samples of each frame are kept.
        const int64_t got = n / (2 * fileChannels);
        const int16_t* src = reinterpret_cast<const int16_t*>(buffer.data());
        for (int64_t f = 0; f < got; ++f)
            for (int c = 0; c < channels; ++c) out[(done + f) * channels + c] = src[f * fileChannels + c];
        done += got;
    }
    return done;
}

std::shared_ptr<const SoundData> LoadOgg(const std::string& path, bool stream, std::string* error) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
        Fail(error, "cannot open Ogg Vorbis file %s", path.c_str());
        return nullptr;
    }
    auto data = std::make_shared<SoundData>();
    data->path = path;
    const vorbis_info* info = ov_info(&vf, -1);
    data->channels = info->channels >= 2 ? 2 : 1;
    data->rate = static_cast<int>(info->rate);
    // This is negative when the length cannot be known, which fails the load. A streamed load
    // stops here, knowing only the facts.
    data->frames = ov_pcm_total(&vf, -1);
    data->streamed = stream;
    bool ok = data->frames >= 0;
    if (ok && !stream) {
        data->pcm.resize(static_cast<size_t>(data->frames * data->channels));
        const int64_t got = ReadOgg(&vf, data->channels, data->pcm.data(), data->frames);
        ok = got >= 0;
        // A decode that ends early shrinks the sound to the frames actually read.
        if (ok && got < data->frames) {
            data->frames = got;
            data->pcm.resize(static_cast<size_t>(got * data->channels));
        }
    }
    ov_clear(&vf);
    if (!ok) {
        Fail(error, "cannot decode Ogg Vorbis file %s", path.c_str());
        return nullptr;
    }
    return data;
}

std::shared_ptr<const SoundData> LoadWav(const std::string& path, std::string* error) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &spec, &buffer, &length) == nullptr) {
        Fail(error, "cannot open WAV file %s: %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    auto data = std::make_shared<SoundData>();
    data->path = path;
    data->rate = spec.freq;
    data->channels = spec.channels >= 2 ? 2 : 1;
    // Convert to signed 16-bit at the file's own rate and channel count.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels, spec.freq) < 0) {
        Fail(error, "unsupported WAV format in %s: %s", path.c_str(), SDL_GetError());
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // The converted data may be larger than the source (8-bit to 16-bit doubles it), so the buffer
    // is sized by len_mult.
    std::vector<Uint8> work(static_cast<size_t>(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(work.data(), buffer, length);
    // Freed right after the copy, so the later failure paths have nothing to free.
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        Fail(error, "cannot convert WAV file %s: %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
    // Bytes after conversion, two per sample over the file's channels: 176400 bytes of stereo is
    // 44100 frames. Channels past the second are then dropped.
    const int64_t frames = bytes / (2 * spec.channels);
    const int16_t* src = reinterpret_cast<const int16_t*>(work.data());
    data->frames = frames;
    data->pcm.resize(static_cast<size_t>(frames * data->channels));
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < data->channels; ++c) data->pcm[f * data->channels + c] = src[f * spec.channels + c];
    return data;
}

}  // namespace

std::shared_ptr<const SoundData> LoadSoundData(const std::string& path, bool stream, std::string* error) {
    // Checked before either decoder opens the file.
    if (GetFileSize(path) > static_cast<int64_t>(kMaxSoundFileBytes)) {
        Fail(error, "sound file %s is larger than %zu bytes", path.c_str(), kMaxSoundFileBytes);
        return nullptr;
    }
    if (HasSuffix(path, ".ogg")) return LoadOgg(path, stream, error);
    if (HasSuffix(path, ".wav")) return LoadWav(path, error);
    Fail(error, "unsupported sound file type: %s", path.c_str());
    return nullptr;
}

// window holds windowFrames frames from windowStart. decoderAt lets a read that follows the window
// skip the seek.
struct SoundReader::Stream {
    OggVorbis_File vf;
    std::vector<int16_t> window;
    int64_t windowStart = 0;
    int64_t windowFrames = 0;
    int64_t decoderAt = 0;  // the frame the decoder reads next
};

// A whole sound needs no Stream. If a streamed file fails to open, stream_ is dropped and ok_
// cleared, so Frame takes the PCM branch, whose ok_ check refuses every frame of the empty pcm.
SoundReader::SoundReader(std::shared_ptr<const SoundData> data, std::string* error) : data_(std::move(data)) {
    if (!data_->streamed) return;
    stream_ = std::make_unique<Stream>();
    if (ov_fopen(data_->path.c_str(), &stream_->vf) != 0) {
        Fail(error, "cannot open Ogg Vorbis file %s", data_->path.c_str());
        stream_.reset();
        ok_ = false;
        return;
    }
    stream_->window.resize(static_cast<size_t>(kWindowFrames * data_->channels));
}

SoundReader::~SoundReader() {
    // stream_ survives only a successful open, so only opened files are cleared.
    if (stream_) ov_clear(&stream_->vf);
}

// Seeks only when the decoder is not already at index. In sequential play, a window of frames 0 to
// 4095 ends with decoderAt at 4096, so asking for frame 4096 reads on without seeking. A failed
// seek or an empty read leaves the old window in place and returns false.
bool SoundReader::Fill(int64_t index) {
    Stream& s = *stream_;
    if (s.decoderAt != index) {
        if (ov_pcm_seek(&s.vf, index) != 0) return false;
        s.decoderAt = index;
    }
    const int64_t got = ReadOgg(&s.vf, data_->channels, s.window.data(), kWindowFrames);
    if (got <= 0) return false;
    s.windowStart = index;
    s.windowFrames = got;
    s.decoderAt = index + got;
    return true;
}

bool SoundReader::Frame(int64_t index, int16_t* left, int16_t* right) {
    const int ch = data_->channels;
    const int16_t* f;
    if (!stream_) {
        if (!ok_ || index < 0 || index >= data_->frames) return false;
        f = &data_->pcm[static_cast<size_t>(index * ch)];
    } else {
        Stream& s = *stream_;
        if (index < s.windowStart || index >= s.windowStart + s.windowFrames) {
            if (!Fill(index)) return false;
        }
        f = &s.window[static_cast<size_t>((index - s.windowStart) * ch)];
    }
    *left = f[0];
    *right = f[ch - 1];
    // For mono, ch - 1 is 0, so both sides get the same sample.
    return true;
}

}  // namespace kit::detail

namespace kit {

int ReadSoundFile(const char* path, SoundFileFacts* facts, std::vector<int16_t>* pcm) {
    std::string error;  // kept from the log: the caller reports the failure
    // A null pcm loads the file as streamed, so an Ogg file is only probed, not decoded.
    const std::shared_ptr<const detail::SoundData> data = detail::LoadSoundData(path, pcm == nullptr, &error);
    if (!data) return -1;
    *facts = {data->rate, data->channels, data->frames};
    if (pcm != nullptr) *pcm = data->pcm;
    return 0;
}

}  // namespace kit
