// Screens drawn again frame after frame: a screen cleared and drawn with the
// batches of its last drawing keeps its pixels instead of drawing them, and
// whatever reads it, however far the drawing got, sees what plain drawing
// would have left. Each case draws a "last frame" and then a "this frame"
// into one screen, reads it, and compares it byte for byte with this
// frame's drawing done into a fresh screen, which draws everything.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "kit/graphics.h"
#include "kit/shapes.h"
#include "kit/window.h"
#include "tests/support/kit_window.h"

namespace {

using test_support::EnsureKitWindow;
using test_support::Pixels;
using test_support::ReadBack;

constexpr int kW = 96, kH = 64;
constexpr int kAlpha = 1;
constexpr int kPremultipliedOver = 17;

// The screens and images a case draws with, made fresh for each case.
struct Scene {
    int source = -1;  // a small screen some batches sample
    int sprite = -1;  // an image with a transparent gutter
    int other = -1;   // a second screen a case may draw into
    int wash = -1;    // one translucent premultiplied texel
};

using Steps = std::function<void(Scene&, int screen)>;

void Box(int x, int y, unsigned colour) {
    kit::DrawFillBox(x, y, x + 20, y + 16, colour);
}

void DrawSource(int screen, unsigned colour) {
    const int previous = kit::GetDrawScreen();
    kit::SetDrawScreen(screen);
    kit::ClearDrawScreen();
    kit::SetDrawBlendMode(kAlpha, 255);
    kit::DrawFillBox(2, 2, 14, 14, colour);
    kit::SetDrawScreen(previous);
}

// What both frames start with: three batches of different textures and
// modes, so each is a batch of its own.
void Common(Scene& s, int screen) {
    kit::SetDrawScreen(screen);
    kit::SetDrawBlendMode(kAlpha, 200);
    Box(4, 4, 0x3080f0);
    kit::SetDrawBlendMode(kPremultipliedOver, 255);
    kit::DrawImage(30, 8, s.sprite, true);
    kit::SetDrawBlendMode(kAlpha, 255);
    kit::DrawImage(60, 30, s.source, true);
}

struct Case {
    const char* name;
    Steps last;  // drawn in the frame before, after a clear
    Steps now;   // drawn after this frame's clear; the screen is read after it
};

const Case kCases[] = {
    {"the same batches again", Common, Common},
    {"fewer batches, read before the rest", Common,
     [](Scene& s, int screen) {
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kAlpha, 200);
         Box(4, 4, 0x3080f0);
         (void)s;
     }},
    {"nothing drawn after the clear", Common, [](Scene&, int) {}},
    {"a batch that moved", Common,
     [](Scene& s, int screen) {
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kAlpha, 200);
         Box(4, 4, 0x3080f0);
         kit::SetDrawBlendMode(kPremultipliedOver, 255);
         kit::DrawImage(31, 8, s.sprite, true);
         kit::SetDrawBlendMode(kAlpha, 255);
         kit::DrawImage(60, 30, s.source, true);
     }},
    {"one batch more", Common,
     [](Scene& s, int screen) {
         Common(s, screen);
         kit::SetDrawBlendMode(kAlpha, 128);
         Box(50, 40, 0xf04010);
     }},
    {"the sampled screen drawn anew in between", Common,
     [](Scene& s, int screen) {
         DrawSource(s.source, 0x20ff20);
         Common(s, screen);
     }},
    {"the sampled screen drawn again alike", Common,
     [](Scene& s, int screen) {
         DrawSource(s.source, 0xff2020);
         Common(s, screen);
     }},
    // The batch that sampled the small screen was matched while that
    // screen still held red; it is drawn only once a later batch differs,
    // by when the small screen holds green: it must still show red.
    {"the sampled screen changes after a matched batch read it",
     [](Scene& s, int screen) {
         Common(s, screen);
         Box(70, 4, 0x808080);
     },
     [](Scene& s, int screen) {
         Common(s, screen);
         DrawSource(s.source, 0x20ff20);
         kit::SetDrawScreen(screen);
         Box(72, 6, 0x808080);
     }},
    {"cleared twice before it is read", Common,
     [](Scene& s, int screen) {
         Common(s, screen);
         kit::SetDrawScreen(screen);
         kit::ClearDrawScreen();
         kit::SetDrawBlendMode(kAlpha, 200);
         Box(4, 4, 0x3080f0);
     }},
    {"a graph blend into it midway", Common,
     [](Scene& s, int screen) {
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kAlpha, 200);
         Box(4, 4, 0x3080f0);
         kit::GraphBlend(screen, s.other, 255, 1);
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kPremultipliedOver, 255);
         kit::DrawImage(30, 8, s.sprite, true);
     }},
    // A pass that writes all of the screen from other screens leaves its
    // clear out; one that writes part of it must find it cleared.
    {"a graph blend over all of it after the clear", Common,
     [](Scene& s, int screen) {
         kit::GraphBlendBlt(s.other, s.other, screen, 200, 1);
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kAlpha, 200);
         Box(4, 4, 0x3080f0);
     }},
    {"a graph blend over part of it after the clear", Common,
     [](Scene& s, int screen) {
         const int part = kit::DeriveImage(0, 0, kW / 2, kH, screen);
         const int from = kit::DeriveImage(0, 0, kW / 2, kH, s.other);
         kit::GraphBlendBlt(from, from, part, 200, 1);
         kit::DeleteImage(part);
         kit::DeleteImage(from);
     }},
    // A first batch that paints the whole screen one colour leaves out the
    // clear under it; a translucent one must find the clear.
    {"an opaque fill of all of it first, then a box that moved",
     [](Scene& s, int screen) {
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kAlpha, 255);
         kit::DrawFillBox(0, 0, kW, kH, 0xffff00);
         Common(s, screen);
     },
     [](Scene& s, int screen) {
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kAlpha, 255);
         kit::DrawFillBox(0, 0, kW, kH, 0xffff00);
         Common(s, screen);
         Box(40, 40, 0x101010);
     }},
    {"a translucent fill of all of it first, then a box that moved",
     [](Scene& s, int screen) {
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kPremultipliedOver, 255);
         kit::DrawExtendImage(0, 0, kW, kH, s.wash, true);
         Common(s, screen);
     },
     [](Scene& s, int screen) {
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kPremultipliedOver, 255);
         kit::DrawExtendImage(0, 0, kW, kH, s.wash, true);
         Common(s, screen);
         Box(40, 40, 0x101010);
     }},
    {"drawn into another screen in between", Common,
     [](Scene& s, int screen) {
         kit::SetDrawScreen(screen);
         kit::SetDrawBlendMode(kAlpha, 200);
         Box(4, 4, 0x3080f0);
         kit::SetDrawScreen(s.other);
         kit::DrawImage(0, 0, screen, true);
         Common(s, screen);
     }},
};

