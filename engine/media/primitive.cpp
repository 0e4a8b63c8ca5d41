/*
 * Turns each shape call into either an immediate kit draw or a deferred table entry. With no draw
 * field bound, coordinates go through X, Y and Size and the kit draws at once. With one bound,
 * PlainSlot or AASlot reserves the next entry of the integer or floating-point table, queues a
 * primitive job naming that entry on the field, and the call stores coordinates shifted by the
 * field's offset. When the field runs the job, ExecuteJob copies and frees the entry, unbinds the
 * field and replays the same Queue call, which now takes the immediate branch. Counts only grow
 * until ResetCounts, so each table takes at most 1280 shapes between resets. The file also holds
 * the priority stack that jobs and sprites are tagged with, power-of-two circle images made on
 * demand, a stack of saved kit draw states and an HSV-to-RGB conversion.
 */
#include "engine/media/primitive.h"

#include "engine/media/media_parts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "kit/graphics.h"
#include "kit/shapes.h"

// The instance belongs to the current media parts, so callers reach whichever set is current
// rather than one process-wide object.
Primitive& Primitive::GetInstance() { return *CurrentMediaParts().primitive; }

// Releases the circle images (with the screens they are cut from).
Primitive::~Primitive() {
    for (int32_t screen : circleScreens) kit::DeleteImage(screen);
}

// The magnification follows the current internal scale, so shapes drawn at
// once stay right after the scale changes.
double Primitive::X(double x) const {
    // Maps a logical x to target pixels: the offset is added before the primitive scale, the post
    // offset after it, and then both global scales apply. With offsetX 10, scale 2, postOffsetX 5,
    // internal scale 1.5 and drawScale 1, x = 0 lands at ((0 + 10) * 2 + 5) * 1.5 = 37.5.
    return ((x + offsetX) * scale + postOffsetX) * AppClass::GetInstance().GetInternalScale() *
           GraphControl::GetInstance().drawGlobals.drawScale;
}

double Primitive::Y(double y) const {
    return ((y + offsetY) * scale + postOffsetY) * AppClass::GetInstance().GetInternalScale() *
           GraphControl::GetInstance().drawGlobals.drawScale;
}

double Primitive::Size(double s) const {
    // Lengths such as radii and thicknesses get every scale but no offset, so radius 4 at scale 2,
    // internal scale 1.5 and drawScale 1 becomes 12.
    return s * scale * AppClass::GetInstance().GetInternalScale() * GraphControl::GetInstance().drawGlobals.drawScale;
}

PrimitiveEntry* Primitive::PlainSlot(int kind) {
    // Null tells the caller to draw at once; it is distinct from the one-past-the-end pointer
    // returned for a full table.
    if (boundField == nullptr) return nullptr;
    if (plainCount >= kEntries) {
        // A full table drops the new shape; the ones queued keep their entries.
        Log::Error("Primitive::Queue", "Queueが最大数に達しています。 queue_count: %d", plainCount);
        // This pointer is never dereferenced; the macros compare against it to tell a dropped
        // shape from the draw-now null.
        return &plainTable[0] + kEntries;  // sentinel: dropped
    }
    // The job id is the entry's index, taken before the count advances, so ExecuteJob(id) finds
    // exactly this entry. The priority is read from the top of the priority stack now, not when
    // the job is drawn.
    boundField->queuePrimitiveJob(plainCount, CurrentPriority());
    PrimitiveEntry* entry = &plainTable[plainCount++];
    *entry = PrimitiveEntry{};
    entry->kind = kind;
    return entry;
}

PrimitiveEntryAA* Primitive::AASlot(int kind) {
    if (boundField == nullptr) return nullptr;
    if (aaCount >= kEntries) {
        Log::Error("Primitive::QueueAA", "Queueが最大数に達しています。 queue_count_aa: %d", aaCount);
        return &aaTable[0] + kEntries;
    }
    // AA ids start at kAAIdBase so one integer tells ExecuteJob which table to read; with 1280
    // entries the ranges 0..1279 and 10000..11279 cannot meet.
    boundField->queuePrimitiveJob(kAAIdBase + aaCount, CurrentPriority());
    PrimitiveEntryAA* entry = &aaTable[aaCount++];
    *entry = PrimitiveEntryAA{};
    entry->kind = kind;
    return entry;
}

