// Nadele Fosbrook: her star volleys and walk, the shield and attack bits, the
// beam, the repeated cancelling of her defeat, and her looks.
#include "game/bosses/sc1_boss2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "game/hud/hp_bar.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

// Movement keys of her two phases and of the projectiles and bits she makes; Bullets(...) and
// Enemies(...) are filtered by them.
constexpr StringCode kP01 = StrCode("mp_2boss_nadele01");
constexpr StringCode kP02 = StrCode("mp_2boss_nadele02");
constexpr StringCode kStraight = StrCode("mp_straight_movement");
constexpr StringCode kXy = StrCode("mp_xy_movement");
constexpr StringCode kShieldBits = StrCode("mp_shieldBits");
constexpr StringCode kAttackBits = StrCode("mp_attackBits");
constexpr StringCode kBeam = StrCode("mp_beamweapon");

class NadeleTest : public BossFightFixture {
protected:
    // Registers her patterns on top of the shared fight setup and sets the stage to 2.
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc1Boss2Patterns();
        game().stage = 2;
    }
    // Builds on the boss StartTovia makes, so she starts on the same cell, then gives it her
    // family, look and phase-one key.
    Entity* StartNadele(int difficulty) {
        Entity* boss = StartTovia(difficulty);
        boss->kind = kNadeleFamily;
        boss->animationKey = StrCode("ap_nadele");
        boss->movementKey = kP01;
        return boss;
    }
    // Returns the live enemies running the given movement pattern, such as her shield or attack
    // bits.
    std::vector<Entity*> Enemies(StringCode key) {
        std::vector<Entity*> out;
        for (Entity& e : live().enemies) {
            if (e.isLive() && e.movementKey == key) out.push_back(&e);
        }
        return out;
    }
    // Dispatches the entity's own movement through the registry; for the boss, the returned value
    // is her pose.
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
    // Easy fires three stars, at rows -1 to 1 of column 9. Normal and Lunatic fire rows -2 to 2
    // there, plus one star from column 8, where she has stepped.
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
        // Step 1 also sets out four shield bits.
        EXPECT_EQ(Enemies(kShieldBits).size(), 4u);
    }
    SetUp();
    Entity* boss = StartNadele(kDifficultyEasy);
    std::vector<int> xs;
    // Sampling x on steps 1, 17, ..., 113 traces the 128-step walk: left to 7, right to 11, and
    // back to 9.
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
    // A destroyed bit takes 15 HP off her but leaves her at least 1: 100 becomes 85, while 15 and
    // 10 both become 1. The damage-number particle appears for settings 1 and 7, but not for 0 or
    // 2.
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
        // Setting hp to 0 between beginTurn and the move makes this the turn the bit is destroyed.
        bit->beginTurn();
        bit->hp = 0;
        Run(bit);
        EXPECT_EQ(boss->hp, c.expectHp);
        EXPECT_EQ(findParticleByAnimation(StrCode("ap_dmg_number_particle")) != nullptr, c.number) << c.setting;
        bit->beginTurn();
        Run(bit);
        EXPECT_EQ(boss->hp, c.expectHp) << "only the turn its HP ran out";
    }
    // The setting lives in SettingsStore, so it is put back to 0 for later tests.
    SettingsStore().GetInt(StrCode("damage-number"), 0) = 0;
}

TEST_F(NadeleTest, LaunchedShieldBitChargesAndBursts) {
    const struct {
        int difficulty;
        size_t burstStars;
    } cases[] = {{kDifficultyEasy, 4},
                 {kDifficultyNormal, 4},
                 {kDifficultyHard, 8},
                 {kDifficultyLunatic, 8},
                 {kDifficultyNightmare, 8}};
    for (const auto& c : cases) {
        const int difficulty = c.difficulty;
        SetUp();
        Entity* boss = StartNadele(difficulty);
        Turn(boss);
        Entity* bit = Enemies(kShieldBits)[0];
        // Thirty-two turns bring the bit to its launch.
        for (int i = 0; i < 32; ++i) {
            bit->beginTurn();
            Run(bit);
        }
        ASSERT_EQ(bit->moveWork[kBitWordLaunched], 1);
        // The player is placed three cells left on the bit's row. One move leaves the bit two
        // cells away and circling, and on the next turn it is about to burst. On the third turn it
        // frees itself and fires xy stars: 4 on Easy and Normal, 8 from Hard on.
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
        EXPECT_EQ(Bullets(kXy).size() - before, c.burstStars) << difficulty;
    }
}

