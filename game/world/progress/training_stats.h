#pragma once
// The attempt statistics of training: for every (boss, section) pair played in
// the current attempt, how many turns it lasted, in how many the player took
// damage and how many beats were missed; and, once an attempt closes, its
// totals, its worst section and the run of flawless successes. One record
// for the whole process, held by the game's owner; it outlives every run so
// the result displays can read what the last attempt left.
#include <cstdint>
#include <vector>

#include "engine/base/string_code.h"

class TrainingStats {
public:
    struct SectionRow {
        StringCode boss = 0;
        StringCode section = 0;
        int32_t turns = 0;
        int32_t hitTurns = 0;
        int32_t missedBeats = 0;
    };

    static TrainingStats& GetInstance();

    // Writes the game object's three section counters into the row of the
    // current pair (a new row when the pair has none); the section is no
    // longer open.
    void recordSection();
    // Ends the attempt: result flag, last pair, totals and worst row from the
    // rows, the flawless streak; then the rows are emptied. The current pair
    // stays.
    void closeAttempt(bool success);
    // Everything back to empty and 0.
    void reset();
    // Totals, worst row and its hit turns recomputed over the rows; a row is
    // the worst when it has hit turns and no fewer than any row before it.
    void recomputeTotals();

    std::vector<SectionRow> rows;  // in order of first recording
    bool lastSucceeded = false;
    int32_t totalTurns = 0;
    int32_t totalHitTurns = 0;
    int32_t totalMissedBeats = 0;
    int32_t flawlessStreak = 0;  // successes in a row without a hit turn or a counted missed beat
    StringCode lastBoss = 0, lastSection = 0;    // the open pair at the last close
    StringCode worstBoss = 0, worstSection = 0;  // 0, 0 when no row had a hit turn
    int32_t worstHitTurns = 0;
    bool sectionOpen = false;  // entered and not recorded or closed since
    // The pair of the last enterBossSection in training; 0, 0 = none.
    StringCode currentBoss = 0, currentSection = 0;
};
