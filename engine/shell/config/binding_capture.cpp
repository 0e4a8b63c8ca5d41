// The binding menu's capture of one input, assign all, delete mode, the
// conflict check and the looks of an input row's slots.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/easing.h"
#include "engine/base/log.h"
#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "engine/media/input_control.h"
#include "engine/shell/config/input_configurator.h"

namespace {

// Text codes for the caption of an empty slot under the cursor and for the prompts that delete
// mode requests; the last one labels OK while the cursor is on the delete button.
constexpr StringCode kSlotEmpty = StrCode("CORELIB_PADCONF_SLOT_EMPTY");
constexpr StringCode kPromptSelect = StrCode("CORELIB_PADCONF_PROMPT_SELECT");
constexpr StringCode kPromptSlot = StrCode("CORELIB_PADCONF_PROMPT_SLOT");
constexpr StringCode kPromptDelete = StrCode("CORELIB_PADCONF_PROMPT_DELETE");
constexpr StringCode kPromptDeleteEnd = StrCode("CORELIB_PADCONF_PROMPT_DELETE_END");

// Source tag of the log lines written when an input is captured and when a column is too long for
// the conflict table.
const char* const kLogSource = "DisplayConfigMenu";

// Slot s of a row is centred at the column's x plus 35 + 45 * s. For example, slot 2 in column 0
// of a two-column layout lies at -275 + 35 + 90 = -150.
constexpr double kSlotOffset = 35.0;
constexpr double kSlotSpacing = 45.0;
// Side of the square boxes that tint a slot. The empty-slot bar below is far thinner, so an
// unbound slot reads as a dash.
constexpr double kSlotSize = 30.0;
// The slot's badges and bars.
constexpr double kSlotWarningOffset = -13.0;
constexpr double kEmptyBarWidth = 16.0;
constexpr double kEmptyBarHeight = 4.0;
// The caption sits 10 px right of the column and 25 px below the row. It shrinks to 0.8 when the
// small font is also the row font.
constexpr double kCaptionX = 10.0;
constexpr double kCaptionY = 25.0;
constexpr double kCaptionSharedFontScale = 0.8;
// Colours of the slot looks.
constexpr int kWaitingFrom = 0xFFCC88;
// The slot waiting for input is tinted from kWaitingFrom towards this colour. Its place in the
// blend is frameCounter mod kWaitingCycle, so it repeats every 30 frames.
constexpr int kWaitingTo = 0xFFFFFF;
constexpr int kWaitingCycle = 30;
// Tints for a slot about to be deleted, a slot whose edit differs, and a slot in conflict.
constexpr int kDeleteColour = 0xFF4444;
constexpr int kEditedColour = 0xFFCC00;
constexpr int kConflictColour = 0xFF00FF;

// A sine that goes from 0 back to 0 over `period` frames and through a full cycle in 2 * period.
// With period 160, an opacity of 0.4 - 0.2 * Wave runs between 0.2 and 0.6 over 320 frames.
double Wave(int frame, double period) { return std::sin(frame * std::numbers::pi / period); }

}  // namespace

// Takes this frame's newly reported ids from InputControl. Pad ids are folded to the any-pad
// device, so a capture stores the same id whichever pad was used; negative entries stay -1 as
// empty places.
void InputConfigurator::ReadPressedList() {
    const InputControl& control = InputControl::GetInstance();
    for (int i = 0; i < kPressedIds; ++i)
        pressed[i] = control.newInputIds[i] < 0 ? -1 : AsAnyPad(control.newInputIds[i]);
}

// ---- waiting for one input, assign all ----

void InputConfigurator::StartAssignAll(const BindingLayout& layout) {
    PlaySound(kDecideSound);
    transitionState = kAssigningAll;
    frameCounter = 0;
    // The position chosen on row 0 is the slot every input receives.
    CursorH(layout.menu) %= kPositionsPerColumn;
    // Row 1 is the first input of column 0, where AdvanceAssignAll starts its walk through every
    // input row.
    CursorRow(layout.menu) = 1;
}

