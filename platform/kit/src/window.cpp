// The window, the GL ES context, the message pump, the flip and the run
// seams (KIT_MAX_FRAMES, KIT_SCREENSHOT).
#include "kit/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "frame_times.h"
#include "input_record.h"
#include "kit/graphics.h"
#include "kit/log.h"
#include "kit/time.h"
#include "pump_hooks.h"
#include "raster_frames.h"
#include "raster_threads.h"
#include "render_core.h"
#include "window_state.h"

namespace kit {
namespace {

struct WindowSettings {
    bool windowed = true;
    int style = 0;
    int width = 640, height = 480, bits = 32, refresh = 60;
    int display = -1;
    std::string title = "Cobalt Marchers";
    int iconId = 0;
    bool alwaysRun = false;
    int bgR = 0, bgG = 0, bgB = 0;
    int posX = 0, posY = 0;
    bool posSet = false;
};

struct Screenshot {
    int64_t flip;
    std::string path;
};

struct WindowState {
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool initialized = false;
    bool closed = false;
    bool active = true;
    bool eventsStarted = false;
    int64_t flips = 0;
    int lastDrawCalls = 0;
    std::deque<int64_t> flipTimes;  // microseconds
    std::string screenshotSpec;
    std::vector<Screenshot> screenshots;
    std::string rendererName;
    std::string videoFailure;  // why SDL video could not start; empty until it failed
} g;

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Drivers that draw nowhere a player can see: taken only when
// SDL_VIDEODRIVER names them.
bool IsHeadlessDriver(const char* name) {
    return SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0 ||
           SDL_strcasecmp(name, "evdev") == 0;
}

// The window systems SDL may try, comma-separated, when SDL_VIDEODRIVER
// chooses none: every driver except the headless ones. Wayland is left out
// where it cannot answer (no XDG_RUNTIME_DIR and no absolute
// WAYLAND_DISPLAY), since its client library then prints to standard error.
std::string WindowSystemDrivers() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool waylandReachable = IsSet("XDG_RUNTIME_DIR") || (wayland != nullptr && wayland[0] == '/');
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name == nullptr || IsHeadlessDriver(name)) continue;
        if (SDL_strcasecmp(name, "wayland") == 0 && !waylandReachable) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

// Starts SDL video once; a failure is kept with its reason, so that later
// calls neither retry nor log it again.
bool EnsureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (!g.videoFailure.empty()) return false;
    if (!IsSet("SDL_VIDEODRIVER")) {
        const std::string drivers = WindowSystemDrivers();
        // An empty hint would let SDL fall back to the headless drivers.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "none" : drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g.videoFailure = SDL_GetError();
        if (!IsSet("SDL_VIDEODRIVER") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
            g.videoFailure += " (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        LogMessage(LogLevel::Error, "kit::Init", "SDL video could not start: %s", g.videoFailure.c_str());
        return false;
    }
    return true;
}

int ChosenDisplay() {
    int n = SDL_GetNumVideoDisplays();
    int d = g.settings.display;
    return (d >= 0 && d < n) ? d : 0;
}

// Re-reads KIT_SCREENSHOT when its text changed.
void LoadScreenshotSpec() {
    const char* env = std::getenv("KIT_SCREENSHOT");
    std::string spec = env ? env : "";
    if (spec == g.screenshotSpec) return;
    g.screenshotSpec = spec;
    g.screenshots.clear();
    size_t start = 0;
    while (start < spec.size()) {
        size_t end = spec.find(',', start);
        if (end == std::string::npos) end = spec.size();
        std::string item = spec.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        size_t colon = item.find(':');
        char* numEnd = nullptr;
        long long frame = colon == std::string::npos ? 0 : std::strtoll(item.c_str(), &numEnd, 10);
        if (colon == std::string::npos || numEnd != item.c_str() + colon || frame < 1 || colon + 1 >= item.size()) {
            LogMessage(LogLevel::Warning, "kit::ScreenFlip", "KIT_SCREENSHOT entry ignored: %s", item.c_str());
            continue;
        }
        g.screenshots.push_back({frame, item.substr(colon + 1)});
    }
}

bool Photographed(int64_t flip) {
    for (const Screenshot& s : g.screenshots) {
        if (s.flip == flip) return true;
    }
    return false;
}

int64_t MaxFrames() {
    const char* env = std::getenv("KIT_MAX_FRAMES");
    if (!env || !*env) return -1;
    char* end = nullptr;
    long long n = std::strtoll(env, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : -1;
}

Uint32 WindowFlags() {
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (detail::Backend().makesContext) flags |= SDL_WINDOW_OPENGL;
    if (!g.settings.windowed) flags |= SDL_WINDOW_FULLSCREEN;
    if (g.settings.style == 2) flags |= SDL_WINDOW_BORDERLESS;
    return flags;
}

// Exclusive full screen takes the display mode closest to the graph mode.
void ApplyFullscreenMode() {
    if (!g.window || g.settings.windowed) return;
    SDL_DisplayMode want{};
    want.w = g.settings.width;
    want.h = g.settings.height;
    want.refresh_rate = g.settings.refresh;
    SDL_DisplayMode got{};
    if (SDL_GetClosestDisplayMode(ChosenDisplay(), &want, &got)) SDL_SetWindowDisplayMode(g.window, &got);
}

void ApplyWindowSettings() {
    if (!g.window) return;
    SDL_SetWindowBordered(g.window, g.settings.style == 2 ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowSize(g.window, g.settings.width, g.settings.height);
    ApplyFullscreenMode();
    SDL_SetWindowFullscreen(g.window, g.settings.windowed ? 0 : SDL_WINDOW_FULLSCREEN);
}

void RecordFlipTime() {
    g.flipTimes.push_back(NowUs());
    // A little over a second of flips at any rate up to 240 per second.
    while (g.flipTimes.size() > 2 && g.flipTimes.back() - g.flipTimes[1] >= 1000000) g.flipTimes.pop_front();
    while (g.flipTimes.size() > 256) g.flipTimes.pop_front();
}

void SetContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// The GL ES 3 context and the renderer on it; false (logged, context gone)
// when either cannot be had.
bool StartGlContext() {
    g.context = SDL_GL_CreateContext(g.window);
    if (!g.context) {
        LogMessage(LogLevel::Error, "kit::Init", "no OpenGL ES 3.0 context: %s", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(g.window, g.context);
    // Pacing belongs to the frame-rate keeper, not to the swap.
    SDL_GL_SetSwapInterval(0);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        LogMessage(LogLevel::Fatal, "kit::Init", "the renderer is not OpenGL ES 3: %s (%s)",
                   version ? version : "(none)", renderer ? renderer : "(none)");
        SDL_GL_DeleteContext(g.context);
        g.context = nullptr;
        return false;
    }
    if (!detail::InitRenderer() || !detail::ResizeBackBuffer(g.settings.width, g.settings.height)) {
        LogMessage(LogLevel::Fatal, "kit::Init", "the renderer could not be built on %s", renderer);
        detail::ShutdownRenderer();
        SDL_GL_DeleteContext(g.context);
        g.context = nullptr;
        return false;
    }
    g.rendererName = std::string(version) + " | " + (renderer ? renderer : "");
    detail::StartLookingForRasterThreads();
    return true;
}

// The null renderer: the window without any GL context.
bool StartWithoutContext() {
    if (!detail::InitRenderer() || !detail::ResizeBackBuffer(g.settings.width, g.settings.height)) {
        LogMessage(LogLevel::Fatal, "kit::Init", "the null renderer could not be built");
        detail::ShutdownRenderer();
        return false;
    }
    g.rendererName = "null (no GL context)";
    return true;
}

// The size of what the window shows, in pixels.
void DrawableSize(int* w, int* h) {
    if (g.context)
        SDL_GL_GetDrawableSize(g.window, w, h);
    else
        SDL_GetWindowSizeInPixels(g.window, w, h);
}

}  // namespace

namespace detail {
bool HasGlContext() { return SDL_GL_GetCurrentContext() != nullptr; }

void BackgroundColour(float* r, float* gr, float* b) {
    *r = g.settings.bgR / 255.0f;
    *gr = g.settings.bgG / 255.0f;
    *b = g.settings.bgB / 255.0f;
}
}  // namespace detail

namespace {

// Pictures live on the heap of the software rasteriser, a few megabytes
// each, and come and go with asset groups and screens. With glibc's sliding
// threshold the first large block freed lifts the threshold to its size, so
// later pictures were carved out of the main heap, where the holes they
// leave are seldom given back; and each thread that decoded or rasterised
// kept an arena of its own. A fixed threshold maps every block of four
// megabytes or more on its own and unmaps it when freed, and two arenas keep
// the threads' small blocks together. Fixing the threshold also fixes the
// trim threshold, which would otherwise be left at 128 KiB: the heap's top
// would then be given back and faulted in again every frame. A lower
// threshold saves a little more but maps and faults in the blocks of a
// megabyte or two that frames make and free (measured in bench/README.md,
// "Memory, fifth round").
void TuneAllocator() {
    static bool tuned = false;
    if (tuned) return;
    tuned = true;
    constexpr int kLargeBlockBytes = 4 * 1024 * 1024;
    constexpr int kKeptTopBytes = 8 * 1024 * 1024;
    constexpr int kArenas = 2;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
    mallopt(M_ARENA_MAX, kArenas);
}

}  // namespace

int Init() {
    if (g.initialized) return 0;
    TuneAllocator();
    if (!detail::ChooseBackend() || !detail::ChooseRasterMode()) return -1;
    if (!EnsureVideo()) {
        // Said where a player starting the game from a terminal sees it, with
        // or without logs.
        std::fprintf(stderr, "no display found: %s\n", g.videoFailure.c_str());
        return -1;
    }
    g.eventsStarted = true;
    // The decoders start here, on the main thread, before the loader thread
    // may use them.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (detail::Backend().makesContext) SetContextAttributes();
    int d = ChosenDisplay();
    int x = g.settings.posSet ? g.settings.posX : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(d));
    int y = g.settings.posSet ? g.settings.posY : static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(d));
    g.window = SDL_CreateWindow(g.settings.title.c_str(), x, y, g.settings.width, g.settings.height, WindowFlags());
    if (!g.window) {
        LogMessage(LogLevel::Error, "kit::Init", "the window could not be created: %s", SDL_GetError());
        return -1;
    }
    ApplyFullscreenMode();
    bool started = detail::Backend().makesContext ? StartGlContext() : StartWithoutContext();
    if (!started) {
        SDL_DestroyWindow(g.window);
        g.window = nullptr;
        return -1;
    }
    LogMessage(LogLevel::Info, "kit::Init", "renderer: %s", g.rendererName.c_str());
    detail::State().target = kBackBuffer;
    LoadScreenshotSpec();
    detail::BeginRasterFrame(Photographed(1));
    ClearDrawScreen();
    detail::StartFrameTimes();
    g.initialized = true;
    g.closed = false;
    g.active = true;
    return 0;
}

int End() {
    detail::WriteInputRecord();
    detail::WriteFrameTimes();
    if (!g.initialized) return 0;
    detail::ShutdownRenderer();
    if (g.context) SDL_GL_DeleteContext(g.context);
    SDL_DestroyWindow(g.window);
    g.context = nullptr;
    g.window = nullptr;
    g.initialized = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}

bool IsInitialized() { return g.initialized; }

const char* GetRendererName() { return g.initialized ? g.rendererName.c_str() : ""; }

int ProcessMessage() {
    detail::DispatchFrame(GetMessageFrame());
    if (!g.eventsStarted) {
        if (!SDL_WasInit(SDL_INIT_EVENTS) && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return -1;
        g.eventsStarted = true;
    }
    const bool overLimit = FrameLimitReached();
    for (;;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            detail::DispatchEvent(&e);
            if (e.type == SDL_QUIT) g.closed = true;
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) g.closed = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) g.active = false;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) g.active = true;
            }
        }
        if (g.closed || overLimit || g.active || g.settings.alwaysRun || !g.window) break;
        SDL_WaitEventTimeout(nullptr, 50);
    }
    return (g.closed || overLimit) ? -1 : 0;
}

