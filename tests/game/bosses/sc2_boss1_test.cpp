// Dorena: the frost walkers and their frozen floors, the glass shards and
// the hammer of phase 02, and the splinter look.
#include "game/bosses/sc2_boss1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/bosses/frozen_floor_particle.h"
#include "tests/game/bosses/boss_fight_fixture.h"

namespace {

// Movement keys for the two phases and for the walker, floor, shard and auto-disappearing block
// bullets the tests look up through Bullets.
constexpr StringCode kP01 = StrCode("mp_sc2_boss1_dorena01");
constexpr StringCode kP02 = StrCode("mp_sc2_boss1_dorena02");
constexpr StringCode kWalker = StrCode("mp_dorenabullet_shardcrown");
constexpr StringCode kFloor = StrCode("mp_dorenabullet_shardcrown_child");
constexpr StringCode kShard = StrCode("mp_dorenabullet_glassbindable");
constexpr StringCode kAuto = StrCode("mp_xy_movement_auto_disappear");

// Each SetUp registers the scenario-2 boss-1 patterns and sets scenario 2. Tests that loop over
// cases call SetUp again so each case starts from a fresh world.
class DorenaTest : public BossFightFixture {
protected:
    void SetUp() override {
        BossFightFixture::SetUp();
        registerSc2Boss1Patterns();
        game().scenario = 2;
    }
    // Takes StartTovia's boss and replaces its kind, animation and movement key, so the fixture's
    // turn loop runs Dorena in the chosen phase.
    Entity* StartDorena(int difficulty, StringCode phase = kP01) {
        Entity* boss = StartTovia(difficulty);
        boss->kind = kDorenaFamily;
        boss->animationKey = StrCode("ap_dorena");
        boss->movementKey = phase;
        return boss;
    }
    // Run dispatches the entity's current movement key through the registry. Step first calls
    // beginTurn, so a bullet can be given a whole turn outside the boss's own loop.
    int32_t Run(Entity* e) { return PatternRegistry::GetInstance().callMovement(e, e->movementKey); }
    void Step(Entity* e) {
        e->beginTurn();
        Run(e);
    }
    // Collects live frozen-floor particles whose animation word 2 matches large (0 for small
    // splinters, 1 for large).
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

// Four boss turns make her walkers, read as (direction word 1, steps word 2): Easy one walker
// going left a step a turn, Normal one going left two steps, Hard and Nightmare a pair going left
// and right three steps each.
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
        // Word 1 of a walker holds its direction and word 2 its steps per turn.
        for (Entity* w : Bullets(kWalker)) got.push_back({w->moveWork[1], w->moveWork[2]});
        EXPECT_EQ(got, c.walkers) << c.difficulty;
    }
}

