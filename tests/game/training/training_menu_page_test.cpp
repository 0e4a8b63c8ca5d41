// The training menu under the real page manager: grid moves, the choice
// rules, the lists and their locks, the music list, applying the settings to
// the live player, Confirm, the cards' reveal states, the hint line and the
// layout's draw jobs.
#include "game/training/training_menu_page.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "engine/media/sound_control.h"
#include "game/hud/hud_state.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_state.h"
#include "game/stages/stage_backgrounds.h"
#include "game/training/practice_checkpoint.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/boss_section.h"
#include "game/world/progress/stage_records.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/game/menus/menu_page_host.h"
#include "tests/support/log_capture.h"

namespace {

// Hosts the training page under the real page manager. The helpers set progress in the save store,
// read published page values, and look up the button prompts on screen.
class TrainingMenuTest : public MenuPageHostTest {
protected:
    void SetUp() override {
        MenuPageHostTest::SetUp();
        // Each test starts from a fresh training screen.
        trainingMenu() = TrainingMenuScreen{};
    }
    TrainingMenuScreen& menu() { return trainingMenu(); }
    TrainingSettings& settings() { return menu().settings; }
    Entity& player() { return game().liveWorld->player; }

    // The page live with its first active frames past.
    void OpenMenu() {
        Open(trainingMenuPage);
        // Four frames take the page past its first active frames, where the settings are first
        // applied to the player.
        for (int i = 0; i < 4; ++i) Frame();
    }
    // Opens the row's list as "ok" on the grid does.
    void BuildList(int row) {
        // buildList needs an initialised menu. Initialising only once keeps anything the test
        // already set up, such as registered music.
        if (!menu().initialised) initialiseTrainingMenu(menu());
        menu().cards.buildList(settings(), row);
    }
    static void Reach(int scenario, int stage) { countStageReach(scenario, stage); }
    static void Clear(int scenario) { countScenarioClear(scenario, 1); }
    static int Value(StringCode key) { return pages().GetValue(key); }
    // Scans the singleton prompt list for a prompt with this input code. The tests use it to check
    // that no "ok" prompt is offered.
    static bool AnyPrompt(const char* input) {
        for (const ButtonPrompt& p : ButtonPromptList::GetInstance().prompts) {
            if (p.inputCode == StrCode(input)) return true;
        }
        return false;
    }
};

TEST_F(TrainingMenuTest, GridMovesFollowTheTableAndTheBossRushSkipsTheTempoRow) {
    // Each row lists its neighbours for up, down, left and right. For example, row 0 goes up to 8
    // and left to 2, and moves from the edges wrap.
    const struct {
        int row;
        int up, down, left, right;
    } cases[] = {
        {0, 8, 3, 2, 1}, {1, 6, 4, 0, 2}, {2, 7, 5, 1, 0}, {3, 0, 6, 5, 4}, {4, 1, 6, 3, 5},
        {5, 2, 7, 4, 3}, {6, 3, 8, 7, 7}, {7, 5, 2, 6, 6}, {8, 6, 0, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(trainingGridMove(c.row, "menu-up", false), c.up);
        EXPECT_EQ(trainingGridMove(c.row, "menu-down", false), c.down);
        EXPECT_EQ(trainingGridMove(c.row, "menu-left", false), c.left);
        EXPECT_EQ(trainingGridMove(c.row, "menu-right", false), c.right);
    }
    // With the rush flag, the moves that would reach row 8 (up from 0 and down from 6) go to 6 and
    // 0 instead. Up from 1 already reaches 6 without the flag.
    EXPECT_EQ(trainingGridMove(0, "menu-up", true), 6);
    EXPECT_EQ(trainingGridMove(1, "menu-up", true), 6);
    EXPECT_EQ(trainingGridMove(6, "menu-down", true), 0);
    EXPECT_EQ(trainingGridMove(2, "menu-up", true), 7) << "other moves are as usual";
}

TEST_F(TrainingMenuTest, ScenarioChoiceResetsHandEditedStatsAndUnreachedStages) {
    // Scenario 2 is unlocked with only its stage 1 reached, while scenario 1 has reached stage 3.
    GameStore().GetInt(UnlockStateCategory, UnlockScenario2) = 1;
    Reach(2, 1);
    Reach(1, 3);
    const struct {
        int statsBefore, stageBefore;
        int statsAfter, stageAfter;
    } cases[] = {
        {3, 1, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}, {2, 1, 2, 1},
        {0, 3, 0, 1},  // scenario 2 never reached stage 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statsBefore * 10 + c.stageBefore);
        trainingMenu() = TrainingMenuScreen{};
        initialiseTrainingMenu(menu());
        settings().statsMode = c.statsBefore;
        settings().stage = c.stageBefore;
        BuildList(kRowScenario);
        // Entry 1 of the scenario list is scenario 2.
        ASSERT_TRUE(chooseTrainingListEntry(menu(), kRowScenario, 1));
        EXPECT_EQ(settings().scenario, 2);
        EXPECT_EQ(settings().statsMode, c.statsAfter);
        EXPECT_EQ(settings().stage, c.stageAfter);
        EXPECT_EQ(menu().mode, kTrainingGrid);
        // A successful choice returns to the grid and marks the settings to be applied.
        EXPECT_EQ(menu().applyPending, 1);
    }
}

TEST_F(TrainingMenuTest, BossRushTakesTheWholeFightAndAStageAfterItTakesSectionOne) {
    // Clearing scenario 1 opens the boss rush entry in the stage list.
    Clear(1);
    BuildList(kRowStage);
    settings().trainingMode = 0;
    settings().section = 2;
    // The rush entry is found by its value rather than a fixed index.
    ASSERT_TRUE(chooseTrainingListEntry(menu(), kRowStage, menu().cards.indexOfValue(kBossRushStage)));
    EXPECT_EQ(settings().stage, kBossRushStage);
    EXPECT_EQ(settings().section, kWholeFightSection);
    EXPECT_EQ(settings().trainingMode, 1) << "the rush has no endless-HP mode";
    // The list is rebuilt after the rush choice. Entry 2 is stage 3, and choosing it puts the
    // section back to 1.
    menu().cards.buildList(settings(), kRowStage);
    ASSERT_TRUE(chooseTrainingListEntry(menu(), kRowStage, 2));
    EXPECT_EQ(settings().stage, 3);
    EXPECT_EQ(settings().section, 1);
}

TEST_F(TrainingMenuTest, LockedEntriesRefuseOkAndChangeNothing) {
    BuildList(kRowStage);  // nothing reached: every stage locked
    const TrainingSettings before = settings();
    for (int i = 0; i < menu().cards.listLength; ++i) {
        // A locked entry carries value -1, and choosing it returns false.
        EXPECT_EQ(menu().cards.list[i].value, -1) << i;
        EXPECT_FALSE(chooseTrainingListEntry(menu(), kRowStage, i)) << i;
    }
    EXPECT_EQ(settings().stage, before.stage);
    // A refused choice leaves nothing to apply.
    EXPECT_EQ(menu().applyPending, 0);
}

TEST_F(TrainingMenuTest, ListsHoldTheirEntriesAndLocks) {
    BuildList(kRowDifficulty);
    ASSERT_EQ(menu().cards.listLength, 4) << "the hardest difficulty is not offered";
    for (int d = 0; d < 4; ++d) EXPECT_EQ(menu().cards.list[d].value, d);

    const struct {
        int scenario, stage, sections;
    } sections[] = {{1, 1, 2}, {1, 2, 2}, {1, 3, 4}, {1, 4, 6}, {2, 1, 2}, {2, 2, 5}, {2, 3, 5}, {2, 4, 8}};
    for (const auto& c : sections) {
        SCOPED_TRACE(c.scenario * 10 + c.stage);
        settings().scenario = c.scenario;
        settings().stage = c.stage;
        BuildList(kRowSection);
        ASSERT_EQ(menu().cards.listLength, c.sections + 1);
        for (int i = 0; i < c.sections; ++i) EXPECT_EQ(menu().cards.list[i].value, i + 1);
        EXPECT_EQ(menu().cards.list[c.sections].value, kWholeFightSection);
    }

    settings().scenario = 1;
    Reach(1, 2);
    BuildList(kRowStage);
    // Stage 1 still reads as locked even though stage 2 has been reached.
    EXPECT_EQ(menu().cards.list[0].value, -1);
    EXPECT_EQ(menu().cards.list[1].value, 2) << "stage 2 reached";
    // Open entries are white (0xFFFFFF) and locked ones grey (0xAAAAAA).
    EXPECT_EQ(menu().cards.list[1].colour, 0xFFFFFF);
    EXPECT_EQ(menu().cards.list[4].value, -1) << "the rush waits for a clear";
    EXPECT_EQ(menu().cards.list[4].colour, 0xAAAAAA);
    Clear(1);
    BuildList(kRowStage);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(menu().cards.list[i].value, i + 1) << "a clear opens every stage";
    EXPECT_EQ(menu().cards.list[4].value, kBossRushStage);

    BuildList(kRowScenario);
    EXPECT_EQ(menu().cards.list[1].value, -1) << "scenario 2 hidden until unlocked";
    EXPECT_EQ(menu().cards.list[1].captionCode, StrCode("TRAINING_HIDDEN"));
}

TEST_F(TrainingMenuTest, CheckpointEntryOpensOnlyWhenTheCheckpointExists) {
    settings() = TrainingSettings{};
    BuildList(kRowStats);
    EXPECT_EQ(menu().cards.list[kStatsCheckpoint].value, -1);
    // The checkpoint key comes from the boss section row that the current settings pick, and it
    // must be non-zero.
    const StringCode key = trainingCheckpointKey(TrainingMenu::currentSectionRow(settings()));
    ASSERT_NE(key, 0u);
    // An empty checkpoint is stored, so its existence alone opens the entry.
    storePracticeCheckpoint(key, settings().difficulty, PracticeCheckpoint{});
    BuildList(kRowStats);
    EXPECT_EQ(menu().cards.list[kStatsCheckpoint].value, kStatsCheckpoint);
    // Entry 3 holds the edited mode.
    EXPECT_EQ(menu().cards.list[3].value, kStatsEdited);
}

TEST_F(TrainingMenuTest, MusicListIsInTrackOrderWithoutGapsAndHidesUnheardTracks) {
    LogCapture log;
    SoundControl& sound = SoundControl::GetInstance();
    const struct {
        const char* name;
        int track;
    } songs[] = {{"nine", 9}, {"two", 2}, {"five", 5}, {"none", 0}, {"past", 666}};
    for (const auto& s : songs) {
        SoundInfo info;
        info.musicRoomId = s.track;
        info.SetTextProperty(StrCode("name"), StrCode("universal"),
                             std::string(s.name) == "two" ? std::string(300, 'x') : std::string(s.name));
        sound.registerBGM(s.name, std::string("room/") + s.name + ".ogg", info, AssetGroupSet{});
    }
    // Only "two" and "nine" are marked heard, so "five" shows as a hidden entry.
    GameStore().GetInt(kHeardMusicCategory, StrCode("two")) = 1;
    GameStore().GetInt(kHeardMusicCategory, StrCode("nine")) = 1;
    initialiseTrainingMenu(menu());
    EXPECT_TRUE(log.Contains("musicroom-id 666"));
    BuildList(kRowBgm);
    // The four entries are the own music, then tracks 2, 5 and 9 in track order.
    ASSERT_EQ(menu().cards.listLength, 4);
    EXPECT_EQ(menu().cards.list[0].value, 0) << "the own music can always be chosen";
    const std::string two = menu().cards.list[1].ownText;
    // The title starts with the track number as two digits after "#".
    EXPECT_EQ(two.rfind("#02 xxx", 0), 0u);
    EXPECT_LT(two.size(), sizeof menu().cards.list[1].ownText) << "a long title is cut";
    EXPECT_EQ(menu().cards.list[2].value, -1);
    EXPECT_EQ(menu().cards.list[2].captionCode, StrCode("TRAINING_HIDDEN"));
    EXPECT_EQ(menu().cards.list[2].colour, 0xAAAAAA);
    EXPECT_STREQ(menu().cards.list[3].ownText, "#09 nine");
    // The entry's value equals its position in the list, 3.
    EXPECT_EQ(menu().cards.list[3].value, 3);
}

TEST_F(TrainingMenuTest, ApplyingTheSettingsGivesThePresetStats) {
    const struct {
        int scenario, statsMode, trainingMode;
        int hp, maxHp, attack;
    } cases[] = {
        {1, 0, 1, 20000, 20000, 12},
        {1, 1, 1, 30000, 30000, 9},
        {1, 0, 3, 1, 0, 12},
        {1, 2, 1, 20000, 20000, 12},  // no checkpoint: back to the recommended stats
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statsMode * 10 + c.trainingMode);
        trainingMenu() = TrainingMenuScreen{};
        initialiseTrainingMenu(menu());
        settings().statsMode = c.statsMode;
        settings().trainingMode = c.trainingMode;
        // Non-zero power and graze show that applying the settings clears them.
        player().power = 999;
        player().grazePoints = 50;
        applyTrainingSettings(menu());
        EXPECT_EQ(player().hp, c.hp);
        EXPECT_EQ(player().maxHp, c.maxHp);
        EXPECT_EQ(player().attackLevel, c.attack);
        EXPECT_EQ(player().power, 0);
        EXPECT_EQ(player().grazePoints, 0);
        // Mode 2 has no checkpoint here, so it is rewritten to 0. The other modes are kept.
        EXPECT_EQ(settings().statsMode, c.statsMode == 2 ? 0 : c.statsMode);
        EXPECT_EQ(game().difficulty, 1);
        EXPECT_EQ(stageBackgroundState().practiceStyle, 30);
        EXPECT_EQ(game().scenario, 1);
        EXPECT_EQ(game().characterType, kCharacterFirst);
    }
}

TEST_F(TrainingMenuTest, ScenarioTwoGivesTheFlowerCharacterItsStartingKit) {
    initialiseTrainingMenu(menu());
    settings().scenario = 2;
    // A charge type of 1 and weapon levels of 4 are replaced by the scenario 2 kit: charge type 3,
    // every weapon at level 1, and the normal flower.
    player().chargeType = 1;
    player().wideLevel = player().spearLevel = player().multiLevel = 4;
    applyTrainingSettings(menu());
    EXPECT_EQ(game().characterType, kCharacterFlower);
    EXPECT_EQ(player().chargeType, 3);
    EXPECT_EQ(player().wideLevel, 1);
    EXPECT_EQ(player().spearLevel, 1);
    EXPECT_EQ(player().multiLevel, 1);
    EXPECT_EQ(player().heldItem.code, StrCode("flowerNormal"));
    // Scenario 2 gives max hp 12000, against 20000 for scenario 1.
    EXPECT_EQ(player().maxHp, 12000);
}

TEST_F(TrainingMenuTest, PowerStaysBelowTheNextLevel) {
    initialiseTrainingMenu(menu());
    settings().statsMode = kStatsEdited;
    player().attackLevel = 10;
    // The cost must be above 1, so the expected power of cost - 1 is positive.
    ASSERT_GT(player().nextLevelCost(), 1);
    player().power = 100000;
    applyTrainingSettings(menu());
    // Power of 100000 is capped one below the next level's cost, so the edited attack level 10 is
    // kept.
    EXPECT_EQ(player().power, player().nextLevelCost() - 1);
}

TEST_F(TrainingMenuTest, ConfirmHandsTheChoicesOverAndTakesTheSnapshots) {
    OpenMenu();
    EXPECT_EQ(player().maxHp, 20000) << "applied on the first active frame";
    settings().bgmChoice = 0;
    settings().noTempo = 1;
    Press(kUpKey);     // row 0 -> 8
    Press(kRightKey);  // 8 -> 7
    ASSERT_EQ(menu().cursor, kRowConfirm);
    // Ok on the confirm row opens a prompt, and a second ok accepts it.
    Press(kOk);
    ASSERT_EQ(menu().mode, kTrainingConfirmPrompt);
    Frame({kOk});
    EXPECT_EQ(menu().mode, kTrainingConfirmed);
    // The choices are published as page values for the code that starts the training.
    EXPECT_EQ(Value(kMenuResultKey), kMenuRequestTraining);
    EXPECT_EQ(Value(kScenarioKey), 1);
    EXPECT_EQ(Value(kStageKey), 1);
    EXPECT_EQ(Value(kTrainingSectionKey), 1);
    EXPECT_EQ(game().trainingMode, 1);
    // Choice 0 means no music override and no track id.
    EXPECT_EQ(game().trainingBgmOverride, 0);
    EXPECT_EQ(game().trainingBgmId, 0u);
    EXPECT_EQ(game().trainingNoTempo, 1);
    EXPECT_EQ(game().medalsQualified, 0) << "the tempo switch disqualifies";
    // The start-of-stage and start-of-boss snapshots copy the applied player.
    EXPECT_EQ(game().stageStartPlayer.maxHp, 20000);
    EXPECT_EQ(game().bossStartPlayer.maxHp, 20000);
}

TEST_F(TrainingMenuTest, ListCursorWrapsAndCancelKeepsTheSettings) {
    OpenMenu();
    // The cursor starts on row 0, which opens the difficulty list.
    Press(kOk);  // the difficulty list, on NORMAL
    ASSERT_EQ(menu().mode, static_cast<int>(kTrainingList) + kRowDifficulty);
    // The list cursor starts on the current difficulty, NORMAL at 1.
    EXPECT_EQ(menu().listCursor, 1);
    Press(kUpKey);
    Press(kUpKey);
    // Up twice from 1 goes to 0 and then wraps to the last entry, 3.
    EXPECT_EQ(menu().listCursor, 3) << "wrapped to the last entry";
    Press(kDownKey);
    EXPECT_EQ(menu().listCursor, 0);
    Press(kCancel);
    EXPECT_EQ(menu().mode, kTrainingGrid);
    // Cancel leaves the difficulty at 1.
    EXPECT_EQ(settings().difficulty, 1);
    Press(kOk);
    Press(kDownKey);
    Press(kDownKey);
    // The list reopens at 1, two downs reach 3, and ok chooses 3.
    Press(kOk);
    EXPECT_EQ(settings().difficulty, 3);
    EXPECT_EQ(game().difficulty, 3) << "applied after the choice";
}

TEST_F(TrainingMenuTest, InTheBossRushOkOnRowsWithoutMeaningDoesNothing) {
    OpenMenu();
    settings().stage = kBossRushStage;
    settings().section = kWholeFightSection;
    // These rows have no meaning in the rush. Ok changes no mode, does not toggle the tempo
    // switch, and offers no "ok" prompt.
    for (int row : {kRowSection, kRowStats, kRowBgm, kRowTempo}) {
        SCOPED_TRACE(row);
        menu().cursor = row;
        Press(kOk);
        EXPECT_EQ(menu().mode, kTrainingGrid);
        EXPECT_EQ(settings().noTempo, 0);
        EXPECT_FALSE(AnyPrompt("ok"));
    }
}

TEST_F(TrainingMenuTest, CardsOpenAfterTheirSlideAndCloseRowCardsSendsThemOff) {
    TrainingMenuCard shown, opening;
    opening.state = kEntrySlidingInToOpen;
    // After 14 draws both cards are still sliding. The 15th draw finishes the slide: the shown
    // card becomes shown, and the opening card becomes open with its counter at 16.
    for (int i = 0; i < 14; ++i) {
        shown.draw(nullptr, 1.0, 0, 0);
        opening.draw(nullptr, 1.0, 0, 0);
    }
    EXPECT_EQ(shown.state, kEntrySlidingIn);
    shown.draw(nullptr, 1.0, 0, 0);
    opening.draw(nullptr, 1.0, 0, 0);
    EXPECT_EQ(shown.state, kEntryShown);
    EXPECT_EQ(opening.state, kEntryOpen);
    EXPECT_EQ(opening.counter, 16);

    TrainingMenuCards& cards = menu().cards;
    // closeRowCards sends the open card off as the chosen one and every other card off as leaving,
    // resetting every counter to 0.
    for (TrainingMenuCard& c : cards.rows) c.state = kEntryShown;
    cards.rows[4].state = kEntryOpen;
    cards.closeRowCards();
    for (int r = 0; r < kTrainingRowCount; ++r) {
        EXPECT_EQ(cards.rows[r].state, r == 4 ? kEntryLeavingChosen : kEntryLeaving) << r;
        EXPECT_EQ(cards.rows[r].counter, 0);
    }
}

TEST_F(TrainingMenuTest, HintLineTakesOnlyHigherPrioritiesWithAnotherCode) {
    DescriptionLine line;
    line.clear();
    // The third argument is the priority. A request with equal priority, or with the same code,
    // leaves the line as it is; only C, with a higher priority and another code, replaces it.
    line.request(StrCode("A"), 255, 10);
    line.request(StrCode("B"), 255, 10);
    EXPECT_EQ(line.code, StrCode("A")) << "same priority";
    line.request(StrCode("A"), 255, 20);
    EXPECT_EQ(line.priority, 10) << "same code";
    line.request(StrCode("C"), 255, 20);
    EXPECT_EQ(line.code, StrCode("C"));
}

TEST_F(TrainingMenuTest, LabelsSlideInWithTheGridAndListPanelsAreThreeBoxes) {
    OpenMenu();
    for (int i = 0; i < 20; ++i) Frame();
    const double a = -1280.0 + 1280.0;  // the grid slide at 16
    const struct {
        const char* label;
        double x, y;
    } labels[] = {{"Difficulty Rank", a + 200, 225}, {"Scenario", a + 580, 225}, {"Stage(s)", a + 950, 225}};
    for (const auto& l : labels) {
        bool found = false;
        for (const CapturedJob& j : CaptureJobs(field_, kSpriteGlyphFont)) {
            if (j.color == 0x000000 && std::abs(j.y - l.y) < 0.5 && std::abs(j.x - l.x) < 0.5) found = true;
        }
        EXPECT_TRUE(found) << l.label;
    }
    Press(kOk);  // the difficulty list
    for (int i = 0; i < 20; ++i) Frame();
    std::vector<CapturedJob> boxes;
    for (const CapturedJob& j : CaptureJobs(field_, StrCode("dot")))
        if (j.priority == 20) boxes.push_back(j);  // the status panel preview's boxes lie below
    ASSERT_EQ(boxes.size(), 3u);
    const int colours[] = {0x003344, 0xFFFFFF, 0xFFFFFF};
    // Each box is inset 4 px and is 8 px smaller than the one before. Box 0 is at (190, 240) and
    // 310 by 200, box 2 is at (198, 248) and 294 by 184, and scale is half the size.
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(boxes[b].color, colours[b]);
        EXPECT_EQ(boxes[b].blendParam, 170);
        EXPECT_DOUBLE_EQ(boxes[b].x, 190 + 4 * b);
        EXPECT_DOUBLE_EQ(boxes[b].y, 240 + 4 * b);
        EXPECT_DOUBLE_EQ(boxes[b].scaleX * 2, 310 - 8 * b);
        EXPECT_DOUBLE_EQ(boxes[b].scaleY * 2, 200 - 8 * b);
    }
}

