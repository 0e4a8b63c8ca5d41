#include "tests/support/kit_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/graphics.h"
#include "kit/window.h"

namespace test_support {

void EnsureKitWindow() {
    static bool opened = [] {
        if (kit::Init() != 0) {
            std::fprintf(stderr, "kit::Init failed: no window or no OpenGL ES 3 renderer\n");
            std::abort();
        }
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
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return kit::MakeImageFromRgba(w, h, px.data(), true);
}

void FillScreen(int screen, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    int prevTarget = kit::GetDrawScreen();
    int mode, param, br, bg, bb;
    kit::GetDrawBlendMode(&mode, &param);
    kit::GetDrawBright(&br, &bg, &bb);
    int w = 0, h = 0;
    kit::GetImageSize(screen, &w, &h);
    int img = SolidImage(1, 1, r, g, b, a);
    kit::SetDrawScreen(screen);
    kit::SetDrawBlendMode(14, 255);
    kit::SetDrawBright(255, 255, 255);
    kit::DrawExtendImage(0, 0, w, h, img, true);
    kit::DeleteImage(img);
    kit::SetDrawScreen(prevTarget);
    kit::SetDrawBlendMode(mode, param);
    kit::SetDrawBright(br, bg, bb);
}

}  // namespace test_support
