// The practice-mode script turn by turn on a fresh world: the boss-rush
// hand-over, the prelude (achievement, talk, bosses), the start of the fight
// with its music, the restarts and the training mode that refills the HP;
// and the mastery medal award.
#include "game/training/practice_mode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "game/hud/hud_state.h"
#include "game/training/training_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/progress/training_stats.h"
#include "game/world/run/section_start.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr StringCode kPracticeScript = StrCode("mp_spawner_practiceMode");
constexpr StringCode kTalkScript = StrCode("mp_talk_spawner");

// Returns the row's table position, or -1 if no row matches; the script keeps this index in its
// section-row word.
int RowIndex(int scenario, int stage, int section) {
    const std::vector<BossSection>& table = getBossSectionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].scenario == scenario && table[i].stage == stage && table[i].section == section) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The first row whose three boss slots are all filled.
int ThreeBossRow() {
    const std::vector<BossSection>& table = getBossSectionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].members[0].kind && table[i].members[1].kind && table[i].members[2].kind) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

class PracticeModeTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        game().training = 1;
        game().trainingMode = kTrainingModePlain;
        // The prelude copies this turn into turnLimit, and the prelude test expects 37.
        game().currentTurn = 37;
        // The live columns of a run (gameinit_game).
        game().keptColumnMin = -5;
        game().keptColumnMax = 18;
    }
    Entity* StartScript(int scenario, int stage, int section) {
        game().trainingScenario = scenario;
        game().trainingStage = stage;
        game().trainingSection = section;
        // The script is created with the display look, so one entity runs both the script and its
        // display.
        return createSpawner(kPracticeScript, kPracticeDisplayLook);
    }
    // One turn of the script; `displayed` runs the display's first frame
    // before it.
    void Turn(Entity* script, bool displayed = true) {
        // The talk waits for Started, which the display's first frame sets. Passing false
        // therefore keeps the script in its prelude.
        if (displayed) script->animWork[kPracticeDisplayStarted] = 1;
        mp_spawner_practiceMode(script);
    }
    // Runs the prelude until the talk is up.
    void ToTalk(Entity* script) {
        // The loop stops once the state leaves the prelude. It is capped at four turns, and a
        // script that has not reached the talk by then fails the test.
        for (int i = 0; i < 4 && script->moveWork[kPracticeWordState] == kPracticeStatePrelude; ++i) Turn(script);
        ASSERT_EQ(script->moveWork[kPracticeWordState], kPracticeStateTalk);
    }
    Entity* Talk(Entity* script) {
        // The talk and boss handles are kept in the script's move words; getSpawnerPtr and
        // getEnemyPtr turn them back into entities.
        return getSpawnerPtr(static_cast<EntityHandle>(script->moveWork[kPracticeWordTalkSpawner]));
    }
    Entity* Boss(Entity* script, int slot) {
        return getEnemyPtr(static_cast<EntityHandle>(script->moveWork[kPracticeWordFirstBoss + slot]));
    }
    // Prelude and talk over: the fight is on.
    void ToFight(Entity* script) {
        ToTalk(script);
        // These tests end the talk by setting the talk spawner's word 1, and the next turn starts
        // the fight.
        Talk(script)->moveWork[1] = 1;
        Turn(script);
        ASSERT_EQ(script->moveWork[kPracticeWordState], kPracticeStateFight);
    }
    int LiveSpawners(StringCode movement) {
        int n = 0;
        for (const Entity& s : live().spawners) n += s.isLive() && s.movementKey == movement;
        return n;
    }
};

