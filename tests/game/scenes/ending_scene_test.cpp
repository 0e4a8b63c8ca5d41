// The ending: its script reader, the clear it books on its first frame, the
// paging, pictures, text slots and fade, and the scripts the asset tool
// writes for the main loop's four endings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/app_class.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "game/scenes/ending_choice.h"
#include "game/scenes/ending_scene.h"
#include "game/scenes/scene_bundles.h"
#include "game/world/entities/held_item.h"
#include "game/world/progress/stage_records.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/run/asset_group_tables.h"
#include "tests/support/log_capture.h"
#include "tests/support/looks_fixture.h"
#include "tests/support/scene_transition_names.h"

namespace ending_scene_test {

using EndingScenes::Bundle;
using EndingScenes::EndingScene;

// Language the tests read scenes under and the app language SetUp selects, so the player finds the
// scenes it reads.
constexpr StringCode kEnglish = StrCode("english");
// Sprite code of the plain box. The tests pick the darkening bands and the fade box out of the
// drawn jobs by it.
constexpr StringCode kPlainBox = StrCode("dot");
constexpr StringCode kScene = StrCode("ending-test");
// BGM key of the staff roll. The booking marks it heard, and skips itself while layer 0 already
// plays it.
constexpr StringCode kStaffRoll = StrCode("staffroll");

class EndingSceneTest : public LooksFixture {
protected:
    // Clears the bundle's scenes and player, the inputs, BGM layer 0 and the requested graphic
    // groups, then selects English. The booking test calls it again for each case to get a fresh
    // start.
    void SetUp() override {
        LooksFixture::SetUp();
        Bundle::GetInstance().ClearResources();
        Bundle::GetInstance().player = {};
        ResetInputs();
        SoundControl::GetInstance().bgmLayers[0] = BGMLayer{};
        GraphControl::GetInstance().requestedGroups.Clear();
        AppClass::GetInstance().SetLanguage(kEnglish);
    }
    void TearDown() override {
        SoundControl::GetInstance().bgmLayers[0] = BGMLayer{};
        ResetInputs();
    }
    // Zeroes the four inputs the ending player reads, so a held input never leaks into the next
    // frame or test.
    static void ResetInputs() {
        for (const char* name : {"ok", "cancel", "charge", "item"})
            InputControl::GetInstance().GetGameInput(name)->downFrames = 0;
    }
    // Works like the cutscene reader: fileLanguage routes the scene to the English map and is
    // reset to 0 afterwards. Returns nullptr if nothing was stored.
    const EndingScene* Read(const std::string& script, const std::string& id = "ending-test") {
        Bundle& bundle = Bundle::GetInstance();
        bundle.fileLanguage = kEnglish;
        bundle.data_interpreter(id, script);
        bundle.fileLanguage = 0;
        auto& map = bundle.resources[kEnglish];
        const auto it = map.find(CodeOfAssetName(id));
        return it == map.end() ? nullptr : static_cast<const EndingScene*>(it->second.data);
    }
    // Starts the scene with no field to draw on, and the start itself must ask to stay.
    void Start(const std::string& script, const std::string& id = "ending-test") {
        ASSERT_NE(Read(script, id), nullptr);
        ASSERT_EQ(playEndingScene(nullptr, CodeOfAssetName(id)), SceneTransition::Stay);
    }
    SceneTransition Frame() {
        // Jobs are cleared first so CaptureJobs sees only this frame's draws.
        ClearJobs(field_);
        // A code of 0 continues whatever scene is current.
        return playEndingScene(&field_, 0);
    }
    static void SetInput(const char* name, int frames) {
        InputControl::GetInstance().GetGameInput(name)->downFrames = frames;
    }
    // One frame with the advance input pressed.
    SceneTransition Press() {
        // A downFrames of 1 is a fresh press. It is put back to 0 so the next Frame sees nothing
        // held.
        SetInput("ok", 1);
        const SceneTransition result = Frame();
        SetInput("ok", 0);
        return result;
    }
    static const EndingScenes::EndingPlayer& Player() { return Bundle::GetInstance().player; }
    // Each slot holds the index of the event it shows, or -1 when empty.
    std::vector<int> Slots() const {
        return std::vector<int>(Player().slotEvent, Player().slotEvent + kSceneTextSlots);
    }
    // A run that reaches an ending: the scenario, character, difficulty,
    // loadout, deaths and attack level the booking reads.
    void SetRun(int scenario, int character, int difficulty, StringCode loadout = 0, int deaths = 0,
                int attackLevel = 5) {
        // These six values are what the booking reads; attackLevel sits on the live player, not on
        // the game state.
        game().scenario = scenario;
        game().characterType = static_cast<CharacterType>(character);
        game().difficulty = difficulty;
        game().loadoutItem = loadout;
        game().runDeaths = deaths;
        live().player.attackLevel = attackLevel;
    }
    // Turns unlock codes back into achievement names in the order given, dropping codes that are
    // not among these eight.
    static std::vector<std::string> Named(const std::vector<StringCode>& codes) {
        const char* names[] = {"sc1-clear3", "sc1-clear2", "sc1-clear1", "sc1-power-10-clear",
                               "sc2-clear3", "sc2-clear2", "sc2-clear1", "sc2-power-10-clear"};
        std::vector<std::string> out;
        for (StringCode c : codes)
            for (const char* n : names)
                if (c == StrCode(n)) out.push_back(n);
        return out;
    }
    // Lists which of the eight content ids are now unlocked, in this fixed order.
    static std::vector<StringCode> UnlockedIds() {
        std::vector<StringCode> out;
        for (StringCode id : {UnlockScenario2, UnlockItemOrsoline, UnlockItemThepact, UnlockItemSc1Reward,
                              UnlockItemFlowerCharge, UnlockItemFlowerGraze, UnlockItemFlowerWhite, UnlockEndingSeen})
            if (isContentUnlocked(id)) out.push_back(id);
        return out;
    }

