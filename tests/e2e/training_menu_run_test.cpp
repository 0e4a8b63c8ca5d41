// The training menu on the real game binary under the GL ES renderer: from
// the title through TRAINING and PRACTICE MENU to the training page, its
// difficulty list opened and left, then Confirm starts scenario 1 stage 1
// section 1. After the prelude talk and the boss's first turn the pause
// menu's RESTART and its RETRY restart the attempt; the practice display
// then shows the failed attempt's title and its three totals at the right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "game/world/progress/stage_records.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/graphics.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::PixelsOfColour;
using test_support::RunGame;

std::string TrainingRunLine(int frame, const char* key, const char* how) {
    return std::to_string(frame) + " " + key + " " + how + "\n";
}

std::string TrainingRunPress(int frame, const char* key) {
    return TrainingRunLine(frame, key, "down") + TrainingRunLine(frame + 2, key, "up");
}

// The pixels of the box (x0, y0) .. (x1, y1) of a screenshot whose colour
// passes `test`; -1 when the picture cannot be read.
template <typename Test>
int TrainingPixelsWhere(const fs::path& png, int x0, int y0, int x1, int y1, Test test) {
    test_support::Pixels px;
    if (kit::ReadImageFile(png.c_str(), &px.w, &px.h, &px.rgba) != 0) return -1;
    int n = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, px.h - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, px.w - 1); ++x) {
            const uint8_t* p = px.at(x, y);
            n += test(int{p[0]}, int{p[1]}, int{p[2]}) ? 1 : 0;
        }
    return n;
}

// The status panel preview's HP bar: its yellow fill or green gain band.
int PreviewBarPixels(const fs::path& png) {
    return TrainingPixelsWhere(png, 440, 555, 600, 615, [](int r, int g, int b) {
        return (g >= 200 && r <= 120 && b <= 120) || (r >= 200 && g >= 200 && b <= 80);
    });
}

// The entry rings' pale blue in the screen's top-left corner, clear of the
// grid (the page around them is near white).
int CornerRingPixels(const fs::path& png) {
    return TrainingPixelsWhere(png, 10, 120, 120, 200, [](int r, int, int b) { return b - r >= 12; });
}

// The columns of x0..x1 holding dark outline pixels in rows y0..y1, as runs
// (first, last): one run per glyph of a value drawn with its black outline.
std::vector<std::pair<int, int>> InkRuns(const fs::path& png, int x0, int y0, int x1, int y1) {
    std::vector<std::pair<int, int>> runs;
    test_support::Pixels px;
    if (kit::ReadImageFile(png.c_str(), &px.w, &px.h, &px.rgba) != 0) return runs;
    bool inRun = false;
    for (int x = x0; x <= x1; ++x) {
        bool ink = false;
        for (int y = y0; y <= y1 && !ink; ++y) {
            const uint8_t* p = px.at(x, y);
            ink = p[0] + p[1] + p[2] < 150;
        }
        if (ink && !inRun) runs.push_back({x, x});
        if (ink) runs.back().second = x;
        inRun = ink;
    }
    return runs;
}

std::string TrainingRunSave(bool scenarioCleared = false) {
    SaveFileHandler game;
    game.GetInt(StrCode("tutorial_done"), 0) = 1;
    if (scenarioCleared) game.GetInt(kScenarioClearsCategory, stageRecordCode(1, 0, -1)) = 1;
    game.GetInt(UnlockStateCategory, UnlockPracticeMode) = 1;
    game.Serialize();
    return std::string(reinterpret_cast<const char*>(game.GetImage()), game.GetImageSize());
}

// The flips: the training page is live from about 512; its difficulty
// list opens at 530 and closes at 550; Confirm is chosen at 570 and the
// question answered at 580. The prelude talk is paged at 735; the pause
// menu opens at 790; RESTART at 806, then RETRY at 822.
constexpr int kTrainingGridFlip = 526;
constexpr int kTrainingListFlip = 546;
constexpr int kTrainingFightFlip = 785;
constexpr int kTrainingRetryFlip = 822;
constexpr int kTrainingResultFlip = kTrainingRetryFlip + 120;

