// The per-frame cheat commands, with entries chosen as the menu leaves them
// (chosen, delivered) and the game's side recorded through the hooks.
#include "engine/shell/cheat_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/input_control.h"
#include "engine/media/steamworks_handler.h"
#include "engine/shell/cheat_menu.h"
#include "engine/shell/cheat_table.h"
#include "engine/shell/main_loop.h"
#include "game/assembly/cheat_command_hooks.h"
#include "game/assembly/cheat_scenarios.h"
#include "game/world/debug/cheat_music.h"
#include "game/world/progress/stage_records.h"
#include "steam/steam_api.h"
#include "tests/support/renew.h"
#include "tests/support/save_stores.h"
#include "tests/support/scripted_scene_entries.h"
#include "tests/support/steam_test_double.h"
#include "tests/support/temp_dir.h"

namespace {

// Each hook replaced in SetUp appends one line here, so a test checks the order and arguments of
// the game-side calls by comparing a single list of strings.
std::vector<std::string> g_events;
void Record(const std::string& e) { g_events.push_back(e); }

// Swaps the game's cheat hooks for recorders around each test and puts them back afterwards; each
// test also gets its own temporary directory and fresh save stores.
class CheatCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are global and shared by every test, so a copy is taken before any hook is
        // replaced, and TearDown restores the game's own set from it.
        savedHooks_ = GetCheatCommandHooks();
        g_events.clear();
        // Achievements are registered before each test so that the acunlock and aclock commands
        // find records in the registry.
        registerAchievements();

        // The two gameinit scene calls are recorded too, so a stage jump shows the world being
        // reinitialised before the stage is requested.
        ScriptedSceneEntries::Calls& e = scenes_.emplace().replaced;
        e.gameinit_game = [] { Record("gameinit_game"); };
        e.gameinit_finalize_and_start = [] { Record("gameinit_finalize_and_start"); };
        CheatCommandHooks& h = GetCheatCommandHooks();
        // Filling first and overwriting afterwards means only these five hooks are observed; every
        // other hook keeps the game's behaviour.
        FillCheatCommandHooks(h);  // the game's rows and steps; the calls below are recorded instead
        h.setScenarioAndStage = [](int scenario, int stage) {
            Record("setScenarioAndStage " + std::to_string(scenario) + " " + std::to_string(stage));
        };
        // Records scenario, stage and the boss flag in that order; the jump cases read the fourth
        // event and expect the flag to be 0.
        h.requestStageStart = [](int scenario, int stage, int atBoss) {
            Record("requestStageStart " + std::to_string(scenario) + " " + std::to_string(stage) + " " +
                   std::to_string(atBoss));
            return 0;
        };
        h.takeStageStartSnapshot = [] { Record("takeStageStartSnapshot"); };
        h.unlockAllContent = [](bool silent) { Record(silent ? "unlockAllContent silent" : "unlockAllContent"); };
        h.markItemObtained = [](StringCode item) { Record("markItemObtained " + std::to_string(item)); };
    }
    void TearDown() override {
        scenes_.reset();
        GetCheatCommandHooks() = savedHooks_;
        if (steam::SteamUserStats() != nullptr) steam::SteamAPI_Shutdown();
        steam::ResetStandInBehaviour();
        SteamworksHandler::GetInstance().enabled = 0;
    }

    static CheatMenu& menu() { return CheatMenu::GetInstance(); }
    static AchievementRegistry& registry() { return AchievementRegistry::GetInstance(); }

    // As the menu leaves a command chosen in it, in the frame after closing.
    static void Choose(const std::string& key) {
        // Writes the state directly and raises delivered, bypassing the menu's own input; the key
        // has to have been added to the menu already.
        menu().entries.find(StrCode(key)).value().state = true;
        menu().delivered = true;
    }
    // anyToggleOn is recomputed over all entries because the tests write states directly and never
    // go through the menu.
    static void SetToggle(const std::string& key, bool on) {
        menu().entries.find(StrCode(key)).value().state = on;
        menu().anyToggleOn = false;
        for (const auto& [code, e] : menu().entries) menu().anyToggleOn |= e.toggleable && e.state;
    }
    // One whole frame, with the menu's key check running before the commands; this lets tests show
    // that a command chosen in an earlier frame does not run again.
    static void NextFrame() {
        menu().CheckMenuKey();
        runCheatCommands();
    }

    TempDir dir_{true};  // the Steam stand-in keeps its file here
    FreshSaveStores stores_;

private:
    std::optional<ScriptedSceneEntries> scenes_;
    CheatCommandHooks savedHooks_;
};

