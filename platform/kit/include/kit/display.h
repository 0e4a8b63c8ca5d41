#pragma once
// The displays attached to the machine: how many, each one's desktop
// rectangle, which is primary, the full-screen modes each offers, and the
// desktop's scaling (the window extend rate). These queries need no window.
#include <vector>

namespace kit {

struct DisplayInfo {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

struct DisplayModeData {
    int width = 0;
    int height = 0;
    int colorBit = 0;
    int refreshRate = 0;
};

// Number of displays; 0 when the video system cannot start.
int GetDisplayNum();

// Desktop rectangle of display `index` (in desktop pixels) and whether it is
// the primary display (the one holding the desktop origin). False for an
// index that is not a display.
bool GetDisplayInfo(int index, DisplayInfo* out);

// Full-screen modes of display `index`, as the system lists them; modes that
// report no size are left out. Empty for an index that is not a display.
std::vector<DisplayModeData> GetDisplayModes(int index);

// The desktop's scaling: 1.0 unless the desktop reports scaling (a positive
// GDK_SCALE, as X11 desktops declare it).
double GetWindowExtendRate();

}  // namespace kit
