#include "tests/support/kit_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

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

namespace {

// Runs `readPicture` on the picture in a child process (see PixelAt) and hands back
// its int; -1 when the picture cannot be read.
template <class Read>
int ReadInChild(const std::filesystem::path& png, Read readPicture) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        test_support::EnsureKitWindow();
        int value = -1;
        const int image = kit::LoadImage(png.c_str());
        if (image != -1) value = readPicture(test_support::ReadBack(image));
        const ssize_t written = write(fds[1], &value, sizeof value);
        _exit(written == sizeof value ? 0 : 1);
    }
    close(fds[1]);
    int value = -1;
    if (read(fds[0], &value, sizeof value) != sizeof value) value = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return value;
}

}  // namespace

int PixelAt(const std::filesystem::path& png, int x, int y) {
    return ReadInChild(png, [x, y](const test_support::Pixels& px) {
        const uint8_t* p = px.at(x, y);
        return p[0] << 16 | p[1] << 8 | p[2];
    });
}

int LitPixelsIn(const std::filesystem::path& png, int x0, int y0, int x1, int y1) {
    return ReadInChild(png, [=](const test_support::Pixels& px) {
        int lit = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const uint8_t* p = px.at(x, y);
                lit += (p[0] | p[1] | p[2]) != 0;
            }
        }
        return lit;
    });
}

}  // namespace test_support
