/*
 * Tests random item drops: pickDropItem's weighted draw over a 780-wide table,
 * buildDropCandidates' two slots per carrier kind, dropCarrierItems placing them as a choice
 * around the carrier, and dropItem and dropPickup building the item entities. Each test starts on
 * generator seed 1 with a live player and a 5 × 5 field of rows and columns −2 to 2. Scripted
 * draws fix the generator's next outputs, so exact picks can be traced through the table.
 * Comparing generator states proves whether a call drew at all. SetUp is called again inside case
 * loops so that each case starts from a fresh world.
 */
#include "game/player/random_drops.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/random_generators.h"
#include "game/player/common_patterns.h"
#include "game/player/item_codes.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/held_item.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/progress/unlock_registry.h"
#include "tests/support/log_capture.h"
#include "tests/support/world_fixture.h"
#include "tests/support/world_generator_script.h"

namespace {

constexpr StringCode kBomb = StrCode("bomb");
constexpr StringCode kMagnet = StrCode("magnet");
constexpr StringCode kMallet = StrCode("mallet");
constexpr StringCode kBelt = StrCode("belt");
constexpr StringCode kGlove = StrCode("glove");
constexpr StringCode kParasol = StrCode("parasol");
constexpr StringCode kOrsoline = StrCode("orsoline");
constexpr StringCode kThepact = StrCode("thepact");
constexpr StringCode k1up = StrCode("1up");
constexpr StringCode kPudding = StrCode("pudding");
constexpr StringCode kMeat = StrCode("meat");

// Every item of the drop list.
const std::vector<StringCode> kAllDrops = {kBomb,          kMagnet,        kMallet,      kBelt,  kGlove,
                                           kParasol,       kOrsoline,      kThepact,     kItemPowerUp10,
                                           kItemHealSmall, kItemMaxHpUp,   k1up,         kPudding, kMeat};

class RandomDropsTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        registerCommonPatterns();
        game().rng.Seed(1);
        // The extents give rows and columns −2 to 2, which is the range the row-clamp and
        // carrier-placement cases rely on.
        game().fieldExtentUp = game().fieldExtentDown = 2;
        game().fieldExtentLeft = game().fieldExtentRight = 2;
        live().player.flags = kEntityLive;
    }

    void Script(std::initializer_list<uint32_t> draws) { ScriptWorldGenerator(game().rng, draws); }

    static bool SameGenerator(const RNG_XOR128& a, const RNG_XOR128& b) {
        // All four state words are compared, so equality means no Next() was taken between the two
        // snapshots.
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }

    // The live items of the live world, in pool order.
    std::vector<Entity*> Items() {
        std::vector<Entity*> out;
        for (Entity& e : live().items)
            if (e.isLive()) out.push_back(&e);
        return out;
    }

    Entity* Owner(int x, int y) {
        // Drops take their position from this enemy, placed on the given cell.
        Entity* e = createEnemy();
        e->x = x;
        e->y = y;
        return e;
    }

    static void UnlockGatedDrops() {
        // Orsoline and thepact stay locked unless this is called, so draws that land on them are
        // rejected.
        unlockContent(UnlockItemOrsoline, true);
        unlockContent(UnlockItemThepact, true);
    }
};

TEST_F(RandomDropsTest, ScriptedWorldGeneratorGivesTheScriptThenRunsOn) {
    // The scripted values come back from Next() in order, including the extreme 0xFFFFFFFF.
    Script({5, 0xFFFFFFFFu, 0, 779});
    EXPECT_EQ(game().rng.Next(), 5u);
    EXPECT_EQ(game().rng.Next(), 0xFFFFFFFFu);
    EXPECT_EQ(game().rng.Next(), 0u);
    EXPECT_EQ(game().rng.Next(), 779u);
}

