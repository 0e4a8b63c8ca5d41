/*
 * Tests two held items. The orsoline doll is deployed on the player's cell and shoots from its
 * third turn; a spent copy of the item replaces it when it ends. The contract, "thepact", takes
 * max HP for a turn-limited collection target, and runs as a particle object that the tests drive
 * one turn at a time. The fixture registers the item patterns and sets up a live player with 23000
 * HP, power 20 and attack level 1 on turn 10. The tests then read the player, the particle pool,
 * the queued sounds and the captured draw jobs.
 */
#include "game/player/doll_and_contract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/held_item_runner.h"
#include "game/player/player_patterns.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/log_capture.h"
#include "tests/support/looks_fixture.h"

namespace {

constexpr int kPower = 20;  // a beat-miss penalty takes 1 [P] from here
// Player flag bits checked by the contract tests; the tests only look at whether they are set.
constexpr uint64_t kQuietHit = 0x20000000;
constexpr uint64_t kPricePaid = 0x80000000;

// LooksFixture supplies the field, the captured draw jobs, the cell coordinates and the sound
// queue that the drawing tests inspect.
class DollAndContractTest : public LooksFixture {
protected:
    void SetUp() override {
        LooksFixture::SetUp();
        registerItemPatterns();
        game().turnLimit = 1000;
        game().currentTurn = 10;
        game().sectionState = 0;
        Entity& p = player();
        p.flags = kEntityLive;
        p.x = p.prevX = -1;
        p.y = p.prevY = 0;
        p.maxHp = p.hp = 23000;
        p.attackLevel = 1;
        p.power = kPower;
        p.grazePoints = 100;
        p.attackMultiplier = 1.0;
        p.difficulty = kDifficultyNormal;
    }

