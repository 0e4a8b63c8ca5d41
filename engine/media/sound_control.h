#pragma once
// The sound manager: sounds by StringCode, six BGM layers and the queue of
// sound-effect requests that the per-frame update plays.
// Stand-in: only the effect request queue; still lacks loading, the BGM layers, volumes and Update.
#include <cstdint>
#include <vector>

#include <tsl/robin_map.h>

#include "engine/core/string_code.h"

struct SoundRequest {
    StringCode key;
    double volume;         // 0..1
    double playRate;       // 1.0 = normal
    int32_t perFrameLimit; // above 0: at most that many plays of the key in one update; -1 none
    int32_t delay;         // updates to wait; 0 = this update
};

class SoundControl {
public:
    static SoundControl& GetInstance();

    // Queues an effect request; more than 9 requests of one key between two
    // updates are dropped silently. Nothing while muted for the simulation.
    void PlaySE(StringCode key, double volume, double playRate, int perFrameLimit, int delay);

    // Test seam: forgets every queued request and count.
    void ClearRequestsForTesting();

    static constexpr int kHandlesPerEffect = 3;
    static constexpr int kBufferCount = 3;

    std::vector<SoundRequest> requestQueue;
    std::vector<SoundRequest> delayedQueue;
    tsl::robin_map<StringCode, int> requestCounts;
    bool simulationMute = false;

private:
    SoundControl() = default;
};
