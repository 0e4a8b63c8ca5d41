#pragma once
// Steam start-up and the Steam callbacks the game listens to: the overlay
// opening (which asks the game to pause), the user's statistics arriving,
// statistics stored and an achievement stored.
#include <cstdint>

#include "steam/steam_api.h"

class SteamworksCallbackHandler;

// Filled by the start-up code before initialize_steamAPI.
class SteamworksHandler {
public:
    static SteamworksHandler& GetInstance();
    SteamworksHandler() = default;
    ~SteamworksHandler();

    // Raises `anythingWrong` and logs why.
    void SetAnythingWrongFlag(const char* reason);

    uint8_t enabled = 0;        // Steam is used
    uint8_t anythingWrong = 0;  // the user statistics were refused
    uint32_t appId = 0;         // the store's application id
    SteamworksCallbackHandler* callbackHandler = nullptr;  // set once start-up succeeded

private:
    SteamworksHandler(const SteamworksHandler&) = delete;
    SteamworksHandler& operator=(const SteamworksHandler&) = delete;
};

class SteamworksCallbackHandler {
public:
    SteamworksCallbackHandler() = default;

    void SteamCB_OnGameOverlayActivated(steam::GameOverlayActivated* pCallback);
    void SteamCB_OnUserStatsReceived(steam::UserStatsReceived* pCallback);
    void SteamCB_OnUserStatsStored(steam::UserStatsStored* pCallback);
    void SteamCB_OnAchievementStored(steam::UserAchievementStored* pCallback);

    uint64_t gameId = 0;        // Steam's id of the running game
    uint8_t statsReceived = 0;  // the statistics arrived without error

private:
    // Registered on construction in this order, unregistered on destruction.
    steam::CallbackMember<SteamworksCallbackHandler, steam::GameOverlayActivated> overlayActivated{
        this, &SteamworksCallbackHandler::SteamCB_OnGameOverlayActivated};
    steam::CallbackMember<SteamworksCallbackHandler, steam::UserStatsReceived> userStatsReceived{
        this, &SteamworksCallbackHandler::SteamCB_OnUserStatsReceived};
    steam::CallbackMember<SteamworksCallbackHandler, steam::UserStatsStored> userStatsStored{
        this, &SteamworksCallbackHandler::SteamCB_OnUserStatsStored};
    steam::CallbackMember<SteamworksCallbackHandler, steam::UserAchievementStored> achievementStored{
        this, &SteamworksCallbackHandler::SteamCB_OnAchievementStored};
};

// Starts Steam when it is enabled: 0 on success or when Steam is not used,
// -1 (after a Fatal log line) when it cannot be used.
int initialize_steamAPI();
