/*
 * Runs the options page each frame. It builds the entries once, and on a visit's first frame
 * restarts them all and opens the cursor's entry. While the page is active it reads cursor,
 * setting and ok inputs; while it is active or leaving it draws the heading, the scrolling entry
 * list and two previews. Input handlers report whether the labels must be rebuilt, and that
 * rebuild runs once after all of them. Leaving, whether back or into another page, puts every
 * entry into a leaving state, and the save files are written once per leave.
 */
#include "game/menus/options_page.h"

#include <algorithm>

#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "game/menus/lerp_towards.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_pages.h"
#include "game/menus/menu_state.h"
#include "game/menus/options_rows.h"
#include "game/menus/title_page.h"
#include "kit/input.h"

namespace {
constexpr int kTransitionFrames = 16;
constexpr int kCounterTop = 16;
constexpr int kUnderTitlePriority = 16;
constexpr int kUnderPausePriority = 31;
constexpr int kEscapeKey = 1;  // the kit's key code of Escape
constexpr int kListTop = 660;
constexpr int kRowSpacing = 35;
// Rows the scroll tracks: the cursor's row is clamped to 4..20 before being multiplied by the
// spacing.
constexpr int kScrollFirstRow = 4;
constexpr int kScrollLastRow = 20;
constexpr double kScrollRate = 0.2;
constexpr double kScrollSnap = 1.0;
// Entries fade out between these distances from the list's middle.
constexpr double kFadeStart = 230.0;
constexpr double kFadeEnd = 250.0;
constexpr double kListMiddle = 300.0;

constexpr StringCode kPromptSelect = StrCode("CORELIB_PADCONF_PROMPT_SELECT");
constexpr StringCode kPromptChange = StrCode("MENU_PROMPT_CHANGE");
constexpr StringCode kPromptAdjust = StrCode("OPTIONS_PROMPT_ADJUST");
constexpr StringCode kPromptFast = StrCode("OPTIONS_PROMPT_FAST");
constexpr StringCode kPromptEnter = StrCode("MENU_PROMPT_ENTER");
constexpr StringCode kPromptSave = StrCode("CORELIB_PADCONF_PROMPT_SAVE");

// Moves one step per frame and stays within 0..16, so a counter needs 16 frames to go fully in or
// out.
void stepCounter(int32_t& counter, bool up) {
    counter = std::clamp(counter + (up ? 1 : -1), 0, kCounterTop);
}

// Up and down are always offered; the other prompts depend on what the cursor's row accepts.
void requestOptionsPrompts(int cursor) {
    const StringCode left = StrCode("menu-left"), right = StrCode("menu-right"), ok = StrCode("ok");
    ButtonPrompt::Request(kPromptSelect, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptSelect, StrCode("menu-down"));
    switch (optionsPrompts(cursor)) {
        case OptionsPrompts::kNone:
            break;
        case OptionsPrompts::kChange:
            ButtonPrompt::Request(kPromptChange, left);
            ButtonPrompt::Request(kPromptChange, right);
            break;
        case OptionsPrompts::kChangeOk:
            ButtonPrompt::Request(kPromptChange, left);
            ButtonPrompt::Request(kPromptChange, right);
            ButtonPrompt::Request(kPromptChange, ok);
            break;
        case OptionsPrompts::kOkChange:
            ButtonPrompt::Request(kPromptChange, ok);
            break;
        case OptionsPrompts::kAdjust:
            ButtonPrompt::Request(kPromptAdjust, left);
            ButtonPrompt::Request(kPromptAdjust, right);
            ButtonPrompt::Request(kPromptFast, ok);
            break;
        case OptionsPrompts::kEnter:
            ButtonPrompt::Request(kPromptEnter, ok);
            break;
        case OptionsPrompts::kSave:
            ButtonPrompt::Request(kPromptSave, ok);
            break;
    }
}

// One move of the cursor, wrapping over the list and skipping headings.
int stepCursor(int cursor, int direction) {
    do {
        cursor = (cursor + direction + kOptionsEntryCount) % kOptionsEntryCount;
    } while (isOptionsHeading(cursor));
    return cursor;
}

void moveOptionsCursor(MenuScreens& m) {
    // Both directions are checked each frame, so pressing both moves up and then back down.
    for (const auto& [input, direction] : {std::pair{"menu-up", -1}, std::pair{"menu-down", 1}}) {
        if (!menuRepeats(input)) continue;
        playMenuSound(kMenuCursorSE);
        m.optionsCursor = stepCursor(m.optionsCursor, direction);
    }
}

// Every entry starts closing: the open one as the chosen one.
void startOptionsClosing(MenuScreens& m) {
    // The entry that is open or sliding in to open becomes the chosen one; every entry restarts
    // its counter.
    for (MenuEntry& e : m.optionsEntries) {
        const bool open = e.state == kEntryOpen || e.state == kEntrySlidingInToOpen;
        e.state = open ? kEntryLeavingChosen : kEntryLeaving;
        e.counter = 0;
    }
}

void leaveOptions(MenuScreens& m) {
    // The process manager is told first, then the entries take their leaving states.
    ProcessManager::GetInstance().Back(optionsPage, true);
    startOptionsClosing(m);
}

void openFromOptions(MenuScreens& m, MenuPage page) {
    openMenuPage(optionsPage, page, true);
    startOptionsClosing(m);
}

// Left and right on the cursor's row; true when a setting changed.
bool readOptionsChange(const MenuScreens& m) {
    bool changed = false;
    for (const auto& [input, direction] : {std::pair{"menu-left", -1}, std::pair{"menu-right", 1}}) {
        if (!menuRepeats(input)) continue;
        // Holding ok while pressing left or right changes the setting in fast steps.
        const bool fast = menuHeldFrames("ok") > 0;
        // The sound and the rebuild flag follow only a change the row accepted.
        if (!changeOption(m.optionsCursor, direction, fast)) continue;
        playMenuSound(kMenuCursorSE);
        changed = true;
    }
    return changed;
}

// Ok on the cursor's row; true when it acted.
bool readOptionsOk(MenuScreens& m) {
    const OptionsOk action = optionsOk(m.optionsCursor);
    // Rows with no ok action return false and play no sound.
    if (action == OptionsOk::kNone) return false;
    playMenuSound(kMenuDecideSE);
    switch (action) {
        case OptionsOk::kOpenDisplay:
            openFromOptions(m, displayConfigPage);
            break;
        case OptionsOk::kOpenInput:
            openFromOptions(m, inputConfigPage);
            break;
        case OptionsOk::kOpenCalibration:
            openFromOptions(m, calibrationPage);
            break;
        case OptionsOk::kBack:
            playMenuSound(kMenuCancelSE);
            leaveOptions(m);
            break;
        default:
            break;
    }
    // Any acting row reports true, including rows the switch does nothing further with, so the
    // labels get rebuilt.
    return true;
}

// Prompts and inputs of a live page; true when the labels need rebuilding.
bool readOptionsInputs(MenuScreens& m) {
    requestOptionsPrompts(m.optionsCursor);
    const int before = m.optionsCursor;
    moveOptionsCursor(m);
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    // The first cancel jumps the cursor to Back. Cancel while already on Back leaves the page and
    // skips the rest of the frame's input.
    if (cancel && !ok) {
        playMenuSound(kMenuCancelSE);
        if (m.optionsCursor == kOptBack) {
            playMenuSound(kMenuDecideSE);
            leaveOptions(m);
            return false;
        }
        m.optionsCursor = kOptBack;
    }
    // The old entry closes and the new one opens only when the cursor really moved, whether by
    // keys or by cancel.
    if (m.optionsCursor != before) {
        MenuEntryState::requestClose(m.optionsEntries[before]);
        MenuEntryState::requestOpen(m.optionsEntries[m.optionsCursor]);
    }
    bool rebuild = readOptionsChange(m);
    // Ok is handled after left and right, and is ignored when cancel is also pressed.
    if (ok && !cancel) rebuild = readOptionsOk(m) || rebuild;
    return rebuild;
}

double entryOpacity(const MenuEntry& e, double scroll) {
    // The drawn entry's distance from the list's middle: full opacity up to 230, zero from 250 and
    // linear between, so 240 gives 0.5.
    const double p = std::abs(e.y - scroll + kListMiddle);
    if (p <= kFadeStart) return 1.0;
    if (p >= kFadeEnd) return 0.0;
    return (kFadeEnd - p) / (kFadeEnd - kFadeStart);
}

void drawOptions(MenuScreens& m, DrawField* field, int priority) {
    const double headingY = -80.0 + 160.0 * SmoothStep01SlopeFirst(m.optionsFadeIn / double(kCounterTop));
    field->queueSprite({.family = kOptionsHeadingSprite, .id = kLanguageSpriteId, .priority = priority,
                        .x = 640.0, .y = headingY, .originX = 0.5, .originY = 0.5});
    // The scroll aims at the cursor's row clamped to 4..20: cursor 2 aims at 140 and cursor 25 at
    // 700.
    const int target = std::clamp(m.optionsCursor, kScrollFirstRow, kScrollLastRow) * kRowSpacing;
    m.optionsScroll = lerpTowards(m.optionsScroll, target, kScrollRate, kScrollSnap);
    for (MenuEntry& e : m.optionsEntries) {
        drawMenuFrame(e, entryOpacity(e, m.optionsScroll), field, kListTop - m.optionsScroll);
    }
    // Previews are drawn only while their counter is above 0, so they fade out after the cursor
    // leaves their rows.
    if (m.optionsHpBarPreview > 0) drawHpBarPreview(field, priority, m.optionsHpBarPreview, m.optionsFadeIn);
    if (m.optionsJudgementPreview > 0) drawJudgementPreview(field, priority, m.optionsJudgementPreview);
}

void advanceOptionsCounters(MenuScreens& m, const ProcessEntryData* entry) {
    // The fade-in climbs while active and falls otherwise; each preview climbs while the cursor is
    // on one of its two rows.
    stepCounter(m.optionsFadeIn, entry->usability == kPageActivated);
    stepCounter(m.optionsHpBarPreview,
                m.optionsCursor == kOptHpBarStyle || m.optionsCursor == kOptHpBarColor);
    stepCounter(m.optionsJudgementPreview,
                m.optionsCursor == kOptWaitMode || m.optionsCursor == kOptBeatDisplay);
}
}  // namespace

