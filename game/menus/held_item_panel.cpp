/*
 * Runs the held-item page of the loadout menu: a diagonal list of item cards, one per row of
 * kHeldItemRows, with the highlighted item's name, type label, short description and detail
 * sliding in beside it. heldItemPanel is called every frame with a step and a panel index. It
 * wraps the panel's saved state in a LoadoutListView and passes it to the list functions, which
 * read and move the cursor, lay out and draw the cards, and, on a confirm notice, store the chosen
 * item's code. Every position and alpha comes from a SlideTimeline over the page's loadoutSlide,
 * so cards and texts move in when the panel arrives and move out when the next one comes.
 */
#include "game/menus/held_item_panel.h"

#include <string>

#include "engine/base/compiled_text.h"
#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/primitive.h"
#include "engine/media/text_bundle.h"
#include "game/menus/lerp_towards.h"
#include "game/menus/loadout_page.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/prompt_labels.h"
#include "game/world/entities/held_item.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/graphics.h"

// The rows without a short name carry their bare codes; every other code is
// the StrCode of the item's short name.
const LoadoutListRow kHeldItemRows[kHeldItemRowCount] = {
    {StrCode("0"), "TYPE : N/A", StrCode("0"), true},  // no item
    {kCharmItemCode, "TYPE : PASSIVE", kCharmItemCode, true},
    {StrCode("meat"), "TYPE : ACTIVE", StrCode("meat"), true},
    {StrCode("bomb"), "TYPE : ACTIVE", StrCode("bomb"), true},
    {StrCode("pudding"), "TYPE : ACTIVE/PASSIVE", StrCode("pudding"), true},
    {StrCode("mallet"), "TYPE : ACTIVE", StrCode("mallet"), true},
    {StrCode("magnet"), "TYPE : PASSIVE", StrCode("magnet"), true},
    {StrCode("orsoline"), "TYPE : ACTIVE", StrCode("orsoline"), true},  // the doll item
    {StrCode("belt"), "TYPE : ACTIVE/PASSIVE", StrCode("belt"), true},
    {StrCode("glove"), "TYPE : PASSIVE", StrCode("glove"), true},
    {StrCode("parasol"), "TYPE : ACTIVE", StrCode("parasol"), true},
    {StrCode("1up"), "TYPE : PASSIVE", StrCode("1up"), true},
    {StrCode("thepact"), "TYPE : ACTIVE", StrCode("thepact"), true},
    {kItemSc1Reward, "TYPE : PASSIVE", kItemSc1Reward, true},
};

namespace {
// Sprite family of the panel's title, passed to drawLoadoutTitle.
constexpr uint64_t kHeldItemTitleFamily = 0x96f80bf91ff7daeaull;
constexpr int kHeldLayoutStepX = 15;   // each row right of the one above
constexpr int kHeldLayoutStepY = 150;  // and below it
// Rate and snap passed to lerpTowards each frame, so the list view eases toward the highlighted
// card instead of jumping to it.
constexpr double kHeldViewRate = 0.66;
constexpr double kHeldViewSnap = 1.0;
constexpr double kHeldCardScale = 3.0;
constexpr int kHeldCardPriority = 20;
// The shadow is the same card drawn this many pixels right and down, in the shadow colour.
constexpr int kHeldShadowOffset = 6;
constexpr int kHeldTextPriority = 21;
// Main colour of the name and short description; white is passed as the second colour.
constexpr int kHeldNameColour = 0x440000;
// The fixed slide times of the texts and bands: this panel always stands at index 1.
constexpr double kHeldBefore = 0.0;
// Keys of heldTimeline: the value for slide 0 before arrival, the resting value at 12, and the
// leaving value at 24.
constexpr double kHeldRest = 12.0;
constexpr double kHeldAfter = 24.0;
constexpr double kHeldTextX = 400.0;
constexpr double kHeldLabelX = 410.0;
// Y used by the type label, short description and detail when the panel is not at rest, so they
// sit below the visible area.
constexpr double kHeldOffScreenY = 1020.0;
constexpr double kHeldLabelScale = 2.0;
// The highlighted item's name goes into this system text.
constexpr StringCode kHeldNameFormat = StrCode("LOADOUT_NAME_FORMAT");

// Null when the code has no system text; every caller checks for null before using the result.
tt::textframe* heldSystemText(StringCode code) {
    return static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(code));
}

// The offsets and alpha of a card, at the current slide.
struct HeldCardLook {
    double x, y, alpha;
};

