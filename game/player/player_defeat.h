#pragma once
// The knocked-out player for one frame: thrown up, spinning, bouncing and
// lying still (variant 0), or one of the game-over screen's nine scenes of
// the character getting up or reacting (variants 1 to 9).
#include <cstdint>

class DrawField;

// What drawPlayerDefeat reports to its caller.
enum PlayerDefeatStatus : int32_t {
    kDefeatRunning = 0,     // the animation is still moving
    kDefeatLyingStill = 1,  // the lying-still phase starts on this frame
    kDefeatLying = 2,       // every later frame
};

// Queues the shadow, the character and its extra layers at priority 31 and
// plays the sounds of the frame. A frame below 0 advances the player's
// counter (animWork[19]) by one; a frame of 0 or more is stored into it.
// Any character type other than 0..2 draws family 0 without a timeline; a
// variant outside 1..9 behaves like variant 0.
int32_t drawPlayerDefeat(DrawField* field, int32_t characterType, int32_t variant, int32_t frame);

// A knocked-out player character's whole drawing for one frame: in training
// (other than the boss rush) the defeat animation, which tells the practice
// spawner once the character lies still; everywhere else the game-over screen.
void drawKnockedOutCharacter(DrawField* field, int32_t characterType);

// The game-over screen belongs to the menus, above the player: they hand it
// in at start-up. Until then a knock-out outside training draws nothing.
using KnockoutScreen = void (*)(DrawField* field, int32_t characterType);
void setKnockoutScreen(KnockoutScreen screen);