    Entity& player() { return live().player; }
    // Calls the item pattern directly, under the key "mpItem_" + item, which skips the held-item
    // runner's cooldown and beat-miss handling.
    int32_t Use(StringCode item) {
        player().heldItem.set(item);
        return PatternRegistry::GetInstance().callItemPattern(&player(), nullptr, PrependStrCode("mpItem_", item));
    }
    // The only effect of a beat-miss penalty that these tests check is one [P] gone from power.
    bool Penalised() { return player().power == kPower - 1; }
    static int RunTurn(Entity* e) { return PatternRegistry::GetInstance().callMovement(e, e->movementKey); }
    // Walks the particle pool by animation key, each search starting after the previous match.
    static int Count(StringCode animationKey) {
        int n = 0;
        for (Entity* e = findParticleByAnimation(animationKey); e; e = findParticleByAnimation(animationKey, e)) ++n;
        return n;
    }
    static void FreeAll(StringCode animationKey) {
        while (Entity* e = findParticleByAnimation(animationKey)) e->flags = 0;
    }
    Entity* Enemy(int x, int y, int hp = 1000) {
        Entity* e = createEnemy();
        e->x = x;
        e->y = y;
        e->hp = e->maxHp = hp;
        return e;
    }
    // The doll and the contract are found by movement key, not by animation key, so they are found
    // even after their animation changes.
    Entity* Doll() { return findParticleByMovement(StrCode(kDollKey)); }
    Entity* Contract() { return findParticleByMovement(StrCode(kContractExecKey)); }
    // Runs the contract object until it ends (or `turns` turns).
    void RunContract(int turns) {
        for (int i = 0; i < turns; ++i) RunTurn(Contract());
    }
    // The text of the white glyphs of one font queued at height y.
    std::string WhiteText(double y) {
        std::string text;
        for (const CapturedJob& j : CaptureJobs(field_, kPactDigitFont))
            if (j.color == 0xffffff && j.y == y) text += static_cast<char>(j.id);
        return text;
    }
};

// ---- doll ----

TEST_F(DollAndContractTest, DollOnAnEmptyFieldShoots63TimesSilentlyThenTurnsSpent) {
    // The doll's counter moveWork[1] advances once a turn, and the doll shoots on turns 3 to 65,
    // 63 shots in all. After turn 65 it pauses for talk, and on turn 66 it frees itself and swaps
    // the held item for "orsoline0".
    ASSERT_EQ(Use(StrCode("orsoline")), kItemResultUsed);
    EXPECT_EQ(player().heldItem.cooldown, 120);
    EXPECT_EQ(player().heldItem.cooldownLength, 120);
    Entity* doll = Doll();
    ASSERT_NE(doll, nullptr);
    EXPECT_EQ(doll->animationKey, StrCode("ap_deployedPlayerOrsolineDoll"));
    EXPECT_EQ(doll->x, -1);
    EXPECT_EQ(doll->prevY, 0);
    player().x = 3;  // the doll stays where it was set down
    // Runs one turn past the last shot to show that turns 64 and 65 still shoot and that the count
    // stops there.
    for (int turn = 1; turn <= 65; ++turn) {
        RunTurn(doll);
        EXPECT_EQ(doll->moveWork[1], turn);
        EXPECT_EQ(Count(StrCode("ap_deployedPlayerOrsolineDoll_projectile")), turn >= 3 ? turn - 2 : 0) << turn;
    }
    EXPECT_NE(doll->flags & kEntityTalkPause, 0u);
    EXPECT_EQ(player().heldItem.code, StrCode("orsoline"));
    RunTurn(doll);
    EXPECT_EQ(doll->flags, 0u);
    EXPECT_EQ(player().heldItem.code, StrCode("orsoline0"));
    EXPECT_EQ(Count(StrCode("ap_deployedPlayerOrsolineDoll_projectile")), 63);
    // No bomb sound is played here, where every shot hits nothing; the sweep test below plays one
    // when a shot hits enemies.
    EXPECT_TRUE(SoundsOf(StrCode("bomb")).empty());
}

// The swap to the spent item happens only if "orsoline" is still held; another item held when the
// doll ends is kept.
TEST_F(DollAndContractTest, ADollEndingWhileAnotherItemIsHeldLeavesThatItem) {
    Use(StrCode("orsoline"));
    Entity* doll = Doll();
    player().heldItem.set(StrCode("bomb"));
    for (int turn = 1; turn <= 66; ++turn) RunTurn(doll);
    EXPECT_EQ(doll->flags, 0u);
    EXPECT_EQ(player().heldItem.code, StrCode("bomb"));
}

// A spent doll with its cooldown at 0 deploys through the held-item runner like the full item,
// with no penalty and a 120-turn cooldown.
TEST_F(DollAndContractTest, SpentDollWithNoCooldownDeploysLikeTheDoll) {
    player().heldItem.set(StrCode("orsoline0"));
    player().heldItem.cooldown = 0;
    player().useHeldItem();
    ASSERT_NE(Doll(), nullptr);
    EXPECT_EQ(Doll()->animationKey, StrCode("ap_deployedPlayerOrsolineDoll"));
    EXPECT_EQ(player().heldItem.cooldown, 120);
    EXPECT_FALSE(Penalised());
}

// A talk spawner makes the next turn jump the counter to 65 and fire one shot; the turn after that
// ends the doll.
TEST_F(DollAndContractTest, ATalkSceneMakesTheDollShootOnceMoreAndGoNextTurn) {
    Use(StrCode("orsoline"));
    Entity* doll = Doll();
    RunTurn(doll);  // turn 1: no shot yet
    createSpawner(StrCode("mp_talk_spawner"), 0);
    RunTurn(doll);
    EXPECT_EQ(doll->moveWork[1], 65);
    EXPECT_EQ(Count(StrCode("ap_deployedPlayerOrsolineDoll_projectile")), 1);
    RunTurn(doll);
    EXPECT_EQ(doll->flags, 0u);
    EXPECT_EQ(Count(StrCode("ap_deployedPlayerOrsolineDoll_projectile")), 1);
}

// The doll sits at (2, 1) with level 37. Its row sweep reaches 25 cells each way for 5 damage, and
// its column sweep reaches 10 cells each way for 7 damage.
TEST_F(DollAndContractTest, ShotSweepsItsRowAndColumnWithinReach) {
    player().x = player().prevX = 2;
    player().y = player().prevY = 1;
    player().attackLevel = 37;  // column damage trunc(37 / 10) + 4 = 7
    Use(StrCode("orsoline"));
    Entity* doll = Doll();
    struct Case {
        int x, y;
        int damage;
    };
    // The doll's own cell lies on both lines, so 5 + 7 = 12.
    const Case cases[] = {
        {-25, 1, 5}, {25, 1, 5}, {-26, 1, 0}, {26, 1, 0},  // row
        {2, -10, 7}, {2, 10, 7}, {2, -11, 0}, {2, 11, 0},  // column
        {2, 1, 12},                                        // the doll's own cell: both sweeps
        {3, 2, 0},                                         // off both lines
    };
    std::vector<Entity*> enemies;
    for (const Case& c : cases) enemies.push_back(Enemy(c.x, c.y));
    RunTurn(doll);
    RunTurn(doll);
    EXPECT_TRUE(SoundsOf(StrCode("bomb")).empty()) << "no shot before turn 3";
    RunTurn(doll);
    for (size_t i = 0; i < enemies.size(); ++i)
        EXPECT_EQ(1000 - enemies[i]->hp, cases[i].damage) << cases[i].x << "," << cases[i].y;

    // Each sweep that hits adds 7 sparks per enemy: 14 for the enemy struck by both sweeps on the
    // doll's cell, plus 7 for each of the other four enemies hit.
    int sparksOnDoll = 0;
    int sparks = 0;
    const StringCode spark = StrCode("ap_velna_attack_hit_particle");
    for (Entity* e = findParticleByAnimation(spark); e; e = findParticleByAnimation(spark, e)) {
        ++sparks;
        if (e->x == 2 && e->y == 1) ++sparksOnDoll;
    }
    EXPECT_EQ(sparksOnDoll, 14);
    EXPECT_EQ(sparks, 14 + 4 * 7);
    const auto bomb = SoundsOf(StrCode("bomb"));
    ASSERT_EQ(bomb.size(), 1u);
    EXPECT_DOUBLE_EQ(bomb[0].volume, 0.7);
    EXPECT_DOUBLE_EQ(bomb[0].playRate, 2.0);
}

// ---- contract ----

TEST_F(DollAndContractTest, SigningOnFullHpTakesEightHeartsAndRaisesTheMultiplier) {
    // Signing sets the quiet-hit flag, a 25-turn cooldown, the signing effect, two sounds and the
    // contract object, but takes no HP until the object runs.
    ASSERT_EQ(Use(StrCode("thepact")), kItemResultUsed);
    EXPECT_NE(player().flags & kQuietHit, 0u);
    EXPECT_EQ(player().flags & kPricePaid, 0u);
    EXPECT_EQ(player().heldItem.cooldown, 25);
    EXPECT_EQ(Count(StrCode("ap_thepact_anim")), 1);
    ASSERT_EQ(SoundsOf(StrCode("contract")).size(), 1u);
    ASSERT_EQ(SoundsOf(StrCode("parasol")).size(), 1u);
    EXPECT_DOUBLE_EQ(SoundsOf(StrCode("parasol"))[0].volume, 1.0);
    EXPECT_DOUBLE_EQ(SoundsOf(StrCode("parasol"))[0].playRate, 1.0);
    Entity* contract = Contract();
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->animationKey, StrCode("apItem_thepact_exec"));
    EXPECT_EQ(player().maxHp, 23000) << "the price is taken on the object's first turn";