TEST_F(NadeleTest, AttackBitsLaunchAtSixteen) {
    Entity* boss = StartNadele(kDifficultyLunatic);
    boss->movementKey = kP02;
    Turn(boss);
    auto bits = Enemies(kAttackBits);
    ASSERT_EQ(bits.size(), 4u);
    // On Lunatic each attack bit has 48 HP. The bit watched here fires four straight bullets on
    // its turns 1, 5, 9 and 13, and counts as launched from turn 16.
    for (Entity* b : bits) EXPECT_EQ(b->maxHp, 48);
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
    // MoveBullets lets each segment run its own pattern after her turn.
    MoveBullets();
    auto segs = Bullets(kBeam);
    // There are 21 segments, one for each dx from -20 to 0, all on her row, and each has
    // kEntityNotConsumed and 0x20 set.
    ASSERT_EQ(segs.size(), 21u);
    int lit = 0;
    for (Entity* s : segs) {
        EXPECT_EQ(s->y, 0);
        EXPECT_TRUE(s->flags & kEntityNotConsumed);
        EXPECT_TRUE(s->flags & 0x20);
        EXPECT_GE(boss->x - s->x, 0);
        EXPECT_LE(boss->x - s->x, 20);
        lit += s->animationKey == StrCode("ap_prismthread") ? 1 : 0;
        if (s->animationKey != 0) {
            EXPECT_EQ(s->x, boss->x);
        }
    }
    EXPECT_EQ(lit, 1);
    std::multiset<int> offsets;
    for (Entity* s : segs) {
        offsets.insert(s->x - boss->x);
        EXPECT_TRUE(s->flags & kEntityNoCollision) << "not armed yet";
        EXPECT_EQ(s->animationKey != 0, s->x == boss->x) << "only the segment at dx 0 has a look";
    }
    for (int dx = -20; dx <= 0; ++dx) EXPECT_EQ(offsets.count(dx), 1u) << dx;
    // The segments keep to her row on every step, and they lack kEntityNoCollision, so are armed,
    // only on steps 5 to 22.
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
    // Turn(boss, true) is the turn the test treats as her defeat; after it no bullets remain.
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
    // framesSinceTurn 0 and 1 show kStarVolley, and 2 and 3 show the next sprite, always at
    // priority 14 and scale 1.5.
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
    // Each draw moves the lit segment's height, animWorkReal[1], a fifth of the way to its target:
    // 2.25 idle, 50 armed, 0 disarmed. For example, from 0 toward 50 it becomes 10. Only the armed
    // state raises the screen shake to at least 3.
    const struct {
        int32_t arming;
        double target;
    } cases[] = {{kBeamIdle, 2.25}, {kBeamArmed, 50.0}, {kBeamDisarmed, 0.0}};
    for (const auto& c : cases) {
        lit->moveWork[kBeamWordArmed] = c.arming;
        const double before = lit->animWorkReal[1];
        // screenShake is zeroed so that only this draw's shake is measured.
        game().screenShake = 0.0;
        Draw(lit);
        EXPECT_NEAR(lit->animWorkReal[1], before + (c.target - before) * 0.2, 1e-9);
        EXPECT_EQ(game().screenShake >= 3.0, c.arming == kBeamArmed);
    }
}

TEST_F(NadeleTest, StepOneStarsAreOneColumnFurtherLeftAfterTheWholeTurn) {
    Entity* boss = StartNadele(kDifficultyNormal);
    Turn(boss);
    // After her turn and the bullets' moves, every star is one column further left: those in
    // column 9 move to 8, and the column-8 star moves to 7.
    MoveBullets();
    std::multiset<std::pair<int, int>> cells;
    for (Entity* s : Bullets(kStraight)) cells.insert({s->x, s->y});
    EXPECT_EQ(cells, (std::multiset<std::pair<int, int>>{{8, -2}, {8, -1}, {8, 0}, {8, 1}, {8, 2}, {7, 0}}));
}