namespace {

int I(double v) { return static_cast<int>(v); }
float F(double v) { return static_cast<float>(v); }
// Keeps only the low 24 bits, so any byte above 0xRRGGBB is dropped before the kit sees it; queued
// entries keep the full value and are masked when the job replays them.
unsigned C(int color) { return static_cast<unsigned>(color) & 0xffffffu; }

}  // namespace

// Each operation: unbound, draw at once; bound, fill a table entry (points
// and centres with the field's offset added) unless the table is full.
#define PRIMITIVE_PLAIN_SLOT(kind)                          \
    PrimitiveEntry* e = PlainSlot(kind);                    \
    const bool dropped = e == &plainTable[0] + kEntries;    \
    const double ox = boundField ? boundField->offsetX : 0; \
    const double oy = boundField ? boundField->offsetY : 0; \
    if (dropped) return 0;
// Same steps as the plain macro for the floating-point table; a full table makes the operation
// return 0 before its draw-now test.
#define PRIMITIVE_AA_SLOT(kind)                             \
    PrimitiveEntryAA* e = AASlot(kind);                     \
    const bool dropped = e == &aaTable[0] + kEntries;       \
    const double ox = boundField ? boundField->offsetX : 0; \
    const double oy = boundField ? boundField->offsetY : 0; \
    if (dropped) return 0;

int Primitive::QueueLine(int x1, int y1, int x2, int y2, int color, int lineThickness) {
    // Kind 1. The queued coordinates stay in the caller's logical space plus the field offset,
    // truncated to int after the addition: x1 = 3 with offset 2.5 is stored as 5. The line
    // thickness goes to the kit unscaled here, while the AA operations pass theirs through Size.
    PRIMITIVE_PLAIN_SLOT(1)
    if (e == nullptr) return kit::DrawLine(I(X(x1)), I(Y(y1)), I(X(x2)), I(Y(y2)), C(color), lineThickness);
    e->x1 = I(x1 + ox), e->y1 = I(y1 + oy), e->x2 = I(x2 + ox), e->y2 = I(y2 + oy);
    e->color = color, e->lineThickness = lineThickness;
    return 0;
}

int Primitive::QueueLineAA(double x1, double y1, double x2, double y2, int color, double lineThickness) {
    // Kind 2. AA entries are doubles, so the offset is added without truncation and fractional
    // positions last until the kit call narrows them to float.
    PRIMITIVE_AA_SLOT(2)
    if (e == nullptr)
        return kit::DrawLineAA(F(X(x1)), F(Y(y1)), F(X(x2)), F(Y(y2)), C(color), F(Size(lineThickness)));
    e->x1 = x1 + ox, e->y1 = y1 + oy, e->x2 = x2 + ox, e->y2 = y2 + oy;
    e->color = color, e->lineThickness = lineThickness;
    return 0;
}

int Primitive::QueueBox(int x1, int y1, int x2, int y2, int color, bool fill) {
    PRIMITIVE_PLAIN_SLOT(3)
    if (e == nullptr) return kit::DrawBox(I(X(x1)), I(Y(y1)), I(X(x2)), I(Y(y2)), C(color), fill);
    e->x1 = I(x1 + ox), e->y1 = I(y1 + oy), e->x2 = I(x2 + ox), e->y2 = I(y2 + oy);
    // fill is stored as a 0 or 1 byte; ExecuteJob turns it back into a bool with != 0.
    e->color = color, e->fill = fill ? 1 : 0;
    return 0;
}

