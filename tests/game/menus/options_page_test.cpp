// The options page with the real page manager, opened from the title page by
// its CONFIG entry, keys through the real input update and the title song on
// the kit's manual sound device.
#include "game/menus/options_page.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/config/display_configurator.h"
#include "engine/config/input_configurator.h"
#include "engine/core/app_class.h"
#include "engine/core/process_manager.h"
#include "engine/core/save_file_handler.h"
#include "engine/core/settings.h"
#include "engine/core/text_bundle.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_pages.h"
#include "game/menus/menu_state.h"
#include "game/menus/title_page.h"
#include "game/scenes/calibration_scene.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/virtual_input.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/log_capture.h"
#include "tests/support/song_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Audio samples pumped through the kit's manual sound device on each Frame call, so the title song
// advances by one frame per call.
constexpr int64_t kFrameSamples = 735;

class OptionsPageTest : public SongFixture {
protected:
    void SetUp() override {
        SongFixture::SetUp();
        // Bindings for the four menu directions are loaded here so that the keys pushed through
        // the virtual input reach the cursor logic.
        for (const char* name : {"menu-up", "menu-down", "menu-left", "menu-right"}) {
            InputControl::GetInstance().GetGameInput(name)->LoadBindings();
        }
        GraphControl& g = GraphControl::GetInstance();
        g.requestPending = g.unloadOthers = g.loadAsync = 0;
        // The primitive drawer is pointed at this fixture's field so that the boxes and counts
        // checked by the preview tests come from these frames; TearDown clears the pointer before
        // the field is destroyed.
        Primitive::GetInstance().boundField = &field_;
        LoadSettings(true);
    }
    void TearDown() override {
        Primitive::GetInstance().boundField = nullptr;
        // The page manager is a singleton, so it is reset here or pages opened by one test would
        // still be active in the next.
        ProcessManager::GetInstance().Reset();
        SongFixture::TearDown();
    }

    MenuScreens& menus() { return menuScreens(); }
    ProcessManager& pages() { return ProcessManager::GetInstance(); }
    MenuEntry& entry(int i) { return menus().optionsEntries[i]; }
    std::string label(int i) { return entry(i).text; }

