// The staff-roll stage: its spawner run turn by turn on a fresh world, the
// credits read back from the text jobs it queues, and its letter objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "engine/media/app_class.h"
#include "engine/media/font_control.h"
#include "engine/media/input_control.h"
#include "game/assembly/all_patterns.h"
#include "game/hud/hud_state.h"
#include "game/scenes/scene_patterns.h"
#include "game/scenes/staff_roll.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/game_scene_fixture.h"
#include "tests/support/generated_assets.h"
#include "tests/support/looks_fixture.h"

namespace staff_roll_test {

// Language codes handed to AppClass::SetLanguage and to staffRollCredits; SetUp starts every test
// in English.
constexpr StringCode kEnglish = StrCode("english");
constexpr StringCode kJapanese = StrCode("japanese");

// One white text job read back from the field: its string, its position and its alpha, which comes
// from the job's blendParam.
struct ShownRow {
    std::string text;
    int x, y;
    int alpha;
};

class StaffRollTest : public LooksFixture {
protected:
    // Builds a fresh world around one live spawner: the generated assets are loaded, English is
    // chosen, inputs are cleared, the field origin y is 360 and slot 0 of the spawner pool is
    // reset and flagged live, so Turn and Draw act on it.
    void SetUp() override {
        LooksFixture::SetUp();
        test_support::EnsureKitWindow();
        assets_ = std::make_unique<test_support::GeneratedAssets>(std::filesystem::path(CM_ASSET_DIR).parent_path());
        // A failed asset load stops the test here, before any credit or text job is read.
        ASSERT_TRUE(assets_->loaded());
        AppClass::GetInstance().SetLanguage(kEnglish);
        ResetInputs();
        // The letter test relies on this origin: a letter at cell y -1 is drawn at 360 - 64.
        game().fieldOriginY = 360;
        spawner_ = &live().spawners[0];
        spawner_->reset(1);
        spawner_->flags |= kEntityLive;
    }
    void TearDown() override {
        ResetInputs();
        assets_.reset();
    }
    // Zeroes downFrames on all four game inputs. It runs in SetUp, in TearDown and before each key
    // case, so a hold never leaks into the next turn or test.
    static void ResetInputs() {
        for (const char* name : {"ok", "cancel", "charge", "item"})
            InputControl::GetInstance().GetGameInput(name)->downFrames = 0;
    }
    // Sets the hold length directly and skips the input update; StaffRollStageTest drives the real
    // keys instead.
    static void Hold(const char* name, int frames) {
        InputControl::GetInstance().GetGameInput(name)->downFrames = frames;
    }
    // One call is one game turn of the stage's movement pattern.
    void Turn() { mp_spawner_STAFFROLL_STAGE(spawner_); }
    void Draw() {
        // Clearing first leaves only this frame's jobs for Rows and RowOf to read.
        ClearJobs(field_);
        ap_spawner_STAFFROLL_STAGE(spawner_, &field_);
    }
    // Two turns and a draw between: the roll is running at scroll -20.
    void StartRolling() {
        Turn();
        Draw();
        Turn();
        ASSERT_EQ(State(), kStaffRollScrolling);
    }
    // Returns a reference, so tests can write the state, scroll and previous scroll as well as
    // read them.
    int32_t& Word(int i) { return spawner_->moveWork[i]; }
    int32_t State() { return Word(kStaffRollWordState); }
    // The white texts of the frame (the left column's, at x 122).
    std::vector<ShownRow> Rows() const {
        std::vector<ShownRow> rows;
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::TextJob)) {
            // A captured text job's id indexes FontControl's job table, which holds the text,
            // colour and place.
            const FontControl::TextJob& t = FontControl::GetInstance().GetTextJob(static_cast<int>(j.id));
            if (t.colour == 0xFFFFFF && t.x == 122) rows.push_back({t.text, t.x, t.y, j.blendParam});
        }
        return rows;
    }
    // The drawn row of a text, or one with an empty text when none.
    ShownRow RowOf(const std::string& text) const {
        for (const ShownRow& r : Rows())
            if (r.text == text) return r;
        return {};
    }

    Entity* spawner_ = nullptr;
    std::unique_ptr<test_support::GeneratedAssets> assets_;
};

