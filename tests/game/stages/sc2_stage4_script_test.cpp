// Scenario 2 stage 4's script driven turn by turn: its STATE lengths, the
// spawns that depend on the difficulty, the warning rows and the leave
// signal, the background cues, the field-layout move, and the hand-over
// with the boss kept in the stage's own word, and the ending.
#include "game/stages/scenario2/sc2_stage4_script.h"

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/input_control.h"
#include "engine/shell/cheat_menu.h"
#include "game/hud/hud_state.h"
#include "game/stages/scenario2/sc2_stage4_enemies.h"
#include "game/stages/stage_backgrounds.h"
#include "game/stages/stage_machine.h"
#include "game/world/entities/entity_pools.h"
#include "tests/support/stage_script_fixture.h"

namespace {

// The boss kind code that the made boss must carry.
constexpr StringCode kEbrilKind = 0x726464F1532137A4ull;

class Sc2Stage4ScriptTest : public StageScriptFixture {
protected:
    // The fixture gets the stage's movement and animation spawner keys and their functions. The
    // last argument is passed as given.
    Sc2Stage4ScriptTest()
        : StageScriptFixture({StrCode("mp_spawner_sc2_stage4"), StrCode("ap_spawner_sc2_stage4"), mp_spawner_sc2_stage4,
                              ap_spawner_sc2_stage4, 30}) {}
    void SetUp() override {
        StageScriptFixture::SetUp();
        // backgroundCue is cleared so that each test sees only the cues from its own turns.
        game().keptColumnMin = -30;
        backgroundCue() = 0;
    }
    // The live particles that draw the warning ring.
    std::vector<Entity*> Warnings() {
        std::vector<Entity*> out;
        for (Entity& p : live().particles)
            if (p.isLive() && p.animationKey == kSc2St4WarningDraw) out.push_back(&p);
        return out;
    }
    // The enemy whose handle sits in the stage's final-boss word.
    Entity* FinalBoss() { return Word(kSc2Stage4FinalBossHandle); }
};

TEST_F(Sc2Stage4ScriptTest, TheTimedStatesFillTheSongAndJumpToBossSeeksItsEnd) {
    const int32_t* lengths = sc2Stage4StateLengths();
    // The timed STATEs before the hand-over last 291 turns in all, and the hand-over STATEs have
    // length 0.
    EXPECT_EQ(std::accumulate(lengths, lengths + kSc2Stage4FirstHandOverState, 0), 291);
    EXPECT_EQ(lengths[10], 4);
    for (int s = kSc2Stage4FirstHandOverState; s < kSc2Stage4StateTableSize; ++s) EXPECT_EQ(lengths[s], 0);
    // Jumping to the boss from STATE 11 lands, in one frame, on the first hand-over STATE. The
    // beat clock is then set to 291, the sum of the timed lengths.
    ChooseJumpToBoss();
    Enter(11);
    Frame();
    EXPECT_EQ(State(), kSc2Stage4FirstHandOverState);
    EXPECT_EQ(game().beatClock.beat, 291);
}

TEST_F(Sc2Stage4ScriptTest, StateTenBringsTheBonusFairyForFourTurns) {
    // STATE 10 spawns a bonus fairy with 5 HP at x 12. One turn plus three more uses up its 4
    // turns, so it moves on to STATE 11.
    Enter(10);
    Turn();
    const auto bonus = Enemies(kSc2St4BonusFairyKey);
    ASSERT_EQ(bonus.size(), 1u);
    EXPECT_EQ(bonus[0]->hp, 5);
    EXPECT_EQ(bonus[0]->x, 12);
    Turns(3);
    EXPECT_EQ(State(), 11);
}

TEST_F(Sc2Stage4ScriptTest, RowsTakeTheirHpByDifficultyAndSlideInFromTheEdge) {
    struct Case {
        int difficulty;
        int32_t fairyHp;
    };
    // Fairy HP rises with difficulty: 80, 133, 190 and 220. Difficulty 9 gets the same 220 as
    // difficulty 4.
    for (const Case c : {Case{0, 80}, Case{1, 133}, Case{3, 190}, Case{4, 220}, Case{9, 220}}) {
        spawner->difficulty = c.difficulty;
        const EntityHandle h = spawnSc2Stage4Enemy(spawner, createEnemy(), kSc2St4FairyKey, 18, 0);
        EXPECT_EQ(getEnemyPtr(h)->hp, c.fairyHp);
        EXPECT_EQ(getEnemyPtr(h)->prevX, 18) << "right of column 16";
    }
    // An unknown key falls back to the walking fairy. Spawned at 13, it starts at prevX 16, so it
    // slides in from column 16.
    const EntityHandle unknown = spawnSc2Stage4Enemy(spawner, createEnemy(), StrCode("nobody"), 13, 0);
    EXPECT_EQ(getEnemyPtr(unknown)->movementKey, kSc2St4FairyKey);
    EXPECT_EQ(getEnemyPtr(unknown)->prevX, 16);
}

TEST_F(Sc2Stage4ScriptTest, StateEightsFourthFastFairyComesOnlyOnLunaticAndNightmare) {
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        for (Entity& e : live().enemies) e.flags = 0;
        spawner->difficulty = d;
        // The 13th turn of STATE 8 is the one that may bring the fourth fast fairy.
        Enter(8, 12);
        Turn();
        EXPECT_EQ(Enemies(kSc2St4FastFairyKey).size(), d >= kDifficultyLunatic ? 1u : 0u) << d;
    }
}

