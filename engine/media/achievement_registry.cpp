/*
 * Fills the achievement registry from the game's achievement table and handles unlocks, lookups
 * and saving. registerAchievements adds each table entry through AddAchievement, which derives a
 * record's text codes from its name and its line colours from the colour table. It then points the
 * registry at the game store, reads the stored state and swaps the dummy announcer for the game's
 * one. Unlock marks a record, queues a pop-up on the current announcer, sets the Steam achievement
 * when Steam is enabled and writes all records back to the store.
 */
#include "engine/media/achievement_registry.h"

#include "engine/media/media_parts.h"

#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/achievement_announcer.h"
#include "engine/media/steamworks_handler.h"
#include "steam/steam_api.h"

const AchievementEntry kAchievementTable[kAchievementCount] = {
    {"sc1-clear1", 0, -1, -1},
    {"sc1-clear2", 1, 0, -1},
    {"sc1-clear3", 4, 5, 0},
    {"sc1-attack-combo-8", 0, -1, -1},
    {"sc1-charge-attack", 0, 3, -1},
    {"sc1-graze-100", 0, -1, -1},
    {"sc1-power-10-clear", 0, 2, -1},
    {"sc1-power-30", 0, 1, -1},
    {"stage-fullcombo", 4, 5, -1},
    {"tutorial-complete", 0, 3, -1},
    {"sc2-clear1", 3, 6, -1},
    {"sc2-clear2", 3, 8, 3},
    {"sc2-clear3", 4, 5, 3},
    {"sc2-flower-microskill", 7, 3, 9},
    {"sc2-flower-inv", 3, -1, -1},
    {"sc2-supercharge-flower", 3, 1, -1},
    {"sc2-power-10-clear", 3, 2, -1},
    {"sc2-wideattack", 9, 3, -1},
    {"sc2-spearattack", 3, 0, -1},
    {"sc2-multiattack", 3, 6, -1},
    {"practice-mode", 2, 0, -1},
    {"practice-mode-gold", 0, 3, -1},
    {"practice-mode-20", 10, 0, 10},
    {"practice-mode-40", 11, 0, 11},
    {"practice-mode-flawless-streak", 0, 3, -1},
};

namespace {

// A colour index outside the table gives black rather than a read past it.
int32_t ColourOf(int32_t index) {
    return index >= 0 && index < kAchievementColourCount ? kAchievementColours[index] : 0;
}

}  // namespace

// A new pop-up joins the back of the queue at age 0, so it is shown only after every pop-up queued
// before it.
void AchievementAnnouncerBase::Announce(uint64_t code) { popups.push_back({code, 0}); }

void AchievementDummyAnnouncer::Update(DrawField*) {
    if (popups.empty()) return;
    // Only the front pop-up ages, so it leaves on its 400th Update. The next one then starts from
    // its own age of 0.
    if (++popups.front().age >= kLifetime) popups.pop_front();
}

AchievementDummyAnnouncer& GetDummyAnnouncer() { return *CurrentMediaParts().dummyAnnouncer; }

// Until registerAchievements installs the game's announcer, unlocks queue on the dummy and are
// dropped without being shown.
AchievementRegistry::AchievementRegistry() : announcer(&GetDummyAnnouncer()) {}

AchievementRegistry& AchievementRegistry::GetInstance() { return *CurrentMediaParts().achievements; }

void AchievementRegistry::Unlock(StringCode code, uint8_t silent) {
    const auto found = records.find(code);
    if (found == records.end()) {
        Log::Error("Unlock", "Achievement %llu が存在しません", static_cast<unsigned long long>(code));
        return;
    }
    AchievementRecord& record = found->second;
    // A record loaded as unlocked but not yet reported in this run passes this check. It gets no
    // pop-up, but it is set on Steam and saved once more.
    if (record.unlocked && record.reported) return;
    record.reported = 1;
    if (!record.unlocked) {
        record.unlocked = 1;
        if (!silent && announcer) announcer->Announce(code);
    }
    // Without Steam (not used, or its start failed) the unlock is still kept.
    steam::UserStats* stats = SteamworksHandler::GetInstance().enabled ? steam::SteamUserStats() : nullptr;
    // An empty Steam name, or Steam being off, skips only the Steam call. The unlock is still
    // saved.
    if (!record.steamName.empty() && stats) {
        stats->SetAchievement(record.steamName.c_str());
        stats->StoreStats();
    }
    Save();
}

