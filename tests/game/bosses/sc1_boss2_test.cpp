// Nadele Fosbrook: her star volleys and walk, the shield and attack bits, the
// beam, the repeated cancelling of her defeat, and her looks.
#include "game/bosses/sc1_boss2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/save_file_handler.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

constexpr StringCode kP01 = StrCode("mp_2boss_nadele01");
constexpr StringCode kP02 = StrCode("mp_2boss_nadele02");
constexpr StringCode kStraight = StrCode("mp_straight_movement");
constexpr StringCode kXy = StrCode("mp_xy_movement");
constexpr StringCode kShieldBits = StrCode("mp_shieldBits");
constexpr StringCode kAttackBits = StrCode("mp_attackBits");
constexpr StringCode kBeam = StrCode("mp_beamweapon");

class NadeleTest : public BossFightFixture {
protected:
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc1Boss2Patterns();
        game().stage = 2;
    }
    Entity* StartNadele(int difficulty) {
        Entity* boss = StartTovia(difficulty);
        boss->kind = kNadeleFamily;
        boss->animationKey = StrCode("ap_nadele");
        boss->movementKey = kP01;
        return boss;
    }
    std::vector<Entity*> Enemies(StringCode key) {
        std::vector<Entity*> out;
        for (Entity& e : live().enemies) {
            if (e.isLive() && e.movementKey == key) out.push_back(&e);
        }
        return out;
    }
    int32_t Run(Entity* e) { return PatternRegistry::GetInstance().callMovement(e, e->movementKey); }
    // Every live projectile moves one turn, after the boss, as the turn does.
    void MoveBullets() {
        for (Entity* b : Bullets()) {
            b->beginTurn();
            Run(b);
        }
    }
    Entity& Player() { return game().activeWorld().player; }
};

TEST_F(NadeleTest, StepOneStarsAndTheWalkOverOneCycle) {
    const struct {
        int difficulty;
        size_t stars;
    } cases[] = {{kDifficultyEasy, 3}, {kDifficultyNormal, 6}, {kDifficultyLunatic, 6}};
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartNadele(c.difficulty);
        Turn(boss);  // the phase's first turn: step 1 at x 9
        const auto stars = Bullets(kStraight);
        ASSERT_EQ(stars.size(), c.stars) << c.difficulty;
        std::multiset<std::pair<int, int>> cells;
        for (Entity* s : stars) cells.insert({s->x, s->y});
        if (c.difficulty != kDifficultyEasy) {
            for (int y = -2; y <= 2; ++y) EXPECT_EQ(cells.count({9, y}), 1u) << y;
            EXPECT_EQ(cells.count({8, 0}), 1u) << "the odd-step star leaves from her new column";
        } else {
            EXPECT_EQ(cells, (std::multiset<std::pair<int, int>>{{9, -1}, {9, 0}, {9, 1}}));
        }
        EXPECT_EQ(Enemies(kShieldBits).size(), 4u);
    }
    SetUp();
    Entity* boss = StartNadele(kDifficultyEasy);
    std::vector<int> xs;
    for (int step = 1; step <= 128; ++step) {
        Turn(boss);
        if (step % 16 == 1) xs.push_back(boss->x);
    }
    EXPECT_EQ(xs, (std::vector<int>{8, 7, 8, 9, 10, 11, 10, 9}));
}

TEST_F(NadeleTest, BitHpByDifficulty) {
    const struct {
        int difficulty, hp;
    } cases[] = {{kDifficultyEasy, 30}, {kDifficultyNormal, 40}, {kDifficultyHard, 40}, {kDifficultyLunatic, 45},
                 {kDifficultyNightmare, 45}};
    for (const auto& c : cases) {
        SetUp();
        Turn(StartNadele(c.difficulty));
        for (Entity* bit : Enemies(kShieldBits)) EXPECT_EQ(bit->maxHp, c.hp) << c.difficulty;
    }
}

TEST_F(NadeleTest, DestroyedBitHurtsHerButNeverKills) {
    const struct {
        int bossHp, setting, expectHp;
        bool number;
    } cases[] = {{100, 1, 85, true}, {100, 0, 85, false}, {15, 7, 1, true}, {10, 2, 1, false}};
    for (const auto& c : cases) {
        SetUp();
        SettingsStore().GetInt(StrCode("damage-number"), 0) = c.setting;
        Entity* boss = StartNadele(kDifficultyNormal);
        Turn(boss);
        boss->hp = c.bossHp;
        Entity* bit = Enemies(kShieldBits)[0];
        bit->beginTurn();
        bit->hp = 0;
        Run(bit);
        EXPECT_EQ(boss->hp, c.expectHp);
        EXPECT_EQ(findParticleByAnimation(StrCode("ap_dmg_number_particle")) != nullptr, c.number) << c.setting;
        bit->beginTurn();
        Run(bit);
        EXPECT_EQ(boss->hp, c.expectHp) << "only the turn its HP ran out";
    }
    SettingsStore().GetInt(StrCode("damage-number"), 0) = 0;
}