TEST_F(Sc2Stage4ScriptTest, WarningRowsLeaveRowZeroFreeAndTheNextTurnSignalsTheFastFairies) {
    // The 12th turn of STATE 5 lays 116 warning rings. None is on row 0, and each has a clock of x
    // − 24: a ring at column 22 starts at −2 and one at −6 starts at −30.
    Enter(5, 11);
    Turn();
    const auto rings = Warnings();
    ASSERT_EQ(rings.size(), 116u);
    for (const Entity* p : rings) {
        EXPECT_NE(p->y, 0);
        EXPECT_GE(p->x, -6);
        EXPECT_LE(p->x, 22);
        EXPECT_EQ(p->animWork[kWarningClockWord], p->x - 24);
    }
    // Two fast fairies made by hand. The following turn signals both of them to leave.
    Entity* a = createEnemy();
    a->flags = kEntityLive;
    a->movementKey = kSc2St4FastFairyKey;
    Entity* b = createEnemy();
    b->flags = kEntityLive;
    b->movementKey = kSc2St4FastFairyKey;
    Turn();
    EXPECT_EQ(a->moveWork[kFastPhase], kFastLeaveSignalled);
    EXPECT_EQ(b->moveWork[kFastPhase], kFastLeaveSignalled);
}

TEST_F(Sc2Stage4ScriptTest, BackgroundCuesComeOnTheirTurnsButNeverWhileSimulating) {
    struct Case {
        int state, count;  // count: TURN-COUNT before the turn
        int32_t cue;
    };
    // Cue 1 comes on turn 1 of STATEs 2 and 4 and on turn 16 of STATE 5. Turn 2 of STATE 2 and
    // turn 1 of STATE 3 send none. Both boss-start turns send 52149.
    for (const Case c : {Case{2, 0, 1}, Case{4, 0, 1}, Case{5, 15, 1}, Case{2, 1, 0}, Case{3, 0, 0},
                         Case{kStageStateBossStart, 0, 52149}, Case{kStageStateBossStart, 1, 52149}}) {
        backgroundCue() = 0;
        Enter(c.state, c.count);
        Turn();
        EXPECT_EQ(backgroundCue(), c.cue) << c.state << " " << c.count + 1;
    }
    backgroundCue() = 0;
    Enter(5, 15);
    // A simulated turn sends no cue and does not advance STATE 5. The same turn, run unsimulated,
    // moves to STATE 6.
    game().simulating = 1;
    Turn();
    game().simulating = 0;
    EXPECT_EQ(backgroundCue(), 0);
    EXPECT_EQ(State(), 5) << "STATE 5 does not advance on a simulated turn 16";
    Enter(5, 15);
    Turn();
    EXPECT_EQ(State(), 6);
}

