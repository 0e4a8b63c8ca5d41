// The phase framework, driven through the first boss of scenario 1 (two
// phases of 400 HP): kill timing, drops, the end handlers, the selector and
// the bullet maker.
#include "game/bosses/boss_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "game/hud/hud_state.h"
#include "game/player/random_drops.h"
#include "game/training/training_sections.h"
#include "game/world/progress/training_stats.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/game/bosses/boss_fight_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// Unlock code the charge-achievement test searches for in Unlocks().
constexpr StringCode kCharge = StrCode("sc1-charge-attack");
// A value no hook writes: it stays while no attempt is closed.
constexpr StringCode kUntouched = StrCode("untouched");

// Adds helpers for counting unlock notices and for entering training; every test builds on the
// fixture's fresh world and StartTovia.
class BossPhaseTest : public BossFightFixture {
protected:
    // Scans every unlock-notice slot and counts those holding id, so a test can tell one notice
    // from a repeated one after later turns.
    int NoticesOf(StringCode id) {
        int n = 0;
        for (int s = 0; s < kUnlockNoticeSlots; ++s) n += GameStore().GetCode(UnlockNoticeCategory, s) == id ? 1 : 0;
        return n;
    }
    // Tests pass section 1 for a single-section practice, section 99 for whole-fight practice, and
    // stage 99 with section 99 for the boss rush.
    void EnterTraining(int stage, int section) {
        game().training = 1;
        game().trainingScenario = 1;
        game().trainingStage = stage;
        game().trainingSection = section;
    }
};

// The creator leaves her at 500 HP and (11, 1); the first phase-01 turn replaces both with the
// phase's own values.
TEST_F(BossPhaseTest, FirstTurnSetsThePhaseAndShowsTheBoss) {
    Entity* boss = StartTovia();
    boss->x = 11;  // wherever the creator left her, the phase starts at its cell
    boss->y = 1;
    Turn(boss);
    // 500 from StartTovia becomes the phase's 400, and the previous-HP pair is set to match, so no
    // damage is seen on the first turn.
    EXPECT_EQ(boss->hp, 400);
    EXPECT_EQ(boss->maxHp, 400);
    EXPECT_EQ(boss->prevHp, 400);
    EXPECT_EQ(boss->prevMaxHp, 400);
    EXPECT_EQ(boss->x, 9);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->moveWork[kPhaseWordSetUp], 1);
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 1) << "the first turn sees step 1";
    EXPECT_TRUE(boss->flags & kEntityBossTurn);
    EXPECT_STREQ(hudState().bossName, "Tovia Orlaine");
    // phaseCount is 2, so exactly two markers are filled and the third slot keeps code 0.
    EXPECT_EQ(hudState().bossMarkers[0].code, StrCode("tovia"));
    EXPECT_EQ(hudState().bossMarkers[1].code, StrCode("tovia"));
    EXPECT_EQ(hudState().bossMarkers[2].code, 0u);
    Turn(boss);
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 2);
}

