/*
 * Tests how useHeldItem runs the handler of the player's held item and acts on the value it
 * returns. A spy handler registered under "mpItem_runnerSpy" records its calls in file-level
 * globals. SetUp resets those globals and the world, so every loop that calls SetUp again starts
 * from a playable turn, chain 5, power 20 and 100 graze points. Outcomes are read back from the
 * moveWork marks at indices 10 (used) and 4 (refused), the number of queued refusal sounds, and
 * whether the penalty took 1 power, halved the graze points and reset the chain.
 */
#include "game/player/held_item_runner.h"

#include <gtest/gtest.h>

#include "game/world/entities/entity.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/support/world_fixture.h"

namespace {

// A spy item handler: answers gSpyResult and records how it was called.
int32_t gSpyResult = 0;
// Call count of the spy: 1 when the runner reached the handler, 0 when it refused the slot first.
int gSpyCalls = 0;
const Entity* gSpyPlayer = nullptr;
const Entity* gSpyOther = nullptr;

// Returns whatever gSpyResult holds, so each case chooses the code the runner must interpret.
int32_t mpItem_spy(Entity* player, Entity* other) {
    ++gSpyCalls;
    gSpyPlayer = player;
    gSpyOther = other;
    return gSpyResult;
}

// Put into the held slot; the runner finds the handler under "mpItem_" plus this name.
constexpr StringCode kSpyItem = StrCode("runnerSpy");
// Index into moveWork that the runner sets to 1 when it refuses the item.
constexpr int kRefusedMark = 4;
// Index into moveWork that the runner sets to 1 when the item was used.
constexpr int kUsedMark = 10;
constexpr int kPower = 20;  // a missed-beat penalty takes 1 [P] from here

class HeldItemRunnerTest : public WorldFixture {
protected:
    // Called again at the start of each loop case, because every use changes power, graze points,
    // chain and the marks.
    void SetUp() override {
        WorldFixture::SetUp();
        gSpyResult = 0;
        gSpyCalls = 0;
        gSpyPlayer = gSpyOther = nullptr;
        // The handler's key is "mpItem_" followed by the item's name.
        const PatternEntry items[] = {
            PatternEntry::Item("mpItem_runnerSpy", "", mpItem_spy),
            PatternEntry::End(),
        };
        // Must come before any useHeldItem, or the spy's key would not be found and the slot would
        // be refused as unregistered.
        PatternRegistry::GetInstance().addItemPatterns(items);
        // A playable turn before the turn limit, so the penalty applies.
        game().turnLimit = 1000;
        game().currentTurn = 10;
        game().sectionState = 0;
        // A non-zero chain makes the penalty's reset to 0 visible.
        game().chain = 5;
        Entity& p = player();
        p.flags = kEntityLive;
        p.power = kPower;
        p.grazePoints = 100;
        p.heldItem.set(kSpyItem);
    }

