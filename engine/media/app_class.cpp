/*
 * Keeps the application window's title, logical screen size, launch options and display settings,
 * and applies those settings through the kit's window calls. Display settings exist in three
 * copies: displaySettings holds the chosen values, which are also the ones stored,
 * appliedDisplaySettings holds what is in effect, and previousDisplaySettings is the point
 * RevertDisplaySettings returns to. The usual flow is ApplyDisplaySettings, then either
 * KeepAppliedDisplaySettings to confirm or RevertDisplaySettings to undo. While windowForced is
 * set, the methods that change or store display settings do nothing. PresentScreens composes the
 * game's screens onto the back buffer, scaled by the magnification and with black bars around
 * them.
 */
#include "engine/media/app_class.h"

#include "engine/media/media_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/base/app_info.h"
#include "engine/base/command_line.h"
#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "kit/graphics.h"
#include "kit/shapes.h"
#include "kit/window.h"
#include "steam/steam_api.h"

namespace {

// The store category under which every display setting is read and written.
constexpr StringCode kDisplayConfig = StrCode("displayConfig");

// Display index d when it names a display, else the primary display.
int DisplayOrPrimary(int d) { return d >= 0 && d < kit::GetDisplayCount() ? d : GetPrimaryDisplayIndex(); }

}  // namespace

AppClass& AppClass::GetInstance() {
    AppClass& app = *CurrentMediaParts().app;
    // The primary display is asked of the kit on first use, not when the
    // owner builds the manager: asking starts the kit's video, which
    // start-up configures first.
    if (!app.primaryDisplayChosen) {
        app.primaryDisplayChosen = true;
        app.appliedDisplaySettings.displayID = GetPrimaryDisplayIndex();
        app.displaySettings.displayID = app.appliedDisplaySettings.displayID;
    }
    return app;
}

AppClass::AppClass() {
    std::snprintf(title, sizeof title, "%s", "DX Library Application");
    appliedDisplaySettings.displayMode = display_mode::Windowed;
    appliedDisplaySettings.displayID = 0;  // the primary display, asked on first use
    appliedDisplaySettings.internalResolution = 1.0;
    appliedDisplaySettings.windowWidth = -1;
    appliedDisplaySettings.windowHeight = -1;
    // The chosen settings start as a copy of the applied ones, so nothing is waiting to be
    // applied.
    displaySettings = appliedDisplaySettings;
}

// Also makes the screen size the window size in both the chosen and the applied settings.
// previousDisplaySettings is left as it was.
void AppClass::SetScreenSize(int width, int height) {
    screenWidth = width;
    screenHeight = height;
    displaySettings.windowWidth = appliedDisplaySettings.windowWidth = width;
    displaySettings.windowHeight = appliedDisplaySettings.windowHeight = height;
}

void AppClass::SetTitle(const char* text) { std::snprintf(title, sizeof title, "%s", text ? text : ""); }

int AppClass::GetWindowWidth() const { return EffectiveWindowWidth(appliedDisplaySettings, screenWidth); }
int AppClass::GetWindowHeight() const { return EffectiveWindowHeight(appliedDisplaySettings, screenHeight); }

double AppClass::GetInternalScale() const {
    return InternalScale(appliedDisplaySettings.internalResolution, GetWindowWidth(), GetWindowHeight(), screenWidth,
                         screenHeight);
}

double AppClass::GetMagnification() const {
    return Magnification(GetInternalScale(), GetWindowWidth(), GetWindowHeight(), screenWidth, screenHeight);
}

