// The binding menu of the input configurator: its layout, the fixed rows,
// the description line, the cursor and the browsing actions. Capture,
// delete mode, the conflict check and the slots' looks are in
// binding_capture.cpp.
#include <algorithm>
#include <cmath>

#include "engine/base/compiled_text.h"
#include "engine/base/look_basics.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/text_bundle.h"
#include "engine/shell/config/input_configurator.h"

namespace {

// Text codes of the four fixed rows and of the description line. RowDescription chooses among the
// descriptions by row, device class and state.
constexpr StringCode kAssignAll = StrCode("CORELIB_PADCONF_ASSIGN_ALL");
constexpr StringCode kRevert = StrCode("CORELIB_PADCONF_REVERT");
constexpr StringCode kDefaults = StrCode("CORELIB_PADCONF_DEFAULTS");
constexpr StringCode kSave = StrCode("CORELIB_PADCONF_SAVE");
constexpr StringCode kAssignAllDescription = StrCode("CORELIB_PADCONF_ASSIGN_ALL_D");
constexpr StringCode kRevertDescription = StrCode("CORELIB_PADCONF_REVERT_D");
constexpr StringCode kDefaultsDescriptionKey = StrCode("CORELIB_PADCONF_DEFAULTS_D_KEY");
constexpr StringCode kDefaultsDescriptionPad = StrCode("CORELIB_PADCONF_DEFAULTS_D_PAD");
constexpr StringCode kSaveConflict = StrCode("CORELIB_PADCONF_SAVE_D_CONFLICT");
constexpr StringCode kSaveMissing = StrCode("CORELIB_PADCONF_SAVE_D_MISSING");
constexpr StringCode kSaveChanged = StrCode("CORELIB_PADCONF_SAVE_D_CHANGED");
constexpr StringCode kSaveUnchanged = StrCode("CORELIB_PADCONF_SAVE_D_UNCHANGED");
constexpr StringCode kDeleteDescriptionKey = StrCode("CORELIB_PADCONF_DELETE_D_KEY");
constexpr StringCode kDeleteDescriptionPad = StrCode("CORELIB_PADCONF_DELETE_D_PAD");
constexpr StringCode kWaitKey = StrCode("CORELIB_PADCONF_WAIT_KEY");
constexpr StringCode kWaitPad = StrCode("CORELIB_PADCONF_WAIT_PAD");
constexpr StringCode kPromptSelect = StrCode("CORELIB_PADCONF_PROMPT_SELECT");
constexpr StringCode kPromptSlot = StrCode("CORELIB_PADCONF_PROMPT_SLOT");
constexpr StringCode kPromptAssign = StrCode("CORELIB_PADCONF_PROMPT_ASSIGN");
constexpr StringCode kPromptDeleteMode = StrCode("CORELIB_PADCONF_PROMPT_DELETE_MODE");
constexpr StringCode kPromptDecide = StrCode("CORELIB_PADCONF_PROMPT_DECIDE");
constexpr StringCode kPromptSave = StrCode("CORELIB_PADCONF_PROMPT_SAVE");
// An input's label and description: these prefixes over its name.
constexpr const char* kInputLabelPrefix = "CORELIB_PADCONF_KEYS-";
// Each input's label and description codes are made by PrependStrCode from these prefixes and the
// input's code, so the texts are looked up per input.
constexpr const char* kInputDescriptionPrefix = "CORELIB_PADCONF_KEYS_D-";

// Layout, pixels relative to the screen centre.
constexpr double kRowSpacing = 30.0;
// The panel is 30 px per row of the longest column plus 300. With 6 inputs it is 480 high, and the
// top row stands at 80 - 240 = -160.
constexpr double kPanelBaseHeight = 300.0;
constexpr double kTopOffset = 80.0;
constexpr double kAssignAllRowLift = 10.0;  // row 0 stands this much higher
constexpr double kFixedRowDrop = 28.0;      // the rows under the inputs stand this much lower
constexpr double kCaptionRoom = 18.0;       // under the cursor row, for the slot caption
// Column centres are 550 px apart; ColumnX places them around the screen centre.
constexpr double kColumnSpacing = 550.0;
// An input's label starts 240 px left of its column centre, while the slots start 35 px right of
// it.
constexpr double kLabelOffset = -240.0;
constexpr double kSlotOffset = 35.0;
constexpr double kSlotSpacing = 45.0;
// Half a slot's width, used for the slot highlight and for the box over the delete button.
constexpr double kSlotHalf = 15.0;
// Row 0 and the fixed rows are highlighted by a bar 500 px wide across the centre.
constexpr double kWideBarHalfWidth = 250.0;
// The dark bar behind the cursor's input row fades in to 0.2 over 25 frames of menuTimers[1],
// which MoveCursor resets on vertical moves.
constexpr double kCursorBarWidth = 500.0;
constexpr double kCursorBarHeight = 30.0;
constexpr double kCursorBarOpacity = 0.2;
constexpr double kCursorBarFrames = 25.0;
constexpr double kDescriptionLift = 50.0;
constexpr double kDescriptionScale = 0.9;
constexpr int kHighlightColour = 0x000000;
constexpr double kHighlightOpacity = 0.33;
// The save row while saving is refused, and a warned row's label.
constexpr int kWarningColour = 0xFF00FF;
// A refused save row is drawn in these colours at a quarter of its opacity. The revert row is
// drawn at half opacity while there is nothing to revert.
constexpr int kWarningEdgeColour = 0x000000;
constexpr double kRefusedSaveShare = 0.25;
constexpr double kEmptyRevertShare = 0.5;
// The warning sprite of a warned row, from the row's column x and y.
constexpr double kRowWarningX = -248.0;
constexpr double kRowWarningY = -16.0;
// The share of their looks that the rows off the cursor keep in delete mode.
constexpr double kDimmedRow = 0.3;
// Guards the cursor settling against a layout with nothing to stop on.
constexpr int kSettleStepLimit = 1000;

}  // namespace

