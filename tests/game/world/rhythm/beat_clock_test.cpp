/*
 * Checks the beat clock's arithmetic on its own: where each beat falls in samples for a given
 * rate, tempo, first beat and global audio offset, how the judgement window slides as the beat
 * advances, and the free functions that size the early and late windows and grade a press by its
 * distance from the beat. The fixture fixes 44100 samples a second at 150 BPM, so one beat is
 * 44100 × 60 / 150 = 17640 samples. It zeroes the shared audio offset before and after each test,
 * because beatPosition reads that setting on every call.
 */
#include "game/world/rhythm/beat_clock.h"

#include <gtest/gtest.h>

#include "engine/shell/settings.h"
#include "game/world/rhythm/beat_step.h"

namespace {

class BeatClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The offset lives in the applied settings rather than in the clock, so a fresh BeatClock
        // alone would not clear a value left behind by another test.
        Applied().audioOffsetMs = 0;
        clock = BeatClock{};
        clock.sampleRate = 44100;
        clock.bpm = 150.0;
    }
    // Resetting here as well keeps a test that moves the offset from shifting the beats of any
    // suite that runs after it.
    void TearDown() override { Applied().audioOffsetMs = 0; }

    BeatClock clock;
};

TEST_F(BeatClockTest, BeatPositionTakesOneFloorOverTheWholeSum) {
    // 44100 x 60 / 137 = 19313.868.. samples per beat: floors of the parts
    // would lose a sample where the fractions add up.
    clock.bpm = 137.0;
    // With firstBeat 1, beat n lies at n + 1 beats plus the offset, so beat 0 is one full beat
    // into the song.
    clock.firstBeat = 1;
    Applied().audioOffsetMs = 3;  // 132.3 samples
    struct Case {
        int n;
        int64_t position;
    };
    // For n = 0: 19313.868 + 132.3 = 19446.168, floored to 19446, while 19313 + 132 would give
    // 19445. For n = 9: 10 × 19313.868 + 132.3 = 193270.99, floored to 193270. Negative beat
    // numbers give 0.
    const Case cases[] = {{-1, 0}, {-5, 0}, {0, 19446}, {1, 38760}, {2, 58073}, {9, 193270}};
    for (const Case& c : cases) EXPECT_EQ(clock.beatPosition(c.n), c.position) << c.n;
}

TEST_F(BeatClockTest, AudioOffsetMovesEveryBeat) {
    int64_t before[8];
    for (int n = 0; n < 8; ++n) before[n] = clock.beatPosition(n);
    Applied().audioOffsetMs = 10;
    // 10 ms at 44100 samples a second is 441 samples, and every beat moves by exactly that amount.
    for (int n = 0; n < 8; ++n) EXPECT_EQ(clock.beatPosition(n) - before[n], 441) << n;
    Applied().audioOffsetMs = -10;
    // Beat 0 is left out here. Only beats whose shifted position stays past zero are compared, and
    // beat 1 at 17640 − 441 does.
    for (int n = 1; n < 8; ++n) EXPECT_EQ(clock.beatPosition(n) - before[n], -441) << n;
}

TEST_F(BeatClockTest, NoTempoOrRateMeansNoBeats) {
    // Zero and negative tempos both count as no tempo.
    for (double bpm : {0.0, -120.0}) {
        clock.bpm = bpm;
        for (int n = 0; n < 5; ++n) EXPECT_EQ(clock.beatPosition(n), 0) << bpm;
    }
    clock.bpm = 150.0;
    // A valid tempo with a rate of zero still gives no beats.
    clock.sampleRate = 0;
    EXPECT_EQ(clock.beatPosition(3), 0);
}

