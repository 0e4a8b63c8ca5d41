/*
 * Reads BGM timing and raw sample positions from the sound manager's layers, and turns raw reads
 * into a position that keeps growing across loops, using a previous position and loop count that
 * the caller holds.
 */
#include "game/world/rhythm/song_position.h"

#include <climits>

#include "engine/media/sound_control.h"
#include "engine/shell/cheat_menu.h"

namespace {

SongTiming timingOf(const SoundInfo& info) {
    return SongTiming{info.samplingRate, info.bpm, info.length, info.loopPoint};
}

}  // namespace

SongTiming songTimingOf(StringCode bgmId) { return timingOf(SoundControl::GetInstance().GetEntry(bgmId)); }

bool layerSong(int layer, SongTiming* timing, int64_t* rawPosition) {
    SoundControl& sound = SoundControl::GetInstance();
    if (layer < 0 || layer >= SoundControl::kLayerCount) return false;
    const BGMLayer& bgm = sound.bgmLayers[layer];
    if (bgm.key == 0) return false;
    const SoundInfo& info = sound.GetCurrentBGMKey(layer);
    // A key whose track is not loaded plays nothing.
    if (info.handle < 0) return false;
    *timing = timingOf(info);
    *rawPosition = bgm.position;
    return true;
}

bool layer0Song(SongTiming* timing, int64_t* rawPosition) { return layerSong(0, timing, rawPosition); }

int64_t loopedPosition(int64_t raw, const SongTiming& song, int64_t* prevRawPosition, int64_t* loopCount) {
    // A backward jump of more than one second's samples counts as a wrap: at 44100 Hz, a read of
    // 500000 followed by 100000 counts one loop.
    if (*prevRawPosition > raw + song.sampleRate) ++*loopCount;
    if (CheatMenu::IsActive(StrCode("add-100loops"))) *loopCount += 100;
    if (CheatMenu::IsActive(StrCode("add-1000loops"))) *loopCount += 1000;
    if (CheatMenu::IsActive(StrCode("add-10000loops"))) *loopCount += 10000;
    *prevRawPosition = raw;
    // Each loop adds length minus loopPoint: with 1,000,000 and 200,000, two loops add 1,600,000.
    return raw + (song.length - song.loopPoint) * *loopCount;
}

void seekLayer0(int64_t position) {
    // Clamped into int, the sample type of the seek call.
    const int sample = position < 0 ? 0 : position > INT_MAX ? INT_MAX : static_cast<int>(position);
    SoundControl::GetInstance().SeekBGM(0, sample);
}