// Keyboard ids lie below kDeviceStride and pass unchanged. A pad id is device * kDeviceStride +
// button and is rewritten to the same button on kAnyPadDevice, so presses from different pads
// compare equal.
int32_t InputConfigurator::AsAnyPad(int32_t id) {
    if (id < InputControl::kDeviceStride) return id;
    return id % InputControl::kDeviceStride + InputControl::kAnyPadDevice * InputControl::kDeviceStride;
}

// One column sits at 0 and two at -275 and 275. Three or more start at -550, so three are centred
// (-550, 0, 550) and any further ones continue to the right.
double InputConfigurator::BindingLayout::ColumnX(int column) const {
    if (columnCount <= 1) return 0.0;
    if (columnCount == 2) return column * kColumnSpacing - kColumnSpacing / 2.0;
    return column * kColumnSpacing - kColumnSpacing;
}

// columnCount is kept within 1..kColumnSlots, so even with no configuration groups there is one
// column. longest is taken over the shown columns only and sizes the panel.
InputConfigurator::BindingLayout InputConfigurator::LayOut(DeviceClass deviceClass) const {
    InputControl& control = InputControl::GetInstance();
    BindingLayout layout;
    layout.deviceClass = deviceClass;
    layout.menu = deviceClass == kPadClass ? kPadMenu : kKeyboardMenu;
    layout.columns = control.GetConfigState(deviceClass);
    layout.columnCount = std::clamp(control.configGroupCount, 1, kColumnSlots);
    for (int c = 0; c < layout.columnCount; ++c)
        layout.longest = std::max(layout.longest, static_cast<int>((*layout.columns)[c].size()));
    layout.panelHeight = kRowSpacing * layout.longest + kPanelBaseHeight;
    layout.top = static_cast<int>(kTopOffset - layout.panelHeight / 2.0);
    return layout;
}

// Columns outside the shown ones have length 0, which makes InputAt return null for them.
int InputConfigurator::ColumnLength(const BindingLayout& layout, int column) const {
    if (column < 0 || column >= layout.columnCount) return 0;
    return static_cast<int>((*layout.columns)[column].size());
}

