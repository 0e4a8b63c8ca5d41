/*
 * Holds what every loadout panel is built from: the notice and active-panel tests, the shared
 * ok/cancel rule, the slide keys, and the keyframe timeline the panels animate along. It also
 * draws the title sprite and gives its fly-through x. For list entries it supplies availability,
 * texts, card colours and detail drawing. Slide positions are in frames of the page's slide
 * counter, 12 per panel, and the last key comes from the page state's last-panel index.
 */
#include "game/menus/loadout_panel.h"

#include "engine/base/look_basics.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/text_bundle.h"
#include "game/menus/loadout_page.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/world/progress/unlock_registry.h"

namespace {
constexpr double kSlidePerPanel = 12.0;  // slide units (frames) of one panel change
constexpr int kTitlePriority = 16;

// The four texts every list shares for entries that are not available.
constexpr StringCode kPlaceholderName = StrCode("LOADOUT_NAME_UNKNOWN");
constexpr StringCode kLockedDescription = StrCode("LOADOUT_DESC_LOCKED");
constexpr StringCode kHiddenDescription = StrCode("LOADOUT_DESC_HIDDEN");
constexpr StringCode kLockedDetail = StrCode("LOADOUT_DETAIL_LOCKED");

constexpr int kSilhouetteFlag = 0x01000000;  // the sprite renderer's filled-shape bit

struct CardColourRow {
    LoadoutAvailability availability;
    int32_t shadow;
    int32_t card;
};
constexpr CardColourRow kCardColours[] = {
    {kLoadoutAvailable, 0x004466, 0xffffff},
    {kLoadoutLocked, 0x000000, kSilhouetteFlag | 0x002222},
    {kLoadoutHidden, 0x000000, kSilhouetteFlag | 0x220022},
};

// The detail texts' markup: colour pairs (text, edge) and inline sprites.
constexpr uint64_t kDetailIconFamily = 0xbf676df42e1dbe78ull;
constexpr uint64_t kDetailItemFamily = 0xeba6c5930b19d5c7ull;
constexpr int kDetailPriority = 21;
// The detail texts' arguments, in the order their parameter numbers name them.
constexpr tt::FormatArg kDetailArguments[] = {
    tt::TextColourArg{-1, -1},
    tt::TextColourArg{0x005500, 0xddffdd},
    tt::TextColourArg{0x550000, 0xffdddd},
    tt::TextImageArg{kDetailIconFamily, 0, 0, 1},
    tt::TextImageArg{kDetailIconFamily, 1, 0, 1},
    tt::TextImageArg{kDetailIconFamily, 2, 0, 1},
    tt::TextImageArg{kDetailIconFamily, 3, 0, 1},
    tt::TextImageArg{kDetailIconFamily, 4, 0, 1},
    tt::TextImageArg{kDetailIconFamily, 6, 0, 1},
    tt::TextColourArg{0x444400, 0xffffdd},
    tt::TextColourArg{0x440044, 0xffddff},
    tt::TextImageArg{kDetailItemFamily, 1, 0, 4},
    tt::TextImageArg{kDetailItemFamily, 14, 0, 4},
    tt::TextImageArg{kDetailItemFamily, 9, 0, 4},
    tt::TextImageArg{kDetailItemFamily, 16, 0, 4},
};
}  // namespace

bool isLoadoutNotice(int step) { return step == kLoadoutBackedOut || step == kLoadoutConfirmed; }

bool isLoadoutPanelActive(const ProcessEntryData* entry, int step, int index) {
    // While an unlock notice shows no panel is active, so none reads inputs beneath it.
    return entry->usability == kPageActivated && step == index && !unlockNoticeShowing();
}

bool isLoadoutActivationFrame(const ProcessEntryData* entry) { return isFirstVisitFrame(entry); }

int loadoutConfirmOrBack(bool refuseConfirm) {
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    // Ok and cancel on the same frame cancel each other out and answer 0.
    if (ok && !cancel) {
        if (refuseConfirm) return 0;
        playMenuSound(kMenuDecideSE);
        return 1;
    }
    if (cancel && !ok) {
        playMenuSound(kMenuCancelSE);
        return -1;
    }
    return 0;
}

LoadoutSlideKeys loadoutSlideKeys(int index) {
    // Example: index 1 with the last panel at 2 gives before 0, rest 12, after 24, last 24.
    return {kSlidePerPanel * (index - 1), kSlidePerPanel * index, kSlidePerPanel * (index + 1),
            kSlidePerPanel * loadoutState().loadoutLastPanel};
}

SlideTimeline::SlideTimeline(double query, bool linear) : linear_(linear) { eval_.Begin(query); }

