// The options page's rows: the table, the labels and descriptions built from
// the settings store, and what left, right and ok do to each setting.
#include <algorithm>
#include <cstdio>
#include <span>

#include "engine/base/display_settings.h"
#include "engine/base/save_file_handler.h"
#include "engine/base/time_keeper.h"
#include "engine/media/app_class.h"
#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/settings.h"
#include "game/hud/hp_bar.h"
#include "game/menus/menu_state.h"
#include "game/menus/options_page.h"
#include "game/menus/options_rows.h"

namespace {

// Headings sit 25 px left of setting rows.
constexpr int kHeadingX = 100;
constexpr int kRowX = 125;
constexpr double kEntryScale = 5.0;
// The offset rows' range is ±500 ms; holding ok makes each step 10 ms instead of 1.
constexpr int kOffsetLimitMs = 500;
constexpr int kFastOffsetStep = 10;

struct ValueLabel {
    int value;
    const char* label;
    // listLabel takes the first ValueLabel whose value matches the setting.
    const char* description;  // null: the row's own description
};

// The setting is "button-guide-disabled", so 0 reads ON.
const ValueLabel kControlGuideLabels[] = {
    {0, "Control Guide -- ON", nullptr},
    {1, "Control Guide -- OFF", nullptr},
};
// 1 is listed first, so a value that never matched and has no text yet shows YES.
const ValueLabel kAdvancedDrawingLabels[] = {
    {1, "Adv. Drawing  -- YES", nullptr},
    {0, "Adv. Drawing  -- NO", nullptr},
};
const ValueLabel kImageQualityLabels[] = {
    {0, "Image Quality -- Original", "OPTIONS_DESC_IMAGE_QUALITY_ORIGINAL"},
    {1, "Image Quality -- Economy", "OPTIONS_DESC_IMAGE_QUALITY_ECONOMY"},
};
const ValueLabel kAssetLoadingLabels[] = {
    {0, "Asset Loading -- Saving", "OPTIONS_DESC_ASSET_LOADING_SAVING"},
    {1, "Asset Loading -- All-At-Once", "OPTIONS_DESC_ASSET_LOADING_ALL"},
};
const ValueLabel kFpsLimitLabels[] = {
    {1, "FPS Limit     -- YES", "OPTIONS_DESC_FPS_LIMIT_YES"},
    {0, "FPS Limit     -- NO", "OPTIONS_DESC_FPS_LIMIT_NO"},
};
// The audio-mode row is kListOrFirst, so a value outside 0..4 reads as Auto with Auto's
// description.
const ValueLabel kAudioModeLabels[] = {
    {0, "Audio Mode    -- Auto", "OPTIONS_DESC_AUDIO_MODE_AUTO"},
    {1, "Audio Mode    -- DirectSound", "OPTIONS_DESC_AUDIO_MODE_1"},
    {2, "Audio Mode    -- XAudio", "OPTIONS_DESC_AUDIO_MODE_2"},
    {3, "Audio Mode    -- WASAPI(Exclusive)", "OPTIONS_DESC_AUDIO_MODE_3"},
    {4, "Audio Mode    -- WASAPI(Shared)", "OPTIONS_DESC_AUDIO_MODE_4"},
};
const ValueLabel kGrazeSupportLabels[] = {
    {1, "Graze Support -- YES", nullptr},
    {0, "Graze Support -- NO", nullptr},
};
const ValueLabel kWaitModeLabels[] = {
    {0, "Wait Mode     -- LENIENT", "OPTIONS_DESC_WAIT_MODE_LENIENT"},
    {1, "Wait Mode     -- STRICT", "OPTIONS_DESC_WAIT_MODE_STRICT"},
};
const ValueLabel kBeatDisplayLabels[] = {
    {0, "Beat Display  -- OFF", "OPTIONS_DESC_BEAT_DISPLAY_OFF"},
    {1, "Beat Display  -- Type A1", "OPTIONS_DESC_BEAT_DISPLAY_A1"},
    {2, "Beat Display  -- Type A2", "OPTIONS_DESC_BEAT_DISPLAY_A2"},
    {3, "Beat Display  -- Type B1", "OPTIONS_DESC_BEAT_DISPLAY_B1"},
    {4, "Beat Display  -- Type B2", "OPTIONS_DESC_BEAT_DISPLAY_B2"},
};
const ValueLabel kDiagonalButtonLabels[] = {
    {0, "Diagonal Btn  -- DO NOTHING", "OPTIONS_DESC_DIAGONAL_NOTHING"},
    {1, "Diagonal Btn  -- MORE WINDOW", "OPTIONS_DESC_DIAGONAL_MORE_WINDOW"},
    {2, "Diagonal Btn  -- ROTATE 45' COUNTER-CLOCKWISE", "OPTIONS_DESC_DIAGONAL_ROTATE_CCW"},
    {3, "Diagonal Btn  -- ROTATE 45' CLOCKWISE", "OPTIONS_DESC_DIAGONAL_ROTATE_CW"},
};
// The listed values are 0, 1, 3 and 7, each adding one more bit; kDamageNumberCycle steps through
// them in this order.
const ValueLabel kDamageNumberLabels[] = {
    {0, "Damage Number -- DISABLED", "OPTIONS_DESC_DAMAGE_NUMBER_NONE"},
    {1, "Damage Number -- ENEMY DMG", "OPTIONS_DESC_DAMAGE_NUMBER_ENEMY"},
    {3, "Damage Number -- ENEMY DMG + PLAYER HEAL", "OPTIONS_DESC_DAMAGE_NUMBER_HEAL"},
    {7, "Damage Number -- ALL", "OPTIONS_DESC_DAMAGE_NUMBER_ALL"},
};

// How a row shows its value.
enum class Label {
    kFixed,        // the text stays as built
    kDisplay,      // the saved display settings
    kLanguage,     // the language code
    kList,         // one of its value labels
    kListOrFirst,  // one of its value labels, any other value reading as the first
    kNumber,       // its format with the value
    kOffset,       // milliseconds with a sign
    kHpStyle,      // the HP-bar style names
    kHpColour,     // the HP-bar colour names
};

// What left and right do.
enum class Change {
    kNone,
    kToggle,        // flip 0 / 1
    kClamp,         // step within low..high
    kWrap,          // step, wrapping over low..high
    kLanguage,      // cycle auto, japanese, english
    kDamageNumber,  // cycle 0, 1, 3, 7
    kOffset,        // step of 1 ms, 10 while ok is held, within -500..500
};

// optionsOk passes each action on as the matching OptionsOk, except kToggle, which flips the row
// itself and reports kChanged.
enum class OkAction { kNone, kToggle, kOpenDisplay, kOpenInput, kOpenCalibration, kBack };

// The live effect of a change.
enum class Apply {
    kNone,
    kAdvancedDrawing,
    kFrameRate,
    kLanguage,
    kBgmVolume,
    kSeVolume,
    kAudioOffset,
    kVideoOffset,
    kWaitMode,
    kBeatDisplay,
};

// One row per OptionsEntry, indexed the same way; y runs from -380 to 565 in 35 px steps.
struct OptionsRow {
    int x, y;
    const char* text;  // the fixed text; the others are built from the value
    const char* key;   // the setting, null for none
    Label label;
    Change change;
    // kClamp uses all three; kOffset uses low, high and step (10 replaces step while ok is held);
    // kWrap uses low and high and always steps by 1.
    int low, high, step;
    OkAction ok;
    Apply apply;
    OptionsPrompts prompts;
    const char* description;  // null for a heading
    std::span<const ValueLabel> values;
    const char* format;  // a number row's label
};

using P = OptionsPrompts;
// clang-format off
const OptionsRow kRows[kOptionsEntryCount] = {
    {kHeadingX, -380, "GENERAL: ", nullptr, Label::kFixed, Change::kNone, 0, 0, 0, OkAction::kNone, Apply::kNone, P::kNone, nullptr, {}, nullptr},
    {kRowX, -345, "", nullptr, Label::kDisplay, Change::kNone, 0, 0, 0, OkAction::kOpenDisplay, Apply::kNone, P::kOkChange, "OPTIONS_DESC_DISPLAY", {}, nullptr},
    {kRowX, -310, "", "language", Label::kLanguage, Change::kLanguage, 0, 0, 0, OkAction::kNone, Apply::kLanguage, P::kChange, "OPTIONS_DESC_LANGUAGE", {}, nullptr},
    {kRowX, -275, "", "button-guide-disabled", Label::kList, Change::kToggle, 0, 1, 1, OkAction::kToggle, Apply::kNone, P::kChangeOk, "OPTIONS_DESC_CONTROL_GUIDE", kControlGuideLabels, nullptr},
    {kRowX, -240, "Controls...", nullptr, Label::kFixed, Change::kNone, 0, 0, 0, OkAction::kOpenInput, Apply::kNone, P::kOkChange, "OPTIONS_DESC_CONTROLS", {}, nullptr},
    {kHeadingX, -205, "VIDEO:", nullptr, Label::kFixed, Change::kNone, 0, 0, 0, OkAction::kNone, Apply::kNone, P::kNone, nullptr, {}, nullptr},
    {kRowX, -170, "", "advanced-drawing", Label::kList, Change::kToggle, 0, 1, 1, OkAction::kToggle, Apply::kAdvancedDrawing, P::kChangeOk, "OPTIONS_DESC_ADVANCED_DRAWING", kAdvancedDrawingLabels, nullptr},
    {kRowX, -135, "", "image-quality", Label::kList, Change::kToggle, 0, 1, 1, OkAction::kToggle, Apply::kNone, P::kChangeOk, "OPTIONS_DESC_IMAGE_QUALITY_ORIGINAL", kImageQualityLabels, nullptr},
    {kRowX, -100, "", "asset-loading", Label::kList, Change::kToggle, 0, 1, 1, OkAction::kToggle, Apply::kNone, P::kChangeOk, "OPTIONS_DESC_ASSET_LOADING_SAVING", kAssetLoadingLabels, nullptr},
    {kRowX, -65, "", "fps-limit", Label::kList, Change::kToggle, 0, 1, 1, OkAction::kToggle, Apply::kFrameRate, P::kChangeOk, "OPTIONS_DESC_FPS_LIMIT_YES", kFpsLimitLabels, nullptr},
    {kHeadingX, -30, "SOUND:", nullptr, Label::kFixed, Change::kNone, 0, 0, 0, OkAction::kNone, Apply::kNone, P::kNone, nullptr, {}, nullptr},
    {kRowX, 5, "", "bgm-volume", Label::kNumber, Change::kClamp, 0, 100, 10, OkAction::kNone, Apply::kBgmVolume, P::kChange, "OPTIONS_DESC_BGM_VOLUME", {}, "BGM Volume    -- %d %%"},
    {kRowX, 40, "", "se-volume", Label::kNumber, Change::kClamp, 0, 100, 10, OkAction::kNone, Apply::kSeVolume, P::kChange, "OPTIONS_DESC_SE_VOLUME", {}, "SE Volume     -- %d %%"},
    {kRowX, 75, "", "input-window", Label::kNumber, Change::kClamp, 0, 9, 1, OkAction::kNone, Apply::kNone, P::kChange, "OPTIONS_DESC_INPUT_WINDOW", {}, "Input Window  -- %d Frames"},
    {kRowX, 110, "", "audio-mode", Label::kListOrFirst, Change::kWrap, 0, 4, 1, OkAction::kNone, Apply::kNone, P::kChange, "OPTIONS_DESC_AUDIO_MODE_AUTO", kAudioModeLabels, nullptr},
    {kHeadingX, 145, "OFFSET/LATENCY: ", nullptr, Label::kFixed, Change::kNone, 0, 0, 0, OkAction::kNone, Apply::kNone, P::kNone, nullptr, {}, nullptr},
    {kRowX, 180, "", "audio-offset", Label::kOffset, Change::kOffset, -kOffsetLimitMs, kOffsetLimitMs, 1, OkAction::kNone, Apply::kAudioOffset, P::kAdjust, "OPTIONS_DESC_AUDIO_OFFSET", {}, "Audio Offset  -- "},
    {kRowX, 215, "", "video-offset", Label::kOffset, Change::kOffset, -kOffsetLimitMs, kOffsetLimitMs, 1, OkAction::kNone, Apply::kVideoOffset, P::kAdjust, "OPTIONS_DESC_VIDEO_OFFSET", {}, "Video Offset  -- "},
    {kRowX, 250, "Start Audiovisual Calibration...", nullptr, Label::kFixed, Change::kNone, 0, 0, 0, OkAction::kOpenCalibration, Apply::kNone, P::kEnter, "OPTIONS_DESC_CALIBRATION", {}, nullptr},
    {kHeadingX, 285, "GAMEPLAY: ", nullptr, Label::kFixed, Change::kNone, 0, 0, 0, OkAction::kNone, Apply::kNone, P::kNone, nullptr, {}, nullptr},
    {kRowX, 320, "", "graze-support", Label::kList, Change::kToggle, 0, 1, 1, OkAction::kToggle, Apply::kNone, P::kChangeOk, "OPTIONS_DESC_GRAZE_SUPPORT", kGrazeSupportLabels, nullptr},
    {kRowX, 355, "", "wait-mode", Label::kList, Change::kWrap, 0, 1, 1, OkAction::kNone, Apply::kWaitMode, P::kChange, "OPTIONS_DESC_WAIT_MODE_LENIENT", kWaitModeLabels, nullptr},
    {kRowX, 390, "", "beat-display", Label::kList, Change::kWrap, 0, 4, 1, OkAction::kNone, Apply::kBeatDisplay, P::kChange, "OPTIONS_DESC_BEAT_DISPLAY_OFF", kBeatDisplayLabels, nullptr},
    {kRowX, 425, "", "diagonal-button", Label::kList, Change::kWrap, 0, 3, 1, OkAction::kNone, Apply::kNone, P::kChange, "OPTIONS_DESC_DIAGONAL_NOTHING", kDiagonalButtonLabels, nullptr},
    {kRowX, 460, "", "damage-number", Label::kList, Change::kDamageNumber, 0, 7, 1, OkAction::kNone, Apply::kNone, P::kChange, "OPTIONS_DESC_DAMAGE_NUMBER_NONE", kDamageNumberLabels, nullptr},
    {kRowX, 495, "", "hpbar-style", Label::kHpStyle, Change::kWrap, 0, kHpBarStyleCount - 1, 1, OkAction::kNone, Apply::kNone, P::kChange, "OPTIONS_DESC_HPBAR_STYLE", {}, nullptr},
    {kRowX, 530, "", "hpbar-color", Label::kHpColour, Change::kWrap, 0, kHpBarColorCount - 1, 1, OkAction::kNone, Apply::kNone, P::kChange, "OPTIONS_DESC_HPBAR_COLOR", {}, nullptr},
    {kHeadingX, 565, "Back", nullptr, Label::kFixed, Change::kNone, 0, 0, 0, OkAction::kBack, Apply::kNone, P::kSave, "OPTIONS_DESC_BACK", {}, nullptr},
};
// clang-format on

// The order the language row cycles through to the right.
constexpr StringCode kLanguageCycle[] = {kLanguageAuto, kLanguageJapanese, kLanguageEnglish};
// The order the damage-number row cycles through to the right.
constexpr int kDamageNumberCycle[] = {0, 1, 3, 7};
// The sprite manager's work sprite count with advanced drawing on, and the
// value meaning off.
constexpr int kAdvancedWorkSprites = 7;
// Read with kAdvancedWorkSprites by applyAdvancedDrawing.
constexpr int kNoWorkSprites = -1;

SaveFileHandler& store() {
    // Gives access to the store under its code keys; the language row is read this way because it
    // holds a code, not an int.
    return SettingsStore();
}

const ValueLabel* findLabel(std::span<const ValueLabel> values, int v) {
    // Linear search that returns the first match; null when nothing matches, including for an
    // empty span.
    for (const ValueLabel& l : values)
        if (l.value == v) return &l;
    return nullptr;
}

void displayLabel(MenuEntry& e) {
    // Reads the live display settings rather than the settings store.
    const DisplaySettings s = AppClass::GetInstance().GetDisplaySettings();
    // A negative internal resolution shows "Auto"; otherwise, e.g., 1.5 gives "1.5x".
    char scale[32] = "Auto";
    if (s.internalResolution >= 0.0) std::snprintf(scale, sizeof scale, "%.1fx", s.internalResolution);
    char line[kMenuTextSize];
    // Example: windowed at 1280x720 with resolution 2.0 gives "Display       -- Windowed,
    // 1280x720, 2.0x". Borderless fullscreen shows no size, and legacy fullscreen shows its own
    // width and height.
    switch (s.displayMode) {
        case display_mode::Windowed:
            std::snprintf(line, sizeof line, "Display       -- Windowed, %dx%d, %s", s.windowWidth,
                          s.windowHeight, scale);
            break;
        case display_mode::BorderlessWindow:
            std::snprintf(line, sizeof line, "Display       -- Borderless, %dx%d, %s", s.windowWidth,
                          s.windowHeight, scale);
            break;
        case display_mode::BorderlessFullScreen:
            std::snprintf(line, sizeof line, "Display       -- Borderless-Fullscreen, %s", scale);
            break;
        case display_mode::LegacyFullScreen:
            std::snprintf(line, sizeof line, "Display       -- Legacy-Fullscreen, %dx%d, %s",
                          s.legacyFullWidth, s.legacyFullHeight, scale);
            break;
        default:
            return;  // an unknown mode keeps its text
    }
    e.setText(line);
}

const char* languageLabel(StringCode code) {
    if (code == kLanguageAuto) return "Language      -- AUTO";
    if (code == kLanguageEnglish) return "Language      -- ENGLISH";
    if (code == kLanguageJapanese) return "Language      -- JAPANESE";
    // Any code other than the three cycled ones shows question marks.
    return "Language      -- ?????";
}

// A listed value gets its label and description; another keeps the text
// it had (the row's first label when it never had one) and the row's own
// description.
void listLabel(MenuEntry& e, const OptionsRow& row, int v) {
    const ValueLabel* l = findLabel(row.values, v);
    // kListOrFirst rows treat an unlisted value as the first label, description included.
    if (l == nullptr && row.label == Label::kListOrFirst) l = &row.values[0];
    if (l == nullptr) {
        // An unlisted value on a kList row leaves the text alone unless the entry is still empty,
        // as it is straight after buildOptionsEntries.
        if (e.text[0] == '\0') e.setText(row.values[0].label);
        return;
    }
    e.setText(l->label);
    // A label without a description keeps whatever labelRow set, which is the row's own
    // description.
    if (l->description != nullptr) e.description = StrCode(l->description);
}

void hpBarLabel(MenuEntry& e, const OptionsRow& row, int v) {
    const bool style = row.label == Label::kHpStyle;
    // Styles are listed from kHpBarStyleOff up to the style count, colours from 0 up to the colour
    // count; an unlisted value keeps its text, or takes label 0 when the text is empty.
    const bool listed =
        style ? (v >= kHpBarStyleOff && v < kHpBarStyleCount) : (v >= 0 && v < kHpBarColorCount);
    if (listed) {
        e.setText(style ? hpBarStyleLabel(v) : hpBarColorLabel(v));
    } else if (e.text[0] == '\0') {
        e.setText(style ? hpBarStyleLabel(0) : hpBarColorLabel(0));
    }
}

void labelRow(int i) {
    const OptionsRow& row = kRows[i];
    MenuEntry& e = menuScreens().optionsEntries[i];
    // The row's default description is set first, so a value label's description from the previous
    // build never sticks when the value changes.
    if (row.description != nullptr) e.description = StrCode(row.description);
    // Rows without a key, and the language row, get v 0; the language row reads its code itself
    // below.
    const int v = row.key != nullptr && row.label != Label::kLanguage ? SettingInt(row.key) : 0;
    char line[kMenuTextSize];
    switch (row.label) {
        case Label::kFixed:
            break;
        case Label::kDisplay:
            displayLabel(e);
            break;
        case Label::kLanguage:
            e.setText(languageLabel(store().GetCode(StrCode(row.key), 0)));
            break;
        case Label::kList:
        case Label::kListOrFirst:
            listLabel(e, row, v);
            break;
        case Label::kNumber:
            std::snprintf(line, sizeof line, row.format, v);
            e.setText(line);
            break;
        case Label::kOffset:
            // Negative values already print their minus sign, so only 0 and above get "+"; e.g. 0
            // gives "Audio Offset  -- +0 ms" and -25 gives "Audio Offset  -- -25 ms".
            std::snprintf(line, sizeof line, v < 0 ? "%s%d ms" : "%s+%d ms", row.format, v);
            e.setText(line);
            break;
        case Label::kHpStyle:
        case Label::kHpColour:
            hpBarLabel(e, row, v);
            break;
    }
    // Number rows have no per-value descriptions, so the muted BGM text is chosen here after the
    // switch.
    if (i == kOptBgmVolume) {
        e.description = StrCode(v == 0 ? "OPTIONS_DESC_BGM_VOLUME_MUTED" : "OPTIONS_DESC_BGM_VOLUME");
    }
}

// Steps by direction alone, wrapping at the ends: on 0..4, 4 right gives 0 and 0 left gives 4. A
// value already out of range, e.g. 9, comes back as low in either direction.
int wrapStep(int v, int direction, int low, int high) {
    const int next = v + direction;
    if (next < low) return high;
    if (next > high) return low;
    return next;
}

int damageNumberStep(int v, int direction) {
    constexpr int n = static_cast<int>(std::size(kDamageNumberCycle));
    for (int i = 0; i < n; ++i) {
        // Adding n keeps the index from going negative: 7 right gives (3 + 1 + 4) % 4 = 0, so 0; 0
        // left gives (0 - 1 + 4) % 4 = 3, so 7.
        if (kDamageNumberCycle[i] == v) return kDamageNumberCycle[(i + direction + n) % n];
    }
    return 0;  // a value outside the cycle starts it again
}

void changeLanguage(const char* key, int direction) {
    // The store's code is changed through this reference, so the new language is written in place;
    // to the right the cycle runs auto, japanese, english, auto.
    StringCode& code = store().GetCode(StrCode(key), 0);
    constexpr int n = static_cast<int>(std::size(kLanguageCycle));
    for (int i = 0; i < n; ++i) {
        if (kLanguageCycle[i] == code) {
            code = kLanguageCycle[(i + direction + n) % n];
            return;
        }
    }
    code = kLanguageAuto;  // an unknown code starts the cycle again
}

// v is the stored value after the change; the language case ignores v and reads the store, and
// advanced drawing and frame rate read their own settings.
void applyRow(Apply apply, int v) {
    SoundControl& sound = SoundControl::GetInstance();
    AppliedSettings& applied = Applied();
    switch (apply) {
        case Apply::kNone:
            break;
        case Apply::kAdvancedDrawing:
            applyAdvancedDrawing();
            break;
        case Apply::kFrameRate:
            ApplyFrameRateSettings();
            break;
        case Apply::kLanguage: {
            AppClass& app = AppClass::GetInstance();
            const StringCode code = store().GetCode(StrCode("language"), 0);
            if (code == kLanguageAuto) {
                app.SetCurrentLanguageAutomatically();
            } else {
                app.SetLanguage(code);
            }
            break;
        }
        case Apply::kBgmVolume:
            // Percent to fraction: 70 becomes 0.7.
            sound.masterVolumes[SoundControl::kBgmMasterVolume] = v * 0.01;
            break;
        case Apply::kSeVolume:
            sound.masterVolumes[SoundControl::kSeMasterVolume] = v * 0.01;
            break;
        case Apply::kAudioOffset:
            // These applied fields are the values the previews read, so offsets, wait mode and
            // beat display take effect before the page closes.
            applied.audioOffsetMs = v;
            break;
        case Apply::kVideoOffset:
            applied.videoOffsetMs = v;
            break;
        case Apply::kWaitMode:
            applied.waitMode = v;
            break;
        case Apply::kBeatDisplay:
            applied.beatDisplay = v;
            break;
    }
}

// Flips a two-state row through its own helper.
void toggleRow(int entry) {
    // Image quality and asset loading flip through their public helpers; every other two-state row
    // flips the int under its key, and each kToggle row has one.
    switch (entry) {
        case kOptImageQuality:
            toggleImageQuality();
            break;
        case kOptAssetLoading:
            toggleAssetLoading();
            break;
        default:
            toggleSetting(kRows[entry].key);
            break;
    }
}

}  // namespace