    // The tally of completed contracts sets the target as 20 + tally, so a tally of 2 gives 22.
    player().heldItem.tally = 2;
    RunTurn(contract);
    // The price is 8000 max HP, taken as 23000 - 8000 = 15000, with HP capped to match.
    EXPECT_EQ(player().maxHp, 15000);
    EXPECT_EQ(player().hp, 15000);
    EXPECT_DOUBLE_EQ(player().attackMultiplier, 1.3);
    EXPECT_NE(player().flags & kPricePaid, 0u);
    EXPECT_NE(contract->flags & kEntityTalkPause, 0u);
    const int32_t* w = contract->moveWork;
    EXPECT_EQ(w[kContractState], kContractRunning);
    EXPECT_EQ(w[kContractTurn], 1);
    // The deadline is counted in the object's own turns, starting from 1 after the first run.
    EXPECT_EQ(w[kContractDeadline], 85);
    EXPECT_EQ(w[kContractTarget], 22);
    EXPECT_EQ(w[kContractHpTaken], 8000);
    EXPECT_EQ(w[kContractMaxHpTaken], 8000);
}

// Collecting the target by the deadline returns all 8000 max HP, adds 3 to the tally's level,
// lifting level 1 to 4 on normal and to 5 on easy, and puts the multiplier back to 1.0.
TEST_F(DollAndContractTest, KeptContractPaysBackWithThreeLevels) {
    struct Case {
        int32_t difficulty;
        int32_t levelAfter;
    };
    for (const Case c : {Case{kDifficultyNormal, 4}, Case{kDifficultyEasy, 5}}) {
        SetUp();
        player().difficulty = c.difficulty;
        player().power = 0;
        Use(StrCode("thepact"));
        Entity* contract = Contract();
        RunContract(85);
        EXPECT_DOUBLE_EQ(player().attackMultiplier, 1.3) << "the bonus holds through turn 85";
        // The count is set after turn 85 and checked on the 86th run, which is the turn that
        // settles the contract.
        contract->moveWork[kContractCollected] = 20;
        RunTurn(contract);
        EXPECT_EQ(contract->moveWork[kContractState], kContractEnded);
        EXPECT_EQ(player().maxHp, 23000);
        EXPECT_EQ(player().hp, 23000);
        EXPECT_EQ(player().attackLevel, c.levelAfter) << c.difficulty;
        EXPECT_EQ(player().heldItem.tally, 1);
        EXPECT_DOUBLE_EQ(player().attackMultiplier, 1.0);
        EXPECT_TRUE(SoundsOf(StrCode("failure")).empty());
    }
}

