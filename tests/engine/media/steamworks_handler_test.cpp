/*
 * Tests initialize_steamAPI and the callback handler it installs, running against a Steam test
 * double whose behaviour each test sets before start-up. SetUp resets the double, enables the
 * SteamworksHandler singleton with a fixed app id and routes every log line into lines_. TearDown
 * deletes the callback handler, disables the handler and shuts the double down, so each test
 * starts with no callbacks. Callbacks are delivered only when a test calls SteamAPI_RunCallbacks,
 * so tests check the start-up lines first and the callback lines after.
 */
#include "engine/media/steamworks_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/media/app_class.h"
#include "tests/support/steam_test_double.h"
#include "tests/support/temp_dir.h"

namespace {

// App id handed to the handler. Callbacks report it back as m_nGameID, which is why 7777 appears
// in the expected lines.
constexpr uint32_t kApp = 7777;

class SteamStartUp : public ::testing::Test {
protected:
    SteamStartUp() : dir_(true) {}

    void SetUp() override {
        // Default behaviour lets start-up succeed, as SucceedsOnTheStandIn relies on.
        steam::SetStandInBehaviour({});
        SteamworksHandler& h = SteamworksHandler::GetInstance();
        // These singleton fields survive between tests, so each one is set explicitly.
        h.enabled = 1;
        h.appId = kApp;
        h.anythingWrong = 0;
        // The pause request is global. It is cleared here so the overlay test sees only its own
        // change.
        AppClass::GetInstance().SetPauseRequest(false);
        Log::SetCapture([this](const std::string& line) { lines_.push_back(line); });
    }

    void TearDown() override {
        Log::SetCapture(nullptr);
        SteamworksHandler& h = SteamworksHandler::GetInstance();
        // The fixture frees the handler that initialize_steamAPI created. Nulling the pointer
        // keeps the next test's nullptr checks meaningful.
        delete h.callbackHandler;
        h.callbackHandler = nullptr;
        h.enabled = 0;
        steam::SteamAPI_Shutdown();
        steam::ResetStandInBehaviour();
    }

    // Starts from the default behaviour and applies one change, so each case alters a single flag.
    void Behave(void (*change)(steam::StandInBehaviour&)) {
        steam::StandInBehaviour b;
        change(b);
        steam::SetStandInBehaviour(b);
    }

    // Starts Steam and forgets the start-up's lines.
    void StartUp() {
        // A failed ASSERT here returns only from this helper; the calling test keeps running.
        ASSERT_EQ(initialize_steamAPI(), 0);
        lines_.clear();
    }

    TempDir dir_;
    std::vector<std::string> lines_;
};

TEST_F(SteamStartUp, DisabledSteamIsLeftAlone) {
    SteamworksHandler::GetInstance().enabled = 0;
    EXPECT_EQ(initialize_steamAPI(), 0);
    // With enabled at 0 the API is never started, so the double reports no user and no handler is
    // created.
    EXPECT_EQ(steam::SteamUser(), nullptr);
    EXPECT_EQ(SteamworksHandler::GetInstance().callbackHandler, nullptr);
    EXPECT_TRUE(lines_.empty());
}

TEST_F(SteamStartUp, SucceedsOnTheStandIn) {
    ASSERT_EQ(initialize_steamAPI(), 0);
    // The stats request is the only start-up line. Its result arrives later as a callback.
    EXPECT_EQ(lines_, (std::vector<std::string>{
                          "[0/INFO: RequestStats()]: SteamUserStats()->RequestCurrentStats() result: true\n"}));
    SteamworksCallbackHandler* callbacks = SteamworksHandler::GetInstance().callbackHandler;
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->gameId, kApp);
    EXPECT_EQ(callbacks->statsReceived, 0);
    // Start-up moves the overlay notification position to the top right.
    EXPECT_EQ(steam::GetOverlayNotificationPosition(), steam::kPositionTopRight);

