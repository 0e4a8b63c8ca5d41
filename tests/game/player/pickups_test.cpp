/*
 * Tests the handlers that run when the player collects a field item, each reached through
 * PatternRegistry's item-pattern call keyed by the item's pickupKey. The fixture puts a live
 * player at (-1, 1) with 4000 of 10000 HP, attack level 3 and each charge level at 1. Items are
 * built in one of two ways: as bare pooled entities with a hand-set pickupKey, or as carrier drops
 * through dropItem. Checks read the player's fields, the recorded sounds, the obtained-item marks
 * in the game store and the item-get particle bursts, counted by colour and cell. Looping tests
 * call SetUp again so that every case starts from the same state.
 */
#include "game/player/pickups.h"

#include <gtest/gtest.h>

#include "engine/base/save_file_handler.h"
#include "game/player/item_codes.h"
#include "game/player/random_drops.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/looks/pattern_registry.h"
#include "game/world/progress/unlock_registry.h"
#include "game/world/rhythm/turn_resolution.h"
#include "tests/support/looks_fixture.h"

namespace {

// Animation key of the item-get particles; Bursts counts only particles that carry it.
constexpr StringCode kItemGet = StrCode("ap_itemget_particle");

class PickupsTest : public LooksFixture {
protected:
    // Runs the base fixture setup before setting the player fields, so calling SetUp again inside
    // a test also resets the world, the sounds and the particles.
    void SetUp() override {
        LooksFixture::SetUp();
        Entity& p = player();
        p.flags = kEntityLive;
        p.x = -1;
        p.y = 1;
        p.maxHp = 10000;
        p.hp = 4000;
        p.attackLevel = 3;
        p.wideLevel = p.spearLevel = p.multiLevel = 1;
    }

    Entity& player() { return live().player; }

