#pragma once
// The kit's sound: loaded sounds played by a mixer of voices at 44,100
// frames per second, stereo. Every sound handle is one voice; a duplicate is
// a further voice on the same data, playing independently. Handles are ints,
// -1 reports failure.
//
// Sound starts itself on first use: the SDL audio device when one opens, a
// silent clock-driven device when none does (songs still advance with the
// real clock), and under KIT_TIME=virtual a manual device that the virtual
// clock advances together with its waits (kit/time.h).
//
// Positions are source-sample indices of the sound's own data. While a
// device mixes ahead on its own thread, the reported position is smoothed
// between mixes with the performance counter and never runs ahead of what
// was mixed; it only moves forward while playing, falling back only where a
// loop jumps back.
#include <cstdint>

namespace kit {

// How a sound's data is held.
enum class SoundDataType : int {
    Memory = 0,  // decoded whole at load
    Stream = 3,  // decoded from the file while playing (Ogg only; WAV loads whole);
                 // the file is opened when played and closed when stopped
};

enum class PlayType : int {
    Once = 1,  // plays to the end of the data and stops
    Loop = 3,  // at the end of the data jumps back to the loop start
};

// Loads an Ogg Vorbis or WAV file; the handle, or -1 with a log line.
// While asynchronous loading is on (`SetAsyncLoad`), the handle comes at once
// and the file decodes on a worker thread; the first call that uses the
// handle waits for it, and a file that turns out unreadable is logged then
// and its handle becomes invalid.
int LoadSound(const char* path, SoundDataType type = SoundDataType::Memory);

// A new handle on the same data (a streamed sound gets its own reader), with
// the original's loop start, volume and pan, stopped at position 0; -1 for
// a bad handle.
int DuplicateSound(int handle);

// 0, or -1 for a bad handle. A playing sound stops at once.
int DeleteSound(int handle);

// Loop start in samples: where a looping sound goes on after the end of its
// data. 0 by default; -1 for a bad handle or a sample outside the data.
int SetSoundLoopStart(int handle, int64_t sample);

// Plays from the start, or with `fromStart` false from the current position
// (where the sound was stopped or set); a playing sound is restarted or just
// switched to the new type. 0, or -1 for a bad handle or a streamed sound
// whose file no longer opens (logged; it stays silent). A stream that stops
// decoding while it plays falls silent, and the next call on its handle
// logs it.
int PlaySound(int handle, PlayType type, bool fromStart = true);

// Stops and keeps the position, so that playing again from the current
// position resumes where the listener was. 0, or -1 for a bad handle.
int StopSound(int handle);

// 1 playing, 0 not, -1 bad handle.
int IsSoundPlaying(int handle);

// Sets the play position in samples (clamped to the data); a playing sound
// goes on from there. 0, or -1 for a bad handle.
int SetSoundPosition(int handle, int64_t sample);

// The current position in samples, -1 for a bad handle.
int64_t GetSoundPosition(int handle);

// Playback frequency in Hz: the file's rate until set. Setting it changes
// pitch and speed together; a value of 0 or less restores the file's rate.
int GetSoundFrequency(int handle);
int SetSoundFrequency(int handle, int hz);

// Volume 0..255 (clamped), through the gain curve of SoundVolumeGain.
int SetSoundVolume(int handle, int volume);
// The volume last set (255 until set), -1 for a bad handle.
int GetSoundVolume(int handle);

// How many times PlaySound has started or restarted the sound (a call that
// only switches a playing sound's type does not count); -1 for a bad handle.
// Lets callers and tests tell a restart from a sound left playing.
int64_t GetSoundPlayCount(int handle);

// Pan -255 (left only) .. 0 (centre) .. 255 (right only), clamped: the far
// side is attenuated linearly.
int SetSoundPan(int handle, int pan);

// The gain curve of the kit's volume: gain = (volume / 255)^2, a square law
// close to perceived loudness; 0 is silent and 255 is unity gain.
double SoundVolumeGain(int volume);

// Audio output modes as the settings name them: 0 automatic, 1 DirectSound,
// 2 XAudio2, 3 WASAPI exclusive, 4 WASAPI shared. Here every mode uses the
// same device; the choice is logged. 0, or -1 for an unknown mode.
int SetAudioOutputMode(int mode);

// The device in use ("sdl", "clock" or "manual"); starts sound if needed.
const char* SoundDeviceName();

// Manual device only: mixes exactly `frames` frames, written to `out` as
// interleaved stereo when not null. False on the other devices.
bool AdvanceSoundFrames(int64_t frames, int16_t* out = nullptr);

// Deletes every sound and closes the device; the next load starts sound
// again (choosing the device anew). Calls on handles after it find nothing
// and open no device.
void ShutdownSound();

}  // namespace kit
