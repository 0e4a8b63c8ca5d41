// Scenario 2 stage 3's script driven turn by turn: its length, the rabbit
// waves of STATEs 0 and 13, the formations, the fairy-2 waves' limits, the
// fan balls, the mid-boss's hold on STATEs 16 to 19, the send-away, the
// layout move of the per-frame part and the hand-over to Motlequin.
#include "game/stages/scenario2/sc2_stage3_script.h"

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/input_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/stages/scenario2/sc2_stage3_enemies.h"
#include "game/stages/scenario2/sc2_stage3_midboss.h"
#include "game/stages/scenario2/sc2_stage3_rabbits.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/stage_script_fixture.h"

namespace {

// The fixture drives the stage 3 spawner with its movement and animation functions. SetUp starts
// the field origin at 225.0, the value the layout tests expect the narrow layout to slide back to.
class Sc2Stage3ScriptTest : public StageScriptFixture {
protected:
    Sc2Stage3ScriptTest()
        : StageScriptFixture({kSc2Stage3SpawnerKey, kSc2Stage3SpawnerLookKey, mp_spawner_sc2_stage3,
                              ap_spawner_sc2_stage3, 18}) {}
    void SetUp() override {
        StageScriptFixture::SetUp();
        game().fieldOriginX = 225.0;
    }
    // The script at the start of STATE `state`, on `difficulty`.
    void Enter(int state, int difficulty = kDifficultyNormal) {
        spawner->difficulty = difficulty;
        StageScriptFixture::Enter(state);
    }
    // Adds a bare live enemy with no hp or difficulty. Tests use these to fill the field for the
    // script's head counts and checks.
    Entity* Add(StringCode key, int x, int y) {
        Entity* e = createEnemy();
        e->flags = kEntityLive;
        e->movementKey = key;
        e->x = x;
        e->y = y;
        return e;
    }
};

// The lengths of every STATE before the first hand-over state add up to kSc2Stage3Beats, and each
// hand-over state's length is 0. Jumping to the boss from STATE 11 lands in the first hand-over
// state with the beat clock at 451.
TEST_F(Sc2Stage3ScriptTest, TheTimedStatesLast451BeatsAndJumpToBossSeeksThere) {
    const int32_t* lengths = sc2Stage3StateLengths();
    EXPECT_EQ(std::accumulate(lengths, lengths + kSc2Stage3FirstHandOverState, 0), kSc2Stage3Beats);
    const struct {
        int state, length;
    } marks[] = {{0, 15}, {1, 16}, {2, 8}, {14, 16}, {15, 8}, {22, 16}, {23, 4}, {27, 16}, {28, 8}, {31, 8}};
    for (const auto& m : marks) EXPECT_EQ(lengths[m.state], m.length) << "STATE " << m.state;
    for (int s = kSc2Stage3FirstHandOverState; s < kSc2Stage3StateTableSize; ++s) EXPECT_EQ(lengths[s], 0);

    ChooseJumpToBoss();
    Enter(11);
    Frame();
    EXPECT_EQ(State(), kSc2Stage3FirstHandOverState);
    EXPECT_EQ(game().beatClock.beat, 451);
}

// STATE 0 brings its second wave on turn 8 and gives its first wave phase 1; STATE 13 brings its
// second wave on turn 9 with phase 0. Each first wave is two rabbits on row 0 entering from column
// 16.
TEST_F(Sc2Stage3ScriptTest, StateZeroAndThirteenRabbitWavesDifferInTurnAndPhase) {
    const struct {
        int state, secondWaveTurn;
        int32_t firstPhase;
    } cases[] = {{0, 8, 1}, {13, 9, 0}};
    for (const auto& c : cases) {
        ClearEnemies();
        Enter(c.state);
        Turn();
        std::vector<Entity*> first = Enemies(kSc2St3BrownRabbitKey);
        ASSERT_EQ(first.size(), 2u) << "STATE " << c.state;
        for (Entity* r : first) {
            EXPECT_EQ(r->moveWork[kBrownPhase], c.firstPhase);
            EXPECT_EQ(r->y, 0);
            EXPECT_EQ(r->prevX, 16);
        }
        // Turn 1 has already run, so secondWaveTurn - 2 more turns end on the turn just before the
        // wave. For STATE 0 that is 6 turns, reaching turn 7.
        Turns(c.secondWaveTurn - 2);
        EXPECT_EQ(Enemies(kSc2St3BrownRabbitKey).size(), 2u) << "nothing before turn " << c.secondWaveTurn;
        Turn();
        const std::vector<Entity*> all = Enemies(kSc2St3BrownRabbitKey);
        ASSERT_EQ(all.size(), 4u) << "STATE " << c.state;
        // The third rabbit stands at (13,-1) heading in direction 1, and the fourth rabbit is on
        // row 1.
        EXPECT_EQ(all[2]->x, 13);
        EXPECT_EQ(all[2]->y, -1);
        EXPECT_EQ(all[2]->moveWork[kBrownDirection], 1);
        EXPECT_EQ(all[3]->y, 1);
    }
}

// On Nightmare an extra rabbit at (13,0) takes the running turn total as its phase. After the jump
// to STATE 13, nine more turns give 8 + 9 = 17, so moveStageToState does not reset the total.
TEST_F(Sc2Stage3ScriptTest, OnNightmareTheExtraRabbitTakesTheTurnTotalAsItsPhase) {
    // From the stage's first turn the total is 8 on STATE 0's turn 8.
    spawner->difficulty = kDifficultyNightmare;
    Turns(8);
    std::vector<Entity*> rabbits = Enemies(kSc2St3BrownRabbitKey);
    ASSERT_EQ(rabbits.size(), 6u);
    EXPECT_EQ(rabbits[5]->x, 13);
    EXPECT_EQ(rabbits[5]->y, 0);
    EXPECT_EQ(rabbits[5]->moveWork[kBrownPhase], 8);
    EXPECT_EQ(rabbits[5]->moveWork[kBrownDirection], 1);
    // A debug jump keeps the total running.
    moveStageToState(spawner, 13, StageStateLengths{sc2Stage3StateLengths(), kSc2Stage3StateTableSize});
    Turns(9);
    rabbits = Enemies(kSc2St3BrownRabbitKey);
    ASSERT_FALSE(rabbits.empty());
    EXPECT_EQ(rabbits.back()->moveWork[kBrownPhase], 17);
}

// On Hard, each of five turns adds two Fairy1 at columns 10 and 11, both with phase k, on row sign
// × (k - 3). STATE 2 fills rows -2 up to 2, and STATE 15 fills rows 2 down to -2.
TEST_F(Sc2Stage3ScriptTest, FairyFormationsOfStatesTwoAndFifteenMirrorEachOther) {
    for (int state : {2, 15}) {
        ClearEnemies();
        Enter(state, kDifficultyHard);
        for (int k = 1; k <= 5; ++k) {
            Turn();
            std::vector<Entity*> fairies = Enemies(kSc2St3Fairy1Key);
            ASSERT_EQ(fairies.size(), static_cast<size_t>(2 * k)) << "STATE " << state << " turn " << k;
            const Entity* a = fairies[2 * k - 2];
            const Entity* b = fairies[2 * k - 1];
            const int sign = state == 15 ? -1 : 1;
            EXPECT_EQ(a->x, 10);
            EXPECT_EQ(a->y, sign * (k - 3));
            EXPECT_EQ(b->x, 11);
            EXPECT_EQ(b->y, sign * (k - 3));
            EXPECT_EQ(a->moveWork[kFairy1Phase], k);
            EXPECT_EQ(b->moveWork[kFairy1Phase], k);
        }
    }
}

// On the Easy table, index 5 is empty, and indices 10 and -1 fall outside 0 to 9, so none of the
// three calls creates anything. The call with 1, 4, 1 makes one fairy at (12,1) entering from
// column 16, with 9 hp and phase 4.
TEST_F(Sc2Stage3ScriptTest, SpawnFairyRowSkipsEmptyCellsAndIndicesPastNine) {
    StageEnemyKind table[kSc2Stage3EnemyRows];
    buildSc2Stage3EnemyKinds(kDifficultyEasy, table);
    spawner->difficulty = kDifficultyEasy;
    spawnFairyRow(spawner, table, 5, 1, 0);   // EASY has no second column
    spawnFairyRow(spawner, table, 10, 1, 0);
    spawnFairyRow(spawner, table, -1, 1, 0);
    EXPECT_TRUE(Enemies().empty());
    spawnFairyRow(spawner, table, 1, 4, 1);
    const std::vector<Entity*> f = Enemies();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->x, 12);
    EXPECT_EQ(f[0]->y, 1);
    EXPECT_EQ(f[0]->prevX, 16);
    EXPECT_EQ(f[0]->hp, 9);
    EXPECT_EQ(f[0]->moveWork[kFairy1Phase], 4);
}

