// Images, views and screens: loading with and without the premultiplied
// conversion, failures, views dying with their parent, screens as targets.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "kit/graphics.h"
#include "kit/log.h"
#include "kit/shapes.h"
#include "kit/window.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::EnsureKitWindow;
using test_support::ReadBack;

std::vector<std::string> g_lines;
void Capture(kit::LogLevel, const char* source, const char* message) {
    g_lines.push_back(std::string(source) + ": " + message);
}

class Images : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureKitWindow();
        g_lines.clear();
        kit::SetLogSink(Capture);
    }
    void TearDown() override {
        kit::SetLogSink(nullptr);
        kit::SetPremultipliedLoad(true);
        kit::SetAsyncLoad(false);
    }
    // A 2x1 PNG: texel (255, 0, 0, 128) and an opaque green texel.
    std::string WriteTestPng() {
        const uint8_t rgba[8] = {255, 0, 0, 128, 0, 255, 0, 255};
        int img = kit::MakeImageFromRgba(2, 1, rgba, true);
        std::string path = (dir.path() / "texel.png").string();
        EXPECT_EQ(kit::SaveImagePng(img, path.c_str(), true), 0);
        kit::DeleteImage(img);
        return path;
    }
    // The texels of an image as stored, copied into a screen by mode 14.
    test_support::Pixels Stored(int img) { return ReadBack(img); }
    TempDir dir;
};

TEST_F(Images, NewScreenReadsBackTransparentBlack) {
    int s = kit::MakeScreen(8, 8, true);
    ASSERT_NE(s, -1);
    auto px = ReadBack(s);
    ASSERT_EQ(px.w, 8);
    ASSERT_EQ(px.h, 8);
    for (uint8_t v : px.rgba) ASSERT_EQ(v, 0);
    kit::DeleteImage(s);
}

TEST_F(Images, ScreenWithoutAlphaIsOpaqueBlack) {
    int s = kit::MakeScreen(2, 2, false);
    auto px = ReadBack(s);
    EXPECT_EQ(px.at(1, 1)[3], 255);
    EXPECT_EQ(px.at(1, 1)[0], 0);
    kit::DeleteImage(s);
}

TEST_F(Images, PngTexelIsPremultipliedOnLoadWhileTheSwitchIsOn) {
    std::string path = WriteTestPng();
    int on = kit::LoadImage(path.c_str());
    kit::SetPremultipliedLoad(false);
    int off = kit::LoadImage(path.c_str());
    ASSERT_NE(on, -1);
    ASSERT_NE(off, -1);

    // Copy each into a screen with mode 14, which writes texels as they are.
    for (auto [img, r] : {std::pair{on, 128}, std::pair{off, 255}}) {
        int s = kit::MakeScreen(2, 1, true);
        kit::SetDrawScreen(s);
        kit::SetDrawBlendMode(14, 255);
        kit::DrawImage(0, 0, img, true);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
        auto px = ReadBack(s);
        EXPECT_EQ(px.at(0, 0)[0], r);
        EXPECT_EQ(px.at(0, 0)[1], 0);
        EXPECT_EQ(px.at(0, 0)[3], 128);
        EXPECT_EQ(px.at(1, 0)[1], 255);
        kit::DeleteImage(s);
    }
    // Read-back of the image itself gives the stored texels too.
    EXPECT_EQ(Stored(on).at(0, 0)[0], 128);
    EXPECT_EQ(Stored(off).at(0, 0)[0], 255);
    int w = 0, h = 0;
    EXPECT_EQ(kit::GetImageSize(on, &w, &h), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
}

// An 8x8 JPEG of the colour (200, 100, 50).
const char kJpegHex[] =
    "ffd8ffe000104a46494600010100000100010000ffdb00430002010101010102010101020202020204030202020205040403"
    "04060506060605060606070908060709070606080b08090a0a0a0a0a06080b0c0b0a0c090a0a0affdb004301020202020202"
    "050303050a0706070a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a"
    "0a0a0a0a0a0a0a0affc00011080008000803012200021101031101ffc4001f00000105010101010101000000000000000001"
    "02030405060708090a0bffc400b5100002010303020403050504040000017d01020300041105122131410613516107227114"
    "328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a434445464748494a53545556"
    "5758595a636465666768696a737475767778797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5"
    "b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9faffc4001f010003"
    "0101010101010101010000000000000102030405060708090a0bffc400b51100020102040403040705040400010277000102"
    "031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a35"
    "363738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495"
    "969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9ea"
    "f2f3f4f5f6f7f8f9faffda000c03010002110311003f00cfa28a2bf95cfed83fffd9";

TEST_F(Images, JpegLoadsAsOpaqueRgba) {
    std::string bytes;
    for (size_t i = 0; kJpegHex[i] && kJpegHex[i + 1]; i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(kJpegHex + i, 2), nullptr, 16)));
    dir.Write("pic.jpg", bytes);
    int img = kit::LoadImage((dir.path() / "pic.jpg").c_str());
    ASSERT_NE(img, -1);
    auto px = ReadBack(img);
    ASSERT_EQ(px.w, 8);
    EXPECT_NEAR(px.at(4, 4)[0], 200, 3);
    EXPECT_NEAR(px.at(4, 4)[1], 100, 3);
    EXPECT_NEAR(px.at(4, 4)[2], 50, 3);
    EXPECT_EQ(px.at(4, 4)[3], 255);
    kit::DeleteImage(img);
}

