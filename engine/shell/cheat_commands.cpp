/*
 * Carries out the once-a-frame cheat commands that change global state, reaching game code only
 * through the hooks the game fills in. runCheatCommands applies the chosen achievement unlocks
 * first, then writes the override BGM id, then runs the lock-all, the stage jumps and the two
 * unlock-everything commands. Because of this order, a lock chosen in the same frame as unlocks
 * wins.
 */
#include "engine/shell/cheat_commands.h"

#include "engine/shell/engine.h"

#include "engine/base/save_file_handler.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/steamworks_handler.h"
#include "engine/shell/cheat_menu.h"
#include "steam/steam_api.h"

CheatCommandHooks& GetCheatCommandHooks() { return Engine::Current().cheatHooks; }

namespace {

// The items the unlock-everything commands mark as obtained.
constexpr StringCode kObtainedItems[] = {
    StrCode("pudding"), StrCode("mallet"), StrCode("magnet"), StrCode("belt"),
    StrCode("glove"),   StrCode("parasol"), StrCode("1up"),
};

// Calls a hook; a null hook does nothing and gives 0.
template <typename Fn, typename... Args>
auto Call(Fn fn, Args... args) -> decltype(fn(args...)) {
    // A null hook gives a value-initialised result: 0 for the BGM id, false for the ending hook,
    // and nothing for void hooks.
    if (fn == nullptr) return decltype(fn(args...))();
    return fn(args...);
}

void UnlockAchievements(const CheatCommandHooks& hooks) {
    if (hooks.chosenAchievementUnlocks == nullptr) return;
    std::vector<StringCode> chosen;
    hooks.chosenAchievementUnlocks(chosen);
    AchievementRegistry& registry = AchievementRegistry::GetInstance();
    for (const StringCode code : chosen) {
        registry.Unlock(code, 1);
        // The pop-up shows even for an achievement unlocked before.
        if (registry.announcer != nullptr) registry.announcer->Announce(code);
    }
}

// Locks every achievement. Steam is told only while it is used and started;
// otherwise the lock stays local until the save.
void LockAchievements() {
    AchievementRegistry& registry = AchievementRegistry::GetInstance();
    // Steam is skipped when it is not enabled, and achievements without a Steam name are only
    // locked locally.
    steam::UserStats* stats = SteamworksHandler::GetInstance().enabled ? steam::SteamUserStats() : nullptr;
    for (auto& [code, record] : registry.records) {
        record.unlocked = 0;
        if (record.steamName.empty() || stats == nullptr) continue;
        stats->ClearAchievement(record.steamName.c_str());
        stats->StoreStats();
    }
    registry.Save();
}

void UnlockEverything(bool silent) {
    const CheatCommandHooks& hooks = GetCheatCommandHooks();
    Call(hooks.unlockAllContent, silent);
    for (StringCode item : kObtainedItems) Call(hooks.markItemObtained, item);
}

}  // namespace

void runCheatCommands() {
    const CheatCommandHooks& hooks = GetCheatCommandHooks();
    UnlockAchievements(hooks);

    // This is written every frame, so turning the music toggles off puts 0 back.
    CheatMenu::GetInstance().overrideBgmId = Call(hooks.chosenOverrideBgm);

    if (CheatMenu::IsActive(StrCode("aclock"))) LockAchievements();

    Call(hooks.runStageJumps);

    // IsActive clears a one-shot command when it reports it, so each command is queried only once
    // here.
    const bool normal = CheatMenu::IsActive(StrCode("unlock-bunch-o-thing"));
    if (normal) UnlockEverything(false);
    const bool silent = CheatMenu::IsActive(StrCode("unlock-bunch-o-thing-silently"));
    if (silent) UnlockEverything(true);
    // The played counts run only once, even when both commands were chosen.
    if (normal || silent) Call(hooks.countEverythingPlayed);
}
