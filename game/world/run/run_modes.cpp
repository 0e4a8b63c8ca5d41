/*
 * Holds GameControl's stage and practice entry points and the stage-clear bookkeeping. startStage
 * resolves -1 arguments to the current scenario or stage. It then routes to one of three things: a
 * staff roll section start, the external stage start requester with a per-stage asset request, or
 * a tutorial section start. Every entry point returns at once while the simulation world runs, so
 * previews never start sections or change statistics.
 */
#include "engine/media/achievement_registry.h"
#include "engine/media/sound_control.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/stage_records.h"
#include "game/world/run/asset_group_tables.h"
#include "game/world/run/game_flow.h"

namespace {

constexpr int kStaffRollStage = 999;
constexpr int kHp = 1000;  // thousandths per heart

// Null until setStageStartRequester is called; while it is null, startStage still sets the stage
// and requests its assets but starts nothing.
StageStartRequester stageStartRequester = nullptr;

}  // namespace

void setStageStartRequester(StageStartRequester requester) { stageStartRequester = requester; }

void clearSectionStatistics(GameControl& g) {
    g.missCountingOn = 0;
    g.sectionTurns = 0;
    g.sectionHitTurns = 0;
    g.sectionMissedBeats = 0;
}

// Passing keepTraining=false puts every practice setting back to its default before the scenario
// changes.
void GameControl::setScenario(int newScenario, bool keepTraining) {
    if (!keepTraining) {
        training = 0;
        trainingScenario = 0;
        trainingStage = 0;
        trainingSection = 0;
        trainingMode = 1;
        medalsQualified = 1;
        trainingBgmOverride = 0;
        trainingNoTempo = 0;
        trainingBgmId = 0;
    }
    scenario = newScenario;
}

void GameControl::startStage(int newScenario, int newStage, bool atBoss) {
    if (simulating) return;
    // A value of -1 keeps the current value, so startStage(-1, 999) enters the staff roll of the
    // current scenario.
    const int s = newScenario == -1 ? scenario : newScenario;
    const int st = newStage == -1 ? stage : newStage;
    // The staff roll leaves the scenario and the practice settings untouched.
    if (st == kStaffRollStage) {
        stage = st;
        requestSectionStart(StrCode("mp_spawner_STAFFROLL_STAGE"), StrCode("ap_spawner_STAFFROLL_STAGE"),
                            StrCode("staffroll"), 0, -1, 0, 0, 0, 0, 0, 0, 0);
        return;
    }
    // Passing the current scenario means only the practice fields are reset here; the scenario
    // itself is set below.
    setScenario(scenario, false);
    if (s != 0) {
        scenario = s;
        stage = st;
        // Only this stage's sheets stay loaded through it; the next stage's
        // come in at the end of the frame that starts it.
        requestRunAssetGroupsForStage(s, st);
        if (stageStartRequester != nullptr) stageStartRequester(s, st, atBoss ? 1 : 0);
        return;
    }
    // Scenario 0 is the tutorial path. Stage 0 or 1 starts the first tutorial and stage 2 the
    // second; any other stage only zeroes scenario and stage.
    scenario = 0;
    stage = 0;
    if (st == 0 || st == 1) {
        requestSectionStart(StrCode("mp_spawner_TUTORIAL1"), StrCode("ap_spawner_TUTORIAL1"),
                            StrCode("title"), 0, -1, 0, 0, 0, 0, 0, 0, 0);
    } else if (st == 2) {
        requestSectionStart(StrCode("mp_spawner_TUTORIAL2"), StrCode("ap_spawner_TUTORIAL2"),
                            StrCode("title"), 0, -1, 0, 0, 0, 0, 0, 0, 0);
    }
}

void GameControl::startTraining(StringCode bgmId) {
    if (simulating) return;
    // A bgmId of 0 reuses whatever song layer 0 is playing now.
    const StringCode bgm = bgmId != 0 ? bgmId : SoundControl::GetInstance().bgmLayers[0].key;
    scenario = trainingScenario;
    stage = trainingStage;
    requestSectionStart(StrCode("mp_spawner_practiceMode"), StrCode("ap_spawner_practiceMode"), bgm, 0, -1, 0,
                        0, 0, 0, 0, 0, 0);
    // Set after the request, so the section start already queued does not depend on it.
    training = 1;
}

void GameControl::onStageClear() {
    if (simulating) return;
    countStageClear(scenario, stage, difficulty);
    Entity& p = liveWorld->player;
    if (characterType == kCharacterFlower) {
        // flowerCountShown suppresses the count once for a clear, and it is zeroed below for the
        // next clear.
        if (!flowerCountShown) {
            ++flowerClearCount;
            if (flowerClearCount >= 2) AchievementRegistry::GetInstance().Unlock(StrCode("sc2-flower-microskill"), 0);
        }
        if (p.heldItem.code == StrCode("flowerWhite")) {
            // A white flower clear raises a positive max HP by one heart, e.g. 3000 to 4000, then
            // heals one heart.
            if (p.maxHp > 0) p.maxHp += kHp;
            p.heal(kHp, false);
        }
    }
    flowerCountShown = 0;
    clearSectionStatistics(*this);
    stageDefeats = 0;
    // The attack multiplier from the stage ends with the stage.
    p.attackMultiplier = 1.0;
}
