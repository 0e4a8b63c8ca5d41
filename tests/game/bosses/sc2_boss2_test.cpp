// The scenario-2 stage-2 trio's rules: shared damage, the absent members of
// phase 02, the next-phase selector, music layers, markers, and the defeat
// and practice handlers. The members are made and started by the stage
// script's own functions; Turn() runs the enemies in the turn's group order.
#include "game/bosses/sc2_boss2.h"

#include <gtest/gtest.h>

#include "game/hud/hud_state.h"
#include "game/training/training_sections.h"
#include "game/world/progress/training_stats.h"
#include "tests/game/bosses/trio_fixture.h"

namespace {

// Adds nothing to TrioFixture. Tests that loop over cases call SetUp() again at the top of each
// case, so no case starts from the members and HUD left by the previous one.
class TrioRulesTest : public TrioFixture {};

// Start() alone sets only the phase-01 movement keys. The cell, hp, lane word and flags are
// checked after the first Turn(). For every member the lane word equals its row: Pomi at (12, 0)
// lane 0, Rone at (12, -1) lane -1, Zoli at (12, 1) lane 1.
TEST_F(TrioRulesTest, TheStageStartSetsEachMembersPhase01AndItsFirstTurnItsCellHpAndLane) {
    Start();
    for (int i = 0; i < kTrioMemberCount; ++i) {
        ASSERT_NE(member_[i], nullptr);
        EXPECT_EQ(member_[i]->movementKey, trioPhaseKey(i, 1));
    }
    Turn();
    const struct {
        Entity* m;
        int x, y, lane;
    } cases[] = {{Pomi(), 12, 0, 0}, {Rone(), 12, -1, -1}, {Zoli(), 12, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.m->x, c.x);
        EXPECT_EQ(c.m->y, c.y);
        EXPECT_EQ(c.m->hp, kTrioPhase01Hp);
        EXPECT_EQ(c.m->maxHp, kTrioPhase01Hp);
        EXPECT_EQ(c.m->moveWork[kTrioWordLane], c.lane);
        // Masking with both bits and comparing to both bits requires each flag to be set. Any
        // other flag bits are ignored.
        EXPECT_EQ(c.m->flags & (kEntityLinkedDamage | kEntityBossTurn),
                  uint64_t{kEntityLinkedDamage | kEntityBossTurn});
        // All three members carry link group 0, which is what lets one hit spread over the whole
        // trio.
        EXPECT_EQ(c.m->linkGroup, 0);
    }
    // The lookup helpers must return the very entities the fixture holds, not just entities with
    // the same keys.
    EXPECT_EQ(findPomi(), Pomi());
    EXPECT_EQ(findRone(), Rone());
    EXPECT_EQ(findZoli(), Zoli());
}

TEST_F(TrioRulesTest, AHitOnAnyMemberInPhase01LowersAllThreeAlike) {
    // Each target gets its own fresh set-up, so every hit lands on a trio at full phase-01 hp.
    for (int target = 0; target < kTrioMemberCount; ++target) {
        SetUp();
        Start();
        Turn();
        Entity* hit = member_[target];
        // One struck cell returns 1, yet all three members lose 40 each rather than sharing the
        // 40. For example, a hit on Zoli leaves Pomi and Rone at kTrioPhase01Hp - 40 as well.
        EXPECT_EQ(damageAtCell(hit->x, hit->y, 40, false), 1);
        for (Entity* m : member_)
            EXPECT_EQ(m->hp, kTrioPhase01Hp - 40) << "hit on member " << target;
    }
}

TEST_F(TrioRulesTest, AHitOnTheDummyLowersAllThree) {
    Start();
    Turn();
    // Select(2) moves the trio to phase 03, and Pomi's first phase-03 turn makes the dummy.
    Select(2);
    Turn();  // Pomi's first phase-03 turn makes the dummy
    for (Entity* m : member_)
        ASSERT_EQ(m->hp, kTrioPhase03Hp);
    const StringCode dummyKey = StrCode("mp_sc2_boss2_3fdummy03");
    // Exactly one dummy exists, so a second member's first turn must not make another.
    ASSERT_EQ(countEnemiesByMovement(dummyKey), 1);
    Entity* dummy = findEnemyByMovement(dummyKey);
    EXPECT_EQ(dummy->x, 10);
    EXPECT_EQ(dummy->y, -6);
    EXPECT_EQ(dummy->hp, kTrioDummyHp);
    EXPECT_EQ(dummy->maxHp, kTrioDummyHp);
    EXPECT_EQ(dummy->kind, 0u);
    EXPECT_EQ(dummy->animationKey, 0u);
    EXPECT_EQ(dummy->attackLevel, 0);
    EXPECT_EQ(dummy->phaseCount, 0);
    // The set-up word is already 1, so the dummy's own set-up has run on the turn that made it.
    EXPECT_EQ(dummy->moveWork[kPhaseWordSetUp], 1);
    // Each share passes the member's own flat defence of 5000.
    EXPECT_EQ(damageAtCell(10, -6, 5030, false), 1);
    // 5030 less the 5000 defence leaves 30 per member, so each member drops by 30 and not by the
    // full 5030.
    for (Entity* m : member_)
        EXPECT_EQ(m->hp, kTrioPhase03Hp - 30);
}

TEST_F(TrioRulesTest, InPhase02OnlyTheAttackerCanBeHitAndAllThreeFallTogetherWithTwoHeartsFromIt) {
    Start();
    Turn();
    // Select(1) picks Pomi as the phase-02 attacker in the story fight; the other two go absent.
    Select(1);
    Turn();
    ASSERT_EQ(Pomi()->movementKey, trioPhaseKey(kTrioPomi, 2));
    // From her first-turn cell (13, 0) her first step takes her two columns
    // nearer the player on her row.
    EXPECT_EQ(Pomi()->x, 11);
    EXPECT_EQ(Pomi()->y, 0);
    for (Entity* m : member_)
        EXPECT_EQ(m->hp, kPomiPhase02Hp);
    // Rone's cell returns 0 struck entities and changes no hp, so a guarded absent member neither
    // takes damage nor passes it on.
    EXPECT_EQ(damageAtCell(Rone()->x, Rone()->y, 50, false), 0) << "an absent member is guarded";
    for (Entity* m : member_)
        EXPECT_EQ(m->hp, kPomiPhase02Hp);
    // Pomi's cell at (11, 0) is struck, and all three fall by 60 through the shared damage.
    EXPECT_EQ(damageAtCell(11, 0, 60, false), 1);
    for (Entity* m : member_)
        EXPECT_EQ(m->hp, kPomiPhase02Hp - 60);

    // A lethal hit on the attacker followed by one turn sends every member, the absent ones too,
    // to its ded key.
    damageAtCell(11, 0, 100000, false);
    Turn();
    for (int i = 0; i < kTrioMemberCount; ++i) {
        EXPECT_EQ(member_[i]->movementKey, trioDedKey(i)) << i;
        EXPECT_FALSE(member_[i]->flags & kEntityLastGroup) << "the absent flag goes with the kill";
    }
    // The two live items are the hearts the attacker's kill leaves.
    EXPECT_EQ(LiveItems(), 2);
}

TEST_F(TrioRulesTest, AbsentMembersCopyTheAttackersHpOnTheFirstTurnAndWithdrawToColumn21InFiveTurns) {
    // Each row gives a practice section (or the story fight), its phase-02 attacker and the hp
    // every member must share. Sections 0 and 2 both give Pomi 660, section 3 gives Rone 680 and
    // section 4 gives Zoli 700.
    const struct {
        int section;  // 0: the story fight
        int attacker;
        int32_t hp;
    } cases[] = {{0, kTrioPomi, 660}, {2, kTrioPomi, 660}, {3, kTrioRone, 680}, {4, kTrioZoli, 700}};
    for (const auto& c : cases) {
        SetUp();
        if (c.section != 0) Train(c.section);
        Start();
        Turn();
        Select(1);
        Turn();
        for (int i = 0; i < kTrioMemberCount; ++i) {
            Entity* m = member_[i];
            EXPECT_EQ(m->hp, c.hp) << "section " << c.section << " member " << i;
            EXPECT_EQ(m->maxHp, c.hp);
            // The attacker keeps its phase-02 key and never gets the absent flag. The test skips
            // the walk checks for it.
            if (i == c.attacker) {
                EXPECT_EQ(m->movementKey, trioPhaseKey(i, 2));
                EXPECT_FALSE(m->flags & kEntityLastGroup);
                continue;
            }
            EXPECT_EQ(m->movementKey, trioAbsentKey(i));
            EXPECT_TRUE(m->flags & kEntityLastGroup);
            EXPECT_TRUE(m->flags & kEntityGuarded);
            // Absent members start from column 12 and move two columns a turn: 14 after this turn,
            // 14 + 3 × 2 = 20 after three more.
            EXPECT_EQ(m->x, 14) << "from column 12, two a turn";
        }
        Turns(3);
        for (int i = 0; i < kTrioMemberCount; ++i) {
            if (i != c.attacker) {
                EXPECT_EQ(member_[i]->x, 20);
            }
        }
        // Two more turns: the first ends on kAbsentColumn and the second keeps it there, so the
        // walk stops instead of going on to 22 or 24.
        Turns(2);
        for (int i = 0; i < kTrioMemberCount; ++i) {
            if (i != c.attacker) {
                EXPECT_EQ(member_[i]->x, kAbsentColumn);
            }
        }
    }
}

TEST_F(TrioRulesTest, MembersThePracticeSpawnerMakesAbsentCopyTheHpOnTheirSecondTurn) {
    // Section 3 as the practice spawner makes it: Rone attacks, the others
    // are made straight into "_absent" without the absent flag.
    Train(3);
    const StringCode keys[] = {trioAbsentKey(kTrioPomi), trioPhaseKey(kTrioRone, 2),
                               trioAbsentKey(kTrioZoli)};
    const StringCode kinds[] = {kPomiFamily, kRoneFamily, kZoliFamily};
    // Members are made in the order Rone, Zoli, Pomi, and each is stored under its own index in
    // member_.
    for (int i : {kTrioRone, kTrioZoli, kTrioPomi}) {
        Entity* e = createEnemy();
        e->flags = kEntityLive;
        e->x = 9;
        e->hp = e->maxHp = 500;
        e->kind = kinds[i];
        e->phaseCount = kTrioStoryPhaseCount;
        e->phasesCleared = 1;
        e->movementKey = keys[i];
        member_[i] = e;
    }
    // On the first turn the attacker takes kRonePhase02Hp. The absent members have no absent flag
    // yet, so they do not copy it; Zoli still takes its lane row 1.
    Turn();
    EXPECT_EQ(Rone()->hp, kRonePhase02Hp);
    EXPECT_EQ(Pomi()->hp, 500) << "no absent flag yet on its first turn";
    EXPECT_EQ(Zoli()->y, 1);
    // By the second turn both absent members have copied the attacker's hp.
    Turn();
    EXPECT_EQ(Pomi()->hp, kRonePhase02Hp);
    EXPECT_EQ(Zoli()->hp, kRonePhase02Hp);
}

TEST_F(TrioRulesTest, WithNoAttackerAnAbsentMemberHoldsThePlaceholderAndRetries) {
    Start();
    Turn();
    // Rone is forced into its absent key while Pomi and Zoli stay in phase 01, so no member is a
    // phase-02 attacker to copy from.
    Rone()->movementKey = trioAbsentKey(kTrioRone);
    Rone()->flags |= kEntityLastGroup;
    // Zeroing the set-up word makes Rone's absent state run its set-up again on the next turn.
    Rone()->moveWork[kAbsentWordSetUp] = 0;
    Turn();
    EXPECT_EQ(Rone()->hp, kBossPlaceholderHp);
    // The copied word stays 0, so the copy is attempted again on a later turn instead of being
    // marked done with the placeholder hp.
    EXPECT_EQ(Rone()->moveWork[kAbsentWordCopied], 0);
}

TEST_F(TrioRulesTest, TheSelectorRunsTheStoryAndEachPracticeInItsOrder) {
    const StringCode p1 = trioPhaseKey(kTrioPomi, 1), p2 = trioPhaseKey(kTrioPomi, 2),
                     p3 = trioPhaseKey(kTrioPomi, 3);
    const StringCode r1 = trioPhaseKey(kTrioRone, 1), r2 = trioPhaseKey(kTrioRone, 2),
                     r3 = trioPhaseKey(kTrioRone, 3);
    const StringCode z1 = trioPhaseKey(kTrioZoli, 1), z2 = trioPhaseKey(kTrioZoli, 2),
                     z3 = trioPhaseKey(kTrioZoli, 3);
    const StringCode pa = trioAbsentKey(kTrioPomi), ra = trioAbsentKey(kTrioRone),
                     za = trioAbsentKey(kTrioZoli);
    // Each row gives a section, the cleared-phase count passed to Select, and the keys each member
    // must get. In the whole fight (99), counts 1 to 3 give each member its own phase-02 turn as
    // attacker, Pomi then Rone then Zoli, and count 4 gives phase 03. Sections 1 and 2 give Pomi,
    // 3 gives Rone, 4 gives Zoli, and section 5 with two cleared gives phase 03.
    const struct {
        int section;  // 0: story
        int cleared;
        StringCode keys[3];
    } cases[] = {
        {0, 0, {p1, r1, z1}},  {0, 1, {p2, ra, za}},  {0, 2, {p3, r3, z3}},  {1, 1, {p2, ra, za}},
        {2, 1, {p2, ra, za}},  {3, 1, {pa, r2, za}},  {4, 1, {pa, ra, z2}},  {5, 2, {p3, r3, z3}},
        {99, 0, {p1, r1, z1}}, {99, 1, {p2, ra, za}}, {99, 2, {pa, r2, za}}, {99, 3, {pa, ra, z2}},
        {99, 4, {p3, r3, z3}},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.section != 0) Train(c.section);
        Start();
        Turn();
        Select(c.cleared);
        for (int i = 0; i < kTrioMemberCount; ++i) {
            EXPECT_EQ(member_[i]->movementKey, c.keys[i])
                << "section " << c.section << " cleared " << c.cleared << " member " << i;
            // Select gives every member the placeholder hp. The real hp comes on the member's next
            // turn, as the earlier tests show.
            EXPECT_EQ(member_[i]->hp, kBossPlaceholderHp);
            // Both guarded and dying are cleared, so a member that was absent or just killed
            // enters its new phase hittable.
            EXPECT_FALSE(member_[i]->flags & (kEntityGuarded | kEntityDying));
        }
    }
}