// Keeps the highlighted card visible after rest: x goes 1600, 300, 640 and y goes 360, 250, 490
// across before, rest and after. Its alpha has no after key, so it stays 1 and the card settles at
// (640, 490).
HeldCardLook heldCursorCardLook(const LoadoutSlideKeys& k, double slide) {
    return {SlideTimeline(slide).Key(k.before, 1600).Key(k.rest, 300).Key(k.after, 640).Value(),
            SlideTimeline(slide).Key(k.before, 360).Key(k.rest, 250).Key(k.after, 490).Value(),
            SlideTimeline(slide).Key(k.before, 0.0).Key(k.rest, 1.0).Value()};
}

// Unlike the cursor card, the other cards keep y 250 after rest, slide to x -1000 and fade to
// alpha 0, so only the highlighted card stays once the panel leaves.
HeldCardLook heldOtherCardLook(const LoadoutSlideKeys& k, double slide) {
    return {SlideTimeline(slide).Key(k.before, 1600).Key(k.rest, 300).Key(k.after, -1000).Value(),
            SlideTimeline(slide).Key(k.before, 360).Key(k.rest, 250).Value(),
            SlideTimeline(slide).Key(k.before, 0.0).Key(k.rest, 1.0).Key(k.after, 0.0).Value()};
}

// Uses the fixed keys 0, 12 and 24 rather than loadoutSlideKeys(index). The linear flag is passed
// on to SlideTimeline unchanged.
double heldTimeline(double slide, double before, double rest, double after, bool linear = false) {
    return SlideTimeline(slide, linear).Key(kHeldBefore, before).Key(kHeldRest, rest).Key(kHeldAfter, after).Value();
}

// The dark band sweeps in from the right as the panel arrives and leaves to
// the left when the next panel comes.
void drawHeldDarkBand(double slide) {
    // Alpha rises from 0 to 120 and falls back to 0. Between the edges, the box is 0 wide before
    // (1280 to 1280), full width at rest (0 to 1280), and 0 wide again after (0 to 0).
    const double alpha = heldTimeline(slide, 0, 120, 0, true);
    const double left = heldTimeline(slide, 1280, 0, 0, true);
    const double right = heldTimeline(slide, 1280, 1280, 0, true);
    kit::SetDrawBlendMode(kBlendPremultAlpha, static_cast<int>(alpha));
    Primitive::GetInstance().QueueBox(static_cast<int>(left), 200, static_cast<int>(right), 300, kBlack,
                                      true);
    // Resets the blend to opaque so draws queued after the band are not faded by its alpha.
    kit::SetDrawBlendMode(kBlendPremultAlpha, kOpaque);
}

// The lower part of the screen brightens in four steps behind the detail.
void drawHeldLightBand(double slide) {
    const double alpha = heldTimeline(slide, 0, 30, 0, true);
    kit::SetDrawBlendMode(kBlendPremultAlpha, static_cast<int>(alpha));
    // Four boxes start at y 400, 410, 420 and 430 and all reach 720, so rows below 430 are covered
    // four times and are the brightest.
    for (int y = 400; y <= 430; y += 10)
        Primitive::GetInstance().QueueBox(0, y, 1280, 720, kWhite, true);
    kit::SetDrawBlendMode(kBlendPremultAlpha, kOpaque);
}

void drawHeldName(DrawField* field, StringCode name, double slide) {
    tt::textframe* format = heldSystemText(kHeldNameFormat);
    // No name format means nothing is drawn. A missing item name is drawn as the empty string
    // instead.
    if (format == nullptr) return;
    const tt::textframe* nameText = heldSystemText(name);
    // Declared before drawString so the pointer passed to it stays valid for the whole call.
    const std::string empty;
    TextDrawParam param;
    param.InitWithFonts(StrCode("talk-text"), StrCode("talk-text-edge"));
    // At rest the name sits at (400, 242). On leaving it moves to (640, 565) and its x anchor goes
    // from 0 to 0.5, which centres it on 640.
    param.SetPosition(heldTimeline(slide, kHeldTextX, kHeldTextX, 640), heldTimeline(slide, 1020, 242, 565));
    param.SetCompiledText(format);
    param.SetAnchor(heldTimeline(slide, 0.0, 0.0, 0.5), 0.5);
    param.SetSpacing(1, 0);
    param.SetColor(kHeldNameColour, kWhite);
    param.SetBlend(kBlendPremultAlpha, kOpaque);
    FontControl::GetInstance().drawString(param, field, kHeldTextPriority,
                                          {nameText != nullptr ? &nameText->source() : &empty});
}