// Input rows are 1-based, row 0 being assign all, and row r shows the entry at index r - 1. Null
// comes back for rows past the column or for codes InputControl does not find.
GameInput* InputConfigurator::InputAt(const BindingLayout& layout, int column, int row) const {
    if (row < 1 || row > ColumnLength(layout, column)) return nullptr;
    return InputControl::GetInstance().FindGameInput((*layout.columns)[column][row - 1].code);
}

// Row 0 stands 10 px higher and the fixed rows 28 px lower than the grid. Input rows below the
// cursor's row in the cursor's column drop 18 px more, making room for the slot caption. With top
// -160, row 2 is at -100, or -82 while the cursor is on row 1 of that column.
double InputConfigurator::RowY(const BindingLayout& layout, int column, int row) {
    const double top = layout.top;
    if (row == 0) return top - kAssignAllRowLift;
    if (!layout.IsInputRow(row)) return top + kRowSpacing * row + kFixedRowDrop;
    const int cursorRow = CursorRow(layout.menu);
    const bool below = layout.IsInputRow(cursorRow) && column == CursorH(layout.menu) / kPositionsPerColumn &&
                       row > cursorRow;
    return top + kRowSpacing * row + (below ? kCaptionRoom : 0.0);
}

// Each frame draws before it handles input: DrawBindingMenu works out pendingEdits and
// saveBlocker, which the OK and cancel handlers then use. previousPressed is copied last so
// capture compares against the previous frame. Always returns 0.
int InputConfigurator::DisplayConfigMenu(DeviceClass deviceClass, DrawField* field, int priority) {
    ReadPressedList();
    BindingLayout layout = LayOut(deviceClass);
    layout.opacity = MenuOpacity();
    // menuTimers[1] counts frames since the last vertical move, for the cursor bar fade.
    ++menuTimers[1];
    if (!conflictTableValid) RecomputeConflicts(layout);
    DrawBindingMenu(field, priority, layout);
    // What changed the bindings or the state this frame is checked again
    // on the next frame.
    if (Pressed(kInputOk) || Pressed(kInputCancel) || frameCounter == 1) conflictTableValid = false;
    // Other states get no handling from this menu.
    switch (transitionState) {
        case kEntering:
        case kShown:
            HandleBrowsing(layout);
            break;
        case kWaiting:
        case kAssigningAll:
            RunCapture(layout);
            break;
        case kDeleteMode:
            RunDeleteMode(layout);
            break;
        default:
            break;
    }
    // Must follow the handlers, since RunCapture compares against this list as it was before this
    // frame.
    std::copy(std::begin(pressed), std::end(pressed), std::begin(previousPressed));
    return 0;
}

// The highlight target spans half a row above and below the cursor row. On input rows it is one
// slot wide at the cursor's column and position. On row 0 and the fixed rows it is the 500 px bar,
// moved by the same lift and drop that RowY uses.
void InputConfigurator::SetBindingHighlight(const BindingLayout& layout) {
    const int row = CursorRow(layout.menu);
    const int h = CursorH(layout.menu);
    const double top = layout.top;
    const double spanTop = top + kRowSpacing * (row - 0.5);
    const double spanBottom = top + kRowSpacing * (row + 0.5);
    if (layout.IsInputRow(row)) {
        const double x = layout.ColumnX(h / kPositionsPerColumn) + kSlotOffset +
                         kSlotSpacing * (h % kPositionsPerColumn);
        highlightTarget = {x - kSlotHalf, spanTop, x + kSlotHalf, spanBottom};
    } else if (row == 0) {
        highlightTarget = {-kWideBarHalfWidth, spanTop - kAssignAllRowLift, kWideBarHalfWidth,
                           spanBottom - kAssignAllRowLift};
    } else {
        highlightTarget = {-kWideBarHalfWidth, spanTop + kFixedRowDrop, kWideBarHalfWidth,
                           spanBottom + kFixedRowDrop};
    }
}

