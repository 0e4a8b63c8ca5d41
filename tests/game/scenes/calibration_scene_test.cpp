// The calibration scene with its two generated tracks (120 bpm: 22050
// samples a beat, a window of 13230) on layer 5 of the kit's manual sound
// device, and keys pressed through the window system's events and the real
// input update.
#include "game/scenes/calibration_scene.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/compiled_text.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/cheat_menu.h"
#include "engine/shell/settings.h"
#include "kit/virtual_input.h"
#include "tests/support/cheat_toggle.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"
#include "tests/support/song_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The draw priority the scene is given on each frame; jobs() reads back only this priority's
// sprite list.
constexpr int kPriority = 12;
constexpr int64_t kBeat = 22050;
// 0.6 of a beat, the acceptance edge: a press exactly kWindow samples before or after a beat is
// judged, and one 2 samples further out is ignored.
constexpr int64_t kWindow = 13230;
// Family value of the per-character glyph jobs; Texts() collects jobs with this family and no
// other.
constexpr uint64_t kGlyphFamily = 0xba81375a6ac99798ull;

// One anti-aliased line as read back from Primitive's aaTable, with the blendParam of the job that
// queued it.
struct Line {
    double x1, y1, x2, y2;
    int colour;
    int blend;
};

// Fixture driving the scene frame by frame against its shared globals; the looping tests call
// SetUp and TearDown themselves for each case, so both must run cleanly more than once.
class CalibrationSceneTest : public SongFixture {
protected:
    // Loads both tracks, prepares the circle images the dots are drawn from, binds Primitive to
    // field_ and makes one call with no field, which must return 0 before any test.
    void SetUp() override {
        SongFixture::SetUp();
        test_support::EnsureKitWindow();
        const std::string folder = std::string(CM_ASSET_DIR) + "/sound/music-calibrate/";
        LoadSong(folder + "0xbf1feb8a740a4cef", "0xbf1feb8a740a4cef");
        LoadSong(folder + "0x0a3618de05b91f23", "0x0a3618de05b91f23");
        Primitive& p = Primitive::GetInstance();
        p.PrepareCircleImages();
        // Primitive queues its jobs into this field; TearDown unbinds it so no later queue writes
        // into a fixture that is gone.
        p.boundField = &field_;
        ClearField();
        EXPECT_EQ(calibrationScene(nullptr, 0), 0);
    }
    void TearDown() override {
        // Renewing the cheat menu turns off any toggle a test switched on, and clearing the system
        // texts drops those one test loads.
        test_support::Renew(CheatMenu::GetInstance());
        SystemTextHolder::GetInstance().ClearResources();
        Primitive::GetInstance().boundField = nullptr;
        Primitive::GetInstance().ResetCounts();
        SongFixture::TearDown();
    }

    static CalibrationField& field() { return calibrationField(); }
    static CalibrationProgress& progress() { return calibrationProgress(); }
    // Layer 5 carries the calibration music; a key of 0 means nothing is playing there.
    static const BGMLayer& layer5() { return SoundControl::GetInstance().bgmLayers[5]; }

    // One frame: the song moves on, inputs and sound update, then the scene
    // queues on a field emptied beforehand.
    void ClearField() {
        // Both job lists of every priority are emptied, so jobs(), Lines(), Dots() and Texts()
        // only see what the next scene or Draw call queues.
        for (DrawJobList& list : field_.priorities) {
            list.spriteJobs.clear();
            list.fastJobs.clear();
        }
        Primitive::GetInstance().ResetCounts();
    }
    // The default of 735 samples is 1/30 of a 22050-sample beat. The scene's return is what the
    // tests check: 0 while it keeps running, 1 once a pause cancel, a held pause or a confirm ends
    // it.
    int Frame(int64_t samples = 735) {
        ClearField();
        Pump(samples);
        return calibrationScene(&field_, kPriority);
    }
    // The key-down event is pushed before the frame and the key-up after it, so the press is seen
    // by this frame only. One sample by default puts the press one sample past the current
    // position.
    int Tap(int key, int64_t samples = 1) {
        kit::PushKeyEvent(key, true);
        const int result = Frame(samples);
        kit::PushKeyEvent(key, false);
        return result;
    }
    // Frames until the song on layer 5 reaches `position`, the last one
    // landing on it exactly.
    void PlayTo(int64_t position) {
        // Steps in frames of 1000 samples while more than 1000 remain, then one frame of the exact
        // remainder. A position already reached plays no frame. The ASSERTs stop this helper, not
        // the test calling it.
        while (field().playbackPosition + 1000 < position) {
            ASSERT_EQ(Frame(1000), 0);
        }
        if (position > field().playbackPosition) {
            ASSERT_EQ(Frame(position - field().playbackPosition), 0);
        }
    }
    // A press landing `offset` samples from beat b of the phase's clock.
    void PressAt(int32_t b, int64_t offset) {
        // Plays to one sample short, and Tap's one-sample frame lands the press on the target:
        // with the clock's first beat at 3, beat 0 with offset 100 plays to 66249 and presses at
        // 66250.
        PlayTo(field().clock.beatPosition(b) + offset - 1);
        ASSERT_EQ(Tap(kLeft), 0);
    }
    // Frames until the state changes; false after `limit` frames.
    bool RunUntilState(int state, int limit = 400) {
        // Frames of 735 samples; any nonzero return means the scene ended, which also counts as
        // failure.
        for (int i = 0; i < limit && progress().state != state; ++i) {
            if (Frame() != 0) return false;
        }
        return progress().state == state;
    }

