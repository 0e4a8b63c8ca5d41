/*
 * Runs the difficulty panel inside the loadout page. On activation the cards are laid out around
 * the cursor card; while the panel is active, left and right move the cursor with wrap-around;
 * every frame except deactivation the cards are drawn, following the loadout slide. On a notice
 * step the cards leave, and on the confirmed step the chosen cursor is stored in the process
 * manager under kDifficultyKey. Cursor, cards and view position live in loadoutState().difficulty,
 * so they persist between visits.
 */
#include "game/menus/difficulty_panel.h"

#include "engine/media/button_prompt.h"
#include "game/menus/lerp_towards.h"
#include "game/menus/loadout_page.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/prompt_labels.h"

namespace {
constexpr uint64_t kDifficultyTitleFamily = 0xd04954782e36e52cull;
// The card of each offered difficulty, EASY first.
constexpr uint64_t kDifficultyCardFamilies[kDifficultyCardCount] = {
    0x3aaa9ed7ae2e336cull,
    0x078ec546edba22b0ull,
    0xa0131a5a1d6e4a7full,
    0xb98da2bf9c81a869ull,
};
// Card i sits at (600·(i − cursor), 60·(i − cursor)) from the cursor card; e.g. with cursor 1,
// card 3 is at (1200, 120).
constexpr int kCardStepX = 600;  // the next difficulty's card, right of the cursor card
constexpr int kCardStepY = 60;   // and lower
constexpr double kCardScale = 0.5;
constexpr int kCardPriority = 20;
// Rate and snap distance handed to lerpTowards as the view follows the cursor card.
constexpr double kViewRate = 0.66;
constexpr double kViewSnap = 1.0;

// Done once per process: difficultyPanel checks spritesSet before calling this.
void setCardSprites(DifficultyPanelState& d) {
    for (int i = 0; i < kDifficultyCardCount; ++i) {
        d.cards[i].spriteFamily = kDifficultyCardFamilies[i];
        d.cards[i].spriteId = kLanguageSpriteId;
    }
    d.spritesSet = true;
}

// Only the cursor card is opened, and offsets are taken relative to it, so the cursor card starts
// at the origin.
void setUpCards(DifficultyPanelState& d) {
    resetLoadoutCards(d.cards);
    MenuEntryState::requestOpen(d.cards[d.cursor]);
    for (int i = 0; i < kDifficultyCardCount; ++i) {
        d.cards[i].entry.x = kCardStepX * (i - d.cursor);
        d.cards[i].entry.y = kCardStepY * (i - d.cursor);
    }
}

int readDifficultyInputs(DifficultyPanelState& d) {
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-left"));
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-right"));
    ButtonPrompt::Request(kPromptConfirmLabel, StrCode("ok"));
    ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
    // Both directions are checked in the same frame, so pressing both cancels out; the wrap then
    // turns -1 into 3 and 4 into 0.
    const int before = d.cursor;
    if (menuRepeats("menu-left")) {
        playMenuSound(kMenuCursorSE);
        --d.cursor;
    }
    if (menuRepeats("menu-right")) {
        playMenuSound(kMenuCursorSE);
        ++d.cursor;
    }
    if (d.cursor < 0) d.cursor = kDifficultyCardCount - 1;
    if (d.cursor >= kDifficultyCardCount) d.cursor = 0;
    // When the two presses cancel, the cursor is unchanged and neither card is toggled.
    if (d.cursor != before) {
        MenuEntryState::requestClose(d.cards[before]);
        MenuEntryState::requestOpen(d.cards[d.cursor]);
    }
    // The panel's result is whatever loadoutConfirmOrBack reports; difficultyPanel passes it on.
    return loadoutConfirmOrBack(false);
}

// The cursor card stays while later panels run, smaller and faint, and comes
// back on the confirmation; the other cards sink and fade.
struct CardLook {
    double x, y, scaleFactor, alpha;
};

// The timelines keep the cursor card at y 360 through the rest key, shrink it to 0.86 and alpha
// 0.25 while later panels run, then return it to full size at y 330 on the last key.
CardLook cursorCardLook(const LoadoutSlideKeys& k, double slide) {
    return {640.0,
            SlideTimeline(slide).Key(k.before, 360).Key(k.rest, 360).Hold(k.after, 360, k.last - 12).Key(k.last, 330).Value(),
            SlideTimeline(slide).Key(k.before, 1.0).Key(k.rest, 1.0).Hold(k.after, 0.86, k.last - 12).Key(k.last, 1.0).Value(),
            SlideTimeline(slide).Key(k.before, 0.0).Key(k.rest, 1.0).Hold(k.after, 0.25, k.last - 12).Key(k.last, 1.0).Value()};
}

CardLook otherCardLook(const LoadoutSlideKeys& k, double slide) {
    return {640.0, SlideTimeline(slide).Key(k.before, 360).Key(k.rest, 360).Key(k.after, 500).Value(), 1.0,
            SlideTimeline(slide).Key(k.before, 0.0).Key(k.rest, 1.0).Key(k.after, 0.0).Value()};
}

void drawDifficultyPanel(DifficultyPanelState& d, DrawField* field, int index) {
    const LoadoutPageState& s = loadoutState();
    const LoadoutSlideKeys k = loadoutSlideKeys(index);
    const CardLook cursorLook = cursorCardLook(k, s.loadoutSlide);
    const CardLook otherLook = otherCardLook(k, s.loadoutSlide);
    d.viewX = lerpTowards(d.viewX, d.cards[d.cursor].entry.x, kViewRate, kViewSnap);
    d.viewY = lerpTowards(d.viewY, d.cards[d.cursor].entry.y, kViewRate, kViewSnap);
    for (int i = 0; i < kDifficultyCardCount; ++i) {
        MenuIconEntry& card = d.cards[i];
        const CardLook& look = i == d.cursor ? cursorLook : otherLook;
        // The offset is scaled by loadoutSpread and the view is subtracted, so once the view
        // reaches the cursor card, that card is drawn at x 640.
        const double x = card.entry.x * s.loadoutSpread + look.x - d.viewX;
        const double y = card.entry.y * s.loadoutSpread + look.y - d.viewY;
        drawMenuIconEntry(field, x, y, kCardScale * look.scaleFactor, 0xffffff, look.alpha, 1.0, kCardPriority, card);
    }
    drawLoadoutTitle(field, kDifficultyTitleFamily, loadoutTitleX(index));
}
}  // namespace

int difficultyPanel(ProcessEntryData* entry, DrawField* field, MenuPage, int step, int index) {
    DifficultyPanelState& d = loadoutState().difficulty;
    if (!d.spritesSet) setCardSprites(d);
    // Notice steps return before any input or drawing.
    if (isLoadoutNotice(step)) {
        leaveLoadoutCards(d.cards);
        if (step == kLoadoutConfirmed) ProcessManager::GetInstance().SetValue(d.cursor, kDifficultyKey);
        return 0;
    }
    if (isLoadoutActivationFrame(entry)) setUpCards(d);
    const int result = isLoadoutPanelActive(entry, step, index) ? readDifficultyInputs(d) : 0;
    // A deactivating frame draws nothing and resets the cards for the next activation.
    if (entry->usability != kPageDeactivated) drawDifficultyPanel(d, field, index);
    if (entry->usability == kPageDeactivated) resetLoadoutCards(d.cards);
    return result;
}