int Primitive::QueueBoxAA(double x1, double y1, double x2, double y2, int color, bool fill, double thickness) {
    PRIMITIVE_AA_SLOT(4)
    if (e == nullptr)
        return kit::DrawBoxAA(F(X(x1)), F(Y(y1)), F(X(x2)), F(Y(y2)), C(color), fill, F(Size(thickness)));
    e->x1 = x1 + ox, e->y1 = y1 + oy, e->x2 = x2 + ox, e->y2 = y2 + oy;
    e->color = color, e->fill = fill ? 1 : 0, e->thickness = thickness;
    return 0;
}

int Primitive::QueueFilledBox(int x1, int y1, int x2, int y2, int color) {
    // Kind 5 stores only the corners and colour; the replay calls the kit's fill-box drawing.
    PRIMITIVE_PLAIN_SLOT(5)
    if (e == nullptr) return kit::DrawFillBox(I(X(x1)), I(Y(y1)), I(X(x2)), I(Y(y2)), C(color));
    e->x1 = I(x1 + ox), e->y1 = I(y1 + oy), e->x2 = I(x2 + ox), e->y2 = I(y2 + oy);
    e->color = color;
    return 0;
}

int Primitive::QueueOutlineBox(int x1, int y1, int x2, int y2, int color) {
    PRIMITIVE_PLAIN_SLOT(6)
    if (e == nullptr) return kit::DrawLineBox(I(X(x1)), I(Y(y1)), I(X(x2)), I(Y(y2)), C(color));
    e->x1 = I(x1 + ox), e->y1 = I(y1 + oy), e->x2 = I(x2 + ox), e->y2 = I(y2 + oy);
    e->color = color;
    return 0;
}

// Only the centre is shifted by the field offset; radius and thickness are stored as given and are
// scaled by Size only when the job replays.
int Primitive::QueueCircle(int centreX, int centreY, int radius, int color, bool fill, int thickness) {
    PRIMITIVE_PLAIN_SLOT(7)
    if (e == nullptr)
        return kit::DrawCircle(I(X(centreX)), I(Y(centreY)), I(Size(radius)), C(color), fill, I(Size(thickness)));
    e->centreX = I(centreX + ox), e->centreY = I(centreY + oy), e->radius = radius;
    e->color = color, e->fill = fill ? 1 : 0, e->thickness = thickness;
    return 0;
}

int Primitive::QueueCircleAA(double centreX, double centreY, double radius, int segments, int color, bool fill,
                             double thickness) {
    PRIMITIVE_AA_SLOT(8)
    if (e == nullptr)
        return kit::DrawCircleAA(F(X(centreX)), F(Y(centreY)), F(Size(radius)), segments, C(color), fill,
                                 F(Size(thickness)));
    // The segment count is stored as given and only reaches the kit call; it is not scaled.
    e->centreX = centreX + ox, e->centreY = centreY + oy, e->radius = radius, e->segments = segments;
    e->color = color, e->fill = fill ? 1 : 0, e->thickness = thickness;
    return 0;
}

int Primitive::QueueOval(int centreX, int centreY, int radiusX, int radiusY, int color, bool fill, int thickness) {
    PRIMITIVE_PLAIN_SLOT(9)
    if (e == nullptr)
        return kit::DrawOval(I(X(centreX)), I(Y(centreY)), I(Size(radiusX)), I(Size(radiusY)), C(color), fill,
                             I(Size(thickness)));
    // Both radii stay unshifted and unscaled in the entry, as for the circle.
    e->centreX = I(centreX + ox), e->centreY = I(centreY + oy), e->radiusX = radiusX, e->radiusY = radiusY;
    e->color = color, e->fill = fill ? 1 : 0, e->thickness = thickness;
    return 0;
}

