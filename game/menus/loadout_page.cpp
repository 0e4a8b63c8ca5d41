/*
 * Runs the loadout page as a step counter shared by its panels. Each frame every panel of the
 * character's list is called, and their answers are summed into the step. Reaching -1 or the panel
 * count sends a notice to every panel. Confirmation pushes the step past a large bonus, which the
 * handler turns into a normal-run request, the start sound, a music fade and the page's close.
 * Everything returns to zero once the page is deactivated.
 */
#include "game/menus/loadout_page.h"

#include "engine/base/easing.h"
#include "engine/base/log.h"
#include "engine/media/sound_control.h"
#include "game/menus/flower_panel.h"
#include "game/menus/held_item_panel.h"
#include "game/menus/lerp_towards.h"
#include "game/menus/loadout_confirm_panel.h"
#include "game/menus/menu_codes.h"
#include "game/menus/menu_page.h"
#include "game/menus/menu_state.h"

namespace {
constexpr int kTransitionFrames = 16;
constexpr int kCompletionBonus = 10000;  // added to the step when the last panel is confirmed
constexpr int kSlidePerPanel = 12;
constexpr int kLongestSlideStep = 2;     // steps beyond it leave the slide where it is
constexpr double kSpreadRate = 0.25;
constexpr double kSpreadSnap = 0.003;
constexpr StringCode kStartSound = StrCode("menu-start");
constexpr double kStartSoundRate = 1.75;
constexpr int kMusicFadeFrames = 20;

enum UsingCharacter : int {
    kFirstCharacter = 0,
    kFlowerCharacter = 1,
};

constexpr LoadoutPanel kFirstCharacterPanels[] = {difficultyPanel, heldItemPanel, loadoutConfirmPanel};
constexpr LoadoutPanel kFlowerCharacterPanels[] = {difficultyPanel, flowerPanel, loadoutConfirmPanel};

// Any character other than the flower character, unknown ones included, gets the first character's
// panels.
std::span<const LoadoutPanel> panelsFor(int character) {
    if (character == kFlowerCharacter) return kFlowerCharacterPanels;
    return kFirstCharacterPanels;
}

void callEveryPanel(std::span<const LoadoutPanel> panels, ProcessEntryData* entry, DrawField* field, MenuPage page,
                    int notice) {
    // The notice is passed as both step and index.
    for (LoadoutPanel panel : panels) panel(entry, field, page, notice, notice);
}

// The page's presence while it enters or leaves; its spread and the slide
// toward the active panel while it is shown.
void animateLoadout(LoadoutPageState& s, ProcessEntryData* entry) {
    if (entry->usability == kPageActivating) {
        // Goes 0..1 over 16 activation frames while entering and back while leaving; in the
        // settled states it keeps its value.
        s.loadoutFade = EaseLinear(entry->usabilityCounter, 0, kTransitionFrames, 0.0, 1.0, true, true);
    } else if (entry->usability == kPageDeactivating) {
        s.loadoutFade = EaseLinear(entry->usabilityCounter, 0, kTransitionFrames, 1.0, 0.0, true, true);
    }
    if (entry->usability != kPageActivated) {
        ProcessManager::GetInstance().UpdateTransitions(loadoutPage, kTransitionFrames);
    }
    if (entry->usability == kPageDeactivated) return;
    // Closes a quarter of the gap to 1 each frame and snaps once within 0.003.
    s.loadoutSpread = lerpTowards(s.loadoutSpread, 1.0, kSpreadRate, kSpreadSnap);
    if (s.loadoutStep > kLongestSlideStep) return;
    // Moves one unit a frame, so going from step 0 to step 1 takes 12 frames; a step of -1 aims at
    // 0.
    const int target = s.loadoutStep <= 0 ? 0 : kSlidePerPanel * s.loadoutStep;
    if (s.loadoutSlide < target) ++s.loadoutSlide;
    if (s.loadoutSlide > target) --s.loadoutSlide;
}

// The loadout is confirmed: the run starts once the page has closed.
void completeLoadout(LoadoutPageState& s) {
    // The step arrives as count + 10000, e.g. 10003 for three panels. Subtracting 9999 leaves 4,
    // which no panel index matches and which is past the slide's longest step, so nothing answers
    // and the slide holds.
    s.loadoutStep -= kCompletionBonus - 1;
    ProcessManager::GetInstance().SetValue(kMenuRequestNormalRun, kMenuResultKey);
    SoundControl& sound = SoundControl::GetInstance();
    sound.PlaySE(kStartSound, 1.0, kStartSoundRate, 0, 0);
    sound.ChangeBGMVolume(0, 0.0, kMusicFadeFrames);
    ProcessManager::GetInstance().Close(loadoutPage);
}
}  // namespace

LoadoutPageState& loadoutState() { return menuScreens().loadout; }

bool runLoadoutPanels(std::span<const LoadoutPanel> panels, ProcessEntryData* entry, DrawField* field,
                      MenuPage page) {
    LoadoutPageState& s = loadoutState();
    int sum = 0;
    // The sum is added only after the loop, so every panel sees the step the frame started with.
    for (size_t i = 0; i < panels.size(); ++i) sum += panels[i](entry, field, page, s.loadoutStep, static_cast<int>(i));
    s.loadoutStep += sum;
    // After the notice the step goes back to 0, so the next visit starts at the first panel.
    if (s.loadoutStep == kLoadoutBackedOut) {
        callEveryPanel(panels, entry, field, page, kLoadoutBackedOut);
        ProcessManager::GetInstance().Back(page, false);
        s.loadoutStep = 0;
    }
    if (s.loadoutStep != static_cast<int>(panels.size())) return false;
    callEveryPanel(panels, entry, field, page, kLoadoutConfirmed);
    s.loadoutStep += kCompletionBonus;
    return true;
}

int loadoutPage(ProcessEntryData* entry, DrawField* field) {
    LoadoutPageState& s = loadoutState();
    const int character = ProcessManager::GetInstance().GetValue(kUsingCharacterKey);
    if (isFirstVisitFrame(entry) && character != kFirstCharacter && character != kFlowerCharacter) {
        Log::Info("loadoutPage", "using_character %d has no loadout of its own: the first character's panels are used.",
                  character);
    }
    animateLoadout(s, entry);
    const std::span<const LoadoutPanel> panels = panelsFor(character);
    s.loadoutLastPanel = static_cast<int>(panels.size()) - 1;
    runLoadoutPanels(panels, entry, field, loadoutPage);
    if (s.loadoutStep > kCompletionBonus) completeLoadout(s);
    if (entry->usability == kPageDeactivated) {
        s.loadoutStep = 0;
        s.loadoutFade = 0.0;
        s.loadoutSlide = 0;
        s.loadoutSpread = 0.0;
    }
    return 0;
}
