/*
 * Tests the application singleton's display settings, launch options and language choice. Display
 * settings live in three records: the chosen one, the applied one that the window follows, and the
 * stored one. SetDisplaySettings with true writes all three, while with false it leaves the
 * applied record and the window as they were. ApplyDisplaySettings moves the applied record into
 * the stored one before applying; Keep, Revert and Remember each copy one record into another.
 * Many checks compare log lines through MessagesFrom. The later tests open the kit window and
 * restore its graph mode and drawing state afterwards.
 */
#include "engine/media/app_class.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "steam/steam_api.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

// Store category holding the display settings, one key per field.
constexpr StringCode kDisplayConfig = StrCode("displayConfig");

// Windowed mode 0 on display 0 at magnification rate 1. In the cases below, the internal
// resolutions -1, -2 and -3 choose the scale.
DisplaySettings Windowed(int w, int h, double internalResolution) {
    DisplaySettings s;
    s.displayMode = 0;
    s.displayID = 0;
    s.internalResolution = internalResolution;
    s.windowWidth = w;
    s.windowHeight = h;
    s.resolutionMagnificationRate = 1.0;
    return s;
}

// Legacy full screen (mode 3) on top of the windowed defaults, with the full-screen mode's size,
// colour bits and refresh rate.
DisplaySettings Legacy(int w, int h, int bits, int refresh) {
    DisplaySettings s = Windowed(1280, 720, -1.0);
    s.displayMode = 3;
    s.legacyFullWidth = w;
    s.legacyFullHeight = h;
    s.legacyFullBit = bits;
    s.legacyFullRefreshRate = refresh;
    return s;
}

// Every line of `lines` that came from `source`, without the level prefix.
std::vector<std::string> MessagesFrom(const LogCapture& log, const std::string& source) {
    std::vector<std::string> out;
    const std::string tag = " " + source + "()]: ";
    for (const std::string& line : log.lines()) {
        const auto at = line.find(tag);
        if (at == std::string::npos) continue;
        // The text after the tag, minus the last character, the newline each captured line ends
        // with.
        out.push_back(line.substr(at + tag.size(), line.size() - at - tag.size() - 1));
    }
    return out;
}

class AppClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance outlives each test, so SetUp and TearDown both put a 1280x720 window into
        // all three records.
        app_.SetScreenSize(1280, 720);
        app_.SetDisplaySettings(Windowed(1280, 720, -1.0), true);
    }
    void TearDown() override {
        app_.SetDisplaySettings(Windowed(1280, 720, -1.0), true);
    }

    AppClass& app_ = AppClass::GetInstance();
    FreshSaveStores stores_;
};

// Before the kit opens the window, borderless full screen measures the display
// in desktop pixels and brings it to window points with the saved scaling.
// (This file's tests run before any test opens the kit window.)
TEST_F(AppClassTest, BorderlessFullScreenBeforeTheWindowOpens) {
    // The setup path under test runs only before the window opens, so the test is skipped once an
    // earlier test has opened it.
    if (kit::IsInitialized()) GTEST_SKIP() << "the kit window is already open";
    kit::DisplayInfo display;
    ASSERT_EQ(kit::GetDisplayInfo(0, &display), 0);
    DisplaySettings s = Windowed(1280, 720, -1.0);
    s.displayMode = 2;
    s.resolutionMagnificationRate = 2.0;
    app_.SetDisplaySettings(s, true);
    LogCapture log;
    app_.UpdateWindowSizes();
    // The saved rate 2 halves the desktop size: a 1920x1080 display gives a 960x540 window.
    const int w = display.width / 2, h = display.height / 2;
    const std::string size = std::to_string(w) + ", " + std::to_string(h);
    EXPECT_EQ(MessagesFrom(log, "AppClass::UpdateWindowSizes"),
              (std::vector<std::string>{
                  "applying maginification rate because it's during the setup.", "saved magrate: 2.00",
                  "width: " + std::to_string(display.width) + " >> " + std::to_string(w) +
                      ", height: " + std::to_string(display.height) + " >> " + std::to_string(h),
                  "SetGraphMode(" + size + ") --> GetWindowScreen() = " + std::to_string(w) + " x " +
                      std::to_string(h),
              }));
    EXPECT_EQ(app_.GetAppliedDisplaySettings().resolvedWidth, w);
    EXPECT_EQ(app_.GetAppliedDisplaySettings().resolvedHeight, h);
    EXPECT_EQ(app_.GetWindowWidth(), w);
    EXPECT_DOUBLE_EQ(app_.GetAppliedDisplaySettings().resolutionMagnificationRate, 2.0);  // kept until the kit runs
    int mw = 0, mh = 0, bits = 0, rate = 0;
    kit::GetGraphMode(&mw, &mh, &bits, &rate);
    EXPECT_EQ(mw, w);
    EXPECT_EQ(mh, h);
    EXPECT_EQ(bits, 32);
    // The graph mode takes the halved size at 32 bits and 60 Hz.
    EXPECT_EQ(rate, 60);
}

