#pragma once
// The stage backgrounds drawn behind the field.
// The drawers restart their scrolling when they find the game object's
// `stageBackgroundRestartFlag` raised, and clear it.
#include <cstdint>

// The backgrounds' shared work words, all 0 at start. The stage scripts
// cue the background through i32 word 0; the background acts on the cue
// and sets it back to 0.
struct StageBackgroundWork {
    static constexpr int kIntWords = 446;
    static constexpr int kRealWords = 445;
    int32_t i32[kIntWords]{};
    double f64[kRealWords]{};
};
inline constexpr int kBackgroundCueWord = 0;

// The cue word of the game object's background work.
int32_t& backgroundCue();
