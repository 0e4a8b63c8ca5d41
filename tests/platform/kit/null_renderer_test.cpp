// The null renderer, in a child process of this binary (the kit chooses its
// backend once per Init, and the other tests here hold a GL ES window): the
// same calls give the same handles, sizes, refusals, draw-call counts and
// text measures as under GL ES, and read-back fails with one log line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/font.h"
#include "kit/graphics.h"
#include "kit/shapes.h"
#include "kit/window.h"
#include "platform/kit/src/window_state.h"
#include "tests/support/kit_log_capture.h"
#include "tests/support/self_child.h"
#include "tests/support/temp_dir.h"

namespace {

using test_support::ChildValue;

// The extra variable makes the child run the tests that otherwise skip themselves; the filter
// chooses which tests run there. The output is returned for ChildValue, and status receives the
// child's exit result.
std::string RunNullChild(const std::string& env, const std::string& filter, int* status) {
    return test_support::RunSelfChild("CM_NULL_RENDERER_CHILD=1 " + env, filter, status);
}

// A 3 x 2 RGBA PNG: signature, header, one data chunk, end.
constexpr uint8_t kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00,
    0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19,
    0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0, 0xb9, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
    0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
// Flipping a bit here damages only the compressed pixels and leaves the size header readable, so
// just a decode can reject the file.
constexpr size_t kTinyPngDataByte = 45;  // inside the compressed pixels

// Loads a sound PNG and damaged ones, synchronously and on the loader
// thread: the null backend measures PNGs without decoding them, and must
// still refuse exactly the files a full decode refuses.
template <class Say>
void ReportPngLoads(const TempDir& dir, Say say) {
    // Held as a string so that the damaged variants can be cut and edited from it.
    const std::string png(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);
    std::string flipped = png;
    // Flips a single bit (0x40) of that one byte.
    flipped[kTinyPngDataByte] = static_cast<char>(flipped[kTinyPngDataByte] ^ 0x40);
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"sound", png},
        {"cut", png.substr(0, 50)},
        {"no-end", png.substr(0, png.size() - 12)},
        {"flipped", flipped},
        {"not-png", "not a png"},
    };
    for (bool async : {false, true}) {
        kit::SetAsyncLoad(async);
        for (const auto& file : files) {
            // The bytes are written to disk because LoadImage takes a path.
            const std::string path = dir.Write(std::string(file.name) + ".png", file.bytes).string();
            const int handle = kit::LoadImage(path.c_str());
            int w = 0, h = 0;
            // A file counts as loaded only if it got a handle and that handle still reports a
            // size.
            const bool alive = handle >= 0 && kit::GetImageSize(handle, &w, &h) == 0;
            const std::string key = std::string(async ? "async-" : "") + "png-" + file.name;
            // Packs the size as width * 100 + height, so the 3 x 2 image prints 302; a refused
            // file prints -1.
            say(key.c_str(), alive ? w * 100 + h : -1);
        }
    }
    // Restores synchronous loading so the calls after this one are not left on the loader thread.
    kit::SetAsyncLoad(false);
}

// Every key ReportPngLoads prints (five files, each loaded synchronously and asynchronously), so
// the parent can compare all of them between backends.
const char* const kPngKeys[] = {"png-sound",       "png-cut",       "png-no-end",       "png-flipped",
                                "png-not-png",     "async-png-sound", "async-png-cut",  "async-png-no-end",
                                "async-png-flipped", "async-png-not-png"};