    const std::vector<DrawJob>& jobs() { return field_.priorities[kPriority].spriteJobs; }
    // The cover, the first job of every frame.
    int CoverAlpha() {
        // Checks the cover's fixed shape (centred at 640, 360 with scales 640 and 360, colour 0,
        // blend mode 17) and returns its blendParam, the value the whole-run test follows as the
        // fade.
        const DrawJob& c = jobs().at(0);
        EXPECT_EQ(c.family, GraphCtrl::family_PlainBox);
        EXPECT_EQ(c.x, 640);
        EXPECT_EQ(c.y, 360);
        EXPECT_EQ(c.scaleX, 640);
        EXPECT_EQ(c.scaleY, 360);
        EXPECT_EQ(c.color, 0);
        EXPECT_EQ(c.blendMode, 17);
        return c.blendParam;
    }
    // calibrationDraw as the scene calls it, with its priority pushed.
    void Draw(bool measuring) {
        // Pushing kPriority makes the primitives Draw queues land in the list jobs() reads; the
        // pop restores the previous priority.
        Primitive::GetInstance().PushPriority(kPriority);
        calibrationDraw(field(), &field_, kPriority, measuring);
        Primitive::GetInstance().PopPriority();
    }
    // The anti-aliased lines queued this frame, with their blend.
    std::vector<Line> Lines() {
        std::vector<Line> out;
        for (const DrawJob& j : jobs()) {
            // Only Primitive-family jobs with ids from kAAIdBase on are anti-aliased lines; the id
            // minus that base indexes aaTable. Queue order is kept.
            if (j.family != GraphCtrl::family_Primitive || j.id < Primitive::kAAIdBase) continue;
            const PrimitiveEntryAA& e = Primitive::GetInstance().aaTable[j.id - Primitive::kAAIdBase];
            out.push_back(Line{e.x1, e.y1, e.x2, e.y2, e.color, j.blendParam});
        }
        return out;
    }
    // The dots: circle images queued as sprites.
    std::vector<DrawJob> Dots() {
        std::vector<DrawJob> out;
        for (const DrawJob& j : jobs()) {
            if (j.family == GraphCtrl::family_GraphHandle) out.push_back(j);
        }
        return out;
    }
    // Glyph texts by their y.
    std::map<double, std::string> Texts() {
        std::map<double, std::string> out;
        for (const DrawJob& j : jobs()) {
            // Each glyph job's id is one character; appending in queue order under its y turns
            // every text row into one string, and the map orders the rows by y.
            if (j.family == kGlyphFamily) out[j.y] += static_cast<char>(j.id);
        }
        return out;
    }

    // A measuring phase: presses landing at `offsets` from beats 0, 1, ...
    void Measure(const std::vector<int64_t>& offsets) {
        // Offset b is for beat b, so the first offset belongs to beat 0 of the current phase's
        // clock.
        for (size_t b = 0; b < offsets.size(); ++b) PressAt(static_cast<int32_t>(b), offsets[b]);
    }

    TempDir dir_{true};
    // 32 priority lists, enough for kPriority 12.
    DrawField field_{32};
};

TEST(MedianOffsetTest, MiddleOfTheSortedCopy) {
    struct Case {
        std::vector<double> list;
        double median;
    };
    // Empty gives 0; an even count gives the mean of the two middle values: {4, 1, 3, 2} sorts to
    // 1 2 3 4, giving 2.5, and {-7, 9} gives 1.
    const Case cases[] = {{{}, 0.0}, {{5}, 5.0}, {{3, 1, 2}, 2.0}, {{4, 1, 3, 2}, 2.5}, {{-7, 9}, 1.0}};
    for (const Case& c : cases) {
        const std::vector<double> before = c.list;
        EXPECT_DOUBLE_EQ(medianOffset(c.list), c.median) << c.list.size();
        // medianOffset sorts a copy: the caller's list keeps its order.
        EXPECT_EQ(c.list, before);
    }
}

