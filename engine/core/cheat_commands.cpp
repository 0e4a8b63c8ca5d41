/*
 * Applies the cheat commands on each call. Every active cheat achievement is unlocked and
 * announced, the music override is recomputed, and the lock, stage-jump and unlock-everything
 * commands fire when their entries are active. All game effects go through hooks held by the
 * current Engine; Call skips any hook left null, so a command with no hook installed does nothing.
 */
#include "engine/core/cheat_commands.h"

#include "engine/core/engine.h"

#include "engine/core/cheat_menu.h"
#include "engine/core/cheat_table.h"
#include "engine/core/main_loop.h"
#include "engine/core/save_file_handler.h"
#include "engine/core/stage_records.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/steamworks_handler.h"
#include "steam/steam_api.h"

CheatCommandHooks& GetCheatCommandHooks() { return Engine::Current().cheatHooks; }

namespace {

// The items the unlock-everything commands mark as obtained.
constexpr StringCode kObtainedItems[] = {
    StrCode("pudding"), StrCode("mallet"), StrCode("magnet"), StrCode("belt"),
    StrCode("glove"),   StrCode("parasol"), StrCode("1up"),
};
// Scenarios 1 and 2 are each counted as reached on stages 1 to 4 and then as cleared.
constexpr int kCountedScenarios[] = {1, 2};
constexpr int kCountedStages = 4;

// Calls fn only when it is non-null; the arguments are passed on by value.
template <typename Fn, typename... Args>
void Call(Fn fn, Args... args) {
    if (fn != nullptr) fn(args...);
}

void UnlockAchievements() {
    AchievementRegistry& registry = AchievementRegistry::GetInstance();
    for (const char* name : kCheatAchievements) {
        if (!CheatMenu::IsActive(CheatAchievementKeyCode(name))) continue;
        registry.Unlock(StrCode(name), 1);
        // The pop-up shows even for an achievement unlocked before.
        if (registry.announcer != nullptr) registry.announcer->Announce(StrCode(name));
    }
}

// Locks every achievement. Steam is told only while it is used and started;
// otherwise the lock stays local until the save.
void LockAchievements() {
    AchievementRegistry& registry = AchievementRegistry::GetInstance();
    // stats stays null while the Steamworks handler is disabled, so the loop then clears only the
    // local flags.
    steam::UserStats* stats = SteamworksHandler::GetInstance().enabled ? steam::SteamUserStats() : nullptr;
    for (auto& [code, record] : registry.records) {
        record.unlocked = 0;
        if (record.steamName.empty() || stats == nullptr) continue;
        stats->ClearAchievement(record.steamName.c_str());
        // The stats are stored after each cleared achievement, not once after the loop.
        stats->StoreStats();
    }
    registry.Save();
}

void JumpToStage(const CheatStageJump& jump) {
    const SceneEntries& entries = GetSceneEntries();
    const CheatCommandHooks& hooks = GetCheatCommandHooks();
    // The game is re-initialised through the scene entries before the scenario and stage are set,
    // the start is requested and the snapshot is taken.
    Call(entries.gameinit_game);
    Call(entries.gameinit_finalize_and_start);
    Call(hooks.setScenarioAndStage, jump.mode, jump.stage);
    // A pair missing from the stage table requests nothing; the game has
    // been re-initialised all the same.
    if (hooks.requestStageStart != nullptr) hooks.requestStageStart(jump.mode, jump.stage, 0);
    Call(hooks.takeStageStartSnapshot);
}

void UnlockEverything(bool silent) {
    const CheatCommandHooks& hooks = GetCheatCommandHooks();
    Call(hooks.unlockAllContent, silent);
    for (StringCode item : kObtainedItems) Call(hooks.markItemObtained, item);
}

void CountEverythingPlayed() {
    for (int scenario : kCountedScenarios) {
        for (int stage = 1; stage <= kCountedStages; ++stage) countStageReach(scenario, stage);
        countScenarioClear(scenario, -1);
    }
    // GetInt is assigned to, so it returns a reference, and setting it to 1 writes the stored
    // value.
    GameStore().GetInt(kTutorialPlayedCategory, 0) = 1;
    GameStore().GetInt(kTutorial2PlayedCategory, 0) = 1;
}

}  // namespace

void runCheatCommands() {
    UnlockAchievements();

    StringCode& overrideBgmId = CheatMenu::GetInstance().overrideBgmId;
    // The override is reset first, so it lasts only while a music entry is active; when several
    // are active, the last one in kCheatMusic wins.
    overrideBgmId = 0;
    for (const CheatMusicTrack& music : kCheatMusic) {
        if (CheatMenu::IsActive(CheatMusicKeyCode(music))) overrideBgmId = StrCode(music.bgmId);
    }

    if (CheatMenu::IsActive(StrCode("aclock"))) LockAchievements();

    for (const CheatStageJump& jump : kCheatStageJumps) {
        if (CheatMenu::IsActive(StrCode(jump.key))) JumpToStage(jump);
    }

    const bool normal = CheatMenu::IsActive(StrCode("unlock-bunch-o-thing"));
    if (normal) UnlockEverything(false);
    const bool silent = CheatMenu::IsActive(StrCode("unlock-bunch-o-thing-silently"));
    if (silent) UnlockEverything(true);
    // With both commands active, everything is unlocked twice, loudly and then silently, but the
    // plays are counted only once.
    if (normal || silent) CountEverythingPlayed();
}
