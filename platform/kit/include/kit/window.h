#pragma once
// The kit's window: start-up and shutdown, the message pump, the flip, screen
// modes and displays.
//
// Window settings (mode, style, graph mode, display, title, icon, always-run,
// background colour) may be given before `Init`; they take effect when the
// window opens. Given afterwards they change the open window at once.
//
// Every run seam counts drawn frames: frame F is the frame that the F-th
// `ScreenFlip` closes (frame 1 runs until the first flip), however often the
// pump is called within it (loading screens pump many times a frame).
//
// Run seams read from the environment:
// - KIT_MAX_FRAMES=N: once N frames have been drawn, the next `ProcessMessage`
//   call returns -1 as if the window had been closed. N is read on every
//   call; unset or not a positive number means no limit.
// - KIT_INPUT_SCRIPT=FILE: lines "FRAME KEY down|up"; the lines of frame F
//   apply at that frame's first `ProcessMessage` call.
// - KIT_SCREENSHOT=FRAME:PATH[,FRAME:PATH...]: right after the FRAME-th
//   `ScreenFlip` (flips counted from 1 since the process started) the back
//   buffer is written to PATH as a PNG (RGB, no alpha). Read again whenever
//   the variable's text changes; entries that do not parse are logged and
//   skipped.
// - KIT_RENDERER=gles|null (read by `Init`; default gles): null opens the
//   window without any GL context and draws nothing, while images, screens,
//   fonts, draw checks and draw-call counts behave as under gles; read-back
//   and screenshots fail (-1, logged). Any other value fails `Init`.
// - KIT_RASTER=all|screenshots (read by `Init`; default all): under
//   screenshots only the frames KIT_SCREENSHOT photographs are rasterised;
//   elsewhere, drawing into a surface written whole in that frame and the
//   one before is checked and counted but only written down, and drawn
//   when something reads it after all. Reading back a picture that could
//   not be drawn so is logged once a surface. Any other value fails `Init`.
// - KIT_RECORD_INPUT=FILE: the keys the pump received, with their frames,
//   are written to FILE as an input script when the kit ends.
// - SDL_VIDEODRIVER=offscreen: no window system needed; the gles renderer is
//   still the GL ES one (`Init` fails loudly otherwise). Without
//   SDL_VIDEODRIVER the kit only tries window systems a player can see (X11,
//   Wayland, KMS/DRM), never the offscreen or dummy drivers.
#include <cstdint>
#include <vector>

namespace kit {

// Opens SDL video, the window and (under gles) an OpenGL ES 3.0 context, and
// builds the renderer. 0, or -1 (logged) when anything fails; then nothing
// stays open. When no window system answers, one line "no display found:
// REASON" also goes to standard error.
int Init();
// Releases every image and screen, the context and the window. 0.
int End();
bool IsInitialized();
// "GL_VERSION | GL_RENDERER" of the open context ("OpenGL ES 3.2 Mesa ... |
// llvmpipe ..." headless), "null (no GL context)" under the null renderer;
// empty before `Init`.
const char* GetRendererName();

// Pumps window-system events. 0, or -1 once the window is closed or the
// KIT_MAX_FRAMES limit has passed. Works before `Init` too (events only).
// While the window is inactive and always-run is off it waits (pumping) until
// the window is active again or closed.
int ProcessMessage();
// True once the KIT_MAX_FRAMES limit has passed: a -1 from the pump is then
// the seam ending the run, an ordinary close rather than a failure.
bool FrameLimitReached();
// The drawn frame the pump is in: flips so far plus one.
int64_t GetMessageFrame();

// Shows the back buffer in the window. Counts the flip, closes the frame's
// draw-call count and frame-rate measurement, and writes a KIT_SCREENSHOT
// when one is due. 0, or -1 before `Init`.
int ScreenFlip();
// Number of flips so far.
int64_t GetFlipCount();
// The picture the last flip put in the window (RGBA, top row first), where
// the window keeps it between flips, as the offscreen driver does. 0, or -1
// before `Init` or under a renderer that holds no pixels.
int ReadBackWindow(std::vector<uint8_t>* rgba, int* width, int* height);

// Draw calls issued to the GPU during the frame closed by the last flip.
int GetDrawCallCount();
// Flips per second measured over the last second or so of flips (kit clock);
// 0 until two flips have happened.
double GetFps();

// Window mode: true windowed (the default), false exclusive full screen.
int SetWindowMode(bool windowed);
// 0 framed window (default), 2 window without frame; other values act as 0.
int SetWindowStyle(int style);
// Size of the back buffer (and of the window while windowed). Bits and
// refresh rate choose the exclusive full-screen mode. 0, or -1 for a size
// below 1.
int SetGraphMode(int width, int height, int colorBits, int refreshRate);
// The graph mode last set (640 x 480 x 32 at 60 Hz until set).
int GetGraphMode(int* width, int* height, int* colorBits, int* refreshRate);
// Display the window opens on; -1 lets the kit choose (display 0).
int SetDisplayIndex(int display);
int GetDisplayIndex();
// Client area of the window (the graph mode before `Init`).
int GetWindowSize(int* width, int* height);
int SetWindowPosition(int x, int y);
int GetWindowPosition(int* x, int* y);
// UTF-8 title.
int SetWindowText(const char* utf8Title);
// Window icon by resource id; there are no resources here, so the id is kept
// and the window keeps the default icon.
int SetWindowIconId(int id);
int GetWindowIconId();
// Keep running (no wait in `ProcessMessage`) while the window is inactive.
int SetAlwaysRun(bool on);
bool GetAlwaysRun();
// Colour the back buffer is cleared to (0..255 each); black by default.
int SetBackgroundColor(int red, int green, int blue);
// The desktop's display scaling for the window (window pixels per window
// point); 1.0 unless the desktop reports scaling, and 1.0 before `Init`.
double GetWindowExtendRate();

// Displays (usable before `Init`). Display 0 is the primary one.
struct DisplayInfo {
    int x, y, width, height;  // desktop rectangle
    bool primary;
};
struct DisplayMode {
    int width, height, colorBits, refreshRate;
};
int GetDisplayCount();
// 0, or -1 for an index outside the display list.
int GetDisplayInfo(int display, DisplayInfo* out);
// Full-screen modes of a display in the kit's order (largest first); 0 when
// the display reports none.
int GetDisplayModeCount(int display);
// 0, or -1 for an index outside the lists.
int GetDisplayMode(int display, int index, DisplayMode* out);
// The mode with the greatest width x height (the first on ties); -1 when the
// display has none.
int GetDisplayMaxMode(int display, DisplayMode* out);

}  // namespace kit
