#pragma once
// The sound manager: sounds by StringCode, six BGM layers and the queue of
// sound-effect requests that the per-frame update plays.
// Stand-in: only the effect request queue, the tempo of BGM entries and the layers' volume fades; still lacks loading, playback and Update.
#include <cstdint>
#include <unordered_map>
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

// One BGM's description; so far only its tempo.
struct SoundInfo {
    double bpm = 120.0;
};

// One of the six BGM layers, as far as its volume and fade.
struct BGMLayer {
    double volume = 1.0;
    bool fading = false;
    double fadeElapsed = 0.0;
    double fadeDuration = 0.0;
    double fadeFrom = 0.0;
    double fadeTo = 1.0;
};

class SoundControl {
public:
    static constexpr int kLayerCount = 6;
    // The request limit of effects scaled by the BGM master volume.
    static constexpr int kLimitBgmMaster = -999;

    static SoundControl& GetInstance();

    // Queues an effect request; more than 9 requests of one key between two
    // updates are dropped silently. Nothing while muted for the simulation.
    void PlaySE(StringCode key, double volume, double playRate, int perFrameLimit, int delay);
    // A duration above 0 fades from the current volume; otherwise sets it now.
    void ChangeBGMVolume(int layer, double volume, double fadeDuration);

    // Test seam: forgets every queued request and count.
    void ClearRequestsForTesting();
    // Test seam: forgets every request and every BGM entry.
    void ResetForTesting();

    static constexpr int kHandlesPerEffect = 3;
    static constexpr int kBufferCount = 3;

    std::vector<SoundRequest> requestQueue;
    std::vector<SoundRequest> delayedQueue;
    tsl::robin_map<StringCode, int> requestCounts;
    bool simulationMute = false;
    // BGM code -> its description.
    std::unordered_map<StringCode, SoundInfo> bgmInfo;
    BGMLayer bgmLayers[kLayerCount];

private:
    SoundControl() = default;
};
