// The beat step against a click track playing on layer 0 through the kit's
// manual sound device, with keys pressed through the window system's events
// and the real input update.
#include "game/world/rhythm/beat_step.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/on_screen_dbg.h"
#include "engine/media/sound_control.h"
#include "engine/shell/settings.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/held_item.h"
#include "kit/sound.h"
#include "kit/virtual_input.h"
#include "tests/support/beat_step_fixture.h"

namespace {

using BeatStepTest = BeatStepFixture;

// The fixture has already started the clock on kClick150, so these values come from that song's
// registered description.
TEST_F(BeatStepTest, StartReadsTheSongsDescription) {
    BeatClock& c = clock();
    EXPECT_EQ(c.sampleRate, 44100);
    EXPECT_EQ(c.bpm, 150.0);
    EXPECT_EQ(c.beat, 0);
    EXPECT_EQ(c.samplesPerBeat, kBeat);
    for (int i = 0; i < BeatClock::kWindowSlots; ++i) {
        // The first five slots stand for beats −5 to −1, before the song begins, so they are out
        // of reach. The later slots are simply empty.
        EXPECT_EQ(c.window[i].grade, i < 5 ? kGradeOutOfReach : kGradeNone) << i;
        EXPECT_EQ(c.window[i].inputOffset, kNoInputOffset) << i;
    }
    // The second argument moves beat 0 two beats into the song, so it lands at 2 × kBeat.
    c.start(kClick150, 2);
    EXPECT_EQ(c.beatPosition(0), 2 * kBeat);
}

TEST_F(BeatStepTest, SeekToBeatMovesTheSongAndClearsTheWindow) {
    // Frame(n) plays n samples. Playing some first makes the seek start from a non-zero position.
    Frame(5000);
    // A non-zero loop count shows that the seek resets it.
    game().loopCount = 3;
    EXPECT_EQ(game().seekToBeat(9), 9 * kBeat);
    // After the seek the clock is on beat 9, so the ten slots stand for beats 4 through 13. These
    // are the raw grades the seek leaves in each slot.
    const int expected[10] = {-2, -2, -2, -2, -2, -2, 0, 0, -2, -2};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(clock().window[i].grade, expected[i]) << i;
    EXPECT_EQ(clock().beat, 9);
    EXPECT_EQ(clock().lastGrade, 0);
    EXPECT_EQ(game().playbackPosition, 9 * kBeat);
    EXPECT_EQ(game().prevRawPosition, 9 * kBeat);
    EXPECT_EQ(game().loopCount, 0);
    // Ten more sound frames move layer 0 from 9 × kBeat to 9 × kBeat + 10. This shows the seek
    // moved the playing song itself and not only the game's counters.
    kit::AdvanceSoundFrames(10);
    SoundControl::GetInstance().Update(1.0);
    EXPECT_EQ(SoundControl::GetInstance().bgmLayers[0].position, 9 * kBeat + 10);

    // While the sound is suppressed the song stays where it is.
    SoundControl::GetInstance().simulationMute = true;
    // Under the simulation mute, the seek still moves the game's playback position to beat 2, but
    // the sound layer keeps its place.
    game().seekToBeat(2);
    SoundControl::GetInstance().simulationMute = false;
    SoundControl::GetInstance().Update(1.0);
    EXPECT_EQ(SoundControl::GetInstance().bgmLayers[0].position, 9 * kBeat + 10);
    EXPECT_EQ(game().playbackPosition, 2 * kBeat);
}

TEST_F(BeatStepTest, APassedLateEdgeIsAMissedBeat) {
    // A chain of 7 and preset input bits let the test show that a missed beat clears both.
    game().chain = 7;
    player().inputBits = kInputLeft;
    // kLenient is the late edge of beat 0 with the default wait mode, and a position on the edge
    // is still in time.
    PlayTo(kLenient);
    EXPECT_EQ(clock().beat, 0) << "the late edge itself is still in time";
    // One sample past the edge, beat 0 resolves as turn 0 with a missed grade and a recorded
    // offset of 0.
    Frame(1);
    EXPECT_EQ(clock().beat, 1);
    EXPECT_EQ(game().currentTurn, 0);
    EXPECT_EQ(clock().lastGrade, kGradeMissed);
    EXPECT_EQ(clock().judgementAt(0), kGradeMissed);
    EXPECT_EQ(clock().inputOffsetAt(0), 0);
    EXPECT_EQ(player().inputBits, 0u);
    EXPECT_EQ(player().x, 0) << "the turn resolved without a move";
    // Power 37 and a chain of 0 are the miss penalty charged along with the turn.
    EXPECT_EQ(player().power, 37);
    EXPECT_EQ(game().chain, 0);
    int colour = 0;
    int lifetime = 0;
    // The miss message is white and lives for 60 frames.
    ASSERT_TRUE(OnScreenMessage("ビートミス: タイミングのがした", colour, lifetime));
    EXPECT_EQ(colour, 0xFFFFFF);
    EXPECT_EQ(lifetime, 60);
}

TEST_F(BeatStepTest, AtMost500MissedBeatsInOneFrame) {
    Frame(10);
    // The song seen 40 loops (640 beats) further on.
    game().loopCount = 40;
    Frame(10);
    // Catching up stops at 500 beats in one frame, which resolves turns 0 through 499 as misses.
    EXPECT_EQ(clock().beat, 500);
    EXPECT_EQ(game().currentTurn, 499);
    // The next frame resolves the remaining 140 beats.
    Frame(10);
    EXPECT_EQ(clock().beat, 640);
    // Three frames of 10 samples each, plus the 40 loops added to the position.
    EXPECT_EQ(game().playbackPosition, 40 * kSongLength + 30);
}

TEST_F(BeatStepTest, LoopWrapsAddTheLoopLength) {
    int64_t played = 0;
    // Each frame plays 10000 samples. At every wrap the loop length is added, so the position
    // keeps rising instead of falling back to the song start.
    while (played < 2 * kSongLength + 5000) {
        Frame(10000);
        played += 10000;
        ASSERT_EQ(game().playbackPosition, played);
    }
    EXPECT_EQ(game().loopCount, 2);
    EXPECT_EQ(clock().beat, played / kBeat) << "every passed beat was missed in turn";
}

TEST_F(BeatStepTest, WithoutAClockTurnsWaitForKeys) {
    struct Case {
        const char* what;
        void (*prepare)(GameControl&);
    };
    // Each case leaves no usable clock, whether or not a song is playing.
    const Case cases[] = {
        {"no BGM", [](GameControl&) { SoundControl::GetInstance().StopBGM(0); }},
        {"a song whose file is gone: its description gives beats, but nothing plays",
         [](GameControl& g) {
             SoundControl& sound = SoundControl::GetInstance();
             SoundInfo described = sound.GetEntry(kClick150);
             // The description is copied from the click track, but handle −1 means there is no
             // sound behind it.
             described.handle = -1;
             AssetGroupSet groups;
             // The song is registered in asset group 1, and that group is loaded, so the entry
             // exists before PlayBGM asks for it.
             groups.Set(1);
             sound.registerBGM("gone", std::string(CM_ASSET_DIR) + "/sound/music-set4/gone.ogg", described,
                               groups);
             sound.LoadAssetGroup(1, false);
             sound.StopBGM(0);
             sound.PlayBGM(StrCode("gone"), 0, 1.0, 0.0);
             // The clock starts from the copied description, so the beats are known even though
             // nothing plays.
             g.beatClock.start(StrCode("gone"), 0);
         }},
        {"no tempo", [](GameControl& g) { g.noTempo = 1; }},
        {"a description without a tempo",
         [](GameControl& g) {
             // GetEntry must return a reference here, since a member of a returned value could not
             // be assigned. The stored description loses its tempo, and the clock is restarted so
             // it reads the change.
             SoundControl::GetInstance().GetEntry(kClick150).bpm = 0.0;
             g.beatClock.start(kClick150, 0);
         }},
        {"a description without a rate",
         [](GameControl& g) {
             SoundControl::GetInstance().GetEntry(kClick150).samplingRate = 0;
             g.beatClock.start(kClick150, 0);
         }},
    };
    for (const Case& c : cases) {
        // SetUp and TearDown run by hand around each case, so every case starts from a fresh
        // fixture.
        SetUp();
        c.prepare(game());
        // Forty frames of 5000 samples is 200000 samples, more than eleven beats at 17640, yet no
        // beat resolves and no miss is shown.
        for (int i = 0; i < 40; ++i) Frame(5000);
        EXPECT_EQ(clock().beat, 0) << c.what;
        EXPECT_EQ(CountMessages("ビートミス: タイミングのがした"), 0) << c.what;
        Tap({kRight});
        Frame();
        EXPECT_EQ(clock().beat, 1) << c.what;
        EXPECT_EQ(player().x, 1) << c.what;
        // With no clock, the press is graded 1 and records an offset of 0.
        EXPECT_EQ(player().inputGrade, 1) << c.what << ": a press without a clock is always on the beat";
        EXPECT_EQ(clock().inputOffsetAt(0), 0) << c.what;
        TearDown();
    }
}

TEST_F(BeatStepTest, WithoutAClockTheBeatDisplayEases) {
    // With no BGM, the beat display is driven by frames instead of samples.
    SoundControl::GetInstance().StopBGM(0);
    Tap({kRight});
    Frame();
    ASSERT_EQ(clock().beat, 1);
    // The turn resets the frame count since the turn.
    EXPECT_EQ(game().framesSinceTurn, 0);
    std::vector<int64_t> positions;
    for (int i = 0; i < 13; ++i) {
        Frame();
        positions.push_back(game().playbackPosition);
    }
    // t = turn frames / 12 (read before this frame counts): smoothstep from beat 0 to beat 1.
    EXPECT_EQ(positions[0], 0);
    // At t = 0.5, 3t² − 2t³ is exactly one half.
    EXPECT_EQ(positions[6], kBeat / 2);
    EXPECT_EQ(positions[12], kBeat);
    // At t = 3 / 12 = 0.25: (3 − 0.5) × 0.0625 = 0.15625 of 17640 = 2756.25, truncated to 2756.
    EXPECT_EQ(positions[3], static_cast<int64_t>((3 - 2 * 0.25) * 0.25 * 0.25 * kBeat));
}

TEST_F(BeatStepTest, AKnockedOutPlayerStopsTheStepWithoutAClock) {
    SoundControl::GetInstance().StopBGM(0);
    // A dying player makes one frame add 2 to the frame count since the turn.
    player().flags |= kEntityDying;
    Frame();
    EXPECT_EQ(game().framesSinceTurn, 2) << "a dying player's turn frames count twice";
    // Once knocked out, the player's key press is neither read nor queued, while the frame count
    // keeps doubling.
    player().flags |= kEntityKnockedOut;
    Tap({kRight});
    Frame();
    EXPECT_EQ(game().framesSinceTurn, 4);
    EXPECT_EQ(clock().beat, 0) << "no key is read";
    EXPECT_EQ(game().pendingInputBits, 0);
}

TEST_F(BeatStepTest, InputWindowZeroCommitsOnTheNextFrame) {
    // Tap runs a frame of its own. The press becomes pending bits (left is 1) but is not yet
    // committed.
    Tap({kLeft});
    EXPECT_EQ(clock().beat, 0);
    EXPECT_EQ(game().pendingInputBits, 1);
    // With an input window of 0, the following frame commits the pending press.
    Frame();
    EXPECT_EQ(clock().beat, 1);
    EXPECT_EQ(game().currentTurn, 0);
    EXPECT_EQ(player().x, -1);
    EXPECT_EQ(game().pendingInputBits, 0);
    EXPECT_EQ(game().pendingInputFrames, 0);
}

TEST_F(BeatStepTest, KeysOfOneWindowMakeOneTurn) {
    struct Case {
        const char* what;
        // Presses spread over one input window are combined with OR into a single turn. For
        // example left (1) then up (4) gives 5, and a repeated key adds nothing.
        std::vector<std::vector<int>> taps;  // one entry per frame
        int bits;
    };
    const Case cases[] = {
        {"left then up", {{kLeft}, {kUp}}, 5},
        {"left twice", {{kLeft}, {}, {kLeft}}, 1},
        {"left then up-left", {{kLeft}, {kPad7}}, 5},
        {"right and down together", {{kRight, kDown}}, 10},
    };
    for (const Case& c : cases) {
        SetUp();
        // A four-frame input window lets taps on later frames join the same turn.
        SetSetting("input-window", 4);
        player().x = 1;
        player().y = 1;
        for (const std::vector<int>& keys : c.taps) Tap(keys);
        while (clock().beat == 0 && game().pendingInputFrames < 10) Frame();
        EXPECT_EQ(clock().beat, 1) << c.what;
        EXPECT_EQ(player().inputBits, static_cast<uint32_t>(c.bits)) << c.what;
        TearDown();
    }
}

TEST_F(BeatStepTest, InputWindowHoldsTheCommit) {
    SetSetting("input-window", 4);
    Tap({kLeft});
    // The frame of the tap plus three more frames keep the window open.
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_EQ(clock().beat, 0) << i;
    }
    // The fourth frame after the tap commits.
    Frame();
    EXPECT_EQ(clock().beat, 1);
}