void AppClass::PresentScreens(int clearColor, std::span<const uint64_t> screens, DrawField* /*mainField*/) {
    // The caller's target, brightness, blend mode and filter are saved here and restored at the
    // end, so composing leaves the caller's draw state unchanged.
    const int savedTarget = kit::GetDrawScreen();
    int savedRed = 255, savedGreen = 255, savedBlue = 255;
    kit::GetDrawBright(&savedRed, &savedGreen, &savedBlue);
    int savedBlend = 0, savedParam = 0;
    kit::GetDrawBlendMode(&savedBlend, &savedParam);
    const int savedFilter = kit::GetDrawMode();

    const int w = GetWindowWidth();
    const int h = GetWindowHeight();
    const double s = GetInternalScale();
    const double m = GetMagnification();
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(17, 255);
    // Colours and screens as they are, whatever brightness the caller left.
    kit::SetDrawBright(255, 255, 255);
    // A whole-number magnification such as 2.0 draws pixels sharp with nearest filtering, while
    // 1.5 uses bilinear filtering.
    kit::SetDrawMode(UsesBilinearFilter(m) ? kit::kDrawModeBilinear : kit::kDrawModeNearest);

    // A back buffer cleared to the colour and untouched since needs no box.
    if (clearColor >= 0 && !kit::IsBackBufferClearedTo(static_cast<unsigned>(clearColor)))
        kit::DrawBox(0, 0, w, h, static_cast<unsigned>(clearColor), true);
    const GraphControl& graphs = GraphControl::GetInstance();
    // Screens are drawn in list order, each centred in the window and scaled by m, so later
    // screens cover earlier ones.
    for (const uint64_t code : screens) {
        const ScreenInfo* screen = graphs.GetScreenOrDefault(code);
        // A blank screen is transparent everywhere: composing it changes nothing.
        if (screen == nullptr || screen->graphHandle == -1 || kit::IsScreenBlank(screen->graphHandle)) continue;
        kit::DrawRotaImage(w / 2, h / 2, m, 0.0, screen->graphHandle, true);
    }
    // The bars fill the space the scaled screen leaves. With a 1920x1200 window, a 1280x720
    // screen, s = 1 and m = 1.5, bx = (1920 - 1920) / 2 = 0 gives no side bars, and by = (1200 -
    // 1080) / 2 = 60 gives 60-pixel bars at the top and bottom.
    const int bx = static_cast<int>((w - screenWidth * s * m) * 0.5);
    if (bx > 0) {
        kit::DrawBox(0, 0, bx, h, 0, true);
        kit::DrawBox(w - bx, 0, w, h, 0, true);
    }
    const int by = static_cast<int>((h - screenHeight * s * m) * 0.5);
    if (by > 0) {
        kit::DrawBox(0, 0, w, by, 0, true);
        kit::DrawBox(0, h - by, w, h, 0, true);
    }

    kit::SetDrawScreen(savedTarget);
    kit::SetDrawBright(savedRed, savedGreen, savedBlue);
    kit::SetDrawBlendMode(savedBlend, savedParam);
    kit::SetDrawMode(savedFilter);
}

void AppClass::UpdateWindowTitle() {
    // The kit takes UTF-8 titles, so the text goes to the window unconverted.
    char text[2048];
    // A longer title is cut to fit the 2048-byte buffer by snprintf.
    std::snprintf(text, sizeof text, "%s %s", title, AppInfo::GetInstance().GetVersionText());
    kit::SetWindowText(text);
}

StringCode AppClass::SetCurrentLanguageAutomatically() {
    // Without the Steam apps interface, the language string is empty and the result is English.
    const char* steamLanguage = steam::SteamApps() ? steam::SteamApps()->GetCurrentGameLanguage() : "";
    if (steamLanguage == nullptr) steamLanguage = "";
    Log::Info("SetCurrentLanguageAutomatically", "auto-language (steam) : %s", steamLanguage);
    language = LanguageCodeFromSteam(steamLanguage);
    return language;
}

// A null or empty command line returns at once and leaves the earlier options as they were.
// Otherwise "--x" and "-x" each add the option "x". Other tokens are not options but are still
// returned. If splitting runs out of memory, the options have already been cleared and nothing is
// returned.
std::vector<std::string> AppClass::SetupLaunchOptions(const char* commandLine) {
    const char* source = "AppClass::SetupLaunchOptions";
    if (commandLine == nullptr) {
        Log::Info(source, "exiting: lpCmdLine is null");
        return {};
    }
    const size_t length = std::char_traits<char>::length(commandLine);
    Log::Info(source, "lpCmdLine is %u chars; `%s`", static_cast<unsigned>(length), commandLine);
    if (length == 0) {
        Log::Info(source, "exiting");
        return {};
    }
    launchOptions.clear();
    std::vector<std::string> tokens;
    try {
        tokens = SplitCommandLine(commandLine);
    } catch (const std::bad_alloc&) {
        Log::Info(source, "exiting: failed to allocate memory");
        return {};
    }
    for (const std::string& token : tokens) {
        if (token.starts_with("--")) {
            launchOptions.insert(token.substr(2));
        } else if (token.starts_with("-")) {
            launchOptions.insert(token.substr(1));
        }
    }
    Log::Info(source, "success: %d option(s) retrieved", static_cast<int>(launchOptions.size()));
    return tokens;
}

