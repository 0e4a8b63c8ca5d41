#pragma once
// The digital state of one input (a key, a mouse button, a pad button or hat
// direction, a Steam Input action), sampled once a frame.
#include <cstdint>

struct InputState {
    int32_t downFrames = 0;      // frames down in a row; 1 on the frame it went down
    double heldTime = 0.0;       // sum of the frame steps while down
    int32_t lastDownFrames = 0;  // `downFrames` of the last release
    double lastHeldTime = 0.0;   // `heldTime` of the last release
    uint8_t isDown = 0;          // down this frame
};