TEST_F(RandomDropsTest, WeightedWalkPicksTheFirstRowWhereTheDrawIsUsedUp) {
    UnlockGatedDrops();
    struct Case {
        uint32_t draw;
        StringCode item;
    };
    const Case cases[] = {
        {0, kBomb},          {100, kBomb},   {101, kMagnet},  {200, kMagnet},        {201, kMallet},
        {700, kOrsoline},    {701, kThepact}, {730, kThepact}, {731, kItemPowerUp10}, {760, kItemHealSmall},
        {770, kItemMaxHpUp}, {771, k1up},     {776, kPudding}, {778, kPudding},       {779, kMeat},
        {780 + 101, kMagnet},  // the draw is taken modulo the total weight
    };
    for (const Case& c : cases) {
        Script({c.draw});
        EXPECT_EQ(pickDropItem(0, 0, 0, nullptr), c.item) << c.draw;
    }
}

TEST_F(RandomDropsTest, EachDrawIsLoggedAsWritten) {
    LogCapture log;
    Script({101});
    EXPECT_EQ(pickDropItem(0, 0, 0, nullptr), kMagnet);
    // The exact text is checked: the draw over the total, one "-100" line for each of the two row
    // steps logged, then the chosen index.
    const std::vector<std::string> expected = {"RNG: 101 / 780", "   : -100", "   : -100", "result: index 1"};
    EXPECT_EQ(log.MessagesFrom("operator ()"), expected);
    // All four lines are logged at error level under the operator () tag.
    EXPECT_EQ(log.Count("[2/ERROR: operator ()()]"), 4) << "at error level";
}

TEST_F(RandomDropsTest, HeldAndAvoidedItemsAreDrawnAgain) {
    LogCapture log;
    // The first three draws land on the held and avoided items and are rejected, so belt comes on
    // the fourth draw. The four RNG lines confirm one log per draw.
    Script({0, 101, 201, 301});  // bomb, magnet, mallet, belt
    EXPECT_EQ(pickDropItem(kBomb, kMagnet, kMallet, nullptr), kBelt);
    EXPECT_EQ(log.Count("RNG: "), 4);
}

TEST_F(RandomDropsTest, LockedAndExcludedItemsAreDrawnAgain) {
    const StringCode exclusions[kDropExclusionSlots] = {kItemHealSmall};
    // Draws 610 and 710 land on locked items and 750 on the excluded healSmall, so 772 (1up) is
    // the first to be accepted. After unlocking, the same 610 and 710 are accepted.
    Script({610, 710, 750, 772});  // orsoline, thepact (both locked), healSmall (excluded), 1up
    EXPECT_EQ(pickDropItem(0, 0, 0, exclusions), k1up);

    UnlockGatedDrops();
    Script({610});
    EXPECT_EQ(pickDropItem(0, 0, 0, exclusions), kOrsoline);
    Script({710});
    EXPECT_EQ(pickDropItem(0, 0, 0, exclusions), kThepact);
}

TEST_F(RandomDropsTest, AFullExclusionListNeedsNoEndMark) {
    StringCode exclusions[kDropExclusionSlots] = {};
    // Every slot holds a distinct nonzero code, so no zero end mark exists and the last slot must
    // still be read.
    for (int i = 0; i < kDropExclusionSlots; ++i) exclusions[i] = StrCode("filler") + i;
    exclusions[kDropExclusionSlots - 1] = kBomb;
    Script({0, 101});
    EXPECT_EQ(pickDropItem(0, 0, 0, exclusions), kMagnet) << "the 16th code still excludes";
}

TEST_F(RandomDropsTest, GivingUpAfterAThousandDrawsOffersNothing) {
    // Everything excluded.
    StringCode all[kDropExclusionSlots] = {};
    // With every drop excluded, each draw is rejected until kDropMaxDraws draws have been taken,
    // and then 0 is returned with one "no item is offered" log.
    for (size_t i = 0; i < kAllDrops.size(); ++i) all[i] = kAllDrops[i];
    {
        LogCapture log;
        EXPECT_EQ(pickDropItem(0, 0, 0, all), 0u);
        EXPECT_EQ(log.Count("RNG: "), kDropMaxDraws);
        EXPECT_EQ(log.Count("no item is offered"), 1);
    }
    // Everything but the bomb excluded and the bomb held, on a seed whose
    // last draw is the bomb: the held item must not come back.
    StringCode allButBomb[kDropExclusionSlots] = {};
    for (size_t i = 1; i < kAllDrops.size(); ++i) allButBomb[i - 1] = kAllDrops[i];
    int seed = 1;
    // Searches for a seed whose kDropMaxDraws-th draw modulo 780 falls in 0 to 100, the bomb's
    // span. The final allowed draw then picks the held bomb, and it must still be refused.
    for (;; ++seed) {
        RNG_XOR128 probe;
        probe.Seed(seed);
        uint32_t last = 0;
        for (int i = 0; i < kDropMaxDraws; ++i) last = probe.Next();
        if (last % 780 <= 100) break;
    }
    game().rng.Seed(seed);
    LogCapture log;
    EXPECT_EQ(pickDropItem(kBomb, 0, 0, allButBomb), 0u);
    EXPECT_EQ(log.Count("no item is offered"), 1);
}