int Primitive::QueueOvalAA(double centreX, double centreY, double radiusX, double radiusY, int segments, int color,
                           bool fill, double thickness) {
    PRIMITIVE_AA_SLOT(10)
    if (e == nullptr)
        return kit::DrawOvalAA(F(X(centreX)), F(Y(centreY)), F(Size(radiusX)), F(Size(radiusY)), segments, C(color),
                               fill, F(Size(thickness)));
    e->centreX = centreX + ox, e->centreY = centreY + oy, e->radiusX = radiusX, e->radiusY = radiusY;
    e->segments = segments, e->color = color, e->fill = fill ? 1 : 0, e->thickness = thickness;
    return 0;
}

int Primitive::QueueOvalInRect(int x1, int y1, int x2, int y2, int color, bool fill) {
    PRIMITIVE_PLAIN_SLOT(11)
    if (e == nullptr) return kit::DrawOvalRect(I(X(x1)), I(Y(y1)), I(X(x2)), I(Y(y2)), C(color), fill);
    e->x1 = I(x1 + ox), e->y1 = I(y1 + oy), e->x2 = I(x2 + ox), e->y2 = I(y2 + oy);
    e->color = color, e->fill = fill ? 1 : 0;
    return 0;
}

int Primitive::QueueTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int color, bool fill) {
    PRIMITIVE_PLAIN_SLOT(12)
    if (e == nullptr)
        return kit::DrawTriangle(I(X(x1)), I(Y(y1)), I(X(x2)), I(Y(y2)), I(X(x3)), I(Y(y3)), C(color), fill);
    e->x1 = I(x1 + ox), e->y1 = I(y1 + oy), e->x2 = I(x2 + ox), e->y2 = I(y2 + oy);
    e->x3 = I(x3 + ox), e->y3 = I(y3 + oy), e->color = color, e->fill = fill ? 1 : 0;
    return 0;
}

int Primitive::QueueTriangleAA(double x1, double y1, double x2, double y2, double x3, double y3, int color,
                               bool fill, double thickness) {
    PRIMITIVE_AA_SLOT(13)
    if (e == nullptr)
        return kit::DrawTriangleAA(F(X(x1)), F(Y(y1)), F(X(x2)), F(Y(y2)), F(X(x3)), F(Y(y3)), C(color), fill,
                                   F(Size(thickness)));
    // Each of the three corners gets the same offset, so the triangle keeps its shape and only
    // moves.
    e->x1 = x1 + ox, e->y1 = y1 + oy, e->x2 = x2 + ox, e->y2 = y2 + oy, e->x3 = x3 + ox, e->y3 = y3 + oy;
    e->color = color, e->fill = fill ? 1 : 0, e->thickness = thickness;
    return 0;
}

int Primitive::QueueQuadrangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int color,
                               bool fill) {
    PRIMITIVE_PLAIN_SLOT(14)
    if (e == nullptr)
        return kit::DrawQuadrangle(I(X(x1)), I(Y(y1)), I(X(x2)), I(Y(y2)), I(X(x3)), I(Y(y3)), I(X(x4)), I(Y(y4)),
                                   C(color), fill);
    e->x1 = I(x1 + ox), e->y1 = I(y1 + oy), e->x2 = I(x2 + ox), e->y2 = I(y2 + oy);
    e->x3 = I(x3 + ox), e->y3 = I(y3 + oy), e->x4 = I(x4 + ox), e->y4 = I(y4 + oy);
    e->color = color, e->fill = fill ? 1 : 0;
    return 0;
}

int Primitive::QueueQuadrangleAA(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                 double y4, int color, bool fill, double thickness) {
    PRIMITIVE_AA_SLOT(15)
    if (e == nullptr)
        return kit::DrawQuadrangleAA(F(X(x1)), F(Y(y1)), F(X(x2)), F(Y(y2)), F(X(x3)), F(Y(y3)), F(X(x4)), F(Y(y4)),
                                     C(color), fill, F(Size(thickness)));
    e->x1 = x1 + ox, e->y1 = y1 + oy, e->x2 = x2 + ox, e->y2 = y2 + oy;
    e->x3 = x3 + ox, e->y3 = y3 + oy, e->x4 = x4 + ox, e->y4 = y4 + oy;
    e->color = color, e->fill = fill ? 1 : 0, e->thickness = thickness;
    return 0;
}