bool FrameLimitReached() {
    const int64_t limit = MaxFrames();
    return limit > 0 && g.flips >= limit;
}

int64_t GetMessageFrame() { return g.flips + 1; }

int ScreenFlip() {
    if (!g.initialized) return -1;
    int dw = 0, dh = 0;
    DrawableSize(&dw, &dh);
    detail::PresentBackBuffer(dw, dh);
    if (g.context) {
        SDL_GL_SwapWindow(g.window);
        detail::LookForRasterThreads();
    }
    ++g.flips;
    detail::NoteFrameTimes();
    g.lastDrawCalls = detail::TakeDrawCalls();
    RecordFlipTime();
    LoadScreenshotSpec();
    for (const Screenshot& s : g.screenshots) {
        if (s.flip != g.flips) continue;
        if (SaveImagePng(kBackBuffer, s.path.c_str()) == 0)
            LogMessage(LogLevel::Info, "kit::ScreenFlip", "screenshot of flip %lld written to %s",
                       static_cast<long long>(s.flip), s.path.c_str());
    }
    detail::BeginRasterFrame(Photographed(g.flips + 1));
    return 0;
}

int ReadBackWindow(std::vector<uint8_t>* rgba, int* width, int* height) {
    if (!g.initialized || !rgba) return -1;
    int dw = 0, dh = 0;
    DrawableSize(&dw, &dh);
    rgba->assign(static_cast<size_t>(dw) * dh * 4, 0);
    if (dw < 1 || dh < 1 || !detail::ReadWindowPixels(dw, dh, rgba->data())) {
        rgba->clear();
        return -1;
    }
    if (width) *width = dw;
    if (height) *height = dh;
    return 0;
}

