// Scenario 1 stage 1's script: its spawns by STATE, the guards' upkeep and
// leave, its STATE lengths and the debug jumps, driven turn by turn.
#include "game/stages/scenario1/sc1_stage1_script.h"

#include <gtest/gtest.h>

#include "engine/media/input_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/stages/scenario1/sc1_stage1_enemies.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/renew.h"
#include "tests/support/world_fixture.h"

namespace {

// These are the movement keys the spawns are checked against. kGuard is the key that marks a
// guard.
constexpr StringCode kFairy00 = StrCode("mp_zakofairy_s1_00");
constexpr StringCode kFairy01 = StrCode("mp_zakofairy_s1_01");
constexpr StringCode kGuard = StrCode("mp_zakofairy_s1_05");

// The script is called directly on the spawner made here, and no enemy pattern is ever run.
// Spawned enemies therefore stay exactly as the spawn wrote them.
class Sc1Stage1ScriptTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The kept column range -5..18 includes column 16, where each spawn below starts its
        // slide-in.
        game().keptColumnMin = -5;
        game().keptColumnMax = 18;
        live().player.flags = kEntityLive;
        spawner = createSpawner(StrCode("mp_spawner_sc1_stage1"), StrCode("ap_spawner_sc1_stage1"));
        spawner->difficulty = kDifficultyNormal;
    }
    // Tests press debug-gonext and turn on the jumptoboss cheat, so both singletons are renewed to
    // keep those settings out of later tests.
    void TearDown() override {
        test_support::Renew(InputControl::GetInstance());
        test_support::Renew(CheatMenu::GetInstance());
    }
    void Turn() {
        // Enemies spawned on earlier turns have entered; new ones keep their
        // slide-in start so the test sees what the spawn wrote.
        mp_spawner_sc1_stage1(spawner);
    }
    // Marking the script initialised skips its own start-up. This lets a test begin mid-stage in
    // any STATE with a TURN-COUNT of 0.
    void Enter(int state) {
        spawner->moveWork[kStageWordInitialised] = 1;
        spawner->moveWork[kStageWordState] = state;
        spawner->moveWork[kStageWordTurnCount] = 0;
    }
    int State() const { return spawner->moveWork[kStageWordState]; }
    int Count() const { return spawner->moveWork[kStageWordTurnCount]; }
    std::vector<Entity*> Enemies() {
        std::vector<Entity*> out;
        for (Entity& e : live().enemies)
            if (e.isLive()) out.push_back(&e);
        return out;
    }
    // The word holds an enemy handle. Once that guard's flags are cleared, this returns null, as
    // the guard test below expects.
    Entity* Guard(int word) { return getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[word])); }

    Entity* spawner = nullptr;
};

// STATE 0 spawns one _01 fairy on row 0 on the second turn and two more on rows -1 and 1 on the
// fourth. After 16 turns in all, the script is in STATE 1.
TEST_F(Sc1Stage1ScriptTest, TheFirstEnemiesAreThreeRowOneFairiesOnTurnsTwoAndFour) {
    Turn();
    EXPECT_TRUE(Enemies().empty());
    Turn();
    auto enemies = Enemies();
    ASSERT_EQ(enemies.size(), 1u);
    Entity* first = enemies[0];
    EXPECT_EQ(first->movementKey, kFairy01);
    EXPECT_EQ(first->kind, kFairyLookA);
    EXPECT_EQ(first->animationKey, StrCode("ap_zakofairy"));
    EXPECT_EQ(first->x, 8);
    EXPECT_EQ(first->y, 0);
    // prevX 16 with x 8 is the slide-in start, and it is still there because no movement has run.
    EXPECT_EQ(first->prevX, 16);
    EXPECT_EQ(first->prevY, 0);
    EXPECT_EQ(first->hp, 8);
    EXPECT_EQ(first->prevHp, 8);
    EXPECT_EQ(first->maxHp, 8);
    EXPECT_EQ(first->guardTurns, 0);
    EXPECT_EQ(first->difficulty, kDifficultyNormal);
    Turn();
    EXPECT_EQ(Enemies().size(), 1u);
    Turn();
    enemies = Enemies();
    ASSERT_EQ(enemies.size(), 3u);
    EXPECT_EQ(enemies[1]->y, -1);
    EXPECT_EQ(enemies[2]->y, 1);
    for (int i = 5; i <= 16; ++i) Turn();
    EXPECT_EQ(Enemies().size(), 3u);  // nothing else in STATE 0
    EXPECT_EQ(State(), 1);
}