TEST_F(DollAndContractTest, BrokenContractKeepsThreeHeartsAndPlaysTheFailureSound) {
    Use(StrCode("thepact"));
    Entity* contract = Contract();
    RunContract(86);
    contract->moveWork[kContractCollected] = 19;  // one short, set too late to count
    RunContract(1);
    // A broken contract returns 5000 of the 8000 taken, so 15000 becomes 20000, and leaves level,
    // tally and multiplier unchanged.
    EXPECT_EQ(player().maxHp, 20000);
    EXPECT_EQ(player().hp, 20000);
    EXPECT_EQ(player().attackLevel, 1);
    EXPECT_EQ(player().heldItem.tally, 0);
    EXPECT_DOUBLE_EQ(player().attackMultiplier, 1.0);
    const auto failure = SoundsOf(StrCode("failure"));
    ASSERT_EQ(failure.size(), 1u);
    EXPECT_DOUBLE_EQ(failure[0].volume, 1.0);
    EXPECT_DOUBLE_EQ(failure[0].playRate, 1.3);
}

// The refund of HP is the HP actually taken at signing: 10000 is under the new 15000 cap and so
// loses nothing and gains nothing, while 20000 loses 5000 and gets it back.
TEST_F(DollAndContractTest, KeptContractRefundsOnlyTheHpItTook) {
    struct Case {
        int32_t hp;
        int32_t hpAfterSigning;
        int32_t hpAfterKept;
    };
    for (const Case c : {Case{10000, 10000, 10000}, Case{20000, 15000, 20000}}) {
        SetUp();
        player().hp = c.hp;
        Use(StrCode("thepact"));
        Entity* contract = Contract();
        RunContract(1);
        EXPECT_EQ(player().hp, c.hpAfterSigning);
        contract->moveWork[kContractCollected] = 20;
        RunContract(85);
        EXPECT_EQ(player().maxHp, 23000);
        EXPECT_EQ(player().hp, c.hpAfterKept) << c.hp;
    }
}

// mpItem_thepact_exec(nullptr) returns -1 to refuse and 0 to admit; a new contract needs 8000 max
// HP, and extending a running one needs 2000.
TEST_F(DollAndContractTest, AdmissionNeedsEightHeartsOrTwoForAnExtension) {
    struct Case {
        int32_t maxHp;
        bool running;
        int32_t admission;
    };
    // Each limit is tested one below and exactly at its value.
    const Case cases[] = {
        {7999, false, -1}, {8000, false, 0}, {1999, true, -1}, {2000, true, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.running) {
            Use(StrCode("thepact"));
            RunContract(1);
        }
        player().maxHp = player().hp = c.maxHp;
        EXPECT_EQ(mpItem_thepact_exec(nullptr), c.admission) << c.maxHp;
    }
}

// Through the held-item runner, a refusal for lack of HP costs the beat-miss penalty and creates
// nothing.
TEST_F(DollAndContractTest, ARefusedContractCostsABeatMissAndSignsNothing) {
    player().maxHp = player().hp = 7000;
    player().heldItem.set(StrCode("thepact"));
    player().useHeldItem();
    EXPECT_TRUE(Penalised());
    EXPECT_EQ(Contract(), nullptr);
    EXPECT_EQ(Count(StrCode("ap_thepact_anim")), 0);
    EXPECT_EQ(player().flags & kQuietHit, 0u);
    EXPECT_EQ(player().maxHp, 7000);
}

// A contract object that finds no room in the particle pool could never take
// its price: the contract is refused whole, without a beat-miss penalty, and
// the pool's log line says why.
TEST_F(DollAndContractTest, AContractWithNoRoomInTheParticlePoolIsRefusedWhole) {
    struct Case {
        int freeSlots;
        int poolLines;  // the signing effect logs too when it finds no room
    };
    // With 0 free slots both the signing effect and the contract object fail to be created and
    // each logs a line. With 1 free slot the effect is created and then removed, leaving one line.
    for (const auto [freeSlots, poolLines] : {Case{0, 2}, Case{1, 1}}) {
        SetUp();
        for (int i = 0; i < kParticlePoolSize - freeSlots; ++i) createParticle(StrCode("ap_filler"));
        player().heldItem.set(StrCode("thepact"));
        LogCapture log;
        player().useHeldItem();
        EXPECT_EQ(log.MessagesFrom("createParticle"),
                  std::vector<std::string>(poolLines, "パーティクルがすでに最大数に達しており、作成できませんでした。"))
            << freeSlots;
        EXPECT_EQ(SoundsOf(StrCode(kItemRefusalSound)).size(), 1u) << freeSlots;
        EXPECT_FALSE(Penalised()) << freeSlots;
        EXPECT_EQ(player().heldItem.cooldown, 0) << freeSlots;
        EXPECT_EQ(player().flags & kQuietHit, 0u) << freeSlots;
        EXPECT_TRUE(SoundsOf(StrCode("contract")).empty()) << freeSlots;
        EXPECT_EQ(Count(StrCode("ap_thepact_anim")), 0) << freeSlots << " free: the signing is taken back";
        EXPECT_EQ(Count(StrCode("apItem_thepact_exec")), 0) << freeSlots;
        EXPECT_EQ(player().maxHp, 23000) << freeSlots;
    }
}

