// Button icons: icon modifiers per controller model and Steam Input glyph
// screens, operations of the input manager.
#include "engine/media/input_control.h"

// Stand-in: empties every device's modifier maps; still lacks copying the stored sets into them.
void InputControl::ApplyIconModifiers() {
    for (InputDevice& device : devices) {
        device.iconModifiers.clear();
        device.orderedIconModifiers.clear();
    }
}

// Stand-in: only re-applies the sets; still lacks reading them from the store and its log lines.
void InputControl::LoadIconModifiers() { ApplyIconModifiers(); }

// Stand-in: leaves every origin as it was (-1 after SetUp); still lacks loading the glyph images into outlined screens.
void InputControl::PrepareGlyphScreens() {}