TEST_F(NadeleTest, LaunchedShieldBitChargesAndBursts) {
    for (int difficulty : {kDifficultyNormal, kDifficultyHard}) {
        SetUp();
        Entity* boss = StartNadele(difficulty);
        Turn(boss);
        Entity* bit = Enemies(kShieldBits)[0];
        for (int i = 0; i < 32; ++i) {
            bit->beginTurn();
            Run(bit);
        }
        ASSERT_EQ(bit->moveWork[kBitWordLaunched], 1);
        Player().x = bit->x - 3;
        Player().y = bit->y;
        const int startX = bit->x;
        bit->beginTurn();
        Run(bit);
        EXPECT_EQ(bit->x, startX - 1);
        EXPECT_EQ(bit->moveWork[kBitWordState], kBitCircling);
        bit->beginTurn();
        Run(bit);
        EXPECT_EQ(bit->moveWork[kBitWordState], kBitAboutToBurst) << "within one cell of the player";
        const size_t before = Bullets(kXy).size();
        bit->beginTurn();
        Run(bit);
        EXPECT_FALSE(bit->isLive());
        EXPECT_EQ(Bullets(kXy).size() - before, difficulty == kDifficultyNormal ? 4u : 8u);
    }
}

TEST_F(NadeleTest, AttackBitsLaunchAtSixteen) {
    Entity* boss = StartNadele(kDifficultyLunatic);
    boss->movementKey = kP02;
    Turn(boss);
    auto bits = Enemies(kAttackBits);
    ASSERT_EQ(bits.size(), 4u);
    Entity* bit = bits[0];
    for (int n = 1; n <= 16; ++n) {
        const size_t before = Bullets(kStraight).size();
        bit->beginTurn();
        Run(bit);
        EXPECT_EQ(Bullets(kStraight).size() - before, n % 4 == 1 ? 4u : 0u) << n;
        EXPECT_EQ(bit->moveWork[kBitWordLaunched], n >= 16 ? 1 : 0) << n;
    }
}

TEST_F(NadeleTest, BeamFollowsHerAndArmsFromFiveToTwentyTwo) {
    Entity* boss = StartNadele(kDifficultyNormal);
    boss->movementKey = kP02;
    Turn(boss);
    MoveBullets();
    auto segs = Bullets(kBeam);
    ASSERT_EQ(segs.size(), 21u);
    int lit = 0;
    for (Entity* s : segs) {
        EXPECT_EQ(s->y, 0);
        EXPECT_TRUE(s->flags & kEntityNotConsumed);
        EXPECT_TRUE(s->flags & 0x20);
        EXPECT_GE(boss->x - s->x, 0);
        EXPECT_LE(boss->x - s->x, 20);
        lit += s->animationKey == StrCode("ap_prismthread") ? 1 : 0;
        if (s->animationKey != 0) EXPECT_EQ(s->x, boss->x);
    }
    EXPECT_EQ(lit, 1);
    for (int step = 2; step <= 33; ++step) {
        Turn(boss);
        MoveBullets();
        for (Entity* s : segs) {
            EXPECT_EQ(s->y, boss->y) << step;
            const bool armed = step >= 5 && step <= 22;
            EXPECT_EQ((s->flags & kEntityNoCollision) == 0, armed) << step;
        }
    }
}

TEST_F(NadeleTest, DefeatCancelsAgainOnTheNextTurn) {
    Entity* boss = StartNadele(kDifficultyNormal);
    Turn(boss);
    Turn(boss, true);
    EXPECT_TRUE(Bullets().empty());
    fireBossBullet(boss, {kStarBulletFamily, kStarBurst, kXy, StrCode("ap_starBullet")}, 0, 0, RowTest::kNone);
    Turn(boss);
    EXPECT_TRUE(Bullets().empty()) << "the turn after the kill cancels again";
}

TEST_F(NadeleTest, StarBlinksAtPriorityFourteen) {
    Entity* boss = StartNadele(kDifficultyNormal);
    Turn(boss);
    Entity* star = Bullets(kStraight)[0];
    for (int frame = 0; frame < 4; ++frame) {
        game().framesSinceTurn = frame;
        ClearJobs(field_);
        Draw(star);
        const auto jobs = CaptureJobs(field_, kStarBulletFamily);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].priority, 14);
        EXPECT_DOUBLE_EQ(jobs[0].scaleX, 1.5);
        EXPECT_EQ(jobs[0].id, kStarVolley + (frame % 4 >= 2 ? 1u : 0u));
    }
}

TEST_F(NadeleTest, BeamHeightMovesTowardItsArming) {
    Entity* boss = StartNadele(kDifficultyNormal);
    boss->movementKey = kP02;
    Turn(boss);
    Entity* lit = nullptr;
    for (Entity* s : Bullets(kBeam)) if (s->animationKey != 0) lit = s;
    ASSERT_NE(lit, nullptr);
    const struct {
        int32_t arming;
        double target;
    } cases[] = {{kBeamIdle, 2.25}, {kBeamArmed, 50.0}, {kBeamDisarmed, 0.0}};
    for (const auto& c : cases) {
        lit->moveWork[kBeamWordArmed] = c.arming;
        const double before = lit->animWorkReal[1];
        game().screenShake = 0.0;
        Draw(lit);
        EXPECT_NEAR(lit->animWorkReal[1], before + (c.target - before) * 0.2, 1e-9);
        EXPECT_EQ(game().screenShake >= 3.0, c.arming == kBeamArmed);
    }
}

}  // namespace
