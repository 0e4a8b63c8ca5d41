#pragma once
// What a loader sees of the animation it draws while it waits for
// asynchronous loads, once per waiting frame (the animations themselves live
// with the load sequence, engine/shell/load_animator.h).
#include <cstdint>

class LoadAnimatorBase {
public:
    virtual ~LoadAnimatorBase() = default;
    // Draws one waiting frame: `done` of `total` assets finished.
    virtual int draw(int done, int total) = 0;

    int32_t doneCount = 0;   // assets finished, written by the loaders
    int32_t totalCount = 0;  // assets expected, written by the loaders
};
