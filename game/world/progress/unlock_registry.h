#pragma once
// Unlockable content: the second scenario, six items, the practice menu and
// the mark every ending leaves. Each is named by a fixed 64-bit unlock id;
// the registry keeps the ids in the order of the unlock list with their
// prerequisites. The game store records which ids are unlocked and holds
// the notices still to be announced on the title menu.
//
// Every source file that includes this header registers the nine ids and
// the three prerequisite links during static initialisation; only the first
// registration of an id counts, so the order is the same whichever file's
// initialisers run first.
#include <cstdint>
#include <set>
#include <vector>

#include <tsl/robin_map.h>

#include "engine/base/string_code.h"

// Game-store category of the unlock states: an int per unlock id, 0 locked, 1 unlocked.
inline constexpr StringCode UnlockStateCategory = 0xba142a025790d8d0ull;
// Game-store category of the notice slots: codes under keys 0..99, each an
// unlock id waiting to be announced, 0 = free.
inline constexpr StringCode UnlockNoticeCategory = 0x31d03dff96d56fa0ull;
// Game-store category of the obtained items: an int per item code, 1 and up once obtained.
inline constexpr StringCode ObtainedItemCategory = 0x24f31e40dd3d119cull;
inline constexpr int kUnlockNoticeSlots = 100;

// Sprite families of each unlock's notice picture and sun-burst icon; the
// sprite id is the unlock id.
inline constexpr StringCode UnlockPictureFamily = 0x07c80116dbef3616ull;
inline constexpr StringCode UnlockIconFamily = 0x8bc28f3dfbe7059aull;

// The unlock ids, in the order of the unlock list.
inline constexpr StringCode UnlockScenario2 = 0xdc7bb05550326a26ull;
inline constexpr StringCode UnlockItemOrsoline = 0x8dcc6713d1c1b4fbull;
inline constexpr StringCode UnlockItemThepact = 0xc7dfdfe7f445fd37ull;
inline constexpr StringCode UnlockItemSc1Reward = 0xf4b0ecf7facdd6d3ull;
inline constexpr StringCode UnlockItemFlowerCharge = 0xb685b06d92bd8bb4ull;
inline constexpr StringCode UnlockItemFlowerGraze = 0x3b0dfbada0705f05ull;
inline constexpr StringCode UnlockItemFlowerWhite = 0x9328619a54c99409ull;
inline constexpr StringCode UnlockPracticeMode = 0x99826a799f1fbc3full;
inline constexpr StringCode UnlockEndingSeen = 0x6280300f69fc2336ull;

// Item code of the unlock-gated drop ban, which has no plain name (the other
// such item, the beginner's charm, is kCharmItemCode of held_item.h).
inline constexpr StringCode kItemSc1Reward = 0x037773758db4a81eull;

class UnlockRegistry {
public:
    static UnlockRegistry& GetInstance();
    // Registers the game's unlock ids and their prerequisites.
    UnlockRegistry();

    // Adds an id once: later registrations of the same id change nothing.
    void Register(uint64_t id);
    // Appends a prerequisite to the id's list (creating the list), duplicates kept.
    void AddPrerequisite(uint64_t id, uint64_t prerequisite);

    std::set<uint64_t> registered;
    std::vector<uint64_t> order;  // registration order: the unlock list
    tsl::robin_map<uint64_t, std::vector<uint64_t>> prerequisites;  // every registered id has a list
};

// Unlocks a registered id that is still locked and, unless silent, queues
// its notice. Unregistered ids are ignored. The save files are not written.
void unlockContent(uint64_t id, bool silent);
// Puts the id into the first free notice slot; dropped when all 100 are taken.
void queueUnlockNotice(uint64_t id);
// True when the id's state value is at least 1; the id need not be registered.
bool isContentUnlocked(uint64_t id);
// False for an id that was never registered; else whether every prerequisite is unlocked.
bool contentPrerequisitesMet(uint64_t id);
// Whether the item may be chosen in the item menus: obtained, always
// available, or its unlock is unlocked.
bool isItemAvailable(uint64_t itemCode);
// Whether one of the three scenario-1 reward items is unlocked; true for every other item.
bool isSpecialItemUnlocked(uint64_t itemCode);