    // All keys are released and the held ones pushed again on every call, so a key stays pressed
    // only over consecutive calls that list it. Draw jobs and primitive counts are cleared before
    // main_menu runs, so captures afterwards hold just this frame's drawing.
    void Frame(const std::vector<int>& held = {}) {
        ReleaseKeys();
        for (int key : held)
            kit::PushKeyEvent(key, true);
        Pump(kFrameSamples);
        ClearJobs(field_);
        Primitive::GetInstance().ResetCounts();
        main_menu(&field_);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // A key pressed for one frame and released on the next.
    void Tap(int key) {
        Frame({key});
        Frame();
    }
    // The title page live, then its CONFIG entry chosen; the options page
    // live and settled.
    void OpenOptions() {
        // The tutorial flag and the finished logo and opening states are set up front so that
        // three frames bring the title page up without it running those steps.
        GameStore().GetInt(kTutorialDoneCategory, 0) = 1;
        menus().logoPhase = kLogoDone;
        menus().openingStarted = true;
        menus().openingState = kOpeningSkipAsked;
        Frames(3);
        // An ASSERT inside a helper returns only from the helper; the calling test keeps running
        // after it fails.
        ASSERT_TRUE(pages().IsActivated(titlePage));
        // Title row 4 is the CONFIG entry; the 40 frames after ok let the page switch finish.
        menus().titleCursor = 4;
        Tap(kZ);
        Frames(40);
        ASSERT_TRUE(pages().IsActivated(optionsPage));
    }
    void Reopen() {
        // The first cancel moves the cursor to Back; a second cancel on Back leaves for the title,
        // after which CONFIG is chosen again.
        Tap(kX);
        if (menus().optionsCursor == kOptBack) Tap(kX);
        Frames(40);
        ASSERT_TRUE(pages().IsActivated(titlePage));
        menus().titleCursor = 4;
        Tap(kZ);
        Frames(40);
        ASSERT_TRUE(pages().IsActivated(optionsPage));
    }
    // An unlock notice queued and on screen.
    void ShowUnlockNotice() {
        queueUnlockNotice(StrCode("unlock_training"));
        // Waits at most 60 frames for the notice to appear, then 60 more so that it is past the
        // time in which it ignores keys.
        for (int i = 0; i < 60 && !menus().unlockNoticeShowing; ++i)
            Frame();
        Frames(60);  // past the time it takes no input
        ASSERT_TRUE(menus().unlockNoticeShowing);
    }
    // One cancel, then frames until it has gone.
    void CloseUnlockNotice(bool press = true) {
        if (press) Tap(kX);
        for (int i = 0; i < 120 && menus().unlockNoticeShowing; ++i)
            Frame();
        ASSERT_FALSE(menus().unlockNoticeShowing);
    }
    // Places the cursor directly without input: the old entry is asked to close and the new one to
    // open, as a real move would do, but no cursor sound is played.
    void MoveTo(int cursor) {
        MenuEntryState::requestClose(entry(menus().optionsCursor));
        menus().optionsCursor = cursor;
        MenuEntryState::requestOpen(entry(cursor));
    }

    // The page writes the files into the working folder.
    TempDir dir{true};
    DrawField field_{33};
    LogCapture log;
};

TEST_F(OptionsPageTest, CursorWrapsSkipsHeadingsAndIsKeptBetweenOpenings) {
    OpenOptions();
    EXPECT_EQ(menus().optionsCursor, kOptDisplay);
    EXPECT_EQ(entry(kOptDisplay).state, kEntryOpen);
    Tap(kUp);
    EXPECT_EQ(menus().optionsCursor, kOptBack) << "up from the first row wraps to Back";
    Tap(kDown);
    EXPECT_EQ(menus().optionsCursor, kOptDisplay) << "down from Back skips the heading 0";
    // Each move starts from a row placed by MoveTo; one press of the key must land on the listed
    // row and play exactly one cursor sound.
    const struct {
        int from, key, want;
    } moves[] = {
        {kOptControls, SongFixture::kDown, kOptAdvancedDrawing},
        {kOptAdvancedDrawing, SongFixture::kUp, kOptControls},
        {kOptFpsLimit, SongFixture::kDown, kOptBgmVolume},
        {kOptAudioMode, SongFixture::kDown, kOptAudioOffset},
        {kOptCalibration, SongFixture::kDown, kOptGrazeSupport},
        {kOptGrazeSupport, SongFixture::kUp, kOptCalibration},
    };
    for (const auto& m : moves) {
        MoveTo(m.from);
        Frame({m.key});
        EXPECT_EQ(menus().optionsCursor, m.want) << m.from;
        EXPECT_EQ(SoundsOf(kMenuCursorSE).size(), 1u);
        // A frame with no keys, so that the next iteration's key counts as a new press.
        Frame();
    }
    // From Calibration or SE Volume, Reopen's first cancel jumps to Back and the second leaves, so
    // the cursor kept for the next opening is Back.
    MoveTo(kOptCalibration);
    Reopen();
    EXPECT_EQ(menus().optionsCursor, kOptBack) << "cancel jumped to Back, which left";
    MoveTo(kOptSeVolume);
    Reopen();
    EXPECT_EQ(menus().optionsCursor, kOptBack);
}

TEST_F(OptionsPageTest, CancelJumpsToBackThenLeavesWritingTheFiles) {
    OpenOptions();
    // Both files are removed first, so their existence afterwards shows that this close wrote
    // them.
    std::filesystem::remove(dir.path() / "settings.dat");
    std::filesystem::remove(dir.path() / "game_Save.wbq");
    MoveTo(kOptBgmVolume);
    // One left step takes the stored BGM volume from 60 to 50, the value read back from the file
    // below.
    Tap(kLeft);
    Frame({kX});
    EXPECT_EQ(menus().optionsCursor, kOptBack);
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_TRUE(pages().IsActivated(optionsPage));
    Frame();
    // A cancel on Back leaves with the decide sound; the cancel-sound count stays at the 1 of the
    // earlier jump.
    Frame({kX});
    EXPECT_EQ(SoundsOf(kMenuCancelSE).size(), 1u);
    EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u);
    // The files are written one frame after the leaving cancel, not in the same frame.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.dat")) << "written on the next frame";
    Frame();
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "settings.dat"));
    SaveFileHandler read;
    ASSERT_TRUE(read.LoadFromFile((dir.path() / "settings.dat").c_str()));
    EXPECT_EQ(read.GetInt(StrCode("bgm-volume"), 0), 50);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "game_Save.wbq"));
    Frames(40);
    EXPECT_TRUE(pages().IsActivated(titlePage));
}