int Primitive::QueueRoundBox(int x1, int y1, int x2, int y2, int radiusX, int radiusY, int color, bool fill) {
    PRIMITIVE_PLAIN_SLOT(16)
    if (e == nullptr)
        return kit::DrawRoundRect(I(X(x1)), I(Y(y1)), I(X(x2)), I(Y(y2)), I(Size(radiusX)), I(Size(radiusY)),
                                  C(color), fill);
    e->x1 = I(x1 + ox), e->y1 = I(y1 + oy), e->x2 = I(x2 + ox), e->y2 = I(y2 + oy);
    // The corner radii are stored unscaled; the immediate branch scales them with Size like the
    // other lengths.
    e->radiusX = radiusX, e->radiusY = radiusY, e->color = color, e->fill = fill ? 1 : 0;
    return 0;
}

int Primitive::QueueRoundBoxAA(double x1, double y1, double x2, double y2, double radiusX, double radiusY,
                               int segments, int color, bool fill, double thickness) {
    PRIMITIVE_AA_SLOT(17)
    if (e == nullptr)
        return kit::DrawRoundRectAA(F(X(x1)), F(Y(y1)), F(X(x2)), F(Y(y2)), F(Size(radiusX)), F(Size(radiusY)),
                                    segments, C(color), fill, F(Size(thickness)));
    e->x1 = x1 + ox, e->y1 = y1 + oy, e->x2 = x2 + ox, e->y2 = y2 + oy;
    e->radiusX = radiusX, e->radiusY = radiusY, e->segments = segments;
    e->color = color, e->fill = fill ? 1 : 0, e->thickness = thickness;
    return 0;
}

int Primitive::QueuePixel(int x, int y, int color) {
    // Kind 18 reuses x1 and y1 for its single point.
    PRIMITIVE_PLAIN_SLOT(18)
    if (e == nullptr) return kit::DrawPixel(I(X(x)), I(Y(y)), C(color));
    e->x1 = I(x + ox), e->y1 = I(y + oy), e->color = color;
    return 0;
}

#undef PRIMITIVE_PLAIN_SLOT
#undef PRIMITIVE_AA_SLOT

void Primitive::PushPriority(int priority) {
    // Slot 0 holds the base priority and the push that would move past slot 31 is ignored. Because
    // any earlier ignored push also sends this one to the count, once one push overflows every
    // later push is ignored too until pops bring ignoredPushes back to 0.
    if (priorityIndex + 1 >= kPriorityDepth || ignoredPushes > 0) {
        // Wrapping would overwrite the base priority: the push is ignored.
        Log::Error("PushPriority", "priority buffer exhausted -- something is definitely wrong.");
        ++ignoredPushes;
        return;
    }
    priorityBuffer[++priorityIndex] = priority;
}

void Primitive::PopPriority() {
    // Ignored pushes are undone first so each pop matches its own push: after pushes into slots up
    // to 31 and one ignored push, the next pop only lowers the count and slot 31 stays current.
    if (ignoredPushes > 0) {
        --ignoredPushes;
        return;
    }
    // Slot 0 cannot be popped; an unbalanced pop logs and keeps the index at 0.
    if (priorityIndex <= 0) {
        Log::Error("PopPriority", "tried to pop empty priority buffer.");
        priorityIndex = 0;
        return;
    }
    --priorityIndex;
}

