// An in-game frame of the real game binary against a stored picture of the
// same frame: the frame's drawing may be reorganised (screens skipped,
// clears dropped, layers composed differently) but the picture may move by
// no more than one step in any channel of any pixel.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/graphics.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The largest channel difference between two pictures of one size, found in
// a child process (the test process must not hold a renderer of its own
// while the game runs); -1 when either cannot be read or the sizes differ.
int LargestDifference(const fs::path& a, const fs::path& b) {
    const fs::path out = a.string() + ".diff";
    const pid_t pid = fork();
    if (pid == 0) {
        test_support::EnsureKitWindow();
        const int first = kit::LoadImage(a.c_str());
        const int second = kit::LoadImage(b.c_str());
        int largest = -1;
        if (first != -1 && second != -1) {
            const test_support::Pixels p = test_support::ReadBack(first);
            const test_support::Pixels q = test_support::ReadBack(second);
            if (p.w == q.w && p.h == q.h) {
                largest = 0;
                for (size_t i = 0; i < p.rgba.size(); ++i)
                    largest = std::max(largest, std::abs(int{p.rgba[i]} - int{q.rgba[i]}));
            }
        }
        std::ofstream(out) << largest;
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    int largest = -1;
    std::ifstream(out) >> largest;
    return largest;
}

TEST(FrameReferenceTest, AnInGameFrameMatchesItsStoredPicture) {
    TempDir dir;
    fs::copy(CM_ASSET_DIR, dir.path() / "asset", fs::copy_options::recursive);
    // The start seam starts scenario 1 stage 1 on the menu's first frame;
    // picture 400 is a frame of the stage (the player, the opening fairies and
    // a bullet on the field).
    const fs::path shot = dir.path() / "frame.png";
    const std::string command = "cd '" + dir.path().string() + "' && SDL_VIDEODRIVER=offscreen KIT_TIME=virtual" +
                                " CM_START='scenario=1,stage=1' KIT_MAX_FRAMES=1000 KIT_SCREENSHOT='400:" +
                                shot.string() + "' '" + CM_GAME_BINARY + "' > stdout.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("stdout.txt");
    const fs::path reference = fs::path(CM_TEST_DATA_DIR) / "ingame_frame_stage1.png";
    const int largest = LargestDifference(shot, reference);
    ASSERT_NE(largest, -1) << "the frame or " << reference << " could not be read, or their sizes differ";
    EXPECT_LE(largest, 1);
}

}  // namespace