TEST_F(OptionsPageTest, LeftAndRightChangeEachRowWithinItsRange) {
    OpenOptions();
    const struct {
        int entry;
        const char* key;
        int stored;
        // Where ok is held together with a direction, the offset rows step by 10 instead of 1.
        std::vector<int> keys;  // held together for one frame
        int want;
        const char* label;
    } cases[] = {
        {kOptBgmVolume, "bgm-volume", 60, {kRight}, 70, "BGM Volume    -- 70 %"},
        {kOptBgmVolume, "bgm-volume", 100, {kRight}, 100, "BGM Volume    -- 100 %"},
        {kOptBgmVolume, "bgm-volume", 0, {kLeft}, 0, "BGM Volume    -- 0 %"},
        {kOptSeVolume, "se-volume", 5, {kLeft}, 0, "SE Volume     -- 0 %"},
        {kOptInputWindow, "input-window", 9, {kRight}, 9, "Input Window  -- 9 Frames"},
        {kOptInputWindow, "input-window", 0, {kLeft}, 0, "Input Window  -- 0 Frames"},
        {kOptAudioMode, "audio-mode", 4, {kRight}, 0, "Audio Mode    -- Auto"},
        {kOptAudioMode, "audio-mode", 0, {kLeft}, 4, "Audio Mode    -- WASAPI(Shared)"},
        {kOptAudioMode, "audio-mode", 7, {kRight}, 0, "Audio Mode    -- Auto"},
        {kOptAudioOffset, "audio-offset", 0, {kLeft}, -1, "Audio Offset  -- -1 ms"},
        {kOptAudioOffset, "audio-offset", 495, {kZ, kRight}, 500, "Audio Offset  -- +500 ms"},
        {kOptVideoOffset, "video-offset", -3, {kZ, kLeft}, -13, "Video Offset  -- -13 ms"},
        {kOptVideoOffset, "video-offset", -500, {kLeft}, -500, "Video Offset  -- -500 ms"},
        {kOptWaitMode, "wait-mode", 0, {kLeft}, 1, "Wait Mode     -- STRICT"},
        {kOptWaitMode, "wait-mode", 1, {kRight}, 0, "Wait Mode     -- LENIENT"},
        {kOptBeatDisplay, "beat-display", 4, {kRight}, 0, "Beat Display  -- OFF"},
        {kOptDiagonalButton, "diagonal-button", 0, {kLeft}, 3, "Diagonal Btn  -- ROTATE 45' CLOCKWISE"},
        {kOptDamageNumber, "damage-number", 0, {kRight}, 1, "Damage Number -- ENEMY DMG"},
        {kOptDamageNumber, "damage-number", 1, {kRight}, 3, "Damage Number -- ENEMY DMG + PLAYER HEAL"},
        {kOptDamageNumber, "damage-number", 3, {kRight}, 7, "Damage Number -- ALL"},
        {kOptDamageNumber, "damage-number", 7, {kRight}, 0, "Damage Number -- DISABLED"},
        {kOptDamageNumber, "damage-number", 0, {kLeft}, 7, "Damage Number -- ALL"},
        {kOptDamageNumber, "damage-number", 3, {kLeft}, 1, "Damage Number -- ENEMY DMG"},
        {kOptDamageNumber, "damage-number", 2, {kLeft}, 0, "Damage Number -- DISABLED"},
        {kOptDamageNumber, "damage-number", 2, {kRight}, 0, "Damage Number -- DISABLED"},
        {kOptHpBarStyle, "hpbar-style", -1, {kRight}, 0, "HPBar Style   -- Type A"},
        {kOptHpBarStyle, "hpbar-style", 0, {kLeft}, 3, "HPBar Style   -- Type D"},
        {kOptHpBarColor, "hpbar-color", 4, {kRight}, 0, "HPBar Color   -- Type A"},
        {kOptControlGuide, "button-guide-disabled", 0, {kRight}, 1, "Control Guide -- OFF"},
        {kOptGrazeSupport, "graze-support", 5, {kLeft}, 0, "Graze Support -- NO"},
        {kOptImageQuality, "image-quality", 0, {kRight}, 1, "Image Quality -- Economy"},
        {kOptAssetLoading, "asset-loading", 1, {kLeft}, 0, "Asset Loading -- Saving"},
    };
    for (const auto& c : cases) {
        MoveTo(c.entry);
        // The stored value is written directly before the frame, so each case starts from its own
        // value whatever the earlier cases left.
        SettingInt(c.key) = c.stored;
        const size_t sounds = SoundsOf(kMenuCursorSE).size();
        Frame(c.keys);
        EXPECT_EQ(SettingInt(c.key), c.want) << c.key << " from " << c.stored;
        EXPECT_EQ(label(c.entry), c.label) << c.key << " from " << c.stored;
        // Every press plays one cursor sound, even one that meets a clamp and leaves the value
        // unchanged.
        EXPECT_EQ(SoundsOf(kMenuCursorSE).size(), sounds + 1) << c.key;
        Frame();
    }
}