    lines_.clear();
    // Delivers the queued stats-received callback, which logs its fields and sets statsReceived to
    // 1.
    steam::SteamAPI_RunCallbacks();
    const char* s = "[0/INFO: SteamCB_OnUserStatsReceived()]: ";
    const std::vector<std::string> expected = {
        std::string(s) + "Steamworks Callback active: SteamCB_OnUserStatsReceived\n",
        std::string(s) + "pCallback->m_eResult : 1\n",
        std::string(s) + "pCallback->m_nGameID : 7777\n",
        std::string(s) + "pCallback->m_steamIDUser ...\n",
        std::string(s) + "    GetAccountID() : 1\n",
        std::string(s) + "    GetUnAccountInstance() : 1\n",
        std::string(s) + "    GetEAccountType() : 1\n",
        std::string(s) + "    GetEUniverse() : 1\n",
        std::string(s) + "UserStats successfully received - achievements can be unlocked now\n",
    };
    EXPECT_EQ(lines_, expected);
    EXPECT_EQ(callbacks->statsReceived, 1);
    EXPECT_EQ(SteamworksHandler::GetInstance().anythingWrong, 0);
}

TEST_F(SteamStartUp, FailuresAreFatalAndReturnMinusOne) {
    struct Case {
        void (*change)(steam::StandInBehaviour&);
        const char* line;
    };
    // Each case breaks one start-up check. Every case must log exactly one fatal line, return -1
    // and leave no handler behind.
    const Case cases[] = {
        {[](steam::StandInBehaviour& b) { b.failInit = true; },
         "[3/FATAL: initialize_steamAPI()]: Steamworks API initialization failure.\n"},
        {[](steam::StandInBehaviour& b) { b.withoutUserStats = true; },
         "[3/FATAL: initialize_steamAPI()]: SteamUserStats() is nullptr.  Probably the steamworks initialization "
         "has NOT succeeded.\n"},
        {[](steam::StandInBehaviour& b) { b.withoutUser = true; },
         "[3/FATAL: initialize_steamAPI()]: SteamUser() is nullptr.  Probably the steamworks initialization has NOT "
         "succeeded.\n"},
    };
    for (const Case& c : cases) {
        lines_.clear();
        Behave(c.change);
        EXPECT_EQ(initialize_steamAPI(), -1) << c.line;
        EXPECT_EQ(lines_, std::vector<std::string>{c.line});
        EXPECT_EQ(SteamworksHandler::GetInstance().callbackHandler, nullptr) << c.line;
        // The double is shut down between cases because TearDown runs only once for the whole
        // loop.
        steam::SteamAPI_Shutdown();
    }
}

TEST_F(SteamStartUp, LoggedOffUserIsWarnedAndStatsAreNotRequested) {
    // For a logged-off user, start-up still succeeds with a warning but skips RequestCurrentStats.
    // That is why RunCallbacks below logs nothing.
    Behave([](steam::StandInBehaviour& b) { b.loggedOff = true; });
    ASSERT_EQ(initialize_steamAPI(), 0);
    EXPECT_EQ(lines_, (std::vector<std::string>{"[1/WARNING: initialize_steamAPI()]: The user isn't logged on - some "
                                                "steam APIs may not work properly.\n"}));
    ASSERT_NE(SteamworksHandler::GetInstance().callbackHandler, nullptr);
    lines_.clear();
    steam::SteamAPI_RunCallbacks();
    EXPECT_TRUE(lines_.empty());
}

TEST_F(SteamStartUp, OverlayOpeningRequestsAPause) {
    StartUp();
    steam::SteamAPI_RunCallbacks();  // the statistics
    lines_.clear();

    // Closing the overlay only logs the callback line and leaves the pause request false.
    steam::QueueOverlayActivated(false);
    steam::SteamAPI_RunCallbacks();
    EXPECT_EQ(lines_, (std::vector<std::string>{"[0/INFO: SteamCB_OnGameOverlayActivated()]: Steamworks Callback "
                                                "active: SteamCB_OnGameOverlayActivated\n"}));
    EXPECT_FALSE(AppClass::GetInstance().GetPauseRequest());

    lines_.clear();
    steam::QueueOverlayActivated(true);
    steam::SteamAPI_RunCallbacks();
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[1],
              "[0/INFO: SteamCB_OnGameOverlayActivated()]: Overlay active: setting pause flag. You should pause the "
              "game now.\n");
    EXPECT_TRUE(AppClass::GetInstance().GetPauseRequest());

    // Closing the overlay leaves a raised request alone.
    steam::QueueOverlayActivated(false);
    steam::SteamAPI_RunCallbacks();
    EXPECT_TRUE(AppClass::GetInstance().GetPauseRequest());
}

