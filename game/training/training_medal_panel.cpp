/*
 * Decides whether the training run set up in the menu may earn mastery medals, and keeps the
 * menu's cache of owned medal counts. Each frame, updateTrainingQualification finds the chosen
 * section's boss-table row and the two music entries. It then calls evaluateTrainingQualification,
 * which fills the menu's reasons bytes and its qualified flag; these drive the reasons panel's
 * slide and the tempo-line fade. refillTrainingMedalCounts fills the cache per difficulty,
 * scenario and stage through countMedals, and cachedMedalCounts reads it back, both keyed by
 * medalCountKey.
 */
#include "game/training/training_medal_panel.h"

#include <algorithm>

#include "engine/media/sound_control.h"
#include "game/world/entities/game_control.h"
#include "game/world/entities/held_item.h"
#include "game/world/progress/boss_section.h"
#include "game/world/progress/unlock_registry.h"
#include "game/training/training_stats_editor.h"

namespace {

// Column 2 of a row's limits at one difficulty is the HP cap in whole points, and column 1 is the
// attack cap; the player's hp and maxHp are compared in thousandths.
constexpr int kMedalPanelPresetHp = 2;       // the second preset's HP, in whole points
constexpr int kMedalPanelPresetAttack = 1;   // the recommended attack level
constexpr int kMedalPanelHpUnit = 1000;      // thousandths per whole HP
// Stages 1 to 4 and the boss-rush stage each get their own cache key under every scenario.
constexpr int kMedalPanelStages[] = {1, 2, 3, 4, kBossRushStage};

// Graze points above the limit always fail. With a row, failure also comes from an attack level
// above the row's cap, or hp or maxHp above the HP cap times 1000; for example, a cap of 3 gives
// 3000, so hp 3001 fails. Scenario 2 also checks the flower levels and counter.
bool medalPanelStatsFail(const TrainingSettings& s, const Entity& p, const BossSection* row) {
    bool fail = p.grazePoints > kTrainingGrazeLimit;
    if (row != nullptr) {
        const int d = std::clamp(s.difficulty, 0, kBossSectionDifficulties - 1);
        // Widened to 64 bits before the multiply, so a large cap cannot overflow int.
        const int64_t hpLimit = int64_t{row->limits[d][kMedalPanelPresetHp]} * kMedalPanelHpUnit;
        fail = fail || p.attackLevel > row->limits[d][kMedalPanelPresetAttack] || p.hp > hpLimit || p.maxHp > hpLimit;
    }
    if (s.scenario == 2) {
        fail = fail || p.wideLevel > kTrainingFlowerLevelLimit || p.spearLevel > kTrainingFlowerLevelLimit ||
               p.multiLevel > kTrainingFlowerLevelLimit || p.chargeCounter > kTrainingFlowerCounterLimit;
    }
    return fail;
}

// Scenario 2 accepts only the two flower codes; other scenarios accept no item (code 0), the
// empty-loadout item or the scenario-1 reward.
bool medalPanelItemAllowed(const TrainingSettings& s, StringCode code) {
    if (s.scenario == 2) return code == StrCode("flowerNormal") || code == StrCode("flowerWhite");
    return code == 0 || code == kTrainingEmptyLoadoutItem || code == kItemSc1Reward;
}

void medalPanelStore(MedalCountCache& cache, int32_t key, int difficulty, int scenario, int stage) {
    int sections = 0, gold = 0, silver = 0, bronze = 0;
    countMedals(sections, gold, silver, bronze, difficulty, scenario, stage);
    // A key with no sections is never stored, so cachedMedalCounts reports zeros for it.
    if (sections <= 0) return;
    cache.sections[key] = sections;
    cache.gold[key] = gold;
    cache.silver[key] = silver;
    cache.bronze[key] = bronze;
}

const BossSection* medalPanelRow(const TrainingSettings& s) {
    const std::vector<BossSection>& table = getBossSectionTable();
    const int index = TrainingMenu::currentSectionRow(s);
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(index)];
}

}  // namespace