TEST_F(OptionsPageTest, ChangesReachTheEngineAtOnce) {
    OpenOptions();
    MoveTo(kOptBgmVolume);
    Tap(kLeft);
    // Volume percentages reach the sound engine divided by 100: the BGM's 60 stepped down to 50
    // becomes a master volume of 0.5.
    EXPECT_DOUBLE_EQ(SoundControl::GetInstance().masterVolumes[SoundControl::kBgmMasterVolume], 0.5);
    MoveTo(kOptSeVolume);
    Tap(kRight);
    EXPECT_DOUBLE_EQ(SoundControl::GetInstance().masterVolumes[SoundControl::kSeMasterVolume], 0.8);
    MoveTo(kOptAudioOffset);
    Tap(kRight);
    EXPECT_EQ(Applied().audioOffsetMs, 1);
    MoveTo(kOptVideoOffset);
    Tap(kLeft);
    EXPECT_EQ(Applied().videoOffsetMs, -1);
    MoveTo(kOptWaitMode);
    Tap(kRight);
    EXPECT_EQ(Applied().waitMode, 1);
    MoveTo(kOptBeatDisplay);
    Tap(kRight);
    Tap(kRight);
    // Two right presses from 0 give beat display 2, whose label reads Type A2.
    EXPECT_EQ(Applied().beatDisplay, 2);
    EXPECT_EQ(label(kOptBeatDisplay), "Beat Display  -- Type A2");
}

TEST_F(OptionsPageTest, LanguageCyclesAndAutoAsksSteamAtOnce) {
    OpenOptions();
    MoveTo(kOptLanguage);
    EXPECT_EQ(label(kOptLanguage), "Language      -- AUTO");
    Tap(kRight);
    EXPECT_EQ(label(kOptLanguage), "Language      -- JAPANESE");
    EXPECT_EQ(AppClass::GetInstance().GetLanguage(), kLanguageJapanese);
    Tap(kRight);
    EXPECT_EQ(label(kOptLanguage), "Language      -- ENGLISH");
    EXPECT_EQ(AppClass::GetInstance().GetLanguage(), kLanguageEnglish);
    // The app language is set to Japanese first so that the AUTO step, with no language from
    // Steam, can be seen to change it to English.
    AppClass::GetInstance().SetLanguage(kLanguageJapanese);
    Tap(kRight);
    EXPECT_EQ(label(kOptLanguage), "Language      -- AUTO");
    EXPECT_TRUE(log.Contains("auto-language (steam)"));
    EXPECT_EQ(AppClass::GetInstance().GetLanguage(), kLanguageEnglish) << "no Steam language: English";
    Tap(kLeft);
    EXPECT_EQ(label(kOptLanguage), "Language      -- ENGLISH");
    // An unknown language code stored directly; a left press from it gives AUTO.
    SettingsStore().GetCode(StrCode("language"), 0) = 12345;
    Tap(kLeft);
    EXPECT_EQ(SettingsStore().GetCode(StrCode("language"), 0), kLanguageAuto);
}

TEST_F(OptionsPageTest, OkFlipsTwoStateRowsAndAppliesDrawingAndFrameRate) {
    OpenOptions();
    GraphControl& graph = GraphControl::GetInstance();
    MoveTo(kOptAdvancedDrawing);
    // Ok on a two-state row flips it: advanced drawing goes from on to 0. The graph control is
    // updated at once, with its work sprite count at -1 while off and 7 once turned back on.
    Tap(kZ);
    EXPECT_EQ(SettingInt("advanced-drawing"), 0);
    EXPECT_EQ(graph.advancedDrawing, 0);
    EXPECT_EQ(graph.workSpriteCount, -1);
    EXPECT_EQ(label(kOptAdvancedDrawing), "Adv. Drawing  -- NO");
    Tap(kZ);
    EXPECT_EQ(graph.advancedDrawing, 1);
    EXPECT_EQ(graph.workSpriteCount, 7);
    const struct {
        int entry;
        const char* key;
        int stored, want;
    } flips[] = {
        {kOptControlGuide, "button-guide-disabled", 0, 1}, {kOptImageQuality, "image-quality", 1, 0},
        {kOptAssetLoading, "asset-loading", 3, 0},         {kOptFpsLimit, "fps-limit", 1, 0},
        {kOptGrazeSupport, "graze-support", 0, 1},
    };
    for (const auto& f : flips) {
        MoveTo(f.entry);
        SettingInt(f.key) = f.stored;
        Frame({kZ});
        EXPECT_EQ(SettingInt(f.key), f.want) << f.key;
        EXPECT_EQ(SoundsOf(kMenuDecideSE).size(), 1u) << f.key;
        Frame();
    }
    EXPECT_EQ(label(kOptFpsLimit), "FPS Limit     -- NO");
    MoveTo(kOptBgmVolume);
    // BGM Volume has no ok action, so ok there plays no decide sound.
    Frame({kZ});
    EXPECT_TRUE(SoundsOf(kMenuDecideSE).empty()) << "a row without an ok action";
}

