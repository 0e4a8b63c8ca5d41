// The boss-rush scripts turn by turn on a fresh world: the start, each leg's
// item offer (level items, heal-or, the bomb for a held glove or mallet),
// the running totals from the second leg on, the closing talk, the wait for
// the medals and the fade back to the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/media/sound_control.h"
#include "game/hud/hud_state.h"
#include "game/training/practice_mode.h"
#include "game/training/training_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/progress/training_stats.h"
#include "tests/support/world_fixture.h"

namespace {

// Raw item codes that the offers are expected to put in the sprite ids of the laid-out items;
// Offer() reads them back by slot.
constexpr StringCode kLevelUp3 = 0x1852342095b4d786ull;
constexpr StringCode kLevelUp2 = 0x03daed8f6d97df47ull;
constexpr StringCode kLevelUp1 = 0x46b26057e6a4e904ull;
constexpr StringCode kPower30 = 0x38021461d476daf7ull;
constexpr StringCode kHalfHeal = 0x5e2d22ecfa7037e1ull;
constexpr StringCode kMaxHp = 0xa27911ffe7e6e717ull;
constexpr StringCode kChargeType2 = 0x89b46206c002865eull;
constexpr StringCode kChargeType3 = 0xed44bf95f610a802ull;

// The rush's STATEs of one leg: lay-out, choice, talk, boss start, fight.
int LegState(int leg, int step) { return 1 + 5 * (leg - 1) + step; }

// Returns the index of the first boss-section row matching all three of scenario, stage and
// section, or -1 when there is none. Stage and section 99 give the rush's own row, and (scenario,
// leg, 99) gives a leg's row.
int RushRowIndex(int scenario, int stage, int section) {
    const std::vector<BossSection>& table = getBossSectionTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].scenario == scenario && table[i].stage == stage && table[i].section == section) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Puts the world into training with stage and section 99, turn 12, kept columns -5 to 18 and a
// player at full health of 10000. The table-driven tests call SetUp again for each case, which is
// why rush_ is reset to null.
class BossRushTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        rush_ = nullptr;
        game().training = 1;
        game().trainingStage = 99;
        game().trainingSection = 99;
        game().currentTurn = 12;
        game().keptColumnMin = -5;
        game().keptColumnMax = 18;
        // hp equals maxHp, so a player left untouched counts as unhurt in the heal-or cases.
        live().player.maxHp = live().player.hp = 10000;
    }
    // Creates the rush spawner for the chosen scenario under the practice display's look and
    // records the scenario, so that Turn calls the matching script.
    void Start(int scenario) {
        game().trainingScenario = scenario;
        rush_ = createSpawner(StrCode(scenario == 1 ? "mp_spawner_bossrush_sc1" : "mp_spawner_bossrush_sc2"),
                              kPracticeDisplayLook);
        scenario_ = scenario;
    }
    // One rush turn. The display-started flag is set again on every turn because the rush stays in
    // state 0 while it is unset, as the first test shows; the scenario's script is then called
    // directly.
    void Turn() {
        rush_->animWork[kPracticeDisplayStarted] = 1;
        if (scenario_ == 1) {
            mp_spawner_bossrush_sc1(rush_);
        } else {
            mp_spawner_bossrush_sc2(rush_);
        }
    }
    int State() { return rush_->moveWork[kPracticeWordState]; }
    // The items on offer by slot (1-4): their item codes.
    std::vector<StringCode> Offer() {
        // A slot with no live offered item stays 0, and a later item with the same pickup key
        // overwrites an earlier one.
        std::vector<StringCode> codes(4, 0);
        const StringCode keys[] = {StrCode("pu_uniqueitem_1"), StrCode("pu_uniqueitem_2"),
                                   StrCode("pu_uniqueitem_3"), StrCode("pu_uniqueitem_4")};
        for (const Entity& item : live().items) {
            if (!item.isLive()) continue;
            for (int s = 0; s < 4; ++s) {
                if (item.pickupKey == keys[s]) codes[s] = item.spriteId;
            }
        }
        return codes;
    }
    // Up to the first leg's offer.
    void ToFirstOffer() {
        // The first turn moves the rush from state 0 to 1, and the second lays out the first leg's
        // offer, entering LegState(1, 1) = 2.
        Turn();
        Turn();
        ASSERT_EQ(State(), LegState(1, 1));
    }
    // Takes the offer's `choice` (0: none) and plays the leg to the next
    // leg's offer (or to the closing talk after the fourth).
    void PlayLeg(int choice) {
        // Four states take a leg from its choice step to the next leg's lay-out step; for example,
        // leg 1's choice state 2 leads to LegState(2, 0) = 6, and leg 4's choice state 17 leads to
        // 21, the closing talk.
        const int next = State() + 4;
        // The choice step waits while any offered item is still on the field, so every item is
        // freed first.
        for (Entity& item : live().items) item.flags = 0;
        // A choice of 0 becomes -1, the same value the rush itself writes when it starts, which
        // means no item was taken.
        rush_->moveWork[kPracticeWordItemChoice] = choice == 0 ? -1 : choice;
        // The loop is capped at 20 turns, so a rush that stops advancing fails the assert below
        // instead of looping forever.
        for (int i = 0; i < 20 && State() != next; ++i) {
            Turn();
            // Each turn, any talk spawner the rush has opened is ended through its moveWork[1], so
            // that the talk step can move on.
            if (Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(rush_->moveWork[kPracticeWordTalkSpawner]))) {
                talk->moveWork[1] = 1;
            }
            // In the fight step, all enemies are freed so the leg counts as won on the next turn.
            if (State() == next - 1) {
                for (Entity& boss : live().enemies) boss.flags = 0;
            }
        }
        ASSERT_EQ(State(), next);
        // Below 21, one more turn lays out the next leg's offer, which leaves the rush on that
        // leg's choice step; after the fourth leg there is no offer to lay out.
        if (next < 21) Turn();  // the next leg lays out its offer
    }

    Entity* rush_ = nullptr;
    int scenario_ = 1;
};

