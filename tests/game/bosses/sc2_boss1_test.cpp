// Dorena: the frost walkers and their frozen floors, the glass shards and
// the hammer of phase 02, and the splinter look.
#include "game/bosses/sc2_boss1.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/bosses/frozen_floor_particle.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

constexpr StringCode kP01 = StrCode("mp_sc2_boss1_dorena01");
constexpr StringCode kP02 = StrCode("mp_sc2_boss1_dorena02");
constexpr StringCode kWalker = StrCode("mp_dorenabullet_shardcrown");
constexpr StringCode kFloor = StrCode("mp_dorenabullet_shardcrown_child");
constexpr StringCode kShard = StrCode("mp_dorenabullet_glassbindable");
constexpr StringCode kAuto = StrCode("mp_xy_movement_auto_disappear");

class DorenaTest : public BossFightFixture {
protected:
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc2Boss1Patterns();
        game().scenario = 2;
    }
    Entity* StartDorena(int difficulty, StringCode phase = kP01) {
        Entity* boss = StartTovia(difficulty);
        boss->kind = kDorenaFamily;
        boss->animationKey = StrCode("ap_dorena");
        boss->movementKey = phase;
        return boss;
    }
    int32_t Run(Entity* e) { return PatternRegistry::GetInstance().callMovement(e, e->movementKey); }
    void Step(Entity* e) {
        e->beginTurn();
        Run(e);
    }
    std::vector<Entity*> Splinters(int large) {
        std::vector<Entity*> out;
        for (Entity& p : live().particles) {
            if (p.isLive() && p.animationKey == StrCode("ap_frozen_floor_particle") && p.animWork[2] == large) {
                out.push_back(&p);
            }
        }
        return out;
    }
};

TEST_F(DorenaTest, WalkersByDifficulty) {
    const struct {
        int difficulty;
        std::vector<std::pair<int, int>> walkers;  // (direction, steps)
    } cases[] = {
        {kDifficultyEasy, {{-1, 1}}},
        {kDifficultyNormal, {{-1, 2}}},
        {kDifficultyHard, {{-1, 3}, {1, 3}}},
        {kDifficultyNightmare, {{-1, 3}, {1, 3}}},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartDorena(c.difficulty);
        for (int i = 0; i < 4; ++i) Turn(boss);
        std::vector<std::pair<int, int>> got;
        for (Entity* w : Bullets(kWalker)) got.push_back({w->moveWork[1], w->moveWork[2]});
        EXPECT_EQ(got, c.walkers) << c.difficulty;
    }
}

TEST_F(DorenaTest, WalkerZigZagsInsideTheRowsLayingFloor) {
    for (int steps : {1, 3}) {
        SetUp();
        Entity* boss = StartDorena(kDifficultyEasy);
        for (int i = 0; i < 3; ++i) Turn(boss);
        Entity* w = Bullets(kWalker)[0];
        w->moveWork[2] = steps;
        w->moveWork[1] = 1;
        for (int t = 0; t < 6; ++t) {  // while it is still on the field
            const size_t floors = Bullets(kFloor).size();
            Step(w);
            EXPECT_GE(w->y, -2);
            EXPECT_LE(w->y, 2);
            EXPECT_EQ(Bullets(kFloor).size() - floors, static_cast<size_t>(steps));
        }
    }
    // Turning at row 2 going down.
    SetUp();
    Entity* boss = StartDorena(kDifficultyEasy);
    for (int i = 0; i < 3; ++i) Turn(boss);
    Entity* w = Bullets(kWalker)[0];
    w->y = 2;
    w->moveWork[1] = 1;
    Step(w);
    EXPECT_EQ(w->y, 1);
    EXPECT_EQ(w->moveWork[1], -1);
}

TEST_F(DorenaTest, FloorShattersTheTurnAfterItFindsItsWalkerGone) {
    Entity* boss = StartDorena(kDifficultyEasy);
    for (int i = 0; i < 3; ++i) Turn(boss);
    Entity* w = Bullets(kWalker)[0];
    Step(w);
    Entity* floor = Bullets(kFloor)[0];
    Step(floor);
    EXPECT_EQ(Splinters(0).size(), 3u);
    w->flags = 0;
    w->handle = 0;
    Step(floor);
    EXPECT_TRUE(floor->isLive());
    EXPECT_TRUE(Splinters(1).empty());
    Step(floor);
    EXPECT_FALSE(floor->isLive());
    EXPECT_EQ(Splinters(1).size(), 4u);
}

