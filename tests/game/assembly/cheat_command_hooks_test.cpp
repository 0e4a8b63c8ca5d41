// The game's side of the cheat commands: the real hooks on the game object,
// the unlock registry and the game store, run through runCheatCommands.
#include "game/assembly/cheat_command_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/input_control.h"
#include "engine/shell/cheat_commands.h"
#include "engine/shell/cheat_menu.h"
#include "engine/shell/cheat_table.h"
#include "engine/shell/main_loop.h"
#include "game/assembly/scene_entry_table.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/run/section_start.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_fixture.h"

namespace {

// Swaps in the game's scene entries and the game's real cheat hooks, then builds the cheat table;
// TearDown puts the saved entries and hooks back because both are process-wide.
class CheatCommandHooksTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        savedEntries_ = &GetSceneEntries();
        savedHooks_ = GetCheatCommandHooks();
        SetSceneEntries(&scenes_);
        FillCheatCommandHooks(GetCheatCommandHooks());
        buildCheatTable();
    }
    void TearDown() override {
        SetSceneEntries(savedEntries_);
        GetCheatCommandHooks() = savedHooks_;
    }
    // Switches one menu entry on and marks the menu as delivered so runCheatCommands acts on it;
    // the key must name an existing entry.
    static void Choose(const char* key) {
        CheatMenu& menu = CheatMenu::GetInstance();
        menu.entries.find(StrCode(key)).value().state = true;
        menu.delivered = true;
    }
    // The unlock ids waiting in the notice slots, in slot order.
    static std::vector<uint64_t> Notices() {
        std::vector<uint64_t> out;
        for (int slot = 0; slot < kUnlockNoticeSlots; ++slot) {
            const StringCode held = GameStore().GetCode(UnlockNoticeCategory, static_cast<StringCode>(slot));
            if (held != 0) out.push_back(held);
        }
        return out;
    }

private:
    TempDir dir_{true};  // game initialisation writes the save files
    GameSceneEntries scenes_;
    SceneEntries* savedEntries_ = nullptr;
    CheatCommandHooks savedHooks_;
};

// Every practice field is set before the jump so the test can see it cleared; trainingMode ends at
// 1 and medalsQualified at 1.
TEST_F(CheatCommandHooksTest, StageJumpLeavesTrainingAndStartsTheStageWithSnapshots) {
    game().training = 1;
    game().trainingScenario = 2;
    game().trainingStage = 99;
    game().trainingSection = 5;
    game().trainingMode = 0;
    game().trainingBgmId = 77;
    game().bossStartPlayer.flags = 1;

    Choose("jumpto2-3");
    // Runs the stage jump: stage 2-3 is started with its own song, turn limit 451 and spawner, the
    // stage-start snapshot becomes a byte copy of the live player, and the boss-start snapshot's
    // flag bit 1 is cleared.
    runCheatCommands();
    EXPECT_EQ(game().scenario, 2);
    EXPECT_EQ(game().stage, 3);
    EXPECT_EQ(game().training, 0);
    EXPECT_EQ(game().trainingScenario, 0);
    EXPECT_EQ(game().trainingStage, 0);
    EXPECT_EQ(game().trainingSection, 0);
    EXPECT_EQ(game().trainingMode, 1);
    EXPECT_EQ(game().medalsQualified, 1);
    EXPECT_EQ(game().trainingBgmId, 0u);
    ASSERT_EQ(game().sectionStartPending, 1);
    const SectionStartRequest& r = game().sectionStartRequest;
    EXPECT_EQ(r.bgm[0], StrCode("sc2-stage3"));
    EXPECT_EQ(r.turnLimit, 451);
    EXPECT_EQ(r.firstBeat, 1);
    EXPECT_EQ(r.skipMusic, 0);
    EXPECT_EQ(r.spawnerMovementKey, StrCode("mp_spawner_sc2_stage3"));
    EXPECT_EQ(memcmp(&game().stageStartPlayer, &live().player, sizeof(Entity)), 0);
    EXPECT_EQ(game().bossStartPlayer.flags & 1, 0u) << "the boss-start snapshot is reset";
}

// Toggle entries take effect through anyToggleOn rather than delivered; on, the override is the
// song named after the "orBGM--" prefix, and off, it goes back to 0.
TEST_F(CheatCommandHooksTest, MusicToggleReachesTheSectionStart) {
    EXPECT_EQ(sectionBgmOverride(), 0u);
    CheatMenu& menu = CheatMenu::GetInstance();
    menu.entries.find(StrCode("orBGM--boss2-nadele")).value().state = true;
    menu.anyToggleOn = true;
    runCheatCommands();
    EXPECT_EQ(sectionBgmOverride(), StrCode("boss2-nadele"));
    menu.entries.find(StrCode("orBGM--boss2-nadele")).value().state = false;
    runCheatCommands();
    EXPECT_EQ(sectionBgmOverride(), 0u);
}

TEST_F(CheatCommandHooksTest, UnlockEverythingQueuesNoticesOnlyTheFirstTime) {
    // Both commands are chosen for the same run; the announcing one runs first, so every id in the
    // registry's order is queued before the silent one finds nothing left to unlock.
    Choose("unlock-bunch-o-thing");
    Choose("unlock-bunch-o-thing-silently");
    runCheatCommands();
    const std::vector<uint64_t>& order = UnlockRegistry::GetInstance().order;
    EXPECT_EQ(Notices(), order) << "the normal command runs first, so every unlock is announced";
    for (uint64_t id : order) EXPECT_TRUE(isContentUnlocked(id));
    for (const char* item : {"pudding", "mallet", "magnet", "belt", "glove", "parasol", "1up"})
        EXPECT_EQ(GameStore().GetInt(ObtainedItemCategory, StrCode(item)), 1) << item;
    // Two further game-store int records under raw codes, each set to 1 by the unlock.
    EXPECT_EQ(GameStore().GetInt(0xe838298ee8289d16ull, 0), 1);
    EXPECT_EQ(GameStore().GetInt(0x227c39b00cf4de15ull, 0), 1);

    // Running it again with everything already unlocked queues no new notice, leaving the list
    // unchanged.
    Choose("unlock-bunch-o-thing");
    runCheatCommands();
    EXPECT_EQ(Notices(), order) << "nothing new to announce";
}

// The silent command alone still unlocks content but leaves every notice slot empty.
TEST_F(CheatCommandHooksTest, SilentUnlockQueuesNoNotice) {
    Choose("unlock-bunch-o-thing-silently");
    runCheatCommands();
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(isContentUnlocked(UnlockScenario2));
    EXPECT_TRUE(isContentUnlocked(UnlockEndingSeen));
}

}  // namespace
