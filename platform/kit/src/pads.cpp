#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "kit/input.h"
#include "kit/log.h"
#include "pump_hooks.h"

namespace kit {
namespace {

struct Pad {
    SDL_Joystick* joystick = nullptr;          // always set for an open pad
    SDL_GameController* controller = nullptr;  // set for an XInput-shaped pad
};

// Latched button presses of one pad: like keys, a button that went down
// reads as down, even when it went up again within the same pump, until the
// first pump after a read of the pad has reported it.
struct PadPresses {
    std::array<uint8_t, 16> xinput{};  // by XInputButton index
    uint32_t joystick = 0;             // bit n: joystick button n
    bool seen = false;                 // a read has reported these presses
};

struct Pads {
    bool started = false;
    bool enumerated = false;
    int count = 0;
    std::array<Pad, kMaxPads> pads{};
    std::array<PadPresses, kMaxPads> presses{};
};

Pads& State() {
    static Pads pads;
    return pads;
}

// Starts SDL's joystick and game-controller subsystems on first use, and
// again if something shut SDL down since (the old handles died with it).
bool EnsureStarted() {
    Pads& s = State();
    if (s.started && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) return true;
    if (s.started) {
        s = Pads{};  // handles of a shut-down SDL must not be closed
    }
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        LogMessage(LogLevel::Error, "ReinitPads", "pads unavailable: %s", SDL_GetError());
        return false;
    }
    s.started = true;
    return true;
}

void CloseAll() {
    Pads& s = State();
    for (Pad& pad : s.pads) {
        if (pad.controller != nullptr)
            SDL_GameControllerClose(pad.controller);
        else if (pad.joystick != nullptr)
            SDL_JoystickClose(pad.joystick);
        pad = Pad{};
    }
    s.presses = {};
    s.count = 0;
}

constexpr std::pair<SDL_GameControllerButton, XInputButton> kControllerButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kXInputDpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kXInputDpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kXInputDpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kXInputDpadRight},
    {SDL_CONTROLLER_BUTTON_START, kXInputStart},
    {SDL_CONTROLLER_BUTTON_BACK, kXInputBack},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kXInputLeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kXInputRightThumb},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kXInputLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kXInputRightShoulder},
    {SDL_CONTROLLER_BUTTON_A, kXInputA},
    {SDL_CONTROLLER_BUTTON_B, kXInputB},
    {SDL_CONTROLLER_BUTTON_X, kXInputX},
    {SDL_CONTROLLER_BUTTON_Y, kXInputY},
};

// The presses of the open pad with that joystick instance id, or null.
PadPresses* PressesOf(SDL_JoystickID id) {
    Pads& s = State();
    for (int i = 0; i < s.count; ++i) {
        if (SDL_JoystickInstanceID(s.pads[i].joystick) == id) return &s.presses[i];
    }
    return nullptr;
}

void OnEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        PadPresses* presses = PressesOf(e.cbutton.which);
        if (presses == nullptr) return;
        for (const auto& [sdl, index] : kControllerButtons) {
            if (sdl == e.cbutton.button) presses->xinput[index] = 1;
        }
    } else if (e.type == SDL_JOYBUTTONDOWN) {
        PadPresses* presses = PressesOf(e.jbutton.which);
        if (presses != nullptr && e.jbutton.button < 32) presses->joystick |= 1u << e.jbutton.button;
    }
}

void OnFrame(int64_t) {
    for (PadPresses& presses : State().presses) {
        if (presses.seen) presses = PadPresses{};
    }
}

[[maybe_unused]] const bool g_registered = [] {
    detail::AddEventListener(OnEvent);
    detail::AddFrameListener(OnFrame);
    return true;
}();

const Pad* FindPad(int pad) {
    if (!State().enumerated) ReinitPads();
    const Pads& s = State();
    if (pad < 1 || pad > s.count) return nullptr;
    return &s.pads[pad - 1];
}

// SDL axis value (-32768..32767) to the kit's -1000..1000, linear over the
// whole range so that both ends are reached.
int ToThousands(int16_t raw) { return static_cast<int>((static_cast<int>(raw) + 32768) * 2000LL / 65535) - 1000; }

int PovFromHat(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return kPovCentred;
    }
}