// With the steps word forced to 1 and then 3, each walker turn lays exactly that many floors and
// keeps the walker within rows -2 to 2. A walker at row 2 heading down bounces back to row 1 with
// its direction flipped to -1.
TEST_F(DorenaTest, WalkerZigZagsInsideTheRowsLayingFloor) {
    for (int steps : {1, 3}) {
        SetUp();
        Entity* boss = StartDorena(kDifficultyEasy);
        // Three boss turns are enough for the first walker to exist.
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

// One floor turn with its walker alive gives three small splinters. Once the walker is gone, the
// next floor turn keeps the floor alive with no large splinters, and the turn after that frees it
// along with four large splinters.
TEST_F(DorenaTest, FloorShattersTheTurnAfterItFindsItsWalkerGone) {
    Entity* boss = StartDorena(kDifficultyEasy);
    for (int i = 0; i < 3; ++i) Turn(boss);
    Entity* w = Bullets(kWalker)[0];
    Step(w);
    Entity* floor = Bullets(kFloor)[0];
    Step(floor);
    EXPECT_EQ(Splinters(0).size(), 3u);
    // Clearing the flags and zeroing the handle leaves no live walker for the floor to find.
    w->flags = 0;
    w->handle = 0;
    Step(floor);
    EXPECT_TRUE(floor->isLive());
    EXPECT_TRUE(Splinters(1).empty());
    Step(floor);
    EXPECT_FALSE(floor->isLive());
    EXPECT_EQ(Splinters(1).size(), 4u);
}

// Shards made on each of the first ten steps of phase 02. She stands at column 12 except on step 2
// on Easy and Normal, when she is at 13.
TEST_F(DorenaTest, PhaseTwoShardsByStep) {
    const struct {
        int difficulty;
        std::vector<size_t> perStep;  // steps 1 to 10
    } cases[] = {
        {kDifficultyEasy, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {kDifficultyNormal, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
        // Two, three and four a step; the table's entries 17 and 18 (rows
        // +3 and -3) make none.
        {kDifficultyHard, {2, 2, 2, 2, 2, 2, 2, 2, 1, 1}},
        {kDifficultyLunatic, {3, 3, 3, 3, 3, 2, 2, 3, 3, 3}},
        {kDifficultyNightmare, {4, 4, 4, 4, 2, 4, 4, 4, 4, 2}},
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
    // Clearing the first step's shards makes each case count only the shards its own turn makes.
    for (Entity* s : Bullets(kShard)) s->flags = 0;
    // Her row, the table entry, and the row of the shard it makes (none for
    // the entries 17 and 18, whose row offsets are +3 and -3, wherever she stands).
    const struct {
        int bossRow;
        int entry;
        bool made;
        int row;
    } cases[] = {{1, 17, false, 0}, {1, 18, false, 0}, {-1, 17, false, 0}, {-1, 18, false, 0},
                 {1, 1, true, -2},   {1, 12, true, -2},  {-1, 3, true, 2},   {-1, 9, true, 2}};
    // Each case sets her row and the table word by hand, so the next turn (step 3) makes at most
    // the one shard for that entry.
    for (const auto& c : cases) {
        boss->y = c.bossRow;
        boss->moveWork[kPhase02WordTable] = c.entry;
        boss->moveWork[kPhaseWordStep] = 2;  // the next turn is step 3
        Turn(boss);
        const auto shards = Bullets(kShard);
        ASSERT_EQ(shards.size(), c.made ? 1u : 0u) << c.entry;
        if (c.made) {
            EXPECT_EQ(shards[0]->y, c.row) << "rows 3 and -3 wrap to -2 and 2";
        }
        for (Entity* s : shards) s->flags = 0;
    }
}

// On Hard the first step makes two shards, the first fast with x step -2 and the second with -1.
// The fast one draws as a single ice-B job scaled 3.0 by 1.25.
TEST_F(DorenaTest, FirstShardIsFastOnHard) {
    Entity* boss = StartDorena(kDifficultyHard, kP02);
    Turn(boss);
    const auto shards = Bullets(kShard);
    ASSERT_EQ(shards.size(), 2u);
    EXPECT_EQ(shards[0]->moveWork[kShardWordStep], -2);
    EXPECT_EQ(shards[1]->moveWork[kShardWordStep], -1);
    // Clearing the jobs first makes the capture hold only this draw.
    ClearJobs(field_);
    Draw(shards[0]);
    const auto jobs = CaptureJobs(field_, kDorenaIceBFamily);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_DOUBLE_EQ(jobs[0].scaleX, 3.0);
    EXPECT_DOUBLE_EQ(jobs[0].scaleY, 1.25);
}

// On Normal, with set-up done and the step word preset to 12, step 13 makes nine auto-disappearing
// blocks and a hammer whose handle goes into the boss's hammer word. The hammer holds still for
// two turns and then moves three columns left each turn.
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
    // The first two blocks both sit at dx -1, which shows the blocks are made with dx as the outer
    // loop.
    EXPECT_EQ(blocks[0]->x - boss->x, -1) << "outer loop over dx";
    EXPECT_EQ(blocks[1]->x - boss->x, -1);
    const int startX = hammer->x;
    std::vector<int> xs;
    for (int turn = 0; turn < 4; ++turn) {
        // The first pass runs the hammer on the turn it was made; later passes give the boss her
        // turn before the hammer's.
        if (turn > 0) Turn(boss);
        hammer->beginTurn();
        Run(hammer);
        xs.push_back(hammer->x - startX);
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 0, -3, -6}));
}

// A splinter with a preset speed of 12.5 keeps it and slows to 12.5 × 0.9 = 11.25 on the first
// draw. It frees itself within 70 draws; the 400 cap only stops a hang.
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

// In pose 0 at frame 3 the bob draws her more than 10 pixels above her resting spot. After 125
// win-pose draws, a draw at frame 10 still shows the kDorenaWin sprite.
TEST_F(DorenaTest, DorenaBobsAndLiftsInHerWinPose) {
    Entity* boss = StartDorena(kDifficultyNormal);
    boss->x = boss->prevX = 9;
    boss->pose = 0;
    // Her drawn position without any bob, the baseline for the lift.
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

// By step 12 at least four shards are held, stopped with x step 0 and shaking with mark 3, until
// the release step (18 on Normal, 16 from Hard up). On the release turn she moves one column
// right, each shard leaves with x step -1 (alternating -1 and +1 from Lunatic up), and the held
// shards take mark 4.
TEST_F(DorenaTest, HeldShardsAreReleasedOnTheirStepAndAlternateFromLunatic) {
    // The difficulty, the phase step that releases the shards, and the x
    // steps they leave with, in the order they are found.
    const struct {
        int difficulty;
        int releaseStep;
        bool alternate;
    } cases[] = {{kDifficultyNormal, 18, false},
                 {kDifficultyHard, 16, false},
                 {kDifficultyLunatic, 16, true},
                 {kDifficultyNightmare, 16, true}};
    for (const auto& c : cases) {
        SetUp();
        Entity* boss = StartDorena(c.difficulty, kP02);
        for (int step = 1; step <= 12; ++step) Turn(boss);
        const std::vector<Entity*> held = Bullets(kShard);  // stopped on step 12
        ASSERT_GE(held.size(), 4u) << c.difficulty;
        for (int step = 13; step < c.releaseStep; ++step) Turn(boss);
        for (Entity* sh : held) {
            EXPECT_EQ(sh->moveWork[kShardWordStep], 0) << "stopped at step 12";
            EXPECT_EQ(sh->animWork[0], 3) << "shaking before the release";
        }
        const int x = boss->x;
        Turn(boss);
        EXPECT_EQ(boss->x, x + 1) << c.difficulty;
        int i = 0;
        for (Entity* sh : Bullets(kShard)) {
            // For example, on Lunatic shard 0 gets -1, shard 1 gets +1 and shard 2 gets -1.
            const int want = c.alternate && i % 2 == 1 ? 1 : -1;
            EXPECT_EQ(sh->moveWork[kShardWordStep], want) << "difficulty " << c.difficulty << ", shard " << i;
            ++i;
        }
        for (Entity* sh : held) EXPECT_EQ(sh->animWork[0], 4) << "released";
    }
}

// Over 12 draws the fast shard's sprite offset repeats 0,0,1,1,1,0 every six draws, at priority
// 11. The slow shard draws at priority 10 and scale 2. Its mark and pose pick the offset, and it
// shakes only with marks 1 and 3, never more than 5 pixels off.
TEST_F(DorenaTest, FastShardsBlinkSlowOnesShowTheirPoseAndMarkedOnesShake) {
    Entity* boss = StartDorena(kDifficultyHard, kP02);
    Turn(boss);
    const auto shards = Bullets(kShard);
    ASSERT_EQ(shards.size(), 2u);
    Entity* fast = shards[0];
    Entity* slow = shards[1];
    std::vector<uint64_t> offsets;
    for (int n = 0; n < 12; ++n) {
        ClearJobs(field_);
        Draw(fast);
        const auto jobs = CaptureJobs(field_, kDorenaIceBFamily);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].priority, 11);
        offsets.push_back(jobs[0].id - fast->spriteId);
    }
    EXPECT_EQ(offsets, (std::vector<uint64_t>{0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0}));

    // Mark: the sprite offset, and whether the drawn cell shakes.
    const struct {
        int mark, pose;
        uint64_t offset;
        bool shakes;
    } cases[] = {{0, 0, 0, false}, {0, 1, 1, false}, {1, 0, 0, true}, {2, 0, 1, false},
                 {3, 0, 1, true},  {4, 0, 1, false}};
    // Matching prev to current keeps the slow shard still, so any offset from its cell comes from
    // shaking alone.
    slow->prevX = slow->x;
    slow->prevY = slow->y;
    for (const auto& c : cases) {
        slow->animWork[0] = c.mark;
        slow->pose = c.pose;
        bool moved = false;
        // Eight draws per mark give a shake the chance to show on at least one of them.
        for (int n = 0; n < 8; ++n) {
            ClearJobs(field_);
            Draw(slow);
            const auto jobs = CaptureJobs(field_, kDorenaIceBFamily);
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0].id, slow->spriteId + c.offset) << "mark " << c.mark;
            EXPECT_EQ(jobs[0].priority, 10);
            EXPECT_DOUBLE_EQ(jobs[0].scaleX, 2.0);
            EXPECT_DOUBLE_EQ(jobs[0].scaleY, 2.0);
            const double dx = jobs[0].x - CellX(slow->x), dy = jobs[0].y - CellY(slow->y);
            EXPECT_LE(std::max(std::abs(dx), std::abs(dy)), 5.0) << "mark " << c.mark;
            moved |= dx != 0.0 || dy != 0.0;
        }
        EXPECT_EQ(moved, c.shakes) << "mark " << c.mark;
    }
}