TEST_F(Images, MissingFileAndDdsFailWithALogLine) {
    EXPECT_EQ(kit::LoadImage((dir.path() / "none.png").c_str()), -1);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("none.png"), std::string::npos);
    dir.Write("pic.DDS", "DDS ");
    EXPECT_EQ(kit::LoadImage((dir.path() / "pic.DDS").c_str()), -1);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_NE(g_lines[1].find("DDS images are not supported"), std::string::npos);
    dir.Write("broken.png", "not a png");
    EXPECT_EQ(kit::LoadImage((dir.path() / "broken.png").c_str()), -1);
    EXPECT_EQ(g_lines.size(), 3u);
}

// Reading a picture file needs no window: the bytes come back as they were
// saved; a missing or non-picture file is refused.
TEST_F(Images, ReadImageFileGivesTheSavedStraightPixels) {
    const uint8_t rgba[8] = {200, 10, 20, 255, 0, 255, 40, 255};
    int img = kit::MakeImageFromRgba(2, 1, rgba, false);
    const std::string path = (dir.path() / "pair.png").string();
    ASSERT_EQ(kit::SaveImagePng(img, path.c_str(), true), 0);
    kit::DeleteImage(img);

    int w = 0, h = 0;
    std::vector<uint8_t> read;
    ASSERT_EQ(kit::ReadImageFile(path.c_str(), &w, &h, &read), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(read, std::vector<uint8_t>(rgba, rgba + 8));

    EXPECT_EQ(kit::ReadImageFile((dir.path() / "none.png").c_str(), &w, &h, &read), -1);
    const std::string text = (dir.path() / "text.png").string();
    FILE* f = fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("not a picture", f);
    fclose(f);
    EXPECT_EQ(kit::ReadImageFile(text.c_str(), &w, &h, &read), -1);
}

TEST_F(Images, ViewsShowTheirRectangleAndDieWithTheParent) {
    const uint8_t rgba[16] = {1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255, 4, 0, 0, 255};  // 2x2
    int parent = kit::MakeImageFromRgba(2, 2, rgba, true);
    int view = kit::DeriveImage(1, 1, 1, 1, parent);
    int viewOfView = kit::DeriveImage(0, 0, 1, 1, view);
    ASSERT_NE(view, -1);
    ASSERT_NE(viewOfView, -1);
    EXPECT_EQ(ReadBack(view).at(0, 0)[0], 4);
    EXPECT_EQ(ReadBack(viewOfView).at(0, 0)[0], 4);
    EXPECT_EQ(kit::DeriveImage(1, 1, 2, 1, parent), -1);  // leaves the parent
    EXPECT_EQ(kit::DeleteImage(parent), 0);
    EXPECT_FALSE(kit::IsImageAlive(view));
    EXPECT_FALSE(kit::IsImageAlive(viewOfView));
    EXPECT_EQ(kit::DrawImage(0, 0, view, true), -1);
    EXPECT_EQ(kit::DeleteImage(view), -1);
}

TEST_F(Images, DeletingAViewKeepsTheParent) {
    int parent = test_support::SolidImage(2, 2, 9, 9, 9, 255);
    int view = kit::DeriveImage(0, 0, 1, 1, parent);
    EXPECT_EQ(kit::DeleteImage(view), 0);
    EXPECT_TRUE(kit::IsImageAlive(parent));
    kit::DeleteImage(parent);
}

TEST_F(Images, AsynchronousLoadsFinishAndMatchSynchronousOnes) {
    std::string path = WriteTestPng();
    kit::SetAsyncLoad(true);
    int a = kit::LoadImage(path.c_str());
    int b = kit::LoadImage(path.c_str());
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    for (int waited = 0; kit::CountPendingLoads() > 0 && waited < 500; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(kit::CountPendingLoads(), 0);
    EXPECT_EQ(kit::CheckLoadPending(a), 0);
    EXPECT_EQ(ReadBack(a).at(0, 0)[0], 128);
    // A missing file fails at once even while loading asynchronously.
    EXPECT_EQ(kit::LoadImage((dir.path() / "none.png").c_str()), -1);
    // Using a handle still loading waits for it.
    int c = kit::LoadImage(path.c_str());
    EXPECT_EQ(ReadBack(c).at(1, 0)[1], 255);
    // A file that cannot be decoded invalidates its handle once it is tried.
    dir.Write("broken.png", "not a png");
    g_lines.clear();
    int broken = kit::LoadImage((dir.path() / "broken.png").c_str());
    ASSERT_NE(broken, -1);
    EXPECT_EQ(kit::DrawImage(0, 0, broken, true), -1);
    EXPECT_FALSE(kit::IsImageAlive(broken));
    EXPECT_EQ(kit::CountPendingLoads(), 0);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("broken.png"), std::string::npos);
}

TEST_F(Images, OnlyScreensBecomeDrawTargets) {
    int img = test_support::SolidImage(2, 2, 0, 0, 0, 255);
    EXPECT_EQ(kit::SetDrawScreen(img), -1);
    EXPECT_EQ(kit::GetDrawScreen(), kit::kBackBuffer);
    int s = kit::MakeScreen(2, 2, true);
    EXPECT_EQ(kit::SetDrawScreen(s), 0);
    EXPECT_EQ(kit::GetDrawScreen(), s);
    kit::DeleteImage(s);
    EXPECT_EQ(kit::GetDrawScreen(), kit::kBackBuffer);  // a deleted target falls back
    kit::DeleteImage(img);
}

TEST_F(Images, ClearDrawScreenEmptiesTheTarget) {
    int s = kit::MakeScreen(2, 2, true);
    test_support::FillScreen(s, 10, 20, 30, 40);
    kit::SetDrawScreen(s);
    kit::ClearDrawScreen();
    kit::SetDrawScreen(kit::kBackBuffer);
    auto px = ReadBack(s);
    for (uint8_t v : px.rgba) ASSERT_EQ(v, 0);
    kit::DeleteImage(s);
}

}  // namespace