// An extension reuses the running object, so it works even with the pool full: the deadline goes
// 85 + 15 = 100 and max HP 15000 - 2000 = 13000.
TEST_F(DollAndContractTest, AnExtensionNeedsNoRoomInTheParticlePool) {
    Use(StrCode("thepact"));
    RunContract(10);
    // Fills every free slot until createParticle returns an entity that is not live.
    while (createParticle(StrCode("ap_filler"))->isLive()) {
    }
    ASSERT_EQ(Use(StrCode("thepact")), kItemResultUsed);
    EXPECT_EQ(Contract()->moveWork[kContractDeadline], 100);
    EXPECT_EQ(player().maxHp, 13000);
}

TEST_F(DollAndContractTest, AnExtensionAddsFifteenTurnsForTwoHeartsForGood) {
    Use(StrCode("thepact"));
    Entity* contract = Contract();
    RunContract(10);
    // The flag is cleared so the test can see the extension set it again.
    player().flags &= ~kPricePaid;
    ASSERT_EQ(PatternRegistry::GetInstance().callItemPattern(&player(), nullptr, StrCode("mpItem_thepact")),
              kItemResultUsed);
    EXPECT_EQ(Contract(), contract);
    EXPECT_EQ(findParticleByMovement(StrCode(kContractExecKey), contract), nullptr) << "one object";
    EXPECT_EQ(contract->moveWork[kContractDeadline], 100);
    EXPECT_EQ(player().maxHp, 13000);
    EXPECT_EQ(player().hp, 13000);
    EXPECT_NE(player().flags & kPricePaid, 0u);
    EXPECT_DOUBLE_EQ(player().attackMultiplier, 1.3) << "an extension adds no bonus";
    contract->moveWork[kContractCollected] = 20;
    // Collected 20 is set before the deadline; 10 + 89 = 99 turns keeps the contract running, and
    // two more turns pass 100 and settle it.
    RunContract(89);
    EXPECT_EQ(contract->moveWork[kContractState], kContractRunning) << "turn 99 of 100";
    RunContract(2);
    EXPECT_EQ(contract->moveWork[kContractState], kContractEnded);
    // The extension's 2000 is not refunded: 23000 - 2000 = 21000.
    EXPECT_EQ(player().maxHp, 21000);
    EXPECT_EQ(player().hp, 21000);
}

// Through the runner the 25-turn cooldown set at signing still blocks a second use, so the
// extension is refused with a penalty and the deadline stays 85.
TEST_F(DollAndContractTest, AnExtensionThroughTheRunnerWaitsForTheCooldown) {
    Use(StrCode("thepact"));
    RunContract(10);
    player().useHeldItem();
    EXPECT_EQ(Contract()->moveWork[kContractDeadline], 85);
    EXPECT_TRUE(Penalised());
}

TEST_F(DollAndContractTest, EachCompletedContractRaisesTheNextTarget) {
    player().heldItem.set(StrCode("thepact"));
    // Each round signs a fresh contract and keeps it, so the tally goes 0, 1, 2 and the targets
    // follow as 20 + tally.
    for (int32_t target : {20, 21, 22}) {
        player().maxHp = player().hp = 23000;
        PatternRegistry::GetInstance().callItemPattern(&player(), nullptr, StrCode("mpItem_thepact"));
        Entity* contract = Contract();
        RunContract(1);
        EXPECT_EQ(contract->moveWork[kContractTarget], target);
        contract->moveWork[kContractCollected] = target;
        RunContract(85);
        EXPECT_EQ(contract->moveWork[kContractState], kContractEnded);
        contract->flags = 0;  // its panel would free it after fading out
    }
    EXPECT_EQ(player().heldItem.tally, 3);
}

