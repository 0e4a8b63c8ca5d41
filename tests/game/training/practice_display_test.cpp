// The practice display frame by frame: the training modes' kill, the medal
// evaluation with its particles and achievements, and the result lines as
// compiled-text jobs (which text, where, in which font and colour).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "game/training/mastery_medal_particle.h"
#include "game/training/practice_mode.h"
#include "game/training/training_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/progress/training_stats.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/small_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_fixture.h"

namespace {

// Both codes resolve through texts_ to the names Tovia and Finale, which the worst-section and
// phase lines show.
constexpr StringCode kWorstBoss = StrCode("boss-tovia");
constexpr StringCode kWorstSection = StrCode("mp_1boss_tovia02");

// Returns the row's position in the boss-section table, or -1 if no row matches. The display reads
// this index from its section-row word.
int DisplayRowIndex(int scenario, int stage, int section) {
    const std::vector<BossSection>& table = getBossSectionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].scenario == scenario && table[i].stage == stage && table[i].section == section) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// One drawn result line as Lines collects it: the compiled row's text and position, a pointer to
// that compiled row for font and colour checks, and the draw job's priority.
struct DisplayLine {
    std::string text;
    double x, y;
    const FontControl::CompiledRow* row;
    int priority;
};

class PracticeDisplayTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // A set-up again part-way through a test renews the world.
        display_ = nullptr;
        // Fonts are created only on the first set-up of a fixture object, because fontFile_ keeps
        // its path across the repeated SetUp calls that case tables make. The five fonts are the
        // ones the result lines are expected to use.
        if (fontFile_.empty()) {
            fontFile_ = dir_.Write("display.dft", "size=16\n");
            FontControl& fonts = FontControl::GetInstance();
            for (const char* font : {"system-text", "system-text-edge", "tutorial", "tutorial-edge",
                                     "system-text-small-edge"}) {
                ASSERT_NE(fonts.createFont(StrCode(font), fontFile_.c_str(), 0, 0, 0, 0), -1) << font;
            }
        }
        // Every case starts from these defaults: training on, medals qualified, difficulty 1, and
        // row (1,1,1).
        game().training = 1;
        game().medalsQualified = 1;
        game().difficulty = 1;
        Use(1, 1, 1);
    }
    // The display of the practice spawner on the row of (scenario, stage, section).
    void Use(int scenario, int stage, int section) {
        // The spawner is created once per set-up, and later Use calls only retarget it. Its
        // section-row word must match the game's scenario, stage and section. Setting Started
        // skips the first frame, which would otherwise hide the result.
        if (display_ == nullptr) display_ = createSpawner(StrCode("mp_spawner_practiceMode"), kPracticeDisplayLook);
        game().trainingScenario = scenario;
        game().trainingStage = stage;
        game().trainingSection = section;
        display_->moveWork[kPracticeWordSectionRow] = DisplayRowIndex(scenario, stage, section);
        display_->animWork[kPracticeDisplayStarted] = 1;
    }
    TrainingStats& stats() { return TrainingStats::GetInstance(); }
    // Clearing the draw jobs first means CaptureJobs sees only this frame's jobs.
    void Frame() {
        ClearJobs(field_);
        ap_spawner_practiceMode(display_, &field_);
    }
    // The result shown from frame `timer`: its lines by their first word.
    std::map<std::string, DisplayLine> Lines(int timer, int mode = kPracticeResultAttempt) {
        // The frame drawn is timer + 1, because the display advances a running timer by one on
        // each frame. The slide test relies on this.
        display_->animWork[kPracticeDisplayResultTimer] = timer;
        display_->animWork[kPracticeDisplayResultMode] = mode;
        Frame();
        std::map<std::string, DisplayLine> lines;
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::CompiledRow)) {
            const FontControl::CompiledRow& row = FontControl::GetInstance().GetCompiledRow(static_cast<int>(j.id));
            // Lines are keyed by their first word, so two lines starting with the same word would
            // overwrite each other. The test texts give every line a distinct first word.
            const std::string first = row.text.substr(0, row.text.find(' '));
            lines[first] = {row.text, row.x, row.y, &row, j.priority};
        }
        return lines;
    }
    // Collects live particles that use the mastery-medal movement, in pool order.
    std::vector<const Entity*> Medals() {
        std::vector<const Entity*> out;
        for (const Entity& p : live().particles) {
            if (p.isLive() && p.movementKey == StrCode("mp_mastery_medal_particle")) out.push_back(&p);
        }
        return out;
    }
    // Sets the last attempt's outcome, flawless streak and missed-beat total, which are the inputs
    // the medal rules read.
    void Succeeded(int streak, int missed) {
        stats().lastSucceeded = true;
        stats().flawlessStreak = streak;
        stats().totalMissedBeats = missed;
    }

    // Short texts whose first words name their lines. $1_d$ and $1_s$ mark the number and string
    // arguments: "Turns $1_d$" with 18 draws as "Turns 18".
    SmallTexts texts_{
        "TRAINING_TITLE_RUSH_PROGRESS,`Progress`",
        "TRAINING_TITLE_FAILED,`Failed`",
        "TRAINING_TITLE_RUSH_CLEAR_NOMISS,`RushNoMiss`",
        "TRAINING_TITLE_CLEAR_NOMISS,`NoMiss`",
        "TRAINING_TITLE_RUSH_CLEAR,`RushClear`",
        "TRAINING_TITLE_CLEAR,`Clear`",
        "0xb3289cdab96752b5,`Turns $1_d$`",
        "0xac3ece25a749401f,`Hits $1_d$`",
        "0x21559f57ea524905,`Misses $1_d$`",
        "0xf1148c3f71d31fde,`Worst $1_s$ / $2_s$`",
        "0x8cfb4e94ae682c8e,`Count $1_d$`",
        "TRAINING_RESULT_STREAK,`Streak $1_d$`",
        "TRAINING_RESULT_WORST_PHASE,`Phase $1_s$ $2_d$`",
        "TRAINING_RESULT_MEDAL,`Medal`",
        "boss-tovia,`Tovia`",
        "mp_1boss_tovia02,`Finale`",
    };
    TempDir dir_{true};
    std::filesystem::path fontFile_;
    DrawField field_{32};
    Entity* display_ = nullptr;
};

