/*
 * Builds the five flower level tables and turns a flower counter into one of a table's levels.
 * Each table keeps its levels in rising threshold order, and the last threshold is the cycle
 * length. The counter is therefore split into full cycles and a remainder before the levels are
 * scanned. flowerLevelOf wraps the chosen index as a pointer into the table, and
 * flowerTableForItem picks a table from a held item code. The tables are constants, only read
 * after they are built.
 */
#include "game/player/flower_tables.h"

namespace {

// Each key joins the handler prefix to the effect name at compile time, so every entry here names
// the matching flowerFx_ handler declared in flower_items.h.
constexpr StringCode kPowerUp = flowerEffectCode("powerUp");
constexpr StringCode kMaxHpUp = flowerEffectCode("maxhpUp");
constexpr StringCode kMaxHpUpWeak = flowerEffectCode("maxhpUpWeak");
constexpr StringCode kWide = flowerEffectCode("chargeAtk_wide");
constexpr StringCode kSpear = flowerEffectCode("chargeAtk_spear");
constexpr StringCode kMulti = flowerEffectCode("chargeAtk_multi");
constexpr StringCode kToggle = flowerEffectCode("chargeAtkToggle");
constexpr StringCode kCurrentUp = flowerEffectCode("chargeAtk_currentUp");
constexpr StringCode kPercentHeal = flowerEffectCode("percentHeal");
constexpr StringCode kBonusHeal = flowerEffectCode("bonusHeal");
constexpr StringCode kGrazeUp = flowerEffectCode("grazeUp");
constexpr StringCode kShield2 = flowerEffectCode("shield2");
constexpr StringCode kShield3 = flowerEffectCode("shield3");

// The level icons shared by several tables.
constexpr StringCode kIconPower = 0x417DB1CFA5F6FA07ull;
constexpr StringCode kIconMaxHp = 0xFCB3339332EB78E0ull;
constexpr StringCode kIconWide = 0x944D387F05FCB622ull;
constexpr StringCode kIconSpear = 0x44F179B6C2042AE8ull;
constexpr StringCode kIconHeal = 0xEFD3F098D3063DBDull;

}  // namespace

// cycle() reads levels_.back(), so a table needs at least one level; all five tables here pass
// some.
FlowerTable::FlowerTable(StringCode tableCode, uint8_t tableFlag, std::initializer_list<FlowerLevel> levels)
    : code(tableCode), flag(tableFlag), levels_(levels) {}

// threshold, colour, text, icon, effects
const FlowerTable kFlowerTableNormal(0x1081DBBF5292BCDAull, 1, {
    {5,  0xFFA080, 0xA023018E524A4ADDull, kIconPower, {kPowerUp}},
    {10, 0xFFA0D0, 0x749AE2BEF233A0BEull, kIconMaxHp, {kMaxHpUp}},
    {15, 0x6060FF, 0xA5BDF2752B38981Full, kIconWide,  {kWide}},
    {20, 0xFF6060, 0x3336910F452D13F8ull, kIconSpear, {kSpear}},
    {25, 0x60FFE0, 0x6459A0C57E320B59ull, kIconHeal,  {kPercentHeal}},
});

const FlowerTable kFlowerTableNewbie(0x1A99A62D2DAA9F1Bull, 1, {
    {6,  0xFFA080, 0xA63141EB0631049Cull, kIconPower,            {kPowerUp, kBonusHeal}},
    {12, 0xFFA0D0, 0x796D2A33B5C7C4FFull, kIconMaxHp,            {kMaxHpUp, kBonusHeal}},
    {18, 0x6060FF, 0xABCCD195FC71A3DEull, kIconWide,             {kWide, kBonusHeal}},
    {24, 0x60FFE0, 0x3806F24B6EFDE539ull, 0x33DB125247C6D47Aull, {kPercentHeal, kShield3, kBonusHeal}},
});

const FlowerTable kFlowerTableGraze(0x279B790A106B07A2ull, 1, {
    {7,  0xFF9040, 0x2412DA52524D9805ull, 0x6073208F237F1B53ull, {kGrazeUp}},
    {12, 0xFFA0D0, 0x0B720F29631A3F46ull, 0x3422C516969B3D27ull, {kMaxHpUpWeak, kShield2}},
    {16, 0xFF6060, 0xF5B351B241641687ull, kIconSpear,            {kSpear}},
    {20, 0x60FF60, 0xE2AC6B9E4F1EA0C0ull, 0x5A8A80CC95A168B4ull, {kMulti}},
    {25, 0x60FFE0, 0xCCEDAE24D8CC1701ull, 0x102558406814D5F8ull, {kPercentHeal, kPowerUp}},
});

const FlowerTable kFlowerTableCharge(0x1AFCD1E3C24529B3ull, 1, {
    {6,  0xFFA080, 0xA65478A8B2DC3E74ull, kIconPower,            {kPowerUp, kToggle}},
    {12, 0xC060FF, 0xAC047F9B7028ABB6ull, 0xCC8D04AE93929358ull, {kCurrentUp}},
    {18, 0xFFA0D0, 0x797AA2473BAC6A17ull, kIconMaxHp,            {kMaxHpUp, kToggle}},
    {25, 0x60FFE0, 0x382B70DCAF159F51ull, kIconHeal,             {kPercentHeal, kToggle}},
});

// With a single level the cycle is 10: a counter of 0 to 9 selects nothing, and any counter of 10
// or more selects this level. Flag 0 keeps this table out of the supercharge award.
const FlowerTable kFlowerTableWhite(0x279DB99F9AEFD82Eull, 0, {
    {10, 0xD0D0D0, 0x241471ECEA2B9889ull, kIconPower, {kPowerUp}},
});

// Worked with the normal table, whose cycle is 25. A counter of 37 gives one full cycle and
// remainder 12; thresholds 5 and 10 fit and 15 stops the scan, so the index is 1. A counter of 50
// gives remainder 0, no threshold fits, and the two full cycles make the index 4. A counter of 3
// gives -1. Integer division truncates toward zero, so a negative counter gives a negative
// remainder and -1.
int flowerLevelIndex(const FlowerTable& table, int32_t counter) {
    const std::vector<FlowerLevel>& levels = table.levels();
    const int32_t cycle = table.cycle();
    const int32_t fullCycles = counter / cycle;
    const int32_t remainder = counter % cycle;
    int index = -1;
    for (const FlowerLevel& level : levels) {
        if (level.threshold > remainder) break;
        ++index;
    }
    if (index < 0 && fullCycles >= 1) index = static_cast<int>(levels.size()) - 1;
    return index;
}

const FlowerLevel* flowerLevelOf(const FlowerTable& table, int32_t counter) {
    const int index = flowerLevelIndex(table, counter);
    return index < 0 ? nullptr : &table.levels()[static_cast<size_t>(index)];
}

// Switching on StrCode values needs them to be compile-time constants. Any unmatched code, 0
// included, falls back to the white table.
const FlowerTable& flowerTableForItem(StringCode heldItemCode) {
    switch (heldItemCode) {
        case StrCode("flowerNormal"): return kFlowerTableNormal;
        case StrCode("flowerNewbie"): return kFlowerTableNewbie;
        case StrCode("flowerGraze"): return kFlowerTableGraze;
        case StrCode("flowerCharge"): return kFlowerTableCharge;
        default: return kFlowerTableWhite;
    }
}
