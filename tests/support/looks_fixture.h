#pragma once
// A fresh world with the common patterns registered, the field at origin
// (225, 360) with 64-pixel cells, and a draw field whose jobs the looks'
// tests read back; Primitive is bound to that field.
#include <cstdint>
#include <vector>

#include "engine/media/draw_field.h"
#include "tests/support/captured_jobs.h"
#include "tests/support/world_fixture.h"

class LooksFixture : public WorldFixture {
protected:
    static constexpr double kOriginX = 225.0;
    static constexpr double kOriginY = 360.0;
    static constexpr int kShapePriority = 10;

    void SetUp() override;

    // Runs the entity's animation pattern on the field; its result.
    int32_t Draw(Entity* e);
    std::vector<CapturedJob> Jobs() const { return CaptureJobs(field_); }
    // The entity drawn alone on frame `frame` of its turn; the jobs it queued.
    std::vector<CapturedJob> Frame(Entity* e, int frame);
    // The jobs of one family among `jobs`.
    static std::vector<CapturedJob> Of(const std::vector<CapturedJob>& jobs, uint64_t family);
    static double CellX(int x) { return kOriginX + 64.0 * x; }
    static double CellY(int y) { return kOriginY + 64.0 * y; }

    DrawField field_{32};
};