// Started 0 marks a display that has not yet run. Its first frame sets Started and hides the
// result by setting the timer to -1, so nothing is drawn.
TEST_F(PracticeDisplayTest, TheFirstFrameStartsTheDisplayHidden) {
    display_->animWork[kPracticeDisplayStarted] = 0;
    display_->animWork[kPracticeDisplayResultTimer] = 0;
    Frame();
    EXPECT_EQ(display_->animWork[kPracticeDisplayStarted], 1);
    EXPECT_EQ(display_->animWork[kPracticeDisplayResultTimer], -1);
    EXPECT_TRUE(CaptureJobs(field_, DrawFamily::CompiledRow).empty());
}

TEST_F(PracticeDisplayTest, TrainingModesKillThePlayerOnceTheMissesGoPastWhatTheyAllow) {
    // In medal-limit mode, the player dies once the row's recorded misses plus the current
    // section's misses exceed the allowance. For example, 2 + 1 = 3 stays within bronze's 3, but 2
    // + 2 = 4 does not. On the rush row, whose bronze is -1, silver's 15 is used instead, so 10 +
    // 5 survives and 10 + 6 kills. No-miss mode counts only the section's misses.
    const struct {
        const char* name;
        int32_t mode;
        int scenario, stage, section;
        int32_t rowMisses, sectionMisses;
        bool sectionOpen, dying, killed;
    } cases[] = {
        {"limit: bronze 3 not passed", kTrainingModeMedalLimit, 1, 1, 1, 2, 1, true, false, false},
        {"limit: bronze 3 passed", kTrainingModeMedalLimit, 1, 1, 1, 2, 2, true, false, true},
        {"limit: rush bronze -1 uses silver 15", kTrainingModeMedalLimit, 1, 99, 99, 10, 5, true, false, false},
        {"limit: past silver 15", kTrainingModeMedalLimit, 1, 99, 99, 10, 6, true, false, true},
        {"limit: no section open", kTrainingModeMedalLimit, 1, 1, 1, 9, 9, false, false, false},
        {"limit: already dying", kTrainingModeMedalLimit, 1, 1, 1, 9, 9, true, true, false},
        {"no miss: first counted miss", kTrainingModeNoMiss, 1, 1, 1, 0, 1, true, false, true},
        {"no miss: misses of earlier sections", kTrainingModeNoMiss, 1, 1, 1, 5, 0, true, false, false},
        {"plain: never", kTrainingModePlain, 1, 1, 1, 50, 50, true, false, false},
    };
    // Each case calls SetUp again to renew the world, the stats and the display.
    for (const auto& c : cases) {
        SetUp();
        Use(c.scenario, c.stage, c.section);
        game().trainingMode = c.mode;
        // Adds a stats row for the worst boss and section whose last field holds the earlier
        // misses counted against the limit.
        stats().rows.push_back({kWorstBoss, kWorstSection, 10, 0, c.rowMisses});
        stats().sectionOpen = c.sectionOpen;
        game().sectionMissedBeats = c.sectionMisses;
        Entity& player = live().player;
        player.flags = c.dying ? kEntityLive | kEntityDying : kEntityLive;
        Frame();
        // A kill sets both dying and killed. The already-dying case starts with dying alone, so it
        // would count only if killed were added.
        const bool killed = (player.flags & (kEntityDying | kEntityKilled)) == (kEntityDying | kEntityKilled);
        EXPECT_EQ(killed, c.killed) << c.name;
        // Each kill plays the fail sound exactly once; a survivor plays no fail sound.
        EXPECT_EQ(SoundsOf(kTrainingFailSE).size(), c.killed ? 1u : 0u) << c.name;
    }
}

