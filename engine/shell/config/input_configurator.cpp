/*
 * Runs the input configurator's root menu and hands menus 1 and 2 to the shared binding routine.
 * Each frame the root draws panel, highlight and texts, then, unless the menu is leaving, reads
 * the menu inputs and runs the chosen row's action. Rows and actions come from parallel tables
 * picked anew each frame by whether Steam Input controllers are connected. The cursor sits in menu
 * record 0 and the description fade in menuTimers[1].
 */
#include "engine/shell/config/input_configurator.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/media/input_control.h"
#include "engine/shell/engine.h"
#include "steam/steam_api.h"

namespace {

constexpr StringCode kTitle = StrCode("CORELIB_PADCONF_ROOT_TITLE");
constexpr StringCode kTitleSteam = StrCode("CORELIB_PADCONF_ROOT_TITLE_SINPUT");
constexpr StringCode kPromptSelect = StrCode("CORELIB_PADCONF_PROMPT_SELECT");
constexpr StringCode kPromptDecide = StrCode("CORELIB_PADCONF_PROMPT_DECIDE");

// One root row in one variant: its label and its description.
struct RootRowTexts {
    StringCode label;
    StringCode description;
};

// The rows of the plain variant and of the Steam Input variant, top to bottom.
constexpr RootRowTexts kPlainRows[InputConfigurator::kRootRowCount] = {
    {StrCode("CORELIB_PADCONF_ROOT_REDETECT"), StrCode("CORELIB_PADCONF_ROOT_REDETECT_D")},
    {StrCode("CORELIB_PADCONF_ROOT_KEYBOARD"), StrCode("CORELIB_PADCONF_ROOT_KEYBOARD_D")},
    {StrCode("CORELIB_PADCONF_ROOT_PAD"), StrCode("CORELIB_PADCONF_ROOT_PAD_D")},
    {StrCode("CORELIB_PADCONF_ROOT_CLOSE"), StrCode("CORELIB_PADCONF_ROOT_CLOSE_D")},
};
constexpr RootRowTexts kSteamRows[InputConfigurator::kRootRowCount] = {
    {StrCode("CORELIB_PADCONF_ROOT_REDETECT"), StrCode("CORELIB_PADCONF_ROOT_REDETECT_D_SINPUT")},
    {StrCode("CORELIB_PADCONF_ROOT_SINPUT"), StrCode("CORELIB_PADCONF_ROOT_SINPUT_D")},
    {StrCode("CORELIB_PADCONF_ROOT_KEYBOARD"), StrCode("CORELIB_PADCONF_ROOT_KEYBOARD_D")},
    {StrCode("CORELIB_PADCONF_ROOT_CLOSE"), StrCode("CORELIB_PADCONF_ROOT_CLOSE_D")},
};
// Actions pair with the row tables index by index: row 1 opens the keyboard bindings in the plain
// variant but the Steam binding panel in the other, so moving a row means moving its action too.
constexpr InputConfigurator::RootAction kPlainActions[InputConfigurator::kRootRowCount] = {
    InputConfigurator::kRedetect, InputConfigurator::kKeyboardBindings, InputConfigurator::kPadBindings,
    InputConfigurator::kCloseAction};
constexpr InputConfigurator::RootAction kSteamActions[InputConfigurator::kRootRowCount] = {
    InputConfigurator::kRedetect, InputConfigurator::kBindingPanel, InputConfigurator::kKeyboardBindings,
    InputConfigurator::kCloseAction};

// Layout relative to the screen centre: the rows (the space at 0 stays
// empty), the title, the description, the panel and the highlight.
constexpr double kRootRowY[InputConfigurator::kRootRowCount] = {-120.0, -80.0, -40.0, 40.0};
constexpr double kRootTitleY = -160.0;
constexpr double kRootDescriptionY = 160.0;
constexpr double kDescriptionScale = 0.9;
constexpr double kRootPanelHalfHeight = 240.0;
constexpr double kRootHighlightHalfWidth = 200.0;
constexpr double kRootHighlightHalfHeight = 16.0;
constexpr int kHighlightColour = 0x000000;
constexpr double kHighlightOpacity = 0.33;

}  // namespace

