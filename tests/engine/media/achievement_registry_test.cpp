#include "engine/media/achievement_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/save_file_handler.h"
#include "engine/media/achievement_announcer.h"
#include "engine/media/steamworks_handler.h"
#include "tests/support/steam_test_double.h"
#include "tests/support/log_capture.h"
#include "tests/support/renew.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr StringCode kClear1 = StrCode("sc1-clear1");

class AchievementTest : public ::testing::Test {
protected:
    AchievementTest() : dir_(true) {}

    void SetUp() override {
        registerAchievements();
    }

    void TearDown() override {
        SteamworksHandler& h = SteamworksHandler::GetInstance();
        delete h.callbackHandler;
        h.callbackHandler = nullptr;
        h.enabled = 0;
        steam::SteamAPI_Shutdown();
        steam::ResetStandInBehaviour();
    }

    static AchievementRegistry& registry() { return AchievementRegistry::GetInstance(); }

    static void StartSteam() {
        steam::SetStandInBehaviour({});
        SteamworksHandler::GetInstance().enabled = 1;
        SteamworksHandler::GetInstance().appId = 7777;
        ASSERT_EQ(initialize_steamAPI(), 0);
    }

    bool SteamFileHas(const std::string& name) const {
        if (!std::filesystem::exists(dir_.path() / steam::kStatsFile)) return false;
        return dir_.Read(steam::kStatsFile).find("achievement " + name + "\n") != std::string::npos;
    }
    void RemoveSteamFile() const { std::filesystem::remove(dir_.path() / steam::kStatsFile); }

    int32_t StoredUnlocked(StringCode code) const {
        // The unlocked flag as saved in the game store under the registry's unlocked category.
        return GameStore().GetInt(registry().unlockedCategory, code);
    }

    FreshSaveStores stores_;
    TempDir dir_;
    LogCapture log_;
};

TEST_F(AchievementTest, TheTwentyFiveRecordsWithTextsAndColours) {
    ASSERT_EQ(registry().records.size(), 25u);
    // Palette indexed by a line's index field; a line whose table index is -1 has neither text nor
    // colour.
    const int32_t colours[] = {0x555500, 0x004444, 0x006600, 0x226600, 0x006622, 0x440044, 0x550033,
                               0x664400, 0x665522, 0x000066, 0x660022, 0x555522, 0x665500};
    EXPECT_STREQ(kAchievementTable[0].name, "sc1-clear1");
    EXPECT_STREQ(kAchievementTable[13].name, "sc2-flower-microskill");
    EXPECT_STREQ(kAchievementTable[24].name, "practice-mode-flawless-streak");
    struct Line {
        StringCode text, colour, index;
        const char* prefix;
    };
    const Line lines[3] = {
        {AchievementKey::Line1Text, AchievementKey::Line1Colour, AchievementKey::Line1Index, "ACHIEVEMENT_TXT1_"},
        {AchievementKey::Line2Text, AchievementKey::Line2Colour, AchievementKey::Line2Index, "ACHIEVEMENT_TXT2_"},
        {AchievementKey::Line3Text, AchievementKey::Line3Colour, AchievementKey::Line3Index, "ACHIEVEMENT_TXT3_"}};
    for (const AchievementEntry& entry : kAchievementTable) {
        SCOPED_TRACE(entry.name);
        const StringCode code = StrCode(entry.name);
        const AchievementRecord& record = registry().records.at(code);
        EXPECT_EQ(record.steamName, entry.name);
        EXPECT_EQ(registry().GetCodeProperty(code, AchievementKey::Title),
                  StrCode(std::string("ACHIEVEMENT_NAME_") + entry.name));
        EXPECT_EQ(registry().GetCodeProperty(code, AchievementKey::Description),
                  StrCode(std::string("ACHIEVEMENT_DESC_") + entry.name));
        const int32_t indexes[3] = {entry.index1, entry.index2, entry.index3};
        for (int l = 0; l < 3; ++l) {
            // Absent lines read as text code 0 and have no colour entry at all.
            if (indexes[l] == -1) {
                EXPECT_EQ(registry().GetCodeProperty(code, lines[l].text), 0u) << l;
                EXPECT_EQ(record.intProperties.count(lines[l].colour), 0u) << l;
                continue;
            }
            EXPECT_EQ(registry().GetCodeProperty(code, lines[l].text),
                      StrCode(std::string(lines[l].prefix) + entry.name));
            // The colour is the palette entry at the line's index, and the index itself is stored
            // too.
            EXPECT_EQ(record.intProperties.at(lines[l].colour), colours[indexes[l]]) << l;
            EXPECT_EQ(record.intProperties.at(lines[l].index), indexes[l]) << l;
        }
    }
    // Spot checks against the table itself.
    EXPECT_EQ(registry().records.at(StrCode("practice-mode-20")).intProperties.at(AchievementKey::Line3Colour),
              0x660022);
    EXPECT_EQ(registry().records.at(StrCode("sc2-flower-microskill")).intProperties.at(AchievementKey::Line1Colour),
              0x664400);
}

