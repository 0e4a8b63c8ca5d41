#include "steam/steam_api.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "kit/files.h"
#include "kit/log.h"
#include "standin_state.h"

namespace steam {
namespace detail {

// A function-local static, built on first use and shared by the client calls and the test double.
StandIn& State() {
    static StandIn state;
    return state;
}

StandInBehaviour CurrentBehaviour() {
    // A behaviour chosen by the test double wins over the environment. For example,
    // "no-user,controller" sets withoutUser and gives one controller. Empty words such as those
    // from "a,,b" are skipped silently. Words are not trimmed, so " controller" is logged as
    // unknown.
    if (State().chosen) return *State().chosen;
    StandInBehaviour b;
    const char* env = std::getenv("STEAM_STANDIN");
    if (env == nullptr) return b;
    std::istringstream list(env);
    std::string word;
    while (std::getline(list, word, ',')) {
        if (word == "fail-init") b.failInit = true;
        else if (word == "no-user-stats") b.withoutUserStats = true;
        else if (word == "no-user") b.withoutUser = true;
        else if (word == "logged-off") b.loggedOff = true;
        else if (word == "stats-fail") b.statsResult = kResultFail;
        else if (word == "controller") b.controllers = 1;
        else if (!word.empty())
            kit::LogMessage(kit::LogLevel::Warning, "SteamStandIn", "STEAM_STANDIN: unknown word \"%s\" ignored",
                            word.c_str());
    }
    return b;
}

}  // namespace detail

namespace {

using detail::State;

constexpr const char* kSource = "SteamStandIn";
// LoadStats skips this header because lines starting with '#' are treated as comments.
constexpr const char* kStatsHeader = "# Achievements kept by the Steam stand-in: one \"achievement NAME\" line each.";

// The logged-on user of the stand-in: account 1, instance 1, an individual
// account (type 1) in the public universe (1).
constexpr SteamID kUser{(1ull << 56) | (1ull << 52) | (1ull << 32) | 1ull};

// Registrations outlive every static that holds a callback member, so this
// list is never destroyed.
std::vector<std::pair<CallbackBase*, int>>& Registrations() {
    static auto* list = new std::vector<std::pair<CallbackBase*, int>>;
    return *list;
}

// Every name read from the file counts as both achieved and stored, so the next StoreStats queues
// no UserAchievementStored for it. When there is no file, both sets stay empty.
void LoadStats() {
    detail::StandIn& s = State();
    s.achievements.clear();
    s.stored.clear();
    std::ifstream file(kStatsFile);
    if (!file) return;  // nothing stored yet
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        // Drops the carriage return of CRLF line endings so the name does not keep it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind, name, extra;
        words >> kind >> name;
        // A line must be exactly two words. For example, "achievement A B" has an extra word and
        // is skipped with a warning that gives its line number.
        if (kind != "achievement" || name.empty() || (words >> extra)) {
            kit::LogMessage(kit::LogLevel::Warning, kSource, "%s:%d: unreadable line \"%s\" skipped", kStatsFile,
                            number, line.c_str());
            continue;
        }
        s.achievements[name] = true;
        s.stored.insert(name);
    }
}

// Written whole through the kit's safe writer, so a crash or a failed
// write keeps the old achievements.
bool SaveStats() {
    std::string text = std::string(kStatsHeader) + '\n';
    // Cleared achievements hold false, so they are left out and disappear from the file.
    for (const auto& [name, achieved] : State().achievements) {
        if (achieved) text += "achievement " + name + '\n';
    }
    // A failure here makes StoreStats queue a UserStatsStored with kResultFail.
    if (!kit::WriteWholeFile(kStatsFile, text.data(), text.size())) {
        kit::LogMessage(kit::LogLevel::Error, kSource, "cannot write %s", kStatsFile);
        return false;
    }
    return true;
}

bool IsController(InputHandle controller) {
    // Valid handles are 1 to the controller count handed out by GetConnectedControllers, so 0 and
    // kAllControllers never match.
    return controller >= 1 && controller <= static_cast<InputHandle>(State().behaviour.controllers);
}

uint64_t Intern(std::vector<std::string>& names, const char* name) {
    // A null or empty name gets 0. Otherwise the handle is the 1-based position: the first new
    // name in an empty list gets 1, and a repeated name gets its earlier handle.
    if (name == nullptr || *name == '\0') return 0;
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end()) return static_cast<uint64_t>(it - names.begin()) + 1;
    names.emplace_back(name);
    return names.size();
}

User g_user;
UserStats g_userStats;
Utils g_utils;
Apps g_apps;
Input g_input;

}  // namespace

// ---- Callbacks -------------------------------------------------------------

void SteamAPI_RegisterCallback(CallbackBase* callback, int callbackId) {
    // Duplicates are kept, so registering the same callback twice runs it twice per item. One
    // unregister removes every entry.
    Registrations().emplace_back(callback, callbackId);
}

void SteamAPI_UnregisterCallback(CallbackBase* callback) {
    auto& list = Registrations();
    list.erase(std::remove_if(list.begin(), list.end(), [callback](const auto& r) { return r.first == callback; }),
               list.end());
}

