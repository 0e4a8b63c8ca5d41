#pragma once
// Internal to the kit: the message pump hands every window-system event and
// the start of every pump call to the kit modules that listen (input state,
// input scripts), so that the pump need not know them.
#include <cstdint>

namespace kit::detail {

// `sdlEvent` points to an SDL_Event.
using EventListener = void (*)(const void* sdlEvent);
// Called at the start of every pump call with the drawn frame it falls in
// (flips so far plus one).
using FrameListener = void (*)(int64_t frame);

void AddEventListener(EventListener listener);
void AddFrameListener(FrameListener listener);

// Called by the pump only.
void DispatchEvent(const void* sdlEvent);
void DispatchFrame(int64_t frame);

}  // namespace kit::detail
