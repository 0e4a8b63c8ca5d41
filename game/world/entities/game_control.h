#pragma once
// The game object: one static record holding a whole run. Field geometry,
// turn counters, difficulty, scenario and stage, the worlds of pooled
// entities (live, simulation and a ring of four rewind copies), the
// beat clock, the player snapshots, the world generator and the pending
// section start. About 17 MB: it has static storage and never lives on the
// stack.
//
// Its operations are defined in the folder of their concern: the record's
// life (construction, reset, clearing the worlds, the character) here, the
// player snapshots in player_snapshots.cpp beside it; the beat step and the
// turn in game/world/rhythm; the run modes, stage clears and the section
// start in game/world/run. What the screens draw from beside the run (display
// levels, boss display, the HUD's counters, menu pages, background words) is
// not here: the HUD, the menus and the stage backgrounds keep it themselves.
#include <cstdint>

#include "engine/base/random_generators.h"
#include "engine/base/string_code.h"
#include "game/world/entities/entity.h"
#include "game/world/entities/world.h"
#include "game/world/rhythm/beat_clock.h"
#include "game/world/run/section_start_request.h"

enum CharacterType : int32_t {
    kCharacterFirst = 0,
    kCharacterFlower = 1,
    kCharacterIce = 2,
};

enum Difficulty : int32_t {
    kDifficultyEasy = 0,
    kDifficultyNormal = 1,
    kDifficultyHard = 2,
    kDifficultyLunatic = 3,
    kDifficultyNightmare = 4,
};

inline constexpr int kRewindWorldCount = 4;
inline constexpr double kDefaultFieldOriginX = 225.0;
// Section state of a won fight: the stage script then ends the stage.
inline constexpr int32_t kSectionStateBossWon = 99;
// What one turn gathers between its steps. The graze preview keeps its two
// predictions here as well.
struct TurnLocals {
    int64_t pendingDamage;     // thousandths lost to enemies and scripts this turn
    int32_t largestProjectile; // whole HP of the strongest bullet that hit
    int32_t grazeCount;
    bool wouldHit;
    bool wouldGraze;
};

class GameControl {
public:
    static GameControl& GetInstance();
    GameControl();
    ~GameControl() = default;

    // The simulation world while simulating, else the live world.
    World& activeWorld() { return simulating ? *simWorld : *liveWorld; }

    void reset();

    // Run flow. Each does nothing while simulating unless said otherwise.
    // -1 keeps the current scenario or stage; stage 999 is the staff roll,
    // scenario 0 the tutorials.
    void startStage(int newScenario, int newStage, bool atBoss);
    // A practice section on `bgmId` (0: the song now on layer 0).
    void startTraining(StringCode bgmId);
    // Stores the scenario; unless keepTraining, leaves practice (also while
    // simulating).
    void setScenario(int newScenario, bool keepTraining);
    void onStageClear();

    // The player snapshots that restarts return to.
    void saveStageStartPlayer();
    void saveBossStartPlayer();
    // The snapshot becomes the live player. With slide it glides from the cell
    // it stands on to (0, 0); without, it keeps its cell, previous cell, flags
    // and pattern states. Drops the boss-start snapshot.
    void restoreStageStartPlayer(bool slide);
    // The same from the boss-start snapshot, dropping nothing.
    void restoreBossStartPlayer(bool slide);
    bool hasStageStartPlayer() const;
    bool hasBossStartPlayer() const;

    // Resets every pooled entity of the live and the simulation world and
    // empties the rewind ring; players, snapshots and dummies stay.
    void clearWorlds();

    void requestSectionStart(StringCode spawnerMovementKey, StringCode spawnerAnimationKey, StringCode bgm0,
                             int firstBeat, int turnLimit, uint8_t skipMusic, StringCode bgm1,
                             StringCode bgm2, StringCode bgm3, StringCode bgm4, StringCode bgm5,
                             uint8_t noTempo);
    void setCharacterType(int type);
    void setDifficulty(int d) { difficulty = d; }

