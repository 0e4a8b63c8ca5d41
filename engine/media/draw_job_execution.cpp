#include "engine/media/draw_job_execution.h"

#include "engine/media/draw_field.h"
#include "kit/graphics.h"

std::vector<ExecutedDraw>& RecordedDraws() {
    static std::vector<ExecutedDraw> draws;
    return draws;
}

int DrawField::drawSprite(const DrawJob& job, double shootScale, double, bool, bool targetUnscaled, double offsetX,
                          double offsetY) {
    ExecutedDraw draw;
    draw.kind = ExecutedDraw::Kind::Sprite;
    draw.family = job.family;
    draw.id = job.id;
    draw.x = job.x;
    draw.y = job.y;
    draw.shootScale = shootScale;
    draw.offsetX = offsetX;
    draw.offsetY = offsetY;
    draw.targetUnscaled = targetUnscaled;
    draw.drawTarget = kit::GetDrawScreen();
    RecordedDraws().push_back(draw);
    return 0;
}

int DrawField::drawFastJob(const FastDrawJob& job, int, bool targetUnscaled, double offsetX, double offsetY,
                           double shootScale, double) {
    ExecutedDraw draw;
    draw.kind = ExecutedDraw::Kind::Fast;
    draw.family = job.family;
    draw.id = job.id;
    draw.x = job.x;
    draw.y = job.y;
    draw.shootScale = shootScale;
    draw.offsetX = offsetX;
    draw.offsetY = offsetY;
    draw.targetUnscaled = targetUnscaled;
    draw.drawTarget = kit::GetDrawScreen();
    RecordedDraws().push_back(draw);
    return 0;
}

int drawCircularGauge(double x, double y, double, double, int cellWidth, int cellHeight, double, double, int image,
                      double percentage, double startAngle, bool targetUnscaled) {
    ExecutedDraw draw;
    draw.kind = ExecutedDraw::Kind::Gauge;
    draw.x = x;
    draw.y = y;
    draw.targetUnscaled = targetUnscaled;
    draw.drawTarget = kit::GetDrawScreen();
    draw.image = image;
    draw.cellWidth = cellWidth;
    draw.cellHeight = cellHeight;
    draw.percentage = percentage;
    draw.startAngle = startAngle;
    RecordedDraws().push_back(draw);
    return 0;
}