TEST_F(AchievementTest, StoreCategoriesAndThirdLineOfFirstClear) {
    // Both store categories are built from the same code with different prefixes.
    EXPECT_EQ(registry().unlockedCategory, PrependStrCode("unlocked__", 0xac07665e0d97adf6));
    EXPECT_EQ(registry().progressCategory, PrependStrCode("progress__", 0xac07665e0d97adf6));
    // A property key the record lacks and a code with no record both read as 0.
    EXPECT_EQ(registry().GetCodeProperty(kClear1, 0x0000003106d1d76b), 0u);
    EXPECT_EQ(registry().GetCodeProperty(StrCode("nope"), AchievementKey::Title), 0u);
    EXPECT_EQ(registry().announcer, &GetGameAnnouncer());
}

TEST_F(AchievementTest, ReAddingLogsAndOverwrites) {
    registry().records.at(kClear1).unlocked = 1;
    // Adding an existing name logs an error but keeps the record object: the unlocked flag
    // survives, while the lines take the new indexes. Index 5 maps to palette colour 0x440044, and
    // the third index becomes 7; the record count stays 25.
    AddAchievement("sc1-clear1", 5, 6, 7);
    const std::string line = "[2/ERROR: AddAchievement()]: Achievement " + std::to_string(kClear1) + " は既に存在します\n";
    EXPECT_EQ(log_.Count(line), 1) << (log_.lines().empty() ? "" : log_.lines()[0]);
    const AchievementRecord& record = registry().records.at(kClear1);
    EXPECT_EQ(record.unlocked, 1) << "the existing record is kept";
    EXPECT_EQ(record.intProperties.at(AchievementKey::Line1Colour), 0x440044);
    EXPECT_EQ(record.intProperties.at(AchievementKey::Line3Index), 7);
    EXPECT_EQ(registry().records.size(), 25u);
}

TEST_F(AchievementTest, UnlockTwiceAnnouncesAndReachesSteamOnce) {
    StartSteam();
    // The first unlock queues one pop-up at age 0, reaches Steam and writes 1 to the store.
    registry().Unlock(kClear1, 0);
    EXPECT_TRUE(registry().IsUnlocked(kClear1));
    ASSERT_EQ(GetGameAnnouncer().popups.size(), 1u);
    EXPECT_EQ(GetGameAnnouncer().popups[0].code, kClear1);
    EXPECT_EQ(GetGameAnnouncer().popups[0].age, 0);
    EXPECT_TRUE(SteamFileHas("sc1-clear1"));
    EXPECT_EQ(StoredUnlocked(kClear1), 1);

    // With the stats file removed, its absence after the second unlock shows that no second store
    // to Steam happened, and no second pop-up was queued.
    RemoveSteamFile();
    registry().Unlock(kClear1, 0);
    EXPECT_EQ(GetGameAnnouncer().popups.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / steam::kStatsFile)) << "no second StoreStats";
}

TEST_F(AchievementTest, SilentUnlockUpdatesSteamAndStoreWithoutPopup) {
    StartSteam();
    registry().Unlock(StrCode("practice-mode"), 1);
    EXPECT_TRUE(GetGameAnnouncer().popups.empty());
    EXPECT_TRUE(SteamFileHas("practice-mode"));
    EXPECT_EQ(StoredUnlocked(StrCode("practice-mode")), 1);
}

TEST_F(AchievementTest, StoredUnlockIsSentToSteamAgainWithoutPopup) {
    StartSteam();
    registry().Unlock(kClear1, 0);
    // Save writes the unlocked flag to the game store. The renewal then drops the registry, so
    // registerAchievements loads the flag back with reported at 0.
    registry().Save();
    RemoveSteamFile();

    // A new run: a fresh registry loads the stored state.
    test_support::RenewAchievements();
    registerAchievements();
    EXPECT_TRUE(registry().IsUnlocked(kClear1));
    EXPECT_EQ(registry().records.at(kClear1).reported, 0);
    // An unlocked but unreported record is sent to Steam again, without a pop-up.
    registry().Unlock(kClear1, 0);
    EXPECT_TRUE(GetGameAnnouncer().popups.empty());
    EXPECT_TRUE(SteamFileHas("sc1-clear1"));
}