    LogCapture log;
};

TEST_F(EndingSceneTest, DefinitionsGiveTextLinesTheirColourAndIcon) {
    // A define:NAME:RRGGBB:icon line names a speaker, while line, page, image, cls: and end: lines
    // become events. Only fields up to the third are split, so "Hello: you" keeps its colon.
    const EndingScene* scene = Read(
        "define:VELNA:A8C8FF:icon-velna\ndefine:BARE:123456:\nline-a:VELNA:Hello: you\npage-b:BARE:Hm\n"
        "line-b:NOBODY:Who?\ndefine:VELNA:00FF00:icon-other\npage-a:VELNA:Again\nimage:pic-a\ncls\ncls:\nend:\n");
    ASSERT_NE(scene, nullptr);
    // The seven events are line-a, page-b, line-b, page-a, image, cls: and end:.
    ASSERT_EQ(scene->events.size(), 7u) << "defines store no event; a bare `cls` has no type";
    const auto& e = scene->events;
    EXPECT_EQ(e[0].colour, 0xA8C8FF);
    EXPECT_EQ(e[0].argumentCode, StrCode("icon-velna"));
    EXPECT_EQ(e[0].text.source(), "Hello: you");
    EXPECT_EQ(e[1].argumentCode, 5381u) << "an empty icon is the code of the empty text";
    EXPECT_EQ(e[2].colour, 0) << "an undefined NAME is black";
    EXPECT_EQ(e[2].argumentCode, 0u) << "and has no icon";
    EXPECT_EQ(e[3].colour, 0x00FF00) << "a later define replaces the earlier";
    EXPECT_EQ(e[4].argumentCode, StrCode("pic-a"));
    EXPECT_EQ(e[5].type, StrCode("cls"));
    EXPECT_TRUE(log.Contains("parse error 1 @ following line(9):"));
    EXPECT_TRUE(log.Contains("argument 1 not found @ following line(10):"));
    EXPECT_TRUE(log.Contains("argument 2 not found @ following line(8):"));
}

TEST_F(EndingSceneTest, AnUnreadableDefinedColourIsAnErrorAndTheLineIsDropped) {
    // The define fails, so the line that uses VELNA falls back to an undefined name.
    const EndingScene* scene = Read("define:VELNA:zz:icon\nline-a:VELNA:Hi\nend:\n");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(log.Contains("/ERROR: EndingScenes::Bundle::data_interpreter()]: unreadable defined colour @ "
                             "following line(1):"));
    EXPECT_EQ(scene->events[0].colour, 0) << "VELNA stayed undefined";
}

// One run, and what the first frame of its ending must book.
struct BookingCase {
    const char* name;
    int scenario, character, difficulty;
    StringCode loadout;
    int deaths, attackLevel;
    std::vector<StringCode> unlocks;        // besides the ending seen
    std::vector<std::string> achievements;  // in order
};

TEST_F(EndingSceneTest, TheFirstFrameBooksTheClearOfTheRun) {
    const std::vector<StringCode> sc1 = {UnlockScenario2, UnlockItemOrsoline, UnlockItemThepact, UnlockItemSc1Reward};
    // Across the rows, difficulty 3 and 4 book three clear achievements, 2 books two, 1 books one
    // and 0 books none. sc1-power-10-clear appears at attack level 5 and 10 but not at 11. A death
    // drops Thepact, the charm loadout drops the Sc1Reward item, and scenario 2 books the flower
    // items instead. Character 2 in scenario 1 books no achievement and only the ending-seen
    // unlock.
    const BookingCase cases[] = {
        {"sc1 lunatic", 1, 0, 3, 0, 0, 5, sc1, {"sc1-clear3", "sc1-clear2", "sc1-clear1", "sc1-power-10-clear"}},
        {"sc1 nightmare", 1, 0, 4, 0, 0, 5, sc1, {"sc1-clear3", "sc1-clear2", "sc1-clear1", "sc1-power-10-clear"}},
        {"sc1 hard", 1, 0, 2, 0, 0, 5, sc1, {"sc1-clear2", "sc1-clear1", "sc1-power-10-clear"}},
        {"sc1 normal", 1, 0, 1, 0, 0, 10, sc1, {"sc1-clear1", "sc1-power-10-clear"}},
        {"sc1 easy", 1, 0, 0, 0, 0, 5, sc1, {"sc1-power-10-clear"}},
        {"sc1 one death", 1, 0, 1, 0, 1, 5, {UnlockScenario2, UnlockItemOrsoline, UnlockItemSc1Reward},
         {"sc1-clear1", "sc1-power-10-clear"}},
        {"sc1 charm", 1, 0, 1, kCharmItemCode, 0, 5, {UnlockScenario2, UnlockItemOrsoline, UnlockItemThepact},
         {"sc1-clear1", "sc1-power-10-clear"}},
        {"sc1 level 11", 1, 0, 1, 0, 0, 11, sc1, {"sc1-clear1"}},
        {"sc2 death 0", 2, 1, 2, 0, 0, 5, {UnlockItemFlowerCharge, UnlockItemFlowerGraze, UnlockItemFlowerWhite},
         {"sc2-clear2", "sc2-clear1", "sc2-power-10-clear"}},
        {"sc2 newbie flower", 2, 1, 1, StrCode("flowerNewbie"), 1, 30, {UnlockItemFlowerCharge}, {"sc2-clear1"}},
        {"sc1 with the flower", 1, 2, 3, 0, 0, 5, {}, {}},
    };
    for (const BookingCase& c : cases) {
        // SetUp and TearDown are run by hand so each row starts from cleared state; gtest still
        // runs them once around the whole test.
        SetUp();
        SetRun(c.scenario, c.character, c.difficulty, c.loadout, c.deaths, c.attackLevel);
        Start("page-a:X:Hi\nend:\n");
        // The booking happens on the first frame after the start, not at the start itself.
        Frame();
        std::vector<StringCode> unlocks = c.unlocks;
        unlocks.push_back(UnlockEndingSeen);
        std::vector<StringCode> got = UnlockedIds();
        // Unlocks are compared as sets, while achievements are compared in booking order.
        std::sort(unlocks.begin(), unlocks.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, unlocks) << c.name;
        EXPECT_EQ(Named(Unlocks()), c.achievements) << c.name;
        EXPECT_EQ(GameStore().GetInt(kHeardMusicCategory, kStaffRoll), 1) << c.name;
        EXPECT_EQ(getScenarioClearCount(c.scenario), 1) << c.name;
        // Each clear is also recorded per scenario and difficulty, under the stage record code
        // with stage 0.
        EXPECT_EQ(GameStore().GetInt(kScenarioClearsCategory, stageRecordCode(c.scenario, 0, c.difficulty)), 1)
            << c.name;
        TearDown();
    }
}

TEST_F(EndingSceneTest, TheBookingRunsOnceAndNotWhileTheStaffRollAlreadyPlays) {
    SetRun(1, 0, 1);
    Start("page-a:X:Hi\nend:\n");
    // Later frames of the same ending book nothing more.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(getScenarioClearCount(1), 1);

    // Layer 0 already on the staff roll stands for an ending that is already playing, so the new
    // start books nothing.
    SoundControl::GetInstance().bgmLayers[0].key = kStaffRoll;
    Start("page-a:X:Hi\nend:\n");
    Frame();
    EXPECT_EQ(getScenarioClearCount(1), 1);
}

TEST_F(EndingSceneTest, WhileSimulatingNoAchievementIsGiven) {
    SetRun(1, 0, 3);
    game().simulating = 1;
    *game().simWorld = live();
    // The simulated world was copied from the live one, so the booking reads the same run.
    Start("page-a:X:Hi\nend:\n");
    Frame();
    game().simulating = 0;
    // No achievement is given while simulating, yet the ending-seen unlock is still set.
    EXPECT_TRUE(Unlocks().empty());
    EXPECT_TRUE(isContentUnlocked(UnlockEndingSeen));
}

TEST_F(EndingSceneTest, OnePressShowsTheLinesUpToTheNextPageLine) {
    // The events are 0 line-a, 1 page-a, 2 line-b, 3 line-a, 4 page-b, 5 cls:, 6 page-a and 7
    // end:. The bare cls on the sixth line stores nothing.
    Start("line-a:X:1\npage-a:X:2\nline-b:X:3\nline-a:X:4\npage-b:X:5\ncls\ncls:\npage-a:X:7\nend:\n");
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, -1, -1, -1})) << "the start walks to the first page";
    Frame();
    Frame();
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, -1, -1, -1})) << "nothing pages by itself";
    Press();
    // A press fills slots up to and including the next page line, here events 2 to 4.
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, 3, 4}));
    Press();
    // The second press meets cls: at event 5, which empties the slots, then stops at the page line
    // at 6.
    EXPECT_EQ(Slots(), (std::vector<int>{6, -1, -1, -1, -1})) << "cls emptied the slots";
    // A downFrames of 2 is a held input, not a fresh press.
    SetInput("ok", 2);
    Frame();
    EXPECT_EQ(Player().endFade, 0) << "a held advance alone does not page";
    Press();
    // The third press reaches end: and starts the closing fade.
    EXPECT_NE(Player().endFade, 0);
}