TEST_F(AppClassTest, ScaleAndMagnificationOfTheAppliedWindow) {
    struct Case {
        int w, h;
        double internalResolution;
        double scale, magnification;
        bool bilinear;
    };
    const Case cases[] = {
        {2560, 1440, -1.0, 2.0, 1.0, false},
        {1920, 1080, -1.0, 2.0, 0.75, true},
        {1920, 1200, -2.0, 1.5, 1.0, false},
        {1920, 1080, -3.0, 1.0, 1.5, true},
    };
    for (const Case& c : cases) {
        app_.SetDisplaySettings(Windowed(c.w, c.h, c.internalResolution), true);
        EXPECT_EQ(app_.GetWindowWidth(), c.w);
        EXPECT_EQ(app_.GetWindowHeight(), c.h);
        EXPECT_DOUBLE_EQ(app_.GetInternalScale(), c.scale) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(app_.GetMagnification(), c.magnification) << c.w << "x" << c.h;
        // Whole magnifications, 1.0 and 2.0 here, draw without bilinear filtering; 0.75 and 1.5
        // use it.
        EXPECT_EQ(UsesBilinearFilter(app_.GetMagnification()), c.bilinear) << c.w << "x" << c.h;
    }
    // Only the applied record counts; the chosen one waits to be applied.
    app_.SetDisplaySettings(Windowed(2560, 1440, -1.0), false);
    // The window still follows the last applied case, 1920 wide.
    EXPECT_EQ(app_.GetWindowWidth(), 1920);
}

TEST(AppClassFilter, BilinearExactlyWhenTheMagnificationIsNotWhole) {
    struct Case {
        double m;
        bool bilinear;
    };
    // The tolerance lies between 5e-11 and 2e-10 from a whole number, and 0 counts as whole.
    const Case cases[] = {{1.0, false}, {2.0, false}, {1.0 + 5e-11, false}, {1.0 + 2e-10, true},
                          {0.75, true},  {1.5, true},  {0.0, false}};
    for (const Case& c : cases) EXPECT_EQ(UsesBilinearFilter(c.m), c.bilinear) << c.m;
}

TEST_F(AppClassTest, LaunchOptions) {
    LogCapture log;
    // Tokens split on spaces except inside double quotes, which are removed. Options are the
    // tokens with leading dashes, stripped of them, so "--" gives the empty name and the dashless
    // "c" is no option.
    const auto tokens = app_.SetupLaunchOptions("-economy \"--a b\" c --");
    EXPECT_EQ(tokens, (std::vector<std::string>{"-economy", "--a b", "c", "--"}));
    EXPECT_TRUE(app_.HasLaunchOption("economy"));
    EXPECT_TRUE(app_.HasLaunchOption("a b"));
    EXPECT_TRUE(app_.HasLaunchOption(""));
    EXPECT_FALSE(app_.HasLaunchOption("c"));
    EXPECT_FALSE(app_.HasLaunchOption("Economy"));  // exact, case-sensitive
    EXPECT_FALSE(app_.HasLaunchOption("-economy"));
    EXPECT_EQ(MessagesFrom(log, "AppClass::SetupLaunchOptions"),
              (std::vector<std::string>{"lpCmdLine is 21 chars; `-economy \"--a b\" c --`",
                                        "success: 3 option(s) retrieved"}));

    log.Clear();
    // A null command line exits at once; an empty one is measured first and then exits. Both
    // return no tokens.
    EXPECT_TRUE(app_.SetupLaunchOptions(nullptr).empty());
    EXPECT_TRUE(app_.SetupLaunchOptions("").empty());
    EXPECT_EQ(MessagesFrom(log, "AppClass::SetupLaunchOptions"),
              (std::vector<std::string>{"exiting: lpCmdLine is null", "lpCmdLine is 0 chars; ``", "exiting"}));
}