TEST_F(OptionsPageTest, LabelsFollowTheStoredValues) {
    DisplaySettings windowed;
    windowed.displayMode = 0;
    windowed.windowWidth = 1280;
    windowed.windowHeight = 720;
    // An internal resolution of -1 is shown as Auto in the display label.
    windowed.internalResolution = -1.0;
    AppClass::GetInstance().SetDisplaySettings(windowed, false);
    SettingInt("hpbar-style") = -1;
    SettingInt("audio-mode") = 7;
    SettingsStore().GetCode(StrCode("language"), 0) = 42;
    OpenOptions();
    EXPECT_EQ(label(kOptDisplay), "Display       -- Windowed, 1280x720, Auto");
    EXPECT_EQ(label(kOptBgmVolume), "BGM Volume    -- 60 %");
    EXPECT_EQ(label(kOptHpBarStyle), "HPBar Style   -- OFF");
    EXPECT_EQ(label(kOptAudioMode), "Audio Mode    -- Auto");
    EXPECT_EQ(label(kOptLanguage), "Language      -- ?????");
    EXPECT_EQ(label(kOptAudioOffset), "Audio Offset  -- +0 ms");
    EXPECT_EQ(label(kOptGeneralHeading), "GENERAL: ");
    EXPECT_EQ(label(kOptCalibration), "Start Audiovisual Calibration...");
    EXPECT_EQ(entry(kOptBack).x, 100);
    EXPECT_EQ(entry(kOptDisplay).x, 125);
    EXPECT_EQ(entry(kOptDisplay).scale, 5.0);

    // The windowed and borderless modes show the window size, borderless-fullscreen shows no size,
    // and legacy-fullscreen shows its own size; Reopen rebuilds the label after each change.
    const struct {
        int mode, w, h, lw, lh;
        double internal;
        const char* want;
    } displays[] = {
        {1, 800, 600, 0, 0, 1.5, "Display       -- Borderless, 800x600, 1.5x"},
        {2, 0, 0, 0, 0, -1.0, "Display       -- Borderless-Fullscreen, Auto"},
        {3, 0, 0, 1920, 1080, 2.0, "Display       -- Legacy-Fullscreen, 1920x1080, 2.0x"},
    };
    for (const auto& d : displays) {
        DisplaySettings s;
        s.displayMode = d.mode;
        s.windowWidth = d.w;
        s.windowHeight = d.h;
        s.legacyFullWidth = d.lw;
        s.legacyFullHeight = d.lh;
        s.internalResolution = d.internal;
        AppClass::GetInstance().SetDisplaySettings(s, false);
        Reopen();
        EXPECT_EQ(label(kOptDisplay), d.want);
    }

    // A value outside its list keeps the label it had; the volume's
    // description tells when it is muted.
    MoveTo(kOptWaitMode);
    SettingInt("wait-mode") = 9;
    Tap(kEscape);
    EXPECT_EQ(label(kOptWaitMode), "Wait Mode     -- LENIENT");
    SettingInt("bgm-volume") = 0;
    Tap(kEscape);
    EXPECT_EQ(entry(kOptBgmVolume).description, StrCode("OPTIONS_DESC_BGM_VOLUME_MUTED"));
    SettingInt("bgm-volume") = 10;
    Tap(kEscape);
    EXPECT_EQ(entry(kOptBgmVolume).description, StrCode("OPTIONS_DESC_BGM_VOLUME"));
}

TEST_F(OptionsPageTest, OkOpensTheSubPagesWritingTheFilesAndComesBackToTheSameRow) {
    OpenOptions();
    const struct {
        int entry;
        MenuPage page;
    } links[] = {
        {kOptDisplay, displayConfigPage},
        {kOptControls, inputConfigPage},
        {kOptCalibration, calibrationPage},
    };
    for (const auto& l : links) {
        std::filesystem::remove(dir.path() / "settings.dat");
        MoveTo(l.entry);
        Frame();
        Frame({kZ});
        // Ok on a row that opens a page marks that entry as the chosen one leaving, while Back
        // leaves without being chosen.
        EXPECT_EQ(entry(l.entry).state, kEntryLeavingChosen);
        EXPECT_EQ(entry(kOptBack).state, kEntryLeaving);
        Frame();
        // The settings file is written on the frame after ok, before the sub-page is live.
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "settings.dat")) << l.entry;
        Frames(20);
        ASSERT_TRUE(pages().IsActivated(l.page)) << l.entry;
        EXPECT_EQ(pages().GetEntry(l.page)->returnPage, optionsPage);
        EXPECT_TRUE(pages().IsUnderTitle(l.page));
        // Escape ends the calibration scene; the configurators also need a cancel to reach their
        // Close row and a second one, after a frame with no keys, to close.
        Frame({kEscape});  // leaves the calibration scene ("pause")
        if (l.page != calibrationPage) {
            Frame({kX});  // the configurators' cancel: to their Close row
            Frame();
            Frame({kX});
        }
        Frames(40);
        ASSERT_TRUE(pages().IsActivated(optionsPage)) << l.entry;
        // Returning from any sub-page puts the cursor back on the row that opened it.
        EXPECT_EQ(menus().optionsCursor, l.entry);
    }
}