void InputConfigurator::DrawBindingMenu(DrawField* field, int priority, const BindingLayout& layout) {
    // Order matters: pendingEdits and saveBlocker are reset here, updated while the input rows
    // draw, and read by the fixed rows and the description drawn after them.
    SetBindingHighlight(layout);
    DrawPanel(field, priority, layout.panelHeight / 2.0, layout.opacity);
    DrawHighlight(field, priority, kHighlightColour, layout.opacity * kHighlightOpacity);
    pendingEdits = false;
    // The blocker starts from the last conflict check; a row with a missing required binding
    // changes it in DrawInputRow.
    saveBlocker = conflictFound ? kBlockedByConflict : kNoBlocker;
    const int row = CursorRow(layout.menu);
    const int column = CursorH(layout.menu) / kPositionsPerColumn;
    if (layout.IsInputRow(row)) {
        // Clamped to 1 after 25 frames, so the bar then stays at 0.2 of the menu's opacity.
        const double f = kCursorBarOpacity * std::clamp(menuTimers[1] / kCursorBarFrames, 0.0, 1.0);
        DrawBox(field, priority, layout.ColumnX(column), RowY(layout, column, row), kCursorBarWidth,
                kCursorBarHeight, 0x000000, layout.opacity * f);
    }
    for (int c = 0; c < layout.columnCount; ++c)
        for (int r = 1; r <= ColumnLength(layout, c); ++r)
            DrawInputRow(field, priority, layout, c, r);
    DrawFixedRows(field, priority, layout);
    DrawBindingDescription(field, priority, layout);
}

void InputConfigurator::DrawFixedRows(DrawField* field, int priority, const BindingLayout& layout) {
    struct FixedRow {
        int row;
        StringCode label;
    };
    // Row 0 and the revert, defaults and save rows are all drawn centred at x 0, at the y RowY
    // gives column 0.
    const FixedRow rows[] = {
        {0, kAssignAll},
        {layout.RevertRow(), kRevert},
        {layout.DefaultsRow(), kDefaults},
        {layout.SaveRow(), kSave},
    };
    const int cursor = CursorRow(layout.menu);
    // Delete mode keeps the cursor on an input row and dims every other row.
    const double rowFactor = transitionState == kDeleteMode ? kDimmedRow : 1.0;
    for (const FixedRow& fixed : rows) {
        const bool selected = fixed.row == cursor;
        TextPlacement at{0.0,
                         RowY(layout, 0, fixed.row),
                         0.5,
                         0.5,
                         1.0,
                         selected ? selectedColor : textColor,
                         selected ? selectedEdgeColor : textEdgeColor,
                         layout.opacity * rowFactor};
        // Dimmed while there are no pending edits; SettleCursor also passes over this row then.
        if (fixed.row == layout.RevertRow() && !pendingEdits) at.opacity *= kEmptyRevertShare;
        // Any blocker greys out save in the warning colours, and HandleBrowsingOk refuses it with
        // an extra sound.
        if (fixed.row == layout.SaveRow() && saveBlocker != kNoBlocker) {
            at.opacity *= kRefusedSaveShare;
            at.colour = kWarningColour;
            at.edgeColour = kWarningEdgeColour;
        }
        DrawSystemText(field, priority, rowFont, rowEdgeFont, fixed.label, at);
    }
}

