// Images, views and screens: loading with and without the premultiplied
// conversion, failures, views dying with their parent, screens as targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "kit/graphics.h"
#include "kit/log.h"
#include "kit/shapes.h"
#include "kit/window.h"
#include "platform/kit/src/render_core.h"
#include "tests/support/kit_window.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::EnsureKitWindow;
using test_support::ReadBack;

// Every log line sent while a test runs, as "source: message". SetUp empties it, so the exact
// counts the tests assert (one line per failed load) start from zero.
std::vector<std::string> g_lines;
// Matches the sink signature kit::SetLogSink takes. The level is dropped, and source and message
// are joined, so a find() for a file name matches either part.
void Capture(kit::LogLevel, const char* source, const char* message) {
    g_lines.push_back(std::string(source) + ": " + message);
}

// Shared fixture: a window, log capture into g_lines and a temporary directory for each test. The
// parameterised suites below derive from it to reuse all three and the switch reset in TearDown.
class Images : public ::testing::Test {
protected:
    void SetUp() override {
        // The window comes first, since images and screens are made in every test.
        EnsureKitWindow();
        g_lines.clear();
        kit::SetLogSink(Capture);
    }
    // Detaches Capture. It then turns the premultiplied-load switch back on and asynchronous
    // loading off, so a test that flips either one cannot change how later tests load files.
    void TearDown() override {
        kit::SetLogSink(nullptr);
        kit::SetPremultipliedLoad(true);
        kit::SetAsyncLoad(false);
    }
    // A 2x1 PNG: texel (255, 0, 0, 128) and an opaque green texel.
    std::string WriteTestPng() {
        // Texel 0 is half transparent, so premultiplying moves its red from 255 to 255 * 128 / 255
        // = 128. The opaque green texel is the same either way, which lets the load tests tell the
        // two paths apart.
        const uint8_t rgba[8] = {255, 0, 0, 128, 0, 255, 0, 255};
        int img = kit::MakeImageFromRgba(2, 1, rgba, true);
        std::string path = (dir.path() / "texel.png").string();
        // The third argument keeps the alpha channel in the file (PngLayouts varies it), so the
        // half-transparent texel reaches the file intact.
        EXPECT_EQ(kit::SaveImagePng(img, path.c_str(), true), 0);
        // Only the file is needed from here on; every load in the tests goes through it.
        kit::DeleteImage(img);
        return path;
    }
    // The texels of an image as stored, copied into a screen by mode 14.
    test_support::Pixels Stored(int img) { return ReadBack(img); }
    // The tests write their files into this directory, through dir.Write or dir.path().
    TempDir dir;
};

// A fresh screen with alpha holds only zero bytes, alpha included. Its size is checked too, so the
// loop covers all 8 * 8 * 4 bytes.
TEST_F(Images, NewScreenReadsBackTransparentBlack) {
    int s = kit::MakeScreen(8, 8, true);
    // -1 is the failure value for handles and calls throughout kit.
    ASSERT_NE(s, -1);
    auto px = ReadBack(s);
    ASSERT_EQ(px.w, 8);
    ASSERT_EQ(px.h, 8);
    for (uint8_t v : px.rgba) ASSERT_EQ(v, 0);
    kit::DeleteImage(s);
}

// The same call without alpha reads back alpha 255 over black, so the alpha argument alone decides
// transparent or opaque.
TEST_F(Images, ScreenWithoutAlphaIsOpaqueBlack) {
    int s = kit::MakeScreen(2, 2, false);
    auto px = ReadBack(s);
    EXPECT_EQ(px.at(1, 1)[3], 255);
    EXPECT_EQ(px.at(1, 1)[0], 0);
    kit::DeleteImage(s);
}