// Whether a Fairy2 spawns, and where and in which formation, depends on difficulty, STATE, turn
// and how many Fairy2 are already live. For example, Easy STATE 3 allows a spawn with two live on
// turn 1 but not on turn 5. On Normal turn 13 a Fairy2 spawns only when none is live. Hard
// switches to formation 3 when crowded, while Lunatic keeps formation 2.
TEST_F(Sc2Stage3ScriptTest, FairyTwoWavesSpawnByHowManyLive) {
    const struct {
        int difficulty, state, alive, turn;
        bool spawns;
        int x, y;
        int32_t formation;
    } cases[] = {
        {kDifficultyEasy, 3, 2, 1, true, 14, -2, 0},     // EASY lets two live on turn 1 ...
        {kDifficultyEasy, 3, 2, 5, false, 0, 0, 0},      // ... but not on turn 5
        {kDifficultyEasy, 4, 1, 5, true, 16, 3, 0},
        {kDifficultyHard, 6, 3, 1, true, 12, -2, 3},     // crowded: formation 3
        {kDifficultyHard, 7, 2, 5, true, 14, 3, 1},
        {kDifficultyLunatic, 20, 3, 1, true, 12, -2, 2}, // LUNATIC keeps the STATE's formation
        {kDifficultyLunatic, 21, 1, 9, true, 16, 0, 2},
        {kDifficultyNightmare, 20, 7, 9, true, 14, 0, 2},
        {kDifficultyNormal, 3, 0, 13, true, 12, 1, 3},
        {kDifficultyNormal, 3, 1, 13, false, 0, 0, 0},
        {kDifficultyNightmare, 3, 0, 13, true, 12, 1, 4},
    };
    for (const auto& c : cases) {
        ClearEnemies();
        for (int i = 0; i < c.alive; ++i) Add(kSc2St3Fairy2Key, 5, -2);
        Enter(c.state, c.difficulty);
        // Sets the turn count one short, so the following Turn runs as turn c.turn of the STATE.
        spawner->moveWork[kStageWordTurnCount] = c.turn - 1;
        Turn();
        const std::vector<Entity*> f = Enemies(kSc2St3Fairy2Key);
        ASSERT_EQ(f.size(), static_cast<size_t>(c.alive + (c.spawns ? 1 : 0)))
            << "difficulty " << c.difficulty << " turn " << c.turn;
        if (!c.spawns) continue;
        EXPECT_EQ(f.back()->x, c.x);
        EXPECT_EQ(f.back()->y, c.y);
        EXPECT_EQ(f.back()->moveWork[kFairy2Formation], c.formation) << "difficulty " << c.difficulty;
    }
}