bool AppClass::HasLaunchOption(const std::string& option) const { return launchOptions.contains(option); }

void AppClass::LogOutLaunchOptions() {
    // The set has no order of its own; the log lists the options sorted.
    std::vector<std::string> sorted(launchOptions.begin(), launchOptions.end());
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& option : sorted) {
        Log::Info("AppClass::LogOutLaunchOptions", "Launch Option Specified: `%s`", option.c_str());
    }
    // The economy and restore options overwrite the stored image and loading settings on every
    // start that carries them.
    SaveFileHandler& settings = SettingsStore();
    const bool economy = HasLaunchOption("economy");
    const bool restore = HasLaunchOption("restore");
    if (economy || restore) {
        settings.GetInt(StrCode("image-quality"), 0) = 1;  // compressed images
        settings.GetInt(StrCode("asset-loading"), 0) = 0;  // load on demand
    }
    // Restore returns to a window of screen size on the primary display and sets all three copies
    // of the settings. SetDisplaySettings ignores this while windowForced is set.
    if (restore) {
        DisplaySettings record = displaySettings;
        record.displayMode = display_mode::Windowed;
        record.displayID = GetPrimaryDisplayIndex();
        record.internalResolution = -1.0;
        record.windowWidth = screenWidth;
        record.windowHeight = screenHeight;
        SetDisplaySettings(record, true);
    }
    if (HasLaunchOption("enable-logs")) {
        Log::SetLogOutput("logfile.txt");
        Log::Info("Main", "ログ機能が有効化されました");
    }
}

void AppClass::RetrieveDisplaySettingsFromDataHolder() {
    const char* source = "AppClass::RetrieveDisplaySettingsFromDataHolder";
    Log::Info(source, "Retrieving Display Settings....");
    // These defaults stay for any key the store lacks, because the lambdas below only overwrite a
    // field whose key is present.
    DisplaySettings s;
    s.displayMode = display_mode::Windowed;
    s.displayID = GetPrimaryDisplayIndex();
    s.internalResolution = -1.0;
    s.windowWidth = screenWidth;
    s.windowHeight = screenHeight;
    s.resolutionMagnificationRate = 1.0;
    Log::Info(source, "DataHolder pointer is set properly.");

    SaveFileHandler& store = SettingsStore();
    auto takeInt = [&](const char* key, const char* line, int& field) {
        if (!store.HasInt(kDisplayConfig, StrCode(key))) return;
        field = store.GetInt(kDisplayConfig, StrCode(key));
        Log::Info(source, line, field);
    };
    auto takeDouble = [&](const char* key, const char* line, double& field) {
        if (!store.HasDouble(kDisplayConfig, StrCode(key))) return;
        field = store.GetDouble(kDisplayConfig, StrCode(key));
        Log::Info(source, line, field);
    };
    takeInt("displayMode", "displayMode set: %d", s.displayMode);
    takeInt("displayID", "displayID set: %d", s.displayID);
    takeInt("windowWidth", "windowWidth set: %d", s.windowWidth);
    takeInt("windowHeight", "windowHeight set: %d", s.windowHeight);
    takeDouble("internalResolution", "internalResolution set: %.2f", s.internalResolution);
    takeInt("legacyFullWidth", "legacyFullWidth set: %d", s.legacyFullWidth);
    takeInt("legacyFullHeight", "legacyFullHeight set: %d", s.legacyFullHeight);
    takeInt("legacyFullBit", "legacyFullBit set: %d", s.legacyFullBit);
    takeInt("legacyFullRefreshRate", "legacyFullRefreshRate set: %d", s.legacyFullRefreshRate);
    takeDouble("resolutionMagnificationRate", "resolutionMagnificationRate set: %.2f", s.resolutionMagnificationRate);
    Log::Info(source, "Data retrieve complete");

    // A stored display index that no longer exists falls back to the primary display. Modes that
    // fail to load or have no size are skipped.
    const int d = DisplayOrPrimary(s.displayID);
    std::vector<FullScreenMode> modes;
    const int count = kit::GetDisplayModeCount(d);
    for (int i = 0; i < count; ++i) {
        kit::DisplayMode mode;
        if (kit::GetDisplayMode(d, i, &mode) != 0 || mode.width <= 0 || mode.height <= 0) continue;
        modes.push_back({mode.width, mode.height, mode.colorBits, mode.refreshRate});
    }
    ChooseLegacyFullScreenMode(s, modes, screenWidth, screenHeight);
    // All three copies end up equal, so at start nothing is waiting and a revert returns to the
    // loaded settings.
    displaySettings = appliedDisplaySettings = previousDisplaySettings = s;
}

