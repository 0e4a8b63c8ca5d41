#pragma once
// The input manager. Once a frame it samples the keyboard, the mouse and the
// pads through the kit, or the Steam Input actions while Steam Input reports
// controllers, and keeps an `InputState` for every digital input; then it
// evaluates every game input from its bindings.
//
// Every physical input is one input id, device x 100000 + code (-1 = none):
// device 0 holds the keyboard (codes 0-255, the kit's key codes) and the
// mouse buttons (1000-1007); devices 1-16 are the kit's pads in enumeration
// order and device 17 stands for any pad. Pad codes: XInput buttons
// 10000-10015, DirectInput buttons 11000-11031, DirectInput hats
// 11500 + 10 x hat + direction (0 up, 1 right, 2 down, 3 left), XInput axes
// 12000 + k (above +0.5) / 12010 + k (below -0.5), DirectInput axes
// 13000 + k / 13010 + k.
//
// The manager also remembers the kind of device used last (the prompt
// style), the first ten ids found down in the current frame (for capturing a
// new binding), names input ids in Japanese or English and offers a debug
// input test screen.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <tsl/robin_map.h>

#include "engine/base/string_code.h"
#include "engine/media/game_input.h"

class SaveFileHandler;

// The replacement icons of one controller model: input code -> sprite id.
struct IconModifierSet {
    StringCode nameCode = 0;
    tsl::robin_map<int32_t, int32_t> modifiers;
};

// One enumerated device (index = device number; 0 is the keyboard and mouse).
struct InputDevice {
    uint8_t isXInput = 0;
    std::string productName;
    StringCode nameCode = 0;  // StrCode of the product name; 0 none
    // The icon modifiers of the device's model: a lookup map and an ordered copy.
    tsl::robin_map<int32_t, int32_t> iconModifiers;
    std::map<int32_t, int32_t> orderedIconModifiers;
};

// The sampled state of one pad device.
struct PadState {
    uint8_t isXInput = 0;
    InputState buttons[32];  // XInput uses the first 16
    double axes[6] = {};     // -1..1 (XInput triggers 0..1): LT RT LX LY RX RY, or X Y Z Rx Ry Rz
    InputState hats[16];     // 4 x hat + direction
};

class InputControl {
public:
    // Devices.
    static constexpr int kDeviceRecords = 17;  // 0 keyboard and mouse, 1-16 pads
    static constexpr int kMaxPads = 16;
    static constexpr int kAnyPadDevice = 17;
    static constexpr int32_t kDeviceStride = 100000;
    // Code ranges.
    static constexpr int kKeyCount = 256;
    static constexpr int kMouseButtons = 8;
    static constexpr int32_t kMouseBase = 1000;
    static constexpr int32_t kXInputButtonBase = 10000;
    static constexpr int32_t kDirectInputButtonBase = 11000;
    static constexpr int32_t kHatBase = 11500;
    static constexpr int32_t kXInputAxisBase = 12000;
    static constexpr int32_t kDirectInputAxisBase = 13000;
    static constexpr int kXInputButtons = 16;
    static constexpr int kDirectInputButtons = 32;
    static constexpr int kHats = 4;
    static constexpr int kAxes = 6;
    // Prompt styles.
    static constexpr int32_t kPromptKeyboard = 0;
    static constexpr int32_t kPromptXInput = 1;
    static constexpr int32_t kPromptDirectInput = 2;
    static constexpr int32_t kPromptSteamInput = 3;
    static constexpr int32_t kPromptNone = 4;
    // Layer states.
    static constexpr int32_t kLayerInactive = 0;
    static constexpr int32_t kLayerWanted = 1;
    static constexpr int32_t kLayerActive = 2;
    static constexpr int32_t kLayerActiveWanted = 3;

    static constexpr int kNewInputSlots = 10;
    static constexpr int kGlyphOrigins = 406;
    static constexpr int kConfigGroupSlots = 3;

    // The single manager, set up on first use.
    static InputControl& GetInstance();
    InputControl() = default;

    // Zero state, device reload, prompt style 4, key names, no glyph screens.
    void SetUp();
    // Whether SetUp ran for this manager (GetInstance runs it on first use).
    bool setUpDone = false;
    // Re-enumerates the Steam Input controllers and the kit's pads.
    void ReloadInputDevices();
    // Once, after the game inputs are registered: Steam Input handles, glyph
    // screens, stored bindings and icon modifiers.
    void Initialize();
    // Samples every device and evaluates every game input; `callerTag` only
    // names the caller in log lines.
    void UpdateInputs(double frameStep, const char* callerTag);
    // Prompt style, last pad and the new-id list for one down input or
    // analog event (count = its down frames, 0 for analog events).
    void NoteInputEvent(int32_t id, int32_t count);
    // The state of an input id; ids without a state of their own (unknown
    // codes, analog codes, the other family, out-of-range codes and devices)
    // read the idle state, which stays zero.
    const InputState& GetInputState(int32_t id) const;
    // The display name of an input id in the application's language; empty
    // for -1 and for ids without a name.
    std::string GetInputName(int32_t id) const;
    // The debug input test screen; 1 when closed by holding Esc, else the
    // message pump's non-zero result.
    int32_t TestJoyPad(double scale);