TEST_F(PracticeDisplayTest, TheResultHidesItselfAfter700Frames) {
    // Lines(701) draws frame 702, which is past the limit, so the result is hidden and the timer
    // is reset to -1. A timer of -1 is not advanced and draws nothing.
    EXPECT_TRUE(Lines(701).empty());
    EXPECT_EQ(display_->animWork[kPracticeDisplayResultTimer], -1);
    EXPECT_FALSE(Lines(700).empty()) << "frame 701 is still drawn";
    EXPECT_TRUE(Lines(-1).empty());
}

TEST_F(PracticeDisplayTest, EarnedMedalsFlyInStaggeredAndSpreadWithTheGoldAchievement) {
    // Medals earned now sit at y 470, centred on x 1100 and spaced 40 apart. Three medals take
    // 1060, 1100 and 1140, two take the outer places, and one takes the middle. Each medal's
    // counter starts 30 frames after the one before it (0, -30, -60), and its colour is picked by
    // its sprite, from 0 for gold to 2 for bronze.
    const struct {
        const char* name;
        int streak, missed;
        std::vector<int> sprites;  // earned now, in order
        std::vector<double> xs;
        std::vector<int> counters;
    } cases[] = {
        // Tovia's first section: gold streak 3, silver no miss, bronze at most 3.
        {"all three", 3, 0, {0, 1, 2}, {1060, 1100, 1140}, {0, -30, -60}},
        {"silver and bronze", 1, 0, {1, 2}, {1060, 1140}, {0, -30}},
        {"bronze alone", 0, 2, {2}, {1100}, {0}},
        {"none", 0, 4, {}, {}, {}},
    };
    const int colours[] = {0xffff33, 0xddeeff, 0xffbbaa};
    for (const auto& c : cases) {
        SetUp();
        Succeeded(c.streak, c.missed);
        Lines(0);
        const std::vector<const Entity*> medals = Medals();
        ASSERT_EQ(medals.size(), c.sprites.size()) << c.name;
        for (size_t i = 0; i < medals.size(); ++i) {
            const Entity& m = *medals[i];
            EXPECT_EQ(m.spriteId, static_cast<StringCode>(c.sprites[i])) << c.name;
            EXPECT_EQ(m.kind, kMasteryMedalSprites) << c.name;
            EXPECT_EQ(m.animationKey, StrCode("ap_mastery_medal_particle")) << c.name;
            EXPECT_EQ(m.animWork[kMedalWorkCounter], c.counters[i]) << c.name << " " << i;
            EXPECT_EQ(m.animWork[kMedalWorkColour], colours[c.sprites[i]]) << c.name;
            EXPECT_DOUBLE_EQ(m.animWorkReal[kMedalRealX], c.xs[i]) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(m.animWorkReal[kMedalRealY], 470.0) << c.name;
        }
        // Only an earned gold unlocks the gold achievement and sets the display's new-gold word.
        const bool gold = !c.sprites.empty() && c.sprites[0] == 0;
        const std::vector<StringCode> unlocks = Unlocks();
        EXPECT_EQ(std::count(unlocks.begin(), unlocks.end(), StrCode("practice-mode-gold")), gold ? 1 : 0) << c.name;
        EXPECT_EQ(display_->animWork[kPracticeDisplayNewGold], gold ? 1 : 0) << c.name;
    }
}