void InputConfigurator::RunCapture(const BindingLayout& layout) {
    // Pad ids are those at or above kDeviceStride, so only presses of the menu's own device class
    // can be captured. The first matching press in the list wins.
    const bool padMenu = layout.deviceClass == kPadClass;
    for (int i = 0; i < kPressedIds; ++i) {
        const int32_t id = pressed[i];
        if (id < 0 || (id >= InputControl::kDeviceStride) != padMenu) continue;
        // An id that was also in last frame's list (copied at the end of DisplayConfigMenu) is
        // passed over. This way one press cannot fill two inputs on consecutive frames of assign
        // all.
        if (std::find(std::begin(previousPressed), std::end(previousPressed), id) != std::end(previousPressed))
            continue;
        Log::Info(kLogSource, "inputids_pressed[%d] was %d - this is a valid input", i, id);
        // h holds the column in h / kPositionsPerColumn and the slot in h % kPositionsPerColumn.
        // When the row has no input nothing is stored, but the capture still counts as done.
        const int h = CursorH(layout.menu);
        if (GameInput* input = InputAt(layout, h / kPositionsPerColumn, CursorRow(layout.menu))) {
            int32_t* slots = padMenu ? input->edit.padIds : input->edit.keyIds;
            slots[h % kPositionsPerColumn] = id;
        }
        // A single capture returns to browsing; assign all moves the cursor to the next input and
        // keeps waiting.
        if (transitionState == kWaiting)
            transitionState = kShown;
        else
            AdvanceAssignAll(layout);
        // Resetting frameCounter restarts the time-out for the next input.
        frameCounter = 0;
        PlaySound(kDecideSound);
        return;
    }
    // Without a valid press, capture gives up once frameCounter passes the limit, and the slot
    // keeps what it had. In assign all this ends the whole walk rather than skipping one input.
    const int32_t limit = transitionState == kWaiting ? kWaitFrames : kAssignAllWaitFrames;
    if (frameCounter > limit) {
        transitionState = kShown;
        frameCounter = 0;
    }
}

// Steps to the next input row for assign all; when a column runs out, it moves to row 1 of the
// next column at the same slot position, and the while loop also passes over empty columns. With
// columns of 3 and 2 inputs: rows 1-3 of column 0, then rows 1-2 of column 1; then row 3 > 2 with
// no third column sends the cursor to row 0 of column 0 and capture ends.
void InputConfigurator::AdvanceAssignAll(const BindingLayout& layout) {
    int32_t& h = CursorH(layout.menu);
    int32_t& row = CursorRow(layout.menu);
    ++row;
    int column = h / kPositionsPerColumn;
    while (row > ColumnLength(layout, column)) {
        ++column;
        if (column >= layout.columnCount) {
            transitionState = kShown;
            h %= kPositionsPerColumn;
            row = 0;
            return;
        }
        h += kPositionsPerColumn;
        row = 1;
    }
}

// ---- delete mode ----

void InputConfigurator::RunDeleteMode(const BindingLayout& layout) {
    // SettleCursor with deleteMode true keeps the cursor on input rows, so the slot below is that
    // of a real row or none.
    MoveCursor(layout);
    SettleCursor(layout, true);
    const int h = CursorH(layout.menu);
    if (Pressed(kInputOk)) {
        PlaySound(kDecideSound);
        // OK on the delete button leaves delete mode. OK on any other slot clears it to -1 and
        // stays in delete mode for further deletions.
        if (h % kPositionsPerColumn == kDeletePosition) {
            PlaySound(kCancelSound);
            transitionState = kShown;
            frameCounter = 0;
        } else if (GameInput* input = InputAt(layout, h / kPositionsPerColumn, CursorRow(layout.menu))) {
            int32_t* slots = layout.deviceClass == kPadClass ? input->edit.padIds : input->edit.keyIds;
            slots[h % kPositionsPerColumn] = -1;
        }
    }
    // Checked again after OK, so a cancel in the same frame as leaving by OK does not play a
    // second cancel sound.
    if (transitionState == kDeleteMode && Pressed(kInputCancel)) {
        PlaySound(kCancelSound);
        transitionState = kShown;
        frameCounter = 0;
    }
    // Prompts are requested only while delete mode lasts.
    if (transitionState == kDeleteMode) RequestDeletePrompts(layout);
}

void InputConfigurator::RequestDeletePrompts(const BindingLayout& layout) const {
    const int h = menuRecords[layout.menu].values[0];
    // Up and down move between rows, left and right between slots. The OK prompt depends on
    // whether the cursor's position is the delete button.
    RequestPrompt(kPromptSelect, kInputUp);
    RequestPrompt(kPromptSelect, kInputDown);
    RequestPrompt(kPromptSlot, kInputLeft);
    RequestPrompt(kPromptSlot, kInputRight);
    RequestPrompt(h % kPositionsPerColumn == kDeletePosition ? kPromptDeleteEnd : kPromptDelete, kInputOk);
}

