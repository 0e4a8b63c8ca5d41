#include "engine/media/draw_job_execution.h"

#include "engine/media/draw_field.h"
#include "kit/graphics.h"

std::vector<ExecutedDraw>& RecordedDraws() {
    static std::vector<ExecutedDraw> draws;
    return draws;
}

namespace {

void Record(ExecutedDraw::Kind kind, uint64_t family, uint64_t id, double x, double y, double shootScale,
            double offsetX, double offsetY, bool targetUnscaled) {
    ExecutedDraw draw;
    draw.kind = kind;
    draw.family = family;
    draw.id = id;
    draw.x = x;
    draw.y = y;
    draw.shootScale = shootScale;
    draw.offsetX = offsetX;
    draw.offsetY = offsetY;
    draw.targetUnscaled = targetUnscaled;
    draw.drawTarget = kit::GetDrawScreen();
    RecordedDraws().push_back(draw);
}

}  // namespace

int DrawField::drawSprite(const DrawJob& job, double shootScale, double, bool, bool targetUnscaled, double offsetX,
                          double offsetY) {
    Record(ExecutedDraw::Kind::Sprite, job.family, job.id, job.x, job.y, shootScale, offsetX, offsetY, targetUnscaled);
    return 0;
}

int DrawField::drawFastJob(const FastDrawJob& job, int, bool targetUnscaled, double offsetX, double offsetY,
                           double shootScale, double) {
    Record(ExecutedDraw::Kind::Fast, job.family, job.id, job.x, job.y, shootScale, offsetX, offsetY, targetUnscaled);
    return 0;
}

int drawCircularGauge(double x, double y, double, double, int cellWidth, int cellHeight, double, double, int image,
                      double percentage, double startAngle, bool targetUnscaled) {
    Record(ExecutedDraw::Kind::Gauge, 0, 0, x, y, 1.0, 0.0, 0.0, targetUnscaled);
    ExecutedDraw& draw = RecordedDraws().back();
    draw.image = image;
    draw.cellWidth = cellWidth;
    draw.cellHeight = cellHeight;
    draw.percentage = percentage;
    draw.startAngle = startAngle;
    return 0;
}