// One fixed sequence of kit calls, printed as "name=value" lines so that the
// runs under both backends can be compared.
TEST(NullRendererChild, ReportTheSequence) {
    // In the ordinary test run this child test does nothing; only RunNullChild sets the variable.
    if (std::getenv("CM_NULL_RENDERER_CHILD") == nullptr) GTEST_SKIP() << "runs only as a child";
    ASSERT_EQ(kit::Init(), 0);
    // Each value starts on a fresh line so gtest's own output never shares a line with a
    // name=value pair.
    auto say = [](const char* name, long long value) { std::printf("\n%s=%lld", name, value); };
    say("context", kit::detail::HasGlContext());

    // An 8 x 4 RGBA buffer, four bytes per pixel, with every byte 255.
    std::vector<uint8_t> red(4 * 8 * 4, 255);
    const int a = kit::MakeImageFromRgba(8, 4, red.data(), true);
    const int b = kit::MakeImageFromRgba(8, 4, red.data(), true);
    const int screen = kit::MakeScreen(64, 32, true);
    // A 4 x 2 region at (2, 1) lies inside the 8 x 4 parent. The one at x 6 below reaches x 10,
    // past the parent's edge, so it must be refused.
    const int view = kit::DeriveImage(2, 1, 4, 2, a);
    say("view", view);
    say("view-outside", kit::DeriveImage(6, 0, 4, 2, a));
    int w = 0, h = 0;
    kit::GetImageSize(view, &w, &h);
    say("view-w", w);
    say("view-h", h);

    // Batched: a, a, a in one call; a, b, a in three; a blend change splits.
    kit::SetDrawScreen(screen);
    // Flipping first ends whatever was drawn earlier, so the count read after the next flip covers
    // only these three draws.
    kit::ScreenFlip();
    for (int i = 0; i < 3; ++i)
        kit::DrawImage(i, 0, a, true);
    kit::ScreenFlip();
    say("same-image-calls", kit::GetDrawCallCount());
    kit::DrawImage(0, 0, a, true);
    kit::DrawImage(0, 0, b, true);
    kit::DrawImage(0, 0, a, true);
    kit::SetDrawBlendMode(2, 255);
    kit::DrawImage(0, 0, a, true);
    kit::SetDrawBlendMode(1, 255);
    kit::DrawBox(0, 0, 4, 4, 0xffffff, true);
    kit::ScreenFlip();
    // Draws a, b, a take three calls, the blend change splits off a fourth and the box adds a
    // fifth, giving the 5 the parent expects.
    say("mixed-calls", kit::GetDrawCallCount());
    const int other = kit::MakeScreen(64, 32, true);
    // These counts are only compared with GL ES, not fixed to a number.
    kit::GraphBlendBlt(screen, other, other, 128, 1, 0, 0, 0, 0);
    kit::FilterBlt(screen, other, 1, 2, 0, 0, 0, 0);
    kit::ScreenFlip();
    say("blend-and-blur-calls", kit::GetDrawCallCount());

    {
        KitLogCapture log;
        // No image was ever made with this handle, so the draw must fail and say so in the log.
        say("dead-draw", kit::DrawImage(0, 0, 0x7fffff, true));
        say("dead-draw-log-lines", static_cast<long long>(log.lines().size()));
    }
    kit::DeleteImage(a);
    // Deleting the parent must also end the view derived from it.
    say("view-after-parent", kit::IsImageAlive(view));

    TempDir dir;
    ReportPngLoads(dir, say);
    // A font description file; GetStringWidth and GetFontLineSpacing must give the same numbers as
    // under GL ES.
    dir.Write("menu.dft", "size=24\nthickness=3\n");
    const int font = kit::LoadFontData((dir.path() / "menu.dft").string().c_str(), 2);
    say("font", font >= 0);
    // The text mixes ASCII with two CJK characters, so glyphs beyond the ASCII range are measured
    // too.
    say("text-width", kit::GetStringWidth("Marchers 行進", font));
    say("line-spacing", kit::GetFontLineSpacing(font));
    kit::SetDrawScreen(screen);
    // The image memory before drawing; the difference after DrawString is the glyph page the draw
    // allocates.
    const int64_t imageBytes = kit::GetImageMemory().imageBytes;
    say("text-draw", kit::DrawString(0, 0, "Marchers 行進", 0xffffff, font, 0x000000));
    say("glyph-page-bytes", kit::GetImageMemory().imageBytes - imageBytes);
    kit::ScreenFlip();
    say("text-calls", kit::GetDrawCallCount());
    {
        KitLogCapture log;
        std::vector<uint8_t> pixels;
        // GL ES reads pixels back and gives 0; the null backend has none and must fail with one
        // log line.
        say("read-back", kit::ReadBackRgba(screen, &pixels, &w, &h));
        say("read-back-log-lines", static_cast<long long>(log.lines().size()));
    }
    // Ends the last value's line.
    std::printf("\n");
    kit::End();
}