TEST_F(BossRushTest, TheRushWaitsForTheDisplayThenKeepsThePlayerForARetry) {
    Start(1);
    TrainingStats::GetInstance().rows.push_back({1, 2, 3, 4, 5});
    rush_->moveWork[kPracticeWordItemChoice] = 3;
    // The script is called directly rather than through Turn, so the display-started flag is still
    // unset and the rush only initialises.
    mp_spawner_bossrush_sc1(rush_);  // the display has not run yet
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(rush_->moveWork[kPracticeWordInitialised], 1);
    EXPECT_EQ(rush_->moveWork[kPracticeWordItemChoice], -1);
    EXPECT_EQ(rush_->moveWork[kPracticeWordLevelItemCount], 0);
    EXPECT_EQ(rush_->moveWork[kPracticeWordSectionRow], RushRowIndex(1, 99, 99));
    // The stats row pushed above is gone, because initialising the rush clears the training stats.
    EXPECT_TRUE(TrainingStats::GetInstance().rows.empty());
    EXPECT_EQ(game().sectionState, 99);
    EXPECT_EQ(game().turnLimit, 12);

    live().player.hp = 7000;
    // bossStartPlayer is filled here so that clearing it on the first real turn can be seen.
    game().bossStartPlayer = live().player;
    Turn();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(rush_->moveWork[kPracticeWordTurnCount], 0);
    // On leaving state 0, the current player (hp 7000) is copied as the stage-start player.
    EXPECT_EQ(game().stageStartPlayer.hp, 7000);
    EXPECT_FALSE(game().hasBossStartPlayer());
}

TEST_F(BossRushTest, TheFirstLegLaysOutItsOfferWithThePlayerOnTheCentre) {
    Start(1);
    live().player.x = 3;
    live().player.y = -2;
    // The result timer is preset to -1 so that any write to it during the first leg's lay-out
    // shows up.
    rush_->animWork[kPracticeDisplayResultTimer] = -1;
    ToFirstOffer();
    EXPECT_EQ(Offer(), (std::vector<StringCode>{kLevelUp3, StrCode("bomb"), StrCode("glove"), StrCode("orsoline")}));
    EXPECT_EQ(live().player.x, 0);
    EXPECT_EQ(live().player.y, 0);
    EXPECT_EQ(rush_->moveWork[kPracticeWordLegRow], RushRowIndex(1, 1, 99));
    EXPECT_EQ(hudState().originMoveToX, 350.0);
    EXPECT_EQ(rush_->animWork[kPracticeDisplayResultTimer], -1) << "no running totals before the first boss";

    Turn();
    EXPECT_EQ(State(), LegState(1, 1)) << "waits while an offered item is on the field";
    // Thirty HUD frames are enough for the field origin to arrive at the 350 target set by the
    // lay-out.
    for (int frame = 0; frame < 30; ++frame) hudState().stepFieldOriginMove();
    EXPECT_EQ(game().fieldOriginX, 350.0);
    for (Entity& item : live().items) item.flags = 0;
    Turn();
    EXPECT_EQ(State(), LegState(1, 2));
    // TURN-COUNT is set to -1 on entering the talk step, and the talk waits on it.
    EXPECT_EQ(rush_->moveWork[kPracticeWordTurnCount], -1);
    EXPECT_EQ(hudState().originMoveToX, 225.0);
}

