#pragma once
// The animation drawn while the loaders wait for asynchronous loads.
// Stand-in: still lacks the fade and frame counters, Init and the start-up and in-game animators.
#include <cstdint>

class LoadAnimatorBase {
public:
    virtual ~LoadAnimatorBase() = default;
    // Draws one waiting frame: `done` of `total` assets finished.
    virtual int draw(int done, int total) = 0;

    int32_t doneCount = 0;   // assets finished, written by the loaders
    int32_t totalCount = 0;  // assets expected, written by the loaders
};