void toggleSetting(const char* name) {
    int32_t& v = SettingInt(name);
    // Any value other than 0 counts as on, so 5 becomes 0.
    v = v == 0 ? 1 : 0;
}

void applyAdvancedDrawing() {
    GraphControl& graph = GraphControl::GetInstance();
    const bool on = SettingInt("advanced-drawing") != 0;
    graph.advancedDrawing = on ? 1 : 0;
    // The flag and the work sprite count are always set together: 7 when on, -1 when off.
    graph.workSpriteCount = on ? kAdvancedWorkSprites : kNoWorkSprites;
}

void toggleImageQuality() {
    toggleSetting("image-quality");
}
void toggleAssetLoading() {
    toggleSetting("asset-loading");
}

// Resets every entry and sets only fixed text, so setting rows stay empty until
// rebuildOptionsLabels fills them; listLabel and hpBarLabel fall back to their first label only on
// that empty text.
void buildOptionsEntries() {
    MenuScreens& m = menuScreens();
    for (int i = 0; i < kOptionsEntryCount; ++i) {
        MenuEntry& e = m.optionsEntries[i];
        const OptionsRow& row = kRows[i];
        e = MenuEntry{};
        e.x = row.x;
        e.y = row.y;
        e.colour = 0;
        e.smallDescription = 1;
        e.scale = kEntryScale;
        e.description = row.description != nullptr ? StrCode(row.description) : 0;
        e.setText(row.text);
    }
    // The cursor starts on Display, the first entry after the GENERAL heading.
    m.optionsCursor = kOptDisplay;
    m.optionsBuilt = true;
}

