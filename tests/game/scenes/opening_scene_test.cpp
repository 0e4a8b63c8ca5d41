// The opening: its script reader and its player (walk, skip prompt, skip,
// pictures), with the jobs read back from the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/media/app_class.h"
#include "engine/media/button_prompt.h"
#include "engine/media/input_control.h"
#include "game/menus/menu_hooks.h"
#include "game/scenes/opening_scene.h"
#include "game/scenes/scene_bundles.h"
#include "tests/support/log_capture.h"
#include "tests/support/looks_fixture.h"

namespace opening_scene_test {

using OpeningScenes::Bundle;
using OpeningScenes::OpeningScene;

constexpr StringCode kEnglish = StrCode("english");
constexpr StringCode kPlainBox = StrCode("dot");
constexpr StringCode kScene = StrCode("opening-test");
constexpr const char* kSource = "OpeningScenes::Bundle::data_interpreter";

class OpeningSceneTest : public LooksFixture {
protected:
    // Every singleton the scene touches is reset here, because GetInstance state outlives each
    // test; the input names are exactly the buttons these tests press or the skip logic watches.
    void SetUp() override {
        LooksFixture::SetUp();
        Bundle::GetInstance().ClearResources();
        Bundle::GetInstance().player = {};
        ButtonPromptList::GetInstance().prompts.clear();
        for (const char* name : {"menu-left", "menu-right", "menu-up", "menu-down", "ok", "cancel", "pause"})
            InputControl::GetInstance().GetGameInput(name)->downFrames = 0;
        SoundControl::GetInstance().bgmLayers[0] = BGMLayer{};
    }
    // Leaves the song layer and the buttons idle again so later tests in the same run start
    // without a held key or a song position.
    void TearDown() override {
        SoundControl::GetInstance().bgmLayers[0] = BGMLayer{};
        for (const char* name : {"menu-left", "menu-right", "menu-up", "menu-down", "ok", "cancel", "pause"})
            InputControl::GetInstance().GetGameInput(name)->downFrames = 0;
    }
    // Reads the script as the English file "opening-test"; the stored scene.
    const OpeningScene* Read(const std::string& script) {
        // The file language is set only around the read, so the stored scene lands in
        // resources[kEnglish] and its text carries English; it is put back to 0 afterwards.
        Bundle& bundle = Bundle::GetInstance();
        bundle.fileLanguage = kEnglish;
        bundle.data_interpreter("opening-test", script);
        bundle.fileLanguage = 0;
        auto& map = bundle.resources[kEnglish];
        const auto it = map.find(kScene);
        return it == map.end() ? nullptr : static_cast<const OpeningScene*>(it->second.data);
    }
    // Reads the script and starts it.
    void Start(const std::string& script) {
        ASSERT_NE(Read(script), nullptr);
        AppClass::GetInstance().SetLanguage(kEnglish);
        // Passing a null field and a scene code starts that scene; the per-frame calls below pass
        // the field and 0 instead.
        ASSERT_EQ(playOpeningScene(nullptr, kScene), 0);
    }
    // One frame on a cleared field; its result.
    int Frame() {
        // Clearing first means CaptureJobs sees only the jobs drawn by this one frame; the result
        // is 0 while playing and 1 once the opening is over.
        ClearJobs(field_);
        return playOpeningScene(&field_, 0);
    }
    static void SetInput(const char* name, int frames) {
        InputControl::GetInstance().GetGameInput(name)->downFrames = frames;
    }
    static bool SkipPromptAsked() {
        // Emptying the list after the check makes each call report only prompts posted since the
        // previous call.
        auto& prompts = ButtonPromptList::GetInstance().prompts;
        const bool asked = std::any_of(prompts.begin(), prompts.end(), [](const ButtonPrompt& p) {
            return p.labelCode == StrCode("OPENING_SKIP_HINT") && p.inputCode == StrCode("pause");
        });
        prompts.clear();
        return asked;
    }
    static const OpeningScenes::OpeningPlayer& Player() { return Bundle::GetInstance().player; }
    // The plain box of the end fade (priority 22): its blend value, -1 when absent.
    int FadeAlpha() const {
        // Priority 22 separates the fade box from the white backdrop box, which is drawn at
        // priority 16.
        for (const CapturedJob& j : CaptureJobs(field_, kPlainBox))
            if (j.priority == 22) return j.blendParam;
        return -1;
    }

