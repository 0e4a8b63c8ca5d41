/*
 * Sets up and restarts a run in three steps that callers chain. gameinit_game resets the game
 * object and HUD and applies the debug difficulty keys. gameinit_player builds or keeps the player
 * entity from the character table. gameinit_finalize_and_start picks the starting stage, from the
 * debug stage keys or the current scenario and stage, and requests its start. The reinit functions
 * are fixed combinations of these steps, all working on the GameControl singleton and its active
 * world's player; GoingBackToTitle tears a run down toward the menus.
 */
#include "game/world/run/game_flow.h"

#include "engine/base/log.h"
#include "engine/base/save_file_handler.h"
#include "engine/media/achievement_registry.h"
#include "engine/media/graph_control.h"
#include "engine/media/sound_control.h"
#include "engine/shell/load_animator.h"
#include "game/assembly/all_patterns.h"
#include "game/hud/hud_state.h"
#include "game/menus/start_seam.h"
#include "game/player/ice_character.h"
#include "game/stages/finishing_pictures.h"
#include "game/stages/stage_table.h"
#include "game/world/debug/debug_keys.h"
#include "game/world/entities/game_control.h"
#include "game/world/progress/stage_records.h"
#include "game/world/run/asset_group_tables.h"
#include "game/world/run/section_start.h"

namespace {

// Stage 99 is where gameinit_player keeps or takes the stage-start snapshot in training. Stage 999
// is started by the debug-stage-9 key.
constexpr int kPracticeStage = 99;
constexpr int kStaffRollStage = 999;
constexpr int kWrapColumnMin = -5;
constexpr int kWrapColumnMax = 18;
constexpr int kHp = 1000;  // thousandths per heart

// One row per character type, indexed by type 0 to 2. Hit points are in hearts and are scaled by
// kHp.
struct CharacterRow {
    const char* spriteFamily;
    const char* animationKey;
    const char* preTurnKey;  // null: none
    int colour;
    int maxHpEasy, maxHpNormal, maxHpOther;  // hearts
    int attackLevel;
};

constexpr CharacterRow kCharacters[] = {
    {"velna", "ap_velna_playerchar", nullptr, 0xFFFF00, 23, 20, 15, 8},
    {"bixie", "ap_bixie_playerchar", nullptr, 0xBBFF00, 15, 12, 10, 8},
    {"dorena", "ap_dorena_playerchar", "mp_player_dorena_pre", 0x00BBFF, 15, 12, 9, 5},
};

// Any type outside 0 to 2 falls back to row 0, so an out-of-range characterType still reads a real
// row.
const CharacterRow& characterRow(int type) { return kCharacters[type >= 0 && type <= 2 ? type : 0]; }

// Easy and normal have their own columns, and every other difficulty uses the third. Example:
// bixie on normal gets 12 * 1000 = 12000.
int maxHpOf(const CharacterRow& row, int difficulty) {
    if (difficulty == kDifficultyEasy) return row.maxHpEasy * kHp;
    if (difficulty == kDifficultyNormal) return row.maxHpNormal * kHp;
    return row.maxHpOther * kHp;
}

// The chained assignment zeroes five counters at once. Each hold-attempt slot is set to -1 rather
// than 0.
void clearRunRecords(GameControl& g) {
    g.runTurns = g.runHits = g.runMisses = g.runDeaths = g.stageDefeats = 0;
    g.holdHitCount = 0;
    g.holdHintRotation = 0;
    for (int32_t& slot : g.holdAttemptRecord) slot = -1;
    g.runRecordShort = 0;
    g.runRecordByte = 0;
    g.hitThisTurn = 0;
    g.missedThisTurnStat = 0;
    g.diedThisTurn = 0;
}

// The stage-start snapshot, taken now when there is none yet.
void restoreOrTakeStageStart(GameControl& g) {
    // With a snapshot present, the player is restored from it; otherwise the current player
    // becomes the snapshot. A second call therefore restores what the first one saved.
    if (g.hasStageStartPlayer()) {
        g.restoreStageStartPlayer(true);
    } else {
        g.saveStageStartPlayer();
    }
}

struct DebugStageKey {
    const char* name;
    int stage;
    int attackLevel;
    double iceLevel;
};

// gameinit_finalize_and_start checks these in order, and the first held key wins. Ice characters
// take iceLevel; all others take attackLevel.
constexpr DebugStageKey kDebugStageKeys[] = {
    {"debug-stage-1", 1, 8, 0.0},
    {"debug-stage-2", 2, 11, 3.0},
    {"debug-stage-3", 3, 13, 6.0},
    {"debug-stage-4", 4, 15, 9.0},
};

}  // namespace