// The chosen character's status panel is previewed on every frame the page
// shows, not only on the frames that apply the settings, and its HUD level
// follows the page's entry slide, so it comes in with the page.
TEST_F(TrainingMenuTest, TheStatusPanelPreviewShowsOnEveryFrameAndComesInWithThePage) {
    for (int scenario : {1, 2}) {
        SCOPED_TRACE(scenario);
        trainingMenu() = TrainingMenuScreen{};
        initialiseTrainingMenu(menu());
        settings().scenario = scenario;
        OpenMenu();
        for (int i = 0; i < 30; ++i) {
            Frame();
            EXPECT_EQ(CaptureJobs(field_, StrCode("hud-title-logo")).size(), 1u) << "frame " << i;
            // HUD level 3 follows the entry slide divided by 25, capped at 1, so it reaches 1 when
            // the slide reaches 25.
            EXPECT_DOUBLE_EQ(hudState().displayLevel[3], std::min(menu().slides.entry.Get() / 25.0, 1.0)) << i;
        }
        EXPECT_EQ(menu().slides.entry.Get(), 25) << "the page is in";
        EXPECT_EQ(game().characterType, scenario == 2 ? kCharacterFlower : kCharacterFirst);
        // The pages are reset so the next scenario opens the page afresh.
        pages().Reset();
    }
}

TEST_F(TrainingMenuTest, StageFourPortraitsStandAtTheBossOffsets) {
    settings().scenario = 1;
    settings().stage = 4;
    // For stage 4 of scenario 1, portraits 5 and 6 stand at x 780 and 820, portrait 0 at x 600,
    // and portrait 5 at y 170.
    TrainingMenu::placePortraits(menu(), 0, 100);
    EXPECT_DOUBLE_EQ(menu().portraits[5].requestedX, 780);
    EXPECT_DOUBLE_EQ(menu().portraits[6].requestedX, 820);
    EXPECT_DOUBLE_EQ(menu().portraits[0].requestedX, 600);
    EXPECT_DOUBLE_EQ(menu().portraits[5].requestedY, 170);
}

}  // namespace
