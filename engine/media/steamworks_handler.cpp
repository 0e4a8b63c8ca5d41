/*
 * Starts the Steam API for the game and handles the Steam callbacks it receives.
 * initialize_steamAPI runs only when the shared SteamworksHandler is enabled. It checks the Steam
 * interfaces, creates the SteamworksCallbackHandler that the handler owns, and asks for the user's
 * statistics when the user is logged on. The callbacks log what Steam sends. The overlay callback
 * raises the application's pause request, and the statistics callback sets statsReceived on
 * success or the handler's anythingWrong flag on failure.
 */
#include "engine/media/steamworks_handler.h"

#include "engine/media/media_parts.h"

#include "engine/base/log.h"
#include "engine/media/app_class.h"

// Returns the steamworks member of CurrentMediaParts, so each set of media parts has its own
// handler.
SteamworksHandler& SteamworksHandler::GetInstance() { return *CurrentMediaParts().steamworks; }

// The handler owns the callback handler that initialize_steamAPI creates.
SteamworksHandler::~SteamworksHandler() { delete callbackHandler; }

void SteamworksHandler::SetAnythingWrongFlag(const char* reason) {
    // The flag is set here and nowhere cleared in these files. The reason goes to the error log on
    // its own line.
    anythingWrong = 1;
    Log::Error("SteamworksHandler::SetAnythingWrongFlag", "something is wrong. reason below --");
    Log::Error("SteamworksHandler::SetAnythingWrongFlag", "%s", reason);
}

int initialize_steamAPI() {
    SteamworksHandler& handler = SteamworksHandler::GetInstance();
    // When disabled, this returns success without touching Steam.
    if (!handler.enabled) return 0;

    const char* source = "initialize_steamAPI";
    // Each failure returns -1 before the old callback handler is deleted, so that one stays in
    // place.
    if (!steam::SteamAPI_Init(handler.appId)) {
        Log::Fatal(source, "Steamworks API initialization failure.");
        return -1;
    }
    if (steam::SteamUserStats() == nullptr) {
        Log::Fatal(source, "SteamUserStats() is nullptr.  Probably the steamworks initialization has NOT succeeded.");
        return -1;
    }
    if (steam::SteamUser() == nullptr) {
        Log::Fatal(source, "SteamUser() is nullptr.  Probably the steamworks initialization has NOT succeeded.");
        return -1;
    }
    const bool loggedOn = steam::SteamUser()->IsLoggedOn();
    // Not being logged on only warns: start-up goes on, but no statistics are requested.
    if (!loggedOn) Log::Warning(source, "The user isn't logged on - some steam APIs may not work properly.");

    // A second start-up replaces the handler, so no callback arrives twice.
    delete handler.callbackHandler;
    handler.callbackHandler = nullptr;
    auto* callbacks = new SteamworksCallbackHandler();
    // The game id stays 0 when SteamUtils is unavailable.
    callbacks->gameId = steam::SteamUtils() != nullptr ? steam::SteamUtils()->GetAppID() : 0;

    if (loggedOn) {
        const bool requested = steam::SteamUserStats()->RequestCurrentStats();
        Log::Info("RequestStats", "SteamUserStats()->RequestCurrentStats() result: %s", requested ? "true" : "false");
    }

    handler.callbackHandler = callbacks;
    if (steam::SteamUtils() != nullptr) steam::SteamUtils()->SetOverlayNotificationPosition(steam::kPositionTopRight);
    // The input manager initialises Steam Input again with explicit frame updates.
    if (steam::SteamInput() != nullptr) steam::SteamInput()->Init(false);
    return 0;
}

void SteamworksCallbackHandler::SteamCB_OnGameOverlayActivated(steam::GameOverlayActivated* pCallback) {
    const char* source = "SteamCB_OnGameOverlayActivated";
    Log::Info(source, "Steamworks Callback active: SteamCB_OnGameOverlayActivated");
    // Only activation acts; closing the overlay does not clear the pause request.
    if (pCallback->active) {
        Log::Info(source, "Overlay active: setting pause flag. You should pause the game now.");
        AppClass::GetInstance().SetPauseRequest(true);
    }
}

void SteamworksCallbackHandler::SteamCB_OnUserStatsReceived(steam::UserStatsReceived* pCallback) {
    const char* source = "SteamCB_OnUserStatsReceived";
    Log::Info(source, "Steamworks Callback active: SteamCB_OnUserStatsReceived");
    Log::Info(source, "pCallback->m_eResult : %d", pCallback->result);
    Log::Info(source, "pCallback->m_nGameID : %lld", static_cast<long long>(pCallback->gameId));
    Log::Info(source, "pCallback->m_steamIDUser ...");
    Log::Info(source, "    GetAccountID() : %d", static_cast<int>(pCallback->user.GetAccountID()));
    Log::Info(source, "    GetUnAccountInstance() : %d", static_cast<int>(pCallback->user.GetUnAccountInstance()));
    Log::Info(source, "    GetEAccountType() : %d", pCallback->user.GetEAccountType());
    Log::Info(source, "    GetEUniverse() : %d", pCallback->user.GetEUniverse());
    // Every result but success means the statistics are not usable.
    if (pCallback->result != steam::kResultOK) {
        SteamworksHandler::GetInstance().SetAnythingWrongFlag(
            "SteamCB_OnUserStatsReceived callback failed; make sure that your changes to steamworks web page is "
            "pushed to production properly");
        return;
    }
    Log::Info(source, "UserStats successfully received - achievements can be unlocked now");
    // statsReceived is set only here, and a later failed callback does not reset it.
    statsReceived = 1;
}

void SteamworksCallbackHandler::SteamCB_OnUserStatsStored(steam::UserStatsStored* pCallback) {
    const char* source = "SteamCB_OnUserStatsStored";
    Log::Info(source, "Steamworks Callback active: SteamCB_OnUserStatsStored");
    Log::Info(source, "pCallback->m_eResult : %d", pCallback->result);
    // Storing results are only logged, whatever the result is.
    Log::Info(source, "pCallback->m_nGameID : %lld", static_cast<long long>(pCallback->gameId));
}

void SteamworksCallbackHandler::SteamCB_OnAchievementStored(steam::UserAchievementStored* pCallback) {
    const char* source = "SteamCB_OnAchievementStored";
    Log::Info(source, "Steamworks Callback active: SteamCB_OnAchievementStored");
    Log::Info(source, "pCallback->m_bGroupAchievement : %s", pCallback->groupAchievement ? "YES" : "NO");
    Log::Info(source, "pCallback->m_nCurProgress : %d", static_cast<int>(pCallback->curProgress));
    Log::Info(source, "pCallback->m_nGameID : %lld", static_cast<long long>(pCallback->gameId));
    Log::Info(source, "pCallback->m_nMaxProgress : %d", static_cast<int>(pCallback->maxProgress));
    Log::Info(source, "achievement stored: %s", pCallback->achievementName);
}
