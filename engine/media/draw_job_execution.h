#pragma once
// Execution of queued draw jobs: DrawField::drawSprite and
// DrawField::drawFastJob (declared with DrawField) and the circular-gauge
// executor.
// Stand-in: records what it is handed; still lacks every kit draw (lookups, variants, effects, tiling, culling).
#include <cstdint>
#include <vector>

// One call the stand-in executors received, with the draw target current at
// the time.
struct ExecutedDraw {
    enum class Kind { Sprite, Fast, Gauge };
    Kind kind = Kind::Sprite;
    uint64_t family = 0;
    uint64_t id = 0;
    double x = 0.0, y = 0.0;
    double shootScale = 1.0;
    double offsetX = 0.0, offsetY = 0.0;
    bool targetUnscaled = false;
    int drawTarget = -1;
    // Gauges only.
    int image = -1;
    int cellWidth = 0, cellHeight = 0;
    double percentage = 0.0, startAngle = 0.0;
};

// Calls recorded so far, in call order.
std::vector<ExecutedDraw>& RecordedDraws();

// Draws `image` as a circular gauge swept over `percentage` of a full turn
// from `startAngle` (degrees), its cell of cellWidth x cellHeight anchored at
// (x, y) by (originX, originY). 0.
int drawCircularGauge(double x, double y, double originX, double originY, int cellWidth, int cellHeight,
                      double scaleX, double scaleY, int image, double percentage, double startAngle,
                      bool targetUnscaled);