// With a gold-level streak, medals are still not spawned, shown or stored when the run is
// unqualified, when the result shows rush totals, or when the attempt failed.
TEST_F(PracticeDisplayTest, NoMedalsUnqualifiedForRushTotalsOrAfterAFailure) {
    const struct {
        const char* name;
        bool qualified, succeeded;
        int mode;
    } cases[] = {
        {"not qualified", false, true, kPracticeResultAttempt},
        {"rush totals", true, true, kPracticeResultRushProgress},
        {"failed", true, false, kPracticeResultAttempt},
    };
    for (const auto& c : cases) {
        SetUp();
        game().medalsQualified = c.qualified;
        Succeeded(3, 0);
        stats().lastSucceeded = c.succeeded;
        const auto lines = Lines(0, c.mode);
        EXPECT_TRUE(Medals().empty()) << c.name;
        EXPECT_EQ(lines.count("Medal"), 0u) << c.name;
        // The store holds no bronze for this row either, so nothing was awarded behind the
        // display.
        EXPECT_FALSE(hasMedal(1, 1, 1, 1, kMedalBronze)) << c.name;
    }
}

// Collection achievements unlock at 20 and 40 held bronzes, and the streak achievement unlocks at
// a streak of 5, even though the attempt failed. A count of 19 with a streak of 4 unlocks nothing.
TEST_F(PracticeDisplayTest, CollectionAndStreakAchievementsAreTestedAtEveryAttemptsResultEvenAFailedOne) {
    const struct {
        int bronzeHeld, streak;
        std::vector<StringCode> expected;
    } cases[] = {
        {19, 4, {}},
        {20, 4, {StrCode("practice-mode-20")}},
        {40, 5, {StrCode("practice-mode-20"), StrCode("practice-mode-40"), StrCode("practice-mode-flawless-streak")}},
    };
    for (const auto& c : cases) {
        SetUp();
        int held = 0;
        // Gives the first bronzeHeld rows an any-difficulty bronze (difficulty 9999) directly in
        // the store.
        for (const BossSection& row : getBossSectionTable()) {
            if (held == c.bronzeHeld) break;
            GameStore().GetInt(kMedalCategory, medalCode(row.scenario, row.stage, row.section, 9999, kMedalBronze)) = 1;
            ++held;
        }
        ASSERT_EQ(held, c.bronzeHeld) << "the table has enough rows";
        stats().lastSucceeded = false;
        stats().flawlessStreak = c.streak;
        Lines(0);
        EXPECT_EQ(Unlocks(), c.expected) << c.bronzeHeld << " bronze, streak " << c.streak;
    }
}

// With medals off, no streak, and 2 misses on a section row, the result holds exactly the title
// and the three totals. Each line is anchored right at x 1240 and centred vertically. The title
// sits at y 275, and the totals sit 25 apart starting at y 325.
TEST_F(PracticeDisplayTest, AtRestTheLinesAreRightAlignedAt1240InTheirFontsAndRows) {
    stats().totalTurns = 18;
    stats().totalHitTurns = 4;
    stats().totalMissedBeats = 2;
    stats().lastSucceeded = true;
    game().medalsQualified = 0;
    const auto lines = Lines(100);
    const struct {
        const char* first;
        std::string text;
        double y;
        const char* font;
        const char* edge;
    } expected[] = {
        {"Clear", "Clear", 275, "system-text", "system-text-edge"},
        {"Turns", "Turns 18", 325, "tutorial", "tutorial-edge"},
        {"Hits", "Hits 4", 350, "tutorial", "tutorial-edge"},
        {"Misses", "Misses 2", 375, "tutorial", "tutorial-edge"},
    };
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& e : expected) {
        const DisplayLine& line = lines.at(e.first);
        EXPECT_EQ(line.text, e.text);
        EXPECT_DOUBLE_EQ(line.x, 1240.0) << e.first;
        EXPECT_DOUBLE_EQ(line.y, e.y) << e.first;
        EXPECT_EQ(line.row->fontCode, StrCode(e.font)) << e.first;
        EXPECT_EQ(line.row->edgeFontCode, StrCode(e.edge)) << e.first;
        EXPECT_EQ(line.priority, 16) << e.first;
        EXPECT_EQ(line.row->anchorX, 1.0) << e.first;
        EXPECT_EQ(line.row->anchorY, 0.5) << e.first;
        EXPECT_EQ(line.row->colour, 0xffffff) << e.first;
        EXPECT_EQ(line.row->blendMode, 17) << e.first;
        EXPECT_EQ(line.row->blendValue, 255) << e.first;
        EXPECT_EQ(line.row->key.characterSpacing, -4) << e.first;
    }
}