TEST_F(StaffRollTest, TheCreditListsFillOnlyTheLeftColumn) {
    // The Japanese list has one row more than the English and French ones. Every list must have an
    // empty right column and open on the same title.
    const std::pair<StringCode, size_t> cases[] = {{kJapanese, 183}, {kEnglish, 182}, {StrCode("french"), 182}};
    for (const auto& [language, rows] : cases) {
        const auto credits = staffRollCredits(language);
        EXPECT_EQ(credits.size(), rows);
        for (const StaffRollRow& row : credits) EXPECT_STREQ(row.right, "");
        EXPECT_STREQ(credits[0].left, "COBALT MARCHERS");
    }
}

// The state line is purple and lasts 40 frames. The third turn follows the draw but still reports
// state 00 with count 03. Only the fourth turn reports state 01, with its count back at 01.
TEST_F(StaffRollTest, EachTurnPutsItsStateLineOnTheScreen) {
    Turn();
    int colour = 0, lifetime = 0;
    ASSERT_TRUE(OnScreenMessage("STATE 00 -- TURN-COUNT 01", colour, lifetime));
    EXPECT_EQ(colour, 0x6600FF);
    EXPECT_EQ(lifetime, 40);
    Turn();
    EXPECT_TRUE(OnScreenMessage("STATE 00 -- TURN-COUNT 02", colour, lifetime)) << "nothing drawn yet";
    Draw();
    Turn();
    EXPECT_TRUE(OnScreenMessage("STATE 00 -- TURN-COUNT 03", colour, lifetime));
    Turn();
    EXPECT_TRUE(OnScreenMessage("STATE 01 -- TURN-COUNT 01", colour, lifetime));
}

TEST_F(StaffRollTest, TheFirstDrawnTurnStartsTheRollTwentyRowsDownAndEndsTheSection) {
    // The turn number is set first so the turn limit can be seen copied from it (77). The same
    // turn also sets the section state to 99.
    game().currentTurn = 77;
    Turn();
    EXPECT_EQ(game().sectionState, 99);
    EXPECT_EQ(game().turnLimit, 77);
    Draw();
    EXPECT_TRUE(Rows().empty()) << "the first draw only marks the drawing as run";
    EXPECT_EQ(spawner_->animWork[kStaffRollAnimDrawing], kStaffRollDrawnOnce);
    Turn();
    EXPECT_EQ(State(), kStaffRollScrolling);
    // The roll starts with both scroll and previous scroll at -20. One more turn makes the scroll
    // -19 and leaves previous at -20, so previous holds the value from before the last advance.
    EXPECT_EQ(Word(kStaffRollWordScroll), -20);
    EXPECT_EQ(Word(kStaffRollWordPreviousScroll), -20);
    EXPECT_EQ(spawner_->animWork[kStaffRollAnimDrawing], kStaffRollRunning);
    Turn();
    EXPECT_EQ(Word(kStaffRollWordScroll), -19);
    EXPECT_EQ(Word(kStaffRollWordPreviousScroll), -20);
}