void gameinit_game() {
    HudState& hud = hudState();
    GameControl& g = GameControl::GetInstance();
    g.reset();
    hud.resetForGame();
    // The wrap column range is set only outside simulation, so a simulating run keeps whatever
    // reset left.
    if (!g.simulating) {
        g.keptColumnMin = kWrapColumnMin;
        g.keptColumnMax = kWrapColumnMax;
    }
    hud.backgroundResetFlag = 1;
    clearSectionStatistics(g);
    registerAllPatterns();
    WriteSaveFiles();

    static constexpr const char* kDifficultyKeys[] = {
        "debug-difficulty-EASY", "debug-difficulty-NORMAL", "debug-difficulty-HARD",
        "debug-difficulty-LUNATIC", "debug-difficulty-NIGHTMARE",
    };
    // Only a key at exactly frame 1 counts, so holding it applies the difficulty once. If several
    // keys are at frame 1, the highest index wins because later ones overwrite.
    for (int d = 0; d < 5; ++d) {
        const int frames = debugKeyFrames(kDifficultyKeys[d]);
        if (frames != 1) continue;
        g.setDifficulty(d);
        logDebugKey("gameinit_game", __LINE__, kDifficultyKeys[d], frames);
    }
}

void gameinit_player(bool keep) {
    GameControl& g = GameControl::GetInstance();
    Entity& p = g.activeWorld().player;
    // keep=false rebuilds the player: the snapshots (outside simulation), the run records and the
    // entity are cleared, and hp, attack and item come from the character row. keep=true keeps
    // stats and item but still resets position, timers and work slots, and re-derives the sprite
    // keys.
    if (!keep) {
        if (!g.simulating) {
            g.stageStartPlayer.reset(0);
            g.bossStartPlayer.reset(0);
        }
        clearRunRecords(g);
        p.reset(0);
    }
    p.flags |= kEntityLive;
    p.x = p.y = 0;
    p.prevX = p.prevY = 0;
    if (!keep) {
        p.attackLevel = 8;
        p.defence = 0;
        p.power = 0;
        p.grazePoints = 0;
        p.work = 0;
    }
    p.difficulty = g.difficulty;
    p.attackMultiplier = 1.0;
    p.hitTimer = 0;
    p.itemTimer = 4;
    for (int i = 0; i < kEntityWorkSlots; ++i) {
        p.moveWork[i] = 0;
        p.moveWorkReal[i] = 0.0;
        p.animWork[i] = 0;
        p.animWorkReal[i] = 0.0;
    }

    const int type = g.characterType;
    const CharacterRow& row = characterRow(type);
    p.kind = StrCode(row.spriteFamily);
    p.movementKey = StrCode("mp_player");
    p.animationKey = StrCode(row.animationKey);
    p.preTurnKey = row.preTurnKey != nullptr ? StrCode(row.preTurnKey) : 0;
    p.randomTag = row.colour;
    // Only the flower and ice types keep their number as characterKind; every other type becomes
    // 0.
    p.characterKind = type == kCharacterFlower || type == kCharacterIce ? type : 0;
    if (!keep) {
        // The player starts at full hp.
        p.maxHp = maxHpOf(row, g.difficulty);
        p.hp = p.maxHp;
        p.attackLevel = row.attackLevel;
        // The ice character takes the loadout item directly and resets its charge type. Every
        // other type goes through giveStartingItem.
        if (type == kCharacterIce) {
            p.heldItem.set(g.loadoutItem);
            p.chargeType = 0;
        } else if (g.scenario == 0) {
            // The tutorials start with no item, or the flower character's own.
            giveStartingItem(type, type == kCharacterFlower ? StrCode("flowerNormal") : 0);
        } else {
            giveStartingItem(type, kLoadoutItem);
        }
    }

    // Only a training run on the practice stage touches the snapshot here.
    if (g.stage == kPracticeStage && g.training) restoreOrTakeStageStart(g);
}

// kLoadoutItem is resolved to the game object's loadout item. A flower item is equipped only if it
// matches a kStartingFlowers entry, which also supplies charge type and levels; an unmatched code
// leaves heldItem as it was. Unknown types get nothing.
void giveStartingItem(int characterType, StringCode itemCode) {
    GameControl& g = GameControl::GetInstance();
    Entity& p = g.activeWorld().player;
    const StringCode item = itemCode == kLoadoutItem ? g.loadoutItem : itemCode;
    switch (characterType) {
    case kCharacterFirst:
        p.characterKind = 0;
        p.heldItem.set(item);
        // Only the charm adds a damage cut, and it draws from the game object's generator, so it
        // consumes a random number.
        if (item == kCharmItemCode) p.damageCut = g.rng.Range(500, 600);
        break;
    case kCharacterFlower:
        p.characterKind = 1;
        for (const StartingFlower& flower : kStartingFlowers) {
            if (StrCode(flower.item) != item) continue;
            p.heldItem.set(item);
            p.chargeType = flower.chargeType;
            p.wideLevel = flower.wideLevel;
            p.spearLevel = flower.spearLevel;
            p.multiLevel = flower.multiLevel;
            break;
        }
        break;
    case kCharacterIce:
        p.heldItem.set(item);
        p.characterKind = 2;
        break;
    default:
        break;
    }
}