TEST_F(EndingSceneTest, HoldingAdvanceAndFastPagesEveryThreeFrames) {
    std::string script;
    // Ten pages, each followed by a cls:, so a page sits at each even index and end: sits at 20.
    for (int i = 0; i < 10; ++i) script += "page-a:X:" + std::to_string(i) + "\ncls:\n";
    Start(script + "end:\n");
    // Both inputs start as fresh presses and are then held one frame longer on each loop.
    SetInput("charge", 1);
    SetInput("item", 1);
    std::vector<uint64_t> next;
    for (int frame = 0; frame < 9; ++frame) {
        Frame();
        next.push_back(Player().nextEvent);
        SetInput("charge", frame + 2);
        SetInput("item", frame + 2);
    }
    // The start left nextEvent at 1, and the first frame pages through cls: and the next page to
    // 3. While both inputs stay held, a further page comes every third frame, each moving
    // nextEvent on by 2.
    EXPECT_EQ(next, (std::vector<uint64_t>{3, 3, 3, 5, 5, 5, 7, 7, 7}));
}

TEST_F(EndingSceneTest, TextLinesSlideUpAndTheSixthIsSkipped) {
    Start("define:V:FF0000:icon-v\nline-a:V:0\nline-a:V:1\nline-a:V:2\nline-a:V:3\nline-a:V:4\nline-a:V:5\n"
          "page-a:V:6\nend:\n");
    // Slots 0 to 4 take events 0 to 4. Event 5, the sixth line, and the page line at 6 find no
    // free slot.
    EXPECT_EQ(Slots(), (std::vector<int>{0, 1, 2, 3, 4})) << "the sixth and the page line found no slot";
    EXPECT_EQ(Player().nextEvent, 7u);
    Frame();
    std::vector<CapturedJob> icons = CaptureJobs(field_, StrCode("icon-v"));
    ASSERT_EQ(icons.size(), 5u);
    // 10 × 1/7 × 13/7 ≈ 2.65 below 710 truncates to 707, and each icon is drawn 13 below its line.
    EXPECT_EQ(icons[4].y, 707 + 13) << "first frame: trunc(710 - 10 t (2 - t)) with t = 1/7";
    EXPECT_EQ(icons[4].blendParam, 36);
    // Seven frames in all finish the slide. Lines then sit 30 apart, from y 580 for slot 0 to 700
    // for slot 4, and the icons are opaque.
    for (int i = 0; i < 6; ++i) Frame();
    icons = CaptureJobs(field_, StrCode("icon-v"));
    ASSERT_EQ(icons.size(), 5u);
    EXPECT_EQ(icons[4].y, 700 + 13) << "slot 4's line ends at y 700";
    EXPECT_EQ(icons[0].y, 580 + 13);
    EXPECT_EQ(icons[4].x, 180);
    EXPECT_EQ(icons[4].blendParam, 255);
}

