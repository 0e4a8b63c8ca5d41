/*
 * Pins the byte layout of a practice checkpoint and where it is kept. The encoder writes a
 * one-byte marker, then sixteen 32-bit values, then two items of seven fields each, all
 * little-endian. The decoder also reads the same fields big-endian after marker 0, and it refuses
 * the short blobs tried here without writing to its output. practiceCheckpointCategory maps a slot
 * to a store category, and the store, has and read helpers go through GameStore under that
 * category and a key.
 */
#include "game/training/practice_checkpoint.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/save_file_handler.h"
#include "tests/support/log_capture.h"
#include "tests/support/save_stores.h"

namespace {

// Every value distinct, negative values and full 64-bit codes included.
PracticeCheckpoint Sample() {
    PracticeCheckpoint v;
    v.hp = 3500;
    v.maxHp = -4000;
    v.guardTurns = 2;
    v.attackLevel = 31;
    v.damageReduction = 1;
    v.powerPoints = 17;
    v.grazePoints = 250;
    v.damageCut = 300;
    v.grazeBonus = 3;
    v.characterKind = 1;
    v.flowerCounter = 77;
    v.chargeAttackType = 2;
    v.wideLevel = 4;
    v.spearLevel = 5;
    v.multiLevel = 6;
    v.attackCooldown = 9;
    // The second item fills itemCode's top and bottom bits and makes several fields negative, so
    // both halves of a 64-bit field and sign handling are checked.
    v.heldItem = {1, 40, 0xFEDCBA9876543210ull, 4, 3, -8, 12};
    v.secondItem = {-1, 150, 0x8000000000000001ull, -1, -1, 100, -200};
    return v;
}

// Writes x as four bytes, lowest first: LE32(0x01020304) gives bytes 04 03 02 01.
std::string LE32(uint32_t x) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(x >> (8 * i));
    return s;
}
// The low 32 bits go first and the high 32 bits after them, which gives all eight bytes in
// little-endian order.
std::string LE64(uint64_t x) { return LE32(static_cast<uint32_t>(x)) + LE32(static_cast<uint32_t>(x >> 32)); }

TEST(PracticeCheckpoint, BlobIsTheMarkerThenTheValuesLittleEndian) {
    const PracticeCheckpoint v = Sample();
    std::string expected = "\x01";
    // Casting to uint32_t keeps the two's-complement bits, so a negative value such as -4000 is
    // written as its raw four bytes.
    for (int32_t x : {v.hp, v.maxHp, v.guardTurns, v.attackLevel, v.damageReduction, v.powerPoints, v.grazePoints,
                      v.damageCut, v.grazeBonus, v.characterKind, v.flowerCounter, v.chargeAttackType, v.wideLevel,
                      v.spearLevel, v.multiLevel, v.attackCooldown})
        expected += LE32(static_cast<uint32_t>(x));
    // Each item adds 4+4+8+4+4+4+4 = 32 bytes. With the marker and the sixteen 4-byte values, the
    // expected blob is 1 + 64 + 64 = 129 bytes, and the size check below ties
    // kPracticeCheckpointSize to that.
    for (const CheckpointItem& i : {v.heldItem, v.secondItem}) {
        expected += LE32(i.cooldownRemaining) + LE32(i.cooldownLength) + LE64(i.itemCode) + LE32(i.maxUses) +
                    LE32(i.usesLeft) + LE32(i.extra1) + LE32(i.extra2);
    }
    const std::string blob = encodePracticeCheckpoint(v);
    ASSERT_EQ(blob.size(), kPracticeCheckpointSize);
    EXPECT_EQ(blob, expected);

    PracticeCheckpoint back;
    ASSERT_TRUE(decodePracticeCheckpoint(blob, back));
    EXPECT_EQ(back, v);
}

TEST(PracticeCheckpoint, BigEndianBlobIsSwappedOnRead) {
    const std::string little = encodePracticeCheckpoint(Sample());
    // Same values written big-endian: marker 0, every field reversed.
    std::string big = std::string(1, '\0');
    size_t at = 1;
    // Walks the thirty fields of the little-endian blob. Fields 18 and 25 are the two 8-byte item
    // codes; all other fields are 4 bytes.
    for (int field = 0; field < 30; ++field) {
        const bool code = field == 18 || field == 25;
        const size_t width = code ? 8 : 4;
        // The reverse-iterator range covers forward bytes at to at+width-1 read backwards, so each
        // field is copied with its bytes swapped. For example, hp at bytes 1 to 4 of a 129-byte
        // blob is the range rbegin()+124 to rbegin()+128.
        big += std::string(little.rbegin() + (little.size() - at - width), little.rbegin() + (little.size() - at));
        at += width;
    }
    ASSERT_EQ(big.size(), kPracticeCheckpointSize);
    PracticeCheckpoint back;
    ASSERT_TRUE(decodePracticeCheckpoint(big, back));
    EXPECT_EQ(back, Sample());
}

