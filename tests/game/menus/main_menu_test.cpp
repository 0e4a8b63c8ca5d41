// The main menu, the title page, the logo and the backdrop with the real page
// manager, keys through the real input update and the title song on the
// kit's manual sound device.
#include "game/menus/main_menu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/load_animator.h"
#include "engine/core/process_manager.h"
#include "engine/core/save_file_handler.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/sound_control.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_pages.h"
#include "game/menus/menu_state.h"
#include "game/menus/title_page.h"
#include "game/training/training_menu_page.h"
#include "kit/virtual_input.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/scene_transition_names.h"
#include "tests/support/song_fixture.h"

namespace {

// Samples the song advances in each Frame. The logo steps below fall at multiples of it: 18375 is
// 25 frames, and 73500 is 100.
constexpr int64_t kFrameSamples = 735;
constexpr uint64_t kEmblem = StrCode("title-emblem");
constexpr uint64_t kTile = StrCode("title-tile");

// SetUp loads the bindings for menu-up and menu-down and zeroes GraphControl's request flags, so a
// test sees only what the menu sets. TearDown resets ProcessManager so pages do not carry over
// between tests.
class MainMenuTest : public SongFixture {
protected:
    void SetUp() override {
        SongFixture::SetUp();
        for (const char* name : {"menu-up", "menu-down"}) InputControl::GetInstance().GetGameInput(name)->LoadBindings();
        GraphControl& g = GraphControl::GetInstance();
        g.requestPending = g.unloadOthers = g.loadAsync = 0;
    }
    void TearDown() override {
        ProcessManager::GetInstance().Reset();
        SongFixture::TearDown();
    }

    MenuScreens& menus() { return menuScreens(); }
    ProcessManager& pages() { return ProcessManager::GetInstance(); }

    // One frame: keys as given, the song moves on, then the menu runs on an
    // emptied field.
    SceneTransition Frame(std::initializer_list<int> held = {}, int64_t samples = kFrameSamples) {
        // Releasing first makes keys held on the previous frame count as let go; the new keys are
        // pushed before the song and menu run.
        ReleaseKeys();
        for (int key : held) kit::PushKeyEvent(key, true);
        Pump(samples);
        ClearJobs(field_);
        return main_menu(&field_);
    }
    // Stops at the first result other than Stay and returns it, so a transition in the middle of
    // the count is not lost.
    SceneTransition Frames(int count) {
        SceneTransition result = SceneTransition::Stay;
        for (int i = 0; i < count && result == SceneTransition::Stay; ++i) result = Frame();
        return result;
    }
    // Past the logo with a skip: the title page live and settled.
    void OpenTitle(int tutorialDone) {
        // The flag is written before the title builds its list, because the list's rows and layout
        // depend on it. Marking the logo done and the skip asked brings the title live within
        // three frames.
        GameStore().GetInt(kTutorialDoneCategory, 0) = tutorialDone;
        menus().logoPhase = kLogoDone;
        menus().openingStarted = true;
        menus().openingState = kOpeningSkipAsked;
        ASSERT_EQ(Frames(3), SceneTransition::Stay);
        ASSERT_TRUE(pages().IsActivated(titlePage));
    }
    // Ends the menus with the blackboard as a page would leave it.
    SceneTransition Resolve(int frames = 20) {
        pages().Close(titlePage);
        return Frames(frames);
    }
    std::vector<CapturedJob> Entries() { return CaptureJobs(field_, kSpriteGlyphFont); }