// The type label: a black outline of sixteen copies under one white copy.
void drawHeldTypeLabel(DrawField* field, const char* label, double slide) {
    // Off screen before and after, 272 at rest.
    const double y = heldTimeline(slide, kHeldOffScreenY, 272, kHeldOffScreenY);
    auto queue = [&](double x, double labelY, int colour) {
        field->queueString({.family = kSpriteGlyphFont, .text = label, .priority = kHeldTextPriority, .x = x,
                            .y = labelY, .scaleX = kHeldLabelScale, .scaleY = kHeldLabelScale, .originX = 0.5,
                            .originY = 0.5, .color = colour});
    };
    // The sixteen offsets span one pixel up and left to two down and right of the label position.
    for (int dx = -1; dx <= 2; ++dx) {
        for (int dy = -1; dy <= 2; ++dy)
            queue(kHeldLabelX + dx, y + dy, kBlack);
    }
    queue(kHeldLabelX, y, kWhite);
}

void drawHeldShortDescription(DrawField* field, StringCode text, double slide) {
    tt::textframe* frame = heldSystemText(text);
    if (frame == nullptr) return;
    TextDrawParam param;
    param.InitWithFonts(StrCode("talk-text"), StrCode("talk-text-edge"));
    // Only y slides; x stays at 400, left-anchored, under the type label.
    param.SetPosition(kHeldTextX, heldTimeline(slide, kHeldOffScreenY, 350, kHeldOffScreenY));
    param.SetCompiledText(frame);
    param.SetAnchor(0.0, 0.0);
    param.SetSpacing(1, 0);
    param.SetColor(kHeldNameColour, kWhite);
    param.SetBlend(kBlendPremultAlpha, kOpaque);
    FontControl::GetInstance().drawString(param, field, kHeldTextPriority);
}

// Queues the light band before the texts, then the name at y 242, the type label at 272, the short
// description at 350 and the detail at 450 when at rest.
void drawHeldDetailBlock(DrawField* field, const LoadoutListRow& row, const LoadoutEntryTexts& texts, double slide) {
    drawHeldLightBand(slide);
    drawHeldName(field, texts.name, slide);
    drawHeldTypeLabel(field, row.typeLabel, slide);
    drawHeldShortDescription(field, texts.shortDescription, slide);
    drawLoadoutDetail(field, texts.detail, kHeldTextX, heldTimeline(slide, kHeldOffScreenY, 450, kHeldOffScreenY));
}
}  // namespace

// Wraps the cursor into 0..count-1 and steps past rows that are not shown, in the move's
// direction, or forward when there was no move. Example: with 14 rows, cursor -1 and direction -1,
// the cursor wraps to 13 and is returned if row 13 is shown. An empty row list gives 0.
int normaliseLoadoutCursor(std::span<const LoadoutListRow> rows, int cursor, int direction) {
    const int count = static_cast<int>(rows.size());
    if (count == 0) return 0;
    const int step = direction != 0 ? direction : 1;
    for (int tries = 0; tries <= count; ++tries) {
        while (cursor < 0) cursor += count;
        while (cursor >= count) cursor -= count;
        if (rows[cursor].shown) return cursor;
        cursor += step;
    }
    return cursor;  // no shown row at all: the wrapped cursor as it is
}

// Card i takes row i's cardId as its sprite id and loses its text and description. Setting
// spritesSet is what heldItemPanel tests so it calls this only once.
void setLoadoutListSprites(LoadoutListView list) {
    for (size_t i = 0; i < list.cards.size(); ++i) {
        MenuIconEntry& card = list.cards[i];
        card.spriteFamily = kLoadoutItemIconFamily;
        card.spriteId = list.rows[i].cardId;
        card.entry.setText("");
        card.entry.description = 0;
    }
    list.spritesSet = true;
}

// Reads each row's availability from the unlock state again on every activation. Card i is laid
// out at (15i, 150i), so row 3 sits at (45, 450).
void activateLoadoutList(LoadoutListView list) {
    resetLoadoutCards(list.cards);
    MenuEntryState::requestOpen(list.cards[list.cursor]);
    for (size_t i = 0; i < list.cards.size(); ++i) {
        list.availability[i] = loadoutAvailability(list.rows[i].code);
        list.cards[i].entry.x = kHeldLayoutStepX * static_cast<int>(i);
        list.cards[i].entry.y = kHeldLayoutStepY * static_cast<int>(i);
    }
}

LoadoutListInput readLoadoutListInputs(LoadoutListView list) {
    LoadoutListInput input;
    const int before = list.cursor;
    int direction = 0;
    // Both directions pressed in one frame cancel out, but direction stays 1 from the later check.
    // Both presses play the cursor sound.
    if (menuRepeats("menu-left") || menuRepeats("menu-up")) {
        playMenuSound(kMenuCursorSE);
        --list.cursor;
        direction = -1;
        input.moved = true;
    }
    if (menuRepeats("menu-right") || menuRepeats("menu-down")) {
        playMenuSound(kMenuCursorSE);
        ++list.cursor;
        direction = 1;
        input.moved = true;
    }
    list.cursor = normaliseLoadoutCursor(list.rows, list.cursor, direction);
    // Only a real change closes the old card and opens the new one. moved can still be true when
    // wrapping and skipping come back to the same row.
    if (list.cursor != before) {
        MenuEntryState::requestClose(list.cards[before]);
        MenuEntryState::requestOpen(list.cards[list.cursor]);
    }
    const bool available = list.availability[list.cursor] == kLoadoutAvailable;
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptMoveLabel, StrCode("menu-down"));
    if (available) ButtonPrompt::Request(kPromptConfirmLabel, StrCode("ok"));
    ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
    // Confirm is offered and allowed only for an available item; back is always offered.
    input.result = loadoutConfirmOrBack(!available);
    return input;
}

