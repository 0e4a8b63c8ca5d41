/*
 * These are helpers shared by the pause page and the four dialogs. The fade bounded to 0..16 moves
 * the title image between its hidden and shown heights. The page manager's usability and
 * availability decide when a page counts as shown and how fast its transitions finish. The row
 * helpers move each MenuEntry through its slide-in, highlight and leaving states, and setPauseRow
 * gives every row the same priority and scale. pauseCursorDirection turns up and down repeats into
 * a step, playing the cursor sound.
 */
#include "game/menus/pause_shared.h"

#include "engine/base/look_basics.h"
#include "engine/media/draw_field.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"

namespace {
constexpr double kTitleX = 640.0;
constexpr double kTitleHiddenY = -80.0;
constexpr double kTitleShownY = 80.0;
constexpr double kTitleScale = 0.5;
}  // namespace

void boundPauseFade(BoundedInt& fade) {
    fade.minimum = 0;
    fade.maximum = kPauseFadeTop;
    fade.Clamp();
}

bool pausePageShown(const ProcessEntryData* entry) {
    // An Activating page counts as shown only once its usability counter has passed 0, so the very
    // first frame does not count.
    return entry->usability == kPageActivated ||
           (entry->usability == kPageActivating && entry->usabilityCounter > 0);
}

void stepPauseFade(BoundedInt& fade, const ProcessEntryData* entry) {
    // One step toward 0 and two toward 16 give a net +1 while shown. For example, fade 5 becomes 4
    // and then 6.
    fade.StepToward(0);
    if (!pausePageShown(entry)) return;
    fade.StepToward(kPauseFadeTop);
    fade.StepToward(kPauseFadeTop);
}

void updatePauseTransitions(MenuPage page, const ProcessEntryData* entry) {
    // An Activated page has nothing to finish.
    if (entry->usability == kPageActivated) return;
    ProcessManager::GetInstance().UpdateTransitions(
        page, entry->availability == kPageEnabling ? 0 : kPauseTransitionFrames);
}

void restartRowSlideIn(MenuEntry* rows, int count, int cursor) {
    for (int i = 0; i < count; ++i) MenuEntryState::reset(rows[i]);
    // Every row is reset first, so only the cursor row opens highlighted.
    MenuEntryState::requestOpen(rows[cursor]);
}

void leaveRows(MenuEntry* rows, int count, int cursor) {
    for (int i = 0; i < count; ++i) {
        // Zeroing counter starts every row's leaving animation together.
        rows[i].state = i == cursor ? kEntryLeavingChosen : kEntryLeaving;
        rows[i].counter = 0;
    }
}

void moveHighlight(MenuEntry* rows, int before, int after) {
    if (before == after) return;
    MenuEntryState::requestClose(rows[before]);
    MenuEntryState::requestOpen(rows[after]);
}

void drawPausePage(DrawField* field, uint64_t titleSprite, const BoundedInt& fade, MenuEntry* rows, int count) {
    // The title moves from y -80 at fade 0 to y 80 at fade 16.
    const double y = EaseSmoothstep(fade.Get(), 0, kPauseFadeTop, kTitleHiddenY, kTitleShownY, true, true);
    field->queueSprite({.family = titleSprite, .id = GraphCtrl::id_CurrentLanguage,
                        .priority = kPausePriority, .x = kTitleX, .y = y, .scaleX = kTitleScale,
                        .scaleY = kTitleScale, .originX = 0.5, .originY = 0.5});
    for (int i = 0; i < count; ++i) drawMenuFrame(rows[i], 1.0, field, 0.0);
}

void setPauseRow(MenuEntry& row, const char* label, int x, int y, int colour, uint64_t description) {
    row.setText(label);
    row.x = x;
    row.y = y;
    row.colour = colour;
    row.priority = kPausePriority;
    row.scale = kPauseRowScale;
    row.description = description;
}

int pauseCursorDirection() {
    int direction = 0;
    if (menuRepeats("menu-up")) {
        playMenuSound(kMenuCursorSE);
        direction = -1;
    }
    // Checked after up, so down overrides up when both repeat in one frame.
    if (menuRepeats("menu-down")) {
        playMenuSound(kMenuCursorSE);
        direction = 1;
    }
    return direction;
}