    // gtest builds a new fixture for every test, so each test reads only its own log lines.
    LogCapture log;
};

TEST_F(OpeningSceneTest, TheReaderLogsEachLineAndStoresTheEventsInFileOrder) {
    // 13 + 1 + 12 + 22 + 6 bytes give the logged 54, and the comment and blank line count among
    // the 5 lines but store no event, leaving 3.
    const OpeningScene* scene = Read("# a comment\r\n\nimage:op-a:\nline:FFFFFF:Hi: there\nend::\n");
    ASSERT_NE(scene, nullptr);
    const auto messages = log.MessagesFrom(kSource);
    for (const std::string expected :
         {"Resource Identifier: opening-test", "data: 54 bytes", "event type = `image`, strcode representation",
          "data end. lines = 5"}) {
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                                [&](const std::string& m) { return m.find(expected) != std::string::npos; }))
            << expected;
    }
    ASSERT_EQ(scene->events.size(), 3u);
    EXPECT_EQ(scene->events[0].type, StrCode("image"));
    EXPECT_EQ(scene->events[0].argumentCode, StrCode("op-a"));
    EXPECT_EQ(scene->events[1].text.source(), "Hi: there") << "ARG2 keeps its ':'";
    EXPECT_EQ(scene->events[1].text.language(), kEnglish);
    EXPECT_EQ(scene->events[1].value, 0xFFFFFF);
}

TEST_F(OpeningSceneTest, LineColoursAreHexOrADefinedName) {
    // Names are looked up when a line is read, so each line takes the value defined before it, not
    // the last one in the file.
    const OpeningScene* scene = Read("line:FFFFFF:Hi\ndefine:RED:FF0000\nline:RED:Hi\ndefine:RED:00FF00\nline:RED:Hi\n");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->events.size(), 3u) << "a define stores no event";
    EXPECT_EQ(scene->events[0].value, 0xFFFFFF);
    EXPECT_EQ(scene->events[1].value, 0xFF0000);
    EXPECT_EQ(scene->events[2].value, 0x00FF00) << "a later define replaces the earlier";
}

struct DroppedLineCase {
    const char* line;
    const char* error;  // the Error line naming line 2
};

TEST_F(OpeningSceneTest, UnreadableLinesAreLoggedWithTheirNumberAndDropped) {
    const DroppedLineCase cases[] = {
        {"no colon here", "parse error 1 @ following line(2):"},
        {"line:ZZZ:Hi", "unreadable line colour @ following line(2):"},
        {"wait:soon:", "unreadable wait @ following line(2):"},
        {"wait-early:nan:", "unreadable wait @ following line(2):"},
        {"define:RED:nothex", "unreadable defined value @ following line(2):"},
    };
    for (const DroppedLineCase& c : cases) {
        log.Clear();
        const OpeningScene* scene = Read(std::string("clear::\n") + c.line + "\nend::\n");
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->events.size(), 2u) << c.line;
        EXPECT_TRUE(log.Contains(std::string("/ERROR: ") + kSource + "()]: " + c.error)) << c.line;
        EXPECT_TRUE(log.Contains(c.line)) << "the line itself is logged";
    }
}

TEST_F(OpeningSceneTest, AMissingArgumentIsLoggedAndTheEventKeptUnlessADefine) {
    // end: and image:op-a keep their events despite the logged missing argument; define:RED is
    // dropped, so RED stays undefined and line:RED is lost too.
    const OpeningScene* scene = Read("end:\nimage:op-a\ndefine:RED\nline:RED:Hi\n");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->events.size(), 2u) << "line:RED cannot be read once the define is dropped";
    EXPECT_EQ(scene->events[0].type, StrCode("end"));
    EXPECT_EQ(scene->events[1].argumentCode, StrCode("op-a"));
    EXPECT_TRUE(log.Contains("argument 1 not found @ following line(1):"));
    EXPECT_TRUE(log.Contains("argument 2 not found @ following line(2):"));
    EXPECT_TRUE(log.Contains("argument 2 not found @ following line(3):"));
}

TEST_F(OpeningSceneTest, AReplacedSceneIsFreedAndStopsPlaying) {
    // Reading a second file under the same identifier replaces the first entry, so the map still
    // holds one scene and the running player must drop its pointer rather than keep the freed one.
    Start("line:FFFFFF:A\nend::\n");
    const OpeningScene* second = Read("line:FFFFFF:B\nend::\n");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Bundle::GetInstance().resources[kEnglish].size(), 1u);
    EXPECT_EQ(Player().scene, nullptr) << "the player let go of the freed scene";
    EXPECT_EQ(Frame(), 1);
}

struct WaitCase {
    const char* wait;
    double holdsAt;  // the last song position that holds the walk
};