    // An item pickup of `code` on (x, y), as a carrier drops it.
    Entity* Item(StringCode code, int x = 0, int y = 0, int32_t choice = kDropPlain) {
        // The player is the carrier and the drop faces left; choice defaults to kDropPlain, an
        // item outside any choice group.
        return dropItem(&player(), kDropFacingLeft, code, choice, x, y);
    }
    // A bare pooled item with no pickup key; callers set pickupKey to choose the handler.
    Entity* Small(int x, int y) {
        Entity* item = createItem();
        item->x = x;
        item->y = y;
        return item;
    }
    // Returns the handler's result: successful pickups here return 0, and a refused one returns
    // kPickupLeftWhereItLies.
    int32_t Collect(Entity* item) {
        return PatternRegistry::GetInstance().callItemPattern(&player(), item, item->pickupKey);
    }
    // Item-get bursts of `colour` on (x, y).
    int Bursts(int32_t colour, int x, int y) {
        int n = 0;
        // Only live particles count, and the colour is read from animWork[0], so a burst must
        // match the key, the colour and the exact cell.
        for (const Entity& e : live().particles)
            if (e.isLive() && e.animationKey == kItemGet && e.animWork[0] == colour && e.x == x && e.y == y)
                ++n;
        return n;
    }
};

// Power items step the belt from belt to belt1, belt2 and belt3; belt3 wraps to belt and adds one
// guard turn. With 3 guard turns belt3 stays put, and belt0 is never advanced.
TEST_F(PickupsTest, PowerAdvancesTheBeltAndCompletesItIntoAGuardTurn) {
    struct Case {
        StringCode held;
        int32_t guard;
        StringCode heldAfter;
        int32_t guardAfter;
    };
    const Case cases[] = {
        {StrCode("belt"), 0, StrCode("belt1"), 0},  {StrCode("belt1"), 0, StrCode("belt2"), 0},
        {StrCode("belt2"), 0, StrCode("belt3"), 0}, {StrCode("belt3"), 2, StrCode("belt"), 3},
        {StrCode("belt3"), 3, StrCode("belt3"), 3}, {StrCode("belt0"), 0, StrCode("belt0"), 0},
    };
    for (const Case& c : cases) {
        // Resets the player, sounds and particles for each case, because all cases share one
        // fixture.
        SetUp();
        player().heldItem.set(c.held);
        player().heldItem.cooldown = 7;
        player().guardTurns = c.guard;
        // Starts the graze idle count at 0 so the last check shows the pickup clamps it at 0
        // instead of going negative.
        player().moveWork[2] = 0;
        Entity* item = Small(2, 0);
        item->pickupKey = StrCode("pu_poweritem");
        EXPECT_EQ(Collect(item), 0);
        EXPECT_EQ(player().heldItem.code, c.heldAfter);
        EXPECT_EQ(player().heldItem.cooldown, 7) << "only the code changes";
        EXPECT_EQ(player().guardTurns, c.guardAfter);
        // A completion shows as a rise in guard turns; only then are the heal sound and four
        // 0xffff bursts on the player expected.
        const bool completed = c.guardAfter > c.guard;
        EXPECT_EQ(SoundsOf(StrCode("heal")).size(), completed ? 1u : 0u);
        EXPECT_EQ(Bursts(0xffff, player().x, player().y), completed ? 4 : 0);
        // Every power pickup, completed or not, puts four colour-0 bursts on the item's own cell
        // (2, 0) and adds one power.
        EXPECT_EQ(Bursts(0, 2, 0), 4) << "plain bursts on the item's cell";
        EXPECT_EQ(player().power, 1);
        EXPECT_EQ(player().moveWork[2], 0) << "graze idle turns never below 0";
    }
}

// For the ice character the same pickup sets chargeCounter to 10000 and adds 10 ice points instead
// of power. It leaves the belt alone and lowers moveWork[2] by one, from 3 to 2.
TEST_F(PickupsTest, IceCharactersPowerGivesChargeAndIcePointsOnly) {
    game().characterType = kCharacterIce;
    player().heldItem.set(StrCode("belt"));
    player().moveWork[2] = 3;
    Entity* item = Small(0, 0);
    item->pickupKey = StrCode("pu_poweritem");
    Collect(item);
    EXPECT_EQ(player().chargeCounter, 10000);
    EXPECT_EQ(player().icePoints, 10);
    EXPECT_EQ(player().power, 0);
    EXPECT_EQ(player().heldItem.code, StrCode("belt"));
    EXPECT_EQ(player().moveWork[2], 2);
}

// Graze adds the bonus plus 160: 1000 + 20 + 160 = 1180. From the same state the ice character
// gains only 100, reaching 1100.
TEST_F(PickupsTest, GrazeAddsBonusPlus160CappedForTheIceCharacter) {
    player().grazeBonus = 20;
    player().grazePoints = 1000;
    Entity* item = Small(1, 0);
    item->pickupKey = StrCode("pu_grazeitem");
    Collect(item);
    EXPECT_EQ(player().grazePoints, 1180);
    // Both sets of bursts, four 0xff6600 and sixteen 0xffffff, sit on the item's cell (1, 0).
    EXPECT_EQ(Bursts(0xff6600, 1, 0), 4);
    EXPECT_EQ(Bursts(0xffffff, 1, 0), 16);

    SetUp();
    game().characterType = kCharacterIce;
    player().grazeBonus = 20;
    player().grazePoints = 1000;
    item = Small(1, 0);
    item->pickupKey = StrCode("pu_grazeitem");
    Collect(item);
    EXPECT_EQ(player().grazePoints, 1100);
}

// One HP is 1000 units here, so 4000 becomes 5000. The bursts appear on the player's cell, not on
// the item's cell (1, 0).
TEST_F(PickupsTest, HeartHealsOneHpOnThePlayersCell) {
    Entity* item = Small(1, 0);
    item->pickupKey = StrCode("pu_heartitem");
    Collect(item);
    EXPECT_EQ(player().hp, 5000);
    ASSERT_EQ(SoundsOf(StrCode("heal")).size(), 1u);
    EXPECT_EQ(SoundsOf(StrCode("heal"))[0].perFrameLimit, 1);
    EXPECT_EQ(Bursts(0xffff00, player().x, player().y), 4);
}

// Only the particle whose movementKey is the pact exec gets moveWork[1] raised, from 2 to 3. The
// bomb-exec particle created first is untouched, so the feeder picks its target by key, not by
// order.
TEST_F(PickupsTest, FeederFeedsTheRunningContract) {
    Entity* other = createParticle(0);
    other->movementKey = StrCode("mpItem_bomb_exec");
    Entity* contract = createParticle(0);
    contract->movementKey = StrCode("mpItem_thepact_exec");
    contract->moveWork[1] = 2;
    Entity* item = Small(1, 1);
    item->pickupKey = StrCode("pu_pact_feeder");
    Collect(item);
    EXPECT_EQ(contract->moveWork[1], 3);
    EXPECT_EQ(SoundsOf(StrCode("feeder")).size(), 1u);
    EXPECT_EQ(Bursts(0xffcc00, 1, 1), 4);
    EXPECT_EQ(other->moveWork[1], 0);
    EXPECT_EQ(player().power, 0);
}

TEST_F(PickupsTest, OneOffItemsApplyTheirEffectAndAreMarkedObtained) {
    struct Case {
        const char* name;
        StringCode code;
        // Expected player fields after the pickup.
        int32_t maxHp, hp, power, attackLevel, chargeType, wide, spear, multi;
        double healRate;  // 0: no heal sound
        bool chargeSounds;
    };
    // The player starts at 4 of 10 HP, 0 [P], attack level 3, every charge level 1.
    const Case cases[] = {
        {"maxHpUp", kItemMaxHpUp, 15000, 4000, 0, 3, 0, 1, 1, 1, 0.9, false},
        {"healSmall", kItemHealSmall, 10000, 9000, 0, 3, 0, 1, 1, 1, 1.1, false},
        {"healHalf", kItemHealHalf, 10000, 9000, 0, 3, 0, 1, 1, 1, 1.1, false},
        {"healFull", kItemHealFull, 10000, 10000, 0, 3, 0, 1, 1, 1, 1.1, false},
        // [P] buys levels at the level's cost; direct levels also add as many [P].
        {"powerUp10", kItemPowerUp10, 10000, 4000, 1, 6, 0, 1, 1, 1, 0, false},
        {"powerUp30", kItemPowerUp30, 10000, 4000, 3, 9, 0, 1, 1, 1, 0, false},
        {"levelUp1", kItemLevelUp1, 10000, 4000, 1, 4, 0, 1, 1, 1, 0, false},
        {"levelUp2", kItemLevelUp2, 10000, 4000, 2, 5, 0, 1, 1, 1, 0, false},
        {"levelUp3", kItemLevelUp3, 10000, 4000, 3, 6, 0, 1, 1, 1, 0, false},
        {"wideAttack", kItemWideAttack, 10000, 4000, 0, 3, 1, 1, 1, 1, 0, true},
        {"wideAttackPlus", kItemWideAttackPlus, 10000, 4000, 0, 3, 1, 3, 1, 1, 0, true},
        {"spearAttack", kItemSpearAttack, 10000, 4000, 0, 3, 2, 1, 1, 1, 0, true},
        {"spearAttackPlus", kItemSpearAttackPlus, 10000, 4000, 0, 3, 2, 1, 3, 1, 0, true},
        {"multiAttack", kItemMultiAttack, 10000, 4000, 0, 3, 3, 1, 1, 1, 0, true},
        {"multiAttackPlus", kItemMultiAttackPlus, 10000, 4000, 0, 3, 3, 1, 1, 3, 0, true},
    };
    // Reading the table: healSmall and healHalf both take 4000 to 9000, and healFull to the 10000
    // maximum. powerUp10 ends at attack level 6 with 1 [P] left, and powerUp30 at 9 with 3 left.
    // levelUpN raises both level and [P] by N. The attack items set chargeType to 1, 2 or 3, and
    // their Plus forms also raise that type's level from 1 to 3.
    for (const Case& c : cases) {
        SetUp();
        // Drops at (1, -1) so the 0x0088ff bursts checked below are on the item's cell, away from
        // the player at (-1, 1).
        Entity* item = Item(c.code, 1, -1);
        Collect(item);
        const Entity& p = player();
        EXPECT_EQ(p.maxHp, c.maxHp) << c.name;
        EXPECT_EQ(p.hp, c.hp) << c.name;
        EXPECT_EQ(p.power, c.power) << c.name;
        EXPECT_EQ(p.attackLevel, c.attackLevel) << c.name;
        EXPECT_EQ(p.chargeType, c.chargeType) << c.name;
        EXPECT_EQ(p.wideLevel, c.wide) << c.name;
        EXPECT_EQ(p.spearLevel, c.spear) << c.name;
        EXPECT_EQ(p.multiLevel, c.multi) << c.name;
        // One-off items never enter the held slot, so its code stays 0.
        EXPECT_EQ(p.heldItem.code, 0u) << c.name << " is not held";
        const auto heals = SoundsOf(StrCode("heal"));
        ASSERT_EQ(heals.size(), c.healRate > 0 ? 1u : 0u) << c.name;
        if (c.healRate > 0) {
            EXPECT_DOUBLE_EQ(heals[0].playRate, c.healRate) << c.name;
        }
        const auto swoosh = SoundsOf(StrCode("charge-type-swoosh"));
        const auto chime = SoundsOf(StrCode("charge-type-chime"));
        ASSERT_EQ(swoosh.size(), c.chargeSounds ? 1u : 0u) << c.name;
        ASSERT_EQ(chime.size(), c.chargeSounds ? 1u : 0u) << c.name;
        // Charge-type items play a swoosh at 0.6 volume and rate, then a chime at 1.0.
        if (c.chargeSounds) {
            EXPECT_DOUBLE_EQ(swoosh[0].volume, 0.6);
            EXPECT_DOUBLE_EQ(swoosh[0].playRate, 0.6);
            EXPECT_DOUBLE_EQ(chime[0].volume, 1.0);
            EXPECT_DOUBLE_EQ(chime[0].playRate, 1.0);
        }
        // Each one-off item is marked once under ObtainedItemCategory, keyed by its code.
        EXPECT_EQ(GameStore().GetInt(ObtainedItemCategory, c.code), 1) << c.name;
        EXPECT_EQ(Bursts(0x0088ff, 1, -1), 4) << c.name;
    }
}

// A level below one is first raised to one: 0 ends at 3, the same as starting from 1, while 4 ends
// at 6, a rise of two.
TEST_F(PickupsTest, ChargeTypeItemsRaiseTheLevelFromAtLeastOne) {
    struct Case {
        int32_t before, after;
    };
    for (const Case c : {Case{0, 3}, Case{4, 6}}) {
        SetUp();
        player().wideLevel = c.before;
        Collect(Item(kItemWideAttackPlus));
        EXPECT_EQ(player().wideLevel, c.after) << c.before;
    }
}

// With maxHp 0, neither maxHp nor hp moves, yet the heal sound and the obtained mark still happen.
TEST_F(PickupsTest, MaxHpUpOnZeroMaxHpOnlySoundsAndMarks) {
    player().maxHp = 0;
    player().hp = 0;
    Collect(Item(kItemMaxHpUp));
    EXPECT_EQ(player().maxHp, 0);
    EXPECT_EQ(player().hp, 0);
    EXPECT_EQ(SoundsOf(StrCode("heal")).size(), 1u);
    EXPECT_EQ(GameStore().GetInt(ObtainedItemCategory, kItemMaxHpUp), 1);
}

TEST_F(PickupsTest, CollectingAHeldItemSwapsTheOldOneOntoTheField) {
    HeldItem& held = player().heldItem;
    held.set(StrCode("glove"));
    held.cooldown = 6;
    held.useCount = 9;
    held.tally = 2;
    held.spare = 5;
    Entity* item = Item(StrCode("mallet"), 0, 1);
    // The slot takes cooldown and usesLeft from the collected item's own slot state, while maxUses
    // 4 and cooldownLength 10 are set for the mallet.
    item->heldItem.cooldown = 3;
    item->heldItem.usesLeft = 2;
    Collect(item);

    EXPECT_EQ(held.code, StrCode("mallet"));
    EXPECT_EQ(held.cooldown, 3);
    EXPECT_EQ(held.usesLeft, 2);
    EXPECT_EQ(held.maxUses, 4);
    EXPECT_EQ(held.cooldownLength, 10);
    // useCount belongs to the player, not to the item, so the swap leaves it at 9.
    EXPECT_EQ(held.useCount, 9) << "the use count stays with the player";
    EXPECT_EQ(GameStore().GetInt(ObtainedItemCategory, StrCode("mallet")), 1);

    Entity* dropped = nullptr;
    // Finds the old item among the live pool items by its sprite.
    for (Entity& e : live().items)
        if (e.isLive() && e.spriteId == StrCode("glove")) dropped = &e;
    ASSERT_NE(dropped, nullptr);
    // The old item lands one cell left of the player, in the same row.
    EXPECT_EQ(dropped->x, player().x - 1);
    EXPECT_EQ(dropped->y, player().y);
    EXPECT_EQ(dropped->heldItem.code, StrCode("glove"));
    EXPECT_EQ(dropped->heldItem.cooldown, 6);
    EXPECT_EQ(dropped->heldItem.tally, 2);
    EXPECT_EQ(dropped->heldItem.spare, 5);
    // The dropped copy keeps cooldown, tally and spare, but its useCount is 0.
    EXPECT_EQ(dropped->heldItem.useCount, 0);
    // Both flags are set, so the swapped-out item cannot be collected again on the same turn.
    EXPECT_EQ(dropped->flags & (kEntityFrozen | kEntityPickedUp), kEntityFrozen | kEntityPickedUp)
        << "not collectable this turn";
    // This key routes the dropped item back to the held-item handler, which the next Collect
    // relies on.
    EXPECT_EQ(dropped->pickupKey, StrCode("pu_uniqueitem"));

    // Collected again, the glove comes back with its slot state.
    Collect(dropped);
    // Collecting the dropped item restores the glove's own slot state, cooldown 6.
    EXPECT_EQ(held.code, StrCode("glove"));
    EXPECT_EQ(held.cooldown, 6);
}

// With every item slot in use the held item has nowhere to go: the player
// keeps it, the new item is refused and stays, and nothing else changes.
TEST_F(PickupsTest, ASwapWithAFullItemPoolKeepsTheHeldItem) {
    // Covers a plain drop and a choice-group drop.
    for (const int32_t choice : {kDropPlain, kDropChoiceGroup1}) {
        SCOPED_TRACE(choice);
        SetUp();
        player().heldItem.set(StrCode("glove"));
        player().heldItem.cooldown = 6;
        Entity* offered = Item(StrCode("mallet"), 0, 1, choice);
        // A second offer in another choice group, to show a refusal leaves other offers alone.
        Entity* otherChoice = Item(StrCode("meat"), 3, 0, kDropChoiceGroup2);
        int fillers = 0;
        while (createItem() != &live().itemDummy) ++fillers;
        ASSERT_EQ(fillers, kItemPoolSize - 2);

        // The refusal is reported as kPickupLeftWhereItLies, and the held item keeps its slot
        // state.
        EXPECT_EQ(Collect(offered), kPickupLeftWhereItLies);
        EXPECT_EQ(player().heldItem.code, StrCode("glove"));
        EXPECT_EQ(player().heldItem.cooldown, 6);
        EXPECT_TRUE(offered->isLive());
        EXPECT_EQ(offered->spriteId, StrCode("mallet"));
        EXPECT_TRUE(otherChoice->isLive()) << "a refused choice removes no other offer";
        EXPECT_EQ(GameStore().GetInt(ObtainedItemCategory, StrCode("mallet")), 0);
        // The old glove was not written into the dummy either.
        EXPECT_EQ(live().itemDummy.spriteId, StringCode{0}) << "nothing was dropped into the overflow dummy";

        // With one slot free again the swap goes through.
        otherChoice->flags = 0;
        EXPECT_EQ(Collect(offered), 0);
        EXPECT_EQ(player().heldItem.code, StrCode("mallet"));
    }
}

TEST_F(PickupsTest, AnEmptyHandDropsNothing) {
    // All three codes count as an empty hand.
    for (const StringCode empty : {StringCode{0}, StrCode("0"), StrCode("")}) {
        SetUp();
        player().heldItem.code = empty;
        Collect(Item(StrCode("bomb")));
        EXPECT_EQ(player().heldItem.code, StrCode("bomb"));
        // The bomb's slot gets cooldownLength 150.
        EXPECT_EQ(player().heldItem.cooldownLength, 150);
        int items = 0;
        for (const Entity& e : live().items)
            items += e.isLive() ? 1 : 0;
        // The pool holds only the bomb itself, so no empty item was dropped.
        EXPECT_EQ(items, 1) << "only the collected item itself";
    }
}

TEST_F(PickupsTest, AChoiceRemovesTheOtherGroupsAndAnswersWaitingScripts) {
    Entity* group1 = Item(StrCode("bomb"), 3, -1, kDropChoiceGroup1);
    Entity* group2 = Item(StrCode("meat"), 3, 0, kDropChoiceGroup2);
    Entity* group3 = Item(StrCode("mallet"), 3, 1);
    // Joins a choice group through its pickup key alone, without a choice argument.
    group3->pickupKey = StrCode("pu_uniqueitem_3");
    Entity* plain = Item(StrCode("parasol"), 4, 0);
    // A spawner whose moveWork[19] is -1 is waiting for a choice; one that already holds 1 has
    // decided.
    Entity* waiting = createSpawner(StrCode("mp_spawner_test"), 0);
    waiting->moveWork[19] = -1;
    Entity* decided = createSpawner(StrCode("mp_spawner_test"), 0);
    decided->moveWork[19] = 1;

    Collect(group2);
    // Taking group2 clears the flags of both other groups' items.
    EXPECT_EQ(group1->flags, 0u);
    EXPECT_EQ(group3->flags, 0u);
    // The collected item stays live here, because removing it is the turn step's job.
    EXPECT_TRUE(group2->isLive()) << "the turn step removes the collected item";
    EXPECT_TRUE(plain->isLive());
    // The waiting spawner receives 2 for the group2 choice, while the decided one keeps its 1.
    EXPECT_EQ(waiting->moveWork[19], 2);
    EXPECT_EQ(decided->moveWork[19], 1);
    EXPECT_EQ(player().heldItem.code, StrCode("meat"));
    // The removed choices leave no bursts and, as the next check shows, no obtained mark.
    EXPECT_EQ(Bursts(0x0088ff, 3, -1) + Bursts(0x0088ff, 3, 1), 0) << "removed choices show nothing";
    EXPECT_EQ(GameStore().GetInt(ObtainedItemCategory, StrCode("bomb")), 0);
}

}  // namespace
