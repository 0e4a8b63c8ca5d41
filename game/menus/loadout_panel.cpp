#include "game/menus/loadout_panel.h"

#include "engine/media/draw_field.h"
#include "game/menus/loadout_page.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"

namespace {
constexpr double kSlidePerPanel = 12.0;  // slide units (frames) of one panel change
constexpr int kTitlePriority = 16;
constexpr int kBlendSprite = 17;
}  // namespace

bool isLoadoutNotice(int step) { return step == kLoadoutBackedOut || step == kLoadoutConfirmed; }

bool isLoadoutPanelActive(const ProcessEntryData* entry, int step, int index) {
    return entry->usability == kPageActivated && step == index && !unlockNoticeShowing();
}

bool isLoadoutActivationFrame(const ProcessEntryData* entry) { return isFirstVisitFrame(entry); }

int loadoutConfirmOrBack(bool refuseConfirm) {
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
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
    return {kSlidePerPanel * (index - 1), kSlidePerPanel * index, kSlidePerPanel * (index + 1),
            kSlidePerPanel * loadoutState().loadoutLastPanel};
}

SlideTimeline::SlideTimeline(double query, bool linear) : linear_(linear) { eval_.Begin(query); }

void SlideTimeline::PrepareSegment() {
    if (first_) {
        first_ = false;
        return;
    }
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
    const double y = EaseSmoothstep(loadoutState().loadoutFade, 0.0, 1.0, -80.0, 80.0, true, true);
    field->queueSprite(family, kLanguageSpriteId, kTitlePriority, x, y, 0.5, 0.5, 0.0, false, false, 0.5, 0.5,
                       kBlendSprite, 255, 0xffffff);
}

double loadoutTitleX(int index) {
    const LoadoutSlideKeys k = loadoutSlideKeys(index);
    return SlideTimeline(loadoutState().loadoutSlide).Key(k.before, 1600).Key(k.rest, 640).Key(k.after, -320).Value();
}

void leaveLoadoutCards(std::span<MenuIconEntry> cards) {
    for (MenuIconEntry& card : cards) {
        card.entry.state = card.entry.state == kEntryOpen ? kEntryLeavingChosen : kEntryLeaving;
        card.entry.counter = 0;
    }
}

void resetLoadoutCards(std::span<MenuIconEntry> cards) {
    for (MenuIconEntry& card : cards) MenuEntryState::reset(card);
}