void Primitive::ExecuteJob(int id) {
    DrawField* field = boundField;
    // Unbinding makes each Queue call below take the draw-now branch, so the entry's coordinates
    // go through X, Y and Size onto the current target instead of being queued again.
    boundField = nullptr;
    if (id >= 0 && id < kEntries) {
        PrimitiveEntry e = plainTable[id];
        // The entry is copied and freed before drawing, so running the same job twice draws once,
        // and a freed entry such as one cleared by DeleteQueuedJob reaches default and draws
        // nothing.
        plainTable[id].kind = 0;
        // The case numbers are the kinds each Queue operation passes to its slot; a plain id
        // holding an AA kind, or the reverse, draws nothing.
        switch (e.kind) {
            case 1: QueueLine(e.x1, e.y1, e.x2, e.y2, e.color, e.lineThickness); break;
            case 3: QueueBox(e.x1, e.y1, e.x2, e.y2, e.color, e.fill != 0); break;
            case 5: QueueFilledBox(e.x1, e.y1, e.x2, e.y2, e.color); break;
            case 6: QueueOutlineBox(e.x1, e.y1, e.x2, e.y2, e.color); break;
            case 7: QueueCircle(e.centreX, e.centreY, e.radius, e.color, e.fill != 0, e.thickness); break;
            case 9:
                QueueOval(e.centreX, e.centreY, e.radiusX, e.radiusY, e.color, e.fill != 0, e.thickness);
                break;
            case 11: QueueOvalInRect(e.x1, e.y1, e.x2, e.y2, e.color, e.fill != 0); break;
            case 12: QueueTriangle(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.color, e.fill != 0); break;
            case 14:
                QueueQuadrangle(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4, e.color, e.fill != 0);
                break;
            case 16: QueueRoundBox(e.x1, e.y1, e.x2, e.y2, e.radiusX, e.radiusY, e.color, e.fill != 0); break;
            case 18: QueuePixel(e.x1, e.y1, e.color); break;
            default: break;
        }
    } else if (id >= kAAIdBase && id < kAAIdBase + kEntries) {
        // The id is turned back into an AA table index by removing the base added in AASlot.
        PrimitiveEntryAA e = aaTable[id - kAAIdBase];
        aaTable[id - kAAIdBase].kind = 0;
        switch (e.kind) {
            case 2: QueueLineAA(e.x1, e.y1, e.x2, e.y2, e.color, e.lineThickness); break;
            case 4: QueueBoxAA(e.x1, e.y1, e.x2, e.y2, e.color, e.fill != 0, e.thickness); break;
            case 8:
                QueueCircleAA(e.centreX, e.centreY, e.radius, e.segments, e.color, e.fill != 0, e.thickness);
                break;
            case 10:
                QueueOvalAA(e.centreX, e.centreY, e.radiusX, e.radiusY, e.segments, e.color, e.fill != 0,
                            e.thickness);
                break;
            case 13: QueueTriangleAA(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.color, e.fill != 0, e.thickness); break;
            case 15:
                QueueQuadrangleAA(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4, e.color, e.fill != 0, e.thickness);
                break;
            case 17:
                QueueRoundBoxAA(e.x1, e.y1, e.x2, e.y2, e.radiusX, e.radiusY, e.segments, e.color, e.fill != 0,
                                e.thickness);
                break;
            default: break;
        }
    }
    // Restored after drawing, so a job run during a bound field's shoot leaves the binding as it
    // found it.
    boundField = field;
}

void Primitive::DeleteQueuedJob(int id) {
    Log::Info("Primitive::DeleteQueuedJob", "Deletion ID %d", id);
    // Only the plain range is cleared; every id, in range or not, is logged first.
    if (id >= 0 && id < kEntries) plainTable[id].kind = 0;
}

int Primitive::PrepareCircleImages() {
    // Only the first call fills the ten levels with -1, so calling again keeps images already
    // made.
    if (!circlesPrepared) circleImages.assign(kCircleImages, -1);
    circlesPrepared = true;
    return 0;
}

