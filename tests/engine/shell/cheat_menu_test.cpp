// The cheat menu driven through the real kit: keys enter through input
// scripts applied by the menu's own message pump, pad 1 is a virtual
// controller, the music plays on the manual sound device under virtual time.
#include "engine/shell/cheat_menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/display_settings.h"
#include "engine/media/app_class.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/cheat_table.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "kit/sound.h"
#include "kit/time.h"
#include "kit/virtual_input.h"
#include "kit/window.h"
#include "platform/kit/src/input_script.h"
#include "tests/support/input_fixture.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"
#include "tools/asset_gen/audio_files.h"

namespace {

// Kit key codes.
constexpr int kEsc = 1;
constexpr int kDigit1 = 2;
constexpr int kDigit2 = 3;
constexpr int kDigit3 = 4;
constexpr int kDigit5 = 6;
constexpr int kDigit9 = 10;
constexpr int kDigit0 = 11;
constexpr int kOpenKey = 39;
constexpr int kZ = 44;
constexpr int kX = 45;
constexpr int kSpace = 57;
constexpr int kUp = 200;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kDown = 208;

// A key change at a frame of the menu's own loop (1 = its first frame).
struct Press {
    int frame;
    int key;
    bool down;
};

// A key pressed at a frame and released at the next.
std::vector<Press> Tap(int frame, int key) { return {{frame, key, true}, {frame + 1, key, false}}; }

// Taps of the keys one after another from frame 1, then Escape.
std::vector<Press> Taps(const std::vector<int>& keys) {
    std::vector<Press> out;
    int frame = 1;
    for (int key : keys) {
        for (const Press& p : Tap(frame, key)) out.push_back(p);
        frame += 2;
    }
    for (const Press& p : Tap(frame, kEsc)) out.push_back(p);
    return out;
}

class CheatMenuTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        test_support::EnsureKitWindow();
        kit::detail::SetInputScript({});
    }
    void TearDown() override {
        kit::detail::SetInputScript({});
        unsetenv("KIT_MAX_FRAMES");
        InputFixture::TearDown();
    }

    static CheatMenu& menu() { return CheatMenu::GetInstance(); }

    // The open key is pressed in one frame; the next frame's CheckMenuKey
    // opens the menu, whose loop then plays `presses`. The open key is let
    // go in the menu's first frame unless `holdOpenKey`. A menu that never
    // closes is stopped by the pump after `maxFrames` of its frames.
    void Visit(const std::vector<Press>& presses, bool holdOpenKey = false, int maxFrames = 400) {
        // Keys still down from the last visit (its closing Escape) are let go.
        for (int code = 0; code < kit::kKeyCount; ++code) kit::PushKeyEvent(code, false);
        kit::ProcessMessage();
        const int64_t base = kit::GetMessageFrame();
        std::vector<kit::detail::ScriptedKey> lines = {{base + 1, kOpenKey, true}};
        if (!holdOpenKey) lines.push_back({base + 2, kOpenKey, false});
        for (const Press& p : presses) lines.push_back({base + 1 + p.frame, p.key, p.down});
        kit::detail::SetInputScript(lines);
        // Script lines count drawn frames: the open key goes down in the
        // next frame, and the menu's loop starts in the one after.
        kit::ScreenFlip();
        Frame();
        kit::ScreenFlip();
        setenv("KIT_MAX_FRAMES", std::to_string(base + 1 + maxFrames).c_str(), 1);
        menu().CheckMenuKey();
        unsetenv("KIT_MAX_FRAMES");
    }

    // The next frame's start, as the frame step runs it (a menu it opens is
    // stopped by the pump after 400 frames).
    static void NextFrame() {
        setenv("KIT_MAX_FRAMES", std::to_string(kit::GetMessageFrame() + 400).c_str(), 1);
        menu().CheckMenuKey();
        unsetenv("KIT_MAX_FRAMES");
    }

    static bool Chosen(const char* key) {
        const CheatEntry* entry = menu().FindEntry(StrCode(key));
        return entry != nullptr && entry->state;
    }

    // A root of 25 commands "c0".."c24": three pages.
    static void ThreePages() {
        menu().RegisterOpenInput(kOpenKey);
        for (int i = 0; i < 25; ++i) {
            const std::string key = "c" + std::to_string(i);
            menu().AddEntry(key.c_str(), "root", key.c_str(), "");
        }
    }

    static void ClearChoices() {
        for (auto it = menu().entries.begin(); it != menu().entries.end(); ++it) it.value().state = false;
    }

    // The commands chosen in the last visit, in the root's order.
    static std::vector<std::string> ChosenCommands() {
        std::vector<std::string> out;
        for (StringCode code : menu().FindEntry(CheatMenu::kRootCode)->children) {
            const CheatEntry* e = menu().FindEntry(code);
            if (e->state) out.push_back(e->label);
        }
        return out;
    }
};