TEST_F(OpeningSceneTest, WaitsHoldTheWalkUntilTheSongPassesTheirBeat) {
    // Each pair gives the last held song position: wait:8 holds to exactly twice wait:4, and
    // wait-early:4 lets go sooner than wait:4.
    const WaitCase cases[] = {{"wait:4:", 73500}, {"wait-early:4:", 56962}, {"wait:8:", 147000}};
    for (const WaitCase& c : cases) {
        Start(std::string(c.wait) + "\nline:FFFFFF:A\nend::\n");
        BGMLayer& layer = SoundControl::GetInstance().bgmLayers[0];
        // With a song key on layer 0 the position below drives the waits; slotEvent[0] stays -1
        // until event 1, the line, is shown.
        layer.key = StrCode("title");
        layer.position = static_cast<int32_t>(c.holdsAt);
        Frame();
        EXPECT_EQ(Player().slotEvent[0], -1) << c.wait;
        layer.position = static_cast<int32_t>(c.holdsAt) + 1;
        Frame();
        EXPECT_EQ(Player().slotEvent[0], 1) << c.wait;
        layer = BGMLayer{};
    }
}

TEST_F(OpeningSceneTest, WithoutMusicTheWaitsFollowTheFramesAt735SamplesAFrame) {
    // At 735 samples a frame, frame 100 reaches 73500, the last position wait:4 holds, so frame
    // 101 shows the line; a beat is thus 18375 samples, or 25 frames.
    Start("wait:4:\nline:FFFFFF:A\nend::\n");
    for (int frame = 1; frame <= 100; ++frame) Frame();
    EXPECT_EQ(Player().slotEvent[0], -1) << "frame 100 is at 73500";
    Frame();
    EXPECT_EQ(Player().slotEvent[0], 1);
}

TEST_F(OpeningSceneTest, SixteenPressesInABurstAskForTheSkipPromptUntil300FramesAfterTheLast) {
    // wait:99: keeps the walk held, so only the skip logic changes anything while buttons are
    // pressed.
    Start("wait:99:\nend::\n");
    for (int i = 0; i < 30; ++i) Frame();
    int last = 0;
    // Presses alternate between ok and menu-left, one pressed frame then four idle, so they come
    // five frames apart; only the sixteenth asks, as the first one opens the burst and is not
    // counted.
    for (int press = 0; press < 16; ++press) {
        SetInput(press % 2 ? "menu-left" : "ok", 1);
        Frame();
        SetInput(press % 2 ? "menu-left" : "ok", 0);
        last = Player().frames;
        const bool asked = SkipPromptAsked();
        EXPECT_EQ(asked, press == 15) << "press " << press << ": the first of a burst is not counted";
        for (int gap = 0; gap < 4; ++gap) Frame();
        EXPECT_EQ(SkipPromptAsked(), press == 15);
    }
    // The prompt keeps being asked on every frame up to 300 frames after the last press; the frame
    // after that is only drained, and the one after must be silent.
    while (Player().frames < last + 300) {
        Frame();
        EXPECT_TRUE(SkipPromptAsked()) << "frame " << Player().frames;
    }
    Frame();
    SkipPromptAsked();
    Frame();
    EXPECT_FALSE(SkipPromptAsked()) << "frame P+302";
}

TEST_F(OpeningSceneTest, SlowPressesNeverAskForThePrompt) {
    Start("wait:99:\nend::\n");
    // Presses 21 frames apart never build a burst, however many there are.
    for (int press = 0; press < 30; ++press) {
        SetInput("menu-up", 1);
        Frame();
        SetInput("menu-up", 0);
        EXPECT_FALSE(SkipPromptAsked());
        for (int gap = 0; gap < 20; ++gap) Frame();
    }
}

TEST_F(OpeningSceneTest, HoldingPauseFadesToWhiteAndEndsOnTheThirtiethFadeFrame) {
    // The unknown type holds the walk, so only the pause skip can end this scene.
    Start("wait:99:\nbogus-type:1:2\nend::\n");
    Frame();
    SetInput("pause", 1);
    std::vector<int> alphas;
    int result = 0;
    for (int fadeFrame = 1; fadeFrame <= 30; ++fadeFrame) {
        result = Frame();
        alphas.push_back(FadeAlpha());
        if (fadeFrame < 30) {
            EXPECT_EQ(result, 0) << fadeFrame;
        }
        // Raising downFrames each frame stands for pause being held, not pressed again.
        SetInput("pause", fadeFrame + 1);
    }
    EXPECT_EQ(result, 1);
    // The fade box reads 17 on the first fade frame and is fully white on the fifteenth (17 × 15 =
    // 255), then the scene runs on to end on the thirtieth.
    EXPECT_EQ(alphas[0], 17);
    EXPECT_LT(alphas[13], 255);
    EXPECT_EQ(alphas[14], 255) << "white by fade frame 15";
    EXPECT_EQ(Frame(), 1) << "the scene is dropped";
}

