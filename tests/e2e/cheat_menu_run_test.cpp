// The debug cheat menu in the real game binary, driven by an input script:
// the start-up key combination builds the table, the open key opens the
// menu, a command chosen in it is carried out in the frame after closing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(CheatMenuRunTest, StartUpKeysEnableTheMenuAndAChosenUnlockReachesSteam) {
    TempDir dir;
    fs::create_directory_symlink(CM_ASSET_DIR, dir.path() / "asset");
    // The combination is held from the first pump on; the main loop runs well
    // before frame 400. In the menu: to the second page, into "unlock
    // achievement" (the page number stays: its second page), choose that
    // page's first command, close.
    dir.Write("script.txt",
              "1 LCtrl down\n1 LShift down\n1 F11 down\n"
              "400 Semicolon down\n402 Semicolon up\n"
              "404 Right down\n405 Right up\n"
              "407 Digit1 down\n408 Digit1 up\n"
              "410 Digit1 down\n411 Digit1 up\n"
              "413 Esc down\n414 Esc up\n");
    const std::string command = "cd '" + dir.path().string() +
                                "' && SDL_VIDEODRIVER=offscreen KIT_TIME=virtual KIT_MAX_FRAMES=430 "
                                "KIT_INPUT_SCRIPT=script.txt '" CM_GAME_BINARY "' -enable-logs > stdout.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << dir.Read("stdout.txt");

    const std::string log = dir.Read("logfile.txt");
    const size_t opened = log.find("[0/INFO: CheckMenuKey()]: Opened cheatmenu.");
    ASSERT_NE(opened, std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_NE(log.find("[0/INFO: CheckMenuKey()]: Closed cheatmenu.", opened), std::string::npos);
    EXPECT_EQ(log.find("Opened cheatmenu.", opened + 50), std::string::npos) << "opened once";
    // The Steam stand-in keeps the achievement set by the unlock: the
    // eleventh of the list.
    const std::string steam = dir.Read("steam_standin_stats.txt");
    EXPECT_NE(steam.find("achievement sc2-clear1\n"), std::string::npos) << steam;
    EXPECT_EQ(steam.find("achievement sc1-clear1\n"), std::string::npos) << steam;
}

}  // namespace