int optionsPage(ProcessEntryData* entry, DrawField* field) {
    MenuScreens& m = menuScreens();
    if (!m.optionsBuilt) buildOptionsEntries();
    // Entries draw at a lower priority when returning to the title page and at a higher one
    // otherwise.
    const int priority = entry->returnPage == titlePage ? kUnderTitlePriority : kUnderPausePriority;
    for (MenuEntry& e : m.optionsEntries)
        e.priority = priority;
    const bool firstFrame = isFirstVisitFrame(entry);
    // On a visit's first frame every entry restarts sliding in, and the cursor's entry is made to
    // open.
    if (firstFrame) {
        for (MenuEntry& e : m.optionsEntries)
            MenuEntryState::reset(e);
        MenuEntryState::requestOpen(m.optionsEntries[m.optionsCursor]);
    }
    // Labels are rebuilt on the first frame, while Escape is held, and after any input that
    // changed a setting or acted.
    bool rebuild = firstFrame || kit::IsKeyDown(kEscapeKey) != 0;
    if (entry->usability != kPageActivated) {
        ProcessManager::GetInstance().UpdateTransitions(optionsPage, kTransitionFrames);
    } else if (!unlockNoticeShowing()) {
        rebuild = readOptionsInputs(m) || rebuild;
    }
    advanceOptionsCounters(m, entry);
    if (rebuild) rebuildOptionsLabels();
    // Settings are saved once per leave, on the deactivation frame whose counter is 1.
    if (entry->usability == kPageDeactivating && entry->usabilityCounter == 1) WriteSaveFiles();
    // Nothing is drawn while activating.
    if (entry->usability == kPageActivated || entry->usability == kPageDeactivating)
        drawOptions(m, field, priority);
    return 0;
}
