/*
 * Runs the display-settings menu: a root list of rows (mode, size, internal resolution, display,
 * revert, done), a per-row option editor that opens in place, and a timed confirmation screen
 * after settings are applied live. OnOpen copies the app's settings into `working`, and only that
 * copy is edited until leaving. Each frame, CompareWorkingCopy compares it with the saved and
 * stored settings, which decides greyed rows, help texts and whether leaving applies now.
 * DisplayCurrentMenu routes each frame to the root or confirm menu. RunEditor takes over the root
 * frame while `editorRow` is set, and LeaveRoot either applies and opens the confirmation or saves
 * for the next start and closes.
 */
#include "engine/shell/config/display_configurator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/engine.h"
#include "kit/time.h"
#include "kit/window.h"

namespace {

constexpr StringCode kHeader = StrCode("CORELIB_DISPCONF_HEADER");
// Row texts; "...Text" where the class's own row numbers would hide the name
// inside its members.
constexpr StringCode kRowModeText = StrCode("CORELIB_DISPCONF_ROW_MODE");
constexpr StringCode kRowWindowSize = StrCode("CORELIB_DISPCONF_ROW_WINDOW_SIZE");
constexpr StringCode kRowDesktopSize = StrCode("CORELIB_DISPCONF_ROW_DESKTOP_SIZE");
constexpr StringCode kRowLegacyMode = StrCode("CORELIB_DISPCONF_ROW_LEGACY_MODE");
constexpr StringCode kRowInternalAutoWhole = StrCode("CORELIB_DISPCONF_ROW_INTERNAL_AUTO_WHOLE");
constexpr StringCode kRowInternalAuto = StrCode("CORELIB_DISPCONF_ROW_INTERNAL_AUTO");
constexpr StringCode kRowInternalAutoLegacy = StrCode("CORELIB_DISPCONF_ROW_INTERNAL_AUTO_LEGACY");
constexpr StringCode kRowInternalFixed = StrCode("CORELIB_DISPCONF_ROW_INTERNAL_FIXED");
constexpr StringCode kRowDisplayText = StrCode("CORELIB_DISPCONF_ROW_DISPLAY");
constexpr StringCode kRowRevertText = StrCode("CORELIB_DISPCONF_ROW_REVERT");
constexpr StringCode kRowDoneText = StrCode("CORELIB_DISPCONF_ROW_DONE");
// Names and helps of the display modes, by mode.
constexpr StringCode kModeNames[] = {
    StrCode("CORELIB_DISPCONF_MODE_WINDOWED"),
    StrCode("CORELIB_DISPCONF_MODE_BORDERLESS"),
    StrCode("CORELIB_DISPCONF_MODE_BORDERLESS_FULLSCREEN"),
    StrCode("CORELIB_DISPCONF_MODE_LEGACY_FULLSCREEN"),
};
constexpr StringCode kModeHelps[] = {
    StrCode("CORELIB_DISPCONF_HELP_WINDOWED"),
    StrCode("CORELIB_DISPCONF_HELP_BORDERLESS"),
    StrCode("CORELIB_DISPCONF_HELP_BORDERLESS_FULLSCREEN"),
    StrCode("CORELIB_DISPCONF_HELP_LEGACY_FULLSCREEN"),
};
// Matches the four entries of kModeNames and kModeHelps; displayMode is clamped or wrapped into
// 0..3 before either table is indexed.
constexpr int kModeCount = 4;
constexpr StringCode kHelpWindowSize = StrCode("CORELIB_DISPCONF_HELP_WINDOW_SIZE");
constexpr StringCode kHelpLegacyMode = StrCode("CORELIB_DISPCONF_HELP_LEGACY_MODE");
constexpr StringCode kHelpInternal = StrCode("CORELIB_DISPCONF_HELP_INTERNAL");
constexpr StringCode kHelpInternalFractional = StrCode("CORELIB_DISPCONF_HELP_INTERNAL_FRACTIONAL");
constexpr StringCode kHelpDisplay = StrCode("CORELIB_DISPCONF_HELP_DISPLAY");
constexpr StringCode kHelpRevert = StrCode("CORELIB_DISPCONF_HELP_REVERT");
constexpr StringCode kHelpDoneUnchanged = StrCode("CORELIB_DISPCONF_HELP_DONE_UNCHANGED");
constexpr StringCode kHelpDonePending = StrCode("CORELIB_DISPCONF_HELP_DONE_PENDING");
constexpr StringCode kHelpDoneApply = StrCode("CORELIB_DISPCONF_HELP_DONE_APPLY");
constexpr StringCode kHelpDoneSave = StrCode("CORELIB_DISPCONF_HELP_DONE_SAVE");
constexpr StringCode kHelpDoneRestart = StrCode("CORELIB_DISPCONF_HELP_DONE_RESTART");
constexpr StringCode kOptInternalAutoWhole = StrCode("CORELIB_DISPCONF_OPT_INTERNAL_AUTO_WHOLE");
constexpr StringCode kOptInternalAuto = StrCode("CORELIB_DISPCONF_OPT_INTERNAL_AUTO");
constexpr StringCode kOptInternalAutoLegacy = StrCode("CORELIB_DISPCONF_OPT_INTERNAL_AUTO_LEGACY");
constexpr StringCode kPromptSelect = StrCode("CORELIB_PADCONF_PROMPT_SELECT");
constexpr StringCode kPromptDecide = StrCode("CORELIB_PADCONF_PROMPT_DECIDE");
constexpr StringCode kPromptChange = StrCode("CORELIB_DISPCONF_PROMPT_CHANGE");
constexpr StringCode kPromptConfirm = StrCode("CORELIB_DISPCONF_PROMPT_CONFIRM");
constexpr StringCode kPromptBack = StrCode("CORELIB_DISPCONF_PROMPT_BACK");
constexpr StringCode kPromptHold = StrCode("CORELIB_DISPCONF_PROMPT_HOLD");
constexpr StringCode kConfirmMessage = StrCode("CORELIB_DISPCONF_CONFIRM_MESSAGE");
constexpr StringCode kConfirmKeep = StrCode("CORELIB_DISPCONF_CONFIRM_KEEP");
constexpr StringCode kConfirmRevert = StrCode("CORELIB_DISPCONF_CONFIRM_REVERT");

// Layout of the root menu, relative to the screen centre.
constexpr double kHeadingY = -190.0;
// Row n sits at kFirstRowY + kRowSpacing * n, so row 2 is at -50; the root highlight in
// DisplayRootMenu spans 16 units either side of that centre, e.g. -136..-104 for row 0.
constexpr double kFirstRowY = -120.0;
constexpr double kRowSpacing = 35.0;
constexpr double kHelpY = 160.0;
constexpr double kHelpScale = 0.9;
constexpr double kRootPanelHalfHeight = 240.0;
constexpr int kRootHighlightColour = 0x808080;
constexpr double kRootHighlightOpacity = 0.75;
// Rows that cannot be chosen now.
constexpr int kGreyColour = 0x808080;
constexpr int kGreyEdgeColour = 0xFFFFFF;
// The rows slide this far left while an editor opens.
constexpr double kEditorSlide = 300.0;
// Editors: option spacing, left edge, highlight half width, visible lines.
constexpr double kOptionSpacing = 30.0;
constexpr double kOptionX = -225.0;
constexpr double kOptionHighlightHalfWidth = 320.0;
// With kOptionSpacing 30, options at relative y -90..90 are the seven fully shown by
// EditorEdgeFade; the scroll keeps the cursor kScrollLead lines below the top until the list end
// is reached.
constexpr int kVisibleOptions = 7;
constexpr int kScrollLead = 3;
// Confirmation layout.
constexpr double kConfirmPanelHalfHeight = 80.0;
constexpr double kConfirmHighlightOpacity = 0.33;
constexpr double kHoldBarOpacity = 0.6;

// Every log line written here, including those from LogSettings, is tagged with this source name.
const char* const kLogSource = "DisplayConfigurator::DisplayRootMenu";

// C++ % keeps the sign of a negative value, so count is added before the second %, e.g.
// WrapIndex(-1, 4) = (-1 + 4) % 4 = 3; count must be positive, and callers check for empty lists
// first.
int WrapIndex(int value, int count) {
    return ((value % count) + count) % count;
}

// snprintf truncates output longer than the 159 characters that fit and always ends the buffer
// with a terminator, so the returned string is at most that long.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Writes the edited fields and the resolved and legacy full-screen fields of one settings block as
// two info lines.
void LogSettings(const DisplaySettings& s) {
    Log::Info(kLogSource,
              "wType=%2d / wWidth=%4d / wHeight=%4d / dispID=%2d / internalRes=%5.2f / resMagRate=%5.2f",
              s.displayMode, s.windowWidth, s.windowHeight, s.displayID, s.internalResolution,
              s.resolutionMagnificationRate);
    Log::Info(kLogSource,
              "mWidthTemp=%4d / mHeightTemp=%4d / legacyFWidth=%4d / legacyFHeight=%4d / legacyFBits=%d, "
              "legacyFRefRate=%3d",
              s.resolvedWidth, s.resolvedHeight, s.legacyFullWidth, s.legacyFullHeight, s.legacyFullBit,
              s.legacyFullRefreshRate);
}

}  // namespace