void InputConfigurator::DrawInputRow(DrawField* field, int priority, const BindingLayout& layout, int column,
                                     int row) {
    // Rows off the cursor are dimmed to 0.3 in delete mode, matching the fixed rows.
    GameInput* input = InputAt(layout, column, row);
    if (!input) return;
    const bool cursorRow = column == CursorH(layout.menu) / kPositionsPerColumn && row == CursorRow(layout.menu);
    const double rowFactor = transitionState == kDeleteMode && !cursorRow ? kDimmedRow : 1.0;
    const double x = layout.ColumnX(column);
    const double y = RowY(layout, column, row);
    const RowLook look = DrawSlots(field, priority, layout, column, row, y, rowFactor);
    // A required binding is checked per device class. A required input with no bound slot, or any
    // slot in conflict, warns the row.
    const bool required =
        layout.deviceClass == kPadClass ? input->requiresPadBinding != 0 : input->requiresKeyBinding != 0;
    const bool missing = required && !look.bound;
    const bool warning = look.conflict || missing;
    // Each warned row overwrites saveBlocker, so its final value comes from the last warned row
    // drawn, columns left to right and rows top to bottom. A row both missing and in conflict
    // counts as missing.
    if (warning) saveBlocker = missing ? kBlockedByMissing : kBlockedByConflict;
    TextPlacement at{x + kLabelOffset,
                     y,
                     0.0,
                     0.5,
                     1.0,
                     cursorRow ? selectedColor : textColor,
                     cursorRow ? selectedEdgeColor : textEdgeColor,
                     layout.opacity * rowFactor};
    if (warning) {
        at.colour = kWarningColour;
        at.edgeColour = kWarningEdgeColour;
        DrawSprite(field, priority + 1, kWarningSprite, x + kRowWarningX, y + kRowWarningY,
                   layout.opacity * rowFactor);
    }
    DrawSystemText(field, priority, rowFont, rowEdgeFont, PrependStrCode(kInputLabelPrefix, input->code), at);
    // The delete button stands at slot position kDeletePosition of every row and is tinted red on
    // the cursor row in delete mode.
    const double deleteX = x + kSlotOffset + kSlotSpacing * kDeletePosition;
    DrawSprite(field, priority, kDeleteButtonSprite, deleteX, y, layout.opacity * rowFactor);
    if (transitionState == kDeleteMode && cursorRow)
        DrawBox(field, priority, deleteX, y, 2 * kSlotHalf, 2 * kSlotHalf, 0xFF0000, 0.3 * layout.opacity);
}

// Returns the text code of the description and fills `argument` with the source of the input's
// label text, which the description takes as its argument. 0 means no description, as in delete
// mode on an input row.
StringCode InputConfigurator::RowDescription(const BindingLayout& layout, std::string& argument) {
    const int row = CursorRow(layout.menu);
    const int h = CursorH(layout.menu);
    const bool pad = layout.deviceClass == kPadClass;
    if (layout.IsInputRow(row)) {
        const GameInput* input = InputAt(layout, h / kPositionsPerColumn, row);
        if (!input || transitionState == kDeleteMode) return 0;
        const StringCode label = PrependStrCode(kInputLabelPrefix, input->code);
        // Without the text bundle or a label text, the argument stays empty.
        auto* text = texts ? static_cast<tt::textframe*>(texts->GetText(label)) : nullptr;
        argument = text ? text->source() : std::string();
        // While capturing, the wait text wins over the delete-button text even at the delete
        // position.
        if (transitionState == kWaiting || transitionState == kAssigningAll) return pad ? kWaitPad : kWaitKey;
        if (h % kPositionsPerColumn == kDeletePosition) return pad ? kDeleteDescriptionPad : kDeleteDescriptionKey;
        return PrependStrCode(kInputDescriptionPrefix, input->code);
    }
    // Past the input rows only the fixed rows remain, and SettleCursor keeps the cursor within
    // SaveRow. What falls through is the save row, described by its blocker or by whether edits
    // are pending.
    if (row == 0) return kAssignAllDescription;
    if (row == layout.RevertRow()) return kRevertDescription;
    if (row == layout.DefaultsRow()) return pad ? kDefaultsDescriptionPad : kDefaultsDescriptionKey;
    if (saveBlocker == kBlockedByConflict) return kSaveConflict;
    if (saveBlocker == kBlockedByMissing) return kSaveMissing;
    return pendingEdits ? kSaveChanged : kSaveUnchanged;
}

void InputConfigurator::DrawBindingDescription(DrawField* field, int priority, const BindingLayout& layout) {
    std::string argument;
    const StringCode id = RowDescription(layout, argument);
    if (id == 0) return;
    // Truncated to a whole pixel.
    const double y = std::trunc(layout.panelHeight / 2.0 - kDescriptionLift);
    DrawSystemText(field, priority, rowFont, rowEdgeFont, id,
                   {0.0, y, 0.5, 0.5, kDescriptionScale, textColor, textEdgeColor, layout.opacity},
                   {argument.c_str()});
}