// Choosing the rush stage replaces the practice script with the scenario's rush spawner. Scenario
// 3 has no rush spawner, so no spawner is left live. In every case the section becomes
// kWholeFightSection.
TEST_F(PracticeModeTest, ABossRushChoiceHandsOverToTheScenariosRushScript) {
    const struct {
        int scenario;
        StringCode rush;  // 0: no script
    } cases[] = {
        {1, StrCode("mp_spawner_bossrush_sc1")},
        {2, StrCode("mp_spawner_bossrush_sc2")},
        {3, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* script = StartScript(c.scenario, kBossRushStage, 4);
        Turn(script, false);
        int liveSpawners = 0;
        for (const Entity& s : live().spawners) liveSpawners += s.isLive();
        EXPECT_EQ(liveSpawners, c.rush == 0 ? 0 : 1) << c.scenario;
        EXPECT_EQ(game().trainingSection, kWholeFightSection) << c.scenario;
        EXPECT_EQ(LiveSpawners(kPracticeScript), 0) << c.scenario;
        // The rush spawner carries the display look, so it is found by animation.
        const Entity* rush = findSpawnerByAnimation(kPracticeDisplayLook);
        if (c.rush == 0) {
            EXPECT_EQ(rush, nullptr) << c.scenario;
        } else {
            ASSERT_NE(rush, nullptr) << c.scenario;
            EXPECT_EQ(rush->movementKey, c.rush) << c.scenario;
        }
    }
}

TEST_F(PracticeModeTest, ThePreludeUnlocksTheAchievementUntilTheDisplayRunsThenTalksThreeTurnsLater) {
    // A non-zero streak shows that the prelude resets the statistics.
    TrainingStats::GetInstance().flawlessStreak = 4;
    Entity* script = StartScript(1, 1, 1);
    // Without the display running, the prelude unlocks the achievement and records the row, but
    // the turn count stays 0 and no talk starts.
    for (int i = 0; i < 3; ++i) Turn(script, false);
    EXPECT_EQ(script->moveWork[kPracticeWordState], kPracticeStatePrelude) << "no talk before the display runs";
    EXPECT_EQ(script->moveWork[kPracticeWordTurnCount], 0);
    EXPECT_EQ(Unlocks(), std::vector<StringCode>{StrCode("practice-mode")});
    EXPECT_EQ(TrainingStats::GetInstance().flawlessStreak, 0) << "the statistics start afresh";
    EXPECT_EQ(script->moveWork[kPracticeWordSectionRow], RowIndex(1, 1, 1));
    EXPECT_EQ(game().sectionState, 99);
    EXPECT_EQ(game().turnLimit, 37);

    Turn(script);
    Turn(script);
    EXPECT_EQ(script->moveWork[kPracticeWordState], kPracticeStatePrelude);
    EXPECT_EQ(LiveSpawners(kTalkScript), 0);
    // HP is set just before the talk starts, so the player snapshot in bossStartPlayer is taken on
    // that turn.
    live().player.hp = 4321;
    Turn(script);
    EXPECT_EQ(script->moveWork[kPracticeWordState], kPracticeStateTalk);
    EXPECT_EQ(script->moveWork[kPracticeWordTurnCount], 0);
    ASSERT_NE(Talk(script), nullptr);
    EXPECT_EQ(Talk(script)->movementKey, kTalkScript);
    EXPECT_EQ(Talk(script)->animationKey, StrCode("ap_talk_spawner"));
    // The talk spawner's sprite id carries the row's chosen music, which is non-zero for this row.
    EXPECT_EQ(Talk(script)->spriteId, getBossSectionTable()[RowIndex(1, 1, 1)].chosenBgm);
    EXPECT_NE(Talk(script)->spriteId, 0u);
    EXPECT_EQ(game().bossStartPlayer.hp, 4321) << "the player as the attempt starts";
    EXPECT_EQ(Unlocks().size(), 1u) << "unlocked only before the display ran";
}

TEST_F(PracticeModeTest, TheBossesComeSlotTwoFirstGuardedAndSlidingInFromTheRight) {
    const int index = ThreeBossRow();
    ASSERT_GE(index, 0);
    const BossSection& row = getBossSectionTable()[index];
    Entity* script = StartScript(row.scenario, row.stage, row.section);
    ToTalk(script);
    // Slot 0 stands at (9,0) and slots 1 and 2 at (10,-1) and (10,1). Each has prevX 16, flags
    // 0x101 and 500 HP.
    const struct {
        int slot, x, y;
    } cells[] = {{0, 9, 0}, {1, 10, -1}, {2, 10, 1}};
    for (const auto& c : cells) {
        const Entity* boss = Boss(script, c.slot);
        ASSERT_NE(boss, nullptr) << c.slot;
        EXPECT_EQ(boss->flags, 0x101u) << c.slot;
        EXPECT_EQ(boss->x, c.x) << c.slot;
        EXPECT_EQ(boss->y, c.y) << c.slot;
        EXPECT_EQ(boss->prevX, 16) << c.slot;
        EXPECT_EQ(boss->prevY, 0) << c.slot;
        EXPECT_EQ(boss->hp, 500) << c.slot;
        EXPECT_EQ(boss->maxHp, 500) << c.slot;
        EXPECT_EQ(boss->kind, row.members[c.slot].kind) << c.slot;
        EXPECT_EQ(boss->movementKey, row.members[c.slot].setupKey) << c.slot;
        EXPECT_EQ(boss->animationKey, row.members[c.slot].animationKey) << c.slot;
        EXPECT_EQ(boss->phasesCleared, row.phaseIndex) << c.slot;
        EXPECT_EQ(boss->phaseCount, row.phaseCount) << c.slot;
        EXPECT_EQ(boss->difficulty, script->difficulty) << c.slot;
    }
    // Pool slots are taken in creation order: slot 2's boss came first.
    const auto poolSlot = [](const Entity* e) { return e->handle >> kEntityHandleSerialBits; };
    EXPECT_LT(poolSlot(Boss(script, 2)), poolSlot(Boss(script, 1)));
    EXPECT_LT(poolSlot(Boss(script, 1)), poolSlot(Boss(script, 0)));
}

// trainingNoTempo is passed on as the request's noTempo. sectionStartPending is cleared just
// before the last turn, so the later check shows that turn raised it.
TEST_F(PracticeModeTest, TheFightStartsWhenTheTalkHasFinishedWithTheRowsMusic) {
    Entity* script = StartScript(1, 1, 1);
    const BossSection& row = getBossSectionTable()[RowIndex(1, 1, 1)];
    game().trainingNoTempo = 1;
    ToTalk(script);
    // Two more turns while the talk is unfinished keep the script talking.
    Turn(script);
    Turn(script);
    EXPECT_EQ(script->moveWork[kPracticeWordState], kPracticeStateTalk) << "the talk is still on";
    Talk(script)->moveWork[1] = 1;
    game().sectionStartPending = 0;
    Turn(script);
    EXPECT_EQ(script->moveWork[kPracticeWordState], kPracticeStateFight);
    EXPECT_EQ(script->moveWork[kPracticeWordTurnCount], 0);
    EXPECT_EQ(LiveSpawners(kTalkScript), 0) << "the finished talk's spawner goes";
    const Entity* boss = Boss(script, 0);
    ASSERT_NE(boss, nullptr);
    // The fight starts by clearing slot 0's guard and switching it to its phase movement.
    EXPECT_EQ(boss->flags & kEntityGuarded, 0u);
    EXPECT_EQ(boss->movementKey, row.members[0].phaseKey);

    ASSERT_TRUE(game().sectionStartPending);
    const SectionStartRequest& r = game().sectionStartRequest;
    // The request names no spawner and starts at beat 1 with the largest int32 turn limit. It
    // plays the row's four music layers and leaves layers 4 and 5 empty.
    EXPECT_EQ(r.spawnerMovementKey, 0u);
    EXPECT_EQ(r.spawnerAnimationKey, 0u);
    EXPECT_EQ(r.firstBeat, 1);
    EXPECT_EQ(r.turnLimit, 0x7fffffff);
    EXPECT_EQ(r.skipMusic, 0);
    EXPECT_EQ(r.noTempo, 1);
    for (int layer = 0; layer < 4; ++layer) EXPECT_EQ(r.bgm[layer], row.bgmLayers[layer]) << layer;
    EXPECT_EQ(r.bgm[4], 0u);
    EXPECT_EQ(r.bgm[5], 0u);
    EXPECT_STREQ(hudState().bossName, row.name);
    EXPECT_EQ(hudState().bossMarkers[0].code, row.markers[0]);
}

TEST_F(PracticeModeTest, TheBgmOverridePlaysAloneOnLayerZero) {
    const int index = ThreeBossRow();
    const BossSection& row = getBossSectionTable()[index];
    Entity* script = StartScript(row.scenario, row.stage, row.section);
    game().trainingBgmOverride = 1;
    game().trainingBgmId = StrCode("override-song");
    ToFight(script);
    const SectionStartRequest& r = game().sectionStartRequest;
    // The override song plays on layer 0, every other layer is empty, and noTempo stays 0 here.
    EXPECT_EQ(r.bgm[0], StrCode("override-song"));
    for (int layer = 1; layer < 6; ++layer) EXPECT_EQ(r.bgm[layer], 0u) << layer;
    EXPECT_EQ(r.noTempo, 0);
}

TEST_F(PracticeModeTest, AMissingTalkSpawnerKeepsTheScriptTalking) {
    Entity* script = StartScript(1, 1, 1);
    ToTalk(script);
    // A talk spawner cleared of its flags is never seen as finished within these five turns, so
    // the script keeps waiting.
    Talk(script)->flags = 0;
    for (int i = 0; i < 5; ++i) Turn(script);
    EXPECT_EQ(script->moveWork[kPracticeWordState], kPracticeStateTalk);
}

TEST_F(PracticeModeTest, RestartRequestsPutTheLiveBossesOnTheirPlayerLostPattern) {
    const int index = ThreeBossRow();
    const BossSection& row = getBossSectionTable()[index];
    // Both requests put the live bosses of slots 0 and 2 on their practice-lose movement and keep
    // their look. Defeat starts that movement at step 0 and leaves the attempt open. Retry starts
    // at step 3, marks the attempt failed and restarts the result timer at 0.
    const struct {
        int32_t request;
        int32_t step;
        bool closesAttempt;
    } cases[] = {
        {kPracticeRestartDefeat, 0, false},
        {kPracticeRestartRetry, 3, true},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* script = StartScript(row.scenario, row.stage, row.section);
        ToFight(script);
        // The script entity is also the display, so its result timer is read here.
        Entity* display = script;
        display->animWork[kPracticeDisplayResultTimer] = 250;
        TrainingStats& stats = TrainingStats::GetInstance();
        stats.currentBoss = StrCode("boss");
        stats.currentSection = StrCode("section");
        stats.lastSucceeded = true;
        Boss(script, 1)->flags = 0;  // slot 1's boss has gone
        script->moveWork[kPracticeWordRestartRequest] = c.request;
        Turn(script);
        // The request word is cleared once it has been handled.
        EXPECT_EQ(script->moveWork[kPracticeWordRestartRequest], 0) << c.request;
        for (int slot : {0, 2}) {
            const Entity* boss = Boss(script, slot);
            ASSERT_NE(boss, nullptr) << slot;
            EXPECT_EQ(boss->moveWork[0], c.step) << c.request << " slot " << slot;
            EXPECT_EQ(boss->movementKey, row.members[slot].practiceLoseKey) << c.request << " slot " << slot;
            EXPECT_EQ(boss->animationKey, row.members[slot].animationKey) << "the look stays";
        }
        EXPECT_EQ(stats.lastSucceeded, !c.closesAttempt) << c.request;
        EXPECT_EQ(display->animWork[kPracticeDisplayResultTimer], c.closesAttempt ? 0 : 250) << c.request;
    }
}

TEST_F(PracticeModeTest, RefillModeRefillsTheHpEveryTurnOfTheFightOnly) {
    // Refill mode restores HP to maxHp only on fight turns, so during the prelude and the talk the
    // 2000 stays.
    game().trainingMode = kTrainingModeRefill;
    Entity* script = StartScript(1, 1, 1);
    live().player.maxHp = 9000;
    live().player.hp = 2000;
    ToTalk(script);
    EXPECT_EQ(live().player.hp, 2000) << "not in the prelude";
    Talk(script)->moveWork[1] = 1;
    Turn(script);
    // HP is lowered after the fight's first turn, and the next turn brings it back to 9000.
    live().player.hp = 1000;
    Turn(script);
    EXPECT_EQ(live().player.hp, 9000);
}

TEST_F(PracticeModeTest, ABossInfoRequestShowsTheRowInTheBossDisplayOnce) {
    Entity* script = StartScript(1, 1, 1);
    ToFight(script);
    std::snprintf(hudState().bossName, sizeof hudState().bossName, "%s", "someone else");
    // The request word is cleared once handled, and the HUD's boss name is set back to the row's
    // name.
    script->moveWork[kPracticeWordBossInfoRequest] = 1;
    Turn(script);
    EXPECT_EQ(script->moveWork[kPracticeWordBossInfoRequest], 0);
    EXPECT_STREQ(hudState().bossName, getBossSectionTable()[RowIndex(1, 1, 1)].name);
}

TEST_F(PracticeModeTest, TheStateLineGoesToTheDebugListEveryTurn) {
    Entity* script = StartScript(1, 1, 1);
    // Two displayed turns give a turn count of 02 in the debug line.
    Turn(script);
    Turn(script);
    int colour = 0, lifetime = 0;
    ASSERT_TRUE(OnScreenMessage("STATE 00 -- TURN-COUNT 02", colour, lifetime));
    EXPECT_EQ(colour, 0x6600ff);
    EXPECT_EQ(lifetime, 40);
}

class MasteryMedalTest : public PracticeModeTest {
protected:
    // The fixture sets difficulty 2 and row (1,2,1), which the medal codes read by Medal address.
    void SetUp() override {
        PracticeModeTest::SetUp();
        game().difficulty = 2;
        // The script's section row points at the row that awardMasteryMedal's stored codes are
        // checked against.
        StartScript(1, 2, 1)->moveWork[kPracticeWordSectionRow] = RowIndex(1, 2, 1);
    }
    int32_t Medal(int difficulty, int grade) {
        return GameStore().GetInt(kMedalCategory, medalCode(1, 2, 1, difficulty, grade));
    }
};

// A positive streakNeeded is met by the streak alone. Otherwise the allowance caps the missed
// beats: -1 accepts any clear, and other negative allowances accept nothing. Each award is stored
// both at the current difficulty and at 9999.
TEST_F(MasteryMedalTest, TheRuleDecidesByStreakOrByMissedBeats) {
    const struct {
        int32_t streakNeeded, missAllowance, streak, missed;
        int expected;
    } cases[] = {
        {3, 0, 3, 9, 1},   // a streak rule ignores the misses
        {3, 0, 2, 0, 0},
        {0, 0, 0, 0, 1},   // no missed beat
        {0, 0, 5, 1, 0},
        {0, 3, 0, 3, 1},   // at most 3
        {0, 3, 0, 4, 0},
        {0, -1, 0, 40, 1},  // any clear
        {0, -2, 0, 0, 0},   // no other negative allowance holds
    };
    for (const auto& c : cases) {
        SetUp();
        TrainingStats& stats = TrainingStats::GetInstance();
        stats.flawlessStreak = c.streak;
        stats.totalMissedBeats = c.missed;
        EXPECT_EQ(awardMasteryMedal(kMedalSilver, c.streakNeeded, c.missAllowance), c.expected)
            << c.streakNeeded << "/" << c.missAllowance << " streak " << c.streak << " missed " << c.missed;
        EXPECT_EQ(Medal(2, kMedalSilver), c.expected);
        EXPECT_EQ(Medal(9999, kMedalSilver), c.expected);
    }
}

TEST_F(MasteryMedalTest, AMedalAlreadyHeldAtThisDifficultyIsNotAwardedAgain) {
    // A second award of the same grade at the same difficulty returns 0. Difficulty 3 earns the
    // medal again, while the 9999 entry stays 1 and countMedals counts the section once.
    EXPECT_EQ(awardMasteryMedal(kMedalBronze, 0, 3), 1);
    EXPECT_EQ(awardMasteryMedal(kMedalBronze, 0, 3), 0);
    game().difficulty = 3;
    EXPECT_EQ(awardMasteryMedal(kMedalBronze, 0, 3), 1) << "another difficulty";
    EXPECT_EQ(Medal(9999, kMedalBronze), 1);
    int sections = 0, gold = 0, silver = 0, bronze = 0;
    countMedals(sections, gold, silver, bronze, -1, 1, 2);
    EXPECT_EQ(bronze, 1) << "the any-difficulty copy counts sections, not difficulties";
    EXPECT_EQ(Medal(2, kMedalGold), 0);
}

TEST_F(MasteryMedalTest, NothingIsAwardedDuringTheGrazeSimulation) {
    // While simulating, the award returns 0 and stores nothing, even with allowance -1, which
    // would otherwise accept any clear.
    game().simulating = 1;
    EXPECT_EQ(awardMasteryMedal(kMedalBronze, 0, -1), 0);
    game().simulating = 0;
    EXPECT_EQ(Medal(2, kMedalBronze), 0);
}

}  // namespace