void SteamAPI_RunCallbacks() {
    // Nothing is delivered before SteamAPI_Init. Init and Shutdown both empty the queue.
    if (!State().initialised) return;
    // Callbacks queued by a handler wait for the next run.
    std::deque<detail::QueuedCallback> due;
    // Swapping out the queue means that items queued by handlers during this run wait in the
    // now-empty State().queue.
    due.swap(State().queue);
    for (detail::QueuedCallback& item : due) {
        // Iterates over a copy because a handler may register or unregister, which would change
        // the live vector. A callback registered during delivery does not get the current item.
        const auto snapshot = Registrations();
        for (const auto& [callback, id] : snapshot) {
            if (id != item.id) continue;
            // A handler may have unregistered another one meanwhile.
            const auto& now = Registrations();
            const bool still =
                std::any_of(now.begin(), now.end(), [cb = callback](const auto& r) { return r.first == cb; });
            if (!still) continue;
            // Each handler gets its own copy of the bytes, so a handler that changes the data does
            // not affect the next one.
            std::vector<uint8_t> copy = item.data;
            callback->Run(copy.data());
        }
    }
}

// ---- Start-up --------------------------------------------------------------

bool SteamAPI_Init(uint32_t appId) {
    detail::StandIn& s = State();
    // The behaviour is read once here. Later changes to chosen or to the environment apply only
    // from the next SteamAPI_Init.
    const StandInBehaviour behaviour = detail::CurrentBehaviour();
    if (behaviour.failInit) {
        s.initialised = false;
        return false;
    }
    s.initialised = true;
    s.behaviour = behaviour;
    // For example, 20 controllers become 16 and -1 becomes 0.
    s.behaviour.controllers = std::clamp(behaviour.controllers, 0, kMaxControllers);
    s.appId = appId;
    s.queue.clear();
    s.notificationPosition = kPositionBottomRight;
    s.actionSets.clear();
    s.digitalActions.clear();
    s.activeLayers.clear();
    // Unstored in-memory achievements from an earlier session are replaced by the file's contents.
    LoadStats();
    return true;
}

// Interned action sets and actions stay until the next SteamAPI_Init. downActions, glyphPaths and
// actionOrigins are left as they are.
void SteamAPI_Shutdown() {
    detail::StandIn& s = State();
    s.initialised = false;
    s.queue.clear();
    s.achievements.clear();
    s.stored.clear();
    s.activeLayers.clear();
}

// withoutUser and withoutUserStats hide only their own interface. Utils, Apps and Input are still
// returned.
User* SteamUser() { return State().initialised && !State().behaviour.withoutUser ? &g_user : nullptr; }
UserStats* SteamUserStats() { return State().initialised && !State().behaviour.withoutUserStats ? &g_userStats : nullptr; }
Utils* SteamUtils() { return State().initialised ? &g_utils : nullptr; }
Apps* SteamApps() { return State().initialised ? &g_apps : nullptr; }
Input* SteamInput() { return State().initialised ? &g_input : nullptr; }

// ---- User ------------------------------------------------------------------

bool User::IsLoggedOn() const { return State().initialised && !State().behaviour.loggedOff; }

SteamID User::GetSteamID() const { return kUser; }

// ---- User statistics -------------------------------------------------------

bool UserStats::RequestCurrentStats() {
    const detail::StandIn& s = State();
    if (!s.initialised || s.behaviour.loggedOff) return false;
    // Delivered on the next SteamAPI_RunCallbacks with the configured result, so "stats-fail"
    // gives kResultFail. A logged-off user gets false and no callback.
    detail::Queue(UserStatsReceived{s.appId, s.behaviour.statsResult, kUser});
    return true;
}

bool UserStats::SetAchievement(const char* name) {
    if (!State().initialised || name == nullptr || *name == '\0') return false;
    // Changes memory only; the file changes at StoreStats.
    State().achievements[name] = true;
    return true;
}

bool UserStats::ClearAchievement(const char* name) {
    if (!State().initialised || name == nullptr || *name == '\0') return false;
    // The entry is kept as false rather than erased, so GetAchievement reports false and SaveStats
    // omits the name.
    State().achievements[name] = false;
    return true;
}

bool UserStats::GetAchievement(const char* name, bool* achieved) {
    // Unknown names, and the empty name, still return true with achieved false.
    if (achieved != nullptr) *achieved = false;
    if (!State().initialised || name == nullptr) return false;
    const auto it = State().achievements.find(name);
    if (achieved != nullptr && it != State().achievements.end()) *achieved = it->second;
    return true;
}

