#pragma once
// The drawing and animation pieces every menu page uses: text entries with
// their open/close states, sprite entries, sliding character cards, scenario
// cards and the triangle marker. Each keeps its state in the record it is
// given; the records belong to their pages.
#include <cstdint>

#include "engine/base/string_code.h"
#include "engine/media/graph_control.h"

class DrawField;

// The animation state of an entry-like record.
enum MenuEntryStateCode : int32_t {
    kEntrySlidingIn = 0,         // sliding in, not selected
    kEntrySlidingInToOpen = 1,   // sliding in, to be selected
    kEntryOpen = 2,              // the selected entry
    kEntryShown = 3,             // shown, not selected
    kEntryClosing = 4,           // just deselected
    kEntryLeaving = 5,           // the page is going away, not because of this entry
    kEntryLeavingChosen = 6,     // the page is going away because of this entry
};

inline constexpr int kMenuTextSize = 128;

struct MenuEntry {
    int32_t x = 0, y = 0;
    int32_t state = kEntrySlidingIn;
    int32_t counter = 0;
    int32_t colour = 0;
    int32_t priority = 16;
    uint8_t smallDescription = 0;  // the description in "system-text-bitsmall"
    double scale = 1.0;
    char text[kMenuTextSize] = {};
    StringCode description = 0;    // the system text shown while open

    // Writes the label, cut to fit the record.
    void setText(const char* label);
};

struct MenuIconEntry {
    MenuEntry entry;
    uint64_t spriteFamily = 0;
    uint64_t spriteId = 0;
};

// The three state operations shared by every entry-like record.
namespace MenuEntryState {
void requestOpen(int32_t& state, int32_t& counter);
void requestClose(int32_t& state, int32_t& counter);
void reset(int32_t& state, int32_t& counter);
template <class Entry>
void requestOpen(Entry& e) { requestOpen(e.state, e.counter); }
template <class Entry>
void requestClose(Entry& e) { requestClose(e.state, e.counter); }
template <class Entry>
void reset(Entry& e) { reset(e.state, e.counter); }
inline void requestOpen(MenuIconEntry& e) { requestOpen(e.entry); }
inline void requestClose(MenuIconEntry& e) { requestClose(e.entry); }
inline void reset(MenuIconEntry& e) { reset(e.entry); }
}  // namespace MenuEntryState

// One frame of a text entry, faded by `alpha` and moved down by `yOffset`.
void drawMenuFrame(MenuEntry& entry, double alpha, DrawField* field, double yOffset);
// One frame of a sprite entry at (x, y); `dim` darkens the entries not open.
void drawMenuIconEntry(DrawField* field, double x, double y, double scale, int colour, double alpha, double dim,
                       int priority, MenuIconEntry& icon);
// A filled black triangle with a corner pointing at `angle` degrees.
void drawTriangleMarker(double angle, double x, double y, double radius);

// A sprite that moves on an arc between positions, entering from its side.
struct SlideCard {
    uint64_t spriteFamily = 0;
    uint64_t arrivedId = 0;
    uint64_t movingId = 0;
    double x = 0, y = 0;
    double startX = 0, startY = 0;
    double targetX = 0, targetY = 0;
    double sideOffset = 0;
    double entryY = 0;
    double requestedX = 0, requestedY = 0;
    double requestedArc = 0;
    int32_t requestedLength = 0;
    int32_t frame = 0;
    int32_t length = 0;
    double arc = 0;
    int32_t state = 0;  // below kOnScreen until its first move

    static constexpr int32_t kOnScreen = 2;

    // Sends an on-screen card off the top of the screen on its side.
    static void retarget(SlideCard& card, double arcHeight);
    static void draw(SlideCard& card, DrawField* field, double yOffset);
};

// A large title entry with a picture, a back layer and a banner.
struct ScenarioCard {
    int32_t x = 40, y = 0;
    int32_t state = kEntrySlidingIn;
    int32_t counter = 0;
    int32_t colour = 0;
    int32_t priority = 16;
    char title[kMenuTextSize] = {};
    uint64_t pictureFamily = 0;
    uint64_t backFamily = 0;
    uint64_t bannerFamily = 0;
    uint64_t lockedBannerFamily = 0;  // always 0: no banner when locked
    double pictureX = 0, pictureY = 0, pictureScale = 1.0;

    static void init(ScenarioCard& card, const char* title, uint64_t pictureFamily, uint64_t backFamily,
                     uint64_t bannerFamily, double pictureX, double pictureY, double pictureScale, int y);
    static void draw(ScenarioCard& card, DrawField* field, bool unlocked);
};

// The current language's banner and logo sprite id.
inline constexpr uint64_t kLanguageSpriteId = GraphCtrl::id_CurrentLanguage;
// White with the sprite renderer's silhouette bit: the shape filled with white.
inline constexpr int kSilhouetteWhite = 0x1ffffff;