TEST_F(AppClassTest, EconomyAndRestoreOptions) {
    struct Case {
        const char* commandLine;
        bool restored;
    };
    // In every case, "-restore" alone included, image-quality ends at 1 and asset-loading at 0.
    // With "-restore", a 1280x720 window on the primary display at resolution -1 replaces the mode
    // in all three records, while the legacy fields and the rest stay as set.
    const Case cases[] = {{"-economy", false}, {"-restore", true}, {"--economy -restore", true}};
    for (const Case& c : cases) {
        SettingsStore().GetInt(StrCode("image-quality"), 0) = 0;
        SettingsStore().GetInt(StrCode("asset-loading"), 0) = 1;
        DisplaySettings before = Legacy(1920, 1080, 32, 60);
        before.displayID = 5;
        before.internalResolution = 2.0;
        app_.SetDisplaySettings(before, true);

        LogCapture log;
        app_.SetupLaunchOptions(c.commandLine);
        app_.LogOutLaunchOptions();
        EXPECT_EQ(SettingsStore().GetInt(StrCode("image-quality"), 0), 1) << c.commandLine;
        EXPECT_EQ(SettingsStore().GetInt(StrCode("asset-loading"), 0), 0) << c.commandLine;

        DisplaySettings expected = before;
        if (c.restored) {
            expected.displayMode = 0;
            expected.displayID = GetPrimaryDisplayIndex();
            expected.internalResolution = -1.0;
            expected.windowWidth = 1280;
            expected.windowHeight = 720;
        }
        EXPECT_EQ(app_.GetDisplaySettings(), expected) << c.commandLine;
        EXPECT_EQ(app_.GetAppliedDisplaySettings(), expected) << c.commandLine;
        EXPECT_EQ(app_.GetStoredDisplaySettings(), expected) << c.commandLine;
    }
}

TEST_F(AppClassTest, OptionsAreLoggedInOrder) {
    app_.SetupLaunchOptions("-zeta --alpha -economy");
    LogCapture log;
    app_.LogOutLaunchOptions();
    // Options are logged sorted by name, not in command-line order.
    EXPECT_EQ(MessagesFrom(log, "AppClass::LogOutLaunchOptions"),
              (std::vector<std::string>{"Launch Option Specified: `alpha`", "Launch Option Specified: `economy`",
                                        "Launch Option Specified: `zeta`"}));
    app_.SetupLaunchOptions("-x");
    EXPECT_FALSE(app_.HasLaunchOption("zeta"));  // a new command line replaces the set
}

TEST_F(AppClassTest, EnableLogsOpensTheLogFile) {
    TempDir dir(true);
    app_.SetupLaunchOptions("-enable-logs");
    app_.LogOutLaunchOptions();
    // The log file holds only the lines logged after it opened: the path line and the enabling
    // line.
    EXPECT_TRUE(Log::GetInstance().HasFile());
    // The option line comes before the file is open, so it is not in it.
    EXPECT_EQ(dir.Read("logfile.txt"),
              "[0/INFO: SetLogOutput()]: ログファイルのパスを logfile.txt に指定しました。\n"
              "[0/INFO: Main()]: ログ機能が有効化されました\n");
}

TEST_F(AppClassTest, SteamLanguage) {
    struct Case {
        const char* text;
        StringCode expected;
    };
    const Case cases[] = {{"japanese", StrCode("japanese")}, {"Japanese", StrCode("english")},
                          {"", StrCode("english")},          {nullptr, StrCode("english")},
                          {"english", StrCode("english")},   {"japanese ", StrCode("english")}};
    // Only the exact text "japanese" selects Japanese; case variants, a trailing space, empty text
    // and null all give English.
    for (const Case& c : cases) EXPECT_EQ(LanguageCodeFromSteam(c.text), c.expected) << (c.text ? c.text : "null");
}

TEST_F(AppClassTest, CanApplyAndApply) {
    const DisplaySettings legacy = Legacy(1920, 1080, 32, 60);
    app_.SetDisplaySettings(legacy, true);
    DisplaySettings borderless = Windowed(1600, 900, -1.0);
    borderless.displayMode = 2;
    // Borderless full screen is refused over legacy full screen, and a refused apply changes
    // neither the applied nor the stored record.
    EXPECT_FALSE(app_.CanApplyDisplaySettings(borderless));
    EXPECT_FALSE(app_.ApplyDisplaySettings(borderless));
    EXPECT_EQ(app_.GetAppliedDisplaySettings(), legacy);
    EXPECT_EQ(app_.GetStoredDisplaySettings(), legacy);

    DisplaySettings sameMode = legacy;
    sameMode.internalResolution = -2.0;
    // Over legacy full screen another internal resolution may be applied, but another refresh rate
    // may not.
    EXPECT_TRUE(app_.CanApplyDisplaySettings(sameMode));
    DisplaySettings otherRefresh = legacy;
    otherRefresh.legacyFullRefreshRate = 75;
    EXPECT_FALSE(app_.CanApplyDisplaySettings(otherRefresh));

    const DisplaySettings windowed = Windowed(1280, 720, -1.0);
    app_.SetDisplaySettings(windowed, true);
    // Windowed to legacy full screen is refused too.
    EXPECT_FALSE(app_.CanApplyDisplaySettings(legacy));
    DisplaySettings larger = Windowed(1600, 900, -1.0);
    EXPECT_TRUE(app_.ApplyDisplaySettings(larger));
    EXPECT_EQ(app_.GetStoredDisplaySettings().windowWidth, 1280);  // the applied record before the change
    EXPECT_EQ(app_.GetAppliedDisplaySettings().windowWidth, 1600);
    EXPECT_EQ(app_.GetAppliedDisplaySettings().resolvedWidth, 1600);
    EXPECT_EQ(app_.GetDisplaySettings().windowWidth, 1280);  // the chosen record is not touched
}