TEST_F(TrioRulesTest, TheAbsentFlagStaysIntoPhase03) {
    const struct {
        int section;
        bool flagged[3];
    } cases[] = {{0, {false, true, true}}, {99, {true, true, false}}};
    for (const auto& c : cases) {
        SetUp();
        if (c.section != 0) Train(c.section);
        Start();
        Turn();
        // The last phase-02 selection is 1 in the story fight and 3 in the whole fight. The next
        // count then opens phase 03 in both.
        const int last02 = c.section == 0 ? 1 : 3;
        Select(last02);
        Turn();
        Select(last02 + 1);
        Turn();
        for (int i = 0; i < kTrioMemberCount; ++i) {
            EXPECT_EQ(member_[i]->movementKey, trioPhaseKey(i, 3));
            EXPECT_EQ((member_[i]->flags & kEntityLastGroup) != 0, c.flagged[i])
                << c.section << " member " << i;
        }
    }
}

TEST_F(TrioRulesTest, EachListedFirstTurnFadesTheFourLayersToItsVolumes) {
    // Each row gives the volumes layers 0 to 3 must fade to on that phase's first turn. Exactly
    // one layer goes to 1 in every listed row. For example, the whole fight with 3 cleared, Zoli's
    // phase 02, raises layer 3 alone.
    const struct {
        int section;  // 0: story
        int cleared;
        double volumes[4];
    } cases[] = {
        {0, 0, {1, 0, 0, 0}},  {0, 1, {0, 1, 0, 0}},  {0, 2, {1, 0, 0, 0}},
        {99, 2, {0, 0, 1, 0}}, {99, 3, {0, 0, 0, 1}}, {99, 4, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.section != 0) Train(c.section);
        Start();
        // With nothing cleared, the checked turn is the very first turn after Start, so no Select
        // is needed.
        if (c.cleared > 0) {
            Turn();
            Select(c.cleared);
        }
        // Resetting every layer just before the checked turn means any fade seen afterwards was
        // set by that turn alone.
        for (BGMLayer& layer : SoundControl::GetInstance().bgmLayers)
            layer = BGMLayer{};
        Turn();
        for (int layer = 0; layer < 4; ++layer) {
            EXPECT_TRUE(Layer(layer).fading) << c.section << "/" << c.cleared << " layer " << layer;
            EXPECT_DOUBLE_EQ(Layer(layer).fadeTo, c.volumes[layer])
                << c.section << "/" << c.cleared << " " << layer;
            EXPECT_DOUBLE_EQ(Layer(layer).fadeDuration, 60.0);
        }
        // Layer 4 is not part of the four faded layers and stays untouched.
        EXPECT_FALSE(Layer(4).fading);
        for (BGMLayer& layer : SoundControl::GetInstance().bgmLayers)
            layer = BGMLayer{};
        Turn();
        // After a second reset, the following turn sets no fade, so the fades happen only on a
        // phase's first turn.
        EXPECT_FALSE(Layer(0).fading) << "only the first turn";
    }
}

