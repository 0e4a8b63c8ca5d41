// The boss and section table: the invariants training relies on, and the
// rows whose exceptions change what is played or built.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "game/world/progress/boss_section.h"

namespace {

const BossSection& Row(int scenario, int stage, int section) {
    for (const BossSection& row : getBossSectionTable()) {
        if (row.scenario == scenario && row.stage == stage && row.section == section) return row;
    }
    ADD_FAILURE() << "no row " << scenario << "/" << stage << "/" << section;
    static const BossSection none{};
    return none;
}

int MembersOf(const BossSection& row) {
    int n = 0;
    for (const BossMember& m : row.members) n += m.kind != 0;
    return n;
}

bool IsBossRush(const BossSection& row) { return row.stage == kBossRushStage; }

// chooseBossBgm and the medal keys find a row by (scenario, stage, section):
// no two rows may share it.
TEST(BossSectionTable, EverySectionHasOneRow) {
    std::set<std::tuple<int, int, int>> seen;
    for (const BossSection& row : getBossSectionTable()) {
        EXPECT_TRUE(seen.insert({row.scenario, row.stage, row.section}).second)
            << row.scenario << "/" << row.stage << "/" << row.section;
    }
}

// Each boss stage lists its phases 1..n in order, then the whole fight of n
// phases with one marker a phase; each scenario ends with one boss rush.
TEST(BossSectionTable, PhasesThenTheWholeFightThenTheRush) {
    std::map<std::pair<int, int>, int> phases;
    std::map<int, int> rushes;
    for (const BossSection& row : getBossSectionTable()) {
        SCOPED_TRACE(std::to_string(row.scenario) + "/" + std::to_string(row.stage) + "/" +
                     std::to_string(row.section));
        if (IsBossRush(row)) {
            ++rushes[row.scenario];
            EXPECT_EQ(row.section, kWholeFightSection);
            continue;
        }
        int& seen = phases[{row.scenario, row.stage}];
        if (row.section == kWholeFightSection) {
            EXPECT_EQ(row.phaseCount, seen);
            EXPECT_EQ(row.phaseIndex, 0);
            int markers = 0;
            for (StringCode m : row.markers) markers += m != 0;
            EXPECT_EQ(markers, row.phaseCount);
        } else {
            EXPECT_EQ(row.section, ++seen);
            EXPECT_LT(row.phaseIndex, row.phaseCount);
            EXPECT_NE(row.markers[0], 0u);
        }
    }
    EXPECT_EQ(phases.size(), 8u);
    EXPECT_EQ(rushes, (std::map<int, int>{{1, 1}, {2, 1}}));
}

// Every row builds at least one body with its animation, phase and defeat
// handlers; only a row of several bodies names a leader.
TEST(BossSectionTable, EveryRowBuildsCompleteMembers) {
    for (const BossSection& row : getBossSectionTable()) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.stage) + "/" + std::to_string(row.section));
        EXPECT_GT(MembersOf(row), 0);
        EXPECT_NE(row.name[0], '\0');
        EXPECT_NE(row.bgmLayers[0], 0u);
        for (const BossMember& m : row.members) {
            if (m.kind == 0) continue;
            EXPECT_NE(m.animationKey, 0u);
            EXPECT_NE(m.phaseKey, 0u);
            EXPECT_NE(m.practiceLoseKey, 0u);
        }
        if (MembersOf(row) == 1) {
            EXPECT_EQ(row.leadPhaseKey, 0u);
        }
        // The three hardest difficulties share the HARD limits.
        for (int d = 3; d < kBossSectionDifficulties; ++d) {
            for (int l = 0; l < kBossSectionLimits; ++l) EXPECT_EQ(row.limits[d][l], row.limits[2][l]);
        }
    }
}

// Option 0 is the fallback when no drawn option's condition holds, so it is
// always allowed; a boss rush draws no option at all.
TEST(BossSectionTable, BgmOptionsFallBackToAnUnconditionalFirstOption) {
    for (const BossSection& row : getBossSectionTable()) {
        SCOPED_TRACE(std::to_string(row.scenario) + "/" + std::to_string(row.stage) + "/" +
                     std::to_string(row.section));
        if (IsBossRush(row)) {
            for (const BossBgmOption& o : row.bgmOptions) EXPECT_EQ(o.weight, 0.0f);
            continue;
        }
        EXPECT_GT(row.bgmOptions[0].weight, 0.0f);
        EXPECT_EQ(row.bgmOptions[0].condition, kBgmAlways);
        for (const BossBgmOption& o : row.bgmOptions) {
            EXPECT_GE(o.condition, kBgmAlways);
            EXPECT_LE(o.condition, kBgmTempo200);
            if (o.weight > 0.0f) {
                EXPECT_NE(o.bgmId, 0u);
            }
        }
    }
}

