#include "game/training/training_sections.h"

#include <gtest/gtest.h>

#include "game/training/player_checkpoint.h"
#include "game/training/practice_checkpoint.h"
#include "tests/support/world_fixture.h"

namespace {

constexpr StringCode kBoss = StrCode("boss-tovia");
constexpr StringCode kSection = StrCode("mp_1boss_tovia02");

class TrainingSectionsTest : public WorldFixture {};

TEST_F(TrainingSectionsTest, OutsideTrainingASectionSavesTheCheckpointUnderTheDifficulty) {
    game().difficulty = 3;
    live().player.hp = 6000;
    enterBossSection(kBoss, kSection);
    PracticeCheckpoint saved;
    ASSERT_TRUE(readPracticeCheckpoint(kSection, 3, saved));
    EXPECT_EQ(saved.hp, 6000);
    EXPECT_FALSE(hasPracticeCheckpoint(kSection, 2));
    EXPECT_EQ(rememberedSectionKey(), 0u) << "nothing remembered outside training";
    recordTrainingSection();
    finishTrainingSectionCleared();
    finishTrainingSectionFailed();
    EXPECT_EQ(game().trainingSectionsRecorded + game().trainingSectionsCleared + game().trainingSectionsFailed, 0);
}

TEST_F(TrainingSectionsTest, InTrainingThePairIsRememberedUntilARecordOrAClearedFinish) {
    game().training = 1;
    enterBossSection(kBoss, kSection);
    EXPECT_FALSE(hasPracticeCheckpoint(kSection, game().difficulty));
    EXPECT_EQ(rememberedSectionKey(), kSection);
    EXPECT_EQ(game().trainingBossCode, kBoss);
    finishTrainingSectionFailed();
    EXPECT_EQ(rememberedSectionKey(), kSection) << "a failure keeps it";
    recordTrainingSection();
    EXPECT_EQ(rememberedSectionKey(), 0u);
    enterBossSection(kBoss, kSection);
    finishTrainingSectionCleared();
    EXPECT_EQ(rememberedSectionKey(), 0u);
    EXPECT_EQ(game().trainingSectionsRecorded, 1);
    EXPECT_EQ(game().trainingSectionsCleared, 1);
    EXPECT_EQ(game().trainingSectionsFailed, 1);
}

TEST_F(TrainingSectionsTest, NothingHappensWhileSimulating) {
    game().simulating = 1;
    enterBossSection(kBoss, kSection);
    EXPECT_FALSE(hasPracticeCheckpoint(kSection, game().difficulty));
    game().training = 1;
    enterBossSection(kBoss, kSection);
    finishTrainingSectionFailed();
    EXPECT_EQ(rememberedSectionKey(), 0u);
    EXPECT_EQ(game().trainingSectionsFailed, 0);
}

}  // namespace
