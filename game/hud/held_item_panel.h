#pragma once
// The held-item panel at the right of the status panels: the held item's
// icon (bouncing when the item changes) with a circling glow, the cooldown
// ring and count, the uses left, a tag or a ready mark by the item's class,
// and for the contract item what using it would do.
//
#include "engine/base/string_code.h"
#include "game/hud/status_panel_layout.h"

class DrawField;
class GameControl;

// The held item of the game object's live player at the right of a status
// panel laid out by `layout`; steps the HUD's bounce of the icon.
void drawHeldItemPanel(GameControl& game, DrawField* field, const StatusPanelLayout& layout);

// What the panel adds around an item's icon.
enum class HeldItemClass {
    kOther,    // no item, the spent doll, the ice character's items
    kPassive,  // works by being held: a tag under the icon
    kActive,   // used by input: a ready or waiting mark, a tag once spent
};

HeldItemClass heldItemClassOf(StringCode item);