TEST_F(AppClassTest, KeepRevertAndRememberMoveOneRecordEach) {
    ASSERT_TRUE(app_.ApplyDisplaySettings(Windowed(1600, 900, -1.0)));
    // Keep copies applied into chosen; stored still holds the 1280 it received from the first
    // apply.
    app_.KeepAppliedDisplaySettings();
    EXPECT_EQ(app_.GetDisplaySettings().windowWidth, 1600);
    EXPECT_EQ(app_.GetStoredDisplaySettings().windowWidth, 1280);

    ASSERT_TRUE(app_.ApplyDisplaySettings(Windowed(1920, 1080, -1.0)));
    // The second apply pushed 1600 into stored; Revert brings it back into applied and resizes the
    // window to it.
    app_.RevertDisplaySettings();
    EXPECT_EQ(app_.GetAppliedDisplaySettings().windowWidth, 1600);
    EXPECT_EQ(app_.GetAppliedDisplaySettings().resolvedWidth, 1600);  // the window follows
    EXPECT_EQ(app_.GetDisplaySettings().windowWidth, 1600);

    ASSERT_TRUE(app_.ApplyDisplaySettings(Windowed(1920, 1080, -1.0)));
    // Remember copies the applied 1920 into stored.
    app_.RememberAppliedDisplaySettings();
    EXPECT_EQ(app_.GetStoredDisplaySettings().windowWidth, 1920);
}

TEST_F(AppClassTest, ForcedWindowFreezesEveryRecord) {
    const DisplaySettings start = app_.GetDisplaySettings();
    // While the window is forced, CanApply is false but Apply returns true. No call below changes
    // a record or writes to a store, so after forcing ends all three records still equal start.
    app_.SetWindowForced(true);
    const DisplaySettings larger = Windowed(1600, 900, -1.0);
    EXPECT_FALSE(app_.CanApplyDisplaySettings(larger));
    EXPECT_TRUE(app_.ApplyDisplaySettings(larger));  // reports the forced window
    app_.SetDisplaySettings(larger, true);
    app_.KeepAppliedDisplaySettings();
    app_.RevertDisplaySettings();
    app_.RememberAppliedDisplaySettings();
    SaveFileHandler other;
    app_.StoreDisplaySettingsToDataHolder(other);
    app_.SetWindowForced(false);
    EXPECT_EQ(app_.GetDisplaySettings(), start);
    EXPECT_EQ(app_.GetAppliedDisplaySettings(), start);
    EXPECT_EQ(app_.GetStoredDisplaySettings(), start);
    EXPECT_FALSE(other.HasInt(kDisplayConfig, StrCode("displayMode")));
}