TEST_F(BossPhaseTest, TwoPhaseFightFromKillToNextPhaseAndToTheEnd) {
    Entity* boss = StartTovia();
    for (int i = 0; i < 5; ++i) Turn(boss);
    // One live bullet before the kill, so the kill turn can be seen to cancel the phase's bullets.
    fireBossBullet(boss, BossBulletKind{1, 0, StrCode("mp_straight_movement"), 0}, -1, 0, RowTest::kNone);
    // A nonzero counter to check that the selector turn zeroes it.
    boss->chargeDamageTaken = 12;

    // Kill turn K: _ded's first turn, the phase's bullets cancelled.
    const int k = game().currentTurn + 1;
    // Turn(kill) empties hp before the movement call, so the phase handler sees the kill on this
    // same turn and hands over to _ded.
    EXPECT_EQ(Turn(boss, true), kToviaDefeated);
    EXPECT_EQ(boss->movementKey, kDed);
    EXPECT_EQ(boss->phasesCleared, 1);
    EXPECT_EQ(boss->moveWork[kEndWordTurns], 1);
    EXPECT_TRUE(Bullets().empty());
    EXPECT_GE(game().screenShake, 40.0);
    // With one of two phases cleared, marker 1 is spent while marker 0 stays shown: markers are
    // used up from the last one.
    EXPECT_EQ(hudState().bossMarkers[1].state, kMarkerSpent);
    EXPECT_EQ(hudState().bossMarkers[0].state, kMarkerShown);
    EXPECT_EQ(LiveItems(), 2) << "two hearts before the last phase";

    // K+1, K+2: dying, nothing reaches her.
    for (int t = k + 1; t <= k + 2; ++t) {
        Turn(boss);
        EXPECT_EQ(damageAtCell(boss->x, boss->y, 50, false), 0) << t;
        EXPECT_EQ(boss->movementKey, kDed) << t;
    }
    // K+3: the selector.
    boss->animWork[12] = 40;
    boss->moveWorkReal[3] = 2.5;
    // K+3 is the selector turn: _ded picks phase 02 from phasesCleared = 1, lifts the guard and
    // dying flags, zeroes the charge counter and the end-turn word, and parks hp and maxHp at 9999
    // until phase 02's first turn sets 400.
    Turn(boss);
    EXPECT_EQ(game().currentTurn, k + 3);
    EXPECT_EQ(boss->movementKey, kPhase02);
    EXPECT_EQ(boss->flags & (kEntityGuarded | kEntityDying), 0u);
    EXPECT_EQ(boss->hp, 9999);
    EXPECT_EQ(boss->maxHp, 9999);
    EXPECT_EQ(boss->chargeDamageTaken, 0);
    EXPECT_EQ(boss->y, 0);
    EXPECT_EQ(boss->animWork[12], 0);
    EXPECT_EQ(boss->moveWorkReal[3], 0.0);
    EXPECT_EQ(boss->moveWork[kEndWordTurns], 0);
    // K+4: phase 02's first turn.
    Turn(boss);
    EXPECT_EQ(boss->hp, 400);
    EXPECT_EQ(boss->moveWork[kPhaseWordStep], 1);
    // Phase 02's first turn leaves the HUD markers as they were.
    EXPECT_EQ(hudState().bossMarkers[1].state, kMarkerSpent) << "only phase 01 shows the boss display";

    // The last kill ends the fight and never selects again.
    for (int i = 0; i < 3; ++i) Turn(boss);
    const int itemsBefore = LiveItems();
    // phasesCleared reaches 2 = phaseCount, so this kill ends the fight: finished flag,
    // sectionState 99, and turnLimit cut to the current turn.
    Turn(boss, true);
    EXPECT_TRUE(boss->flags & kEntityFinished);
    EXPECT_EQ(game().sectionState, 99);
    EXPECT_EQ(game().turnLimit, game().currentTurn);
    EXPECT_TRUE(isContentUnlocked(UnlockPracticeMode));
    EXPECT_EQ(NoticesOf(UnlockPracticeMode), 1);
    EXPECT_EQ(LiveItems(), itemsBefore) << "no pickups at the last kill outside the boss rush";
    // Six more turns on _ded still select no phase and add no second notice.
    for (int i = 0; i < 6; ++i) Turn(boss);
    EXPECT_EQ(boss->movementKey, kDed);
    EXPECT_EQ(NoticesOf(UnlockPracticeMode), 1);
}

// Kill turn plus three _ded turns reaches the selector turn (hp 9999); the next turn is phase 02's
// first.
TEST_F(BossPhaseTest, AHitJustAfterTheSelectorIsLostButTheChargeCounterKeepsIt) {
    Entity* boss = StartTovia();
    Turn(boss);
    Turn(boss, true);
    for (int i = 0; i < 3; ++i) Turn(boss);
    ASSERT_EQ(boss->hp, 9999);
    // The player's charge attack lands before the boss moves.
    ++game().currentTurn;
    // Hand-built turn: the hit is applied between beginTurn and the movement call, as the player's
    // attack would be.
    boss->beginTurn();
    boss->hp -= 30;
    boss->chargeDamageTaken += 30;
    boss->pose = PatternRegistry::GetInstance().callMovement(boss, boss->movementKey);
    // 9999 - 30 = 9969 is overwritten by phase 02's 400, but the counter keeps 30 because the
    // selector already zeroed it and the first turn does not.
    EXPECT_EQ(boss->hp, 400);
    EXPECT_EQ(boss->chargeDamageTaken, 30);
}

