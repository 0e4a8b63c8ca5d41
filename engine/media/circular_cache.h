#pragma once
// A circular-sprite cache: pre-drawn circular gauges of one sprite (its id 0)
// kept in the cells of a block on the shared cache screen, so that a gauge at
// a repeated (percentage, start angle) is drawn as a plain image. Cells are
// reused least-recently-used first.
#include <cstdint>
#include <vector>

struct CircularCache {
    // A cell is valid while its staleness is below this.
    static constexpr int32_t kInvalid = 1000000;
    // Cells at or above this no longer age.
    static constexpr int32_t kForgotten = 10000000;
    // Size of the shared cache screen.
    static constexpr int kScreenWidth = 960;
    static constexpr int kScreenHeight = 720;

    struct Cell {
        int32_t staleness = 0;
        double percentage = 0.0;
        double startAngle = 0.0;
    };
    // What Retrieve hands back: the cache screen's graph, the cell rectangle
    // (x2, y2 exclusive) and the angle the caller rotates the cell by.
    struct Retrieved {
        int graphHandle = -1;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double rotation = 0.0;
    };

    // Finds the cell holding the gauge, or redraws the stalest cell with it.
    Retrieved Retrieve(double percentage, double startAngle);
    // Top-left of cell i.
    int CellX(int i) const { return (i % cellsAcross) * cellWidth + originX; }
    int CellY(int i) const { return (i / cellsAcross) * cellHeight + originY; }

    uint64_t family = 0;
    uint64_t id = 0;
    uint64_t screenCode = 0;
    int32_t lastScreenHandle = 0;  // the cache screen's graph when the cells were last validated
    int32_t originX = 0;
    int32_t originY = 0;
    bool rotateLater = true;  // cells hold gauges from angle 0; the caller rotates
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    // The sprite's image when the cells were drawn; looked up again at every
    // Retrieve, since the image changes when its group is reloaded.
    int32_t spriteHandle = -1;
    int32_t cellsAcross = 0;
    int32_t cellsDown = 0;
    std::vector<Cell> cells;  // across x down, in reading order
};