TEST_F(BeatStepTest, EveryInputHasItsBitsAndItsMessage) {
    struct Case {
        int key;
        int bits;
        const char* message;
    };
    // Left, right, up and down are bits 1, 2, 4 and 8. Diagonals are their sums, charge is left |
    // right = 3 and item use is up | down = 12. Every message is white and lives for 40 frames.
    const Case cases[] = {
        {kLeft, 1, "キーが押された - 左"},      {kRight, 2, "キーが押された - 右"},
        {kUp, 4, "キーが押された - 上"},        {kDown, 8, "キーが押された - 下"},
        {kPad7, 5, "キーが押された - 左上"},    {kPad9, 6, "キーが押された - 右上"},
        {kPad3, 10, "キーが押された - 右下"},   {kPad1, 9, "キーが押された - 左下"},
        {kZ, 3, "キーが押された - チャージ"},   {kX, 12, "キーが押された - アイテム使用"},
    };
    for (const Case& c : cases) {
        SetUp();
        Tap({c.key});
        EXPECT_EQ(game().pendingInputBits, c.bits) << c.message;
        int colour = 0;
        int lifetime = 0;
        ASSERT_TRUE(OnScreenMessage(c.message, colour, lifetime)) << c.message;
        EXPECT_EQ(colour, 0xFFFFFF);
        EXPECT_EQ(lifetime, 40);
        TearDown();
    }
}

