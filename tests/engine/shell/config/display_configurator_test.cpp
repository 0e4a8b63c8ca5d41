// The display configurator on a fixed table of displays, driven by keys
// through the real input update: the root menu's rows and skip rules, the
// editors, leaving by applying or saving, and the timed confirmation under
// the virtual clock.
#include "engine/shell/config/display_configurator.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/game_input.h"
#include "engine/media/sound_control.h"
#include "engine/shell/engine.h"
#include "kit/time.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/input_fixture.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"

namespace {

// Kit key codes of the default menu bindings.
constexpr int kUp = 200;
constexpr int kDown = 208;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kOk = 44;
constexpr int kCancel = 45;

// Section key under which the display settings are stored; the save tests read their fields back
// from it with GetInt and GetDouble.
constexpr StringCode kDisplayConfig = StrCode("displayConfig");

// Three displays: the primary with three modes, one with none, a third.
std::vector<ConfiguratorDisplay> FixedDisplays() {
    // Index 0 of the table: the display a missing ID falls back to, and where the display row
    // wraps to on the right.
    ConfiguratorDisplay primary{0,
                                0,
                                1920,
                                1080,
                                true,
                                {{1920, 1080, 32, 60}, {1280, 720, 32, 60}, {1280, 720, 32, 144}},
                                {1920, 1080, 32, 60}};
    // A display with an empty mode list: the legacy editor test selects ID 1 so that its size
    // editor has nothing to offer.
    ConfiguratorDisplay noModes{1920, 0, 2560, 1440, false, {}, {}};
    // Index 2, reached by wrapping left from display 0.
    ConfiguratorDisplay third{4480, 0, 1280, 1024, false, {{1280, 1024, 32, 75}}, {1280, 1024, 32, 75}};
    return {primary, noModes, third};
}

// Fills the legacy full-screen fields with 1920 x 1080, 32 bits, 60 Hz, matching the primary's
// first mode; the revert log test expects these numbers in the saved record's second line.
DisplaySettings Windowed(int w, int h) {
    DisplaySettings s;
    s.displayMode = display_mode::Windowed;
    s.displayID = 0;
    s.internalResolution = 1.0;
    s.windowWidth = w;
    s.windowHeight = h;
    s.legacyFullWidth = 1920;
    s.legacyFullHeight = 1080;
    s.legacyFullBit = 32;
    s.legacyFullRefreshRate = 60;
    return s;
}

// Each test starts unforced and windowed at 1280 x 720, with the configurator bound to the default
// menu inputs and the fixed display table.
class DisplayConfiguratorTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        test_support::EnsureKitWindow();
        registerDefaultInputs();
        control().Initialize();
        // The forced-window tests turn this flag on for the shared app instance, so SetUp and
        // TearDown both clear it.
        app().SetWindowForced(false);
        app().SetScreenSize(1280, 720);
        app().SetDisplaySettings(Windowed(1280, 720), true);
        conf = &DisplayConfigurator::GetInstance();
        conf->SetMenuInputs(StrCode("menu-up"), StrCode("menu-down"), StrCode("menu-left"),
                            StrCode("menu-right"), StrCode("ok"), StrCode("cancel"));
        // The configurator builds its display list by calling this function.
        conf->displaySource = FixedDisplays;
    }
    void TearDown() override {
        app().SetWindowForced(false);
        app().SetDisplaySettings(Windowed(1280, 720), true);
        // Sound control is a shared instance; renewing it gives the next test a fresh one.
        test_support::Renew(SoundControl::GetInstance());
        InputFixture::TearDown();
    }

    static AppClass& app() { return AppClass::GetInstance(); }

    // One frame: input, the configurator, the virtual clock.
    int Step() {
        // Input is updated before the configurator reads it. Jobs are cleared after Update so
        // drawing does not pile up. Each step waits 16 ms on the clock, the unit the confirmation
        // countdown drops by per frame.
        Frame();
        // Zero while the configurator keeps running; the leave loops step until it turns nonzero,
        // and a closed configurator returns 1.
        const int result = conf->Update(&field);
        ClearJobs(field);
        kit::WaitMs(16);
        return result;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            Step();
    }
    // Opened and faded in.
    void OpenShown() {
        conf->Open();
        // Twelve frames cover the default transitionLength of 10, so the fade-in has ended.
        Steps(12);
        ASSERT_EQ(conf->transitionState, GameConfiguratorBase::kShown);
    }
    void Tap(int key) {
        // Press on one frame and release on the next, because a held key repeats.
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    }
    int Row() { return conf->RootRow(); }

    DisplayConfigurator* conf = nullptr;
    DrawField field{33};
};