TEST_F(StaffRollTest, RowsFadeInTheBandAndEaseUpAfterEachTurn) {
    StartRolling();
    // Row i of scroll 11 stands at (i - 11.5) 32 + origin y; with origin y
    // 368 row 0 is at 0, row 1 at 32, row 15 at 480, row 17 at 544 and row 18
    // at 576.
    game().fieldOriginY = 368;
    // Equal scroll and previous scroll, with 16 frames since the turn, means the ease is over.
    // Rows stand exactly at the positions given in the comment above.
    Word(kStaffRollWordScroll) = Word(kStaffRollWordPreviousScroll) = 11;
    game().framesSinceTurn = 16;
    Draw();
    const auto credits = staffRollCredits(kEnglish);
    const std::vector<ShownRow> rows = Rows();
    // Texts are drawn 2 pixels below their row's position, so y + 2 is looked up. -1 means no
    // white row there.
    auto at = [&](int y) {
        for (const ShownRow& r : rows)
            if (r.y == y + 2) return r.alpha;
        return -1;
    };
    EXPECT_EQ(at(0), -1) << "a row at y 0 is skipped";
    // Row 1 at y 32 is in the upper fade band: 0.4 * 1.6 * 255 = 163.2, truncated to 163.
    EXPECT_EQ(at(32), 163) << "trunc(0.4 * 1.6 * 255)";
    EXPECT_EQ(at(480), 255) << "a row at y 480 is fully opaque";
    EXPECT_EQ(at(544), 10) << "trunc((1 - 0.8 * 1.2) * 255)";
    EXPECT_EQ(at(576), -1) << "a row at 576 waits";
    // Rows 1 to 17 are drawn, 32 to 544, while rows 0 and 18 fall outside. Empty credit rows still
    // queue a job.
    EXPECT_EQ(rows.size(), 17u) << "rows 1 .. 17, blank ones too";
    EXPECT_EQ(RowOf(credits[1].left).y, 32 + 2);
    EXPECT_EQ(RowOf(credits[1].left).x, 122);
    EXPECT_EQ(State(), kStaffRollScrolling) << "rows are still waiting";
    // Half way through the ease after an advance: up by 32 t (2 - t) with t = 8/16.
    Word(kStaffRollWordScroll) = 12;
    game().framesSinceTurn = 8;
    Draw();
    EXPECT_EQ(RowOf(credits[1].left).y, static_cast<int>(32 - 32 * 0.75) + 2);
}

TEST_F(StaffRollTest, OkAndCancelTogetherMoveTenRowsAndAloneOne) {
    StartRolling();
    struct Case {
        const char* held[2];
        int rows;
    } cases[] = {{{"ok", nullptr}, 1}, {{"cancel", nullptr}, 1}, {{"ok", "cancel"}, 10}, {{"charge", "item"}, 10},
                 {{nullptr, nullptr}, 1}};
    for (const Case& c : cases) {
        ResetInputs();
        // Each named input is held for 5 frames, and a null entry is skipped.
        for (const char* name : c.held)
            if (name != nullptr) Hold(name, 5);
        const int before = Word(kStaffRollWordScroll);
        Turn();
        EXPECT_EQ(Word(kStaffRollWordScroll) - before, c.rows) << (c.held[0] ? c.held[0] : "none");
    }
}

TEST_F(StaffRollTest, ALanguageSwitchKeepsTheScrollPosition) {
    StartRolling();
    // Full ease at scroll 0, so the English row's y can be compared with the Japanese row drawn
    // right after the switch.
    Word(kStaffRollWordScroll) = Word(kStaffRollWordPreviousScroll) = 0;
    game().framesSinceTurn = 16;
    Draw();
    const ShownRow english = RowOf(staffRollCredits(kEnglish)[1].left);
    AppClass::GetInstance().SetLanguage(kJapanese);
    Draw();
    const ShownRow japanese = RowOf(staffRollCredits(kJapanese)[1].left);
    EXPECT_EQ(japanese.y, english.y);
    EXPECT_NE(japanese.text, english.text);
    EXPECT_FALSE(japanese.text.empty());
}

// Drawing puts the field origin x at 640, but leaves it alone while simulating.
TEST_F(StaffRollTest, DrawingCentresTheFieldUnlessSimulating) {
    game().fieldOriginX = 225;
    game().simulating = 1;
    Draw();
    EXPECT_EQ(game().fieldOriginX, 225);
    game().simulating = 0;
    Draw();
    EXPECT_EQ(game().fieldOriginX, 640);
}

