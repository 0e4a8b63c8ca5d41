/*
 * Runs the scenario select page from state kept in the menu screens: two cards, a wrapping cursor
 * and a heading slide counter. Each frame startScenarioSelect initialises once per process and
 * refills the cards on each visit's first frame. Transitions advance while the page is not fully
 * active. A live page raises the heading and, unless an unlock notice is showing, requests prompts
 * and reads input. A selectable pick writes the character and scenario into the process manager
 * and opens the loadout page. The second scenario instead requests its tutorial and closes the
 * page while that tutorial is not recorded as played.
 */
#include "game/menus/scenario_select_page.h"

#include "engine/base/look_basics.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_state.h"
#include "game/menus/prompt_labels.h"
#include "game/world/progress/unlock_registry.h"

namespace {
constexpr int kTransitionFrames = 16;
constexpr int kHeadingFadeFrames = 16;
constexpr uint64_t kHeadingFamily = 0x57961ed2dde00dd1ull;
constexpr double kPictureX = 400.0;
constexpr double kPictureY = 360.0;
constexpr double kPictureScale = 0.5;

enum ScenarioEntry : int {
    kScenario1 = 0,
    kScenario2 = 1,
};

struct ScenarioRow {
    const char* title;
    uint64_t picture;
    uint64_t backLayer;
    uint64_t banner;
    int titleY;
    int scenario;   // written to `scenario`
    int character;  // written to `using_character`
};

const ScenarioRow kScenarioRows[kScenarioCardCount] = {
    {"Scenario #1", 0x1b4d90d1f898be72ull, 0xe762378365d38c31ull, 0xc65633fdc9a1ed9dull, 648, 1, 0},
    {"Scenario #2", 0xb62482b16a38e99bull, 0xf716377fba2ec818ull, 0x1ceffdd7f62c13deull, 680, 2, 1},
};

// The first scenario is always selectable and the second only once UnlockScenario2 is granted. A
// locked card is still drawn and the cursor can still rest on it.
bool isSelectable(int entry) { return entry == kScenario1 || isContentUnlocked(UnlockScenario2); }

// Reads the saved flag with default 0; any nonzero value counts as played.
bool secondTutorialPlayed() { return GameStore().GetInt(kTutorial2DoneCategory, 0) != 0; }

void initCards(ScenarioSelectState& s) {
    for (int i = 0; i < kScenarioCardCount; ++i) {
        const ScenarioRow& row = kScenarioRows[i];
        ScenarioCard::init(s.cards[i], row.title, row.picture, row.backLayer, row.banner, kPictureX, kPictureY,
                           kPictureScale, row.titleY);
    }
}

// The first call of the process and the first counted frame of each visit.
void startScenarioSelect(ScenarioSelectState& s, const ProcessEntryData* entry) {
    // init is true only on the process's first call. That call bounds the heading counter to 0..16
    // and sets cursor 0; later visits keep the cursor where it was left.
    bool init = false;
    if (!s.started) {
        s.started = true;
        s.headingFade.minimum = 0;
        s.headingFade.maximum = kHeadingFadeFrames;
        s.headingFade.Set(0);
        s.cursor = 0;
        init = true;
    }
    // The cards are refilled on the first call and on each visit's first frame.
    const bool firstVisitFrame = isFirstVisitFrame(entry);
    if (init || firstVisitFrame) initCards(s);
    // Filled before the cursor's card is asked to open: filling a card
    // clears its state, which would drop the request.
    if (firstVisitFrame) {
        for (ScenarioCard& card : s.cards) MenuEntryState::reset(card);
        MenuEntryState::requestOpen(s.cards[s.cursor]);
    }
}

void requestScenarioPrompts(const ScenarioSelectState& s) {
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-down"));
    if (isSelectable(s.cursor)) {
        // The second scenario's ok prompt shows the tutorial label until that tutorial is played,
        // matching the branch in chooseScenario; cancel is always offered as Back.
        const bool tutorialNext = s.cursor == kScenario2 && !secondTutorialPlayed();
        ButtonPrompt::Request(tutorialNext ? kPromptTutorialLabel : kPromptConfirmLabel, StrCode("ok"));
    }
    ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
}

// -1, +1 or 0; a forward move overrides a backward one (both sounds play).
int scenarioCursorMove() {
    int delta = 0;
    if (menuRepeats("menu-left") || menuRepeats("menu-up")) {
        playMenuSound(kMenuCursorSE);
        delta = -1;
    }
    if (menuRepeats("menu-right") || menuRepeats("menu-down")) {
        playMenuSound(kMenuCursorSE);
        delta = 1;
    }
    return delta;
}

void leaveScenarioSelect(ScenarioSelectState& s) {
    for (ScenarioCard& card : s.cards) {
        // Only a card in the open state becomes the chosen leaver; every other card leaves
        // plainly.
        card.state = card.state == kEntryOpen ? kEntryLeavingChosen : kEntryLeaving;
        card.counter = 0;
    }
}

void chooseScenario(ScenarioSelectState& s) {
    // A locked pick plays decide then cancel and returns, so the page stays live and no card
    // leaves.
    if (!isSelectable(s.cursor)) {
        playMenuSound(kMenuDecideSE);
        playMenuSound(kMenuCancelSE);
        return;
    }
    ProcessManager& pages = ProcessManager::GetInstance();
    const ScenarioRow& row = kScenarioRows[s.cursor];
    pages.SetValue(row.character, kUsingCharacterKey);
    playMenuSound(kMenuDecideSE);
    pages.SetValue(row.scenario, kScenarioKey);
    // kScenarioKey is written on both branches; the tutorial branch also sets the tutorial result
    // before closing the page.
    if (s.cursor == kScenario2 && !secondTutorialPlayed()) {
        pages.SetValue(kMenuRequestTutorial, kMenuResultKey);
        pages.SetValue(row.character, kUsingCharacterKey);
        pages.Close(scenarioSelectPage);
    } else {
        openMenuPage(scenarioSelectPage, loadoutPage, false);
    }
    leaveScenarioSelect(s);
}

void readScenarioInputs(ScenarioSelectState& s) {
    const int before = s.cursor;
    s.cursor += scenarioCursorMove();
    // Wraps at both ends: with two cards, -1 becomes 1 and 2 becomes 0.
    if (s.cursor < 0) s.cursor = kScenarioCardCount - 1;
    if (s.cursor >= kScenarioCardCount) s.cursor = 0;
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    // Unlike the practice pages, cancel goes back from any card at once.
    if (cancel && !ok) {
        playMenuSound(kMenuCancelSE);
        ProcessManager::GetInstance().Back(scenarioSelectPage, false);
        leaveScenarioSelect(s);
        return;  // the leaving cards are not reopened by a move in the same frame
    }
    if (s.cursor != before) {
        MenuEntryState::requestClose(s.cards[before]);
        MenuEntryState::requestOpen(s.cards[s.cursor]);
    }
    if (ok && !cancel) chooseScenario(s);
}

void drawScenarioSelect(ScenarioSelectState& s, DrawField* field) {
    for (int i = 0; i < kScenarioCardCount; ++i) ScenarioCard::draw(s.cards[i], field, isSelectable(i));
    // The heading's y moves between -80 and 80 as the counter goes from 0 to 16.
    const double y = EaseSmoothstep(s.headingFade.Get(), 0, kHeadingFadeFrames, -80, 80, true, true);
    field->queueSprite({.family = kHeadingFamily, .id = kLanguageSpriteId, .priority = 16, .x = 640, .y = y,
                        .scaleX = 0.5, .scaleY = 0.5, .originX = 0.5, .originY = 0.5});
}
}  // namespace

int scenarioSelectPage(ProcessEntryData* entry, DrawField* field) {
    ScenarioSelectState& s = menuScreens().scenarioSelect;
    startScenarioSelect(s, entry);
    if (entry->usability != kPageActivated) {
        ProcessManager::GetInstance().UpdateTransitions(scenarioSelectPage, kTransitionFrames);
    }
    // The heading steps toward 0 every frame and gains 2 while live, so it rises while live and
    // sinks back once the page is leaving.
    s.headingFade.StepToward(0);
    if (entry->usability == kPageActivated) {
        const bool notice = unlockNoticeShowing();
        if (!notice) requestScenarioPrompts(s);
        s.headingFade.Set(s.headingFade.Get() + 2);
        if (!notice) readScenarioInputs(s);
    }
    // Unlike the practice pages, nothing is drawn while the page is activating.
    if (entry->usability == kPageActivated || entry->usability == kPageDeactivating) drawScenarioSelect(s, field);
    return 0;
}
