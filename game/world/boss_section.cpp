/*
 * Builds the table of boss section rows for two scenarios, once per GameSystems instance, from
 * compact per-boss specs and per-row specs. The table is then used to pick a row's BGM by weighted
 * draw under unlock conditions, and to count the medals stored in the game store.
 * getBossSectionTable fills the table lazily. chooseBossBgm finds rows by scenario, stage and
 * section and writes their chosenBgm. countMedals walks the same table. BGM condition 1 calls
 * countMedals, so the medals earned decide which BGM can be drawn. Some builders patch rows by
 * absolute index, which relies on rows being appended to an empty table in a fixed order.
 */
#include "game/world/boss_section.h"

#include "game/world/game_systems.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/core/random_generators.h"
#include "engine/core/save_file_handler.h"
#include "engine/core/stage_records.h"
#include "engine/media/sound_control.h"
#include "game/world/game_control.h"

namespace {

// After this many failed draws, ChooseRowBgm leaves the row on its first option's BGM.
constexpr int kMaxBgmDraws = 100;
constexpr int kSilverMedalsForCondition1 = 2;
// These are the minimum bpm for BGM conditions 4 (kFastTempo) and 5 (kFasterTempo).
constexpr double kFastTempo = 195.0;
constexpr double kFasterTempo = 200.0;
// countMedals substitutes this value for a negative difficulty, so the medal names it looks up
// contain 9999.
constexpr int kAnyDifficulty = 9999;

// A member of one boss, placed at `slot` of the member array.
struct MemberSpec {
    // This is the index into row.members that MakeRow writes. Two specs with the same slot would
    // land on the same member.
    int slot;
    StringCode kind;
    const char* animation;
    const char* practiceLose;
};

// What the rows of one boss share.
struct BossSpec {
    // Becomes bgmLayers[0], which FastEnough reads the tempo from when no training override is
    // set.
    StringCode defaultBgm;
    std::initializer_list<MemberSpec> members;
    // Copied into row.bgmOptions in list order, starting at index 0.
    std::initializer_list<BossBgmOption> options;
    // EASY, NORMAL, then HARD for the three hardest difficulties.
    int32_t limits[3][kBossSectionLimits];
};

// What differs per row. Phase keys go to the present members in slot order.
struct RowSpec {
    const char* name;
    int32_t scenario, stage, section;
    int32_t phaseIndex, phaseCount;
    std::initializer_list<const char*> phaseKeys;
    const char* leadPhaseKey;  // null = none
    std::initializer_list<StringCode> markers;
    // Copied verbatim into the row, one pair per medal grade.
    int32_t medalRules[kMedalGrades][2];
};

// The row starts value-initialised, so anything not set here is 0. The name is cut to fit by
// snprintf. Phase keys are handed out in the order of boss.members, so a member left over when
// there are fewer keys keeps phaseKey 0. Difficulties 0 and 1 use their own limit rows, and every
// higher difficulty copies limits[2].
BossSection MakeRow(const BossSpec& boss, const RowSpec& r) {
    BossSection row{};
    std::snprintf(row.name, sizeof row.name, "%s", r.name);
    row.scenario = r.scenario;
    row.stage = r.stage;
    row.section = r.section;
    row.leadPhaseKey = r.leadPhaseKey ? StrCode(r.leadPhaseKey) : 0;
    row.phaseIndex = r.phaseIndex;
    row.phaseCount = r.phaseCount;
    row.bgmLayers[0] = boss.defaultBgm;
    int m = 0;
    for (StringCode code : r.markers) row.markers[m++] = code;
    auto phaseKey = r.phaseKeys.begin();
    for (const MemberSpec& spec : boss.members) {
        BossMember& member = row.members[spec.slot];
        member.kind = spec.kind;
        member.animationKey = StrCode(spec.animation);
        member.practiceLoseKey = StrCode(spec.practiceLose);
        if (phaseKey != r.phaseKeys.end()) member.phaseKey = StrCode(*phaseKey++);
    }
    int o = 0;
    for (const BossBgmOption& option : boss.options) row.bgmOptions[o++] = option;
    for (int d = 0; d < kBossSectionDifficulties; ++d)
        std::memcpy(row.limits[d], boss.limits[d < 2 ? d : 2], sizeof row.limits[d]);
    std::memcpy(row.medalRules, r.medalRules, sizeof row.medalRules);
    return row;
}

// After this every option's bgmId is 0, including the fallback at index 0. ChooseRowBgm can then
// only set chosenBgm to 0.
void ClearOptions(BossSection& row) { std::memset(row.bgmOptions, 0, sizeof row.bgmOptions); }

StringCode S(const char* name) { return StrCode(name); }

// Markers repeated `n` times.
std::vector<StringCode> Repeat(StringCode code, int n) { return std::vector<StringCode>(n, code); }

// Marker slots past the vector's length are left at 0.
void SetMarkers(BossSection& row, const std::vector<StringCode>& markers) {
    std::memset(row.markers, 0, sizeof row.markers);
    for (size_t i = 0; i < markers.size(); ++i) row.markers[i] = markers[i];
}

// Appends the rows in this order: indices 0–2 and 3–5 for the first two bosses, 6–9 for the four
// sections of the third boss, 10 for its section-99 row, then the rows of the fourth boss, and
// last a scenario-level row.
void AddScenario1(std::vector<BossSection>& t) {
    const BossSpec tovia{S("boss1-tovia"),
                         {{0, 0x72666af71db3ee00ull, "ap_tovia", "mp_1boss_tovia_win_p"}},
                         {{1.0f, 0x054925f114a81310ull, 0}, {1.0f, 0x1ba7207ae64dbf73ull, 0}, {0.5f, 0x3628f0b231b71b52ull, 0}},
                         {{23, 12, 35, 9}, {20, 12, 30, 9}, {15, 12, 23, 9}}};
    t.push_back(MakeRow(tovia, {"Tovia Orlaine", 1, 1, 1, 0, 2, {"mp_1boss_tovia01"}, nullptr, {S("tovia")}, {{3, 0}, {0, 0}, {0, 3}}}));
    t.push_back(MakeRow(tovia, {"Tovia Orlaine", 1, 1, 2, 1, 2, {"mp_1boss_tovia02"}, nullptr, {S("tovia")}, {{3, 0}, {0, 0}, {0, 3}}}));
    // Section-99 rows have one marker per phase and looser medal rules than single sections. Here
    // that means two markers for a two-phase boss.
    t.push_back(MakeRow(tovia, {"Tovia Orlaine", 1, 1, 99, 0, 2, {"mp_1boss_tovia01"}, nullptr, {S("tovia"), S("tovia")}, {{2, 0}, {0, 0}, {0, 5}}}));

    const BossSpec nadele{S("boss2-nadele"),
                          {{0, 0xbef43344ea3016c3ull, "ap_nadele", "mp_2boss_nadele_win_p"}},
                          {{1.0f, 0x912fb784c3a57ed3ull, 0}, {0.67f, 0x8b5ed87f5b322330ull, 0}, {0.33f, 0xed096b4cc5879611ull, 0}, {0.5f, 0x271c73371e48ba76ull, 0}},
                          {{23, 15, 35, 11}, {20, 15, 30, 11}, {15, 15, 23, 11}}};
    t.push_back(MakeRow(nadele, {"Nadele Fosbrook", 1, 2, 1, 0, 2, {"mp_2boss_nadele01"}, nullptr, {S("nadele")}, {{3, 0}, {0, 0}, {0, 3}}}));
    t.push_back(MakeRow(nadele, {"Nadele Fosbrook", 1, 2, 2, 1, 2, {"mp_2boss_nadele02"}, nullptr, {S("nadele")}, {{3, 0}, {0, 0}, {0, 3}}}));
    t.push_back(MakeRow(nadele, {"Nadele Fosbrook", 1, 2, 99, 0, 2, {"mp_2boss_nadele01"}, nullptr, {S("nadele"), S("nadele")}, {{2, 0}, {0, 0}, {0, 5}}}));

    const BossSpec hollin{S("boss3-holchan"),
                          {{0, 0xa3508f3434aa0deeull, "ap_holchan", "mp_3boss_holchan_win_p"}},
                          {{1.0f, 0xc83d1a8465012c12ull, 0}, {1.0f, 0xa52364b8f84c4771ull, 0}, {1.0f, 0xc90f16b739c00450ull, 0}, {0.3f, 0x9be8b705e8861db7ull, 1}},
                          {{23, 18, 35, 13}, {20, 18, 30, 13}, {15, 18, 23, 13}}};
    const char* holKeys[] = {"mp_3boss_holchan01", "mp_3boss_holchan02", "mp_3boss_holchan03", "mp_3boss_holchan04"};
    // Section i + 1 uses phase index i out of 4 phases, each with its own key.
    for (int i = 0; i < 4; ++i)
        t.push_back(MakeRow(hollin, {"Hollin Amvery", 1, 3, i + 1, i, 4, {holKeys[i]}, nullptr, {S("holchan")}, {{3, 0}, {0, 0}, {0, 3}}}));
    // Index 8 is this boss's third section (6 + 2), which holds only because the table was empty
    // before AddScenario1. The weights become 1.0, 5.7, 1.0 and 0.3, so the second option is drawn
    // with a chance of 5.7 in 8.0.
    t[8].bgmOptions[1].weight = 5.7f;
    // The markers are left empty in MakeRow and filled in by the next line with four copies.
    t.push_back(MakeRow(hollin, {"Hollin Amvery", 1, 3, 99, 0, 4, {holKeys[0]}, nullptr, {}, {{2, 0}, {0, 0}, {0, 5}}}));
    SetMarkers(t.back(), Repeat(S("holchan"), 4));

    // Members are placed only in slots 1 and 2, so slot 0 stays zeroed.
    const BossSpec gaepel{S("boss4-gaepel"),
                          {{1, 0x001ae46cbd255743ull, "ap_pelia", "mp_4boss_pelia_win_p"},
                           {2, 0xbf24db9f5f1ebdaeull, "ap_gaela", "mp_4boss_gaela_win_p"}},
                          {{1.0f, 0x00f590c1e1b4f7d5ull, 0}, {1.0f, 0xdec247795f3a2b36ull, 0}, {0.3f, 0x8cdd13182be73f17ull, 0}, {0.6f, 0x90b2ad32adf37270ull, 2}},
                          {{23, 20, 35, 15}, {20, 20, 30, 15}, {15, 20, 23, 15}}};
    const char* both = "Pelia Wolcourt & Gaela Corvane";
    const char* names[] = {both, "Pelia Wolcourt", both, "Gaela Corvane", both, both};
    const char* markers[] = {"gaepel", "pelia", "gaepel", "gaela", "gaepel", "gaepel"};
    // The keys are formatted with two digits, so section 1 gets "...01". The first key goes to
    // slot 1 and the second to slot 2. The lead key is the slot-2 key when i == 3 and the slot-1
    // key otherwise. The char buffers are reused on each pass, but MakeRow converts them to codes
    // before they change.
    for (int i = 0; i < 6; ++i) {
        char pelia[32], gaela[32];
        std::snprintf(pelia, sizeof pelia, "mp_4boss_pelia%02d", i + 1);
        std::snprintf(gaela, sizeof gaela, "mp_4boss_gaela%02d", i + 1);
        t.push_back(MakeRow(gaepel, {names[i], 1, 4, i + 1, i, 6, {pelia, gaela}, i == 3 ? gaela : pelia, {S(markers[i])},
                                     {{3, 0}, {0, 0}, {0, 3}}}));
    }
    // This section-99 row gets one marker per phase, mixing the joint marker with the two
    // single-member markers.
    t.push_back(MakeRow(gaepel, {both, 1, 4, 99, 0, 6, {"mp_4boss_pelia01", "mp_4boss_gaela01"}, "mp_4boss_pelia01",
                                 {S("gaepel"), S("gaepel"), S("gaela"), S("gaepel"), S("pelia"), S("gaepel")},
                                 {{0, 0}, {0, 2}, {0, 7}}}));

    // The scenario-level row: scenario and stage are both 99. ClearOptions then zeroes its BGM
    // options.
    t.push_back(MakeRow(tovia, {"Tovia Orlaine", 1, 99, 99, 0, 2, {"mp_1boss_tovia01"}, nullptr, {S("tovia"), S("tovia")}, {{0, 0}, {0, 15}, {0, -1}}}));
    ClearOptions(t.back());
}

// Appends six rows for scenario 2, stage 2. The spec lambda gives each row only bgmLayers[0], the
// members and the limits; the loop fills in everything else.
void AddDewlightTrio(std::vector<BossSection>& t) {
    const MemberSpec pomi{0, 0xbf19f1fbf6ac6ac6ull, "ap_3fpomi", "mp_sc2_boss2_3fpomi_win_p"};
    const MemberSpec rone{1, 0xbef1260a2d0c79a5ull, "ap_3frone", "mp_sc2_boss2_3frone_win_p"};
    const MemberSpec zoli{2, 0xbf62b585e5ab7b27ull, "ap_3fzoli", "mp_sc2_boss2_3fzoli_win_p"};
    const int32_t limits[3][kBossSectionLimits] = {{18, 15, 27, 11}, {15, 15, 23, 11}, {13, 15, 18, 11}};
    // The members are taken by value and put in slots 0, 1 and 2, so the argument order decides
    // which member sits in slot 0.
    auto spec = [&](const char* bgm, MemberSpec a, MemberSpec b, MemberSpec c) {
        a.slot = 0;
        b.slot = 1;
        c.slot = 2;
        BossSpec s{S(bgm), {a, b, c}, {}, {}};
        std::memcpy(s.limits, limits, sizeof limits);
        // The empty RowSpec leaves the name, phase keys, markers and medal rules at zero; the loop
        // below fills them.
        return MakeRow(s, {"", 0, 0, 0, 0, 0, {}, nullptr, {}, {}});
    };
    const BossBgmOption plain{1.0f, 0x5e756ac587a474f0ull, 0};
    const BossBgmOption cleared{1.0f, 0xe7a50df3a35faf13ull, 3};
    const BossBgmOption lunar{1.0f, 0x613ab8e174679bb2ull, 0};
    const BossBgmOption stellar{1.0f, 0xdc770e577b9536d5ull, 0};
    const BossBgmOption silver{1.0f, 0x560cb9454c9d2374ull, 1};
    const StringCode trio = 0xac45c40ac4fff3c8ull, pomiMark = 0x000000310bc9d87aull,
                     roneMark = 0x000000017c6d9693ull, zoliMark = 0x000000017c790851ull;

    struct TrioRow {
        const char* name;
        int section, index, count;
        const char* bgm;
        MemberSpec a, b, c;
        const char* keys[3];
        const char* lead;
        std::vector<StringCode> markers;
        int32_t medals[kMedalGrades][2];
        std::vector<BossBgmOption> options;
    };
    // Sections 2–4 each move a different member into slot 0 and give the other two members
    // "_absent" phase keys.
    const TrioRow rows[] = {
        {"The Dewlight Trio", 1, 0, 3, "sc2-boss2-0-fairies", pomi, rone, zoli,
         {"mp_sc2_boss2_3fpomi01", "mp_sc2_boss2_3frone01", "mp_sc2_boss2_3fzoli01"}, "mp_sc2_boss2_3fpomi01", {trio},
         {{3, 0}, {0, 0}, {0, 3}}, {plain, cleared, lunar, stellar, silver}},
        {"Pomi Ashbell", 2, 1, 3, "sc2-boss2-1-solar", pomi, rone, zoli,
         {"mp_sc2_boss2_3fpomi02", "mp_sc2_boss2_3frone_absent", "mp_sc2_boss2_3fzoli_absent"}, "mp_sc2_boss2_3fpomi02",
         {pomiMark}, {{3, 0}, {0, 0}, {0, 3}}, {plain, cleared}},
        {"Rone Ivelle", 3, 1, 3, "sc2-boss2-2-lunar", rone, zoli, pomi,
         {"mp_sc2_boss2_3frone02", "mp_sc2_boss2_3fzoli_absent", "mp_sc2_boss2_3fpomi_absent"}, "mp_sc2_boss2_3frone02",
         {roneMark}, {{3, 0}, {0, 0}, {0, 3}}, {plain, lunar}},
        {"Zoli Vistrel", 4, 1, 3, "sc2-boss2-3-stellar", zoli, pomi, rone,
         {"mp_sc2_boss2_3fzoli02", "mp_sc2_boss2_3fpomi_absent", "mp_sc2_boss2_3frone_absent"}, "mp_sc2_boss2_3fzoli02",
         {zoliMark}, {{3, 0}, {0, 0}, {0, 3}}, {plain, stellar}},
        {"The Dewlight Trio", 5, 2, 3, "sc2-boss2-0-fairies", pomi, rone, zoli,
         {"mp_sc2_boss2_3fpomi03", "mp_sc2_boss2_3frone03", "mp_sc2_boss2_3fzoli03"}, "mp_sc2_boss2_3fpomi03", {trio},
         {{3, 0}, {0, 0}, {0, 3}}, {plain, silver}},
        {"The Dewlight Trio", 99, 0, 5, "sc2-boss2-0-fairies", pomi, rone, zoli,
         {"mp_sc2_boss2_3fpomi01", "mp_sc2_boss2_3frone01", "mp_sc2_boss2_3fzoli01"}, nullptr,
         {trio, zoliMark, roneMark, pomiMark, trio}, {{2, 0}, {0, 0}, {0, 6}},
         {plain, silver, {1.6f, 0xdf3c5c7368585d97ull, 3}, {0.4f, 0x58d2076139604a36ull, 3}}},
    };
    for (const TrioRow& r : rows) {
        BossSection row = spec(r.bgm, r.a, r.b, r.c);
        std::snprintf(row.name, sizeof row.name, "%s", r.name);
        row.scenario = 2;
        row.stage = 2;
        row.section = r.section;
        row.phaseIndex = r.index;
        row.phaseCount = r.count;
        // These keys replace the phase keys for all three slots in this row's member order.
        for (int i = 0; i < 3; ++i) row.members[i].phaseKey = StrCode(r.keys[i]);
        row.leadPhaseKey = r.lead ? StrCode(r.lead) : 0;
        SetMarkers(row, r.markers);
        std::memcpy(row.medalRules, r.medals, sizeof row.medalRules);
        ClearOptions(row);
        // Options are copied only after clearing, so unused slots keep a weight of 0.
        for (size_t i = 0; i < r.options.size(); ++i) row.bgmOptions[i] = r.options[i];
        t.push_back(row);
    }
    // The last row pushed is the section-99 row; it alone gets the three extra BGM layers.
    BossSection& whole = t.back();
    whole.bgmLayers[1] = S("sc2-boss2-1-solar");
    whole.bgmLayers[2] = S("sc2-boss2-2-lunar");
    whole.bgmLayers[3] = S("sc2-boss2-3-stellar");
}

void AddScenario2(std::vector<BossSection>& t) {
    const BossSpec dorena{S("sc2-boss1-dorena"),
                          {{0, 0x7265f7a2ae8f369full, "ap_dorena", "mp_sc2_boss1_dorena_win_p"}},
                          {{1.0f, 0x793443adeefb6173ull, 0}, {1.0f, 0xa7bc02be0bfa7110ull, 0}, {0.4f, 0x5e2ee43bd1d75731ull, 0}},
                          {{15, 12, 23, 9}, {12, 12, 16, 9}, {10, 12, 15, 9}}};
    t.push_back(MakeRow(dorena, {"Dorena", 2, 1, 1, 0, 2, {"mp_sc2_boss1_dorena01"}, nullptr, {S("dorena")}, {{3, 0}, {0, 0}, {0, 3}}}));
    t.push_back(MakeRow(dorena, {"Dorena", 2, 1, 2, 1, 2, {"mp_sc2_boss1_dorena02"}, nullptr, {S("dorena")}, {{3, 0}, {0, 0}, {0, 3}}}));
    t.push_back(MakeRow(dorena, {"Dorena", 2, 1, 99, 0, 2, {"mp_sc2_boss1_dorena01"}, nullptr, {S("dorena"), S("dorena")}, {{2, 0}, {0, 0}, {0, 5}}}));

    AddDewlightTrio(t);

    const StringCode quinMark = 0x7263c03e933d9926ull;
    // The second and third options share one BGM id but need at least 195 bpm and at least 200
    // bpm; a 200 bpm track passes both.
    const BossSpec quin{S("sc2-boss3-quin"),
                        {{0, 0xd8b30d025d247b85ull, "ap_quin_sc2", "mp_sc2_boss3_quin_win_p"}},
                        {{1.0f, 0x6bb0b5384846e8f1ull, 0}, {1.0f, 0x01afca0515068a92ull, 4}, {2.0f, 0x01afca0515068a92ull, 5}},
                        {{21, 18, 30, 13}, {18, 18, 27, 13}, {15, 18, 21, 13}}};
    for (int i = 0; i < 5; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "mp_sc2_boss3_quin%02d", i + 1);
        t.push_back(MakeRow(quin, {"Motlequin", 2, 3, i + 1, i, 5, {key}, nullptr, {quinMark}, {{3, 0}, {0, 0}, {0, 3}}}));
        // Sections 4 and 5 change the member's kind and add options at indices 3 and 4, after the
        // three that come from the spec.
        if (i == 3 || i == 4) {
            BossSection& row = t.back();
            row.members[0].kind = 0xd8b271077560d645ull;
            row.bgmOptions[3] = {1.0f, 0x6e74bbdfb894cdb3ull, 0};
            row.bgmOptions[4] = {1.0f, 0xf68311dd69b15454ull, 3};
        }
    }
    t.push_back(MakeRow(quin, {"Motlequin", 2, 3, 99, 0, 5, {"mp_sc2_boss3_quin01"}, nullptr, {}, {{2, 0}, {0, 0}, {0, 6}}}));
    SetMarkers(t.back(), Repeat(quinMark, 5));