// With no table built, clearing the override is the only effect: no hook fires, no tutorial flag
// is saved and no stage reach is counted, even though entries with the game's keys are chosen.
TEST_F(CheatCommandsTest, WithoutTheTableOnlyTheOverrideIsWritten) {
    menu().AddToggle("orBGM--title", "root", "", "");
    menu().AddEntry("unlock-bunch-o-thing", "root", "", "");
    menu().AddEntry("jumpto1-1", "root", "", "");
    Choose("unlock-bunch-o-thing");
    Choose("jumpto1-1");
    SetToggle("orBGM--title", true);
    // A stale override shows that the commands rewrite it every frame, and set it to 0 when no
    // table track matches.
    menu().overrideBgmId = 1234;
    runCheatCommands();
    EXPECT_EQ(menu().overrideBgmId, 0u);
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(GameStore().HasInt(kTutorialPlayedCategory, 0));
    EXPECT_EQ(getStageReachCount(1, 1), 0);
}

// The winner is the toggle that comes last in kCheatMusic order, not the one switched on last. For
// example, sc2-stage1 beats title even though title was switched on afterwards.
TEST_F(CheatCommandsTest, TheLastMusicToggleOnInTableOrderWins) {
    buildCheatTable();
    struct Case {
        std::vector<std::string> on;  // in the order they were switched on
        const char* plays;            // null: no override
    };
    const Case cases[] = {
        {{}, nullptr},
        {{"orBGM--title"}, "title"},
        {{"orBGM--sc2-stage1", "orBGM--title"}, "sc2-stage1"},
        {{"orBGM--titletest", "orBGM--stage1"}, "titletest"},
        {{"orBGM--boss1-tovia", "orBGM--boss2-nadele", "orBGM--stage2"}, "boss2-nadele"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plays ? c.plays : "none");
        // Every music toggle is switched off first, so each case starts from none whatever the
        // previous case left on.
        for (const CheatMusicTrack& m : kCheatMusic) SetToggle(std::string("orBGM--") + m.bgmId, false);
        for (const std::string& key : c.on) SetToggle(key, true);
        // Checking over two frames shows the override is held steady, not only set once.
        for (int frame = 0; frame < 2; ++frame) {
            NextFrame();
            EXPECT_EQ(menu().overrideBgmId, c.plays ? StrCode(c.plays) : 0u);
        }
    }
}

// The command unlocks silently, so the unlock adds no pop-up of its own, and then queues exactly
// one pop-up. Choosing it again after the unlock still queues another.
TEST_F(CheatCommandsTest, AchievementCommandUnlocksSilentlyAndShowsThePopupEveryTime) {
    buildCheatTable();
    const StringCode code = StrCode("sc1-clear1");
    Choose("acunlock--sc1-clear1");
    runCheatCommands();
    EXPECT_TRUE(registry().IsUnlocked(code));
    // The unlock is saved as 1 under the registry's unlocked category, keyed by the achievement's
    // code.
    EXPECT_EQ(GameStore().GetInt(registry().unlockedCategory, code), 1) << "saved";
    ASSERT_EQ(registry().announcer->popups.size(), 1u) << "one pop-up, not the unlock's own as well";
    EXPECT_EQ(registry().announcer->popups[0].code, code);

    // A frame with no new choice adds no pop-up, which shows the earlier choice has been consumed.
    NextFrame();
    EXPECT_EQ(registry().announcer->popups.size(), 1u) << "delivered once";
    Choose("acunlock--sc1-clear1");
    runCheatCommands();
    EXPECT_EQ(registry().announcer->popups.size(), 2u) << "again, although unlocked already";
    // Only the chosen achievement changes; its neighbour stays locked.
    EXPECT_FALSE(registry().IsUnlocked(StrCode("sc1-clear2")));
}

