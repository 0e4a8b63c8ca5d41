#pragma once
// The display configurator: edits a working copy of the display settings
// (display mode, window size or legacy full-screen mode, internal
// resolution, display) in a root menu of six rows whose editors open in
// place. Leaving applies a change at once, to be confirmed within ten
// seconds in the change confirmation, or saves it for the next start.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/display_settings.h"
#include "engine/shell/config/game_configurator_base.h"

class SaveFileHandler;

// One display as the configurator sees it.
struct ConfiguratorDisplay {
    int x = 0, y = 0, width = 0, height = 0;  // desktop rectangle, DPI-scaled
    bool primary = false;
    std::vector<FullScreenMode> modes;  // the kit's order
    FullScreenMode largest;             // zero when it has no modes
};

// The displays the kit reports now.
std::vector<ConfiguratorDisplay> QueryKitDisplays();

// The option tables of the window-size and internal-resolution editors.
inline constexpr int kEditorTableSize = 15;
inline constexpr double kWindowSizeFactors[kEditorTableSize] = {0.75, 0.8,  0.9, 1.0,  1.125, 1.25, 1.5, 1.75,
                                                                2.0,  2.25, 2.5, 2.75, 3.0,   3.5,  4.0};
// -1 automatic whole scale, -2 automatic exact scale.
inline constexpr double kInternalResolutionChoices[kEditorTableSize] = {
    -1, -2, 1, 2, 3, 4, 5, 6, 0.5, 0.75, 1.25, 1.5, 1.75, 2.25, 2.5};

// Initial options of the editors: the nearest, the first of equals.
int NearestWindowSize(int screenW, int screenH, int width, int height);
int NearestInternalResolution(double value);
// -1 for an empty list.
int NearestLegacyMode(std::span<const FullScreenMode> modes, const DisplaySettings& s);
// One frame of the editor's scroll towards its cursor.
int StepEditorScroll(int scroll, int cursor, int optionCount);
// Opacity of an editor option at a relative y: it fades in over -100..-90
// and out over 100..110.
double EditorEdgeFade(double relativeY);
// Whether two records differ in the fields the configurator edits.
bool DisplayChoiceDiffers(const DisplaySettings& a, const DisplaySettings& b);
// The help of the done row.
StringCode DoneRowHelp(bool differsSaved, bool differsFallback, bool canApplyNow, bool canApply);

class DisplayConfigurator final : public GameConfiguratorBase {
public:
    // Menus.
    static constexpr int32_t kRootMenu = 0;
    static constexpr int32_t kConfirmMenu = 1;
    // Root rows.
    enum Row : int32_t { kRowMode, kRowSize, kRowInternal, kRowDisplay, kRowRevert, kRowDone, kRowCount };
    // Confirmation choices.
    enum Choice : int32_t { kChoiceKeep = 0, kChoiceRevert = 1 };
    static constexpr int32_t kNoEditor = -1;
    static constexpr int32_t kConfirmMilliseconds = 10000;
    static constexpr int32_t kKeepHoldFrames = 45;

    DisplayConfigurator();

    // The current engine owner's configurator, built with the owner: closed,
    // no settings store attached, every field the constructors do not set
    // zero.
    static DisplayConfigurator& GetInstance();

    // Root cursor row and confirmation choice live in the menu records.
    int32_t& RootRow() { return menuRecords[kRootMenu].values[1]; }
    int32_t& ConfirmChoice() { return menuRecords[kConfirmMenu].values[0]; }

    int32_t editorRow = kNoEditor;
    int32_t editorCursor = 0;  // -1: choose the initial option next frame
    int32_t editorAnimation = 0;
    int32_t previousEditorRow = kNoEditor;
    int32_t editorScroll = 0;
    int32_t confirmLastTick = 0;
    int32_t confirmRemaining = 0;
    int32_t confirmHold = 0;
    SaveFileHandler* settingsStore = nullptr;
    DisplaySettings working;
    // Where the displays come from; the kit unless a test sets a table.
    std::function<std::vector<ConfiguratorDisplay>()> displaySource = QueryKitDisplays;

protected:
    void OnOpen() override;
    void OnClose() override;
    int DisplayCurrentMenu(int menu, DrawField* field, int priority) override;

private:
    // One option line of an editor: a system text with an argument line, or
    // a plain line (textId 0).
    struct EditorOption {
        StringCode textId = 0;
        std::string line;
    };
    // What the root menu compares and measures once per frame.
    struct RootState {
        bool differsSaved = false;
        bool differsFallback = false;
        bool canApplyNow = false;
        double opacity = 1.0;
    };

    void DisplayRootMenu(DrawField* field, int priority);
    void DisplayConfirmMenu(DrawField* field, int priority);

    RootState CompareWorkingCopy() const;
    void RefreshDisplays();
    const ConfiguratorDisplay* SelectedDisplay() const;
    // The automatic scale of the working copy: exact, or rounded up.
    double AutomaticScale(bool whole) const;
    void DrawRows(DrawField* field, int priority, const RootState& state);
    void DrawRow(DrawField* field, int priority, int row, const RootState& state);
    void DrawRootHelp(DrawField* field, int priority, const RootState& state);
    StringCode RootHelp(int row, const RootState& state) const;
    void DrawHelp(DrawField* field, int priority, StringCode id, double opacity);
    void RequestRootPrompts();
    void HandleRootInput(const RootState& state);
    void StepRootCursor(int direction, const RootState& state);
    void HandleRootCancel(const RootState& state);
    void DiscardEdits();
    void LogDiscardedSettings() const;
    void LeaveRoot(const RootState& state);

    std::vector<EditorOption> EditorOptions() const;
    int InitialEditorOption() const;
    void RunEditor(DrawField* field, int priority, double opacity);
    void DrawEditorOptions(DrawField* field, int priority, const std::vector<EditorOption>& options,
                           double opacity);
    void HandleEditorInput(int optionCount);
    void ChooseEditorOption();
    void CloseEditor();

    void DrawConfirmTexts(DrawField* field, int priority, double opacity);
    void DrawHoldBar(DrawField* field, int priority, double opacity);
    // True when the menu leaves in this frame.
    bool HandleConfirmInput(int elapsed);
    void RevertAndReturn();
    void RequestConfirmPrompts();

    std::vector<ConfiguratorDisplay> displays;
};