TEST_F(AppClassTest, RetrieveAndStoreDisplaySettings) {
    SaveFileHandler& store = SettingsStore();
    store.GetInt(kDisplayConfig, StrCode("displayMode")) = 1;
    store.GetInt(kDisplayConfig, StrCode("windowWidth")) = 1600;
    store.GetDouble(kDisplayConfig, StrCode("internalResolution")) = -2.0;
    store.GetInt(kDisplayConfig, StrCode("legacyFullBit")) = 16;
    LogCapture log;
    app_.RetrieveDisplaySettingsFromDataHolder();
    // Only keys found in the store are logged and set, doubles with two decimals; the others keep
    // the values the record had.
    EXPECT_EQ(MessagesFrom(log, "AppClass::RetrieveDisplaySettingsFromDataHolder"),
              (std::vector<std::string>{"Retrieving Display Settings....", "DataHolder pointer is set properly.",
                                        "displayMode set: 1", "windowWidth set: 1600",
                                        "internalResolution set: -2.00", "legacyFullBit set: 16",
                                        "Data retrieve complete"}));
    const DisplaySettings s = app_.GetDisplaySettings();
    EXPECT_EQ(s.displayMode, 1);
    EXPECT_EQ(s.displayID, GetPrimaryDisplayIndex());
    EXPECT_EQ(s.windowWidth, 1600);
    EXPECT_EQ(s.windowHeight, 720);
    EXPECT_DOUBLE_EQ(s.internalResolution, -2.0);
    EXPECT_DOUBLE_EQ(s.resolutionMagnificationRate, 1.0);
    // The retrieved settings become all three records.
    EXPECT_EQ(app_.GetAppliedDisplaySettings(), s);
    EXPECT_EQ(app_.GetStoredDisplaySettings(), s);

    SaveFileHandler other;
    // Store writes each settings field under the display category, but not the resolved size.
    app_.StoreDisplaySettingsToDataHolder(other);
    EXPECT_EQ(other.GetInt(kDisplayConfig, StrCode("displayMode")), 1);
    EXPECT_EQ(other.GetInt(kDisplayConfig, StrCode("windowWidth")), 1600);
    EXPECT_EQ(other.GetInt(kDisplayConfig, StrCode("windowHeight")), 720);
    EXPECT_EQ(other.GetInt(kDisplayConfig, StrCode("legacyFullWidth")), s.legacyFullWidth);
    EXPECT_DOUBLE_EQ(other.GetDouble(kDisplayConfig, StrCode("internalResolution")), -2.0);
    EXPECT_DOUBLE_EQ(other.GetDouble(kDisplayConfig, StrCode("resolutionMagnificationRate")), 1.0);
    EXPECT_FALSE(other.HasInt(kDisplayConfig, StrCode("resolvedWidth")));
}

// The headless display lists no usable full-screen mode: the legacy mode
// falls back to the screen size and legacy full screen becomes windowed.
TEST_F(AppClassTest, DisplayWithoutModesLeavesLegacyFullScreen) {
    SaveFileHandler& store = SettingsStore();
    store.GetInt(kDisplayConfig, StrCode("displayMode")) = 3;
    store.GetInt(kDisplayConfig, StrCode("displayID")) = 7;  // not a display: the primary one is used
    store.GetInt(kDisplayConfig, StrCode("legacyFullWidth")) = 1920;
    app_.RetrieveDisplaySettingsFromDataHolder();
    const DisplaySettings s = app_.GetAppliedDisplaySettings();
    EXPECT_EQ(s.displayMode, 0);
    EXPECT_EQ(s.displayID, 7);
    // With no usable mode the legacy size falls back to the 1280x720 screen at 32 bits and 60 Hz,
    // and mode 3 becomes windowed. The record keeps the saved display ID 7.
    EXPECT_EQ(s.legacyFullWidth, 1280);
    EXPECT_EQ(s.legacyFullHeight, 720);
    EXPECT_EQ(s.legacyFullBit, 32);
    EXPECT_EQ(s.legacyFullRefreshRate, 60);
}

TEST_F(AppClassTest, LanguageFromTheSteamClient) {
    TempDir dir(true);
    struct Case {
        const char* lang;
        const char* steamText;
        StringCode expected;
    };
    const Case cases[] = {{"ja_JP.UTF-8", "japanese", StrCode("japanese")},
                          {"en_US.UTF-8", "english", StrCode("english")}};
    // setenv changes LANG for the whole process, so the old value, or its absence, is put back
    // after the loop.
    const char* saved = std::getenv("LANG");
    const std::string savedLang = saved ? saved : "";
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        ASSERT_TRUE(steam::SteamAPI_Init(480));
        LogCapture log;
        EXPECT_EQ(app_.SetCurrentLanguageAutomatically(), c.expected);
        EXPECT_EQ(app_.GetLanguage(), c.expected);
        EXPECT_EQ(MessagesFrom(log, "SetCurrentLanguageAutomatically"),
                  (std::vector<std::string>{std::string("auto-language (steam) : ") + c.steamText}));
        steam::SteamAPI_Shutdown();
    }
    if (saved) {
        setenv("LANG", savedLang.c_str(), 1);
    } else {
        unsetenv("LANG");
    }
}

// ---- with the kit's window open ---------------------------------------------

