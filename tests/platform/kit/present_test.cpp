// The flip shows the back buffer in the window. Screens composed whole over
// a freshly cleared back buffer are held back and composed in the window in
// one pass; whatever touches the back buffer or one of those screens before
// the flip (or a read-back after it) must see the picture the plain draws
// would have made. Each case checks the window and the back buffer against
// the colours the draws ask for.
#include <gtest/gtest.h>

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

constexpr int kPremultipliedOver = 17;
constexpr int kCopy = 14;

struct Rgba {
    int r, g, b, a;
};

// Premultiplied over, rounded as an 8-bit target keeps it.
Rgba Over(Rgba s, Rgba d) {
    auto ch = [&](int sc, int dc) { return sc + (dc * (255 - s.a) + 127) / 255; };
    return {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), ch(s.a, d.a)};
}

class Present : public ::testing::Test {
public:
    void SetUp() override {
        EnsureKitWindow();
        kit::GetImageSize(kit::kBackBuffer, &w, &h);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
        kit::SetDrawBright(255, 255, 255);
        kit::SetDrawMode(kit::kDrawModeNearest);
    }
    void TearDown() override {
        for (int screen : screens) kit::DeleteImage(screen);
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(0, 255);
        kit::SetBackgroundColor(0, 0, 0);
    }

    // A transparent screen of the back buffer's size with one premultiplied
    // box in the quadrant given (0 top left, 1 top right, 2 bottom left,
    // 3 bottom right).
    int Layer(int quadrant, Rgba c) {
        const int screen = kit::MakeScreen(w, h, true);
        screens.push_back(screen);
        Box(screen, quadrant, c);
        return screen;
    }
    void Box(int screen, int quadrant, Rgba c) {
        const int x = quadrant % 2 * w / 2, y = quadrant / 2 * h / 2;
        const int texel = test_support::SolidImage(1, 1, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                                   static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.a));
        const int target = kit::GetDrawScreen();
        kit::SetDrawScreen(screen);
        kit::SetDrawBlendMode(kCopy, 255);
        kit::DrawExtendImage(x, y, x + w / 2, y + h / 2, texel, true);
        kit::DeleteImage(texel);
        kit::SetDrawScreen(target);
    }
    // Composes a screen over the back buffer as the game's present step does.
    void Compose(int screen) {
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::SetDrawBlendMode(kPremultipliedOver, 255);
        kit::DrawRotaImage(w / 2, h / 2, 1.0, 0.0, screen, true);
    }
    Pixels Window() {
        Pixels p;
        kit::ReadBackWindow(&p.rgba, &p.w, &p.h);
        return p;
    }
    // The colour in the middle of each quadrant.
    static void ExpectQuadrants(const Pixels& px, const Rgba (&want)[4], const std::string& what) {
        ASSERT_GT(px.w, 0) << what;
        for (int q = 0; q < 4; ++q) {
            const uint8_t* p = px.at(q % 2 * px.w / 2 + px.w / 4, q / 2 * px.h / 2 + px.h / 4);
            const int got[4] = {p[0], p[1], p[2], p[3]};
            const int expected[4] = {want[q].r, want[q].g, want[q].b, want[q].a};
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(got[c], expected[c]) << what << ", quadrant " << q << ", channel " << c;
        }
    }

    int w = 0, h = 0;
    std::vector<int> screens;
};

const Rgba kBlack = {0, 0, 0, 255};

TEST_F(Present, WindowAndBackBufferShowTheComposedPicture) {
    const Rgba red = {128, 0, 0, 128}, green = {0, 200, 0, 200}, blue = {0, 0, 255, 255}, grey = {40, 40, 40, 64};
    struct Case {
        const char* what;
        std::function<void(Present&)> frame;  // after the back buffer's clear to black
        Rgba want[4];
    };
    const Case cases[] = {
        {"one screen",
         [&](Present& t) { t.Compose(t.Layer(0, red)); },
         {Over(red, kBlack), kBlack, kBlack, kBlack}},
        {"three screens",
         [&](Present& t) {
             t.Compose(t.Layer(0, red));
             t.Compose(t.Layer(1, green));
             const int third = t.Layer(2, blue);
             t.Box(third, 0, grey);
             t.Compose(third);
         },
         {Over(grey, Over(red, kBlack)), Over(green, kBlack), blue, kBlack}},
        {"four screens",
         [&](Present& t) {
             for (int q = 0; q < 4; ++q)
                 t.Compose(t.Layer(q, green));
         },
         {Over(green, kBlack), Over(green, kBlack), Over(green, kBlack), Over(green, kBlack)}},
        {"a screen drawn into after it was composed",
         [&](Present& t) {
             const int screen = t.Layer(0, red);
             t.Compose(screen);
             t.Box(screen, 3, blue);
         },
         {Over(red, kBlack), kBlack, kBlack, kBlack}},
        {"a screen cleared after it was composed",
         [&](Present& t) {
             const int screen = t.Layer(1, green);
             t.Compose(screen);
             kit::SetDrawScreen(screen);
             kit::ClearDrawScreen();
         },
         {kBlack, Over(green, kBlack), kBlack, kBlack}},
        {"a screen deleted after it was composed",
         [&](Present& t) {
             const int screen = t.Layer(2, red);
             t.Compose(screen);
             kit::DeleteImage(screen);
             t.screens.pop_back();
         },
         {kBlack, kBlack, Over(red, kBlack), kBlack}},
        {"a box drawn over the composed screen",
         [&](Present& t) {
             t.Compose(t.Layer(0, red));
             kit::SetDrawBlendMode(0, 255);
             kit::DrawBox(t.w / 2, t.h / 2, t.w, t.h, 0x00FF00, true);
         },
         {Over(red, kBlack), kBlack, kBlack, {0, 255, 0, 255}}},
        {"a screen composed at twice its size",
         [&](Present& t) {
             const int screen = t.Layer(0, green);
             kit::SetDrawBlendMode(kPremultipliedOver, 255);
             kit::DrawRotaImage(t.w, t.h, 2.0, 0.0, screen, true);
         },
         {Over(green, kBlack), Over(green, kBlack), Over(green, kBlack), Over(green, kBlack)}},
        {"a screen composed with another blend",
         [&](Present& t) {
             const int screen = t.Layer(3, blue);
             kit::SetDrawBlendMode(2, 255);
             kit::DrawImage(0, 0, screen, true);
         },
         {kBlack, kBlack, kBlack, blue}},
        {"a graph blend of the back buffer onto itself after the compose",
         [&](Present& t) {
             t.Compose(t.Layer(0, {100, 50, 0, 255}));
             kit::GraphBlendBlt(kit::kBackBuffer, kit::kBackBuffer, kit::kBackBuffer, 255, 0);
         },
         {{100, 50, 0, 255}, kBlack, kBlack, kBlack}},
        {"nothing but the clear", [](Present&) {}, {kBlack, kBlack, kBlack, kBlack}},
    };
    for (const Case& c : cases) {
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::ClearDrawScreen();
        c.frame(*this);
        ASSERT_EQ(kit::ScreenFlip(), 0);
        ExpectQuadrants(Window(), c.want, std::string(c.what) + ", window");
        ExpectQuadrants(ReadBack(kit::kBackBuffer), c.want, std::string(c.what) + ", back buffer");
        // The read-back drew the held-back screens; the window still agrees.
        ExpectQuadrants(Window(), c.want, std::string(c.what) + ", window after the read");
        for (int screen : screens) kit::DeleteImage(screen);
        screens.clear();
    }
}