// A talk scene on turn 40 settles the contract at once as broken, even well before the deadline.
TEST_F(DollAndContractTest, ATalkSceneEndsTheContractAtOnce) {
    Use(StrCode("thepact"));
    Entity* contract = Contract();
    RunContract(39);
    contract->moveWork[kContractCollected] = 5;
    createSpawner(StrCode("mp_talk_spawner"), 0);
    RunContract(1);
    EXPECT_EQ(contract->moveWork[kContractState], kContractEnded);
    EXPECT_EQ(player().maxHp, 20000);
    EXPECT_EQ(SoundsOf(StrCode("failure")).size(), 1u);
    // An ended contract is not extended, so admission applies the new-contract rule: 20000 is at
    // least 8000 and returns 0.
    EXPECT_EQ(mpItem_thepact_exec(nullptr), 0) << "an ended contract is not extended";
}

// An extension on 2005 max HP would leave 5; max HP and HP are clamped to 10 instead.
TEST_F(DollAndContractTest, ContractNeverTakesMaximumHpBelowTen) {
    Use(StrCode("thepact"));
    RunContract(1);
    player().maxHp = player().hp = 2005;
    PatternRegistry::GetInstance().callItemPattern(&player(), nullptr, StrCode("mpItem_thepact"));
    EXPECT_EQ(player().maxHp, 10);
    EXPECT_EQ(player().hp, 10);
}

// ---- drawings ----

TEST_F(DollAndContractTest, PanelSlidesInAndOutWithItsCountersOutlined) {
    // The panel moves in over 24 draws, from x = -100 to x = 100, in steps of 200 / 24.
    Use(StrCode("thepact"));
    Entity* contract = Contract();
    RunContract(5);
    contract->moveWork[kContractCollected] = 7;
    double x = 0.0;
    for (int frame = 1; frame <= 24; ++frame) {
        ClearJobs(field_);
        Draw(contract);
        const auto icons = CaptureJobs(field_, kItemPickupGroup);
        ASSERT_EQ(icons.size(), 1u);
        x = icons[0].x;
        if (frame == 1) {
            EXPECT_DOUBLE_EQ(x, 200.0 / 24.0 - 100.0);
        }
    }
    EXPECT_DOUBLE_EQ(x, 100.0);
    const auto icon = CaptureJobs(field_, kItemPickupGroup)[0];
    EXPECT_EQ(icon.id, StrCode("thepact"));
    EXPECT_EQ(icon.priority, 12);
    EXPECT_DOUBLE_EQ(icon.y, 150.0);
    EXPECT_EQ(icon.color, 0xFFAAAA);
    const auto feeder = CaptureJobs(field_, kSmallPickupGroup);
    ASSERT_EQ(feeder.size(), 1u);
    EXPECT_EQ(feeder[0].id, kSmallPickupFeederFrame);
    EXPECT_DOUBLE_EQ(feeder[0].y, 182.0);
    // After 5 turns of an 85-turn deadline, 80 turns are left, drawn as " 80"; the collected count
    // over the target is drawn as " 7/20".
    EXPECT_EQ(WhiteText(150.0), " 80");
    EXPECT_EQ(WhiteText(182.0), " 7/20");
    int outlined = 0;
    for (const CapturedJob& j : CaptureJobs(field_, kPactDigitFont)) {
        EXPECT_DOUBLE_EQ(j.scaleX, 3.0);
        if (j.color == 0x332200) ++outlined;
    }
    // Each of the 3 + 5 glyphs, spaces included, is drawn 9 times in the outline colour besides
    // its white copy.
    EXPECT_EQ(outlined, 9 * (3 + 5));

    // Once the target is reached the outlines switch colour and the icon is drawn twice.
    contract->moveWork[kContractCollected] = 20;
    ClearJobs(field_);
    Draw(contract);
    for (const CapturedJob& j : CaptureJobs(field_, kPactDigitFont))
        EXPECT_TRUE(j.color == 0x003300 || j.color == 0xffffff) << std::hex << j.color;
    const auto reached = CaptureJobs(field_, kItemPickupGroup);
    ASSERT_EQ(reached.size(), 2u) << "white icon and its flash";
    EXPECT_EQ(reached[0].color, 0xffffff);
    EXPECT_EQ(reached[1].color, 0x1FFFFFF);

    RunContract(81);  // past the deadline: the panel slides out
    // Sliding out takes 24 draws, and the object frees itself on the last one.
    for (int frame = 1; frame <= 23; ++frame) Draw(contract);
    EXPECT_TRUE(contract->isLive());
    ClearJobs(field_);
    Draw(contract);
    EXPECT_DOUBLE_EQ(CaptureJobs(field_, kItemPickupGroup)[0].x, -100.0);
    EXPECT_FALSE(contract->isLive());
}