// On Hard, the turn-9 Fairy2 is created at column -99 and is gone after the next turn.
TEST_F(Sc2Stage3ScriptTest, TheTurnNineFairyBelowLunaticNeverReachesTheField) {
    Enter(3, kDifficultyHard);
    spawner->moveWork[kStageWordTurnCount] = 8;
    Turn();
    ASSERT_EQ(Enemies(kSc2St3Fairy2Key).size(), 1u);
    EXPECT_EQ(Enemies(kSc2St3Fairy2Key)[0]->x, -99);
    Turn();
    EXPECT_TRUE(Enemies(kSc2St3Fairy2Key).empty());
}

// On turn 3 of each STATE, the script sets the hold-fire words of a brown rabbit and a DJ rabbit
// as the table lists; for example, STATE 0 silences only the DJ rabbit.
TEST_F(Sc2Stage3ScriptTest, WavesAndStateZeroSilenceTheirRabbits) {
    const struct {
        int state;
        bool brown, dj;
    } cases[] = {{0, false, true}, {3, true, true}, {5, false, false}, {28, false, true}, {32, true, false}};
    for (const auto& c : cases) {
        ClearEnemies();
        Entity* brown = Add(kSc2St3BrownRabbitKey, 5, 1);
        Entity* dj = Add(kSc2St3DjRabbitKey, 5, -1);
        Enter(c.state);
        spawner->moveWork[kStageWordTurnCount] = 2;
        Turn();
        EXPECT_EQ(brown->moveWork[kBrownHoldFire], c.brown ? 1 : 0) << "STATE " << c.state;
        EXPECT_EQ(dj->moveWork[kDjHoldFire], c.dj ? 1 : 0) << "STATE " << c.state;
    }
}

