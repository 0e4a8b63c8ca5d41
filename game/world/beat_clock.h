#pragma once
// The beat clock of the current song: beat positions in samples and the
// judgement window around the current beat. Lives inside the game object.
// Stand-in: the record only; still lacks start, beatPosition, advance and the judgement lookups.
#include <cstdint>

struct BeatJudgement {
    int32_t grade;        // 0 not judged, 1-5 accepted, 6 missed, -1 early, -2 out of reach
    int64_t inputOffset;  // samples; -9999999 when no input
};

struct BeatClock {
    int32_t beat;            // the next turn to resolve
    double bpm;
    int64_t sampleRate;
    int32_t firstBeat;       // beats added to the beat before its position is computed
    int64_t samplesPerBeat;
    BeatJudgement window[10];  // beats n-5 .. n+4; [5] is the current beat
    int32_t lastGrade;
};