namespace {

// Which writes make a screen hold something, and which leave it blank.
TEST_F(Images, AScreenIsBlankUntilSomethingIsWrittenIntoIt) {
    const int a = kit::MakeScreen(16, 16, true);
    const int b = kit::MakeScreen(16, 16, true);
    const int opaque = kit::MakeScreen(16, 16, false);
    const int picture = test_support::SolidImage(4, 4, 255, 0, 0, 255);
    const int view = kit::DeriveImage(4, 4, 4, 4, b);
    ASSERT_NE(view, -1);
    EXPECT_TRUE(kit::IsScreenBlank(a));
    EXPECT_FALSE(kit::IsScreenBlank(opaque));  // cleared to opaque black, not transparent
    EXPECT_FALSE(kit::IsScreenBlank(picture));
    EXPECT_FALSE(kit::IsScreenBlank(kit::kBackBuffer));
    EXPECT_FALSE(kit::IsScreenBlank(12345));

    struct Step {
        const char* what;
        void (*run)(int a, int b, int view, int picture);
        bool aBlank, bBlank;
    };
    const Step steps[] = {
        {"selecting a screen writes nothing", [](int a, int, int, int) { kit::SetDrawScreen(a); }, true, true},
        {"an image drawn into it",
         [](int a, int, int, int picture) {
             kit::SetDrawScreen(a);
             kit::DrawImage(0, 0, picture, true);
         },
         false, true},
        {"a clear", [](int a, int, int, int) {
             kit::SetDrawScreen(a);
             kit::ClearDrawScreen();
         },
         true, true},
        {"a box", [](int a, int, int, int) {
             kit::SetDrawScreen(a);
             kit::DrawBox(0, 0, 2, 2, 0xFFFFFF, true);
         },
         false, true},
        {"a filter into a view of the other screen",
         [](int, int, int view, int picture) { kit::FilterBlt(picture, view, 6); }, false, false},
        {"a blend into the first screen after its clear", [](int a, int, int, int picture) {
             kit::SetDrawScreen(a);
             kit::ClearDrawScreen();
             kit::GraphBlendBlt(picture, picture, a, 255, 0);
         },
         false, false},
    };
    for (const Step& step : steps) {
        step.run(a, b, view, picture);
        kit::SetDrawScreen(kit::kBackBuffer);
        EXPECT_EQ(kit::IsScreenBlank(a), step.aBlank) << step.what;
        EXPECT_EQ(kit::IsScreenBlank(b), step.bBlank) << step.what;
    }
    for (int h : {a, b, opaque, picture}) kit::DeleteImage(h);
    EXPECT_FALSE(kit::IsScreenBlank(a));  // a dead handle
}

TEST_F(Images, MemoryCountsRootsOnceAndSeparatesScreens) {
    const kit::ImageMemory before = kit::GetImageMemory();
    EXPECT_GE(before.screens, 1);  // the back buffer
    const int screen = kit::MakeScreen(64, 32, true);
    const int picture = test_support::SolidImage(10, 20, 1, 2, 3, 255);
    const int view = kit::DeriveImage(0, 0, 5, 5, picture);
    const int screenView = kit::DeriveImage(0, 0, 8, 8, screen);
    ASSERT_NE(view, -1);
    ASSERT_NE(screenView, -1);
    kit::ImageMemory now = kit::GetImageMemory();
    EXPECT_EQ(now.images - before.images, 1);
    EXPECT_EQ(now.imageBytes - before.imageBytes, 10 * 20 * 4);
    EXPECT_EQ(now.screens - before.screens, 1);
    EXPECT_EQ(now.screenBytes - before.screenBytes, 64 * 32 * 4);
    kit::DeleteImage(screen);
    kit::DeleteImage(picture);
    now = kit::GetImageMemory();
    EXPECT_EQ(now.imageBytes, before.imageBytes);
    EXPECT_EQ(now.screenBytes, before.screenBytes);
}

}  // namespace

