#include "engine/media/primitive.h"

#include "engine/core/log.h"

Primitive& Primitive::GetInstance() {
    static Primitive instance;
    return instance;
}

void Primitive::DeleteQueuedJob(int id) {
    Log::Info("Primitive::DeleteQueuedJob", "Deletion ID %d", id);
    if (id >= 0 && id < kEntries) plainTable[id].kind = 0;
}
