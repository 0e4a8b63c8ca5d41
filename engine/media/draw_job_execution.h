#pragma once
// Execution of queued draw jobs: DrawField::drawSprite, drawWithAlphaKept and
// drawFastJob (declared with DrawField) turn jobs into kit draws through the
// executors below.
#include <cstdint>
#include <vector>

// One job the executors were handed, with the draw target current at the
// time. A test seam: the record says what was asked, the pixels what was drawn.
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

// Test switches, held by the engine's owner: while Engine::recordDraws is
// on, the jobs handed to the executors are kept in RecordedDraws() in call
// order (off by default, so the game keeps nothing and pays one test per
// job); Engine::drawAsIfWithoutHardware behaves as if the kit lacked
// hardware drawing.
std::vector<ExecutedDraw>& RecordedDraws();

// Executors. (x, y) in field pixels, (cx, cy) the image point placed there,
// angle in radians; width and height for culling (-1: never cull); factor is
// 1.0. They bump the drawn or culled counter and return the kit's result
// (0 when culled).
int drawWholeImageInt(double x, double y, double cx, double cy, double sx, double sy, double angle, int image,
                      bool mirror, int width, int height, bool targetUnscaled, double factor, bool outline);
int drawWholeImageFloat(double x, double y, double cx, double cy, double sx, double sy, double angle, int image,
                        bool mirror, int width, int height, bool targetUnscaled, double factor, bool outline);
int drawImageRectInt(double x, double y, int left, int top, int rectWidth, int rectHeight, double cx, double cy,
                     double sx, double sy, double angle, int image, bool mirror, int width, int height,
                     bool targetUnscaled, double factor, bool outline);
int drawImageRectFloat(double x, double y, int left, int top, int rectWidth, int rectHeight, double cx, double cy,
                       double sx, double sy, double angle, int image, bool mirror, int width, int height,
                       bool targetUnscaled, double factor, bool outline);
int drawImageRectStretched(double x, double y, int left, int top, int rectWidth, int rectHeight, double cx,
                           double cy, double sx, double sy, int image, int width, int height, bool targetUnscaled,
                           double factor, bool outline);

// Draws `image` as a circular gauge swept over `percentage` of a full turn
// from `startAngle` (degrees), its cell of cellWidth x cellHeight anchored at
// (x, y) by (originX, originY). 0.
int drawCircularGauge(double x, double y, double originX, double originY, int cellWidth, int cellHeight,
                      double scaleX, double scaleY, int image, double percentage, double startAngle,
                      bool targetUnscaled);

// The point where the ray at `angle` degrees from the centre leaves the
// square [-1, 1] x [-1, 1].
void squareEdgePoint(double angle, double* ex, double* ey);