    Entity& player() { return live().player; }
    static int Refusals() { return static_cast<int>(SoundsOf(StrCode(kItemRefusalSound)).size()); }
    // The penalty takes power from 20 to 19 and graze points from 100 to 50; both must hold.
    bool Penalised() { return player().power == kPower - 1 && player().grazePoints == 50; }
};

TEST_F(HeldItemRunnerTest, ActsOnTheHandlersResult) {
    struct Case {
        int32_t result;
        int usedMark, refusedMark;
        int sounds;
        bool penalty;
    };
    // Codes 1, 3 and 6 are plain uses; 2 is refused with a sound but no penalty; 7 is used and
    // also penalised without a sound; -1, 0, 4 and 5 are refused with sound and penalty; -2 and 8
    // leave everything unchanged.
    const Case cases[] = {
        {1, 1, 0, 0, false},  {3, 1, 0, 0, false},  {6, 1, 0, 0, false},  // used
        {2, 0, 1, 1, false},                                              // refused, no penalty
        {7, 1, 1, 0, true},                                               // used at a price, silently
        {-1, 0, 1, 1, true},  {0, 0, 1, 1, true},   {4, 0, 1, 1, true},  {5, 0, 1, 1, true},  // refused
        {-2, 0, 0, 0, false}, {8, 0, 0, 0, false},                        // no meaning: nothing
    };
    for (const Case& c : cases) {
        SetUp();
        gSpyResult = c.result;
        player().useHeldItem();
        EXPECT_EQ(gSpyCalls, 1) << c.result;
        EXPECT_EQ(gSpyPlayer, &player());
        // The runner calls the handler with the player and a null second entity.
        EXPECT_EQ(gSpyOther, nullptr) << "the runner passes no other entity";
        EXPECT_EQ(player().moveWork[kUsedMark], c.usedMark) << c.result;
        EXPECT_EQ(player().moveWork[kRefusedMark], c.refusedMark) << c.result;
        EXPECT_EQ(Refusals(), c.sounds) << c.result;
        EXPECT_EQ(Penalised(), c.penalty) << c.result;
        EXPECT_EQ(game().chain, c.penalty ? 0 : 5) << c.result << ": a penalty breaks the chain";
    }
}

// A refused code queues exactly one refusal sound at volume 1.0 and play rate 1.0.
TEST_F(HeldItemRunnerTest, RefusalSoundIsPlayedAtFullVolumeAndRate) {
    gSpyResult = 2;
    player().useHeldItem();
    const auto sounds = SoundsOf(StrCode(kItemRefusalSound));
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_DOUBLE_EQ(sounds[0].volume, 1.0);
    EXPECT_DOUBLE_EQ(sounds[0].playRate, 1.0);
}

// Each of these slots is refused before the handler runs, yet gets the same mark, sound and
// penalty as a handler refusal.
TEST_F(HeldItemRunnerTest, UnusableSlotsAreRefusedWithThePenalty) {
    struct Case {
        const char* what;
        StringCode code;
        int32_t cooldown;
        int32_t usesLeft;
    };
    // Code 0 is an empty slot, an unknown code has no handler, a cooldown above 0 blocks use, and
    // usesLeft 0 means used up; -1 means unlimited uses.
    const Case cases[] = {
        {"empty slot", 0, 0, -1},
        {"unregistered item", StrCode("noSuchItem"), 0, -1},
        {"cooling down", kSpyItem, 3, -1},
        {"used up", kSpyItem, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // The spy would report a use, so any refusal seen here has to come from the runner's own
        // checks.
        gSpyResult = 1;  // the handler would use it, were it run
        player().heldItem.code = c.code;
        player().heldItem.cooldown = c.cooldown;
        player().heldItem.usesLeft = c.usesLeft;
        player().useHeldItem();
        EXPECT_EQ(gSpyCalls, 0) << c.what;
        EXPECT_EQ(player().moveWork[kRefusedMark], 1) << c.what;
        EXPECT_EQ(player().moveWork[kUsedMark], 0) << c.what;
        EXPECT_EQ(Refusals(), 1) << c.what;
        EXPECT_TRUE(Penalised()) << c.what;
        EXPECT_EQ(player().heldItem.code, c.code) << c.what << ": the slot stays as it was";
    }
}

TEST_F(HeldItemRunnerTest, UsesLeftAboveZeroOrUnlimitedRunTheHandler) {
    // Unlimited uses (-1) and any positive count let the handler run.
    for (int32_t uses : {-1, 1, 4}) {
        SetUp();
        gSpyResult = 1;
        player().heldItem.usesLeft = uses;
        player().useHeldItem();
        EXPECT_EQ(gSpyCalls, 1) << uses;
        EXPECT_EQ(player().moveWork[kUsedMark], 1) << uses;
    }
}

TEST_F(HeldItemRunnerTest, NoPenaltyAfterTheTurnLimitOrWhileSimulating) {
    gSpyResult = 0;
    // A turn equal to the limit already counts as past it: the item is refused and marked, but
    // power is not taken.
    game().currentTurn = game().turnLimit;
    player().useHeldItem();
    EXPECT_EQ(player().power, kPower) << "the penalty belongs to playable turns only";
    EXPECT_EQ(player().moveWork[kRefusedMark], 1);

    SetUp();
    // While simulating, a copy of the live player in simWorld uses the item; only the copy is
    // marked, and the live player's power stays at 20.
    game().simulating = 1;
    game().simWorld->player = player();
    game().simWorld->player.useHeldItem();
    EXPECT_EQ(player().power, kPower);
    EXPECT_EQ(game().simWorld->player.moveWork[kRefusedMark], 1)
        << "the simulated player is marked like the live one";
}

// Codes outside the handled set map to None, whether just outside it (-2, 8, 9) or far away (-100,
// 1000).
TEST(HeldItemOutcomeTest, EveryCodeOutsideTheTableDoesNothing) {
    for (int32_t result : {-100, -2, 8, 9, 1000}) {
        EXPECT_EQ(heldItemOutcome(result), HeldItemOutcome::None) << result;
    }
}

}  // namespace