// Taking slot 1 of legs 1 to 3 takes the level item. Slot 1 of the fourth leg then drops one grade
// for each level item taken: none gives kLevelUp3, one gives kLevelUp2 (as with {2,1,3}), and two
// or three give kLevelUp1, which is the floor.
TEST_F(BossRushTest, TheLevelItemShrinksEachTimeItIsTaken) {
    const struct {
        std::vector<int> choices;  // of legs 1..3
        StringCode fourthLeg;
    } cases[] = {
        {{2, 2, 2}, kLevelUp3},
        {{1, 2, 2}, kLevelUp2},
        {{2, 1, 3}, kLevelUp2},
        {{1, 1, 2}, kLevelUp1},
        {{1, 1, 1}, kLevelUp1},
    };
    for (const auto& c : cases) {
        // SetUp is run again by hand, so that every case starts a new rush on a reset world.
        SetUp();
        Start(1);
        ToFirstOffer();
        for (int choice : c.choices) PlayLeg(choice);
        EXPECT_EQ(State(), LegState(4, 1));
        EXPECT_EQ(Offer()[0], c.fourthLeg) << c.choices[0] << c.choices[1] << c.choices[2];
    }
}

// When the player is hurt, the heal-or slot of the judged leg offers the half heal; at full health
// it offers that leg's own item. Even 9999 of 10000 counts as hurt. In scenario 2, leg 4, this
// slot is 0, while in the other cases it is 1.
TEST_F(BossRushTest, HealOrXOffersTheHalfHealOnlyToAHurtPlayer) {
    const struct {
        int scenario, leg;
        int32_t hp;
        int slot;
        StringCode offered;
    } cases[] = {
        {1, 2, 10000, 1, StrCode("pudding")},
        {1, 2, 9999, 1, kHalfHeal},
        {1, 3, 10000, 1, StrCode("meat")},
        {2, 2, 10000, 1, kMaxHp},
        {2, 3, 4000, 1, kHalfHeal},
        {2, 4, 10000, 0, kPower30},
        {2, 4, 1000, 0, kHalfHeal},
    };
    for (const auto& c : cases) {
        SetUp();
        Start(c.scenario);
        ToFirstOffer();
        // The hp is set before the earlier legs are played, and those legs all take slot 2, so
        // that the judged leg's lay-out sees the hurt or unhurt player.
        live().player.hp = c.hp;
        for (int leg = 1; leg < c.leg; ++leg) PlayLeg(2);
        EXPECT_EQ(Offer()[c.slot], c.offered) << c.scenario << " leg " << c.leg << " hp " << c.hp;
    }
}

// When the third leg's offer would include the item the player already holds, the bomb takes its
// place: a held glove turns slot 3 into the bomb, a held mallet turns slot 4 into the bomb, and
// any other held item leaves both slots alone.
TEST_F(BossRushTest, TheThirdLegOffersTheBombForAHeldGloveOrMallet) {
    const struct {
        const char* held;
        StringCode slot3, slot4;
    } cases[] = {
        {"glove", StrCode("bomb"), StrCode("mallet")},
        {"mallet", StrCode("glove"), StrCode("bomb")},
        {"parasol", StrCode("glove"), StrCode("mallet")},
    };
    for (const auto& c : cases) {
        SetUp();
        Start(1);
        ToFirstOffer();
        PlayLeg(2);
        // The held item is set between the first and second legs, so it is in place when the third
        // leg lays out its offer.
        live().player.heldItem.code = StrCode(c.held);
        PlayLeg(2);
        EXPECT_EQ(Offer()[2], c.slot3) << c.held;
        EXPECT_EQ(Offer()[3], c.slot4) << c.held;
    }
}

