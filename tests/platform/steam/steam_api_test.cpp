#include "steam/steam_api.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/steam_test_double.h"
#include "tests/support/kit_log_capture.h"
#include "tests/support/permission_bits.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t kApp = 4242;

// Runs each test in a fresh working directory with the default behaviour.
class SteamStandIn : public ::testing::Test {
protected:
    SteamStandIn() : dir_(true) {}
    // An empty behaviour is the default: init succeeds, the user is logged on and no controller is
    // connected.
    void SetUp() override { steam::SetStandInBehaviour({}); }
    void TearDown() override {
        // Shutting down and resetting here keeps one test's init and behaviour from leaking into
        // the next.
        steam::SteamAPI_Shutdown();
        steam::ResetStandInBehaviour();
    }
    TempDir dir_;
};

// Records every callback of the four kinds the game listens to.
struct Recorder {
    // One tag per callback kind, in arrival order, so a test can compare the sequence across
    // kinds.
    std::vector<int> order;
    std::vector<steam::UserStatsReceived> received;
    std::vector<steam::UserStatsStored> stored;
    std::vector<std::string> achievements;
    std::vector<int> overlay;

    void OnOverlay(steam::GameOverlayActivated* d) { order.push_back(331), overlay.push_back(d->active); }
    void OnReceived(steam::UserStatsReceived* d) { order.push_back(1101), received.push_back(*d); }
    void OnStored(steam::UserStatsStored* d) { order.push_back(1102), stored.push_back(*d); }
    void OnAchievement(steam::UserAchievementStored* d) {
        order.push_back(1103);
        achievements.push_back(d->achievementName);
        EXPECT_EQ(d->gameId, kApp);
    }

    // Each member registers its handler on construction. The Recorder must stay put while they are
    // registered, because they hold its this pointer.
    steam::CallbackMember<Recorder, steam::GameOverlayActivated> a{this, &Recorder::OnOverlay};
    steam::CallbackMember<Recorder, steam::UserStatsReceived> b{this, &Recorder::OnReceived};
    steam::CallbackMember<Recorder, steam::UserStatsStored> c{this, &Recorder::OnStored};
    steam::CallbackMember<Recorder, steam::UserAchievementStored> d{this, &Recorder::OnAchievement};
};

TEST_F(SteamStandIn, InterfacesExistOnlyWhileInitialised) {
    // Before init every interface accessor returns null.
    EXPECT_EQ(steam::SteamUser(), nullptr);
    EXPECT_EQ(steam::SteamUserStats(), nullptr);
    EXPECT_EQ(steam::SteamInput(), nullptr);
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    ASSERT_NE(steam::SteamUser(), nullptr);
    ASSERT_NE(steam::SteamUserStats(), nullptr);
    ASSERT_NE(steam::SteamApps(), nullptr);
    ASSERT_NE(steam::SteamInput(), nullptr);
    EXPECT_TRUE(steam::SteamUser()->IsLoggedOn());
    EXPECT_EQ(steam::SteamUtils()->GetAppID(), kApp);
    const steam::SteamID user = steam::SteamUser()->GetSteamID();
    EXPECT_EQ(user.GetAccountID(), 1u);
    EXPECT_EQ(user.GetUnAccountInstance(), 1u);
    EXPECT_EQ(user.GetEAccountType(), 1);
    EXPECT_EQ(user.GetEUniverse(), 1);
    steam::SteamAPI_Shutdown();
    EXPECT_EQ(steam::SteamUtils(), nullptr);
}

TEST(SteamID, SplitsItsWords) {
    // The low 32 bits are the account id, 0x00ABCDEF. The next 20 bits are the instance, 0x23456.
    // The OR sets bits 52 to 55, the type, to 0xF, and the top byte is the universe, 0x04.
    const steam::SteamID id(0x0412345600ABCDEFull | (0xFull << 52));
    EXPECT_EQ(id.GetAccountID(), 0x00ABCDEFu);
    EXPECT_EQ(id.GetUnAccountInstance(), 0x23456u);
    EXPECT_EQ(id.GetEAccountType(), 0xF);
    EXPECT_EQ(id.GetEUniverse(), 0x04);
}

