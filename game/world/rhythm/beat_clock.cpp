#include "game/world/rhythm/beat_clock.h"

#include <cmath>

#include "engine/shell/settings.h"
#include "game/world/rhythm/song_position.h"

void BeatClock::start(StringCode bgmId, int32_t firstBeatOffset) {
    const SongTiming timing = songTimingOf(bgmId);
    sampleRate = timing.sampleRate;
    bpm = timing.bpm;
    firstBeat = firstBeatOffset;
    beat = 0;
    samplesPerBeat = beatPosition(1) - beatPosition(0);
    for (int i = 0; i < kWindowSlots; ++i) {
        window[i].grade = i < kCurrentSlot ? kGradeOutOfReach : kGradeNone;
        window[i].inputOffset = kNoInputOffset;
    }
}

int64_t BeatClock::beatPosition(int32_t n) const {
    // A description without a tempo or a rate has no beats: every position
    // is 0, which the beat step takes as a song without a clock.
    if (n < 0 || !(bpm > 0.0) || sampleRate <= 0) return 0;
    // One floor over the whole sum, so the offset never rounds separately.
    const double at = static_cast<double>(sampleRate) * 60.0 / bpm * (static_cast<double>(n) + firstBeat) +
                      static_cast<double>(Applied().audioOffsetMs) * 44.1;
    return static_cast<int64_t>(std::floor(at));
}

void BeatClock::advance() {
    ++beat;
    for (int i = 0; i + 1 < kWindowSlots; ++i) window[i] = window[i + 1];
    window[kWindowSlots - 1] = BeatJudgement{kGradeNone, kNoInputOffset};
}

const BeatJudgement* BeatClock::slotOf(int32_t n) const {
    if (n < 0) return nullptr;
    const int64_t slot = int64_t{n} - beat + kCurrentSlot;
    if (slot < 0 || slot >= kWindowSlots) return nullptr;
    return &window[slot];
}

int32_t BeatClock::judgementAt(int32_t n) const {
    const BeatJudgement* slot = slotOf(n);
    return slot != nullptr ? slot->grade : kGradeOutOfReach;
}

int64_t BeatClock::inputOffsetAt(int32_t n) const {
    const BeatJudgement* slot = slotOf(n);
    return slot != nullptr ? slot->inputOffset : kNoInputOffset;
}
