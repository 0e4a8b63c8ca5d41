// A clean start and a clean exit of the real game binary under the GL ES
// renderer with logs on: to the title and quit from the menu, and runs
// started from the menus and ended by the frame-limit seam. Nothing in the
// log is a warning, an error or a fatal line, nothing reaches standard error,
// and the sound device is opened once, before the goodbye line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/base/string_code.h"
#include "tests/support/game_binary_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGoodbye = "[0/INFO: Main()]: 終了します。お疲れ様でした";

// Skips the opening, then X twice on the title: EXIT, then quit.
constexpr const char* kQuitFromTheTitle = "100 44 down\n300 44 up\n450 45 down\n452 45 up\n480 45 down\n482 45 up\n";

struct Outcome {
    int exitCode = -1000;
    std::string log;
    std::string errors;  // standard error alone
    std::map<std::string, std::string> report;
};

// The game in `dir` with logs on, the GL ES renderer drawing every frame;
// `environment` is put before the binary as it stands.
Outcome RunGameWithLogs(const TempDir& dir, const std::string& environment) {
    const std::string command = "cd '" + dir.path().string() + "' && SDL_VIDEODRIVER=offscreen KIT_RENDERER=gles " +
                                "KIT_RASTER=all CM_RUN_REPORT=report.txt " + environment + " '" + CM_GAME_BINARY +
                                "' -enable-logs > output.txt 2> errors.txt";
    const int status = std::system(command.c_str());
    Outcome run;
    if (WIFEXITED(status)) run.exitCode = static_cast<int8_t>(WEXITSTATUS(status));
    run.log = dir.Read("logfile.txt");
    run.errors = dir.Read("errors.txt");
    run.report = test_support::ParseReport(dir.Read("report.txt"));
    return run;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The log's warning, error and fatal lines, one a line.
std::string Complaints(const std::string& log) {
    std::string found;
    for (const std::string& line : Lines(log)) {
        for (const char* level : {"/WARNING: ", "/ERROR: ", "/FATAL: "})
            if (line.find(level) != std::string::npos) found += line + "\n";
    }
    return found;
}

// The sound device's lines after the goodbye line: shut-down opened it again.
std::string SoundLinesAfterGoodbye(const std::string& log) {
    std::string found;
    bool afterGoodbye = false;
    for (const std::string& line : Lines(log)) {
        if (line == kGoodbye) afterGoodbye = true;
        if (afterGoodbye && line.find("InitSound()") != std::string::npos) found += line + "\n";
    }
    return found;
}

// Every check of a quiet run: an ordinary end, nothing to complain of.
void ExpectQuiet(const Outcome& run, const TempDir& dir) {
    EXPECT_EQ(run.exitCode, 0) << dir.Read("output.txt") << run.errors;
    EXPECT_NE(run.log.find(std::string(kGoodbye) + "\n"), std::string::npos) << "the run ended normally";
    EXPECT_EQ(Complaints(run.log), "");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(SoundLinesAfterGoodbye(run.log), "");
}

// A save past the first tutorial, so GAME START leads to the scenario select.
std::string TutorialDoneSave() {
    SaveFileHandler game;
    game.GetInt(StrCode("tutorial_done"), 0) = 1;
    game.Serialize();
    return std::string(reinterpret_cast<const char*>(game.GetImage()), game.GetImageSize());
}

// A fresh start to the title, quit there with X twice; the frame limit only
// bounds a run that would wrongly go on.
TEST(QuietStartAndExitTest, ToTheTitleAndQuit) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path script = dir.Write("input.txt", kQuitFromTheTitle);
    const fs::path late = dir.path() / "late.png";
    const Outcome run = RunGameWithLogs(dir, "KIT_TIME=virtual KIT_MAX_FRAMES=1000 KIT_INPUT_SCRIPT='" + script.string() +
                                     "' KIT_SCREENSHOT='990:" + late.string() + "'");
    ExpectQuiet(run, dir);
    EXPECT_FALSE(fs::exists(late)) << "the menu quit the game";
}

// GAME START on a save past the tutorial: scenario 1, the loadout's
// difficulty, item and confirmation, and stage 1 plays until the frame-limit
// seam closes the window.
TEST(QuietStartAndExitTest, AStageRunStartedFromTheMenus) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    dir.Write(kGameSaveFileName, TutorialDoneSave());
    const fs::path script = dir.Write("input.txt",
                                      "100 44 down\n300 44 up\n"  // skip the opening
                                      "450 44 down\n452 44 up\n"  // GAME START
                                      "500 44 down\n502 44 up\n"  // Scenario #1
                                      "570 44 down\n572 44 up\n"  // the difficulty
                                      "590 44 down\n592 44 up\n"  // the item panel
                                      "640 44 down\n642 44 up\n");  // confirmed
    const Outcome run =
        RunGameWithLogs(dir, "KIT_TIME=virtual KIT_MAX_FRAMES=900 KIT_INPUT_SCRIPT='" + script.string() + "'");
    ExpectQuiet(run, dir);
    EXPECT_EQ(run.report.at("scene"), "run");
    EXPECT_EQ(run.report.at("stage"), "1");
}

// The first GAME START of a fresh save plays the first tutorial, a run too.
TEST(QuietStartAndExitTest, TheFirstTutorialStartedFromTheMenus) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path script = dir.Write("input.txt", "100 44 down\n300 44 up\n450 44 down\n455 44 up\n");
    const Outcome run =
        RunGameWithLogs(dir, "KIT_TIME=virtual KIT_MAX_FRAMES=800 KIT_INPUT_SCRIPT='" + script.string() + "'");
    ExpectQuiet(run, dir);
    EXPECT_EQ(run.report.at("scene"), "run");
}

// On real time the sound device is a real one: on a machine without sound
// the start's one warning says so, and the exit adds no second one.
TEST(QuietStartAndExitTest, OnRealTimeAtMostTheMissingSoundDeviceIsReported) {
    TempDir dir;
    test_support::LinkAssets(dir.path(), CM_ASSET_DIR);
    const fs::path script = dir.Write("input.txt", kQuitFromTheTitle);
    const Outcome run = RunGameWithLogs(dir, "env -u KIT_TIME KIT_MAX_FRAMES=1000 KIT_INPUT_SCRIPT='" + script.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.log.find(std::string(kGoodbye) + "\n"), std::string::npos);
    std::string others;
    int soundWarnings = 0;
    for (const std::string& line : Lines(Complaints(run.log))) {
        if (line.rfind("[1/WARNING: InitSound()]: ", 0) == 0) {
            ++soundWarnings;
        } else {
            others += line + "\n";
        }
    }
    EXPECT_LE(soundWarnings, 1) << run.log;
    EXPECT_EQ(others, "");
    EXPECT_EQ(SoundLinesAfterGoodbye(run.log), "");
}

}  // namespace
