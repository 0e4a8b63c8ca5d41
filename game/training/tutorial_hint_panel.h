#pragma once
// The tutorials' hint panel: the current exercise's hint sliding in from the
// right, with the exercise's text, the icons of the inputs it teaches and its
// counter against the goal; a new exercise restarts it, exercise 0 slides it
// out. Its state lives in the tutorial spawner's animation words.
#include <cstdint>

struct Entity;
class DrawField;

// Animation words of the tutorial spawner the panel keeps for itself.
enum TutorialPanelWord : int {
    kTutorialAnimPanelNumber = 0,    // the hint on the panel; 0 = none
    kTutorialAnimPanelFrames = 1,    // 0..16: slid in at 16
    kTutorialAnimCounterShown = 2,   // the counter as last seen
    kTutorialAnimCounterFrames = 3,  // frames since it changed
    kTutorialAnimCounterRise = 4,    // 1 when it last rose, 0 when it fell
};

// The panel's place (its centre) and draw priority.
inline constexpr double kTutorialPanelX = 1040.0;
// Below the now-playing banner, above the field.
inline constexpr double kTutorialPanelY = 158.0;
inline constexpr int kTutorialPanelPriority = 15;  // above the field, below the talk portraits
// The slide: 16 frames in, from 400 pixels to the right; the fade-in takes 7.
inline constexpr int kTutorialPanelFrames = 16;
inline constexpr double kTutorialPanelSlide = 400.0;
inline constexpr double kTutorialPanelFadeFrames = 7.0;

// What one hint shows: the inputs it teaches (up to four, the rest null)
// and the goal of its counter (0: no counter).
struct TutorialHint {
    const char* inputs[4];
    int goal;
};
// A tutorial's hints, numbered from 1; their texts are the system texts
// `textFormat` filled with the number.
struct TutorialHintSet {
    const TutorialHint* hints;
    int count;
    const char* textFormat;
};

// Pixels right of its place after `frames` frames of sliding in.
double tutorialPanelOffset(int frames);
// Its alpha after `frames` frames.
int tutorialPanelAlpha(int frames);

// The item hints: with the item-hint flag the counter shows whether an item
// is held (the flag clears once one is); with the item-used flag whether it
// has gone (the flag clears once it has).
void applyTutorialItemHints(Entity* spawner, const Entity& player);
// Starts the counter's pop when the exercise counter changed since the last
// frame (remembering whether it rose).
void noteTutorialCounter(Entity* spawner);
// Follows the exercise number: a new number restarts the panel, 0 slides it out.
void stepTutorialHintPanel(Entity* spawner);
// Draws the panel as it stands.
void drawTutorialHintPanel(Entity* spawner, DrawField* field, const TutorialHintSet& hints);
