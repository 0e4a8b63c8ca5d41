/*
 * Picks the sprite that shows an input id or a game input, and keeps the per-model icon modifiers
 * and Steam Input glyph screens such a pick may return. GetGameInputIcon turns a game input into
 * an input id according to the prompt style, and GetInputIcon maps that id to a sprite family and
 * id, preferring a modifier of the id's pad. Modifiers live in iconModifierSets keyed by
 * controller model: SetIconModifier edits them, ApplyIconModifiers copies them into every device's
 * maps, and Save/LoadIconModifiers move them to and from the store as fixed little-endian records.
 * GetGameInputIcon only reads glyphScreens, which PrepareGlyphScreens fills.
 */
#include "engine/media/button_icons.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "kit/graphics.h"
#include "steam/steam_api.h"

namespace {

// Appends the low `bytes` bytes of value, least significant first, so PutLE(out, 0x0102, 2)
// appends 0x02 then 0x01; higher bytes of value are dropped.
void PutLE(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reverses PutLE for in[at] to in[at + bytes - 1], which the caller keeps inside the string; each
// byte is read unsigned, so a byte such as 0xFF does not sign-extend into the upper bits.
uint64_t GetLE(const std::string& in, size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
    return value;
}

}  // namespace

void InputControl::GetInputIcon(int32_t id, uint64_t& family, uint64_t& spriteId, uint8_t noModifier) {
    // A modifier replaces the default icon only when the caller allows it and the id's pad has one
    // for that input code.
    if (!noModifier) {
        // An id above kDeviceStride carries its pad: id = 2 * kDeviceStride + c gives device 2 and
        // code c; a bare code falls back to the last pad used.
        const int device = id > kDeviceStride ? id / kDeviceStride : lastPadDevice;
        if (device >= 1 && device <= kMaxPads) {
            const auto found = devices[device].iconModifiers.find(id % kDeviceStride);
            if (found != devices[device].iconModifiers.end()) {
                family = kIconFamilyModifier;
                // Through int64_t, so a negative sprite id sign-extends into the 64-bit id; the
                // same cast is used for the plain code below.
                spriteId = static_cast<uint64_t>(static_cast<int64_t>(found->second));
                return;
            }
        }
    }
    // The family follows the bare code's range: below 10000 is a key, then the XInput and
    // DirectInput ranges; any other code leaves family and spriteId at 0.
    const int32_t code = id > kDeviceStride ? id % kDeviceStride : id;
    family = 0;
    spriteId = 0;
    if (code < 10000) {
        family = kIconFamilyKeyboard;
    } else if (IsXInputFamily(code)) {
        family = kIconFamilyXInput;
    } else if (IsDirectInputFamily(code)) {
        family = kIconFamilyDirectInput;
    } else {
        return;
    }
    spriteId = static_cast<uint64_t>(static_cast<int64_t>(code));
}

void InputControl::GetGameInputIcon(StringCode code, uint64_t& family, uint64_t& spriteId) {
    family = 0;
    spriteId = 0;
    switch (promptStyle) {
    case kPromptXInput:
        // Pad styles show the binding held in slot 1 of the game input.
        GetInputIcon(GetXInputBinding(code, 1), family, spriteId, 0);
        return;
    case kPromptDirectInput:
        GetInputIcon(GetDirectInputBinding(code, 1), family, spriteId, 0);
        return;
    case kPromptKeyboard: {
        // The first key slot that is not -1 is shown; with none bound, or no such game input, -1
        // goes on to GetInputIcon.
        int32_t id = -1;
        if (const GameInput* input = FindGameInput(code)) {
            for (int32_t slot : input->current.keyIds) {
                if (slot != -1) {
                    id = slot;
                    break;
                }
            }
        }
        GetInputIcon(id, family, spriteId, 0);
        return;
    }
    case kPromptSteamInput: {
        const GameInput* input = FindGameInput(code);
        steam::Input* steamInput = steam::SteamInput();
        // Without the game input, the Steam Input interface or a registered action for it, family
        // and spriteId stay 0.
        if (!input || !steamInput) return;
        const auto action = steamActions.find(input->steamActionCode);
        if (action == steamActions.end()) return;
        int origins[steam::kMaxOrigins] = {};
        // The count reported by Steam is capped at the array size, so origins is never read past
        // its end.
        const int count = std::min(steamInput->GetDigitalActionOrigins(
                                       lastSteamController, action->second.actionSetHandle,
                                       action->second.digitalActionHandle, origins),
                                   steam::kMaxOrigins);
        // The first origin that has a glyph slot wins; its prepared glyph screen is shown as a raw
        // graph handle.
        for (int i = 0; i < count; ++i) {
            if (origins[i] >= 0 && origins[i] < kGlyphOrigins) {
                family = GraphCtrl::family_GraphHandle;
                spriteId = static_cast<uint64_t>(static_cast<int64_t>(glyphScreens[origins[i]]));
                return;
            }
        }
        return;
    }
    default:
        return;  // nothing pressed yet
    }
}

void InputControl::SetIconModifier(int32_t id, int32_t spriteId) {
    // Modifiers are keyed by the pad's model code rather than the pad, so every pad of the same
    // model shares the edit; a pad with model code 0 is ignored.
    const int device = id / kDeviceStride;
    // Only the pad records carry a model; the any-pad device has none.
    if (device < 1 || device > kMaxPads) return;
    const StringCode nameCode = devices[device].nameCode;
    if (nameCode == 0) return;
    const int32_t code = id % kDeviceStride;

    auto set = std::find_if(iconModifierSets.begin(), iconModifierSets.end(),
                            [nameCode](const IconModifierSet& s) { return s.nameCode == nameCode; });
    if (set != iconModifierSets.end()) {
        // kRemoveModifier erases the entry; any other sprite adds or replaces it.
        if (spriteId == kRemoveModifier)
            set->modifiers.erase(code);
        else
            set->modifiers[code] = spriteId;
    } else {
        // Removing from a model with no set changes nothing, so this returns before applying or
        // saving.
        if (spriteId == kRemoveModifier) return;
        IconModifierSet created;
        created.nameCode = nameCode;
        created.modifiers[code] = spriteId;
        iconModifierSets.push_back(std::move(created));
    }
    // Every edit is pushed to all devices and written to the store at once.
    ApplyIconModifiers();
    SaveIconModifiers();
}

void InputControl::ApplyIconModifiers() {
    // Each device's two maps are rebuilt from scratch, so a removed modifier or a pad that changed
    // model keeps no old entry; a device with model code 0 ends up empty.
    for (InputDevice& device : devices) {
        device.iconModifiers.clear();
        device.orderedIconModifiers.clear();
        if (device.nameCode == 0) continue;
        for (const IconModifierSet& set : iconModifierSets) {
            if (set.nameCode != device.nameCode) continue;
            for (const auto& [code, sprite] : set.modifiers) {
                device.iconModifiers[code] = sprite;
                device.orderedIconModifiers[code] = sprite;
            }
            break;  // the first set of a model is the one looked up
        }
    }
}

void InputControl::SaveIconModifiers() {
    // Without a store nothing is written and the sets live only in memory.
    if (!store) return;
    std::string bytes;
    for (const IconModifierSet& set : iconModifierSets) {
        // By input code, so equal sets give equal settings files.
        std::vector<std::pair<int32_t, int32_t>> entries(set.modifiers.begin(), set.modifiers.end());
        std::sort(entries.begin(), entries.end());
        // Each record holds 8 bytes of model code, 4 of input code, 4 of sprite and 8 zero bytes,
        // all little-endian; negative codes and sprites are kept as 32-bit two's complement. A
        // model with no modifiers writes no record.
        for (const auto& [code, sprite] : entries) {
            PutLE(bytes, set.nameCode, 8);
            PutLE(bytes, static_cast<uint32_t>(code), 4);
            PutLE(bytes, static_cast<uint32_t>(sprite), 4);
            PutLE(bytes, 0, 8);
        }
    }
    Log::Info("SaveIconModifiers", "Saved iconmod-settings: %d bytes", static_cast<int>(bytes.size()));
    // The whole list replaces slot 0 of the category.
    store->SetString(kIconModifierCategory, 0, std::move(bytes));
}

void InputControl::LoadIconModifiers() {
    if (!store) return;
    const char* source = "LoadIconModifiers";
    const std::string bytes = store->GetString(kIconModifierCategory, 0);
    Log::Info(source, "the string is %d bytes", static_cast<int>(bytes.size()));
    // The stored list replaces the sets in memory, even when it is empty.
    iconModifierSets.clear();
    int processed = 0;
    // A trailing partial record is ignored.
    for (size_t at = 0; at + kIconModifierRecord <= bytes.size(); at += kIconModifierRecord) {
        // Fields come from the first 16 bytes of each record; any bytes after them in the record
        // are skipped.
        const StringCode nameCode = GetLE(bytes, at, 8);
        // Through uint32_t then int32_t, so a stored 0xFFFFFFFB comes back as -5.
        const auto code = static_cast<int32_t>(static_cast<uint32_t>(GetLE(bytes, at + 8, 4)));
        const auto sprite = static_cast<int32_t>(static_cast<uint32_t>(GetLE(bytes, at + 12, 4)));
        Log::Info(source, "Reconstructed Data: controller %llu, inputID %d -> sprite %d",
                  static_cast<unsigned long long>(nameCode), code, sprite);
        auto set = std::find_if(iconModifierSets.begin(), iconModifierSets.end(),
                                [nameCode](const IconModifierSet& s) { return s.nameCode == nameCode; });
        // Records of one model gather into one set, in the order models first appear; a repeated
        // input code keeps the later sprite.
        if (set == iconModifierSets.end()) {
            iconModifierSets.push_back(IconModifierSet{nameCode, {}});
            set = iconModifierSets.end() - 1;
        }
        set->modifiers[code] = sprite;
        ++processed;
    }
    Log::Info(source, "processed %d icon mods", processed);
    // Loading updates the devices but does not write back to the store.
    ApplyIconModifiers();
}

void InputControl::PrepareGlyphScreens() {
    // The caller's draw target, brightness and filter are saved here and restored after the loop.
    const int target = kit::GetDrawScreen();
    int red = 255, green = 255, blue = 255;
    kit::GetDrawBright(&red, &green, &blue);
    const int filter = kit::GetDrawMode();
    kit::SetDrawMode(1);

    steam::Input* steamInput = steam::SteamInput();
    // With no Steam Input interface the loop does nothing; an origin that already has a screen is
    // skipped, and one that failed stays -1 and is tried again on the next call.
    for (int origin = 0; origin < kGlyphOrigins && steamInput; ++origin) {
        if (glyphScreens[origin] != -1) continue;
        const char* path = steamInput->GetGlyphPathForOrigin(origin);
        if (!path) continue;
        const int image = kit::LoadImage(path);
        if (image == -1) continue;
        int w = 0, h = 0;
        kit::GetImageSize(image, &w, &h);
        const int screen = kit::MakeScreen(kGlyphScreenWidth, kGlyphScreenHeight, true);
        // On failure the image and any new screen are released, leaving the origin unset.
        if (screen == -1 || w <= 0 || h <= 0) {
            kit::DeleteImage(image);
            if (screen != -1) kit::DeleteImage(screen);
            continue;
        }
        kit::SetDrawScreen(screen);
        // Scales the glyph to 24 pixels each way: a 48 by 32 image gives sx 0.5 and sy 0.75. With
        // the rotation centre at the image's middle, (14, 13) is where that middle lands on the
        // screen.
        const double sx = 24.0 / w, sy = 24.0 / h;
        const float cx = w / 2.0f, cy = h / 2.0f;
        // Four black copies around the centre make a one-pixel outline.
        kit::SetDrawBright(0, 0, 0);
        static constexpr float kOutline[4][2] = {{13, 13}, {15, 13}, {14, 12}, {14, 14}};
        for (const auto& at : kOutline) kit::DrawRotaImage3F(at[0], at[1], cx, cy, sx, sy, 0.0, image, true);
        kit::SetDrawBright(255, 255, 255);
        kit::DrawRotaImage3F(14, 13, cx, cy, sx, sy, 0.0, image, true);
        // The source image is released once drawn; the screen keeps the result, and its handle is
        // what GetGameInputIcon returns.
        kit::DeleteImage(image);
        glyphScreens[origin] = screen;
    }

    kit::SetDrawScreen(target);
    kit::SetDrawMode(filter);
    kit::SetDrawBright(red, green, blue);
}
