#pragma once
// The options page: every user setting in one scrolling list of five
// sections and a Back entry. Left and right change a setting at once in the
// settings store (and hand it to the engine where it takes effect at once),
// ok flips the two-state settings and opens the display, input and
// calibration pages. The files are written when the page starts to close.
#include <cstdint>

#include "engine/base/string_code.h"
#include "engine/shell/process_manager.h"

class DrawField;

// The list's entries by index.
enum OptionsEntry : int {
    kOptGeneralHeading = 0,
    kOptDisplay = 1,
    kOptLanguage = 2,
    kOptControlGuide = 3,
    kOptControls = 4,
    kOptVideoHeading = 5,
    kOptAdvancedDrawing = 6,
    kOptImageQuality = 7,
    kOptAssetLoading = 8,
    kOptFpsLimit = 9,
    kOptSoundHeading = 10,
    kOptBgmVolume = 11,
    kOptSeVolume = 12,
    kOptInputWindow = 13,
    kOptAudioMode = 14,
    kOptOffsetHeading = 15,
    kOptAudioOffset = 16,
    kOptVideoOffset = 17,
    kOptCalibration = 18,
    kOptGameplayHeading = 19,
    kOptGrazeSupport = 20,
    kOptWaitMode = 21,
    kOptBeatDisplay = 22,
    kOptDiagonalButton = 23,
    kOptDamageNumber = 24,
    kOptHpBarStyle = 25,
    kOptHpBarColor = 26,
    kOptBack = 27,
};

// The language codes the language row cycles through.
inline constexpr StringCode kLanguageAuto = 0x000000017c7348caull;
inline constexpr StringCode kLanguageEnglish = 0x0000d09e50062b77ull;
inline constexpr StringCode kLanguageJapanese = 0x001ae3fc6733cf42ull;

// The heading sprite (one picture per language).
inline constexpr uint64_t kOptionsHeadingSprite = StrCode("options-heading");

// The page handler; always 0.
int optionsPage(ProcessEntryData* entry, DrawField* field);

// Flips the int setting under StrCode(name), key 0: 0 becomes 1, anything
// else 0.
void toggleSetting(const char* name);
// Hands "advanced-drawing" to the sprite manager: the flag, and its work
// sprite count 7 when on, -1 when off.
void applyAdvancedDrawing();
void toggleImageQuality();
void toggleAssetLoading();

// The labels and descriptions of every row from the settings store.
void rebuildOptionsLabels();
// Left (-1) or right (+1) on an entry, with `fast` while ok is held: the
// row's change and its live effect. False for an entry without one.
bool changeOption(int entry, int direction, bool fast);

// The two previews, drawn while their counters are above 0 at the page's
// priority (lines one below, additive sprites two below, backing three).
void drawHpBarPreview(DrawField* field, int priority, int counter, int fadeIn);
void drawJudgementPreview(DrawField* field, int priority, int counter);
