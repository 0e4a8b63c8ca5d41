/*
 * Checks the flower tables in three ways: each table's code, flag and level rows against a
 * written-out list, how a counter picks a level inside a table's repeating cycle, and which table
 * a held item's code selects. Expected builds one TableCase per table, with rows in the same order
 * as the table's levels. The first test compares them field by field and turns each effect's short
 * name into its full handler key through StrCode. The other two tests drive flowerLevelOf,
 * flowerLevelIndex and flowerTableForItem with chosen inputs.
 */
#include "game/player/flower_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One level as the design lists it, effects by their short names.
struct Row {
    // The counter value at which this level begins; rows ascend, and the last row's threshold is
    // also the table's cycle length.
    int32_t threshold;
    int32_t colour;
    StringCode text, icon;
    // Short effect names in slot order; every slot past the end of this list is expected to hold
    // 0.
    std::vector<std::string> effects;
};

// Pairs a table, compared by address, with the code, flag and rows it must hold; name only labels
// failures through SCOPED_TRACE.
struct TableCase {
    const char* name;
    const FlowerTable* table;
    StringCode code;
    // Expected to be 1 for four of the tables and 0 for the white one.
    uint8_t flag;
    std::vector<Row> rows;
};

// Rebuilt on each call; row i must match levels()[i], so listing the rows in any other order fails
// the test.
std::vector<TableCase> Expected() {
    return {
        {"normal", &kFlowerTableNormal, 0x1081DBBF5292BCDAull, 1,
         {{5, 0xFFA080, 0xA023018E524A4ADDull, 0x417DB1CFA5F6FA07ull, {"powerUp"}},
          {10, 0xFFA0D0, 0x749AE2BEF233A0BEull, 0xFCB3339332EB78E0ull, {"maxhpUp"}},
          {15, 0x6060FF, 0xA5BDF2752B38981Full, 0x944D387F05FCB622ull, {"chargeAtk_wide"}},
          {20, 0xFF6060, 0x3336910F452D13F8ull, 0x44F179B6C2042AE8ull, {"chargeAtk_spear"}},
          {25, 0x60FFE0, 0x6459A0C57E320B59ull, 0xEFD3F098D3063DBDull, {"percentHeal"}}}},
        {"newbie", &kFlowerTableNewbie, 0x1A99A62D2DAA9F1Bull, 1,
         {{6, 0xFFA080, 0xA63141EB0631049Cull, 0x417DB1CFA5F6FA07ull, {"powerUp", "bonusHeal"}},
          {12, 0xFFA0D0, 0x796D2A33B5C7C4FFull, 0xFCB3339332EB78E0ull, {"maxhpUp", "bonusHeal"}},
          {18, 0x6060FF, 0xABCCD195FC71A3DEull, 0x944D387F05FCB622ull, {"chargeAtk_wide", "bonusHeal"}},
          {24, 0x60FFE0, 0x3806F24B6EFDE539ull, 0x33DB125247C6D47Aull, {"percentHeal", "shield3", "bonusHeal"}}}},
        {"graze", &kFlowerTableGraze, 0x279B790A106B07A2ull, 1,
         {{7, 0xFF9040, 0x2412DA52524D9805ull, 0x6073208F237F1B53ull, {"grazeUp"}},
          {12, 0xFFA0D0, 0x0B720F29631A3F46ull, 0x3422C516969B3D27ull, {"maxhpUpWeak", "shield2"}},
          {16, 0xFF6060, 0xF5B351B241641687ull, 0x44F179B6C2042AE8ull, {"chargeAtk_spear"}},
          {20, 0x60FF60, 0xE2AC6B9E4F1EA0C0ull, 0x5A8A80CC95A168B4ull, {"chargeAtk_multi"}},
          {25, 0x60FFE0, 0xCCEDAE24D8CC1701ull, 0x102558406814D5F8ull, {"percentHeal", "powerUp"}}}},
        {"charge", &kFlowerTableCharge, 0x1AFCD1E3C24529B3ull, 1,
         {{6, 0xFFA080, 0xA65478A8B2DC3E74ull, 0x417DB1CFA5F6FA07ull, {"powerUp", "chargeAtkToggle"}},
          {12, 0xC060FF, 0xAC047F9B7028ABB6ull, 0xCC8D04AE93929358ull, {"chargeAtk_currentUp"}},
          {18, 0xFFA0D0, 0x797AA2473BAC6A17ull, 0xFCB3339332EB78E0ull, {"maxhpUp", "chargeAtkToggle"}},
          {25, 0x60FFE0, 0x382B70DCAF159F51ull, 0xEFD3F098D3063DBDull, {"percentHeal", "chargeAtkToggle"}}}},
        {"white", &kFlowerTableWhite, 0x279DB99F9AEFD82Eull, 0,
         {{10, 0xD0D0D0, 0x241471ECEA2B9889ull, 0x417DB1CFA5F6FA07ull, {"powerUp"}}}},
    };
}