TEST_F(BeatClockTest, WindowSlidesWithTheBeat) {
    // Slot i gets grade i + 10 and offset i × 100, so each read shows which slot answered it.
    for (int i = 0; i < BeatClock::kWindowSlots; ++i) clock.window[i] = BeatJudgement{i + 10, i * 100};
    clock.beat = 7;
    struct Case {
        int n;
        int grade;
        int64_t offset;
    };
    // On beat 7 the window covers beats 2 through 11. Beat 2 is slot 0 (10, 0), beat 7 is slot 5
    // (15, 500) and beat 11 is slot 9 (19, 900). Beats 1 and 12 fall outside it.
    const Case before[] = {{1, kGradeOutOfReach, kNoInputOffset}, {2, 10, 0},  {7, 15, 500},
                           {11, 19, 900}, {12, kGradeOutOfReach, kNoInputOffset}};
    for (const Case& c : before) {
        EXPECT_EQ(clock.judgementAt(c.n), c.grade) << c.n;
        EXPECT_EQ(clock.inputOffsetAt(c.n), c.offset) << c.n;
    }
    // After advancing, the clock is on beat 8 and covers beats 3 through 12. Old slot 1 (grade 11)
    // now answers for beat 3, and the new beat 12 starts with no grade and no offset.
    clock.advance();
    EXPECT_EQ(clock.beat, 8);
    EXPECT_EQ(clock.judgementAt(2), kGradeOutOfReach);
    EXPECT_EQ(clock.judgementAt(3), 11);
    EXPECT_EQ(clock.judgementAt(7), 15) << "a beat keeps its grade as the window moves";
    EXPECT_EQ(clock.judgementAt(12), kGradeNone);
    EXPECT_EQ(clock.inputOffsetAt(12), kNoInputOffset);

    // The window of beat 2 would reach back to beat −3, but a negative beat is always out of
    // reach.
    clock.beat = 2;
    EXPECT_EQ(clock.judgementAt(-1), kGradeOutOfReach) << "no beat before the song";
    EXPECT_EQ(clock.inputOffsetAt(-1), kNoInputOffset);
}

TEST(JudgementWindows, ByWaitModeAndCharm) {
    struct Case {
        int mode;
        bool charm;
        int64_t rate;
        double bpm;
        int64_t early, late;
    };
    // At 17640 samples a beat, mode 0 gives 0.8 beat (14112) on each side. The charm changes that
    // to 0.9 early (15876) and 0.5 late (8820). Mode 1 gives 0.6 / 0.4, and 0.5 / 0.5 with the
    // charm. Mode 2 gives a full beat early. At 48000 / 120 a beat is 24000 samples, and 0.8 of it
    // is 19200. At 137 BPM, 19313.868 × 0.6 = 11588.3 and × 0.4 = 7725.5, both floored.
    const Case cases[] = {
        {0, false, 44100, 150, 14112, 14112}, {0, true, 44100, 150, 15876, 8820},
        {1, false, 44100, 150, 10584, 7056},  {1, true, 44100, 150, 8820, 8820},
        {2, false, 44100, 150, 17640, 14112}, {0, false, 48000, 120, 19200, 19200},
        {1, false, 44100, 137, 11588, 7725},
    };
    for (const Case& c : cases) {
        const JudgementWindows w = judgementWindows(c.mode, c.charm, c.rate, c.bpm);
        EXPECT_EQ(w.early, c.early) << c.mode << " " << c.charm << " " << c.bpm;
        EXPECT_EQ(w.late, c.late) << c.mode << " " << c.charm << " " << c.bpm;
    }
}

TEST(GradeOfDistance, ChangesExactlyAtItsEdges) {
    struct Case {
        int64_t d;
        int grade;
    };
    // Grade 1 holds below 2250 samples on either side, grade 2 below 4500, grade 3 below 6750 and
    // grade 4 from there on. Each edge belongs to the higher grade, and the sign of the distance
    // never matters.
    const Case cases[] = {{0, 1},     {2249, 1},  {2250, 2},  {-2249, 1}, {-2250, 2},  {4499, 2},
                          {4500, 3},  {-4500, 3}, {6749, 3},  {6750, 4},  {-6750, 4}, {99999, 4}};
    for (const Case& c : cases) EXPECT_EQ(gradeOfDistance(c.d), c.grade) << c.d;
}

}  // namespace