TEST(NullRenderer, BehavesAsGlEsWithoutAContextOrPixels) {
    int glesStatus = -1, nullStatus = -1;
    // The same child test runs under each backend, and its printed values are compared below.
    const std::string gles = RunNullChild("KIT_RENDERER=gles", "NullRendererChild.*", &glesStatus);
    const std::string null = RunNullChild("KIT_RENDERER=null", "NullRendererChild.*", &nullStatus);
    ASSERT_EQ(glesStatus, 0) << gles;
    ASSERT_EQ(nullStatus, 0) << null;
    EXPECT_EQ(ChildValue(gles, "context"), "1");
    EXPECT_EQ(ChildValue(null, "context"), "0") << "no GL context under null";
    EXPECT_EQ(ChildValue(null, "view-outside"), "-1");
    EXPECT_EQ(ChildValue(null, "view-w"), "4");
    EXPECT_EQ(ChildValue(null, "same-image-calls"), "1");
    EXPECT_EQ(ChildValue(null, "mixed-calls"), "5");
    EXPECT_EQ(ChildValue(null, "dead-draw"), "-1");
    EXPECT_EQ(ChildValue(null, "view-after-parent"), "0");
    EXPECT_EQ(ChildValue(null, "font"), "1");
    // A nonzero width shows the null backend still lays out glyphs even though it draws nothing.
    EXPECT_NE(ChildValue(null, "text-width"), "0");
    EXPECT_EQ(ChildValue(null, "glyph-page-bytes"), "32768") << "one page of 512 x 64 texels, one byte each";
    // "context" is absent because it differs by design, and read-back is absent because only GL ES
    // has pixels.
    for (const char* name : {"view", "view-outside", "view-w", "view-h", "same-image-calls", "mixed-calls",
                             "blend-and-blur-calls", "dead-draw", "dead-draw-log-lines", "view-after-parent",
                             "font", "text-width", "line-spacing", "text-draw", "text-calls",
                             "glyph-page-bytes"}) {
        EXPECT_EQ(ChildValue(null, name), ChildValue(gles, name)) << name;
    }
    // 302 is 3 wide times 100 plus 2 high, read from the header without a decode.
    EXPECT_EQ(ChildValue(null, "png-sound"), "302") << "the size comes from the header";
    EXPECT_EQ(ChildValue(null, "async-png-sound"), "302");
    for (const char* name : kPngKeys)
        EXPECT_EQ(ChildValue(null, name), ChildValue(gles, name)) << name;
    EXPECT_EQ(ChildValue(gles, "read-back"), "0");
    EXPECT_EQ(ChildValue(null, "read-back"), "-1");
    EXPECT_EQ(ChildValue(null, "read-back-log-lines"), "1");
}

TEST(NullRenderer, ScreenshotIsRefusedWithOneLineAndNoFile) {
    // The test plays two roles. As parent it starts itself with a screenshot requested and checks
    // that no file appears; as child it flips once and counts the refusal lines.
    if (std::getenv("CM_NULL_RENDERER_CHILD") == nullptr) {
        TempDir dir;
        int status = -1;
        const std::string shot = (dir.path() / "shot.png").string();
        const std::string out = RunNullChild("KIT_RENDERER=null KIT_SCREENSHOT=1:'" + shot + "'",
                                         "NullRenderer.ScreenshotIsRefusedWithOneLineAndNoFile", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_FALSE(std::filesystem::exists(shot));
        return;
    }
    KitLogCapture log;
    ASSERT_EQ(kit::Init(), 0);
    // The flip itself still succeeds although its screenshot cannot be read back.
    EXPECT_EQ(kit::ScreenFlip(), 0);
    int lines = 0;
    // Counts only lines naming ReadBackRgba, so other log output does not disturb the count of
    // one.
    for (const std::string& line : log.lines())
        lines += line.find("ReadBackRgba") != std::string::npos;
    EXPECT_EQ(lines, 1);
    kit::End();
}

// As parent it runs the child with an unknown renderer name; as child it checks that Init fails,
// leaves the kit uninitialised and logs the rejected value.
TEST(NullRenderer, UnknownRendererStopsInit) {
    if (std::getenv("CM_NULL_RENDERER_CHILD") == nullptr) {
        int status = -1;
        const std::string out =
            RunNullChild("KIT_RENDERER=vulkan", "NullRenderer.UnknownRendererStopsInit", &status);
        EXPECT_EQ(status, 0) << out;
        return;
    }
    KitLogCapture log;
    EXPECT_EQ(kit::Init(), -1);
    EXPECT_FALSE(kit::IsInitialized());
    EXPECT_TRUE(log.Contains("KIT_RENDERER=vulkan")) << "the message names the value";
}

}  // namespace
