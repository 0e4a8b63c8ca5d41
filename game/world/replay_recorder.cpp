/*
 * A single instance made on first use; inputs are not kept, feedInput reports no input (0), and
 * awaitsTurn always answers false.
 */
#include "game/world/replay_recorder.h"

ReplayRecorder& ReplayRecorder::GetInstance() {
    static ReplayRecorder instance;
    return instance;
}

void ReplayRecorder::RegisterInput(int32_t, int64_t, int64_t, int64_t, int32_t, const Entity*) {}

int32_t ReplayRecorder::feedInput(int32_t, int64_t, int64_t, int64_t) { return 0; }

bool ReplayRecorder::awaitsTurn(int32_t) const { return false; }