    // The rhythm: the beat step run once a frame by the in-game scene, the
    // jump to a beat of the song (its sample position is returned), one turn
    // of the live world with its graze preview, and the penalty of a missed
    // or mistimed beat.
    void runPacemaker();
    int64_t seekToBeat(int32_t n);
    void resolveTurn(int32_t beat, int32_t grade, bool missAssist);
    void beatMissPenalty(bool silent);

    // Fields, in the record's order.
    uint8_t paused{};               // the in-game pause menu is open
    int64_t playbackPosition{};     // song position in samples, loops included
    int64_t prevRawPosition{};
    int64_t loopCount{};
    int32_t pendingInputBits{};
    int32_t pendingInputFrames{};
    int32_t framesSinceTurn{};      // the tween clock of every drawing
    double fieldOriginX{}, fieldOriginY{};  // screen position of cell (0, 0)
    int32_t cellSize{};
    int32_t fieldExtentLeft{}, fieldExtentRight{}, fieldExtentUp{}, fieldExtentDown{};
    // Pixels; raised by defeats and hits while the run plays, decayed by the
    // draw pass.
    double screenShake{};
    int32_t currentTurn{};
    int32_t turnLimit{};            // 2147483647 = none
    int32_t serialCounter{};        // every handle of every pool takes its serial from it
    int32_t chain{};
    int32_t difficulty{};
    StringCode loadoutItem{};
    int32_t scenario{};             // 1, 2, 101 or 0 (tutorials)
    int32_t stage{};                // 1-4; 99 boss rush and practice; 999 staff roll; 0 tutorials
    int32_t sectionState{};         // kSectionStateBossWon once a fight is won
    int32_t hitStopMs{};
    uint8_t backToTitle{};
    uint8_t ending{};
    uint8_t missedThisTurn{};
    uint8_t penaltyAppliedThisTurn{};
    int32_t keptColumnMin{}, keptColumnMax{};  // wrap columns
    // Where the next particle creation on `particleRunWorld` starts its
    // search: set by an open ParticleCreationRun (entity_pools.h), else null.
    const World* particleRunWorld{};
    int32_t particleRunSlot{};
    WorldSlot liveWorld;
    WorldSlot simWorld;
    WorldSlot rewindWorlds[kRewindWorldCount];
    int32_t rewindIndex{};          // -1 when the ring is empty
    int32_t rewindCount{};
    uint8_t simulating{};
    int32_t ingameFrame{};
    CharacterType characterType{};
    BeatClock beatClock{};
    uint8_t training{};
    int32_t trainingScenario{}, trainingStage{}, trainingSection{};
    int32_t trainingMode{};
    uint8_t medalsQualified{};
    uint8_t trainingBgmOverride{};
    uint8_t trainingNoTempo{};
    StringCode trainingBgmId{};
    Entity stageStartPlayer;      // present when its live flag is set
    Entity bossStartPlayer;
    RNG_XOR128 rng;               // the world generator
    uint8_t noTempo{};
    uint8_t flowerCountShown{};
    int32_t flowerClearCount{};
    uint8_t hitThisTurn{};
    uint8_t missedThisTurnStat{};
    uint8_t diedThisTurn{};
    uint8_t missCountingOn{};
    int32_t sectionTurns{}, sectionHitTurns{}, sectionMissedBeats{};
    int32_t runTurns{}, runHits{}, runMisses{}, runDeaths{}, stageDefeats{};
    // The scenario-1 stage-3 boss's hold phase: turns of the current attempt
    // on which the player's HP fell, the rotation of her four hints, and the
    // hit counts of the last five attempts (newest first; + 1000 for an
    // attempt in which the player's HP reached 0; -1 an empty slot).
    // gameinit_player clears them (counters 0, record -1).
    int32_t holdHitCount{};
    int32_t holdHintRotation{};
    int32_t holdAttemptRecord[5]{};
    int16_t runRecordShort{};
    uint8_t runRecordByte{};
    uint8_t sectionStartPending{};
    SectionStartRequest sectionStartRequest{};
    TurnLocals turnLocals{};
    // Set, the first character's hit sparks take the second character's style.
    uint8_t hitSparkAlternateStyle{};

private:
    GameControl(const GameControl&) = delete;
    GameControl& operator=(const GameControl&) = delete;

};
