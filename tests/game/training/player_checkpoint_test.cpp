/*
 * Checks that a practice checkpoint copies a fixed set of thirty player values out of the live
 * world's player into the game store and back again. Each test first gives the player distinct
 * numbers with FillDistinct. It then saves, loads or inspects the blob kept under
 * practiceCheckpointCategory(slot) and key_. The tests also pin that the simulating flag blocks
 * both saving and loading, and that a missing or short blob leaves the player unchanged.
 */
#include "game/training/player_checkpoint.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/save_file_handler.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/game_control.h"
#include "tests/support/log_capture.h"
#include "tests/support/save_stores.h"

namespace {

class PlayerCheckpointTest : public ::testing::Test {
protected:

    // Every test reads and writes this one player of GameControl's live world, so a step that
    // changes it is seen by every later step in the same test.
    static Entity& Player() { return GameControl::GetInstance().liveWorld->player; }

    // Gives each of the 30 values its own number, so a swapped pair shows.
    static void FillDistinct(Entity& p) {
        // Starting at 100 means hp, first in the list, gets 100, which the simulating test checks.
        // The sixteen plain fields take 100 to 115.
        int n = 100;
        for (int32_t* f : {&p.hp, &p.maxHp, &p.guardTurns, &p.attackLevel, &p.defence, &p.power, &p.grazePoints,
                           &p.damageCut, &p.grazeBonus, &p.characterKind, &p.chargeCounter, &p.chargeType,
                           &p.wideLevel, &p.spearLevel, &p.multiLevel, &p.chargeGauge})
            *f = n++;
        // Each held item takes seven more numbers (116 to 122, then 123 to 129), bringing the
        // total to 30. usesLeft is stored negated, so a negative value also goes through the
        // checkpoint.
        for (HeldItem* h : {&p.heldItem, &p.heldItem2}) {
            h->cooldown = n++;
            h->cooldownLength = n++;
            h->code = 0xC0DE000000000000ull + n++;
            h->maxUses = n++;
            h->usesLeft = -n++;
            h->tally = n++;
            h->spare = n++;
        }
    }

    FreshSaveStores stores_;
    // Every test in the fixture stores under this key; the slot argument picks the category.
    const StringCode key_ = StrCode("section-a");
};

TEST_F(PlayerCheckpointTest, SaveAndLoadRestoreAllThirtyValuesAndNothingElse) {
    FillDistinct(Player());
    // The saved player has x 2 and the fresh player below has x 7, so x still being 7 after the
    // load shows that x is not restored.
    Player().x = 2;
    savePracticeCheckpoint(key_, 4);
    ASSERT_TRUE(hasPracticeCheckpoint(key_, 4));
    const std::string blob = GameStore().GetString(practiceCheckpointCategory(4), key_);
    ASSERT_EQ(blob.size(), kPracticeCheckpointSize);
    // The encoder writes marker 1; the decoder also accepts marker 0, which marks big-endian
    // values.
    EXPECT_EQ(blob[0], 1);
    const PracticeCheckpoint saved = checkpointValuesOf(Player());
    EXPECT_EQ(saved.heldItem.itemCode, Player().heldItem.code);
    EXPECT_EQ(saved.secondItem.usesLeft, Player().heldItem2.usesLeft);

    // A default Entity with x 7 stands for a player that has never held the saved values.
    Entity fresh;
    fresh.x = 7;
    std::memcpy(&Player(), &fresh, sizeof(Entity));  // byte copies: padding compares equal below
    loadPracticeCheckpoint(key_, 4);
    EXPECT_EQ(checkpointValuesOf(Player()), saved);
    EXPECT_EQ(Player().x, 7);  // not part of a checkpoint

    // Builds the expected player by applying the saved values to the same fresh bytes. The byte
    // comparison then shows that loading changed nothing outside the checkpoint values.
    Entity expected;
    std::memcpy(&expected, &fresh, sizeof(Entity));
    applyCheckpointValues(saved, expected);
    EXPECT_EQ(std::memcmp(&expected, &Player(), sizeof(Entity)), 0);
}

TEST_F(PlayerCheckpointTest, NothingIsSavedOrLoadedWhileSimulating) {
    FillDistinct(Player());
    GameControl::GetInstance().simulating = 1;
    savePracticeCheckpoint(key_, 0);
    EXPECT_FALSE(hasPracticeCheckpoint(key_, 0));

    // Storing works even while simulating: loading this zeroed checkpoint leaves hp at its
    // FillDistinct value 100 until simulating is cleared, and then the same load sets hp to 0.
    storePracticeCheckpoint(key_, 0, PracticeCheckpoint{});
    loadPracticeCheckpoint(key_, 0);
    EXPECT_EQ(Player().hp, 100);
    GameControl::GetInstance().simulating = 0;
    loadPracticeCheckpoint(key_, 0);
    EXPECT_EQ(Player().hp, 0);
}

TEST_F(PlayerCheckpointTest, MissingOrDamagedCheckpointChangesNothing) {
    FillDistinct(Player());
    const PracticeCheckpoint before = checkpointValuesOf(Player());
    // Slot 9 holds nothing under key_, so the load finds no blob.
    loadPracticeCheckpoint(key_, 9);
    EXPECT_EQ(checkpointValuesOf(Player()), before);

    // A two-byte blob, far shorter than kPracticeCheckpointSize, is refused on load, and the
    // refusal is logged as a WARNING.
    GameStore().SetString(practiceCheckpointCategory(9), key_, std::string("\x01\x05", 2));
    LogCapture log;
    loadPracticeCheckpoint(key_, 9);
    EXPECT_EQ(checkpointValuesOf(Player()), before);
    EXPECT_TRUE(log.Contains("WARNING"));
}

}  // namespace
