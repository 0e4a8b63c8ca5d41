#include "kit/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/graphics.h"
#include "kit/log.h"
#include "kit/time.h"
#include "sound_device.h"
#include "sound_source.h"
#include "virtual_time.h"

namespace kit {
namespace {

using detail::kOutputRate;

constexpr uint64_t kOne = uint64_t{1} << 32;  // 1.0 in the voices' 32.32 fixed point

// The reported position's line follows the mixes: each mix pulls it this
// share of the way to its start, unless the start is more than kSnapFrames
// off, when the line jumps there.
constexpr double kPull = 0.05;
constexpr double kSnapFrames = 4096.0;
// The line runs this far behind the mixes' starts, the length of one device
// buffer: what a device mixes now is heard after the buffer it is playing,
// and late mixes then rarely hold the report back.
constexpr double kBehindFrames = 512.0;

// A file decoded on a worker thread (a streamed file only opened there and
// measured), or the log line of a failure.
struct LoadedSound {
    std::shared_ptr<const detail::SoundData> data;
    std::string error;
};

// Decodes the files of asynchronous loads on a few worker threads, started
// at the first load: a load sequence of many sounds shares them instead of
// taking a thread per file.
class DecodePool {
public:
    ~DecodePool() { Stop(); }

    // The file's decoded data (or its failure), once a worker has read it.
    std::shared_future<LoadedSound> Submit(const std::string& path, bool stream) {
        Job job{path, stream, {}};
        std::shared_future<LoadedSound> result = job.done.get_future().share();
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (workers_.empty()) {
                const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
                const unsigned count = std::clamp(cores - 1, 1u, kMaxWorkers);
                for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
            }
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
        return result;
    }

    // Stops the workers; files not yet begun are answered as failures, so a
    // handle that waits for one never hangs. A later load starts them again.
    void Stop() {
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stopping_ = true;
            workers.swap(workers_);
        }
        wake_.notify_all();
        for (std::thread& worker : workers) worker.join();
        std::lock_guard<std::mutex> guard(mutex_);
        for (Job& job : jobs_) job.done.set_value(LoadedSound{nullptr, "sound stopped before decoding " + job.path});
        jobs_.clear();
        stopping_ = false;
    }

private:
    // More workers than this would only compete with the loading screen.
    static constexpr unsigned kMaxWorkers = 3;

    struct Job {
        std::string path;
        bool stream;
        std::promise<LoadedSound> done;
    };

    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> guard(mutex_);
                wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            LoadedSound loaded;
            loaded.data = detail::LoadSoundData(job.path, job.stream, &loaded.error);
            job.done.set_value(std::move(loaded));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

struct Voice {
    // While `pending` the file still decodes (asynchronous loading): the
    // first call that uses the handle waits for it and readies the voice.
    bool pending = false;
    std::shared_future<LoadedSound> loading;
    std::shared_ptr<const detail::SoundData> data;
    // Decoded data gets its reader at once. A streamed file is opened only
    // while it plays: its decoder (codebooks and buffers) is opened by
    // PlaySound and closed again by StopSound, so that the many songs of a
    // game cost nothing but their facts until one plays.
    std::unique_ptr<detail::SoundReader> reader;
    bool playing = false;
    bool loop = false;
    bool failed = false;   // the stream stopped decoding on the audio thread
    uint64_t cursor = 0;   // source frame, 32.32
    uint64_t step = kOne;  // source frames per output frame, 32.32
    int64_t loopStart = 0;
    int frequency = 0;
    int volume = 255;
    int pan = 0;
    int64_t plays = 0;  // starts and restarts by PlaySound
    float gainLeft = 1.0f;
    float gainRight = 1.0f;