TEST_F(Images, PngTexelIsPremultipliedOnLoadWhileTheSwitchIsOn) {
    std::string path = WriteTestPng();
    // The switch is read when a load happens, so `on` must be loaded before the switch is turned
    // off. TearDown turns it back on.
    int on = kit::LoadImage(path.c_str());
    kit::SetPremultipliedLoad(false);
    int off = kit::LoadImage(path.c_str());
    ASSERT_NE(on, -1);
    ASSERT_NE(off, -1);

    // Copy each into a screen with mode 14, which writes texels as they are.
    for (auto [img, r] : {std::pair{on, 128}, std::pair{off, 255}}) {
        // A fresh screen for each image, so the two copies cannot mix.
        int s = kit::MakeScreen(2, 1, true);
        kit::SetDrawScreen(s);
        kit::SetDrawBlendMode(14, 255);
        kit::DrawImage(0, 0, img, true);
        // Puts the target back on the back buffer and the mode back to 0 before s is read back and
        // deleted.
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
        auto px = ReadBack(s);
        // 128 for the premultiplied load and 255 for the straight one. The alpha (128) and the
        // opaque texel's green (255) must match in both.
        EXPECT_EQ(px.at(0, 0)[0], r);
        EXPECT_EQ(px.at(0, 0)[1], 0);
        EXPECT_EQ(px.at(0, 0)[3], 128);
        EXPECT_EQ(px.at(1, 0)[1], 255);
        kit::DeleteImage(s);
    }
    // Read-back of the image itself gives the stored texels too.
    EXPECT_EQ(Stored(on).at(0, 0)[0], 128);
    EXPECT_EQ(Stored(off).at(0, 0)[0], 255);
    // GetImageSize returns 0 on success and writes the size through the two pointers.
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

// The hex text becomes the file's bytes before the load, so the picture is built in memory with no
// file checked in.
TEST_F(Images, JpegLoadsAsOpaqueRgba) {
    std::string bytes;
    // Each pair of hex digits becomes one byte. Checking both i and i + 1 stops at the terminator
    // and drops a lone trailing digit.
    for (size_t i = 0; kJpegHex[i] && kJpegHex[i + 1]; i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(kJpegHex + i, 2), nullptr, 16)));
    dir.Write("pic.jpg", bytes);
    int img = kit::LoadImage((dir.path() / "pic.jpg").c_str());
    ASSERT_NE(img, -1);
    auto px = ReadBack(img);
    ASSERT_EQ(px.w, 8);
    // A tolerance of 3 because JPEG is lossy, even for one flat colour.
    EXPECT_NEAR(px.at(4, 4)[0], 200, 3);
    EXPECT_NEAR(px.at(4, 4)[1], 100, 3);
    EXPECT_NEAR(px.at(4, 4)[2], 50, 3);
    // JPEG has no alpha, so the loaded image is fully opaque.
    EXPECT_EQ(px.at(4, 4)[3], 255);
    kit::DeleteImage(img);
}

TEST_F(Images, MissingFileAndDdsFailWithALogLine) {
    EXPECT_EQ(kit::LoadImage((dir.path() / "none.png").c_str()), -1);
    // Each failed load logs exactly one line, and this one names the missing file.
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("none.png"), std::string::npos);
    // A file named .DDS is refused with a message naming the format, not with the generic decode
    // failure the broken PNG below gets.
    dir.Write("pic.DDS", "DDS ");
    EXPECT_EQ(kit::LoadImage((dir.path() / "pic.DDS").c_str()), -1);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_NE(g_lines[1].find("DDS images are not supported"), std::string::npos);
    dir.Write("broken.png", "not a png");
    EXPECT_EQ(kit::LoadImage((dir.path() / "broken.png").c_str()), -1);
    // Only the count is checked for the undecodable PNG: one more line, not its text.
    EXPECT_EQ(g_lines.size(), 3u);
}

// Reading a picture file needs no window: the bytes come back as they were
// saved; a missing or non-picture file is refused.
TEST_F(Images, ReadImageFileGivesTheSavedStraightPixels) {
    // Both texels are opaque, so premultiplying could not change them, and the read-back bytes
    // must equal these exactly.
    const uint8_t rgba[8] = {200, 10, 20, 255, 0, 255, 40, 255};
    int img = kit::MakeImageFromRgba(2, 1, rgba, false);
    const std::string path = (dir.path() / "pair.png").string();
    ASSERT_EQ(kit::SaveImagePng(img, path.c_str(), true), 0);
    kit::DeleteImage(img);

    int w = 0, h = 0;
    std::vector<uint8_t> read;
    // ReadImageFile returns 0 and fills the size and w * h * 4 bytes (8 here) without making an
    // image handle.
    ASSERT_EQ(kit::ReadImageFile(path.c_str(), &w, &h, &read), 0);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(read, std::vector<uint8_t>(rgba, rgba + 8));

    EXPECT_EQ(kit::ReadImageFile((dir.path() / "none.png").c_str(), &w, &h, &read), -1);
    const std::string text = (dir.path() / "text.png").string();
    // A text file given a .png name, so only its content, not its name, can make the read fail.
    FILE* f = fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("not a picture", f);
    fclose(f);
    EXPECT_EQ(kit::ReadImageFile(text.c_str(), &w, &h, &read), -1);
}