TEST_F(PracticeDisplayTest, TheGroupsSlideInOneAfterAnotherAndFadeOut) {
    stats().lastSucceeded = true;
    stats().totalMissedBeats = 1;
    game().medalsQualified = 0;
    // Each group eases out over 20 frames from 450 pixels to the right: x = 1690 - (2 - u) u 450,
    // where u is the clamped progress. Halfway through, x is 1690 - 337.5 = 1352.5; at u = 1 the
    // line rests at 1240.
    const auto eased = [](double t, double from) {
        const double u = std::clamp((t - from) / 20.0, 0.0, 1.0);
        return 1240.0 + 450.0 - (2.0 - u) * u * 450.0;
    };
    const struct {
        int timer;  // the frame drawn is timer + 1
        int blend;
    } cases[] = {{0, 255}, {9, 255}, {39, 255}, {69, 255}, {599, 255}, {629, 127}, {659, 0}};
    // The title group starts at frame 0 and the totals group at frame 30. Blend stays 255 up to
    // frame 600, then falls to 127 by frame 630 and to 0 by frame 660.
    for (const auto& c : cases) {
        const auto lines = Lines(c.timer);
        const double t = c.timer + 1;
        EXPECT_DOUBLE_EQ(lines.at("Clear").x, eased(t, 0)) << c.timer;
        EXPECT_DOUBLE_EQ(lines.at("Turns").x, eased(t, 30)) << c.timer;
        EXPECT_DOUBLE_EQ(lines.at("Misses").x, eased(t, 30)) << c.timer;
        EXPECT_EQ(lines.at("Clear").row->blendValue, c.blend) << c.timer;
        EXPECT_EQ(display_->animWork[kPracticeDisplayResultTimer], c.timer + 1);
    }
}

// Rush totals take precedence over everything, and failure comes next. Otherwise, no missed beats
// gives the no-miss title and any miss gives the clear title, each in a rush form or a section
// form; stage and section 99 select the rush form.
TEST_F(PracticeDisplayTest, TheTitleTellsTheOutcome) {
    const struct {
        const char* name;
        int stage, section, mode;
        bool succeeded;
        int missed;
        const char* title;
    } cases[] = {
        {"rush totals", 99, 99, kPracticeResultRushProgress, true, 0, "Progress"},
        {"failed", 1, 1, kPracticeResultAttempt, false, 0, "Failed"},
        {"rush no miss", 99, 99, kPracticeResultAttempt, true, 0, "RushNoMiss"},
        {"section no miss", 1, 1, kPracticeResultAttempt, true, 0, "NoMiss"},
        {"rush cleared", 99, 99, kPracticeResultAttempt, true, 3, "RushClear"},
        {"section cleared", 1, 1, kPracticeResultAttempt, true, 3, "Clear"},
    };
    for (const auto& c : cases) {
        SetUp();
        game().medalsQualified = 0;
        Use(1, c.stage, c.section);
        stats().lastSucceeded = c.succeeded;
        stats().totalMissedBeats = c.missed;
        const auto lines = Lines(100, c.mode);
        EXPECT_EQ(lines.count(c.title), 1u) << c.name;
        EXPECT_DOUBLE_EQ(lines.at(c.title).y, 275.0) << c.name;
    }
}