std::string TrainingRunScript() {
    std::string script = TrainingRunLine(100, "44", "down") + TrainingRunLine(300, "44", "up");
    script += TrainingRunPress(450, "208");  // to TRAINING
    script += TrainingRunPress(460, "44");   // TRAINING
    script += TrainingRunPress(510, "44");   // PRACTICE MENU
    script += TrainingRunPress(530, "44");   // the difficulty list
    script += TrainingRunPress(550, "45");   // and back to the grid
    script += TrainingRunPress(558, "200") + TrainingRunPress(564, "205");  // row 0 -> 8 -> 7
    script += TrainingRunPress(570, "44") + TrainingRunPress(580, "44");    // Confirm, then yes
    script += TrainingRunPress(735, "44");   // pages the prelude talk
    script += TrainingRunPress(790, "Esc");  // pause
    script += TrainingRunPress(800, "208") + TrainingRunPress(806, "44");  // RESTART
    script += TrainingRunPress(814, "200") + TrainingRunPress(kTrainingRetryFlip, "44");  // RETRY
    return script;
}

TEST(TrainingMenuRunTest, ConfirmStartsTheSectionAndARetryShowsTheFailedAttempt) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    dir.Write(kGameSaveFileName, TrainingRunSave());
    const fs::path input = dir.Write("input.txt", TrainingRunScript());
    const fs::path grid = dir.path() / "grid.png";
    const fs::path list = dir.path() / "list.png";
    const fs::path fight = dir.path() / "fight.png";
    const fs::path result = dir.path() / "result.png";
    const std::string shots = std::to_string(kTrainingGridFlip) + ":" + grid.string() + "," +
                              std::to_string(kTrainingListFlip) + ":" + list.string() + "," +
                              std::to_string(kTrainingFightFlip) + ":" + fight.string() + "," +
                              std::to_string(kTrainingResultFlip) + ":" + result.string();
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), kTrainingResultFlip + 5, shots, input.string());

    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_GT(PreviewBarPixels(grid), 1000) << "the status panel preview below the grid";
    EXPECT_GT(CornerRingPixels(grid), 4000) << "the entry rings turn about the top-left corner";
    EXPECT_EQ(run.report.at("training"), "1");
    EXPECT_EQ(run.report.at("scenario"), "1");
    EXPECT_EQ(run.report.at("stage"), "1");
    EXPECT_NE(run.log.find("training run: scenario 1 stage 1 section 1 difficulty 1 mode 1"), std::string::npos)
        << run.log;
    const struct {
        const char* line;
        int y;
    } lines[] = {{"failed title", 275}, {"turns", 325}, {"hits", 350}, {"misses", 375}};
    for (const auto& l : lines) {
        EXPECT_GT(PixelsOfColour(result, 0xffffff, 1100, l.y - 7, 1240, l.y + 7), 20) << l.line;
        EXPECT_LT(PixelsOfColour(result, 0xffffff, 1246, l.y - 7, 1279, l.y + 7), 3)
            << l.line << " ends at x 1240";
    }
}

// The boss rush chosen on the page (stage list: up wraps from stage 1 to the
// rush) and confirmed starts on the music the menu was playing, so its turns
// run on the beat.
TEST(TrainingMenuRunTest, ABossRushChosenOnThePageRunsItsTurns) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    dir.Write(kGameSaveFileName, TrainingRunSave(true));
    std::string script = TrainingRunLine(100, "44", "down") + TrainingRunLine(300, "44", "up");
    script += TrainingRunPress(450, "208") + TrainingRunPress(460, "44") + TrainingRunPress(510, "44");
    script += TrainingRunPress(530, "205") + TrainingRunPress(536, "205");  // row 0 -> 1 -> 2
    script += TrainingRunPress(542, "44") + TrainingRunPress(548, "200") + TrainingRunPress(554, "44");  // the rush
    script += TrainingRunPress(562, "200") + TrainingRunPress(568, "44") + TrainingRunPress(576, "44");  // Confirm
    const fs::path input = dir.Write("input.txt", script);
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 1100, "", input.string());

    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_EQ(run.report.at("training"), "1");
    EXPECT_EQ(run.report.at("stage"), "99");
    EXPECT_GT(std::stoi(run.report.at("turn")), 0) << "the rush's turns follow the beat";
}