// The centring lines for a window of w x h on display 0.
struct Centring {
    // Expected centring lines for display 0. The position is (display size - window size) / 2 +
    // display origin; for example, a 1920x1080 display at (0, 0) puts a 1280x720 window at (320,
    // 180).
    kit::DisplayInfo display{};
    Centring() { EXPECT_EQ(kit::GetDisplayInfo(0, &display), 0); }
    std::string MonitorLine() const {
        return "usingMonitor = 0, dispRect = (" + std::to_string(display.x) + ", " + std::to_string(display.y) +
               "), dispSize = (" + std::to_string(display.width) + " x " + std::to_string(display.height) + ")";
    }
    std::string PositionLine(int w, int h) const {
        return "target window position = (" + std::to_string((display.width - w) / 2 + display.x) + ", " +
               std::to_string((display.height - h) / 2 + display.y) + ")";
    }
};

class AppClassWindowTest : public AppClassTest {
protected:
    void SetUp() override {
        test_support::EnsureKitWindow();
        AppClassTest::SetUp();
        // The graph mode is saved before forcing 1280x720, so TearDown can put the previous mode
        // back.
        kit::GetGraphMode(&graphW_, &graphH_, nullptr, nullptr);
        kit::SetGraphMode(1280, 720, 32, 60);
        // The kit's drawing state outlives the test: the next test in the
        // binary, whatever it is, must find it as this one did.
        kit::GetDrawBright(&bright_[0], &bright_[1], &bright_[2]);
        kit::GetDrawBlendMode(&blendMode_, &blendParam_);
        drawMode_ = kit::GetDrawMode();
    }
    void TearDown() override {
        // The present tests delete the screen they left as draw target, so the back buffer is
        // selected before the rest is restored.
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBright(bright_[0], bright_[1], bright_[2]);
        kit::SetDrawBlendMode(blendMode_, blendParam_);
        kit::SetDrawMode(drawMode_);
        kit::SetGraphMode(graphW_, graphH_, 32, 60);
        AppClassTest::TearDown();
    }

    int graphW_ = 0, graphH_ = 0;
    int bright_[3] = {255, 255, 255};
    int blendMode_ = 0, blendParam_ = 0, drawMode_ = 0;
};

TEST_F(AppClassWindowTest, PresentScreensCentresAndMagnifies) {
    struct Case {
        int w, h;
        double internalResolution;
        int barX, barY;  // bar widths at the sides and at top and bottom
    };
    const Case cases[] = {
        {1920, 1200, -2.0, 0, 60},  // scale 1.5, magnification 1.0
        {2000, 720, -1.0, 360, 0},  // scale 1, magnification 1.0
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(app_.ApplyDisplaySettings(Windowed(c.w, c.h, c.internalResolution)));
        GraphControl& graphs = GraphControl::GetInstance();
        graphs.CreateScreen("present-test", 1.0);
        const ScreenInfo* screen = graphs.FindScreen(StrCode("present-test"));
        ASSERT_NE(screen, nullptr);
        // The screen is created at the internal scale: 1280 * 1.5 = 1920 wide in the first case.
        EXPECT_EQ(screen->graphWidth, static_cast<int>(1280 * app_.GetInternalScale()));
        test_support::FillScreen(screen->graphHandle, 255, 255, 255, 255);
        test_support::FillScreen(kit::kBackBuffer, 200, 100, 50, 255);

        // The caller's drawing state, to be restored.
        const int other = kit::MakeScreen(8, 8, true);
        kit::SetDrawScreen(other);
        kit::SetDrawBright(10, 20, 30);
        kit::SetDrawBlendMode(1, 128);
        kit::SetDrawMode(kit::kDrawModeBilinear);

        app_.PresentScreens(0, {StrCode("present-test")});

        // PresentScreens hands back the caller's draw screen, brightness, blend mode and draw mode
        // unchanged.
        EXPECT_EQ(kit::GetDrawScreen(), other);
        int r = 0, g = 0, b = 0, mode = 0, param = 0;
        kit::GetDrawBright(&r, &g, &b);
        kit::GetDrawBlendMode(&mode, &param);
        EXPECT_EQ((std::vector<int>{r, g, b, mode, param}), (std::vector<int>{10, 20, 30, 1, 128}));
        EXPECT_EQ(kit::GetDrawMode(), kit::kDrawModeBilinear);
        kit::DeleteImage(other);

        const test_support::Pixels px = test_support::ReadBack(kit::kBackBuffer);
        ASSERT_EQ(px.w, c.w);
        ASSERT_EQ(px.h, c.h);
        auto rgb = [&](int x, int y) {
            const uint8_t* p = px.at(x, y);
            return std::vector<int>{p[0], p[1], p[2]};
        };
        const std::vector<int> black{0, 0, 0}, white{255, 255, 255};
        // Points just inside each bar edge show the white screen, and points in the bars show
        // black.
        for (int y : {c.barY, c.h / 2, c.h - c.barY - 1}) {
            for (int x : {c.barX, c.w / 2, c.w - c.barX - 1}) EXPECT_EQ(rgb(x, y), white) << x << "," << y;
        }
        if (c.barY > 0) {
            for (int y : {0, c.barY - 1, c.h - c.barY, c.h - 1}) {
                for (int x : {0, c.w / 2, c.w - 1}) EXPECT_EQ(rgb(x, y), black) << x << "," << y;
            }
        }
        if (c.barX > 0) {
            for (int x : {0, c.barX - 1, c.w - c.barX, c.w - 1}) {
                for (int y : {0, c.h / 2, c.h - 1}) EXPECT_EQ(rgb(x, y), black) << x << "," << y;
            }
        }
    }
}

