#pragma once
// What the field's HUD keeps from frame to frame beside the run: the four
// display levels and their transition, the field origin's glide, the boss
// display, the boss bar, the chain counter, the held-item panel's bounce,
// the pause flash, the expansion counters, the background restart flag, the
// flower ring and the HP bars' drawing mode. None of it feeds a turn or a
// replay. The game's owner holds one; `hudState()` hands it out.
//
// Its setters do nothing while the game object simulates, as the fields they
// change are drawn from the live world only.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/hud/flower_ring.h"

inline constexpr int kBossMarkerCount = 32;

enum BossMarkerState : int32_t { kMarkerFree = 0, kMarkerShown = 1, kMarkerSpent = 2 };

struct BossMarker {
    StringCode code;      // 0 = free
    int32_t state;        // a BossMarkerState
    int32_t animOffset;   // -7 x index while shown from setBossDisplay
};

struct HudState {
    // The boss display (boss_display.cpp): the boss's name ("Unknown" when
    // none was given) and its row of markers, one per phase still to go.
    void setBossDisplay(const char* name, const StringCode codes[kBossMarkerCount]);
    void addBossMarker(StringCode code);
    void spendBossMarker();

    // The four display levels read by the draw pass (display_levels.cpp):
    // set at once for frames <= 0, else eased there linearly over the frames.
    void setDisplayLevels(double level0, double level1, double level2, double level3, int frames);
    void stepDisplayLevels();

    // The field origin's glide along x (field_origin_move.cpp): moves the
    // game object's fieldOriginX at once or eases it over frames.
    void moveFieldOriginX(double x, double tolerance, int frames);
    void stepFieldOriginMove();

    // What a new game starts the HUD with: display levels full overlay and
    // background, no fade, no HUD; every counter 0; no boss display. The
    // origin glide, the background flag, the flower ring and the HP bars'
    // mode are left as they are.
    void resetForGame();

    // The draw pass's state, stepped once a frame by the pass. The pause
    // flash: 0 while running, +1 a paused frame, held at 10. The expansion
    // counters follow an enlarged field (left bound not 2): the spiral
    // towards 121 by 1 (back to 0 by 2), the fade towards 33 by 1.
    int32_t pauseFlashCounter{};
    int32_t expansionSpiralCounter{};
    int32_t expansionFadeCounter{};
    // The boss bar (shown flag, slide 0..15) and the chain counter (shown
    // flag, slide 0..15, the number shown, at most 999).
    int32_t bossBarShown{};
    int32_t bossBarSlide{};
    int32_t chainShown{};
    int32_t chainSlide{};
    int32_t chainShownValue{};
    // The first boss's HP, HP at turn start and max HP as the bar shows them
    // (x 1000).
    int32_t bossHpShown{};
    int32_t bossPrevHpShown{};
    int32_t bossMaxHpShown{};
    BossMarker bossMarkers[kBossMarkerCount]{};
    char bossName[64]{"Unknown"};
    // The held-item panel: the item it showed last (code modulo
    // 1,000,000,000) and the frames since that changed, which time the
    // icon's bounce.
    int32_t heldItemShown{};
    int32_t heldItemShownFrames{};
    double displayLevelFrom[4]{};
    double displayLevelTo[4]{};
    int32_t displayLevelFrame{};
    int32_t displayLevelFrames{};
    double displayLevel[4]{1.0, 1.0, 0.0, 0.0};  // overlay (beat circle and display), background, fade, HUD
    uint8_t originMoveActive{};
    double originMoveFromX{}, originMoveToX{};
    int32_t originMoveFrames{}, originMoveFrame{};
    // Raised by every game initialisation and by the draw pass while the
    // background is invisible; the next background drawn starts over and
    // clears it.
    uint8_t backgroundResetFlag{};
    // The flower ring's timers, shown level and bounce: kept for the whole
    // process.
    FlowerRingState flowerRing;
    // Set, every HP bar queues its boxes as Primitive boxes instead of
    // plain-box sprites; flipped by the "toggle-hpbar-mode" command and
    // kept for the whole process.
    uint8_t hpBarShapeMode{};
};

// The current owner's HUD state.
HudState& hudState();
