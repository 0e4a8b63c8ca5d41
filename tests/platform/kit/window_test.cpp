// The window: renderer identity, the pump and its seams, flips, draw-call
// counts, displays and window settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/graphics.h"
#include "kit/time.h"
#include "kit/window.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::EnsureKitWindow;

TEST(Window, HeadlessRendererIsGlEs) {
    EnsureKitWindow();
    ASSERT_TRUE(kit::IsInitialized());
    std::string name = kit::GetRendererName();
    // A rfind at position 0 only matches a prefix, so the renderer name must start with the
    // version string.
    EXPECT_EQ(name.rfind("OpenGL ES 3", 0), 0u) << name;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Under the offscreen video driver the renderer is expected to be the software one, and its
    // name says so.
    if (driver && std::string(driver) == "offscreen") {
        EXPECT_NE(name.find("llvmpipe"), std::string::npos) << name;
    }
    EXPECT_TRUE(kit::IsHardwareAccelerated());
}

TEST(Window, MaxFramesCountsDrawnFramesNotPumps) {
    EnsureKitWindow();
    const int64_t flips = kit::GetFlipCount();
    // Between flips the message frame is one past the flip count: it numbers the frame now being
    // drawn.
    EXPECT_EQ(kit::GetMessageFrame(), flips + 1);
    // The limit is set two frames ahead, so the pumps succeed until two more flips have been made.
    setenv("KIT_MAX_FRAMES", std::to_string(flips + 2).c_str(), 1);
    // Many pumps within one frame (as while loading) count once.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(kit::ProcessMessage(), 0);
    EXPECT_EQ(kit::GetMessageFrame(), flips + 1);
    kit::ScreenFlip();
    EXPECT_EQ(kit::ProcessMessage(), 0);
    EXPECT_EQ(kit::GetMessageFrame(), flips + 2);
    EXPECT_FALSE(kit::FrameLimitReached());
    kit::ScreenFlip();
    // The limit is reached as soon as the second flip completes, before any pump sees it.
    EXPECT_TRUE(kit::FrameLimitReached()) << "the seam's stop, told apart from a failure";
    EXPECT_EQ(kit::ProcessMessage(), -1) << "two frames drawn";
    unsetenv("KIT_MAX_FRAMES");
    // The limit is reread from the environment, so unsetting it lifts the stop at once.
    EXPECT_FALSE(kit::FrameLimitReached());
    EXPECT_EQ(kit::ProcessMessage(), 0);
}

TEST(Window, ScreenshotIsWrittenAfterItsFlip) {
    EnsureKitWindow();
    TempDir dir;
    std::string path = (dir.path() / "shot.png").string();
    int64_t next = kit::GetFlipCount() + 2;
    // The spec pairs a flip number with a path and separates entries with commas. The malformed
    // first entry must not stop the valid one from being used.
    std::string spec = "bogus," + std::to_string(next) + ":" + path;
    setenv("KIT_SCREENSHOT", spec.c_str(), 1);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetBackgroundColor(0, 0, 0);
    kit::ClearDrawScreen();
    kit::ScreenFlip();
    // The shot is for the second flip from here, so the first flip must not write it.
    EXPECT_FALSE(std::filesystem::exists(path));
    kit::SetBackgroundColor(0, 128, 255);
    kit::ClearDrawScreen();
    kit::ScreenFlip();
    unsetenv("KIT_SCREENSHOT");
    kit::SetBackgroundColor(0, 0, 0);
    // The file exists only after its flip, and it holds the blue frame cleared just before that
    // flip.
    ASSERT_TRUE(std::filesystem::exists(path));
    // The file is the back buffer: load it back and look at a pixel.
    int img = kit::LoadImage(path.c_str());
    ASSERT_NE(img, -1);
    auto px = test_support::ReadBack(img);
    int w, h;
    kit::GetGraphMode(&w, &h, nullptr, nullptr);
    EXPECT_EQ(px.w, w);
    EXPECT_EQ(px.h, h);
    EXPECT_EQ(px.at(1, 1)[1], 128);
    EXPECT_EQ(px.at(1, 1)[2], 255);
    kit::DeleteImage(img);
}

TEST(Window, DrawCallCountIsThePreviousFramesAndBatches) {
    EnsureKitWindow();
    int sheet = test_support::SolidImage(8, 8, 255, 255, 255, 255);
    kit::ScreenFlip();
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(17, 255);
    // All 200 sprites share one state, so they form one batch even though each has its own
    // rotation.
    for (int i = 0; i < 200; ++i) kit::DrawRotaImageF(10.0f + i, 10.0f, 1.0, i * 0.1, sheet, true);
    kit::SetDrawBlendMode(18, 255);  // a state change closes a batch
    kit::DrawImage(0, 0, sheet, true);
    kit::ScreenFlip();
    // The count reports the frame just flipped: the batch of sprites plus the batch after the
    // blend change gives 2.
    EXPECT_EQ(kit::GetDrawCallCount(), 2);
    kit::ScreenFlip();
    // A frame with nothing drawn makes no draw calls.
    EXPECT_EQ(kit::GetDrawCallCount(), 0);
    kit::SetDrawBlendMode(0, 255);
    kit::DeleteImage(sheet);
}