TEST_F(Sc2Stage4ScriptTest, TheFieldComesBackHomeSmoothlyWithinThirtyFrames) {
    // The home origin is 225. The first frame sees it before any request is made.
    game().fieldOriginX = 225.0;
    Frame();  // first frame: nothing asked yet
    game().fieldOriginX = 560.0;
    Enter(9, 1);
    Turn();
    // Turn 2 of STATE 9 asks for the home layout while the field stands at 560.
    EXPECT_EQ(spawner->animWork[kLayoutRequest], kSc2Stage4LayoutHome);
    for (int f = 0; f <= 15; ++f) Frame();
    // By frame 15 the field has moved halfway: 560 − 335 × 0.5 = 392.5.
    EXPECT_NEAR(game().fieldOriginX, 560.0 + (225.0 - 560.0) * 0.5, 1e-9) << "halfway on frame 15";
    for (int f = 16; f <= 30; ++f) Frame();
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 225.0);
    // One frame after arriving at 225, both the current and the requested layout words are
    // cleared.
    Frame();
    EXPECT_EQ(spawner->animWork[kLayoutCurrent], kSc2Stage4LayoutNone);
    EXPECT_EQ(spawner->animWork[kLayoutRequest], kSc2Stage4LayoutNone);

    // STATEs 4 to 8 leave a moved field where it is; a simulated frame never moves it.
    game().fieldOriginX = 335.0;
    Enter(6, 1);
    Turn();
    EXPECT_EQ(spawner->animWork[kLayoutRequest], kSc2Stage4LayoutNone);
    Enter(1, 1);
    Turn();
    game().simulating = 1;
    for (int f = 0; f < 31; ++f) Frame();
    game().simulating = 0;
    EXPECT_DOUBLE_EQ(game().fieldOriginX, 335.0);
}

TEST_F(Sc2Stage4ScriptTest, TheBossIsKeptOnlyInTheFinalBossWordAndStartsAfterTheTalk) {
    Enter(kSc2Stage4FirstHandOverState);
    // A stale value in the final-boss word is cleared on entering the hand-over.
    spawner->moveWork[kSc2Stage4FinalBossHandle] = 77;
    game().sectionState = 5;
    Turn();
    ASSERT_EQ(State(), 20);
    EXPECT_EQ(spawner->moveWork[kSc2Stage4FinalBossHandle], 0);
    Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(spawner->moveWork[kStageWordTalkSpawner]));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->spriteId, 0x33D8483A117E7424ull);
    // Setting the talk's word 2 makes the boss: 1200 HP, 8 phases, at x 9 and guarded. She is kept
    // in the final-boss word, and the generic boss word stays 0.
    talk->moveWork[2] = 1;  // the cue
    Turn();
    Entity* boss = FinalBoss();
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(spawner->moveWork[kStageWordBossHandle], 0);
    EXPECT_EQ(boss->hp, 1200);
    EXPECT_EQ(boss->kind, kEbrilKind);
    EXPECT_EQ(boss->phaseCount, 8);
    EXPECT_EQ(boss->animationKey, StrCode("ap_ebril"));
    EXPECT_EQ(boss->x, 9);
    EXPECT_TRUE(boss->flags & kEntityGuarded);
    // Setting the talk's word 1 moves to STATE 21. This starts the section, gives the boss her
    // first movement key and drops the guard.
    talk->moveWork[1] = 1;  // the end
    Turn();
    EXPECT_EQ(State(), 21);
    EXPECT_EQ(game().sectionStartPending, 1);
    EXPECT_EQ(boss->movementKey, StrCode("mp_sc2_boss4_ebril01"));
    EXPECT_FALSE(boss->flags & kEntityGuarded);
    Turn();
    EXPECT_EQ(State(), 21);
    // STATE 21 holds while the boss lives. Freeing her moves to STATE 22.
    boss->flags = 0;
    Turn();
    EXPECT_EQ(State(), 22);
}

TEST_F(Sc2Stage4ScriptTest, StartingAtTheBossCreatesHerThenStartsHer) {
    Enter(kStageStateBossStart);
    // The first turn only creates the boss. The second turn starts her and moves to STATE 21.
    Turn();
    ASSERT_NE(FinalBoss(), nullptr);
    EXPECT_EQ(game().sectionStartPending, 0);
    Turn();
    EXPECT_EQ(State(), 21);
    EXPECT_EQ(game().sectionStartPending, 1);
}

TEST_F(Sc2Stage4ScriptTest, TheEndingFadesOutAndSetsTheEndingFlagWithNoNextStage) {
    Enter(22);
    // STATE 22 holds for four turns and gives way to STATE 23 on the fifth. That turn sets a
    // 180-frame level display.
    Turns(4);
    EXPECT_EQ(State(), 22);
    Turn();
    EXPECT_EQ(State(), 23);
    EXPECT_EQ(hudState().displayLevelFrames, 180);
    Turn();
    EXPECT_EQ(game().ending, 0);
    // The ending flag waits until the display frame reaches its frame count. Then it is set, STATE
    // 23 stays, and no section start is asked for.
    hudState().displayLevelFrame = hudState().displayLevelFrames;
    Turn();
    EXPECT_EQ(game().ending, 1);
    EXPECT_EQ(State(), 23);
    EXPECT_EQ(game().sectionStartPending, 0) << "no stage follows";
}

}  // namespace
