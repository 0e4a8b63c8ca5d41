// The scenario-1 stage-4 pair: the two members' linked fight, the phases'
// moves and volleys, their defeat handlers and the shared member draw.
#include "game/bosses/sc1_boss4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "game/bosses/boss_patterns.h"
#include "game/bosses/boss_phase.h"
#include "game/bosses/sc1_boss4_bullets.h"
#include "game/hud/hud_state.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/looks_fixture.h"

namespace {

// Bullet movement keys that the volley tests filter by, so each test counts only one kind of
// bullet.
constexpr StringCode kSweeping = StrCode("mp_midboss_ofuda_1");
constexpr StringCode kChain = StrCode("mp_midboss_ofuda_2");
constexpr StringCode kBehindYou = StrCode("mp_behindyou");
constexpr StringCode kXy = StrCode("mp_xy_movement");
constexpr StringCode kVanishingXy = StrCode("mp_xy_movement_auto_disappear");

// Maps phases 1 to 6 to Pelia's phase movement keys by indexing with phase − 1, so the phase must
// lie in 1..6.
StringCode PeliaKey(int phase) {
    const StringCode keys[] = {StrCode("mp_4boss_pelia01"), StrCode("mp_4boss_pelia02"), StrCode("mp_4boss_pelia03"),
                               StrCode("mp_4boss_pelia04"), StrCode("mp_4boss_pelia05"), StrCode("mp_4boss_pelia06")};
    return keys[phase - 1];
}
// Gaela's counterpart to PeliaKey, with the same 1..6 precondition.
StringCode GaelaKey(int phase) {
    const StringCode keys[] = {StrCode("mp_4boss_gaela01"), StrCode("mp_4boss_gaela02"), StrCode("mp_4boss_gaela03"),
                               StrCode("mp_4boss_gaela04"), StrCode("mp_4boss_gaela05"), StrCode("mp_4boss_gaela06")};
    return keys[phase - 1];
}

// The pair made the way the stage script makes it and started on phase 01;
// Turn() runs one turn of both members as the turn resolution does (Gaela
// first, an exhausted member killed before its handler).
class PairFixture : public LooksFixture {
protected:
    // With turnLimit at INT_MAX, no turn cap can end the fight mid-test. Origin 225 is the home
    // view that the defeat and practice tests expect the pan to return to, and the player stands
    // at (0, 0).
    void SetUp() override {
        LooksFixture::SetUp();
        registerSc1Boss4Patterns();
        GameControl& g = game();
        g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = 2;
        g.scenario = 1;
        g.stage = 4;
        g.turnLimit = INT_MAX;
        g.characterType = kCharacterFirst;
        g.fieldOriginX = 225.0;
        live().player.x = 0;
        live().player.y = 0;
    }

    // The member starts at column 9, with Pelia on row −1 and Gaela on row 1. PrevX is 16, and the
    // 500 HP is replaced when a phase is set up; the first test expects 980 after phase 1.
    Entity* Member(bool isPelia, int difficulty) {
        Entity* m = createEnemy();
        m->flags = kEntityLive;
        m->x = 9;
        m->y = isPelia ? -1 : 1;
        m->prevX = 16;
        m->prevY = m->y;
        m->hp = m->maxHp = 500;
        m->difficulty = difficulty;
        m->kind = isPelia ? kPeliaFamily : kGaelaFamily;
        m->animationKey = isPelia ? StrCode("ap_pelia") : StrCode("ap_gaela");
        m->phaseCount = kGaepelPhaseCount;
        m->movementKey = isPelia ? PeliaKey(1) : GaelaKey(1);
        return m;
    }
    // Gaela is created before Pelia, and Turn() also handles her first, matching the turn
    // resolution the fixture copies.
    void Start(int difficulty = kDifficultyNormal) {
        gaela_ = Member(false, difficulty);
        pelia_ = Member(true, difficulty);
    }

    // A member at 0 HP or less that is not already dying is killed before its handler runs, so the
    // same call returns the defeat movement's pose on the kill turn.
    void Turn(Entity* m) {
        m->beginTurn();
        if (m->hp < 1 && !(m->flags & kEntityDying)) killEntity(m, false);
        m->pose = PatternRegistry::GetInstance().callMovement(m, m->movementKey);
    }
    // Both previous positions are saved before either member moves, so each glide starts from
    // where the turn began, even though Gaela acts first.
    void Turn() {
        ++game().currentTurn;
        for (Entity* m : {gaela_, pelia_}) {
            m->prevX = m->x;
            m->prevY = m->y;
        }
        Turn(gaela_);
        Turn(pelia_);
    }