TEST_F(Images, ViewsShowTheirRectangleAndDieWithTheParent) {
    // Red runs 1..4 in row order: (0,0)=1, (1,0)=2, (0,1)=3, (1,1)=4. Any texel read back tells
    // where it came from.
    const uint8_t rgba[16] = {1, 0, 0, 255, 2, 0, 0, 255, 3, 0, 0, 255, 4, 0, 0, 255};  // 2x2
    int parent = kit::MakeImageFromRgba(2, 2, rgba, true);
    // DeriveImage takes x, y, width, height, then the parent. This view is the single texel (1,1),
    // and the view of the view at (0,0) is that same texel, so the offsets add up.
    int view = kit::DeriveImage(1, 1, 1, 1, parent);
    int viewOfView = kit::DeriveImage(0, 0, 1, 1, view);
    ASSERT_NE(view, -1);
    ASSERT_NE(viewOfView, -1);
    EXPECT_EQ(ReadBack(view).at(0, 0)[0], 4);
    EXPECT_EQ(ReadBack(viewOfView).at(0, 0)[0], 4);
    // x 1 plus width 2 passes the parent's width of 2, so the view is refused.
    EXPECT_EQ(kit::DeriveImage(1, 1, 2, 1, parent), -1);  // leaves the parent
    // Deleting the parent kills its views and views of views. After that, drawing from or deleting
    // a dead view returns -1.
    EXPECT_EQ(kit::DeleteImage(parent), 0);
    EXPECT_FALSE(kit::IsImageAlive(view));
    EXPECT_FALSE(kit::IsImageAlive(viewOfView));
    EXPECT_EQ(kit::DrawImage(0, 0, view, true), -1);
    EXPECT_EQ(kit::DeleteImage(view), -1);
}

// The other direction: deleting a view frees only the view.
TEST_F(Images, DeletingAViewKeepsTheParent) {
    int parent = test_support::SolidImage(2, 2, 9, 9, 9, 255);
    int view = kit::DeriveImage(0, 0, 1, 1, parent);
    EXPECT_EQ(kit::DeleteImage(view), 0);
    EXPECT_TRUE(kit::IsImageAlive(parent));
    kit::DeleteImage(parent);
}

TEST_F(Images, AsynchronousLoadsFinishAndMatchSynchronousOnes) {
    std::string path = WriteTestPng();
    // With asynchronous loading on, LoadImage hands back a handle at once and decodes later, so a
    // and b may still be pending here.
    kit::SetAsyncLoad(true);
    int a = kit::LoadImage(path.c_str());
    int b = kit::LoadImage(path.c_str());
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    // Polls at most 500 times at 10 ms (about 5 s), so a load that never finishes fails the count
    // check below instead of hanging the run.
    for (int waited = 0; kit::CountPendingLoads() > 0 && waited < 500; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(kit::CountPendingLoads(), 0);
    // 0 from CheckLoadPending means the handle's load is done.
    EXPECT_EQ(kit::CheckLoadPending(a), 0);
    // 128 is the premultiplied red, since TearDown left the premultiplied switch on.
    EXPECT_EQ(ReadBack(a).at(0, 0)[0], 128);
    // A missing file fails at once even while loading asynchronously.
    EXPECT_EQ(kit::LoadImage((dir.path() / "none.png").c_str()), -1);
    // Using a handle still loading waits for it.
    int c = kit::LoadImage(path.c_str());
    // c is read at once without the wait loop, so ReadBack must block until the loader has decoded
    // it.
    EXPECT_EQ(ReadBack(c).at(1, 0)[1], 255);
    // A file that cannot be decoded invalidates its handle once it is tried.
    dir.Write("broken.png", "not a png");
    // Cleared so the single line asserted below can only come from the broken file.
    g_lines.clear();
    // An undecodable file still gets a handle while loading asynchronously. The failure shows only
    // when the handle is used: the draw returns -1, the handle dies, nothing stays pending, and
    // one line names the file.
    int broken = kit::LoadImage((dir.path() / "broken.png").c_str());
    ASSERT_NE(broken, -1);
    EXPECT_EQ(kit::DrawImage(0, 0, broken, true), -1);
    EXPECT_FALSE(kit::IsImageAlive(broken));
    EXPECT_EQ(kit::CountPendingLoads(), 0);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("broken.png"), std::string::npos);
}

