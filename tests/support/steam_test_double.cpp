/*
 * Lets tests steer the Steam test double by editing the shared state that detail::State() returns.
 * That state holds the chosen start-up behaviour, the held-down digital actions, the glyph paths
 * and the action origins. Overlay notices go through detail::Queue instead.
 */
#include "tests/support/steam_test_double.h"

#include "platform/steam/src/standin_state.h"

namespace steam {

void SetStandInBehaviour(const StandInBehaviour& behaviour) { detail::State().chosen = behaviour; }

void ResetStandInBehaviour() {
    // Resetting clears the glyph paths and action origins along with the chosen behaviour, but it
    // leaves the held-down actions and the notification position as they were.
    detail::State().chosen.reset();
    detail::State().glyphPaths.clear();
    detail::State().actionOrigins.clear();
}

void QueueOverlayActivated(bool active) { detail::Queue(GameOverlayActivated{static_cast<uint8_t>(active ? 1 : 0)}); }

void SetDigitalActionDown(const char* actionName, bool down) {
    if (down)
        detail::State().downActions.insert(actionName);
    else
        detail::State().downActions.erase(actionName);
}

void SetGlyphPath(int origin, const char* path) {
    if (path)
        detail::State().glyphPaths[origin] = path;
    else
        detail::State().glyphPaths.erase(origin);
}

void SetActionOrigins(const char* actionName, const std::vector<int>& origins) {
    detail::State().actionOrigins[actionName] = origins;
}

NotificationPosition GetOverlayNotificationPosition() { return detail::State().notificationPosition; }

}  // namespace steam