    const StringCode ebrilMark = 0x037767f4af52ec79ull;
    const BossSpec ebril{S("sc2-boss4-ebril"),
                         {{0, 0x726464f1532137a4ull, "ap_ebril", "mp_sc2_boss4_ebril_win_p"}},
                         {{0.9f, 0x4b9af5a184687b76ull, 0}, {0.3f, 0x6a90f9e4b05a2595ull, 0}, {1.0f, 0x3096dda3e3b9b334ull, 0}, {1.0f, 0xc36cf9f1e9f47c53ull, 0}},
                         {{24, 20, 36, 15}, {21, 20, 30, 15}, {17, 20, 24, 15}}};
    // Section 8 (i == 7) has its own medal rules, and sections 2–8 get a setup key.
    for (int i = 0; i < 8; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "mp_sc2_boss4_ebril%02d", i + 1);
        const bool last = i == 7;
        t.push_back(MakeRow(ebril, {"Ebril Gorrit", 2, 4, i + 1, i, 8, {key}, nullptr, {ebrilMark},
                                    {{last ? 0 : 3, 0}, {0, last ? 3 : 0}, {0, last ? 5 : 3}}}));
        if (i >= 1 && i <= 7) t.back().members[0].setupKey = S("mp_sc2_boss4_7x7ready");
    }
    // The index points back to the first of the eight rows just pushed, which is section 1, and
    // flags it special.
    t[t.size() - 8].special = 1;
    t.push_back(MakeRow(ebril, {"Ebril Gorrit", 2, 4, 99, 0, 8, {"mp_sc2_boss4_ebril01"}, nullptr, {}, {{0, 0}, {0, 5}, {0, 16}}}));
    SetMarkers(t.back(), Repeat(ebrilMark, 8));

    t.push_back(MakeRow(dorena, {"Dorena", 2, 99, 99, 0, 2, {"mp_sc2_boss1_dorena01"}, nullptr, {S("dorena")}, {{0, 0}, {0, 25}, {0, -1}}}));
    ClearOptions(t.back());
}