TEST_F(AppClassWindowTest, PresentScreensWithoutClearAndWithTheDefaultScreen) {
    ASSERT_TRUE(app_.ApplyDisplaySettings(Windowed(1280, 720, -1.0)));
    GraphControl& graphs = GraphControl::GetInstance();
    graphs.CreateScreen("present-test", 1.0);
    const ScreenInfo* fallback = graphs.GetScreenOrDefault(0);
    ASSERT_NE(fallback, nullptr);
    // An unknown screen code falls back to the default screen, the one with code 0.
    EXPECT_EQ(graphs.GetScreenOrDefault(StrCode("no-such-screen")), fallback);
    // A half-transparent default screen over an uncleared back buffer.
    test_support::FillScreen(fallback->graphHandle, 0, 0, 128, 128);
    test_support::FillScreen(kit::kBackBuffer, 200, 100, 50, 255);
    // Clear colour -1 leaves the back buffer as it was, and the default screen at alpha 128 blends
    // over it.
    app_.PresentScreens(-1, {StrCode("no-such-screen")});
    const test_support::Pixels px = test_support::ReadBack(kit::kBackBuffer);
    const uint8_t* p = px.at(640, 360);
    EXPECT_NEAR(p[0], 100, 1);  // 200 * (1 - 128/255)
    EXPECT_NEAR(p[1], 50, 1);
    // Blue is 128 + 50 * (1 - 128/255), about 153.
    EXPECT_NEAR(p[2], 128 + 25, 1);

    // A clear colour fills the window before the screens go over it.
    test_support::FillScreen(fallback->graphHandle, 0, 0, 0, 0);
    kit::SetDrawBright(0, 0, 0);  // the caller's brightness does not tint the present
    // 0x336699 is read as red 0x33, green 0x66, blue 0x99, and the fully transparent screen lets
    // it show through.
    app_.PresentScreens(0x336699, {0});
    const test_support::Pixels back = test_support::ReadBack(kit::kBackBuffer);
    const uint8_t* q = back.at(640, 360);
    EXPECT_EQ((std::vector<int>{q[0], q[1], q[2]}), (std::vector<int>{0x33, 0x66, 0x99}));
    kit::SetDrawBright(255, 255, 255);
}

TEST_F(AppClassWindowTest, UpdateWindowSizesSavesTheScalingAndCentres) {
    const Centring centring;
    DisplaySettings s = Windowed(1920, 1080, -1.0);
    s.resolutionMagnificationRate = 2.0;
    app_.SetDisplaySettings(s, true);
    FontControl& fonts = FontControl::GetInstance();
    // A marked compiled row shows that UpdateWindowSizes clears the rows' serial ids: 99 becomes
    // 0.
    fonts.GetCompiledRow(17).key.serialId = 99;
    LogCapture log;
    app_.UpdateWindowSizes();
    int ww = 0, wh = 0;
    kit::GetWindowSize(&ww, &wh);
    const std::vector<std::string> lines = MessagesFrom(log, "AppClass::UpdateWindowSizes");
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "SetGraphMode(1920, 1080) --> GetWindowScreen() = " + std::to_string(ww) + " x " +
                            std::to_string(wh));
    EXPECT_EQ(lines[1], "saving maginification rate... saved: 2.00, retrieved: 1.00");
    EXPECT_EQ(lines[2], centring.MonitorLine());
    EXPECT_EQ(lines[3], "windowSize = (" + std::to_string(ww) + " x " + std::to_string(wh) + "), extRate = 1.00");
    EXPECT_EQ(lines.back(), centring.PositionLine(1920, 1080));
    for (const DisplaySettings& r : {app_.GetDisplaySettings(), app_.GetAppliedDisplaySettings(),
                                     app_.GetStoredDisplaySettings()}) {
        // The saved rate 2 moves into the font control's text scale, every record returns to 1,
        // and the text centre is half of 1280x720.
        EXPECT_DOUBLE_EQ(r.resolutionMagnificationRate, 1.0);
    }
    EXPECT_DOUBLE_EQ(fonts.GetTextScale(), 2.0);
    EXPECT_DOUBLE_EQ(fonts.GetCenterX(), 640.0);
    EXPECT_DOUBLE_EQ(fonts.GetCenterY(), 360.0);
    EXPECT_EQ(fonts.GetCompiledRow(17).key.serialId, 0u);
}