TEST_F(OpeningSceneTest, AnUnknownTypeHoldsTheWalkAndAMissingEndEndsIt) {
    // Event 1 is the unknown type, so after five frames the walk still stands on it and no end
    // fade has begun.
    Start("line:FFFFFF:A\nbogus-type:1:2\nline:FFFFFF:B\nend::\n");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Player().nextEvent, 1u);
    EXPECT_EQ(Player().endFade, 0);

    // With no end event, running out of events starts the same 30-frame fade as end does and logs
    // the missing end once.
    Start("line:FFFFFF:A\n");
    int frames = 1;
    while (Frame() == 0 && frames < 100) ++frames;
    EXPECT_EQ(frames, 30) << "the end of the events starts the fade on the first frame";
    EXPECT_EQ(log.Count("has no `end`"), 1);
}

TEST_F(OpeningSceneTest, ASixthLineIsDroppedAndClearEmptiesTheSlots) {
    Start("line:1:A\nline:2:B\nline:3:C\nline:4:D\nline:5:E\nline:6:F\nwait:99:\nclear::\nend::\n");
    Frame();
    for (int s = 0; s < kSceneTextSlots; ++s) EXPECT_EQ(Player().slotEvent[s], s);
    EXPECT_EQ(openingEventAt(5).value, 6);
    EXPECT_EQ(openingEventAt(99).type, SceneScripts::kClear) << "past the end";

    // After clear::, line B (event 2) takes the first slot again and the second slot stays empty.
    Start("line:1:A\nclear::\nline:2:B\nwait:99:\nend::\n");
    Frame();
    EXPECT_EQ(Player().slotEvent[0], 2);
    EXPECT_EQ(Player().slotEvent[1], -1);
}

TEST_F(OpeningSceneTest, PicturesCrossFadeOverFortyFramesOverAWhiteBackdrop) {
    // wait:1: lets op-b arrive after one beat while wait:99: then holds it on screen for the fade
    // checks.
    Start("image:op-a:\nwait:1:\nimage:op-b:\nwait:99:\nend::\n");
    Frame();
    auto a = CaptureJobs(field_, StrCode("op-a"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].priority, 20);
    EXPECT_EQ(a[0].blendParam, 0) << "the cross-fade starts on the frame the picture comes";
    EXPECT_NEAR(a[0].scaleX, 0.5834093, 1e-9);
    EXPECT_EQ(a[0].x, 640);
    EXPECT_EQ(a[0].y, 360);
    // A white plain box at priority 16 lies behind both pictures, so a picture fading in shows
    // over white.
    auto box = CaptureJobs(field_, kPlainBox);
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box[0].priority, 16);
    EXPECT_EQ(box[0].color, 0xFFFFFF);
    while (Player().picture != StrCode("op-b")) Frame();
    a = CaptureJobs(field_, StrCode("op-a"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].priority, 19) << "the first picture is now the previous one";
    EXPECT_EQ(a[0].blendParam, 255);
    for (int i = 0; i < 20; ++i) Frame();
    const auto b = CaptureJobs(field_, StrCode("op-b"));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].blendParam, 127) << "half way: trunc(255 * 20 / 40)";
}

TEST_F(OpeningSceneTest, AnUnknownSceneOrNoneEndsAtOnce) {
    // Before any start there is no scene, and starting an unknown code returns 0 yet the next
    // frame still ends at once.
    EXPECT_EQ(Frame(), 1) << "nothing started";
    EXPECT_EQ(playOpeningScene(nullptr, StrCode("no-such-opening")), 0);
    EXPECT_EQ(Frame(), 1);
}

// The title page's opening as the asset tool writes it.
TEST_F(OpeningSceneTest, TheGeneratedNormalOpeningReadsCleanlyInBothLanguagesAndEnds) {
    Bundle& bundle = Bundle::GetInstance();
    // Both language versions come from the asset folder, so the scene is looked up under each
    // language in turn.
    ASSERT_GE(bundle.LoadRootDirectory(CM_ASSET_DIR "/text/opening-scenes"), 0);
    for (const StringCode language : {kEnglish, StrCode("japanese")}) {
        AppClass::GetInstance().SetLanguage(language);
        ASSERT_EQ(bundle.resources[language].count(kNormalOpeningScene), 1u);
        playOpeningScene(nullptr, kNormalOpeningScene);
        int frames = 1;
        while (Frame() == 0 && frames < 2000) ++frames;
        // At 25 frames a beat, the run must finish between 14 and 16 beats of the title song.
        EXPECT_LT(frames, 16 * 25) << "every wait lies within the title song's 16 beats";
        EXPECT_GT(frames, 14 * 25);
    }
    // Reading and playing both languages must have logged no error or warning line at all.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("/ERROR"), std::string::npos) << line;
        EXPECT_EQ(line.find("/WARNING"), std::string::npos) << line;
    }
}

}  // namespace opening_scene_test
