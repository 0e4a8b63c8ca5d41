#pragma once
// The beat clock of the current song: beat positions in samples and the
// judgement window around the current beat. Lives inside the game object.
#include <cstdint>

#include "engine/base/string_code.h"

// Judgement grades.
inline constexpr int32_t kGradeNone = 0;       // not judged yet
inline constexpr int32_t kGradeLate = 4;       // the widest accepted distance
inline constexpr int32_t kGradeAfterEarly = 5; // accepted after an early press
inline constexpr int32_t kGradeMissed = 6;
inline constexpr int32_t kGradeEarly = -1;
inline constexpr int32_t kGradeOutOfReach = -2;  // before the song, or cleared

// Input offset of a slot that holds no input.
inline constexpr int64_t kNoInputOffset = -9999999;

struct BeatJudgement {
    int32_t grade;        // one of the grades above, 1-4 by distance
    int64_t inputOffset;  // samples from the beat; kNoInputOffset when none
};

struct BeatClock {
    static constexpr int kWindowSlots = 10;
    static constexpr int kCurrentSlot = 5;

    int32_t beat;            // the next turn to resolve
    double bpm;
    int64_t sampleRate;
    int32_t firstBeat;       // beats added to the beat before its position is computed
    int64_t samplesPerBeat;
    BeatJudgement window[kWindowSlots];  // beats n-5 .. n+4; [5] is the current beat
    int32_t lastGrade;

    // Takes rate and tempo from the BGM's description and starts at beat 0
    // with nothing judged and nothing reachable before it.
    void start(StringCode bgmId, int32_t firstBeatOffset);
    // Sample position of beat n with the audio offset; 0 for n < 0 and for a
    // clock without a tempo or a rate.
    int64_t beatPosition(int32_t n) const;
    // Moves on by one beat; the window slides with it.
    void advance();
    // Grade and offset of beat n while it lies in the window, else
    // kGradeOutOfReach and kNoInputOffset.
    int32_t judgementAt(int32_t n) const;
    int64_t inputOffsetAt(int32_t n) const;

private:
    const BeatJudgement* slotOf(int32_t n) const;
};