TEST_F(SteamStartUp, AnyUnsuccessfulStatsResultIsAFailure) {
    // Every result other than 1, the value a successful run logs as m_eResult, counts as failure.
    // The callback then raises anythingWrong and logs the two error lines last.
    for (int result : {steam::kResultFail, 0, 3, 16}) {
        lines_.clear();
        // Reset for each case so every case proves that it raised the flag itself.
        SteamworksHandler::GetInstance().anythingWrong = 0;
        steam::StandInBehaviour b;
        b.statsResult = result;
        steam::SetStandInBehaviour(b);
        ASSERT_EQ(initialize_steamAPI(), 0);
        steam::SteamAPI_RunCallbacks();
        EXPECT_EQ(SteamworksHandler::GetInstance().anythingWrong, 1) << result;
        EXPECT_EQ(SteamworksHandler::GetInstance().callbackHandler->statsReceived, 0) << result;
        ASSERT_GE(lines_.size(), 3u);
        EXPECT_EQ(lines_[lines_.size() - 2],
                  "[2/ERROR: SteamworksHandler::SetAnythingWrongFlag()]: something is wrong. reason below --\n");
        EXPECT_EQ(lines_.back(),
                  "[2/ERROR: SteamworksHandler::SetAnythingWrongFlag()]: SteamCB_OnUserStatsReceived callback failed; "
                  "make sure that your changes to steamworks web page is pushed to production properly\n");
        // Shut down inside the loop so the next initialize_steamAPI starts on a fresh double.
        steam::SteamAPI_Shutdown();
    }
}

TEST_F(SteamStartUp, StoredStatisticsAndAchievementsAreLogged) {
    StartUp();
    steam::SteamAPI_RunCallbacks();
    lines_.clear();
    // Storing stats after setting an achievement yields two callbacks in order: stats stored, then
    // achievement stored naming sc1-clear1.
    steam::SteamUserStats()->SetAchievement("sc1-clear1");
    steam::SteamUserStats()->StoreStats();
    steam::SteamAPI_RunCallbacks();
    const std::vector<std::string> expected = {
        "[0/INFO: SteamCB_OnUserStatsStored()]: Steamworks Callback active: SteamCB_OnUserStatsStored\n",
        "[0/INFO: SteamCB_OnUserStatsStored()]: pCallback->m_eResult : 1\n",
        "[0/INFO: SteamCB_OnUserStatsStored()]: pCallback->m_nGameID : 7777\n",
        "[0/INFO: SteamCB_OnAchievementStored()]: Steamworks Callback active: SteamCB_OnAchievementStored\n",
        "[0/INFO: SteamCB_OnAchievementStored()]: pCallback->m_bGroupAchievement : NO\n",
        "[0/INFO: SteamCB_OnAchievementStored()]: pCallback->m_nCurProgress : 0\n",
        "[0/INFO: SteamCB_OnAchievementStored()]: pCallback->m_nGameID : 7777\n",
        "[0/INFO: SteamCB_OnAchievementStored()]: pCallback->m_nMaxProgress : 0\n",
        "[0/INFO: SteamCB_OnAchievementStored()]: achievement stored: sc1-clear1\n",
    };
    EXPECT_EQ(lines_, expected);
}

TEST_F(SteamStartUp, ASecondStartUpDoesNotDoubleTheCallbacks) {
    StartUp();
    // A second start-up must not register the callbacks again, so one RunCallbacks still gives a
    // single stats-received line.
    StartUp();
    steam::SteamAPI_RunCallbacks();
    int received = 0;
    // Each find result converts to 0 or 1, counting the lines that contain the marker.
    for (const std::string& line : lines_) received += line.find("Callback active: SteamCB_OnUserStatsReceived") != std::string::npos;
    EXPECT_EQ(received, 1);
}

}  // namespace