// With borderless full screen selected, the cursor passes over the size row, row 1, in both
// directions.
TEST_F(DisplayConfiguratorTest, BorderlessFullScreenPassesOverTheSizeRow) {
    DisplaySettings s = Windowed(1280, 720);
    s.displayMode = display_mode::BorderlessFullScreen;
    app().SetDisplaySettings(s, true);
    OpenShown();
    // RootRow returns a reference, so the tests can place the cursor directly.
    conf->RootRow() = 2;
    Tap(kUp);
    EXPECT_EQ(Row(), 0);
    Tap(kDown);
    EXPECT_EQ(Row(), 2);
}

// Row 4 is skipped while the working copy equals the saved settings. Moving down from 3 lands on
// 5, and the cursor wraps between 5 and 0.
TEST_F(DisplayConfiguratorTest, RevertRowIsPassedOverWhileNothingChanged) {
    OpenShown();
    conf->RootRow() = 3;
    Tap(kDown);
    EXPECT_EQ(Row(), 5);
    Tap(kUp);
    EXPECT_EQ(Row(), 3);
    Tap(kDown);
    Tap(kDown);
    EXPECT_EQ(Row(), 0);  // wraps from row 5
    Tap(kUp);
    EXPECT_EQ(Row(), 5);
}

TEST_F(DisplayConfiguratorTest, HeldDownRepeatsOnTheFirstFrameAndFromFortyOneEveryFourth) {
    OpenShown();
    Key(kDown, true);
    std::vector<int> rows;
    for (int held = 1; held <= 49; ++held) {
        Step();
        rows.push_back(Row());
    }
    Key(kDown, false);
    Step();
    // 1 -> row 1; 41 -> 2; 45 -> 3; 49 -> 5 (row 4 passed over).
    EXPECT_EQ(rows[0], 1);
    // rows[k] is the row after held frame k + 1, so index 39 is frame 40, still before the first
    // repeat.
    EXPECT_EQ(rows[39], 1);
    EXPECT_EQ(rows[40], 2);
    EXPECT_EQ(rows[43], 2);
    EXPECT_EQ(rows[44], 3);
    // Frame 49 would land on row 4, which is skipped, so it stops on 5.
    EXPECT_EQ(rows[48], 5);
}

TEST_F(DisplayConfiguratorTest, ModeCyclesBothWaysAndKeepsTheSizes) {
    OpenShown();
    const DisplaySettings before = conf->working;
    // Four modes wrap around: right from Windowed (0) gives 1, 2, 3 and back to 0, and left from 0
    // then gives 3.
    const int expected[] = {1, 2, 3, 0};
    for (int mode : expected) {
        Tap(kRight);
        EXPECT_EQ(conf->working.displayMode, mode);
    }
    Tap(kLeft);
    EXPECT_EQ(conf->working.displayMode, 3);
    EXPECT_EQ(conf->working.windowWidth, before.windowWidth);
    EXPECT_EQ(conf->working.windowHeight, before.windowHeight);
    EXPECT_EQ(conf->working.legacyFullWidth, before.legacyFullWidth);
    EXPECT_EQ(conf->working.legacyFullRefreshRate, before.legacyFullRefreshRate);
}

TEST_F(DisplayConfiguratorTest, DisplayRowWrapsOverTheDisplays) {
    OpenShown();
    conf->RootRow() = DisplayConfigurator::kRowDisplay;
    Tap(kLeft);
    // Left from display 0 wraps to the last of the three.
    EXPECT_EQ(conf->working.displayID, 2);
    Tap(kRight);
    EXPECT_EQ(conf->working.displayID, 0);
}