TEST_F(NadeleTest, FourShieldBitsComeOnEveryStepOneOfThirtyTwo) {
    Entity* boss = StartNadele(kDifficultyNormal);
    std::vector<int> ringSteps;
    // Over 65 steps, the rings of four bits come on steps 1, 33 and 65, 32 apart.
    for (int step = 1; step <= 65; ++step) {
        const size_t before = Enemies(kShieldBits).size();
        Turn(boss);
        const size_t made = Enemies(kShieldBits).size() - before;
        if (made != 0) {
            EXPECT_EQ(made, 4u) << step;
            ringSteps.push_back(step);
        }
    }
    EXPECT_EQ(ringSteps, (std::vector<int>{1, 33, 65}));
}

TEST_F(NadeleTest, BurstStarsOfBitsThatFindHerDeadAreCancelledOnTheKillTurnAndTheNext) {
    Entity* boss = StartNadele(kDifficultyHard);
    Turn(boss);
    // The kill turn: the attack kills her, then the bits move before her and
    // burst on finding her dead under her phase key.
    ++game().currentTurn;
    boss->beginTurn();
    boss->hp = 0;
    killEntity(boss, false);
    const std::vector<Entity*> bits = Enemies(kShieldBits);
    ASSERT_EQ(bits.size(), 4u);
    for (Entity* bit : bits) {
        bit->beginTurn();
        Run(bit);
        EXPECT_FALSE(bit->isLive());
    }
    // On Hard each burst gives 8 stars, so the four bits give 32.
    EXPECT_EQ(Bullets(kXy).size(), 4u * 8u);
    boss->pose = Run(boss);
    EXPECT_TRUE(Bullets().empty()) << "cancelled again at the end of the kill turn";
    fireBossBullet(boss, {kStarBulletFamily, kStarBurst, kXy, StrCode("ap_starBullet")}, 0, 0, RowTest::kNone);
    Turn(boss);
    EXPECT_TRUE(Bullets().empty()) << "and on the next turn";
}

TEST_F(NadeleTest, PrismBurstIsTheStarAtPriorityEleven) {
    Entity* boss = StartNadele(kDifficultyNormal);
    Turn(boss);
    Entity* star = Bullets(kStraight)[0];
    // With the prism-burst look, the star keeps its scale and blink sprites but draws at priority
    // 11; frame 2 gives the second sprite.
    star->animationKey = StrCode("ap_prismburst");
    game().framesSinceTurn = 2;
    ClearJobs(field_);
    Draw(star);
    const auto jobs = CaptureJobs(field_, kStarBulletFamily);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].priority, 11);
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 1.5);
    EXPECT_EQ(jobs[0].id, kStarVolley + 1u);
}

TEST_F(NadeleTest, TheBeamIsACyanAndAWhiteSpriteReachingLeftFromHer) {
    Entity* boss = StartNadele(kDifficultyNormal);
    boss->movementKey = kP02;
    Turn(boss);
    Entity* lit = nullptr;
    for (Entity* s : Bullets(kBeam))
        if (s->animationKey != 0) lit = s;
    ASSERT_NE(lit, nullptr);
    lit->moveWork[kBeamWordArmed] = kBeamArmed;
    lit->animWorkReal[1] = 40.0;
    game().framesSinceTurn = 10;
    ClearJobs(field_);
    Draw(lit);
    // The draw first eases the height a fifth of the way from 40 to 50, giving 42. The cyan sprite
    // is 43 × 0.0066 tall and the white one 41 × 0.0066.
    const double h = 40.0 + (50.0 - 40.0) * 0.2;
    const auto jobs = CaptureJobs(field_, kNadeleBeamFamily);
    ASSERT_EQ(jobs.size(), 2u);
    const struct {
        int colour;
        double scaleY;
    } want[] = {{0x00FFFF, (h + 1.0) * 0.0066}, {0xFFFFFF, (h - 1.0) * 0.0066}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(jobs[i].priority, 12);
        EXPECT_EQ(jobs[i].color, want[i].colour);
        EXPECT_DOUBLE_EQ(jobs[i].scaleX, 1.75);
        EXPECT_NEAR(jobs[i].scaleY, want[i].scaleY, 1e-12);
        EXPECT_DOUBLE_EQ(jobs[i].originX, 1.0) << "the beam reaches left from her";
        EXPECT_DOUBLE_EQ(jobs[i].originY, 0.5);
        EXPECT_DOUBLE_EQ(jobs[i].x, CellX(lit->x));
        EXPECT_DOUBLE_EQ(jobs[i].y, CellY(lit->y));
    }
}