TEST_F(BossPhaseTest, KillPickupsByPhaseAndBossRush) {
    const struct {
        const char* what;
        int phasesCleared;
        int trainingStage;  // 0: not training
        int x;
        int hearts;
        int drift;  // columns a turn
    } cases[] = {
        {"before the last phase", 0, 0, 9, 2, -1},
        {"last phase, normal run", 1, 0, 9, 0, 0},
        {"last phase, boss rush", 1, 99, 9, 3, -1},
        {"last phase, boss rush left of the field", 1, 99, -1, 3, 1},
    };
    // Each case starts again from SetUp, so pools, flags and training state do not carry over.
    for (const auto& c : cases) {
        SetUp();
        if (c.trainingStage != 0) EnterTraining(c.trainingStage, 99);
        Entity* boss = StartTovia();
        Turn(boss);
        // Set after the first turn; with phaseCount 2, a value of 1 makes this kill the last
        // phase.
        boss->phasesCleared = c.phasesCleared;
        boss->x = c.x;
        Turn(boss, true);
        // Expected: two hearts before the last phase, none at a normal last kill, three in the
        // boss rush; hearts drift -1 a turn, or +1 when she dies left of the field (x = -1).
        EXPECT_EQ(LiveItems(), c.hearts) << c.what;
        for (const Entity& item : live().items) {
            if (!item.isLive()) continue;
            EXPECT_EQ(item.spriteId, kSmallPickupHeartFrame) << c.what;
            EXPECT_EQ(item.moveWork[0], c.drift) << c.what;
        }
        // The direct-damage flag is set exactly when she dies at a negative column.
        EXPECT_EQ((boss->flags & kEntityDirectDamage) != 0, c.x < 0) << c.what;
    }
}

TEST_F(BossPhaseTest, ChargeAchievementNeedsEightTenthsOfMaxHpInScenarioOneWithTheFirstCharacter) {
    const struct {
        int counter;
        int scenario;
        int character;
        bool unlocked;
    } cases[] = {
        {339, 1, 0, false}, {340, 1, 0, true}, {425, 2, 0, false}, {425, 1, 1, false}, {425, 1, 2, false},
    };
    // maxHp 425 gives a threshold of 425 * 8 / 10 = 340: 339 misses, 340 unlocks; scenario 2 or
    // characters 1 and 2 never unlock, even at 425.
    for (const auto& c : cases) {
        SetUp();
        game().scenario = c.scenario;
        game().characterType = static_cast<CharacterType>(c.character);
        Entity* boss = StartTovia();
        // Starting on _ded skips phase 01's first turn, which would reset maxHp to 400 as the
        // first test shows.
        boss->movementKey = kDed;
        boss->maxHp = 425;
        boss->chargeDamageTaken = c.counter;
        Turn(boss, true);
        const auto unlocks = Unlocks();
        const bool got = std::find(unlocks.begin(), unlocks.end(), kCharge) != unlocks.end();
        EXPECT_EQ(got, c.unlocked) << c.counter << " scenario " << c.scenario << " character " << c.character;
    }
}