namespace {

// The present step leaves out its opaque box over a back buffer that holds
// exactly that colour from its clear; anything drawn since, or another
// colour, must keep the box.
TEST_F(Images, TheBackBufferKnowsItsLastClearUntilSomethingIsDrawn) {
    const int picture = test_support::SolidImage(4, 4, 9, 9, 9, 255);
    const int screen = kit::MakeScreen(8, 8, true);
    struct Step {
        const char* what;
        void (*run)(int picture, int screen);
        unsigned asked;
        bool cleared;
    };
    const Step steps[] = {
        {"a clear to black", [](int, int) { kit::ClearDrawScreen(); }, 0x000000, true},
        {"another colour asked", [](int, int) {}, 0x000001, false},
        {"a screen drawn into", [](int picture, int screen) {
             kit::SetDrawScreen(screen);
             kit::DrawImage(0, 0, picture, true);
             kit::SetDrawScreen(kit::kBackBuffer);
         },
         0x000000, true},
        {"a picture drawn into it", [](int picture, int) { kit::DrawImage(0, 0, picture, true); }, 0x000000, false},
        {"a clear to another background", [](int, int) {
             kit::SetBackgroundColor(1, 2, 3);
             kit::ClearDrawScreen();
         },
         0x010203, true},
        {"a blend into it", [](int picture, int) { kit::GraphBlendBlt(picture, picture, kit::kBackBuffer, 255, 0); },
         0x010203, false},
    };
    kit::SetDrawScreen(kit::kBackBuffer);
    for (const Step& step : steps) {
        step.run(picture, screen);
        EXPECT_EQ(kit::IsBackBufferClearedTo(step.asked), step.cleared) << step.what;
    }
    kit::SetBackgroundColor(0, 0, 0);
    kit::DeleteImage(picture);
    kit::DeleteImage(screen);
}

}  // namespace
