// The replay recorder: scores, registration of a recording's events, the
// track's start and restore, and playback through the real beat step on the
// click track.
#include "game/world/debug/replay_recorder.h"

#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/hud/field_drawing.h"
#include "game/world/run/section_start.h"
#include "tests/support/beat_step_fixture.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/log_capture.h"
#include "tests/support/renew.h"

namespace {

// Section key for the tests that call the recorder directly; tests that go through a section start
// or the beat step use kClick150, which becomes the current key there.
constexpr uint64_t kKey = 0x1234;

// Renews the recorder singleton before and after each test, and the cheat menu after, so no track,
// mode or toggle carries between tests.
class ReplayRecorderTest : public BeatStepFixture {
protected:
    void SetUp() override {
        BeatStepFixture::SetUp();
        test_support::Renew(recorder());
    }
    void TearDown() override {
        test_support::Renew(recorder());
        test_support::Renew(CheatMenu::GetInstance());
        BeatStepFixture::TearDown();
    }


    static ReplayRecorder& recorder() { return ReplayRecorder::GetInstance(); }
    // The track of the current key, which every caller has recorded.
    static ReplayTrack& track() {
        // Aborts instead of returning null, because every caller indexes straight into the track's
        // turns.
        ReplayTrack* t = recorder().trackOf(recorder().currentKey);
        if (t == nullptr) std::abort();
        return *t;
    }
    // at() throws for a turn past the track, so a wrong size shows up as a test failure rather
    // than a stray read.
    static ReplayTurn& turn(size_t n) { return track().turns.at(n); }

    // An event of turn n at `score` in a window of 1000 samples from 0.
    static void Register(int32_t n, double score, int32_t bits, const Entity* who) {
        // The inverse of replayScore for the window 0..1000, position = (score + 1) × 500. For
        // example, -1 gives 0, 0 gives 500, 0.5 gives 750 and -1.5 gives -250.
        const int64_t position = static_cast<int64_t>((score + 1.0) * 500.0);
        recorder().RegisterInput(n, position, 0, 1000, bits, who);
    }

    // The player's cell at the start of the turn and now.
    void Place(int fromX, int fromY, int toX, int toY) {
        Entity& p = player();
        p.prevX = fromX;
        p.prevY = fromY;
        p.x = toX;
        p.y = toY;
    }

    // The song and the clock back to the start, as a section start leaves them.
    void RestartSong() {
        SoundControl::GetInstance().StopBGM(0);
        SoundControl::GetInstance().PlayBGM(kClick150, 0, 1.0, 0.0);
        clock().start(kClick150, 0);
        // Positions, loop count and turn go back to 0, so replayed turns count from the same start
        // as the recording did.
        game().playbackPosition = game().prevRawPosition = game().loopCount = 0;
        game().currentTurn = 0;
    }