// On Normal, a call makes two FanBall2 at column 10 entering from column 17, both taking the
// call's value as kFanShotTurns. A later call refills only a row whose ball is gone, so the row -1
// ball gets 25 while the other keeps 17.
TEST_F(Sc2Stage3ScriptTest, DjFanBallsComeInPairsUnlessTheFieldIsCrowded) {
    StageEnemyKind table[kSc2Stage3EnemyRows];
    buildSc2Stage3EnemyKinds(kDifficultyNormal, table);
    spawnDjFanBalls(spawner, table, 17);
    std::vector<Entity*> balls = Enemies(kSc2St3FanBall2Key);
    ASSERT_EQ(balls.size(), 2u);
    for (Entity* b : balls) {
        EXPECT_EQ(b->x, 10);
        EXPECT_EQ(b->prevX, 17);
        EXPECT_EQ(b->moveWork[kFanShotTurns], 17);
    }
    balls[0]->flags = 0;  // the row -1 ball is gone: only that row is filled again
    spawnDjFanBalls(spawner, table, 25);
    balls = Enemies(kSc2St3FanBall2Key);
    ASSERT_EQ(balls.size(), 2u);
    for (Entity* b : balls) EXPECT_EQ(b->moveWork[kFanShotTurns], b->y == -1 ? 25 : 17) << "row " << b->y;

    // No balls spawn with three FanBall1 live, five DJ rabbits live, two balls and four rabbits
    // together, or the unique fairy alone on the field.
    const struct {
        int fanBalls, djRabbits;
        bool unique;
    } crowded[] = {{3, 0, false}, {0, 5, false}, {2, 4, false}, {0, 0, true}};
    for (const auto& c : crowded) {
        ClearEnemies();
        for (int i = 0; i < c.fanBalls; ++i) Add(kSc2St3FanBall1Key, 3, 0);
        for (int i = 0; i < c.djRabbits; ++i) Add(kSc2St3DjRabbitKey, 3, 2);
        if (c.unique) Add(kSc2St3UniqueFairyKey, 10, 0);
        spawnDjFanBalls(spawner, table, 1);
        EXPECT_TRUE(Enemies(kSc2St3FanBall2Key).empty()) << c.fanBalls << " " << c.djRabbits;
    }
}

// The jump to STATE 16 clears the field. While the mid-boss lives, a turn spawns nothing and
// silences the brown rabbit. Once it is dying, turn 9 brings one DJ rabbit on row -1 and one brown
// rabbit. STATE 17 without a mid-boss spawns both on its first turn.
TEST_F(Sc2Stage3ScriptTest, WhileTheMidbossLivesStatesSixteenToNineteenSpawnNothing) {
    const StageStateLengths table{sc2Stage3StateLengths(), kSc2Stage3StateTableSize};
    Add(kSc2St3BrownRabbitKey, 5, 0);
    moveStageToState(spawner, 16, table);  // the jump clears the field
    Entity* brown = Add(kSc2St3BrownRabbitKey, 5, 0);
    Entity* midboss = Add(kAmbreKey, 9, 0);
    Turn();
    EXPECT_EQ(Enemies().size(), 2u);
    EXPECT_EQ(brown->moveWork[kBrownHoldFire], 1);
    brown->flags = 0;
    midboss->flags |= kEntityDying;
    Turns(8);
    const std::vector<Entity*> dj = Enemies(kSc2St3DjRabbitKey);
    ASSERT_EQ(dj.size(), 1u) << "the mid-boss is dying: turn 9 spawns";
    EXPECT_EQ(dj[0]->y, -1);
    EXPECT_EQ(Enemies(kSc2St3BrownRabbitKey).size(), 1u);

    ClearEnemies();
    moveStageToState(spawner, 17, table);
    Turn();
    EXPECT_EQ(Enemies(kSc2St3DjRabbitKey).size(), 1u) << "without the mid-boss rabbits come at once";
    EXPECT_EQ(Enemies(kSc2St3BrownRabbitKey).size(), 1u);
}