// ---- conflict check ----

void InputConfigurator::RecomputeConflicts(const BindingLayout& layout) {
    // Rebuilt from scratch whenever DisplayConfigMenu finds the table invalid. Setting
    // conflictTableValid here means no rebuild until an OK, a cancel or frameCounter == 1 clears
    // it.
    std::fill(&conflictTable[0][0][0], &conflictTable[0][0][0] + kColumnSlots * kConflictRows * kShownSlots, 0);
    conflictFound = false;
    conflictTableValid = true;
    for (int c = 0; c < kColumnSlots; ++c) {
        const int length = static_cast<int>((*layout.columns)[c].size());
        // Rows past kConflictRows cannot be marked. This is logged only the first time such a
        // column is seen, since conflictOverflowLogged is not cleared here.
        if (length > kConflictRows && !conflictOverflowLogged) {
            conflictOverflowLogged = true;
            Log::Error(kLogSource, "configuration column %d holds %d inputs; conflicts are marked on the first %d",
                       c, length, kConflictRows);
        }
    }
    InputControl& control = InputControl::GetInstance();
    const bool pad = layout.deviceClass == kPadClass;
    // Every ordered pair of distinct configurable inputs where the first lists the second in its
    // conflicts is checked. Equal ids in any shown slots of the two mark both, each with the
    // other's code, so a one-sided conflict still flags both rows.
    for (StringCode a : control.configurableCodes) {
        const GameInput* first = control.FindGameInput(a);
        if (!first) continue;
        for (StringCode b : control.configurableCodes) {
            const GameInput* second = control.FindGameInput(b);
            if (a == b || !second || !first->conflicts.contains(b)) continue;
            const int32_t* ids = pad ? first->edit.padIds : first->edit.keyIds;
            const int32_t* others = pad ? second->edit.padIds : second->edit.keyIds;
            for (int i = 0; i < kShownSlots; ++i) {
                // Empty slots are skipped. Since ids[i] is then non-negative, an empty slot of the
                // other input never matches either.
                if (ids[i] < 0) continue;
                for (int j = 0; j < kShownSlots; ++j) {
                    if (others[j] != ids[i]) continue;
                    conflictFound = true;
                    MarkConflict(layout, a, i, b);
                    MarkConflict(layout, b, j, a);
                }
            }
        }
    }
}

void InputConfigurator::MarkConflict(const BindingLayout& layout, StringCode owner, int slot, StringCode other) {
    // The owner is looked for in every column, so an input listed in more than one column is
    // marked in each. conflictTable is indexed by column, 0-based row (row - 1) and slot, and
    // holds the conflicting input's code.
    for (int c = 0; c < kColumnSlots; ++c) {
        const std::vector<ConfigRow>& column = (*layout.columns)[c];
        // Rows past the table's size stay unmarked.
        const int rows = std::min(static_cast<int>(column.size()), kConflictRows);
        for (int e = 0; e < rows; ++e)
            if (column[e].code == owner) conflictTable[c][e][slot] = other;
    }
}

// ---- slot looks ----

