#pragma once
// The machine every stage script runs on: a spawner whose per-turn pattern
// counts the turns (beats) of its current STATE, spawns the stage's enemies
// on set turns, and after the song hands over to the talk scenes, the boss
// and the next stage (or the ending); and whose per-frame pattern shows the
// now-playing banner and takes the developer's STATE jumps.
//
// The script's words are the spawner's own moveWork slots.
#include <cstdint>

#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"
#include "game/world/run/section_start.h"

class DrawField;

enum StageScriptWord : int {
    kStageWordInitialised = 0,  // 0 on a fresh spawner
    kStageWordTurnCount = 1,    // TURN-COUNT: 1 on the first turn of a STATE
    kStageWordState = 2,        // STATE
    kStageWordTalkSpawner = 3,  // the talk spawner's handle during the hand-over
    kStageWordBossHandle = 4,   // the boss's handle; 0 while there is none
};

// The boss-start STATE of a stage started at its boss.
inline constexpr int kStageStateBossStart = kSpawnerStateAtBoss;

// Colour and lifetime (frames) of the script's on-screen debug lines.
inline constexpr int kStageDebugColour = 0x6600FF;
inline constexpr int kStageDebugLifetime = 40;

// The developer's STATE jump keys (one STATE on, one STATE back).
inline constexpr StringCode kStageDebugNextKey = StrCode("debug-gonext");
inline constexpr StringCode kStageDebugPrevKey = StrCode("debug-goprev");
// True on the frame a STATE jump key goes down, then every third frame once
// it has been held for 20 frames, so a held key walks through the STATEs.
bool stageDebugKeyFires(StringCode key);

// One row of a stage's enemy-kind table, built on the stack when needed.
struct StageEnemyKind {
    StringCode kind;          // sprite group
    StringCode movementKey;   // also the row's key in the keyed lookup
    StringCode animationKey;
    int32_t hp;               // already chosen by the spawner's difficulty
    int32_t extra;            // guard turns
};

// The first row carrying `movementKey`; the first row for a key no row holds.
const StageEnemyKind& stageEnemyKindByKey(const StageEnemyKind* table, int rows, StringCode movementKey);

// Fills the fresh `enemy` from `row` at cell (x, y), drawn sliding in from
// `entryColumn`, with the spawner's difficulty; returns its handle.
EntityHandle spawnStageEnemyFromRow(const Entity* spawner, Entity* enemy, const StageEnemyKind& row, int x, int y,
                                    int entryColumn);

// The lengths of a stage's STATEs: the timed ones, then zeros.
struct StageStateLengths {
    const int32_t* lengths;
    int tableSize;
};

// Jumps the script to STATE n (at least 0): seeks the song to the STATE's
// first beat, clears the field and says so on screen.
void moveStageToState(Entity* spawner, int n, const StageStateLengths& table);

// The opening steps of every turn: the first turn's initialisation and the
// clearing of strays.
void openStageTurn(Entity* spawner);
// Raises TURN-COUNT and prints the STATE line.
void countStageTurn(Entity* spawner);
// On the stage's very first turn (STATE 0, TURN-COUNT 1): the ice character's charge top-up.
void topUpOnStageStart(Entity* spawner);
// Ends the STATE on its last turn: true when it advanced.
bool advanceStageStateAt(Entity* spawner, int length);
// Moves on to the next STATE.
void advanceStageState(Entity* spawner);

// What a stage gives the hand-over.
struct StageHandOver {
    int firstHandOverState;      // N: the first STATE after the timed ones
    int scenario;
    int stage;
    StringCode preBossScene;
    StringCode postBossScene;    // unused on a final stage
    EntityHandle (*createBoss)(const Entity* spawner);
    void (*startBoss)(EntityHandle boss);
    bool waitRunsTalkState;      // STATE N also runs STATE N+1's work while it waits
    bool finalStage;             // no post-boss talk: the ending follows
};

// Runs the hand-over STATE (N .. N+4) or the boss-start STATE the script is
// in; false when STATE is none of them.
bool runStageHandOver(Entity* spawner, const StageHandOver& handOver);

// The boss body the stage scripts create before the fight: guarded, at
// (9, row), sliding in from column 16, standing still until started.
struct StageBossBody {
    StringCode kind;
    StringCode animationKey;
    int32_t phaseCount;
    int row;
};
EntityHandle createStageBoss(const Entity* spawner, const StageBossBody& body);
// The boss starts: its own song replaces the stage's, it loses its guard
// and runs its first phase. Nothing when the boss is gone.
void startStageBoss(EntityHandle boss, StringCode bgm, StringCode firstPhaseKey);
// The kind (sprite group) of a boss body in the boss-section table's whole
// fight of the stage; 0 when the table lacks it.
StringCode stageBossKind(int scenario, int stage, int member);

// The per-frame part every stage shares: banner, debug jumps and the jump to
// the boss.
void runStageFrame(Entity* spawner, DrawField* field, const StageStateLengths& table, int firstHandOverState);
