#pragma once
// The held-item panel of the first character's loadout: a slanted column of
// item cards with the highlighted item's name, type and descriptions; items
// not yet available are shown but cannot be confirmed. The flower panel is
// the same list panel over the five flowers, so the list machinery lives
// here as well.
#include <cstdint>
#include <span>

#include "game/menus/loadout_panel.h"

// One row of a list panel's built-in table.
struct LoadoutListRow {
    StringCode code;        // the item's code: its pattern, its texts and the loadout value
    const char* typeLabel;  // drawn as it stands
    uint64_t cardId;        // the card sprite's id in the item icon family
    bool shown;             // every row of the current lists is shown
};

// The item icons every list card is drawn from.
inline constexpr uint64_t kLoadoutItemIconFamily = 0x72680205f3da5158ull;

// A list panel's state seen through one view, whatever its row count.
struct LoadoutListView {
    std::span<const LoadoutListRow> rows;
    int32_t& cursor;
    std::span<MenuIconEntry> cards;
    std::span<LoadoutAvailability> availability;
    bool& spritesSet;
    double& viewX;
    double& viewY;
};

// What a list panel's input step did this frame.
struct LoadoutListInput {
    int result = 0;      // +1 confirmed, -1 back, 0
    bool moved = false;  // previous or next fired (the cursor may still be where it was)
};

// Card sprites, once per process.
void setLoadoutListSprites(LoadoutListView list);
// The activation frame: cards reset, the cursor card opens, availability
// recomputed, layout x = 15 i, y = 150 i.
void activateLoadoutList(LoadoutListView list);
// The active panel's moves, confirm and back, with their prompts and sounds.
LoadoutListInput readLoadoutListInputs(LoadoutListView list);
// The bands, every shown card with its texts and the cursor row's detail block.
void drawLoadoutList(LoadoutListView list, DrawField* field, int index);
// Either notice: the cards leave; the confirmed one writes `loadout` = the cursor row's code.
void answerLoadoutListNotice(LoadoutListView list, int step);
// Wraps `cursor` into the list and onto a shown row, stepping by `direction`.
int normaliseLoadoutCursor(std::span<const LoadoutListRow> rows, int cursor, int direction);

inline constexpr int kHeldItemRowCount = 14;
// The held items the first character can start with, in row order.
extern const LoadoutListRow kHeldItemRows[kHeldItemRowCount];

// The panel's process-lifetime state.
struct HeldItemPanelState {
    int32_t cursor = 1;  // the highlighted row; kept between visits
    MenuIconEntry cards[kHeldItemRowCount];
    LoadoutAvailability availability[kHeldItemRowCount] = {};
    bool spritesSet = false;
    double viewX = 0.0, viewY = 0.0;
};

int heldItemPanel(ProcessEntryData* entry, DrawField* field, MenuPage page, int step, int index);