TEST(Window, FrameRateIsMeasuredOverTheLastSecondOfFlips) {
    EnsureKitWindow();
    if (!kit::IsVirtualTime()) GTEST_SKIP() << "needs KIT_TIME=virtual";
    // After 90 flips 20 ms apart (1.8 s), the last second holds 50 flips.
    for (int i = 0; i < 90; ++i) {
        kit::WaitUs(20000);  // 50 flips a second
        kit::ScreenFlip();
    }
    EXPECT_NEAR(kit::GetFps(), 50.0, 0.01);
    // These 90 flips span 1.125 s, so the last second holds only 80-per-second flips and none of
    // the earlier ones.
    for (int i = 0; i < 90; ++i) {
        kit::WaitUs(12500);  // then 80
        kit::ScreenFlip();
    }
    EXPECT_NEAR(kit::GetFps(), 80.0, 0.01);
}

TEST(Window, GraphModeSizesTheBackBuffer) {
    EnsureKitWindow();
    int w0, h0, bits, rate;
    kit::GetGraphMode(&w0, &h0, &bits, &rate);
    ASSERT_EQ(kit::SetGraphMode(320, 200, 32, 60), 0);
    int w = 0, h = 0;
    kit::GetImageSize(kit::kBackBuffer, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    kit::GetWindowSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // A zero width is refused with -1 and sizes nothing.
    EXPECT_EQ(kit::SetGraphMode(0, 200, 32, 60), -1);
    // The original mode is restored so that later tests see the usual back buffer.
    kit::SetGraphMode(w0, h0, bits, rate);
}

TEST(Window, ModeAndStyleChangesKeepTheBackBuffer) {
    EnsureKitWindow();
    int w0, h0;
    kit::GetGraphMode(&w0, &h0, nullptr, nullptr);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetBackgroundColor(1, 2, 3);
    kit::ClearDrawScreen();
    // The background goes back to black, so a clear anywhere in the changes below would be seen in
    // the final pixel check.
    kit::SetBackgroundColor(0, 0, 0);
    kit::SetWindowStyle(2);
    kit::SetWindowMode(false);
    EXPECT_EQ(kit::ScreenFlip(), 0);
    kit::SetWindowMode(true);
    kit::SetWindowStyle(0);
    int w = 0, h = 0;
    kit::GetImageSize(kit::kBackBuffer, &w, &h);
    EXPECT_EQ(w, w0);
    EXPECT_EQ(h, h0);
    kit::GetWindowSize(&w, &h);
    EXPECT_EQ(w, w0);
    EXPECT_EQ(h, h0);
    // A blue value of 3 shows the back buffer's contents survived the style, mode and flip, and
    // were neither cleared nor reallocated.
    EXPECT_EQ(test_support::ReadBack(kit::kBackBuffer).at(0, 0)[2], 3);
}

TEST(Window, DisplaysAreListed) {
    EnsureKitWindow();
    ASSERT_GE(kit::GetDisplayCount(), 1);
    kit::DisplayInfo info{};
    ASSERT_EQ(kit::GetDisplayInfo(0, &info), 0);
    EXPECT_TRUE(info.primary);
    EXPECT_GT(info.width, 0);
    EXPECT_GT(info.height, 0);
    // Display indices run from 0 to count - 1; the count itself is refused.
    EXPECT_EQ(kit::GetDisplayInfo(kit::GetDisplayCount(), &info), -1);
    int modes = kit::GetDisplayModeCount(0);
    kit::DisplayMode m{};
    // With no modes listed there is no largest one either.
    if (modes == 0) {
        EXPECT_EQ(kit::GetDisplayMaxMode(0, &m), -1);
    } else {
        ASSERT_EQ(kit::GetDisplayMaxMode(0, &m), 0);
        for (int i = 0; i < modes; ++i) {
            kit::DisplayMode other{};
            ASSERT_EQ(kit::GetDisplayMode(0, i, &other), 0);
            // The maximum mode is the largest by area, so no listed mode may exceed it.
            EXPECT_LE(other.width * other.height, m.width * m.height);
        }
    }
    EXPECT_EQ(kit::GetDisplayMode(0, modes, &m), -1);
    EXPECT_DOUBLE_EQ(kit::GetWindowExtendRate(), 1.0);
}

TEST(Window, SettingsAreKept) {
    EnsureKitWindow();
    kit::SetWindowIconId(52149);
    EXPECT_EQ(kit::GetWindowIconId(), 52149);
    kit::SetAlwaysRun(true);
    EXPECT_TRUE(kit::GetAlwaysRun());
    // The text is UTF-8 with non-ASCII characters, and it must still be accepted.
    EXPECT_EQ(kit::SetWindowText("Cobalt Marchers 終了"), 0);
    kit::SetWindowPosition(40, 30);
    int x = 0, y = 0;
    kit::GetWindowPosition(&x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
}

}  // namespace