TEST_F(EndingSceneTest, PicturesShiftAndCrossFadeOverADarkenedBottom) {
    // Two pictures are shown before the first page. After 20 frames the earlier is settled and the
    // later is halfway through its fade-in.
    Start("image:pic-a:\nimage:pic-b:\npage-a:X:1\nend:\n");
    for (int i = 0; i < 20; ++i) Frame();
    const auto a = CaptureJobs(field_, StrCode("pic-a"));
    const auto b = CaptureJobs(field_, StrCode("pic-b"));
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    // Each picture is drawn twice. pic-a is drawn at priority 17 at half alpha and at 19 scaled to
    // 0.47. pic-b's first copy, at 18 and scaled to 0.66, is still fading in, while its second is
    // already at 127.
    EXPECT_EQ(a[0].priority, 17);
    EXPECT_EQ(a[0].blendParam, 127);
    EXPECT_EQ(a[1].priority, 19);
    EXPECT_NEAR(a[1].scaleX, 0.47, 1e-12);
    EXPECT_EQ(b[0].priority, 18);
    EXPECT_EQ(b[0].blendParam, 63) << "trunc(127 * 20 / 40)";
    EXPECT_NEAR(b[0].scaleX, 0.66, 1e-12);
    EXPECT_EQ(b[1].blendParam, 127);
    EXPECT_EQ(b[0].x, 640);
    EXPECT_EQ(b[0].y, 300);
    // The darkened bottom is fifteen plain boxes at priority 20, alpha 64 and y 720.
    int bands = 0;
    for (const CapturedJob& j : CaptureJobs(field_, kPlainBox))
        if (j.priority == 20 && j.blendParam == 64 && j.y == 720) ++bands;
    EXPECT_EQ(bands, 15);
}

