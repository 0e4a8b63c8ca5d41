// An in-game frame of the real game binary against a stored picture of the
// same frame: the frame's drawing may be reorganised (screens skipped,
// clears dropped, layers composed differently) but the picture may move by
// no more than one step in any channel of any pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/graphics.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The largest channel difference between two pictures of one size, decoded
// by the kit without a window (the test process must not hold a renderer of
// its own while the game runs); -1 when either cannot be read or the sizes
// differ.
int LargestDifference(const fs::path& a, const fs::path& b) {
    test_support::Pixels p, q;
    if (kit::ReadImageFile(a.c_str(), &p.w, &p.h, &p.rgba) != 0 ||
        kit::ReadImageFile(b.c_str(), &q.w, &q.h, &q.rgba) != 0 || p.w != q.w || p.h != q.h) {
        return -1;
    }
    int largest = 0;
    for (size_t i = 0; i < p.rgba.size(); ++i) largest = std::max(largest, std::abs(int{p.rgba[i]} - int{q.rgba[i]}));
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
