#pragma once
// The staff-roll stage (stage 999): the credits scroll up over the field,
// one row a beat of the staff-roll song (ten while ok and cancel are held
// together), then the music and the screen fade and the game goes back to
// the title. The spawner's movement pattern is the per-turn script, its
// animation pattern draws the credits and the now-playing banner; both are
// declared in scene_patterns.h.
#include <cstdint>
#include <span>

#include "engine/base/string_code.h"

// One credit row: a left and a right text (every right text is empty).
struct StaffRollRow {
    const char* left;
    const char* right;
};

// The screen-transition tween of the staff roll, set as the main loop enters
// it. The game's owner holds one.
struct StaffRollTransition {
    double from[2]{};
    double to[2]{};
    double elapsed{};
    double length{};
    double extra[3]{};
};
StaffRollTransition& staffRollTransition();
// Starts the tween, unless the game object simulates.
void startStaffRollTransition();

// The credits in the language: the Japanese list for "japanese", the other
// list for every other language.
std::span<const StaffRollRow> staffRollCredits(StringCode language);

// The spawner's pattern words and its animation word.
inline constexpr int kStaffRollWordInitialised = 0;
inline constexpr int kStaffRollWordTurnCount = 1;
inline constexpr int kStaffRollWordState = 2;
inline constexpr int kStaffRollWordScroll = 3;          // rows
inline constexpr int kStaffRollWordPreviousScroll = 4;  // before the last advance
inline constexpr int kStaffRollAnimDrawing = 0;

// The script's states.
enum StaffRollState : int32_t {
    kStaffRollStarting = 0,  // until the drawing has run once
    kStaffRollScrolling = 1,
    kStaffRollClosing = 2,   // one turn: starts the fades
    kStaffRollLeaving = 3,   // until the screen fade is complete
};
// The drawing's stages.
enum StaffRollDrawing : int32_t {
    kStaffRollNotDrawn = 0,
    kStaffRollDrawnOnce = 1,
    kStaffRollRunning = 2,
};

// Where the roll starts: the first row this many rows below the centre.
inline constexpr int kStaffRollStartScroll = -20;
