#pragma once
// The first tutorial's display: the hint panel of the current exercise,
// sliding in from the right, with the exercise's text, the icons of the
// inputs it teaches and its counter against the goal.
#include <cstdint>

// Animation words of the tutorial spawner the display keeps for itself.
enum Tutorial1DisplayWord : int {
    kTutorial1AnimPanelNumber = 0,    // the hint on the panel; 0 = none
    kTutorial1AnimPanelFrames = 1,    // 0..16: slid in at 16
    kTutorial1AnimCounterShown = 2,   // the counter as last seen
    kTutorial1AnimCounterFrames = 3,  // frames since it changed
    kTutorial1AnimCounterRise = 4,    // 1 when it last rose, 0 when it fell
};

// The panel's place (its centre) and draw priority.
inline constexpr double kTutorial1PanelX = 1040.0;
inline constexpr double kTutorial1PanelY = 110.0;
inline constexpr int kTutorial1PanelPriority = 15;  // above the field, below the talk portraits
// The slide: 16 frames in, from 400 pixels to the right; the fade-in takes 7.
inline constexpr int kTutorial1PanelFrames = 16;
inline constexpr double kTutorial1PanelSlide = 400.0;
inline constexpr double kTutorial1PanelFadeFrames = 7.0;

// Pixels right of its place after `frames` frames of sliding in.
double tutorial1PanelOffset(int frames);
// Its alpha after `frames` frames.
int tutorial1PanelAlpha(int frames);