// Each circle is drawn as on the one 1539 x 1026 screen of all ten that the
// design describes, at (1 + r, 1 + r) with a one-pixel margin, so it is the
// same picture; the 1024-pixel circle is made only when a circle that large
// is drawn.
int Primitive::CircleImage(int k) {
    if (!circlesPrepared || k < 0 || k >= kCircleImages) return -1;
    // Made images are cached by level, so each level is built at most once as long as making it
    // succeeds.
    if (circleImages[k] != -1) return circleImages[k];
    const int r = 1 << k;
    // A 2r + 2 square leaves a one-pixel border around the 2r image cut out below. For k = 3: r =
    // 8, an 18 x 18 screen, a circle of radius 7 centred at (9, 9), and a 16 x 16 image taken from
    // (1, 1).
    const int screen = kit::MakeScreen(2 * r + 2, 2 * r + 2, true);
    // A failure is not cached, so the next call for this level tries again.
    if (screen == -1) return -1;
    // The kit's draw state is saved before retargeting and restored after drawing, so the caller's
    // target, brightness and blend come back unchanged.
    PushDrawState();
    kit::SetDrawScreen(screen);
    kit::SetDrawBright(255, 255, 255);
    kit::SetDrawBlendMode(17, 255);
    kit::ClearDrawScreen();
    kit::DrawCircleAA(static_cast<float>(1 + r), static_cast<float>(1 + r), static_cast<float>(r - 1), 1024, 0xffffff,
                      true);
    PopDrawState();
    circleImages[k] = kit::DeriveImage(1, 1, 2 * r, 2 * r, screen);
    // The screen is kept for the destructor; the derived image handle is what is cached and
    // returned.
    circleScreens.push_back(screen);
    return circleImages[k];
}

int Primitive::QueueCircleSprite(double x, double y, double radius) {
    if (!circlesPrepared || boundField == nullptr) return 0;
    int k = 0;
    while (k < 9 && static_cast<double>(1 << k) < radius) ++k;
    const double s = radius / static_cast<double>(1 << k);
    const int image = CircleImage(k);
    if (image == -1) return 0;
    int mode = 0, param = 0;
    // The blend is read now, so the sprite keeps the blend in effect when it was queued rather
    // than whatever is set when the field draws it.
    kit::GetDrawBlendMode(&mode, &param);
    // Origin 0.5 on both axes centres the image on (x, y); the scale maps its 2^(k+1) side to
    // twice the radius.
    boundField->queueSprite({.family = GraphCtrl::family_GraphHandle, .id = static_cast<uint64_t>(image),
                             .priority = CurrentPriority(), .x = x, .y = y, .scaleX = s, .scaleY = s,
                             .originX = 0.5, .originY = 0.5, .blendMode = mode, .blendParam = param});
    return 0;
}

void Primitive::ResetCounts() {
    // Old entries keep their data and kind; PlainSlot and AASlot reset each entry as they hand it
    // out again.
    plainCount = 0;
    aaCount = 0;
}

// A negative blendMode or blendParam falls back to the current kit blend. The smaller coordinates
// give the position and half of each extent the scale, so corners (30, 45) and (10, 5) give x 10,
// y 5, scaleX 10 and scaleY 20 for the 2 x 2 box, a 20 x 40 area in either corner order.
void queueBoxSprite(double x1, double y1, double x2, double y2, int color, int blendMode, int blendParam) {
    Primitive& p = Primitive::GetInstance();
    if (p.boundField == nullptr) return;
    int mode = 0, param = 0;
    kit::GetDrawBlendMode(&mode, &param);
    if (blendMode < 0) blendMode = mode;
    if (blendParam < 0) blendParam = param;
    p.boundField->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = p.CurrentPriority(),
                               .x = std::min(x1, x2), .y = std::min(y1, y2),
                               .scaleX = std::fabs(x2 - x1) / 2.0, .scaleY = std::fabs(y2 - y1) / 2.0,
                               .blendMode = blendMode, .blendParam = blendParam, .color = color});
}