// The mid-boss appears at column -4, entering from column -16, with 9999 hp and its own look and
// animation.
TEST_F(Sc2Stage3ScriptTest, TheMidbossEntersFromTheLeftOnStateFifteen) {
    Enter(15);
    Turn();
    const std::vector<Entity*> m = Enemies(kAmbreKey);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->x, -4);
    EXPECT_EQ(m[0]->prevX, -16);
    EXPECT_EQ(m[0]->hp, 9999);
    EXPECT_EQ(m[0]->kind, kAmbreLook);
    EXPECT_EQ(m[0]->animationKey, kAmbreLookKey);
}

// On turn 5 of STATE 31, the fairy and the rabbit get kRetreatTurn set to 1. The live bullet is
// consumed on Hard and kept on Lunatic.
TEST_F(Sc2Stage3ScriptTest, TheLastSendAwayKeepsBulletsOnlyFromLunatic) {
    for (int difficulty : {kDifficultyHard, kDifficultyLunatic}) {
        ClearEnemies();
        Entity* bullet = createProjectile();
        bullet->flags = kEntityLive;
        bullet->x = 3;
        Enter(31, difficulty);
        spawner->moveWork[kStageWordTurnCount] = 4;
        Entity* fairy = Add(kSc2St3Fairy3Key, 8, 2);
        Entity* rabbit = Add(kSc2St3DjRabbitKey, 4, 0);
        Turn();
        EXPECT_EQ(fairy->moveWork[kRetreatTurn], 1);
        EXPECT_EQ(rabbit->moveWork[kRetreatTurn], 1);
        EXPECT_EQ((bullet->flags & kEntityConsumed) == 0, difficulty == kDifficultyLunatic)
            << "difficulty " << difficulty;
        bullet->flags = 0;
    }
}

// STATE 9's first turn requests the wide layout and brings a DJ rabbit at column -8. On the next
// frame the kept columns widen to -18 through 18 while the origin is still 225. Frames 1 to 29
// stay below 375, and the origin reaches 375 on the frame after kSc2Stage3LayoutFrame reaches 30.
TEST_F(Sc2Stage3ScriptTest, LayoutOneWidensTheColumnsAtOnceAndSlidesTheOriginInThirtyFrames) {
    Frame();  // the first frame sets the layout words up
    Enter(9);
    Turn();
    EXPECT_EQ(spawner->animWork[kSc2Stage3LayoutRequest], kSc2Stage3Wide);
    const std::vector<Entity*> dj = Enemies(kSc2St3DjRabbitKey);
    ASSERT_EQ(dj.size(), 1u);
    EXPECT_EQ(dj[0]->x, -8);
    Frame();
    EXPECT_EQ(game().keptColumnMin, -18);
    EXPECT_EQ(game().keptColumnMax, 18);
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 225.0);
    for (int f = 1; f < 30; ++f) {
        Frame();
        EXPECT_LT(game().fieldOriginX, 375.0) << "layoutFrame " << f;
    }
    EXPECT_EQ(spawner->animWork[kSc2Stage3LayoutFrame], 30);
    Frame();
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 375.0);
    Turn();
    // The following turn keeps the rabbit on column -8, and two frames later
    // kSc2Stage3LayoutCurrent is back to kSc2Stage3NoLayout.
    EXPECT_EQ(Enemies(kSc2St3DjRabbitKey).size(), 1u) << "the rabbit on column -8 is kept";
    Frame();
    Frame();
    EXPECT_EQ(spawner->animWork[kSc2Stage3LayoutCurrent], kSc2Stage3NoLayout);
    // Back to layout 0 on STATE 13.
    Enter(13);
    Turn();
    Frame();
    // STATE 13 narrows the kept columns to -5 after one frame, and the origin is back at 225 after
    // 31 more frames.
    EXPECT_EQ(game().keptColumnMin, -5);
    for (int f = 0; f < 31; ++f) Frame();
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 225.0);
}