TEST_F(SteamStandIn, LanguageComesFromLang) {
    const char* old = std::getenv("LANG");
    const std::string saved = old != nullptr ? old : "";
    const struct {
        const char* lang;
        const char* language;
    } cases[] = {{"ja_JP.UTF-8", "japanese"}, {"ja", "japanese"}, {"en_US.UTF-8", "english"},
                 {"C", "english"},            {"", "english"},    {"JA_JP", "english"}};
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    for (const auto& c : cases) {
        setenv("LANG", c.lang, 1);
        // The language is read from LANG on each call, since LANG changes after init.
        EXPECT_STREQ(steam::SteamApps()->GetCurrentGameLanguage(), c.language) << c.lang;
    }
    unsetenv("LANG");
    EXPECT_STREQ(steam::SteamApps()->GetCurrentGameLanguage(), "english");
    // LANG is restored only if it was set before, so an unset LANG stays unset.
    if (old != nullptr) setenv("LANG", saved.c_str(), 1);
}

TEST_F(SteamStandIn, StoredAchievementsSurviveARestart) {
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    steam::UserStats* stats = steam::SteamUserStats();
    EXPECT_TRUE(stats->SetAchievement("sc1-clear1"));
    EXPECT_TRUE(stats->SetAchievement("practice-mode"));
    EXPECT_TRUE(stats->StoreStats());
    EXPECT_TRUE(stats->SetAchievement("set-but-never-stored"));
    // An empty achievement name is refused.
    EXPECT_FALSE(stats->SetAchievement(""));

    steam::SteamAPI_Shutdown();
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    bool achieved = false;
    ASSERT_TRUE(steam::SteamUserStats()->GetAchievement("sc1-clear1", &achieved));
    EXPECT_TRUE(achieved);
    steam::SteamUserStats()->GetAchievement("practice-mode", &achieved);
    EXPECT_TRUE(achieved);
    steam::SteamUserStats()->GetAchievement("set-but-never-stored", &achieved);
    // Achievements that were set but never stored are lost at shutdown; only stored ones are
    // written to the stats file.
    EXPECT_FALSE(achieved);

    // Clearing and storing takes it away again.
    steam::SteamUserStats()->ClearAchievement("sc1-clear1");
    steam::SteamUserStats()->StoreStats();
    steam::SteamAPI_Shutdown();
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    steam::SteamUserStats()->GetAchievement("sc1-clear1", &achieved);
    EXPECT_FALSE(achieved);
    steam::SteamUserStats()->GetAchievement("practice-mode", &achieved);
    EXPECT_TRUE(achieved);
    // The file is plain text with one "achievement <name>" line per achieved name.
    EXPECT_NE(dir_.Read(steam::kStatsFile).find("achievement practice-mode\n"), std::string::npos);
}