void queueLineSprite(double x1, double y1, double x2, double y2) {
    Primitive& p = Primitive::GetInstance();
    if (p.boundField == nullptr) return;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // When both deltas are below 1e-5 the segment has no usable direction and angle 0 is used;
    // otherwise the atan2 result in radians is turned into degrees.
    const double angle = (std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5) ? 0.0 : std::atan2(dy, dx) * 57.295779578;
    const double squared = dx * dx + dy * dy;
    // Fast inverse square root with one Newton step.
    uint64_t bits = 0;
    std::memcpy(&bits, &squared, sizeof bits);
    bits = 0x5FE6EB50C7B537AAULL - (bits >> 1);
    double inv = 0.0;
    std::memcpy(&inv, &bits, sizeof inv);
    inv = inv * (1.5 - 0.5 * squared * inv * inv);
    // The squared length times its inverse square root approximates the length: the segment (0, 0)
    // to (3, 4) has squared length 25 and a length close to 5.
    const double length = squared * inv;
    // scaleX of half the length stretches the 2-pixel box along the segment and scaleY 0.5 makes
    // it one pixel thick; originY 0.5 centres that thickness on the line through (x1, y1).
    p.boundField->queueSprite({.family = GraphCtrl::family_PlainBox, .priority = p.CurrentPriority(), .x = x1,
                               .y = y1, .scaleX = length / 2.0, .scaleY = 0.5, .angle = angle, .originY = 0.5,
                               .blendMode = 1});
}

void PushDrawState() {
    DrawState s{};
    s.target = kit::GetDrawScreen();
    s.drawMode = kit::GetDrawMode();
    int r = 0, g = 0, b = 0;
    kit::GetDrawBright(&r, &g, &b);
    // Brightness is packed as 0xRRGGBB so DrawState stays five ints; PopDrawState unpacks it with
    // the same shifts.
    s.bright = r << 16 | g << 8 | b;
    kit::GetDrawBlendMode(&s.blendMode, &s.blendParam);
    Primitive::GetInstance().drawStates.push_back(s);
}

void PopDrawState() {
    std::vector<DrawState>& states = Primitive::GetInstance().drawStates;
    // An unmatched pop leaves the kit's state as it is.
    if (states.empty()) return;
    const DrawState s = states.back();
    // The last saved state is applied to the kit and only then removed, so nested push and pop
    // pairs restore states in reverse order.
    kit::SetDrawBright((s.bright >> 16) & 0xff, (s.bright >> 8) & 0xff, s.bright & 0xff);
    kit::SetDrawMode(s.drawMode);
    kit::SetDrawScreen(s.target);
    kit::SetDrawBlendMode(s.blendMode, s.blendParam);
    states.pop_back();
}

int HSVToRGB(int hue, int saturation, int value) {
    const double v = std::clamp(value / 255.0, 0.0, 1.0);
    const double s = std::clamp(saturation / 255.0, 0.0, 1.0);
    // The hue is split into six 60-degree sectors: the sector picks which channel rises or falls
    // and f is the position inside it. Hue 90 with saturation and value 255 gives sector 1 and f
    // 0.5, so r 0.5, g 1, b 0 and the result 0x7FFF00. Hue 360 wraps to sector 0; hue -30 gives
    // sector 0 with f clamped to 0, and hue -90 gives sector -1, which reaches default and leaves
    // grey.
    const int sector = (hue % 360) / 60;
    const double f = std::clamp((hue % 60) / 60.0, 0.0, 1.0);
    double r = v, g = v, b = v;
    switch (sector) {
        case 0: r = v, g = f * v, b = 0; break;
        case 1: r = (1 - f) * v, g = v, b = 0; break;
        case 2: r = 0, g = v, b = f * v; break;
        case 3: r = 0, g = (1 - f) * v, b = v; break;
        case 4: r = f * v, g = 0, b = v; break;
        case 5: r = v, g = 0, b = (1 - f) * v; break;
        default: break;
    }
    // Each pure-hue value is moved towards v by the saturation: s 0 turns every channel into v and
    // s 1 keeps it. The product is floored, so a full channel maps to 255.
    auto channel = [&](double c) { return static_cast<int>(std::floor(((c - v) * s + v) * 255.0)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}