    // ---- Game inputs ---------------------------------------------------
    // The game input of that name, registered first when new.
    GameInput* GetGameInput(const char* name);
    // The registered game input of a code; null when there is none.
    GameInput* FindGameInput(StringCode code);
    // Adds one default binding (debug inputs); see the source for the rules.
    GameInput* RegisterDefault(const char* name, int32_t id);
    // Appends the game input's rows to the current configuration group.
    void AddToConfigGroup(const char* name);
    // The three keyboard lists (isPad 0) or pad lists (isPad 1) of the groups.
    std::array<std::vector<ConfigRow>, kConfigGroupSlots>* GetConfigState(uint8_t isPad);
    // Marks the game input's Steam layer wanted; call before reading it.
    void FlagQueried(StringCode code);
    // FlagQueried and the game input's downFrames; 0 for an unknown code.
    int32_t GetDownFrames(StringCode code);
    // Code of the first pad binding of the XInput (or DirectInput) families;
    // with `fallback` the other family's when none; else -1.
    int32_t GetXInputBinding(StringCode code, uint8_t fallback);
    int32_t GetDirectInputBinding(StringCode code, uint8_t fallback);
    PadPreset* AddPadPreset(StringCode presetCode, StringCode nameCode);

    // ---- Button icons --------------------------------------------------
    // Icon families of the sprite dictionary; the sprite id is the input code
    // without its device (for modifiers: the id the modifier stores).
    static constexpr uint64_t kIconFamilyKeyboard = 0x390ffbf53e592b07;
    static constexpr uint64_t kIconFamilyXInput = 0x17bc8d6822052379;
    static constexpr uint64_t kIconFamilyDirectInput = 0x0997dbf439664c06;
    static constexpr uint64_t kIconFamilyModifier = 0x4c7f819fc1c0ee82;
    // Settings-store place of the stored modifiers (key 0).
    static constexpr StringCode kIconModifierCategory = 0x0ac50edbe737a5e0;
    // The sprite id that removes a modifier.
    static constexpr int32_t kRemoveModifier = 2147483647;
    // One stored modifier: name code, input code, sprite id, eight zero bytes.
    static constexpr size_t kIconModifierRecord = 24;
    // Size of a glyph screen; the glyph itself is 24 pixels with an outline.
    static constexpr int kGlyphScreenWidth = 28;
    static constexpr int kGlyphScreenHeight = 26;

    // Pad codes (device removed) of the XInput and the DirectInput families.
    static constexpr bool IsXInputFamily(int32_t code) {
        return (code >= 10000 && code <= 10999) || (code >= 12000 && code <= 12999);
    }
    static constexpr bool IsDirectInputFamily(int32_t code) {
        return (code >= 11000 && code <= 11999) || (code >= 13000 && code <= 13999);
    }

    // The icon of an input id as (family, sprite id); (0, 0) for none.
    // Unless `noModifier`, a modifier of the pad behind the id (of
    // `lastPadDevice` for keyboard and mouse ids) takes precedence.
    void GetInputIcon(int32_t id, uint64_t& family, uint64_t& spriteId, uint8_t noModifier);
    // The icon of a game input for the current prompt style.
    void GetGameInputIcon(StringCode code, uint64_t& family, uint64_t& spriteId);
    // Sets (or, with kRemoveModifier, removes) the modifier of the input for
    // the model of the pad behind the id, then applies and saves the sets.
    void SetIconModifier(int32_t id, int32_t spriteId);
    // Copies every model's set into the records of the devices of that model.
    void ApplyIconModifiers();
    void LoadIconModifiers();
    void SaveIconModifiers();
    // Makes the Steam Input glyph screens of `glyphScreens`.
    void PrepareGlyphScreens();


    // ---- State (read by the configuration screens) ----------------------
    std::array<InputDevice, kDeviceRecords> devices;
    std::vector<IconModifierSet> iconModifierSets;
    SaveFileHandler* store = nullptr;
    std::deque<PadPreset> padPresets;
    InputState idle;  // stays zero
    InputState mouse[kMouseButtons];
    InputState keyboard[kKeyCount];
    PadState pads[kDeviceRecords];  // block 0 is never filled
    int32_t steamControllerCount = 0;
    uint64_t steamControllers[kMaxPads] = {};
    uint64_t lastSteamController = 0;
    std::map<StringCode, SteamInputAction> steamActions;
    std::map<StringCode, SteamActionSet> steamActionSets;
    std::map<uint64_t, int32_t> layerStates;  // by action-set handle
    tsl::robin_map<StringCode, std::unique_ptr<GameInput>> gameInputs;
    std::vector<GameInput*> gameInputOrder;  // registration order, the evaluation order
    int32_t padCount = 0;
    int32_t newInputIds[kNewInputSlots];
    char keyNamesJp[kKeyCount][64];
    char keyNamesEn[kKeyCount][64];
    int32_t promptStyle = kPromptNone;
    int32_t lastPadDevice = -1;
    uint8_t steamInputActive = 0;
    int32_t glyphScreens[kGlyphOrigins];
    int32_t configGroup = 0;
    int32_t configGroupCount = 0;
    std::array<std::vector<ConfigRow>, kConfigGroupSlots> keyConfigRows;
    std::array<std::vector<ConfigRow>, kConfigGroupSlots> padConfigRows;
    std::vector<StringCode> configurableCodes;

private:
    InputControl(const InputControl&) = delete;
    InputControl& operator=(const InputControl&) = delete;

    void ClearState();
    void UpdateKeyboardAndMouse(double frameStep);
    void UpdatePads(double frameStep);
    void UpdateSteamInput(double frameStep);
    void EvaluateGameInput(GameInput& input, double frameStep, const char* callerTag);
    const InputState& PadInputState(int device, int32_t code) const;
    int32_t FirstPadBinding(StringCode code, bool xinput, uint8_t fallback);
};
