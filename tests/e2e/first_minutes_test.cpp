// What a new player meets in the first minutes, run on the real game binary:
// starting without a display, a clean start's log, a short key tap in a
// stage, Esc closing the debug cheat menu on the title, and the paused field.
// Input-script frames and screenshot flips are chosen with wide margins, and
// the checks look at the last picture taken rather than at one exact flip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int exitCode = -1000;
    std::string log;     // logfile.txt
    std::string output;  // standard output and error together
    std::string errors;  // standard error alone
};

// Runs the game in `dir` under virtual time with logs on; `environment` is
// put before the binary as it stands.
GameRun RunGame(const TempDir& dir, const std::string& environment) {
    const std::string command = "cd '" + dir.path().string() + "' && " + environment + " '" + CM_GAME_BINARY +
                                "' -enable-logs > output.txt 2> errors.txt";
    const int status = std::system(command.c_str());
    GameRun run;
    if (WIFEXITED(status)) run.exitCode = static_cast<int8_t>(WEXITSTATUS(status));
    run.log = dir.Read("logfile.txt");
    run.output = dir.Read("output.txt") + dir.Read("errors.txt");
    run.errors = dir.Read("errors.txt");
    return run;
}

std::string Headless(int maxFrames) {
    return "SDL_VIDEODRIVER=offscreen KIT_TIME=virtual KIT_MAX_FRAMES=" + std::to_string(maxFrames);
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find(part) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// Pictures every 25 flips from 250 on: the run ends somewhere among them.
struct Pictures {
    std::string spec;
    std::vector<fs::path> paths;
};

Pictures PicturesEvery25Flips(const TempDir& dir, int lastFlip) {
    Pictures p;
    for (int flip = 250; flip <= lastFlip; flip += 25) {
        p.paths.push_back(dir.path() / ("flip" + std::to_string(flip) + ".png"));
        p.spec += (p.spec.empty() ? "" : ",") + std::to_string(flip) + ":" + p.paths.back().string();
    }
    return p;
}

std::optional<fs::path> LastTaken(const Pictures& p) {
    for (auto it = p.paths.rbegin(); it != p.paths.rend(); ++it) {
        if (fs::exists(*it)) return *it;
    }
    return std::nullopt;
}

using test_support::PixelAt;

constexpr int kYellow = 0xFFFF00;  // the body of the first character's figure
// Cell (0, 0) of the field and the cell to its right, on the screen; the
// row reads the figure's body, 8 pixels below the cell's centre.
constexpr int kStartX = 225, kRightX = 289, kCellY = 360 + 8;

// Without any window system the game does not fall back to an invisible
// one: it says so in one line and fails, and leaves the folder as it found
// it (no settings or save file written). The frame limit only bounds a run
// that would wrongly go on.
TEST(FirstMinutesTest, WithoutADisplayTheGameSaysSoAndFails) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    // An empty runtime folder of our own: no Wayland socket, and the Wayland
    // client has nothing to complain of.
    const fs::path runtime = dir.path() / "runtime";
    fs::create_directory(runtime);
    chmod(runtime.c_str(), 0700);
    const GameRun run = RunGame(dir, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR='" +
                                     runtime.string() + "' KIT_TIME=virtual KIT_MAX_FRAMES=50");

    EXPECT_NE(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = LinesWith(run.errors, "");
    ASSERT_EQ(lines.size(), 1u) << run.errors;
    EXPECT_EQ(lines[0].rfind("no display found: ", 0), 0u) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("no display found: ").size()) << "with the reason";
    EXPECT_EQ(LinesWith(run.log, "[2/ERROR: kit::Init()]: SDL video could not start: ").size(), 1u) << run.log;
    EXPECT_FALSE(fs::exists(dir.path() / "settings.dat"));
    EXPECT_FALSE(fs::exists(dir.path() / "game_Save.wbq"));
}

// A clean start of the generated tree finds nothing to complain of.
TEST(FirstMinutesTest, ACleanStartLogsNoWarningAndNoError) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const GameRun run = RunGame(dir, Headless(600));

    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.log.find("終了します。お疲れ様でした"), std::string::npos) << "the run reached the main loop";
    std::string noise;
    for (const char* level : {"/WARNING: ", "/ERROR: "}) {
        for (const std::string& line : LinesWith(run.log, level)) noise += line + "\n";
    }
    EXPECT_EQ(noise, "");
}