TEST_F(CalibrationSceneTest, ResetClearsTheSceneAndTheOffsets) {
    Applied().audioOffsetMs = 40;
    Applied().videoOffsetMs = -20;
    progress().state = 3;
    calibrationVideoSamples().push_back(1.0);
    field().cellSize = 3;
    // Priority -1 is the reset call: it returns 0 and restores every value checked below.
    EXPECT_EQ(calibrationScene(&field_, -1), 0);
    EXPECT_EQ(Applied().audioOffsetMs, 0);
    EXPECT_EQ(Applied().videoOffsetMs, 0);
    EXPECT_EQ(progress().state, 0);
    EXPECT_EQ(progress().frameCounter, 0);
    // Counts start at -4, so the four warm-up beats bring them to 0 and only later beats count as
    // samples.
    EXPECT_EQ(progress().videoCount, -4);
    EXPECT_EQ(progress().audioCount, -4);
    EXPECT_TRUE(calibrationVideoSamples().empty());
    EXPECT_EQ(field().cellSize, 64);
    EXPECT_EQ(field().originX, 640.0);
    EXPECT_EQ(field().boundsLeft, 2);
    // First beat 3 puts beat 0 of the clock at 3 x 22050 = 66150 samples.
    EXPECT_EQ(field().clock.firstBeat, 3);
    EXPECT_EQ(field().clock.beatPosition(0), 3 * kBeat);
    EXPECT_TRUE(jobs().empty()) << "a reset draws nothing";
    EXPECT_EQ(layer5().key, 0u) << "and starts no music";
}

TEST_F(CalibrationSceneTest, WholeRunStoresTheCombinedOffsets) {
    struct Case {
        const char* what;
        std::vector<int64_t> video;  // the first four are the warm-up
        std::vector<int64_t> audio;
        int64_t videoMs, audioMs;
    };
    // 441 samples is 10 ms and 882 is 20 ms; with every press equally late, median and mean agree
    // and the stored offsets are exactly 10 and 20 ms.
    std::vector<int64_t> twenty441(20, 441), thirty882(31, 882);
    // Median 0 and a mean of +-10 ms: 0.25 x 10 = 2.5, which rounds away
    // from zero.
    std::vector<int64_t> halfUp(20, 0), halfDown(29, 0);
    // Index 10 is past the warm-up: 7056 spread over 16 recorded samples is a mean of 441, 10 ms,
    // with a median of 0.
    halfUp[10] = 441 * 16;
    // Index 20 is past the warm-up: -11025 over 25 recorded samples is a mean of -441, -10 ms.
    halfDown[20] = -441 * 25;
    const Case cases[] = {
        {"steady presses", twenty441, thirty882, 10, 20},
        {"halves", halfUp, halfDown, 3, -3},
    };
    for (const Case& c : cases) {
        SetUp();
        // The intro: the cover fades in over 20 frames, 230 x f / 20 (115 at frame 10), then holds
        // at 230; the music and state 1 come only on frame 61.
        for (int f = 1; f <= 61; ++f) {
            ASSERT_EQ(Frame(), 0);
            EXPECT_EQ(CoverAlpha(), static_cast<int>(230 * std::min(1.0, f / 20.0))) << f;
            if (f < 61) {
                EXPECT_EQ(layer5().key, 0u) << f;
            }
        }
        EXPECT_EQ(progress().state, 1);
        EXPECT_EQ(layer5().key, kCalibrationTrack);
        EXPECT_EQ(layer5().volume, 0.0) << "the video phase is silent";

        Measure(c.video);
        EXPECT_EQ(progress().videoCount, static_cast<int>(c.video.size()) - 4) << c.what;
        // Sixteen samples are in, but the phase lasts until beat 24.
        while (field().clock.beat < 24) {
            EXPECT_EQ(progress().state, 1) << c.what;
            ASSERT_EQ(Frame(1000), 0);
        }
        EXPECT_EQ(progress().state, 2) << c.what;
        EXPECT_EQ(calibrationVideoSamples().size(), 16u) << c.what;

        // The interlude keeps the track on layer 5 until frame 59, stops it on frame 60 and starts
        // it again on frame 61, now heard and on a clock whose first beat is 1.
        for (int f = 1; f <= 61; ++f) {
            ASSERT_EQ(Frame(), 0);
            EXPECT_EQ(CoverAlpha(), 230);
            EXPECT_EQ(layer5().key, f < 60 ? kCalibrationTrack : f == 60 ? 0u : kCalibrationTrack) << f;
        }
        EXPECT_EQ(progress().state, 3);
        EXPECT_EQ(layer5().volume, 1.0) << "the audio phase is heard";
        EXPECT_EQ(field().clock.beatPosition(0), kBeat) << "first beat 1";

        Measure(c.audio);
        // The audio phase runs on past its 31 presses until the scene moves to state 4 by itself.
        ASSERT_TRUE(RunUntilState(4)) << c.what;
        EXPECT_EQ(progress().audioCount, static_cast<int>(c.audio.size()) - 4) << c.what;
        EXPECT_GE(progress().lastSeenBeat, 31);

        // The first frame of state 4 starts a 30-frame fade of layer 5 to silence.
        ASSERT_EQ(Frame(), 0);  // f = 1
        EXPECT_TRUE(layer5().fading);
        EXPECT_EQ(layer5().fadeTo, 0.0);
        EXPECT_EQ(layer5().fadeDuration, 30.0);
        for (int f = 2; f <= 30; ++f) ASSERT_EQ(Frame(), 0);
        // Offsets stay 0 through the fade; both are applied together on the 31st frame.
        EXPECT_EQ(Applied().audioOffsetMs, 0) << "measured without offsets";
        ASSERT_EQ(Frame(), 0);  // f = 31
        EXPECT_EQ(progress().state, 5);
        EXPECT_EQ(layer5().key, 0u);
        EXPECT_EQ(Applied().videoOffsetMs, c.videoMs) << c.what;
        EXPECT_EQ(Applied().audioOffsetMs, c.audioMs) << c.what;

        // State 5 is 60 silent frames; frame 61 starts the test track, with a clock whose first
        // beat is 2, and enters state 6.
        for (int f = 1; f <= 61; ++f) {
            ASSERT_EQ(Frame(), 0);
            EXPECT_EQ(layer5().key, f < 61 ? 0u : kCalibrationTestTrack) << f;
        }
        EXPECT_EQ(progress().state, 6);
        EXPECT_EQ(layer5().volume, 1.0);
        EXPECT_EQ(field().clock.firstBeat, 2);
        // The fixture's own TearDown still runs after the last case, so each case ends with a full
        // teardown of its own.
        TearDown();
    }
}