TEST_F(OptionsPageTest, EntriesDrawAtThePagePriorityScrolledAndFaded) {
    OpenOptions();
    Frames(30);
    // Rows are 35 apart; right after opening, the scroll stops at row 4's offset.
    EXPECT_DOUBLE_EQ(menus().optionsScroll, 4 * 35.0) << "clamped to row 4";
    for (const CapturedJob& j : CaptureJobs(field_, kSpriteGlyphFont))
        EXPECT_EQ(j.priority, 16);
    const std::vector<CapturedJob> heading = CaptureJobs(field_, kOptionsHeadingSprite);
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_DOUBLE_EQ(heading[0].y, 80.0);
    MoveTo(kOptHpBarColor);
    Frames(60);
    // With the cursor on HP bar colour, the scroll has reached 20 rows down after 60 frames.
    EXPECT_DOUBLE_EQ(menus().optionsScroll, 20 * 35.0);
    // Rows above the screen lie at p <= -250: faded out; Back (p 165) whole.
    for (const CapturedJob& j : CaptureJobs(field_, kSpriteGlyphFont)) {
        if (j.y < 0) {
            EXPECT_EQ(j.blendParam, 0) << j.y;
        }
    }

    // Under the pause page the page draws at 31.
    pages().GetEntry(optionsPage)->returnPage = musicRoomPage;
    Frame();
    for (const CapturedJob& j : CaptureJobs(field_, kSpriteGlyphFont))
        EXPECT_EQ(j.priority, 31);
}

TEST_F(OptionsPageTest, UnlockNoticeHoldsTheInput) {
    OpenOptions();
    ShowUnlockNotice();
    // While the notice shows, down does not move the cursor off Display.
    Tap(kDown);
    EXPECT_EQ(menus().optionsCursor, kOptDisplay);
    CloseUnlockNotice();
    // The cancel that closes the notice does not also send the cursor to Back, as a cancel on the
    // page would.
    EXPECT_EQ(menus().optionsCursor, kOptDisplay) << "the cancel that closed the notice";
    Tap(kDown);
    EXPECT_EQ(menus().optionsCursor, kOptLanguage);
}

// The judgement preview's filled boxes of a colour, as (left, top, right, bottom).
std::vector<std::array<int, 4>> BoxesOf(int colour) {
    // Reads only the primitives drawn since the last Frame, because Frame resets the counts, and
    // keeps them in drawing order.
    std::vector<std::array<int, 4>> boxes;
    const Primitive& shapes = Primitive::GetInstance();
    for (int i = 0; i < shapes.plainCount; ++i) {
        const PrimitiveEntry& e = shapes.plainTable[i];
        if (e.color == colour) boxes.push_back({e.x1, e.y1, e.x2, e.y2});
    }
    return boxes;
}

TEST_F(OptionsPageTest, JudgementPreviewSpansTheWindowsOfTheWaitModeInTheBeatDisplaysLanes) {
    OpenOptions();
    MoveTo(kOptWaitMode);
    const struct {
        int waitMode, beatDisplay;
        std::vector<std::array<int, 4>> near;  // bar then line box, upper lane first
    } cases[] = {
        {0, 0, {}},
        // Lenient, type 1: the right line (1132) above, the left (1068) below.
        {0,
         1,
         {{1031, 214, 1232, 222}, {1130, 214, 1134, 222}, {967, 498, 1168, 506}, {1066, 498, 1070, 506}}},
        // Strict, type 2: the left line above.
        {1,
         2,
         {{993, 214, 1117, 222}, {1066, 214, 1070, 222}, {1057, 498, 1181, 506}, {1130, 498, 1134, 506}}},
        // Strict, type 3: the right line above in the wide lanes.
        {1,
         3,
         {{1057, 208, 1181, 222}, {1130, 208, 1134, 222}, {993, 498, 1117, 512}, {1066, 498, 1070, 512}}},
    };
    for (const auto& c : cases) {
        // The applied values are set directly, and 20 frames let the preview reach its full value
        // of 16.
        Applied().waitMode = c.waitMode;
        Applied().beatDisplay = c.beatDisplay;
        Frames(20);
        EXPECT_EQ(menus().optionsJudgementPreview, 16);
        EXPECT_EQ(BoxesOf(0x50f0a0), c.near) << c.waitMode << " " << c.beatDisplay;
        const size_t far = BoxesOf(0x50a0f0).size();
        // The second colour's pair adds four boxes whenever a beat display is set, and none when
        // it is 0.
        EXPECT_EQ(far, c.beatDisplay == 0 ? 0u : 4u);
    }
    // The far pair's bars reach past the field and are clamped to it.
    Applied().waitMode = 0;
    Applied().beatDisplay = 1;
    Frame();
    for (const auto& b : BoxesOf(0x50a0f0)) {
        EXPECT_GE(b[0], 850);
        EXPECT_LE(b[2], 1350);
    }
    MoveTo(kOptBgmVolume);
    // After moving to a row without a preview, 16 frames bring the preview back to 0 and no boxes
    // are drawn.
    Frames(16);
    EXPECT_EQ(menus().optionsJudgementPreview, 0);
    EXPECT_TRUE(BoxesOf(0x50f0a0).empty());
}

