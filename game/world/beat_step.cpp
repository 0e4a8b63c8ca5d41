/*
 * Works out the early and late judgement windows in samples for a wait mode, grades an input by
 * its distance from the beat, and rewinds GameControl's beat clock and playback to a chosen beat.
 */
#include "game/world/beat_step.h"

#include <algorithm>
#include <cstdlib>

#include "game/world/game_control.h"
#include "game/world/song_position.h"

// Example: at 44100 Hz and 120 bpm one beat is 22050 samples. Mode 1 without the charm gives early
// 0.6 → 13230 and late 0.4 → 8820. The casts truncate toward zero.
JudgementWindows judgementWindows(int waitMode, bool holdingCharm, int64_t sampleRate, double bpm) {
    double early;
    double late;
    switch (waitMode) {
        case 0:
            early = holdingCharm ? 0.9 : 0.8;
            late = holdingCharm ? 0.5 : 0.8;
            break;
        case 1:
            early = holdingCharm ? 0.5 : 0.6;
            late = holdingCharm ? 0.5 : 0.4;
            break;
        default:
            // No menu offers these modes; they keep the wide mode's windows.
            early = 1.0;
            late = 0.8;
            break;
    }
    const double samplesPerBeat = static_cast<double>(sampleRate) * 60.0 / bpm;
    return JudgementWindows{static_cast<int64_t>(samplesPerBeat * early), static_cast<int64_t>(samplesPerBeat * late)};
}

// The bounds are strict, so a distance of ±2250 already grades 2, and 6750 or more grades
// kGradeLate.
int32_t gradeOfDistance(int64_t distance) {
    const int64_t d = std::llabs(distance);
    if (d < 2250) return 1;
    if (d < 4500) return 2;
    if (d < 6750) return 3;
    return kGradeLate;
}

// Window slots 6 and 7 are reset to not judged, and every other slot to out of reach. The returned
// value is the beat's sample position.
int64_t GameControl::seekToBeat(int32_t n) {
    beatClock.beat = n;
    beatClock.lastGrade = kGradeNone;
    for (int i = 0; i < BeatClock::kWindowSlots; ++i) {
        beatClock.window[i].grade = (i == 6 || i == 7) ? kGradeNone : kGradeOutOfReach;
    }
    const int64_t position = beatClock.beatPosition(n);
    seekLayer0(position);
    playbackPosition = position;
    prevRawPosition = position;
    loopCount = 0;
    return position;
}