TEST_F(DisplayConfiguratorTest, AVanishedDisplayFallsBackToTheFirst) {
    DisplaySettings s = Windowed(1280, 720);
    s.displayID = 3;  // the table has three displays
    app().SetDisplaySettings(s, true);
    conf->Open();
    // Open keeps the out-of-range ID; the first Update replaces it with 0.
    EXPECT_EQ(conf->working.displayID, 3);
    Step();
    EXPECT_EQ(conf->working.displayID, 0);
}

TEST_F(DisplayConfiguratorTest, CancelGoesToRevertThenDiscardsThenLeaves) {
    OpenShown();
    // Right on row 0 changes the mode from 0 to 1, so the working copy now differs from the saved
    // settings.
    Tap(kRight);  // an edit on row 0
    ASSERT_NE(conf->working, app().GetDisplaySettings());
    // The first cancel only moves the cursor to the revert row; the second discards the edit and
    // moves to Done; the third asks to close.
    Tap(kCancel);
    EXPECT_EQ(Row(), DisplayConfigurator::kRowRevert);
    EXPECT_TRUE(conf->IsOpen());
    Tap(kCancel);
    EXPECT_EQ(Row(), DisplayConfigurator::kRowDone);
    EXPECT_EQ(conf->working.displayMode, display_mode::Windowed);
    EXPECT_FALSE((conf->transitionState == GameConfiguratorBase::kLeaving));
    Tap(kCancel);
    EXPECT_EQ(conf->nextMenuIndex, GameConfiguratorBase::kCloseConfigurator);
    int frames = 0;
    // Update returns nonzero once the fade-out has finished; twenty frames bound the wait.
    while (Step() == 0)
        ASSERT_LT(++frames, 20);
    EXPECT_FALSE(conf->IsOpen());
}