// ---- the tree ---------------------------------------------------------------

TEST_F(CheatMenuTest, EntriesKeepTheirParentPlaceAndReplacementsLoseTheirChildren) {
    EXPECT_EQ(menu().FindEntry(CheatMenu::kRootCode)->label, "root");
    EXPECT_EQ(menu().FindEntry(CheatMenu::kRootCode)->description, "this should not be seen");
    menu().AddEntry("a", "root", "A", "first");
    menu().AddEntry("sub", "root", "Sub", "");
    menu().AddToggle("t", "sub", "T", "toggle");
    menu().AddEntry("orphan", "missing", "O", "");

    const CheatEntry* t = menu().FindEntry(StrCode("t"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->toggleable);
    EXPECT_EQ(t->parentCode, StrCode("sub"));
    EXPECT_EQ(t->position, 1);
    EXPECT_EQ(menu().FindEntry(StrCode("sub"))->position, 2);
    const CheatEntry* orphan = menu().FindEntry(StrCode("orphan"));
    EXPECT_EQ(orphan->parentCode, StrCode("missing"));
    EXPECT_EQ(orphan->position, 0);

    // Replacing "sub" drops its children; the root keeps both links.
    menu().AddEntry("sub", "root", "Sub again", "");
    EXPECT_TRUE(menu().FindEntry(StrCode("sub"))->children.empty());
    EXPECT_EQ(menu().FindEntry(StrCode("sub"))->position, 3);
    const std::vector<StringCode> rootChildren = {StrCode("a"), StrCode("sub"), StrCode("sub")};
    EXPECT_EQ(menu().FindEntry(CheatMenu::kRootCode)->children, rootChildren);
}

// ---- without the table --------------------------------------------------------

TEST_F(CheatMenuTest, DisabledMenuAnswersFalseAndIgnoresTheOpenKey) {
    menu().AddToggle("t", "root", "T", "");
    menu().AddEntry("c", "root", "C", "");
    menu().entries.find(StrCode("t")).value().state = true;
    menu().entries.find(StrCode("c")).value().state = true;
    menu().delivered = true;
    menu().anyToggleOn = true;
    for (const char* key : {"t", "c", "root", "godmode", "nothing"}) EXPECT_FALSE(CheatMenu::IsActive(StrCode(key))) << key;
    EXPECT_TRUE(Chosen("c")) << "a refused query delivers nothing";

    // The open key's game input exists, but the menu is not enabled.
    control().RegisterDefault("corelibcheat-open-menu", kOpenKey);
    Key(kOpenKey, true);
    Frame();
    ASSERT_GT(control().GetDownFrames(CheatMenu::kOpenInputCode), 0);
    const int64_t frame = kit::GetMessageFrame();
    menu().CheckMenuKey();
    EXPECT_EQ(kit::GetMessageFrame(), frame) << "no menu loop ran";
    EXPECT_FALSE(log.Contains("Opened cheatmenu."));
    EXPECT_TRUE(menu().delivered) << "CheckMenuKey does nothing at all while disabled";
    menu().OpenCheatMenu();
    EXPECT_EQ(kit::GetMessageFrame(), frame);
}

// ---- delivery -------------------------------------------------------------------

TEST_F(CheatMenuTest, ChosenCommandIsDeliveredOnceInTheFrameAfterClosing) {
    buildCheatTable();
    Visit(Taps({kDigit1}));  // "OPstats", the root's first row
    EXPECT_EQ(log.MessagesFrom("CheckMenuKey"), (std::vector<std::string>{"Opened cheatmenu.", "Closed cheatmenu."}));
    EXPECT_TRUE(CheatMenu::IsActive(StrCode("OPstats")));
    EXPECT_FALSE(CheatMenu::IsActive(StrCode("OPstats"))) << "a second query in the same frame";
    NextFrame();
    EXPECT_FALSE(CheatMenu::IsActive(StrCode("OPstats")));
}

TEST_F(CheatMenuTest, CommandChosenTwiceInOneVisitIsUnchosen) {
    buildCheatTable();
    Visit(Taps({kDigit1, kDigit1, kDigit3}));
    EXPECT_FALSE(CheatMenu::IsActive(StrCode("OPstats")));
    EXPECT_TRUE(CheatMenu::IsActive(StrCode("die")));
}

TEST_F(CheatMenuTest, UndeliveredCommandWaitsUntilAToggleIsOn) {
    buildCheatTable();
    Visit(Taps({kDigit1}));  // chosen, never asked for in its frame
    NextFrame();
    EXPECT_FALSE(CheatMenu::IsActive(StrCode("OPstats")));
    EXPECT_TRUE(Chosen("OPstats")) << "still waiting";

    Visit(Taps({kDigit9}));  // "godmode" ON
    NextFrame();
    EXPECT_TRUE(CheatMenu::IsActive(StrCode("OPstats")));
    EXPECT_FALSE(CheatMenu::IsActive(StrCode("OPstats")));
    for (int frame = 0; frame < 3; ++frame) {
        NextFrame();
        EXPECT_TRUE(CheatMenu::IsActive(StrCode("godmode"))) << "frame " << frame;
        EXPECT_TRUE(CheatMenu::IsActive(StrCode("godmode")));
    }

    Visit(Taps({kDigit9}));  // OFF again: nothing is answered any more
    EXPECT_FALSE(menu().anyToggleOn);
    NextFrame();
    EXPECT_FALSE(CheatMenu::IsActive(StrCode("godmode")));
}

// ---- navigation -----------------------------------------------------------------

TEST_F(CheatMenuTest, CursorSkipsRowsThatAreNotDrawn) {
    ThreePages();
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::vector<std::string> chosen;
    };
    const Case cases[] = {
        {"Z on the first row", {kZ}, {"c0"}},
        {"Space chooses like Z", {kDown, kSpace}, {"c1"}},
        {"up from row 0 wraps to the next-page row", {kUp, kZ, kDigit1}, {"c10"}},
        {"the previous-page row is skipped on the first page", {kUp, kUp, kZ}, {"c9"}},
        {"the next-page row is skipped on the last page", {kRight, kRight, kUp, kZ, kDigit1}, {"c10"}},
        {"down past the last child reaches the previous-page row",
         {kRight, kRight, kDown, kDown, kDown, kDown, kDown, kZ, kDigit1},
         {"c10"}},
        {"down from the last child row of a full page skips rows 10 and 11", {kUp, kUp, kDown, kZ, kDigit1}, {"c10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearChoices();
        Visit(Taps(c.keys));
        EXPECT_EQ(ChosenCommands(), c.chosen);
    }
}

TEST_F(CheatMenuTest, PagesAreClampedAndDigitsChooseRowsDirectly) {
    ThreePages();
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::vector<std::string> chosen;
    };
    const Case cases[] = {
        {"digit 1", {kDigit1}, {"c0"}},
        {"digit 5", {kDigit5}, {"c4"}},
        {"digit 0 is the tenth row", {kDigit0}, {"c9"}},
        {"on the second page", {kRight, kDigit3}, {"c12"}},
        {"past the last child", {kRight, kRight, kDigit9}, {}},
        {"right past the last page", {kRight, kRight, kRight, kRight, kRight, kDigit1}, {"c20"}},
        {"the clamped page is kept", {kRight, kRight, kRight, kRight, kRight, kLeft, kDigit1}, {"c10"}},
        {"left past the first page", {kLeft, kLeft, kLeft, kDigit1}, {"c0"}},
        {"the previous-page row turns back", {kRight, kUp, kUp, kZ, kDigit1}, {"c0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearChoices();
        Visit(Taps(c.keys));
        EXPECT_EQ(ChosenCommands(), c.chosen);
    }
}

TEST_F(CheatMenuTest, SubmenusOpenAndXReturnsToTheEntrysRow) {
    menu().RegisterOpenInput(kOpenKey);
    menu().AddEntry("c0", "root", "c0", "");
    menu().AddEntry("c1", "root", "c1", "");
    menu().AddEntry("sub", "root", "sub", "");
    menu().AddEntry("s0", "sub", "s0", "");
    menu().AddEntry("s1", "sub", "s1", "");
    menu().AddEntry("c3", "root", "c3", "");
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::vector<const char*> chosen;
    };
    const Case cases[] = {
        {"Z on a submenu opens it on row 0", {kDown, kDown, kZ, kZ}, {"s0"}},
        {"a digit opens it too", {kDigit3, kDown, kZ}, {"s1"}},
        {"X puts the cursor on the submenu's row", {kDigit3, kDown, kX, kDown, kZ}, {"c3"}},
        {"X at the root does nothing", {kDown, kX, kZ}, {"c1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearChoices();
        Visit(Taps(c.keys));
        std::vector<const char*> chosen;
        for (const char* key : {"c0", "c1", "s0", "s1", "c3"})
            if (Chosen(key)) chosen.push_back(key);
        EXPECT_EQ(chosen.size(), c.chosen.size());
        for (size_t i = 0; i < std::min(chosen.size(), c.chosen.size()); ++i) EXPECT_STREQ(chosen[i], c.chosen[i]);
        EXPECT_FALSE(Chosen("sub")) << "a submenu is never chosen";
    }
}

TEST_F(CheatMenuTest, SubmenuOpensOnTheSamePageClampedToItsOwn) {
    ThreePages();
    menu().AddEntry("s0", "c20", "s0", "");  // c20 becomes a submenu of two
    menu().AddEntry("s1", "c20", "s1", "");
    Visit(Taps({kRight, kRight, kDigit1, kDigit2}));
    EXPECT_TRUE(Chosen("s1"));
    EXPECT_FALSE(Chosen("c1"));
}

TEST_F(CheatMenuTest, HeldKeysRepeatAtFrameOneThenEverySixthAfterTwenty) {
    ThreePages();
    struct Case {
        int heldFrames;
        const char* chosen;
    };
    // Moves at counters 1, 21, 27, 33, ...
    const Case cases[] = {{1, "c1"}, {20, "c1"}, {21, "c2"}, {26, "c2"}, {27, "c3"}, {33, "c4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heldFrames);
        ClearChoices();
        const int release = 1 + c.heldFrames;
        Visit({{1, kDown, true},
               {release, kDown, false},
               {release + 1, kZ, true},
               {release + 2, kZ, false},
               {release + 3, kEsc, true},
               {release + 4, kEsc, false}});
        EXPECT_EQ(ChosenCommands(), std::vector<std::string>{c.chosen});
    }
}

TEST_F(CheatMenuTest, PadOneStandsInForArrowsZAndEscape) {
    ThreePages();
    const int pad = AttachController("Cobalt Cheat Pad");
    ASSERT_EQ(PadOf("Cobalt Cheat Pad"), 1);
    // START closes at once.
    Button(pad, kit::kXInputStart, true);
    const int64_t before = kit::GetMessageFrame();
    Visit({});
    EXPECT_EQ(kit::GetMessageFrame() - before, 2) << "two frames before the menu, which closes in its first";
    Button(pad, kit::kXInputStart, false);

    // D-pad down and A held from the first frame: the cursor moves, then A
    // chooses; Escape from the keyboard closes.
    Button(pad, kit::kXInputDpadDown, true);
    Button(pad, kit::kXInputA, true);
    Visit({{2, kEsc, true}, {3, kEsc, false}});
    EXPECT_EQ(ChosenCommands(), std::vector<std::string>{"c1"});
    Button(pad, kit::kXInputDpadDown, false);
    Button(pad, kit::kXInputA, false);
}

TEST_F(CheatMenuTest, FailedPumpClosesTheMenu) {
    ThreePages();
    const int64_t before = kit::GetMessageFrame();
    Visit({{1, kDigit1, true}}, false, 5);  // never closed by a key: the pump gives up
    EXPECT_EQ(kit::GetMessageFrame() - before, 7) << "two frames before the menu, its five frames";
    EXPECT_EQ(log.MessagesFrom("CheckMenuKey"), (std::vector<std::string>{"Opened cheatmenu.", "Closed cheatmenu."}));
    EXPECT_TRUE(menu().delivered);
    EXPECT_TRUE(CheatMenu::IsActive(StrCode("c0")));
}

TEST_F(CheatMenuTest, HoldingTheOpenKeyWhileClosingReopensNextFrame) {
    ThreePages();
    // First visit: Escape at its second frame with the open key still held.
    Visit({{2, kEsc, true}}, /*holdOpenKey=*/true);
    EXPECT_GT(control().GetDownFrames(CheatMenu::kOpenInputCode), 0);
    // Second visit, at the next frame's start: Escape again after letting
    // both keys go.
    const int64_t base = kit::GetMessageFrame();
    kit::detail::SetInputScript({{base + 1, kEsc, false},
                                 {base + 1, kOpenKey, false},
                                 {base + 2, kEsc, true},
                                 {base + 3, kEsc, false}});
    NextFrame();
    EXPECT_EQ(log.Count("Opened cheatmenu."), 2);
    EXPECT_EQ(control().GetDownFrames(CheatMenu::kOpenInputCode), 0) << "keys inside the menu never reach the game";
    NextFrame();
    EXPECT_EQ(log.Count("Opened cheatmenu."), 2);
}

TEST_F(CheatMenuTest, DrawsThePanelsAndRestoresTheDrawTarget) {
    buildCheatTable();
    AppClass& app = AppClass::GetInstance();
    const DisplaySettings saved = app.GetAppliedDisplaySettings();
    DisplaySettings window = saved;
    window.displayMode = display_mode::Windowed;
    window.windowWidth = 640;
    window.windowHeight = 480;
    app.SetDisplaySettings(window, true);
    const int screen = kit::MakeScreen(32, 32, true);
    kit::SetDrawScreen(screen);
    Visit({{2, kEsc, true}, {3, kEsc, false}});
    EXPECT_EQ(kit::GetDrawScreen(), screen);
    app.SetDisplaySettings(saved, true);

    // The last frame drawn is left in the back buffer.
    const test_support::Pixels back = test_support::ReadBack(kit::kBackBuffer);
    const int cx = 320, cy = 240;
    struct Probe {
        int x, y;
        uint8_t r, g, b;
    };
    const Probe probes[] = {
        {cx + 250, cy + 95, 0x22, 0x88, 0x66},   // list panel, below the page rows
        {cx, cy + 175, 0x22, 0x88, 0x66},        // description panel, below its one line
        {cx, cy + 110, 0, 0, 0},                 // between the panels
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const uint8_t* px = back.at(p.x, p.y);
        EXPECT_NEAR(px[0], p.r, 1);
        EXPECT_NEAR(px[1], p.g, 1);
        EXPECT_NEAR(px[2], p.b, 1);
    }
    kit::DeleteImage(screen);
}

// ---- music ------------------------------------------------------------------------

class CheatMenuMusicTest : public CheatMenuTest {
protected:
    void SetUp() override {
        CheatMenuTest::SetUp();
        ASSERT_STREQ(kit::SoundDeviceName(), "manual");
        std::vector<float> tone(kSongFrames);
        for (int i = 0; i < kSongFrames; ++i) tone[i] = static_cast<float>(0.3 * std::sin(i * 0.05));
        for (const char* name : {"one", "two", "three"}) {
            const std::string base = (dir_.path() / "music" / name).string();
            dir_.Write(std::string("music/") + name + ".txt",
                       "samplingrate:44100\nlooppoint:0\nlength:" + std::to_string(kSongFrames) +
                           "\nbpm:120\nmainkey:C-major\n");
            ASSERT_TRUE(asset_gen::WriteOgg(base + ".ogg", tone, 44100, 3, 0.0f));
        }
        ASSERT_EQ(sound().LoadRootDirectory((dir_.path() / "music").string().c_str()), 3);
        ASSERT_EQ(sound().LoadAssetGroup(0, false), 0);
        ThreePages();
    }
    void TearDown() override {
        CheatMenuTest::TearDown();
    }
    static SoundControl& sound() { return SoundControl::GetInstance(); }
    static int Handle(const char* name) { return sound().GetEntry(StrCode(name)).handle; }

    static constexpr int kSongFrames = 441000;  // ten seconds
    TempDir dir_;
};

TEST_F(CheatMenuMusicTest, PlayingLayersStopAndResumeWhereTheyStopped) {
    sound().PlayBGM(StrCode("one"), 0, 1.0, 0.0);
    sound().PlayBGM(StrCode("two"), 3, 1.0, 0.0);
    sound().PlayBGM(StrCode("three"), 5, 1.0, 0.0);
    sound().PauseBGM(5);  // not playing: left alone
    kit::WaitMs(500);
    sound().Update(1.0);
    const int64_t before0 = kit::GetSoundPosition(Handle("one"));
    const int64_t before3 = kit::GetSoundPosition(Handle("two"));
    const int64_t start0 = sound().bgmLayers[0].startTime;
    const int64_t start3 = sound().bgmLayers[3].startTime;
    const int64_t opened = kit::NowUs();

    Visit({{30, kEsc, true}, {31, kEsc, false}});
    const int64_t openFor = kit::NowUs() - opened;
    ASSERT_GT(openFor, 400000) << "the menu's frames take time";

    EXPECT_EQ(sound().menuPauseTime, 0);
    EXPECT_EQ(kit::IsSoundPlaying(Handle("one")), 1);
    EXPECT_EQ(kit::IsSoundPlaying(Handle("two")), 1);
    EXPECT_EQ(kit::IsSoundPlaying(Handle("three")), 0);
    EXPECT_NEAR(static_cast<double>(kit::GetSoundPosition(Handle("one"))), static_cast<double>(before0), 1.0);
    EXPECT_NEAR(static_cast<double>(kit::GetSoundPosition(Handle("two"))), static_cast<double>(before3), 1.0);
    EXPECT_EQ(sound().bgmLayers[0].startTime - start0, openFor);
    EXPECT_EQ(sound().bgmLayers[3].startTime - start3, openFor);
}

TEST_F(CheatMenuMusicTest, SongPositionRunsOnWithoutAJumpAfterClosing) {
    sound().PlayBGM(StrCode("one"), 0, 1.0, 0.0);
    kit::WaitMs(1000);
    sound().Update(1.0);
    Visit({{60, kEsc, true}, {61, kEsc, false}});  // about a second in the menu
    kit::WaitMs(500);
    sound().Update(1.0);
    const BGMLayer& layer = sound().bgmLayers[0];
    // The kit's position has run 1.5 s of music; the time-based estimate
    // agrees, since the menu's time was taken out of it.
    EXPECT_NEAR(layer.position, 66150, 50);
    const double estimated = (kit::NowUs() - layer.startTime + layer.timeOffset) / 22.675736961451246;
    EXPECT_NEAR(estimated, layer.position, 50);
    EXPECT_EQ(layer.key, StrCode("one"));
    EXPECT_TRUE(layer.playing);
}

}  // namespace