void InputConfigurator::DrawBox(DrawField* field, int priority, double x, double y, double w, double h,
                                int colour, double value) const {
    // The drawing helpers do nothing without a field and take positions relative to the screen
    // centre; the plain box is scaled by half its width and height.
    if (!field) return;
    field->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = priority, .x = CenterX() + x,
                        .y = CenterY() + y, .scaleX = w / 2.0, .scaleY = h / 2.0, .originX = 0.5,
                        .originY = 0.5, .blendParam = BlendValue(value), .color = colour});
}

void InputConfigurator::DrawSprite(DrawField* field, int priority, StringCode family, double x, double y,
                                   double value) const {
    if (!field) return;
    field->queueSprite({.family = family, .priority = priority, .x = CenterX() + x, .y = CenterY() + y,
                        .originX = 0.5, .originY = 0.5, .blendParam = BlendValue(value)});
}

int InputConfigurator::BlendValue(double value) {
    // Maps opacity 0..1 to 0..255, truncating: 0.33 gives 84. Values outside the range are clamped
    // first.
    return static_cast<int>(std::clamp(value, 0.0, 1.0) * 255.0);
}

// ---- browsing ----

void InputConfigurator::HandleBrowsing(const BindingLayout& layout) {
    // OK is handled before cancel, and cancel and the prompts run only while still browsing. An OK
    // that starts capture or delete mode is thus not undone by a cancel in the same frame.
    MoveCursor(layout);
    SettleCursor(layout, false);
    if (Pressed(kInputOk)) HandleBrowsingOk(layout);
    const bool browsing = transitionState == kEntering || transitionState == kShown;
    if (browsing && Pressed(kInputCancel)) HandleBrowsingCancel(layout);
    if (transitionState == kEntering || transitionState == kShown) RequestBrowsingPrompts(layout);
}

bool InputConfigurator::MoveCursor(const BindingLayout& layout) {
    // Directions default to left and down on each call and record the last key of each axis.
    // SettleCursor then passes over unusable places in the direction just moved, or leftwards and
    // downwards for an axis that did not move. Left and right in one frame cancel out with
    // direction 1.
    int32_t& h = CursorH(layout.menu);
    int32_t& row = CursorRow(layout.menu);
    horizontalDirection = -1;
    verticalDirection = 1;
    bool moved = false;
    if (PressedOrRepeated(kInputLeft)) {
        PlaySound(kCursorSound);
        --h;
        horizontalDirection = -1;
        moved = true;
    }
    if (PressedOrRepeated(kInputRight)) {
        PlaySound(kCursorSound);
        ++h;
        horizontalDirection = 1;
        moved = true;
    }
    if (PressedOrRepeated(kInputUp)) {
        PlaySound(kCursorSound);
        // Restarts the cursor bar fade.
        menuTimers[1] = 0;
        --row;
        verticalDirection = -1;
        moved = true;
    }
    if (PressedOrRepeated(kInputDown)) {
        PlaySound(kCursorSound);
        menuTimers[1] = 0;
        ++row;
        verticalDirection = 1;
        moved = true;
    }
    return moved;
}

// Moves the cursor one step at a time until it rests on a usable place, rechecking every rule
// after each step; kSettleStepLimit ends the loop if the layout has no such place.
void InputConfigurator::SettleCursor(const BindingLayout& layout, bool deleteMode) {
    int32_t& h = CursorH(layout.menu);
    int32_t& row = CursorRow(layout.menu);
    // Positions wrap between 0 and lastH across all columns, and rows between 0 and SaveRow. With
    // 2 columns, h = -1 becomes 2 * kPositionsPerColumn - 1.
    const int lastH = kPositionsPerColumn * layout.columnCount - 1;
    const int lastRow = layout.SaveRow();
    for (int step = 0; step < kSettleStepLimit; ++step) {
        // Row 0 has no delete button; the discard row is passed over while
        // there is nothing to discard.
        if (row == 0 && h >= 0 && h % kPositionsPerColumn == kDeletePosition) {
            // The cursor steps sideways off the delete position of row 0. h >= 0 keeps a negative
            // h, whose remainder is negative in C++, out of this test until it has wrapped.
            h += horizontalDirection;
            continue;
        }
        if (row == layout.RevertRow() && !pendingEdits) {
            row += verticalDirection;
            continue;
        }
        bool wrapped = false;
        if (h < 0 || h > lastH) {
            h = h < 0 ? lastH : 0;
            wrapped = true;
        }
        if (row < 0 || row > lastRow) {
            row = row < 0 ? lastRow : 0;
            wrapped = true;
        }
        // After a wrap, every rule is checked again on the new place.
        if (wrapped) continue;
        // Delete mode keeps to input rows; an input row past the end of the
        // cursor's column is passed over.
        const bool inputRow = layout.IsInputRow(row);
        // Moving past the end of a short column keeps stepping in the vertical direction until a
        // usable row is reached.
        if ((deleteMode && !inputRow) || (inputRow && row > ColumnLength(layout, h / kPositionsPerColumn))) {
            row += verticalDirection;
            continue;
        }
        return;
    }
}