void SlideTimeline::PrepareSegment() {
    // The first key opens the timeline and has no segment before it to shape.
    if (first_) {
        first_ = false;
        return;
    }
    // Once the evaluator reports kResolved, later keys are still added but leave that mode
    // unchanged.
    if (eval_.mode == TimelineEval::kResolved) return;
    if (linear_) {
        eval_.mode = TimelineEval::kLinear;
    } else {
        eval_.UseSmoothstep();
    }
}

SlideTimeline& SlideTimeline::Key(double time, double value) {
    PrepareSegment();
    eval_.AddKey(time, value);
    return *this;
}

SlideTimeline& SlideTimeline::Hold(double start, double value, double end) {
    PrepareSegment();
    eval_.AddHold(start, value, end);
    return *this;
}

double SlideTimeline::Value() const {
    // A timeline of one key queried at or after it has not resolved: it holds that key.
    return eval_.mode == TimelineEval::kNone ? eval_.prevValue : eval_.GetValue();
}

void drawLoadoutTitle(DrawField* field, uint64_t family, double x) {
    // Follows a smoothstep from y = -80 to 80 as the page's fade goes from 0 to 1, and rises again
    // as the page leaves.
    const double y = EaseSmoothstep(loadoutState().loadoutFade, 0.0, 1.0, -80.0, 80.0, true, true);
    field->queueSprite({.family = family, .id = kLanguageSpriteId, .priority = kTitlePriority, .x = x, .y = y,
                        .scaleX = 0.5, .scaleY = 0.5, .originX = 0.5, .originY = 0.5});
}

double loadoutTitleX(int index) {
    const LoadoutSlideKeys k = loadoutSlideKeys(index);
    // For index 1: slide 0 gives 1600, slide 12 gives 640 and slide 24 gives -320, eased in
    // between.
    return SlideTimeline(loadoutState().loadoutSlide).Key(k.before, 1600).Key(k.rest, 640).Key(k.after, -320).Value();
}

void leaveLoadoutCards(std::span<MenuIconEntry> cards) {
    for (MenuIconEntry& card : cards) {
        // Only the open card leaves as the chosen one. Every card restarts its counter at 0, so
        // all of them leave in step.
        card.entry.state = card.entry.state == kEntryOpen ? kEntryLeavingChosen : kEntryLeaving;
        card.entry.counter = 0;
    }
}

void resetLoadoutCards(std::span<MenuIconEntry> cards) {
    for (MenuIconEntry& card : cards) MenuEntryState::reset(card);
}

LoadoutAvailability loadoutAvailability(uint64_t itemCode) {
    if (isItemAvailable(itemCode)) return kLoadoutAvailable;
    // Availability wins over any unlock state. Otherwise an item that isSpecialItemUnlocked
    // accepts is known but locked, and every other item is hidden.
    return isSpecialItemUnlocked(itemCode) ? kLoadoutLocked : kLoadoutHidden;
}

LoadoutEntryTexts loadoutEntryTexts(uint64_t itemCode, LoadoutAvailability availability) {
    switch (availability) {
    case kLoadoutAvailable:
        return {PrependStrCode("ITEMNAME_", itemCode), PrependStrCode("ITEMDESC_MENU_", itemCode),
                PrependStrCode("ITEMDESC_DETAIL_", itemCode)};
    case kLoadoutLocked: return {kPlaceholderName, kLockedDescription, kLockedDetail};
    // Any availability other than the two above, not only kLoadoutHidden, gets the hidden texts
    // with the item's own locked detail.
    default: return {kPlaceholderName, kHiddenDescription, PrependStrCode("ITEMDESC_LOCKED_", itemCode)};
    }
}

LoadoutCardColours loadoutCardColours(LoadoutAvailability availability) {
    for (const CardColourRow& row : kCardColours) {
        if (row.availability == availability) return {row.shadow, row.card};
    }
    // An availability the table lacks falls back to the available colours.
    return {kCardColours[0].shadow, kCardColours[0].card};
}

std::span<const tt::FormatArg> loadoutDetailArguments() {
    return kDetailArguments;
}

void drawLoadoutDetail(DrawField* field, StringCode detailText, double x, double y) {
    auto* text = static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(detailText));
    // A detail text the system text holder lacks draws nothing.
    if (text == nullptr) return;
    TextDrawParam param;
    param.Init(StrCode("tutorial"), x, y);
    param.edgeFont = StrCode("tutorial-edge");
    param.SetCompiledText(text);
    param.SetAnchor(0.0, 0.0);
    param.SetColor(0x220000, 0xffffff);
    param.SetBlend(kBlendPremultAlpha, 255);
    FontControl::GetInstance().drawString(param, field, kDetailPriority, loadoutDetailArguments());
}