    // Reporting: source frames advanced since `origin` (the position where
    // play or the last seek began), unwrapped across loops, 32.32.
    int64_t origin = 0;
    uint64_t advanced = 0;
    uint64_t mixEnd = 0;      // `advanced` when the last mix ended
    uint64_t reported = 0;    // highest `advanced` reported, keeping reports monotonic
    // A line through the starts of the recent mixes, in frames of `advanced`
    // over performance-counter ticks: positions read from it move evenly even
    // when the mixes come at uneven times.
    bool anchored = false;
    double anchorFrames = 0.0;
    uint64_t anchorCounter = 0;
};

struct Mixer {
    std::mutex lock;
    std::unique_ptr<detail::SoundDevice> device;
    std::vector<std::unique_ptr<Voice>> voices;  // index = handle; slot 0 unused
    std::vector<float> accumulator;
    uint64_t counterFrequency = 1;
    uint64_t virtualFrames = 0;  // frames the virtual clock has advanced the manual device by
    DecodePool decoders;

    // At exit the device's thread must stop before the voices go.
    ~Mixer() {
        device.reset();
        decoders.Stop();
    }
};

Mixer& M() {
    static Mixer mixer;
    return mixer;
}

void UpdateGains(Voice& v) {
    const float gain = static_cast<float>(SoundVolumeGain(v.volume));
    v.gainLeft = gain * (v.pan > 0 ? static_cast<float>(255 - v.pan) / 255.0f : 1.0f);
    v.gainRight = gain * (v.pan < 0 ? static_cast<float>(255 + v.pan) / 255.0f : 1.0f);
}

void UpdateStep(Voice& v) { v.step = (static_cast<uint64_t>(v.frequency) << 32) / kOutputRate; }

int64_t LoopStartOf(const Voice& v) { return v.loopStart < v.data->frames ? v.loopStart : 0; }

// The source position `advanced` frames after `origin`, folded into the loop.
int64_t Fold(const Voice& v, int64_t advanced) {
    const int64_t frames = v.data->frames;
    int64_t p = v.origin + advanced;
    if (p < frames) return p;
    if (!v.loop) return frames;
    const int64_t start = LoopStartOf(v);
    const int64_t span = frames - start;
    return span > 0 ? start + (p - start) % span : start;
}

// Restarts the reporting at the current cursor.
void ResetReport(Voice& v) {
    v.origin = static_cast<int64_t>(v.cursor >> 32);
    v.advanced = v.mixEnd = v.reported = 0;
    v.anchored = false;
}

// Where the line stands at `counter`, in source frames since `origin`.
double OnLine(const Voice& v, uint64_t counter) {
    const double seconds = static_cast<double>(static_cast<int64_t>(counter - v.anchorCounter)) /
                           static_cast<double>(M().counterFrequency);
    return v.anchorFrames + seconds * kOutputRate * (static_cast<double>(v.step) / kOne);
}

// Under the lock. Positions reported while a device mixes ahead: from where
// the last mix began, moving at the voice's rate, never past where it ended.
int64_t ReportedPosition(Voice& v) {
    if (!v.playing) return static_cast<int64_t>(v.cursor >> 32);
    Mixer& m = M();
    uint64_t advanced = v.mixEnd;
    if (m.device->Interpolates()) {
        const double line = v.anchored ? OnLine(v, SDL_GetPerformanceCounter()) * kOne : 0.0;
        advanced = line < 0.0 ? 0 : line < static_cast<double>(v.mixEnd) ? static_cast<uint64_t>(line) : v.mixEnd;
        advanced = std::max(advanced, v.reported);
        v.reported = advanced;
    }
    return Fold(v, static_cast<int64_t>(advanced >> 32));
}

// Mixes one voice into the accumulator; audio thread (or the manual device).
void MixVoice(Voice& v, float* acc, int frames, uint64_t counter) {
    // Pull the line a little towards this mix's start; a start far off it
    // (just played, seeked, or the device stalled) moves the line there.
    const double start = static_cast<double>(v.advanced) / kOne - kBehindFrames;
    const double error = v.anchored ? start - OnLine(v, counter) : 0.0;
    v.anchorFrames = std::fabs(error) > kSnapFrames || !v.anchored ? start : start - error * (1.0 - kPull);
    v.anchorCounter = counter;
    v.anchored = true;
    const int64_t end = v.data->frames;
    for (int i = 0; i < frames; ++i) {
        int64_t index = static_cast<int64_t>(v.cursor >> 32);
        if (index >= end) {
            if (!v.loop || LoopStartOf(v) >= end) {
                v.playing = false;
                v.cursor = static_cast<uint64_t>(end) << 32;
                break;
            }
            const uint64_t span = static_cast<uint64_t>(end - LoopStartOf(v)) << 32;
            while ((v.cursor >> 32) >= static_cast<uint64_t>(end)) v.cursor -= span;
            index = static_cast<int64_t>(v.cursor >> 32);
        }
        int16_t l0, r0;
        if (!v.reader->Frame(index, &l0, &r0)) {
            v.playing = false;
            v.failed = true;
            break;
        }
        float left = l0, right = r0;
        const uint32_t frac = static_cast<uint32_t>(v.cursor);
        if (frac != 0) {
            int64_t next = index + 1;
            if (next >= end) next = v.loop ? LoopStartOf(v) : -1;
            int16_t l1 = l0, r1 = r0;
            if (next >= 0 && !v.reader->Frame(next, &l1, &r1)) l1 = l0, r1 = r0;
            const float t = static_cast<float>(frac) * (1.0f / 4294967296.0f);
            left += (static_cast<float>(l1) - left) * t;
            right += (static_cast<float>(r1) - right) * t;
        }
        acc[2 * i] += left * v.gainLeft;
        acc[2 * i + 1] += right * v.gainRight;
        v.cursor += v.step;
        v.advanced += v.step;
    }
    v.mixEnd = v.advanced;
}

void Mix(int16_t* out, int frames) {
    Mixer& m = M();
    std::lock_guard<std::mutex> guard(m.lock);
    m.accumulator.assign(static_cast<size_t>(frames) * 2, 0.0f);
    const uint64_t counter = SDL_GetPerformanceCounter();
    for (auto& v : m.voices)
        if (v && v->playing) MixVoice(*v, m.accumulator.data(), frames, counter);
    for (size_t i = 0; i < m.accumulator.size(); ++i) {
        const long s = std::lrint(m.accumulator[i]);
        out[i] = static_cast<int16_t>(std::clamp<long>(s, -32768, 32767));
    }
}

uint64_t FramesAt(uint64_t ns) {
    return ns / 1000000000u * kOutputRate + ns % 1000000000u * kOutputRate / 1000000000u;
}

void FollowVirtualClock(uint64_t nowNs) {
    Mixer& m = M();
    if (!m.device) return;
    const uint64_t due = FramesAt(nowNs);
    if (due > m.virtualFrames) m.device->Advance(static_cast<int64_t>(due - m.virtualFrames), nullptr);
    m.virtualFrames = due;
}

void EnsureDevice() {
    Mixer& m = M();
    if (m.device) return;
    m.counterFrequency = SDL_GetPerformanceFrequency();
    if (IsVirtualTime()) {
        m.device = detail::OpenManualDevice(&Mix);
        m.virtualFrames = FramesAt(detail::VirtualNowNs());
        detail::SetVirtualTimeListener(&FollowVirtualClock);
        return;
    }
    m.device = detail::OpenSdlDevice(&Mix);
    if (!m.device) m.device = detail::OpenClockDevice(&Mix);
}

// Gives a voice its data (and decoded data its reader), the rate and the
// mix factors of its settings.
void ReadyVoice(Voice& v, std::shared_ptr<const detail::SoundData> data) {
    if (!data->streamed) v.reader = std::make_unique<detail::SoundReader>(data);
    v.data = std::move(data);
    v.frequency = v.data->rate;
    UpdateStep(v);
    UpdateGains(v);
}

int PushVoice(std::unique_ptr<Voice> v) {
    Mixer& m = M();
    if (m.voices.empty()) m.voices.emplace_back();  // handle 0 is never given
    m.voices.push_back(std::move(v));
    return static_cast<int>(m.voices.size() - 1);
}

// Takes the lock; the voice of `handle` or null. A voice still loading is
// waited for (without the lock, so the mixer runs on) and readied, or its
// handle dies with the load's log line. A handle never starts sound: every
// voice was made by a load that did, and after a shut-down (the engine's
// sound manager deleting its sounds at exit) there is nothing to reach.
class Access {
public:
    explicit Access(int handle) : handle_(handle) {
        guard_ = std::unique_lock<std::mutex>(M().lock);
        voice_ = Find();
        if (voice_ && voice_->pending) FinishLoading();
        if (voice_ && voice_->failed) {
            voice_->failed = false;
            LogMessage(LogLevel::Error, "PlaySound", "decoding failed while playing %s (handle %d)",
                       voice_->data->path.c_str(), handle);
        }
    }
    Voice* operator->() const { return voice_; }
    explicit operator bool() const { return voice_ != nullptr; }
    Voice& operator*() const { return *voice_; }

private:
    Voice* Find() const {
        auto& voices = M().voices;
        if (handle_ > 0 && static_cast<size_t>(handle_) < voices.size()) return voices[handle_].get();
        return nullptr;
    }