TEST_F(DorenaTest, PhaseTwoShardsByStep) {
    const struct {
        int difficulty;
        std::vector<size_t> perStep;  // steps 1 to 10
    } cases[] = {
        {kDifficultyEasy, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {kDifficultyNormal, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
    };
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartDorena(c.difficulty, kP02);
        std::vector<size_t> got;
        for (int step = 1; step <= 10; ++step) {
            const size_t before = Bullets(kShard).size();
            Turn(boss);
            EXPECT_EQ(boss->x, step == 2 && c.difficulty <= kDifficultyNormal ? 13 : 12) << step;
            got.push_back(Bullets(kShard).size() - before);
        }
        // Step 2 releases the shards on EASY and NORMAL; counts of made ones only.
        EXPECT_EQ(got, c.perStep) << c.difficulty;
    }
}

TEST_F(DorenaTest, OffsetTableWrapsRowsAndSkipsTheFarOnes) {
    Entity* boss = StartDorena(kDifficultyEasy, kP02);
    Turn(boss);
    for (Entity* s : Bullets(kShard)) s->flags = 0;
    const struct {
        int entry;
        bool made;
        int row;
    } cases[] = {{17, false, 0}, {18, false, 0}, {1, true, -2}, {12, true, -2}};
    for (const auto& c : cases) {
        boss->y = 1;
        boss->moveWork[kPhase02WordTable] = c.entry;
        boss->moveWork[kPhaseWordStep] = 2;  // the next turn is step 3
        Turn(boss);
        const auto shards = Bullets(kShard);
        ASSERT_EQ(shards.size(), c.made ? 1u : 0u) << c.entry;
        if (c.made) EXPECT_EQ(shards[0]->y, c.row) << "row 3 wraps to -2";
        for (Entity* s : shards) s->flags = 0;
    }
}

TEST_F(DorenaTest, FirstShardIsFastOnHard) {
    Entity* boss = StartDorena(kDifficultyHard, kP02);
    Turn(boss);
    const auto shards = Bullets(kShard);
    ASSERT_EQ(shards.size(), 2u);
    EXPECT_EQ(shards[0]->moveWork[kShardWordStep], -2);
    EXPECT_EQ(shards[1]->moveWork[kShardWordStep], -1);
    ClearJobs(field_);
    Draw(shards[0]);
    const auto jobs = CaptureJobs(field_, kDorenaIceBFamily);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 3.0);
    EXPECT_DOUBLE_EQ(jobs[0].scaleY, 1.25);
}

TEST_F(DorenaTest, HammerWaitsTwoTurnsThenMovesThree) {
    Entity* boss = StartDorena(kDifficultyNormal, kP02);
    boss->moveWork[kPhaseWordSetUp] = 1;
    boss->moveWork[kPhaseWordStep] = 12;
    Turn(boss);  // step 13
    auto blocks = Bullets(kAuto);
    ASSERT_EQ(blocks.size(), 9u);
    Entity* hammer = getProjectilePtr(static_cast<EntityHandle>(boss->moveWork[kPhase02WordHammer]));
    ASSERT_NE(hammer, nullptr);
    EXPECT_EQ(hammer->animationKey, StrCode("ap_dorena_hammer"));
    EXPECT_EQ(blocks[0]->x - boss->x, -1) << "outer loop over dx";
    EXPECT_EQ(blocks[1]->x - boss->x, -1);
    const int startX = hammer->x;
    std::vector<int> xs;
    for (int turn = 0; turn < 4; ++turn) {
        if (turn > 0) Turn(boss);
        hammer->beginTurn();
        Run(hammer);
        xs.push_back(hammer->x - startX);
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 0, -3, -6}));
}

TEST_F(DorenaTest, SplinterKeepsPresetSpeedAndFreesItself) {
    Entity* e = createParticle(StrCode("ap_frozen_floor_particle"));
    e->animWorkReal[0] = 12.5;
    Draw(e);
    EXPECT_DOUBLE_EQ(e->animWorkReal[0], 12.5 * 0.9) << "kept, then slowed";
    int frames = 1;
    while (e->isLive() && frames < 400) {
        Draw(e);
        ++frames;
    }
    EXPECT_FALSE(e->isLive());
    EXPECT_LE(frames, 10 + 60);
}

TEST_F(DorenaTest, DorenaBobsAndLiftsInHerWinPose) {
    Entity* boss = StartDorena(kDifficultyNormal);
    boss->x = boss->prevX = 9;
    boss->pose = 0;
    const ScreenPoint at = bossDrawnPosition(*boss);
    game().framesSinceTurn = 3;
    ClearJobs(field_);
    Draw(boss);
    auto jobs = CaptureJobs(field_, kDorenaFamily);
    ASSERT_FALSE(jobs.empty());
    EXPECT_LT(jobs[0].y, at.y - 10.0);
    boss->pose = kDorenaWin;
    for (int n = 0; n < 125; ++n) Draw(boss);
    ClearJobs(field_);
    game().framesSinceTurn = 10;
    Draw(boss);
    jobs = CaptureJobs(field_, kDorenaFamily);
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs[0].id, static_cast<uint64_t>(kDorenaWin));
}

}  // namespace