TEST_F(BeatStepTest, DiagonalButtonTurnsDirections) {
    struct Case {
        int mode;
        bool held;
        int key;
        int bits;
    };
    // In mode 2, holding the button turns left into left + down (9), right into right + up (6), up
    // into up + left (5) and down into down + right (10). Mode 3 turns each the other way. Without
    // the button, in modes 0 and 1, or for charge, the bits stay as pressed.
    const Case cases[] = {
        {2, true, kLeft, 9},  {2, true, kRight, 6},  {2, true, kUp, 5},   {2, true, kDown, 10},
        {3, true, kLeft, 5},  {3, true, kRight, 10}, {3, true, kUp, 6},   {3, true, kDown, 9},
        {2, false, kLeft, 1}, {0, true, kLeft, 1},   {1, true, kLeft, 1}, {2, true, kZ, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        SetSetting("diagonal-button", c.mode);
        if (c.held) {
            // Shift is held through a whole frame before the tap, so the input update already sees
            // it held.
            kit::PushKeyEvent(kShift, true);
            Frame();
        }
        Tap({c.key});
        EXPECT_EQ(game().pendingInputBits, c.bits) << c.mode << " " << c.held << " " << c.key;
        TearDown();
    }
}

TEST_F(BeatStepTest, MoreWindowWaitsForTheSecondDirection) {
    struct Case {
        const char* what;
        bool held;
        std::vector<int> keys;
        int commitFrame;  // frames after the press
    };
    // In mode 1 with the button held, a single direction waits 20 frames for a second one. A
    // diagonal, charge, or a direction without the button keeps the four-frame window.
    const Case cases[] = {
        {"one direction with the button", true, {kLeft}, 20},
        {"one direction without the button", false, {kLeft}, 4},
        {"a diagonal with the button", true, {kPad7}, 4},
        {"charge with the button", true, {kZ}, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        SetSetting("diagonal-button", 1);
        SetSetting("input-window", 4);
        if (c.held) {
            kit::PushKeyEvent(kShift, true);
            Frame();
        }
        // The tap and every counted frame play 10 samples each.
        Tap(c.keys, 10);
        int frames = 0;
        while (clock().beat == 0 && frames < 40) {
            Frame(10);
            ++frames;
        }
        EXPECT_EQ(frames, c.commitFrame) << c.what;
        TearDown();
    }
}

TEST_F(BeatStepTest, AnEarlyPressCostsAndLeavesTheBeatOpen) {
    // A press at sample 0 commits beat 0 at once, which leaves the clock on beat 1.
    Tap({kLeft}, 1);
    Frame(1);
    ASSERT_EQ(clock().beat, 1);
    // Beat 1 lies at 17640; the early edge at 17640 - 14112 = 3528.
    PlayTo(3526);
    // The press lands one sample before beat 1's early edge at 3528.
    Tap({kRight}, 1);  // at 3527
    // A too-early press does not commit. The beat stays open, the pending bits are cleared, the
    // grade is early with offset 0, power drops to 37, and one early message is shown.
    EXPECT_EQ(clock().beat, 1);
    EXPECT_EQ(player().inputGrade, kGradeEarly);
    EXPECT_EQ(clock().judgementAt(1), kGradeEarly);
    EXPECT_EQ(clock().inputOffsetAt(1), 0);
    EXPECT_EQ(player().power, 37);
    EXPECT_EQ(game().pendingInputBits, 0);
    EXPECT_EQ(CountMessages("ビートミス: タイミングはやい"), 1);

    // The second press lands at kBeat + 300. It records an offset of 300, but its grade is
    // AfterEarly instead of the distance grade 1.
    PlayTo(kBeat + 299);
    Tap({kRight}, 1);
    EXPECT_EQ(clock().lastGrade, kGradeAfterEarly);
    EXPECT_EQ(clock().inputOffsetAt(1), 300);
    // The turn commits on the next sample, and the player keeps the AfterEarly grade.
    Frame(1);
    EXPECT_EQ(clock().beat, 2);
    EXPECT_EQ(player().inputGrade, kGradeAfterEarly);
}

TEST_F(BeatStepTest, GradesChangeAtTheirDistances) {
    struct Case {
        int64_t d;
        int grade;
    };
    // These are the same edges as gradeOfDistance. At −6751 the press is still inside the
    // 14112-sample early window, so it is graded 4 and not early.
    const Case cases[] = {{-6751, 4}, {-6750, 4}, {-6749, 3}, {-4500, 3}, {-4499, 2}, {-2250, 2}, {-2249, 1},
                          {0, 1},     {2249, 1},  {2250, 2},  {4499, 2},  {4500, 3},  {6749, 3},  {6750, 4}};
    for (const Case& c : cases) {
        SetUp();
        Tap({kLeft}, 1);
        Frame(1);
        ASSERT_EQ(clock().beat, 1);
        // Playing to kBeat + d − 1 and then tapping for one sample puts the press exactly at kBeat
        // + d.
        PlayTo(kBeat + c.d - 1);
        Tap({kRight}, 1);
        EXPECT_EQ(clock().inputOffsetAt(1), c.d);
        EXPECT_EQ(clock().lastGrade, c.grade) << c.d;
        Frame(1);
        EXPECT_EQ(player().inputGrade, c.grade) << c.d;
        TearDown();
    }
}

TEST_F(BeatStepTest, WindowsFollowTheWaitModeAndTheCharm) {
    struct Case {
        int mode;
        bool charm;
        int64_t late;
    };
    // These are the late edges from the window table at 17640 samples a beat.
    const Case cases[] = {{0, false, 14112}, {0, true, 8820}, {1, false, 7056}, {1, true, 8820}};
    for (const Case& c : cases) {
        SetUp();
        SetSetting("wait-mode", c.mode);
        if (c.charm) player().heldItem.set(kCharmItemCode);
        PlayTo(c.late);
        EXPECT_EQ(clock().beat, 0) << c.mode << " " << c.charm;
        Frame(1);
        EXPECT_EQ(clock().beat, 1) << c.mode << " " << c.charm;
        TearDown();
    }
}

TEST_F(BeatStepTest, AudioOffsetMovesTheBeats) {
    Applied().audioOffsetMs = 10;
    // Restarting the clock makes it read the offset, so beat 0 and its late edge move 441 samples
    // later.
    game().beatClock.start(kClick150, 0);
    PlayTo(kLenient + 441);
    EXPECT_EQ(clock().beat, 0);
    Frame(1);
    EXPECT_EQ(clock().beat, 1);
}

TEST_F(BeatStepTest, MissAssistForANewbieItem) {
    struct Case {
        const char* what;
        bool charm;
        int scenario;
        int hpAfter;
    };
    const Case cases[] = {
        {"charm", true, 1, 9800},
        {"no charm", false, 1, 10000},
        {"tutorial", true, 0, 10000},
    };
    for (const Case& c : cases) {
        SetUp();
        game().scenario = c.scenario;
        if (c.charm) player().heldItem.set(kCharmItemCode);
        // The clock is put on beat 10 and the turn counter just before it, outside the tutorial
        // scenario.
        game().seekToBeat(10);
        game().currentTurn = 9;
        // The charm's late window is 8820 samples.
        PlayTo(10 * kBeat + (c.charm ? 8821 : kLenient + 1));
        // Beat 11 means beat 10 passed its late edge unplayed.
        ASSERT_EQ(clock().beat, 11) << c.what;
        // 200 HP is lost only when the charm is held outside the tutorial.
        EXPECT_EQ(player().hp, c.hpAfter) << c.what;
        // The newbie particle appears exactly when HP was taken.
        EXPECT_EQ(findParticleByAnimation(StrCode("ap_move_noob_particle")) != nullptr, c.hpAfter != 10000)
            << c.what;
        TearDown();
    }
}

}  // namespace