// The start seam starts stage 1; then Right goes down and up within one
// input frame, as a quick tap between two frames of the game does. The tap
// moves the player one cell.
TEST(FirstMinutesTest, AKeyTappedBetweenTwoFramesMovesThePlayer) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const fs::path script = dir.Write("input.txt", "900 Right down\n900 Right up\n");
    const Pictures pictures = PicturesEvery25Flips(dir, 1175);
    const GameRun run =
        RunGame(dir, Headless(1200) + " CM_START='scenario=1,stage=1' KIT_INPUT_SCRIPT='" + script.string() +
                         "' KIT_SCREENSHOT='" + pictures.spec + "'");

    ASSERT_EQ(run.exitCode, 0) << run.output;
    bool stoodAtTheStart = false;
    for (const fs::path& picture : pictures.paths) {
        stoodAtTheStart = fs::exists(picture) && PixelAt(picture, kStartX, kCellY) == kYellow;
        if (stoodAtTheStart) break;
    }
    EXPECT_TRUE(stoodAtTheStart) << "stage 1 ran with the player on its first cell";
    const std::optional<fs::path> last = LastTaken(pictures);
    ASSERT_TRUE(last.has_value());
    SCOPED_TRACE(last->string());
    EXPECT_EQ(PixelAt(*last, kRightX, kCellY), kYellow);
    EXPECT_NE(PixelAt(*last, kStartX, kCellY), kYellow);
}

// Esc closes the debug cheat menu on the title and is still held when the
// title runs again; that must not quit the game: Z pressed afterwards still
// starts a run (on a fresh save GAME START is the first tutorial), whose
// asset groups are then asked for.
TEST(FirstMinutesTest, EscClosingTheCheatMenuOnTheTitleDoesNotQuit) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const fs::path script = dir.Write("input.txt",
                                      "1 LCtrl down\n1 LShift down\n1 F11 down\n"
                                      "400 Semicolon down\n402 Semicolon up\n"
                                      "413 Esc down\n430 Esc up\n"
                                      "460 Z down\n490 Z up\n");
    const GameRun run = RunGame(dir, Headless(700) + " KIT_INPUT_SCRIPT='" + script.string() + "'");

    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t closed = run.log.find("[0/INFO: CheckMenuKey()]: Closed cheatmenu.");
    ASSERT_NE(closed, std::string::npos) << "the menu was opened and closed";
    EXPECT_NE(run.log.find("GraphControl::LoadAssetGroups()", closed), std::string::npos)
        << "the title went on and started a run: " << run.log.substr(closed, 2000);
}

// Esc pauses stage 1: the field stays on screen behind the pause menu under
// the white pause layer, without its entities, and frozen: a Right press
// while paused does not move the player, who stands on the start cell again
// once Z on RESUME has closed the menu.
TEST(FirstMinutesTest, ThePausedFieldHidesItsEntitiesAndStaysFrozen) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    const fs::path script = dir.Write("input.txt",
                                      "800 Esc down\n805 Esc up\n"
                                      "900 Right down\n903 Right up\n"
                                      "1000 Z down\n1003 Z up\n");
    const Pictures pictures = PicturesEvery25Flips(dir, 1175);
    const fs::path paused = dir.path() / "flip950.png";
    const GameRun run =
        RunGame(dir, Headless(1200) + " CM_START='scenario=1,stage=1' KIT_INPUT_SCRIPT='" + script.string() +
                         "' KIT_SCREENSHOT='" + pictures.spec + "'");

    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(PixelAt(paused, kStartX, kCellY), kYellow) << "no entity drawn while paused";
    EXPECT_NE(PixelAt(paused, kRightX, kCellY), kYellow);
    const std::optional<fs::path> last = LastTaken(pictures);
    ASSERT_TRUE(last.has_value());
    SCOPED_TRACE(last->string());
    EXPECT_EQ(PixelAt(*last, kStartX, kCellY), kYellow);
    EXPECT_NE(PixelAt(*last, kRightX, kCellY), kYellow);
}

// A new player reads the README's first lines: right under the two commands
// they say which keys start, move, pause and quit.
TEST(FirstMinutesTest, TheReadmeSaysWhichKeysPlayUnderTheTwoCommands) {
    std::ifstream file(CM_README);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    const std::vector<std::string> opening = {"# Cobalt Marchers", "", "```sh",
                                              "./run          # set up, build and start the game",
                                              "./run-tests    # set up, build and run every test", "```", ""};
    ASSERT_GT(lines.size(), opening.size());
    for (size_t i = 0; i < opening.size(); ++i) EXPECT_EQ(lines[i], opening[i]) << "line " << i + 1;
    // The paragraph under the commands.
    std::string keys;
    for (size_t i = opening.size(); i < lines.size() && !lines[i].empty(); ++i) keys += lines[i] + " ";
    for (const char* named : {"**Z** chooses", "**arrow keys** move", "**Esc** pauses", "**X** twice quits"}) {
        EXPECT_NE(keys.find(named), std::string::npos) << named << " in: " << keys;
    }
}

}  // namespace
