/*
 * Feeds made-up input into SDL as if a player gave it. Keys, mouse buttons, mouse motion and
 * window close are built as SDL events and pushed onto the queue, which first starts the events
 * subsystem if it is not running. Virtual pads are attached through SDL's virtual joystick API and
 * kept open in a map keyed by joystick instance id. Later button, axis and hat calls look the pad
 * up there and answer false for an id not in the map. Each accepted pad change is followed by
 * SDL_JoystickUpdate, so the new state is seen before the next poll.
 */
#include "kit/virtual_input.h"

#include <SDL.h>

#include <map>

#include "key_table.h"
#include "kit/input.h"

namespace kit {
namespace {

// True when events already run or start now; if they cannot start, every push reports false.
bool EnsureEvents() {
    return SDL_WasInit(SDL_INIT_EVENTS) != 0 || SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

// SDL_PushEvent gives 1 only when the event was queued; a filtered event (0) or an error
// (negative) both give false.
bool Push(SDL_Event& e) { return EnsureEvents() && SDL_PushEvent(&e) == 1; }

// `controller` says whether button numbers given for this pad are XInput codes to translate.
struct VirtualPad {
    SDL_Joystick* joystick;
    bool controller;
};

// Open handles of the attached virtual pads by id (the joystick instance id).
std::map<int, VirtualPad>& Attached() {
    static std::map<int, VirtualPad> pads;
    return pads;
}

// Starts the joystick and controller subsystems when needed, then returns the new pad's instance
// id, or -1 if any step fails.
int Attach(const SDL_VirtualJoystickDesc& desc) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
        return -1;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) return -1;
    const int id = SDL_JoystickInstanceID(joystick);
    Attached()[id] = {joystick, desc.type == SDL_JOYSTICK_TYPE_GAMECONTROLLER};
    return id;
}

const VirtualPad* Find(int id) {
    const auto it = Attached().find(id);
    return it == Attached().end() ? nullptr : &it->second;
}

// Spreads a change into the joystick state (and the event queue) at once.
bool Applied(int result) {
    if (result != 0) return false;
    SDL_JoystickUpdate();
    return true;
}

// Any other code gives SDL_CONTROLLER_BUTTON_INVALID (-1), which SetVirtualPadButton rejects as a
// negative index.
SDL_GameControllerButton ControllerButton(int xinputButton) {
    switch (xinputButton) {
        case kXInputDpadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case kXInputDpadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case kXInputDpadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case kXInputDpadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        case kXInputStart: return SDL_CONTROLLER_BUTTON_START;
        case kXInputBack: return SDL_CONTROLLER_BUTTON_BACK;
        case kXInputLeftThumb: return SDL_CONTROLLER_BUTTON_LEFTSTICK;
        case kXInputRightThumb: return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
        case kXInputLeftShoulder: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        case kXInputRightShoulder: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        case kXInputA: return SDL_CONTROLLER_BUTTON_A;
        case kXInputB: return SDL_CONTROLLER_BUTTON_B;
        case kXInputX: return SDL_CONTROLLER_BUTTON_X;
        case kXInputY: return SDL_CONTROLLER_BUTTON_Y;
        default: return SDL_CONTROLLER_BUTTON_INVALID;
    }
}

// Only the eight compass points in steps of 4500 and the centred value map, e.g. 9000 to right;
// 4000 gives -1.
int HatFromPov(int pov) {
    switch (pov) {
        case 0: return SDL_HAT_UP;
        case 4500: return SDL_HAT_RIGHTUP;
        case 9000: return SDL_HAT_RIGHT;
        case 13500: return SDL_HAT_RIGHTDOWN;
        case 18000: return SDL_HAT_DOWN;
        case 22500: return SDL_HAT_LEFTDOWN;
        case 27000: return SDL_HAT_LEFT;
        case 31500: return SDL_HAT_LEFTUP;
        case kPovCentred: return SDL_HAT_CENTERED;
        default: return -1;
    }
}

}  // namespace

bool PushKeyEvent(int code, bool down) {
    const int scancode = detail::ScancodeFromKeyCode(code);
    if (scancode == SDL_SCANCODE_UNKNOWN) return false;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    return Push(e);
}

bool PushWindowCloseEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return Push(e);
}

bool PushMouseButtonEvent(int bit, bool down, int x, int y) {
    static constexpr uint8_t kSdlButtonOfBit[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    // Bits 0 to 2 are left, right and middle; bit n above them becomes SDL button n + 1, e.g. bit
    // 3 gives button 4.
    if (bit < 0 || bit > 30) return false;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = bit < 3 ? kSdlButtonOfBit[bit] : static_cast<uint8_t>(bit + 1);
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return Push(e);
}

bool PushMouseMotionEvent(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return Push(e);
}

// The pad offers every SDL controller axis and button and no hats.
int AttachVirtualController(const char* name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return Attach(desc);
}

int AttachVirtualJoystick(const char* name, int axes, int buttons, int hats) {
    // Counts out of these ranges return -1 before anything is attached.
    if (axes < 0 || axes > 6 || buttons < 0 || buttons > 32 || hats < 0 || hats > 4) return -1;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = static_cast<uint16_t>(axes);
    desc.nbuttons = static_cast<uint16_t>(buttons);
    desc.nhats = static_cast<uint16_t>(hats);
    desc.name = name;
    return Attach(desc);
}

bool DetachVirtualPad(int id) {
    const auto it = Attached().find(id);
    if (it == Attached().end()) return false;
    SDL_JoystickClose(it->second.joystick);
    Attached().erase(it);
    // Detaching needs the device index, not the instance id, so the indices are searched for the
    // one whose instance id matches.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id) return SDL_JoystickDetachVirtual(index) == 0;
    }
    return false;
}

bool SetVirtualPadButton(int id, int button, bool down) {
    const VirtualPad* pad = Find(id);
    if (pad == nullptr) return false;
    // Controller pads take XInput codes and map them; other pads use the number as the button
    // index.
    const int index = pad->controller ? ControllerButton(button) : button;
    if (index < 0) return false;
    return Applied(SDL_JoystickSetVirtualButton(pad->joystick, index, down ? SDL_PRESSED : SDL_RELEASED));
}

bool SetVirtualPadAxis(int id, int axis, int value) {
    const VirtualPad* pad = Find(id);
    // Values outside the 16-bit range are refused rather than wrapped by the cast.
    if (pad == nullptr || value < -32768 || value > 32767) return false;
    return Applied(SDL_JoystickSetVirtualAxis(pad->joystick, axis, static_cast<Sint16>(value)));
}

bool SetVirtualPadHat(int id, int hat, int pov) {
    const VirtualPad* pad = Find(id);
    // A pov with no matching hat direction is refused, like an unknown id.
    const int bits = HatFromPov(pov);
    if (pad == nullptr || bits < 0) return false;
    return Applied(SDL_JoystickSetVirtualHat(pad->joystick, hat, static_cast<Uint8>(bits)));
}

}  // namespace kit
