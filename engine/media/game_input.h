#pragma once
// Game inputs: named actions of the game ("ingame-up", "ok", "pause", ...)
// that the rest of the system polls instead of physical keys. Each binds up
// to ten keyboard or mouse input ids and ten pad input ids, has defaults for
// every slot, an edit copy for the input configuration screen and the name
// of a Steam Input digital action. The input manager evaluates every game
// input once a frame; callers read its down-frame counter (1 = pressed this
// frame, n = held n frames).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/string_code.h"
#include "engine/media/input_state.h"

class SaveFileHandler;

class GameInput {
public:
    static constexpr int kSlots = 10;
    // Threshold of an analog pad binding whose threshold is -1, in units of
    // 1/100000 of full deflection.
    static constexpr int32_t kDefaultThreshold = 25000;
    // What a digital binding reports as the analog value.
    static constexpr double kDigitalAnalogValue = 52149.0;

    // One set of bindings: the current ones, the edit copy and the defaults
    // each have these five fields.
    struct Bindings {
        StringCode keySource = 0;  // game input whose keyboard bindings are used; 0 = own
        StringCode padSource = 0;  // likewise for the pad bindings
        int32_t keyIds[kSlots];    // input ids, -1 free
        int32_t padIds[kSlots];
        int32_t padThresholds[kSlots];  // -1 = kDefaultThreshold; analog pad bindings only
        Bindings();
    };

    // A game input of that name, unregistered: every slot -1, no sources, no
    // store, no activity.
    explicit GameInput(const char* inputName);

    // Default keyboard slot 0 = key, slots 1-9 free.
    void SetDefaultKey(int32_t key);
    // Default pad slot 0 = any pad's `code` (1700000 + code), slots 1-9 free.
    void SetDefaultPadButton(int32_t code);
    // Binds the Steam Input digital action of that name (action set
    // "GameControls"), creating or overwriting the manager's action record.
    void SetSteamAction(const char* actionName);
    // Adds the codes of the in-game or the menu conflict set.
    void AddInGameConflicts();
    void AddMenuConflicts();

    // Current bindings from the store (slots and sources it lacks take the
    // defaults); without a store, the defaults.
    void LoadBindings();
    // Writes both sources and all 20 ids; nothing without a store.
    void SaveBindings();

    // Edit copy = current ids and sources; ApplyEdit the reverse. Thresholds
    // are never copied.
    void BeginEdit();
    void ApplyEdit();
    // Edit ids and keySource = the defaults; the edit padSource stays.
    void ResetEditToDefaults();
    // Whether edit slot `slot` of the keyboard (isPad 0) or pad ids differs
    // from the current one; any of the ten for a negative slot.
    bool IsEdited(uint8_t isPad, int32_t slot) const;

    // Flags.
    uint8_t trackAnalog = 0;    // compute `analogValue`
    uint8_t trackActivity = 1;  // update the down counters
    uint8_t keyRowKind = 1;     // configuration row kind: 0 when set, 2 when clear
    uint8_t padRowKind = 1;
    uint8_t requiresKeyBinding = 0;  // the configuration screen keeps one binding
    uint8_t requiresPadBinding = 0;
    uint8_t hiddenFromKeyRows = 0;   // left out of that configuration list
    uint8_t hiddenFromPadRows = 0;
    uint8_t logActivity = 0;  // the evaluation logs its activity

    Bindings current;
    Bindings edit;
    Bindings defaults;

    StringCode steamActionCode = 0;  // StrCode of the Steam action name; 0 none
    StringCode code = 0;             // StrCode of the name
    StringCode category = 0;         // StrCode of "keyconfig_" + name
    std::string name;
    std::set<StringCode> conflicts;  // game inputs whose bindings must not collide
    SaveFileHandler* store = nullptr;

    // Activity.
    uint8_t isDown = 0;
    int32_t downFrames = 0;
    double heldTime = 0.0;
    int32_t lastDownFrames = 0;
    double lastHeldTime = 0.0;
    double analogValue = 0.0;

    // Store keys of the sources.
    static constexpr StringCode kKeySourceKey = 0x4c2d8e1b9b01f5ce;
    static constexpr StringCode kPadSourceKey = 0xc7fb86ed58b18bd5;
    // Store keys of slot d: StrCode of "inputid-k%d" / "inputid-p%d".
    static StringCode KeySlotKey(int slot);
    static StringCode PadSlotKey(int slot);
};

// A Steam Input digital action, kept by its code.
struct SteamInputAction {
    std::string actionSetName;
    std::string actionName;
    StringCode actionSetCode = 0;
    StringCode actionCode = 0;
    uint64_t actionSetHandle = 0;
    uint64_t digitalActionHandle = 0;
    uint8_t isLayer = 0;
    InputState state;
};

// A Steam Input action set, kept by its code.
struct SteamActionSet {
    uint8_t isLayer = 0;
    uint64_t handle = 0;
    std::vector<StringCode> actionCodes;
};

// One row of a configuration list.
struct ConfigRow {
    int32_t kind = 0;  // 0 or 2 (the game input's row-kind flag)
    StringCode code = 0;
    uint64_t reserved[2] = {0, 0};
    std::vector<int32_t> entries;
};

// A pad preset: game-input code -> (pad id, threshold).
struct PadPreset {
    StringCode presetCode = 0;
    StringCode nameCode = 0;
    std::map<StringCode, std::pair<int32_t, int32_t>> bindings;
};

// The default game inputs with their bindings, Steam actions, conflict sets
// and configuration groups; run before InputControl::Initialize.
void registerDefaultInputs();
