/*
 * Runs the plainest kind of menu page: the transition while the page comes or goes, ok and cancel
 * while it is usable, and a heading.
 */
#include "game/menus/menu_pages.h"

#include "engine/media/draw_field.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"

namespace {
constexpr int kTransitionFrames = 16;
constexpr int kHeadingPriority = 16;
constexpr int kBlendPlain = 1;
constexpr double kHeadingX = 640.0;
constexpr double kHeadingY = 120.0;
constexpr double kHeadingScale = 4.0;
}  // namespace

bool runLeastMenuPage(MenuPage page, ProcessEntryData* entry, DrawField* field, const char* heading) {
    bool chosen = false;
    // Until the page is activated, only its 16-frame transition runs and inputs are ignored.
    // Inputs are also ignored while the unlock notice shows.
    if (entry->usability != kPageActivated) {
        ProcessManager::GetInstance().UpdateTransitions(page, kTransitionFrames);
    } else if (!unlockNoticeShowing()) {
        const bool ok = menuPressed("ok");
        const bool cancel = menuPressed("cancel");
        // Pressing ok and cancel on the same frame does nothing. Cancel plays its sound and goes
        // back, waiting for this page to leave. chosen is true only on the frame ok is pressed,
        // and the caller acts on it.
        if (cancel && !ok) {
            playMenuSound(kMenuCancelSE);
            ProcessManager::GetInstance().Back(page, true);
        } else if (ok && !cancel) {
            chosen = true;
        }
    }
    // The heading stays drawn while the page comes and goes, in black, centred at (640, 120) and
    // at scale 4.
    if (entry->usability != kPageDeactivated) {
        field->queueString(kSpriteGlyphFont, 0, heading, kHeadingPriority, 0, kHeadingX, kHeadingY, kHeadingScale,
                           kHeadingScale, 0.0, false, false, 0.5, 0.5, kBlendPlain, 255, 0x000000);
    }
    return chosen;
}

