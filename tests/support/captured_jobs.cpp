/*
 * Flattens a draw field's queued jobs into uniform CapturedJob records for checks, and empties
 * those queues again. The filtered CaptureJobs builds on the full capture, so both report jobs in
 * the same order: by priority, then sprite jobs before fast jobs.
 */
#include "tests/support/captured_jobs.h"

std::vector<CapturedJob> CaptureJobs(const DrawField& field) {
    std::vector<CapturedJob> out;
    for (size_t p = 0; p < field.priorities.size(); ++p) {
        const int priority = static_cast<int>(p);
        for (const DrawJob& j : field.priorities[p].spriteJobs)
            out.push_back({priority, false, j.family, j.id, j.x, j.y, j.scaleX, j.scaleY, j.angle, j.originX,
                           j.originY, j.blendMode, j.blendParam, j.color, j.glyphSpacing, j.mirror});
        // Fast jobs carry no glyph spacing, so their records hold 0 there and have `fast` set to
        // true.
        for (const FastDrawJob& j : field.priorities[p].fastJobs)
            out.push_back({priority, true, j.family, j.id, j.x, j.y, j.scaleX, j.scaleY, j.angle, j.originX,
                           j.originY, j.blendMode, j.blendParam, j.color, 0, j.mirror});
    }
    return out;
}

std::vector<CapturedJob> CaptureJobs(const DrawField& field, uint64_t family) {
    std::vector<CapturedJob> out;
    for (const CapturedJob& j : CaptureJobs(field))
        if (j.family == family) out.push_back(j);
    return out;
}

void ClearJobs(DrawField& field) {
    for (DrawJobList& list : field.priorities) {
        list.spriteJobs.clear();
        list.fastJobs.clear();
    }
}