TEST_F(NadeleTest, SheHopsTwentyPixelsAfterAMoveOnHerHopFrames) {
    Entity* boss = StartNadele(kDifficultyNormal);
    boss->x = 8;
    boss->prevX = 8;
    boss->prevY = boss->y = 0;
    // Each case gives her previous column and frame, and the lift is checked against the range
    // from highest to lowest, measured from bossDrawnPosition. Coming from column 8 she does not
    // hop. Coming from 9 she is at -20 on frame 7, between -20 and -10 on frame 5, and landed by
    // frame 15.
    const struct {
        int prevX, frame;
        double highest, lowest;  // her lift, in pixels
        uint64_t sprite;
    } cases[] = {
        {8, 7, 0.0, 0.0, kNadeleIdle},      // standing: no hop
        {9, 7, -20.0, -20.0, kNadeleHopB},  // the top of the hop, frame % 4 = 3
        {9, 5, -20.0, -10.0, kNadeleHopA},  // rising, frame % 4 = 1
        {9, 15, 0.0, 0.0, kNadeleIdle},     // landed
    };
    for (const auto& c : cases) {
        boss->prevX = c.prevX;
        game().framesSinceTurn = c.frame;
        const ScreenPoint at = bossDrawnPosition(*boss);
        ClearJobs(field_);
        Draw(boss);
        const auto body = CaptureJobs(field_, kNadeleFamily);
        ASSERT_EQ(body.size(), 1u) << c.frame;
        EXPECT_EQ(body[0].id, c.sprite) << "prevX " << c.prevX << ", frame " << c.frame;
        EXPECT_GE(body[0].y - at.y, c.highest - 1e-9) << "prevX " << c.prevX << ", frame " << c.frame;
        EXPECT_LE(body[0].y - at.y, c.lowest + 1e-9) << "prevX " << c.prevX << ", frame " << c.frame;
        // The three aura rings are drawn in every case, hopping or not.
        EXPECT_EQ(CaptureJobs(field_, kNadeleAuraFamily).size(), 3u);
    }
}

// The bit draws: four aura rings and the star core, greyed once destroyed,
// nothing once burst; the HP bar small and 40 pixels clear.
class ShieldBitLookTest : public NadeleTest {
protected:
    // Starts her and runs one turn so the ring of bits exists, then returns the bit with the given
    // index, or nullptr if none has it.
    Entity* CirclingBit(int index) {
        Entity* boss = StartNadele(kDifficultyNormal);
        Turn(boss);
        for (Entity* bit : Enemies(kShieldBits))
            if (bit->moveWork[kBitWordIndex] == index) return bit;
        return nullptr;
    }
};

