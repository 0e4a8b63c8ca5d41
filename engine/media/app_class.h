#pragma once
// The application object: the internal screen every drawing works in, the
// window title, the user's language, the launch options, the frame counter,
// and the three display-settings records (chosen, applied, and applied before
// the last change). It turns the applied record into the kit's window and
// screen mode, works out the internal render scale and the magnification, and
// presents the named screens on the back buffer every frame.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/display_settings.h"
#include "engine/base/string_code.h"

class DrawField;
class SaveFileHandler;

class AppClass {
public:
    static AppClass& GetInstance();
    AppClass();

    int GetScreenWidth() const { return screenWidth; }
    int GetScreenHeight() const { return screenHeight; }
    // Start-up sets the internal screen; the window size of the chosen and
    // applied records follows it.
    void SetScreenSize(int width, int height);

    // Effective window client size of the applied record.
    int GetWindowWidth() const;
    int GetWindowHeight() const;
    // Render scale of the internal screens.
    double GetInternalScale() const;
    // Factor from internal-screen pixels to window pixels.
    double GetMagnification() const;

    // Draws the screens (codes in drawing order; 0 or an unknown code takes
    // the default screen) centred and magnified onto the back buffer, with
    // black bars around them. A negative clear colour clears nothing. The
    // caller's draw target, brightness, blend and filter are restored.
    void PresentScreens(int clearColor, std::span<const uint64_t> screens, DrawField* mainField = nullptr);
    void PresentScreens(int clearColor, std::initializer_list<uint64_t> screens, DrawField* mainField = nullptr) {
        PresentScreens(clearColor, std::span<const uint64_t>(screens.begin(), screens.size()), mainField);
    }

    const char* GetTitle() const { return title; }
    void SetTitle(const char* text);
    // Window title = title + " " + version text (UTF-8).
    void UpdateWindowTitle();

    StringCode GetLanguage() const { return language; }
    void SetLanguage(StringCode code) { language = code; }
    // Language from the Steam client: "japanese" exactly gives Japanese,
    // anything else English. Returns the code.
    StringCode SetCurrentLanguageAutomatically();

    bool GetPauseRequest() const { return pauseRequest; }
    void SetPauseRequest(bool on) { pauseRequest = on; }

    uint64_t GetFrameCounter() const { return frameCounter; }
    void AdvanceFrameCounter() { ++frameCounter; }

    // Fills the launch-option set from the command line ("--x" and "-x" add
    // "x"); returns the tokens.
    std::vector<std::string> SetupLaunchOptions(const char* commandLine);
    bool HasLaunchOption(const std::string& option) const;
    // Logs the options and applies "economy", "restore" and "enable-logs".
    void LogOutLaunchOptions();

    // Reads the stored display settings into all three records.
    void RetrieveDisplaySettingsFromDataHolder();
    // Writes the chosen record's stored fields under `displayConfig`.
    void StoreDisplaySettingsToDataHolder(SaveFileHandler& store);
    // Whether `next` can be applied without a restart.
    bool CanApplyDisplaySettings(const DisplaySettings& next) const;
    // Applies `next` to the window; false (nothing changed) when it needs a
    // restart.
    bool ApplyDisplaySettings(const DisplaySettings& next);
    // Sets the chosen record; with `alsoApply` the other two records too
    // (nothing reaches the window).
    void SetDisplaySettings(const DisplaySettings& settings, bool alsoApply);
    DisplaySettings GetDisplaySettings() const { return displaySettings; }
    DisplaySettings GetAppliedDisplaySettings() const { return appliedDisplaySettings; }
    DisplaySettings GetStoredDisplaySettings() const { return previousDisplaySettings; }
    // The applied record becomes the chosen one (a tried change is kept).
    void KeepAppliedDisplaySettings();
    // The record applied before the last change is applied again.
    void RevertDisplaySettings();
    // The applied record becomes the one to return to.
    void RememberAppliedDisplaySettings();

    // Set when the window size was forced at start-up: the three records then
    // never change and nothing reaches the window or the store.
    bool IsWindowForced() const { return windowForced; }
    void SetWindowForced(bool forced) { windowForced = forced; }

    // Applies the applied record to the window and screen mode.
    void UpdateWindowSizes();
    // Corrections once the kit is initialised: the desktop scaling may differ
    // from the one saved, and the window is centred on its display.
    void InitializeWindowSizes_post();

private:
    AppClass(const AppClass&) = delete;
    AppClass& operator=(const AppClass&) = delete;

    // Text scale, centre and scaled size of the fonts follow the internal
    // scale; the screens are rebuilt at the new size.
    void RefreshTextScale(bool invalidateRows, bool fontsFirst);
    // Centres the window on the display rectangle, correcting a reported
    // size that is off by more than a pixel.
    void CenterWindow(const char* source, int displayIndex, int x, int y, int width, int height, int windowW,
                      int windowH, double extendRate);
    void SetMagnificationRateEverywhere(double rate);

    int screenWidth = 640;
    int screenHeight = 480;
    char title[512];
    StringCode language = 0;
    bool pauseRequest = false;
    DisplaySettings displaySettings;
    DisplaySettings appliedDisplaySettings;
    DisplaySettings previousDisplaySettings;
    bool windowForced = false;
    std::unordered_set<std::string> launchOptions;
    uint64_t frameCounter = 0;
    bool primaryDisplayChosen = false;  // set by GetInstance on first use
};

// The language code for a Steam language text: exactly "japanese" gives
// Japanese, anything else (an empty or null text too) English.
StringCode LanguageCodeFromSteam(const char* steamLanguage);

// Whether the screens are drawn with bilinear filtering at magnification m:
// exactly when m is not whole (its fractional part is 1e-10 or more).
bool UsesBilinearFilter(double magnification);

// The first display the kit reports as primary; 0 when none does.
int GetPrimaryDisplayIndex();

// The display's desktop rectangle, each value divided by the kit's window
// extend rate (truncated). Null outputs are skipped. `primary` (optional)
// receives whether it is the primary display. -1 when the kit fails, else 0.
int GetDisplayModeScaled(int displayIndex, int* x = nullptr, int* y = nullptr, int* width = nullptr,
                         int* height = nullptr, bool* primary = nullptr);
