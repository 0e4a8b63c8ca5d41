/*
 * Opens the kit once per process, and helps tests build, copy, fill and read back kit images and
 * count pixels in PNG screenshots. EnsureKitWindow runs Init through a function-local static
 * initialiser, aborting the process on failure and scheduling End at exit. FillScreen saves the
 * draw target, blend mode and brightness and restores them after its draw. ScreenCopyOf leaves its
 * screen current. The PNG readers share ReadPicture, which gives -1 before any lambda runs when
 * decoding fails.
 */
#include "tests/support/kit_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include "kit/graphics.h"
#include "kit/window.h"

namespace test_support {

void EnsureKitWindow() {
    // The static's initialiser runs on the first call only, so later calls never repeat Init.
    static bool opened = [] {
        if (kit::Init() != 0) {
            std::fprintf(stderr, "kit::Init failed: no window or no OpenGL ES 3 renderer\n");
            std::abort();
        }
        // End is registered only after Init succeeded, and only once.
        std::atexit([] { kit::End(); });
        return true;
    }();
    (void)opened;
}

Pixels ReadBack(int handle) {
    Pixels p;
    kit::ReadBackRgba(handle, &p.rgba, &p.w, &p.h);
    return p;
}

int SolidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // The size is computed in size_t, four bytes per pixel in R, G, B, A order; a 2 x 3 image
    // takes 24 bytes.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return kit::MakeImageFromRgba(w, h, px.data(), true);
}

int ScreenCopyOf(int image) {
    int w = 0, h = 0;
    kit::GetImageSize(image, &w, &h);
    // The screen is sized from the image, so drawing it at (0, 0) covers the screen exactly.
    const int screen = kit::MakeScreen(w, h, true);
    kit::SetDrawScreen(screen);
    kit::SetDrawBlendMode(14, 255);
    kit::DrawImage(0, 0, image, true);
    return screen;
}

void FillScreen(int screen, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // The caller's target, blend mode and brightness are saved here and put back after the fill.
    int prevTarget = kit::GetDrawScreen();
    int mode, param, br, bg, bb;
    kit::GetDrawBlendMode(&mode, &param);
    kit::GetDrawBright(&br, &bg, &bb);
    int w = 0, h = 0;
    kit::GetImageSize(screen, &w, &h);
    // A 1 x 1 image of the colour is stretched over the whole screen, then deleted.
    int img = SolidImage(1, 1, r, g, b, a);
    kit::SetDrawScreen(screen);
    kit::SetDrawBlendMode(14, 255);
    // Blend mode 14 with brightness 255 on each channel is the setting the exact-RGBA fill relies
    // on.
    kit::SetDrawBright(255, 255, 255);
    kit::DrawExtendImage(0, 0, w, h, img, true);
    kit::DeleteImage(img);
    kit::SetDrawScreen(prevTarget);
    kit::SetDrawBlendMode(mode, param);
    kit::SetDrawBright(br, bg, bb);
}

namespace {

// Runs `readPicture` on the decoded picture and hands back its int; -1 when
// the picture cannot be read. The file is decoded without a window, so the
// calling process never holds one while it starts the game.
template <class Read>
int ReadPicture(const std::filesystem::path& png, Read readPicture) {
    test_support::Pixels px;
    if (kit::ReadImageFile(png.c_str(), &px.w, &px.h, &px.rgba) != 0) return -1;
    return readPicture(px);
}

}  // namespace

int PixelAt(const std::filesystem::path& png, int x, int y) {
    return ReadPicture(png, [x, y](const test_support::Pixels& px) {
        // A point outside the picture gives -1, the same as an unreadable file.
        if (x < 0 || y < 0 || x >= px.w || y >= px.h) return -1;
        const uint8_t* p = px.at(x, y);
        // Alpha is dropped; a pixel (255, 128, 0) packs to 0xFF8000.
        return p[0] << 16 | p[1] << 8 | p[2];
    });
}

int LitPixelsIn(const std::filesystem::path& png, int x0, int y0, int x1, int y1) {
    return ReadPicture(png, [=](const test_support::Pixels& px) {
        int lit = 0;
        // The box is clamped to the picture and both ends are inclusive; a box with x1 < x0, or
        // one wholly outside, counts 0.
        for (int y = std::max(y0, 0); y <= std::min(y1, px.h - 1); ++y) {
            for (int x = std::max(x0, 0); x <= std::min(x1, px.w - 1); ++x) {
                const uint8_t* p = px.at(x, y);
                // A pixel counts as lit when any colour channel is non-zero, whatever its alpha.
                lit += (p[0] | p[1] | p[2]) != 0;
            }
        }
        return lit;
    });
}

int PixelsOfColour(const std::filesystem::path& png, int colour, int x0, int y0, int x1, int y1,
                   int tolerance) {
    return ReadPicture(png, [=](const test_support::Pixels& px) {
        // The colour is split into channels; 0x102030 gives 0x10, 0x20, 0x30.
        const int want[3] = {colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF};
        int count = 0;
        for (int y = std::max(y0, 0); y <= std::min(y1, px.h - 1); ++y) {
            for (int x = std::max(x0, 0); x <= std::min(x1, px.w - 1); ++x) {
                const uint8_t* p = px.at(x, y);
                bool near = true;
                for (int c = 0; c < 3; ++c)
                    near = near && std::abs(p[c] - want[c]) <= tolerance;
                count += near;
            }
        }
        return count;
    });
}

}  // namespace test_support