    // Both members put into a phase, set up, their handlers' increment
    // bringing the step to `step`.
    void AtStep(int phase, int step) {
        // The dying and guarded flags are cleared, the cleared-phase count is set to phase − 1 and
        // the set-up word to 0. The first Turn therefore runs the phase set-up. The step word is
        // then written as step − 1 so that the handler's own increment on the next turn lands on
        // `step`.
        for (Entity* m : {gaela_, pelia_}) {
            m->flags &= ~uint64_t{kEntityDying | kEntityGuarded};  // as the selector leaves it
            m->phasesCleared = phase - 1;
            m->movementKey = m == pelia_ ? PeliaKey(phase) : GaelaKey(phase);
            m->moveWork[kPhaseWordSetUp] = 0;
            Turn(m);
            m->moveWork[kPhaseWordStep] = step - 1;
        }
    }
    // One member's phase handler at a chosen step, after its first turn.
    int32_t RunStep(Entity* m, StringCode phase, int step) {
        m->movementKey = phase;
        if (m->moveWork[kPhaseWordSetUp] == 0) Turn(m);
        m->moveWork[kPhaseWordStep] = step - 1;
        ClearProjectiles();
        Turn(m);
        return m->pose;
    }

    void ClearProjectiles() {
        // Zeroing the flags frees every projectile slot.
        for (Entity& e : live().projectiles) e.flags = 0;
    }
    // A movement key of 0 means no filter, so every live projectile is returned.
    std::vector<Entity*> Bullets(StringCode movementKey = 0) {
        std::vector<Entity*> out;
        for (Entity& e : live().projectiles) {
            if (e.isLive() && (movementKey == 0 || e.movementKey == movementKey)) out.push_back(&e);
        }
        return out;
    }
    int LiveHearts() {
        int n = 0;
        for (const Entity& e : live().items) n += e.isLive() ? 1 : 0;
        return n;
    }
    // Kills both at once through linked damage and runs the kill turn.
    void KillPhase() {
        // Pelia's HP plus the larger of the two defences is enough to empty both linked members,
        // whichever defence applies. Pelia is unguarded first so the direct hit at her cell lands.
        const int dealt = pelia_->hp + std::max(pelia_->defence, gaela_->defence);
        pelia_->flags &= ~uint64_t{kEntityGuarded};
        damageAtCell(pelia_->x, pelia_->y, dealt, false);
        Turn();
    }