// The tempo of a registered BGM; false when it has no sound entry.
bool BgmTempo(StringCode bgm, double& tempo) {
    const auto& entries = SoundControl::GetInstance().bgmInfo;
    const auto it = entries.find(bgm);
    if (it == entries.end()) return false;
    tempo = it->second.bpm;
    return true;
}

// When the training BGM override is set, its id is used instead of bgmLayers[0]. A BGM with no
// sound entry is never fast enough.
bool FastEnough(const BossSection& row, double minimum) {
    const GameControl& game = GameControl::GetInstance();
    const StringCode bgm = game.trainingBgmOverride ? game.trainingBgmId : row.bgmLayers[0];
    double tempo = 0.0;
    return BgmTempo(bgm, tempo) && tempo >= minimum;
}

// Draws one option by weight; null when none is taken (all weights 0).
const BossBgmOption* DrawOption(const BossSection& row) {
    // Walks the options and subtracts each weight from the drawn value. Example: with weights 1.0,
    // 1.0 and 0.5 the total is 2.5, and a draw of 1.7 skips the first option (1.7 ≥ 1.0) and takes
    // the second (0.7 < 1.0).
    double total = 0.0;
    for (const BossBgmOption& option : row.bgmOptions) total += option.weight;
    double h = RNG_dxlib::GetInstance().DoubleBelow(total);
    for (const BossBgmOption& option : row.bgmOptions) {
        if (h < option.weight) return &option;
        h -= option.weight;
    }
    return nullptr;
}