    void FinishLoading() {
        const std::shared_future<LoadedSound> loading = voice_->loading;
        guard_.unlock();
        loading.wait();
        guard_.lock();
        voice_ = Find();
        if (!voice_ || !voice_->pending) return;  // deleted or readied meanwhile
        voice_->pending = false;
        voice_->loading = {};
        const LoadedSound& loaded = loading.get();
        if (loaded.data) {
            ReadyVoice(*voice_, loaded.data);
            return;
        }
        if (!loaded.error.empty()) LogMessage(LogLevel::Error, "LoadSound", "%s", loaded.error.c_str());
        M().voices[handle_].reset();
        voice_ = nullptr;
    }

    int handle_;
    std::unique_lock<std::mutex> guard_;
    Voice* voice_ = nullptr;
};

// A streamed sound's reader, opened outside the mixer's lock (opening reads
// the file's headers and builds its decoder) when the voice has none yet;
// null otherwise. A file that no longer opens is logged here.
std::unique_ptr<detail::SoundReader> OpenStreamFor(int handle) {
    std::shared_ptr<const detail::SoundData> data;
    {
        Access v(handle);
        if (!v || v->reader) return nullptr;
        data = v->data;
    }
    std::string error;
    auto reader = std::make_unique<detail::SoundReader>(data, &error);
    if (!reader->ok())
        LogMessage(LogLevel::Error, "PlaySound", "%s (handle %d): the music stays silent", error.c_str(), handle);
    return reader;
}

int AddVoice(std::shared_ptr<const detail::SoundData> data, const Voice* like) {
    auto v = std::make_unique<Voice>();
    if (like) {
        v->loopStart = like->loopStart;
        v->volume = like->volume;
        v->pan = like->pan;
    }
    ReadyVoice(*v, std::move(data));
    return PushVoice(std::move(v));
}

// A voice whose file decodes on a worker thread; the handle is given at once.
int AddLoadingVoice(const std::string& path, bool stream) {
    auto v = std::make_unique<Voice>();
    v->pending = true;
    v->loading = M().decoders.Submit(path, stream);
    std::lock_guard<std::mutex> guard(M().lock);
    return PushVoice(std::move(v));
}

}  // namespace

double SoundVolumeGain(int volume) {
    const double t = std::clamp(volume, 0, 255) / 255.0;
    return t * t;
}

int LoadSound(const char* path, SoundDataType type) {
    EnsureDevice();
    if (path == nullptr) return -1;
    if (GetAsyncLoad()) return AddLoadingVoice(path, type == SoundDataType::Stream);
    auto data = detail::LoadSoundData(path, type == SoundDataType::Stream);
    if (!data) return -1;
    std::lock_guard<std::mutex> guard(M().lock);
    return AddVoice(std::move(data), nullptr);
}

int DuplicateSound(int handle) {
    Access v(handle);
    if (!v) return -1;
    return AddVoice(v->data, &*v);
}

int DeleteSound(int handle) {
    std::unique_ptr<Voice> gone;
    {
        Access v(handle);
        if (!v) return -1;
        gone = std::move(M().voices[handle]);
    }
    return 0;  // the voice's reader closes outside the lock
}

int SetSoundLoopStart(int handle, int64_t sample) {
    Access v(handle);
    if (!v || sample < 0 || sample >= v->data->frames) return -1;
    v->loopStart = sample;
    return 0;
}

int PlaySound(int handle, PlayType type, bool fromStart) {
    std::unique_ptr<detail::SoundReader> opened = OpenStreamFor(handle);  // closes after the lock, when not taken
    Access v(handle);
    if (!v) return -1;
    if (!v->reader) {
        if (!opened || !opened->ok()) return -1;  // the stream's file is gone or damaged: logged, silent
        v->reader = std::move(opened);
    }
    const bool loop = type == PlayType::Loop;
    if (v->playing && !fromStart) {
        if (loop != v->loop) {
            // Refold from here, so the report stays where it is.
            v->cursor = static_cast<uint64_t>(ReportedPosition(*v)) << 32;
            v->loop = loop;
            ResetReport(*v);
        }
        return 0;
    }
    if (fromStart) v->cursor = 0;
    if ((v->cursor >> 32) >= static_cast<uint64_t>(v->data->frames))
        v->cursor = loop ? static_cast<uint64_t>(LoopStartOf(*v)) << 32 : 0;
    v->loop = loop;
    v->playing = true;
    ++v->plays;
    ResetReport(*v);
    return 0;
}

int StopSound(int handle) {
    std::unique_ptr<detail::SoundReader> closed;  // a stream's decoder closes after the lock
    Access v(handle);
    if (!v) return -1;
    if (v->playing) {
        v->cursor = static_cast<uint64_t>(ReportedPosition(*v)) << 32;
        v->playing = false;
    }
    if (v->data->streamed) closed = std::move(v->reader);
    return 0;
}

int IsSoundPlaying(int handle) {
    Access v(handle);
    if (!v) return -1;
    return v->playing ? 1 : 0;
}

int SetSoundPosition(int handle, int64_t sample) {
    Access v(handle);
    if (!v) return -1;
    v->cursor = static_cast<uint64_t>(std::clamp<int64_t>(sample, 0, v->data->frames)) << 32;
    ResetReport(*v);
    return 0;
}

int64_t GetSoundPosition(int handle) {
    Access v(handle);
    if (!v) return -1;
    return ReportedPosition(*v);
}

int GetSoundFrequency(int handle) {
    Access v(handle);
    return v ? v->frequency : -1;
}

int SetSoundFrequency(int handle, int hz) {
    Access v(handle);
    if (!v) return -1;
    v->frequency = hz > 0 ? hz : v->data->rate;
    UpdateStep(*v);
    return 0;
}

int SetSoundVolume(int handle, int volume) {
    Access v(handle);
    if (!v) return -1;
    v->volume = std::clamp(volume, 0, 255);
    UpdateGains(*v);
    return 0;
}

int GetSoundVolume(int handle) {
    Access v(handle);
    return v ? v->volume : -1;
}

int64_t GetSoundPlayCount(int handle) {
    Access v(handle);
    return v ? v->plays : -1;
}

int SetSoundPan(int handle, int pan) {
    Access v(handle);
    if (!v) return -1;
    v->pan = std::clamp(pan, -255, 255);
    UpdateGains(*v);
    return 0;
}

int SetAudioOutputMode(int mode) {
    static const char* const kNames[] = {"automatic", "DirectSound", "XAudio2", "WASAPI exclusive", "WASAPI shared"};
    if (mode < 0 || mode > 4) {
        LogMessage(LogLevel::Warning, "SetAudioOutputMode", "unknown audio output mode %d", mode);
        return -1;
    }
    LogMessage(LogLevel::Info, "SetAudioOutputMode", "audio output mode %d (%s): sound goes to the one SDL device",
               mode, kNames[mode]);
    return 0;
}

const char* SoundDeviceName() {
    EnsureDevice();
    return M().device->name();
}

bool AdvanceSoundFrames(int64_t frames, int16_t* out) {
    EnsureDevice();
    return frames >= 0 && M().device->Advance(frames, out);
}

void ShutdownSound() {
    Mixer& m = M();
    if (!m.device) return;
    detail::SetVirtualTimeListener(nullptr);
    m.device.reset();  // stops the audio thread first
    m.decoders.Stop();
    std::lock_guard<std::mutex> guard(m.lock);
    m.voices.clear();
}

}  // namespace kit