TEST(PracticeCheckpoint, ShortBlobsAreRefusedWithoutTouchingTheValues) {
    const std::string blob = encodePracticeCheckpoint(Sample());
    // Lengths run from empty up to one byte short. Each length must fail and must leave the
    // target's hp at 123.
    for (size_t n : {size_t{0}, size_t{1}, size_t{60}, kPracticeCheckpointSize - 1}) {
        PracticeCheckpoint v;
        v.hp = 123;
        EXPECT_FALSE(decodePracticeCheckpoint(blob.substr(0, n), v)) << n;
        EXPECT_EQ(v.hp, 123);
    }
}

// Slots 0 to 9 each have their own category, while 10 and -1 map to one shared category.
TEST(PracticeCheckpoint, SlotCategories) {
    const struct {
        int slot;
        StringCode category;
    } cases[] = {
        {0, 0xA3CBAAD2189456C7ull}, {1, 0x507DDC5C13C31666ull}, {2, 0x4672EBB674DB2B05ull},
        {3, 0xF3251D407009EAA4ull}, {4, 0xD6725080426DA743ull}, {5, 0x8324820A3D9C66E2ull},
        {6, 0x791991649EB47B81ull}, {7, 0x25CBC2EE99E33B20ull}, {8, 0xC9DC4FDD2C90C3CFull},
        {9, 0x768E816727BF836Eull}, {10, 0xF865AD506D7F0057ull}, {-1, 0xF865AD506D7F0057ull},
    };
    for (const auto& c : cases) EXPECT_EQ(practiceCheckpointCategory(c.slot), c.category) << c.slot;
}

TEST(PracticeCheckpoint, StoredInTheGameStoreUnderSlotAndKey) {
    FreshSaveStores stores;
    const StringCode key = StrCode("boss-section");
    PracticeCheckpoint v;
    EXPECT_FALSE(hasPracticeCheckpoint(key, 3));
    EXPECT_FALSE(readPracticeCheckpoint(key, 3, v));
    EXPECT_EQ(GameStore().Serialize(), 256);  // asking created nothing

    storePracticeCheckpoint(key, 3, Sample());
    EXPECT_TRUE(hasPracticeCheckpoint(key, 3));
    EXPECT_FALSE(hasPracticeCheckpoint(key, 4));
    // The raw value is slot 3's category from the table above, so this reads the same entry that
    // storePracticeCheckpoint wrote.
    EXPECT_EQ(GameStore().GetString(0xF3251D407009EAA4ull, key).size(), kPracticeCheckpointSize);
    ASSERT_TRUE(readPracticeCheckpoint(key, 3, v));
    EXPECT_EQ(v, Sample());

    // Slots outside 0..9 share one category.
    storePracticeCheckpoint(key, 10, Sample());
    // The checkpoint was stored through slot 10 and is found through slot -1, because both slots
    // map to one category.
    EXPECT_TRUE(hasPracticeCheckpoint(key, -1));
}

TEST(PracticeCheckpoint, DamagedStoredCheckpointIsIgnoredWithAWarning) {
    FreshSaveStores stores;
    const StringCode key = 77;
    // Only the first 100 of the 129 bytes are stored: enough to include the marker but not every
    // field.
    GameStore().SetString(practiceCheckpointCategory(0), key, encodePracticeCheckpoint(Sample()).substr(0, 100));
    PracticeCheckpoint v;
    LogCapture log;
    EXPECT_FALSE(readPracticeCheckpoint(key, 0, v));
    // A refused read leaves v exactly as it was default-constructed.
    EXPECT_EQ(v, PracticeCheckpoint{});
    // The warning carries the loadPracticeCheckpoint tag even though readPracticeCheckpoint was
    // the function called.
    EXPECT_TRUE(log.Contains("[1/WARNING: loadPracticeCheckpoint()]"));
}

}  // namespace