TEST_F(RandomDropsTest, CandidatesKeepToTheCarrierRow) {
    struct Case {
        int32_t kind;
        StringCode held;
        StringCode first;                 // 0: drawn
        std::vector<StringCode> never;    // neither item is one of these
        std::vector<StringCode> firstOf;  // the first item is one of these (empty: any)
    };
    const Case cases[] = {
        {402, kMagnet, k1up, {kMagnet}, {}},  // second is not the 1up: the two always differ
        {401, kBomb, 0, {kBomb}, {}},
        {201, StrCode("belt2"), 0, {kBelt, StrCode("belt2")}, {}},
        {101, kMeat, 0, {kMeat}, {}},
        {101, 0, 0, {}, {kPudding, kMeat}},
        {202, 0, 0, {kItemHealSmall}, {kPudding, kMeat}},
        {403, 0, 0, {kItemHealSmall, kItemPowerUp10, kMagnet}, {kPudding, kMeat}},
        {302, kPudding, 0, {kPudding, kItemHealSmall}, {}},
        {303, StrCode("orsoline0"), 0, {kOrsoline, StrCode("orsoline0")}, {}},
    };
    for (const Case& c : cases) {
        // Seeds 1 to 200 sample many draws for each kind. Both slots must be filled and must
        // differ, listed items never appear, and firstOf restricts the first slot to one of its
        // two entries.
        for (int seed = 1; seed <= 200; ++seed) {
            game().rng.Seed(seed);
            StringCode first = 0;
            StringCode second = 0;
            buildDropCandidates(first, second, c.kind, c.held);
            ASSERT_NE(first, 0u) << c.kind;
            ASSERT_NE(second, 0u) << c.kind;
            EXPECT_NE(first, second) << c.kind << " seed " << seed;
            if (c.first != 0) {
                EXPECT_EQ(first, c.first) << c.kind;
            }
            for (StringCode bad : c.never) {
                EXPECT_NE(first, bad) << c.kind << " seed " << seed;
                EXPECT_NE(second, bad) << c.kind << " seed " << seed;
            }
            if (!c.firstOf.empty()) {
                EXPECT_TRUE(first == c.firstOf[0] || first == c.firstOf[1]) << c.kind << " seed " << seed;
            }
            // The scenario-1 rewards stay locked here.
            for (StringCode locked : {kOrsoline, kThepact}) {
                EXPECT_NE(first, locked);
                EXPECT_NE(second, locked);
            }
        }
    }
}

TEST_F(RandomDropsTest, FixedRowsAndTheBeginnersCharmDrawNothing) {
    struct Case {
        int32_t kind;
        StringCode held;
        StringCode first, second;
    };
    const Case cases[] = {
        {0, 0, kMeat, kBomb},
        {0, kMeat, kMeat, kBomb},
        {999, 0, kMeat, kBomb},  // a kind not in the table
        {-1, kBomb, kMeat, kBomb},
        {2301, 0, kItemHealFull, kItemMaxHpUp},
        {0, kCharmItemCode, kItemPowerUp10, kItemHealSmall},
        {2301, kCharmItemCode, kItemPowerUp10, kItemHealSmall},
        {402, kCharmItemCode, kItemPowerUp10, kItemHealSmall},
        {101, kCharmItemCode, kItemPowerUp10, kItemHealSmall},
    };
    for (const Case& c : cases) {
        const RNG_XOR128 before = game().rng;
        StringCode first = 0;
        StringCode second = 0;
        buildDropCandidates(first, second, c.kind, c.held);
        EXPECT_EQ(first, c.first) << c.kind;
        EXPECT_EQ(second, c.second) << c.kind;
        EXPECT_TRUE(SameGenerator(before, game().rng)) << c.kind << ": no draw";
    }
}

