#pragma once
// The debug replay recorder: records, for one section at a time, the
// player's input on every turn with where in the judgement window it came,
// together with the player record and the world generator as they were when
// the section began, and plays such a recording back through the beat clock
// so that a section can be reproduced turn by turn. Tracks live in memory
// until the process ends; an overlay lists the recorded turns.
//
// Switched by the cheat toggles "recordmode", "replaymode",
// "replay-cheataccuracy" (half the timing error on playback) and
// "replay-debuginfo" (the overlay).
#include <cstdint>
#include <vector>

#include <tsl/robin_map.h>

#include "game/world/entities/entity.h"

class DrawField;

// The input bits under which a too-early press is registered and fed.
inline constexpr int32_t kReplayEarlyPress = 0x1000;

struct ReplayTurn {
    double earlyScore = 0.0;  // of the first too-early press; 0 = none
    double inputScore = 0.0;  // of the first registered input; 0 = none
    int32_t inputBits = 0;    // as the beat clock codes a move; 0 = none
    // 0 until replayed, then 1; the overlay counts it on to 26 to fade the row.
    int32_t played = 0;
    int32_t fromX = 0, fromY = 0;  // the player's cell at the start of the turn
    int32_t toX = 0, toY = 0;      // and after it
    uint8_t recorded = 0;          // the cells are valid
};

struct ReplayTrack {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    uint64_t key = 0;
    Entity player{};  // as it was when the section started
    uint32_t rngX = 0, rngY = 0, rngZ = 0, rngW = 0;
    std::vector<ReplayTurn> turns;  // by turn number
};

enum class ReplayMode : int32_t { Off, Recording, PlayingBack };

class ReplayRecorder {
public:
    // A turn number past this is refused rather than growing a track to it.
    static constexpr int32_t kMaxTurns = 1000000;

    static ReplayRecorder& GetInstance();
    ReplayRecorder() = default;

    // At a section start while "recordmode" is on: a fresh track for the key
    // (the section's first music layer) with the player and the world
    // generator as they are now.
    void startRecording(uint64_t key);
    // At a section start while "replaymode" is on: the key's track put back
    // (player and world generator) and played from its first turn; mode 0
    // when the section has no track.
    void startPlayback(uint64_t key);

    // Records one event of turn n while recording: a too-early press
    // (kReplayEarlyPress), an input, or a missed beat (bits 0). Positions
    // and edges are song positions in samples.
    void RegisterInput(int32_t turn, int64_t position, int64_t earlyEdge, int64_t lateEdge, int32_t inputBits,
                       const Entity* player);
    // While playing back, the input to apply now for turn n,
    // kReplayEarlyPress, or 0.
    int32_t feedInput(int32_t turn, int64_t position, int64_t earlyEdge, int64_t lateEdge);
    // While playing back: turn n is recorded and not played yet, so the beat
    // clock holds back its missed-beat resolution of it.
    bool awaitsTurn(int32_t turn) const;
    // The overlay of the current track, queued on the field while
    // "replay-debuginfo" is on.
    void drawDebugInfo(DrawField* field);

    // Null when the key has no track.
    ReplayTrack* trackOf(uint64_t key);


    ReplayMode mode = ReplayMode::Off;
    tsl::robin_map<uint64_t, ReplayTrack> tracks;
    uint64_t currentKey = 0;
    int64_t lastFedPosition = 0;  // song position of the previous playback step

private:
};

// Where an event lies in its judgement window: -1 at the early edge, +1 at
// the late edge, beyond them outside; 0 for a window narrower than 1e-7.
double replayScore(int64_t position, int64_t earlyEdge, int64_t lateEdge);