int64_t GetFlipCount() { return g.flips; }

int GetDrawCallCount() { return g.lastDrawCalls; }

double GetFps() {
    if (g.flipTimes.size() < 2) return 0.0;
    int64_t span = g.flipTimes.back() - g.flipTimes.front();
    if (span <= 0) return 0.0;
    return (g.flipTimes.size() - 1) * 1e6 / static_cast<double>(span);
}

int SetWindowMode(bool windowed) {
    g.settings.windowed = windowed;
    ApplyWindowSettings();
    return 0;
}

int SetWindowStyle(int style) {
    g.settings.style = style == 2 ? 2 : 0;
    if (g.window) SDL_SetWindowBordered(g.window, g.settings.style == 2 ? SDL_FALSE : SDL_TRUE);
    return 0;
}

int SetGraphMode(int width, int height, int colorBits, int refreshRate) {
    if (width < 1 || height < 1) return -1;
    g.settings.width = width;
    g.settings.height = height;
    g.settings.bits = colorBits;
    g.settings.refresh = refreshRate;
    if (g.initialized) {
        ApplyWindowSettings();
        if (!detail::ResizeBackBuffer(width, height)) return -1;
    }
    return 0;
}

int GetGraphMode(int* width, int* height, int* colorBits, int* refreshRate) {
    if (width) *width = g.settings.width;
    if (height) *height = g.settings.height;
    if (colorBits) *colorBits = g.settings.bits;
    if (refreshRate) *refreshRate = g.settings.refresh;
    return 0;
}

