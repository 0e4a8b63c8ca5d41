#pragma once
// The side scenario's stage-2 background's layer sets and dust (its
// background and the training background are declared with the others in
// stage_backgrounds.h).
#include <cstdint>

#include "game/stages/scenario2/sc2_backgrounds.h"

class DrawField;

// What a layer set draws with in one frame.
struct SideLayerFrame {
    DrawField* field;
    int32_t yOffset;
    double opacity;
    bool advance;
    int32_t advanceCount;
};

inline constexpr int kSideDustCount = 88;
DustRecord sideDustRecord(int index);
void resetSideDust(DustRecord dust);
// As drawDust, but drawn only at a strength above 0, in its own sprite.
void drawSideDust(DustRecord dust, double strength, DrawField* field, bool advance);

// The two layer sets; each also steps the 88 dust particles, which only set
// B draws, so while both run the dust moves twice a frame.
void drawSideLayersA(const SideLayerFrame& frame, double weight);
void drawSideLayersB(const SideLayerFrame& frame, double weight);