// The hammer draws three coloured copies at fixed offsets, with scale 3, priority 10, blend 18 and
// param 180. With word 0 at 0 it hangs 45 pixels up and does not turn; with word 0 at 1 it drops
// to its cell and its angle falls by 32.777 each draw.
TEST_F(DorenaTest, TheHammerHangsRaisedThenSpinsAsItFalls) {
    Entity* hammer = createProjectile();
    hammer->flags = kEntityLive;
    hammer->x = hammer->prevX = 11;
    hammer->y = hammer->prevY = 0;
    hammer->animationKey = StrCode("ap_dorena_hammer");
    game().framesSinceTurn = 10;
    // Each copy: its colour and its place about the hammer's cell.
    const struct {
        int colour;
        double dx, dy;
    } copies[] = {{0x00FFFF, -2.0, -1.0}, {0xFFFF00, 0.0, 0.0}, {0xFF00FF, 2.0, 0.0}};
    // Falling (animation word 0 set): raised no more, turning 32.777 degrees a frame.
    const struct {
        int mark;
        double raise, angle;
    } frames[] = {{0, 45.0, 0.0}, {0, 45.0, 0.0}, {1, 0.0, 360.0 - 32.777}, {1, 0.0, 360.0 - 2 * 32.777}};
    for (const auto& f : frames) {
        hammer->animWork[0] = f.mark;
        ClearJobs(field_);
        Draw(hammer);
        const auto jobs = CaptureJobs(field_, kDorenaHammerFamily);
        ASSERT_EQ(jobs.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(jobs[i].color, copies[i].colour);
            EXPECT_DOUBLE_EQ(jobs[i].x, CellX(11) + copies[i].dx);
            EXPECT_DOUBLE_EQ(jobs[i].y, CellY(0) - f.raise + copies[i].dy);
            EXPECT_NEAR(jobs[i].angle, f.angle, 1e-9);
            EXPECT_EQ(jobs[i].priority, 10);
            EXPECT_DOUBLE_EQ(jobs[i].scaleX, 3.0);
            EXPECT_EQ(jobs[i].blendMode, 18);
            EXPECT_EQ(jobs[i].blendParam, 180);
        }
    }
}