// Builds one entry per display the kit reports, with a negative count treated as none. Each entry
// gets its scaled bounds and primary flag; only modes whose query returns 0 are listed; `largest`
// keeps its default when the maximum-mode query fails.
std::vector<ConfiguratorDisplay> QueryKitDisplays() {
    std::vector<ConfiguratorDisplay> out(std::max(0, kit::GetDisplayCount()));
    for (int d = 0; d < static_cast<int>(out.size()); ++d) {
        ConfiguratorDisplay& display = out[d];
        GetDisplayModeScaled(d, &display.x, &display.y, &display.width, &display.height, &display.primary);
        const int count = kit::GetDisplayModeCount(d);
        for (int i = 0; i < count; ++i) {
            kit::DisplayMode m{};
            if (kit::GetDisplayMode(d, i, &m) == 0)
                display.modes.push_back({m.width, m.height, m.colorBits, m.refreshRate});
        }
        kit::DisplayMode largest{};
        if (kit::GetDisplayMaxMode(d, &largest) == 0) {
            display.largest = {largest.width, largest.height, largest.colorBits, largest.refreshRate};
        }
    }
    return out;
}

// Scores each size-factor entry by the summed absolute width and height difference from the given
// size and returns the lowest, with the earliest entry winning ties. For a 1280x720 screen and a
// 1920x1080 window, a factor of 1.5 would score 0.
int NearestWindowSize(int screenW, int screenH, int width, int height) {
    int best = 0;
    long bestCost = LONG_MAX;
    for (int i = 0; i < kEditorTableSize; ++i) {
        const long cost = std::labs(static_cast<long>(screenW * kWindowSizeFactors[i]) - width) +
                          std::labs(static_cast<long>(screenH * kWindowSizeFactors[i]) - height);
        if (cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    return best;
}

// Returns the table index closest to value by plain distance; an exact match, including a negative
// automatic code held in the table, has distance 0 and wins, and ties keep the earlier index.
int NearestInternalResolution(double value) {
    int best = 0;
    for (int i = 1; i < kEditorTableSize; ++i) {
        if (std::abs(kInternalResolutionChoices[i] - value) <
            std::abs(kInternalResolutionChoices[best] - value)) {
            best = i;
        }
    }
    return best;
}

// Returns -1 for an empty mode list, which InitialEditorOption turns into 0.
int NearestLegacyMode(std::span<const FullScreenMode> modes, const DisplaySettings& s) {
    int best = -1;
    long bestCost = LONG_MAX;
    for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
        const FullScreenMode& m = modes[i];
        // Size matters most, then refresh rate and colour depth.
        const long cost = (std::labs(static_cast<long>(m.width) - s.legacyFullWidth) +
                           std::labs(static_cast<long>(m.height) - s.legacyFullHeight)) *
                              100 +
                          std::labs(static_cast<long>(m.refreshRate) - s.legacyFullRefreshRate) +
                          std::labs(static_cast<long>(m.colorBit) - s.legacyFullBit);
        if (cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    return best;
}

int StepEditorScroll(int scroll, int cursor, int optionCount) {
    // The target keeps the cursor kScrollLead lines below the top but never past the point where
    // the last kVisibleOptions lines fill the view; with 20 options and cursor 10 it is min(7, 13)
    // * 30 = 210.
    const double target = std::min(cursor - kScrollLead, optionCount - kVisibleOptions) * kOptionSpacing;
    // Moves a fifth of the remaining distance per frame and snaps once within 1 unit; from 0
    // toward 210 the first step gives 42, and the int cast truncates each result.
    const double next = std::abs(scroll - target) <= 1.0 ? target : scroll + (target - scroll) * 0.2;
    // A short list makes the target negative, e.g. 5 options give min(cursor - 3, -2), so the
    // clamp holds the scroll at 0.
    return std::max(0, static_cast<int>(next));
}

// relativeY is measured from the screen centre. Options are fully opaque from -90 to 100 and fade
// linearly to nothing over the 10 units beyond each bound, e.g. -95 gives 0.5.
double EditorEdgeFade(double relativeY) {
    if (relativeY <= -100.0 || relativeY >= 110.0) return 0.0;
    if (relativeY < -90.0) return (relativeY + 100.0) / 10.0;
    if (relativeY > 100.0) return (110.0 - relativeY) / 10.0;
    return 1.0;
}

// Compares only the fields the menu can change; the resolved size and magnification rate are
// ignored, and internalResolution holds table values, so exact double comparison matches them.
bool DisplayChoiceDiffers(const DisplaySettings& a, const DisplaySettings& b) {
    return a.internalResolution != b.internalResolution || a.displayID != b.displayID ||
           a.windowHeight != b.windowHeight || a.windowWidth != b.windowWidth ||
           a.displayMode != b.displayMode || a.legacyFullWidth != b.legacyFullWidth ||
           a.legacyFullHeight != b.legacyFullHeight || a.legacyFullBit != b.legacyFullBit ||
           a.legacyFullRefreshRate != b.legacyFullRefreshRate;
}

// Unchanged from the saved settings picks pending or unchanged by the stored-settings difference;
// a change picks apply when it can be applied now, otherwise save or restart by canApply.
StringCode DoneRowHelp(bool differsSaved, bool differsFallback, bool canApplyNow, bool canApply) {
    if (!differsSaved) return differsFallback ? kHelpDonePending : kHelpDoneUnchanged;
    if (canApplyNow) return kHelpDoneApply;
    return canApply ? kHelpDoneSave : kHelpDoneRestart;
}

DisplayConfigurator::DisplayConfigurator() = default;

// Returns the configurator owned by the current engine rather than a static object.
DisplayConfigurator& DisplayConfigurator::GetInstance() { return Engine::Current().displayConfigurator; }

// Resets the editor to closed with no previous row, so DrawRow has no focus row to animate on the
// first frame.
void DisplayConfigurator::OnOpen() {
    AppClass& app = AppClass::GetInstance();
    working = app.GetDisplaySettings();
    app.RememberAppliedDisplaySettings();
    editorRow = kNoEditor;
    editorCursor = 0;
    editorAnimation = 0;
    previousEditorRow = kNoEditor;
    editorScroll = 0;
}

void DisplayConfigurator::OnClose() {
    // Nothing is written when no data holder is attached.
    if (settingsStore) AppClass::GetInstance().StoreDisplaySettingsToDataHolder(*settingsStore);
}

// Menu ids other than root and confirm draw nothing; the return value is always 0.
int DisplayConfigurator::DisplayCurrentMenu(int menu, DrawField* field, int priority) {
    if (menu == kRootMenu) DisplayRootMenu(field, priority);
    if (menu == kConfirmMenu) DisplayConfirmMenu(field, priority);
    return 0;
}

// ---- root menu ----

DisplayConfigurator::RootState DisplayConfigurator::CompareWorkingCopy() const {
    // differsSaved compares against the saved settings and greys the revert row; differsFallback
    // compares against the stored settings; canApplyNow also needs the app to accept `working` and
    // sends LeaveRoot to the confirmation.
    const AppClass& app = AppClass::GetInstance();
    RootState state;
    state.differsSaved = DisplayChoiceDiffers(working, app.GetDisplaySettings());
    state.differsFallback = DisplayChoiceDiffers(working, app.GetStoredDisplaySettings());
    state.canApplyNow = state.differsFallback && app.CanApplyDisplaySettings(working);
    return state;
}

void DisplayConfigurator::RefreshDisplays() {
    // Runs on every root frame so unplugged or added displays show up; an out-of-range displayID
    // falls back to 0, which still selects nothing when the list is empty.
    displays = displaySource();
    if (working.displayID >= static_cast<int>(displays.size())) working.displayID = 0;
    FontControl::GetInstance().clearCompiledCache();
}

const ConfiguratorDisplay* DisplayConfigurator::SelectedDisplay() const {
    // Callers treat nullptr as a 0 x 0 display rather than failing.
    if (working.displayID < 0 || working.displayID >= static_cast<int>(displays.size())) return nullptr;
    return &displays[working.displayID];
}

// The base size is the window size, the chosen display's desktop size for borderless full screen,
// or the legacy full-screen size. The scale is the smaller ratio to the app screen, e.g. a
// 1920x1080 window over 1280x720 gives 1.5, or 2 when whole rounds up; without a display it is 0.
double DisplayConfigurator::AutomaticScale(bool whole) const {
    double baseW = working.windowWidth, baseH = working.windowHeight;
    if (working.displayMode == display_mode::BorderlessFullScreen) {
        const ConfiguratorDisplay* d = SelectedDisplay();
        baseW = d ? d->width : 0;
        baseH = d ? d->height : 0;
    } else if (working.displayMode == display_mode::LegacyFullScreen) {
        baseW = working.legacyFullWidth;
        baseH = working.legacyFullHeight;
    }
    const AppClass& app = AppClass::GetInstance();
    const double s = std::min(baseW / app.GetScreenWidth(), baseH / app.GetScreenHeight());
    return whole ? std::ceil(s) : s;
}

void DisplayConfigurator::DisplayRootMenu(DrawField* field, int priority) {
    // Captured before the editor runs, so on the frame an editor closes its OK or cancel press is
    // not read again by HandleRootInput, which would reopen the editor or leave the menu.
    const bool editorWasOpen = editorRow != kNoEditor;
    RootState state = CompareWorkingCopy();
    state.opacity = MenuOpacity();
    // menuTimers[1] fades in the root and editor help after each reset; menuTimers[0] fades in the
    // mode editor's help, which changes with its cursor.
    ++menuTimers[0];
    ++menuTimers[1];
    // While an editor is open, RunEditor sets the highlight over its options instead.
    if (editorRow == kNoEditor) {
        const double r = RootRow();
        highlightTarget = {-360.0, 35.0 * r - 136.0, 360.0, 35.0 * r - 104.0};
    }
    DrawPanel(field, priority, kRootPanelHalfHeight, state.opacity);
    DrawHighlight(field, priority, kRootHighlightColour, state.opacity * kRootHighlightOpacity);
    // Refreshed before the rows are drawn so SelectedDisplay and the row texts use this frame's
    // display list.
    RefreshDisplays();
    DrawSystemText(field, priority, rowFont, rowEdgeFont, kHeader,
                   {0.0, kHeadingY, 0.5, 0.5, 1.0, textColor, textEdgeColor, state.opacity});
    DrawRows(field, priority, state);
    if (editorRow == kNoEditor) {
        // Counts the slide back down after an editor closes, and DrawRow eases the rows back with
        // it.
        editorAnimation = std::max(0, editorAnimation - 1);
        DrawRootHelp(field, priority, state);
        if (!IsLeaving()) RequestRootPrompts();
    } else {
        RunEditor(field, priority, state.opacity);
    }
    // Input is read last, so an editor opened here first runs on the next frame.
    if (!editorWasOpen && editorRow == kNoEditor && !IsLeaving()) HandleRootInput(state);
}

void DisplayConfigurator::DrawRows(DrawField* field, int priority, const RootState& state) {
    for (int row = 0; row < kRowCount; ++row)
        DrawRow(field, priority, row, state);
}

void DisplayConfigurator::DrawRow(DrawField* field, int priority, int row, const RootState& state) {
    // t eases 0..1 over transitionLength frames. The focus row, either the open editor's row or
    // the one just closed while the slide runs back, moves up to the first row's y; the others
    // fade out. All rows slide 300 left as their anchor moves from centre to left edge.
    const double t = SmoothStep01(static_cast<double>(editorAnimation) / transitionLength);
    const int focus = editorRow != kNoEditor ? editorRow : previousEditorRow;
    const double ownY = kFirstRowY + kRowSpacing * row;
    TextPlacement at{-kEditorSlide * t, ownY,          0.5 - 0.5 * t, 0.5, 1.0,
                     textColor,         textEdgeColor, state.opacity};
    if (row == focus) {
        // E.g. row 3 at t = 0.5: ownY is -15, so y = -15 + (-120 + 15) * 0.5 = -67.5.
        at.y = ownY + (kFirstRowY - ownY) * t;
    } else {
        at.opacity *= 1.0 - t;
    }
    if (row == RootRow()) {
        at.colour = selectedColor;
        at.edgeColour = selectedEdgeColor;
    }
    // Grey overrides the selected colours and matches the rows StepRootCursor passes over: size in
    // borderless full screen, and revert with nothing to revert.
    const bool grey = (row == kRowSize && working.displayMode == display_mode::BorderlessFullScreen) ||
                      (row == kRowRevert && !state.differsSaved);
    if (grey) {
        at.colour = kGreyColour;
        at.edgeColour = kGreyEdgeColour;
    }
    const AppClass& app = AppClass::GetInstance();
    const int W = app.GetScreenWidth(), H = app.GetScreenHeight();
    const DisplaySettings& s = working;
    std::string arg;
    StringCode id = 0;
    switch (row) {
        case kRowMode: {
            // Without a text bundle or a named text, the mode row shows an empty argument.
            const int mode = std::clamp(s.displayMode, 0, kModeCount - 1);
            auto* name = texts ? static_cast<tt::textframe*>(texts->GetText(kModeNames[mode])) : nullptr;
            arg = name ? name->source() : std::string();
            id = kRowModeText;
            break;
        }
        case kRowSize:
            if (s.displayMode == display_mode::LegacyFullScreen) {
                id = kRowLegacyMode;
                arg = Format("%d x %d, %dbit, %dHz", s.legacyFullWidth, s.legacyFullHeight, s.legacyFullBit,
                             s.legacyFullRefreshRate);
            } else if (s.displayMode == display_mode::BorderlessFullScreen) {
                const ConfiguratorDisplay* d = SelectedDisplay();
                id = kRowDesktopSize;
                arg = Format("%d x %d", d ? d->width : 0, d ? d->height : 0);
            } else {
                id = kRowWindowSize;
                arg = Format("%d x %d", s.windowWidth, s.windowHeight);
            }
            break;
        case kRowInternal:
            // -1.0 and -2.0 are automatic codes; -1.0 rounds the scale up to a whole number, and
            // only the -2.0 label has a legacy full-screen variant.
            if (s.internalResolution == -1.0 || s.internalResolution == -2.0) {
                const bool whole = s.internalResolution == -1.0;
                const double scale = AutomaticScale(whole);
                id = whole ? kRowInternalAutoWhole
                           : (s.displayMode == display_mode::LegacyFullScreen ? kRowInternalAutoLegacy
                                                                              : kRowInternalAuto);
                arg = Format("%.0f%%, %d x %d", scale * 100.0, static_cast<int>(scale * W),
                             static_cast<int>(scale * H));
            } else {
                id = kRowInternalFixed;
                arg = Format("%.0f%% (%d x %d)", s.internalResolution * 100.0,
                             static_cast<int>(s.internalResolution * W),
                             static_cast<int>(s.internalResolution * H));
            }
            break;
        case kRowDisplay: {
            const ConfiguratorDisplay* d = SelectedDisplay();
            id = kRowDisplayText;
            // Display ids are 0-based and shown 1-based.
            arg = Format("Display %d%s", s.displayID + 1, d && d->primary ? " (Primary)" : "");
            break;
        }
        case kRowRevert:
            id = kRowRevertText;
            break;
        default:
            id = kRowDoneText;
            break;
    }
    DrawSystemText(field, priority, rowFont, rowEdgeFont, id, at, {arg.c_str()});
}

StringCode DisplayConfigurator::RootHelp(int row, const RootState& state) const {
    const bool legacy = working.displayMode == display_mode::LegacyFullScreen;
    switch (row) {
        case kRowMode:
            return kModeHelps[std::clamp(working.displayMode, 0, kModeCount - 1)];
        case kRowSize:
            return legacy ? kHelpLegacyMode : kHelpWindowSize;
        case kRowInternal: {
            const AppClass& app = AppClass::GetInstance();
            // For help only, -1.0 counts as 1 and -2.0 as the window-to-screen ratio, not the
            // mode-dependent base AutomaticScale uses; 1.5 gets the fractional help, 2.0 the plain
            // one.
            double e = working.internalResolution;
            if (e == -1.0) e = 1.0;
            if (e == -2.0) {
                e = std::min(static_cast<double>(working.windowWidth) / app.GetScreenWidth(),
                             static_cast<double>(working.windowHeight) / app.GetScreenHeight());
            }
            return std::abs(e - std::ceil(e)) > 0.0000001 ? kHelpInternalFractional : kHelpInternal;
        }
        case kRowDisplay:
            return kHelpDisplay;
        case kRowRevert:
            return kHelpRevert;
        default:
            return DoneRowHelp(state.differsSaved, state.differsFallback, state.canApplyNow,
                               AppClass::GetInstance().CanApplyDisplaySettings(working));
    }
}

void DisplayConfigurator::DrawHelp(DrawField* field, int priority, StringCode id, double opacity) {
    DrawSystemText(field, priority, smallFont, smallEdgeFont, id,
                   {0.0, kHelpY, 0.5, 0.5, kHelpScale, textColor, textEdgeColor, opacity});
}

void DisplayConfigurator::DrawRootHelp(DrawField* field, int priority, const RootState& state) {
    // The help fades in over 10 frames after each cursor move resets menuTimers[1].
    const double help = Clamp01(menuTimers[1] / 10.0);
    DrawHelp(field, priority, RootHelp(RootRow(), state), help * state.opacity);
}

void DisplayConfigurator::RequestRootPrompts() {
    const int r = RootRow();
    RequestPrompt(kPromptSelect, kInputUp);
    RequestPrompt(kPromptSelect, kInputDown);
    // Only these two rows change value in place with left and right.
    if (r == kRowMode || r == kRowDisplay) {
        RequestPrompt(kPromptChange, kInputLeft);
        RequestPrompt(kPromptChange, kInputRight);
    }
    RequestPrompt(r == kRowDone ? kPromptBack : kPromptConfirm, kInputOk);
}

// Resets the help fade so the new row's help fades in.
void DisplayConfigurator::StepRootCursor(int direction, const RootState& state) {
    PlaySound(kCursorSound);
    menuTimers[1] = 0;
    int r = RootRow() + direction;
    // Rows that cannot be chosen are passed over in the direction of travel.
    if (r == kRowSize && working.displayMode == display_mode::BorderlessFullScreen) r += direction;
    if (r == kRowRevert && !state.differsSaved) r += direction;
    RootRow() = WrapIndex(r, kRowCount);
}

void DisplayConfigurator::HandleRootInput(const RootState& state) {
    // The row is read before up and down move the cursor, so left, right and OK in the same frame
    // act on the row shown last frame.
    const int r = RootRow();
    if (PressedOrRepeated(kInputUp)) StepRootCursor(-1, state);
    if (PressedOrRepeated(kInputDown)) StepRootCursor(+1, state);
    // Pressing both directions nets to 0: the sound plays but the value stays.
    const int step = (PressedOrRepeated(kInputRight) ? 1 : 0) - (PressedOrRepeated(kInputLeft) ? 1 : 0);
    if (PressedOrRepeated(kInputLeft) || PressedOrRepeated(kInputRight)) {
        if (r == kRowMode) {
            PlaySound(kCursorSound);
            working.displayMode = WrapIndex(working.displayMode + step, kModeCount);
        } else if (r == kRowDisplay && !displays.empty()) {
            PlaySound(kCursorSound);
            working.displayID = WrapIndex(working.displayID + step, static_cast<int>(displays.size()));
        }
    }
    if (Pressed(kInputOk)) {
        if (r <= kRowDisplay) {
            PlaySound(kDecideSound);
            previousEditorRow = editorRow;
            editorRow = r;
            // -1 tells RunEditor to place the cursor on the current value when the editor first
            // runs.
            editorCursor = -1;
        } else if (r == kRowRevert) {
            LogDiscardedSettings();
            PlaySound(kDecideSound);
            working = AppClass::GetInstance().GetDisplaySettings();
        } else {
            PlaySound(kDecideSound);
            LeaveRoot(state);
        }
        // Returning here keeps a cancel in the same frame from also acting.
        return;
    }
    if (Pressed(kInputCancel)) HandleRootCancel(state);
}

// Cancel works in two steps: with unsaved differences it first jumps to the revert row and a
// second cancel discards and moves to done; without differences it jumps to done and a second
// cancel leaves.
void DisplayConfigurator::HandleRootCancel(const RootState& state) {
    PlaySound(kCancelSound);
    const int r = RootRow();
    if (state.differsSaved) {
        if (r != kRowRevert) {
            RootRow() = kRowRevert;
            menuTimers[1] = 0;
        } else {
            PlaySound(kDecideSound);
            DiscardEdits();
            RootRow() = kRowDone;
        }
    } else if (r != kRowDone) {
        RootRow() = kRowDone;
        menuTimers[1] = 0;
    } else {
        PlaySound(kDecideSound);
        LeaveRoot(state);
    }
}

void DisplayConfigurator::DiscardEdits() {
    working = AppClass::GetInstance().GetDisplaySettings();
}

// Logs the shown and saved settings one after the other, before the revert row replaces the shown
// copy.
void DisplayConfigurator::LogDiscardedSettings() const {
    Log::Info(kLogSource, "DispConfigSet (the setting shown in the config screen) :::");
    LogSettings(working);
    Log::Info(kLogSource, "SavedDisplaySettings (the setting saved) :::");
    LogSettings(AppClass::GetInstance().GetDisplaySettings());
}

void DisplayConfigurator::LeaveRoot(const RootState& state) {
    AppClass& app = AppClass::GetInstance();
    // Applies `working` live and starts the countdown from now; the choice defaults to revert, so
    // a timeout or an OK without changing choice restores the earlier settings.
    if (state.canApplyNow) {
        confirmLastTick = kit::NowMs();
        confirmRemaining = kConfirmMilliseconds;
        app.ApplyDisplaySettings(working);
        ConfirmChoice() = kChoiceRevert;
        LeaveTo(kConfirmMenu);
        return;
    }
    // Needs a restart (or nothing to apply): saved for the next start, and
    // stored when the frame closes.
    app.SetDisplaySettings(working, false);
    LeaveTo(kCloseConfigurator);
}

// ---- editors ----

std::vector<DisplayConfigurator::EditorOption> DisplayConfigurator::EditorOptions() const {
    // Rebuilds the open editor's option list each frame. A textId of 0 means the line is drawn as
    // plain text; a nonzero id is a localized text with the line as its argument. The legacy
    // full-screen list is empty when no display is selected.
    const AppClass& app = AppClass::GetInstance();
    const int W = app.GetScreenWidth(), H = app.GetScreenHeight();
    std::vector<EditorOption> options;
    switch (editorRow) {
        case kRowMode:
            for (StringCode name : kModeNames)
                options.push_back({name, {}});
            break;
        case kRowSize:
            if (working.displayMode == display_mode::LegacyFullScreen) {
                if (const ConfiguratorDisplay* d = SelectedDisplay()) {
                    for (const FullScreenMode& m : d->modes) {
                        options.push_back({0, Format("%d x %d, %dbit, %dHz", m.width, m.height, m.colorBit,
                                                     m.refreshRate)});
                    }
                }
            } else {
                // One option per size factor, labelled with the scaled screen size and the factor
                // as a percentage.
                for (double f : kWindowSizeFactors) {
                    options.push_back({0, Format("%d x %d [%.0f %%]", static_cast<int>(W * f),
                                                 static_cast<int>(H * f), f * 100.0)});
                }
            }
            break;
        case kRowInternal:
            for (double c : kInternalResolutionChoices) {
                if (c == -1.0 || c == -2.0) {
                    const double s = AutomaticScale(c == -1.0);
                    const StringCode id = c == -1.0 ? kOptInternalAutoWhole
                                          : working.displayMode == display_mode::LegacyFullScreen
                                              ? kOptInternalAutoLegacy
                                              : kOptInternalAuto;
                    options.push_back({id, Format("%.0f%%, %d x %d", s * 100.0, static_cast<int>(s * W),
                                                  static_cast<int>(s * H))});
                } else {
                    options.push_back({0, Format("%.0f%% (%d x %d)", c * 100.0, static_cast<int>(c * W),
                                                 static_cast<int>(c * H))});
                }
            }
            break;
        default:
            for (int d = 0; d < static_cast<int>(displays.size()); ++d) {
                const ConfiguratorDisplay& display = displays[d];
                options.push_back(
                    {0, Format("Display %d (Max Res.: %d x %d) %s", d + 1, display.largest.width,
                               display.largest.height, display.primary ? "[Primary]" : "")});
            }
            break;
    }
    return options;
}

// Maps the current working value to an option index in the same order EditorOptions builds, so the
// editor opens on the current choice; a -1 from NearestLegacyMode becomes 0.
int DisplayConfigurator::InitialEditorOption() const {
    const AppClass& app = AppClass::GetInstance();
    switch (editorRow) {
        case kRowMode:
            return std::clamp(working.displayMode, 0, kModeCount - 1);
        case kRowSize:
            if (working.displayMode == display_mode::LegacyFullScreen) {
                const ConfiguratorDisplay* d = SelectedDisplay();
                return d ? std::max(0, NearestLegacyMode(d->modes, working)) : 0;
            }
            return NearestWindowSize(app.GetScreenWidth(), app.GetScreenHeight(), working.windowWidth,
                                     working.windowHeight);
        case kRowInternal:
            return NearestInternalResolution(working.internalResolution);
        default:
            return working.displayID;
    }
}

void DisplayConfigurator::RunEditor(DrawField* field, int priority, double opacity) {
    // Counts up to transitionLength, the frame count DrawRow uses to ease the slide.
    editorAnimation = std::min(editorAnimation + 1, transitionLength);
    if (!IsLeaving()) {
        RequestPrompt(kPromptSelect, kInputUp);
        RequestPrompt(kPromptSelect, kInputDown);
        RequestPrompt(kPromptConfirm, kInputOk);
        RequestPrompt(kPromptBack, kInputCancel);
    }
    const std::vector<EditorOption> options = EditorOptions();
    // Replaces the -1 set on opening with the current value's index, once per opening.
    if (editorCursor == -1) editorCursor = InitialEditorOption();
    editorScroll = StepEditorScroll(editorScroll, editorCursor, static_cast<int>(options.size()));
    DrawEditorOptions(field, priority, options, opacity);

    const double helpA = Clamp01(menuTimers[0] / 10.0);
    const double helpB = Clamp01(menuTimers[1] / 10.0);
    switch (editorRow) {
        case kRowMode:
            // Mode help follows the cursor and fades in by menuTimers[0], which HandleEditorInput
            // resets on each move; the other editors use one help each.
            DrawHelp(field, priority, kModeHelps[WrapIndex(editorCursor, kModeCount)], helpA * opacity);
            break;
        case kRowSize:
            DrawHelp(
                field, priority,
                working.displayMode == display_mode::LegacyFullScreen ? kHelpLegacyMode : kHelpWindowSize,
                helpB * opacity);
            break;
        case kRowInternal:
            DrawHelp(field, priority, kHelpInternal, helpB * opacity);
            break;
        default:
            DrawHelp(field, priority, kHelpDisplay, helpB * opacity);
            break;
    }
    // Option i sits at kFirstRowY + 30 * (i + 1) - scroll, so cursor 0 at scroll 0 is at -90 and
    // the highlight spans -105..-75.
    const double y = kOptionSpacing * (editorCursor + 1) + kFirstRowY - editorScroll;
    highlightTarget = {-kOptionHighlightHalfWidth, y - 15.0, kOptionHighlightHalfWidth, y + 15.0};
    if (!IsLeaving()) HandleEditorInput(static_cast<int>(options.size()));
}

void DisplayConfigurator::DrawEditorOptions(DrawField* field, int priority,
                                            const std::vector<EditorOption>& options, double opacity) {
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        // Uses the same position as the highlight in RunEditor, so both move together as the
        // scroll eases.
        const double y = kOptionSpacing * (i + 1) + kFirstRowY - editorScroll;
        const bool selected = i == editorCursor;
        const TextPlacement at{kOptionX,
                               y,
                               0.0,
                               0.5,
                               1.0,
                               selected ? selectedColor : textColor,
                               selected ? selectedEdgeColor : textEdgeColor,
                               opacity * EditorEdgeFade(y)};
        const EditorOption& option = options[i];
        // Localized entries get their line as an argument; others are drawn as the line itself.
        if (option.textId != 0) {
            DrawSystemText(field, priority, rowFont, rowEdgeFont, option.textId, at, {option.line.c_str()});
        } else {
            DrawPlainText(field, priority, rowFont, rowEdgeFont, option.line.c_str(), at);
        }
    }
}

// Up and down wrap around the list. OK applies the cursor's option to `working` and closes the
// editor; nothing is applied until then.
void DisplayConfigurator::HandleEditorInput(int optionCount) {
    if (optionCount > 0) {
        const int step = (PressedOrRepeated(kInputDown) ? 1 : 0) - (PressedOrRepeated(kInputUp) ? 1 : 0);
        if (PressedOrRepeated(kInputUp) || PressedOrRepeated(kInputDown)) {
            PlaySound(kCursorSound);
            menuTimers[0] = 0;
            editorCursor = WrapIndex(editorCursor + step, optionCount);
        }
        if (Pressed(kInputOk)) {
            PlaySound(kDecideSound);
            ChooseEditorOption();
            CloseEditor();
            // Returning keeps a cancel in the same frame from closing a second time.
            return;
        }
    }
    // An empty list (a display without full-screen modes) can only be left.
    if (Pressed(kInputCancel)) {
        PlaySound(kCancelSound);
        CloseEditor();
    }
}

void DisplayConfigurator::ChooseEditorOption() {
    const AppClass& app = AppClass::GetInstance();
    // The cursor indexes the same tables and list order EditorOptions built.
    const int i = editorCursor;
    switch (editorRow) {
        case kRowMode:
            working.displayMode = i;
            break;
        case kRowSize:
            if (working.displayMode == display_mode::LegacyFullScreen) {
                const ConfiguratorDisplay* d = SelectedDisplay();
                // The index is checked against the mode list, which can change between frames as
                // displays are refreshed.
                if (!d || i >= static_cast<int>(d->modes.size())) break;
                const FullScreenMode& m = d->modes[i];
                working.legacyFullWidth = m.width;
                working.legacyFullHeight = m.height;
                working.legacyFullBit = m.colorBit;
                working.legacyFullRefreshRate = m.refreshRate;
            } else {
                // Window sizes are recomputed from the factor, truncated to whole pixels.
                working.windowWidth = static_cast<int>(app.GetScreenWidth() * kWindowSizeFactors[i]);
                working.windowHeight = static_cast<int>(app.GetScreenHeight() * kWindowSizeFactors[i]);
            }
            break;
        case kRowInternal:
            working.internalResolution = kInternalResolutionChoices[i];
            break;
        default:
            working.displayID = i;
            break;
    }
}

void DisplayConfigurator::CloseEditor() {
    // Keeping the closed row lets DrawRow treat it as the focus while the rows slide back.
    previousEditorRow = editorRow;
    editorRow = kNoEditor;
}

// ---- change confirmation ----

void DisplayConfigurator::DisplayConfirmMenu(DrawField* field, int priority) {
    // The countdown uses wall-clock milliseconds rather than frames; LeaveRoot set confirmLastTick
    // when applying, so the first elapsed value covers the time since then.
    const double opacity = MenuOpacity();
    // The highlight box sits under the keep text at x -100 or the revert text at x 100.
    highlightTarget =
        ConfirmChoice() == kChoiceKeep ? Rect{-175.0, 10.0, -25.0, 50.0} : Rect{25.0, 10.0, 175.0, 50.0};
    DrawPanel(field, priority, kConfirmPanelHalfHeight, opacity);
    DrawHighlight(field, priority, kBlack, opacity * kConfirmHighlightOpacity);
    DrawHoldBar(field, priority, opacity);
    DrawConfirmTexts(field, priority, opacity);

    const int now = kit::NowMs();
    const int elapsed = now - confirmLastTick;
    confirmLastTick = now;
    if (HandleConfirmInput(elapsed)) return;
    if (!IsLeaving()) RequestConfirmPrompts();
}

void DisplayConfigurator::DrawHoldBar(DrawField* field, int priority, double opacity) {
    // Draws nothing until OK is held on keep; it reads the drawn `highlight`, not the target, so
    // the bar follows the box as it moves.
    if (confirmHold <= 0 || !field) return;
    // A fraction of the hold reached, e.g. half of kKeepHoldFrames fills the left half of the
    // highlight.
    const double filled = Clamp01(static_cast<double>(confirmHold) / kKeepHoldFrames);
    field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = priority,
                        .x = CenterX() + highlight.left, .y = CenterY() + highlight.top,
                        .scaleX = (highlight.right - highlight.left) * filled / 2.0,
                        .scaleY = (highlight.bottom - highlight.top) / 2.0,
                        .blendParam = static_cast<int>(opacity * kHoldBarOpacity * 255.0), .color = kBlack});
}