TEST_F(TrioRulesTest, TheLayersAreLeftAloneUnderACheatBgmInSingleSectionPracticeAndUnderTheTrainingBgm) {
    const struct {
        const char* what;
        StringCode cheat;
        int section;
        bool trainingBgm;
    } cases[] = {
        {"cheat BGM", StrCode("some-song"), 0, false},
        {"single section", 0, 1, false},
        {"phase 02 section", 0, 2, false},
        {"whole fight with training BGM", 0, 99, true},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.section != 0) Train(c.section);
        // The training-BGM setting is applied before Start, while the cheat BGM is set after Start
        // and before the first turn. Both are in place by the turns checked below.
        game().trainingBgmOverride = c.trainingBgm ? 1 : 0;
        Start();
        CheatMenu::GetInstance().overrideBgmId = c.cheat;
        Turn();
        Select(1);
        Turn();
        // With any of these overrides, not one of the four layers starts a fade on the phase-02
        // first turn.
        for (int layer = 0; layer < 4; ++layer)
            EXPECT_FALSE(Layer(layer).fading) << c.what << " " << layer;
    }
    // CheatMenu is a process-wide instance, so its override is cleared here to keep it from
    // reaching later tests.
    CheatMenu::GetInstance().overrideBgmId = 0;
}

TEST_F(TrioRulesTest, PomiShowsTheMarkersAndEachAttackerSwapsThePlaceholderForItsOwn) {
    Start();
    Turn();
    EXPECT_STREQ(hudState().bossName, "The Dewlight Trio");
    // Marker slots read group, placeholder, group, with the fourth empty.
    const StringCode shown[] = {kTrioGroupMarker, kTrioPlaceholderMarker, kTrioGroupMarker, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(hudState().bossMarkers[i].code, shown[i]) << i;

    // The phase-01 kill: only Pomi spends, the slot of the third marker.
    KillAt(Pomi());
    ASSERT_EQ(Pomi()->movementKey, trioPhaseKey(kTrioPomi, 2));
    EXPECT_EQ(hudState().bossMarkers[2].state, kMarkerSpent);
    EXPECT_EQ(hudState().bossMarkers[1].code, kPomiMarker);
    EXPECT_EQ(hudState().bossMarkers[1].state, kMarkerShown);
    EXPECT_EQ(hudState().bossMarkers[0].state, kMarkerShown);

    // The phase-02 kill moves Pomi to phase 03 and spends slot 1, which her own marker had taken.
    // Slot 0 is the only one still shown.
    KillAt(Pomi());
    ASSERT_EQ(Pomi()->movementKey, trioPhaseKey(kTrioPomi, 3));
    EXPECT_EQ(hudState().bossMarkers[1].state, kMarkerSpent);
    EXPECT_EQ(hudState().bossMarkers[0].state, kMarkerShown);
}

TEST_F(TrioRulesTest, InTrainingNoDisplayIsShownAndEachAttackerStillAddsItsMarkerAndEntersItsSection) {
    // Train(4) is Zoli's phase-02 section, and the checks below show that no boss markers appear
    // on the first turn.
    Train(4);
    Start();
    Turn();
    EXPECT_EQ(hudState().bossMarkers[0].code, 0u);
    const TrainingStats& stats = TrainingStats::GetInstance();
    // Training stats already hold the trio's boss code and Pomi's phase-01 key as the open section
    // after the first turn.
    EXPECT_EQ(stats.currentBoss, kTrioBossCode);
    EXPECT_EQ(stats.currentSection, trioPhaseKey(kTrioPomi, 1));
    Select(1);
    Turn();
    // Selecting Zoli as attacker opens her phase-02 section and puts her marker into slot 0, even
    // though the display is hidden in training.
    EXPECT_EQ(stats.currentSection, trioPhaseKey(kTrioZoli, 2));
    EXPECT_EQ(hudState().bossMarkers[0].code, kZoliMarker);
}

TEST_F(TrioRulesTest, TheStoryDefeatReturnsPose3AndTestsNoAchievement) {
    // Scenario 1 is set so a defeat that tested the charge-attack unlock would have the chance to
    // grant it. The final loop proves it was not granted.
    game().scenario = 1;  // where the other bosses' defeat would test it
    Start();
    Turn();
    // Every member reports a large charge damage total, so a charge-based unlock test would pass
    // if it ran.
    for (Entity* m : member_)
        m->chargeDamageTaken = 100000;
    // The member at (12, 0) takes the lethal hit, and one turn later all three are in the defeated
    // pose with one phase cleared.
    damageAtCell(12, 0, 100000, false);
    Turn();
    for (int i = 0; i < kTrioMemberCount; ++i) {
        EXPECT_EQ(member_[i]->pose, kTrioDefeated);
        EXPECT_EQ(member_[i]->phasesCleared, 1);
    }
    EXPECT_GE(game().screenShake, kBossKillShake);
    // The defeated pose holds for two further turns.
    Turns(2);
    for (Entity* m : member_)
        EXPECT_EQ(m->pose, kTrioDefeated);
    for (StringCode code : Unlocks())
        EXPECT_NE(code, StrCode("sc1-charge-attack"));
}

TEST_F(TrioRulesTest, OneTrioKillInPracticeGivesOneReport) {
    const struct {
        int section;
        int stage;
        int recorded, cleared, phasesCleared;
    } cases[] = {{1, 2, 0, 1, 0}, {99, 2, 1, 0, 1}, {99, kTrainingBossRushStage, 1, 0, 1}};
    for (const auto& c : cases) {
        SetUp();
        Train(c.section, c.stage);
        Start();
        Turn();
        for (Entity* m : member_)
            m->phaseCount = c.section == 99 ? kTrioWholeFightPhaseCount : kTrioStoryPhaseCount;
        // A section is opened before the kill so that the kill has an open section to close and
        // report.
        enterBossSection(kTrioBossCode, trioPhaseKey(kTrioPomi, 1));
        damageAtCell(12, 0, 100000, false);
        Turn();
        const TrainingStats& stats = TrainingStats::GetInstance();
        EXPECT_EQ(static_cast<int>(stats.rows.size()), c.recorded) << c.section << "/" << c.stage;
        EXPECT_EQ(stats.lastSucceeded, c.cleared == 1) << c.section << "/" << c.stage;
        for (int i = 0; i < kTrioMemberCount; ++i) {
            EXPECT_EQ(member_[i]->movementKey, trioDedKey(i));
            EXPECT_EQ(member_[i]->pose, kTrioDefeated);
            EXPECT_EQ(member_[i]->phasesCleared, c.phasesCleared);
        }
        // Three turns later the whole fight has moved on to Pomi's phase 02 with the others
        // absent, while single-section practice restarts at phase 01.
        Turns(3);
        const StringCode next[] = {
            c.section == 99 ? trioPhaseKey(kTrioPomi, 2) : trioPhaseKey(kTrioPomi, 1),
            c.section == 99 ? trioAbsentKey(kTrioRone) : trioPhaseKey(kTrioRone, 1),
            c.section == 99 ? trioAbsentKey(kTrioZoli) : trioPhaseKey(kTrioZoli, 1),
        };
        for (int i = 0; i < kTrioMemberCount; ++i)
            EXPECT_EQ(member_[i]->movementKey, next[i]) << c.section;
    }
}

TEST_F(TrioRulesTest, AStoryKillLeavesTheFieldCentredWhilePracticeSlidesItBack) {
    const struct {
        int section;  // 0: story
        bool slides;
    } cases[] = {{0, false}, {5, true}};
    for (const auto& c : cases) {
        SetUp();
        if (c.section != 0) Train(c.section);
        Start();
        Turn();
        Select(2);
        Turn();
        // The field origin is put at the centred value and the HUD move flag is cleared, so any
        // slide seen after the kill was started by the kill's turn.
        game().fieldOriginX = kTrioCentredOriginX;
        hudState().originMoveActive = 0;
        damageAtCell(Pomi()->x, Pomi()->y, 100000, false);
        Turn();
        EXPECT_EQ(hudState().originMoveActive != 0, c.slides) << c.section;
        if (c.slides) {
            EXPECT_DOUBLE_EQ(hudState().originMoveToX, kTrioHomeOriginX);
            // The practice slide goes to kTrioHomeOriginX over 30 frames.
            EXPECT_EQ(hudState().originMoveFrames, 30);
        } else {
            for (Entity* m : member_)
                EXPECT_TRUE(m->flags & kEntityFinished);
            // In the story fight every member is finished and the section is marked won instead of
            // slid.
            EXPECT_EQ(game().sectionState, kSectionStateBossWon);
        }
    }
}

TEST_F(TrioRulesTest, PracticeVictoryFreesTheDummyAndWalksEachMemberToItsReturnPoint) {
    const struct {
        int section;
        int cleared;
        int x[3], y[3];
        bool walks[3];
    } cases[] = {
        {1, 0, {9, 10, 10}, {0, -1, 1}, {true, true, true}},
        {2, 1, {9, 0, 0}, {0, 0, 0}, {true, false, false}},
        {3, 1, {0, 9, 0}, {0, 0, 0}, {false, true, false}},
        {5, 2, {9, 10, 10}, {0, -1, 1}, {true, true, true}},
    };
    for (const auto& c : cases) {
        SetUp();
        Train(c.section);
        Start();
        Turn();
        if (c.cleared > 0) {
            Select(c.cleared);
            Turn();
        }
        game().fieldOriginX = kTrioCentredOriginX;
        Entity* dummy = createTrioDummy(Pomi());
        for (int i = 0; i < kTrioMemberCount; ++i) {
            // Every member is put straight into its practice win key with a turn count of 0 and
            // formation set, so the next turn is the win's first turn.
            member_[i]->movementKey = trioWinPracticeKey(i);
            member_[i]->moveWork[kEndWordTurns] = 0;
            member_[i]->animWork[kTrioAnimFormation] = 1;
        }
        // One failure closed records these turns; a second would record none.
        game().sectionTurns = 9;
        Turn();
        const TrainingStats& stats = TrainingStats::GetInstance();
        // The first win turn frees the dummy and starts the field slide home.
        EXPECT_FALSE(dummy->isLive()) << c.section;
        EXPECT_DOUBLE_EQ(hudState().originMoveToX, kTrioHomeOriginX);
        EXPECT_FALSE(stats.lastSucceeded);
        // The failed section records the 9 section turns once, from Pomi alone rather than once
        // per member.
        EXPECT_EQ(stats.totalTurns, 9) << "Pomi alone reports";
        // The section turn count is changed to 5 so that any second report would show up in the
        // total.
        game().sectionTurns = 5;
        for (int turn = 2; turn <= 3; ++turn) {
            const int32_t before[3] = {member_[0]->x, member_[1]->x, member_[2]->x};
            Turn();
            for (int i = 0; i < kTrioMemberCount; ++i) {
                Entity* m = member_[i];
                EXPECT_EQ(m->animWork[kTrioAnimFormation], 0);
                // Members stay guarded for the whole walk, and formation is already cleared by the
                // second win turn.
                EXPECT_TRUE(m->flags & kEntityGuarded);
                if (!c.walks[i]) {
                    EXPECT_EQ(m->x, before[i]) << "a withdrawn member stays";
                    EXPECT_EQ(m->pose, kTrioIdle);
                    continue;
                }
                EXPECT_EQ(m->x, c.x[i]) << c.section << " member " << i;
                EXPECT_EQ(m->y, c.y[i]);
                EXPECT_EQ(m->pose, kTrioWin) << c.section << " member " << i << " turn " << turn;
            }
        }
        // The total is still 9, so the 5 turns of the later win turns were never reported.
        EXPECT_EQ(stats.totalTurns, 9) << "no second report";
    }
}

TEST_F(TrioRulesTest, PracticeVictoryRestartsThePhaseOnItsEighthTurn) {
    Train(99);
    Start();
    Turn();
    for (Entity* m : member_) {
        // The whole-fight phase count with two phases cleared is the state after a practice
        // victory.
        m->phaseCount = kTrioWholeFightPhaseCount;
        m->phasesCleared = 2;
        // The member pointer is mapped back to its index, because trioWinPracticeKey takes the
        // index.
        m->movementKey = trioWinPracticeKey(m == Pomi() ? 0 : m == Rone() ? 1 : 2);
        m->moveWork[kEndWordTurns] = 0;
    }
    // Seven win turns keep each member in its win key.
    Turns(7);
    for (int i = 0; i < kTrioMemberCount; ++i)
        EXPECT_EQ(member_[i]->movementKey, trioWinPracticeKey(i));
    // The eighth turn resets cleared phases to 0 and puts every member back into its phase-01 key.
    Turn();
    for (int i = 0; i < kTrioMemberCount; ++i) {
        EXPECT_EQ(member_[i]->phasesCleared, 0);
        EXPECT_EQ(member_[i]->movementKey, trioPhaseKey(i, 1));
    }
}

TEST_F(TrioRulesTest, TheDummyFreesItselfOnceAMemberIsDefeated) {
    Start();
    Turn();
    Select(2);
    Turn();
    // The dummy is made on Pomi directly, and one turn later it is live with the last-group and
    // linked-damage flags.
    Entity* dummy = createTrioDummy(Pomi());
    Turn();
    ASSERT_TRUE(dummy->isLive());
    EXPECT_TRUE(dummy->flags & kEntityLastGroup);
    EXPECT_TRUE(dummy->flags & kEntityLinkedDamage);
    // Only Rone's key becomes its ded key, and that alone is enough for the dummy to free itself
    // on the next turn.
    Rone()->movementKey = trioDedKey(kTrioRone);
    Turn();
    EXPECT_FALSE(dummy->isLive());
}

}  // namespace