TEST_F(BossRushTest, TheSecondScenariosFirstOfferHasNoLevelItem) {
    Start(2);
    ToFirstOffer();
    EXPECT_EQ(Offer(), (std::vector<StringCode>{kPower30, kMaxHp, kChargeType2, kChargeType3}));
    EXPECT_EQ(rush_->moveWork[kPracticeWordLegRow], RushRowIndex(2, 1, 99));
    PlayLeg(1);
    // Even after slot 1 is taken, scenario 2 leaves the level item count at 0.
    EXPECT_EQ(rush_->moveWork[kPracticeWordLevelItemCount], 0) << "the scenario-2 rush counts no level items";
}

TEST_F(BossRushTest, EachLegTalksThenStartsItsBossesAndWaitsForThemToFall) {
    Start(1);
    ToFirstOffer();
    // Freeing the offered items lets the next turn leave the choice step and enter the talk step,
    // where TURN-COUNT starts at -1.
    for (Entity& item : live().items) item.flags = 0;
    Turn();
    // From -1, three turns are not enough, and the fourth moves on to the boss-start step.
    for (int i = 0; i < 3; ++i) Turn();
    EXPECT_EQ(State(), LegState(1, 2)) << "the talk waits until TURN-COUNT reaches 3";
    Turn();
    ASSERT_EQ(State(), LegState(1, 3));
    const Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(rush_->moveWork[kPracticeWordTalkSpawner]));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->spriteId, StrCode("rush_sc1_talk1"));
    const BossSection& row = getBossSectionTable()[RushRowIndex(1, 1, 99)];
    // The first boss has already been created in this step, with the kind of the leg row's first
    // member.
    Entity* boss = getEnemyPtr(static_cast<EntityHandle>(rush_->moveWork[kPracticeWordFirstBoss]));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->flags, 0x101u);
    EXPECT_EQ(boss->kind, row.members[0].kind);

    // trainingNoTempo is set to 1 so that the request can be shown to ignore it.
    game().trainingNoTempo = 1;
    // The talk is ended through a pointer looked up again by its handle, since the one held above
    // is const.
    getSpawnerPtr(talk->handle)->moveWork[1] = 1;
    Turn();
    EXPECT_EQ(State(), LegState(1, 4));
    // Once the talk ends, the boss's guard flag is cleared and it takes the row's phase key as its
    // movement.
    EXPECT_EQ(boss->flags & kEntityGuarded, 0u);
    EXPECT_EQ(boss->movementKey, row.members[0].phaseKey);
    EXPECT_EQ(game().sectionStartRequest.noTempo, 0) << "the rush always plays with tempo";
    EXPECT_STREQ(hudState().bossName, row.name);

    // The fight step holds for as long as the boss lives, and freeing it moves the rush on to the
    // second leg's lay-out.
    Turn();
    EXPECT_EQ(State(), LegState(1, 4));
    boss->flags = 0;
    Turn();
    EXPECT_EQ(State(), LegState(2, 0));
}

TEST_F(BossRushTest, RunningTotalsShowFromTheSecondLegOn) {
    Start(1);
    ToFirstOffer();
    // The result mode stays 0 through the first leg's offer, because no boss has been fought yet.
    EXPECT_EQ(rush_->animWork[kPracticeDisplayResultMode], 0);
    rush_->animWork[kPracticeDisplayResultTimer] = -1;
    // This stats row stands for the first boss's result, taking 20 turns.
    TrainingStats::GetInstance().rows.push_back({StrCode("boss"), StrCode("section"), 20, 3, 1});
    PlayLeg(2);
    // After the first boss, the result timer is restarted and the display switches to the
    // rush-progress mode, showing a running total built from the rows.
    EXPECT_EQ(rush_->animWork[kPracticeDisplayResultTimer], 0);
    EXPECT_EQ(rush_->animWork[kPracticeDisplayResultMode], kPracticeResultRushProgress);
    EXPECT_EQ(TrainingStats::GetInstance().totalTurns, 20);
    EXPECT_EQ(TrainingStats::GetInstance().rows.size(), 1u) << "the rows stay for the final result";
}