TEST_F(OptionsPageTest, HpBarPreviewSlidesInItsSampleEnemies) {
    OpenOptions();
    MoveTo(kOptHpBarStyle);
    Frame();
    EXPECT_EQ(menus().optionsHpBarPreview, 1);
    // On the first frame after moving to the row, the first sample is still far to the right, past
    // x 1700; after 20 frames every sample has reached x 1080.
    const std::vector<CapturedJob> early = CaptureJobs(field_, 0x1576906c8dc181e8ull);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_GT(early[0].x, 1700.0);
    Frames(20);
    const struct {
        uint64_t family;
        double y;
        size_t count;
    } samples[] = {
        {0x1576906c8dc181e8ull, 232, 1}, {0xcb6cb0f13634f8e3ull, 296, 1}, {0xf6130634aca0a26bull, 360, 1},
        {0xd976d383ab8bb705ull, 360, 3}, {0x72666af71db3ee00ull, 488, 1}, {0xa728a81996927c1eull, 488, 3},
    };
    for (const auto& s : samples) {
        const std::vector<CapturedJob> jobs = CaptureJobs(field_, s.family);
        ASSERT_EQ(jobs.size(), s.count) << std::hex << s.family;
        for (const CapturedJob& j : jobs) {
            EXPECT_DOUBLE_EQ(j.x, 1080.0);
            EXPECT_DOUBLE_EQ(j.y, s.y);
            // Samples drawn in groups of three use priority 14; single samples use 16.
            EXPECT_EQ(j.priority, s.count == 3 ? 14 : 16);
        }
    }
    EXPECT_EQ(CaptureJobs(field_, 0xd976d383ab8bb705ull)[1].angle, -120.0);
    SettingInt("hpbar-style") = -1;
    Frame();
    // With the style at -1 the samples are still drawn, only without their bars.
    EXPECT_EQ(CaptureJobs(field_, 0x1576906c8dc181e8ull).size(), 1u) << "the samples stay without bars";
}

}  // namespace