// Each case sets the doll's turn n and the frames since the turn, then checks the sprite frame,
// the vertical lift above the cell, the mirroring and the fixed x of the doll's cell.
TEST_F(DollAndContractTest, DollPoseFollowsItsTurn) {
    Use(StrCode("orsoline"));
    Entity* doll = Doll();
    player().x = player().prevX = 4;  // apart from the doll
    struct Case {
        int32_t n;
        int p;
        int frame;
        double lift;
        bool mirror;
    };
    // Where the doll is lifted, the lift follows a parabola in the frame's fraction of the step;
    // at frame 0 and at the end of a step the lift is 0.
    const Case cases[] = {
        {1, 0, 8, 0.0, false},    {1, 6, 10, -15.0 * (2.0 - 0.8) * 0.8, false}, {1, 15, 13, 0.0, false},
        {2, 10, 14, -10.0, false}, {3, 0, 0, 0.0, false},    {4, 0, 0, 0.0, true},  {5, 0, 1, 0.0, false},
        {6, 0, 3, 0.0, false},     {7, 0, 2, 0.0, false},    {8, 0, 3, 0.0, false}, {9, 2, 0, -10.0 * (2.0 - 2.0 / 3.5) * (2.0 / 3.5), false},
        {10, 0, 0, 0.0, true},     {11, 0, 0, 0.0, false},   {64, 5, 3, 4.0 * ((1.5 / 3.5) * (1.5 / 3.5) - 1.0), false},
    };
    for (const Case& c : cases) {
        doll->moveWork[1] = c.n;
        game().framesSinceTurn = c.p;
        ClearJobs(field_);
        Draw(doll);
        const auto jobs = CaptureJobs(field_, kDollSheet);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].id, static_cast<uint64_t>(c.frame)) << c.n << " " << c.p;
        EXPECT_NEAR(jobs[0].y - CellY(0), c.lift, 1e-9) << c.n << " " << c.p;
        EXPECT_EQ(jobs[0].mirror, c.mirror) << c.n;
        EXPECT_EQ(jobs[0].priority, 11);
        EXPECT_DOUBLE_EQ(jobs[0].x, CellX(-1));
    }
}

// On the player's cell the doll is drawn 12 px right and down; on turn 65 it moves to the player's
// previous cell over frames 1 to 15, ending there mirrored on frame 8.
TEST_F(DollAndContractTest, DollStepsAsideOnThePlayersCellAndReturnsOnItsLastTurn) {
    Use(StrCode("orsoline"));
    Entity* doll = Doll();
    doll->moveWork[1] = 5;
    game().framesSinceTurn = 10;
    Draw(doll);
    auto jobs = CaptureJobs(field_, kDollSheet);
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(-1) + 12.0);
    EXPECT_DOUBLE_EQ(jobs[0].y, CellY(0) + 12.0);

    player().x = 3;  // moved away this turn: the offset shrinks
    game().framesSinceTurn = 0;
    ClearJobs(field_);
    Draw(doll);
    EXPECT_DOUBLE_EQ(CaptureJobs(field_, kDollSheet)[0].x, CellX(-1) + 12.0);

    doll->moveWork[1] = 65;  // flies to the player over frames 1 to 15
    player().prevX = 3;
    game().framesSinceTurn = 15;
    ClearJobs(field_);
    Draw(doll);
    jobs = CaptureJobs(field_, kDollSheet);
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(3));
    EXPECT_EQ(jobs[0].id, 8u);
    EXPECT_TRUE(jobs[0].mirror);
}

// A shot draws eight arm sprites at one even frame no higher than 22. That frame is chosen once
// and kept, and the shot frees itself on its 20th draw, with the blend at 0 by then.
TEST_F(DollAndContractTest, BeamDrawsEightSpritesAndEndsAfterFrameTwenty) {
    Entity* shot = createParticle(StrCode("ap_deployedPlayerOrsolineDoll_projectile"));
    shot->x = 1;
    shot->y = -2;
    Draw(shot);
    auto jobs = CaptureJobs(field_, kDollBeamSheet);
    ASSERT_EQ(jobs.size(), 8u);
    const uint64_t frame = jobs[0].id;
    EXPECT_EQ(frame % 2, 0u);
    EXPECT_LE(frame, 22u);
    for (const CapturedJob& j : jobs) {
        EXPECT_EQ(j.priority, 10);
        EXPECT_EQ(j.id, frame);
        EXPECT_EQ(j.blendParam, 133);
    }
    // Frame 1: no distance yet, the arms sit 8 px beside the cell.
    EXPECT_DOUBLE_EQ(jobs[0].x, CellX(1));
    EXPECT_DOUBLE_EQ(jobs[0].y, CellY(-2) - 8.0);
    // The arms are spread by angle; the third sits at 90 degrees.
    EXPECT_DOUBLE_EQ(jobs[2].angle, 90.0);
    for (int f = 2; f <= 20; ++f) {
        ClearJobs(field_);
        Draw(shot);
    }
    jobs = CaptureJobs(field_, kDollBeamSheet);
    ASSERT_EQ(jobs.size(), 8u);
    EXPECT_EQ(jobs[0].id, frame) << "the frame is drawn once";
    EXPECT_EQ(jobs[0].blendParam, 0);
    EXPECT_FALSE(shot->isLive());
}

