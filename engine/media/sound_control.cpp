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
    for (BGMLayer& layer : bgmLayers) layer = BGMLayer{};
}

void SoundControl::ChangeBGMVolume(int layer, double volume, double fadeDuration) {
    if (simulationMute || layer < 0 || layer >= kLayerCount) return;
    BGMLayer& l = bgmLayers[layer];
    if (fadeDuration > 0.0) {
        l.fadeFrom = l.volume;
        l.fadeTo = volume;
        l.fadeElapsed = 0.0;
        l.fadeDuration = fadeDuration;
        l.fading = true;
        return;
    }
    l.volume = volume;
}
