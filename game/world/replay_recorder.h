#pragma once
// The debug replay recorder: records a section's inputs turn by turn and
// plays them back through the beat clock.
// Stand-in: always off (mode 0); still lacks the tracks, recording, playback and the overlay.
#include <cstdint>

struct Entity;

// The input bits under which a too-early press is registered and fed.
inline constexpr int32_t kReplayEarlyPress = 0x1000;

class ReplayRecorder {
public:
    static ReplayRecorder& GetInstance();

    // Records one event of turn n while recording.
    void RegisterInput(int32_t turn, int64_t position, int64_t earlyEdge, int64_t lateEdge, int32_t inputBits,
                       const Entity* player);
    // While playing back, the input to apply now for turn n, kReplayEarlyPress,
    // or 0.
    int32_t feedInput(int32_t turn, int64_t position, int64_t earlyEdge, int64_t lateEdge);
    // While playing back: turn n is recorded and not played yet, so the beat
    // clock holds back its missed-beat resolution of it.
    bool awaitsTurn(int32_t turn) const;

    int32_t mode = 0;  // 0 off, 1 recording, 2 playing back

private:
    ReplayRecorder() = default;
};