// A store the disk refuses reports failure, keeps the previous file (or
// whatever stands in its place) and leaves no temporary file behind; once the
// folder takes writes again the store succeeds.
TEST_F(SteamStandIn, AFailedStoreKeepsThePreviousStatsFile) {
    const std::string previous = "# kept\nachievement sc1-clear1\n";
    // In the second case a directory occupies the stats file's path, and the earlier contents live
    // in a file inside it.
    const std::string inside = std::string(steam::kStatsFile) + "/inside";
    const struct {
        const char* name;
        void (*arrange)(TempDir&, const std::string&);
        void (*refuse)();  // makes the folder refuse the write
        void (*allow)();
        std::string kept;  // the file checked byte for byte afterwards
    } cases[] = {
        {"read-only folder", [](TempDir& d, const std::string& p) { d.Write(steam::kStatsFile, p); },
         [] { ::chmod(".", 0555); }, [] { ::chmod(".", 0755); }, steam::kStatsFile},
        {"a folder where the file goes",
         [](TempDir& d, const std::string& p) { d.Write(std::string(steam::kStatsFile) + "/inside", p); }, [] {},
         [] { std::filesystem::remove_all(steam::kStatsFile); }, inside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(dir_, previous);
        ASSERT_TRUE(steam::SteamAPI_Init(kApp));
        ASSERT_TRUE(steam::SteamUserStats()->SetAchievement("practice-mode"));
        Recorder recorder;
        KitLogCapture log;
        // The refusal comes after init, so only the store meets it.
        c.refuse();
        {
            // The permission change may not bind here, for example for a user whom permission bits
            // do not restrict. The test then records a failure but goes on.
            PermissionBitsBind bind;
            if (!bind.active()) ADD_FAILURE() << "permission bits cannot be made to bind here";
            // The store's outcome is checked through its callback, not through its return value.
            steam::SteamUserStats()->StoreStats();
        }
        // The failure reaches listeners only as a UserStatsStored callback with a failing result.
        steam::SteamAPI_RunCallbacks();
        ASSERT_EQ(recorder.stored.size(), 1u);
        EXPECT_EQ(recorder.stored[0].result, steam::kResultFail);
        EXPECT_TRUE(log.Contains("cannot write"));
        EXPECT_EQ(dir_.Read(c.kept), previous);
        // A failed store must not leave its temporary file behind.
        EXPECT_FALSE(std::filesystem::exists(std::string(steam::kStatsFile) + ".tmp"));

        c.allow();
        EXPECT_TRUE(steam::SteamUserStats()->StoreStats());
        EXPECT_NE(dir_.Read(steam::kStatsFile).find("achievement practice-mode\n"), std::string::npos);
        steam::SteamAPI_Shutdown();
        // The file is removed so that the next case starts from its own arrangement.
        std::filesystem::remove(steam::kStatsFile);
    }
}

TEST_F(SteamStandIn, UnreadableStatsLinesAreSkippedAndLogged) {
    dir_.Write(steam::kStatsFile, "# header\nachievement good-one\nnonsense here\nachievement\nachievement a b\n");
    KitLogCapture log;
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    bool achieved = false;
    steam::SteamUserStats()->GetAchievement("good-one", &achieved);
    EXPECT_TRUE(achieved);
    // The comment header is not logged. The three bad lines are: one with no keyword, one with no
    // name and one with two names. Each is logged once, and the good line is still read.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.Contains("nonsense here"));
}

TEST_F(SteamStandIn, CallbacksWaitForRunCallbacksAndCarryTheirFields) {
    Recorder recorder;
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    steam::UserStats* stats = steam::SteamUserStats();
    ASSERT_TRUE(stats->RequestCurrentStats());
    stats->SetAchievement("sc1-clear1");
    stats->StoreStats();
    // Nothing is delivered until RunCallbacks, even though the requests have already been made.
    EXPECT_TRUE(recorder.order.empty());

    steam::SteamAPI_RunCallbacks();
    // Callbacks arrive in the order they were queued: stats received, stats stored, then one per
    // newly stored achievement.
    EXPECT_EQ(recorder.order, (std::vector<int>{1101, 1102, 1103}));
    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.received[0].result, steam::kResultOK);
    EXPECT_EQ(recorder.received[0].gameId, kApp);
    EXPECT_EQ(recorder.received[0].user.GetAccountID(), 1u);
    ASSERT_EQ(recorder.stored.size(), 1u);
    EXPECT_EQ(recorder.stored[0].result, steam::kResultOK);
    EXPECT_EQ(recorder.achievements, (std::vector<std::string>{"sc1-clear1"}));

    // Storing again announces only achievements new since the last store.
    stats->SetAchievement("sc1-clear1");
    stats->SetAchievement("sc1-clear2");
    // sc1-clear1 was already stored, so only sc1-clear2 is announced as new.
    stats->StoreStats();
    steam::SteamAPI_RunCallbacks();
    EXPECT_EQ(recorder.achievements, (std::vector<std::string>{"sc1-clear1", "sc1-clear2"}));
    steam::SteamAPI_RunCallbacks();
    // The first run delivered 3 callbacks and the second 2. A third run delivers nothing because
    // the queue was emptied.
    EXPECT_EQ(recorder.order.size(), 5u) << "each callback is delivered once";
}

