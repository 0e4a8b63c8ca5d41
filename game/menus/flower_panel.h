#pragma once
// The flower panel of the flower character's loadout: the held-item list
// panel over the five flowers, with a preview on the left that steps a
// counter through the highlighted flower's levels.
#include <cstdint>

#include "game/menus/held_item_panel.h"

class FlowerTable;

inline constexpr int kFlowerRowCount = 5;
// The flowers, in row order.
extern const LoadoutListRow kFlowerRows[kFlowerRowCount];

// The panel's process-lifetime state.
struct FlowerPanelState {
    int32_t cursor = 1;  // the highlighted flower; kept between visits
    MenuIconEntry cards[kFlowerRowCount];
    LoadoutAvailability availability[kFlowerRowCount] = {};
    bool spritesSet = false;
    double viewX = 0.0, viewY = 0.0;
    int32_t previewCounter = 0;  // the flower counter the preview shows
    int32_t previewTimer = 0;    // frames on the current counter
};

// Where the preview stands in a table: the level n falls in (-1 below the
// first threshold) and whether n is exactly that level's threshold.
struct FlowerPreviewLevel {
    int index = -1;
    bool onThreshold = false;
};
FlowerPreviewLevel flowerPreviewLevel(const FlowerTable& table, int counter);
// Frames the preview stays on `counter` (the wait is over once the timer exceeds it).
int flowerPreviewWait(const FlowerTable& table, int counter);
// One frame of the preview's counter and timer.
void stepFlowerPreview(FlowerPanelState& f, const FlowerTable& table);

int flowerPanel(ProcessEntryData* entry, DrawField* field, MenuPage page, int step, int index);
