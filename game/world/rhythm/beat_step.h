#pragma once
// The beat step's judgement: how far from its beat a press may come, and
// the grade of a press by its distance in samples.
#include <cstdint>

struct JudgementWindows {
    int64_t early;  // samples before the beat a press is still accepted
    int64_t late;   // samples after the beat before the beat counts as missed
};

// The "wait-mode" setting: how wide the judgement windows are. No menu
// offers the wide mode; any other value judges as it.
enum WaitMode : int { kWaitLenient = 0, kWaitStrict = 1, kWaitWide = 2 };

// The windows as shares of a beat: the judgement and the beat display's
// drawn window both take them from here.
struct JudgementWindowFactors {
    double early;
    double late;
};
// The factors of a wait mode; holding `charm` shifts the lenient and strict
// ones.
JudgementWindowFactors judgementWindowFactors(int waitMode, bool holdingCharm);

// The windows of a wait mode for a song of `sampleRate` and `bpm`.
JudgementWindows judgementWindows(int waitMode, bool holdingCharm, int64_t sampleRate, double bpm);

// Grades 1 to 4 by |distance|: below 2250, 4500 and 6750 samples, else 4.
int32_t gradeOfDistance(int64_t distance);
