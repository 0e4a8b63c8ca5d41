/*
 * Sets up the game's named inputs: each gets default key and pad bindings, a Steam Input action
 * and the set of inputs it conflicts with, and each is placed in one of two configuration groups.
 * A GameInput keeps three binding sets. `defaults` comes from the table, `current` is loaded from
 * the save store slot by slot, and `edit` is a working copy for the key configuration screen.
 * BeginEdit copies `current` into `edit`, ApplyEdit copies it back, and SaveBindings writes
 * `current` to the store under the input's own category.
 */
#include "engine/media/game_input.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/save_file_handler.h"
#include "engine/media/input_control.h"

namespace {

// Every Steam action registered here belongs to this one action set.
constexpr const char* kActionSetName = "GameControls";

// Every in-game input inserts all of these names, its own among them, so "pause" also conflicts
// with the movement and action inputs.
const char* const kInGameConflicts[] = {"ingame-up", "ingame-down", "ingame-left", "ingame-right",
                                        "charge",    "item",        "up-left",     "up-right",
                                        "down-right", "down-left",  "pause",       "diagonal1"};
// Menu inputs, "pause" included, conflict with this list.
const char* const kMenuConflicts[] = {"menu-up", "menu-down", "menu-left", "menu-right", "ok", "cancel", "pause"};

enum class ConflictSet { InGame, Menu };

// The default game inputs, in registration order. Pad ids are the any-pad
// device's XInput codes; -1 = no default.
struct DefaultInputRow {
    const char* name;
    // A key code; -1 leaves the default key unset.
    int32_t key;
    // Added to the any-pad device's base id by SetDefaultPadButton; -1 leaves the default pad
    // button unset.
    int32_t padCode;
    const char* steamAction;
    ConflictSet conflicts;
};

// "pause" takes the menu conflict set here but is listed in configuration group 0 below.
const DefaultInputRow kDefaultInputs[] = {
    // game input      key   pad    Steam action    conflict set
    {"ingame-up",      200,  10000, "move_up",      ConflictSet::InGame},
    {"ingame-down",    208,  10001, "move_down",    ConflictSet::InGame},
    {"ingame-left",    203,  10002, "move_left",    ConflictSet::InGame},
    {"ingame-right",   205,  10003, "move_right",   ConflictSet::InGame},
    {"charge",         44,   10009, "charge",       ConflictSet::InGame},
    {"item",           45,   10008, "use_item",     ConflictSet::InGame},
    {"up-left",        -1,   -1,    "move_7",       ConflictSet::InGame},
    {"up-right",       -1,   -1,    "move_9",       ConflictSet::InGame},
    {"down-left",      -1,   -1,    "move_1",       ConflictSet::InGame},
    {"down-right",     -1,   -1,    "move_3",       ConflictSet::InGame},
    {"diagonal1",      -1,   -1,    "diagonal",     ConflictSet::InGame},
    {"menu-up",        200,  10000, "menu_up",      ConflictSet::Menu},
    {"menu-down",      208,  10001, "menu_down",    ConflictSet::Menu},
    {"menu-left",      203,  10002, "menu_left",    ConflictSet::Menu},
    {"menu-right",     205,  10003, "menu_right",   ConflictSet::Menu},
    {"ok",             44,   10012, "menu_select",  ConflictSet::Menu},
    {"cancel",         45,   10013, "menu_cancel",  ConflictSet::Menu},
    {"pause",          1,    10004, "pause_menu",   ConflictSet::Menu},
};

// The rows of the two configuration groups: in-game, then menu.
const char* const kConfigGroup0[] = {"ingame-up", "ingame-down", "ingame-left", "ingame-right",
                                     "charge",    "item",        "pause",       "up-left",
                                     "up-right",  "down-left",   "down-right",  "diagonal1"};
const char* const kConfigGroup1[] = {"menu-up", "menu-down", "menu-left", "menu-right", "ok", "cancel"};

// Builds the store key for one slot, e.g. format "inputid-k%d" with slot 3 gives the code of
// "inputid-k3".
StringCode SlotKey(const char* format, int slot) {
    char text[32];
    std::snprintf(text, sizeof text, format, slot);
    return StrCode(text);
}

// The ids and sources of a binding set; thresholds are left alone.
void CopyIdsAndSources(GameInput::Bindings& to, const GameInput::Bindings& from) {
    to.keySource = from.keySource;
    to.padSource = from.padSource;
    // Both arrays are copied whole, one entry per slot.
    std::copy(std::begin(from.keyIds), std::end(from.keyIds), to.keyIds);
    std::copy(std::begin(from.padIds), std::end(from.padIds), to.padIds);
}

}  // namespace

// -1 marks an empty slot and an unset threshold.
GameInput::Bindings::Bindings() {
    std::fill(std::begin(keyIds), std::end(keyIds), -1);
    std::fill(std::begin(padIds), std::end(padIds), -1);
    std::fill(std::begin(padThresholds), std::end(padThresholds), -1);
}

// A null name becomes the empty string; `category` is the save store category that holds this
// input's slots and sources.
GameInput::GameInput(const char* inputName)
    : code(StrCode(inputName ? inputName : "")),
      category(PrependStrCode("keyconfig_", code)),
      name(inputName ? inputName : "") {}

StringCode GameInput::KeySlotKey(int slot) { return SlotKey("inputid-k%d", slot); }
StringCode GameInput::PadSlotKey(int slot) { return SlotKey("inputid-p%d", slot); }