void gameinit_finalize_and_start() {
    HudState& hud = hudState();
    GameControl& g = GameControl::GetInstance();
    Entity& p = g.activeWorld().player;
    const char* source = "gameinit_finalize_and_start";

    // Here any nonzero frame count counts, unlike the difficulty keys' exactly-1. The first listed
    // key held wins and ends the loop.
    bool started = false;
    for (const DebugStageKey& key : kDebugStageKeys) {
        const int frames = debugKeyFrames(key.name);
        if (frames == 0) continue;
        logDebugKey(source, __LINE__, key.name, frames);
        g.stage = key.stage;
        if (g.characterType == kCharacterIce) {
            setIceLevel(&p, key.iceLevel);
        } else {
            p.attackLevel = key.attackLevel;
        }
        // A debug start never begins at the boss, and training runs skip the asset-group request.
        // The snapshot is saved after the level is set, so it carries that level.
        requestStageStart(g.scenario, g.stage, false);
        if (!g.training) requestRunAssetGroupsForStage(g.scenario, g.stage);
        g.saveStageStartPlayer();
        started = true;
        break;
    }
    // Without a debug stage key, debug-stage-9 starts the staff roll stage of scenario 1.
    // Otherwise the run starts at its own scenario and stage, at the boss when takeStartAtBoss
    // says so.
    if (!started) {
        const int frames = debugKeyFrames("debug-stage-9");
        if (frames != 0) {
            logDebugKey(source, __LINE__, "debug-stage-9", frames);
            g.startStage(1, kStaffRollStage, false);
        } else {
            requestStageStart(g.scenario, g.stage, takeStartAtBoss());
        }
    }
    // This runs after the stage choice: it overrides any debug key's attack level and re-saves the
    // snapshot with attack 8.
    const int power8 = debugKeyFrames("debug-power8_start");
    if (power8 != 0) {
        logDebugKey(source, __LINE__, "debug-power8_start", power8);
        p.attackLevel = 8;
        g.saveStageStartPlayer();
    }

    // A simulating run stops here; the HUD levels and field origin are only touched for a
    // displayed run.
    if (g.simulating) return;
    hud.setDisplayLevels(1.0, 1.0, 0.0, 1.0, 60);
    if (g.fieldOriginX != kDefaultFieldOriginX) {
        g.fieldOriginX = kDefaultFieldOriginX;
        // Moving the origin back also stops any origin move in progress.
        hud.originMoveActive = 0;
    }
}

void reinitNewGame() {
    gameinit_game();
    gameinit_player(false);
    gameinit_finalize_and_start();
}

// gameinit_player is skipped, so the player entity keeps everything from the last run, position
// included.
void reinitKeepPlayer() {
    gameinit_game();
    gameinit_finalize_and_start();
}

// Between the reset and the stage choice, the player is restored from the stage-start snapshot, or
// the snapshot is taken.
void reinitBossRushRetry() {
    gameinit_game();
    restoreOrTakeStageStart(GameControl::GetInstance());
    gameinit_finalize_and_start();
}

// Returns 0 on both paths. Training returns before the asset groups are swapped, so leaving
// practice keeps the run's groups.
int GoingBackToTitle(bool training) {
    // The menus draw no stage background: its kept pictures go now, and
    // the next run's first frame draws them again.
    stage_bg::releaseFinishingPictures();
    if (training) {
        Log::Info("GoingBackToTitle", "Going back from practice mode");
        return 0;
    }
    GraphControl& graph = GraphControl::GetInstance();
    // The run's groups are released; the menus' come back.
    requireOnlyResidentAssetGroups();
    requireMenuAssetGroups();
    LoadAnimator_Ingame& overlay = LoadAnimator_Ingame::GetInstance();
    // The overlay's counters restart from 0 before the graph flags are raised.
    overlay.fadeCounter.value = 0;
    overlay.frameCounter = 0;
    graph.requestPending = 1;
    graph.unloadOthers = 1;
    graph.loadAsync = 1;
    return 0;
}

