#pragma once
// The draw jobs a field holds, flattened in priority order (sprite jobs, then
// fast jobs, as a shoot runs them), for checking looks without drawing.
#include <cstdint>
#include <vector>

#include "engine/media/draw_field.h"

struct CapturedJob {
    int priority;
    bool fast;
    uint64_t family;
    uint64_t id;
    double x, y;
    double scaleX, scaleY;
    double angle;
    double originX, originY;
    int blendMode;
    int blendParam;
    int color;
    int glyphSpacing;
    bool mirror = false;
};

std::vector<CapturedJob> CaptureJobs(const DrawField& field);
// The jobs of one family.
std::vector<CapturedJob> CaptureJobs(const DrawField& field, uint64_t family);
// Empties every list of the field.
void ClearJobs(DrawField& field);