void ChooseRowBgm(BossSection& row) {
    // The first option's BGM is the result whenever no draw both takes an option and meets its
    // condition.
    const StringCode fallback = row.bgmOptions[0].bgmId;
    row.chosenBgm = fallback;
    // Each draw that takes an option first sets that option's BGM. If the condition fails, the row
    // falls back and draws again. Condition 0 falls to the default case and always holds.
    for (int draw = 0; draw < kMaxBgmDraws; ++draw) {
        const BossBgmOption* option = DrawOption(row);
        if (option) {
            row.chosenBgm = option->bgmId;
            if (bossBgmConditionHolds(row, option->condition)) return;
        }
        row.chosenBgm = fallback;
    }
}

}  // namespace

// The table is built only while it is empty, so later calls return the same rows. chooseBossBgm
// changes their chosenBgm in place.
std::vector<BossSection>& getBossSectionTable() {
    std::vector<BossSection>& table = GameSystems::Current().bossSections;
    if (table.empty()) {
        AddScenario1(table);
        AddScenario2(table);
    }
    return table;
}

bool bossBgmConditionHolds(const BossSection& row, int condition) {
    switch (condition) {
    case 1: {
        int sections = 0, gold = 0, silver = 0, bronze = 0;
        // Counts silver medals at the current difficulty over every row of this scenario and
        // stage, section-99 rows included. Condition 1 holds from two silver medals up.
        countMedals(sections, gold, silver, bronze, GameControl::GetInstance().difficulty, row.scenario, row.stage);
        return silver >= kSilverMedalsForCondition1;
    }
    case 2:
        return getScenarioClearCount(row.scenario) != 0;
    case 3:
        return GameStore().GetInt(kStageClearsCategory, stageRecordCode(row.scenario, row.stage, -1)) != 0;
    case 4:
        return FastEnough(row, kFastTempo);
    case 5:
        return FastEnough(row, kFasterTempo);
    default:
        return true;
    }
}

