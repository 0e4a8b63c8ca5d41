// The game binary itself, run headless under virtual time in a temporary copy
// of the generated asset tree: it loads, runs the frame loop and exits
// cleanly when the window closes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/save_file_handler.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int exitCode = -1000;
    std::string log;
};

GameRun RunGame(const TempDir& dir, int maxFrames, const std::string& screenshots) {
    const std::string command = "cd '" + dir.path().string() +
                                "' && SDL_VIDEODRIVER=offscreen KIT_TIME=virtual KIT_MAX_FRAMES=" +
                                std::to_string(maxFrames) + " KIT_SCREENSHOT='" + screenshots + "' '" +
                                CM_GAME_BINARY + "' -enable-logs > stdout.txt 2>&1";
    const int status = std::system(command.c_str());
    GameRun run;
    if (WIFEXITED(status)) run.exitCode = static_cast<int8_t>(WEXITSTATUS(status));
    run.log = dir.Read("logfile.txt");
    return run;
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(GameBinaryTest, LoadsRunsTheLoopAndExitsWritingBothFiles) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    const fs::path loading = dir.path() / "loading.png";
    const fs::path loop = dir.path() / "loop.png";
    const GameRun run = RunGame(dir, 500, "10:" + loading.string() + ",120:" + loop.string());

    ASSERT_EQ(run.exitCode, 0) << dir.Read("stdout.txt");
    // The 24 fonts of the load sequence and the loading screen's own.
    EXPECT_EQ(CountOf(run.log, "を作成します"), 25);
    EXPECT_EQ(CountOf(run.log, "終了します。お疲れ様でした"), 1);
    EXPECT_TRUE(fs::exists(loading));
    EXPECT_TRUE(fs::exists(loop));

    for (const char* name : {kSettingsFileName, kGameSaveFileName}) {
        SCOPED_TRACE(name);
        const std::string image = dir.Read(name);
        ASSERT_FALSE(image.empty());
        EXPECT_EQ(image[0], 1) << "written as version 1";
        SaveFileHandler store;
        EXPECT_TRUE(store.LoadFromFile((dir.path() / name).c_str()));
    }
}

}  // namespace