TEST_F(BossRushTest, TheClosingTalkEndsInTheFinalResult) {
    Start(1);
    ToFirstOffer();
    for (int leg = 0; leg < 4; ++leg) PlayLeg(2);
    // State 21 is the closing talk, which takes three turns to open as state 22.
    ASSERT_EQ(State(), 21);
    for (int i = 0; i < 3; ++i) Turn();
    EXPECT_EQ(State(), 22);
    // The leg row returns to the rush's own section row for the ending.
    EXPECT_EQ(rush_->moveWork[kPracticeWordLegRow], rush_->moveWork[kPracticeWordSectionRow]);
    Entity* talk = getSpawnerPtr(static_cast<EntityHandle>(rush_->moveWork[kPracticeWordTalkSpawner]));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->spriteId, StrCode("rush_sc1_ending"));
    TrainingStats& stats = TrainingStats::GetInstance();
    stats.rows.push_back({StrCode("boss"), StrCode("section"), 20, 0, 0});
    // lastSucceeded is preset to false so that setting it at the end can be seen.
    stats.lastSucceeded = false;
    rush_->animWork[kPracticeDisplayResultTimer] = -1;
    Turn();
    EXPECT_EQ(State(), 22) << "the talk is still on";
    talk->moveWork[1] = 1;
    Turn();
    // Once the ending talk is over, the rush marks the attempt a success, totals the rows and
    // starts the attempt-mode result display.
    EXPECT_EQ(State(), 23);
    EXPECT_TRUE(stats.lastSucceeded);
    EXPECT_EQ(stats.totalTurns, 20);
    EXPECT_EQ(rush_->animWork[kPracticeDisplayResultTimer], 0);
    EXPECT_EQ(rush_->animWork[kPracticeDisplayResultMode], kPracticeResultAttempt);
}

TEST_F(BossRushTest, FlyingMedalsHoldTheEndThenTheScreenFadesBackToTheTitle) {
    Start(1);
    // One turn initialises the rush before its state is forced to 23, the wait for the medals.
    Turn();
    rush_->moveWork[kPracticeWordState] = 23;
    rush_->moveWork[kPracticeWordTurnCount] = 0;
    Entity* medal = createParticle(StrCode("ap_mastery_medal_particle"));
    medal->movementKey = StrCode("mp_mastery_medal_particle");
    // While a medal particle with this movement key is live, TURN-COUNT is held at 1.
    for (int i = 0; i < 12; ++i) Turn();
    EXPECT_EQ(State(), 23);
    EXPECT_EQ(rush_->moveWork[kPracticeWordTurnCount], 1) << "held back while the medal flies";
    medal->flags = 0;
    // Six turns after the medal is gone the rush is still at 23; displayLevel[0] is set just
    // before the next turn, which moves to state 24, so that the fade's starting value can be
    // checked.
    for (int i = 0; i < 6; ++i) Turn();
    EXPECT_EQ(State(), 23);
    hudState().displayLevel[0] = 1.0;
    Turn();
    ASSERT_EQ(State(), 24);
    // Over 220 frames, the fade takes the display levels from their current values to {0, 0, 1,
    // 1}, and all six bgm layers to silence.
    EXPECT_EQ(hudState().displayLevelFrames, 220);
    EXPECT_EQ(hudState().displayLevelFrom[0], 1.0);
    const double to[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hudState().displayLevelTo[i], to[i]) << i;
    for (int layer = 0; layer < 6; ++layer) {
        const auto& l = SoundControl::GetInstance().bgmLayers[layer];
        EXPECT_TRUE(l.fading) << layer;
        EXPECT_EQ(l.fadeTo, 0.0) << layer;
        EXPECT_EQ(l.fadeDuration, 220.0) << layer;
    }
    // 219 frames leave the fade one frame short, so the rush does not return yet; the 220th frame
    // completes it.
    for (int frame = 0; frame < 219; ++frame) hudState().stepDisplayLevels();
    Turn();
    EXPECT_EQ(game().backToTitle, 0);
    hudState().stepDisplayLevels();
    Turn();
    EXPECT_EQ(game().backToTitle, 1);
}

}  // namespace