// Screens that hold a few turned sprites and boxes on transparent ground:
// the window shows every pixel of each, across the edges of whatever parts
// the flip draws apart, the clear colour wherever they hold nothing, and
// what lies under a box only where it is not opaque.
TEST_F(Present, EveryPixelOfSparseScreensReachesTheWindow) {
    kit::SetBackgroundColor(10, 20, 30);
    kit::ClearDrawScreen();
    const int sprite = test_support::SolidImage(9, 7, 150, 40, 90, 200);
    const int lower = kit::MakeScreen(w, h, true), upper = kit::MakeScreen(w, h, true);
    screens = {lower, upper};
    struct Placed {
        int screen, x, y;
        double scale, angle;
    };
    const Placed sprites[] = {{lower, 17, 15, 1.0, 0.6},  {lower, 100, 60, 6.0, 2.2},  {upper, 117, 63, 3.0, 0.3},
                              {upper, w - 3, h / 2, 4.0, 1.0}, {lower, w / 2, h - 1, 2.5, 0.8}};
    kit::SetDrawBlendMode(kPremultipliedOver, 255);
    for (const Placed& p : sprites) {
        kit::SetDrawScreen(p.screen);
        kit::DrawRotaImage(p.x, p.y, p.scale, p.angle, sprite, true);
    }
    // An opaque box over the lower screen's sprites hides them; part of it
    // copied over at half alpha shows them again.
    kit::SetDrawScreen(upper);
    kit::DrawBox(30, 20, 110, 75, 0x3366CC, true);
    kit::SetDrawBlendMode(kCopy, 128);
    kit::DrawBox(50, 35, 71, 58, 0xCC6633, true);
    kit::DeleteImage(sprite);
    Compose(lower);
    Compose(upper);
    ASSERT_EQ(kit::ScreenFlip(), 0);
    const Pixels window = Window();
    const Pixels a = ReadBack(lower), b = ReadBack(upper);
    ASSERT_EQ(window.w, w);
    const Rgba base = {10, 20, 30, 255};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto rgba = [](const Pixels& p, int px, int py) {
                const uint8_t* q = p.at(px, py);
                return Rgba{q[0], q[1], q[2], q[3]};
            };
            const Rgba want = Over(rgba(b, x, y), Over(rgba(a, x, y), base));
            const Rgba got = rgba(window, x, y);
            const int diff[4] = {got.r - want.r, got.g - want.g, got.b - want.b, got.a - want.a};
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(diff[c], 0) << x << "," << y << " channel " << c;
        }
    }
}

// The clear colour is the window's base; a screen over it keeps its own
// colour where it is opaque.
TEST_F(Present, AClearToABackgroundColourIsShownUnderTheScreens) {
    kit::SetBackgroundColor(10, 20, 30);
    kit::ClearDrawScreen();
    Compose(Layer(3, {0, 0, 255, 255}));
    ASSERT_EQ(kit::ScreenFlip(), 0);
    const Rgba base = {10, 20, 30, 255};
    const Rgba want[4] = {base, base, base, {0, 0, 255, 255}};
    ExpectQuadrants(Window(), want, "window");
    ExpectQuadrants(ReadBack(kit::kBackBuffer), want, "back buffer");
}

// A compose that waits for the flip is still a draw call of its frame.
TEST_F(Present, AHeldBackComposeCountsAsADrawCall) {
    const int screen = Layer(0, {9, 9, 9, 9});
    ASSERT_EQ(kit::ScreenFlip(), 0);
    kit::ClearDrawScreen();
    Compose(screen);
    ASSERT_EQ(kit::ScreenFlip(), 0);
    EXPECT_EQ(kit::GetDrawCallCount(), 1);
}

}  // namespace