// The spawn-table row picks the kind, movement, look and a HP for each difficulty. Rows 7 and -1
// get row 0's fairy kind, movement and look.
TEST_F(Sc1Stage1ScriptTest, EnemyRowsTakeTheirHpByDifficultyAndAnUnknownRowIsRowZero) {
    struct Case {
        int row, difficulty, hp;
        StringCode kind, movement, look;
    };
    const Case cases[] = {
        {0, kDifficultyEasy, 8, kFairyLookA, kFairy00, StrCode("ap_zakofairy")},
        {0, kDifficultyHard, 10, kFairyLookA, kFairy00, StrCode("ap_zakofairy")},
        {2, kDifficultyNormal, 11, kFairyLookB, StrCode("mp_zakofairy_s1_02"), StrCode("ap_zakofairy")},
        {2, kDifficultyNightmare, 13, kFairyLookB, StrCode("mp_zakofairy_s1_02"), StrCode("ap_zakofairy")},
        {3, kDifficultyEasy, 9, kFairyLookC, StrCode("mp_zakofairy_s1_03"), StrCode("ap_zakofairy")},
        {4, kDifficultyLunatic, 22, kFairyLookD, StrCode("mp_zakofairy_s1_04"), StrCode("ap_zakofairy")},
        {5, kDifficultyEasy, 16, kFairyLookE, kGuard, StrCode("ap_zakofairy")},
        {6, kDifficultyEasy, 55, kCarrierLook, StrCode("mp_itemCarrier01"), StrCode("ap_fairy_itemCarrier")},
        {6, kDifficultyNormal, 64, kCarrierLook, StrCode("mp_itemCarrier01"), StrCode("ap_fairy_itemCarrier")},
        {6, kDifficultyHard, 70, kCarrierLook, StrCode("mp_itemCarrier01"), StrCode("ap_fairy_itemCarrier")},
        {7, kDifficultyNormal, 8, kFairyLookA, kFairy00, StrCode("ap_zakofairy")},
        {-1, kDifficultyNormal, 8, kFairyLookA, kFairy00, StrCode("ap_zakofairy")},
    };
    for (const Case& c : cases) {
        spawner->difficulty = c.difficulty;
        Entity* e = createEnemy();
        // The spawn returns the handle of the enemy it filled in and sets its flags to exactly
        // kEntityLive.
        EXPECT_EQ(spawnSc1Stage1Enemy(spawner, e, c.row, 5, -2), e->handle);
        EXPECT_EQ(e->hp, c.hp) << "row " << c.row << " difficulty " << c.difficulty;
        EXPECT_EQ(e->kind, c.kind) << c.row;
        EXPECT_EQ(e->movementKey, c.movement) << c.row;
        EXPECT_EQ(e->animationKey, c.look) << c.row;
        EXPECT_EQ(e->difficulty, c.difficulty);
        EXPECT_EQ(e->flags, uint64_t{kEntityLive});
    }
}

// STATE 10's three _00 fairies come on its first turn. On the eighth turn the STATE becomes 11
// with TURN-COUNT reset to 0, and the next turn counts 1.
TEST_F(Sc1Stage1ScriptTest, StateTenLastsEightTurnsWithItsFairiesOnTheFirst) {
    Enter(10);
    Turn();
    auto enemies = Enemies();
    ASSERT_EQ(enemies.size(), 3u);
    EXPECT_EQ(enemies[0]->y, 0);
    EXPECT_EQ(enemies[1]->y, 1);
    EXPECT_EQ(enemies[2]->y, -1);
    for (Entity* e : enemies) EXPECT_EQ(e->movementKey, kFairy00);
    for (int i = 2; i <= 8; ++i) Turn();
    EXPECT_EQ(State(), 11);
    EXPECT_EQ(Count(), 0);
    Turn();
    EXPECT_EQ(State(), 11);
    EXPECT_EQ(Count(), 1);
}