// The signing effect draws six burst sprites and two rings on each draw, and frees itself on draw
// 130.
TEST_F(DollAndContractTest, SigningEffectEndsAfterFrame130) {
    Entity* anim = createParticle(StrCode("ap_thepact_anim"));
    Draw(anim);
    EXPECT_EQ(CaptureJobs(field_, kPactBurstSheet).size(), 6u);
    const auto rings = CaptureJobs(field_, StrCode("effect-ring"));
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].color, 0x440000);
    EXPECT_EQ(rings[1].color, 0x220000);
    for (int f = 2; f <= 129; ++f) Draw(anim);
    EXPECT_TRUE(anim->isLive());
    ClearJobs(field_);
    Draw(anim);
    EXPECT_TRUE(CaptureJobs(field_, kPactBurstSheet).empty());
    EXPECT_FALSE(anim->isLive());
}

// A dying player turns the doll into its reaction object on the next draw, which resets
// moveWork[0] and starts the notice state. It is drawn twice, once in black and once in white 1 px
// higher, at priority 31.
TEST_F(DollAndContractTest, KnockedOutPlayerTurnsTheDollIntoItsReaction) {
    Use(StrCode("orsoline"));
    Entity* doll = Doll();
    doll->moveWork[1] = 10;
    player().flags |= kEntityDying;
    Draw(doll);
    EXPECT_EQ(doll->movementKey, StrCode(kDollReactKey));
    EXPECT_EQ(doll->animationKey, StrCode("ap_deployedPlayerOrsolineDoll_react"));
    EXPECT_EQ(doll->moveWork[0], 50000);
    EXPECT_EQ(doll->animWork[0], kDollReactNotice);
    auto jobs = CaptureJobs(field_, kDollSheet);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].color, 0);
    EXPECT_DOUBLE_EQ(jobs[0].y, jobs[1].y + 1.0);
    EXPECT_EQ(jobs[1].color, 0xffffff);
    for (const CapturedJob& j : jobs) EXPECT_EQ(j.priority, 31);

    auto drawUntil = [&](int32_t state) {
        for (int i = 0; i < 500 && doll->animWork[0] != state; ++i) Draw(doll);
    };
    // Notice lasts 70 draws, counting the first, and approach lasts 25; the wait state then holds
    // until something else releases it.
    for (int c = 1; c < 70; ++c) Draw(doll);
    EXPECT_EQ(doll->animWork[0], kDollReactNotice);
    Draw(doll);
    EXPECT_EQ(doll->animWork[0], kDollReactApproach);
    for (int c = 1; c <= 24; ++c) Draw(doll);
    EXPECT_EQ(doll->animWork[0], kDollReactApproach);
    Draw(doll);
    EXPECT_EQ(doll->animWork[0], kDollReactWait);
    for (int c = 0; c < 200; ++c) Draw(doll);
    EXPECT_EQ(doll->animWork[0], kDollReactWait) << "waits for the game-over screen";

    // Released is set by hand with its counter at 0: it waits 40 draws, then acting lasts at least
    // 120 before idle, where the counter is back at 0.
    doll->animWork[0] = kDollReactWaitReleased;
    doll->animWork[1] = 0;
    for (int c = 1; c <= 40; ++c) Draw(doll);
    EXPECT_EQ(doll->animWork[0], kDollReactWaitReleased);
    Draw(doll);
    EXPECT_EQ(doll->animWork[0], kDollReactAct);
    for (int c = 1; c < 120; ++c) Draw(doll);
    EXPECT_EQ(doll->animWork[0], kDollReactAct);
    drawUntil(kDollReactIdle);
    EXPECT_EQ(doll->animWork[1], 0);
    ClearJobs(field_);
    Draw(doll);
    for (const CapturedJob& j : Jobs()) EXPECT_EQ(j.priority, 31);
    // In idle the white copy is drawn 35 px right of the doll's cell.
    EXPECT_DOUBLE_EQ(CaptureJobs(field_, kDollSheet)[1].x, CellX(-1) + 35.0);
}

}  // namespace