void InputConfigurator::HandleBrowsingOk(const BindingLayout& layout) {
    // Row 0 starts assign all. On input rows, OK on the delete button enters delete mode and OK on
    // a slot waits for one input.
    const int row = CursorRow(layout.menu);
    if (row == 0) {
        StartAssignAll(layout);
    } else if (layout.IsInputRow(row)) {
        PlaySound(kDecideSound);
        frameCounter = 0;
        transitionState = CursorH(layout.menu) % kPositionsPerColumn == kDeletePosition ? kDeleteMode : kWaiting;
    } else if (row == layout.RevertRow()) {
        ForEachGameInput(&GameInput::BeginEdit);
        PlaySound(kDecideSound);
    } else if (row == layout.DefaultsRow()) {
        ForEachGameInput(&GameInput::ResetEditToDefaults);
        PlaySound(kDecideSound);
    } else if (saveBlocker != kNoBlocker) {
        PlaySound(kDecideSound);
        PlaySound(kExtraSound);
    } else {
        SaveAndReturn();
    }
}

void InputConfigurator::SaveAndReturn() {
    LeaveTo(kRootMenu);
    // Every input's edit is applied first and then all of them are saved.
    ForEachGameInput(&GameInput::ApplyEdit);
    ForEachGameInput(&GameInput::SaveBindings);
    PlaySound(kDecideSound);
    PlaySound(kCancelSound);
}

void InputConfigurator::HandleBrowsingCancel(const BindingLayout& layout) {
    // Cancel is two-step while edits are pending: the first goes to the revert row, and a cancel
    // there reverts all edits and moves to save. Without edits, cancel moves to the save row, and
    // a cancel on it leaves for the root menu.
    int32_t& row = CursorRow(layout.menu);
    PlaySound(kCancelSound);
    if (pendingEdits) {
        if (row == layout.RevertRow()) {
            ForEachGameInput(&GameInput::BeginEdit);
            row = layout.SaveRow();
        } else {
            row = layout.RevertRow();
        }
    } else if (row == layout.SaveRow()) {
        PlaySound(kDecideSound);
        LeaveTo(kRootMenu);
    } else {
        row = layout.SaveRow();
    }
}

void InputConfigurator::RequestBrowsingPrompts(const BindingLayout& layout) const {
    // Left and right are prompted only on rows with slot positions, row 0 and the input rows. OK
    // is named for delete mode on the delete position, for saving on the save row, and for
    // deciding on the other fixed rows.
    const int row = menuRecords[layout.menu].values[1];
    const int h = menuRecords[layout.menu].values[0];
    RequestPrompt(kPromptSelect, kInputUp);
    RequestPrompt(kPromptSelect, kInputDown);
    if (row == 0 || layout.IsInputRow(row)) {
        RequestPrompt(kPromptSlot, kInputLeft);
        RequestPrompt(kPromptSlot, kInputRight);
        RequestPrompt(h % kPositionsPerColumn == kDeletePosition ? kPromptDeleteMode : kPromptAssign, kInputOk);
    } else {
        RequestPrompt(row == layout.SaveRow() ? kPromptSave : kPromptDecide, kInputOk);
    }
}
