#pragma once
// Internal to the kit: where a voice's samples come from. A loaded sound's
// data (decoded PCM, or the facts of a streamed file) is shared by the sound
// and its duplicates; each voice owns its own reader, so that duplicates of
// a streamed sound play independently.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit::detail {

struct SoundData {
    std::string path;
    int channels = 0;     // 1 or 2 after loading (further channels dropped)
    int rate = 0;         // the file's sample rate
    int64_t frames = 0;   // length in sample frames
    bool streamed = false;
    std::vector<int16_t> pcm;  // interleaved `channels` x `frames` when not streamed
};

// Loads an Ogg Vorbis file (decoded whole unless `stream`) or a WAV file
// (always decoded whole). Null on failure, with a log line, or with the
// line's text in `error` when given (touches no kit state then, so it may
// run on any thread).
std::shared_ptr<const SoundData> LoadSoundData(const std::string& path, bool stream, std::string* error = nullptr);

// Gives frames of one sound to one voice. Streamed readers decode a window
// of the file around the frames asked for and seek exactly when asked for a
// frame outside it.
class SoundReader {
public:
    // A streamed file is opened here; a failure is logged, or kept in
    // `error` when given (so a worker thread may build a reader).
    explicit SoundReader(std::shared_ptr<const SoundData> data, std::string* error = nullptr);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    // False when a streamed file could not be opened again.
    bool ok() const { return ok_; }
    const SoundData& data() const { return *data_; }

    // Frame `index` (0 <= index < frames) as left and right samples (mono is
    // given on both sides). False when the stream failed to decode it.
    bool Frame(int64_t index, int16_t* left, int16_t* right);

private:
    bool Fill(int64_t index);

    std::shared_ptr<const SoundData> data_;
    struct Stream;
    std::unique_ptr<Stream> stream_;
    bool ok_ = true;
};

}  // namespace kit::detail