TEST_F(RandomDropsTest, FoodIsSettledBeforeTheRandomSlots) {
    struct Case {
        StringCode held;
        std::initializer_list<uint32_t> draws;
        StringCode first, second;
    };
    const Case cases[] = {
        {0, {5, 101}, kPudding, kMagnet},  // 5 % 5 = 0: pudding, then the second slot
        {0, {6, 101}, kMeat, kMagnet},
        {0, {9, 0}, kMeat, kBomb},
        {kPudding, {0, 101}, kBomb, kMagnet},  // holding a food: the food slot is drawn from the list
        {kMeat, {779, 0, 101}, kBomb, kMagnet},  // the held meat is drawn again
    };
    for (const Case& c : cases) {
        Script(c.draws);
        StringCode first = 0;
        StringCode second = 0;
        buildDropCandidates(first, second, 101, c.held);
        EXPECT_EQ(first, c.first) << *c.draws.begin();
        EXPECT_EQ(second, c.second) << *c.draws.begin();
    }
}

TEST_F(RandomDropsTest, CarrierItemsLieAboveAndBelowItAsAChoice) {
    struct Case {
        int carrierY;
        int firstY, secondY;
    };
    // The two items go one row above and one row below the carrier. At an edge of the field both
    // shift inward, for example carrier row −2 gives rows −2 and −1.
    const Case cases[] = {{0, -1, 1}, {-2, -2, -1}, {2, 1, 2}};
    for (const Case& c : cases) {
        SetUp();
        Entity* carrier = Owner(5, c.carrierY);
        Script({101});  // the 401 carrier's bomb is fixed; the second slot draws the magnet
        dropCarrierItems(carrier, 401, kDropFacingLeft);
        const auto items = Items();
        ASSERT_EQ(items.size(), 2u) << c.carrierY;
        const Entity& first = *items[0];
        const Entity& second = *items[1];
        EXPECT_EQ(first.spriteId, kBomb);
        EXPECT_EQ(second.spriteId, kMagnet);
        EXPECT_EQ(first.y, c.firstY) << c.carrierY;
        EXPECT_EQ(second.y, c.secondY) << c.carrierY;
        EXPECT_EQ(first.pickupKey, StrCode("pu_uniqueitem_1"));
        EXPECT_EQ(second.pickupKey, StrCode("pu_uniqueitem_2"));
        for (const Entity* item : items) {
            EXPECT_EQ(item->x, 5);
            EXPECT_EQ(item->prevX, 5);
            // Items start at the carrier's row as their previous position, so they are drawn
            // moving out to their own rows.
            EXPECT_EQ(item->prevY, c.carrierY) << "drawn sliding out of the carrier";
            EXPECT_EQ(item->moveWork[0], 1) << "facing left: one column toward lower x";
        }
    }
}

TEST_F(RandomDropsTest, CarriersDropNothingUnderTheDropBanOrWhileSimulating) {
    Entity* carrier = Owner(5, 0);
    // Holding kItemSc1Reward bans carrier drops, and the generator state shows that no draw is
    // taken.
    live().player.heldItem.set(kItemSc1Reward);
    RNG_XOR128 before = game().rng;
    dropCarrierItems(carrier, 201, kDropFacingLeft);
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(SameGenerator(before, game().rng));

    live().player.heldItem.clear();
    game().simWorld = live();
    game().simulating = 1;
    // While simulating, the drop uses the simulated world and must leave both its items and the
    // live generator untouched.
    dropCarrierItems(&game().simWorld->enemies[0], 201, kDropFacingLeft);
    for (const Entity& e : game().simWorld->items) EXPECT_FALSE(e.isLive());
    EXPECT_TRUE(SameGenerator(before, game().rng)) << "the simulation must not use up the live draws";
    game().simulating = 0;

    dropCarrierItems(nullptr, 201, kDropFacingLeft);
    EXPECT_TRUE(Items().empty());
}

