#pragma once
// The input configurator: rebinds the game inputs of the keyboard and of
// pads, re-detects controllers and, while Steam Input controllers are
// connected, opens the Steam client's binding panel. Menu 0 is the root
// menu; menus 1 and 2 are the binding menus of the keyboard and of pads,
// which list the configurable game inputs in columns with four binding slots
// and a delete button per row, capture the next key or button into a slot,
// bind every input in turn, clear slots, and check that the inputs of one
// group share no binding before they save.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/string_code.h"
#include "engine/media/game_input.h"
#include "engine/shell/config/game_configurator_base.h"

class InputConfigurator final : public GameConfiguratorBase {
public:
    // Menus.
    static constexpr int32_t kRootMenu = 0;
    static constexpr int32_t kKeyboardMenu = 1;
    static constexpr int32_t kPadMenu = 2;
    // Device classes, as the input manager numbers its configuration lists.
    enum DeviceClass : uint8_t { kKeyboardClass = 0, kPadClass = 1 };
    // Root rows, top to bottom; what they do depends on the variant.
    enum RootRow : int32_t { kRootRow1, kRootRow2, kRootRow3, kRootRowClose, kRootRowCount };
    enum RootAction : int32_t { kRedetect, kKeyboardBindings, kPadBindings, kBindingPanel, kCloseAction };
    // Transition states of the binding menus beyond the frame's three.
    static constexpr int32_t kWaiting = 3;
    static constexpr int32_t kDeleteMode = 4;
    static constexpr int32_t kAssigningAll = 5;
    // What keeps the binding menu from saving.
    enum SaveBlocker : int32_t { kNoBlocker, kBlockedByConflict, kBlockedByMissing };

    // Binding slots: positions 0-3 of a column are slots, 4 its delete button.
    static constexpr int kShownSlots = 4;
    static constexpr int kPositionsPerColumn = 5;
    static constexpr int kDeletePosition = 4;
    static constexpr int kColumnSlots = 3;
    // The conflict table holds this many inputs of one column.
    static constexpr int kConflictRows = 64;
    // The pressed ids a binding menu reads a frame.
    static constexpr int kPressedIds = 8;
    // Frames a wait for one input (or for each input of assign all) lasts.
    static constexpr int32_t kWaitFrames = 360;
    static constexpr int32_t kAssignAllWaitFrames = 420;
    // Sprite families (id 0) of the binding menus: the warning of a
    // conflicting slot or a warned row, the delete button of every row, and
    // the icon of the slot waiting for an input.
    static constexpr StringCode kWarningSprite = StrCode("padconf-warning");
    static constexpr StringCode kDeleteButtonSprite = StrCode("padconf-delete");
    static constexpr StringCode kWaitingIconSprite = StrCode("padconf-waiting");

    InputConfigurator();

    // The current engine owner's configurator.
    static InputConfigurator& GetInstance();

    // The root cursor lives in the second int of menu record 0; a binding
    // menu's horizontal cursor and row in the first two of its own record.
    int32_t& RootCursor() { return menuRecords[kRootMenu].values[1]; }
    int32_t& CursorH(int menu) { return menuRecords[menu].values[0]; }
    int32_t& CursorRow(int menu) { return menuRecords[menu].values[1]; }

    // Whether the root menu shows its Steam Input variant now.
    static bool SteamInputVariant();
    // The action of a root row in the plain or the Steam Input variant.
    static RootAction RootRowAction(int row, bool steamVariant);
    // A pressed id as the binding menus read it: pad ids name the any-pad
    // device of the same code.
    static int32_t AsAnyPad(int32_t id);

    // State shared by both binding menus, kept for the whole process.
    int32_t previousPressed[kPressedIds];
    StringCode conflictTable[kColumnSlots][kConflictRows][kShownSlots] = {};
    bool conflictTableValid = false;
    bool conflictFound = false;
    // A column longer than the table was reported once.
    bool conflictOverflowLogged = false;