// Starts the video phase directly: state 1 with the track on layer 5 at volume 0.
TEST_F(CalibrationSceneTest, OnlyAcceptedBeatsAfterTheWarmUpAreRecorded) {
    progress().state = 1;
    SoundControl::GetInstance().PlayBGM(kCalibrationTrack, 5, 0.0, 0.0);
    // Four presses 100 samples late are all accepted, yet the warm-up only brings the count from
    // -4 to 0 and records no sample.
    Measure({100, 100, 100, 100});
    EXPECT_EQ(progress().videoCount, 0);
    EXPECT_TRUE(calibrationVideoSamples().empty());

    // Beat 4 passes its late edge: missed, neither recorded nor counted.
    PlayTo(field().clock.beatPosition(4) + kWindow + 1);
    EXPECT_EQ(field().clock.beat, 5);
    EXPECT_EQ(field().clock.judgementAt(4), kGradeMissed);
    // An extra frame gives the scene a step after the miss, which still records nothing.
    Frame(1);
    EXPECT_EQ(progress().videoCount, 0);
    EXPECT_TRUE(calibrationVideoSamples().empty());

    // An on-time press on beat 5 records an offset of 0.
    PressAt(5, 0);
    // More than 0.6 beat early: ignored, the beat stays open.
    PressAt(6, -kWindow - 2);
    EXPECT_EQ(field().clock.beat, 6);
    EXPECT_EQ(field().clock.judgementAt(6), kGradeNone);
    // Exactly kWindow early is accepted, closes beat 6 and starts a turn of one frame.
    PressAt(6, -kWindow);
    EXPECT_EQ(field().clock.beat, 7);
    EXPECT_EQ(field().turnFrames, 1);
    // 0.6 beat after is still in time, with its positive offset.
    PressAt(7, kWindow);
    EXPECT_EQ(field().clock.beat, 8);
    EXPECT_EQ(field().clock.judgementAt(7), kGradeLate);
    EXPECT_EQ(field().clock.inputOffsetAt(7), kWindow);
    Frame(1);
    // Three accepted presses, 0, -13230 and +13230 samples, sum to 0.
    EXPECT_EQ(calibrationVideoSamples(), (std::vector<double>{0.0, -13230.0, 13230.0}));
    EXPECT_EQ(progress().videoSum, 0);
    EXPECT_EQ(progress().videoCount, 3);
}