void AppClass::StoreDisplaySettingsToDataHolder(SaveFileHandler& store) {
    if (windowForced) return;
    // The chosen settings are stored, not the applied ones, so an unconfirmed trial is not saved.
    const DisplaySettings& s = displaySettings;
    store.GetInt(kDisplayConfig, StrCode("displayMode")) = s.displayMode;
    store.GetInt(kDisplayConfig, StrCode("displayID")) = s.displayID;
    store.GetInt(kDisplayConfig, StrCode("windowWidth")) = s.windowWidth;
    store.GetInt(kDisplayConfig, StrCode("windowHeight")) = s.windowHeight;
    store.GetDouble(kDisplayConfig, StrCode("internalResolution")) = s.internalResolution;
    store.GetInt(kDisplayConfig, StrCode("legacyFullWidth")) = s.legacyFullWidth;
    store.GetInt(kDisplayConfig, StrCode("legacyFullHeight")) = s.legacyFullHeight;
    store.GetInt(kDisplayConfig, StrCode("legacyFullBit")) = s.legacyFullBit;
    store.GetInt(kDisplayConfig, StrCode("legacyFullRefreshRate")) = s.legacyFullRefreshRate;
    store.GetDouble(kDisplayConfig, StrCode("resolutionMagnificationRate")) = s.resolutionMagnificationRate;
}

bool AppClass::CanApplyDisplaySettings(const DisplaySettings& next) const {
    if (windowForced) return false;
    return CanApplyWithoutRestart(appliedDisplaySettings, next);
}

bool AppClass::ApplyDisplaySettings(const DisplaySettings& next) {
    // While the window is forced this returns true and changes nothing. Settings that cannot be
    // applied without a restart give false. The chosen displaySettings is never touched here.
    if (windowForced || !CanApplyDisplaySettings(next)) return windowForced;
    previousDisplaySettings = appliedDisplaySettings;
    appliedDisplaySettings = next;
    UpdateWindowSizes();
    return true;
}

void AppClass::SetDisplaySettings(const DisplaySettings& settings, bool alsoApply) {
    if (windowForced) return;
    displaySettings = settings;
    // This sets only the copies and leaves the window alone. UpdateWindowSizes is not called, even
    // when alsoApply is set.
    if (alsoApply) appliedDisplaySettings = previousDisplaySettings = settings;
}

void AppClass::KeepAppliedDisplaySettings() {
    if (!windowForced) displaySettings = appliedDisplaySettings;
}

// Puts back the settings that were in effect before the last Apply or Remember, and resizes the
// window to match.
void AppClass::RevertDisplaySettings() {
    if (windowForced) return;
    appliedDisplaySettings = previousDisplaySettings;
    UpdateWindowSizes();
}

void AppClass::RememberAppliedDisplaySettings() {
    if (!windowForced) previousDisplaySettings = appliedDisplaySettings;
}

// All three copies get the rate so that a later Apply, Revert or store does not bring back an old
// rate.
void AppClass::SetMagnificationRateEverywhere(double rate) {
    displaySettings.resolutionMagnificationRate = rate;
    appliedDisplaySettings.resolutionMagnificationRate = rate;
    previousDisplaySettings.resolutionMagnificationRate = rate;
}