// A frozen floor draws five shard jobs within 16 pixels of its cell. In its first turn their scale
// grows with the frame: 0 at frame 0, a third at frame 1 and full by frame 3. From its second turn
// on it is full at once. Full scales lie from 1.3 up to below 2.22.
TEST_F(DorenaTest, AFrozenFloorIsFiveShardsGrowingThroughItsFirstTurn) {
    Entity* floor = createProjectile();
    floor->flags = kEntityLive;
    floor->x = floor->prevX = 6;
    floor->y = floor->prevY = 1;
    floor->animationKey = StrCode("ap_frozen_floor");
    floor->moveWork[kFloorWordTurns] = 1;
    std::vector<double> full;
    const struct {
        int turns, frame;
        double grown;
    } cases[] = {{1, 3, 1.0}, {1, 0, 0.0}, {1, 1, 1.0 / 3.0}, {2, 0, 1.0}};
    for (const auto& c : cases) {
        floor->moveWork[kFloorWordTurns] = c.turns;
        game().framesSinceTurn = c.frame;
        ClearJobs(field_);
        Draw(floor);
        const auto jobs = CaptureJobs(field_, kFrozenFloorShardFamily);
        ASSERT_EQ(jobs.size(), 5u);
        for (size_t i = 0; i < jobs.size(); ++i) {
            const CapturedJob& j = jobs[i];
            EXPECT_EQ(j.priority, 10);
            EXPECT_EQ(j.blendMode, 18);
            EXPECT_EQ(j.blendParam, 255);
            EXPECT_GE(j.x - CellX(6), -16.0);
            EXPECT_LT(j.x - CellX(6), 16.0);
            EXPECT_GE(j.y - CellY(1), -16.0);
            EXPECT_LT(j.y - CellY(1), 16.0);
            // Only a fully grown case fills full, and only until it holds five scales.
            if (c.grown == 1.0 && full.size() < 5) full.push_back(j.scaleX);
            if (full.size() == 5) {
                EXPECT_NEAR(j.scaleX, full[i] * c.grown, 1e-6) << "frame " << c.frame;
            }
        }
    }
    for (double scale : full) {
        EXPECT_GE(scale, 1.3 - 1e-6);
        EXPECT_LT(scale, 2.22);
    }
}