// The rows that differ from the rest of their boss.
TEST(BossSectionTable, RowsThatDifferFromTheirBoss) {
    // Hollin's third phase draws its second BGM far more often.
    EXPECT_FLOAT_EQ(Row(1, 3, 3).bgmOptions[1].weight, 5.7f);
    EXPECT_FLOAT_EQ(Row(1, 3, 2).bgmOptions[1].weight, 1.0f);

    // Pelia leads the Wolcourt-Corvane phases but the fourth, Gaela's.
    EXPECT_EQ(Row(1, 4, 4).leadPhaseKey, StrCode("mp_4boss_gaela04"));
    EXPECT_EQ(Row(1, 4, 5).leadPhaseKey, StrCode("mp_4boss_pelia05"));
    EXPECT_EQ(Row(1, 4, 4).members[0].kind, 0u);  // the pair fills slots 1 and 2

    // Each solo phase of the Dewlight Trio puts its own fairy in slot 0.
    const struct {
        int section;
        const char* soloPhase;
        const char* bgm;
    } solos[] = {{2, "mp_sc2_boss2_3fpomi02", "sc2-boss2-1-solar"},
                 {3, "mp_sc2_boss2_3frone02", "sc2-boss2-2-lunar"},
                 {4, "mp_sc2_boss2_3fzoli02", "sc2-boss2-3-stellar"}};
    for (const auto& s : solos) {
        const BossSection& row = Row(2, 2, s.section);
        EXPECT_EQ(row.members[0].phaseKey, StrCode(s.soloPhase)) << s.section;
        EXPECT_EQ(row.leadPhaseKey, StrCode(s.soloPhase)) << s.section;
        EXPECT_EQ(row.bgmLayers[0], StrCode(s.bgm)) << s.section;
        EXPECT_EQ(MembersOf(row), 3) << s.section;
    }
    // The whole trio fight layers the three solo BGMs over its own.
    const BossSection& trio = Row(2, 2, kWholeFightSection);
    EXPECT_EQ(trio.bgmLayers[1], StrCode("sc2-boss2-1-solar"));
    EXPECT_EQ(trio.bgmLayers[2], StrCode("sc2-boss2-2-lunar"));
    EXPECT_EQ(trio.bgmLayers[3], StrCode("sc2-boss2-3-stellar"));
    EXPECT_EQ(trio.leadPhaseKey, 0u);
    EXPECT_EQ(Row(2, 2, 1).bgmLayers[1], 0u);

    // Motlequin changes body for his last two phases, which add two BGMs.
    EXPECT_EQ(Row(2, 3, 4).members[0].kind, Row(2, 3, 5).members[0].kind);
    EXPECT_NE(Row(2, 3, 4).members[0].kind, Row(2, 3, 3).members[0].kind);
    EXPECT_EQ(Row(2, 3, kWholeFightSection).members[0].kind, Row(2, 3, 1).members[0].kind);
    EXPECT_EQ(Row(2, 3, 3).bgmOptions[3].weight, 0.0f);
    EXPECT_GT(Row(2, 3, 4).bgmOptions[4].weight, 0.0f);
    EXPECT_EQ(Row(2, 3, 4).bgmOptions[4].condition, kBgmStageCleared);

    // Ebril's phases after the first start from the 7x7 set-up; the first
    // shows its medal rules apart; the last is judged on silver and bronze.
    EXPECT_EQ(Row(2, 4, 1).members[0].setupKey, 0u);
    EXPECT_NE(Row(2, 4, 1).special, 0);
    for (int section = 2; section <= 8; ++section) {
        EXPECT_EQ(Row(2, 4, section).members[0].setupKey, StrCode("mp_sc2_boss4_7x7ready")) << section;
        EXPECT_EQ(Row(2, 4, section).special, 0) << section;
    }
    EXPECT_EQ(Row(2, 4, kWholeFightSection).members[0].setupKey, 0u);
    EXPECT_EQ(Row(2, 4, 8).medalRules[0][0], 0);
    EXPECT_EQ(Row(2, 4, 8).medalRules[1][1], 3);
    EXPECT_EQ(Row(2, 4, 7).medalRules[0][0], 3);
}

TEST(BossSectionTable, BuiltOnceAndKeptInPlace) {
    std::vector<BossSection>& first = getBossSectionTable();
    const BossSection* rows = first.data();
    EXPECT_EQ(&getBossSectionTable(), &first);
    EXPECT_EQ(getBossSectionTable().data(), rows);
    EXPECT_EQ(getBossSectionTable().size(), 44u);
}

}  // namespace
