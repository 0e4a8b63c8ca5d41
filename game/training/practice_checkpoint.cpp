/*
 * Turns a PracticeCheckpoint into a cereal portable binary blob and back, and keeps the blobs in
 * the game store: one category per slot, with the checkpoint key inside it. Fields lists every
 * value once and is run by both the output and the input archive, so encoding and decoding always
 * agree on the order. readPracticeCheckpoint is the decode path that also tolerates a damaged
 * blob.
 */
#include "game/training/practice_checkpoint.h"

#include <sstream>

#include <cereal/archives/portable_binary.hpp>

#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"

namespace {

template <typename Archive, typename Item>
void ItemFields(Archive& archive, Item& item) {
    archive(item.cooldownRemaining, item.cooldownLength, item.itemCode, item.maxUses, item.usesLeft, item.extra1,
            item.extra2);
}

// One field list for both directions, so the order cannot drift apart.
template <typename Archive, typename Values>
void Fields(Archive& archive, Values& v) {
    // Sixteen 4-byte values here and two items of six 4-byte values and one 8-byte value make 128
    // bytes. With cereal's leading byte-order marker that gives the 129 of
    // kPracticeCheckpointSize.
    archive(v.hp, v.maxHp, v.guardTurns, v.attackLevel, v.damageReduction, v.powerPoints, v.grazePoints, v.damageCut,
            v.grazeBonus, v.characterKind, v.flowerCounter, v.chargeAttackType, v.wideLevel, v.spearLevel,
            v.multiLevel, v.attackCooldown);
    ItemFields(archive, v.heldItem);
    ItemFields(archive, v.secondItem);
}

constexpr StringCode kSlotCategories[10] = {
    0xA3CBAAD2189456C7ull, 0x507DDC5C13C31666ull, 0x4672EBB674DB2B05ull, 0xF3251D407009EAA4ull,
    0xD6725080426DA743ull, 0x8324820A3D9C66E2ull, 0x791991649EB47B81ull, 0x25CBC2EE99E33B20ull,
    0xC9DC4FDD2C90C3CFull, 0x768E816727BF836Eull,
};
constexpr StringCode kDefaultSlotCategory = 0xF865AD506D7F0057ull;

}  // namespace

std::string encodePracticeCheckpoint(const PracticeCheckpoint& values) {
    std::ostringstream stream;
    {
        cereal::PortableBinaryOutputArchive archive(stream, cereal::PortableBinaryOutputArchive::Options::LittleEndian());
        Fields(archive, values);
    }
    return stream.str();
}

bool decodePracticeCheckpoint(const std::string& blob, PracticeCheckpoint& values) {
    std::istringstream stream(blob);
    // Decoding goes into a fresh struct, so a throw part-way through leaves the caller's values
    // untouched.
    PracticeCheckpoint read;
    try {
        // The archive swaps bytes only when the blob's marker differs from the
        // machine's order; a short blob stops it at its end with an error.
        cereal::PortableBinaryInputArchive archive(stream);
        Fields(archive, read);
    } catch (const cereal::Exception&) {
        return false;
    }
    values = read;
    return true;
}

StringCode practiceCheckpointCategory(int slot) {
    // Any slot outside 0..9, negative ones included, falls back to the single default category, so
    // all those slots share one storage place.
    return slot >= 0 && slot < 10 ? kSlotCategories[slot] : kDefaultSlotCategory;
}

bool hasPracticeCheckpoint(StringCode key, int slot) {
    return GameStore().HasString(practiceCheckpointCategory(slot), key);
}

void storePracticeCheckpoint(StringCode key, int slot, const PracticeCheckpoint& values) {
    GameStore().SetString(practiceCheckpointCategory(slot), key, encodePracticeCheckpoint(values));
}

bool readPracticeCheckpoint(StringCode key, int slot, PracticeCheckpoint& values) {
    const StringCode category = practiceCheckpointCategory(slot);
    if (!GameStore().HasString(category, key)) return false;
    const std::string& blob = GameStore().GetString(category, key);
    // A blob that fails to decode is logged with its slot and byte count, and is then treated like
    // a missing one.
    if (decodePracticeCheckpoint(blob, values)) return true;
    Log::Warning("loadPracticeCheckpoint", "練習用チェックポイントが壊れているため無視します (スロット %d, %zu バイト)",
                 slot, blob.size());
    return false;
}