void rebuildOptionsLabels() {
    for (int i = 0; i < kOptionsEntryCount; ++i)
        labelRow(i);
}

bool isOptionsHeading(int entry) {
    // Only the five headings have no description; Back has one and is selectable.
    return kRows[entry].description == nullptr;
}

OptionsPrompts optionsPrompts(int entry) {
    return kRows[entry].prompts;
}

bool changeOption(int entry, int direction, bool fast) {
    const OptionsRow& row = kRows[entry];
    // Headings, Display, Controls, calibration and Back don't react to left or right.
    if (row.change == Change::kNone) return false;
    // Language is handled first because its setting is a code, and reading it as an int would be
    // wrong.
    if (row.change == Change::kLanguage) {
        changeLanguage(row.key, direction);
        applyRow(row.apply, 0);
        return true;
    }
    // Every row that gets past the checks above has a key, so this lookup always names a setting.
    int32_t& v = SettingInt(row.key);
    switch (row.change) {
        case Change::kToggle:
            // Toggles ignore direction: left and right both flip.
            toggleRow(entry);
            break;
        case Change::kClamp:
            // Example: volume 95 with a right step of 10 gives 105, clamped to 100.
            v = std::clamp(v + direction * row.step, row.low, row.high);
            break;
        case Change::kWrap:
            v = wrapStep(v, direction, row.low, row.high);
            break;
        case Change::kDamageNumber:
            v = damageNumberStep(v, direction);
            break;
        case Change::kOffset:
            // Example: 495 ms with ok held and right gives 505, clamped to 500.
            v = std::clamp(v + direction * (fast ? kFastOffsetStep : row.step), row.low, row.high);
            break;
        default:
            break;
    }
    // Read again instead of using v, because toggleRow writes through its own lookup; labels
    // aren't rebuilt here.
    applyRow(row.apply, SettingInt(row.key));
    return true;
}

OptionsOk optionsOk(int entry) {
    switch (kRows[entry].ok) {
        case OkAction::kNone:
            return OptionsOk::kNone;
        case OkAction::kToggle:
            toggleRow(entry);
            // Ok on a two-state row does the same flip and live effect as left or right.
            applyRow(kRows[entry].apply, SettingInt(kRows[entry].key));
            return OptionsOk::kChanged;
        case OkAction::kOpenDisplay:
            return OptionsOk::kOpenDisplay;
        case OkAction::kOpenInput:
            return OptionsOk::kOpenInput;
        case OkAction::kOpenCalibration:
            return OptionsOk::kOpenCalibration;
        case OkAction::kBack:
            return OptionsOk::kBack;
    }
    // Reached only for an action value outside the enumerators.
    return OptionsOk::kNone;
}
