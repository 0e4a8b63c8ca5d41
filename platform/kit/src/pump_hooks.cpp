#include "pump_hooks.h"

#include <vector>

namespace kit::detail {
namespace {

// Function-local statics: listeners register from static initialisers of
// other translation units.
std::vector<EventListener>& EventListeners() {
    static std::vector<EventListener> listeners;
    return listeners;
}

std::vector<FrameListener>& FrameListeners() {
    static std::vector<FrameListener> listeners;
    return listeners;
}

}  // namespace

void AddEventListener(EventListener listener) { EventListeners().push_back(listener); }
void AddFrameListener(FrameListener listener) { FrameListeners().push_back(listener); }

void DispatchEvent(const void* sdlEvent) {
    for (EventListener l : EventListeners()) l(sdlEvent);
}

void DispatchFrame(int64_t frame) {
    for (FrameListener l : FrameListeners()) l(frame);
}

}  // namespace kit::detail