class RepeatedScreens : public ::testing::TestWithParam<Case> {
public:
    void SetUp() override {
        EnsureKitWindow();
        kit::SetDrawMode(kit::kDrawModeNearest);
        kit::SetDrawBright(255, 255, 255);
    }
    void TearDown() override {
        for (int handle : made)
            kit::DeleteImage(handle);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
    }
    int Made(int handle) {
        made.push_back(handle);
        return handle;
    }
    Scene MakeScene() {
        Scene s;
        s.source = Made(kit::MakeScreen(16, 16, true));
        DrawSource(s.source, 0xff2020);
        // A 12 x 10 sprite of two colours in a transparent gutter.
        std::vector<uint8_t> px(12 * 10 * 4, 0);
        for (int y = 1; y < 9; ++y) {
            for (int x = 1; x < 11; ++x) {
                uint8_t* p = &px[(y * 12 + x) * 4];
                p[0] = x < 6 ? 200 : 40;
                p[1] = 90;
                p[2] = y < 5 ? 30 : 160;
                p[3] = 255;
            }
        }
        s.sprite = Made(kit::MakeImageFromRgba(12, 10, px.data(), true));
        s.wash = Made(test_support::SolidImage(1, 1, 60, 30, 90, 128));
        s.other = Made(kit::MakeScreen(kW, kH, true));
        kit::SetDrawScreen(s.other);
        kit::SetDrawBlendMode(kAlpha, 255);
        kit::DrawFillBox(0, 0, kW, kH / 2, 0x405060);
        return s;
    }
    std::vector<int> made;
};

void Frame(Scene& s, int screen, const Steps& steps) {
    kit::SetDrawScreen(screen);
    kit::ClearDrawScreen();
    steps(s, screen);
}

TEST_P(RepeatedScreens, ReadsAsPlainDrawing) {
    const Case& c = GetParam();
    Scene kept = MakeScene();
    const int screen = Made(kit::MakeScreen(kW, kH, true));
    Frame(kept, screen, c.last);
    ReadBack(screen);  // the last frame's picture is read, as a flip reads it
    Frame(kept, screen, c.last);
    ReadBack(screen);
    Frame(kept, screen, c.now);
    const Pixels got = ReadBack(screen);

    Scene plain = MakeScene();
    const int fresh = Made(kit::MakeScreen(kW, kH, true));
    Frame(plain, fresh, c.now);
    const Pixels want = ReadBack(fresh);
    ASSERT_EQ(got.rgba.size(), want.rgba.size());
    EXPECT_TRUE(got.rgba == want.rgba) << c.name;
    // And the screens it read or wrote on the way agree too.
    EXPECT_TRUE(ReadBack(kept.other).rgba == ReadBack(plain.other).rgba) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedScreens, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
