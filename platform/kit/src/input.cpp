#include "kit/input.h"

#include <SDL.h>

#include <array>

#include "input_script.h"
#include "key_table.h"
#include "pump_hooks.h"

namespace kit {
namespace {

// Presses are latched, so that a short tap is never lost: a key that went
// down reads as down until a read after the pump that delivered the press,
// even when it went up again within that pump. The latch is dropped at the
// first pump after a read has seen it; pumps nobody read between (frame
// pacing pumps while it waits) keep it.
struct KeyboardMouse {
    std::array<uint8_t, kKeyCount> keys{};         // as the last event left each key
    std::array<uint8_t, kKeyCount> latched{};      // went down since its latch was last dropped
    std::array<uint8_t, kKeyCount> latchSeen{};    // a read has reported the latched press
    int mouseButtons = 0;
    int latchedMouseButtons = 0;
    int seenMouseButtons = 0;
    int mouseX = 0;
    int mouseY = 0;
};

KeyboardMouse& State() {
    static KeyboardMouse state;
    return state;
}

void SetKey(int code, bool down) {
    if (code < 0 || code >= kKeyCount) return;
    State().keys[code] = down ? 1 : 0;
    if (down) State().latched[code] = 1;
}

// The key as a read reports it; a latched press counts as seen from here on.
uint8_t ReadKey(int code) {
    KeyboardMouse& s = State();
    s.latchSeen[code] |= s.latched[code];
    return s.keys[code] | s.latched[code];
}

void DropSeenLatches() {
    KeyboardMouse& s = State();
    for (int code = 0; code < kKeyCount; ++code) {
        if (s.latchSeen[code]) s.latched[code] = 0;
    }
    s.latchSeen.fill(0);
    s.latchedMouseButtons &= ~s.seenMouseButtons;
    s.seenMouseButtons = 0;
}

// SDL numbers mouse buttons 1 left, 2 middle, 3 right, 4.. further ones.
int MouseBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return kMouseLeft;
        case SDL_BUTTON_MIDDLE: return kMouseMiddle;
        case SDL_BUTTON_RIGHT: return kMouseRight;
        default: return sdlButton >= 4 && sdlButton <= 31 ? 1 << (sdlButton - 1) : 0;
    }
}

void OnEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    KeyboardMouse& s = State();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            SetKey(detail::KeyCodeFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                s.mouseButtons |= MouseBit(e.button.button);
                s.latchedMouseButtons |= MouseBit(e.button.button);
            } else {
                s.mouseButtons &= ~MouseBit(e.button.button);
            }
            s.mouseX = e.button.x;
            s.mouseY = e.button.y;
            break;
        case SDL_MOUSEMOTION:
            s.mouseX = e.motion.x;
            s.mouseY = e.motion.y;
            break;
        default:
            break;
    }
}

// A new pump drops the presses already read before its own input arrives:
// scripted keys first, then the window system's events.
void OnFrame(int64_t frame) {
    DropSeenLatches();
    detail::TakeScriptedKeys(frame, SetKey);
}

// Listening from static initialisation means no event the pump delivers is
// missed, however late the game first asks for the state.
[[maybe_unused]] const bool g_registered = [] {
    detail::AddEventListener(OnEvent);
    detail::AddFrameListener(OnFrame);
    return true;
}();

}  // namespace

int GetKeyboardState(uint8_t keys[kKeyCount]) {
    for (int code = 0; code < kKeyCount; ++code) keys[code] = ReadKey(code);
    return 0;
}

int IsKeyDown(int code) {
    if (code < 0 || code >= kKeyCount) return 0;
    return ReadKey(code);
}

int GetMouseButtons() {
    KeyboardMouse& s = State();
    s.seenMouseButtons |= s.latchedMouseButtons;
    return s.mouseButtons | s.latchedMouseButtons;
}

int GetMousePosition(int* x, int* y) {
    if (x != nullptr) *x = State().mouseX;
    if (y != nullptr) *y = State().mouseY;
    return 0;
}

}  // namespace kit