// Steps of 2000 samples past the song's end: the position keeps counting the samples played, with
// the loop counted once.
TEST_F(CalibrationSceneTest, TheSongPositionCountsLoopsAndMissesAtMost500BeatsAStep) {
    progress().state = 1;
    SoundControl::GetInstance().PlayBGM(kCalibrationTrack, 5, 0.0, 0.0);
    const SoundInfo& song = SoundControl::GetInstance().GetEntry(kCalibrationTrack);
    const int64_t loop = song.length - song.loopPoint;
    ASSERT_GT(loop, 0);
    int64_t played = 0;
    while (played < song.length + 5000) {
        ASSERT_EQ(Frame(2000), 0);
        played += 2000;
        ASSERT_EQ(field().playbackPosition, played);
    }
    EXPECT_EQ(field().loopCount, 1);

    // The debug cheats add loops on every step while they are on.
    TurnOnCheatToggle("add-100loops");
    TurnOnCheatToggle("add-10000loops");
    ASSERT_EQ(Frame(10), 0);
    EXPECT_EQ(field().loopCount, 10101);
    // Renewing the menu turns the toggles off again; the loop count and the clock, restarted on
    // first beat 3, are set back before the jump.
    test_support::Renew(CheatMenu::GetInstance());
    field().loopCount = 1;
    field().clock.start(kCalibrationTrack, 3);
    for (int i = 0; i < 5; ++i) Frame(10);

    // Some 600 beats further on at once.
    const int32_t before = field().clock.beat;
    // Enough whole loops to move the song over 600 beats forward in one step; integer division
    // rounds down, the +1 makes sure.
    field().loopCount += 600 * kBeat / loop + 1;
    ASSERT_EQ(Frame(10), 0);
    // The clock moves at most 500 beats in one step; the rest follows on later frames.
    EXPECT_EQ(field().clock.beat, before + 500);
    const int32_t after = field().clock.beat;
    ASSERT_EQ(Frame(10), 0);
    EXPECT_GT(field().clock.beat, after);
}

// Each prepare leaves the scene without a usable song: nothing on layer 5, a tempo of 0 or a
// sampling rate of 0.
TEST_F(CalibrationSceneTest, WithoutAUsableSongNothingIsMeasured) {
    struct Case {
        const char* what;
        void (*prepare)();
    };
    // The lambdas capture nothing, so they convert to the plain function pointers of Case.
    const Case cases[] = {
        {"no track", [] {}},
        {"no tempo",
         [] {
             SoundControl::GetInstance().GetEntry(kCalibrationTrack).bpm = 0.0;
             SoundControl::GetInstance().PlayBGM(kCalibrationTrack, 5, 0.0, 0.0);
         }},
        {"no rate",
         [] {
             SoundControl::GetInstance().GetEntry(kCalibrationTrack).samplingRate = 0;
             SoundControl::GetInstance().PlayBGM(kCalibrationTrack, 5, 0.0, 0.0);
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.prepare();
        progress().state = 1;
        for (int i = 0; i < 30; ++i) {
            ASSERT_EQ(Tap(kLeft, 10000), 0);
            ASSERT_EQ(Frame(10000), 0);
        }
        // A position of -1 means no song position was read: beat 0 never opens, so every press
        // counts as too early.
        EXPECT_EQ(field().playbackPosition, -1) << c.what;
        EXPECT_EQ(field().clock.beat, 0) << c.what << ": every press is too early";
        EXPECT_EQ(progress().videoCount, -4) << c.what;
        EXPECT_EQ(progress().state, 1) << c.what;
        // Escape still ends the scene with 1 though nothing was measured.
        EXPECT_EQ(Tap(kEscape), 1) << c.what << ": pause still cancels";
        TearDown();
    }
}

// States 0 to 4 are the intro and measuring states; state 5 is the test intro.
TEST_F(CalibrationSceneTest, PauseCancelsTheMeasuringStatesButNotTheTestIntro) {
    for (int state = 0; state <= 5; ++state) {
        SetUp();
        SetSetting("audio-offset", 25);
        SetSetting("video-offset", -30);
        progress().state = state;
        ASSERT_EQ(Frame(), 0);
        Applied().audioOffsetMs = 7;
        Applied().videoOffsetMs = 8;
        const int result = Tap(kEscape);
        // In the test intro a pause tap changes nothing: the scene keeps running and the applied
        // offsets stay as set.
        if (state == 5) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(progress().state, 5);
            EXPECT_EQ(Applied().audioOffsetMs, 7);
        } else {
            EXPECT_EQ(result, 1) << state;
            EXPECT_EQ(Applied().audioOffsetMs, 25) << state;
            EXPECT_EQ(Applied().videoOffsetMs, -30) << state;
            EXPECT_EQ(layer5().key, 0u) << state;
        }
        TearDown();
    }
}

TEST_F(CalibrationSceneTest, TestPhaseTapOfPauseDoesNothingAndAHoldCancels) {
    SetSetting("audio-offset", 25);
    progress().state = 6;
    SoundControl::GetInstance().PlayBGM(kCalibrationTestTrack, 5, 1.0, 0.0);
    Applied().audioOffsetMs = 12;
    Applied().videoOffsetMs = -4;
    // A tap of pause in the test phase is ignored.
    EXPECT_EQ(Tap(kEscape), 0);
    EXPECT_EQ(Frame(), 0);
    // Only a key-down is pushed, so the key stays held for every following frame.
    kit::PushKeyEvent(kEscape, true);
    for (int held = 1; held <= 30; ++held) ASSERT_EQ(Frame(), 0) << held;
    // Thirty held frames still return 0; the thirty-first ends the scene.
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(Applied().audioOffsetMs, 25);
    EXPECT_EQ(Applied().videoOffsetMs, 0) << "no stored value reads as 0";
    EXPECT_FALSE(SettingsStore().HasInt(StrCode("video-offset"), 0)) << "the store is left alone";
    EXPECT_EQ(layer5().key, 0u);
    EXPECT_FALSE(std::filesystem::exists(kSettingsFileName));
    EXPECT_FALSE(std::filesystem::exists(kGameSaveFileName));
    EXPECT_TRUE(SoundControl::GetInstance().requestQueue.empty());
}

// The test phase: the applied offsets are shown, and confirming stores them.
TEST_F(CalibrationSceneTest, TestPhaseShowsTheOffsetsAndConfirmStoresThem) {
    progress().state = 6;
    SoundControl::GetInstance().PlayBGM(kCalibrationTestTrack, 5, 1.0, 0.0);
    SetSetting("bgm-volume", 40);
    Applied().audioOffsetMs = 12;
    Applied().videoOffsetMs = -640;
    ASSERT_EQ(Frame(), 0);
    const std::map<double, std::string> texts = Texts();
    // Exactly two text rows, at y 130 and 160, the number padded as written.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.at(130), "Audio Offset:  12 ms");
    EXPECT_EQ(texts.at(160), "Video Offset: -640 ms");
    for (const DrawJob& j : jobs()) {
        if (j.family != kGlyphFamily) continue;
        EXPECT_EQ(j.x, 527);
        EXPECT_EQ(j.scaleX, 3);
        EXPECT_EQ(j.scaleY, 3);
        EXPECT_EQ(j.glyphSpacing, -2);
        EXPECT_EQ(j.color, 0xffff90);
        EXPECT_EQ(j.blendMode, 17);
        EXPECT_EQ(j.blendParam, 255);
    }
    // In state 6 the scene keeps the last seen beat equal to the clock's beat.
    EXPECT_EQ(progress().lastSeenBeat, field().clock.beat);

    // Z confirms and ends the scene: the offsets go into the store, the settings are applied and
    // written to both files, layer 5 stops and one confirm sound is queued.
    EXPECT_EQ(Tap(kZ), 1);
    EXPECT_EQ(SettingsStore().GetInt(StrCode("audio-offset"), 0), 12);
    EXPECT_EQ(SettingsStore().GetInt(StrCode("video-offset"), 0), -640) << "stored unclamped";
    EXPECT_EQ(Applied().audioOffsetMs, 12);
    EXPECT_EQ(Applied().videoOffsetMs, -640);
    EXPECT_DOUBLE_EQ(SoundControl::GetInstance().masterVolumes[SoundControl::kBgmMasterVolume], 0.4)
        << "the settings were applied";
    EXPECT_TRUE(std::filesystem::exists(kSettingsFileName));
    EXPECT_TRUE(std::filesystem::exists(kGameSaveFileName));
    EXPECT_EQ(layer5().key, 0u);
    const std::vector<SoundRequest>& sounds = SoundControl::GetInstance().requestQueue;
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].key, kCalibrationConfirmSound);
    EXPECT_EQ(sounds[0].volume, 1.0);
    EXPECT_EQ(sounds[0].playRate, 1.0);
    EXPECT_EQ(sounds[0].perFrameLimit, -1);
    EXPECT_EQ(sounds[0].delay, 0);
}