TEST_F(EndingSceneTest, AfterEndTheScreenTurnsBlackAndTheEndingReturnsOnTheNinetiethFadeFrame) {
    // One frame, then a press that reaches end: and starts the fade.
    Start("page-a:X:1\nend:\n");
    Frame();
    EXPECT_EQ(Press(), SceneTransition::Stay);
    std::vector<int> alphas;
    int frames = 0;
    SceneTransition result = SceneTransition::Stay;
    while (result == SceneTransition::Stay && frames < 200) {
        result = Frame();
        ++frames;
        // The black fade box is the plain box at priority 22, and its alpha is recorded on every
        // fade frame.
        for (const CapturedJob& j : CaptureJobs(field_, kPlainBox))
            if (j.priority == 22) alphas.push_back(j.blendParam);
    }
    // The ending returns on the 90th fade frame, while the box has been fully black since the
    // 60th.
    EXPECT_EQ(frames, 90);
    ASSERT_EQ(alphas.size(), 90u);
    EXPECT_LT(alphas[58], 255);
    EXPECT_EQ(alphas[59], 255) << "black by fade frame 60";
    // Once returned, the ending is cleared, so the next frame goes straight to the staff roll.
    EXPECT_EQ(Frame(), SceneTransition::StartStaffRoll) << "the finished ending is cleared";
}

TEST_F(EndingSceneTest, AMissingEndEndsTheWalkAndAnUnknownTypeIsPassedOver) {
    // The events are 0 page-a, 1 and 2 of an unknown type, 3 line-a, and no end:.
    Start("page-a:X:1\nbogus:1:2\nbogus:3:4\nline-a:X:2\n");
    EXPECT_EQ(Press(), SceneTransition::Stay);
    // The unknown events are skipped, so line-a at 3 lands in slot 1.
    EXPECT_EQ(Slots(), (std::vector<int>{0, 3, -1, -1, -1}));
    EXPECT_NE(Player().endFade, 0) << "the end of the events is the end";
    // The unknown type is logged once for its two events, and the missing end is logged once.
    EXPECT_EQ(log.Count("unknown ending event type"), 1);
    EXPECT_EQ(log.Count("has no `end`"), 1);
    // An index past the last event reads as a cls in white.
    EXPECT_EQ(endingEventAt(99).type, SceneScripts::kCls);
    EXPECT_EQ(endingEventAt(99).colour, 0xFFFFFF);
}