// Scenario 2 chosen on the page, the stats editor opened from "Custom"
// (wide attack level raised on the third line), then back on the grid the
// tempo switched off: the reasons panel slides in and the tempo reads
// "bpm=DISABLED" in orange.
TEST(TrainingMenuRunTest, StatsEditorAndTempoSwitchOnScenarioTwo) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    {
        SaveFileHandler game;
        game.GetInt(StrCode("tutorial_done"), 0) = 1;
        game.GetInt(UnlockStateCategory, UnlockPracticeMode) = 1;
        game.GetInt(UnlockStateCategory, UnlockScenario2) = 1;
        game.GetInt(kStageReachesCategory, stageRecordCode(2, 1, 0)) = 1;
        game.Serialize();
        dir.Write(kGameSaveFileName, std::string(reinterpret_cast<const char*>(game.GetImage()), game.GetImageSize()));
    }
    std::string script = TrainingRunLine(100, "44", "down") + TrainingRunLine(300, "44", "up");
    script += TrainingRunPress(450, "208") + TrainingRunPress(460, "44") + TrainingRunPress(510, "44");
    script += TrainingRunPress(530, "205") + TrainingRunPress(538, "44");  // the scenario list
    script += TrainingRunPress(548, "208") + TrainingRunPress(556, "44");  // scenario 2
    script += TrainingRunPress(566, "208") + TrainingRunPress(574, "205");  // row 1 -> 4 -> 5
    script += TrainingRunPress(582, "44");                                  // the stats list
    script += TrainingRunPress(592, "208") + TrainingRunPress(598, "208") + TrainingRunPress(604, "208");
    script += TrainingRunPress(612, "44");                                  // Custom: the editor
    script += TrainingRunPress(632, "208") + TrainingRunPress(638, "208");  // stat row 0 -> 4 -> 8
    script += TrainingRunPress(646, "44") + TrainingRunPress(654, "205");   // wide level 1 -> 2
    script += TrainingRunPress(690, "45") + TrainingRunPress(700, "45");    // back to the grid
    script += TrainingRunPress(724, "208") + TrainingRunPress(730, "203") + TrainingRunPress(736, "208");  // -> 8
    script += TrainingRunPress(744, "44");                                  // tempo off
    const fs::path input = dir.Write("input.txt", script);
    const fs::path editor = dir.path() / "editor.png";
    const fs::path grid = dir.path() / "grid.png";
    const std::string shots = "680:" + editor.string() + ",790:" + grid.string();
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), 795, shots, input.string());

    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    // Two lit wide pips (the wide type's own colour) left of the row's centre.
    EXPECT_GT(PixelsOfColour(editor, 0x6060ff, 240, 426, 290, 450, 12), 40);
    EXPECT_LT(PixelsOfColour(editor, 0x6060ff, 315, 426, 360, 450, 12), 5) << "pips 3 to 5 stay empty";
    // The tempo text right of the caption, in the switched-off tempo's tint.
    EXPECT_GT(PixelsOfColour(grid, 0xFFAA00, 270, 448, 420, 466, 12), 20) << "bpm=DISABLED";
    EXPECT_LT(PixelsOfColour(editor, 0xFFAA00, 270, 448, 420, 466, 12), 5) << "no tempo line in the editor";
    EXPECT_GT(PixelsOfColour(grid, 0xFFDDBB, 700, 140, 1260, 170, 12), 10) << "a reason line";
    EXPECT_GT(PreviewBarPixels(grid), 1000) << "the flower character's panel previewed";
    // HP " 12" and its ".000": the second part begins where the number's last
    // glyph ends, so the six glyphs stand apart, each no wider than a glyph.
    const auto hp = InkRuns(editor, 280, 226, 440, 264);
    EXPECT_EQ(hp.size(), 6u);
    for (const auto& [first, last] : hp) EXPECT_LE(last - first, 16) << first;
}

}  // namespace