namespace {

// The three pages the options page opens, on the same real menus.
class ConfigPagesTest : public OptionsPageTest {
protected:
    // From the live options page, ok on the row; the sub-page live.
    void OpenFrom(int row, MenuPage page) {
        MoveTo(row);
        // A frame with no keys before ok, so that ok is a new press; the sub-page then gets up to
        // 40 frames to become active.
        Frame();
        Frame({kZ});
        for (int i = 0; i < 40 && !pages().IsActivated(page); ++i)
            Frame();
        ASSERT_TRUE(pages().IsActivated(page));
    }
    void BackToOptions() {
        for (int i = 0; i < 40 && !pages().IsActivated(optionsPage); ++i)
            Frame();
        ASSERT_TRUE(pages().IsActivated(optionsPage));
    }
    // Cancel on the configurator's root: to its Close row, then closed.
    void CloseConfigurator(int cancels = 2) {
        Frames(12);
        for (int i = 0; i < cancels; ++i)
            Tap(kX);
        Frames(20);
    }
};

TEST_F(ConfigPagesTest, AConfiguratorIsSetUpOnEachOpeningAndItsCloseAppliesAndGoesBack) {
    OpenOptions();
    InputConfigurator& conf = InputConfigurator::GetInstance();
    OpenFrom(kOptControls, inputConfigPage);
    EXPECT_TRUE(conf.IsOpen());
    EXPECT_EQ(conf.rowFont, StrCode("system-text-small"));
    EXPECT_EQ(conf.rowEdgeFont, StrCode("system-text-small-edge"));
    EXPECT_EQ(conf.smallFont, StrCode("system-text-smaller"));
    EXPECT_EQ(conf.smallEdgeFont, StrCode("system-text-smaller-edge"));
    EXPECT_EQ(conf.texts, &SystemTextHolder::GetInstance());
    EXPECT_EQ(conf.menuInputs[GameConfiguratorBase::kInputCancel], StrCode("cancel"));
    EXPECT_EQ(conf.textEdgeColor, 0xEEEEEE);
    EXPECT_EQ(conf.selectedColor, 0x222200);
    EXPECT_EQ(conf.selectedEdgeColor, 0xFFFF99);
    EXPECT_EQ(conf.prompts, &ButtonPromptList::GetInstance());

    // The notice does not hold these pages: the configurator reads its keys.
    Frames(12);
    ShowUnlockNotice();
    // The cancel reaches the configurator even under the notice and moves its root cursor to
    // Close.
    Frame({kX});
    EXPECT_EQ(conf.RootCursor(), InputConfigurator::kRootRowClose);
    Frame();
    CloseUnlockNotice(false);  // that cancel closed the notice too
    // The volume is changed just before the close, so the master volume of 0.3 shows that the
    // close applied the settings.
    SettingInt("bgm-volume") = 30;
    CloseConfigurator(1);
    EXPECT_FALSE(conf.IsOpen());
    EXPECT_DOUBLE_EQ(SoundControl::GetInstance().masterVolumes[SoundControl::kBgmMasterVolume], 0.3)
        << "the settings were applied when it closed";
    BackToOptions();
    EXPECT_EQ(menus().optionsCursor, kOptControls);

    // Still open at the next opening: fonts and texts stay, colours and
    // prompts are written again.
    conf.open = true;
    conf.rowFont = StrCode("other-font");
    conf.texts = nullptr;
    conf.selectedColor = 0x123456;
    conf.prompts = nullptr;
    OpenFrom(kOptControls, inputConfigPage);
    EXPECT_EQ(conf.rowFont, StrCode("other-font"));
    EXPECT_EQ(conf.texts, nullptr);
    EXPECT_EQ(conf.selectedColor, 0x222200);
    EXPECT_EQ(conf.prompts, &ButtonPromptList::GetInstance());
}

TEST_F(ConfigPagesTest, TheDisplayPageAttachesTheSettingsStore) {
    OpenOptions();
    DisplayConfigurator& conf = DisplayConfigurator::GetInstance();
    // The store is not attached until the display page opens.
    ASSERT_EQ(conf.settingsStore, nullptr);
    DisplaySettings chosen = AppClass::GetInstance().GetDisplaySettings();
    chosen.windowWidth = 1000;
    // A width of 1000 is set in the app's display settings before opening, so the close can be
    // seen to store it under displayConfig.
    AppClass::GetInstance().SetDisplaySettings(chosen, true);
    OpenFrom(kOptDisplay, displayConfigPage);
    EXPECT_EQ(conf.settingsStore, &SettingsStore());
    EXPECT_TRUE(conf.IsOpen());
    CloseConfigurator();
    EXPECT_FALSE(conf.IsOpen());
    EXPECT_EQ(SettingsStore().GetInt(StrCode("displayConfig"), StrCode("windowWidth")), 1000)
        << "its close stored the display keys in the attached store";
    BackToOptions();
    EXPECT_EQ(menus().optionsCursor, kOptDisplay);
}

TEST_F(ConfigPagesTest, CalibrationUnderTheTitleResetsTheSceneAndFadesTheTitleSong) {
    OpenOptions();
    // The calibration state and both the applied and stored offsets are set away from their start
    // values, so the reset on opening can be seen.
    calibrationProgress().state = kCalibrationAudioPhase;
    Applied().audioOffsetMs = 40;
    SettingInt("audio-offset") = 40;
    OpenFrom(kOptCalibration, calibrationPage);
    const BGMLayer& title = SoundControl::GetInstance().bgmLayers[0];
    EXPECT_EQ(calibrationProgress().state, kCalibrationFadeIn);
    EXPECT_EQ(Applied().audioOffsetMs, 0) << "the reset clears the current offsets";
    EXPECT_TRUE(title.fading);
    EXPECT_DOUBLE_EQ(title.fadeTo, 0.0);
    EXPECT_DOUBLE_EQ(title.fadeDuration, 15.0);

    // The notice does not hold the calibration scene either: Escape under it still ends the scene
    // and fades the title song back to full volume.
    ShowUnlockNotice();
    Frame({kEscape});
    EXPECT_DOUBLE_EQ(title.fadeTo, 1.0) << "back to full volume once the scene ends";
    EXPECT_DOUBLE_EQ(title.fadeDuration, 15.0);
    EXPECT_EQ(Applied().audioOffsetMs, 40) << "the stored offsets are applied again";
    BackToOptions();
    EXPECT_EQ(menus().optionsCursor, kOptCalibration);
}

TEST_F(ConfigPagesTest, CalibrationUnderThePausePageLeavesTheMusicAlone) {
    OpenOptions();
    // With a return page other than the title, calibration is not under the title and leaves the
    // song's fade untouched.
    pages().GetEntry(optionsPage)->returnPage = musicRoomPage;
    SoundControl::GetInstance().bgmLayers[0].fading = false;
    OpenFrom(kOptCalibration, calibrationPage);
    EXPECT_FALSE(pages().IsUnderTitle(calibrationPage));
    EXPECT_FALSE(SoundControl::GetInstance().bgmLayers[0].fading);
    Frame({kEscape});
    EXPECT_FALSE(SoundControl::GetInstance().bgmLayers[0].fading);
    BackToOptions();
}

}  // namespace