    // Captures the log so tests can read RegisterInput's lines and warnings.
    LogCapture log_;
};

// The score is linear across the window: -1 at the early edge, 0 at the centre, 1 at the late
// edge, and beyond ±1 outside it. For example, 150 in 100..300 is (150 − 200) / 100 = -0.5. A
// window of zero width gives 0.
TEST_F(ReplayRecorderTest, ScoreIsThePlaceInTheWindow) {
    struct Case {
        int64_t position, early, late;
        double score;
    };
    const Case cases[] = {
        {100, 100, 300, -1.0}, {300, 100, 300, 1.0},  {200, 100, 300, 0.0},  {150, 100, 300, -0.5},
        {0, 100, 300, -2.0},   {500, 100, 300, 3.0},  {7, 50, 50, 0.0},      {-40, -40, -40, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(replayScore(c.position, c.early, c.late), c.score) << c.position << " in " << c.early << ".."
                                                                             << c.late;
    }
}

// In Off and PlayingBack modes, RegisterInput stores and logs nothing. After startRecording it
// logs one line per event with the numbers it worked from and the resulting score.
TEST_F(ReplayRecorderTest, RegistersOnlyWhileRecordingAndLogsEachEvent) {
    for (ReplayMode mode : {ReplayMode::Off, ReplayMode::PlayingBack}) {
        recorder().mode = mode;
        recorder().RegisterInput(0, 150, 100, 300, 2, &player());
        EXPECT_TRUE(recorder().tracks.empty()) << static_cast<int>(mode);
    }
    EXPECT_TRUE(log_.MessagesFrom("RegisterInput").empty());

    recorder().startRecording(kKey);
    recorder().RegisterInput(0, 150, 100, 300, 2, &player());
    const std::vector<std::string> lines = log_.MessagesFrom("RegisterInput");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "curpos                  150, eAllow                  100, lAllow                  300, "
              "vInt                  200, curposFix                   50, score = -0.50");
    EXPECT_TRUE(log_.Contains("[0/INFO: RegisterInput()]"));
    // Bits 2 and score -0.5 are stored on turn 0.
    EXPECT_EQ(turn(0).inputBits, 2);
    EXPECT_DOUBLE_EQ(turn(0).inputScore, -0.5);
}

// Registering turn 4 after turn 1 grows the track to five turns. Turns 2 to 4 copy the last
// recorded cell, while turn 0 stays unrecorded.
TEST_F(ReplayRecorderTest, SkippedTurnsCarryTheLastCell) {
    recorder().startRecording(kKey);
    Entity& p = player();
    Place(0, 0, 1, -1);
    Register(1, 0.2, 2, &p);
    // With no entity, the cell comes from the carried-over turn, but the input bits are still
    // stored.
    Register(4, 0.2, 8, nullptr);
    ASSERT_EQ(track().turns.size(), 5u);
    EXPECT_EQ(turn(0).recorded, 0) << "turn 0 is never filled in";
    EXPECT_EQ(turn(1).toX, 1);
    for (size_t n : {2u, 3u, 4u}) {
        EXPECT_EQ(turn(n).recorded, 1) << n;
        EXPECT_EQ(turn(n).fromX, 1) << n;
        EXPECT_EQ(turn(n).fromY, -1) << n;
        EXPECT_EQ(turn(n).toX, 1) << n;
        EXPECT_EQ(turn(n).toY, -1) << n;
    }
    EXPECT_EQ(turn(4).inputBits, 8) << "an event without a player still records its input";
}

// Early presses keep only their first score and leave the bits at 0. Inputs keep the first nonzero
// score but take their bits and target cell from the latest event.
TEST_F(ReplayRecorderTest, ATurnKeepsItsFirstScoresAndItsLastBits) {
    recorder().startRecording(kKey);
    Entity& p = player();
    Place(0, 0, 0, 0);
    Register(0, -1.5, kReplayEarlyPress, &p);
    Register(0, -1.2, kReplayEarlyPress, &p);
    EXPECT_DOUBLE_EQ(turn(0).earlyScore, -1.5);
    EXPECT_EQ(turn(0).inputBits, 0) << "an early press is no input";

    // A score of exactly 0 does not count as a kept score, so the 0.3 that follows is stored.
    Register(0, 0.0, 1, &p);  // the exact centre: no score
    EXPECT_DOUBLE_EQ(turn(0).inputScore, 0.0);
    Place(0, 0, -1, -1);
    Register(0, 0.3, 5, &p);
    Register(0, 0.6, 4, &p);
    EXPECT_DOUBLE_EQ(turn(0).inputScore, 0.3);
    EXPECT_EQ(turn(0).inputBits, 4);
    EXPECT_EQ(turn(0).toX, -1);
    EXPECT_EQ(turn(0).toY, -1);
    EXPECT_DOUBLE_EQ(turn(0).earlyScore, -1.5);
}

// Turn -1 and turn kMaxTurns are refused without growing the track, with a warning for the latter.
// Turn 3 afterwards fills turns 0 to 3.
TEST_F(ReplayRecorderTest, TurnsOutsideTheRecordableRangeAreRefused) {
    recorder().startRecording(kKey);
    Register(-1, 0.5, 2, &player());
    EXPECT_TRUE(track().turns.empty());
    Register(ReplayRecorder::kMaxTurns, 0.5, 2, &player());
    EXPECT_TRUE(track().turns.empty());
    EXPECT_TRUE(log_.Contains("[1/WARNING: RegisterInput()]: turn 1000000 is past the last recordable turn 999999"));
    Register(3, 0.5, 2, &player());
    EXPECT_EQ(track().turns.size(), 4u);
}

// startRecording snapshots the player and the generator, zeroes lastFedPosition and starts a fresh
// track. startPlayback puts both back and resets each turn's played count, but leaves
// lastFedPosition as it is.
TEST_F(ReplayRecorderTest, StartsTakeAndRestoreThePlayerAndTheWorldGenerator) {
    Entity& p = player();
    p.x = 2;
    p.hp = 7000;
    game().rng.Seed(99);
    const RNG_XOR128 atStart = game().rng;
    recorder().lastFedPosition = 555;
    recorder().startRecording(kKey);
    EXPECT_EQ(recorder().mode, ReplayMode::Recording);
    EXPECT_EQ(recorder().currentKey, kKey);
    EXPECT_EQ(recorder().lastFedPosition, 0);
    EXPECT_EQ(track().key, kKey);
    EXPECT_GE(track().year, 2024);
    Register(0, 0.5, 2, &p);
    turn(0).played = 9;

    // The run goes on and changes both.
    p.x = -2;
    p.hp = 1000;
    game().rng.Next();
    game().rng.Next();
    recorder().lastFedPosition = 777;

    recorder().startPlayback(kKey);
    EXPECT_EQ(recorder().mode, ReplayMode::PlayingBack);
    EXPECT_EQ(recorder().lastFedPosition, 777) << "a playback start keeps the last fed position";
    EXPECT_EQ(player().x, 2);
    EXPECT_EQ(player().hp, 7000);
    EXPECT_EQ(game().rng.x, atStart.x);
    EXPECT_EQ(game().rng.y, atStart.y);
    EXPECT_EQ(game().rng.z, atStart.z);
    EXPECT_EQ(game().rng.w, atStart.w);
    EXPECT_EQ(turn(0).played, 0);

    // Recording the same section again starts its track afresh.
    recorder().startRecording(kKey);
    EXPECT_TRUE(track().turns.empty());
    EXPECT_EQ(recorder().tracks.size(), 1u);
}

// With no track for the key, playback switches the mode off but keeps the key; feeding then yields
// no bits and no turn is awaited.
TEST_F(ReplayRecorderTest, PlaybackOfASectionWithoutATrackSwitchesOff) {
    recorder().startPlayback(kKey);
    EXPECT_EQ(recorder().mode, ReplayMode::Off);
    EXPECT_EQ(recorder().currentKey, kKey);
    EXPECT_EQ(recorder().feedInput(0, 1000, 0, 2000), 0);
    EXPECT_FALSE(recorder().awaitsTurn(0));
}

TEST_F(ReplayRecorderTest, FeedFiresEachEventOnceWhenItsTimeIsReached) {
    recorder().startRecording(kKey);
    Register(0, -1.5, kReplayEarlyPress, &player());
    Register(0, 0.5, 2, &player());
    recorder().startPlayback(kKey);
    // The current window of turn 0 is 2000..4000: the early press maps to
    // 2000 + 2000 x (-0.5) / 2 = 1500, the input to 3500.
    struct Step {
        int64_t position;
        int32_t fed;
    };
    // 1600 yields 0 because the early press has already fired. 3600 passes 3500 without landing on
    // it and still gets the input, so an event fires once its time has passed, not only on an
    // exact hit.
    const Step steps[] = {{1499, 0}, {1500, kReplayEarlyPress}, {1600, 0}, {3499, 0}, {3600, 2}, {3700, 0}};
    for (const Step& s : steps) {
        EXPECT_EQ(recorder().feedInput(0, s.position, 2000, 4000), s.fed) << s.position;
    }
    EXPECT_EQ(turn(0).played, 1);
    // Turn 1 has no record, so nothing is fed even well past its window.
    EXPECT_EQ(recorder().feedInput(1, 9000, 2000, 4000), 0) << "turns past the recording give nothing";
}

TEST_F(ReplayRecorderTest, PlaybackThroughTheBeatStepRepeatsTheRecording) {
    recorder().startRecording(kClick150);
    // Turn 0: right just after its beat. Turn 1: missed. Turn 2: down before
    // its beat. Turn 3: an early press, then left in time.
    PlayTo(300);
    Tap({kRight}, 1);
    Frame(1);
    // Waiting past beat 1's window lets the clock miss it, so turn 1 is recorded with no input.
    PlayTo(kBeat + kLenient + 50);
    ASSERT_EQ(clock().beat, 2);
    Tap({kDown}, 1);
    Frame(1);
    // Up, pressed well before beat 3, becomes turn 3's early press, and the left that follows is
    // that turn's input.
    PlayTo(2 * kBeat + 1000);
    Tap({kUp}, 1);
    PlayTo(3 * kBeat + 500);
    Tap({kLeft}, 1);
    Frame(1);
    ASSERT_EQ(clock().beat, 4);
    // Right, down and left leave the player at (0, 1).
    ASSERT_EQ(player().x, 0);
    ASSERT_EQ(player().y, 1);
    ASSERT_EQ(track().turns.size(), 4u);
    EXPECT_EQ(turn(0).inputBits, 2);
    EXPECT_EQ(turn(1).inputBits, 0);
    EXPECT_EQ(turn(2).inputBits, 8);
    EXPECT_LT(turn(3).earlyScore, -1.0);
    EXPECT_EQ(turn(3).inputBits, 1);

    // Clears the on-screen messages so that the counts below cover playback only.
    test_support::Renew(OnScreenDbg::GetInstance());
    RestartSong();
    player().x = 5;
    player().y = 5;
    // Playback restores the recorded start cell (0, 0) over the (5, 5) set just before.
    recorder().startPlayback(kClick150);
    ASSERT_EQ(recorder().mode, ReplayMode::PlayingBack);
    EXPECT_EQ(player().x, 0);
    EXPECT_EQ(player().y, 0);

    // No key is pressed: the recording plays the turns.
    PlayTo(kBeat / 2);
    EXPECT_EQ(clock().beat, 1);
    EXPECT_EQ(player().x, 1);
    EXPECT_EQ(clock().judgementAt(0), 1) << "graded by its distance now";

    // The recorded miss is played at once and resolves through the beat
    // clock's own missed-beat handling.
    PlayTo(kBeat + kLenient);
    EXPECT_EQ(clock().beat, 1);
    EXPECT_EQ(turn(1).played, 1);
    // The missed turn is already marked played, but only the next frame's missed-beat handling
    // moves the beat on and grades it.
    Frame(1);
    EXPECT_EQ(clock().beat, 2);
    EXPECT_EQ(clock().judgementAt(1), kGradeMissed);
    EXPECT_EQ(CountMessages("ビートミス: タイミングのがした"), 1);

    // Turn 3's early press replays first, giving one early message, and its input then resolves
    // beat 4 before the late edge; the miss count stays at one.
    PlayTo(4 * kBeat - kLenient - 10);
    EXPECT_EQ(CountMessages("ビートミス: タイミングはやい"), 1);
    EXPECT_EQ(clock().judgementAt(3), kGradeAfterEarly);
    EXPECT_EQ(clock().beat, 4);
    EXPECT_EQ(player().x, 0);
    EXPECT_EQ(player().y, 1);
    EXPECT_EQ(CountMessages("ビートミス: タイミングのがした"), 1);
}

// A turn with an unplayed recorded event holds off the clock's miss until the event fires, even
// when it sits at the late edge.
TEST_F(ReplayRecorderTest, AnUnplayedTurnHoldsBackTheMissedBeat) {
    recorder().startRecording(kClick150);
    // Turn 0 has an input recorded at the very late edge (score 1), which the
    // current window maps onto its late edge.
    recorder().RegisterInput(0, 10, 0, 10, 2, &player());
    recorder().startPlayback(kClick150);
    EXPECT_TRUE(recorder().awaitsTurn(0));
    PlayTo(kLenient + 200);
    EXPECT_EQ(clock().beat, 1) << "resolved by the replayed input, not missed";
    EXPECT_EQ(CountMessages("ビートミス: タイミングのがした"), 0);
    EXPECT_EQ(player().x, 1);
    EXPECT_FALSE(recorder().awaitsTurn(0));
    // Past the recording the beat clock's missed beats take over.
    EXPECT_FALSE(recorder().awaitsTurn(1));
    // Turn 1 has no recording, so one sample past its late edge the clock misses it and reaches
    // beat 2.
    PlayTo(kBeat + kLenient + 1);
    EXPECT_EQ(clock().beat, 2);
}

// Early presses within ±0.09 of the centre are not replayed, while -0.15 and 0.5 are. In every
// case the input at 0.9 still moves the player and resolves the beat.
TEST_F(ReplayRecorderTest, AnEarlyScoreNearTheCentreIsNotReplayed) {
    struct Case {
        double earlyScore;
        int earlyMessages;
    };
    const Case cases[] = {{0.05, 0}, {-0.09, 0}, {0.09, 0}, {-0.15, 1}, {0.5, 1}};
    for (const Case& c : cases) {
        // SetUp and TearDown are called by hand around each case, so every case starts from a
        // renewed recorder and fixture.
        SetUp();
        // Turn 0 is a recorded miss; turn 1 (window 3528..31752 here) has the
        // early press and an input at 0.9.
        recorder().startRecording(kClick150);
        Register(1, c.earlyScore, kReplayEarlyPress, &player());
        Register(1, 0.9, 2, &player());
        recorder().startPlayback(kClick150);
        PlayTo(kBeat + kLenient - 1000);
        EXPECT_EQ(CountMessages("ビートミス: タイミングはやい"), c.earlyMessages) << c.earlyScore;
        EXPECT_EQ(clock().beat, 2) << c.earlyScore;
        EXPECT_EQ(player().x, 1) << c.earlyScore;
        TearDown();
    }
}

// With neither toggle on, a section start leaves mode, key and the empty track list exactly as
// they were.
TEST_F(ReplayRecorderTest, ASectionStartWithBothTogglesOffKeepsTheMode) {
    recorder().mode = ReplayMode::PlayingBack;
    recorder().currentKey = kKey;
    game().requestSectionStart(0, 0, kClick150, 0, -1, 0, 0, 0, 0, 0, 0, 0);
    start_new_song();
    ASSERT_EQ(game().sectionStartPending, 0);
    EXPECT_EQ(recorder().mode, ReplayMode::PlayingBack);
    EXPECT_EQ(recorder().currentKey, kKey);
    EXPECT_TRUE(recorder().tracks.empty());
}

// recordmode alone records. replaymode alone ends Off with the key set, as a playback without a
// track does. With both on, the section ends in playback with a track that holds the start
// snapshot.
TEST_F(ReplayRecorderTest, SectionStartsRecordAndPlayBackWhileTheirTogglesAreOn) {
    struct Case {
        std::vector<const char*> toggles;
        ReplayMode mode;
    };
    const Case cases[] = {{{"recordmode"}, ReplayMode::Recording},
                          {{"replaymode"}, ReplayMode::Off},
                          {{"recordmode", "replaymode"}, ReplayMode::PlayingBack}};
    for (const Case& c : cases) {
        SetUp();
        for (const char* t : c.toggles) TurnOnCheatToggle(t);
        player().x = 2;
        game().rng.Seed(5);
        const uint32_t rngW = game().rng.w;
        game().requestSectionStart(0, 0, kClick150, 0, -1, 0, 0, 0, 0, 0, 0, 0);
        start_new_song();
        EXPECT_EQ(recorder().mode, c.mode) << c.toggles.size();
        EXPECT_EQ(recorder().currentKey, kClick150);
        if (c.mode != ReplayMode::Off) {
            EXPECT_EQ(track().key, kClick150);
            EXPECT_EQ(track().player.x, 2);
            EXPECT_EQ(track().rngW, rngW);
        }
        TearDown();
    }
}

TEST_F(ReplayRecorderTest, CheatAccuracyHalvesTheReplayedScore) {
    struct Case {
        bool cheat;
        int64_t firesAt;  // in turn 1's window 3528..31752
    };
    // Turn 1's midpoint is 17640 and its half-width 14112, so a score of 0.8 lands at 28929.6 and
    // the halved 0.4 at 23284.8; the cases use those values rounded down.
    const Case cases[] = {{false, 3528 + 25401}, {true, 3528 + 19756}};
    for (const Case& c : cases) {
        SetUp();
        if (c.cheat) TurnOnCheatToggle("replay-cheataccuracy");
        recorder().startRecording(kClick150);
        Register(1, 0.8, 2, &player());
        recorder().startPlayback(kClick150);
        PlayTo(c.firesAt - 1);
        EXPECT_EQ(clock().beat, 1) << c.cheat;
        Frame(1);
        EXPECT_EQ(clock().beat, 2) << c.cheat;
        EXPECT_EQ(player().x, 1) << c.cheat;
        TearDown();
    }
}

// Without replay-debuginfo nothing is drawn. Once it is on, the call with a null field is expected
// to return without drawing anywhere.
TEST_F(ReplayRecorderTest, OverlayNeedsItsToggle) {
    DrawField field(32);
    recorder().startRecording(kKey);
    Register(0, 0.5, 2, &player());
    recorder().drawDebugInfo(&field);
    for (const DrawJobList& list : field.priorities) {
        EXPECT_TRUE(list.spriteJobs.empty());
        EXPECT_TRUE(list.fastJobs.empty());
    }
    TurnOnCheatToggle("replay-debuginfo");
    recorder().drawDebugInfo(nullptr);
}

// The overlay's glyph rows, by y, with the look of each.
struct OverlayRow {
    std::string text;
    double x;
    int colour;
    int alpha;
};
// Skips jobs of other families and appends each glyph's id as one character in job order,
// rebuilding each row's text. A row's x, colour and alpha come from its last glyph, and every
// glyph's spacing, scale and blend are checked on the way.
std::map<double, OverlayRow> OverlayRows(const DrawField& field) {
    std::map<double, OverlayRow> rows;
    for (const DrawJob& j : field.priorities[18].spriteJobs) {
        if (j.family != 0xba81375a6ac99798ull) continue;
        EXPECT_EQ(j.glyphSpacing, -2);
        EXPECT_EQ(j.scaleX, 2);
        EXPECT_EQ(j.scaleY, 2);
        EXPECT_EQ(j.blendMode, 17);
        OverlayRow& row = rows[j.y];
        row.text += static_cast<char>(j.id);
        row.x = j.x;
        row.colour = j.color;
        row.alpha = j.blendParam;
    }
    return rows;
}

TEST_F(ReplayRecorderTest, OverlayListsTheTurnsAndTheGenerator) {
    TurnOnCheatToggle("replay-debuginfo");
    game().rng.x = 0x1234abcd;
    game().rng.y = 1;
    game().rng.z = 2;
    game().rng.w = 3;
    recorder().startRecording(kKey);
    Entity& p = player();
    Place(0, 0, 1, 0);
    Register(0, -1.25, kReplayEarlyPress, &p);
    Register(0, 0.5, 2, &p);
    Place(1, 0, 1, -1);
    Register(1, -0.75, 4, &p);
    Register(2, 1.5, 0, &p);  // a missed beat: its score counts as an input
    Register(4, 0.25, 1, &p);  // turn 3 skipped: no input
    // Changing w after recording shows the initial line keeps the start snapshot while the current
    // line reads the live generator.
    game().rng.w = 0xffffffff;

    DrawField field(32);
    recorder().drawDebugInfo(&field);
    std::map<double, OverlayRow> rows = OverlayRows(field);
    // Turn rows start at y 100 and are 18 apart. Turn 0, which has an early press, appends its
    // early score and has a colour of its own; skipped turn 3 shows 0 bits, score 0 and its
    // carried cell in another colour.
    const struct {
        double y;
        const char* text;
        double x;
        int colour;
    } want[] = {
        {64, "RNG initial state: 1234abcd 00000001 00000002 00000003", 600, 0x00ffff},
        {84, "RNG current state: 1234abcd 00000001 00000002 ffffffff", 600, 0x00ffff},
        {100, "TURN   0 :: I:02, S: 0.50 :: [ 0, 0] > [ 1, 0] // BS:-1.25", 800, 0xffcc90},
        {118, "TURN   1 :: I:04, S:-0.75 :: [ 1, 0] > [ 1,-1]", 800, 0xffff90},
        {136, "TURN   2 :: I:00, S: 1.50 :: [ 1, 0] > [ 1,-1]", 800, 0xffff90},
        {154, "TURN   3 :: I:00, S: 0.00 :: [ 1,-1] > [ 1,-1]", 800, 0xcc0000},
        {172, "TURN   4 :: I:01, S: 0.25 :: [ 1, 0] > [ 1,-1]", 800, 0xffff90},
    };
    ASSERT_EQ(rows.size(), std::size(want));
    for (const auto& w : want) {
        const OverlayRow& row = rows.at(w.y);
        EXPECT_EQ(row.text, w.text);
        EXPECT_EQ(row.x, w.x) << w.text;
        EXPECT_EQ(row.colour, w.colour) << w.text;
        EXPECT_EQ(row.alpha, 255) << w.text;
    }
    EXPECT_TRUE(field.priorities[18].fastJobs.empty());

    // Recording a long section lists only its last 30 turns.
    Register(40, 0.1, 1, &p);
    DrawField longField(32);
    recorder().drawDebugInfo(&longField);
    rows = OverlayRows(longField);
    EXPECT_EQ(rows.size(), 32u);
    EXPECT_EQ(rows.at(100).text.substr(0, 9), "TURN  11 ");
}

// drawFieldPass adds the overlay each frame, but only while the toggle is on.
TEST_F(ReplayRecorderTest, TheFieldDrawingAddsTheOverlayEachFrame) {
    recorder().startRecording(kKey);
    DrawField off(32);
    drawFieldPass(game(), &off);
    EXPECT_TRUE(OverlayRows(off).empty());

    TurnOnCheatToggle("replay-debuginfo");
    DrawField on(32);
    drawFieldPass(game(), &on);
    const std::map<double, OverlayRow> rows = OverlayRows(on);
    ASSERT_TRUE(rows.count(64));
    EXPECT_EQ(rows.at(64).text.rfind("RNG initial state: ", 0), 0u);
}

// During playback a played row fades as its played count grows, and drawDebugInfo adds one to that
// count each time it draws. Two boxes mark the next turn's from and to cells at the field origin
// plus cell × cellSize, so (1, 0) gives (350, 200) and (1, 1) gives (350, 250).
TEST_F(ReplayRecorderTest, PlaybackOverlayFadesPlayedTurnsAndMarksTheNextOne) {
    TurnOnCheatToggle("replay-debuginfo");
    recorder().startRecording(kKey);
    Entity& p = player();
    Place(0, 0, 1, 0);
    Register(0, 0.5, 2, &p);
    Place(1, 0, 1, 1);
    Register(1, 0.5, 8, &p);
    recorder().startPlayback(kKey);
    game().fieldOriginX = 300;
    game().fieldOriginY = 200;
    game().cellSize = 50;
    turn(0).played = 1;

    DrawField field(32);
    recorder().drawDebugInfo(&field);
    std::map<double, OverlayRow> rows = OverlayRows(field);
    EXPECT_EQ(rows.at(100).alpha, 255 - 10) << "played 1 of 25 frames";
    EXPECT_EQ(rows.at(118).alpha, 255);
    EXPECT_EQ(turn(0).played, 2);
    // The next turn is turn 1: from (1, 0) to (1, 1).
    std::vector<DrawJob> boxes;
    for (const DrawJob& j : field.priorities[18].spriteJobs) {
        if (j.family == GraphCtrl::family_PlainBox) boxes.push_back(j);
    }
    // The larger yellow box marks the from cell and the smaller orange one marks the to cell.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].x, 350);
    EXPECT_EQ(boxes[0].y, 200);
    EXPECT_EQ(boxes[0].scaleX, 5);
    EXPECT_EQ(boxes[0].angle, 45);
    EXPECT_EQ(boxes[0].color, 0xffff00);
    EXPECT_EQ(boxes[1].x, 350);
    EXPECT_EQ(boxes[1].y, 250);
    EXPECT_EQ(boxes[1].scaleX, 3.5);
    EXPECT_EQ(boxes[1].color, 0xff6600);
    for (const DrawJob& b : boxes) {
        EXPECT_EQ(b.blendMode, 17);
        EXPECT_EQ(b.blendParam, 200);
    }

    // A row played out for more than 25 frames is left out; with every turn
    // played the markers stand at (0, 0).
    turn(0).played = 26;
    turn(1).played = 1;
    DrawField later(32);
    recorder().drawDebugInfo(&later);
    rows = OverlayRows(later);
    // Turn 0, past 25 frames, drops out, so turn 1 moves up to y 100 and no row stands at y 118.
    EXPECT_EQ(rows.at(100).text.substr(0, 9), "TURN   1 ");
    EXPECT_EQ(rows.count(118), 0u);
    for (const DrawJob& j : later.priorities[18].spriteJobs) {
        if (j.family != GraphCtrl::family_PlainBox) continue;
        EXPECT_EQ(j.x, 0);
        EXPECT_EQ(j.y, 0);
    }
}

}  // namespace