TEST_F(RandomDropsTest, ItemPickupCarriesItsItemAndChoice) {
    struct Case {
        int32_t choice;
        const char* pickup;
    };
    const Case cases[] = {
        {kDropPlain, "pu_uniqueitem"},
        {kDropChoiceGroup1, "pu_uniqueitem_1"},
        {kDropChoiceGroup2, "pu_uniqueitem_2"},
        {5, "pu_uniqueitem"},
    };
    for (const Case& c : cases) {
        SetUp();
        Entity* owner = Owner(4, 1);
        Entity* item = dropItem(owner, kDropFacingRight, kMallet, c.choice, kDropOwnerCell, kDropOwnerCell);
        EXPECT_EQ(item->pickupKey, StrCode(c.pickup)) << c.choice;
        EXPECT_EQ(item->x, 4);
        EXPECT_EQ(item->y, 1);
        EXPECT_EQ(item->attackLevel, 1);
        EXPECT_EQ(item->kind, kItemPickupGroup);
        EXPECT_EQ(item->spriteId, kMallet);
        EXPECT_EQ(item->heldItem.code, StrCode("mpItem_mallet"));
        EXPECT_EQ(item->heldItem.usesLeft, 4) << "the slot carries the item's limits";
        EXPECT_EQ(item->heldItem.cooldownLength, 10);
        EXPECT_EQ(item->movementKey, StrCode("mp_straight_movement"));
        // Facing right stores −1 in moveWork[0], while the carrier test shows facing left storing
        // 1.
        EXPECT_EQ(item->moveWork[0], -1) << "facing right";
        EXPECT_EQ(item->moveWork[1], 2);
        EXPECT_EQ(item->animationKey, StrCode("ap_generic_item"));
    }
}

TEST_F(RandomDropsTest, ItemPickupRowStaysInsideTheField) {
    Entity* owner = Owner(0, 0);
    // The requested row is clamped to the field's vertical extent: −5 becomes −2 and 9 becomes 2.
    // Column 7 is kept as given. Raising the extent to 3 lets row −3 through.
    EXPECT_EQ(dropItem(owner, 0, kBomb, 0, 7, -5)->y, -2);
    EXPECT_EQ(dropItem(owner, 0, kBomb, 0, 7, 9)->y, 2);
    EXPECT_EQ(dropItem(owner, 0, kBomb, 0, 7, 9)->x, 7) << "columns are not clamped";
    game().fieldExtentUp = game().fieldExtentDown = 3;
    EXPECT_EQ(dropItem(owner, 0, kBomb, 0, 0, -3)->y, -3) << "a 7 x 7 boss field";
}

TEST_F(RandomDropsTest, SmallPickupKinds) {
    struct Case {
        int32_t kind;
        StringCode group;
        StringCode frame;
        const char* pickup;
    };
    const Case cases[] = {
        {kSmallPickupPower, kSmallPickupGroup, 1, "pu_poweritem"},
        {kSmallPickupHeart, kSmallPickupGroup, 9, "pu_heartitem"},
        {kSmallPickupGraze, kSmallPickupGroup, 14, "pu_grazeitem"},
        {7, 0, 0, nullptr},  // an unknown kind keeps no look and no pickup
    };
    for (const Case& c : cases) {
        SetUp();
        Entity* item = dropPickup(Owner(3, -1), 0, c.kind);
        EXPECT_EQ(item->kind, c.group) << c.kind;
        EXPECT_EQ(item->spriteId, c.frame) << c.kind;
        EXPECT_EQ(item->pickupKey, c.pickup ? StrCode(c.pickup) : 0) << c.kind;
        EXPECT_EQ(item->animationKey, StrCode("ap_smallitem"));
        EXPECT_EQ(item->attackLevel, 1);
        EXPECT_EQ(item->x, 3);
        EXPECT_EQ(item->y, -1);
        EXPECT_EQ(item->prevX, 3);
        EXPECT_EQ(item->prevY, -1);
    }
}