// A PNG decoded straight to packed RGBA is uploaded as decoded; one with
// three bytes a texel (rows of an odd width, padded in memory) goes through
// the conversion. Both give the file's texels, premultiplied while the
// switch is on, loaded at once or on the loader thread.
struct PngLayoutCase {
    // Used as the test name, so it must be a valid identifier.
    const char* name;
    // Passed to SaveImagePng. Without alpha the file holds three bytes a texel, all opaque.
    bool withAlpha;
    // Passed to SetPremultipliedLoad before the load.
    bool premultiply;
    // Passed to SetAsyncLoad for the load alone.
    bool async;
};

// Derives from Images for the temporary directory, the log capture and the switch reset in
// TearDown.
class PngLayouts : public Images, public ::testing::WithParamInterface<PngLayoutCase> {};

TEST_P(PngLayouts, LoadTheFilesTexelsExactly) {
    const PngLayoutCase& c = GetParam();
    // 3 x 2: an odd width, so three-byte rows are padded in memory.
    const uint8_t straight[24] = {200, 10, 20, 255, 0, 255, 40, 128, 30, 60, 90, 255,
                                  255, 255, 255, 1, 7, 8, 9, 255, 100, 150, 200, 64};
    // The straight texels saved to the file; with the switch off the loaded texels must equal
    // them.
    const int source = kit::MakeImageFromRgba(3, 2, straight, true);
    const std::string path = (dir.path() / "layout.png").string();
    ASSERT_EQ(kit::SaveImagePng(source, path.c_str(), c.withAlpha), 0);
    kit::DeleteImage(source);

    kit::SetPremultipliedLoad(c.premultiply);
    kit::SetAsyncLoad(c.async);
    const int img = kit::LoadImage(path.c_str());
    // Asynchronous loading goes off right after the call. A handle started on the loader thread
    // must still be waited for by Stored's read-back.
    kit::SetAsyncLoad(false);
    ASSERT_NE(img, -1);
    const test_support::Pixels px = Stored(img);
    ASSERT_EQ(px.w, 3);
    ASSERT_EQ(px.h, 2);
    for (int i = 0; i < 6; ++i) {
        // A file saved without alpha is opaque, so the expected alpha is 255 and premultiplying
        // leaves colours as they are (v * 255 / 255 = v).
        const unsigned a = c.withAlpha ? straight[i * 4 + 3] : 255;
        for (int ch = 0; ch < 3; ++ch) {
            const unsigned v = straight[i * 4 + ch];
            // Integer division rounds down. For texel 1 (0, 255, 40, 128) with alpha, the expected
            // result is (0, 128, 20, 128): 255 * 128 / 255 = 128 and 5120 / 255 = 20.
            EXPECT_EQ(px.at(i % 3, i / 3)[ch], c.premultiply ? v * a / 255 : v) << "texel " << i << " channel " << ch;
        }
        // Texel i sits at (i % 3, i / 3) in the 3 x 2 image.
        EXPECT_EQ(px.at(i % 3, i / 3)[3], a) << "texel " << i;
    }
    kit::DeleteImage(img);
}

// Both layouts are loaded premultiplied, straight, and premultiplied on the loader thread.
const PngLayoutCase kPngLayoutCases[] = {
    {"RgbaPremultiplied", true, true, false},  {"RgbaStraight", true, false, false},
    {"RgbaOnTheLoader", true, true, true},     {"RgbPremultiplied", false, true, false},
    {"RgbStraight", false, false, false},      {"RgbOnTheLoader", false, true, true},
};
// The names are used as they stand, so they hold no spaces. The coverage suite below has to
// rewrite its names for this reason.
INSTANTIATE_TEST_SUITE_P(Files, PngLayouts, ::testing::ValuesIn(kPngLayoutCases),
                         [](const ::testing::TestParamInfo<PngLayoutCase>& info) { return info.param.name; });