bool UserStats::StoreStats() {
    detail::StandIn& s = State();
    if (!s.initialised) return false;
    const bool saved = SaveStats();
    std::set<std::string> nowStored;
    for (const auto& [name, achieved] : s.achievements) {
        if (achieved) nowStored.insert(name);
    }
    detail::Queue(UserStatsStored{s.appId, saved ? kResultOK : kResultFail});
    // After a failed save, stored is unchanged, so these unlocks are announced by the next
    // successful store.
    if (!saved) return true;  // the store was attempted; the callback says it failed
    // For example, with stored {A} and nowStored {A,B}, exactly one callback is queued, for B,
    // with both progress fields zeroed. A name cleared, stored and then set again is announced
    // again.
    for (const std::string& name : nowStored) {
        if (s.stored.count(name) != 0) continue;
        UserAchievementStored stored{};
        stored.gameId = s.appId;
        // snprintf cuts names longer than 127 characters and always ends the buffer with a
        // terminator.
        std::snprintf(stored.achievementName, sizeof stored.achievementName, "%s", name.c_str());
        detail::Queue(stored);
    }
    s.stored = std::move(nowStored);
    return true;
}

// ---- Utilities and apps ----------------------------------------------------

uint32_t Utils::GetAppID() const { return State().appId; }

void Utils::SetOverlayNotificationPosition(NotificationPosition position) { State().notificationPosition = position; }

const char* Apps::GetCurrentGameLanguage() const {
    const char* lang = std::getenv("LANG");
    // The first two characters are compared, so "ja" and "ja_JP.UTF-8" both give "japanese". An
    // unset LANG gives "english".
    return lang != nullptr && std::strncmp(lang, "ja", 2) == 0 ? "japanese" : "english";
}

// ---- Steam Input -----------------------------------------------------------

bool Input::Init(bool) { return State().initialised; }

bool Input::Shutdown() {
    // Only layers are cleared; interned handles stay valid.
    State().activeLayers.clear();
    return true;
}

void Input::RunFrame() {}  // the stand-in's answers are always current

int Input::GetConnectedControllers(InputHandle* handles) {
    const int count = State().behaviour.controllers;
    // The caller's array must hold count entries, which Init caps at kMaxControllers.
    for (int i = 0; i < count; ++i) handles[i] = static_cast<InputHandle>(i) + 1;
    return count;
}

ActionSetHandle Input::GetActionSetHandle(const char* actionSetName) {
    return Intern(State().actionSets, actionSetName);
}

DigitalActionHandle Input::GetDigitalActionHandle(const char* actionName) {
    return Intern(State().digitalActions, actionName);
}

DigitalActionData Input::GetDigitalActionData(InputHandle controller, DigitalActionHandle action) {
    const detail::StandIn& s = State();
    // A valid action on a valid controller is always active. Its state is whether its name is in
    // downActions.
    if (!IsController(controller) || action < 1 || action > s.digitalActions.size()) return {false, false};
    return {s.downActions.count(s.digitalActions[action - 1]) != 0, true};
}

int Input::GetDigitalActionOrigins(InputHandle controller, ActionSetHandle, DigitalActionHandle action, int* origins) {
    // No physical buttons are bound to the stand-in's controllers unless the
    // test double binds some.
    const detail::StandIn& s = State();
    // The action-set argument is ignored, so every set reports the same origins.
    if (!IsController(controller) || action < 1 || action > s.digitalActions.size()) return 0;
    const auto found = s.actionOrigins.find(s.digitalActions[action - 1]);
    if (found == s.actionOrigins.end()) return 0;
    // For example, ten bound origins give the first eight.
    const int count = std::min(static_cast<int>(found->second.size()), kMaxOrigins);
    std::copy(found->second.begin(), found->second.begin() + count, origins);
    return count;
}

const char* Input::GetGlyphPathForOrigin(int origin) {
    const auto found = State().glyphPaths.find(origin);
    // The pointer refers into the map's string and stays valid only while that entry is unchanged.
    return found == State().glyphPaths.end() ? nullptr : found->second.c_str();
}

void Input::ActivateActionSetLayer(InputHandle controller, ActionSetHandle layer) {
    // Loops over existing controller handles only, so an unknown controller changes nothing, while
    // kAllControllers applies to each one. The layer handle itself is not checked.
    for (int i = 1; i <= State().behaviour.controllers; ++i) {
        if (controller == kAllControllers || controller == static_cast<InputHandle>(i))
            State().activeLayers[static_cast<InputHandle>(i)].insert(layer);
    }
}

void Input::DeactivateActionSetLayer(InputHandle controller, ActionSetHandle layer) {
    // Reaches only controllers that have had a layer activated. An emptied set stays in the map.
    for (auto& [handle, layers] : State().activeLayers) {
        if (controller == kAllControllers || controller == handle) layers.erase(layer);
    }
}

int Input::GetActiveActionSetLayers(InputHandle controller, ActionSetHandle* layers) {
    // Layers come back in ascending handle order, because std::set is ordered.
    const auto it = State().activeLayers.find(controller);
    if (it == State().activeLayers.end()) return 0;
    int count = 0;
    for (ActionSetHandle layer : it->second) {
        // At most kMaxControllers layers are written, matching the size of the caller's array.
        if (count == kMaxControllers) break;
        layers[count++] = layer;
    }
    return count;
}

bool Input::ShowBindingPanel(InputHandle) { return false; }  // the overlay never opens

}  // namespace steam