TEST_F(StaffRollTest, OnceEveryRowHasPassedTheFadesRunAndTheGameGoesBackToTheTitle) {
    StartRolling();
    // The volume starts at 1 so the fade to 0 can be checked. The last line of the test restores
    // the default layer for later tests.
    SoundControl::GetInstance().bgmLayers[0].volume = 1.0;
    // Scroll 300 puts every credit row (at most 183) past the screen, so the draw finds none shown
    // and none waiting.
    Word(kStaffRollWordScroll) = Word(kStaffRollWordPreviousScroll) = 300;
    game().framesSinceTurn = 16;
    Draw();
    EXPECT_EQ(State(), kStaffRollClosing) << "no row visible and none waiting";
    Draw();
    EXPECT_TRUE(Rows().empty()) << "nothing is drawn while closing";
    Turn();
    // Leaving starts a 125-frame music fade to silence and a 160-frame HUD display-level change to
    // {0, 0, 1, 1}.
    EXPECT_EQ(State(), kStaffRollLeaving);
    const BGMLayer& layer = SoundControl::GetInstance().bgmLayers[0];
    EXPECT_TRUE(layer.fading);
    EXPECT_EQ(layer.fadeDuration, 125);
    EXPECT_EQ(layer.fadeTo, 0.0);
    EXPECT_EQ(hudState().displayLevelFrames, 160);
    const double to[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hudState().displayLevelTo[i], to[i]) << i;
    // After 159 of the 160 HUD steps the spawner stays live. One step more and the next turn
    // returns to the title and clears the spawner's flags.
    for (int frame = 0; frame < 159; ++frame) hudState().stepDisplayLevels();
    Turn();
    EXPECT_EQ(game().backToTitle, 0);
    EXPECT_NE(spawner_->flags & kEntityLive, 0u);
    hudState().stepDisplayLevels();
    Turn();
    EXPECT_EQ(game().backToTitle, 1);
    EXPECT_EQ(spawner_->flags, 0u) << "the spawner is removed";
    SoundControl::GetInstance().bgmLayers[0] = BGMLayer{};
}

// While simulating, the closing turn still moves to leaving, but starts neither the HUD change nor
// the music fade.
TEST_F(StaffRollTest, WhileSimulatingTheClosingStartsNoFade) {
    StartRolling();
    Word(kStaffRollWordState) = kStaffRollClosing;
    game().simulating = 1;
    Turn();
    game().simulating = 0;
    EXPECT_EQ(State(), kStaffRollLeaving);
    EXPECT_EQ(hudState().displayLevelFrames, 0);
    EXPECT_FALSE(SoundControl::GetInstance().bgmLayers[0].fading);
}

TEST_F(StaffRollTest, ALetterPlaysItsSoundOnceWhenThePlayerStandsOnIt) {
    Entity& letters = live().enemies[0];
    letters.reset(1);
    letters.flags |= kEntityLive;
    // The letter stands at cell (3, 1) with moveWork[1] set to 2. Per the test's own message, only
    // columns up to 3 + 2 count as standing on it.
    letters.x = letters.prevX = 3;
    letters.y = letters.prevY = 1;
    letters.moveWork[0] = -1;
    letters.moveWork[1] = 2;
    live().player.x = 6;
    live().player.y = 1;
    mp_staffroll_chars(&letters);
    EXPECT_TRUE(SoundsOf(StrCode("eatfood")).empty()) << "column 6 is beyond 3 + 2";
    live().player.x = 5;
    // Two calls with the player at column 5 still give a single sound: it is played once, at rate
    // 2 and volume 1 with no per-frame limit.
    mp_staffroll_chars(&letters);
    mp_staffroll_chars(&letters);
    const auto sounds = SoundsOf(StrCode("eatfood"));
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].playRate, 2.0);
    EXPECT_EQ(sounds[0].volume, 1.0);
    EXPECT_EQ(sounds[0].perFrameLimit, -1);
}