// Three achievements are unlocked both locally and on Steam, and then aclock runs. Local records
// and saves are cleared in all four cases, but Steam's copies are cleared only when the handler is
// enabled and the API is still running.
TEST_F(CheatCommandsTest, LockAllLocksEveryAchievementAndTellsSteamOnlyWhenItRuns) {
    const char* names[] = {"sc1-clear1", "sc2-wideattack", "tutorial-complete"};
    struct Case {
        bool enabled, started;
        bool steamCleared;
    };
    // Only the first case has both enabled and started set, so only that case expects Steam to be
    // cleared.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.started));
        // The menu, store and achievements are renewed and the table rebuilt, so no unlock or
        // toggle carries over from the previous case.
        test_support::Renew(menu());
        test_support::Renew(GameStore());
        test_support::RenewAchievements();
        registerAchievements();
        buildCheatTable();
        steam::ResetStandInBehaviour();
        ASSERT_TRUE(steam::SteamAPI_Init(480));
        SteamworksHandler::GetInstance().enabled = 1;
        for (const char* name : names) registry().Unlock(StrCode(name), 1);
        if (!c.started) steam::SteamAPI_Shutdown();
        SteamworksHandler::GetInstance().enabled = c.enabled;

        Choose("aclock");
        runCheatCommands();
        // Every record in the registry has to read as locked, not just the three that were
        // unlocked.
        for (const auto& [code, record] : registry().records) EXPECT_EQ(record.unlocked, 0) << record.steamName;
        for (const char* name : names)
            EXPECT_EQ(GameStore().GetInt(registry().unlockedCategory, StrCode(name)), 0) << name << " saved";
        if (!c.started) {
            ASSERT_TRUE(steam::SteamAPI_Init(480));
        }
        for (const char* name : names) {
            bool achieved = false;
            ASSERT_TRUE(steam::SteamUserStats()->GetAchievement(name, &achieved));
            EXPECT_EQ(achieved, !c.steamCleared) << name;
        }
        steam::SteamAPI_Shutdown();
    }
}

// A jump reinitialises through both gameinit entries, sets the scenario and stage, requests the
// stage start (not at the boss) and takes the snapshot, in exactly that order.
TEST_F(CheatCommandsTest, StageJumpReinitialisesAndRequestsTheStage) {
    buildCheatTable();
    Choose("jumpto2-3");
    runCheatCommands();
    const std::vector<std::string> expected = {"gameinit_game", "gameinit_finalize_and_start",
                                               "setScenarioAndStage 2 3", "requestStageStart 2 3 0",
                                               "takeStageStartSnapshot"};
    EXPECT_EQ(g_events, expected);

    struct Case {
        const char* key;
        const char* request;
    };
    // jumptoS-N keys map to scenario S, while the side-scenario keys jumptos1-N map to scenario
    // 101.
    const Case cases[] = {{"jumpto1-1", "requestStageStart 1 1 0"},   {"jumpto1-4", "requestStageStart 1 4 0"},
                          {"jumpto2-1", "requestStageStart 2 1 0"},   {"jumpto2-4", "requestStageStart 2 4 0"},
                          {"jumptos1-1", "requestStageStart 101 1 0"}, {"jumptos1-3", "requestStageStart 101 3 0"}};
    for (const Case& c : cases) {
        g_events.clear();
        Choose(c.key);
        runCheatCommands();
        // Every jump yields the same five events, with the request at index 3.
        ASSERT_EQ(g_events.size(), 5u) << c.key;
        EXPECT_EQ(g_events[3], c.request);
    }
    g_events.clear();
    NextFrame();
    EXPECT_TRUE(g_events.empty()) << "each jump runs once";
}

// With both variants chosen in one frame, the normal one runs first and then the silent one, each
// marking the same seven items. The stage and scenario counts still rise by only one.
TEST_F(CheatCommandsTest, UnlockEverythingRunsTheNormalCommandFirstAndCountsOnce) {
    buildCheatTable();
    Choose("unlock-bunch-o-thing-silently");
    Choose("unlock-bunch-o-thing");
    runCheatCommands();
    std::vector<std::string> items;
    for (const char* item : {"pudding", "mallet", "magnet", "belt", "glove", "parasol", "1up"})
        items.push_back("markItemObtained " + std::to_string(StrCode(item)));
    std::vector<std::string> expected = {"unlockAllContent"};
    expected.insert(expected.end(), items.begin(), items.end());
    expected.push_back("unlockAllContent silent");
    expected.insert(expected.end(), items.begin(), items.end());
    EXPECT_EQ(g_events, expected);

    // Scenarios 1 and 2 get all four stages reached and one clear each; scenario 101 gets nothing,
    // and both tutorials are marked as played.
    for (int scenario : {1, 2}) {
        for (int stage = 1; stage <= 4; ++stage)
            EXPECT_EQ(getStageReachCount(scenario, stage), 1) << scenario << "-" << stage;
        EXPECT_EQ(getScenarioClearCount(scenario), 1) << scenario;
    }
    EXPECT_EQ(getStageReachCount(101, 1), 0);
    EXPECT_EQ(GameStore().GetInt(kTutorialPlayedCategory, 0), 1);
    EXPECT_EQ(GameStore().GetInt(kTutorial2PlayedCategory, 0), 1);

    // Either alone counts as well.
    g_events.clear();
    Choose("unlock-bunch-o-thing-silently");
    runCheatCommands();
    EXPECT_EQ(g_events.front(), "unlockAllContent silent");
    EXPECT_EQ(getStageReachCount(2, 4), 2);
    EXPECT_EQ(getScenarioClearCount(1), 2);
}

}  // namespace