bool evaluateTrainingQualification(const TrainingSettings& s, const Entity& p, const TrainingQualificationInputs& in,
                                   uint8_t* reasons) {
    // Cleared first so a reason from an earlier call cannot linger; the result is true only when
    // every slot stays zero.
    std::fill(reasons, reasons + kTrainingReasonSlots, uint8_t{0});
    if (s.statsMode == kStatsEdited && medalPanelStatsFail(s, p, in.row)) reasons[kReasonStats] = 1;
    if (!medalPanelItemAllowed(s, p.heldItem.code))
        reasons[s.scenario == 2 ? kReasonScenario2Flower : kReasonScenario1Item] = 1;
    // A disabled tempo sets its own reason and skips the comparison. Otherwise, a chosen music
    // with both entries known fails when the section's own music is faster: own 140 against chosen
    // 120 fails, own 140 against chosen 150 passes.
    if (s.noTempo) {
        reasons[kReasonNoTempo] = 1;
    } else if (s.bgmChoice != 0 && in.ownMusic != nullptr && in.chosenBgm != nullptr &&
               in.ownMusic->bpm > in.chosenBgm->bpm) {
        reasons[kReasonMusicTempo] = 1;
    }
    return std::none_of(reasons, reasons + kTrainingReasonSlots, [](uint8_t r) { return r != 0; });
}

bool trainingMedalsQualified(const TrainingMenuScreen& menu) { return menu.qualified != 0; }

void updateTrainingQualification(TrainingMenuScreen& menu) {
    TrainingQualificationInputs in;
    in.row = medalPanelRow(menu.settings);
    if (in.row != nullptr) {
        const StringCode own = in.row->bgmLayers[0];
        const auto& infos = SoundControl::GetInstance().bgmInfo;
        const auto it = infos.find(own);
        // ownMusic stays null when the row has no first layer or the sound table lacks it, which
        // skips the tempo test.
        if (own != 0 && it != infos.end()) in.ownMusic = &it->second;
    }
    if (menu.settings.bgmChoice != 0) {
        const BgmChoiceSlot* slot = menu.bgm.entry(menu.settings.bgmChoice);
        if (slot != nullptr) in.chosenBgm = slot->entry;
    }
    const Entity& player = GameControl::GetInstance().activeWorld().player;
    menu.qualified = evaluateTrainingQualification(menu.settings, player, in, menu.reasons) ? 1 : 0;
    // The reasons slide eases toward 0 while qualified and toward its maximum while not.
    menu.slides.reasons.StepToward(menu.qualified ? 0 : menu.slides.reasons.maximum);
    const bool onMusicRows = menu.mode == kTrainingGrid && (menu.cursor == kRowBgm || menu.cursor == kRowTempo);
    // The required tempo fades in only with tempo enabled, a music chosen and the grid cursor on
    // the music or tempo row.
    const bool showRequired = !menu.settings.noTempo && menu.settings.bgmChoice != 0 && onMusicRows;
    menu.tempoFade.StepToward(showRequired ? kTrainingTempoFadeFrames : 0);
}

// Packs the three values into decimal fields: difficulty 2, scenario 1, stage 3 gives 2001003.
// Keys stay distinct only while the stage is below 1000 and the scenario below 1000.
int32_t medalCountKey(int difficulty, int scenario, int stage) {
    return difficulty * kMedalKeyDifficulty + scenario * kMedalKeyScenario + stage;
}

void refillTrainingMedalCounts(TrainingMenuScreen& menu) {
    MedalCountCache& cache = menu.medalCounts;
    // Reset first so counts from an earlier visit vanish. Each difficulty gets a total (scenario
    // 0, stage 0, passed to countMedals as -1, -1), a total per scenario, and a count per stage.
    cache = MedalCountCache{};
    for (int d = 0; d < kBossSectionDifficulties; ++d) {
        medalPanelStore(cache, medalCountKey(d, 0, 0), d, -1, -1);
        for (int scenario = 1; scenario <= 2; ++scenario) {
            medalPanelStore(cache, medalCountKey(d, scenario, 0), d, scenario, -1);
            for (int stage : kMedalPanelStages) medalPanelStore(cache, medalCountKey(d, scenario, stage), d, scenario, stage);
        }
    }
}

void cachedMedalCounts(const MedalCountCache& cache, int32_t key, int32_t out[4]) {
    const std::unordered_map<int32_t, int32_t>* maps[4] = {&cache.sections, &cache.gold, &cache.silver, &cache.bronze};
    for (int i = 0; i < 4; ++i) {
        const auto it = maps[i]->find(key);
        // out gets sections, gold, silver and bronze in that order.
        out[i] = it != maps[i]->end() ? it->second : 0;
    }
}
