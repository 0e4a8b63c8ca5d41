// A practice section played on the real game binary under the GL ES
// renderer, started through the menus: TRAINING, PRACTICE MENU and the
// training page's Confirm start scenario 1 stage 1 section 1, the page's
// first settings. The prelude's talk is paged with "ok",
// the boss stands on its cell, and with the debug cheat menu's "godmode" and
// "OPstats" a few Right presses clear the section: the practice display
// then shows the clear title and the attempt's three totals at the right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/graphics.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::BinaryRun;
using test_support::PixelAt;
using test_support::PixelsOfColour;
using test_support::RunGame;

std::string PracticeLine(int frame, const char* key, const char* how) {
    return std::to_string(frame) + " " + key + " " + how + "\n";
}

std::string PracticePress(int frame, const char* key) {
    return PracticeLine(frame, key, "down") + PracticeLine(frame + 2, key, "up");
}

// A save whose first tutorial was played and whose practice menu is open.
std::string PracticeSave() {
    SaveFileHandler game;
    game.GetInt(StrCode("tutorial_done"), 0) = 1;
    game.GetInt(UnlockStateCategory, UnlockPracticeMode) = 1;
    game.Serialize();
    return std::string(reinterpret_cast<const char*>(game.GetImage()), game.GetImageSize());
}

// Body colour of Tovia's placeholder figure; at the cell's centre it shows
// this colour, darkened toward its outline by up to 0.35.
constexpr int kPracticeToviaBody = 0xD04040;

bool PracticeShadeOf(int colour, int body) {
    if (colour < 0) return false;
    const double k = static_cast<double>((colour >> 16) & 0xFF) / ((body >> 16) & 0xFF);
    if (k < 0.35 || k > 1.0) return false;
    for (int shift : {16, 8, 0}) {
        const double expected = k * ((body >> shift) & 0xFF);
        if (std::abs(((colour >> shift) & 0xFF) - expected) > 2.5) return false;
    }
    return true;
}

// Frames of the run: the menus (the opening skipped, TRAINING, PRACTICE MENU,
// the training page's Confirm); the prelude talk's line shows from about flip 670
// and is paged at 700; the cheat menu turns on "godmode" (row 9) and
// "OPstats" (row 1); one Right press at 800 moves and attacks, and with
// OPstats the attack takes the section's HP at once. The clearing turn falls
// within a few frames of the press, so flip 900 is about 90 frames after it.
constexpr int kPracticeTalkFlip = 690;
constexpr int kPracticeBeforeClearFlip = 790;
constexpr int kPracticeResultFlip = 900;

std::string PracticeScript() {
    std::string script = PracticeLine(1, "LCtrl", "down") + PracticeLine(1, "LShift", "down") +
                         PracticeLine(1, "F11", "down") + PracticeLine(100, "44", "down") +
                         PracticeLine(300, "44", "up");
    script += PracticePress(450, "208");  // to TRAINING
    script += PracticePress(460, "44");   // TRAINING
    script += PracticePress(510, "44");   // PRACTICE MENU
    // The training page, live from about flip 512: up and right (row 0 -> 8
    // -> 7, Confirm), ok, and ok on the question start scenario 1, stage 1,
    // section 1.
    script += PracticePress(526, "200") + PracticePress(532, "205") + PracticePress(538, "44");
    script += PracticePress(550, "44");
    script += PracticePress(700, "44");   // pages the prelude talk
    script += PracticePress(740, "Semicolon") + PracticePress(746, "Digit9") + PracticePress(752, "Digit1") +
              PracticePress(758, "Esc");
    script += PracticePress(800, "205");  // Right
    return script;
}

TEST(PracticeRunTest, ThePreludeTalkThenTheBossThenTheClearedSectionsResult) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    dir.Write(kGameSaveFileName, PracticeSave());
    const fs::path input = dir.Write("input.txt", PracticeScript());
    const fs::path talk = dir.path() / "talk.png";
    const fs::path before = dir.path() / "before.png";
    const fs::path result = dir.path() / "result.png";
    const BinaryRun run = RunGame(CM_GAME_BINARY, dir.path(), kPracticeResultFlip + 10,
                                  std::to_string(kPracticeTalkFlip) + ":" + talk.string() + "," +
                                      std::to_string(kPracticeBeforeClearFlip) + ":" + before.string() + "," +
                                      std::to_string(kPracticeResultFlip) + ":" + result.string(),
                                  input.string());

    ASSERT_EQ(run.exitCode, 0) << run.stdoutText;
    EXPECT_EQ(run.report.at("training"), "1");
    EXPECT_EQ(run.report.at("scenario"), "1");
    EXPECT_EQ(run.report.at("stage"), "1");
    const int boss = PixelAt(talk, 801, 360);
    EXPECT_TRUE(PracticeShadeOf(boss, kPracticeToviaBody)) << "Tovia on (9, 0): read " << std::hex << boss;
    EXPECT_GT(PixelsOfColour(talk, 0xffffff, 400, 250, 820, 285), 50) << "the prelude's talk line";

    // Each line right-aligned at x 1240: white glyphs left of it on its row
    // band, none right of it.
    const struct {
        const char* line;
        int y;
    } lines[] = {{"clear title", 275}, {"turns", 325}, {"hits", 350}, {"misses", 375}};
    for (const auto& l : lines) {
        EXPECT_GT(PixelsOfColour(result, 0xffffff, 1100, l.y - 7, 1240, l.y + 7), 20) << l.line;
        EXPECT_LT(PixelsOfColour(result, 0xffffff, 1246, l.y - 7, 1279, l.y + 7), 3)
            << l.line << " ends at x 1240";
        EXPECT_LT(PixelsOfColour(before, 0xffffff, 1100, l.y - 7, 1279, l.y + 7), 3)
            << l.line << " before the clear";
    }
    const std::string steam = dir.Read("steam_standin_stats.txt");
    EXPECT_NE(steam.find("achievement practice-mode\n"), std::string::npos) << steam;
}

}  // namespace
