// The training result panel as compiled-text jobs (which lines, where, in
// which font, with which arguments), and the boss section row accessor.
#include "game/training/training_result_panel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "game/world/progress/training_stats.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/log_capture.h"
#include "tests/support/small_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_fixture.h"

namespace {

// Boss and section codes written into TrainingStats. The SmallTexts table maps the same codes to
// Tovia, Opening and Finale, which is why the expected lines read those names.
constexpr StringCode kPanelBoss = StrCode("boss-tovia");
constexpr StringCode kPanelSection = StrCode("mp_1boss_tovia01");
constexpr StringCode kPanelWorstSection = StrCode("mp_1boss_tovia02");

// One compiled-text job flattened for checks. Text, position, font and priority are copied from
// the row and the job, and row points at the row from GetCompiledRow for the styling fields that
// are not copied.
struct PanelLine {
    std::string text;
    double x, y;
    StringCode font;
    const FontControl::CompiledRow* row;
    int priority;
};

class TrainingResultPanelTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Both fonts the panel draws with are built from one small font file in the temp dir. A -1
        // from createFont fails the ASSERT, which stops the test before any drawing.
        fontFile_ = dir_.Write("panel.dft", "size=16\n");
        FontControl& fonts = FontControl::GetInstance();
        for (const char* font : {"tutorial", "system-text-small-edge"}) {
            ASSERT_NE(fonts.createFont(StrCode(font), fontFile_.c_str(), 0, 0, 0, 0), -1) << font;
        }
        // A finished attempt as the panel reads it: 18 turns, 4 hit turns, 1 missed beat, and a
        // worst section with 2 hit turns. These numbers give the six expected lines below.
        TrainingStats& s = TrainingStats::GetInstance();
        s.lastBoss = kPanelBoss;
        s.lastSection = kPanelSection;
        s.totalTurns = 18;
        s.totalHitTurns = 4;
        s.totalMissedBeats = 1;
        s.worstBoss = kPanelBoss;
        s.worstSection = kPanelWorstSection;
        s.worstHitTurns = 2;
    }
    // The queued lines by their first word.
    std::map<std::string, PanelLine> Lines(int timer, double offset = 0.0) {
        // Jobs are cleared first so the capture holds only this call's lines. 220.0 is the panel's
        // top, the y the first line rests at.
        ClearJobs(field_);
        drawTrainingResultPanel(&field_, 220.0, timer, offset);
        std::map<std::string, PanelLine> lines;
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::CompiledRow)) {
            const FontControl::CompiledRow& row = FontControl::GetInstance().GetCompiledRow(static_cast<int>(j.id));
            // Keying by the first word lets tests look lines up by name. When there is no space,
            // find returns npos and the whole text is the key.
            const std::string first = row.text.substr(0, row.text.find(' '));
            // Two lines with the same first word would leave only the later one in the map.
            lines[first] = {row.text, row.x, row.y, row.fontCode, &row, j.priority};
        }
        return lines;
    }

    // Message templates under hex codes, plus display names for the boss and section codes. As the
    // expectations show, $1_d$ takes an integer and $1_s$/$2_s$ take the text of a string code.
    SmallTexts texts_{
        "0x7c1c91d68a74c633,`Section $1_s$ / $2_s$`",
        "0xb3289cdab96752b5,`Turns $1_d$`",
        "0xac3ece25a749401f,`Hits $1_d$`",
        "0x21559f57ea524905,`Misses $1_d$`",
        "0xf1148c3f71d31fde,`Worst $1_s$ / $2_s$`",
        "0x8cfb4e94ae682c8e,`Count $1_d$`",
        "boss-tovia,`Tovia`",
        "mp_1boss_tovia01,`Opening`",
        "mp_1boss_tovia02,`Finale`",
    };
    TempDir dir_{true};
    std::filesystem::path fontFile_;
    DrawField field_{32};
};

// Timer 190 is the end of the slide, so every line is at its resting place. That is 0, 40, 70,
// 100, 130 and 155 below the top of 220, all at x 640, plus the 7.0 offset.
TEST_F(TrainingResultPanelTest, AtRestEveryLineSitsBelowTheTop) {
    const auto lines = Lines(190, 7.0);
    // All six lines appear because every code in the fixture's stats is set.
    ASSERT_EQ(lines.size(), 6u);
    const struct {
        const char* first;
        std::string text;
        double y;
        const char* font;
    } expected[] = {
        {"Section", "Section Tovia / Opening", 220, "tutorial"},
        {"Turns", "Turns 18", 260, "tutorial"},
        {"Hits", "Hits 4", 290, "tutorial"},
        {"Misses", "Misses 1", 320, "tutorial"},
        {"Worst", "Worst Tovia / Finale", 350, "tutorial"},
        {"Count", "Count 2", 375, "system-text-small-edge"},
    };
    for (const auto& e : expected) {
        const PanelLine& line = lines.at(e.first);
        EXPECT_EQ(line.text, e.text);
        // Each y includes the offset passed to Lines; for example, Count rests at 375 + 7 = 382.
        EXPECT_DOUBLE_EQ(line.y, e.y + 7.0) << e.first;
        EXPECT_DOUBLE_EQ(line.x, 640.0) << e.first;
        EXPECT_EQ(line.font, StrCode(e.font)) << e.first;
        EXPECT_EQ(line.priority, kTrainingResultPriority) << e.first;
        // Every row is left-anchored in x and centred in y, and shares the same colour, no edge
        // font, blend settings and character spacing.
        EXPECT_EQ(line.row->anchorX, 0.0) << e.first;
        EXPECT_EQ(line.row->anchorY, 0.5) << e.first;
        EXPECT_EQ(line.row->colour, 0xffffff) << e.first;
        EXPECT_EQ(line.row->edgeFontCode, 0u) << e.first;
        EXPECT_EQ(line.row->blendMode, 17) << e.first;
        EXPECT_EQ(line.row->blendValue, 255) << e.first;
        EXPECT_EQ(line.row->key.characterSpacing, -4) << e.first;
    }
}