// The header gives both pressed-id lists no initialiser, so every entry is set to -1 here.
InputConfigurator::InputConfigurator() {
    std::fill(std::begin(previousPressed), std::end(previousPressed), -1);
    std::fill(std::begin(pressed), std::end(pressed), -1);
}

// Each engine owner holds its own configurator, so this follows whichever owner is current.
InputConfigurator& InputConfigurator::GetInstance() { return Engine::Current().inputConfigurator; }

// The configurator starts at menu 0, as Open leaves it.
void InputConfigurator::OnOpen() {}

// The binding menu stores bindings when the player saves; the hosting page
// applies the settings after closing.
void InputConfigurator::OnClose() {}

// Keyboard and pad share one routine that takes the device class; any other index draws nothing
// and returns 0.
int InputConfigurator::DisplayCurrentMenu(int menu, DrawField* field, int priority) {
    switch (menu) {
        case kRootMenu:
            return DisplayRootMenu(field, priority);
        case kKeyboardMenu:
            return DisplayConfigMenu(kKeyboardClass, field, priority);
        case kPadMenu:
            return DisplayConfigMenu(kPadClass, field, priority);
        default:
            return 0;
    }
}

// Read every frame, so connecting or removing the last Steam controller switches title, rows and
// actions at once.
bool InputConfigurator::SteamInputVariant() { return InputControl::GetInstance().steamControllerCount > 0; }

// Rows outside 0–3 clamp to the ends: row 7 becomes 3 (close in both variants), row -2 becomes 0
// (re-detect).
InputConfigurator::RootAction InputConfigurator::RootRowAction(int row, bool steamVariant) {
    const int r = std::clamp(row, 0, kRootRowCount - 1);
    return steamVariant ? kSteamActions[r] : kPlainActions[r];
}

int InputConfigurator::DisplayRootMenu(DrawField* field, int priority) {
    const double opacity = MenuOpacity();
    // Frames since the last cursor move; a move resets it to 0, so the next frame draws the
    // description at 1/transitionLength, 0.1 with the default 10.
    ++menuTimers[1];
    const int row = std::clamp(RootCursor(), 0, kRootRowCount - 1);
    // For row 2 (y -40) the target box runs from (-200, -56) to (200, -24).
    highlightTarget = {-kRootHighlightHalfWidth, kRootRowY[row] - kRootHighlightHalfHeight,
                       kRootHighlightHalfWidth, kRootRowY[row] + kRootHighlightHalfHeight};
    DrawPanel(field, priority, kRootPanelHalfHeight, opacity);
    DrawHighlight(field, priority, kHighlightColour, opacity * kHighlightOpacity);
    const bool steamVariant = SteamInputVariant();
    DrawRootMenu(field, priority, steamVariant, opacity);
    // During a fade-out the menu is still drawn but takes no input and shows no prompts.
    if (IsLeaving()) return 0;
    HandleRootInput(steamVariant);
    RequestRootPrompts();
    return 0;
}

void InputConfigurator::DrawRootMenu(DrawField* field, int priority, bool steamVariant, double opacity) {
    const RootRowTexts* rows = steamVariant ? kSteamRows : kPlainRows;
    DrawSystemText(field, priority, rowFont, rowEdgeFont, steamVariant ? kTitleSteam : kTitle,
                   {0.0, kRootTitleY, 0.5, 0.5, 1.0, textColor, textEdgeColor, opacity});
    // The raw cursor picks the coloured row while the description clamps it, so a cursor outside
    // 0–3 colours no row yet shows an end row's description.
    const int cursor = RootCursor();
    for (int row = 0; row < kRootRowCount; ++row) {
        const bool selected = row == cursor;
        DrawSystemText(field, priority, rowFont, rowEdgeFont, rows[row].label,
                       {0.0, kRootRowY[row], 0.5, 0.5, 1.0, selected ? selectedColor : textColor,
                        selected ? selectedEdgeColor : textEdgeColor, opacity});
    }
    // The description fades in after every cursor move.
    const double descriptionOpacity =
        std::clamp(static_cast<double>(menuTimers[1]) / transitionLength, 0.0, 1.0);
    const int described = std::clamp(cursor, 0, kRootRowCount - 1);
    DrawSystemText(field, priority, rowFont, rowEdgeFont, rows[described].description,
                   {0.0, kRootDescriptionY, 0.5, 0.5, kDescriptionScale, textColor, textEdgeColor,
                    opacity * descriptionOpacity},
                   {InputControl::GetInstance().padCount});
}

