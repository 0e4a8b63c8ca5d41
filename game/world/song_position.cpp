/*
 * Reads the beat clock's music data from the sound manager: a BGM's sampling rate, BPM, loop end
 * and loop point, and layer 0's raw position. It can also move layer 0 to a sample.
 */
#include "game/world/song_position.h"

#include <climits>

#include "engine/media/sound_control.h"

namespace {

SongTiming timingOf(const SoundInfo& info) {
    return SongTiming{info.samplingRate, info.bpm, info.length, info.loopPoint};
}

}  // namespace

SongTiming songTimingOf(StringCode bgmId) { return timingOf(SoundControl::GetInstance().GetEntry(bgmId)); }

// Leaves both outputs untouched when it returns false, so callers must check the result first.
bool layer0Song(SongTiming* timing, int64_t* rawPosition) {
    SoundControl& sound = SoundControl::GetInstance();
    const BGMLayer& layer = sound.bgmLayers[0];
    if (layer.key == 0) return false;
    const SoundInfo& info = sound.GetCurrentBGMKey(0);
    // A key whose track is not loaded plays nothing.
    if (info.handle < 0) return false;
    *timing = timingOf(info);
    *rawPosition = layer.position;
    return true;
}

void seekLayer0(int64_t position) {
    // Clamps to the int range SeekBGM takes: -5 becomes 0, and anything above INT_MAX becomes
    // INT_MAX.
    const int sample = position < 0 ? 0 : position > INT_MAX ? INT_MAX : static_cast<int>(position);
    SoundControl::GetInstance().SeekBGM(0, sample);
}
