#include "engine/media/sound_control.h"

SoundControl& SoundControl::GetInstance() {
    static SoundControl instance;
    return instance;
}

void SoundControl::PlaySE(StringCode key, double volume, double playRate, int perFrameLimit, int delay) {
    if (simulationMute) return;
    int& count = requestCounts[key];
    ++count;
    if (count > kHandlesPerEffect * kBufferCount) return;
    const SoundRequest request{key, volume, playRate, perFrameLimit, delay};
    if (delay != 0) {
        delayedQueue.push_back(request);
    } else {
        requestQueue.push_back(request);
    }
}

void SoundControl::ClearRequestsForTesting() {
    requestQueue.clear();
    delayedQueue.clear();
    requestCounts.clear();
    simulationMute = false;
}

void SoundControl::ResetForTesting() {
    ClearRequestsForTesting();
    bgmInfo.clear();
}