TEST_F(CalibrationSceneTest, EachStateShowsItsSystemTexts) {
    // The five texts, in Japanese (the last fallback of every language).
    struct Text {
        StringCode code;
        const char* line;
    };
    const Text texts[] = {
        {0xe61ea6a40eebfed9ull, "0xe61ea6a40eebfed9, `Video $1_i$$2_i$$3_i$$4_i$`"},
        {0xfa3dfd76e1a069fbull, "0xfa3dfd76e1a069fb, `Audio $1_i$$2_i$$3_i$$4_i$`"},
        {0xe192cb7ce29c4a03ull, "0xe192cb7ce29c4a03, `$1_i$ Cancel`"},
        {0x652da272e1342c83ull, "0x652da272e1342c83, `Result`"},
        {0x83da48515497eee0ull, "0x83da48515497eee0, `$1_i$ Save $2_i$ Cancel`"},
    };
    // Texts loaded while the file language is japanese are held under that language; the language
    // is cleared again before the scene runs.
    SystemTextHolder& holder = SystemTextHolder::GetInstance();
    holder.fileLanguage = StrCode("japanese");
    for (const Text& t : texts) holder.data_interpreter("calibration", t.line);
    holder.fileLanguage = 0;
    FontControl& fonts = FontControl::GetInstance();
    // The font the scene's system texts are compiled with; createFont must return 0.
    ASSERT_EQ(fonts.createFont(StrCode("system-text-bitsmall"), (std::string(CM_ASSET_DIR) + "/font/LTG21.dft").c_str(),
                               1, -2, 0, 1),
              0);
    const std::vector<const char*> directions = {"ingame-left", "ingame-right", "ingame-up", "ingame-down"};

    struct Shown {
        StringCode code;
        double x, y;
        std::vector<const char*> icons;
    };
    const Shown video{0xe61ea6a40eebfed9ull, 640, 120, directions};
    const Shown audio{0xfa3dfd76e1a069fbull, 640, 120, directions};
    const Shown footer{0xe192cb7ce29c4a03ull, 640, 600, {"pause"}};
    const Shown heading{0x652da272e1342c83ull, 640, 100, {}};
    const Shown prompt{0x83da48515497eee0ull, 640, 600, {"ok", "pause"}};
    // The rows expected in each state, in queue order; states 0 and 5 show no system text.
    const std::vector<Shown> byState[7] = {{}, {video, footer}, {footer}, {audio, footer}, {footer}, {}, {heading, prompt}};

    for (int state = 0; state <= 6; ++state) {
        progress().state = state;
        progress().frameCounter = 5;  // clear of every timed action
        ASSERT_EQ(Frame(), 0);
        std::vector<const FontControl::CompiledRow*> rows;
        for (const DrawJob& j : jobs()) {
            // A compiled-row job's id is its font slot, which gives back the row's key, placement
            // and text.
            if (j.family == GraphCtrl::family_CompiledRow) rows.push_back(fonts.getFontSlot(static_cast<int>(j.id)));
        }
        ASSERT_EQ(rows.size(), byState[state].size()) << state;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Shown& want = byState[state][i];
            const FontControl::CompiledRow& row = *rows[i];
            // The row must come from the held text with this code, matched by serial id.
            auto* frame = static_cast<tt::textframe*>(holder.GetText(want.code));
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(row.key.serialId, frame->serialId()) << state << " " << i;
            EXPECT_EQ(row.key.fontCode, StrCode("system-text-bitsmall"));
            EXPECT_EQ(row.key.edgeFontCode, 0u);
            EXPECT_EQ(row.x, want.x);
            EXPECT_EQ(row.y, want.y);
            EXPECT_EQ(row.anchorX, 0.5);
            EXPECT_EQ(row.anchorY, 0.5);
            EXPECT_EQ(row.colour, 0xffffff);
            EXPECT_EQ(row.blendMode, 17);
            EXPECT_EQ(row.blendValue, 255);
            // One inline image per icon argument.
            EXPECT_EQ(std::count(row.text.begin(), row.text.end(), tt::kInlineMark),
                      static_cast<long>(want.icons.size()))
                << state << " " << i;
        }
    }
}