    Entity* gaela_ = nullptr;
    Entity* pelia_ = nullptr;
};

// ---- linked damage, HP, hearts, markers ----

TEST_F(PairFixture, OneHitLowersBothAfterEachOwnDefenceAndBothFallTogether) {
    Start();
    // Phase HP: 980, 680, 980, 680, 980 and 1450, set on both members with linked damage and the
    // boss-turn flag, both in link group 0.
    const int hp[] = {980, 680, 980, 680, 980, 1450};
    for (int phase = 1; phase <= 6; ++phase) {
        AtStep(phase, 1);
        for (Entity* m : {gaela_, pelia_}) {
            EXPECT_EQ(m->hp, hp[phase - 1]) << phase;
            EXPECT_EQ(m->maxHp, hp[phase - 1]) << phase;
            EXPECT_TRUE(m->flags & kEntityLinkedDamage) << phase;
            EXPECT_TRUE(m->flags & kEntityBossTurn) << phase;
            EXPECT_EQ(m->linkGroup, 0);
        }
    }
    SetUp();
    Start();
    Turn();
    // With Gaela's defence at 5, a 30 hit takes Pelia from 980 to 950 and Gaela to 955 (980 − 25),
    // so her own defence applies to the linked share.
    gaela_->defence = 5;
    damageAtCell(pelia_->x, pelia_->y, 30, false);
    EXPECT_EQ(pelia_->hp, 950);
    EXPECT_EQ(gaela_->hp, 955) << "the linked hit passes Gaela's own defence";
    // A 2000 hit empties both; the next Turn kills them, counts one cleared phase and switches
    // each to its defeat movement.
    damageAtCell(pelia_->x, pelia_->y, 2000, false);
    Turn();
    for (Entity* m : {gaela_, pelia_}) {
        EXPECT_TRUE(m->flags & kEntityKilled);
        EXPECT_EQ(m->phasesCleared, 1);
    }
    EXPECT_EQ(gaela_->movementKey, StrCode("mp_4boss_gaela_ded"));
    EXPECT_EQ(pelia_->movementKey, StrCode("mp_4boss_pelia_ded"));
}

TEST_F(PairFixture, TheMemberStandingAsideIsGuardedAgainstDirectHitsOnly) {
    Start();
    AtStep(2, 1);
    // Six phase-2 turns bring Gaela to the step-aside column, guarded. A direct hit on her returns
    // 0 and changes neither HP, while a hit on Pelia still lowers both by 50.
    for (int i = 0; i < 6; ++i) Turn();
    ASSERT_EQ(gaela_->x, kStepAsideColumn);
    ASSERT_TRUE(gaela_->flags & kEntityGuarded);
    EXPECT_EQ(damageAtCell(gaela_->x, gaela_->y, 50, false), 0);
    EXPECT_EQ(gaela_->hp, 680);
    EXPECT_EQ(pelia_->hp, 680);
    damageAtCell(pelia_->x, pelia_->y, 50, false);
    EXPECT_EQ(gaela_->hp, 630);
    EXPECT_EQ(pelia_->hp, 630);
}

TEST_F(PairFixture, HeartsPerKillByPhaseAndMember) {
    const struct {
        int phase, pelia, gaela;
        bool bossRush;
    } cases[] = {
        {1, 1, 1, false}, {2, 2, 0, false}, {3, 1, 1, false}, {4, 0, 2, false},
        {5, 1, 1, false}, {6, 0, 0, false}, {6, 0, 0, true},
    };
    for (const auto& c : cases) {
        for (bool peliaOnly : {true, false}) {
            SetUp();
            game().training = c.bossRush;
            game().trainingStage = c.bossRush ? kTrainingBossRushStage : 0;
            Start();
            AtStep(c.phase, 1);
            Entity* other = peliaOnly ? gaela_ : pelia_;
            other->movementKey = 0;  // only one member's kill counts here
            damageAtCell(pelia_->x, pelia_->y, 5000, false);
            Turn();
            EXPECT_EQ(LiveHearts(), peliaOnly ? c.pelia : c.gaela)
                << "phase " << c.phase << (peliaOnly ? " Pelia" : " Gaela") << " rush " << c.bossRush;
        }
    }
}

// After phase p is killed, slots 6 − p to 5 are spent: phase 1 spends only slot 5, and phase 6
// spends all six.
TEST_F(PairFixture, PeliaShowsSixMarkersAndSpendsOneAPhaseFromTheLast) {
    Start();
    Turn();
    // Marker codes for the six phases in slot order; slot 6 must stay empty, so exactly six are
    // shown.
    const StringCode shown[] = {StrCode("gaepel"), StrCode("gaepel"), StrCode("gaela"),
                                StrCode("gaepel"), StrCode("pelia"),  StrCode("gaepel")};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(hudState().bossMarkers[i].code, shown[i]) << i;
    EXPECT_EQ(hudState().bossMarkers[6].code, 0u);
    EXPECT_STREQ(hudState().bossName, "Pelia Wolcourt & Gaela Corvane");
    for (int phase = 1; phase <= 6; ++phase) {
        AtStep(phase, 1);
        KillPhase();
        for (int slot = 0; slot < 6; ++slot) {
            const bool spent = slot >= 6 - phase;
            EXPECT_EQ(hudState().bossMarkers[slot].state == kMarkerSpent, spent) << "phase " << phase << " slot " << slot;
        }
    }
}

TEST_F(PairFixture, ColumnBoundsAndViewOnEachPhasesFirstTurn) {
    const struct {
        int phase, min, max;
        bool pan;  // to origin 420 over 30 frames
    } cases[] = {{1, -5, 18, false}, {2, -5, 18, false}, {3, -5, 18, false},
                 {4, -7, 18, true},  {5, -5, 18, false}, {6, -13, 13, false}};
    for (const auto& c : cases) {
        SetUp();
        // The bounds are zeroed so that each case proves the phase set-up writes them.
        game().keptColumnMin = game().keptColumnMax = 0;
        Start();
        AtStep(c.phase, 1);
        EXPECT_EQ(game().keptColumnMin, c.min) << c.phase;
        EXPECT_EQ(game().keptColumnMax, c.max) << c.phase;
        EXPECT_EQ(hudState().originMoveActive != 0, c.pan) << c.phase;
        if (c.pan) {
            EXPECT_DOUBLE_EQ(hudState().originMoveToX, 420.0);
            EXPECT_EQ(hudState().originMoveFrames, 30);
        }
    }
}

TEST_F(PairFixture, PracticeWinWalksEachMemberHomeAndRestartsOnTheEighthTurn) {
    Start();
    Turn();
    // Practice win in whole-fight training, from origin 640, with five phases cleared, Pelia at −6
    // and Gaela at 6.
    game().training = 1;
    game().trainingSection = kTrainingWholeFightSection;
    game().fieldOriginX = 640.0;
    pelia_->x = -6;
    gaela_->x = 6;
    pelia_->phasesCleared = gaela_->phasesCleared = 5;
    pelia_->flags |= kEntitySharedCellPlayer;
    pelia_->animWork[8] = 3;
    pelia_->animWork[9] = 4;
    for (Entity* m : {gaela_, pelia_}) {
        m->movementKey = m == pelia_ ? StrCode("mp_4boss_pelia_win_p") : StrCode("mp_4boss_gaela_win_p");
        m->moveWork[kEndWordTurns] = 0;
    }
    Turn();
    // Pelia covers seven columns a turn and stops at 9: −6 → 1 → 8 → 9. Gaela reaches 10 on the
    // first turn. The shared-cell flag and animWork[9] are cleared while animWork[8] is kept, and
    // the view pans home to 225 over 30 frames.
    EXPECT_EQ(pelia_->x, 1) << "seven columns a turn";
    EXPECT_EQ(gaela_->x, 10);
    EXPECT_FALSE(pelia_->flags & kEntitySharedCellPlayer);
    EXPECT_EQ(pelia_->animWork[8], 3) << "kept through the clearing";
    EXPECT_EQ(pelia_->animWork[9], 0);
    EXPECT_TRUE(hudState().originMoveActive);
    EXPECT_DOUBLE_EQ(hudState().originMoveToX, 225.0);
    EXPECT_EQ(hudState().originMoveFrames, 30);
    EXPECT_EQ(gaela_->pose, kGaepelStand) << "arrived this turn: the pose follows the next";
    Turn();
    EXPECT_EQ(pelia_->x, 8);
    Turn();
    EXPECT_EQ(pelia_->x, 9);
    EXPECT_EQ(gaela_->pose, kGaepelWin);
    // Turns 4 to 7 keep both members guarded in the win pose; the eighth turn restarts phase 1
    // with the cleared count back at 0.
    for (int turn = 4; turn <= 7; ++turn) {
        Turn();
        EXPECT_TRUE(pelia_->flags & kEntityGuarded);
        EXPECT_TRUE(gaela_->flags & kEntityGuarded);
    }
    EXPECT_EQ(pelia_->pose, kGaepelWin);
    Turn();
    EXPECT_EQ(pelia_->movementKey, PeliaKey(1)) << "the whole fight starts again";
    EXPECT_EQ(gaela_->movementKey, GaelaKey(1));
    EXPECT_EQ(pelia_->phasesCleared, 0);
    EXPECT_EQ(gaela_->phasesCleared, 0);
}

// ---- moves ----

TEST_F(PairFixture, SteppingAsideWalksToColumnEighteenAndStaysGuarded) {
    for (int phase : {2, 4}) {
        SetUp();
        Start();
        AtStep(phase, 1);
        Entity* aside = phase == 2 ? gaela_ : pelia_;
        // Resetting the set-up and step words makes the walk replay from its first turn for the
        // member standing aside.
        aside->moveWork[kPhaseWordSetUp] = 0;
        aside->moveWork[kPhaseWordStep] = 0;
        std::vector<int> columns;
        std::vector<int32_t> poses;
        for (int i = 0; i < 7; ++i) {
            Turn(aside);
            columns.push_back(aside->x);
            poses.push_back(aside->pose);
            EXPECT_EQ((aside->flags & kEntityGuarded) != 0, i >= 5) << phase << " turn " << i;
        }
        // Two columns a turn from 9, capped at 18 (17 → 18). The guard starts on the sixth turn,
        // and the poses alternate 1002 and 2002: frame 1, mirrored every other turn.
        EXPECT_EQ(columns, (std::vector<int>{9, 11, 13, 15, 17, 18, 18})) << phase;
        EXPECT_EQ(poses, (std::vector<int32_t>{1002, 2002, 1002, 2002, 1002, 2002, 1002})) << phase;
    }
}

TEST_F(PairFixture, PhaseOneRowsMirrorAndColumnsFollowTheCycle) {
    Start();
    Turn();
    // The first phase-1 turn swaps the rows: Pelia goes from −1 to 1 and Gaela from 1 to −1, both
    // at column 7.
    EXPECT_EQ(std::tie(pelia_->x, pelia_->y), std::make_tuple(7, 1));
    EXPECT_EQ(std::tie(gaela_->x, gaela_->y), std::make_tuple(7, -1));
    std::vector<int> peliaRows, gaelaRows;
    for (int step = 2; step <= 32; ++step) {
        Turn();
        if (step % 4 == 0) {
            peliaRows.push_back(pelia_->y);
            gaelaRows.push_back(gaela_->y);
        }
        if (step == 8) { EXPECT_EQ(pelia_->x, 7); }
        if (step == 16) { EXPECT_EQ(pelia_->x, 8); }
        if (step == 24) { EXPECT_EQ(gaela_->x, 9); }
    }
    // Sampled every fourth step, the rows run one cycle over steps 4 to 32, and Gaela's rows are
    // Pelia's negated.
    EXPECT_EQ(peliaRows, (std::vector<int>{-1, -2, -1, 0, 1, 2, 1, 0}));
    EXPECT_EQ(gaelaRows, (std::vector<int>{1, 2, 1, 0, -1, -2, -1, 0}));
}

// ---- volleys ----

// (dx, dy, o, up) of every sweeping talisman, relative to the maker.
std::multiset<std::tuple<int, int, int, int>> Sweeps(const std::vector<Entity*>& bullets, const Entity* maker) {
    std::multiset<std::tuple<int, int, int, int>> out;
    for (const Entity* b : bullets) {
        if (b->movementKey != kSweeping) continue;
        out.insert({b->x - maker->x, b->y - maker->y, b->moveWork[kSweepWordCounter], b->moveWork[kSweepWordUp]});
    }
    return out;
}

TEST_F(PairFixture, PeliaPhaseOneTalismansByStepAndDifficulty) {
    using S = std::multiset<std::tuple<int, int, int, int>>;
    const struct {
        int step, difficulty, row;  // Pelia's row before the step
        S expected;
    } cases[] = {
        {1, kDifficultyEasy, 1, {{-1, 0, 0, 0}}},
        {5, kDifficultyLunatic, 1, {}},
        {5, kDifficultyNightmare, 1, {{1, 0, 0, 1}, {1, 0, 0, 0}}},
        {2, kDifficultyEasy, 1, {}},                      // the first cycle spares EASY
        {34, kDifficultyEasy, -1, {{-1, 0, 1, 1}}},
        {10, kDifficultyNormal, -2, {{-1, 2, 1, 0}}},     // s16 = 10
        {18, kDifficultyNormal, -2, {{-1, 2, 1, 1}}},     // s16 = 2
        {3, kDifficultyNormal, 1, {}},
        {3, kDifficultyHard, 1, {{1, 0, 2, 1}, {1, 0, 2, 0}}},
        {11, kDifficultyHard, -2, {{-1, 1, 2, 0}}},       // s16 = 11
        {26, kDifficultyHard, 2, {{-1, -2, 1, 1}}},
    };
    for (const auto& c : cases) {
        SetUp();
        Start(c.difficulty);
        // The first RunStep sets the phase up; Pelia's row is then forced, because the talisman
        // offsets depend on her row before the step.
        RunStep(pelia_, PeliaKey(1), 1);
        pelia_->y = c.row;
        RunStep(pelia_, PeliaKey(1), c.step);
        const auto bullets = Bullets();
        EXPECT_EQ(Sweeps(bullets, pelia_), c.expected) << "step " << c.step << " d " << c.difficulty;
        for (const Entity* b : bullets) {
            EXPECT_EQ(b->kind, kPairTalismanSheet);
            EXPECT_EQ(b->spriteId, static_cast<StringCode>(kSweepingTalismanSprite));
            EXPECT_EQ(b->animationKey, StrCode("ap_ofudaBullet_telegraph_direction"));
            EXPECT_EQ(b->attackLevel, 1);
            // Every talisman starts from Pelia's own cell as its previous position, so it is drawn
            // moving out from her.
            EXPECT_EQ(std::tie(b->prevX, b->prevY), std::tie(pelia_->x, pelia_->y));
        }
    }
}

TEST_F(PairFixture, GaelaPhaseOneChainsByStepAndDifficulty) {
    const struct {
        int step, difficulty;
        // On Easy, step 1 gives chains of lengths 5, 3 and 1 one column ahead. Hard adds a
        // four-cell ring of length-3 chains, and at step 17 the lengths turn negative, from −5 to
        // −1.
        std::multiset<std::tuple<int, int, int>> expected;  // dx, dy, n
    } cases[] = {
        {1, kDifficultyEasy, {{-1, 0, 5}, {-1, 0, 3}, {-1, 0, 1}}},
        {17, kDifficultyNormal, {{-1, 0, -5}, {-1, 0, -4}, {-1, 0, -3}, {-1, 0, -2}, {-1, 0, -1}}},
        {1, kDifficultyHard, {{-1, 1, 3}, {-1, -1, 3}, {-2, 0, 3}, {0, 0, 3},
                               {-1, 0, 5}, {-1, 0, 4}, {-1, 0, 3}, {-1, 0, 2}, {-1, 0, 1}}},
        {5, kDifficultyLunatic, {{3, 0, -1}, {3, 0, -3}, {3, 0, -5}}},
        {5, kDifficultyHard, {}},
    };
    for (const auto& c : cases) {
        SetUp();
        Start(c.difficulty);
        RunStep(gaela_, GaelaKey(1), c.step);
        std::multiset<std::tuple<int, int, int>> got;
        for (const Entity* b : Bullets(kChain)) {
            // Each chain has its left word at 1 and its wait word at 2, whatever its length.
            got.insert({b->x - gaela_->x, b->y - gaela_->y, b->moveWork[kChainWordLength]});
            EXPECT_EQ(b->moveWork[kChainWordLeft], 1);
            EXPECT_EQ(b->moveWork[kChainWordWait], 2);
            EXPECT_EQ(b->spriteId, static_cast<StringCode>(kChainTalismanSprite));
        }
        EXPECT_EQ(got, c.expected) << "step " << c.step << " d " << c.difficulty;
    }
}

TEST_F(PairFixture, PhaseTwoThinLasersFillTheRightColumns) {
    const struct {
        int step, difficulty;
        std::set<int> rows;
        int firstColumn;
    } cases[] = {
        {5, kDifficultyEasy, {-1, 1}, 15},   {5, kDifficultyNormal, {-1, 1}, 13}, {6, kDifficultyEasy, {-1, 1}, 13},
        {13, kDifficultyEasy, {-2, 0, 2}, 15}, {15, kDifficultyLunatic, {-2, 0, 2}, 13}, {9, kDifficultyHard, {}, 0},
    };
    for (const auto& c : cases) {
        SetUp();
        Start(c.difficulty);
        RunStep(pelia_, PeliaKey(2), c.step);
        std::set<int> rows;
        std::set<int> columns;
        size_t lasers = 0;
        for (const Entity* b : Bullets()) {
            if (b->kind != kThinLaserSheet) continue;
            ++lasers;
            rows.insert(b->y);
            columns.insert(b->x);
            EXPECT_EQ(b->movementKey, kXy);
            // Each laser starts at column 20 on its own row, so it is drawn sliding in from the
            // right with its step word at −6.
            EXPECT_EQ(std::tie(b->prevX, b->prevY), std::make_tuple(20, b->y));
            EXPECT_TRUE(b->flags & kEntityGrazed);
            EXPECT_EQ(b->moveWork[0], -6);
            EXPECT_EQ(b->moveWork[3], 1);
        }
        EXPECT_EQ(rows, c.rows) << c.step << " d " << c.difficulty;
        if (c.rows.empty()) continue;
        EXPECT_EQ(*columns.begin(), c.firstColumn) << c.step << " d " << c.difficulty;
        EXPECT_EQ(*columns.rbegin(), 18);
        // Each row fills columns firstColumn..18: two rows from 13 give 2 × 6 = 12 lasers, and
        // three rows from 15 give 3 × 4 = 12.
        EXPECT_EQ(lasers, c.rows.size() * static_cast<size_t>(19 - c.firstColumn));
    }
}

TEST_F(PairFixture, PhaseTwoTalismansOnEasyAlternateRowsByHalfCycle) {
    // On Easy in phase 2, steps 5 and 13 fire one talisman on row −1 with up = 1, while steps 21
    // and 29 fire on row +1 with up = 0.
    for (const auto& [step, row, up] : {std::tuple{13, -1, 1}, std::tuple{29, 1, 0}, std::tuple{5, -1, 1},
                                        std::tuple{21, 1, 0}}) {
        SetUp();
        Start(kDifficultyEasy);
        RunStep(pelia_, PeliaKey(2), step);
        const auto sweeps = Sweeps(Bullets(), pelia_);
        EXPECT_EQ(sweeps, (std::multiset<std::tuple<int, int, int, int>>{{0, row, 0, up}})) << step;
    }
}

TEST_F(PairFixture, PhaseFourRingOfBehindYouBullets) {
    const struct {
        int step, difficulty;
        // Each entry is the offset from Gaela plus the sprite id. Whether a step fires, and which
        // sprite pair it uses, depends on both the step and the difficulty.
        std::set<std::tuple<int, int, StringCode>> expected;
    } cases[] = {
        {16, kDifficultyEasy, {}},  // k = 0
        {16, kDifficultyNormal, {{-2, 0, 8}}},
        {3, kDifficultyEasy, {{0, -2, 8}}},
        {8, kDifficultyLunatic, {{-1, 1, 8}, {1, -1, 20}}},
        {8, kDifficultyHard, {{-1, 1, 8}}},  // k = 8 even wants LUNATIC
        {9, kDifficultyHard, {{0, 2, 8}, {0, -2, 20}}},  // k = 7
        {9, kDifficultyEasy, {}},
    };
    for (const auto& c : cases) {
        SetUp();
        Start(c.difficulty);
        RunStep(gaela_, GaelaKey(4), c.step);
        std::set<std::tuple<int, int, StringCode>> got;
        for (const Entity* b : Bullets(kBehindYou)) {
            got.insert({b->x - gaela_->x, b->y - gaela_->y, b->spriteId});
            EXPECT_EQ(b->moveWork[kBehindWordStepX], -1);
            EXPECT_EQ(b->kind, kBehindYouSheet);
        }
        EXPECT_EQ(got, c.expected) << c.step << " d " << c.difficulty;
    }
}

TEST_F(PairFixture, PhaseFiveCellsTalismansAndStraightOnes) {
    Start(kDifficultyLunatic);
    // Step 2 of phase 5 moves Pelia to (9, −2) and Gaela to (9, 2), without chains.
    RunStep(pelia_, PeliaKey(5), 2);
    EXPECT_EQ(std::tie(pelia_->x, pelia_->y), std::make_tuple(9, -2));
    RunStep(gaela_, GaelaKey(5), 2);
    EXPECT_EQ(std::tie(gaela_->x, gaela_->y), std::make_tuple(9, 2));
    ASSERT_EQ(Bullets(kChain).size(), 0u);
    RunStep(gaela_, GaelaKey(5), 1);
    std::vector<int> lengths;
    for (const Entity* b : Bullets(kChain)) lengths.push_back(b->moveWork[kChainWordLength]);
    // The lengths are compared as a vector because Bullets() returns projectiles in pool order,
    // which is the order the step created them.
    EXPECT_EQ(lengths, (std::vector<int>{7, 5, 6, 4, 3, 1}));
    RunStep(gaela_, GaelaKey(5), 13);  // s16 13: s = -1, an incomplete fan only on EASY
    lengths.clear();
    for (const Entity* b : Bullets(kChain)) lengths.push_back(b->moveWork[kChainWordLength]);
    EXPECT_EQ(lengths, (std::vector<int>{-8, -6, -7, -5, -3, -4, -2}));
    // s24 = 20: straight talismans from column 9.
    RunStep(pelia_, PeliaKey(5), 20);
    auto straight = Bullets(kXy);
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_EQ(std::tie(straight[0]->x, straight[0]->y), std::make_tuple(9, 0));
    EXPECT_EQ(straight[0]->spriteId, static_cast<StringCode>(kSweepingTalismanSprite));
    EXPECT_EQ(straight[0]->animationKey, StrCode("ap_generic_bullet_straight_initializer_bsize125"));
    RunStep(gaela_, GaelaKey(5), 20);
    std::set<int> rows;
    for (const Entity* b : Bullets(kXy)) rows.insert(b->y);
    EXPECT_EQ(rows, (std::set<int>{-2, 2}));
}

// ---- phase 06 ----

TEST_F(PairFixture, PhaseSixOpeningWidensTheFieldAndHoldsDefenceThroughItsEighthTurn) {
    Start();
    AtStep(6, 1);
    // Clearing the set-up words makes the whole phase-6 opening replay on the turns below.
    for (Entity* m : {gaela_, pelia_}) m->moveWork[kPhaseWordSetUp] = 0;
    std::vector<int> peliaColumns, gaelaColumns;
    for (int turn = 1; turn <= 9; ++turn) {
        Turn();
        peliaColumns.push_back(pelia_->x);
        gaelaColumns.push_back(gaela_->x);
        // Defence stays at 99 through the eighth turn and drops to 0 on the ninth. The bounds are
        // −13..13 throughout, and the 45-frame pan to 640 starts on turn 6.
        EXPECT_EQ(pelia_->defence, turn <= 8 ? 99 : 0) << turn;
        EXPECT_EQ(gaela_->defence, turn <= 8 ? 99 : 0) << turn;
        EXPECT_EQ(game().keptColumnMin, -13);
        EXPECT_EQ(game().keptColumnMax, 13);
        if (turn == 5) { EXPECT_FALSE(hudState().originMoveActive) << "the pan waits for step 6"; }
        if (turn == 6) {
            EXPECT_TRUE(hudState().originMoveActive);
            EXPECT_DOUBLE_EQ(hudState().originMoveToX, 640.0);
            EXPECT_EQ(hudState().originMoveFrames, 45);
        }
    }
    // Pelia moves left one column a turn to 6, and Gaela two a turn from 7 until she stops at −6.
    // The side words then end as +1 for Pelia and −1 for Gaela.
    EXPECT_EQ(peliaColumns, (std::vector<int>{9, 8, 7, 6, 6, 6, 6, 6, 6}));
    EXPECT_EQ(gaelaColumns, (std::vector<int>{7, 5, 3, 1, -1, -3, -5, -6, -6}));
    EXPECT_EQ(pelia_->moveWork[kPhase06WordSide], 1);
    EXPECT_EQ(gaela_->moveWork[kPhase06WordSide], -1);
}

TEST_F(PairFixture, PhaseSixCrossingSharesCellZeroAndPeliaMarksBoth) {
    Start();
    AtStep(6, 1);
    for (Entity* m : {gaela_, pelia_}) {
        // The opening is marked done and the step is set so the next turn is step 25, with Pelia
        // on the right at 6 and Gaela on the left at −6.
        m->moveWork[kPhase06WordOpened] = 1;
        m->moveWork[kPhase06WordSide] = m == pelia_ ? 1 : -1;
        m->moveWork[kPhaseWordStep] = 24;
        m->x = m == pelia_ ? 6 : -6;
    }
    live().player.x = 3;
    for (int s32 = 25; s32 <= 32; ++s32) {
        Turn();
        // Steps 27 to 30 put both on cell (0, 0) with the shared-cell flags set; by step 32 they
        // have swapped sides and both side words are flipped.
        const bool shared = s32 >= 27 && s32 <= 30;
        EXPECT_EQ(pelia_->x == 0 && gaela_->x == 0 && pelia_->y == 0 && gaela_->y == 0, shared) << s32;
        EXPECT_EQ((pelia_->flags & kEntitySharedCellPlayer) != 0, shared) << s32;
        EXPECT_EQ((gaela_->flags & kEntitySharedCellBoss) != 0, shared) << s32;
    }
    EXPECT_EQ(pelia_->x, -6);
    EXPECT_EQ(gaela_->x, 6);
    EXPECT_EQ(pelia_->moveWork[kPhase06WordSide], -1);
    EXPECT_EQ(gaela_->moveWork[kPhase06WordSide], 1);
    // Left of the player (column 3) the mirroring flips: Pelia's pose 2
    // at s32 = 0 becomes 2002.
    EXPECT_EQ(pelia_->pose, 2002);
}

TEST_F(PairFixture, PhaseSixMirroringFlipsLeftOfThePlayer) {
    const struct {
        int step;
        int32_t right, left;  // the pose right and left of the player
    } cases[] = {{25, 3, 2003}, {29, 2002, 1002}, {26, 1, 2001}, {33, 1, 2001}};
    for (const auto& c : cases) {
        for (bool leftOfPlayer : {false, true}) {
            SetUp();
            Start();
            RunStep(pelia_, PeliaKey(6), 1);
            pelia_->moveWork[kPhase06WordOpened] = 1;
            pelia_->moveWork[kPhase06WordSide] = 1;
            live().player.x = leftOfPlayer ? 10 : -10;
            RunStep(pelia_, PeliaKey(6), c.step);
            EXPECT_EQ(pelia_->pose, leftOfPlayer ? c.left : c.right) << c.step;
        }
    }
}

TEST_F(PairFixture, PhaseSixGaelaTalismansByDifficulty) {
    // Chain counts are indexed by difficulty value: Easy 3, Normal none, and 5 from Hard up.
    const size_t counts[] = {3, 0, 5, 5, 5};
    for (int d = kDifficultyEasy; d <= kDifficultyNightmare; ++d) {
        SetUp();
        Start(d);
        RunStep(gaela_, GaelaKey(6), 1);
        gaela_->moveWork[kPhase06WordOpened] = 1;
        gaela_->moveWork[kPhase06WordSide] = 1;  // right side: chains run left
        RunStep(gaela_, GaelaKey(6), 5);        // s32 5 with D = +1: talismans
        const auto chains = Bullets(kChain);
        EXPECT_EQ(chains.size(), counts[d]) << d;
        for (const Entity* b : chains) EXPECT_EQ(b->moveWork[kChainWordLeft], 1);
    }
}

TEST_F(PairFixture, PhaseSixPeliaLasersFallFromAboveTheField) {
    Start(kDifficultyNormal);
    RunStep(pelia_, PeliaKey(6), 1);
    pelia_->moveWork[kPhase06WordOpened] = 1;
    pelia_->moveWork[kPhase06WordSide] = 1;
    // Each laser starts from row 4 of its own column with moveWork[1] at 3, and only cells −10 to
    // −8 of column −2 are filled.
    RunStep(pelia_, PeliaKey(6), 9);  // s32 9, D = +1: lasers, s8 1 at column -2
    std::set<std::pair<int, int>> cells;
    for (const Entity* b : Bullets(kVanishingXy)) {
        cells.insert({b->x, b->y});
        EXPECT_EQ(std::tie(b->prevX, b->prevY), std::make_tuple(b->x, 4));
        EXPECT_EQ(b->moveWork[1], 3);
    }
    EXPECT_EQ(cells, (std::set<std::pair<int, int>>{{-2, -10}, {-2, -9}, {-2, -8}}));
}

// ---- defeat ----

TEST_F(PairFixture, DefeatedPosesByColumn) {
    const struct {
        int x;
        int32_t peliaDed, gaelaDed, gaelaDedP;
    } cases[] = {{0, 2004, 1004, 2004}, {-1, 2004, 2004, 2004}, {1, 1004, 1004, 1004}};
    for (const auto& c : cases) {
        SetUp();
        Start();
        Turn();
        pelia_->x = gaela_->x = c.x;
        damageAtCell(c.x, pelia_->y, 5000, false);
        Turn();
        EXPECT_EQ(pelia_->pose, c.peliaDed) << c.x;
        EXPECT_EQ(gaela_->pose, c.gaelaDed) << c.x;
        // The ded_p movement is called directly on Gaela, outside a turn, to read the pose it
        // returns at the same column.
        EXPECT_EQ(PatternRegistry::GetInstance().callMovement(gaela_, StrCode("mp_4boss_gaela_ded_p")), c.gaelaDedP);
    }
}

TEST_F(PairFixture, PeliasDefeatDrawsTheViewHomeWhilePhasesRemain) {
    for (int phase = 1; phase <= 6; ++phase) {
        SetUp();
        Start();
        AtStep(phase, 1);
        game().fieldOriginX = phase == 6 ? 640.0 : 420.0;
        hudState().originMoveActive = 0;
        KillPhase();
        // Phases 1 to 5 pan home to 225 over 30 frames. The sixth kill leaves the view in place,
        // marks both members finished and sets the section to boss won.
        if (phase < 6) {
            EXPECT_TRUE(hudState().originMoveActive) << phase;
            EXPECT_DOUBLE_EQ(hudState().originMoveToX, 225.0);
            EXPECT_EQ(hudState().originMoveFrames, 30) << phase;
        } else {
            EXPECT_FALSE(hudState().originMoveActive) << "the last kill leaves the view";
            EXPECT_TRUE(pelia_->flags & kEntityFinished);
            EXPECT_TRUE(gaela_->flags & kEntityFinished);
            EXPECT_EQ(game().sectionState, kSectionStateBossWon);
        }
    }
    SetUp();
    Start();
    AtStep(5, 1);
    game().fieldOriginX = 640.0;
    // From an origin of 640, the pan home takes 45 frames instead of 30.
    KillPhase();
    EXPECT_EQ(hudState().originMoveFrames, 45) << "from 600 on the pan home is longer";
}

TEST_F(PairFixture, BothReachTheNextPhaseOnTheFourthDefeatTurn) {
    Start();
    Turn();
    // The kill turn is the first defeat turn, and the defeat movement is still running after two
    // more. The fourth turn switches both to phase 2 at the placeholder HP.
    KillPhase();
    Turn();
    Turn();
    EXPECT_EQ(pelia_->movementKey, StrCode("mp_4boss_pelia_ded"));
    Turn();
    EXPECT_EQ(pelia_->movementKey, PeliaKey(2));
    EXPECT_EQ(gaela_->movementKey, GaelaKey(2));
    EXPECT_EQ(pelia_->hp, kBossPlaceholderHp);
    // The next turn runs the phase-2 set-up, which places Pelia at (7, 0) and Gaela at column 9.
    Turn();
    EXPECT_EQ(std::tie(pelia_->x, pelia_->y), std::make_tuple(7, 0));
    EXPECT_EQ(gaela_->x, 9);
}

}  // namespace
