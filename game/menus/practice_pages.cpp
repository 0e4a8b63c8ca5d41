/*
 * Runs the practice and tutorials pages through one shared routine. Each page is a constant
 * PracticeListPage that supplies its rows, its state accessor, the row an unlock hides and its
 * header sprite. Each frame runPracticeList lays out the entries once per visit and sets their
 * draw priority from the page it returns to. It then advances the page transition and the header
 * banner, and, unless an unlock notice is showing, requests prompts and reads input. Input moves a
 * wrapping cursor and sends cancel toward Back; ok opens a page, goes back, or writes tutorial
 * values into the process manager and closes the menus.
 */
#include "game/menus/practice_pages.h"

#include <algorithm>

#include "engine/base/look_basics.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_hooks.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_state.h"
#include "game/menus/prompt_labels.h"
#include "game/menus/title_page.h"
#include "game/world/progress/unlock_registry.h"

namespace {
constexpr int kTransitionFrames = 16;
constexpr int kEntryX = 125;
constexpr double kEntryScale = 6.0;
// Used when the page returns to the title; any other opener gets kPriorityDeeper.
constexpr int kPriorityUnderTitle = 16;
constexpr int kPriorityDeeper = 31;  // above the page that opened this one
constexpr int kLockedColour = 0x999999;
constexpr int kHeaderFrames = 16;
constexpr int kHeaderPriority = 16;
// Index of the Back row in both pages' row tables; cancel on another row jumps the cursor here.
constexpr int kBackEntry = 2;

struct PracticeRow {
    const char* text;
    const char* description;  // its system text
    int y;
};

// One of the two pages: its entries, the unlock that opens its first or
// second entry, and its header banner.
struct PracticeListPage {
    MenuPage page;
    // Returns this page's own state from the menu screens, so both pages share one routine but
    // keep separate cursors, entries and headers.
    PracticeListState& (*state)();
    PracticeRow rows[kPracticeEntryCount];
    // The single row that isLocked can hide until `unlock` is granted: row 0 on the practice page,
    // row 1 on the tutorials page.
    int lockableEntry;
    StringCode unlock;
    uint64_t headerFamily;
    bool backWaits;         // cancel on Back waits for this page to leave
    bool faster;            // the header climbs two more steps while live
};

PracticeListState& practiceState() { return menuScreens().practice; }
PracticeListState& tutorialsState() { return menuScreens().tutorials; }

const PracticeListPage kPracticeList = {
    practicePage,
    practiceState,
    {{"PRACTICE MENU", "PRACTICE_DESC_TRAINING_MENU", 500},
     {"TUTORIALS", "PRACTICE_DESC_TUTORIALS", 550},
     {"Back", "PRACTICE_DESC_BACK", 600}},
    0,
    UnlockPracticeMode,
    StrCode("practice-header"),
    true,
    true,
};

const PracticeListPage kTutorialsList = {
    tutorialsPage,
    tutorialsState,
    {{"Scenario #1 Intro - THE BASICS", "TUTORIALS_DESC_FIRST", 500},
     {"Scenario #2 Intro - MAGIC FLOWER", "TUTORIALS_DESC_SECOND", 550},
     {"Back", "TUTORIALS_DESC_BACK", 600}},
    1,
    UnlockScenario2,
    StrCode("tutorials-header"),
    false,
    false,
};

// Only lockableEntry can be locked; every other row, Back included, is always open.
bool isLocked(const PracticeListPage& p, int entry) {
    return entry == p.lockableEntry && !isContentUnlocked(p.unlock);
}

void layOut(const PracticeListPage& p, PracticeListState& s) {
    for (int i = 0; i < kPracticeEntryCount; ++i) {
        MenuEntry& e = s.entries[i];
        const bool locked = isLocked(p, i);
        e.x = kEntryX;
        e.y = p.rows[i].y;
        e.colour = locked ? kLockedColour : 0x000000;
        e.scale = kEntryScale;
        e.smallDescription = 0;
        e.description = StrCode(p.rows[i].description);
        e.setText(locked ? "?????" : p.rows[i].text);
    }
    // Each layout puts the cursor back on the first row.
    s.cursor = 0;
    s.laidOut = true;
}

// Activating past its first counted frame.
bool comingIn(const ProcessEntryData* entry) {
    return entry->usability == kPageActivating && entry->usabilityCounter > 0;
}

// Climbs to 16 while the page comes in and is live, falls to 0 as it leaves.
void stepHeader(const PracticeListPage& p, PracticeListState& s, const ProcessEntryData* entry) {
    // Every frame first takes one step toward 0, so a page that is neither live nor coming in
    // sinks one step per frame. A page coming in nets one step up per frame (one down, two up),
    // and a live page nets one, or three when faster is set.
    s.header.StepToward(0);
    const bool live = entry->usability == kPageActivated;
    if (!live && !comingIn(entry)) return;
    const int steps = live && p.faster ? 4 : 2;
    for (int i = 0; i < steps; ++i) s.header.StepToward(kHeaderFrames);
}

// The practice page always shows the confirm label for ok. The tutorials page shows Back on the
// Back row, the tutorial label on an open tutorial, and no ok prompt on a locked one.
void requestPracticePrompts(const PracticeListPage& p, const PracticeListState& s) {
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-down"));
    if (p.page == practicePage) {
        ButtonPrompt::Request(kPromptConfirmLabel, StrCode("ok"));
    } else if (s.cursor == kBackEntry) {
        ButtonPrompt::Request(kPromptBackLabel, StrCode("ok"));
    } else if (!isLocked(p, s.cursor)) {
        ButtonPrompt::Request(kPromptTutorialLabel, StrCode("ok"));
    }
}

// Every entry starts leaving with its counter restarted at 0; only the cursor's entry gets the
// chosen state.
void leavePage(PracticeListState& s) {
    for (int i = 0; i < kPracticeEntryCount; ++i) {
        s.entries[i].state = i == s.cursor ? kEntryLeavingChosen : kEntryLeaving;
        s.entries[i].counter = 0;
    }
}

// The scenario, the tutorial request and the character are written before Close, so they are in
// place when the page closes.
void startTutorial(MenuPage page, int tutorial, int character) {
    ProcessManager& pages = ProcessManager::GetInstance();
    pages.SetValue(tutorial, kScenarioKey);
    pages.SetValue(kMenuRequestTutorial, kMenuResultKey);
    pages.SetValue(character, kUsingCharacterKey);
    pages.Close(page);
}

// "ok" on an entry; false when it was refused (a locked entry).
bool chooseEntry(const PracticeListPage& p, const PracticeListState& s) {
    playMenuSound(kMenuDecideSE);
    // Back from ok never waits for the page to leave, unlike cancel on the Back row, which passes
    // backWaits.
    if (s.cursor == kBackEntry) {
        playMenuSound(kMenuCancelSE);
        ProcessManager::GetInstance().Back(p.page, false);
        return true;
    }
    if (isLocked(p, s.cursor)) {
        playMenuSound(kMenuCancelSE);
        return false;
    }
    // On the practice page, row 0 opens the training menu page from menuHooks and row 1 the
    // tutorials page. On the tutorials page, row 0 starts tutorial 1 with character 0 and row 1
    // tutorial 2 with character 1.
    if (p.page == practicePage) {
        openMenuPage(practicePage, s.cursor == 0 ? menuHooks().trainingMenuPage : tutorialsPage, false);
    } else if (s.cursor == 0) {
        startTutorial(tutorialsPage, 1, 0);
    } else {
        startTutorial(tutorialsPage, 2, 1);
    }
    return true;
}

void readPracticeInputs(const PracticeListPage& p, PracticeListState& s) {
    const int before = s.cursor;
    if (menuRepeats("menu-up")) {
        playMenuSound(kMenuCursorSE);
        --s.cursor;
    }
    if (menuRepeats("menu-down")) {
        playMenuSound(kMenuCursorSE);
        ++s.cursor;
    }
    // Wraps into 0..2 even after a negative step: from 0, up gives -1, and (-1 % 3 + 3) % 3 = 2,
    // the Back row.
    s.cursor = (s.cursor % kPracticeEntryCount + kPracticeEntryCount) % kPracticeEntryCount;
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    // Cancel and ok pressed together do nothing. Cancel away from Back only moves the cursor to
    // Back; a second cancel there goes back.
    if (cancel && !ok) {
        playMenuSound(kMenuCancelSE);
        if (s.cursor == kBackEntry) {
            playMenuSound(kMenuDecideSE);
            ProcessManager::GetInstance().Back(p.page, p.backWaits);
            leavePage(s);
            return;  // the leaving entries are not reopened by a move in the same frame
        }
        s.cursor = kBackEntry;
    }
    // Close and open requests fire only when the row changed, the cancel jump to Back included.
    if (s.cursor != before) {
        MenuEntryState::requestClose(s.entries[before]);
        MenuEntryState::requestOpen(s.entries[s.cursor]);
    }
    // Entries start leaving only when chooseEntry accepts; a refused locked row keeps the page
    // live.
    if (ok && !cancel && chooseEntry(p, s)) leavePage(s);
}

void drawPracticeList(const PracticeListPage& p, PracticeListState& s, DrawField* field) {
    // u follows the header counter over 0..1. (3-2u)u² is a smoothstep, so y slides from -80 at
    // u=0 to 80 at u=1 and passes 0 at u=0.5.
    const double u = std::clamp(s.header.Get() / static_cast<double>(kHeaderFrames), 0.0, 1.0);
    const double y = -80 + 160 * (3.0 - 2.0 * u) * u * u;
    field->queueSprite({.family = p.headerFamily, .id = kLanguageSpriteId, .priority = kHeaderPriority,
                        .x = 640, .y = y, .scaleX = 0.5, .scaleY = 0.5, .originX = 0.5, .originY = 0.5});
    for (MenuEntry& e : s.entries) drawMenuFrame(e, 1.0, field, 0.0);
}

void runPracticeList(const PracticeListPage& p, ProcessEntryData* entry, DrawField* field) {
    PracticeListState& s = p.state();
    ProcessManager& pages = ProcessManager::GetInstance();
    if (!s.laidOut) layOut(p, s);
    // Recomputed every frame from the page this one returns to.
    const int priority = entry->returnPage == titlePage ? kPriorityUnderTitle : kPriorityDeeper;
    for (MenuEntry& e : s.entries) e.priority = priority;
    // On each visit's first frame every entry is reset, then only the cursor's entry is asked to
    // open.
    if (isFirstVisitFrame(entry)) {
        for (MenuEntry& e : s.entries) MenuEntryState::reset(e);
        MenuEntryState::requestOpen(s.entries[s.cursor]);
    }
    // Transitions advance only while the page is not fully active.
    if (entry->usability != kPageActivated) pages.UpdateTransitions(p.page, kTransitionFrames);
    stepHeader(p, s, entry);
    const bool live = entry->usability == kPageActivated;
    if (!unlockNoticeShowing()) {
        // The tutorials page already shows prompts while coming in, the practice page only once
        // live. Input is read only while live on both.
        const bool prompts = p.page == practicePage ? live : live || comingIn(entry);
        if (prompts) requestPracticePrompts(p, s);
        if (live) readPracticeInputs(p, s);
    }
    // Nothing is drawn on the first activating frame or once deactivated.
    if (comingIn(entry) || entry->usability == kPageActivated || entry->usability == kPageDeactivating) {
        drawPracticeList(p, s, field);
    }
    // Forces a fresh layout, and so cursor 0, on the next visit.
    if (entry->usability == kPageDeactivated) s.laidOut = false;
}
}  // namespace

int practicePage(ProcessEntryData* entry, DrawField* field) {
    runPracticeList(kPracticeList, entry, field);
    return 0;
}

int tutorialsPage(ProcessEntryData* entry, DrawField* field) {
    runPracticeList(kTutorialsList, entry, field);
    return 0;
}