TEST_F(SteamStandIn, CallbackMembersUnregisterThemselves) {
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    Recorder kept;
    {
        // This Recorder is destroyed before the callbacks run, so its members must unregister.
        // Otherwise dispatch would reach a dead object.
        Recorder gone;
        steam::QueueOverlayActivated(true);
    }
    steam::QueueOverlayActivated(false);
    steam::SteamAPI_RunCallbacks();
    // Events are queued regardless of listeners, so the kept Recorder receives both: active true
    // then false, recorded as 1 then 0.
    EXPECT_EQ(kept.overlay, (std::vector<int>{1, 0}));
}

TEST_F(SteamStandIn, OverlayNotificationPositionIsKept) {
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    // Bottom right is the position before any set.
    EXPECT_EQ(steam::GetOverlayNotificationPosition(), steam::kPositionBottomRight);
    steam::SteamUtils()->SetOverlayNotificationPosition(steam::kPositionTopRight);
    EXPECT_EQ(steam::GetOverlayNotificationPosition(), steam::kPositionTopRight);
}

TEST_F(SteamStandIn, SteamInputAnswersAsForNoController) {
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    steam::Input* input = steam::SteamInput();
    EXPECT_TRUE(input->Init(false));
    input->RunFrame();
    steam::InputHandle handles[steam::kMaxControllers];
    EXPECT_EQ(input->GetConnectedControllers(handles), 0);
    const steam::ActionSetHandle set = input->GetActionSetHandle("GameControls");
    const steam::DigitalActionHandle up = input->GetDigitalActionHandle("move_up");
    // Handles are issued by name even with no controller: they are nonzero, stable per name and
    // distinct across names.
    EXPECT_NE(set, 0u);
    EXPECT_NE(up, 0u);
    EXPECT_EQ(input->GetActionSetHandle("GameControls"), set) << "handles are stable";
    EXPECT_NE(input->GetDigitalActionHandle("move_down"), up);
    steam::SetDigitalActionDown("move_up", true);
    const steam::DigitalActionData data = input->GetDigitalActionData(1, up);
    // Handle 1 is no connected controller, so even a pressed action reads as inactive and not
    // down.
    EXPECT_FALSE(data.state);
    EXPECT_FALSE(data.active);
    int origins[steam::kMaxOrigins];
    EXPECT_EQ(input->GetDigitalActionOrigins(1, set, up, origins), 0);
    EXPECT_EQ(input->GetGlyphPathForOrigin(0), nullptr);
    input->ActivateActionSetLayer(steam::kAllControllers, set);
    steam::ActionSetHandle layers[steam::kMaxControllers];
    EXPECT_EQ(input->GetActiveActionSetLayers(1, layers), 0);
    EXPECT_FALSE(input->ShowBindingPanel(1));
    steam::SetDigitalActionDown("move_up", false);
}

