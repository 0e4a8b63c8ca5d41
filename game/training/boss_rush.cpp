// The boss-rush scripts: the four bosses of a scenario fought in a row as
// whole fights, each after an item choice and a talk scene, the player's
// state carried from boss to boss; a closing talk, the final result with the
// rush's medals, and a fade back to the title. Both scenarios run one scheme
// over their own table.
#include "engine/media/sound_control.h"
#include "game/hud/hud_state.h"
#include "game/training/practice_mode.h"
#include "game/training/training_patterns.h"
#include "game/world/entities/entity_pools.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/training_stats.h"

namespace {

// The one-off items of the rush (effects in the unique-item pickup).
constexpr StringCode kRushLevelUp3Item = 0x1852342095b4d786ull;   // attack level +3
constexpr StringCode kRushLevelUp2Item = 0x03daed8f6d97df47ull;   // attack level +2
constexpr StringCode kRushLevelUp1Item = 0x46b26057e6a4e904ull;   // attack level +1
constexpr StringCode kRushPower30Item = 0x38021461d476daf7ull;    // +30 [P]
constexpr StringCode kRushHalfHealItem = 0x5e2d22ecfa7037e1ull;   // heals half the max HP
constexpr StringCode kRushMaxHpItem = 0xa27911ffe7e6e717ull;      // max HP + 5
constexpr StringCode kRushChargeType1Item = 0xe450ecc18a8aac34ull;  // wide charge attack
constexpr StringCode kRushChargeType2Item = 0x89b46206c002865eull;  // spear charge attack
constexpr StringCode kRushChargeType3Item = 0xed44bf95f610a802ull;  // multi charge attack

// How a choice slot of a leg picks its item.
enum class RushOffer : int32_t {
    kItem,       // the item as it stands
    kLevelItem,  // +3, +2, then +1 levels by how often the level item was taken
    kHealOr,     // the half heal while the player is hurt, else the item
    kBombFor,    // the bomb when the player holds the item, else the item
};
struct RushSlot {
    RushOffer offer;
    StringCode item;
};
constexpr RushSlot kRushLevel{RushOffer::kLevelItem, 0};
constexpr RushSlot rushItem(const char* name) { return {RushOffer::kItem, StrCode(name)}; }
constexpr RushSlot rushItem(StringCode code) { return {RushOffer::kItem, code}; }
constexpr RushSlot rushHealOr(const char* name) { return {RushOffer::kHealOr, StrCode(name)}; }
constexpr RushSlot rushHealOr(StringCode code) { return {RushOffer::kHealOr, code}; }
constexpr RushSlot rushBombFor(const char* name) { return {RushOffer::kBombFor, StrCode(name)}; }

constexpr int kRushLegs = 4;
constexpr int kRushChoiceSlots = 4;

struct RushLeg {
    int32_t stage;  // the leg's boss: the whole fight of (scenario, stage)
    RushSlot slots[kRushChoiceSlots];
    const char* talk;  // the talk scene before the boss
};

struct RushScript {
    int32_t scenario;
    RushLeg legs[kRushLegs];
    const char* ending;  // the closing talk scene
    bool countsLevelItems;
};

// clang-format off
constexpr RushScript kRushScenario1{
    1,
    {
        // stage  slot 1      slot 2                 slot 3              slot 4                 talk before the boss
        {1, {kRushLevel, rushItem("bomb"),          rushItem("glove"),       rushItem("orsoline")},     "rush_sc1_talk1"},
        {2, {kRushLevel, rushHealOr("pudding"),     rushItem("mallet"),      rushItem("parasol")},      "rush_sc1_talk2"},
        {3, {kRushLevel, rushHealOr("meat"),        rushBombFor("glove"),    rushBombFor("mallet")},    "rush_sc1_talk3"},
        {4, {kRushLevel, rushItem("1up"),           rushItem("thepact"),     rushItem("glove")},        "rush_sc1_talk4"},
    },
    "rush_sc1_ending",
    true,
};

constexpr RushScript kRushScenario2{
    2,
    {
        // stage  slot 1                    slot 2                    slot 3                      slot 4                      talk
        {1, {rushItem(kRushPower30Item),   rushItem(kRushMaxHpItem),     rushItem(kRushChargeType2Item), rushItem(kRushChargeType3Item)}, "rush_sc2_talk1"},
        {2, {rushItem(kRushPower30Item),   rushHealOr(kRushMaxHpItem),   rushItem(kRushChargeType1Item), rushItem(kRushChargeType3Item)}, "rush_sc2_talk2"},
        {3, {rushItem(kRushPower30Item),   rushHealOr(kRushMaxHpItem),   rushItem(kRushChargeType2Item), rushItem(kRushChargeType1Item)}, "rush_sc2_talk3"},
        {4, {rushHealOr(kRushPower30Item), rushItem(kRushChargeType2Item), rushItem(kRushChargeType1Item), rushItem(kRushChargeType3Item)}, "rush_sc2_talk4"},
    },
    "rush_sc2_ending",
    false,
};
// clang-format on

// The rush's STATEs: five a leg (start, item choice, talk, boss start,
// fight), then the closing talk, the result, the wait for the medals and the
// fade.
enum RushState : int32_t {
    kRushStateStart = 0,
    kRushStateFirstLeg = 1,
    kRushStatesPerLeg = 5,
    kRushStateClosingTalk = 21,
    kRushStateResult = 22,
    kRushStateMedals = 23,
    kRushStateFade = 24,
};
enum RushLegStep : int32_t {
    kRushLegLayOut = 0,
    kRushLegChoice = 1,
    kRushLegTalk = 2,
    kRushLegBossStart = 3,
    kRushLegFight = 4,
};

// Turns a talk waits after the step before it.
constexpr int kRushTalkDelay = 3;
// The medal wait: turns of the result before the fade.
constexpr int kRushMedalWaitTurns = 8;
constexpr int kRushFadeFrames = 220;
constexpr int kRushSongLayers = 6;
constexpr int32_t kRushScriptedSectionState = 99;
constexpr int32_t kRushChoiceWaiting = -1;
constexpr int32_t kRushLevelChoiceSlot = 1;

// The field origin sits right of centre while the items are offered.
constexpr double kRushItemOriginX = 350.0;
constexpr double kRushPlayOriginX = 225.0;
constexpr double kRushOriginTolerance = 0.5;
constexpr int kRushOriginFrames = 30;

constexpr StringCode kRushMedalMovement = StrCode("mp_mastery_medal_particle");
constexpr StringCode kRushBombItem = StrCode("bomb");

GameControl& rushGame() { return GameControl::GetInstance(); }
int32_t& rushWord(Entity* spawner, PracticeScriptWord word) { return spawner->moveWork[word]; }

void setRushState(Entity* spawner, int32_t state) {
    rushWord(spawner, kPracticeWordState) = state;
    rushWord(spawner, kPracticeWordTurnCount) = 0;
}

void moveRushOrigin(double x) { hudState().moveFieldOriginX(x, kRushOriginTolerance, kRushOriginFrames); }

int rushRow(int scenario, int stage) { return chooseBossBgm(scenario, stage, kWholeFightSection); }

StringCode levelItemFor(int32_t taken) {
    if (taken <= 0) return kRushLevelUp3Item;
    return taken == 1 ? kRushLevelUp2Item : kRushLevelUp1Item;
}

StringCode offeredItem(const RushSlot& slot, const Entity& player, int32_t levelItemsTaken) {
    switch (slot.offer) {
    case RushOffer::kLevelItem:
        return levelItemFor(levelItemsTaken);
    case RushOffer::kHealOr:
        return player.hp < player.maxHp ? kRushHalfHealItem : slot.item;
    case RushOffer::kBombFor:
        return player.heldItem.code == slot.item ? kRushBombItem : slot.item;
    case RushOffer::kItem:
    default:
        return slot.item;
    }
}

void firstRushTurn(Entity* spawner, const RushScript& script) {
    rushWord(spawner, kPracticeWordInitialised) = 1;
    setRushState(spawner, kRushStateStart);
    rushWord(spawner, kPracticeWordItemChoice) = kRushChoiceWaiting;
    rushWord(spawner, kPracticeWordLevelItemCount) = 0;
    TrainingStats::GetInstance().reset();
    rushWord(spawner, kPracticeWordSectionRow) = rushRow(script.scenario, kBossRushStage);
    rushWord(spawner, kPracticeWordLegRow) = 0;
}

// Waits for the display's first frame; then the player as it starts the
// rush is what a retry of the rush returns to.
void runRushStart(Entity* spawner) {
    GameControl& g = rushGame();
    if (!g.simulating) {
        g.sectionState = kRushScriptedSectionState;
        g.turnLimit = g.currentTurn;
    }
    if (spawner->animWork[kPracticeDisplayStarted] != 1) return;
    setRushState(spawner, kRushStateFirstLeg);
    g.saveStageStartPlayer();
}

// A leg begins: the running totals from the second leg on, the player back
// on (0, 0) and the leg's four items laid out.
void layOutRushLeg(Entity* spawner, const RushScript& script, int leg) {
    Entity& player = rushGame().activeWorld().player;
    moveRushOrigin(kRushItemOriginX);
    if (leg > 0) {
        showBossRushProgress();
        player.heldItem.refreshForStage(&player);
    }
    player.x = 0;
    player.y = 0;
    moveRushOrigin(kRushItemOriginX);
    const RushLeg& l = script.legs[leg];
    rushWord(spawner, kPracticeWordLegRow) = rushRow(script.scenario, l.stage);
    for (int slot = 1; slot <= kRushChoiceSlots; ++slot) {
        dropBossRushItem(slot, offeredItem(l.slots[slot - 1], player, rushWord(spawner, kPracticeWordLevelItemCount)));
    }
    rushWord(spawner, kPracticeWordItemChoice) = kRushChoiceWaiting;
    ++rushWord(spawner, kPracticeWordState);
}

void waitForRushChoice(Entity* spawner, const RushScript& script) {
    if (findItemByMovement(kBossRushItemTag) != nullptr) return;
    moveRushOrigin(kRushPlayOriginX);
    ++rushWord(spawner, kPracticeWordState);
    rushWord(spawner, kPracticeWordTurnCount) = -1;
    if (script.countsLevelItems && rushWord(spawner, kPracticeWordItemChoice) == kRushLevelChoiceSlot) {
        ++rushWord(spawner, kPracticeWordLevelItemCount);
    }
}

void startRushTalk(Entity* spawner, const RushScript& script, int leg) {
    if (rushWord(spawner, kPracticeWordTurnCount) < kRushTalkDelay) return;
    startPracticeTalk(spawner, StrCode(script.legs[leg].talk));
    setRushState(spawner, rushWord(spawner, kPracticeWordState) + 1);
    if (const BossSection* row = bossRushLegRow(spawner)) createPracticeBosses(spawner, *row);
}

void startRushBosses(Entity* spawner) {
    if (!practiceTalkFinished(spawner)) return;
    setRushState(spawner, rushWord(spawner, kPracticeWordState) + 1);
    for (int slot = 0; slot < kPracticeBossSlots; ++slot) {
        switchBossRushBoss(slot, static_cast<EntityHandle>(spawner->moveWork[kPracticeWordFirstBoss + slot]));
    }
}

void waitForRushBosses(Entity* spawner) {
    for (int slot = 0; slot < kPracticeBossSlots; ++slot) {
        if (getEnemyPtr(static_cast<EntityHandle>(spawner->moveWork[kPracticeWordFirstBoss + slot])) != nullptr) {
            return;
        }
    }
    setRushState(spawner, rushWord(spawner, kPracticeWordState) + 1);
}

void runRushLeg(Entity* spawner, const RushScript& script, int leg, int step) {
    switch (step) {
    case kRushLegLayOut:
        layOutRushLeg(spawner, script, leg);
        break;
    case kRushLegChoice:
        waitForRushChoice(spawner, script);
        break;
    case kRushLegTalk:
        startRushTalk(spawner, script, leg);
        break;
    case kRushLegBossStart:
        startRushBosses(spawner);
        break;
    case kRushLegFight:
        waitForRushBosses(spawner);
        break;
    default:
        break;
    }
}

void startClosingTalk(Entity* spawner, const RushScript& script) {
    if (rushWord(spawner, kPracticeWordTurnCount) < kRushTalkDelay) return;
    rushWord(spawner, kPracticeWordLegRow) = rushWord(spawner, kPracticeWordSectionRow);
    moveRushOrigin(kRushPlayOriginX);
    startPracticeTalk(spawner, StrCode(script.ending));
    setRushState(spawner, kRushStateResult);
}

void showRushResult(Entity* spawner) {
    moveRushOrigin(kRushPlayOriginX);
    if (!practiceTalkFinished(spawner)) return;
    finishBossRushCleared();
    setRushState(spawner, kRushStateMedals);
}

// The medals of the result fly into the player before the screen fades.
void waitForRushMedals(Entity* spawner) {
    GameControl& g = rushGame();
    int32_t& turns = rushWord(spawner, kPracticeWordTurnCount);
    if (findParticleByMovement(kRushMedalMovement) != nullptr && turns > 1) --turns;
    if (turns < kRushMedalWaitTurns) return;
    if (!g.simulating) {
        for (int layer = 0; layer < kRushSongLayers; ++layer) {
            SoundControl::GetInstance().ChangeBGMVolume(layer, 0.0, kRushFadeFrames);
        }
    }
    hudState().setDisplayLevels(0, 0, 1, 1, kRushFadeFrames);
    setRushState(spawner, kRushStateFade);
}

void endRushAfterFade() {
    const HudState& hud = hudState();
    GameControl& g = rushGame();
    if (hud.displayLevelFrames == kRushFadeFrames && hud.displayLevelFrame >= kRushFadeFrames) g.backToTitle = 1;
}

int32_t runBossRush(Entity* spawner, const RushScript& script) {
    if (rushWord(spawner, kPracticeWordInitialised) == 0) firstRushTurn(spawner, script);
    countPracticeTurn(spawner);
    const int32_t state = rushWord(spawner, kPracticeWordState);
    if (state == kRushStateStart) {
        runRushStart(spawner);
    } else if (state >= kRushStateFirstLeg && state < kRushStateClosingTalk) {
        const int32_t n = state - kRushStateFirstLeg;
        runRushLeg(spawner, script, n / kRushStatesPerLeg, n % kRushStatesPerLeg);
    } else if (state == kRushStateClosingTalk) {
        startClosingTalk(spawner, script);
    } else if (state == kRushStateResult) {
        showRushResult(spawner);
    } else if (state == kRushStateMedals) {
        waitForRushMedals(spawner);
    } else if (state == kRushStateFade) {
        endRushAfterFade();
    }
    return 0;
}

}  // namespace

int32_t mp_spawner_bossrush_sc1(Entity* spawner) { return runBossRush(spawner, kRushScenario1); }
int32_t mp_spawner_bossrush_sc2(Entity* spawner) { return runBossRush(spawner, kRushScenario2); }