// State 3 with the track heard at volume 1.
TEST_F(CalibrationSceneTest, TheAudioPhaseQueuesNoShape) {
    progress().state = 3;
    SoundControl::GetInstance().PlayBGM(kCalibrationTrack, 5, 1.0, 0.0);
    calibrationField().gridProgress = 0.5;  // left from the interlude's start
    calibrationField().markerBrightness = 2.0;
    // 10 samples past beat 1's late edge, beat 1 is missed and the clock is on beat 2.
    PlayTo(field().clock.beatPosition(1) + kWindow + 10);  // a missed beat, which would show red
    ASSERT_EQ(field().clock.beat, 2);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Dots().empty());
    for (const DrawJob& j : jobs()) EXPECT_NE(j.family, GraphCtrl::family_Primitive);
}

// Draws the measuring board directly, with no scene frame, half a window before beat 0.
TEST_F(CalibrationSceneTest, BoardAndMarkersFollowTheSong) {
    CalibrationField& f = field();
    f.gridProgress = 0.5;
    f.markerBrightness = 2.0;
    // 0.3 s (13230 samples) before beat 0 of the video clock.
    f.playbackPosition = f.clock.beatPosition(0) - 13230;
    Draw(true);
    const std::vector<Line> lines = Lines();

    // Rows and columns at full length: 3 + 2 x 2 each.
    int rows = 0, columns = 0;
    // Full rows span x 0 to 1280; columns are the green lines from 232 to 488, 360 -/+ 128; every
    // green line has blend 48.
    for (const Line& l : lines) {
        if (l.y1 == l.y2 && l.x1 == 0 && l.x2 == 1280) ++rows;
        if (l.x1 == l.x2 && l.y1 == 360 - 128 && l.y2 == 360 + 128 && l.colour == 0x00cc00) ++columns;
        if (l.colour == 0x00cc00) {
            EXPECT_EQ(l.blend, 48);
        }
    }
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(columns, 7);

    // Beat 0's markers stand one cell out on each side: five lines each,
    // outer, middle, core, middle, outer.
    const struct {
        int x;
        int blend;
    } sides[] = {{576, 90}, {704, 200}};
    // Half a window before its beat a marker is half a cell off centre: 13230 / 26460 x 128 = 64,
    // so x 576 on the left side and 704 on the right.
    for (const auto& side : sides) {
        const int colours[5] = {0x008888, 0x00ffff, 0x88ffff, 0x00ffff, 0x008888};
        for (int dx = -2; dx <= 2; ++dx) {
            bool found = false;
            for (const Line& l : lines) {
                if (l.x1 == side.x + dx && l.x2 == side.x + dx && l.y1 == 232 && l.y2 == 488 &&
                    l.colour == colours[dx + 2] && l.blend == side.blend) {
                    found = true;
                }
            }
            EXPECT_TRUE(found) << side.x << " " << dx;
        }
    }

    // The dots: 25 of radius 6, far from the beat (P = -13230).
    const std::vector<DrawJob> dots = Dots();
    ASSERT_EQ(dots.size(), 25u);
    // The first dot is the top-left corner, two 64-sample cells up and left of the centre, at 512,
    // 232.
    EXPECT_EQ(dots[0].x, 640 - 128);
    EXPECT_EQ(dots[0].y, 360 - 128);
    EXPECT_EQ(dots[0].scaleX, 6.0 / 8.0);
    EXPECT_EQ(dots[0].blendParam, 72);
}

