#pragma once
// Test double of the Steam stand-in: makes start-up fail, takes interfaces
// away, logs the user off, fails the statistics, connects Steam Input
// controllers, binds their actions to origins with glyph images and raises
// overlay notices.
#include <vector>

#include "steam/standin.h"
#include "steam/steam_api.h"

namespace steam {

// Sets the behaviour that the next SteamAPI_Init takes on. Until it is
// called, the environment variable STEAM_STANDIN decides.
void SetStandInBehaviour(const StandInBehaviour& behaviour);
// Back to the environment's behaviour.
void ResetStandInBehaviour();

// Queues an overlay notice, delivered by the next SteamAPI_RunCallbacks.
void QueueOverlayActivated(bool active);

// Holds a digital action down (or releases it) on every connected controller.
void SetDigitalActionDown(const char* actionName, bool down);

// Gives an origin a glyph image path (null takes it away again).
void SetGlyphPath(int origin, const char* path);
// Binds the digital action of that name to these origins on every connected
// controller (at most kMaxOrigins are reported).
void SetActionOrigins(const char* actionName, const std::vector<int>& origins);

// Where the overlay would show notifications (kPositionBottomRight until set).
NotificationPosition GetOverlayNotificationPosition();

}  // namespace steam
