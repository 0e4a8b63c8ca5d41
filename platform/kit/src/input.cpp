#include "kit/input.h"

#include <SDL.h>

#include <array>
#include <cstring>

#include "input_script.h"
#include "key_table.h"
#include "pump_hooks.h"

namespace kit {
namespace {

struct KeyboardMouse {
    std::array<uint8_t, kKeyCount> keys{};
    int mouseButtons = 0;
    int mouseX = 0;
    int mouseY = 0;
};

KeyboardMouse& State() {
    static KeyboardMouse state;
    return state;
}

void SetKey(int code, bool down) {
    if (code >= 0 && code < kKeyCount) State().keys[code] = down ? 1 : 0;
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
            if (e.type == SDL_MOUSEBUTTONDOWN)
                s.mouseButtons |= MouseBit(e.button.button);
            else
                s.mouseButtons &= ~MouseBit(e.button.button);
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

void OnFrame(int64_t frame) { detail::TakeScriptedKeys(frame, SetKey); }

// Listening from static initialisation means no event the pump delivers is
// missed, however late the game first asks for the state.
[[maybe_unused]] const bool g_registered = [] {
    detail::AddEventListener(OnEvent);
    detail::AddFrameListener(OnFrame);
    return true;
}();

}  // namespace

int GetKeyboardState(uint8_t keys[kKeyCount]) {
    std::memcpy(keys, State().keys.data(), kKeyCount);
    return 0;
}

int IsKeyDown(int code) {
    if (code < 0 || code >= kKeyCount) return 0;
    return State().keys[code];
}

int GetMouseButtons() { return State().mouseButtons; }

int GetMousePosition(int* x, int* y) {
    if (x != nullptr) *x = State().mouseX;
    if (y != nullptr) *y = State().mouseY;
    return 0;
}

}  // namespace kit
