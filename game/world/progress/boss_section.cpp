/*
 * Builds the table of boss sections, picks a BGM for a section and keeps the medal records. Each
 * spec row joins a BossSpec (members, default BGM, per-difficulty limits) with the section's phase
 * keys, markers, medal rules, BGM options and extras; MakeRow flattens that into a BossSection,
 * and the table is built once into bossSectionStorage. chooseBossBgm draws a weighted option for
 * the matching rows, rerolls while the option's condition fails, and writes the result to the
 * row's chosenBgm. The conditions read medal counts, clear records and the tempo of the BGM in
 * play, and medals are read from the game store under names formatted from the section and
 * difficulty.
 */
#include "game/world/progress/boss_section.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/random_generators.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/stage_records.h"

namespace {

// kMaxBgmDraws caps the rerolls in ChooseRowBgm; kAnyDifficulty is the difficulty countMedals
// formats into medal names when it is given a negative one.
constexpr int kMaxBgmDraws = 100;
constexpr int kSilverMedalsForCondition1 = 2;
constexpr double kFastTempo = 195.0;
constexpr double kFasterTempo = 200.0;
constexpr int kAnyDifficulty = 9999;

// Shorthand that keeps the marker lists in Rows short.
StringCode S(const char* name) { return StrCode(name); }

// ---- codes known only as numbers ----------------------------------------------
// Entity kinds (sprite families) of the boss bodies.
constexpr StringCode kToviaKind = 0x72666af71db3ee00ull;    // Tovia Orlaine
constexpr StringCode kNadeleKind = 0xbef43344ea3016c3ull;   // Nadele Fosbrook
constexpr StringCode kHollinKind = 0xa3508f3434aa0deeull;   // Hollin Amvery
constexpr StringCode kPeliaKind = 0x001ae46cbd255743ull;    // Pelia Wolcourt
constexpr StringCode kGaelaKind = 0xbf24db9f5f1ebdaeull;    // Gaela Corvane
constexpr StringCode kDorenaKind = 0x7265f7a2ae8f369full;   // Dorena
constexpr StringCode kPomiKind = 0xbf19f1fbf6ac6ac6ull;     // Pomi Ashbell of the Dewlight Trio
constexpr StringCode kRoneKind = 0xbef1260a2d0c79a5ull;     // Rone Ivelle of the Dewlight Trio
constexpr StringCode kZoliKind = 0xbf62b585e5ab7b27ull;     // Zoli Vistrel of the Dewlight Trio
constexpr StringCode kQuinKind = 0xd8b30d025d247b85ull;     // Motlequin
constexpr StringCode kQuinLateKind = 0xd8b271077560d645ull; // Motlequin in his last two phases
constexpr StringCode kEbrilKind = 0x726464f1532137a4ull;    // Ebril Gorrit

// Boss-display markers.
constexpr StringCode kTrioMarker = 0xac45c40ac4fff3c8ull;   // the Dewlight Trio together
constexpr StringCode kPomiMarker = 0x000000310bc9d87aull;   // Pomi alone
constexpr StringCode kRoneMarker = 0x000000017c6d9693ull;   // Rone alone
constexpr StringCode kZoliMarker = 0x000000017c790851ull;   // Zoli alone
constexpr StringCode kQuinMarker = 0x7263c03e933d9926ull;   // Motlequin
constexpr StringCode kEbrilMarker = 0x037767f4af52ec79ull;  // Ebril Gorrit

// The BGMs a boss fight may draw instead of its default one, numbered in the
// order the fight lists them.
constexpr StringCode kToviaBgm1 = 0x054925f114a81310ull;
constexpr StringCode kToviaBgm2 = 0x1ba7207ae64dbf73ull;
constexpr StringCode kToviaBgm3 = 0x3628f0b231b71b52ull;
constexpr StringCode kNadeleBgm1 = 0x912fb784c3a57ed3ull;
constexpr StringCode kNadeleBgm2 = 0x8b5ed87f5b322330ull;
constexpr StringCode kNadeleBgm3 = 0xed096b4cc5879611ull;
constexpr StringCode kNadeleBgm4 = 0x271c73371e48ba76ull;
constexpr StringCode kHollinBgm1 = 0xc83d1a8465012c12ull;
constexpr StringCode kHollinBgm2 = 0xa52364b8f84c4771ull;
constexpr StringCode kHollinBgm3 = 0xc90f16b739c00450ull;
constexpr StringCode kHollinBgm4 = 0x9be8b705e8861db7ull;
constexpr StringCode kGaepelBgm1 = 0x00f590c1e1b4f7d5ull;
constexpr StringCode kGaepelBgm2 = 0xdec247795f3a2b36ull;
constexpr StringCode kGaepelBgm3 = 0x8cdd13182be73f17ull;
constexpr StringCode kGaepelBgm4 = 0x90b2ad32adf37270ull;
constexpr StringCode kDorenaBgm1 = 0x793443adeefb6173ull;
constexpr StringCode kDorenaBgm2 = 0xa7bc02be0bfa7110ull;
constexpr StringCode kDorenaBgm3 = 0x5e2ee43bd1d75731ull;
constexpr StringCode kTrioBgmPlain = 0x5e756ac587a474f0ull;
constexpr StringCode kTrioBgmCleared = 0xe7a50df3a35faf13ull;
constexpr StringCode kTrioBgmLunar = 0x613ab8e174679bb2ull;
constexpr StringCode kTrioBgmStellar = 0xdc770e577b9536d5ull;
constexpr StringCode kTrioBgmSilver = 0x560cb9454c9d2374ull;
constexpr StringCode kTrioBgmWhole1 = 0xdf3c5c7368585d97ull;
constexpr StringCode kTrioBgmWhole2 = 0x58d2076139604a36ull;
constexpr StringCode kQuinBgm1 = 0x6bb0b5384846e8f1ull;
constexpr StringCode kQuinBgmFast = 0x01afca0515068a92ull;
constexpr StringCode kQuinBgmLate1 = 0x6e74bbdfb894cdb3ull;
constexpr StringCode kQuinBgmLate2 = 0xf68311dd69b15454ull;
constexpr StringCode kEbrilBgm1 = 0x4b9af5a184687b76ull;
constexpr StringCode kEbrilBgm2 = 0x6a90f9e4b05a2595ull;
constexpr StringCode kEbrilBgm3 = 0x3096dda3e3b9b334ull;
constexpr StringCode kEbrilBgm4 = 0xc36cf9f1e9f47c53ull;

// ---- what the rows of one boss share -----------------------------------------
// A member of one boss, placed at `slot` of the member array.
struct MemberSpec {
    // Index into BossSection::members; a boss with two members uses slots 1 and 2, leaving slot 0
    // empty.
    int slot;
    StringCode kind;
    const char* animation;
    const char* practiceLose;
};

// The parts shared by every row of one boss; a row points at it and adds its own per-section data.
struct BossSpec {
    const char* defaultBgm;
    std::vector<MemberSpec> members;
    // EASY, NORMAL, then HARD for the three hardest difficulties.
    int32_t limits[3][kBossSectionLimits];
};

// Each of these has slot 0; TrioLedBy sets the real slots on its own copies.
const MemberSpec kPomi{0, kPomiKind, "ap_3fpomi", "mp_sc2_boss2_3fpomi_win_p"};
const MemberSpec kRone{0, kRoneKind, "ap_3frone", "mp_sc2_boss2_3frone_win_p"};
const MemberSpec kZoli{0, kZoliKind, "ap_3fzoli", "mp_sc2_boss2_3fzoli_win_p"};
// The trio's members in slots 0, 1 and 2, the one the section is about first.
std::vector<MemberSpec> TrioLedBy(MemberSpec a, MemberSpec b, MemberSpec c) {
    // The arguments are copies, so the shared constants keep slot 0 and the same member can sit in
    // a different slot in each trio spec.
    a.slot = 0;
    b.slot = 1;
    c.slot = 2;
    return {a, b, c};
}
// One set of limits shared by all four trio specs.
#define TRIO_LIMITS {{18, 15, 27, 11}, {15, 15, 23, 11}, {13, 15, 18, 11}}

const BossSpec kTovia{"boss1-tovia", {{0, kToviaKind, "ap_tovia", "mp_1boss_tovia_win_p"}},
                      {{23, 12, 35, 9}, {20, 12, 30, 9}, {15, 12, 23, 9}}};
const BossSpec kNadele{"boss2-nadele", {{0, kNadeleKind, "ap_nadele", "mp_2boss_nadele_win_p"}},
                       {{23, 15, 35, 11}, {20, 15, 30, 11}, {15, 15, 23, 11}}};
const BossSpec kHollin{"boss3-holchan", {{0, kHollinKind, "ap_holchan", "mp_3boss_holchan_win_p"}},
                       {{23, 18, 35, 13}, {20, 18, 30, 13}, {15, 18, 23, 13}}};
// Two members, in slots 1 and 2, so every row of this boss lists two phase keys.
const BossSpec kGaepel{"boss4-gaepel",
                       {{1, kPeliaKind, "ap_pelia", "mp_4boss_pelia_win_p"},
                        {2, kGaelaKind, "ap_gaela", "mp_4boss_gaela_win_p"}},
                       {{23, 20, 35, 15}, {20, 20, 30, 15}, {15, 20, 23, 15}}};
const BossSpec kDorena{"sc2-boss1-dorena", {{0, kDorenaKind, "ap_dorena", "mp_sc2_boss1_dorena_win_p"}},
                       {{15, 12, 23, 9}, {12, 12, 16, 9}, {10, 12, 15, 9}}};
const BossSpec kTrio{"sc2-boss2-0-fairies", TrioLedBy(kPomi, kRone, kZoli), TRIO_LIMITS};
const BossSpec kTrioSolar{"sc2-boss2-1-solar", TrioLedBy(kPomi, kRone, kZoli), TRIO_LIMITS};
// Here the second member leads, so slot 0 holds that member and its phase key comes first in the
// row; for example this spec puts the second, third and first members in slots 0, 1 and 2.
const BossSpec kTrioLunar{"sc2-boss2-2-lunar", TrioLedBy(kRone, kZoli, kPomi), TRIO_LIMITS};
const BossSpec kTrioStellar{"sc2-boss2-3-stellar", TrioLedBy(kZoli, kPomi, kRone), TRIO_LIMITS};
const BossSpec kQuin{"sc2-boss3-quin", {{0, kQuinKind, "ap_quin_sc2", "mp_sc2_boss3_quin_win_p"}},
                     {{21, 18, 30, 13}, {18, 18, 27, 13}, {15, 18, 21, 13}}};
const BossSpec kEbril{"sc2-boss4-ebril", {{0, kEbrilKind, "ap_ebril", "mp_sc2_boss4_ebril_win_p"}},
                      {{24, 20, 36, 15}, {21, 20, 30, 15}, {17, 20, 24, 15}}};
#undef TRIO_LIMITS

// ---- the BGM options of the rows (weight, BGM, condition) ---------------------
using Options = std::vector<BossBgmOption>;
// The options of the rows with stage 99, which leave every BGM option empty.
const Options kNoOptions{};
// Each option is (weight, BGM, condition); weights are relative, so here the first two are each
// drawn with chance 1/2.5 = 0.4 and the third with 0.5/2.5 = 0.2.
const Options kToviaOptions{{1.0f, kToviaBgm1, kBgmAlways}, {1.0f, kToviaBgm2, kBgmAlways},
                            {0.5f, kToviaBgm3, kBgmAlways}};
const Options kNadeleOptions{{1.0f, kNadeleBgm1, kBgmAlways}, {0.67f, kNadeleBgm2, kBgmAlways},
                             {0.33f, kNadeleBgm3, kBgmAlways}, {0.5f, kNadeleBgm4, kBgmAlways}};
const Options kHollinOptions{{1.0f, kHollinBgm1, kBgmAlways}, {1.0f, kHollinBgm2, kBgmAlways},
                             {1.0f, kHollinBgm3, kBgmAlways}, {0.3f, kHollinBgm4, kBgmTwoSilverMedals}};
// The same BGMs as kHollinOptions with the second weighted up: it is drawn with chance 5.7/8,
// about 0.71, against 1/4 in the other sections.
const Options kHollinSection3Options{{1.0f, kHollinBgm1, kBgmAlways}, {5.7f, kHollinBgm2, kBgmAlways},
                                     {1.0f, kHollinBgm3, kBgmAlways}, {0.3f, kHollinBgm4, kBgmTwoSilverMedals}};
const Options kGaepelOptions{{1.0f, kGaepelBgm1, kBgmAlways}, {1.0f, kGaepelBgm2, kBgmAlways},
                             {0.3f, kGaepelBgm3, kBgmAlways}, {0.6f, kGaepelBgm4, kBgmScenarioCleared}};
const Options kDorenaOptions{{1.0f, kDorenaBgm1, kBgmAlways}, {1.0f, kDorenaBgm2, kBgmAlways},
                             {0.4f, kDorenaBgm3, kBgmAlways}};
// Options with a condition are drawn as often as the rest but are rerolled when the condition
// fails, so until the stage is cleared the second option's share moves to the others.
const Options kTrioOpeningOptions{{1.0f, kTrioBgmPlain, kBgmAlways}, {1.0f, kTrioBgmCleared, kBgmStageCleared},
                                  {1.0f, kTrioBgmLunar, kBgmAlways}, {1.0f, kTrioBgmStellar, kBgmAlways},
                                  {1.0f, kTrioBgmSilver, kBgmTwoSilverMedals}};
const Options kTrioSolarOptions{{1.0f, kTrioBgmPlain, kBgmAlways}, {1.0f, kTrioBgmCleared, kBgmStageCleared}};
const Options kTrioLunarOptions{{1.0f, kTrioBgmPlain, kBgmAlways}, {1.0f, kTrioBgmLunar, kBgmAlways}};
const Options kTrioStellarOptions{{1.0f, kTrioBgmPlain, kBgmAlways}, {1.0f, kTrioBgmStellar, kBgmAlways}};
const Options kTrioFinaleOptions{{1.0f, kTrioBgmPlain, kBgmAlways}, {1.0f, kTrioBgmSilver, kBgmTwoSilverMedals}};
const Options kTrioWholeOptions{{1.0f, kTrioBgmPlain, kBgmAlways}, {1.0f, kTrioBgmSilver, kBgmTwoSilverMedals},
                                {1.6f, kTrioBgmWhole1, kBgmStageCleared}, {0.4f, kTrioBgmWhole2, kBgmStageCleared}};
// The fast BGM is listed twice under two tempo conditions: at 200 or more both hold, giving it 3
// of the total weight of 4; from 195 up to 200 only the first holds, so a draw of the third option
// is rerolled.
const Options kQuinOptions{{1.0f, kQuinBgm1, kBgmAlways}, {1.0f, kQuinBgmFast, kBgmTempo195},
                           {2.0f, kQuinBgmFast, kBgmTempo200}};
const Options kQuinLateOptions{{1.0f, kQuinBgm1, kBgmAlways}, {1.0f, kQuinBgmFast, kBgmTempo195},
                               {2.0f, kQuinBgmFast, kBgmTempo200}, {1.0f, kQuinBgmLate1, kBgmAlways},
                               {1.0f, kQuinBgmLate2, kBgmStageCleared}};
const Options kEbrilOptions{{0.9f, kEbrilBgm1, kBgmAlways}, {0.3f, kEbrilBgm2, kBgmAlways},
                            {1.0f, kEbrilBgm3, kBgmAlways}, {1.0f, kEbrilBgm4, kBgmAlways}};

// ---- the rows ------------------------------------------------------------------
// What a few rows add to their boss.
struct RowExtras {
    // The setup key is the same for all members, unlike the phase keys.
    const char* setupKey = nullptr;  // given to every member
    StringCode kind = 0;             // replaces the first member's kind
    uint8_t special = 0;
    // Null entries leave that layer empty; only the whole-fight row of the trio fills them.
    const char* upperLayers[kBossSectionLayers - 1] = {};  // BGM layers 1..3
};

// Phase keys go to the boss's members in slot order.
struct RowSpec {
    // Row data that differs per section; section 99 rows run the whole fight and list one marker
    // per phase.
    const BossSpec* boss;
    const char* name;
    // phaseIndex is the first phase the section starts at; the whole-fight rows start at 0 and
    // cover all phaseCount phases.
    int32_t scenario, stage, section, phaseIndex, phaseCount;
    std::vector<const char*> phaseKeys;
    const char* leadPhaseKey;  // null = none
    std::vector<StringCode> markers;
    // Rows are gold, silver, bronze, each a pair of numbers copied as they are into
    // BossSection::medalRules.
    int32_t medalRules[kMedalGrades][2];  // gold, silver, bronze
    const Options* options;
    RowExtras extras = {};
};

// clang-format off
//  boss, name, scenario, stage, section, phase index, phase count, phase keys, lead phase key,
//  markers, medal rules, BGM options, extras
const std::vector<RowSpec>& Rows() {
    // A function-local static, built on the first call and reused afterwards; MakeRow reads it
    // only while the table is empty.
    static const std::vector<RowSpec> rows = {
    // Scenario 1
    {&kTovia, "Tovia Orlaine", 1, 1, 1, 0, 2, {"mp_1boss_tovia01"}, nullptr,
     {S("tovia")}, {{3, 0}, {0, 0}, {0, 3}}, &kToviaOptions},
    {&kTovia, "Tovia Orlaine", 1, 1, 2, 1, 2, {"mp_1boss_tovia02"}, nullptr,
     {S("tovia")}, {{3, 0}, {0, 0}, {0, 3}}, &kToviaOptions},
    {&kTovia, "Tovia Orlaine", 1, 1, 99, 0, 2, {"mp_1boss_tovia01"}, nullptr,
     {S("tovia"), S("tovia")}, {{2, 0}, {0, 0}, {0, 5}}, &kToviaOptions},
    {&kNadele, "Nadele Fosbrook", 1, 2, 1, 0, 2, {"mp_2boss_nadele01"}, nullptr,
     {S("nadele")}, {{3, 0}, {0, 0}, {0, 3}}, &kNadeleOptions},
    {&kNadele, "Nadele Fosbrook", 1, 2, 2, 1, 2, {"mp_2boss_nadele02"}, nullptr,
     {S("nadele")}, {{3, 0}, {0, 0}, {0, 3}}, &kNadeleOptions},
    {&kNadele, "Nadele Fosbrook", 1, 2, 99, 0, 2, {"mp_2boss_nadele01"}, nullptr,
     {S("nadele"), S("nadele")}, {{2, 0}, {0, 0}, {0, 5}}, &kNadeleOptions},
    {&kHollin, "Hollin Amvery", 1, 3, 1, 0, 4, {"mp_3boss_holchan01"}, nullptr,
     {S("holchan")}, {{3, 0}, {0, 0}, {0, 3}}, &kHollinOptions},
    {&kHollin, "Hollin Amvery", 1, 3, 2, 1, 4, {"mp_3boss_holchan02"}, nullptr,
     {S("holchan")}, {{3, 0}, {0, 0}, {0, 3}}, &kHollinOptions},
    {&kHollin, "Hollin Amvery", 1, 3, 3, 2, 4, {"mp_3boss_holchan03"}, nullptr,
     {S("holchan")}, {{3, 0}, {0, 0}, {0, 3}}, &kHollinSection3Options},
    {&kHollin, "Hollin Amvery", 1, 3, 4, 3, 4, {"mp_3boss_holchan04"}, nullptr,
     {S("holchan")}, {{3, 0}, {0, 0}, {0, 3}}, &kHollinOptions},
    {&kHollin, "Hollin Amvery", 1, 3, 99, 0, 4, {"mp_3boss_holchan01"}, nullptr,
     {S("holchan"), S("holchan"), S("holchan"), S("holchan")}, {{2, 0}, {0, 0}, {0, 5}}, &kHollinOptions},
    {&kGaepel, "Pelia Wolcourt & Gaela Corvane", 1, 4, 1, 0, 6, {"mp_4boss_pelia01", "mp_4boss_gaela01"}, "mp_4boss_pelia01",
     {S("gaepel")}, {{3, 0}, {0, 0}, {0, 3}}, &kGaepelOptions},
    {&kGaepel, "Pelia Wolcourt", 1, 4, 2, 1, 6, {"mp_4boss_pelia02", "mp_4boss_gaela02"}, "mp_4boss_pelia02",
     {S("pelia")}, {{3, 0}, {0, 0}, {0, 3}}, &kGaepelOptions},
    {&kGaepel, "Pelia Wolcourt & Gaela Corvane", 1, 4, 3, 2, 6, {"mp_4boss_pelia03", "mp_4boss_gaela03"}, "mp_4boss_pelia03",
     {S("gaepel")}, {{3, 0}, {0, 0}, {0, 3}}, &kGaepelOptions},
    {&kGaepel, "Gaela Corvane", 1, 4, 4, 3, 6, {"mp_4boss_pelia04", "mp_4boss_gaela04"}, "mp_4boss_gaela04",
     {S("gaela")}, {{3, 0}, {0, 0}, {0, 3}}, &kGaepelOptions},
    {&kGaepel, "Pelia Wolcourt & Gaela Corvane", 1, 4, 5, 4, 6, {"mp_4boss_pelia05", "mp_4boss_gaela05"}, "mp_4boss_pelia05",
     {S("gaepel")}, {{3, 0}, {0, 0}, {0, 3}}, &kGaepelOptions},
    {&kGaepel, "Pelia Wolcourt & Gaela Corvane", 1, 4, 6, 5, 6, {"mp_4boss_pelia06", "mp_4boss_gaela06"}, "mp_4boss_pelia06",
     {S("gaepel")}, {{3, 0}, {0, 0}, {0, 3}}, &kGaepelOptions},
    {&kGaepel, "Pelia Wolcourt & Gaela Corvane", 1, 4, 99, 0, 6, {"mp_4boss_pelia01", "mp_4boss_gaela01"}, "mp_4boss_pelia01",
     {S("gaepel"), S("gaepel"), S("gaela"), S("gaepel"), S("pelia"), S("gaepel")}, {{0, 0}, {0, 2}, {0, 7}}, &kGaepelOptions},
    {&kTovia, "Tovia Orlaine", 1, 99, 99, 0, 2, {"mp_1boss_tovia01"}, nullptr,
     {S("tovia"), S("tovia")}, {{0, 0}, {0, 15}, {0, -1}}, &kNoOptions},
    // Scenario 2
    {&kDorena, "Dorena", 2, 1, 1, 0, 2, {"mp_sc2_boss1_dorena01"}, nullptr,
     {S("dorena")}, {{3, 0}, {0, 0}, {0, 3}}, &kDorenaOptions},
    {&kDorena, "Dorena", 2, 1, 2, 1, 2, {"mp_sc2_boss1_dorena02"}, nullptr,
     {S("dorena")}, {{3, 0}, {0, 0}, {0, 3}}, &kDorenaOptions},
    {&kDorena, "Dorena", 2, 1, 99, 0, 2, {"mp_sc2_boss1_dorena01"}, nullptr,
     {S("dorena"), S("dorena")}, {{2, 0}, {0, 0}, {0, 5}}, &kDorenaOptions},
    {&kTrio, "The Dewlight Trio", 2, 2, 1, 0, 3, {"mp_sc2_boss2_3fpomi01", "mp_sc2_boss2_3frone01", "mp_sc2_boss2_3fzoli01"}, "mp_sc2_boss2_3fpomi01",
     {kTrioMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kTrioOpeningOptions},
    {&kTrioSolar, "Pomi Ashbell", 2, 2, 2, 1, 3, {"mp_sc2_boss2_3fpomi02", "mp_sc2_boss2_3frone_absent", "mp_sc2_boss2_3fzoli_absent"}, "mp_sc2_boss2_3fpomi02",
     {kPomiMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kTrioSolarOptions},
    {&kTrioLunar, "Rone Ivelle", 2, 2, 3, 1, 3, {"mp_sc2_boss2_3frone02", "mp_sc2_boss2_3fzoli_absent", "mp_sc2_boss2_3fpomi_absent"}, "mp_sc2_boss2_3frone02",
     {kRoneMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kTrioLunarOptions},
    {&kTrioStellar, "Zoli Vistrel", 2, 2, 4, 1, 3, {"mp_sc2_boss2_3fzoli02", "mp_sc2_boss2_3fpomi_absent", "mp_sc2_boss2_3frone_absent"}, "mp_sc2_boss2_3fzoli02",
     {kZoliMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kTrioStellarOptions},
    {&kTrio, "The Dewlight Trio", 2, 2, 5, 2, 3, {"mp_sc2_boss2_3fpomi03", "mp_sc2_boss2_3frone03", "mp_sc2_boss2_3fzoli03"}, "mp_sc2_boss2_3fpomi03",
     {kTrioMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kTrioFinaleOptions},
    {&kTrio, "The Dewlight Trio", 2, 2, 99, 0, 5, {"mp_sc2_boss2_3fpomi01", "mp_sc2_boss2_3frone01", "mp_sc2_boss2_3fzoli01"}, nullptr,
     {kTrioMarker, kZoliMarker, kRoneMarker, kPomiMarker, kTrioMarker}, {{2, 0}, {0, 0}, {0, 6}}, &kTrioWholeOptions, {.upperLayers = {"sc2-boss2-1-solar", "sc2-boss2-2-lunar", "sc2-boss2-3-stellar"}}},
    {&kQuin, "Motlequin", 2, 3, 1, 0, 5, {"mp_sc2_boss3_quin01"}, nullptr,
     {kQuinMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kQuinOptions},
    {&kQuin, "Motlequin", 2, 3, 2, 1, 5, {"mp_sc2_boss3_quin02"}, nullptr,
     {kQuinMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kQuinOptions},
    {&kQuin, "Motlequin", 2, 3, 3, 2, 5, {"mp_sc2_boss3_quin03"}, nullptr,
     {kQuinMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kQuinOptions},
    {&kQuin, "Motlequin", 2, 3, 4, 3, 5, {"mp_sc2_boss3_quin04"}, nullptr,
     {kQuinMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kQuinLateOptions, {.kind = kQuinLateKind}},
    {&kQuin, "Motlequin", 2, 3, 5, 4, 5, {"mp_sc2_boss3_quin05"}, nullptr,
     {kQuinMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kQuinLateOptions, {.kind = kQuinLateKind}},
    {&kQuin, "Motlequin", 2, 3, 99, 0, 5, {"mp_sc2_boss3_quin01"}, nullptr,
     {kQuinMarker, kQuinMarker, kQuinMarker, kQuinMarker, kQuinMarker}, {{2, 0}, {0, 0}, {0, 6}}, &kQuinOptions},
    {&kEbril, "Ebril Gorrit", 2, 4, 1, 0, 8, {"mp_sc2_boss4_ebril01"}, nullptr,
     {kEbrilMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kEbrilOptions, {.special = 1}},
    {&kEbril, "Ebril Gorrit", 2, 4, 2, 1, 8, {"mp_sc2_boss4_ebril02"}, nullptr,
     {kEbrilMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kEbrilOptions, {.setupKey = "mp_sc2_boss4_7x7ready"}},
    {&kEbril, "Ebril Gorrit", 2, 4, 3, 2, 8, {"mp_sc2_boss4_ebril03"}, nullptr,
     {kEbrilMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kEbrilOptions, {.setupKey = "mp_sc2_boss4_7x7ready"}},
    {&kEbril, "Ebril Gorrit", 2, 4, 4, 3, 8, {"mp_sc2_boss4_ebril04"}, nullptr,
     {kEbrilMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kEbrilOptions, {.setupKey = "mp_sc2_boss4_7x7ready"}},
    {&kEbril, "Ebril Gorrit", 2, 4, 5, 4, 8, {"mp_sc2_boss4_ebril05"}, nullptr,
     {kEbrilMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kEbrilOptions, {.setupKey = "mp_sc2_boss4_7x7ready"}},
    {&kEbril, "Ebril Gorrit", 2, 4, 6, 5, 8, {"mp_sc2_boss4_ebril06"}, nullptr,
     {kEbrilMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kEbrilOptions, {.setupKey = "mp_sc2_boss4_7x7ready"}},
    {&kEbril, "Ebril Gorrit", 2, 4, 7, 6, 8, {"mp_sc2_boss4_ebril07"}, nullptr,
     {kEbrilMarker}, {{3, 0}, {0, 0}, {0, 3}}, &kEbrilOptions, {.setupKey = "mp_sc2_boss4_7x7ready"}},
    {&kEbril, "Ebril Gorrit", 2, 4, 8, 7, 8, {"mp_sc2_boss4_ebril08"}, nullptr,
     {kEbrilMarker}, {{0, 0}, {0, 3}, {0, 5}}, &kEbrilOptions, {.setupKey = "mp_sc2_boss4_7x7ready"}},
    {&kEbril, "Ebril Gorrit", 2, 4, 99, 0, 8, {"mp_sc2_boss4_ebril01"}, nullptr,
     {kEbrilMarker, kEbrilMarker, kEbrilMarker, kEbrilMarker, kEbrilMarker, kEbrilMarker, kEbrilMarker, kEbrilMarker}, {{0, 0}, {0, 5}, {0, 16}}, &kEbrilOptions},
    {&kDorena, "Dorena", 2, 99, 99, 0, 2, {"mp_sc2_boss1_dorena01"}, nullptr,
     {S("dorena")}, {{0, 0}, {0, 25}, {0, -1}}, &kNoOptions},
    };
    return rows;
}
// clang-format on

BossSection MakeRow(const RowSpec& r) {
    const BossSpec& boss = *r.boss;
    // Value-initialised, so any layer, marker, member field or BGM option the spec does not set
    // stays zero.
    BossSection row{};
    // snprintf truncates a name longer than the buffer and always ends it with a terminator.
    std::snprintf(row.name, sizeof row.name, "%s", r.name);
    row.scenario = r.scenario;
    row.stage = r.stage;
    row.section = r.section;
    // A row without a lead phase key gets code 0.
    row.leadPhaseKey = r.leadPhaseKey ? StrCode(r.leadPhaseKey) : 0;
    row.phaseIndex = r.phaseIndex;
    row.phaseCount = r.phaseCount;
    // Layer 0 is always the boss's default BGM; layers 1 to 3 come only from the row's extras.
    row.bgmLayers[0] = StrCode(boss.defaultBgm);
    for (int i = 1; i < kBossSectionLayers; ++i) {
        if (r.extras.upperLayers[i - 1] != nullptr) row.bgmLayers[i] = StrCode(r.extras.upperLayers[i - 1]);
    }
    for (size_t i = 0; i < r.markers.size(); ++i) row.markers[i] = r.markers[i];
    auto phaseKey = r.phaseKeys.begin();
    // Phase keys are handed out in the order of boss.members, not of slots; for the two-member
    // boss the first key goes to slot 1 and the second to slot 2.
    for (const MemberSpec& spec : boss.members) {
        BossMember& member = row.members[spec.slot];
        member.kind = spec.kind;
        member.animationKey = StrCode(spec.animation);
        member.practiceLoseKey = StrCode(spec.practiceLose);
        if (r.extras.setupKey != nullptr) member.setupKey = StrCode(r.extras.setupKey);
        // Members beyond the listed keys get no phase key, and surplus keys are ignored.
        if (phaseKey != r.phaseKeys.end()) member.phaseKey = StrCode(*phaseKey++);
    }
    // Runs after the member loop so it overwrites the kind that loop set; this gives the later
    // phases of one boss a different kind.
    if (r.extras.kind != 0) row.members[boss.members.front().slot].kind = r.extras.kind;
    // Options are copied in order to the front of bgmOptions; the rest keep weight 0 and are never
    // drawn.
    for (size_t i = 0; i < r.options->size(); ++i) row.bgmOptions[i] = (*r.options)[i];
    // Difficulties 0 and 1 take their own limits and every higher difficulty takes the third set;
    // with d = 4, for example, boss.limits[2] is copied.
    for (int d = 0; d < kBossSectionDifficulties; ++d)
        std::memcpy(row.limits[d], boss.limits[d < 2 ? d : 2], sizeof row.limits[d]);
    row.special = r.extras.special;
    std::memcpy(row.medalRules, r.medalRules, sizeof row.medalRules);
    return row;
}

// The tempo of a registered BGM; false when it has no sound entry.
bool BgmTempo(StringCode bgm, double& tempo) {
    // bgmInfo is the sound controller's table of registered BGMs, keyed by BGM code.
    const auto& entries = SoundControl::GetInstance().bgmInfo;
    const auto it = entries.find(bgm);
    if (it == entries.end()) return false;
    tempo = it->second.bpm;
    return true;
}

bool FastEnough(const BossSection& row, double minimum) {
    const GameControl& game = GameControl::GetInstance();
    // The tempo conditions test the training override BGM when one is set, otherwise the section's
    // layer-0 default BGM, not the option being drawn.
    const StringCode bgm = game.trainingBgmOverride ? game.trainingBgmId : row.bgmLayers[0];
    double tempo = 0.0;
    return BgmTempo(bgm, tempo) && tempo >= minimum;
}

// Draws one option by weight; null when none is taken (all weights 0).
const BossBgmOption* DrawOption(const BossSection& row) {
    // Options beyond the listed ones add 0 to the total.
    double total = 0.0;
    for (const BossBgmOption& option : row.bgmOptions) total += option.weight;
    // h falls in [0, total); the loop walks the weights until h lands inside one, so with weights
    // 1, 1 and 0.5 a draw of 1.7 skips the first (1.7 is not below 1), leaves 0.7 and takes the
    // second.
    double h = RNG_dxlib::GetInstance().DoubleBelow(total);
    for (const BossBgmOption& option : row.bgmOptions) {
        // An option of weight 0 is never taken, since h cannot be below 0.
        if (h < option.weight) return &option;
        h -= option.weight;
    }
    return nullptr;
}

void ChooseRowBgm(BossSection& row) {
    // The first listed option is what the row keeps when no draw passes its condition within the
    // cap.
    const StringCode fallback = row.bgmOptions[0].bgmId;
    row.chosenBgm = fallback;
    // Each draw is independent, so a rare option can still be taken once its condition holds; the
    // cap keeps a row whose conditions all fail from looping forever.
    for (int draw = 0; draw < kMaxBgmDraws; ++draw) {
        const BossBgmOption* option = DrawOption(row);
        if (option) {
            row.chosenBgm = option->bgmId;
            // The returned option keeps its BGM in chosenBgm; otherwise the next line resets it
            // before the next draw.
            if (bossBgmConditionHolds(row, option->condition)) return;
        }
        row.chosenBgm = fallback;
    }
}

}  // namespace

// Returns the shared storage, filled from Rows on the first call; later calls return the same
// vector, so a chosenBgm written by chooseBossBgm persists until the next draw.
std::vector<BossSection>& getBossSectionTable() {
    std::vector<BossSection>& table = bossSectionStorage();
    // Rows are built only while the storage is empty, so rows added to it elsewhere would stop the
    // build.
    if (table.empty()) {
        for (const RowSpec& r : Rows()) table.push_back(MakeRow(r));
    }
    return table;
}

// Conditions not listed below hold, so an option with any other condition is always accepted.
bool bossBgmConditionHolds(const BossSection& row, int condition) {
    switch (condition) {
    case kBgmTwoSilverMedals: {
        int sections = 0, gold = 0, silver = 0, bronze = 0;
        // The count covers every section of the row's scenario and stage, the whole-fight row
        // included, at the current difficulty.
        countMedals(sections, gold, silver, bronze, GameControl::GetInstance().difficulty, row.scenario, row.stage);
        return silver >= kSilverMedalsForCondition1;
    }
    case kBgmScenarioCleared:
        return getScenarioClearCount(row.scenario) != 0;
    case kBgmStageCleared:
        // Section -1 in the record code asks for the stage as a whole rather than any single
        // section.
        return GameStore().GetInt(kStageClearsCategory, stageRecordCode(row.scenario, row.stage, -1)) != 0;
    case kBgmTempo195:
        return FastEnough(row, kFastTempo);
    case kBgmTempo200:
        return FastEnough(row, kFasterTempo);
    default:
        return true;
    }
}

// Returns the index of the row for the exact section, or else the last row with section -1, or 0
// when no row matches, which is also the first row's index.
int chooseBossBgm(int scenario, int stage, int section) {
    std::vector<BossSection>& table = getBossSectionTable();
    int found = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        BossSection& row = table[i];
        // A row for section -1 matches any section of its stage; each row that matches gets a
        // fresh BGM draw.
        if (row.scenario != scenario || row.stage != stage || (row.section != section && row.section != -1)) continue;
        ChooseRowBgm(row);
        found = static_cast<int>(i);
        // An exact match ends the search, so rows after it are not drawn for, while the -1 rows
        // before it were.
        if (row.section == section) return found;
    }
    return found;
}

StringCode medalCode(int scenario, int stage, int section, int difficulty, int grade) {
    // Grades other than gold, silver and bronze format no name.
    const char* suffix = grade == kMedalGold ? "gold" : grade == kMedalSilver ? "silver" : grade == kMedalBronze ? "bronze" : nullptr;
    if (!suffix) return StrCode("");
    char name[96];
    // For example scenario 1, stage 3, section 2, difficulty 1 and gold give
    // "sc1st3boss_2_1_gold".
    std::snprintf(name, sizeof name, "sc%dst%dboss_%d_%d_%s", scenario, stage, section, difficulty, suffix);
    return StrCode(name);
}

bool hasMedal(int scenario, int stage, int section, int difficulty, int grade) {
    // A medal counts once its stored value is above zero.
    return GameStore().GetInt(kMedalCategory, medalCode(scenario, stage, section, difficulty, grade)) > 0;
}

void countMedals(int& sections, int& gold, int& silver, int& bronze, int difficulty, int scenario, int stage) {
    sections = gold = silver = bronze = 0;
    // A negative difficulty reads the medals stored under difficulty 9999 instead of the ones for
    // any real difficulty.
    if (difficulty < 0) difficulty = kAnyDifficulty;
    for (const BossSection& row : getBossSectionTable()) {
        // Scenario and stage -1 each match every row.
        if (scenario != -1 && row.scenario != scenario) continue;
        if (stage != -1 && row.stage != stage) continue;
        // Each row counts as one section, the stage-99 and whole-fight rows included.
        ++sections;
        // The bools add as 0 or 1, so each grade counts one medal per section at most.
        gold += hasMedal(row.scenario, row.stage, row.section, difficulty, kMedalGold);
        silver += hasMedal(row.scenario, row.stage, row.section, difficulty, kMedalSilver);
        bronze += hasMedal(row.scenario, row.stage, row.section, difficulty, kMedalBronze);
    }
}