TEST_F(AchievementTest, WithoutSteamTheUnlockIsStillKept) {
    // Steam not used at all, and Steam used but its start failed.
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        test_support::RenewAchievements();
        registerAchievements();
        SteamworksHandler::GetInstance().enabled = enabled ? 1 : 0;
        if (enabled) {
            steam::StandInBehaviour failing;
            failing.failInit = true;
            steam::SetStandInBehaviour(failing);
            // -1 means the Steam start failed; the unlock must still be kept, with no stats file
            // written.
            EXPECT_EQ(initialize_steamAPI(), -1);
        }
        registry().Unlock(kClear1, 0);
        EXPECT_TRUE(registry().IsUnlocked(kClear1));
        EXPECT_EQ(GetGameAnnouncer().popups.size(), 1u);
        EXPECT_EQ(StoredUnlocked(kClear1), 1);
        EXPECT_FALSE(std::filesystem::exists(dir_.path() / steam::kStatsFile));
        // Renewing the game store keeps the first pass's stored unlock out of the second pass.
        test_support::Renew(GameStore());
    }
}

TEST_F(AchievementTest, UnknownCodesAreLogged) {
    const StringCode unknown = StrCode("no-such-achievement");
    const std::string text = "Achievement " + std::to_string(unknown) + " が存在しません\n";
    registry().Unlock(unknown, 0);
    // Unlock logs the unknown code as an error and IsUnlocked logs it as a warning, once each, and
    // nothing is stored for it.
    EXPECT_EQ(log_.Count("[2/ERROR: Unlock()]: " + text), 1);
    EXPECT_FALSE(registry().IsUnlocked(unknown));
    EXPECT_EQ(log_.Count("[1/WARNING: IsUnlocked()]: " + text), 1);
    EXPECT_TRUE(GetGameAnnouncer().popups.empty());
    EXPECT_FALSE(GameStore().HasInt(registry().unlockedCategory, unknown));
}

TEST_F(AchievementTest, SaveAndLoadCarryUnlockedAndProgress) {
    registry().records.at(kClear1).unlocked = 1;
    registry().records.at(StrCode("sc2-clear3")).progress = 7;
    registry().Save();
    // Save writes both categories for all 25 records, locked ones included.
    for (const AchievementEntry& entry : kAchievementTable) {
        EXPECT_TRUE(GameStore().HasInt(registry().unlockedCategory, StrCode(entry.name))) << entry.name;
        EXPECT_TRUE(GameStore().HasInt(registry().progressCategory, StrCode(entry.name))) << entry.name;
    }
    test_support::RenewAchievements();
    registerAchievements();
    EXPECT_EQ(registry().records.at(kClear1).unlocked, 1);
    EXPECT_EQ(registry().records.at(StrCode("sc2-clear3")).progress, 7);
    EXPECT_EQ(registry().records.at(StrCode("sc2-clear2")).unlocked, 0);
}

TEST_F(AchievementTest, ThreeUnlocksQueueThreePopups) {
    registry().Unlock(StrCode("sc1-clear1"), 0);
    registry().Unlock(StrCode("sc1-clear2"), 0);
    registry().Unlock(StrCode("sc1-clear3"), 0);
    ASSERT_EQ(GetGameAnnouncer().popups.size(), 3u);
    EXPECT_EQ(GetGameAnnouncer().popups[2].code, StrCode("sc1-clear3"));
}

TEST(AchievementDummyAnnouncer, DropsAPopupAfterFourHundredUpdates) {
    AchievementDummyAnnouncer dummy;
    // The dummy keeps a pop-up for 400 updates: after 399 the front has age 399, the 400th update
    // drops it, and the second, which never aged while waiting, is at 0.
    dummy.Announce(1);
    dummy.Announce(2);
    for (int i = 0; i < 399; ++i) dummy.Update(nullptr);
    ASSERT_EQ(dummy.popups.size(), 2u);
    EXPECT_EQ(dummy.popups.front().age, 399);
    dummy.Update(nullptr);
    ASSERT_EQ(dummy.popups.size(), 1u);
    EXPECT_EQ(dummy.popups.front().code, 2u);
    EXPECT_EQ(dummy.popups.front().age, 0);
}

TEST(AchievementRegistryStart, DummyAnnouncerUntilRegistration) {
    test_support::RenewAchievements();
    // Before any registration the renewed registry has no records and uses the dummy announcer.
    EXPECT_EQ(AchievementRegistry::GetInstance().announcer, &GetDummyAnnouncer());
    EXPECT_TRUE(AchievementRegistry::GetInstance().records.empty());
}

}  // namespace