// Every line sits at -60 up to timer 160 and reaches its own rest at 190, so lines with farther
// rest points move faster. At 175, halfway, Section is at -60 + 0.5 × 280 = 80 and Turns at -60 +
// 0.5 × 320 = 100.
TEST_F(TrainingResultPanelTest, TheLinesSlideDownTogetherFromAboveTheScreen) {
    const struct {
        int timer;
        double sectionY;  // the line at top 220
        double turnsY;    // the line at 260
    } cases[] = {
        {0, -60, -60},
        {160, -60, -60},
        {175, 80, 100},  // t = 0.5, s = 0.5
        {190, 220, 260},
        {500, 220, 260},
    };
    for (const auto& c : cases) {
        const auto lines = Lines(c.timer, 5.0);
        EXPECT_DOUBLE_EQ(lines.at("Section").y, c.sectionY + 5.0) << c.timer;
        EXPECT_DOUBLE_EQ(lines.at("Turns").y, c.turnsY + 5.0) << c.timer;
        // Before the slide starts, all lines share y -60, which plus the 5.0 offset gives -55.
        if (c.timer <= 160) {
            for (const auto& [first, line] : lines) EXPECT_DOUBLE_EQ(line.y, -55.0) << first;
        }
    }
}

// The Section line needs lastSection set. The Worst and Count lines need both worstBoss and
// worstSection; either one alone is not enough.
TEST_F(TrainingResultPanelTest, NoSectionLineWithoutALastSectionAndNoWorstLinesWithoutBothCodes) {
    const struct {
        const char* name;
        StringCode lastSection, worstBoss, worstSection;
        bool sectionLine, worstLines;
    } cases[] = {
        {"everything", kPanelSection, kPanelBoss, kPanelWorstSection, true, true},
        {"closed with no section open", 0, kPanelBoss, kPanelWorstSection, false, true},
        {"no hit turn", kPanelSection, 0, 0, true, false},
        {"worst boss only", kPanelSection, kPanelBoss, 0, true, false},
        {"worst section only", kPanelSection, 0, kPanelWorstSection, true, false},
    };
    for (const auto& c : cases) {
        TrainingStats& s = TrainingStats::GetInstance();
        s.lastSection = c.lastSection;
        s.worstBoss = c.worstBoss;
        s.worstSection = c.worstSection;
        const auto lines = Lines(200);
        EXPECT_EQ(lines.count("Section"), c.sectionLine ? 1u : 0u) << c.name;
        EXPECT_EQ(lines.count("Worst"), c.worstLines ? 1u : 0u) << c.name;
        EXPECT_EQ(lines.count("Count"), c.worstLines ? 1u : 0u) << c.name;
        // Lines keep fixed distances from the top, so a missing Section line does not pull Turns
        // up. Timer 200 is past the slide, and the offset defaults to 0.
        EXPECT_DOUBLE_EQ(lines.at("Turns").y, 260.0) << c.name << ": 40 below the top either way";
    }
}

// bossSectionAt returns a pointer into the table for indexes 0 to size - 1. For any other index it
// returns nullptr and logs one ERROR message that names the index.
TEST_F(TrainingResultPanelTest, BossSectionAtGivesTheRowOrLogsOutsideTheTable) {
    const std::vector<BossSection>& table = getBossSectionTable();
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(bossSectionAt(table, 0), &table[0]);
    const int last = static_cast<int>(table.size()) - 1;
    EXPECT_EQ(bossSectionAt(table, last), &table.back());
    // Just below the range, one past the end, and far beyond it.
    for (int outside : {-1, last + 1, 100000}) {
        LogCapture log;
        EXPECT_EQ(bossSectionAt(table, outside), nullptr) << outside;
        const auto messages = log.MessagesFrom("bossSectionAt");
        ASSERT_EQ(messages.size(), 1u) << outside;
        // The message must contain the index as text, such as -1 or 100000.
        EXPECT_NE(messages[0].find(std::to_string(outside)), std::string::npos) << messages[0];
        EXPECT_TRUE(log.Contains("ERROR")) << outside;
    }
}

}  // namespace