TEST_F(ShieldBitLookTest, RingsAndCoreOfACirclingBit) {
    Entity* bit = CirclingBit(2);
    ASSERT_NE(bit, nullptr);
    bit->prevX = bit->x;
    bit->prevY = bit->y;
    game().framesSinceTurn = 4;
    // Forty draws let the aura reach full strength before the checked draw.
    for (int n = 0; n < 40; ++n) Draw(bit);  // the aura has faded in
    ClearJobs(field_);
    Draw(bit);
    const auto rings = CaptureJobs(field_, kNadeleBitAuraFamily);
    ASSERT_EQ(rings.size(), 4u);
    const struct {
        double scale;
        int alpha;
    } want[] = {{0.3, 120}, {0.33, 120}, {0.35, 60}, {0.4, 30}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rings[i].priority, 10);
        EXPECT_EQ(rings[i].blendMode, 2);
        EXPECT_DOUBLE_EQ(rings[i].scaleX, want[i].scale) << i;
        EXPECT_EQ(rings[i].blendParam, want[i].alpha) << i;
        EXPECT_EQ(rings[i].color, 0xFFFFFF);
        EXPECT_DOUBLE_EQ(rings[i].x, CellX(bit->x));
        EXPECT_DOUBLE_EQ(rings[i].y, CellY(bit->y));
    }
    const auto core = CaptureJobs(field_, kStarBulletFamily);
    ASSERT_EQ(core.size(), 1u);
    EXPECT_EQ(core[0].id, 4u) << "star 2 x its index";
    EXPECT_EQ(core[0].priority, 11);
    EXPECT_DOUBLE_EQ(core[0].scaleX, 2.0);
    EXPECT_EQ(core[0].blendMode, 1);
    EXPECT_EQ(core[0].blendParam, 255);

    // The HP bar is the one drawEnemyHPBar queues with clearance 40 and scales 0.6 and 0.5.
    const auto bar = CaptureJobs(field_, StrCode("dot"));
    ASSERT_FALSE(bar.empty());
    ClearJobs(field_);
    // Drawing a bar directly with the same arguments gives the jobs the bit's own bar must match.
    drawEnemyHPBar(bit, CellX(bit->x), CellY(bit->y), 40, 0.6, 0.5);
    const auto wantBar = CaptureJobs(field_, StrCode("dot"));
    ASSERT_EQ(bar.size(), wantBar.size());
    for (size_t i = 0; i < bar.size(); ++i) {
        EXPECT_DOUBLE_EQ(bar[i].x, wantBar[i].x) << i;
        EXPECT_DOUBLE_EQ(bar[i].y, wantBar[i].y) << i;
        EXPECT_DOUBLE_EQ(bar[i].scaleX, wantBar[i].scaleX) << i;
        EXPECT_DOUBLE_EQ(bar[i].scaleY, wantBar[i].scaleY) << i;
    }
}

TEST_F(ShieldBitLookTest, ADestroyedBitGreysOverSixteenFramesAndABurstOneIsNotDrawn) {
    Entity* bit = CirclingBit(0);
    ASSERT_NE(bit, nullptr);
    bit->hp = 0;
    // With hp at 0, sixteen draws turn the rings and the core grey, to 0x808080.
    for (int n = 0; n < 16; ++n) Draw(bit);
    ClearJobs(field_);
    Draw(bit);
    for (const CapturedJob& j : CaptureJobs(field_, kNadeleBitAuraFamily)) EXPECT_EQ(j.color, 0x808080);
    const auto core = CaptureJobs(field_, kStarBulletFamily);
    ASSERT_EQ(core.size(), 1u);
    EXPECT_EQ(core[0].color, 0x808080);

    // In the burst state the bit queues no jobs at all.
    bit->moveWork[kBitWordState] = kBitBurst;
    ClearJobs(field_);
    Draw(bit);
    EXPECT_TRUE(Jobs().empty());
}

TEST_F(ShieldBitLookTest, ABitAboutToBurstSwellsAndItsCoreBlinks) {
    Entity* bit = CirclingBit(1);
    ASSERT_NE(bit, nullptr);
    bit->moveWork[kBitWordState] = kBitAboutToBurst;
    // The base sprite is the bit's index 1 times 2. Frames 0, 1 and 40 (40 % 4 = 0) show sprite 3,
    // and frames 2 and 3 show sprite 2.
    for (int frame : {0, 1, 2, 3, 40}) {
        game().framesSinceTurn = frame;
        ClearJobs(field_);
        Draw(bit);
        const auto core = CaptureJobs(field_, kStarBulletFamily);
        ASSERT_EQ(core.size(), 1u);
        EXPECT_EQ(core[0].id, 2u + (frame % 4 < 2 ? 1u : 0u)) << frame;
    }
    // From frame 25 on the rings are four times their size.
    const auto rings = CaptureJobs(field_, kNadeleBitAuraFamily);
    ASSERT_EQ(rings.size(), 4u);
    EXPECT_DOUBLE_EQ(rings[0].scaleX, 0.3 * 4.0);
    EXPECT_DOUBLE_EQ(rings[3].scaleX, 0.4 * 4.0);
}

}  // namespace