    // Per frame of a binding menu.
    int32_t pressed[kPressedIds];
    bool pendingEdits = false;
    SaveBlocker saveBlocker = kNoBlocker;
    int32_t horizontalDirection = -1;
    int32_t verticalDirection = 1;

protected:
    void OnOpen() override;
    void OnClose() override;
    int DisplayCurrentMenu(int menu, DrawField* field, int priority) override;

private:
    // The shape of a binding menu this frame.
    struct BindingLayout {
        DeviceClass deviceClass = kKeyboardClass;
        int menu = kKeyboardMenu;
        const std::array<std::vector<ConfigRow>, kColumnSlots>* columns = nullptr;
        int columnCount = 2;  // shown
        int longest = 0;      // R, the rows of the longest shown column
        double panelHeight = 0;
        int top = 0;
        double opacity = 1.0;
        int RevertRow() const { return longest + 1; }
        int DefaultsRow() const { return longest + 2; }
        int SaveRow() const { return longest + 3; }
        bool IsInputRow(int row) const { return row >= 1 && row <= longest; }
        double ColumnX(int column) const;
    };
    // What one input row showed while it was drawn.
    struct RowLook {
        bool bound = false;
        bool conflict = false;
    };

    int DisplayRootMenu(DrawField* field, int priority);
    void DrawRootMenu(DrawField* field, int priority, bool steamVariant, double opacity);
    void HandleRootInput(bool steamVariant);
    void RunRootAction(RootAction action);
    void RequestRootPrompts() const;

    int DisplayConfigMenu(DeviceClass deviceClass, DrawField* field, int priority);
    BindingLayout LayOut(DeviceClass deviceClass) const;
    GameInput* InputAt(const BindingLayout& layout, int column, int row) const;
    int ColumnLength(const BindingLayout& layout, int column) const;
    double RowY(const BindingLayout& layout, int column, int row);
    void SetBindingHighlight(const BindingLayout& layout);
    void DrawBindingMenu(DrawField* field, int priority, const BindingLayout& layout);
    void DrawFixedRows(DrawField* field, int priority, const BindingLayout& layout);
    void DrawInputRow(DrawField* field, int priority, const BindingLayout& layout, int column, int row);
    RowLook DrawSlots(DrawField* field, int priority, const BindingLayout& layout, int column, int row,
                      double y, double rowFactor);
    void DrawSlotCaption(DrawField* field, int priority, const BindingLayout& layout, int column, int32_t id,
                         double y);
    void DrawBindingDescription(DrawField* field, int priority, const BindingLayout& layout);
    StringCode RowDescription(const BindingLayout& layout, std::string& argument);
    void DrawBox(DrawField* field, int priority, double x, double y, double w, double h, int colour,
                 double value) const;
    void DrawSprite(DrawField* field, int priority, StringCode family, double x, double y, double value) const;
    // A blend value of 0..1 as the draw jobs take it.
    static int BlendValue(double value);

    void HandleBrowsing(const BindingLayout& layout);
    bool MoveCursor(const BindingLayout& layout);
    void SettleCursor(const BindingLayout& layout, bool deleteMode);
    void HandleBrowsingOk(const BindingLayout& layout);
    void HandleBrowsingCancel(const BindingLayout& layout);
    void SaveAndReturn();
    void RequestBrowsingPrompts(const BindingLayout& layout) const;

    void ReadPressedList();
    void StartAssignAll(const BindingLayout& layout);
    void RunCapture(const BindingLayout& layout);
    void AdvanceAssignAll(const BindingLayout& layout);
    void RunDeleteMode(const BindingLayout& layout);
    void RequestDeletePrompts(const BindingLayout& layout) const;
    void RecomputeConflicts(const BindingLayout& layout);
    void MarkConflict(const BindingLayout& layout, StringCode owner, int slot, StringCode other);

    // Calls the operation on every registered game input.
    static void ForEachGameInput(void (GameInput::*operation)());
};
