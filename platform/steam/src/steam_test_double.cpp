#include "steam/steam_test_double.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "kit/log.h"
#include "standin_state.h"

namespace steam {
namespace detail {

// The environment list is parsed again on every call while nothing is chosen. Unknown words are
// warned about and skipped, and empty words such as the middle one of "a,,b" are skipped silently.
StandInBehaviour CurrentBehaviour() {
    if (State().chosen) return *State().chosen;
    StandInBehaviour b;
    const char* env = std::getenv("STEAM_STANDIN");
    if (env == nullptr) return b;
    std::istringstream list(env);
    std::string word;
    while (std::getline(list, word, ',')) {
        if (word == "fail-init") b.failInit = true;
        else if (word == "no-user-stats") b.withoutUserStats = true;
        else if (word == "no-user") b.withoutUser = true;
        else if (word == "logged-off") b.loggedOff = true;
        else if (word == "stats-fail") b.statsResult = kResultFail;
        else if (word == "controller") b.controllers = 1;
        else if (!word.empty())
            kit::LogMessage(kit::LogLevel::Warning, "SteamStandIn", "STEAM_STANDIN: unknown word \"%s\" ignored",
                            word.c_str());
    }
    return b;
}

}  // namespace detail

void SetStandInBehaviour(const StandInBehaviour& behaviour) { detail::State().chosen = behaviour; }

void ResetStandInBehaviour() {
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

// A null path removes any path stored for that origin.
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