TEST_F(BossPhaseTest, WhileSimulatingDefeatAndPracticeWinChangeNothing) {
    // Both end handlers are checked with the simulating flag set.
    for (StringCode key : {kDed, kWinP}) {
        SetUp();
        game().training = 1;
        game().trainingSection = 1;
        Entity* boss = StartTovia();
        TrainingStats& stats = TrainingStats::GetInstance();
        stats.currentSection = kPhase01;
        // Planted so any closed attempt would be visible as a changed value.
        stats.lastBoss = kUntouched;
        boss->movementKey = key;
        boss->x = 4;
        boss->hp = 0;
        killEntity(boss, false);
        boss->chargeDamageTaken = 400;
        fireBossBullet(boss, BossBulletKind{1, 0, 0, 0}, -1, 0, RowTest::kNone);
        // Byte snapshot of the whole entity; the memcmp below proves the simulated call wrote
        // nothing to her.
        Entity before;
        std::memcpy(static_cast<void*>(&before), boss, sizeof(Entity));
        game().simulating = 1;
        // Simulating, either handler returns pose 0 and leaves bullets, screen shake, stats and
        // unlocks as they were.
        EXPECT_EQ(PatternRegistry::GetInstance().callMovement(boss, key), 0);
        game().simulating = 0;
        EXPECT_EQ(std::memcmp(static_cast<const void*>(&before), boss, sizeof(Entity)), 0);
        EXPECT_EQ(Bullets().size(), 1u);
        EXPECT_EQ(game().screenShake, 0.0);
        EXPECT_EQ(stats.lastBoss, kUntouched) << "no attempt closed";
        EXPECT_TRUE(stats.rows.empty());
        EXPECT_TRUE(Unlocks().empty());
    }
}

TEST_F(BossPhaseTest, PracticeWinFromAFreshAttempt) {
    EnterTraining(1, 1);
    Entity& player = live().player;
    // bossStartPlayer is the saved player a fresh section restores from; 7000 against the live
    // 1000 makes the restore visible.
    game().bossStartPlayer = player;
    game().bossStartPlayer.flags = kEntityLive;
    game().bossStartPlayer.hp = 7000;
    player.hp = 1000;

    Entity* boss = StartTovia();
    Turn(boss);
    EXPECT_EQ(player.hp, 7000) << "a fresh section starts from the boss-start player";
    player.hp = 1000;
    TrainingStats& stats = TrainingStats::GetInstance();
    boss->x = 4;
    boss->y = 2;
    // End word 0 marks a fresh attempt, which the handler closes itself on its first turn.
    boss->movementKey = kWinP;  // as the practice script writes it: word 0 = 0
    boss->moveWork[kEndWordTurns] = 0;
    boss->moveWork[5] = 77;
    fireBossBullet(boss, BossBulletKind{1, 0, 0, 0}, -1, 0, RowTest::kNone);

    // From (4, 2) she is five columns from home, within one turn's walk, so she arrives this turn
    // but returns 0 because she was not home when the turn began.
    EXPECT_EQ(Turn(boss), 0) << "not home at the start of its turn";
    EXPECT_EQ(boss->moveWork[5], 0) << "the first turn clears the work areas";
    EXPECT_EQ(boss->x, 9);
    EXPECT_EQ(boss->y, 0);
    EXPECT_TRUE(Bullets().empty());
    EXPECT_TRUE(boss->flags & kEntityGuarded);
    EXPECT_FALSE(stats.lastSucceeded) << "the failure is closed on the first turn";
    EXPECT_EQ(stats.lastSection, kPhase01);
    EXPECT_EQ(stats.currentSection, kPhase01) << "a failure keeps the section current";
    // Reset so a second close of the attempt would be seen.
    stats.lastBoss = kUntouched;
    EXPECT_EQ(Turn(boss), kToviaWin) << "home since the previous turn";
    Turn(boss);
    EXPECT_EQ(live().player.hp, 1000);
    Turn(boss);
    // Turn 1 walked, turn 2 returned the win pose, turn 3 left hp alone, turn 4 restores the saved
    // 7000.
    EXPECT_EQ(live().player.hp, 7000) << "the player restored on the fourth turn";
    for (int t = 5; t <= 7; ++t) {
        Turn(boss);
        EXPECT_EQ(boss->movementKey, kWinP) << t;
    }
    Turn(boss);
    EXPECT_EQ(boss->movementKey, kPhase01) << "the eighth turn restarts the phase";
    EXPECT_EQ(boss->flags & kEntityGuarded, 0u);
    EXPECT_EQ(stats.lastBoss, kUntouched) << "closed only once";
    Turn(boss);
    // Player hp was 7000 already; the restarted phase-01 turn is not a fresh section, so it does
    // no restore of its own.
    EXPECT_EQ(live().player.hp, 7000) << "the restarted section is not fresh: no second restore";
    EXPECT_TRUE(stats.sectionOpen);
}