    DrawField field_{32};
};

// With the tutorial done, all seven rows sit at x 125, 45 apart from 385. Without it, rows 1 to 3
// have empty text and row 0 moves down to 520, the y of row 3.
TEST_F(MainMenuTest, TitleListsDependOnTheFirstTutorial) {
    const struct {
        int tutorialDone;
        int y[kTitleEntryCount];
        bool locked[kTitleEntryCount];
    } cases[] = {
        {1, {385, 430, 475, 520, 565, 610, 655}, {false, false, false, false, false, false, false}},
        {0, {520, 430, 475, 520, 565, 610, 655}, {false, true, true, true, false, false, false}},
    };
    for (const auto& c : cases) {
        menuScreens() = MenuScreens{};
        OpenTitle(c.tutorialDone);
        for (int i = 0; i < kTitleEntryCount; ++i) {
            const MenuEntry& e = menus().titleEntries[i];
            EXPECT_EQ(e.x, 125) << i;
            EXPECT_EQ(e.y, c.y[i]) << c.tutorialDone << " " << i;
            EXPECT_EQ(e.text[0] == '\0', c.locked[i]) << c.tutorialDone << " " << i;
        }
    }
}

// On the short list, Down from row 0 skips the empty rows 1 to 3 and lands on 4. Up wraps to 6. Up
// and Down together move +1. One cursor sound plays per key pushed, and the closing Frame lets the
// keys go before the next case.
TEST_F(MainMenuTest, ShortListCursorSkipsLockedRows) {
    const struct {
        std::vector<int> keys;
        int want;
    } cases[] = {
        {{kDown}, 4},       // GAME START -> CONFIG
        {{kUp}, 6},         // GAME START -> EXIT (wrapping)
        {{kUp, kDown}, 4},  // both together move +1
    };
    for (const auto& c : cases) {
        menuScreens() = MenuScreens{};
        OpenTitle(0);
        ASSERT_EQ(menus().titleCursor, 0);
        ReleaseKeys();
        for (int key : c.keys) kit::PushKeyEvent(key, true);
        Pump(kFrameSamples);
        main_menu(&field_);
        EXPECT_EQ(menus().titleCursor, c.want);
        EXPECT_EQ(SoundsOf(kMenuCursorSE).size(), c.keys.size());
        Frame();
    }
}

// Down plus a frame without keys puts the cursor on 1. The first cancel jumps to the last row, 6,
// without leaving. A cancel on that row then quits within 20 frames.
TEST_F(MainMenuTest, CancelGoesToExitThenQuits) {
    OpenTitle(1);
    Frame({kDown});
    Frame();
    EXPECT_EQ(menus().titleCursor, 1);
    EXPECT_EQ(Frame({kX}), SceneTransition::Stay);
    EXPECT_EQ(menus().titleCursor, 6);
    EXPECT_EQ(Frame(), SceneTransition::Stay);
    EXPECT_EQ(Frame({kX}), SceneTransition::Stay);
    EXPECT_EQ(Frames(20), SceneTransition::Quit);
}

// OK and cancel together do nothing: the cursor, the page and the next 20 frames all stay as they
// were.
TEST_F(MainMenuTest, OkWithCancelDoesNothing) {
    OpenTitle(1);
    EXPECT_EQ(Frame({kZ, kX}), SceneTransition::Stay);
    EXPECT_EQ(menus().titleCursor, 0);
    EXPECT_TRUE(pages().IsActivated(titlePage));
    EXPECT_EQ(Frames(20), SceneTransition::Stay);
}

// Before the tutorial, GAME START leaves with row 0 chosen. It starts scenario 0 at stage 1 and
// sets the tutorial flag.
TEST_F(MainMenuTest, GameStartBeforeTheFirstTutorialStartsIt) {
    OpenTitle(0);
    Frame({kZ});
    EXPECT_EQ(menus().titleEntries[0].state, kEntryLeavingChosen);
    EXPECT_EQ(Frames(20), SceneTransition::StartRunAtSetStage);
    EXPECT_EQ(game().scenario, 0);
    EXPECT_EQ(game().stage, 1);
    EXPECT_EQ(GameStore().GetInt(kTutorialDoneCategory, 0), 1);
}

// The result 99 is never written to the blackboard and gives an ordinary run. The loadout pair is
// set once, before the loop, and the menu resets do not clear it. It combines into
// 0x0000567800001234 for a normal run. Group 29 is requested beforehand so each case shows the run
// dropping an earlier mode's groups.
TEST_F(MainMenuTest, ResultsSetUpTheRunAndRequestItsAssets) {
    struct Case {
        int result;  // 99: never written
        int scenario, stage, section, character, difficulty;
        SceneTransition want;
    };
    const Case cases[] = {
        {kMenuRequestQuit, 0, 0, 0, 0, 0, SceneTransition::Quit},
        {kMenuRequestTraining, 2, 3, 4, 0, 0, SceneTransition::StartTrainingRun},
        {kMenuRequestTutorial, 2, 0, 0, 0, 0, SceneTransition::StartRunAtSetStage},
        {kMenuRequestTutorial, 1, 0, 0, 0, 0, SceneTransition::StartRunAtSetStage},
        {kMenuRequestNormalRun, 2, 0, 0, 1, 3, SceneTransition::StartRun},
        {99, 1, 0, 0, 0, 2, SceneTransition::StartRun},
    };
    pages().SetPair(kLoadoutKey, 0x1234, 0x5678);
    for (const Case& c : cases) {
        menuScreens() = MenuScreens{};
        game().training = 0;
        GameStore().GetInt(kTutorialDoneCategory, 0) = 0;
        GameStore().GetInt(kTutorial2DoneCategory, 0) = 0;
        GraphControl::GetInstance().requestPending = 0;
        GraphControl::GetInstance().requestedGroups.Set(29);  // a group of an earlier mode
        OpenTitle(1);
        // The flag is set to 1 only so the title opens with its full list. It goes back to 0 so
        // the tutorial cases can show which flag the run sets.
        GameStore().GetInt(kTutorialDoneCategory, 0) = 0;
        if (c.result != 99) pages().SetValue(c.result, kMenuResultKey);
        pages().SetValue(c.scenario, kScenarioKey);
        pages().SetValue(c.stage, kStageKey);
        pages().SetValue(c.section, kTrainingSectionKey);
        pages().SetValue(c.character, kUsingCharacterKey);
        pages().SetValue(c.difficulty, kDifficultyKey);
        ASSERT_EQ(Resolve(), c.want) << c.result;
        const GraphControl& g = GraphControl::GetInstance();
        if (c.want == SceneTransition::Quit) {
            EXPECT_EQ(menus().menuState, kMenuSetUp);
            continue;
        }
        EXPECT_EQ(menus().menuState, kMenuRunStarted);
        // The run's groups replace the earlier mode's; the resident ones stay,
        // and so do the menus' where the run goes back to a menu page.
        EXPECT_FALSE(g.requestedGroups.Has(29));
        EXPECT_TRUE(g.requestedGroups.Has(0));
        // Group 3 stays requested for every run except StartRun.
        EXPECT_EQ(g.requestedGroups.Has(3), c.want != SceneTransition::StartRun);
        EXPECT_EQ(g.requestPending, 1);
        EXPECT_EQ(g.unloadOthers, 1);
        EXPECT_EQ(g.loadAsync, 1);
        if (c.want == SceneTransition::StartTrainingRun) {
            EXPECT_EQ(game().training, 1);
            EXPECT_EQ(game().trainingScenario, 2);
            EXPECT_EQ(game().trainingStage, 3);
            EXPECT_EQ(game().trainingSection, 4);
        } else if (c.want == SceneTransition::StartRunAtSetStage) {
            EXPECT_EQ(game().scenario, 0);
            EXPECT_EQ(game().stage, c.scenario);
            EXPECT_EQ(game().difficulty, 1);
            EXPECT_EQ(game().loadoutItem, 0u);
            EXPECT_EQ(GameStore().GetInt(kTutorialDoneCategory, 0), c.scenario == 1 ? 1 : 0);
            EXPECT_EQ(GameStore().GetInt(kTutorial2DoneCategory, 0), c.scenario == 2 ? 1 : 0);
        } else {
            EXPECT_EQ(game().scenario, c.scenario);
            EXPECT_EQ(game().stage, 1);
            EXPECT_EQ(game().difficulty, c.difficulty);
            EXPECT_EQ(game().loadoutItem, 0x0000567800001234ull);
        }
    }
}

// Right after StartRun the menu reports "run". The next frame goes back to setup, empties the
// blackboard except the loadout pair and puts the title song on layer 0. Two more frames make the
// title live again.
TEST_F(MainMenuTest, AfterARunTheBlackboardIsEmptyAndTheTitleLiveAtOnce) {
    LoadSong(std::string(CM_ASSET_DIR) + "/sound/music-set1/title", "title");
    OpenTitle(1);
    pages().SetPair(kLoadoutKey, 7, 0);
    pages().SetValue(2, kScenarioKey);
    ASSERT_EQ(Resolve(), SceneTransition::StartRun);
    EXPECT_STREQ(mainMenuWhereabouts(), "run");
    Frame();
    EXPECT_EQ(menus().menuState, kMenuSetUp);
    EXPECT_FALSE(pages().HasValue(kScenarioKey));
    int low = 0, high = 0;
    EXPECT_TRUE(pages().GetPair(kLoadoutKey, &low, &high));
    EXPECT_EQ(low, 7);
    EXPECT_EQ(SoundControl::GetInstance().bgmLayers[0].key, StrCode("title"));
    Frames(2);
    EXPECT_TRUE(pages().IsActivated(titlePage));
    EXPECT_STREQ(mainMenuWhereabouts(), "title");
}

// After training the menus reopen on the training menu. The return chain runs from it to the
// practice page and on to the title, and the logo is already done.
TEST_F(MainMenuTest, AfterTrainingTheMenusReopenOnTheTrainingMenu) {
    OpenTitle(1);
    pages().SetValue(kMenuRequestTraining, kMenuResultKey);
    pages().SetValue(1, kScenarioKey);
    pages().SetValue(1, kStageKey);
    ASSERT_EQ(Resolve(), SceneTransition::StartTrainingRun);
    Frames(20);
    EXPECT_TRUE(pages().IsActivated(trainingMenuPage));
    EXPECT_STREQ(mainMenuWhereabouts(), "menu") << "the title page is not the live one";
    EXPECT_EQ(pages().GetEntry(trainingMenuPage)->returnPage, practicePage);
    EXPECT_EQ(pages().GetEntry(practicePage)->returnPage, titlePage);
    EXPECT_EQ(menus().logoPhase, kLogoDone);
}

// Without a skip, the first three frames stay in setup and report "menu".
TEST_F(MainMenuTest, TheLogoAndOpeningAreNotTheTitleYet) {
    GameStore().GetInt(kTutorialDoneCategory, 0) = 1;
    Frames(3);
    ASSERT_EQ(menus().menuState, kMenuSetUp);
    EXPECT_STREQ(mainMenuWhereabouts(), "menu");
}

// Each of these key sets, pressed on the very first frame, asks for the skip. A single arrow does
// not, and neither does Z while the unlock notice is showing.
TEST_F(MainMenuTest, ASkipInputDuringTheLogoDropsTheOpening) {
    const std::vector<std::vector<int>> skips = {{kUp, kDown}, {kZ}, {kLeft, kRight}, {kX}, {kEscape}};
    for (const auto& keys : skips) {
        menuScreens() = MenuScreens{};
        ReleaseKeys();
        for (int key : keys) kit::PushKeyEvent(key, true);
        Pump(kFrameSamples);
        ClearJobs(field_);
        EXPECT_EQ(main_menu(&field_), SceneTransition::Stay);
        EXPECT_EQ(menus().openingState, kOpeningSkipAsked) << keys[0];
    }
    // One arrow alone is no skip.
    menuScreens() = MenuScreens{};
    Frame({kUp});
    EXPECT_EQ(menus().openingState, kOpeningPending);
    menus().unlockNoticeShowing = true;
    Frame({kZ});
    EXPECT_EQ(menus().openingState, kOpeningPending) << "no skip read under the unlock notice";
}

TEST_F(MainMenuTest, LogoWithoutASongEndsAfterThreeHundredFrames) {
    // With no song playing, the logo assembles for exactly 300 calls and then stays finished.
    for (int i = 1; i <= 300; ++i) ASSERT_EQ(drawTitleLogo(&field_), kLogoAssembling) << i;
    EXPECT_EQ(drawTitleLogo(&field_), kLogoFinished);
    EXPECT_EQ(drawTitleLogo(&field_), kLogoFinished);
}

TEST_F(MainMenuTest, LogoFollowsTheSongPosition) {
    LoadSong(std::string(CM_ASSET_DIR) + "/sound/music-set1/title", "title");
    SoundControl& sound = SoundControl::GetInstance();
    sound.PlayBGM(StrCode("title"), 0, 1.0, 0.0);
    const BGMLayer& layer = sound.bgmLayers[0];
    // Only pumps forward, so asking again for the same position does not move the song and only
    // redraws.
    auto logoAt = [&](int64_t position) {
        if (position > layer.position) Pump(position - layer.position);
        EXPECT_EQ(layer.position, position);
        ClearJobs(field_);
        return drawTitleLogo(&field_);
    };
    // 250 frames of 30 samples each count as frames without music. Reaching 9187 resets the
    // counter, and 400 calls at that same position keep the logo assembling.
    for (int i = 1; i <= 250; ++i) logoAt(30 * i);  // a quiet start: 7,500 samples in 250 frames
    EXPECT_EQ(menus().logoNoMusicFrames, 250);
    EXPECT_EQ(logoAt(9187), kLogoAssembling);
    EXPECT_EQ(menus().logoNoMusicFrames, 0);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(logoAt(9187), kLogoAssembling) << "a stalled song holds";
    EXPECT_EQ(menus().logoPhase, kLogoLeftPart);
    const struct {
        int64_t position;
        int want;
        int phase;
    } steps[] = {{18375, 0, kLogoParting}, {36750, 1, kLogoSettling}, {55125, 1, kLogoFlyingOff}, {73500, 2, kLogoDone}};
    for (const auto& s : steps) {
        EXPECT_EQ(logoAt(s.position), s.want) << s.position;
        EXPECT_EQ(menus().logoPhase, s.phase) << s.position;
    }
}

TEST_F(MainMenuTest, BackdropEmblemRisesAndTilesScrollByTempo) {
    OpenTitle(1);
    ProcessEntryData entry = *pages().GetEntry(titlePage);
    const struct {
        int calls;
        double y;
    } emblem[] = {{0, 1080}, {16, 1080 - 720 * 1.5 * 0.5}, {32, 360}, {50, 360}};
    for (const auto& e : emblem) {
        entry.callCount = e.calls;
        ClearJobs(field_);
        drawTitleBackdrop(&entry, &field_, titlePage);
        const auto jobs = CaptureJobs(field_, kEmblem);
        ASSERT_EQ(jobs.size(), 2u);
        EXPECT_DOUBLE_EQ(jobs[0].y, e.y) << e.calls;
    }
    const auto tiles = CaptureJobs(field_, kTile);
    // All 30 tiles are drawn with blend mode 11 and parameter 48.
    ASSERT_EQ(tiles.size(), 30u);
    EXPECT_EQ(tiles[0].blendMode, 11);
    EXPECT_EQ(tiles[0].blendParam, 48);

    // No BGM on layer 0: 2.0 a frame.
    SoundControl& sound = SoundControl::GetInstance();
    // A zero key on layer 0 counts as no BGM.
    sound.bgmLayers[0].key = 0;
    menus().scrollY = 100.0;
    drawTitleBackdrop(&entry, &field_, titlePage);
    EXPECT_DOUBLE_EQ(menus().scrollY, 102.0);
    const struct {
        double bpm, speed;
    } tempos[] = {{60, 0.02}, {100, 0.02}, {150, 2.27}, {200, 4.52}, {300, 4.52}};
    for (const auto& t : tempos) {
        sound.bgmLayers[0].key = StrCode("tempo-test");
        sound.GetEntry(StrCode("tempo-test")).bpm = t.bpm;
        menus().scrollY = 100.0;
        drawTitleBackdrop(&entry, &field_, titlePage);
        EXPECT_NEAR(menus().scrollY, 100.0 + t.speed, 1e-9) << t.bpm;
    }
}

}  // namespace