TEST_F(SteamStandIn, DoubleConnectsAControllerWithActionsAndLayers) {
    steam::StandInBehaviour behaviour;
    behaviour.controllers = 2;
    steam::SetStandInBehaviour(behaviour);
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    steam::Input* input = steam::SteamInput();
    steam::InputHandle handles[steam::kMaxControllers];
    ASSERT_EQ(input->GetConnectedControllers(handles), 2);
    const steam::DigitalActionHandle ok = input->GetDigitalActionHandle("menu_select");
    // A connected controller reports the action as active but not down until it is pressed.
    EXPECT_TRUE(input->GetDigitalActionData(handles[1], ok).active);
    EXPECT_FALSE(input->GetDigitalActionData(handles[1], ok).state);
    steam::SetDigitalActionDown("menu_select", true);
    EXPECT_TRUE(input->GetDigitalActionData(handles[0], ok).state);
    // A pressed action reads as down on every connected controller at once.
    EXPECT_TRUE(input->GetDigitalActionData(handles[1], ok).state);
    steam::SetDigitalActionDown("menu_select", false);
    EXPECT_FALSE(input->GetDigitalActionData(handles[0], ok).state);

    const steam::ActionSetHandle layer = input->GetActionSetHandle("MenuLayer");
    input->ActivateActionSetLayer(steam::kAllControllers, layer);
    steam::ActionSetHandle layers[steam::kMaxControllers];
    // Activating for all controllers gives each of them the layer.
    ASSERT_EQ(input->GetActiveActionSetLayers(handles[1], layers), 1);
    EXPECT_EQ(layers[0], layer);
    input->DeactivateActionSetLayer(handles[1], layer);
    EXPECT_EQ(input->GetActiveActionSetLayers(handles[1], layers), 0);
    // Deactivating for one controller leaves the other's layer in place.
    EXPECT_EQ(input->GetActiveActionSetLayers(handles[0], layers), 1);
    EXPECT_FALSE(input->ShowBindingPanel(handles[0]));
}

TEST_F(SteamStandIn, DoubleBehavioursFromCodeAndEnvironment) {
    struct Case {
        const char* env;
        bool init, user, stats, loggedOn;
        int controllers;
    };
    const Case cases[] = {
        {"", true, true, true, true, 0},
        {"fail-init", false, false, false, false, 0},
        {"no-user-stats", true, true, false, true, 0},
        {"no-user", true, false, true, false, 0},
        {"logged-off,controller", true, true, true, false, 1},
        {"bogus,controller", true, true, true, true, 1},
    };
    // This clears the behaviour SetUp set in code, so each case is decided by STEAM_STANDIN alone.
    steam::ResetStandInBehaviour();
    for (const Case& c : cases) {
        setenv("STEAM_STANDIN", c.env, 1);
        EXPECT_EQ(steam::SteamAPI_Init(kApp), c.init) << c.env;
        EXPECT_EQ(steam::SteamUser() != nullptr, c.user) << c.env;
        EXPECT_EQ(steam::SteamUserStats() != nullptr, c.stats) << c.env;
        // Logged-on state is only checked when a user interface exists; "no-user" has none.
        if (steam::SteamUser() != nullptr) {
            EXPECT_EQ(steam::SteamUser()->IsLoggedOn(), c.loggedOn) << c.env;
        }
        // With a failed init there is no input interface to ask.
        if (steam::SteamInput() != nullptr) {
            steam::InputHandle handles[steam::kMaxControllers];
            EXPECT_EQ(steam::SteamInput()->GetConnectedControllers(handles), c.controllers) << c.env;
        }
        steam::SteamAPI_Shutdown();
    }
    unsetenv("STEAM_STANDIN");
}

TEST_F(SteamStandIn, FailedStatisticsAndLoggedOffRequests) {
    Recorder recorder;
    steam::StandInBehaviour behaviour;
    behaviour.statsResult = steam::kResultFail;
    steam::SetStandInBehaviour(behaviour);
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    // With a failing stats result the request is still accepted; the failure shows only in the
    // callback's result.
    EXPECT_TRUE(steam::SteamUserStats()->RequestCurrentStats());
    steam::SteamAPI_RunCallbacks();
    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(recorder.received[0].result, steam::kResultFail);
    steam::SteamAPI_Shutdown();

    behaviour = {};
    behaviour.loggedOff = true;
    steam::SetStandInBehaviour(behaviour);
    ASSERT_TRUE(steam::SteamAPI_Init(kApp));
    // A logged-off user cannot make the request at all, so it is refused outright.
    EXPECT_FALSE(steam::SteamUserStats()->RequestCurrentStats());
}

}  // namespace