TEST_F(BossPhaseTest, PracticeWinOfAClosedAttemptRestoresAtOnce) {
    EnterTraining(1, 1);
    game().bossStartPlayer.flags = kEntityLive;
    game().bossStartPlayer.hp = 7000;
    live().player.hp = 1000;
    Entity* boss = StartTovia();
    Turn(boss);
    live().player.hp = 1000;
    TrainingStats::GetInstance().lastBoss = kUntouched;
    boss->movementKey = kWinP;
    // End word 3 makes the handler count as if three turns had passed: its restore turn (4) is
    // this first turn and its restart turn (8) is the fifth, and no close or clearing happens.
    boss->moveWork[kEndWordTurns] = 3;
    boss->moveWork[5] = 77;
    Turn(boss);
    EXPECT_EQ(live().player.hp, 7000);
    EXPECT_EQ(TrainingStats::GetInstance().lastBoss, kUntouched) << "the script has reported it";
    EXPECT_EQ(boss->moveWork[5], 77) << "nothing cleared";
    for (int t = 2; t <= 4; ++t) Turn(boss);
    EXPECT_EQ(boss->movementKey, kWinP);
    Turn(boss);
    EXPECT_EQ(boss->movementKey, kPhase01) << "its fifth turn restarts";
}

TEST_F(BossPhaseTest, PracticeWinWalksAtMostSevenColumnsATurn) {
    EnterTraining(1, 1);
    Entity* boss = StartTovia();
    boss->movementKey = kWinP;
    // Home is column 9; from -5 that is 14 columns, two turns of at most seven.
    boss->x = -5;
    EXPECT_EQ(Turn(boss), 0);
    EXPECT_EQ(boss->x, 2);
    EXPECT_EQ(Turn(boss), 0) << "arrived this turn";
    EXPECT_EQ(boss->x, 9);
    // The turn after arriving returns the win pose.
    EXPECT_EQ(Turn(boss), kToviaWin);
}

TEST_F(BossPhaseTest, SingleSectionPracticeRepeatsItsPhaseAtFullHp) {
    EnterTraining(1, 1);
    TrainingStats& stats = TrainingStats::GetInstance();
    Entity* boss = StartTovia();
    Turn(boss);
    EXPECT_EQ(stats.currentSection, kPhase01);
    EXPECT_EQ(stats.currentBoss, kToviaBossCode);
    // Each round clears phase 01 as a single section; phasesCleared stays 0, so every clear drops
    // two hearts, and the three following turns bring the phase back at 400 HP with the section
    // entered again.
    for (int round = 1; round <= 2; ++round) {
        boss->hp = 123;
        Turn(boss, true);
        EXPECT_TRUE(stats.lastSucceeded) << round;
        EXPECT_EQ(stats.lastSection, kPhase01) << round;
        EXPECT_EQ(stats.currentSection, 0u) << "a clear ends the section";
        EXPECT_EQ(stats.flawlessStreak, round);
        EXPECT_EQ(boss->phasesCleared, 0);
        EXPECT_EQ(LiveItems(), 2 * round) << "a non-last phase still drops";
        for (int i = 0; i < 3; ++i) Turn(boss);
        EXPECT_EQ(boss->movementKey, kPhase01);
        Turn(boss);
        EXPECT_EQ(boss->hp, 400);
        EXPECT_EQ(stats.currentSection, kPhase01) << "entered again";
    }
}