// The text scale is centred on the middle of the screen. fontsFirst only picks which of fonts or
// screens is recreated first: start-up does fonts first, resizing does screens first.
void AppClass::RefreshTextScale(bool invalidateRows, bool fontsFirst) {
    FontControl& fonts = FontControl::GetInstance();
    fonts.SetTextScale(GetInternalScale(), screenWidth * 0.5, screenHeight * 0.5);
    if (fontsFirst) {
        fonts.recreateFonts();
        GraphControl::GetInstance().RecreateScreens();
    } else {
        GraphControl::GetInstance().RecreateScreens();
        fonts.recreateFonts();
    }
    if (invalidateRows) fonts.InvalidateCompiledRows();
}

void AppClass::CenterWindow(const char* source, int displayIndex, int x, int y, int width, int height, int windowW,
                            int windowH, double extendRate) {
    Log::Info(source, "usingMonitor = %d, dispRect = (%d, %d), dispSize = (%d x %d)", displayIndex, x, y, width,
              height);
    int ww = 0, wh = 0;
    kit::GetWindowSize(&ww, &wh);
    Log::Info(source, "windowSize = (%d x %d), extRate = %.2f", ww, wh, extendRate);
    // The kit's window size is trusted within 1 pixel of the expected size. For example, 1280 at
    // rate 1.5 expects 1920, and 1922 would be replaced by 1920.
    const int expectedW = static_cast<int>(windowW * extendRate);
    const int expectedH = static_cast<int>(windowH * extendRate);
    if (std::abs(ww - expectedW) > 1 || std::abs(wh - expectedH) > 1) {
        Log::Warning(source, "wrong window size has been retrieved - adjusting.");
        Log::Warning(source, "expected: (%d x %d)", expectedW, expectedH);
        ww = expectedW;
        wh = expectedH;
    }
    // The window is centred on the display's rectangle. A 1920-wide display at x = 0 with a
    // 1280-wide window gives px = 320.
    const int px = (width - ww) / 2 + x;
    const int py = (height - wh) / 2 + y;
    Log::Info(source, "target window position = (%d, %d)", px, py);
    kit::SetWindowPosition(px, py);
}

void AppClass::UpdateWindowSizes() {
    const char* source = "AppClass::UpdateWindowSizes";
    if (windowForced) return;
    DisplaySettings& a = appliedDisplaySettings;
    // Legacy full screen changes no window size or style here; only the text and screens are
    // refreshed.
    if (a.displayMode == display_mode::LegacyFullScreen) {
        RefreshTextScale(false, false);
        return;
    }
    // Windowed mode with no display, or a display index past the last one, falls back to display
    // 0. A borderless mode keeping -1 is measured on the primary display.
    if (a.displayID == -1 && a.displayMode == display_mode::Windowed) a.displayID = 0;
    if (a.displayID >= kit::GetDisplayCount()) a.displayID = 0;
    int dx = 0, dy = 0, dw = 0, dh = 0;
    GetDisplayModeScaled(a.displayID == -1 ? GetPrimaryDisplayIndex() : a.displayID, &dx, &dy, &dw, &dh);

    int w = GetWindowWidth();
    int h = GetWindowHeight();
    kit::SetWindowMode(true);
    if (a.displayMode == display_mode::BorderlessWindow) {
        kit::SetWindowStyle(2);
    } else if (a.displayMode == display_mode::BorderlessFullScreen) {
        kit::SetWindowStyle(2);
        w = dw;
        h = dh;
        if (!kit::IsInitialized() && a.resolutionMagnificationRate > 0.0) {
            // Before the window exists the display is measured in desktop
            // pixels; the saved scaling brings it to window points.
            const double rate = a.resolutionMagnificationRate;
            // For example, a 2560x1440 display with a saved rate of 1.25 gives a 2048x1152 graph
            // mode.
            const int scaledW = static_cast<int>(w / rate);
            const int scaledH = static_cast<int>(h / rate);
            Log::Info(source, "applying maginification rate because it's during the setup.");
            Log::Info(source, "saved magrate: %.2f", rate);
            Log::Info(source, "width: %d >> %d, height: %d >> %d", w, scaledW, h, scaledH);
            w = scaledW;
            h = scaledH;
        }
    } else {
        kit::SetWindowStyle(0);
    }
    // The size handed to SetGraphMode is kept, including any scaling done above.
    a.resolvedWidth = w;
    a.resolvedHeight = h;

    kit::SetDisplayIndex(a.displayID);
    kit::SetGraphMode(w, h, 32, 60);
    int ww = 0, wh = 0;
    kit::GetWindowSize(&ww, &wh);
    Log::Info(source, "SetGraphMode(%d, %d) --> GetWindowScreen() = %d x %d", w, h, ww, wh);
    // Before the kit is initialized only the graph mode is set. Saving the rate, centring and the
    // text refresh are done for the started window by InitializeWindowSizes_post.
    if (!kit::IsInitialized()) return;

    const double e = kit::GetWindowExtendRate();
    Log::Info(source, "saving maginification rate... saved: %.2f, retrieved: %.2f", a.resolutionMagnificationRate, e);
    SetMagnificationRateEverywhere(e);
    // With no chosen display (-1) the window is not moved.
    if (a.displayID != -1) CenterWindow(source, a.displayID, dx, dy, dw, dh, w, h, e);
    RefreshTextScale(true, false);
}

