#pragma once
// Test double, linked into the test support library only: input that
// enters the kit the way a user's does, through the window system's event
// queue (read by the next message pump) or as virtual pads that the pad
// enumeration finds like plugged-in ones. Outside a window with focus,
// virtual pads report only while the environment holds
// SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 before pads are first used.

namespace kit {

// Queues a key press or release of a kit key code. False when no physical
// key produces that code or the queue refuses the event.
bool PushKeyEvent(int code, bool down);

// Queues the window's close request, as the window system's close button
// does: the next message pump reports the window closed, for good.
bool PushWindowCloseEvent();

// Queues a press or release of mouse button `bit` (the bit of the kit's
// mouse mask: 0 left, 1 right, 2 middle, 3.. further) at (x, y).
bool PushMouseButtonEvent(int bit, bool down, int x, int y);

// Queues a pointer move to (x, y).
bool PushMouseMotionEvent(int x, int y);

// Virtual game controller (XInput-shaped). Returns its id, or -1.
int AttachVirtualController(const char* name);
// Virtual plain joystick (DirectInput-shaped) with up to 6 axes, 32 buttons
// and 4 hats. Returns its id, or -1.
int AttachVirtualJoystick(const char* name, int axes, int buttons, int hats);
bool DetachVirtualPad(int id);

// Axes of a virtual controller, as the device reports them: sticks in
// -32768..32767 with Y positive downwards, triggers in 0..32767.
enum VirtualControllerAxis : int {
    kVirtualLeftX = 0,
    kVirtualLeftY = 1,
    kVirtualRightX = 2,
    kVirtualRightY = 3,
    kVirtualLeftTrigger = 4,
    kVirtualRightTrigger = 5,
};

// Changes take effect at once. A controller's buttons are named by the
// kit's XInput button index (kXInputA ...); a joystick's by its number,
// counted from 0. Joystick axes take -32768..32767; hats take a POV angle in
// hundredths of a degree (multiples of 4500) or kPovCentred.
bool SetVirtualPadButton(int id, int button, bool down);
bool SetVirtualPadAxis(int id, int axis, int value);
bool SetVirtualPadHat(int id, int hat, int pov);

}  // namespace kit