TEST_F(BossPhaseTest, WholeFightPracticeCountsPhasesThenRestarts) {
    // Section 99 practices the whole fight; the spawner is planted mid-display to check that the
    // final clear restarts it.
    EnterTraining(1, 99);
    Entity* spawner = createSpawner(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"));
    spawner->animWork[kPracticeDisplayResultTimer] = 500;
    spawner->animWork[kPracticeDisplayResultMode] = kPracticeResultRushProgress;
    Entity* boss = StartTovia();
    Turn(boss);
    TrainingStats& stats = TrainingStats::GetInstance();
    // A non-last phase records one row and keeps the section current; the attempt stays open.
    Turn(boss, true);
    EXPECT_EQ(boss->phasesCleared, 1);
    ASSERT_EQ(stats.rows.size(), 1u);
    EXPECT_EQ(stats.rows[0].section, kPhase01);
    EXPECT_EQ(stats.currentSection, kPhase01) << "a recorded phase stays current";
    for (int i = 0; i < 3; ++i) Turn(boss);
    EXPECT_EQ(boss->movementKey, kPhase02);
    Turn(boss);
    // The last phase closes the attempt once: success on phase 02, rows emptied, the spawner's
    // result display restarted in attempt mode, and no fight finish.
    Turn(boss, true);
    EXPECT_EQ(boss->phasesCleared, 2);
    EXPECT_TRUE(stats.lastSucceeded);
    EXPECT_EQ(stats.lastSection, kPhase02);
    EXPECT_TRUE(stats.rows.empty()) << "closed once, after the last phase";
    EXPECT_EQ(spawner->animWork[kPracticeDisplayResultTimer], 0) << "the result display restarted";
    EXPECT_EQ(spawner->animWork[kPracticeDisplayResultMode], kPracticeResultAttempt);
    EXPECT_FALSE(boss->flags & kEntityFinished) << "practice does not finish the fight";
    for (int t = 2; t <= 6; ++t) {
        Turn(boss);
        EXPECT_EQ(boss->phasesCleared, 2) << t;
    }
    // After the final kill, turns 2 to 6 hold phasesCleared at 2; the seventh resets it and asks
    // the spawner to show its display, and the eighth starts phase 01 again.
    Turn(boss);
    EXPECT_EQ(boss->phasesCleared, 0) << "reset on the seventh turn";
    EXPECT_EQ(spawner->moveWork[kPracticeWordShowDisplay], 1);
    EXPECT_EQ(boss->movementKey, kDed);
    Turn(boss);
    EXPECT_EQ(boss->movementKey, kPhase01);
}

TEST_F(BossPhaseTest, AMasteryMedalHoldsThePracticeTurnCount) {
    EnterTraining(1, 1);
    Entity* boss = StartTovia();
    Turn(boss);
    // A live particle with the medal's movement key holds the end-turn word at 1, so six turns
    // pass without the restart.
    Entity* medal = createParticle(StrCode("ap_mastery_medal_particle"));
    medal->movementKey = StrCode("mp_mastery_medal_particle");
    Turn(boss, true);
    for (int i = 0; i < 6; ++i) Turn(boss);
    EXPECT_EQ(boss->moveWork[kEndWordTurns], 1);
    EXPECT_EQ(boss->movementKey, kDed);
    // Flags 0 makes the medal not live, after which three turns restart phase 01, as in
    // single-section practice.
    medal->flags = 0;
    for (int i = 0; i < 3; ++i) Turn(boss);
    EXPECT_EQ(boss->movementKey, kPhase01);
}

TEST_F(BossPhaseTest, BossRushFinishesTheFightOnTheLastPhase) {
    // Stage 99 is the boss rush: the last phase records a row and also finishes the fight and
    // unlocks practice mode.
    EnterTraining(99, 99);
    Entity* boss = StartTovia();
    Turn(boss);
    boss->phasesCleared = 1;
    Turn(boss, true);
    EXPECT_TRUE(boss->flags & kEntityFinished);
    EXPECT_EQ(game().sectionState, 99);
    EXPECT_EQ(TrainingStats::GetInstance().rows.size(), 1u);
    EXPECT_TRUE(isContentUnlocked(UnlockPracticeMode));
}

TEST_F(BossPhaseTest, APhaseCountPastThePhaseKeysLeavesHerDefeatedAndSaysSoOnce) {
    LogCapture log;
    Entity* boss = StartTovia();
    // Three phases but only two phase keys: after two clears the selector finds no key, stays on
    // _ded without finishing, and logs it once in twelve turns.
    boss->phaseCount = 3;
    Turn(boss);
    boss->phasesCleared = 1;
    Turn(boss, true);
    for (int i = 0; i < 12; ++i) Turn(boss);
    EXPECT_EQ(boss->movementKey, kDed);
    EXPECT_FALSE(boss->flags & kEntityFinished);
    EXPECT_EQ(log.Count("no phase after 2 cleared"), 1);
}

TEST_F(BossPhaseTest, TheRowTestDiscardsOffsetsOutsideTheRowBoundsWhateverHerRow) {
    const BossBulletKind kind{1, 0, StrCode("mp_straight_movement"), 0};
    // The test is on the offset, not the resulting row: from row -2 an offset of 3 (row 1) is
    // discarded, while from row 2 an offset of 2 (row 4) is kept.
    for (int row : {-2, 0, 2}) {
        SetUp();
        Entity* boss = StartTovia();
        boss->y = row;
        EXPECT_EQ(fireBossBullet(boss, kind, 0, 3, RowTest::kFieldRows), nullptr) << row;
        EXPECT_EQ(fireBossBullet(boss, kind, 0, -3, RowTest::kFieldRows), nullptr) << row;
        EXPECT_TRUE(Bullets().empty()) << row;
        Entity* kept = fireBossBullet(boss, kind, -1, 2, RowTest::kFieldRows);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->y, row + 2);
        // A kept bullet starts from her cell.
        EXPECT_EQ(kept->prevX, boss->x);
        EXPECT_EQ(kept->prevY, boss->y);
        EXPECT_EQ(kept->attackLevel, 1);
        EXPECT_NE(fireBossBullet(boss, kind, 0, 3, RowTest::kNone), nullptr) << "no test, no discard";
    }
}

