#pragma once
// The licence page: the licence notices as one tall image, scrolled with
// up and down and springing back past either end; ok or cancel leaves.
#include "engine/base/easing.h"
#include "engine/shell/process_manager.h"

class DrawField;

inline constexpr double kLicenseBottom = -986.0;  // the image's top when its end is on screen

struct LicensePageState {
    bool initialised = false;
    double y = 0.0;      // the image's top edge on screen; more negative further down
    BoundedInt fade{0};  // 0..16
};

// The page handler. Always 0.
int licensePage(ProcessEntryData* entry, DrawField* field);