TEST_F(RandomDropsTest, PowerDropsFeedAnActiveContract) {
    for (int active : {0, 1}) {
        SetUp();
        // A particle running the thepact exec movement with moveWork[0] set makes new power drops
        // use frame 16 and the feeder pickup. Hearts are unaffected.
        Entity* exec = createParticle(0);
        exec->movementKey = StrCode("mpItem_thepact_exec");
        exec->moveWork[0] = active;
        Entity* power = dropPickup(Owner(0, 0), 0, kSmallPickupPower);
        Entity* heart = dropPickup(Owner(0, 0), 0, kSmallPickupHeart);
        EXPECT_EQ(power->spriteId, active ? 16u : 1u) << active;
        EXPECT_EQ(power->pickupKey, StrCode(active ? "pu_pact_feeder" : "pu_poweritem")) << active;
        EXPECT_EQ(power->kind, kSmallPickupGroup);
        EXPECT_EQ(heart->pickupKey, StrCode("pu_heartitem")) << "only [P] feeds the contract";
    }
}

TEST_F(RandomDropsTest, SmallPickupDriftsAwayFromItsOwnerAfterItsWait) {
    struct Case {
        bool reversed;
        int wait;
        std::vector<int> columns;  // after each turn, from column 0
    };
    const Case cases[] = {
        {false, 0, {-1, -2, -3}},
        {true, 0, {1, 2}},
        {true, 1, {0, 1, 2}},
        {false, 2, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SetUp();
        Entity* owner = Owner(0, 1);
        if (c.reversed) owner->flags |= kEntityDirectDamage;
        Entity* item = dropPickup(owner, c.wait, kSmallPickupPower);
        for (size_t turn = 0; turn < c.columns.size(); ++turn) {
            PatternRegistry::GetInstance().callMovement(item, item->movementKey);
            EXPECT_EQ(item->x, c.columns[turn]) << "turn " << turn + 1 << (c.reversed ? " reversed" : "");
            EXPECT_EQ(item->y, 1) << "no row change";
        }
    }
}

TEST_F(RandomDropsTest, SmallPickupsOnOneCellAreNumberedForTheDrawing) {
    Entity* elsewhere = dropPickup(Owner(3, 0), 0, kSmallPickupPower);
    Entity* consumed = dropPickup(Owner(2, 0), 0, kSmallPickupPower);
    consumed->flags |= kEntityConsumed;
    consumed->animWork[0] = 9;
    Entity* bigItem = dropItem(Owner(2, 0), 0, kBomb, 0, 2, 0);
    bigItem->animWork[0] = 9;

    Entity* owner = Owner(2, 0);
    // animWork[0] counts earlier small pickups on the same cell that are not consumed and still
    // collide. Pickups on other cells and big items are neither counted nor renumbered.
    Entity* a = dropPickup(owner, 0, kSmallPickupPower);
    Entity* b = dropPickup(owner, 0, kSmallPickupHeart);
    Entity* c = dropPickup(owner, 0, kSmallPickupGraze);
    EXPECT_EQ(a->animWork[0], 0);
    EXPECT_EQ(b->animWork[0], 1);
    EXPECT_EQ(c->animWork[0], 2);
    EXPECT_EQ(elsewhere->animWork[0], 0);
    EXPECT_EQ(consumed->animWork[0], 9) << "a consumed pickup is not counted";
    EXPECT_EQ(bigItem->animWork[0], 9) << "only small pickups are numbered";

    a->flags |= kEntityNoCollision;
    // Once a stops colliding, the next drop on the cell renumbers the remaining pickups b, c and d
    // to 0, 1 and 2.
    Entity* d = dropPickup(owner, 0, kSmallPickupPower);
    EXPECT_EQ(b->animWork[0], 0) << "renumbered without the one that no longer collides";
    EXPECT_EQ(c->animWork[0], 1);
    EXPECT_EQ(d->animWork[0], 2);
}

TEST_F(RandomDropsTest, NoOwnerDropsIntoTheOverflowDummy) {
    LogCapture log;
    // With no owner both calls return the shared itemDummy instead of a pool entry, leave the live
    // items empty, and log once each.
    Entity* p = dropPickup(nullptr, 0, kSmallPickupPower);
    Entity* i = dropItem(nullptr, 0, kBomb, 0, 0, 0);
    EXPECT_EQ(p, &live().itemDummy);
    EXPECT_EQ(i, &live().itemDummy);
    EXPECT_TRUE(Items().empty());
    EXPECT_EQ(log.Count("no owner to drop from"), 2);
}

}  // namespace