// A row with section -1 matches any section. An exact match returns at once. Otherwise the index
// of the last matching -1 row is returned, or 0 when nothing matches, which looks the same as row
// 0. Every matching row visited along the way has its BGM drawn again.
int chooseBossBgm(int scenario, int stage, int section) {
    std::vector<BossSection>& table = getBossSectionTable();
    int found = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        BossSection& row = table[i];
        if (row.scenario != scenario || row.stage != stage || (row.section != section && row.section != -1)) continue;
        ChooseRowBgm(row);
        found = static_cast<int>(i);
        if (row.section == section) return found;
    }
    return found;
}

// Example: scenario 1, stage 3, section 2, difficulty 1, gold gives "sc1st3boss_2_1_gold". Any
// other grade gives the code of an empty name.
StringCode medalCode(int scenario, int stage, int section, int difficulty, int grade) {
    const char* suffix = grade == kMedalGold ? "gold" : grade == kMedalSilver ? "silver" : grade == kMedalBronze ? "bronze" : nullptr;
    if (!suffix) return StrCode("");
    char name[96];
    std::snprintf(name, sizeof name, "sc%dst%dboss_%d_%d_%s", scenario, stage, section, difficulty, suffix);
    return StrCode(name);
}

bool hasMedal(int scenario, int stage, int section, int difficulty, int grade) {
    return GameStore().GetInt(kMedalCategory, medalCode(scenario, stage, section, difficulty, grade)) > 0;
}

// A scenario or stage of -1 matches every row. Each row adds 1 to sections, and each medal check
// adds 0 or 1.
void countMedals(int& sections, int& gold, int& silver, int& bronze, int difficulty, int scenario, int stage) {
    sections = gold = silver = bronze = 0;
    if (difficulty < 0) difficulty = kAnyDifficulty;
    for (const BossSection& row : getBossSectionTable()) {
        if (scenario != -1 && row.scenario != scenario) continue;
        if (stage != -1 && row.stage != stage) continue;
        ++sections;
        gold += hasMedal(row.scenario, row.stage, row.section, difficulty, kMedalGold);
        silver += hasMedal(row.scenario, row.stage, row.section, difficulty, kMedalSilver);
        bronze += hasMedal(row.scenario, row.stage, row.section, difficulty, kMedalBronze);
    }
}
