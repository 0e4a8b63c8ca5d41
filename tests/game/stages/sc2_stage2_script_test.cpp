// Scenario 2 stage 2's script driven turn by turn: its length, the rabbits'
// phase, the wolf and unique-fairy cooldowns, the field-view requests, the
// ghosts' entry, the debug jumps and the boss trio.
#include "game/stages/scenario2/sc2_stage2_script.h"

#include <cstdlib>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "game/hud/hud_state.h"
#include "game/stages/scenario2/sc2_stage2_enemies.h"
#include "tests/support/stage_script_fixture.h"

namespace {

// Movement key the script gives its ghosts, used to pick them out of the enemy pool.
constexpr StringCode kGhostKey = StrCode("mp_ghost_sc2st2_01");

// Runs the stage-2 spawner's move and draw functions through StageScriptFixture; AddWolf places a
// live wolf that the script sees when it counts wolves.
class Sc2Stage2ScriptTest : public StageScriptFixture {
protected:
    Sc2Stage2ScriptTest()
        : StageScriptFixture({kSc2Stage2SpawnerKey, StrCode("ap_spawner_sc2_stage2"), mp_spawner_sc2_stage2,
                              ap_spawner_sc2_stage2, 22}) {}
    // Only the flags, movement key and column are set; the wolf's move never runs, so it stays put
    // for the whole test.
    Entity* AddWolf() {
        Entity* w = createEnemy();
        w->flags = kEntityLive;
        w->movementKey = kSc2St2WolfKey;
        w->x = 6;
        return w;
    }
};

// The timed states before the first hand-over state add up to kSc2Stage2Beats, and every state
// from the hand-over state up to the table size has length 0. State 6 begins at beat 95, the sum
// of the lengths of states 0 to 5. Jumping to the boss from state 11 seeks both the beat clock and
// the stage turn to 447, the end of the timed states.
TEST_F(Sc2Stage2ScriptTest, TheTimedStatesLast447BeatsAndJumpToBossSeeksThere) {
    const int32_t* lengths = sc2Stage2StateLengths();
    EXPECT_EQ(lengths[0], 15);
    EXPECT_EQ(std::accumulate(lengths, lengths + kSc2Stage2FirstHandOverState, 0), kSc2Stage2Beats);
    for (int s = kSc2Stage2FirstHandOverState; s < kSc2Stage2StateTableSize; ++s) EXPECT_EQ(lengths[s], 0);
    EXPECT_EQ(sc2Stage2BeatOfState(6), 95);

    ChooseJumpToBoss();
    Enter(11);
    ap_spawner_sc2_stage2(spawner, nullptr);
    EXPECT_EQ(State(), kSc2Stage2FirstHandOverState);
    EXPECT_EQ(game().beatClock.beat, 447);
    EXPECT_EQ(spawner->moveWork[kSc2Stage2StageTurn], 447);
}

// Debug-next from state 5 enters state 6 and seeks the beat clock and the stage turn to 95, the
// beat state 6 begins on, so the next Turn makes the stage turn 96.
TEST_F(Sc2Stage2ScriptTest, DebugNextSetsTheStageTurnToTheBeatSoughtTo) {
    Enter(5);
    Turn();
    DebugInput("debug-gonext")->downFrames = 1;
    ap_spawner_sc2_stage2(spawner, nullptr);
    EXPECT_EQ(State(), 6);
    EXPECT_EQ(game().beatClock.beat, 95);
    EXPECT_EQ(spawner->moveWork[kSc2Stage2StageTurn], 95);
    // The STATE's first turn is the stage's 96th: its ghost, no rabbit; a
    // rabbit on that turn would carry phase 96.
    Turn();
    EXPECT_EQ(spawner->moveWork[kSc2Stage2StageTurn], 96);
}

// The stage's first turn makes a rabbit pair with phase 1, and a stage turn of 95 gives a phase of
// 96 on the next turn, so each rabbit's phase is the stage turn after that turn's increment.
TEST_F(Sc2Stage2ScriptTest, RabbitsCarryTheStageTurnAsTheirPhase) {
    Turn();  // the stage's first turn: a rabbit pair
    std::vector<Entity*> rabbits = Enemies(kSc2St2RabbitKey);
    ASSERT_EQ(rabbits.size(), 2u);
    EXPECT_EQ(rabbits[0]->moveWork[kSc2RabbitPhase], 1);
    ClearEnemies();
    spawner->moveWork[kSc2Stage2StageTurn] = 95;
    Enter(16);
    Turn();
    rabbits = Enemies(kSc2St2RabbitKey);
    ASSERT_EQ(rabbits.size(), 1u);
    EXPECT_EQ(rabbits[0]->moveWork[kSc2RabbitPhase], 96);
}

// With six rabbits alive no rabbit comes; with five, one comes and makes six. This holds in both
// states.
TEST_F(Sc2Stage2ScriptTest, StatesSixteenAndSeventeenSkipTheRabbitWhileSixLive) {
    // The STATE, the rabbits alive before its first turn, and the rabbits after it.
    const struct {
        int state;
        size_t before, after;
    } cases[] = {{16, 6, 6}, {16, 5, 6}, {17, 6, 6}, {17, 5, 6}};
    for (const auto& c : cases) {
        ClearEnemies();
        Enter(c.state);
        for (size_t i = 0; i < c.before; ++i) {
            Entity* r = createEnemy();
            r->flags = kEntityLive;
            r->movementKey = kSc2St2RabbitKey;
        }
        Turn();
        EXPECT_EQ(Enemies(kSc2St2RabbitKey).size(), c.after) << "STATE " << c.state << ", " << c.before << " alive";
    }
}

// A new wolf needs these turns without one; STATE 16 clears the wait.
struct WolfCase {
    int difficulty;
    // Turns the script waits, held in kSc2Stage2WolfCooldown, before it adds another wolf.
    int cooldown;
    size_t wolvesAfterStateSixteen;  // with one wolf already alive
};
// Runs the same script test once for each WolfCase below.
class WolfCooldownTest : public Sc2Stage2ScriptTest, public ::testing::WithParamInterface<WolfCase> {};

// In state 2 one living wolf sets the cooldown at every difficulty but Nightmare, and two living
// wolves set it at all of them. In state 16 one living wolf stops a second from coming except at
// Nightmare, and with no wolf alive one comes on the first turn.
TEST_P(WolfCooldownTest, ALivingWolfSetsTheWaitAndStateSixteenClearsIt) {
    const WolfCase c = GetParam();
    spawner->difficulty = c.difficulty;
    Entity* old = AddWolf();
    Enter(2);
    Turn();
    EXPECT_EQ(spawner->moveWork[kSc2Stage2WolfCooldown], c.difficulty == kDifficultyNightmare ? 0 : c.cooldown);
    AddWolf();
    Turn();
    EXPECT_EQ(spawner->moveWork[kSc2Stage2WolfCooldown], c.cooldown);
    ClearEnemies();
    old = AddWolf();
    (void)old;
    Enter(16);
    Turn();
    EXPECT_EQ(Enemies(kSc2St2WolfKey).size(), c.wolvesAfterStateSixteen);
    ClearEnemies();
    Enter(16);
    Turn();  // no wolf lives: the first wolf comes at once
    EXPECT_EQ(Enemies(kSc2St2WolfKey).size(), 1u);
}

// Easy and Normal wait 20 turns, Hard 16, Lunatic and Nightmare 12; only Nightmare adds a second
// wolf beside a living one.
INSTANTIATE_TEST_SUITE_P(ByDifficulty, WolfCooldownTest,
                         ::testing::Values(WolfCase{kDifficultyEasy, 20, 1}, WolfCase{kDifficultyNormal, 20, 1},
                                           WolfCase{kDifficultyHard, 16, 1}, WolfCase{kDifficultyLunatic, 12, 1},
                                           WolfCase{kDifficultyNightmare, 12, 2}));

// With no wolf alive a cooldown of 2 reads 0 after three turns of state 2.
TEST_F(Sc2Stage2ScriptTest, TheCooldownCountsDownAfterTheLastWolf) {
    spawner->moveWork[kSc2Stage2WolfCooldown] = 2;
    Enter(2);
    Turns(3);
    EXPECT_EQ(spawner->moveWork[kSc2Stage2WolfCooldown], 0);
}

// signalWolves sets the leave signal on the wolf at once. The cooldown of 99 keeps new wolves out,
// so w is the only wolf: state 17's first 15 turns leave its signal at 0, and the 16th moves to
// state 18 and signals it.
TEST_F(Sc2Stage2ScriptTest, SignalWolvesAndTheEndOfStateSeventeenSendWolvesAway) {
    Entity* w = AddWolf();
    signalWolves();
    EXPECT_EQ(w->moveWork[kWolfLeaveSignal], 1);
    w->moveWork[kWolfLeaveSignal] = 0;
    spawner->moveWork[kSc2Stage2WolfCooldown] = 99;
    Enter(17);
    Turns(15);
    EXPECT_EQ(w->moveWork[kWolfLeaveSignal], 0);
    Turn();
    EXPECT_EQ(State(), 18);
    EXPECT_EQ(w->moveWork[kWolfLeaveSignal], 1);
}

// State 7's first turn makes a ghost pair at column 9, rows 5 and -5, each with 3 guard turns and
// 4 hp.
TEST_F(Sc2Stage2ScriptTest, GhostsEnterFiveRowsOffTheField) {
    Enter(7);
    Turn();
    std::vector<Entity*> ghosts = Enemies(kGhostKey);
    ASSERT_EQ(ghosts.size(), 2u);
    EXPECT_EQ(ghosts[0]->x, 9);
    EXPECT_EQ(ghosts[0]->y, 5);
    EXPECT_EQ(ghosts[1]->y, -5);
    EXPECT_EQ(ghosts[0]->guardTurns, 3);
    EXPECT_EQ(ghosts[0]->hp, 4);
}

// The move function sets the layout request in animWork and the draw call hands it on and resets
// it to none; 30 HUD steps then bring the origin from 225 to 300. State 7 still asks for right on
// its 15th turn, and the turn that enters state 8 asks for home. A draw call while simulating
// leaves the request pending.
TEST_F(Sc2Stage2ScriptTest, LayoutRequestsMoveTheFieldRightAndBack) {
    ap_spawner_sc2_stage2(spawner, nullptr);  // the first frame clears the request
    Enter(6);
    Turn();
    EXPECT_EQ(spawner->animWork[kSc2Stage2LayoutRequest], kLayoutRight);
    game().fieldOriginX = 225.0;
    ap_spawner_sc2_stage2(spawner, nullptr);
    EXPECT_EQ(spawner->animWork[kSc2Stage2LayoutRequest], kLayoutNone);
    for (int f = 0; f < 30; ++f) hudState().stepFieldOriginMove();
    EXPECT_NEAR(game().fieldOriginX, 300.0, 0.5);

    Enter(7);
    Turns(15);
    EXPECT_EQ(spawner->animWork[kSc2Stage2LayoutRequest], kLayoutRight);
    Turn();
    EXPECT_EQ(State(), 8);
    EXPECT_EQ(spawner->animWork[kSc2Stage2LayoutRequest], kLayoutHome);
    game().simulating = 1;
    ap_spawner_sc2_stage2(spawner, nullptr);
    EXPECT_EQ(spawner->animWork[kSc2Stage2LayoutRequest], kLayoutHome);  // nothing while simulating
    game().simulating = 0;
    ap_spawner_sc2_stage2(spawner, nullptr);
    for (int f = 0; f < 30; ++f) hudState().stepFieldOriginMove();
    EXPECT_NEAR(game().fieldOriginX, 225.0, 0.5);
}

// Cooldowns of 99 keep wolves and unique fairies out, so only ghosts spawn. States 17 and 20 ask
// for home throughout and 18 for right throughout; 19 asks for right until its last turn, which
// asks for home. A right request drawn on a frame moves the origin to 300, and state 19's ghosts
// also enter at column 9, five rows off.
TEST_F(Sc2Stage2ScriptTest, TheSecondPairOfGhostStatesMovesTheFieldAlike) {
    // Per STATE, the request on its first turn, on its turn 15 and on its last.
    const struct {
        int state;
        int first, fifteenth, last;
    } cases[] = {{17, kLayoutHome, kLayoutHome, kLayoutHome},
                 {18, kLayoutRight, kLayoutRight, kLayoutRight},
                 {19, kLayoutRight, kLayoutRight, kLayoutHome},
                 {20, kLayoutHome, kLayoutHome, kLayoutHome}};
    for (const auto& c : cases) {
        Enter(c.state);
        spawner->moveWork[kSc2Stage2WolfCooldown] = 99;
        spawner->moveWork[kSc2Stage2UniqueCooldown] = 99;
        Turn();
        EXPECT_EQ(spawner->animWork[kSc2Stage2LayoutRequest], c.first) << "STATE " << c.state;
        Turns(14);
        EXPECT_EQ(spawner->animWork[kSc2Stage2LayoutRequest], c.fifteenth) << "STATE " << c.state;
        Turn();
        EXPECT_EQ(spawner->animWork[kSc2Stage2LayoutRequest], c.last) << "STATE " << c.state;
        ClearEnemies();
    }
    Frame();  // the first frame clears the request
    game().fieldOriginX = 225.0;
    spawner->animWork[kSc2Stage2LayoutRequest] = kLayoutRight;
    Frame();
    for (int f = 0; f < 30; ++f) hudState().stepFieldOriginMove();
    EXPECT_NEAR(game().fieldOriginX, 300.0, 0.5);
    ClearEnemies();
    Enter(19);
    Turn();
    const std::vector<Entity*> ghosts = Enemies(kGhostKey);
    ASSERT_EQ(ghosts.size(), 2u);
    for (Entity* g : ghosts) {
        EXPECT_EQ(g->x, 9);
        EXPECT_EQ(std::abs(g->y), 5) << "five rows off the field";
    }
}

// While the fairy lives the cooldown stays at 4; killed after turn 2, no fairy has come by turn 5
// and a new one has come by turn 9. State 22's first turn sets its leave signal.
TEST_F(Sc2Stage2ScriptTest, UniqueFairiesComeOnTheirCooldownAndAreSentOffInStateTwentyTwo) {
    Enter(20);
    Turn();
    std::vector<Entity*> u = Enemies(kSc2St2Unique2Key);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0]->hp, 110);
    Turn();  // it still lives: four turns to wait once it is gone
    EXPECT_EQ(spawner->moveWork[kSc2Stage2UniqueCooldown], 4);
    u[0]->flags = 0;
    Turns(3);  // turn 5: the cooldown has not run out yet
    EXPECT_TRUE(Enemies(kSc2St2Unique2Key).empty());
    Turns(4);  // turn 9
    ASSERT_EQ(Enemies(kSc2St2Unique2Key).size(), 1u);
    Enter(22);
    Turn();
    EXPECT_EQ(Enemies(kSc2St2Unique2Key)[0]->moveWork[kUnique2LeaveSignal], 1);

    // Builds the enemy table for one difficulty without spawning anything; at Nightmare the second
    // unique fairy has 170 hp against Normal's 110.
    StageEnemyKind table[kSc2Stage2EnemyRows];
    buildSc2Stage2EnemyKinds(kDifficultyNightmare, table);
    EXPECT_EQ(table[kSc2Stage2Unique2].hp, 170);
}

