#pragma once
// Internal to the Steam stand-in: its state, shared by the client calls and
// the test double of the test support library.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "steam/standin.h"
#include "steam/steam_api.h"

namespace steam::detail {

struct QueuedCallback {
    int id;
    std::vector<uint8_t> data;
};

struct StandIn {
    bool initialised = false;
    uint32_t appId = 0;
    StandInBehaviour behaviour;  // fixed at SteamAPI_Init
    std::optional<StandInBehaviour> chosen;  // set by the test double

    // Achievements as the client holds them now, and as last stored.
    std::map<std::string, bool> achievements;
    std::set<std::string> stored;

    std::deque<QueuedCallback> queue;
    NotificationPosition notificationPosition = kPositionBottomRight;

    // Steam Input.
    std::vector<std::string> actionSets;      // handle = index + 1
    std::vector<std::string> digitalActions;  // handle = index + 1
    std::set<std::string> downActions;
    std::map<InputHandle, std::set<ActionSetHandle>> activeLayers;
    // Set by the test double: glyph image paths by origin and the origins
    // bound to digital actions by action name.
    std::map<int, std::string> glyphPaths;
    std::map<std::string, std::vector<int>> actionOrigins;
};

StandIn& State();

// The behaviour the next start-up uses.
StandInBehaviour CurrentBehaviour();

template <class Data>
void Queue(const Data& data) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&data);
    State().queue.push_back({Data::kCallbackId, std::vector<uint8_t>(bytes, bytes + sizeof data)});
}

}  // namespace steam::detail