TEST_F(CalibrationSceneTest, DotsPulseOnTheBeatAndTheVideoOffsetMovesTheMarkers) {
    CalibrationField& f = field();
    f.gridProgress = 0.5;
    f.markerBrightness = 2.0;
    f.playbackPosition = f.clock.beatPosition(0);
    Draw(true);
    std::vector<DrawJob> dots = Dots();
    ASSERT_EQ(dots.size(), 25u);
    // The centre dot (k = l = 0, the 13th) is at 16 on its beat; a corner
    // (4 steps, 2000 samples before its beat) swells to 6 + 2 (1/3)^2.
    EXPECT_DOUBLE_EQ(dots[12].scaleX, 1.0);
    EXPECT_DOUBLE_EQ(dots[0].scaleX, (6.0 + 2.0 / 9.0) / 8.0);

    ClearField();
    // 8820 / 26460 x 128 = 42.67, so the right core line moves from 704 to 682.
    Applied().videoOffsetMs = 100;  // 4410 samples: markers reach the centre earlier
    f.playbackPosition = f.clock.beatPosition(0) - 13230;
    Draw(true);
    int cores = 0;
    for (const Line& l : Lines()) {
        if (l.colour == 0x88ffff && l.x1 == 682) ++cores;
    }
    EXPECT_EQ(cores, 1) << "trunc((13230 - 4410) / 26460 x 128 + 640)";
}

// A passed beat's judgement decides the colour, blend, count and place of its markers.
TEST_F(CalibrationSceneTest, MarkersOfThePassedBeatShowItsJudgement) {
    struct Case {
        const char* what;
        int32_t grade;
        bool measuring;
        int colour;  // of the lines counted
        int blend;   // right side
        int lines;
        int x;  // of the counted lines; 0: jittered
    };
    // The beat just passed fades with the turn frames: 6 of 12 halve it.
    const Case cases[] = {
        {"accepted while measuring", kGradeLate, true, 0x88ffff, 100, 1, 0},
        {"accepted in the test phase", kGradeLate, false, 0xffffff, 160, 5, 646},
        {"after an early press in the test phase", kGradeAfterEarly, false, 0xff0000, 160, 5, 646},
        {"missed", kGradeMissed, true, 0xff0000, 200, 2, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        CalibrationField& f = field();
        f.gridProgress = 0.5;
        f.markerBrightness = 2.0;
        // The judgement, with an offset of 1323 samples, is written into slot 5 of the clock's
        // window, and advance() moves the clock past it.
        f.clock.window[5] = BeatJudgement{c.grade, 1323};
        f.clock.advance();
        f.turnFrames = 6;
        f.playbackPosition = f.clock.beatPosition(0) + 1000;
        // The markers are drawn 1000 samples after beat 0, with measuring switched per case.
        Draw(c.measuring);
        int counted = 0;
        for (const Line& l : Lines()) {
            if (l.colour != c.colour || l.blend != c.blend) continue;
            ++counted;
            // trunc(1323 / 26460 x 128 + 640): where the press landed.
            if (c.x != 0) {
                // 1323 / 26460 x 128 = 6.4, so x 646; the five lines sit at -2 to +2 around it,
                // hence the tolerance of 2.
                EXPECT_NEAR(l.x1, c.x, 2) << c.what;
            }
        }
        // Missed beats give two red lines whose x is jittered, so only their count is checked.
        EXPECT_EQ(counted, c.lines) << c.what;
        TearDown();
    }
}

}  // namespace