int SetDisplayIndex(int display) {
    g.settings.display = display;
    if (g.window && EnsureVideo()) {
        int d = ChosenDisplay();
        SDL_SetWindowPosition(g.window, SDL_WINDOWPOS_CENTERED_DISPLAY(d), SDL_WINDOWPOS_CENTERED_DISPLAY(d));
    }
    return 0;
}

int GetDisplayIndex() { return g.settings.display; }

int GetWindowSize(int* width, int* height) {
    int w = g.settings.width, h = g.settings.height;
    if (g.window) SDL_GetWindowSize(g.window, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    return 0;
}

int SetWindowPosition(int x, int y) {
    g.settings.posX = x;
    g.settings.posY = y;
    g.settings.posSet = true;
    if (g.window) SDL_SetWindowPosition(g.window, x, y);
    return 0;
}

int GetWindowPosition(int* x, int* y) {
    int px = g.settings.posX, py = g.settings.posY;
    if (g.window) SDL_GetWindowPosition(g.window, &px, &py);
    if (x) *x = px;
    if (y) *y = py;
    return 0;
}

int SetWindowText(const char* utf8Title) {
    g.settings.title = utf8Title ? utf8Title : "";
    if (g.window) SDL_SetWindowTitle(g.window, g.settings.title.c_str());
    return 0;
}

int SetWindowIconId(int id) {
    g.settings.iconId = id;
    return 0;
}

int GetWindowIconId() { return g.settings.iconId; }

int SetAlwaysRun(bool on) {
    g.settings.alwaysRun = on;
    return 0;
}

bool GetAlwaysRun() { return g.settings.alwaysRun; }

int SetBackgroundColor(int red, int green, int blue) {
    g.settings.bgR = std::clamp(red, 0, 255);
    g.settings.bgG = std::clamp(green, 0, 255);
    g.settings.bgB = std::clamp(blue, 0, 255);
    return 0;
}

double GetWindowExtendRate() {
    if (!g.window) return 1.0;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(g.window, &w, &h);
    DrawableSize(&dw, &dh);
    if (w <= 0 || dw <= 0) return 1.0;
    return static_cast<double>(dw) / w;
}

int GetDisplayCount() {
    if (!EnsureVideo()) return 0;
    return std::max(0, SDL_GetNumVideoDisplays());
}

int GetDisplayInfo(int display, DisplayInfo* out) {
    if (!out || display < 0 || display >= GetDisplayCount()) return -1;
    SDL_Rect r{};
    if (SDL_GetDisplayBounds(display, &r) != 0) return -1;
    *out = DisplayInfo{r.x, r.y, r.w, r.h, display == 0};
    return 0;
}

namespace {
// Real modes of a display; drivers without mode lists report one empty mode.
std::vector<DisplayMode> ModesOf(int display) {
    std::vector<DisplayMode> modes;
    if (display < 0 || display >= GetDisplayCount()) return modes;
    int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(display, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        int bits = static_cast<int>(SDL_BITSPERPIXEL(m.format));
        modes.push_back({m.w, m.h, bits == 24 ? 32 : bits, m.refresh_rate});
    }
    return modes;
}
}  // namespace

int GetDisplayModeCount(int display) { return static_cast<int>(ModesOf(display).size()); }

int GetDisplayMode(int display, int index, DisplayMode* out) {
    std::vector<DisplayMode> modes = ModesOf(display);
    if (!out || index < 0 || index >= static_cast<int>(modes.size())) return -1;
    *out = modes[index];
    return 0;
}

int GetDisplayMaxMode(int display, DisplayMode* out) {
    std::vector<DisplayMode> modes = ModesOf(display);
    if (!out || modes.empty()) return -1;
    const DisplayMode* best = &modes[0];
    for (const DisplayMode& m : modes) {
        if (static_cast<long long>(m.width) * m.height > static_cast<long long>(best->width) * best->height) best = &m;
    }
    *out = *best;
    return 0;
}

}  // namespace kit