void drawLoadoutList(LoadoutListView list, DrawField* field, int index) {
    const LoadoutPageState& s = loadoutState();
    const double slide = s.loadoutSlide;
    const LoadoutSlideKeys k = loadoutSlideKeys(index);
    const HeldCardLook cursorLook = heldCursorCardLook(k, slide);
    const HeldCardLook otherLook = heldOtherCardLook(k, slide);
    // The view follows the cursor card's layout position. Once it has settled and loadoutSpread is
    // 1, the cursor card is drawn exactly at its look offset.
    list.viewX = lerpTowards(list.viewX, list.cards[list.cursor].entry.x, kHeldViewRate, kHeldViewSnap);
    list.viewY = lerpTowards(list.viewY, list.cards[list.cursor].entry.y, kHeldViewRate, kHeldViewSnap);
    drawHeldDarkBand(slide);
    for (size_t i = 0; i < list.cards.size(); ++i) {
        // Hidden rows are skipped but keep their layout slot, so the spacing stays the same with
        // or without them.
        if (!list.rows[i].shown) continue;
        const bool isCursor = static_cast<int>(i) == list.cursor;
        const LoadoutAvailability availability = list.availability[i];
        const LoadoutEntryTexts texts = loadoutEntryTexts(list.rows[i].code, availability);
        const HeldCardLook& look = isCursor ? cursorLook : otherLook;
        MenuIconEntry& card = list.cards[i];
        const double x = card.entry.x * s.loadoutSpread + look.x - list.viewX;
        const double y = card.entry.y * s.loadoutSpread + look.y - list.viewY;
        if (isCursor) drawHeldDetailBlock(field, list.rows[i], texts, slide);
        const LoadoutCardColours colours = loadoutCardColours(availability);
        // The shadow animates on a copy, so the card's own counter steps once a frame.
        MenuIconEntry shadow = card;
        drawMenuIconEntry(field, x + kHeldShadowOffset, y + kHeldShadowOffset, kHeldCardScale, colours.shadow,
                          look.alpha, 1.0, kHeldCardPriority, shadow);
        drawMenuIconEntry(field, x, y, kHeldCardScale, colours.card, look.alpha, 1.0, kHeldCardPriority, card);
    }
}

// Every notice makes the cards leave. Only a confirm stores the item code, split into its low and
// high 32-bit halves: 0x0000000100000002 is stored as the pair (2, 1).
void answerLoadoutListNotice(LoadoutListView list, int step) {
    leaveLoadoutCards(list.cards);
    if (step != kLoadoutConfirmed) return;
    const uint64_t code = list.rows[list.cursor].code;
    ProcessManager::GetInstance().SetPair(kLoadoutKey, static_cast<int>(static_cast<uint32_t>(code)),
                                          static_cast<int>(static_cast<uint32_t>(code >> 32)));
}

// Order each frame: sprites are set once; a notice is answered and ends the frame with 0 and no
// drawing; the activation frame lays out the list; input is read only while the panel is active;
// drawing happens unless the page is deactivated, in which case the cards are reset instead. The
// result of the input is returned, or 0.
int heldItemPanel(ProcessEntryData* entry, DrawField* field, MenuPage, int step, int index) {
    HeldItemPanelState& h = loadoutState().heldItem;
    const LoadoutListView list{kHeldItemRows, h.cursor, h.cards, h.availability, h.spritesSet, h.viewX, h.viewY};
    if (!h.spritesSet) setLoadoutListSprites(list);
    if (isLoadoutNotice(step)) {
        answerLoadoutListNotice(list, step);
        return 0;
    }
    if (isLoadoutActivationFrame(entry)) activateLoadoutList(list);
    const int result = isLoadoutPanelActive(entry, step, index) ? readLoadoutListInputs(list).result : 0;
    if (entry->usability != kPageDeactivated) {
        drawLoadoutList(list, field, index);
        drawLoadoutTitle(field, kHeldItemTitleFamily, loadoutTitleX(index));
    }
    if (entry->usability == kPageDeactivated) resetLoadoutCards(h.cards);
    return result;
}