TEST_F(Images, OnlyScreensBecomeDrawTargets) {
    int img = test_support::SolidImage(2, 2, 0, 0, 0, 255);
    // A plain image is refused as a target, and the target stays the back buffer the fixture
    // starts on.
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
    // Filled with a colour whose alpha is not zero, so a clear that left anything behind would
    // show in the read-back.
    test_support::FillScreen(s, 10, 20, 30, 40);
    kit::SetDrawScreen(s);
    // Clearing a screen with alpha writes zero to every byte, alpha included.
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
    // a and b are screens with alpha; opaque has none.
    const int a = kit::MakeScreen(16, 16, true);
    const int b = kit::MakeScreen(16, 16, true);
    const int opaque = kit::MakeScreen(16, 16, false);
    const int picture = test_support::SolidImage(4, 4, 255, 0, 0, 255);
    // A view of b's middle 4 x 4 square, so a write into it can show on b.
    const int view = kit::DeriveImage(4, 4, 4, 4, b);
    ASSERT_NE(view, -1);
    // Only a screen with alpha that nothing has written into is blank. A screen without alpha, a
    // plain image, the back buffer and an unknown handle all answer false.
    EXPECT_TRUE(kit::IsScreenBlank(a));
    EXPECT_FALSE(kit::IsScreenBlank(opaque));  // cleared to opaque black, not transparent
    EXPECT_FALSE(kit::IsScreenBlank(picture));
    EXPECT_FALSE(kit::IsScreenBlank(kit::kBackBuffer));
    EXPECT_FALSE(kit::IsScreenBlank(12345));

    // One action and the blankness expected of a and b after it. Each run gets all four handles
    // and uses the ones it needs.
    struct Step {
        const char* what;
        void (*run)(int a, int b, int view, int picture);
        bool aBlank, bBlank;
    };
    // The steps run in order on the same screens, so each expectation depends on the steps before
    // it.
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
             // The graph blend writes into a, which the clear just made blank, so a blend must
             // mark its output as written too.
             kit::GraphBlendBlt(picture, picture, a, 255, 0);
         },
         false, false},
    };
    // The filter step writes only through the view, yet b stops being blank, so a write through a
    // view marks its parent.
    for (const Step& step : steps) {
        step.run(a, b, view, picture);
        // The back buffer is selected again before the checks, so every step chooses its own
        // target.
        kit::SetDrawScreen(kit::kBackBuffer);
        EXPECT_EQ(kit::IsScreenBlank(a), step.aBlank) << step.what;
        EXPECT_EQ(kit::IsScreenBlank(b), step.bBlank) << step.what;
    }
    // The view is not deleted by itself; it dies with b.
    for (int h : {a, b, opaque, picture}) kit::DeleteImage(h);
    // A deleted handle answers false, like the unknown one above.
    EXPECT_FALSE(kit::IsScreenBlank(a));  // a dead handle
}

TEST_F(Images, MemoryCountsRootsOnceAndSeparatesScreens) {
    const kit::ImageMemory before = kit::GetImageMemory();
    EXPECT_GE(before.screens, 1);  // the back buffer
    // A 64 x 32 screen adds 64 * 32 * 4 = 8192 screen bytes, and the 10 x 20 picture adds 800
    // image bytes.
    const int screen = kit::MakeScreen(64, 32, true);
    const int picture = test_support::SolidImage(10, 20, 1, 2, 3, 255);
    // Views take no memory of their own: the counts below change only by the two roots.
    const int view = kit::DeriveImage(0, 0, 5, 5, picture);
    const int screenView = kit::DeriveImage(0, 0, 8, 8, screen);
    ASSERT_NE(view, -1);
    ASSERT_NE(screenView, -1);
    kit::ImageMemory now = kit::GetImageMemory();
    EXPECT_EQ(now.images - before.images, 1);
    EXPECT_EQ(now.imageBytes - before.imageBytes, 10 * 20 * 4);
    EXPECT_EQ(now.screens - before.screens, 1);
    EXPECT_EQ(now.screenBytes - before.screenBytes, 64 * 32 * 4);
    // Deleting the two roots returns both byte counts to where they were; their views die with
    // them.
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
    // The picture is drawn either into the back buffer or into the side screen; only the first
    // must spoil the record.
    const int picture = test_support::SolidImage(4, 4, 9, 9, 9, 255);
    const int screen = kit::MakeScreen(8, 8, true);
    struct Step {
        const char* what;
        void (*run)(int picture, int screen);
        // The colour asked about, as 0xRRGGBB; SetBackgroundColor(1, 2, 3) clears to 0x010203.
        unsigned asked;
        bool cleared;
    };
    // In order: a black clear is recorded; a different colour is denied; drawing into another
    // screen keeps the record; drawing into the back buffer drops it; a new clear records its
    // colour; a graph blend into the back buffer drops it again.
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
    // ClearDrawScreen in the steps clears the back buffer only because it is selected here.
    kit::SetDrawScreen(kit::kBackBuffer);
    for (const Step& step : steps) {
        step.run(picture, screen);
        EXPECT_EQ(kit::IsBackBufferClearedTo(step.asked), step.cleared) << step.what;
    }
    // The background colour is kept from call to call, so it goes back to black for the tests that
    // follow.
    kit::SetBackgroundColor(0, 0, 0);
    kit::DeleteImage(picture);
    kit::DeleteImage(screen);
}

}  // namespace