TEST(FlowerTablesTest, EveryTableHoldsItsLevelsRowByRow) {
    for (const TableCase& c : Expected()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table->code, c.code);
        EXPECT_EQ(c.table->flag, c.flag);
        const std::vector<FlowerLevel>& levels = c.table->levels();
        // ASSERT rather than EXPECT, so that a size mismatch stops the case before the index loop
        // reads past the shorter vector.
        ASSERT_EQ(levels.size(), c.rows.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            const Row& row = c.rows[i];
            EXPECT_EQ(levels[i].threshold, row.threshold);
            EXPECT_EQ(levels[i].colour, row.colour);
            EXPECT_EQ(levels[i].text, row.text);
            EXPECT_EQ(levels[i].icon, row.icon);
            // Walks all kFlowerEffectSlots slots, not just the listed ones, so a stray key in an
            // unused slot fails the test.
            for (size_t slot = 0; slot < kFlowerEffectSlots; ++slot) {
                // The handler keys as the registry spells them, by full name.
                const StringCode want =
                    slot < row.effects.size() ? StrCode("PlayerBixie::flowerFx_" + row.effects[slot]) : 0;
                EXPECT_EQ(levels[i].effect[slot], want) << "effect " << slot;
            }
        }
        // The cycle is the last threshold: 25 for the normal table, 10 for the white one.
        EXPECT_EQ(c.table->cycle(), c.rows.back().threshold);
    }
}

// From the cycle length on, the expected levels repeat modulo the cycle, and a remainder below the
// first threshold still gives the last level. For the normal table (cycle 25), 30 leaves 5 and
// selects level 5, while 54 leaves 4 and selects level 25, as 25 and 29 do.
TEST(FlowerTablesTest, TheCounterSelectsALevelWithinTheCycle) {
    struct Case {
        const FlowerTable* table;
        int32_t counter;
        // flowerLevelOf returns null when no level applies, as for 4 on the normal table, 5 on the
        // newbie table or any negative counter.
        int32_t threshold;  // of the selected level; 0 for none
    };
    const Case cases[] = {
        {&kFlowerTableNormal, 0, 0},  {&kFlowerTableNormal, 4, 0},   {&kFlowerTableNormal, 5, 5},
        {&kFlowerTableNormal, 9, 5},  {&kFlowerTableNormal, 24, 20}, {&kFlowerTableNormal, 25, 25},
        {&kFlowerTableNormal, 29, 25}, {&kFlowerTableNormal, 30, 5}, {&kFlowerTableNormal, 54, 25},
        {&kFlowerTableNewbie, 23, 18}, {&kFlowerTableNewbie, 24, 24}, {&kFlowerTableNewbie, 5, 0},
        {&kFlowerTableWhite, 9, 0},   {&kFlowerTableWhite, 10, 10},  {&kFlowerTableWhite, 15, 10},
        {&kFlowerTableWhite, 20, 10}, {&kFlowerTableWhite, 99, 10},  {&kFlowerTableNormal, -3, 0},
    };
    for (const Case& c : cases) {
        const FlowerLevel* level = flowerLevelOf(*c.table, c.counter);
        EXPECT_EQ(level ? level->threshold : 0, c.threshold) << "counter " << c.counter;
    }
    // The index is zero-based, so the newbie table's fourth row, threshold 24, is index 3; -1
    // means no level.
    EXPECT_EQ(flowerLevelIndex(kFlowerTableNewbie, 24), 3) << "the newbie flower's last level";
    EXPECT_EQ(flowerLevelIndex(kFlowerTableNormal, 4), -1);
}

// Only the five flower item codes select their own tables; every other code, including 0 and
// unrelated items, falls back to the white table.
TEST(FlowerTablesTest, AHeldFlowerFindsItsTableAndAnyOtherCodeTheWhiteOne) {
    struct Case {
        const char* item;
        const FlowerTable* table;
    };
    const Case cases[] = {
        {"flowerNormal", &kFlowerTableNormal}, {"flowerNewbie", &kFlowerTableNewbie},
        {"flowerGraze", &kFlowerTableGraze},   {"flowerCharge", &kFlowerTableCharge},
        {"flowerWhite", &kFlowerTableWhite},   {"flowerBud", &kFlowerTableWhite},
        {"bomb", &kFlowerTableWhite},
    };
    // Compares addresses, so flowerTableForItem must return the table objects themselves.
    for (const Case& c : cases) EXPECT_EQ(&flowerTableForItem(StrCode(c.item)), c.table) << c.item;
    EXPECT_EQ(&flowerTableForItem(0), &kFlowerTableWhite);
    // The tables' own codes are not item codes.
    EXPECT_EQ(&flowerTableForItem(kFlowerTableNormal.code), &kFlowerTableWhite);
}

}  // namespace