TEST_F(DisplayConfiguratorTest, OkOnRevertLogsBothRecordsAndDiscards) {
    OpenShown();
    Tap(kRight);
    conf->RootRow() = DisplayConfigurator::kRowRevert;
    // Only the lines written by this Ok are counted.
    log.Clear();
    Tap(kOk);
    const std::vector<std::string> lines = log.MessagesFrom("DisplayConfigurator::DisplayRootMenu");
    // Each record is a header and two lines, working first and then saved. The working copy shows
    // mode 1 from the edit, and the saved one shows mode 0.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "DispConfigSet (the setting shown in the config screen) :::");
    EXPECT_EQ(lines[1].rfind("wType= 1 / wWidth=1280 / wHeight= 720 / dispID= 0 / internalRes= 1.00", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[3], "SavedDisplaySettings (the setting saved) :::");
    EXPECT_EQ(lines[4].rfind("wType= 0 / ", 0), 0u) << lines[4];
    EXPECT_NE(lines[5].find("/ legacyFWidth=1920 / legacyFHeight=1080 / legacyFBits=32, legacyFRefRate= 60"),
              std::string::npos)
        << lines[5];
    EXPECT_EQ(conf->working, app().GetDisplaySettings());
    // After discarding, the cursor stays on the revert row even though moves would now skip it.
    EXPECT_EQ(Row(), DisplayConfigurator::kRowRevert);
}

// The configurator belongs to the engine's owner: one per owner, found by
// every caller, and gone with it.
TEST(DisplayConfiguratorInstance, ABuiltOwnerHandsOutOneConfiguratorClosedWithoutAStore) {
    // No fixture here, so the defaults are seen before any test code configures the instance.
    DisplayConfigurator& conf = DisplayConfigurator::GetInstance();
    EXPECT_EQ(&DisplayConfigurator::GetInstance(), &conf);
    EXPECT_FALSE(conf.IsOpen());
    EXPECT_EQ(conf.settingsStore, nullptr);
    EXPECT_EQ(conf.texts, nullptr);
    EXPECT_EQ(conf.prompts, nullptr);
    EXPECT_EQ(conf.transitionLength, 10);
    EXPECT_EQ(conf.panelWidth, -1);
    EXPECT_EQ(conf.editorRow, DisplayConfigurator::kNoEditor);
    EXPECT_EQ(conf.previousEditorRow, DisplayConfigurator::kNoEditor);
    // What neither constructor names is zero, for the hosting page to set.
    EXPECT_EQ(conf.textColor, 0);
    EXPECT_EQ(conf.selectedColor, 0);
    EXPECT_EQ(conf.rowFont, 0u);
    EXPECT_EQ(conf.menuInputs[0], 0u);
    EXPECT_EQ(conf.working, DisplaySettings{});
    const StringCode sounds[] = {GameConfiguratorBase::kMenuCursorSE, GameConfiguratorBase::kMenuDecideSE,
                                 GameConfiguratorBase::kMenuCancelSE, GameConfiguratorBase::kPauseSE};
    // Every sound slot starts with its base-class code and a volume and play rate of 1.0.
    for (int i = 0; i < GameConfiguratorBase::kSoundSlotCount; ++i) {
        EXPECT_EQ(conf.sounds[i].code, sounds[i]) << i;
        EXPECT_EQ(conf.sounds[i].volume, 1.0) << i;
        EXPECT_EQ(conf.sounds[i].playRate, 1.0) << i;
    }
}

TEST(DisplayConfiguratorInstance, ANewOwnerHasItsOwnAndDroppingItBringsBackTheOld) {
    DisplayConfigurator& outer = DisplayConfigurator::GetInstance();
    outer.panelWidth = 640;
    {
        // While this Engine exists, GetInstance hands out its configurator with default fields;
        // destroying it restores the outer one, including the 640 set on it.
        Engine inner;
        DisplayConfigurator& own = DisplayConfigurator::GetInstance();
        EXPECT_NE(&own, &outer);
        EXPECT_EQ(own.panelWidth, -1);
    }
    EXPECT_EQ(&DisplayConfigurator::GetInstance(), &outer);
    EXPECT_EQ(outer.panelWidth, 640);
}

TEST_F(DisplayConfiguratorTest, RenewedConfiguratorIsClosedAgainAtTheSameAddress) {
    SaveFileHandler store;
    conf->settingsStore = &store;
    OpenShown();
    Tap(kDown);
    // Renew resets the instance in place: same address, closed, no store and the cursor on row 0.
    test_support::Renew(DisplayConfigurator::GetInstance());
    EXPECT_EQ(&DisplayConfigurator::GetInstance(), conf);
    EXPECT_FALSE(conf->IsOpen());
    EXPECT_EQ(conf->settingsStore, nullptr);
    EXPECT_EQ(conf->RootRow(), 0);
    EXPECT_EQ(conf->Update(&field), 1) << "closed: nothing runs";
}

TEST(DisplayConfiguratorRules, DoneRowHelpByState) {
    struct Case {
        bool differsSaved, differsFallback, canApplyNow, canApply;
        const char* help;
    };
    // Five combinations of the flags and the help key each one selects, in the order differsSaved,
    // differsFallback, canApplyNow, canApply.
    const Case cases[] = {
        {false, false, false, true, "CORELIB_DISPCONF_HELP_DONE_UNCHANGED"},
        {false, true, true, true, "CORELIB_DISPCONF_HELP_DONE_PENDING"},
        {true, true, true, true, "CORELIB_DISPCONF_HELP_DONE_APPLY"},
        {true, false, false, true, "CORELIB_DISPCONF_HELP_DONE_SAVE"},
        {true, true, false, false, "CORELIB_DISPCONF_HELP_DONE_RESTART"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DoneRowHelp(c.differsSaved, c.differsFallback, c.canApplyNow, c.canApply), StrCode(c.help))
            << c.help;
    }
}

TEST(DisplayConfiguratorRules, NearestOptions) {
    // 1280 x 720 screen: factor 0.75 is 960 x 540, 0.8 is 1024 x 576, 0.9 is 1152 x 648.
    EXPECT_EQ(NearestWindowSize(1280, 720, 1280, 720), 3);
    // 1100 x 619 is 52 pixels of width from 1152 x 648 (index 2) and 76 from 1024 x 576, so index
    // 2 wins.
    EXPECT_EQ(NearestWindowSize(1280, 720, 1100, 619), 2);
    EXPECT_EQ(NearestWindowSize(1280, 720, 992, 558), 0);  // a tie: the smaller factor
    // Sizes beyond the list end on the last option, 14, and tiny ones on option 0.
    EXPECT_EQ(NearestWindowSize(1280, 720, 9000, 9000), 14);
    EXPECT_EQ(NearestWindowSize(1280, 720, 100, 100), 0);

    struct Case {
        double value;
        int index;
    };
    // Each value maps to an index in the internal-resolution list: 1.0 is index 2, 1.2 is 10 and
    // 0.6 is 8. Values between options go to the nearer one: 1.1 and 1.125 to 1.0, -1.4 to -1.0
    // (index 0) and -1.6 to -2.0 (index 1).
    const Case internal[] = {{-1.0, 0}, {-2.0, 1}, {1.0, 2},  {1.1, 2},  {1.125, 2},
                             {1.2, 10}, {0.6, 8},  {-1.4, 0}, {-1.6, 1}, {7.0, 7}};
    for (const Case& c : internal)
        EXPECT_EQ(NearestInternalResolution(c.value), c.index) << c.value;

    const std::vector<FullScreenMode> modes = {
        {1920, 1080, 32, 60}, {1280, 720, 32, 60}, {1280, 720, 32, 144}, {1280, 720, 16, 144}};
    DisplaySettings s;
    s.legacyFullWidth = 1280;
    s.legacyFullHeight = 720;
    s.legacyFullBit = 16;
    s.legacyFullRefreshRate = 120;
    EXPECT_EQ(NearestLegacyMode(modes, s), 3);  // refresh 24 off + bits 0
    s.legacyFullBit = 32;
    // With 32 bits, modes 2 and 3 are both 24 Hz away, but only mode 2 has matching bits.
    EXPECT_EQ(NearestLegacyMode(modes, s), 2);
    s.legacyFullWidth = 1281;  // one pixel of size outweighs refresh and bits
    s.legacyFullRefreshRate = 61;
    // All three 1280 x 720 modes are one pixel wide of 1281, so refresh picks mode 1 (61 against
    // 60); mode 0 is 640 pixels away.
    EXPECT_EQ(NearestLegacyMode(modes, s), 1);
    // An empty mode list yields -1.
    EXPECT_EQ(NearestLegacyMode({}, s), -1);
}

TEST(DisplayConfiguratorRules, EditorScrollAndEdgeFade) {
    struct Scroll {
        int scroll, cursor, count, expected;
    };
    // Rows are 30 pixels apart. Cursor 10 aims at 210 and moves a fifth of the way from 0, giving
    // 42; cursor 14 aims past the last page, so the target is capped at 240 and a fifth of it is
    // 48.
    const Scroll scrolls[] = {
        {0, 0, 15, 0},       // target below zero
        {0, 10, 15, 42},     // towards 210 by a fifth
        {209, 10, 15, 210},  // within a pixel: snapped
        {0, 14, 15, 48},     // the last page: (15 - 7) x 30 = 240
        {200, 3, 4, 142},    // short lists aim at 0
        {1, 0, 4, 0},
    };
    for (const Scroll& s : scrolls) {
        EXPECT_EQ(StepEditorScroll(s.scroll, s.cursor, s.count), s.expected) << s.scroll << " " << s.cursor;
    }
    struct Fade {
        double y, opacity;
    };
    // Opacity is zero at -100 and below, rises linearly to 1 at -90, stays 1 up to 100, and
    // reaches zero again at 110.
    const Fade fades[] = {{-120, 0}, {-100, 0},  {-95, 0.5}, {-90, 1}, {0, 1},
                          {100, 1},  {105, 0.5}, {110, 0},   {130, 0}};
    for (const Fade& f : fades)
        EXPECT_DOUBLE_EQ(EditorEdgeFade(f.y), f.opacity) << f.y;
}

TEST_F(DisplayConfiguratorTest, WindowSizeEditorStartsNearestAndWritesTheChoice) {
    app().SetDisplaySettings(Windowed(1100, 619), true);
    OpenShown();
    conf->RootRow() = DisplayConfigurator::kRowSize;
    Tap(kOk);
    EXPECT_EQ(conf->editorRow, DisplayConfigurator::kRowSize);
    // 1100 x 619 starts the editor on its nearest option.
    EXPECT_EQ(conf->editorCursor, 2);  // 1152 x 648
    Tap(kDown);
    // One down from 1152 x 648 is 1280 x 720; Ok writes it to the working copy, closes the editor
    // and records which row it was.
    Tap(kOk);
    EXPECT_EQ(conf->editorRow, DisplayConfigurator::kNoEditor);
    EXPECT_EQ(conf->previousEditorRow, DisplayConfigurator::kRowSize);
    EXPECT_EQ(conf->working.windowWidth, 1280);
    EXPECT_EQ(conf->working.windowHeight, 720);
}

TEST_F(DisplayConfiguratorTest, CancelLeavesAnEditorWithoutChange) {
    OpenShown();
    conf->RootRow() = DisplayConfigurator::kRowInternal;
    Tap(kOk);
    EXPECT_EQ(conf->editorCursor, 2);  // 1.0
    Tap(kUp);
    Tap(kUp);
    Tap(kUp);
    // Up from 2 goes to 1, 0 and then wraps to 14, the last of 15 options.
    EXPECT_EQ(conf->editorCursor, 14);  // wrapped
    Tap(kCancel);
    EXPECT_EQ(conf->editorRow, DisplayConfigurator::kNoEditor);
    EXPECT_EQ(conf->working.internalResolution, 1.0);
    // Root input resumes: the cursor row did not move meanwhile.
    EXPECT_EQ(Row(), DisplayConfigurator::kRowInternal);
}

TEST_F(DisplayConfiguratorTest, LegacyEditorOnADisplayWithoutModesCanOnlyBeLeft) {
    DisplaySettings s = Windowed(1280, 720);
    s.displayMode = display_mode::LegacyFullScreen;
    s.displayID = 1;
    // Display 1 has no modes, so the legacy size editor starts at 0 with nothing to choose.
    app().SetDisplaySettings(s, false);
    OpenShown();
    conf->RootRow() = DisplayConfigurator::kRowSize;
    Tap(kOk);
    ASSERT_EQ(conf->editorRow, DisplayConfigurator::kRowSize);
    EXPECT_EQ(conf->editorCursor, 0);
    Tap(kDown);
    Tap(kUp);
    // Ok neither writes nor closes here; only cancel leaves the editor.
    Tap(kOk);
    EXPECT_EQ(conf->editorRow, DisplayConfigurator::kRowSize);
    EXPECT_EQ(conf->working, s);
    Tap(kCancel);
    EXPECT_EQ(conf->editorRow, DisplayConfigurator::kNoEditor);
    EXPECT_EQ(conf->working, s);
}

TEST_F(DisplayConfiguratorTest, LeavingWithALiveChangeAppliesItAndAsksForConfirmation) {
    const DisplaySettings before = app().GetAppliedDisplaySettings();
    OpenShown();
    conf->working.windowWidth = 1600;
    conf->working.windowHeight = 900;
    conf->RootRow() = DisplayConfigurator::kRowDone;
    // The key stays down: the test checks the state on the very frame Ok acts.
    Key(kOk, true);
    Step();
    EXPECT_EQ(conf->nextMenuIndex, DisplayConfigurator::kConfirmMenu);
    EXPECT_EQ(conf->ConfirmChoice(), DisplayConfigurator::kChoiceRevert);
    // A 10000-unit countdown that the 16 ms steps reduce by 16 per frame.
    EXPECT_EQ(conf->confirmRemaining, 10000);
    EXPECT_EQ(app().GetAppliedDisplaySettings().windowWidth, 1600);
    // The fallback record still matches the settings before opening, and the saved one keeps 1280
    // until Keep is chosen.
    EXPECT_FALSE(DisplayChoiceDiffers(app().GetStoredDisplaySettings(), before));
    EXPECT_EQ(app().GetDisplaySettings().windowWidth, 1280);  // saved only once kept
    Key(kOk, false);
    Steps(11);
    EXPECT_EQ(conf->menuIndex, DisplayConfigurator::kConfirmMenu);
}

TEST_F(DisplayConfiguratorTest, SwitchIntoLegacyFullScreenIsSavedAndStoredWithoutApplying) {
    conf->settingsStore = &SettingsStore();
    const DisplaySettings applied = app().GetAppliedDisplaySettings();
    OpenShown();
    conf->working.displayMode = display_mode::LegacyFullScreen;
    conf->working.legacyFullRefreshRate = 144;
    conf->RootRow() = DisplayConfigurator::kRowDone;
    // Switching into legacy full screen skips the confirmation: it is saved and written to the
    // store, while the applied settings stay as they were.
    Tap(kOk);
    EXPECT_EQ(conf->nextMenuIndex, GameConfiguratorBase::kCloseConfigurator);
    int frames = 0;
    while (Step() == 0)
        ASSERT_LT(++frames, 20);
    EXPECT_EQ(app().GetDisplaySettings().displayMode, display_mode::LegacyFullScreen);
    EXPECT_EQ(app().GetAppliedDisplaySettings(), applied);
    SaveFileHandler& store = SettingsStore();
    // Legacy full screen is mode 3, as in the mode-cycling test; the untouched fields are written
    // too.
    EXPECT_EQ(store.GetInt(kDisplayConfig, StrCode("displayMode")), 3);
    EXPECT_EQ(store.GetInt(kDisplayConfig, StrCode("legacyFullRefreshRate")), 144);
    EXPECT_EQ(store.GetInt(kDisplayConfig, StrCode("windowWidth")), 1280);
    EXPECT_EQ(store.GetDouble(kDisplayConfig, StrCode("internalResolution")), 1.0);
}

TEST_F(DisplayConfiguratorTest, ForcedWindowChangesNoRecord) {
    conf->settingsStore = &SettingsStore();
    app().SetWindowForced(true);
    const DisplaySettings saved = app().GetDisplaySettings();
    const DisplaySettings applied = app().GetAppliedDisplaySettings();
    const DisplaySettings fallback = app().GetStoredDisplaySettings();
    OpenShown();
    conf->working.windowWidth = 1600;
    conf->RootRow() = DisplayConfigurator::kRowDone;
    // With the window forced, Done closes without changing the saved, applied or fallback settings
    // and writes no store record.
    Tap(kOk);
    EXPECT_EQ(conf->nextMenuIndex, GameConfiguratorBase::kCloseConfigurator);
    int frames = 0;
    while (Step() == 0)
        ASSERT_LT(++frames, 20);
    EXPECT_EQ(app().GetDisplaySettings(), saved);
    EXPECT_EQ(app().GetAppliedDisplaySettings(), applied);
    EXPECT_EQ(app().GetStoredDisplaySettings(), fallback);
    EXPECT_FALSE(SettingsStore().HasInt(kDisplayConfig, StrCode("displayMode")));
}

// The confirmation reached by applying a larger window.
class DisplayConfirmTest : public DisplayConfiguratorTest {
protected:
    // Ten frames after Ok reach the confirm menu and eleven more finish its fade-in, so each test
    // starts on a shown confirmation with Revert chosen.
    void SetUp() override {
        DisplayConfiguratorTest::SetUp();
        conf->settingsStore = &SettingsStore();
        OpenShown();
        conf->working.windowWidth = 1600;
        conf->working.windowHeight = 900;
        conf->RootRow() = DisplayConfigurator::kRowDone;
        Tap(kOk);
        Steps(10);
        ASSERT_EQ(conf->menuIndex, DisplayConfigurator::kConfirmMenu);
        Steps(11);
        ASSERT_EQ(conf->transitionState, GameConfiguratorBase::kShown);
    }
    // The change tried was 1600 wide, so an applied width of 1280 means it was undone.
    bool Reverted() { return app().GetAppliedDisplaySettings().windowWidth == 1280; }
};

TEST_F(DisplayConfirmTest, HoldingOkOnKeepFreezesTheCountdownAndKeeps) {
    Tap(kLeft);
    ASSERT_EQ(conf->ConfirmChoice(), DisplayConfigurator::kChoiceKeep);
    const int remaining = conf->confirmRemaining;
    Key(kOk, true);
    // confirmHold counts every held frame while the countdown stands still; the 45th frame keeps
    // the change.
    for (int held = 1; held < 45; ++held) {
        Step();
        EXPECT_EQ(conf->confirmHold, held);
    }
    EXPECT_EQ(conf->confirmRemaining, remaining);
    EXPECT_EQ(app().GetDisplaySettings().windowWidth, 1280);
    Step();
    // Keeping saves the new width, and the store gets it once the configurator closes.
    EXPECT_EQ(app().GetDisplaySettings().windowWidth, 1600);
    EXPECT_EQ(conf->nextMenuIndex, GameConfiguratorBase::kCloseConfigurator);
    int frames = 0;
    while (Step() == 0)
        ASSERT_LT(++frames, 20);
    Key(kOk, false);
    Step();
    EXPECT_FALSE(conf->IsOpen());
    EXPECT_EQ(SettingsStore().GetInt(kDisplayConfig, StrCode("windowWidth")), 1600);
    EXPECT_FALSE(Reverted());
}

TEST_F(DisplayConfirmTest, ReleasingBeforeTheEndResetsTheBarAndResumesTheCountdown) {
    Tap(kLeft);
    Key(kOk, true);
    // 44 frames is one short of keeping.
    Steps(44);
    const int remaining = conf->confirmRemaining;
    Key(kOk, false);
    Step();
    EXPECT_EQ(conf->confirmHold, 0);
    // Releasing resets the hold, and the countdown resumes with one 16 ms frame.
    EXPECT_EQ(conf->confirmRemaining, remaining - 16);
    EXPECT_TRUE(conf->IsOpen());
    EXPECT_EQ(conf->menuIndex, DisplayConfigurator::kConfirmMenu);
}

TEST_F(DisplayConfirmTest, RunningOutRevertsAndReturnsToTheRootMenu) {
    int frames = 0;
    int previous = conf->confirmRemaining;
    while (conf->transitionState != GameConfiguratorBase::kLeaving) {
        previous = conf->confirmRemaining;
        EXPECT_FALSE(Reverted());
        Step();
        // 10000 at 16 per frame takes 625 frames, so 700 bounds the wait.
        ASSERT_LT(++frames, 700);
    }
    // Reverted on the first frame below zero, not at zero.
    EXPECT_GE(previous, 0);
    EXPECT_LT(conf->confirmRemaining, 0);
    EXPECT_TRUE(Reverted());
    EXPECT_EQ(app().GetDisplaySettings().windowWidth, 1280);
    // The fade back ends on the root menu.
    Steps(11);
    EXPECT_EQ(conf->menuIndex, DisplayConfigurator::kRootMenu);
    // The tried change stays in the working copy.
    EXPECT_EQ(conf->working.windowWidth, 1600);
}

TEST_F(DisplayConfirmTest, CancelOnKeepMovesToRevertAndASecondCancelReverts) {
    Tap(kLeft);
    // From Keep, the first cancel only moves the choice to Revert; the second cancel reverts and
    // returns to the root menu.
    Tap(kCancel);
    EXPECT_EQ(conf->ConfirmChoice(), DisplayConfigurator::kChoiceRevert);
    EXPECT_FALSE(Reverted());
    EXPECT_FALSE((conf->transitionState == GameConfiguratorBase::kLeaving));
    Tap(kCancel);
    EXPECT_TRUE(Reverted());
    EXPECT_EQ(conf->nextMenuIndex, DisplayConfigurator::kRootMenu);
}

TEST_F(DisplayConfirmTest, OkOnRevertReverts) {
    // Revert is the choice on arrival, so Ok undoes the change at once and starts leaving.
    Tap(kOk);
    EXPECT_TRUE(Reverted());
    EXPECT_TRUE((conf->transitionState == GameConfiguratorBase::kLeaving));
    // A choice made is final while the menu fades out.
    Tap(kLeft);
    EXPECT_EQ(conf->ConfirmChoice(), DisplayConfigurator::kChoiceRevert);
}

TEST_F(DisplayConfirmTest, ForcedWindowKeepsNoRecord) {
    app().SetWindowForced(true);
    const DisplaySettings saved = app().GetDisplaySettings();
    Tap(kLeft);
    Key(kOk, true);
    // Holding 45 frames on Keep closes the configurator, but a forced window keeps the saved
    // settings unchanged.
    Steps(45);
    Key(kOk, false);
    EXPECT_EQ(conf->nextMenuIndex, GameConfiguratorBase::kCloseConfigurator);
    EXPECT_EQ(app().GetDisplaySettings(), saved);
}

}  // namespace
