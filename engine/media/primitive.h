#pragma once
// Geometric shapes queued on a draw field as primitive jobs, kept in fixed
// tables until the field is shot.
// Stand-in: only the plain table's kinds, the shoot transform and job deletion; still lacks the queue operations, drawing, the priority stack and the circle images.
#include <array>
#include <cstdint>

struct PrimitiveEntry {
    int32_t kind = 0;  // 0 = free
};

class Primitive {
public:
    static constexpr int kEntries = 1280;

    static Primitive& GetInstance();

    // Frees the entry of a queued job that will not be drawn (plain entries
    // 0..1279; other ids are only logged).
    void DeleteQueuedJob(int id);

    // Transform for drawing at once, set by every shoot of a draw field.
    double scale = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double postOffsetX = 0.0;
    double postOffsetY = 0.0;
    std::array<PrimitiveEntry, kEntries> plainTable{};

private:
    Primitive() = default;
};