void AppClass::InitializeWindowSizes_post() {
    const char* source = "AppClass::InitializeWindowSizes_post";
    // Fonts and screens are always rebuilt first, even for legacy full screen, which returns right
    // after.
    RefreshTextScale(false, true);
    DisplaySettings& a = appliedDisplaySettings;
    if (a.displayMode == display_mode::LegacyFullScreen) return;

    const int d = DisplayOrPrimary(a.displayID);
    int dx = 0, dy = 0, dw = 0, dh = 0;
    GetDisplayModeScaled(d, &dx, &dy, &dw, &dh);
    const double e = kit::GetWindowExtendRate();
    // The rate is compared exactly, so any difference from the saved rate reapplies the graph
    // mode: the display's size for borderless full screen, and the window size otherwise.
    if (a.resolutionMagnificationRate != e) {
        Log::Info(source, "maginification rate differs. saved: %.2f, retrieved: %.2f", a.resolutionMagnificationRate,
                  e);
        SetMagnificationRateEverywhere(e);
        if (a.displayMode == display_mode::BorderlessFullScreen) {
            Log::Info(source, "re-applying window width/height, using monitor %d's setting : %d x %d", d + 1, dw, dh);
            a.resolvedWidth = dw;
            a.resolvedHeight = dh;
            kit::SetGraphMode(dw, dh, 32, 60);
        } else {
            Log::Info(source, "re-applying window width/height... : %d x %d", GetWindowWidth(), GetWindowHeight());
            kit::SetGraphMode(GetWindowWidth(), GetWindowHeight(), 32, 60);
        }
        RefreshTextScale(false, false);
    }
    // Only the borderless modes are centred here; a plain window keeps its position.
    if (a.displayMode == display_mode::Windowed) return;
    CenterWindow(source, d, dx, dy, dw, dh, GetWindowWidth(), GetWindowHeight(), e);
}

StringCode LanguageCodeFromSteam(const char* steamLanguage) {
    // Only the exact Steam name "japanese" selects Japanese. Every other value, including null,
    // gives English.
    const bool japanese = steamLanguage != nullptr && std::string_view(steamLanguage) == "japanese";
    return japanese ? StrCode("japanese") : StrCode("english");
}

bool UsesBilinearFilter(double magnification) { return magnification - std::floor(magnification) >= 1e-10; }

// Gives the first display the kit marks as primary. If none is marked, or every query fails, it
// gives 0.
int GetPrimaryDisplayIndex() {
    const int count = kit::GetDisplayCount();
    for (int i = 0; i < count; ++i) {
        kit::DisplayInfo info;
        if (kit::GetDisplayInfo(i, &info) == 0 && info.primary) return i;
    }
    return 0;
}

// Divides the display's desktop rectangle by the kit's window extend rate. For example, 3840 wide
// at rate 1.5 becomes 2560. Null outputs are skipped, and a failed query returns -1 with all
// outputs left as they were.
int GetDisplayModeScaled(int displayIndex, int* x, int* y, int* width, int* height, bool* primary) {
    kit::DisplayInfo info;
    if (kit::GetDisplayInfo(displayIndex, &info) != 0) return -1;
    const double e = kit::GetWindowExtendRate();
    if (x) *x = static_cast<int>(info.x / e);
    if (y) *y = static_cast<int>(info.y / e);
    if (width) *width = static_cast<int>(info.width / e);
    if (height) *height = static_cast<int>(info.height / e);
    if (primary) *primary = info.primary;
    return 0;
}