InputConfigurator::RowLook InputConfigurator::DrawSlots(DrawField* field, int priority,
                                                        const BindingLayout& layout, int column, int row,
                                                        double y, double rowFactor) {
    // RowLook tells DrawInputRow whether any slot is bound and whether any is in conflict, which
    // decide the row's warning and the save blocker.
    RowLook look;
    const GameInput* input = InputAt(layout, column, row);
    if (!input) return look;
    const bool pad = layout.deviceClass == kPadClass;
    const int32_t* ids = pad ? input->edit.padIds : input->edit.keyIds;
    const int h = CursorH(layout.menu);
    const int cursorRow = CursorRow(layout.menu);
    const bool cursorHere = column == h / kPositionsPerColumn && row == cursorRow;
    // Both single capture and assign all show the waiting look on the slot under the cursor.
    const bool waiting = transitionState == kWaiting || transitionState == kAssigningAll;
    const int c = frameCounter;
    const double value = layout.opacity * rowFactor;
    const double columnX = layout.ColumnX(column);
    // Boxes for the slot under the cursor are drawn at the current highlight rectangle, by its
    // centre and size, so they follow the highlight as it moves.
    const Rect& lit = highlight;
    const double litX = (lit.left + lit.right) / 2.0, litY = (lit.top + lit.bottom) / 2.0;
    const double litW = lit.right - lit.left, litH = lit.bottom - lit.top;
    for (int s = 0; s < kShownSlots; ++s) {
        const double x = columnX + kSlotOffset + kSlotSpacing * s;
        const bool underCursor = cursorHere && h % kPositionsPerColumn == s;
        const int32_t id = ids[s];
        if (waiting && underCursor) {
            const int colour = LerpColor(kWaitingFrom, kWaitingTo, c % kWaitingCycle, 0, kWaitingCycle);
            DrawBox(field, priority, litX, litY, litW, litH, colour, 0.75 * value);
            DrawSprite(field, priority, kWaitingIconSprite, x, y, value);
            look.bound = true;  // the slot being filled counts as bound
        } else if (transitionState == kDeleteMode && cursorHere && id >= 0) {
            if (underCursor)
                DrawBox(field, priority, litX, litY, litW, litH, kDeleteColour, (0.35 - 0.25 * Wave(c, 45)) * value);
            else
                DrawBox(field, priority, x, y, kSlotSize, kSlotSize, kDeleteColour, 0.2 * value);
        } else if (input->IsEdited(pad ? 1 : 0, s)) {
            DrawBox(field, priority, x, y, kSlotSize, kSlotSize, kEditedColour, (0.4 - 0.2 * Wave(c, 160)) * value);
            pendingEdits = true;
        }
        // row - 1 is the same 0-based index MarkConflict used; rows past the table are never shown
        // in conflict.
        if (row - 1 < kConflictRows && conflictTable[column][row - 1][s] != 0) {
            DrawSprite(field, priority + 1, kWarningSprite, x + kSlotWarningOffset, y + kSlotWarningOffset, value);
            DrawBox(field, priority, x, y, kSlotSize, kSlotSize, kConflictColour, (0.5 - 0.2 * Wave(c, 160)) * value);
            look.conflict = true;
        }
        // The icon is looked up by id % kDeviceStride, the part of the id without the device.
        if (id < 0) {
            DrawBox(field, priority, x, y, kEmptyBarWidth, kEmptyBarHeight, kBlack, 0.5 * value);
        } else {
            uint64_t family = 0, sprite = 0;
            InputControl::GetInstance().GetInputIcon(id % InputControl::kDeviceStride, family, sprite, 0);
            // Without a field nothing is queued, but bound, conflict and pendingEdits are still
            // worked out.
            if (field) {
                field->queueSprite({.family = family, .id = sprite, .priority = priority, .x = CenterX() + x,
                                    .y = CenterY() + y, .originX = 0.5, .originY = 0.5,
                                    .blendParam = BlendValue(value)});
            }
            look.bound = true;
        }
        // Only the slot under the cursor gets a caption, drawn in the room RowY leaves below the
        // cursor row.
        if (underCursor) DrawSlotCaption(field, priority, layout, column, id, y);
        // While the cursor is on the assign all row, every input row darkens the slot at the
        // chosen position, the one assign all would fill.
        if (cursorRow == 0 && h % kPositionsPerColumn == s)
            DrawBox(field, priority, x, y, kSlotSize, kSlotSize, kBlack, (0.2 - 0.1 * Wave(c, 160)) * value);
    }
    return look;
}

void InputConfigurator::DrawSlotCaption(DrawField* field, int priority, const BindingLayout& layout, int column,
                                        int32_t id, double y) {
    // An empty slot shows the kSlotEmpty text; a bound one shows InputControl's name for the id as
    // plain text.
    const double scale = smallFont == rowFont ? kCaptionSharedFontScale : 1.0;
    const TextPlacement at{layout.ColumnX(column) + kCaptionX, y + kCaptionY, 0.0, 0.5, scale, textColor,
                           textEdgeColor, layout.opacity};
    if (id < 0) {
        DrawSystemText(field, priority, smallFont, smallEdgeFont, kSlotEmpty, at);
        return;
    }
    const std::string name = InputControl::GetInstance().GetInputName(id);
    DrawPlainText(field, priority, smallFont, smallEdgeFont, name.c_str(), at);
}
