#pragma once
// What the Steam stand-in of this build keeps and how it can be told to
// behave (tests set the behaviour through their test double).
#include "steam/steam_api.h"

namespace steam {

// The local file that keeps achievements, in the working directory.
constexpr const char* kStatsFile = "steam_standin_stats.txt";

// Until a test chooses one, the environment variable STEAM_STANDIN decides:
// a comma-separated list of "fail-init", "no-user-stats", "no-user",
// "logged-off", "stats-fail" and "controller".
struct StandInBehaviour {
    bool failInit = false;         // SteamAPI_Init fails
    bool withoutUserStats = false; // SteamUserStats() stays null
    bool withoutUser = false;      // SteamUser() stays null
    bool loggedOff = false;        // the user is not logged on
    int statsResult = kResultOK;   // result of UserStatsReceived
    int controllers = 0;           // connected Steam Input controllers, 0..16
};

}  // namespace steam
