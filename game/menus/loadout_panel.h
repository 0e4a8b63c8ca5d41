#pragma once
// What every loadout panel shares: the panel signature and its notices, the
// active test, the confirm-and-back rule, the slide keys and timelines the
// panels animate by, the title image and the leaving of their cards.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "engine/base/compiled_text.h"
#include "engine/base/easing.h"
#include "engine/shell/process_manager.h"
#include "game/menus/menu_widgets.h"

class DrawField;
struct LoadoutPageState;

// A panel: draws itself and, while it is the active step, reads its inputs.
// `step` is the page's step at the start of the frame, or a notice, which
// `index` then carries as well. Answers +1 (confirmed), -1 (back) or 0;
// always 0 to a notice.
using LoadoutPanel = int (*)(ProcessEntryData* entry, DrawField* field, MenuPage page, int step, int index);

enum LoadoutNotice : int {
    kLoadoutBackedOut = -1,   // the player backed out of the first panel
    kLoadoutConfirmed = 999,  // the whole loadout was confirmed
};

// The loadout page's shared state (the main menu's state holds it).
LoadoutPageState& loadoutState();

bool isLoadoutNotice(int step);
// The page is live, the panel is the active step and no unlock notice shows.
bool isLoadoutPanelActive(const ProcessEntryData* entry, int step, int index);
// The first counted frame of the page's activation: panels set their cards up.
bool isLoadoutActivationFrame(const ProcessEntryData* entry);
// "ok" without "cancel": +1 with the decide sound, unless the panel refuses
// (then nothing at all); "cancel" without "ok": -1 with the cancel sound.
int loadoutConfirmOrBack(bool refuseConfirm);

// The slide times a panel at `index` animates between: the panel before it
// active (before), itself (rest), the one after (after) and the last panel.
struct LoadoutSlideKeys {
    double before, rest, after, last;
};
LoadoutSlideKeys loadoutSlideKeys(int index);

// A keyframe timeline queried at a time: keys and holds in time order, the
// segments between them smoothstep unless asked to be linear. Before the
// first key it gives the first value, after the last the last value.
class SlideTimeline {
public:
    explicit SlideTimeline(double query, bool linear = false);
    SlideTimeline& Key(double time, double value);
    SlideTimeline& Hold(double start, double value, double end);
    double Value() const;

private:
    void PrepareSegment();
    TimelineEval eval_;
    bool linear_;
    bool first_ = true;
};

// The panel's title sprite in the current language at `x`, dropping in with
// the page's fade.
void drawLoadoutTitle(DrawField* field, uint64_t family, double x);
// The usual title x: flies in from the right and leaves to the left.
double loadoutTitleX(int index);

// Whether a held item or flower of a list panel can be started with.
enum LoadoutAvailability : int32_t {
    kLoadoutAvailable = 0,  // the only one that can be confirmed
    kLoadoutLocked = 1,     // not yet, but known
    kLoadoutHidden = 2,     // locked and kept secret
};
LoadoutAvailability loadoutAvailability(uint64_t itemCode);

// The system texts shown for a list entry in its availability.
struct LoadoutEntryTexts {
    StringCode name;
    StringCode shortDescription;
    StringCode detail;
};
LoadoutEntryTexts loadoutEntryTexts(uint64_t itemCode, LoadoutAvailability availability);

// A list card's shadow and card colours; the locked ones carry the
// silhouette flag, so the card is a filled shape.
struct LoadoutCardColours {
    int32_t shadow;
    int32_t card;
};
LoadoutCardColours loadoutCardColours(LoadoutAvailability availability);

// The colour pairs and inline sprites every detail text is given, in order:
// a detail's $N_a$ or $N_i$ names the Nth.
std::span<const tt::FormatArg> loadoutDetailArguments();
// A list entry's detail text with its top-left corner at (x, y), given the
// loadout's detail arguments.
void drawLoadoutDetail(DrawField* field, StringCode detailText, double x, double y);

// Either notice: the open card leaves as the chosen one, the others plainly.
void leaveLoadoutCards(std::span<MenuIconEntry> cards);
// Every card back to sliding in, counter 0.
void resetLoadoutCards(std::span<MenuIconEntry> cards);