TEST_F(AppClassWindowTest, WrongWindowSizeIsCorrectedWhenCentring) {
    const Centring centring;
    DisplaySettings s = Windowed(1280, 720, -1.0);
    s.displayMode = 1;
    app_.SetDisplaySettings(s, true);
    kit::SetGraphMode(1000, 700, 32, 60);  // the window is not the size the settings expect
    LogCapture log;
    // A mode 1 window of the wrong size is logged with a warning and centred using the expected
    // 1280x720.
    app_.InitializeWindowSizes_post();
    EXPECT_EQ(MessagesFrom(log, "AppClass::InitializeWindowSizes_post"),
              (std::vector<std::string>{
                  centring.MonitorLine(),
                  "windowSize = (1000 x 700), extRate = 1.00",
                  "wrong window size has been retrieved - adjusting.",
                  "expected: (1280 x 720)",
                  centring.PositionLine(1280, 720),
              }));
    EXPECT_TRUE(log.Contains("[1/WARNING: AppClass::InitializeWindowSizes_post()]: expected: (1280 x 720)"));
}

TEST_F(AppClassWindowTest, InitializeWindowSizesPostReappliesAChangedScaling) {
    kit::DisplayInfo display;
    ASSERT_EQ(kit::GetDisplayInfo(0, &display), 0);
    struct Case {
        int mode;
        std::vector<std::string> firstLines;
        bool centred;
        int resolvedW, resolvedH;
    };
    const std::string dispSize = std::to_string(display.width) + " x " + std::to_string(display.height);
    // Rate 1.5 differs from the running 1.0, so the window is re-applied. Mode 0 gets its resolved
    // 1280x720 without centring; mode 2 gets display 0's full size and is centred.
    const Case cases[] = {
        {0, {"maginification rate differs. saved: 1.50, retrieved: 1.00", "re-applying window width/height... : 1280 x 720"},
         false, 1280, 720},
        {2,
         {"maginification rate differs. saved: 1.50, retrieved: 1.00",
          "re-applying window width/height, using monitor 1's setting : " + dispSize},
         true, display.width, display.height},
    };
    for (const Case& c : cases) {
        DisplaySettings s = Windowed(1280, 720, -1.0);
        s.displayMode = c.mode;
        s.resolvedWidth = 1280;
        s.resolvedHeight = 720;
        s.resolutionMagnificationRate = 1.5;
        app_.SetDisplaySettings(s, true);
        LogCapture log;
        app_.InitializeWindowSizes_post();
        const std::vector<std::string> lines = MessagesFrom(log, "AppClass::InitializeWindowSizes_post");
        ASSERT_GE(lines.size(), 2u) << c.mode;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), c.firstLines) << c.mode;
        EXPECT_EQ(log.Contains("target window position"), c.centred) << c.mode;
        EXPECT_EQ(app_.GetAppliedDisplaySettings().resolvedWidth, c.resolvedW) << c.mode;
        EXPECT_EQ(app_.GetAppliedDisplaySettings().resolvedHeight, c.resolvedH) << c.mode;
        // Either way the chosen record's rate goes back to 1.
        EXPECT_DOUBLE_EQ(app_.GetDisplaySettings().resolutionMagnificationRate, 1.0) << c.mode;
        int mw = 0, mh = 0;
        kit::GetGraphMode(&mw, &mh, nullptr, nullptr);
        EXPECT_EQ(mw, c.resolvedW) << c.mode;
        EXPECT_EQ(mh, c.resolvedH) << c.mode;
    }
    // Legacy full screen keeps its mode: nothing to re-apply.
    DisplaySettings legacy = Legacy(1280, 720, 32, 60);
    legacy.resolutionMagnificationRate = 1.5;
    app_.SetDisplaySettings(legacy, true);
    LogCapture log;
    app_.InitializeWindowSizes_post();
    // Legacy full screen logs nothing here and keeps rate 1.5.
    EXPECT_TRUE(MessagesFrom(log, "AppClass::InitializeWindowSizes_post").empty());
    EXPECT_DOUBLE_EQ(app_.GetAppliedDisplaySettings().resolutionMagnificationRate, 1.5);
}

}  // namespace
