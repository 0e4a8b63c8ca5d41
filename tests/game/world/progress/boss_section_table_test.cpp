// The boss and section table, row by row, restated from the design table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/progress/boss_section.h"

namespace {

struct Member {
    int slot;
    StringCode kind;
    const char* animation;
    const char* setup;  // null = none
    const char* phase;
    const char* lose;
};

struct Option {
    float weight;
    StringCode bgm;
    int condition;
};

struct Expected {
    const char* name;
    int scenario, stage, section, phaseIndex, phaseCount;
    std::vector<Member> members;
    const char* lead;  // null = none
    std::vector<StringCode> markers;
    std::vector<const char*> layers;
    std::vector<Option> options;
    std::vector<int> limits;  // EASY, NORMAL, then the three harder difficulties alike
    int medals[3][2];
    bool special;
};

StringCode S(const char* name) { return StrCode(name); }
std::vector<StringCode> N(StringCode c, int n) { return std::vector<StringCode>(n, c); }

// Members of each boss, with this row's phase keys.
Member Tovia(const char* phase) { return {0, 0x72666af71db3ee00ull, "ap_tovia", nullptr, phase, "mp_1boss_tovia_win_p"}; }
Member Nadele(const char* phase) { return {0, 0xbef43344ea3016c3ull, "ap_nadele", nullptr, phase, "mp_2boss_nadele_win_p"}; }
Member Hollin(const char* phase) { return {0, 0xa3508f3434aa0deeull, "ap_holchan", nullptr, phase, "mp_3boss_holchan_win_p"}; }
std::vector<Member> Gaepel(const char* pelia, const char* gaela) {
    return {{1, 0x001ae46cbd255743ull, "ap_pelia", nullptr, pelia, "mp_4boss_pelia_win_p"},
            {2, 0xbf24db9f5f1ebdaeull, "ap_gaela", nullptr, gaela, "mp_4boss_gaela_win_p"}};
}
Member Dorena(const char* phase) { return {0, 0x7265f7a2ae8f369full, "ap_dorena", nullptr, phase, "mp_sc2_boss1_dorena_win_p"}; }
Member Pomi(int slot, const char* phase) { return {slot, 0xbf19f1fbf6ac6ac6ull, "ap_3fpomi", nullptr, phase, "mp_sc2_boss2_3fpomi_win_p"}; }
Member Rone(int slot, const char* phase) { return {slot, 0xbef1260a2d0c79a5ull, "ap_3frone", nullptr, phase, "mp_sc2_boss2_3frone_win_p"}; }
Member Zoli(int slot, const char* phase) { return {slot, 0xbf62b585e5ab7b27ull, "ap_3fzoli", nullptr, phase, "mp_sc2_boss2_3fzoli_win_p"}; }
Member Quin(const char* phase, StringCode kind = 0xd8b30d025d247b85ull) {
    return {0, kind, "ap_quin_sc2", nullptr, phase, "mp_sc2_boss3_quin_win_p"};
}
Member Ebril(const char* phase, bool setup) {
    return {0, 0x726464f1532137a4ull, "ap_ebril", setup ? "mp_sc2_boss4_7x7ready" : nullptr, phase, "mp_sc2_boss4_ebril_win_p"};
}

const std::vector<Option> kTovia = {{1.0f, 0x054925f114a81310ull, 0}, {1.0f, 0x1ba7207ae64dbf73ull, 0}, {0.5f, 0x3628f0b231b71b52ull, 0}};
const std::vector<Option> kNadele = {{1.0f, 0x912fb784c3a57ed3ull, 0}, {0.67f, 0x8b5ed87f5b322330ull, 0},
                                     {0.33f, 0xed096b4cc5879611ull, 0}, {0.5f, 0x271c73371e48ba76ull, 0}};
std::vector<Option> HollinOptions(float second) {
    return {{1.0f, 0xc83d1a8465012c12ull, 0}, {second, 0xa52364b8f84c4771ull, 0}, {1.0f, 0xc90f16b739c00450ull, 0}, {0.3f, 0x9be8b705e8861db7ull, 1}};
}
const std::vector<Option> kGaepel = {{1.0f, 0x00f590c1e1b4f7d5ull, 0}, {1.0f, 0xdec247795f3a2b36ull, 0},
                                     {0.3f, 0x8cdd13182be73f17ull, 0}, {0.6f, 0x90b2ad32adf37270ull, 2}};
const std::vector<Option> kDorena = {{1.0f, 0x793443adeefb6173ull, 0}, {1.0f, 0xa7bc02be0bfa7110ull, 0}, {0.4f, 0x5e2ee43bd1d75731ull, 0}};
const Option kTrioA{1.0f, 0x5e756ac587a474f0ull, 0}, kTrioB{1.0f, 0xe7a50df3a35faf13ull, 3}, kTrioC{1.0f, 0x613ab8e174679bb2ull, 0},
    kTrioD{1.0f, 0xdc770e577b9536d5ull, 0}, kTrioE{1.0f, 0x560cb9454c9d2374ull, 1};
const std::vector<Option> kQuin = {{1.0f, 0x6bb0b5384846e8f1ull, 0}, {1.0f, 0x01afca0515068a92ull, 4}, {2.0f, 0x01afca0515068a92ull, 5}};
const std::vector<Option> kQuinLate = {{1.0f, 0x6bb0b5384846e8f1ull, 0}, {1.0f, 0x01afca0515068a92ull, 4}, {2.0f, 0x01afca0515068a92ull, 5},
                                       {1.0f, 0x6e74bbdfb894cdb3ull, 0}, {1.0f, 0xf68311dd69b15454ull, 3}};
const std::vector<Option> kEbril = {{0.9f, 0x4b9af5a184687b76ull, 0}, {0.3f, 0x6a90f9e4b05a2595ull, 0},
                                    {1.0f, 0x3096dda3e3b9b334ull, 0}, {1.0f, 0xc36cf9f1e9f47c53ull, 0}};

const std::vector<int> kToviaLimits = {23, 12, 35, 9, 20, 12, 30, 9, 15, 12, 23, 9};
const std::vector<int> kNadeleLimits = {23, 15, 35, 11, 20, 15, 30, 11, 15, 15, 23, 11};
const std::vector<int> kHollinLimits = {23, 18, 35, 13, 20, 18, 30, 13, 15, 18, 23, 13};
const std::vector<int> kGaepelLimits = {23, 20, 35, 15, 20, 20, 30, 15, 15, 20, 23, 15};
const std::vector<int> kDorenaLimits = {15, 12, 23, 9, 12, 12, 16, 9, 10, 12, 15, 9};
const std::vector<int> kTrioLimits = {18, 15, 27, 11, 15, 15, 23, 11, 13, 15, 18, 11};
const std::vector<int> kQuinLimits = {21, 18, 30, 13, 18, 18, 27, 13, 15, 18, 21, 13};
const std::vector<int> kEbrilLimits = {24, 20, 36, 15, 21, 20, 30, 15, 17, 20, 24, 15};

const StringCode kTrio = 0xac45c40ac4fff3c8ull, kPomiM = 0x000000310bc9d87aull, kRoneM = 0x000000017c6d9693ull,
                 kZoliM = 0x000000017c790851ull, kQuinM = 0x7263c03e933d9926ull, kEbrilM = 0x037767f4af52ec79ull;
const char* const kBoth = "Pelia Wolcourt & Gaela Corvane";

std::vector<Expected> ExpectedTable() {
    const std::vector<Member> trio1 = {Pomi(0, "mp_sc2_boss2_3fpomi01"), Rone(1, "mp_sc2_boss2_3frone01"), Zoli(2, "mp_sc2_boss2_3fzoli01")};
    return {
        {"Tovia Orlaine", 1, 1, 1, 0, 2, {Tovia("mp_1boss_tovia01")}, nullptr, {S("tovia")}, {"boss1-tovia"}, kTovia, kToviaLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Tovia Orlaine", 1, 1, 2, 1, 2, {Tovia("mp_1boss_tovia02")}, nullptr, {S("tovia")}, {"boss1-tovia"}, kTovia, kToviaLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Tovia Orlaine", 1, 1, 99, 0, 2, {Tovia("mp_1boss_tovia01")}, nullptr, N(S("tovia"), 2), {"boss1-tovia"}, kTovia, kToviaLimits, {{2, 0}, {0, 0}, {0, 5}}, false},
        {"Nadele Fosbrook", 1, 2, 1, 0, 2, {Nadele("mp_2boss_nadele01")}, nullptr, {S("nadele")}, {"boss2-nadele"}, kNadele, kNadeleLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Nadele Fosbrook", 1, 2, 2, 1, 2, {Nadele("mp_2boss_nadele02")}, nullptr, {S("nadele")}, {"boss2-nadele"}, kNadele, kNadeleLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Nadele Fosbrook", 1, 2, 99, 0, 2, {Nadele("mp_2boss_nadele01")}, nullptr, N(S("nadele"), 2), {"boss2-nadele"}, kNadele, kNadeleLimits, {{2, 0}, {0, 0}, {0, 5}}, false},
        {"Hollin Amvery", 1, 3, 1, 0, 4, {Hollin("mp_3boss_holchan01")}, nullptr, {S("holchan")}, {"boss3-holchan"}, HollinOptions(1.0f), kHollinLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Hollin Amvery", 1, 3, 2, 1, 4, {Hollin("mp_3boss_holchan02")}, nullptr, {S("holchan")}, {"boss3-holchan"}, HollinOptions(1.0f), kHollinLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Hollin Amvery", 1, 3, 3, 2, 4, {Hollin("mp_3boss_holchan03")}, nullptr, {S("holchan")}, {"boss3-holchan"}, HollinOptions(5.7f), kHollinLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Hollin Amvery", 1, 3, 4, 3, 4, {Hollin("mp_3boss_holchan04")}, nullptr, {S("holchan")}, {"boss3-holchan"}, HollinOptions(1.0f), kHollinLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Hollin Amvery", 1, 3, 99, 0, 4, {Hollin("mp_3boss_holchan01")}, nullptr, N(S("holchan"), 4), {"boss3-holchan"}, HollinOptions(1.0f), kHollinLimits, {{2, 0}, {0, 0}, {0, 5}}, false},
        {kBoth, 1, 4, 1, 0, 6, Gaepel("mp_4boss_pelia01", "mp_4boss_gaela01"), "mp_4boss_pelia01", {S("gaepel")}, {"boss4-gaepel"}, kGaepel, kGaepelLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Pelia Wolcourt", 1, 4, 2, 1, 6, Gaepel("mp_4boss_pelia02", "mp_4boss_gaela02"), "mp_4boss_pelia02", {S("pelia")}, {"boss4-gaepel"}, kGaepel, kGaepelLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {kBoth, 1, 4, 3, 2, 6, Gaepel("mp_4boss_pelia03", "mp_4boss_gaela03"), "mp_4boss_pelia03", {S("gaepel")}, {"boss4-gaepel"}, kGaepel, kGaepelLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Gaela Corvane", 1, 4, 4, 3, 6, Gaepel("mp_4boss_pelia04", "mp_4boss_gaela04"), "mp_4boss_gaela04", {S("gaela")}, {"boss4-gaepel"}, kGaepel, kGaepelLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {kBoth, 1, 4, 5, 4, 6, Gaepel("mp_4boss_pelia05", "mp_4boss_gaela05"), "mp_4boss_pelia05", {S("gaepel")}, {"boss4-gaepel"}, kGaepel, kGaepelLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {kBoth, 1, 4, 6, 5, 6, Gaepel("mp_4boss_pelia06", "mp_4boss_gaela06"), "mp_4boss_pelia06", {S("gaepel")}, {"boss4-gaepel"}, kGaepel, kGaepelLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {kBoth, 1, 4, 99, 0, 6, Gaepel("mp_4boss_pelia01", "mp_4boss_gaela01"), "mp_4boss_pelia01",
         {S("gaepel"), S("gaepel"), S("gaela"), S("gaepel"), S("pelia"), S("gaepel")}, {"boss4-gaepel"}, kGaepel, kGaepelLimits, {{0, 0}, {0, 2}, {0, 7}}, false},
        {"Tovia Orlaine", 1, 99, 99, 0, 2, {Tovia("mp_1boss_tovia01")}, nullptr, N(S("tovia"), 2), {"boss1-tovia"}, {}, kToviaLimits, {{0, 0}, {0, 15}, {0, -1}}, false},

        {"Dorena", 2, 1, 1, 0, 2, {Dorena("mp_sc2_boss1_dorena01")}, nullptr, {S("dorena")}, {"sc2-boss1-dorena"}, kDorena, kDorenaLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Dorena", 2, 1, 2, 1, 2, {Dorena("mp_sc2_boss1_dorena02")}, nullptr, {S("dorena")}, {"sc2-boss1-dorena"}, kDorena, kDorenaLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Dorena", 2, 1, 99, 0, 2, {Dorena("mp_sc2_boss1_dorena01")}, nullptr, N(S("dorena"), 2), {"sc2-boss1-dorena"}, kDorena, kDorenaLimits, {{2, 0}, {0, 0}, {0, 5}}, false},
        {"The Dewlight Trio", 2, 2, 1, 0, 3, trio1, "mp_sc2_boss2_3fpomi01", {kTrio}, {"sc2-boss2-0-fairies"}, {kTrioA, kTrioB, kTrioC, kTrioD, kTrioE}, kTrioLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Pomi Ashbell", 2, 2, 2, 1, 3, {Pomi(0, "mp_sc2_boss2_3fpomi02"), Rone(1, "mp_sc2_boss2_3frone_absent"), Zoli(2, "mp_sc2_boss2_3fzoli_absent")},
         "mp_sc2_boss2_3fpomi02", {kPomiM}, {"sc2-boss2-1-solar"}, {kTrioA, kTrioB}, kTrioLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Rone Ivelle", 2, 2, 3, 1, 3, {Rone(0, "mp_sc2_boss2_3frone02"), Zoli(1, "mp_sc2_boss2_3fzoli_absent"), Pomi(2, "mp_sc2_boss2_3fpomi_absent")},
         "mp_sc2_boss2_3frone02", {kRoneM}, {"sc2-boss2-2-lunar"}, {kTrioA, kTrioC}, kTrioLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Zoli Vistrel", 2, 2, 4, 1, 3, {Zoli(0, "mp_sc2_boss2_3fzoli02"), Pomi(1, "mp_sc2_boss2_3fpomi_absent"), Rone(2, "mp_sc2_boss2_3frone_absent")},
         "mp_sc2_boss2_3fzoli02", {kZoliM}, {"sc2-boss2-3-stellar"}, {kTrioA, kTrioD}, kTrioLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"The Dewlight Trio", 2, 2, 5, 2, 3, {Pomi(0, "mp_sc2_boss2_3fpomi03"), Rone(1, "mp_sc2_boss2_3frone03"), Zoli(2, "mp_sc2_boss2_3fzoli03")},
         "mp_sc2_boss2_3fpomi03", {kTrio}, {"sc2-boss2-0-fairies"}, {kTrioA, kTrioE}, kTrioLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"The Dewlight Trio", 2, 2, 99, 0, 5, trio1, nullptr, {kTrio, kZoliM, kRoneM, kPomiM, kTrio},
         {"sc2-boss2-0-fairies", "sc2-boss2-1-solar", "sc2-boss2-2-lunar", "sc2-boss2-3-stellar"},
         {kTrioA, kTrioE, {1.6f, 0xdf3c5c7368585d97ull, 3}, {0.4f, 0x58d2076139604a36ull, 3}}, kTrioLimits, {{2, 0}, {0, 0}, {0, 6}}, false},
        {"Motlequin", 2, 3, 1, 0, 5, {Quin("mp_sc2_boss3_quin01")}, nullptr, {kQuinM}, {"sc2-boss3-quin"}, kQuin, kQuinLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Motlequin", 2, 3, 2, 1, 5, {Quin("mp_sc2_boss3_quin02")}, nullptr, {kQuinM}, {"sc2-boss3-quin"}, kQuin, kQuinLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Motlequin", 2, 3, 3, 2, 5, {Quin("mp_sc2_boss3_quin03")}, nullptr, {kQuinM}, {"sc2-boss3-quin"}, kQuin, kQuinLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Motlequin", 2, 3, 4, 3, 5, {Quin("mp_sc2_boss3_quin04", 0xd8b271077560d645ull)}, nullptr, {kQuinM}, {"sc2-boss3-quin"}, kQuinLate, kQuinLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Motlequin", 2, 3, 5, 4, 5, {Quin("mp_sc2_boss3_quin05", 0xd8b271077560d645ull)}, nullptr, {kQuinM}, {"sc2-boss3-quin"}, kQuinLate, kQuinLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Motlequin", 2, 3, 99, 0, 5, {Quin("mp_sc2_boss3_quin01")}, nullptr, N(kQuinM, 5), {"sc2-boss3-quin"}, kQuin, kQuinLimits, {{2, 0}, {0, 0}, {0, 6}}, false},
        {"Ebril Gorrit", 2, 4, 1, 0, 8, {Ebril("mp_sc2_boss4_ebril01", false)}, nullptr, {kEbrilM}, {"sc2-boss4-ebril"}, kEbril, kEbrilLimits, {{3, 0}, {0, 0}, {0, 3}}, true},
        {"Ebril Gorrit", 2, 4, 2, 1, 8, {Ebril("mp_sc2_boss4_ebril02", true)}, nullptr, {kEbrilM}, {"sc2-boss4-ebril"}, kEbril, kEbrilLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Ebril Gorrit", 2, 4, 3, 2, 8, {Ebril("mp_sc2_boss4_ebril03", true)}, nullptr, {kEbrilM}, {"sc2-boss4-ebril"}, kEbril, kEbrilLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Ebril Gorrit", 2, 4, 4, 3, 8, {Ebril("mp_sc2_boss4_ebril04", true)}, nullptr, {kEbrilM}, {"sc2-boss4-ebril"}, kEbril, kEbrilLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Ebril Gorrit", 2, 4, 5, 4, 8, {Ebril("mp_sc2_boss4_ebril05", true)}, nullptr, {kEbrilM}, {"sc2-boss4-ebril"}, kEbril, kEbrilLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Ebril Gorrit", 2, 4, 6, 5, 8, {Ebril("mp_sc2_boss4_ebril06", true)}, nullptr, {kEbrilM}, {"sc2-boss4-ebril"}, kEbril, kEbrilLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Ebril Gorrit", 2, 4, 7, 6, 8, {Ebril("mp_sc2_boss4_ebril07", true)}, nullptr, {kEbrilM}, {"sc2-boss4-ebril"}, kEbril, kEbrilLimits, {{3, 0}, {0, 0}, {0, 3}}, false},
        {"Ebril Gorrit", 2, 4, 8, 7, 8, {Ebril("mp_sc2_boss4_ebril08", true)}, nullptr, {kEbrilM}, {"sc2-boss4-ebril"}, kEbril, kEbrilLimits, {{0, 0}, {0, 3}, {0, 5}}, false},
        {"Ebril Gorrit", 2, 4, 99, 0, 8, {Ebril("mp_sc2_boss4_ebril01", false)}, nullptr, N(kEbrilM, 8), {"sc2-boss4-ebril"}, kEbril, kEbrilLimits, {{0, 0}, {0, 5}, {0, 16}}, false},
        {"Dorena", 2, 99, 99, 0, 2, {Dorena("mp_sc2_boss1_dorena01")}, nullptr, {S("dorena")}, {"sc2-boss1-dorena"}, {}, kDorenaLimits, {{0, 0}, {0, 25}, {0, -1}}, false},
    };
}

StringCode Code(const char* name) { return name ? StrCode(name) : 0; }

TEST(BossSectionTable, EqualsTheDesignRowByRow) {
    const std::vector<BossSection>& table = getBossSectionTable();
    const std::vector<Expected> expected = ExpectedTable();
    ASSERT_EQ(table.size(), 44u);
    ASSERT_EQ(expected.size(), 44u);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const BossSection& row = table[i];
        const Expected& e = expected[i];
        EXPECT_STREQ(row.name, e.name);
        EXPECT_EQ(row.scenario, e.scenario);
        EXPECT_EQ(row.stage, e.stage);
        EXPECT_EQ(row.section, e.section);
        EXPECT_EQ(row.phaseIndex, e.phaseIndex);
        EXPECT_EQ(row.phaseCount, e.phaseCount);
        EXPECT_EQ(row.leadPhaseKey, Code(e.lead));

        BossMember members[kBossSectionMembers]{};
        for (const Member& m : e.members)
            members[m.slot] = {m.kind, StrCode(m.animation), Code(m.setup), StrCode(m.phase), StrCode(m.lose)};
        for (int m = 0; m < kBossSectionMembers; ++m) {
            SCOPED_TRACE("member " + std::to_string(m));
            EXPECT_EQ(row.members[m].kind, members[m].kind);
            EXPECT_EQ(row.members[m].animationKey, members[m].animationKey);
            EXPECT_EQ(row.members[m].setupKey, members[m].setupKey);
            EXPECT_EQ(row.members[m].phaseKey, members[m].phaseKey);
            EXPECT_EQ(row.members[m].practiceLoseKey, members[m].practiceLoseKey);
        }

        for (int m = 0; m < kBossSectionMarkers; ++m)
            EXPECT_EQ(row.markers[m], m < static_cast<int>(e.markers.size()) ? e.markers[m] : 0) << "marker " << m;
        for (int l = 0; l < kBossSectionLayers; ++l)
            EXPECT_EQ(row.bgmLayers[l], l < static_cast<int>(e.layers.size()) ? StrCode(e.layers[l]) : 0) << "layer " << l;
        for (int o = 0; o < kBossBgmOptions; ++o) {
            const Option want = o < static_cast<int>(e.options.size()) ? e.options[o] : Option{0.0f, 0, 0};
            EXPECT_EQ(row.bgmOptions[o].weight, want.weight) << "option " << o;
            EXPECT_EQ(row.bgmOptions[o].bgmId, want.bgm) << "option " << o;
            EXPECT_EQ(row.bgmOptions[o].condition, want.condition) << "option " << o;
        }
        for (int d = 0; d < kBossSectionDifficulties; ++d)
            for (int k = 0; k < kBossSectionLimits; ++k)
                EXPECT_EQ(row.limits[d][k], e.limits[(d < 2 ? d : 2) * 4 + k]) << "difficulty " << d << " limit " << k;
        for (int g = 0; g < kMedalGrades; ++g) {
            EXPECT_EQ(row.medalRules[g][0], e.medals[g][0]) << "grade " << g;
            EXPECT_EQ(row.medalRules[g][1], e.medals[g][1]) << "grade " << g;
        }
        EXPECT_EQ(row.special != 0, e.special);
    }
}

TEST(BossSectionTable, BuiltOnceAndKeptInPlace) {
    std::vector<BossSection>& first = getBossSectionTable();
    const BossSection* rows = first.data();
    EXPECT_EQ(&getBossSectionTable(), &first);
    EXPECT_EQ(getBossSectionTable().data(), rows);
    EXPECT_EQ(getBossSectionTable().size(), 44u);
}

}  // namespace