// STATE 11's first turn spawns both guards into words 3 and 4, at column 8 on rows -2 and 2, and
// tells both to hold.
TEST_F(Sc1Stage1ScriptTest, AShotGuardIsBackWithinFourTurnsUntilStateFourteen) {
    Enter(11);
    Turn();
    Entity* upper = Guard(3);
    Entity* lower = Guard(4);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(upper->movementKey, kGuard);
    EXPECT_EQ(upper->x, 8);
    EXPECT_EQ(upper->y, -2);
    EXPECT_EQ(lower->y, 2);
    EXPECT_EQ(upper->moveWork[0], kGuardFairyHold);
    EXPECT_EQ(lower->moveWork[0], kGuardFairyHold);

    Turn();  // TURN-COUNT 2: the upper guard is shot down
    // Clearing the flags removes the upper guard, as being shot down would.
    upper->flags = 0;
    Turn();
    Turn();
    // Word 3 stays empty on TURN-COUNT 3 and 4, and a new upper guard on row -2 is made on 5. The
    // untouched lower guard is not replaced.
    EXPECT_EQ(Guard(3), nullptr);
    Turn();  // TURN-COUNT 5
    ASSERT_NE(Guard(3), nullptr);
    EXPECT_EQ(Guard(3)->y, -2);
    EXPECT_EQ(Guard(4), lower);  // the living one is kept

    // Entering STATE 15 orders both guards out. Once they are cleared, 15 further turns spawn no
    // new guard.
    Enter(15);
    Turn();
    EXPECT_EQ(Guard(3)->moveWork[0], kGuardFairyLeave);
    EXPECT_EQ(Guard(4)->moveWork[0], kGuardFairyLeave);
    Guard(3)->flags = 0;
    Guard(4)->flags = 0;
    for (int i = 2; i <= 16; ++i) Turn();
    for (Entity* e : Enemies()) EXPECT_NE(e->movementKey, kGuard);  // no guard after STATE 14
}

// Word 3 holds a handle one past the bystander's, and word 4 holds 0. The bystander's moveWork[0]
// staying 0 shows that the leave order reaches only enemies these words name.
TEST_F(Sc1Stage1ScriptTest, WithBothGuardsGoneTheLeaveStepChangesNothing) {
    Enter(15);
    Entity* bystander = createEnemy();
    bystander->x = 3;
    spawner->moveWork[3] = static_cast<int32_t>(bystander->handle) + 1;  // stale handles
    spawner->moveWork[4] = 0;
    Turn();
    EXPECT_EQ(bystander->moveWork[0], 0);
}

// Giving debug-gonext downFrames 1 counts it as pressed. The call to ap_spawner_sc1_stage1 then
// makes the jump: STATE 11, beat 184, and every enemy gone.
TEST_F(Sc1Stage1ScriptTest, DebugNextInStateTenEntersStateElevenAtBeat184WithTheFieldCleared) {
    Enter(10);
    Turn();
    ASSERT_FALSE(Enemies().empty());
    InputControl::GetInstance().RegisterDefault("debug-gonext", 0)->downFrames = 1;
    ap_spawner_sc1_stage1(spawner, nullptr);
    EXPECT_EQ(State(), 11);
    EXPECT_EQ(game().beatClock.beat, 184);
    EXPECT_TRUE(Enemies().empty());
}

// The cheat menu must be enabled and delivered, with the jumptoboss entry on. From STATE 3, one
// call of ap_spawner_sc1_stage1 moves the script to the first hand-over STATE with the beat clock
// at 344.
TEST_F(Sc1Stage1ScriptTest, JumpToBossGoesToStateTwentyAtBeat344) {
    CheatMenu& menu = CheatMenu::GetInstance();
    menu.enabled = true;
    menu.delivered = true;
    menu.AddEntry("jumptoboss", "root", "jumptoboss", "");
    menu.entries.find(StrCode("jumptoboss")).value().state = true;
    Enter(3);
    ap_spawner_sc1_stage1(spawner, nullptr);
    EXPECT_EQ(State(), kSc1Stage1FirstHandOverState);
    EXPECT_EQ(game().beatClock.beat, 344);
}

// Waiting in the hand-over STATE records the boss start player and leaves the guards alive. From
// here on, words 3 and 4 are reused.
TEST_F(Sc1Stage1ScriptTest, WaitingInStateTwentyTakesTheSnapshotButWatchesNoGuardAsATalk) {
    Enter(11);
    Turn();
    Entity* upper = Guard(3);
    ASSERT_NE(upper, nullptr);
    Enter(kSc1Stage1FirstHandOverState);
    Turn();
    EXPECT_TRUE(game().hasBossStartPlayer());
    EXPECT_EQ(State(), kSc1Stage1FirstHandOverState);
    EXPECT_TRUE(upper->isLive());
    EXPECT_EQ(spawner->moveWork[4], static_cast<int32_t>(Guard(4)->handle));

    // With sectionState 5, the next turn leaves the hand-over STATE. Word 3 then names the
    // pre-boss talk spawner and word 4 is back to 0.
    game().sectionState = 5;
    Turn();
    EXPECT_EQ(State(), kSc1Stage1FirstHandOverState + 1);
    Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[3]));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->spriteId, kSc1Stage1PreBossTalk);
    EXPECT_EQ(spawner->moveWork[4], 0);  // a fresh talk has not cued yet
}

}  // namespace
