// KIT_RASTER=screenshots, in child processes of this binary (the kit reads
// the mode once per Init): a photographed frame shows the picture a fully
// rasterised run shows, with the same draw-call counts, while surfaces drawn
// once and read for many frames stay drawn; a picture that depends on
// skipped drawing is reported when read back, and an unknown mode stops Init.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/graphics.h"
#include "kit/shapes.h"
#include "kit/window.h"
#include "tests/support/kit_log_capture.h"
#include "tests/support/kit_window.h"
#include "tests/support/self_child.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ChildValue;
using test_support::PixelAt;

constexpr const char* kChildFlag = "CM_RASTER_FRAMES_CHILD";

std::string RunRasterChild(const std::string& env, const std::string& filter, int* status) {
    return test_support::RunSelfChild(std::string(kChildFlag) + "=1 " + env, filter, status);
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool InChild() { return std::getenv(kChildFlag) != nullptr; }

// Six frames of a game's shape: a cache screen cleared and drawn once, a
// layer screen cleared and redrawn each frame with a moving box, and the
// back buffer cleared each frame with the layer and the cache drawn over
// it. Prints each frame's draw-call count.
TEST(RasterFramesChild, DrawsALayerAndACache) {
    if (!InChild()) GTEST_SKIP() << "run by RasterFrames tests in a child";
    ASSERT_EQ(kit::Init(), 0);
    const int cache = kit::MakeScreen(64, 64, true);
    const int layer = kit::MakeScreen(640, 480, true);
    kit::SetDrawScreen(cache);
    kit::ClearDrawScreen();
    kit::DrawFillBox(0, 0, 64, 64, 0x00ff00);
    for (int frame = 1; frame <= 6; ++frame) {
        kit::SetDrawScreen(layer);
        kit::ClearDrawScreen();
        kit::DrawFillBox(100 + 20 * frame, 100, 140 + 20 * frame, 140, 0xff0000);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ClearDrawScreen();
        kit::DrawImage(0, 0, layer, true);
        kit::DrawImage(300, 300, cache, true);
        kit::ScreenFlip();
        std::printf("\ncalls%d=%d\n", frame, kit::GetDrawCallCount());
    }
    kit::End();
}

// A screen cleared and drawn in frames 1 to 3, then only read: from frame 3
// on its picture lacks the skipped drawing.
TEST(RasterFramesChild, ReadsAScreenAfterItsRedrawStops) {
    if (!InChild()) GTEST_SKIP() << "run by RasterFrames tests in a child";
    ASSERT_EQ(kit::Init(), 0);
    const int layer = kit::MakeScreen(640, 480, true);
    for (int frame = 1; frame <= 5; ++frame) {
        if (frame <= 3) {
            kit::SetDrawScreen(layer);
            kit::ClearDrawScreen();
            kit::DrawFillBox(100, 100, 200, 200, 0xff0000);
        }
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ClearDrawScreen();
        kit::DrawImage(0, 0, layer, true);
        kit::ScreenFlip();
    }
    kit::End();
}

TEST(RasterFrames, APhotographedFrameMatchesAFullyDrawnRun) {
    if (InChild()) GTEST_SKIP();
    TempDir dir;
    const std::filesystem::path all = dir.path() / "all.png";
    const std::filesystem::path shots = dir.path() / "shots.png";
    int allStatus = -1, shotsStatus = -1;
    const std::string allOut = RunRasterChild("KIT_RASTER=all KIT_SCREENSHOT=5:'" + all.string() + "'",
                                        "RasterFramesChild.DrawsALayerAndACache", &allStatus);
    const std::string shotsOut = RunRasterChild("KIT_RASTER=screenshots KIT_SCREENSHOT=5:'" + shots.string() + "'",
                                          "RasterFramesChild.DrawsALayerAndACache", &shotsStatus);
    ASSERT_EQ(allStatus, 0) << allOut;
    ASSERT_EQ(shotsStatus, 0) << shotsOut;
    ASSERT_TRUE(std::filesystem::exists(shots)) << shotsOut;
    EXPECT_EQ(FileBytes(shots), FileBytes(all)) << "the photographed frame is the same picture";
    EXPECT_EQ(PixelAt(shots, 230, 120), 0xff0000) << "the layer's box of frame 5";
    EXPECT_EQ(PixelAt(shots, 330, 330), 0x00ff00) << "the cache drawn before the first frame";
    for (int frame = 1; frame <= 6; ++frame) {
        const std::string name = "calls" + std::to_string(frame);
        EXPECT_EQ(ChildValue(shotsOut, name), ChildValue(allOut, name)) << name;
    }
    EXPECT_EQ(shotsOut.find("read back after its drawing was skipped"), std::string::npos) << shotsOut;
}

TEST(RasterFrames, APictureBuiltFromSkippedDrawingIsReported) {
    if (InChild()) GTEST_SKIP();
    TempDir dir;
    const std::filesystem::path shot = dir.path() / "shot.png";
    int status = -1;
    const std::string out = RunRasterChild("KIT_RASTER=screenshots KIT_SCREENSHOT=5:'" + shot.string() + "'",
                                     "RasterFramesChild.ReadsAScreenAfterItsRedrawStops", &status);
    ASSERT_EQ(status, 0) << out;
    const size_t first = out.find("read back after its drawing was skipped");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("read back after its drawing was skipped", first + 1), std::string::npos) << "said once";
}

TEST(RasterFrames, AnUnknownModeStopsInit) {
    if (!InChild()) {
        int status = -1;
        const std::string out = RunRasterChild("KIT_RASTER=some", "RasterFrames.AnUnknownModeStopsInit", &status);
        EXPECT_EQ(status, 0) << out;
        return;
    }
    KitLogCapture log;
    EXPECT_EQ(kit::Init(), -1);
    EXPECT_TRUE(log.Contains("KIT_RASTER=some")) << "the message names the value";
}

}  // namespace