namespace {

// ---- coverage images (glyph pages): one byte a texel ------------------------

// A coverage image draws as the premultiplied RGBA image (c, c, c, c) of its
// coverage did: the same draw into two screens of the same content, one from
// the coverage image and one from its RGBA twin, must give the same bytes,
// under every draw state glyphs meet.
struct CoverageCase {
    const char* name;
    // Mode and parameter for SetDrawBlendMode.
    int mode;
    int param;
    // The tint passed to SetDrawBright.
    int bright[3];
    // Passed to SetIgnoreImageColor.
    bool silhouette;
    int alphaTestCmp;  // -1 off
    // The case also scales and turns the draw, so filtering at texel edges is compared as well.
    bool bilinearTurned;  // bilinear, scaled and turned (else nearest, 1:1)
    // The last argument of the draw call.
    bool trans;
};

// Google Test prints a parameter with this in failure output, here by the case name alone.
void PrintTo(const CoverageCase& c, std::ostream* out) { *out << c.name; }

// The 24-texel page drawn at (8, 8) into a 48-pixel screen keeps its border inside the target for
// both the 1:1 and the turned draw.
constexpr int kCoverageSide = 24;
constexpr int kTargetSide = 48;
// An alpha of 200, not 255, so the modes' handling of the target's alpha shows in the fourth
// channel.
constexpr uint8_t kBackground[4] = {60, 150, 230, 200};

// Every value 0..255 over the picture, with a transparent border as a glyph
// page has.
std::vector<uint8_t> CoveragePattern() {
    // Zero-filled, so the one-texel border stays transparent.
    std::vector<uint8_t> c(static_cast<size_t>(kCoverageSide) * kCoverageSide, 0);
    for (int y = 1; y < kCoverageSide - 1; ++y)
        for (int x = 1; x < kCoverageSide - 1; ++x)
            c[static_cast<size_t>(y) * kCoverageSide + x] = static_cast<uint8_t>((x * 37 + y * 11) % 256);
    // The next line overwrites it with 255, so full coverage appears at least once.
    c[static_cast<size_t>(1) * kCoverageSide + 1] = 255;
    return c;
}

int RgbaTwin(const std::vector<uint8_t>& coverage) {
    std::vector<uint8_t> rgba(coverage.size() * 4);
    // Each coverage byte goes into all four channels: premultiplied white with alpha c.
    for (size_t i = 0; i < coverage.size(); ++i) std::fill_n(&rgba[i * 4], 4, coverage[i]);
    return kit::MakeImageFromRgba(kCoverageSide, kCoverageSide, rgba.data(), true);
}

// Draws one image into a fresh screen filled with kBackground, under one case's state. Every state
// is then set back to neutral before the read-back, so the twin's draw starts from the same state
// and later tests see the defaults.
test_support::Pixels DrawnWith(const CoverageCase& c, int image) {
    const int screen = kit::MakeScreen(kTargetSide, kTargetSide, true);
    test_support::FillScreen(screen, kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
    kit::SetDrawScreen(screen);
    kit::SetDrawBlendMode(c.mode, c.param);
    kit::SetDrawBright(c.bright[0], c.bright[1], c.bright[2]);
    kit::SetIgnoreImageColor(c.silhouette);
    // The reference value is 100 for every case; -1 as the comparison turns the test off.
    kit::SetDrawAlphaTest(c.alphaTestCmp, 100);
    kit::SetDrawMode(c.bilinearTurned ? kit::kDrawModeBilinear : kit::kDrawModeNearest);
    if (c.bilinearTurned)
        kit::DrawRotaImageF(24.3f, 23.7f, 1.6, 0.4, image, c.trans);
    else
        kit::DrawImage(8, 8, image, c.trans);
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(0, 255);
    kit::SetDrawBright(255, 255, 255);
    kit::SetIgnoreImageColor(false);
    kit::SetDrawAlphaTest(-1, 0);
    kit::SetDrawMode(kit::kDrawModeNearest);
    test_support::Pixels px = ReadBack(screen);
    kit::DeleteImage(screen);
    return px;
}

class CoverageImages : public Images, public ::testing::WithParamInterface<CoverageCase> {};

TEST_P(CoverageImages, DrawExactlyAsTheirRgbaTwin) {
    const CoverageCase& c = GetParam();
    const std::vector<uint8_t> coverage = CoveragePattern();
    // The coverage page is made through the detail interface, the only maker of one-byte images
    // shown here.
    const int page = kit::detail::MakeCoverageImage(kCoverageSide, kCoverageSide, coverage.data());
    const int twin = RgbaTwin(coverage);
    ASSERT_NE(page, -1);
    ASSERT_NE(twin, -1);
    const test_support::Pixels fromPage = DrawnWith(c, page);
    const test_support::Pixels fromTwin = DrawnWith(c, twin);
    ASSERT_EQ(fromPage.rgba.size(), fromTwin.rgba.size());
    int differing = 0;
    // Exact byte equality, with no tolerance.
    for (size_t i = 0; i < fromPage.rgba.size(); ++i) differing += fromPage.rgba[i] != fromTwin.rgba[i];
    EXPECT_EQ(differing, 0) << c.name;

    // Interior texels of the 1:1 draws against the blend table's formula:
    // the texel is (c, c, c, c) premultiplied white tinted by the draw. The
    // blend stage works on bytes (the shader's colour and alpha, the
    // destination's share), each rounded one way or the other, so a pixel
    // must lie between the formula with every byte taken down and with every
    // byte taken up; every coverage value is met, the worst rounding too.
    if (!c.bilinearTurned && !c.silhouette && c.alphaTestCmp == -1 && c.trans &&
        (c.mode == 17 || c.mode == 2 || c.mode == 18)) {
        const double p = c.param / 255.0;
        for (int y = 1; y < kCoverageSide - 1; ++y) {
            for (int x = 1; x < kCoverageSide - 1; ++x) {
                const double cov = coverage[static_cast<size_t>(y) * kCoverageSide + x];
                const uint8_t* got = fromPage.at(8 + x, 8 + y);
                // Example: coverage 200 at parameter 180 gives alpha 200 * 180 / 255 = 141.18. A
                // red tint of 250 gives colour 200 * 250 / 255 * 180 / 255 = 138.41.
                const double srcAlpha = cov * p;
                for (int ch = 0; ch < 4; ++ch) {
                    const double src = ch == 3 ? srcAlpha : cov * c.bright[ch] / 255.0 * p;
                    const double d = kBackground[ch];
                    double low, high;
                    if (c.mode == 17) {
                        // The source byte plus the target scaled by one minus the source alpha.
                        // The alpha is rounded against the colour on each side. Over red 60, the
                        // example above gives low 138 + floor(60 * 113 / 255) = 164 and high 139 +
                        // ceil(60 * 114 / 255) = 166.
                        low = std::floor(src) + std::floor(d * (255 - std::ceil(srcAlpha)) / 255);
                        high = std::ceil(src) + std::ceil(d * (255 - std::floor(srcAlpha)) / 255);
                    } else if (ch == 3) {  // the add modes keep the target's alpha
                        low = high = d;
                    } else {
                        // The add modes clamp at 255. Parameter 200 at coverage 255 adds 200, and
                        // 230 blue + 200 gives 255.
                        low = std::min(255.0, d + std::floor(src));
                        high = std::min(255.0, d + std::ceil(src));
                    }
                    // ASSERT ends the case at the first pixel out of range, not one failure for
                    // every pixel.
                    ASSERT_GE(got[ch], low) << c.name << " at " << x << "," << y << " channel " << ch;
                    ASSERT_LE(got[ch], high) << c.name << " at " << x << "," << y << " channel " << ch;
                }
            }
        }
    }
    kit::DeleteImage(page);
    kit::DeleteImage(twin);
}

const CoverageCase kCoverageCases[] = {
    {"premultiplied alpha (text)", 17, 255, {255, 255, 255}, false, -1, false, true},
    {"premultiplied alpha tinted, faded", 17, 180, {250, 128, 20}, false, -1, false, true},
    {"premultiplied alpha, turned bilinear", 17, 220, {90, 200, 255}, false, -1, true, true},
    {"alpha", 1, 200, {255, 64, 128}, false, -1, false, true},
    {"alpha, turned bilinear", 1, 255, {255, 255, 255}, false, -1, true, true},
    {"add", 2, 160, {255, 200, 100}, false, -1, false, true},
    {"subtract", 3, 200, {120, 255, 30}, false, -1, false, true},
    {"multiply", 11, 255, {200, 100, 50}, false, -1, false, true},
    {"alpha x4", 12, 100, {255, 255, 255}, false, -1, false, true},
    {"add x4", 13, 70, {255, 128, 0}, false, -1, false, true},
    {"copy", 14, 255, {255, 255, 255}, false, -1, false, true},
    {"none", 0, 255, {200, 200, 200}, false, -1, false, true},
    {"premultiplied add", 18, 200, {255, 255, 255}, false, -1, false, true},
    {"premultiplied subtract", 19, 255, {40, 80, 160}, false, -1, false, true},
    {"premultiplied add x4", 22, 60, {255, 255, 255}, false, -1, true, true},
    {"premultiplied alpha, alpha write off", 288 + 17, 255, {255, 255, 255}, false, -1, false, true},
    {"silhouette", 17, 255, {255, 0, 0}, true, -1, false, true},
    {"silhouette, straight alpha, turned", 1, 230, {0, 255, 0}, true, -1, true, true},
    {"alpha test greater", 17, 255, {255, 255, 255}, false, 5, false, true},
    {"alpha test less or equal, turned", 1, 255, {255, 255, 255}, false, 4, true, true},
    {"opaque", 17, 255, {255, 255, 255}, false, -1, false, false},
};

// The case names hold spaces, commas and parentheses; every character that is not alphanumeric
// becomes '_', so "alpha x4" becomes alpha_x4.
INSTANTIATE_TEST_SUITE_P(Modes, CoverageImages, ::testing::ValuesIn(kCoverageCases),
                         [](const ::testing::TestParamInfo<CoverageCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Read-back, graph blends and filters see the coverage as (c, c, c, c) too,
// and the memory count takes one byte a texel.
TEST_F(Images, CoverageImageReadsBackBlendsAndCountsAsOneByteATexel) {
    const std::vector<uint8_t> coverage = CoveragePattern();
    const kit::ImageMemory before = kit::GetImageMemory();
    const int page = kit::detail::MakeCoverageImage(kCoverageSide, kCoverageSide, coverage.data());
    ASSERT_NE(page, -1);
    const kit::ImageMemory now = kit::GetImageMemory();
    EXPECT_EQ(now.images - before.images, 1);
    // 24 * 24 = 576 bytes, a quarter of what the RGBA twin adds.
    EXPECT_EQ(now.imageBytes - before.imageBytes, kCoverageSide * kCoverageSide) << "one byte a texel";
    const int twin = RgbaTwin(coverage);

    // The read-back widens each byte to four equal channels, zero border included.
    const test_support::Pixels stored = ReadBack(page);
    ASSERT_EQ(stored.w, kCoverageSide);
    ASSERT_EQ(stored.h, kCoverageSide);
    for (int y = 0; y < kCoverageSide; ++y) {
        for (int x = 0; x < kCoverageSide; ++x) {
            const uint8_t c = coverage[static_cast<size_t>(y) * kCoverageSide + x];
            for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(stored.at(x, y)[ch], c) << x << "," << y;
        }
    }
    const int view = kit::DeriveImage(2, 3, 5, 4, page);
    const test_support::Pixels part = ReadBack(view);
    ASSERT_EQ(part.w, 5);
    // Texel (1, 1) of the view made at (2, 3) is texel (3, 4) of the page.
    EXPECT_EQ(part.at(1, 1)[2], coverage[static_cast<size_t>(4) * kCoverageSide + 3]);

    // A graph blend (premultiplied normal) and a filter (invert) reading the
    // page or its twin.
    auto throughPasses = [](int image) {
        // All three screens are made and deleted inside each call, so the page pass and the twin
        // pass do not share anything.
        const int under = kit::MakeScreen(kCoverageSide, kCoverageSide, true);
        test_support::FillScreen(under, kBackground[0], kBackground[1], kBackground[2], kBackground[3]);
        const int blended = kit::MakeScreen(kCoverageSide, kCoverageSide, true);
        const int filtered = kit::MakeScreen(kCoverageSide, kCoverageSide, true);
        // The same background as the draw cases, so the image is blended over a target with alpha
        // 200.
        EXPECT_EQ(kit::GraphBlendBlt(under, image, blended, 200, 17), 0);
        EXPECT_EQ(kit::FilterBlt(image, filtered, 6), 0);
        std::vector<uint8_t> both = ReadBack(blended).rgba;
        const std::vector<uint8_t> second = ReadBack(filtered).rgba;
        // Both outputs are joined so one comparison covers the blend and the filter.
        both.insert(both.end(), second.begin(), second.end());
        for (int s : {under, blended, filtered}) kit::DeleteImage(s);
        return both;
    };
    EXPECT_EQ(throughPasses(page), throughPasses(twin));
    kit::DeleteImage(page);
    kit::DeleteImage(twin);
    // Back to the starting byte count after deleting page and twin; the view dies with page and
    // counts nothing.
    EXPECT_EQ(kit::GetImageMemory().imageBytes, before.imageBytes);
}

}  // namespace