TEST_F(BossPhaseTest, AFullProjectilePoolOnlyWritesTheDummy) {
    Entity* boss = StartTovia();
    // Drains the pool; once it is full, createProjectile returns the dummy.
    while (createProjectile() != &live().projectileDummy) {
    }
    const std::vector<Entity> before(std::begin(live().projectiles), std::end(live().projectiles));
    // Phase 01's step 1 fires a straight bullet; with no free slot only the dummy receives it, and
    // it stays not live.
    RunStep(boss, kPhase01, 1);
    EXPECT_EQ(std::memcmp(static_cast<const void*>(before.data()), live().projectiles, sizeof live().projectiles), 0);
    EXPECT_EQ(live().projectileDummy.movementKey, StrCode("mp_straight_movement"));
    EXPECT_FALSE(live().projectileDummy.isLive());
}

TEST_F(BossPhaseTest, StepRemainderIsSigned) {
    const struct {
        int step, period, remainder;
    } cases[] = {{1, 32, 1}, {32, 32, 0}, {33, 32, 1}, {-1, 16, -1}, {-16, 16, 0}, {-17, 8, -1}};
    for (const auto& c : cases) EXPECT_EQ(bossStepRemainder(c.step, c.period), c.remainder) << c.step;
}

TEST_F(BossPhaseTest, ChaseMovesOneRowTowardThePlayerNeverPast) {
    Entity* boss = StartTovia();
    live().player.y = 2;
    boss->y = -1;
    // With the player on row 2: from -1 she moves one row to 0, on row 2 she stays, and from 4 she
    // moves down to 3.
    moveTowardPlayerRow(boss);
    EXPECT_EQ(boss->y, 0);
    boss->y = 2;
    moveTowardPlayerRow(boss);
    EXPECT_EQ(boss->y, 2);
    boss->y = 4;
    moveTowardPlayerRow(boss);
    EXPECT_EQ(boss->y, 3);
}

}  // namespace
