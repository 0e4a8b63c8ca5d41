/*
 * Runs one pump's worth of input dispatch: the frame hook, then every queued SDL event, starting
 * the event subsystem if needed.
 */
#include "event_drain.h"

#include <SDL.h>

#include "pump_hooks.h"

namespace kit::detail {

void DrainEventsAsPump(int64_t frame) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) SDL_InitSubSystem(SDL_INIT_EVENTS);
    DispatchFrame(frame);
    SDL_Event e;
    while (SDL_PollEvent(&e)) DispatchEvent(&e);
}

}  // namespace kit::detail