// Flips an SDL stick Y (down positive) to up positive.
int16_t UpPositive(int16_t raw) { return static_cast<int16_t>(std::clamp(-static_cast<int>(raw), -32768, 32767)); }

}  // namespace

int ReinitPads() {
    Pads& s = State();
    const bool started = EnsureStarted();
    s.enumerated = true;
    if (!started) return -1;
    CloseAll();
    SDL_JoystickUpdate();  // notice pads plugged in or out since the last look
    const int available = SDL_NumJoysticks();
    for (int index = 0; index < available && s.count < kMaxPads; ++index) {
        Pad pad;
        if (SDL_IsGameController(index)) {
            pad.controller = SDL_GameControllerOpen(index);
            if (pad.controller != nullptr) pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
        } else {
            pad.joystick = SDL_JoystickOpen(index);
        }
        if (pad.joystick == nullptr) {
            LogMessage(LogLevel::Warning, "ReinitPads", "pad %d could not be opened: %s", index, SDL_GetError());
            continue;
        }
        s.pads[s.count++] = pad;
    }
    return 0;
}

int GetPadCount() {
    if (!State().enumerated) ReinitPads();
    return State().count;
}

int GetPadType(int pad) {
    const Pad* p = FindPad(pad);
    if (p == nullptr) return -1;
    return p->controller != nullptr ? kPadXInput : kPadDirectInput;
}

int GetPadName(int pad, std::string* instanceName, std::string* productName) {
    if (instanceName != nullptr) instanceName->clear();
    if (productName != nullptr) productName->clear();
    const Pad* p = FindPad(pad);
    if (p == nullptr) return -1;
    const char* name = SDL_JoystickName(p->joystick);
    const std::string product = name != nullptr ? name : "";
    if (productName != nullptr) *productName = product;
    if (instanceName != nullptr) {
        // The model name plus where this one is plugged in, when the system says.
        const char* path = SDL_JoystickPath(p->joystick);
        *instanceName = path != nullptr && *path != '\0' ? product + " (" + path + ")" : product;
    }
    return 0;
}

int GetPadXInputState(int pad, XInputState* out) {
    std::memset(out, 0, sizeof *out);
    const Pad* p = FindPad(pad);
    if (p == nullptr || p->controller == nullptr) return -1;
    SDL_GameController* c = p->controller;
    PadPresses& presses = State().presses[pad - 1];
    presses.seen = true;
    for (const auto& [sdl, index] : kControllerButtons)
        out->buttons[index] = SDL_GameControllerGetButton(c, sdl) || presses.xinput[index] ? 1 : 0;
    // Triggers report 0..32767.
    const auto trigger = [c](SDL_GameControllerAxis axis) {
        const int raw = std::max<int>(0, SDL_GameControllerGetAxis(c, axis));
        return static_cast<uint8_t>(raw * 255 / 32767);
    };
    out->leftTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    out->rightTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    out->thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    out->thumbLY = UpPositive(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    out->thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    out->thumbRY = UpPositive(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return 0;
}

int GetPadDirectInputState(int pad, DirectInputState* out) {
    std::memset(out, 0, sizeof *out);
    std::fill(std::begin(out->pov), std::end(out->pov), kPovCentred);
    const Pad* p = FindPad(pad);
    if (p == nullptr) return -1;
    SDL_Joystick* j = p->joystick;
    int* const axes[] = {&out->x, &out->y, &out->z, &out->rx, &out->ry, &out->rz};
    const int axisCount = std::min(SDL_JoystickNumAxes(j), 6);
    for (int k = 0; k < axisCount; ++k) *axes[k] = ToThousands(SDL_JoystickGetAxis(j, k));
    const int hatCount = std::min(SDL_JoystickNumHats(j), 4);
    for (int h = 0; h < hatCount; ++h) out->pov[h] = PovFromHat(SDL_JoystickGetHat(j, h));
    const int buttonCount = std::min(SDL_JoystickNumButtons(j), 32);
    PadPresses& presses = State().presses[pad - 1];
    presses.seen = true;
    const uint32_t pressed = presses.joystick;
    for (int b = 0; b < buttonCount; ++b) out->buttons[b] = SDL_JoystickGetButton(j, b) || (pressed >> b & 1) ? 1 : 0;
    return 0;
}

}  // namespace kit
