#pragma once
// Internal to the kit: the three places mixed sound goes, behind one
// interface. All three run at 44,100 frames per second, stereo, 16-bit.
//  - the SDL audio device, mixing on SDL's audio thread;
//  - the clock device, used when no sound device opens: a thread mixes as
//    many frames as the real clock says have passed, and drops them, so that
//    songs still advance;
//  - the manual device: frames are mixed only when asked for, by exact
//    counts (tests, and virtual time, which advances it with its clock).
#include <cstdint>
#include <memory>

namespace kit::detail {

constexpr int kOutputRate = 44100;

// Mixes `frames` interleaved stereo frames into `out`, taking the mixer's
// lock itself.
using MixFunction = void (*)(int16_t* out, int frames);

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual const char* name() const = 0;
    // True when frames are mixed ahead of playback on another thread, so
    // positions are interpolated between mixes; false for the manual device.
    virtual bool Interpolates() const { return true; }
    // Manual device only: mixes exactly `frames` frames, into `out` (stereo
    // interleaved) when not null. False on the other devices.
    virtual bool Advance(int64_t frames, int16_t* out) {
        (void)frames;
        (void)out;
        return false;
    }
};

// Null, with a log line, when SDL has no usable device (no driver, or only
// the dummy and disk drivers, which are no clocks).
std::unique_ptr<SoundDevice> OpenSdlDevice(MixFunction mix);
std::unique_ptr<SoundDevice> OpenClockDevice(MixFunction mix);
std::unique_ptr<SoundDevice> OpenManualDevice(MixFunction mix);

}  // namespace kit::detail