// An ice bullet draws six jobs: three glowing (blend 18, param 128) and then three plain (blend
// 17, param 255), each set at the same three offsets behind its cell. Only the glowing copies
// tremble, by up to 6 pixels. Standing still, the bullet is not stretched.
TEST_F(DorenaTest, AnIceBulletIsThreeGlowingAndThreePlainCopiesBehindItsCell) {
    Entity* bullet = createProjectile();
    bullet->flags = kEntityLive;
    bullet->x = bullet->prevX = 5;
    bullet->y = bullet->prevY = -1;
    bullet->kind = kDorenaIceAFamily;
    bullet->spriteId = 0;
    bullet->animationKey = StrCode("ap_dorena_icebullet");
    game().framesSinceTurn = 10;
    ClearJobs(field_);
    Draw(bullet);
    const auto jobs = CaptureJobs(field_, kDorenaIceAFamily);
    ASSERT_EQ(jobs.size(), 6u);
    // Offsets from the cell in pixels; job i and job i + 3 share entry i % 3.
    const double places[][2] = {{-24.0, 10.0}, {-24.0, -10.0}, {-40.0, 0.0}};
    for (size_t i = 0; i < jobs.size(); ++i) {
        const CapturedJob& j = jobs[i];
        const bool glow = i < 3;
        EXPECT_EQ(j.blendMode, glow ? 18 : 17) << i;
        EXPECT_EQ(j.blendParam, glow ? 128 : 255) << i;
        EXPECT_EQ(j.priority, 10);
        EXPECT_DOUBLE_EQ(j.originX, 0.2);
        EXPECT_DOUBLE_EQ(j.scaleX, 1.1) << "standing still: no stretch";
        EXPECT_DOUBLE_EQ(j.scaleY, 0.99);
        // The glowing copies tremble by up to 6 pixels; the plain ones stand.
        const double dx = j.x - (CellX(5) + places[i % 3][0]);
        const double dy = j.y - (CellY(-1) + places[i % 3][1]);
        EXPECT_LE(std::fabs(dx), glow ? 6.0 : 0.0) << i;
        EXPECT_LE(std::fabs(dy), glow ? 6.0 : 0.0) << i;
        if (glow) EXPECT_TRUE(dx != 0.0 || dy != 0.0) << i << ": the glow trembles";
    }
}

// At frames 1, 3 and 5 her bob draws her higher (a negative lift). After a move (prevX differs
// from x) the lift is 20/15 of the standing one at the same frame. At frame 0, and at frame 7
// after standing or moving, there is no lift.
TEST_F(DorenaTest, HerBobIsFifteenPixelsStandingAndTwentyAfterAMove) {
    Entity* boss = StartDorena(kDifficultyNormal);
    boss->pose = 0;
    boss->y = boss->prevY = 0;
    for (int frame : {1, 3, 5}) {
        double lift[2] = {};
        for (int moved = 0; moved < 2; ++moved) {
            boss->x = 9;
            boss->prevX = moved ? 10 : 9;
            game().framesSinceTurn = frame;
            const ScreenPoint at = bossDrawnPosition(*boss);
            ClearJobs(field_);
            Draw(boss);
            const auto jobs = CaptureJobs(field_, kDorenaFamily);
            ASSERT_EQ(jobs.size(), 1u);
            // Negative values mean she is drawn above her resting position.
            lift[moved] = jobs[0].y - at.y;
        }
        EXPECT_LT(lift[0], -1.0) << "frame " << frame;
        EXPECT_NEAR(lift[1] / lift[0], 20.0 / 15.0, 1e-9) << "frame " << frame;
    }
    // At the top of the bob, and back down after seven frames.
    const struct {
        int prevX, frame;
        double lift;
    } cases[] = {{9, 0, 0.0}, {9, 7, 0.0}, {10, 7, 0.0}};
    for (const auto& c : cases) {
        boss->prevX = c.prevX;
        game().framesSinceTurn = c.frame;
        const ScreenPoint at = bossDrawnPosition(*boss);
        ClearJobs(field_);
        Draw(boss);
        EXPECT_NEAR(CaptureJobs(field_, kDorenaFamily)[0].y - at.y, c.lift, 1e-9) << c.prevX << " " << c.frame;
    }
}

