/*
 * Sends the kit's mixed sound to one of three sinks behind SoundDevice, each made by a factory
 * that logs the choice. The SDL device lets SDL's audio thread pull frames through a static
 * callback whose userdata is the device itself. The clock device runs its own thread from
 * construction to destruction and mixes at the pace of the performance counter, dropping what it
 * mixes. The manual device mixes only inside Advance, on the caller's thread.
 */
#include "sound_device.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "kit/log.h"

namespace kit::detail {
namespace {

// Device buffer: 512 frames, about 11.6 ms.
constexpr int kDeviceFrames = 512;

class SdlDevice final : public SoundDevice {
public:
    explicit SdlDevice(MixFunction mix) : mix_(mix) {}
    // This also runs when OpenSdlDevice drops the device after a failed open, so the audio
    // subsystem started there is quit on that path too. The device is closed only if it was
    // opened.
    ~SdlDevice() override {
        if (id_ != 0) SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* name() const override { return "sdl"; }

    static void Callback(void* self, Uint8* stream, int bytes) {
        auto* device = static_cast<SdlDevice*>(self);
        // Four bytes a frame, two 16-bit channels: a 2048-byte buffer is 512 frames. The open
        // passes no allowed changes, so SDL hands over the requested format.
        device->mix_(reinterpret_cast<int16_t*>(stream), bytes / 4);
    }

    SDL_AudioDeviceID id_ = 0;
    MixFunction mix_;
};

class ClockDevice final : public SoundDevice {
public:
    // The thread starts in the initialiser list, so thread_ must stay declared after mix_ and
    // stop_, which it reads.
    explicit ClockDevice(MixFunction mix) : mix_(mix), thread_([this] { Run(); }) {}
    ~ClockDevice() override {
        stop_ = true;
        thread_.join();
    }
    const char* name() const override { return "clock"; }

private:
    void Run() {
        std::vector<int16_t> scratch(kDeviceFrames * 2);
        const uint64_t frequency = SDL_GetPerformanceFrequency();
        const uint64_t start = SDL_GetPerformanceCounter();
        uint64_t mixed = 0;
        while (!stop_) {
            const uint64_t ticks = SDL_GetPerformanceCounter() - start;
            // Frames due since start, ticks × rate / frequency, split into whole seconds and a
            // remainder so the product cannot overflow. At 10^9 ticks a second, 2.5×10^9 ticks
            // give 2 × 44100 + 22050 = 110250.
            const uint64_t due = ticks / frequency * kOutputRate + ticks % frequency * kOutputRate / frequency;
            // Mixes in device-sized pieces, as a real device would ask.
            while (due - mixed >= kDeviceFrames && !stop_) {
                // mixed stays a multiple of 512, and a remainder under 512 waits for a later pass.
                mix_(scratch.data(), kDeviceFrames);
                mixed += kDeviceFrames;
            }
            SDL_Delay(1);
        }
    }

    MixFunction mix_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ManualDevice final : public SoundDevice {
public:
    explicit ManualDevice(MixFunction mix) : mix_(mix) {}
    const char* name() const override { return "manual"; }
    bool Interpolates() const override { return false; }
    // Splits the count into pieces of at most 4096 frames, so 10000 gives 4096, 4096 and 1808.
    // Each piece is written in place into out, which moves on two samples a frame. With no out, a
    // piece goes to scratch and is dropped. A zero count mixes nothing.
    bool Advance(int64_t frames, int16_t* out) override {
        constexpr int kPiece = 4096;
        while (frames > 0) {
            const int n = frames < kPiece ? static_cast<int>(frames) : kPiece;
            if (out) {
                mix_(out, n);
                out += n * 2;
            } else {
                scratch_.resize(kPiece * 2);
                mix_(scratch_.data(), n);
            }
            frames -= n;
        }
        return true;
    }

private:
    MixFunction mix_;
    std::vector<int16_t> scratch_;
};

}  // namespace

std::unique_ptr<SoundDevice> OpenSdlDevice(MixFunction mix) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogMessage(LogLevel::Warning, "InitSound", "no audio driver: %s", SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0)) {
        // These drivers do not keep time; songs must follow the real clock.
        LogMessage(LogLevel::Warning, "InitSound", "audio driver %s keeps no time", driver);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Built before the spec because userdata is its heap address, which stays put when the pointer
    // is returned.
    auto device = std::make_unique<SdlDevice>(mix);
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &SdlDevice::Callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        LogMessage(LogLevel::Warning, "InitSound", "cannot open the audio device (%s): %s", driver ? driver : "?",
                   SDL_GetError());
        return nullptr;
    }
    device->id_ = id;
    LogMessage(LogLevel::Info, "InitSound", "audio device opened: driver %s, %d Hz, %d frames per buffer", driver,
               have.freq, have.samples);
    SDL_PauseAudioDevice(id, 0);
    return device;
}

std::unique_ptr<SoundDevice> OpenClockDevice(MixFunction mix) {
    LogMessage(LogLevel::Info, "InitSound", "no sound device: sounds advance with the clock, silently");
    return std::make_unique<ClockDevice>(mix);
}

std::unique_ptr<SoundDevice> OpenManualDevice(MixFunction mix) {
    LogMessage(LogLevel::Info, "InitSound", "manual sound device: frames are mixed as time is advanced");
    return std::make_unique<ManualDevice>(mix);
}

}  // namespace kit::detail
