/*
 * Answers display queries through SDL's video subsystem, starting it on first need, and reads a
 * window scale factor from the GDK_SCALE environment variable. Every display query checks its
 * index against GetDisplayNum, so when video cannot start, no index is valid.
 */
#include "kit/display.h"

#include <SDL.h>

#include <cstdlib>

#include "kit/log.h"

namespace kit {

namespace {

// True when video is already up or starts now; a failed start is logged and tried again on the
// next call.
bool VideoReady() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    LogMessage(LogLevel::Error, "kit::display", "video system unavailable: %s", SDL_GetError());
    return false;
}

}  // namespace

int GetDisplayNum() {
    if (!VideoReady()) return 0;
    const int n = SDL_GetNumVideoDisplays();
    return n > 0 ? n : 0;
}

bool GetDisplayInfo(int index, DisplayInfo* out) {
    if (index < 0 || index >= GetDisplayNum()) return false;
    SDL_Rect r;
    if (SDL_GetDisplayBounds(index, &r) != 0) return false;
    if (out) {
        out->x = r.x;
        out->y = r.y;
        out->width = r.w;
        out->height = r.h;
        // The display whose bounds begin at the desktop origin counts as primary.
        out->primary = r.x == 0 && r.y == 0;
    }
    return true;
}

std::vector<DisplayModeData> GetDisplayModes(int index) {
    std::vector<DisplayModeData> modes;
    if (index < 0 || index >= GetDisplayNum()) return modes;
    const int n = SDL_GetNumDisplayModes(index);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(index, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        // Colour bits as storage per pixel: a 24-bit colour mode stored in 32 bits
        // counts as 32, as full-screen modes are usually named.
        modes.push_back({m.w, m.h, static_cast<int>(SDL_BYTESPERPIXEL(m.format)) * 8, m.refresh_rate});
    }
    return modes;
}

double GetWindowExtendRate() {
    const char* scale = std::getenv("GDK_SCALE");
    if (scale == nullptr) return 1.0;
    const double v = std::atof(scale);
    // An unparsable or non-positive value gives 1.0: "abc" makes atof return 0, so 1.0; "2" gives
    // 2.0.
    return v > 0.0 ? v : 1.0;
}

}  // namespace kit
