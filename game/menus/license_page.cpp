/*
 * Drives the licence page frame by frame. A 0..16 fade counter climbs while the page is live and
 * falls while it leaves. The scroll and leave inputs are read only while the page is live and no
 * unlock notice shows. Every frame the image is pulled back past either end, then drawn with the
 * fade as its blend. The scroll position survives between visits, but the first visit frame puts
 * it back at the top.
 */
#include "game/menus/license_page.h"

#include "engine/base/look_basics.h"
#include "engine/media/app_class.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_state.h"

namespace {
constexpr int kTransitionFrames = 16;
constexpr int kFadeFrames = 16;
constexpr double kScrollStep = 25.0;
constexpr double kSpringBack = 0.33;  // of the overshoot, every frame
constexpr double kImageScale = 0.66666;
constexpr int kImagePriority = 16;
constexpr uint64_t kLicenseImage = StrCode("license-notices");
constexpr StringCode kPromptScrollLabel = StrCode("PROMPT_SCROLL");
constexpr StringCode kPromptBackLabel = 0x34D29E13C102F837ull;

// Scrolls 25 units a frame for each direction held, so holding both cancels out. Pressing ok and
// cancel together does nothing; either one alone goes back.
void readLicenseInputs(LicensePageState& s) {
    if (menuHeldFrames("menu-up") > 0) s.y += kScrollStep;
    if (menuHeldFrames("menu-down") > 0) s.y -= kScrollStep;
    const bool ok = menuPressed("ok");
    const bool cancel = menuPressed("cancel");
    if (ok != cancel) ProcessManager::GetInstance().Back(licensePage, false);
    ButtonPrompt::Request(kPromptScrollLabel, StrCode("menu-up"));
    ButtonPrompt::Request(kPromptScrollLabel, StrCode("menu-down"));
    ButtonPrompt::Request(kPromptBackLabel, StrCode("ok"));
    ButtonPrompt::Request(kPromptBackLabel, StrCode("cancel"));
}

// Past either end the image moves back by a third of the overshoot.
void springBack(LicensePageState& s) {
    // Example: at y = -1086 the overshoot is 100, so y becomes -1053; at y = 30 it becomes 20.1.
    if (s.y < kLicenseBottom) s.y += (kLicenseBottom - s.y) * kSpringBack;
    if (s.y > 0.0) s.y -= s.y * kSpringBack;
}

void drawLicense(const LicensePageState& s, DrawField* field) {
    // The 0..16 counter becomes a smoothstep blend of 0..255, so the image fades in over 16 live
    // frames.
    const double f = EaseSmoothstep(s.fade.Get(), 0, kFadeFrames, 0.0, 1.0, true, true);
    field->queueSprite({.family = kLicenseImage, .priority = kImagePriority,
                        .x = AppClass::GetInstance().GetScreenWidth() * 0.5, .y = s.y, .scaleX = kImageScale,
                        .scaleY = kImageScale, .originX = 0.5, .blendParam = static_cast<int>(255.0 * f)});
}
}  // namespace

int licensePage(ProcessEntryData* entry, DrawField* field) {
    LicensePageState& s = menuScreens().license;
    if (!s.initialised) {
        s.fade.minimum = 0;
        s.fade.maximum = kFadeFrames;
        s.initialised = true;
    }
    if (isFirstVisitFrame(entry)) s.y = 0.0;
    // The fade climbs only once the page is live, so the image fades in after the transition, not
    // during it.
    if (entry->usability == kPageActivated) s.fade.Set(s.fade.Get() + 1);
    if (entry->usability == kPageDeactivating) s.fade.Set(s.fade.Get() - 1);
    if (entry->usability != kPageActivated) {
        ProcessManager::GetInstance().UpdateTransitions(licensePage, kTransitionFrames);
        if (entry->usability == kPageActivating) return 0;  // not drawn while it comes in
    }
    if (entry->usability == kPageActivated && !unlockNoticeShowing()) readLicenseInputs(s);
    springBack(s);
    if (entry->usability != kPageDeactivated) drawLicense(s, field);
    if (entry->usability == kPageDeactivated) s.fade.Set(0);
    return 0;
}