// Only slot 0 holds a default; every other slot is cleared to -1.
void GameInput::SetDefaultKey(int32_t key) {
    std::fill(std::begin(defaults.keyIds), std::end(defaults.keyIds), -1);
    defaults.keyIds[0] = key;
}

void GameInput::SetDefaultPadButton(int32_t padCode) {
    std::fill(std::begin(defaults.padIds), std::end(defaults.padIds), -1);
    // Pad ids carry a device number scaled by the stride, so the default binds the button on
    // whichever pad is used.
    defaults.padIds[0] = InputControl::kAnyPadDevice * InputControl::kDeviceStride + padCode;
}

void GameInput::SetSteamAction(const char* actionName) {
    const char* text = actionName ? actionName : "";
    // operator[] makes the entry if it is missing; resetting it first lets a second registration
    // of the same action overwrite the old fields.
    SteamInputAction& action = InputControl::GetInstance().steamActions[StrCode(text)];
    action = SteamInputAction{};
    action.actionSetName = kActionSetName;
    action.actionName = text;
    action.actionSetCode = StrCode(kActionSetName);
    action.actionCode = StrCode(text);
    action.isLayer = 0;
    // Links this input to the action entry through its code.
    steamActionCode = action.actionCode;
}

void GameInput::AddInGameConflicts() {
    for (const char* other : kInGameConflicts) conflicts.insert(StrCode(other));
}

void GameInput::AddMenuConflicts() {
    for (const char* other : kMenuConflicts) conflicts.insert(StrCode(other));
}

// Without a store, `current` takes the defaults' ids and sources and keeps its thresholds.
void GameInput::LoadBindings() {
    if (!store) {
        CopyIdsAndSources(current, defaults);
        return;
    }
    // Each slot falls back on its own, so a save that lacks some keys mixes saved and default ids.
    for (int d = 0; d < kSlots; ++d) {
        const StringCode keyKey = KeySlotKey(d);
        const StringCode padKey = PadSlotKey(d);
        current.keyIds[d] = store->HasInt(category, keyKey) ? store->GetInt(category, keyKey) : defaults.keyIds[d];
        current.padIds[d] = store->HasInt(category, padKey) ? store->GetInt(category, padKey) : defaults.padIds[d];
    }
    current.keySource =
        store->HasCode(category, kKeySourceKey) ? store->GetCode(category, kKeySourceKey) : defaults.keySource;
    current.padSource =
        store->HasCode(category, kPadSourceKey) ? store->GetCode(category, kPadSourceKey) : defaults.padSource;
}

void GameInput::SaveBindings() {
    if (!store) return;
    // Every slot is written, empty (-1) slots included, so a later load reads no defaults for this
    // input.
    store->GetCode(category, kKeySourceKey) = current.keySource;
    store->GetCode(category, kPadSourceKey) = current.padSource;
    for (int d = 0; d < kSlots; ++d) {
        store->GetInt(category, KeySlotKey(d)) = current.keyIds[d];
        store->GetInt(category, PadSlotKey(d)) = current.padIds[d];
    }
}

void GameInput::BeginEdit() { CopyIdsAndSources(edit, current); }

void GameInput::ApplyEdit() { CopyIdsAndSources(current, edit); }

// Key and pad ids and the key source are copied into `edit`; its pad source is left as it is.
void GameInput::ResetEditToDefaults() {
    std::copy(std::begin(defaults.keyIds), std::end(defaults.keyIds), edit.keyIds);
    std::copy(std::begin(defaults.padIds), std::end(defaults.padIds), edit.padIds);
    edit.keySource = defaults.keySource;
}

// A negative slot asks whether any slot differs, e.g. -1 with only pad slot 2 changed gives true;
// a slot past the end gives false.
bool GameInput::IsEdited(uint8_t isPad, int32_t slot) const {
    const int32_t* edited = isPad ? edit.padIds : edit.keyIds;
    const int32_t* now = isPad ? current.padIds : current.keyIds;
    if (slot >= kSlots) return false;
    if (slot >= 0) return edited[slot] != now[slot];
    return !std::equal(edited, edited + kSlots, now);
}

void registerDefaultInputs() {
    InputControl& control = InputControl::GetInstance();
    for (const DefaultInputRow& row : kDefaultInputs) {
        GameInput* input = control.GetGameInput(row.name);
        // The table gives a pad default only to rows that also have a key default, so the key
        // alone decides whether both bindings are required.
        const bool hasDefaults = row.key != -1;
        if (row.key != -1) input->SetDefaultKey(row.key);
        if (row.padCode != -1) input->SetDefaultPadButton(row.padCode);
        input->SetSteamAction(row.steamAction);
        if (hasDefaults) {
            input->requiresKeyBinding = 1;
            input->requiresPadBinding = 1;
        }
        if (row.conflicts == ConflictSet::InGame)
            input->AddInGameConflicts();
        else
            input->AddMenuConflicts();
    }
    // Inputs are added to whichever group `configGroup` selects, so it is set before each list.
    control.configGroupCount = 2;
    control.configGroup = 0;
    for (const char* name : kConfigGroup0) control.AddToConfigGroup(name);
    // With two groups this selects group 1; with one group or none it would select group 0.
    control.configGroup = control.configGroupCount <= 1 ? std::max(0, control.configGroupCount - 1) : 1;
    for (const char* name : kConfigGroup1) control.AddToConfigGroup(name);
}