TEST_F(EndingSceneTest, EachEndingAsksForItsSceneGroups) {
    struct GroupCase {
        StringCode id;
        int group;  // -1: none of the scene groups
    };
    const GroupCase cases[] = {{kEndingScenario1, 391},
                               {kEndingScenario2, 392},
                               {kEndingScenario2Alternative, 392},
                               {kEndingScenario101, -1}};
    for (const GroupCase& c : cases) {
        GraphControl& graph = GraphControl::GetInstance();
        graph.requestedGroups.Clear();
        // Group 102 stands for the ending run's own graphics, which the request must drop.
        graph.requestedGroups.Set(102);  // a group of the run that ends
        graph.requestPending = 0;
        // Each start asks for group 0 and the run sheets, and marks the request pending with
        // everything else unloaded. It also adds its own scene group, plus group 2, when it has
        // one.
        playEndingScene(nullptr, c.id);
        EXPECT_FALSE(graph.requestedGroups.Has(102));
        EXPECT_TRUE(graph.requestedGroups.Has(0));
        EXPECT_TRUE(graph.requestedGroups.Has(kRunSheetsGroup)) << "the staff roll draws the field";
        EXPECT_EQ(graph.requestPending, 1);
        EXPECT_EQ(graph.unloadOthers, 1);
        for (int group : {391, 392}) EXPECT_EQ(graph.requestedGroups.Has(group), group == c.group) << group;
        EXPECT_EQ(graph.requestedGroups.Has(2), c.group != -1);
        // SetUp cleared every scene, so nothing plays and the next frame moves on to the staff
        // roll.
        EXPECT_EQ(Frame(), SceneTransition::StartStaffRoll) << "no such scene was read";
    }
}

TEST_F(EndingSceneTest, TwoEndingsAndThenARunWithoutOneBookTwoClears) {
    SetRun(1, 0, 1);
    // Plays two full endings of the same run, each pressed through to end: and run until it
    // returns.
    for (int ending = 0; ending < 2; ++ending) {
        Start("page-a:X:1\nend:\n");
        Frame();
        Press();
        int frames = 0;
        while (Frame() == SceneTransition::Stay && frames < 200) ++frames;
        // Clearing layer 0 stands for the staff roll moving on; if layer 0 still played staffroll,
        // the second booking would be skipped.
        SoundControl::GetInstance().bgmLayers[0] = BGMLayer{};  // the staff roll stage moves on
    }
    EXPECT_EQ(getScenarioClearCount(1), 2);
    // PlayRunEnding in scenario 101 with the first character: no ending is
    // started, and the main loop's frame finds none set.
    const StringCode none = EndingIdForRun(101, 0);
    // EndingIdForRun gives 0 for scenario 101 with the first character.
    EXPECT_EQ(none, 0u);
    // With no ending set, the frame goes straight to the staff roll and books no third clear.
    EXPECT_EQ(Frame(), SceneTransition::StartStaffRoll);
    EXPECT_EQ(getScenarioClearCount(1), 2);
}

// The scripts the asset tool writes for the main loop's four endings.
TEST_F(EndingSceneTest, EveryEndingOfTheMainLoopFindsItsGeneratedSceneInBothLanguages) {
    Bundle& bundle = Bundle::GetInstance();
    // Loads every generated ending script; a negative result means the load failed.
    ASSERT_GE(bundle.LoadRootDirectory(CM_ASSET_DIR "/text/ending-scenes"), 0);
    for (const StringCode language : {kEnglish, StrCode("japanese")}) {
        // The player picks the scene for the app language, so the language is switched before each
        // language's starts.
        AppClass::GetInstance().SetLanguage(language);
        for (StringCode id : {kEndingScenario1, kEndingScenario2, kEndingScenario2Alternative, kEndingScenario101}) {
            ASSERT_EQ(bundle.resources[language].count(id), 1u) << std::hex << id;
            playEndingScene(nullptr, id);
            // The started scene is exactly the stored resource for this language.
            EXPECT_EQ(Player().scene, bundle.resources[language][id].data);
            EXPECT_NE(Player().slotEvent[0], -1) << "its first lines show at once";
        }
    }
    // Any /ERROR line from the load or from the starts fails the test.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("/ERROR"), std::string::npos) << line;
}

}  // namespace ending_scene_test