TEST_F(StaffRollTest, ALetterEasesToItsCell) {
    Entity& letters = live().enemies[0];
    letters.reset(1);
    // The letter's kind becomes its job's family, which is how CaptureJobs picks out its one
    // sprite.
    letters.kind = StrCode("letters-test");
    letters.prevX = 2;
    letters.x = 3;
    letters.y = letters.prevY = -1;
    game().fieldOriginX = 640;
    // Five frames since the turn already draws the letter at its new cell x 3 (640 + 192). At
    // frame 0 it is still at its previous cell, x 2 (640 + 128). Cells are 64 pixels, and y -1
    // sits 64 above the origin 360.
    game().framesSinceTurn = 5;
    ClearJobs(field_);
    ap_staffroll_chars(&letters, &field_);
    const auto jobs = CaptureJobs(field_, StrCode("letters-test"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].x, 640 + 64 * 3);
    EXPECT_EQ(jobs[0].y, 360 - 64);
    EXPECT_EQ(jobs[0].priority, 11);
    game().framesSinceTurn = 0;
    ClearJobs(field_);
    ap_staffroll_chars(&letters, &field_);
    EXPECT_EQ(CaptureJobs(field_, StrCode("letters-test"))[0].x, 640 + 64 * 2);
}

}  // namespace staff_roll_test

namespace staff_roll_test {

// The staff roll started as the main loop starts it, keys through the real
// input update: ok and cancel held together move it ten rows a turn.
class StaffRollStageTest : public GameSceneFixture {
protected:
    // Builds a scene fixture on the real asset directory. SetUp then loads the section songs plus
    // the staff-roll song, registers every pattern and gives the player 10000 hp.
    StaffRollStageTest() : GameSceneFixture(CM_ASSET_DIR) {}
    void SetUp() override {
        GameSceneFixture::SetUp();
        LoadSectionSongs();
        LoadGeneratedSong("music-set1", "staffroll");
        registerAllPatterns();
        live().player.flags = kEntityLive;
        live().player.hp = live().player.maxHp = 10000;
    }
    // Looks the roll up by its movement pattern's name. It is null until the stage has created it.
    Entity* Roll() { return findSpawnerByMovement(StrCode("mp_spawner_STAFFROLL_STAGE"), nullptr); }
};

TEST_F(StaffRollStageTest, StageNineHundredNinetyNineRollsTenRowsATurnWithOkAndCancelHeld) {
    game().startStage(1, 999, false);
    Entity* roll = nullptr;
    // Runs frames, at most 200, until the roll exists and has left state 0.
    for (int frame = 0; frame < 200 && (roll == nullptr || roll->moveWork[kStaffRollWordState] == 0); ++frame) {
        Frame();
        roll = Roll();
    }
    ASSERT_NE(roll, nullptr);
    ASSERT_EQ(roll->moveWork[kStaffRollWordState], kStaffRollScrolling);
    EXPECT_EQ(Layer(0).key, StrCode("staffroll"));
    // Runs frames until the turn counter changes, capped at 100 frames.
    auto nextTurn = [&] {
        const int turn = game().currentTurn;
        for (int frame = 0; frame < 100 && game().currentTurn == turn; ++frame) Frame();
    };
    nextTurn();
    int before = roll->moveWork[kStaffRollWordScroll];
    nextTurn();
    EXPECT_EQ(roll->moveWork[kStaffRollWordScroll] - before, 1);
    Press(44);  // Z: ok (and charge)
    Press(45);  // X: cancel (and item)
    // One frame after the presses lets the input update see both keys before the turn that is
    // measured.
    Frame();
    before = roll->moveWork[kStaffRollWordScroll];
    nextTurn();
    EXPECT_EQ(roll->moveWork[kStaffRollWordScroll] - before, 10);
    Release(45);
    Frame();
    before = roll->moveWork[kStaffRollWordScroll];
    nextTurn();
    EXPECT_EQ(roll->moveWork[kStaffRollWordScroll] - before, 1) << "ok alone";
    Release(44);
}

}  // namespace staff_roll_test