void DisplayConfigurator::DrawConfirmTexts(DrawField* field, int priority, double opacity) {
    const TextPlacement message{0.0, -50.0, 0.5, 0.0, 1.0, textColor, textEdgeColor, opacity};
    // Whole seconds are shown truncated, e.g. 14999 ms shows 14.
    DrawSystemText(field, priority, rowFont, rowEdgeFont, kConfirmMessage, message,
                   {static_cast<int32_t>(confirmRemaining / 1000)});
    DrawSystemText(field, priority, rowFont, rowEdgeFont, kConfirmKeep,
                   {-100.0, 30.0, 0.5, 0.5, 1.0, textColor, textEdgeColor, opacity});
    DrawSystemText(field, priority, rowFont, rowEdgeFont, kConfirmRevert,
                   {100.0, 30.0, 0.5, 0.5, 1.0, textColor, textEdgeColor, opacity});
}

// Returns true once a decision has been made and the menu is leaving, so the caller requests no
// prompts.
bool DisplayConfigurator::HandleConfirmInput(int elapsed) {
    // A choice made is final: nothing acts while the menu fades out.
    if (IsLeaving()) return true;
    int32_t& choice = ConfirmChoice();
    if (PressedOrRepeated(kInputLeft) && choice != kChoiceKeep) {
        PlaySound(kCursorSound);
        choice = kChoiceKeep;
    }
    if (PressedOrRepeated(kInputRight) && choice != kChoiceRevert) {
        PlaySound(kCursorSound);
        choice = kChoiceRevert;
    }
    bool timedOut = false;
    // Holding OK on keep counts frames and pauses the countdown; reaching exactly kKeepHoldFrames
    // keeps the applied settings and closes the configurator.
    if (HeldFrames(kInputOk) >= 1 && choice == kChoiceKeep) {
        if (++confirmHold == kKeepHoldFrames) {
            PlaySound(kDecideSound);
            AppClass::GetInstance().KeepAppliedDisplaySettings();
            LeaveTo(kCloseConfigurator);
            return true;
        }
    } else {
        // Releasing OK restarts the hold from 0. The countdown only runs while the menu is fully
        // shown, not during its fade in.
        confirmHold = 0;
        if (transitionState == kShown) confirmRemaining -= elapsed;
        timedOut = confirmRemaining < 0;
    }
    if (timedOut || (Pressed(kInputOk) && choice == kChoiceRevert)) {
        // A timeout reverts without the decide sound; RevertAndReturn still plays the cancel
        // sound.
        if (!timedOut) PlaySound(kDecideSound);
        RevertAndReturn();
        return true;
    }
    if (Pressed(kInputCancel)) {
        // Cancel on keep first moves the choice to revert; a cancel on revert reverts.
        if (choice == kChoiceKeep) {
            PlaySound(kCancelSound);
            choice = kChoiceRevert;
        } else {
            PlaySound(kDecideSound);
            RevertAndReturn();
            return true;
        }
    }
    return false;
}

// Restores the settings the app had before the apply and returns to the root menu.
void DisplayConfigurator::RevertAndReturn() {
    PlaySound(kCancelSound);
    AppClass::GetInstance().RevertDisplaySettings();
    LeaveTo(kRootMenu);
}

void DisplayConfigurator::RequestConfirmPrompts() {
    RequestPrompt(kPromptSelect, kInputLeft);
    RequestPrompt(kPromptSelect, kInputRight);
    // The OK prompt on keep asks the user to hold, matching the frame count HandleConfirmInput
    // needs.
    RequestPrompt(ConfirmChoice() == kChoiceKeep ? kPromptHold : kPromptDecide, kInputOk);
}