bool AchievementRegistry::IsUnlocked(StringCode code) {
    const auto found = records.find(code);
    if (found == records.end()) {
        Log::Warning("IsUnlocked", "Achievement %llu が存在しません", static_cast<unsigned long long>(code));
        return false;
    }
    return found->second.unlocked != 0;
}

StringCode AchievementRegistry::GetCodeProperty(StringCode code, StringCode key) const {
    const auto found = records.find(code);
    // An unknown achievement and an unknown key both give 0, so callers cannot tell the two cases
    // apart.
    if (found == records.end()) return 0;
    const auto property = found->second.codeProperties.find(key);
    return property == found->second.codeProperties.end() ? 0 : property->second;
}

void AchievementRegistry::Save() {
    // Without a store, that is before registerAchievements, both Save and Load do nothing.
    if (!store) return;
    for (const auto& [code, record] : records) {
        store->GetInt(unlockedCategory, code) = record.unlocked;
        store->GetInt(progressCategory, code) = record.progress;
    }
}

void AchievementRegistry::Load() {
    if (!store) return;
    // Only records already added are read, so AddAchievement must run for every achievement before
    // Load.
    for (auto& [code, record] : records) {
        record.unlocked = store->GetInt(unlockedCategory, code);
        record.progress = store->GetInt(progressCategory, code);
    }
}

void AddAchievement(const char* name, int32_t index1, int32_t index2, int32_t index3) {
    AchievementRegistry& registry = AchievementRegistry::GetInstance();
    const StringCode code = StrCode(name);
    auto found = registry.records.find(code);
    // For a duplicate name the existing record is rewritten in place. Its unlocked and progress
    // values stay, and any line keys that this call leaves out keep their old values.
    if (found != registry.records.end()) {
        Log::Error("AddAchievement", "Achievement %llu は既に存在します", static_cast<unsigned long long>(code));
    } else {
        found = registry.records.emplace(code, AchievementRecord{}).first;
    }
    AchievementRecord& record = found->second;
    record.codeProperties[AchievementKey::Title] = PrependStrCode("ACHIEVEMENT_NAME_", code);
    record.codeProperties[AchievementKey::Description] = PrependStrCode("ACHIEVEMENT_DESC_", code);
    record.codeProperties[AchievementKey::Line1Text] = PrependStrCode("ACHIEVEMENT_TXT1_", code);
    record.intProperties[AchievementKey::Line1Colour] = ColourOf(index1);
    record.intProperties[AchievementKey::Line1Index] = index1;
    if (index2 != -1) {
        record.codeProperties[AchievementKey::Line2Text] = PrependStrCode("ACHIEVEMENT_TXT2_", code);
        record.intProperties[AchievementKey::Line2Colour] = ColourOf(index2);
        record.intProperties[AchievementKey::Line2Index] = index2;
    }
    if (index3 != -1) {
        record.codeProperties[AchievementKey::Line3Text] = PrependStrCode("ACHIEVEMENT_TXT3_", code);
        record.intProperties[AchievementKey::Line3Colour] = ColourOf(index3);
        record.intProperties[AchievementKey::Line3Index] = index3;
    }
    // Linking the Steam achievement: the record was made above, so it exists.
    record.steamName = name ? name : "";
}

// The order matters: records first, then the store and its categories, then Load, and the game's
// announcer last.
void registerAchievements() {
    for (const AchievementEntry& entry : kAchievementTable)
        AddAchievement(entry.name, entry.index1, entry.index2, entry.index3);
    AchievementRegistry& registry = AchievementRegistry::GetInstance();
    registry.store = &GameStore();
    registry.unlockedCategory = PrependStrCode("unlocked__", AchievementRegistry::kRegistryCode);
    registry.progressCategory = PrependStrCode("progress__", AchievementRegistry::kRegistryCode);
    registry.Load();
    // The swap comes after Load, and Load announces nothing, so stored unlocks never show a pop-up
    // at start-up.
    registry.announcer = &GetGameAnnouncer();
}