// In the win pose, the lift over the first 120 draws follows a 25-frame sine: 15 pixels at the
// top, resting at 0 while the sine is low, and 0 from draw 121 on. A draw in another pose resets
// the count.
TEST_F(DorenaTest, HerWinPoseLiftsHerOnASineForAHundredAndTwentyFrames) {
    Entity* boss = StartDorena(kDifficultyNormal);
    boss->x = boss->prevX = 9;
    boss->pose = kDorenaWin;
    game().framesSinceTurn = 10;  // the bob is over
    const double rest = bossDrawnPosition(*boss).y;
    std::vector<double> lift;
    for (int n = 1; n <= 140; ++n) {
        ClearJobs(field_);
        Draw(boss);
        const auto jobs = CaptureJobs(field_, kDorenaFamily);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].id, static_cast<uint64_t>(kDorenaWin));
        lift.push_back(rest - jobs[0].y);
    }
    EXPECT_NEAR(*std::max_element(lift.begin(), lift.begin() + 120), 15.0, 0.1) << "15 pixels at the sine's top";
    EXPECT_DOUBLE_EQ(*std::min_element(lift.begin(), lift.begin() + 120), 0.0) << "resting while the sine is low";
    // For example, the lift on draw 1 equals the lift on draw 26.
    for (int n = 1; n + 25 <= 120; ++n) EXPECT_NEAR(lift[n - 1], lift[n + 24], 1e-6) << "a 25-frame wave, n " << n;
    for (int n = 121; n <= 140; ++n) EXPECT_EQ(lift[n - 1], 0.0) << n;
    // Any other pose starts the count again.
    boss->pose = kDorenaIdle;
    Draw(boss);
    boss->pose = kDorenaWin;
    ClearJobs(field_);
    Draw(boss);
    EXPECT_NEAR(rest - CaptureJobs(field_, kDorenaFamily)[0].y, lift[0], 1e-9);
}

// Each splinter draws one job at priority 13 with blend 1. Once its scale word is spent it frees
// itself, even with plenty of life left.
TEST_F(DorenaTest, SplintersAreWhiteJobsAtPriorityThirteenAndFreeWhenTheirScaleIsSpent) {
    for (int large : {0, 1}) {
        Entity* e = createParticle(StrCode("ap_frozen_floor_particle"));
        e->animWork[kSplinterWordLarge] = large;
        ClearJobs(field_);
        Draw(e);
        const auto jobs = CaptureJobs(field_, large ? kSplinterLargeFamily : kSplinterSmallFamily);
        ASSERT_EQ(jobs.size(), 1u) << large;
        EXPECT_EQ(jobs[0].priority, 13);
        EXPECT_EQ(jobs[0].blendMode, 1);
        EXPECT_EQ(jobs[0].color, 0x1FFFFFF);
        // Large scales fall from 1.472 up to below 1.86; small ones from 0.47 up to below 0.864.
        EXPECT_GE(jobs[0].scaleX, large ? 1.6 * 0.92 : 0.5 * 0.94) << large;
        EXPECT_LT(jobs[0].scaleX, large ? 2.0 * 0.93 : 0.9 * 0.96) << large;
        // A long life left, but the scale (animation real 4) spent.
        e->animWorkReal[6] = 50.0;
        e->animWorkReal[4] = 0.001;
        Draw(e);
        EXPECT_FALSE(e->isLive()) << large;
    }
}

}  // namespace