TEST_F(PracticeDisplayTest, TheLineUnderTheTotalsIsTheWorstSectionTheStreakOrTheWorstPhase) {
    // The rush row shows its worst boss and section while that section has hit turns, and shows
    // the streak otherwise. A section shows the streak only from 2 upward. The whole-fight row
    // shows its worst phase. Worst and phase lines add a Count line of the hit turns at y 420 in
    // the small font.
    const struct {
        const char* name;
        int stage, section, mode, streak, worstHits;
        const char* line;  // first word at y 400; null: none
        std::string text;
        bool count;
    } cases[] = {
        {"rush worst", 99, 99, kPracticeResultAttempt, 3, 2, "Worst", "Worst Tovia / Finale", true},
        {"rush, no hits: streak", 99, 99, kPracticeResultAttempt, 3, 0, "Streak", "Streak 3", false},
        {"section streak", 1, 1, kPracticeResultAttempt, 2, 2, "Streak", "Streak 2", false},
        {"whole fight worst phase", 1, 99, kPracticeResultAttempt, 1, 2, "Phase", "Phase Finale 2", true},
        {"section, streak 1", 1, 1, kPracticeResultAttempt, 1, 2, nullptr, "", false},
        {"rush totals", 99, 99, kPracticeResultRushProgress, 3, 2, nullptr, "", false},
    };
    for (const auto& c : cases) {
        SetUp();
        game().medalsQualified = 0;
        Use(1, c.stage, c.section);
        stats().lastSucceeded = true;
        stats().flawlessStreak = c.streak;
        stats().worstBoss = kWorstBoss;
        stats().worstSection = kWorstSection;
        stats().worstHitTurns = c.worstHits;
        const auto lines = Lines(100, c.mode);
        if (c.line == nullptr) {
            // Without the extra line, only the title and the three totals remain.
            EXPECT_EQ(lines.size(), 4u) << c.name;
            continue;
        }
        ASSERT_EQ(lines.count(c.line), 1u) << c.name;
        EXPECT_EQ(lines.at(c.line).text, c.text) << c.name;
        EXPECT_DOUBLE_EQ(lines.at(c.line).y, 400.0) << c.name;
        EXPECT_EQ(lines.count("Count"), c.count ? 1u : 0u) << c.name;
        if (c.count) {
            EXPECT_EQ(lines.at("Count").text, "Count 2") << c.name;
            EXPECT_DOUBLE_EQ(lines.at("Count").y, 420.0) << c.name;
            EXPECT_EQ(lines.at("Count").row->fontCode, StrCode("system-text-small-edge")) << c.name;
            EXPECT_EQ(lines.at("Count").row->edgeFontCode, 0u) << c.name;
        }
    }
}

TEST_F(PracticeDisplayTest, HighlightedLinesPulseFromWhiteToTheirColourOverFortyFrames) {
    // Frame 10 is the pulse's peak (the colour itself), frame 30 its trough (white).
    const struct {
        // A medal earned on this frame's Lines(0) makes the medal line appear. The following
        // Lines(frame - 1) call then draws pulse frame `frame`, and the pulse repeats every 40
        // frames.
        const char* name;
        int streak, missed, frame;
        const char* line;
        int colour;
    } cases[] = {
        {"gold medal line", 3, 0, 10, "Medal", 0xffee00},
        {"silver medal line", 1, 0, 10, "Medal", 0xccffff},
        {"bronze medal line", 0, 2, 10, "Medal", 0xffbbaa},
        {"medal line at its trough", 3, 0, 30, "Medal", 0xffffff},
        {"streak line", 3, 0, 10, "Streak", 0xffa0d0},
    };
    for (const auto& c : cases) {
        SetUp();
        Succeeded(c.streak, c.missed);
        Lines(0);
        const auto lines = Lines(c.frame - 1);
        ASSERT_EQ(lines.count(c.line), 1u) << c.name;
        EXPECT_EQ(lines.at(c.line).row->colour, c.colour) << c.name;
        // Every case earns a medal, so the medal line is present at y 450, below the streak line
        // at 400.
        EXPECT_DOUBLE_EQ(lines.at("Medal").y, 450.0) << c.name;
    }
}

}  // namespace