void InputConfigurator::HandleRootInput(bool steamVariant) {
    int32_t& cursor = RootCursor();
    // Up from the first row wraps to Close and Down from Close wraps to the first; each move
    // replays the cursor sound and restarts the description fade.
    if (PressedOrRepeated(kInputUp)) {
        PlaySound(kCursorSound);
        menuTimers[1] = 0;
        cursor = cursor <= kRootRow1 ? kRootRowClose : cursor - 1;
    }
    if (PressedOrRepeated(kInputDown)) {
        PlaySound(kCursorSound);
        menuTimers[1] = 0;
        cursor = cursor >= kRootRowClose ? kRootRow1 : cursor + 1;
    }
    // The action is the row reached after this frame's moves.
    if (Pressed(kInputOk)) {
        PlaySound(kDecideSound);
        RunRootAction(RootRowAction(cursor, steamVariant));
    }
    // An action that started a leave ends handling, so Cancel cannot also act this frame.
    if (IsLeaving()) return;
    // The first Cancel jumps to Close; Cancel on Close closes, playing both the cancel and decide
    // sounds.
    if (Pressed(kInputCancel)) {
        PlaySound(kCancelSound);
        if (cursor == kRootRowClose) {
            PlaySound(kDecideSound);
            LeaveTo(kCloseConfigurator);
        } else {
            menuTimers[1] = 0;
            cursor = kRootRowClose;
        }
    }
}

void InputConfigurator::RunRootAction(RootAction action) {
    InputControl& input = InputControl::GetInstance();
    switch (action) {
        case kRedetect:
            input.ReloadInputDevices();
            // Fades in again from half opacity, accepting input at once.
            transitionState = kEntering;
            // Integer halving: a length of 10 gives 5, a length of 7 gives 3.
            frameCounter = transitionLength / 2;
            break;
        case kKeyboardBindings:
        case kPadBindings:
            // Every registered game input begins editing before the fade towards menu 1 or 2
            // starts.
            ForEachGameInput(&GameInput::BeginEdit);
            LeaveTo(action == kKeyboardBindings ? kKeyboardMenu : kPadMenu);
            break;
        case kBindingPanel: {
            steam::Input* steamInput = steam::SteamInput();
            // A missing Steam Input interface and a refused panel both only log; the menu stays as
            // it was.
            const bool shown = steamInput && steamInput->ShowBindingPanel(input.lastSteamController);
            if (!shown) Log::Error("DisplayRootMenu", "FAILED to open sInput binding panel");
            break;
        }
        case kCloseAction:
            // The decide sound already played in HandleRootInput, so choosing Close plays both
            // sounds.
            PlaySound(kCancelSound);
            LeaveTo(kCloseConfigurator);
            break;
    }
}

void InputConfigurator::RequestRootPrompts() const {
    RequestPrompt(kPromptSelect, kInputUp);
    RequestPrompt(kPromptSelect, kInputDown);
    RequestPrompt(kPromptDecide, kInputOk);
}

void InputConfigurator::ForEachGameInput(void (GameInput::*operation)()) {
    // Entries run in gameInputOrder order; null entries are skipped.
    for (GameInput* g : InputControl::GetInstance().gameInputOrder)
        if (g) (g->*operation)();
}