TEST_F(Sc2Stage2ScriptTest, TheTrioIsCreatedAndStartedTogether) {
    // Creation returns the first member's handle and stores the other two handles in moveWork[6]
    // and [7].
    const EntityHandle pomi = createSc2Stage2Trio(spawner);
    Entity* members[3] = {getEnemyPtr(pomi), getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[6])),
                          getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[7]))};
    const struct {
        int x, y;
        StringCode kind;
        StringCode phase;
    } want[3] = {{9, 0, 0xBF19F1FBF6AC6AC6ull, StrCode("mp_sc2_boss2_3fpomi01")},
                 {10, -1, 0xBEF1260A2D0C79A5ull, StrCode("mp_sc2_boss2_3frone01")},
                 {10, 1, 0xBF62B585E5AB7B27ull, StrCode("mp_sc2_boss2_3fzoli01")}};
    // All three members share the same flags, 1200 hp, three phases and a prevX of 16; only their
    // positions and kinds differ.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(members[i], nullptr);
        EXPECT_EQ(members[i]->x, want[i].x);
        EXPECT_EQ(members[i]->y, want[i].y);
        EXPECT_EQ(members[i]->kind, want[i].kind);
        EXPECT_EQ(members[i]->flags, 0x101u);
        EXPECT_EQ(members[i]->hp, 1200);
        EXPECT_EQ(members[i]->phaseCount, 3);
        EXPECT_EQ(members[i]->prevX, 16);
    }
    // One missing member: nothing starts.
    members[2]->flags = 0;
    startSc2Stage2Trio(pomi, static_cast<EntityHandle>(spawner->moveWork[6]),
                       static_cast<EntityHandle>(spawner->moveWork[7]));
    EXPECT_EQ(members[0]->movementKey, 0u);
    EXPECT_NE(game().sectionStartRequest.bgm[0], StrCode("sc2-boss2-0-fairies"));

    ClearEnemies();
    // Two turns from boss start go through the hand-over to the trio state: the section request
    // carries the four song layers, starts at beat 1, has turn limit 0x7FFFFFFF and no spawner
    // key, and all three members are started and none is guarded.
    Enter(kStageStateBossStart);
    Turns(2);
    EXPECT_EQ(State(), kSc2Stage2FirstHandOverState + 2);
    const StringCode songs[4] = {StrCode("sc2-boss2-0-fairies"), StrCode("sc2-boss2-1-solar"),
                                 StrCode("sc2-boss2-2-lunar"), StrCode("sc2-boss2-3-stellar")};
    const SectionStartRequest& request = game().sectionStartRequest;
    for (int layer = 0; layer < 4; ++layer) EXPECT_EQ(request.bgm[layer], songs[layer]);
    EXPECT_EQ(request.bgm[4], 0u);
    EXPECT_EQ(request.bgm[5], 0u);
    EXPECT_EQ(request.firstBeat, 1);
    EXPECT_EQ(request.turnLimit, 0x7FFFFFFF);
    EXPECT_EQ(request.spawnerMovementKey, 0u) << "no spawner of its own";
    Entity* started[3] = {getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[5])),
                          getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[6])),
                          getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[7]))};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(started[i], nullptr);
        EXPECT_EQ(started[i]->movementKey, want[i].phase);
        EXPECT_FALSE(started[i]->flags & kEntityGuarded);
    }
    // Only Pomi is watched.
    started[1]->flags = 0;
    Turn();
    EXPECT_EQ(State(), kSc2Stage2FirstHandOverState + 2);
    started[0]->flags = 0;
    Turn();
    EXPECT_EQ(State(), kSc2Stage2FirstHandOverState + 3);
}

}  // namespace
