#pragma once
// The achievement registry: the game's achievements by StringCode, each with
// its Steam name, unlocked flag, progress value and the text codes and
// colours the achievements list shows. Game code unlocks by code; the
// registry marks the achievement, has the announcer show a pop-up, sets the
// Steam achievement and keeps its state in the game store.
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include <tsl/robin_map.h>

#include "engine/base/string_code.h"

class DrawField;
class SaveFileHandler;

// Shows a pop-up for each announced achievement, one after another.
class AchievementAnnouncerBase {
public:
    struct Popup {
        uint64_t code;
        int32_t age;
    };

    virtual ~AchievementAnnouncerBase() = default;
    // Queues a pop-up of the achievement.
    virtual void Announce(uint64_t code);
    // Once a frame: ages (and draws) the first pop-up.
    virtual void Update(DrawField* field) = 0;

    // The queue has no capacity: nothing announced is dropped.
    std::deque<Popup> popups;
};

// Shows nothing; each pop-up is dropped after 400 frames.
class AchievementDummyAnnouncer : public AchievementAnnouncerBase {
public:
    static constexpr int32_t kLifetime = 400;
    void Update(DrawField* field) override;
};

struct AchievementRecord {
    int32_t unlocked = 0;  // 0 or 1; stored
    int32_t reported = 0;  // an unlock was requested in this run; not stored
    int32_t progress = 0;  // stored
    std::string steamName;
    tsl::robin_map<StringCode, int32_t> intProperties;
    tsl::robin_map<StringCode, StringCode> codeProperties;
};

// Property keys of a record.
namespace AchievementKey {
inline constexpr StringCode Title = 0x000000017c6b88c2;        // code: "ACHIEVEMENT_NAME_" text
inline constexpr StringCode Description = 0x000000017c710b94;  // code: "ACHIEVEMENT_DESC_" text
inline constexpr StringCode Line1Text = 0x0000003106f3e769;    // code
inline constexpr StringCode Line1Colour = 0x000000017c555994;  // int 0xRRGGBB
inline constexpr StringCode Line1Index = 0x0000003106f8e84c;   // int colour index
inline constexpr StringCode Line2Text = 0x0000003106c0ceaa;
inline constexpr StringCode Line2Colour = 0x000000017c53cdf7;
inline constexpr StringCode Line2Index = 0x0000003106c3a6cf;
inline constexpr StringCode Line3Text = 0x0000003106d1d76b;
inline constexpr StringCode Line3Colour = 0x000000017c5451d6;
inline constexpr StringCode Line3Index = 0x0000003106d4a6ce;
}  // namespace AchievementKey

// Colours of the achievements list's text lines, by index.
inline constexpr int kAchievementColourCount = 13;
inline constexpr int32_t kAchievementColours[kAchievementColourCount] = {
    0x555500, 0x004444, 0x006600, 0x226600, 0x006622, 0x440044, 0x550033,
    0x664400, 0x665522, 0x000066, 0x660022, 0x555522, 0x665500};

// One achievement of the game: its name and the colour indexes of its text
// lines (-1: no such line).
struct AchievementEntry {
    const char* name;
    int32_t index1, index2, index3;
};
inline constexpr int kAchievementCount = 25;
extern const AchievementEntry kAchievementTable[kAchievementCount];

class AchievementRegistry {
public:
    static constexpr StringCode kRegistryCode = 0xac07665e0d97adf6;

    static AchievementRegistry& GetInstance();
    AchievementRegistry();

    // Marks the achievement (announcing it unless `silent` or already
    // unlocked), sets it on Steam and saves. Unknown codes are logged.
    void Unlock(StringCode code, uint8_t silent);
    // False (logged) for an unknown code.
    bool IsUnlocked(StringCode code);
    // 0 when the achievement or the key is unknown.
    StringCode GetCodeProperty(StringCode code, StringCode key) const;
    // Writes / reads every record's unlocked and progress ints in the store.
    void Save();
    void Load();


    SaveFileHandler* store = nullptr;
    StringCode unlockedCategory = 0;
    StringCode progressCategory = 0;
    AchievementAnnouncerBase* announcer = nullptr;
    // Ordered by code, so saving runs in a fixed order.
    std::map<StringCode, AchievementRecord> records;

private:
    AchievementRegistry(const AchievementRegistry&) = delete;
    AchievementRegistry& operator=(const AchievementRegistry&) = delete;
};

// Registers (or, for a known name, overwrites) one achievement.
void AddAchievement(const char* name, int32_t index1, int32_t index2, int32_t index3);
// At start-up: the game's achievements, the game store and the stored state,
// and the game's announcer.
void registerAchievements();

// The single dummy announcer, installed until registration.
AchievementDummyAnnouncer& GetDummyAnnouncer();
