/*
 * Samples the keyboard, the mouse and either the kit's pads or the Steam Input actions on each
 * update, keeps an InputState per physical input, then evaluates every registered game input from
 * its bindings. GetInstance runs SetUp on first use, which clears state, enumerates devices and
 * builds key names. Initialize must follow game-input registration, because it fetches Steam
 * handles and loads stored bindings for the inputs registered so far. Each UpdateInputs call
 * resets newInputIds, samples devices (NoteInputEvent records prompt style and new ids), then runs
 * EvaluateGameInput in registration order. FlagQueried marks drive the Steam layer state machine
 * that UpdateSteamInput advances.
 */
#include "engine/media/input_control.h"

#include "engine/media/media_parts.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/app_class.h"
#include "engine/media/input_names.h"
#include "kit/input.h"
#include "steam/steam_api.h"

namespace {

// A setting written at initialisation that nothing reads.
constexpr StringCode kUnusedSettingCategory = 0xdc38912469e4fb05;
constexpr StringCode kUnusedSettingKey = 0x1f3a84c35d59458b;

constexpr StringCode kJapanese = StrCode("japanese");

// A key or mouse button: the release keeps the press's counts until the next
// release.
void StepHeld(InputState& s, bool down, double frameStep) {
    if (down) {
        s.isDown = 1;
        s.downFrames += 1;
        s.heldTime += frameStep;
    } else {
        s.isDown = 0;
        // A pad button that is down for three frames leaves lastDownFrames at 3 on the first up
        // frame. The next up frame copies the now-zero downFrames, so the count survives one idle
        // frame unless a new press starts at once.
        s.lastDownFrames = s.downFrames;
        s.lastHeldTime = s.heldTime;
        s.downFrames = 0;
        s.heldTime = 0.0;
    }
}

// A pad button or hat direction: the release's counts last one frame.
void StepPadButton(InputState& s, bool down, double frameStep) {
    // Zeroing first means a pad button pressed again right after a release starts its new press
    // with last counts of 0, whereas a key keeps the previous press's counts while held.
    s.lastDownFrames = 0;
    s.lastHeldTime = 0.0;
    StepHeld(s, down, frameStep);
}

double Clamp(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// Maps the signed 16-bit stick range onto -1..1: -32768 gives -1, 32767 gives 1, and 0 gives about
// 0.0000153.
double StickValue(int raw) { return Clamp(-1.0 + 2.0 * (raw + 32768) / 65535.0, -1.0, 1.0); }

// The four directions (up, right, down, left) of a POV angle; none for a
// centred hat or an angle between the eight directions.
void HatDirections(int pov, bool out[4]) {
    // The angle is in hundredths of a degree clockwise from up, so 4500 sets both up and right.
    // Any value not listed, including the centred reading, sets no direction.
    out[0] = pov == 0 || pov == 4500 || pov == 31500;
    out[1] = pov == 4500 || pov == 9000 || pov == 13500;
    out[2] = pov == 13500 || pov == 18000 || pov == 22500;
    out[3] = pov == 22500 || pov == 27000 || pov == 31500;
}

}  // namespace

InputControl& InputControl::GetInstance() {
    InputControl& input = *CurrentMediaParts().input;
    // Set up on first use, not when built: the set-up asks the kit for its
    // pads, which must not happen before start-up has configured the kit.
    if (!input.setUpDone) {
        input.setUpDone = true;
        input.SetUp();
    }
    return input;
}

void InputControl::ClearState() {
    idle = InputState{};
    for (InputState& s : keyboard) s = InputState{};
    for (InputState& s : mouse) s = InputState{};
    for (PadState& p : pads) p = PadState{};
    padCount = 0;
}

void InputControl::SetUp() {
    ClearState();
    ReloadInputDevices();
    // -1 marks a free slot; NoteInputEvent fills the first one.
    std::fill(std::begin(newInputIds), std::end(newInputIds), -1);
    promptStyle = kPromptNone;
    lastPadDevice = -1;

    for (int code = 0; code < kKeyCount; ++code) {
        // Every code first gets a numbered placeholder name, so codes that the table rows do not
        // cover still have a name.
        std::snprintf(keyNamesJp[code], sizeof keyNamesJp[code], "[キー番号 %d]", code);
        std::snprintf(keyNamesEn[code], sizeof keyNamesEn[code], "[KEY ID %d]", code);
    }
    int rowCount = 0;
    const KeyNameRow* rows = GetKeyNameRows(&rowCount);
    for (int i = 0; i < rowCount; ++i) {
        const KeyNameRow& row = rows[i];
        std::snprintf(keyNamesEn[row.code], sizeof keyNamesEn[row.code], "%s", row.english);
        // A row without Japanese text uses its English name in both tables.
        std::snprintf(keyNamesJp[row.code], sizeof keyNamesJp[row.code], "%s", row.japanese ? row.japanese : row.english);
    }

    steamInputActive = 0;
    configGroup = 0;
    configGroupCount = 2;
    std::fill(std::begin(glyphScreens), std::end(glyphScreens), -1);
}

void InputControl::ReloadInputDevices() {
    std::fill(std::begin(steamControllers), std::end(steamControllers), 0);
    steamControllerCount = 0;
    // Without the Steam Input interface there are no Steam controllers and
    // the kit's pads are read instead.
    if (steam::Input* steamInput = steam::SteamInput()) {
        steam::InputHandle handles[steam::kMaxControllers] = {};
        // Capped at kMaxPads because steamControllers holds 16 handles; a negative count becomes 0
        // and copies nothing.
        const int count = std::clamp(steamInput->GetConnectedControllers(handles), 0, kMaxPads);
        std::copy(handles, handles + count, steamControllers);
        steamControllerCount = count;
    }
    // This flag decides whether UpdateInputs reads Steam actions or the kit's pads.
    steamInputActive = steamControllerCount > 0 ? 1 : 0;

    // Clears names and modifiers from an earlier enumeration so that an unplugged pad leaves
    // nothing behind; ApplyIconModifiers refills the modifiers below.
    for (InputDevice& device : devices) {
        device.productName.clear();
        device.nameCode = 0;
        device.iconModifiers.clear();
        device.orderedIconModifiers.clear();
    }
    lastPadDevice = -1;

    kit::ReinitPads();
    if (steamInputActive) {
        // With Steam Input active no kit pad is counted, so UpdatePads, PadInputState and axis
        // evaluation all see zero pads.
        padCount = 0;
    } else {
        // Only 16 pad blocks exist, whatever the kit enumerates.
        padCount = std::clamp(kit::GetPadCount(), 0, kMaxPads);
        // Pads are numbered from 1 because device 0 is the keyboard and mouse.
        for (int p = 1; p <= padCount; ++p) {
            const uint8_t isXInput = kit::GetPadType(p) == kit::kPadXInput ? 1 : 0;
            pads[p].isXInput = isXInput;
            std::string instanceName, productName;
            kit::GetPadName(p, &instanceName, &productName);
            InputDevice& device = devices[p];
            device.productName = productName;
            device.nameCode = StrCode(productName);
            device.isXInput = isXInput;
            Log::Info("ReloadInputDevices", "controller %d : `%s` / `%s` ", p, instanceName.c_str(),
                      productName.c_str());
            Log::Info("ReloadInputDevices", "controller %d - stringcoded: %llu", p,
                      static_cast<unsigned long long>(device.nameCode));
        }
    }
    // Runs after every device has its nameCode, because the sets are copied to devices by model.
    ApplyIconModifiers();
}

void InputControl::Initialize() {
    steam::Input* steamInput = steam::SteamInput();
    if (steamInput) steamInput->Init(true);

    for (GameInput* input : gameInputOrder) {
        // A game input without a Steam action (code 0) has no handles to get.
        if (input->steamActionCode != 0) {
            // operator[] creates the entry when the code has none yet.
            SteamInputAction& action = steamActions[input->steamActionCode];
            action.actionCode = input->steamActionCode;
            action.digitalActionHandle = steamInput ? steamInput->GetDigitalActionHandle(action.actionName.c_str()) : 0;
            auto set = steamActionSets.find(action.actionSetCode);
            // Each action set's handle is fetched only once, by the first action of that set.
            if (set == steamActionSets.end()) {
                SteamActionSet created;
                created.handle = steamInput ? steamInput->GetActionSetHandle(action.actionSetName.c_str()) : 0;
                created.isLayer = action.isLayer;
                set = steamActionSets.emplace(action.actionSetCode, std::move(created)).first;
            }
            // Listed once, so an action shared by two game inputs counts once a frame.
            std::vector<StringCode>& codes = set->second.actionCodes;
            if (std::find(codes.begin(), codes.end(), action.actionCode) == codes.end()) codes.push_back(action.actionCode);
            action.actionSetHandle = set->second.handle;
        }
        // Clears the game input's counters and analog value before its bindings are loaded.
        input->isDown = 0;
        input->downFrames = 0;
        input->heldTime = 0.0;
        input->lastDownFrames = 0;
        input->lastHeldTime = 0.0;
        input->analogValue = 0.0;
    }

    PrepareGlyphScreens();

    SaveFileHandler& settings = SettingsStore();
    for (GameInput* input : gameInputOrder) {
        // RegisterDefault leaves store null; here every game input gets the settings store before
        // its stored bindings are loaded.
        input->store = &settings;
        input->LoadBindings();
    }
    if (settings.HasInt(kUnusedSettingCategory, kUnusedSettingKey))
        settings.GetInt(kUnusedSettingCategory, kUnusedSettingKey) = 25000;
    else
        settings.GetInt(kUnusedSettingCategory, kUnusedSettingKey);

    store = &settings;
    // The manager's own store is set first, so icon modifiers are loaded from the same settings.
    LoadIconModifiers();
}

void InputControl::UpdateInputs(double frameStep, const char* callerTag) {
    // Reset every update, so the list holds only ids seen during this update.
    std::fill(std::begin(newInputIds), std::end(newInputIds), -1);
    UpdateKeyboardAndMouse(frameStep);
    // Keyboard and mouse are always sampled; Steam actions replace the pads rather than adding to
    // them.
    if (steamInputActive)
        UpdateSteamInput(frameStep);
    else
        UpdatePads(frameStep);
    // Game inputs are evaluated after all sampling so that their bindings see this frame's states;
    // a null tag logs as empty.
    for (GameInput* input : gameInputOrder) EvaluateGameInput(*input, frameStep, callerTag ? callerTag : "");
}

void InputControl::UpdateKeyboardAndMouse(double frameStep) {
    uint8_t keys[kit::kKeyCount] = {};
    kit::GetKeyboardState(keys);
    for (int i = 0; i < kKeyCount; ++i) {
        InputState& s = keyboard[i];
        StepHeld(s, keys[i] != 0, frameStep);
        // Every down frame is noted, so a held key keeps filling newInputIds; only its first frame
        // can change the prompt style.
        if (s.isDown) NoteInputEvent(i, s.downFrames);
    }
    const int mask = kit::GetMouseButtons();
    for (int n = 0; n < kMouseButtons; ++n) {
        InputState& s = mouse[n];
        // Bit n of the mask is mouse button n.
        StepHeld(s, (mask >> n) & 1, frameStep);
        if (s.isDown) NoteInputEvent(kMouseBase + n, s.downFrames);
    }
}

void InputControl::UpdatePads(double frameStep) {
    for (int p = 1; p <= padCount; ++p) {
        PadState& pad = pads[p];
        // Ids are device times 100000 plus code: pad 2's XInput button 3 is 200000 + 10000 + 3 =
        // 210003.
        const int32_t base = kDeviceStride * p;
        if (pad.isXInput) {
            kit::XInputState state{};
            kit::GetPadXInputState(p, &state);
            for (int j = 0; j < kXInputButtons; ++j) {
                InputState& s = pad.buttons[j];
                StepPadButton(s, state.buttons[j] != 0, frameStep);
                if (s.isDown) NoteInputEvent(base + kXInputButtonBase + j, s.downFrames);
            }
            // Trigger readings of 0..255 become 0..1.
            pad.axes[0] = Clamp(state.leftTrigger / 255.0, 0.0, 1.0);
            pad.axes[1] = Clamp(state.rightTrigger / 255.0, 0.0, 1.0);
            pad.axes[2] = StickValue(state.thumbLX);
            pad.axes[3] = StickValue(state.thumbLY);
            pad.axes[4] = StickValue(state.thumbRX);
            pad.axes[5] = StickValue(state.thumbRY);
            for (int k = 0; k < kAxes; ++k) {
                // Axis events pass count 0, so they update the prompt style on every frame past
                // ±0.5. The negative side is offset by 10: pad 1's LY at -0.8 gives 100000 + 12010
                // + 3 = 112013.
                if (pad.axes[k] > 0.5) NoteInputEvent(base + kXInputAxisBase + k, 0);
                if (pad.axes[k] < -0.5) NoteInputEvent(base + kXInputAxisBase + 10 + k, 0);
            }
        } else {
            kit::DirectInputState state{};
            kit::GetPadDirectInputState(p, &state);
            for (int j = 0; j < kDirectInputButtons; ++j) {
                InputState& s = pad.buttons[j];
                StepPadButton(s, state.buttons[j] != 0, frameStep);
                if (s.isDown) NoteInputEvent(base + kDirectInputButtonBase + j, s.downFrames);
            }
            for (int h = 0; h < kHats; ++h) {
                bool directions[4];
                HatDirections(state.pov[h], directions);
                for (int d = 0; d < 4; ++d) {
                    // Hat 1 pointing down is stored in hats[6] and noted as code 11500 + 10 + 2 =
                    // 11512.
                    InputState& s = pad.hats[4 * h + d];
                    StepPadButton(s, directions[d], frameStep);
                    if (s.isDown) NoteInputEvent(base + kHatBase + 10 * h + d, s.downFrames);
                }
            }
            const int raw[kAxes] = {state.x, state.y, state.z, state.rx, state.ry, state.rz};
            for (int k = 0; k < kAxes; ++k) {
                // A raw value of 500 gives 0.5; anything beyond ±1000 clamps to ±1.
                pad.axes[k] = Clamp(raw[k] / 1000.0, -1.0, 1.0);
                if (pad.axes[k] > 0.5) NoteInputEvent(base + kDirectInputAxisBase + k, 0);
                if (pad.axes[k] < -0.5) NoteInputEvent(base + kDirectInputAxisBase + 10 + k, 0);
            }
        }
    }
}

void InputControl::UpdateSteamInput(double frameStep) {
    steam::Input* steamInput = steam::SteamInput();
    if (!steamInput) return;
    steamInput->RunFrame();

    // A wanted layer is activated on the next update, stays while it is
    // marked every frame and is dropped one update after the marks stop.
    for (auto& [handle, state] : layerStates) {
        switch (state) {
            case kLayerWanted:
                steamInput->ActivateActionSetLayer(steam::kAllControllers, handle);
                state = kLayerActive;
                break;
            case kLayerActive:
                // Reached when no FlagQueried marked the layer since the previous update.
                steamInput->DeactivateActionSetLayer(steam::kAllControllers, handle);
                state = kLayerInactive;
                break;
            case kLayerActiveWanted:
                state = kLayerActive;
                break;
            default:
                break;
        }
    }

    for (const auto& [setCode, set] : steamActionSets) {
        for (StringCode actionCode : set.actionCodes) {
            auto found = steamActions.find(actionCode);
            if (found == steamActions.end()) continue;
            SteamInputAction& action = found->second;
            uint64_t controller = 0;
            bool down = false;
            // The first controller that reports the action down wins, and the search stops there.
            for (int c = 0; c < steamControllerCount && !down; ++c) {
                const steam::DigitalActionData data =
                    steamInput->GetDigitalActionData(steamControllers[c], action.digitalActionHandle);
                if (data.state && data.active) {
                    down = true;
                    controller = steamControllers[c];
                }
            }
            InputState& s = action.state;
            if (down) {
                s.downFrames += 1;
                s.isDown = 1;
                s.heldTime += frameStep;
                // Only the first down frame switches the prompt style to Steam Input and records
                // which controller pressed.
                if (s.downFrames == 1) {
                    promptStyle = kPromptSteamInput;
                    lastSteamController = controller;
                }
            } else {
                // Release bookkeeping matches StepHeld: the counts are copied to the last fields
                // and then zeroed.
                s.lastDownFrames = s.downFrames;
                s.lastHeldTime = s.heldTime;
                s.isDown = 0;
                s.downFrames = 0;
                s.heldTime = 0.0;
            }
        }
    }
}

void InputControl::NoteInputEvent(int32_t id, int32_t count) {
    // Only analog events (count 0) and first down frames (count 1) change the prompt style, so a
    // key being held does not flip it back. Codes below 10000 are the keyboard or the mouse, and
    // pad codes pick XInput or DirectInput by family.
    if (count == 0 || count == 1) {
        const int32_t code = id % kDeviceStride;
        if (code < 10000) {
            promptStyle = kPromptKeyboard;
        } else if (IsXInputFamily(code)) {
            lastPadDevice = id / kDeviceStride;
            promptStyle = kPromptXInput;
        } else {
            lastPadDevice = id / kDeviceStride;
            promptStyle = kPromptDirectInput;
        }
    }
    // When all ten slots are taken, the id is dropped.
    for (int32_t& slot : newInputIds) {
        if (slot == -1) {
            slot = id;
            return;
        }
    }
}

const InputState& InputControl::PadInputState(int device, int32_t code) const {
    // Pads beyond the enumerated ones were never sampled.
    if (device < 1 || device > padCount) return idle;
    const PadState& pad = pads[device];
    if (pad.isXInput) {
        // An XInput pad answers only its button codes; hat, axis and DirectInput codes read idle.
        if (code >= kXInputButtonBase && code < kXInputButtonBase + kXInputButtons) return pad.buttons[code - kXInputButtonBase];
        return idle;
    }
    if (code >= kDirectInputButtonBase && code < kDirectInputButtonBase + kDirectInputButtons)
        return pad.buttons[code - kDirectInputButtonBase];
    // Code 11512 gives hat 1, direction 2, which is hats[6]; code 11507 has direction 7 and reads
    // idle.
    if (code >= kHatBase && code <= 11999) {
        const int hat = (code - kHatBase) / 10;
        const int direction = (code - kHatBase) % 10;
        if (hat < kHats && direction < 4) return pad.hats[4 * hat + direction];
    }
    return idle;
}

const InputState& InputControl::GetInputState(int32_t id) const {
    // Ids come from the settings file too, so every range is checked.
    if (id < 0) return idle;
    // Keyboard codes 0-255; codes 256-999 have no state and read idle.
    if (id < kMouseBase) return id < kKeyCount ? keyboard[id] : idle;
    // Mouse codes 1000-1007; codes 1008-9999 read idle.
    if (id < 10000) return id - kMouseBase < kMouseButtons ? mouse[id - kMouseBase] : idle;
    const int device = id / kDeviceStride;
    const int32_t code = id % kDeviceStride;
    // PadInputState also rejects pads above padCount.
    if (device >= 1 && device <= kMaxPads) return PadInputState(device, code);
    if (device != kAnyPadDevice) return idle;

    // Any pad: the one held longest, else the one whose last press was longest.
    const InputState* held = nullptr;
    const InputState* released = nullptr;
    for (int d = 1; d <= kMaxPads; ++d) {
        const InputState& s = PadInputState(d, code);
        // If pad 2 has been down for 5 frames and pad 4 for 9, pad 4 is chosen. On a tie the
        // lower-numbered pad is kept, because the comparison is strict.
        if (s.downFrames > 0 && (!held || s.downFrames > held->downFrames)) held = &s;
        if (s.lastDownFrames > 0 && (!released || s.lastDownFrames > released->lastDownFrames)) released = &s;
    }
    if (held) return *held;
    if (released) return *released;
    return idle;
}

std::string InputControl::GetInputName(int32_t id) const {
    const bool japanese = AppClass::GetInstance().GetLanguage() == kJapanese;
    return FormatInputName(id, japanese, japanese ? keyNamesJp : keyNamesEn);
}

// ---- Game inputs -----------------------------------------------------------

GameInput* InputControl::GetGameInput(const char* name) {
    // A null name is treated as the empty name.
    const char* text = name ? name : "";
    const StringCode code = StrCode(text);
    // A duplicate name returns the existing game input and leaves the registration order
    // unchanged.
    if (GameInput* existing = FindGameInput(code)) return existing;
    auto created = std::make_unique<GameInput>(text);
    GameInput* input = created.get();
    // Each GameInput is held by unique_ptr, so its address stays fixed when the map rehashes and
    // gameInputOrder stays valid.
    gameInputs.emplace(code, std::move(created));
    gameInputOrder.push_back(input);
    return input;
}

GameInput* InputControl::FindGameInput(StringCode code) {
    const auto found = gameInputs.find(code);
    return found == gameInputs.end() ? nullptr : found->second.get();
}

GameInput* InputControl::RegisterDefault(const char* name, int32_t id) {
    GameInput* input = GetGameInput(name);
    input->store = nullptr;
    // A negative id registers the game input without adding a binding.
    if (id < 0) return input;
    int32_t* currentIds = input->current.keyIds;
    int32_t* defaultIds = input->defaults.keyIds;
    int32_t bound = id;
    // Ids from 10000 up are pad bindings. A bare pad code is bound to any pad, so 10003 becomes
    // 1710003, while an id that already carries a device is kept as it is.
    if (id >= 10000) {
        currentIds = input->current.padIds;
        defaultIds = input->defaults.padIds;
        if (id < kDeviceStride) bound = id + kAnyPadDevice * kDeviceStride;
    }
    // Fills the first free slot of both the current and the default bindings; when every slot is
    // taken, the id is not added.
    for (int slot = 0; slot < GameInput::kSlots; ++slot) {
        if (currentIds[slot] == -1) {
            currentIds[slot] = bound;
            defaultIds[slot] = bound;
            break;
        }
    }
    return input;
}

void InputControl::AddToConfigGroup(const char* name) {
    const StringCode code = StrCode(name ? name : "");
    if (const GameInput* input = FindGameInput(code)) {
        // An unknown game input or an out-of-range group adds no rows, but the code is still
        // recorded as configurable below.
        if (configGroup >= 0 && configGroup < kConfigGroupSlots) {
            if (!input->hiddenFromPadRows) {
                ConfigRow row;
                row.kind = input->padRowKind ? 0 : 2;
                row.code = code;
                padConfigRows[configGroup].push_back(row);
            }
            if (!input->hiddenFromKeyRows) {
                ConfigRow row;
                row.kind = input->keyRowKind ? 0 : 2;
                row.code = code;
                keyConfigRows[configGroup].push_back(row);
            }
        }
    }
    // Each code is listed once, however many groups the game input is added to.
    if (std::find(configurableCodes.begin(), configurableCodes.end(), code) == configurableCodes.end())
        configurableCodes.push_back(code);
}

std::array<std::vector<ConfigRow>, InputControl::kConfigGroupSlots>* InputControl::GetConfigState(uint8_t isPad) {
    return isPad ? &padConfigRows : &keyConfigRows;
}

void InputControl::FlagQueried(StringCode code) {
    // Layer states are tracked only while Steam Input is active.
    if (!steamInputActive) return;
    const GameInput* input = FindGameInput(code);
    if (!input) return;
    const auto action = steamActions.find(input->steamActionCode);
    if (action == steamActions.end() || !action->second.isLayer) return;
    int32_t& state = layerStates[action->second.actionSetHandle];
    // A missing handle entry starts as inactive (0). A second call in the same update turns
    // kLayerActiveWanted into kLayerWanted, so the next update activates the layer again.
    state = state == kLayerActive ? kLayerActiveWanted : kLayerWanted;
}

int32_t InputControl::GetDownFrames(StringCode code) {
    const GameInput* input = FindGameInput(code);
    if (!input) return 0;
    FlagQueried(code);
    return input->downFrames;
}

int32_t InputControl::FirstPadBinding(StringCode code, bool xinput, uint8_t fallback) {
    const GameInput* input = FindGameInput(code);
    if (!input) return -1;
    // Bindings are scanned in slot order, skipping -1, and the device is stripped from each one.
    for (int32_t id : input->current.padIds) {
        if (id < 0) continue;
        const int32_t padCode = id % kDeviceStride;
        if (xinput ? IsXInputFamily(padCode) : IsDirectInputFamily(padCode)) return padCode;
    }
    // The recursive call passes fallback 0, so the family switches at most once.
    return fallback ? FirstPadBinding(code, !xinput, 0) : -1;
}

int32_t InputControl::GetXInputBinding(StringCode code, uint8_t fallback) { return FirstPadBinding(code, true, fallback); }

int32_t InputControl::GetDirectInputBinding(StringCode code, uint8_t fallback) {
    return FirstPadBinding(code, false, fallback);
}

PadPreset* InputControl::AddPadPreset(StringCode presetCode, StringCode nameCode) {
    // A deque keeps earlier presets' addresses fixed, so returned pointers stay valid after later
    // additions.
    PadPreset& preset = padPresets.emplace_back();
    preset.presetCode = presetCode;
    preset.nameCode = nameCode;
    return &preset;
}

void InputControl::EvaluateGameInput(GameInput& input, double frameStep, const char* callerTag) {
    // A game input may borrow the key or pad bindings of another one. An unset (0) or unknown
    // source falls back to its own bindings.
    const GameInput* keySource = input.current.keySource ? FindGameInput(input.current.keySource) : nullptr;
    const GameInput* padSource = input.current.padSource ? FindGameInput(input.current.padSource) : nullptr;
    if (!keySource) keySource = &input;
    if (!padSource) padSource = &input;

    bool active = false;
    double analog = 0.0;
    int32_t activeIds[2 * GameInput::kSlots];
    int activeCount = 0;

    // A down Steam action makes the input active and skips the binding loop entirely, so its
    // analog value stays 0.
    if (input.steamActionCode != 0) {
        const auto action = steamActions.find(input.steamActionCode);
        if (action != steamActions.end() && action->second.state.isDown) active = true;
    }

    // Slots 0 to kSlots-1 are key bindings and the rest are pad bindings; the loop stops at the
    // first slot that activates.
    for (int slot = 0; slot < 2 * GameInput::kSlots && !active; ++slot) {
        const bool padSlot = slot >= GameInput::kSlots;
        const int32_t id = padSlot ? padSource->current.padIds[slot - GameInput::kSlots] : keySource->current.keyIds[slot];
        if (id == -1) continue;
        // A pad slot's threshold of -1 means the default threshold.
        int32_t threshold = GameInput::kDefaultThreshold;
        if (padSlot && padSource->current.padThresholds[slot - GameInput::kSlots] != -1)
            threshold = padSource->current.padThresholds[slot - GameInput::kSlots];

        // A digital press sets the analog value to kDigitalAnalogValue; the axis check below still
        // runs for this slot.
        if (GetInputState(id).isDown) {
            activeIds[activeCount++] = id;
            active = true;
            analog = GameInput::kDigitalAnalogValue;
        }
        const int32_t code = id % kDeviceStride;
        // Only axis codes 12000-13999 go on to the analog check.
        if (code < kXInputAxisBase || code > 13999) continue;
        const bool xinputFamily = code < kDirectInputAxisBase;
        int axis = code - (xinputFamily ? kXInputAxisBase : kDirectInputAxisBase);
        double sign = 1.0;
        // Code 12013 becomes axis 3 with sign -1, so LY at -0.8 reads 0.8.
        if (axis >= 10) {
            sign = -1.0;
            axis -= 10;
        }
        if (axis >= kAxes) continue;  // a code from the settings file with no axis behind it
        const int device = id / kDeviceStride;
        for (int p = 1; p <= padCount; ++p) {
            // Device 17 and above scans every pad; a specific device checks only its own pad.
            if (device < kAnyPadDevice && device != p) continue;
            // The binding's family must match the pad's type, so a DirectInput axis never reads an
            // XInput pad.
            if ((pads[p].isXInput != 0) != xinputFamily) continue;
            const double value = sign * pads[p].axes[axis];
            analog = std::max(analog, value);
            // The threshold is in units of 1/100000: a value of 0.6 becomes 60000 and is compared
            // with it.
            if (value * 100000.0 > threshold) {
                activeIds[activeCount++] = id;
                active = true;
                break;
            }
        }
    }

    // Counters change only for game inputs that track activity; logging additionally needs
    // logActivity.
    if (input.trackActivity) {
        if (active) {
            input.downFrames += 1;
            input.isDown = 1;
            input.heldTime += frameStep;
            if (input.logActivity) {
                std::string list;
                for (int i = 0; i < activeCount; ++i) list += " " + std::to_string(activeIds[i]);
                Log::Info("UpdateInputs", "(%s) gameinput %s active for %d / activeInputIDs -%s", callerTag,
                          input.name.c_str(), input.downFrames, list.c_str());
            }
        } else {
            if (input.logActivity && input.downFrames > 0)
                Log::Info("UpdateInputs", "(%s) gameinput %s inactive - down.cycles was %d", callerTag,
                          input.name.c_str(), input.downFrames);
            input.lastHeldTime = input.heldTime;
            input.isDown = 0;
            input.lastDownFrames = input.downFrames;
            input.downFrames = 0;
            input.heldTime = 0.0;
        }
    }
    if (input.trackAnalog) {
        // Negative readings, such as an axis pushed the other way, become 0.
        double value = std::max(0.0, analog);
        if (value > 1.0 && value < GameInput::kDigitalAnalogValue) value = 1.0;
        input.analogValue = value;
    }
}