// The boss is created with the intro movement, 1200 hp, live and guarded, at column 9 entering
// from column 16. Its handle goes into kSc2Stage3BossHandle while the machine's boss word stays 0.
// The next turn moves to hand-over state + 2, switches the boss to quin01 and drops the guard. The
// state holds while the boss lives and advances to + 3 once its flags are cleared.
TEST_F(Sc2Stage3ScriptTest, MotlequinIsCreatedWithHisIntroAndStartedIntoTheStagesOwnBossWord) {
    Enter(kStageStateBossStart);
    Turn();
    Entity* boss = getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[kSc2Stage3BossHandle]));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(spawner->moveWork[kStageWordBossHandle], 0) << "the machine's boss word is not used";
    EXPECT_EQ(boss->kind, 0xD8B30D025D247B85ull);
    EXPECT_EQ(boss->hp, 1200);
    EXPECT_EQ(boss->maxHp, 1200);
    EXPECT_EQ(boss->x, 9);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->prevX, 16);
    EXPECT_EQ(boss->flags, static_cast<uint64_t>(kEntityLive | kEntityGuarded));
    EXPECT_EQ(boss->movementKey, StrCode("mp_sc2_boss3_intro"));
    EXPECT_EQ(boss->animationKey, StrCode("ap_quin_sc2"));
    EXPECT_EQ(boss->phaseCount, 5);
    Turn();
    EXPECT_EQ(State(), kSc2Stage3FirstHandOverState + 2);
    EXPECT_EQ(boss->movementKey, StrCode("mp_sc2_boss3_quin01"));
    EXPECT_FALSE(boss->flags & kEntityGuarded);
    Turn();
    EXPECT_EQ(State(), kSc2Stage3FirstHandOverState + 2);
    boss->flags = 0;
    Turn();
    EXPECT_EQ(State(), kSc2Stage3FirstHandOverState + 3);
}

// While sectionState is 0 the script stays in the first hand-over state and silences the brown
// rabbit. With sectionState at 5 it clears both boss words and starts the pre-boss talk spawner.
TEST_F(Sc2Stage3ScriptTest, TheHandOverPlaysTheStagesTalksAroundTheBoss) {
    Add(kSc2St3BrownRabbitKey, 12, 0);
    Enter(kSc2Stage3FirstHandOverState);
    // Sets a nonzero boss word so the test can check the hand-over clears it.
    spawner->moveWork[kStageWordBossHandle] = 7;
    game().sectionState = 0;
    Turn();
    EXPECT_EQ(State(), kSc2Stage3FirstHandOverState) << "waits for the song's end";
    EXPECT_EQ(Enemies(kSc2St3BrownRabbitKey)[0]->moveWork[kBrownHoldFire], 1);
    game().sectionState = 5;
    Turn();
    ASSERT_EQ(State(), kSc2Stage3FirstHandOverState + 1);
    EXPECT_EQ(spawner->moveWork[kStageWordBossHandle], 0);
    EXPECT_EQ(spawner->moveWork[kSc2Stage3BossHandle], 0);
    Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->spriteId, kSc2Stage3PreBossTalk);
    talk->moveWork[2] = 1;  // the cue: the boss appears while the talk goes on
    Turn();
    EXPECT_EQ(State(), kSc2Stage3FirstHandOverState + 1);
    Entity* boss = getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[kSc2Stage3BossHandle]));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->movementKey, StrCode("mp_sc2_boss3_intro"));
    // Setting talk word 1 moves the script to hand-over state + 2 and switches the boss to quin01.
    // Two turns after the boss is gone, the post-boss talk has started and the narrow layout is
    // requested.
    talk->moveWork[1] = 1;
    Turn();
    ASSERT_EQ(State(), kSc2Stage3FirstHandOverState + 2);
    EXPECT_EQ(boss->movementKey, StrCode("mp_sc2_boss3_quin01"));
    boss->flags = 0;
    Turn();
    Turn();
    Entity* post = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->spriteId, kSc2Stage3PostBossTalk);
    EXPECT_EQ(spawner->animWork[kSc2Stage3LayoutRequest], kSc2Stage3Narrow);
}

}  // namespace
