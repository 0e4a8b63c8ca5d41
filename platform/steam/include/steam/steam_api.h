#pragma once
// The Steam client as the game uses it: start-up, callbacks, the user and
// user-statistics interfaces, utilities, apps and Steam Input.
//
// This build carries a stand-in for the client. It answers as a logged-on
// user with no Steam Input controllers: achievements are kept in the local
// file kStatsFile in the working directory, callbacks are queued and
// delivered by SteamAPI_RunCallbacks on the caller's thread, the overlay
// never opens, and the game language comes from LANG ("ja..." gives
// "japanese", anything else "english"). steam/standin.h says how the
// stand-in can be made to behave otherwise.
#include <cstdint>

namespace steam {

// Result codes of callbacks.
constexpr int kResultOK = 1;
constexpr int kResultFail = 2;

// A Steam user id: account id in the low word; in the high word the account
// instance (low 20 bits), the account type (bits 20-23) and the universe
// (top byte).
class SteamID {
public:
    constexpr SteamID() = default;
    constexpr explicit SteamID(uint64_t value) : value_(value) {}
    constexpr uint64_t ConvertToUint64() const { return value_; }
    constexpr uint32_t GetAccountID() const { return static_cast<uint32_t>(value_); }
    constexpr uint32_t GetUnAccountInstance() const { return static_cast<uint32_t>(value_ >> 32) & 0xFFFFF; }
    constexpr int GetEAccountType() const { return static_cast<int>((value_ >> 52) & 0xF); }
    constexpr int GetEUniverse() const { return static_cast<int>(value_ >> 56); }

private:
    uint64_t value_ = 0;
};

// ---- Callbacks -----------------------------------------------------------

struct GameOverlayActivated {
    static constexpr int kCallbackId = 331;
    uint8_t active;  // 1 when the overlay opened, 0 when it closed
};

struct UserStatsReceived {
    static constexpr int kCallbackId = 1101;
    uint64_t gameId;
    int result;  // kResultOK or a failure code
    SteamID user;
};

struct UserStatsStored {
    static constexpr int kCallbackId = 1102;
    uint64_t gameId;
    int result;
};

struct UserAchievementStored {
    static constexpr int kCallbackId = 1103;
    uint64_t gameId;
    bool groupAchievement;
    char achievementName[128];
    uint32_t curProgress;  // 0 and 0 for an unlock
    uint32_t maxProgress;
};

class CallbackBase {
public:
    virtual ~CallbackBase() = default;
    virtual void Run(void* data) = 0;
};

// Delivers every later callback of `callbackId` to `callback` until it is
// unregistered. Several registrations of one id run in registration order.
void SteamAPI_RegisterCallback(CallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(CallbackBase* callback);

// A member of `Owner` that registers itself for callbacks of type `Data` for
// as long as it lives, and calls `handler` on its owner with each one.
template <class Owner, class Data>
class CallbackMember final : public CallbackBase {
public:
    using Handler = void (Owner::*)(Data* data);
    CallbackMember(Owner* owner, Handler handler) : owner_(owner), handler_(handler) {
        SteamAPI_RegisterCallback(this, Data::kCallbackId);
    }
    ~CallbackMember() override { SteamAPI_UnregisterCallback(this); }
    CallbackMember(const CallbackMember&) = delete;
    CallbackMember& operator=(const CallbackMember&) = delete;
    void Run(void* data) override { (owner_->*handler_)(static_cast<Data*>(data)); }

private:
    Owner* owner_;
    Handler handler_;
};

// ---- Start-up ------------------------------------------------------------

// Connects to the client as application `appId`. False when Steam cannot be
// used; the interfaces below are then null.
bool SteamAPI_Init(uint32_t appId);
void SteamAPI_Shutdown();
// Delivers the queued callbacks to their registrations.
void SteamAPI_RunCallbacks();

// ---- Interfaces ----------------------------------------------------------

class User {
public:
    static constexpr const char* kInterfaceVersion = "SteamUser021";
    bool IsLoggedOn() const;
    SteamID GetSteamID() const;
};

class UserStats {
public:
    static constexpr const char* kInterfaceVersion = "STEAMUSERSTATS_INTERFACE_VERSION012";
    // Asks for the user's statistics; a UserStatsReceived callback follows.
    bool RequestCurrentStats();
    bool SetAchievement(const char* name);
    bool ClearAchievement(const char* name);
    bool GetAchievement(const char* name, bool* achieved);
    // Sends the changed achievements; UserStatsStored follows, and
    // UserAchievementStored for each achievement unlocked since the last store.
    bool StoreStats();
};

// Corner of the screen where the overlay shows its notifications.
enum NotificationPosition : int {
    kPositionTopLeft = 0,
    kPositionTopRight = 1,
    kPositionBottomLeft = 2,
    kPositionBottomRight = 3,
};

class Utils {
public:
    static constexpr const char* kInterfaceVersion = "SteamUtils010";
    uint32_t GetAppID() const;
    void SetOverlayNotificationPosition(NotificationPosition position);
};

class Apps {
public:
    static constexpr const char* kInterfaceVersion = "STEAMAPPS_INTERFACE_VERSION008";
    // "japanese", "english", ...
    const char* GetCurrentGameLanguage() const;
};

using InputHandle = uint64_t;
using ActionSetHandle = uint64_t;
using DigitalActionHandle = uint64_t;

constexpr int kMaxControllers = 16;
constexpr int kMaxOrigins = 8;
constexpr int kActionOriginCount = 406;  // origins 0 .. 405
constexpr InputHandle kAllControllers = ~0ull;

struct DigitalActionData {
    bool state;   // the action is down
    bool active;  // the action is bound and available in the current set
};

class Input {
public:
    static constexpr const char* kInterfaceVersion = "SteamInput006";
    // With `explicitlyCallRunFrame` the caller runs RunFrame once a frame.
    bool Init(bool explicitlyCallRunFrame);
    bool Shutdown();
    void RunFrame();
    // Fills up to kMaxControllers handles; returns their number.
    int GetConnectedControllers(InputHandle* handles);
    ActionSetHandle GetActionSetHandle(const char* actionSetName);
    DigitalActionHandle GetDigitalActionHandle(const char* actionName);
    DigitalActionData GetDigitalActionData(InputHandle controller, DigitalActionHandle action);
    // Fills up to kMaxOrigins origins bound to the action; returns their number.
    int GetDigitalActionOrigins(InputHandle controller, ActionSetHandle actionSet, DigitalActionHandle action,
                                int* origins);
    // Path of a glyph image of an origin, or null when there is none.
    const char* GetGlyphPathForOrigin(int origin);
    void ActivateActionSetLayer(InputHandle controller, ActionSetHandle layer);
    void DeactivateActionSetLayer(InputHandle controller, ActionSetHandle layer);
    // Fills up to kMaxControllers active layer handles; returns their number.
    int GetActiveActionSetLayers(InputHandle controller, ActionSetHandle* layers);
    // Opens the client's binding panel for the controller; false when it
    // cannot be shown.
    bool ShowBindingPanel(InputHandle controller);
};

// The interfaces; null until SteamAPI_Init succeeded (and after shutdown).
User* SteamUser();
UserStats* SteamUserStats();
Utils* SteamUtils();
Apps* SteamApps();
Input* SteamInput();

}  // namespace steam
