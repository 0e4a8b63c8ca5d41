// KIT_RASTER=screenshots, in child processes of this binary (the kit reads
// the mode once per Init): a photographed frame shows the picture a fully
// rasterised run shows, with the same draw-call counts, while surfaces drawn
// once and read for many frames stay drawn; skipped drawing that is read
// after all is drawn first, a picture that cannot be is reported when read
// back, and an unknown mode stops Init.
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

// A layer redrawn in frames 1 to 3 and only read after: its drawing in
// frames 2 and 3 is skipped and must be drawn when a photographed frame
// reads it. In frame 2 it is also copied into a kept screen, shown on the
// right half. A badge screen, redrawn in the same frames by a filter pass
// from a small screen, is shown at the top right. With
// CM_RASTER_SOURCE_CHANGES that small screen is redrawn in frame 4, so the
// badge's skipped drawing can no longer be drawn as it was. A screen of two
// chained graph blends of fixed pictures, redrawn in the same frames, is
// shown below the badge.
TEST(RasterFramesChild, ReadsALayerAfterItsRedrawStops) {
    if (!InChild()) GTEST_SKIP() << "run by RasterFrames tests in a child";
    ASSERT_EQ(kit::Init(), 0);
    const int layer = kit::MakeScreen(640, 480, true);
    const int kept = kit::MakeScreen(320, 480, true);
    const int box = kit::MakeScreen(50, 50, true);
    const int badge = kit::MakeScreen(50, 50, true);
    const int ground = test_support::SolidImage(50, 50, 30, 90, 150, 255);
    const int haze = test_support::SolidImage(50, 50, 120, 40, 60, 160);
    const int pattern = test_support::SolidImage(50, 50, 200, 180, 20, 220);
    const int chained = kit::MakeScreen(50, 50, true);
    kit::SetDrawScreen(kept);
    kit::ClearDrawScreen();
    kit::SetDrawScreen(box);
    kit::DrawFillBox(0, 0, 50, 50, 0x0000ff);
    const bool sourceChanges = std::getenv("CM_RASTER_SOURCE_CHANGES") != nullptr;
    for (int frame = 1; frame <= 5; ++frame) {
        if (frame <= 3) {
            kit::SetDrawScreen(layer);
            kit::ClearDrawScreen();
            kit::DrawFillBox(100, 100, 200, 200, 0xff0000);
            kit::SetDrawScreen(badge);
            kit::ClearDrawScreen();
            kit::FilterBlt(box, badge, 0);
            kit::GraphBlendChainBlt(ground, haze, pattern, chained, 200, 23, 255, 28);
        }
        if (frame == 4 && sourceChanges) {
            kit::SetDrawScreen(box);
            kit::DrawFillBox(0, 0, 50, 50, 0x00ff00);
        }
        if (frame == 2) {
            kit::SetDrawScreen(kept);
            kit::DrawImage(100, 200, layer, true);
        }
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ClearDrawScreen();
        kit::DrawImage(0, 0, layer, true);
        kit::DrawImage(320, 0, kept, true);
        kit::DrawImage(500, 20, badge, true);
        kit::DrawImage(500, 100, chained, true);
        kit::ScreenFlip();
    }
    kit::End();
}

// One child test run under KIT_RASTER=all and under screenshots, frame 5
// photographed in each.
struct BothModes {
    std::filesystem::path all, shots;
    std::string allOut, shotsOut;
};

BothModes RunInBothModes(const TempDir& dir, const std::string& child) {
    BothModes run{dir.path() / "all.png", dir.path() / "shots.png", "", ""};
    int allStatus = -1, shotsStatus = -1;
    run.allOut = RunRasterChild("KIT_RASTER=all KIT_SCREENSHOT=5:'" + run.all.string() + "'", child, &allStatus);
    run.shotsOut =
        RunRasterChild("KIT_RASTER=screenshots KIT_SCREENSHOT=5:'" + run.shots.string() + "'", child, &shotsStatus);
    EXPECT_EQ(allStatus, 0) << run.allOut;
    EXPECT_EQ(shotsStatus, 0) << run.shotsOut;
    EXPECT_TRUE(std::filesystem::exists(run.shots)) << run.shotsOut;
    EXPECT_EQ(FileBytes(run.shots), FileBytes(run.all)) << "the photographed frame is the same picture";
    EXPECT_EQ(run.shotsOut.find("read back after its drawing was skipped"), std::string::npos) << run.shotsOut;
    return run;
}

TEST(RasterFrames, APhotographedFrameMatchesAFullyDrawnRun) {
    if (InChild()) GTEST_SKIP();
    TempDir dir;
    const BothModes run = RunInBothModes(dir, "RasterFramesChild.DrawsALayerAndACache");
    EXPECT_EQ(PixelAt(run.shots, 230, 120), 0xff0000) << "the layer's box of frame 5";
    EXPECT_EQ(PixelAt(run.shots, 330, 330), 0x00ff00) << "the cache drawn before the first frame";
    for (int frame = 1; frame <= 6; ++frame) {
        const std::string name = "calls" + std::to_string(frame);
        EXPECT_EQ(ChildValue(run.shotsOut, name), ChildValue(run.allOut, name)) << name;
    }
}

TEST(RasterFrames, ASkippedPictureReadLaterIsDrawnFirst) {
    if (InChild()) GTEST_SKIP();
    TempDir dir;
    const BothModes run = RunInBothModes(dir, "RasterFramesChild.ReadsALayerAfterItsRedrawStops");
    EXPECT_EQ(PixelAt(run.shots, 150, 150), 0xff0000) << "the layer's box, drawn in a skipped frame";
    EXPECT_EQ(PixelAt(run.shots, 570, 350), 0xff0000) << "its copy in the kept screen";
    EXPECT_NE(PixelAt(run.shots, 520, 40), 0) << "the badge's filter pass";
    EXPECT_NE(PixelAt(run.shots, 520, 120), 0) << "the chained blends' pass";
}

TEST(RasterFrames, APictureBuiltFromSkippedDrawingIsReported) {
    if (InChild()) GTEST_SKIP();
    TempDir dir;
    const std::filesystem::path shot = dir.path() / "shot.png";
    int status = -1;
    const std::string out =
        RunRasterChild("CM_RASTER_SOURCE_CHANGES=1 KIT_RASTER=screenshots KIT_SCREENSHOT=5:'" + shot.string() + "'",
                       "RasterFramesChild.ReadsALayerAfterItsRedrawStops", &status);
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
