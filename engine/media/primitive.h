#pragma once
// Geometric shapes. While a draw field is bound, each shape is kept in one of
// two fixed tables and a primitive job naming its entry is queued on the
// field; the field's shoot draws it through ExecuteJob. Unbound, shapes are
// drawn at once. Also the priority stack of the shape and sprite helpers,
// the prepared circle images, the draw-state stack and HSV conversion.
#include <array>
#include <cstdint>
#include <vector>

class DrawField;

struct PrimitiveEntry {
    int32_t kind = 0;  // 0 = free
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    int32_t centreX = 0, centreY = 0;
    int32_t radius = 0, radiusX = 0, radiusY = 0;
    int32_t lineThickness = 0, thickness = 0;
    int32_t color = 0;
    uint8_t fill = 0;
    int32_t segments = 0;
};

struct PrimitiveEntryAA {
    int32_t kind = 0;  // 0 = free
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
    double centreX = 0, centreY = 0;
    double radius = 0, radiusX = 0, radiusY = 0;
    double lineThickness = 0, thickness = 0;
    int32_t color = 0;
    uint8_t fill = 0;
    int32_t segments = 0;
};

// The kit's draw state as PushDrawState saved it.
struct DrawState {
    int target, drawMode, bright, blendMode, blendParam;
};

class Primitive {
public:
    static constexpr int kEntries = 1280;
    static constexpr int kAAIdBase = 10000;
    static constexpr int kPriorityDepth = 32;
    static constexpr int kCircleImages = 10;

    static Primitive& GetInstance();
    Primitive() = default;
    ~Primitive();
    Primitive(const Primitive&) = delete;
    Primitive& operator=(const Primitive&) = delete;

    // Queue operations: 0 when queued, the kit's result when drawn at once.
    int QueueLine(int x1, int y1, int x2, int y2, int color, int lineThickness);
    int QueueLineAA(double x1, double y1, double x2, double y2, int color, double lineThickness);
    int QueueBox(int x1, int y1, int x2, int y2, int color, bool fill);
    int QueueBoxAA(double x1, double y1, double x2, double y2, int color, bool fill, double thickness);
    int QueueFilledBox(int x1, int y1, int x2, int y2, int color);
    int QueueOutlineBox(int x1, int y1, int x2, int y2, int color);
    int QueueCircle(int centreX, int centreY, int radius, int color, bool fill, int thickness);
    int QueueCircleAA(double centreX, double centreY, double radius, int segments, int color, bool fill,
                      double thickness);
    int QueueOval(int centreX, int centreY, int radiusX, int radiusY, int color, bool fill, int thickness);
    int QueueOvalAA(double centreX, double centreY, double radiusX, double radiusY, int segments, int color,
                    bool fill, double thickness);
    int QueueOvalInRect(int x1, int y1, int x2, int y2, int color, bool fill);
    int QueueTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int color, bool fill);
    int QueueTriangleAA(double x1, double y1, double x2, double y2, double x3, double y3, int color, bool fill,
                        double thickness);
    int QueueQuadrangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int color, bool fill);
    int QueueQuadrangleAA(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                          int color, bool fill, double thickness);
    int QueueRoundBox(int x1, int y1, int x2, int y2, int radiusX, int radiusY, int color, bool fill);
    int QueueRoundBoxAA(double x1, double y1, double x2, double y2, double radiusX, double radiusY, int segments,
                        int color, bool fill, double thickness);
    int QueuePixel(int x, int y, int color);

    // Past the last slot the push is logged and ignored; its pop then undoes
    // only that ignored push.
    void PushPriority(int priority);
    void PopPriority();
    int CurrentPriority() const { return priorityBuffer[priorityIndex]; }

    // Draws the entry of a primitive job (n plain, 10000 + n anti-aliased)
    // and frees it; other ids draw nothing.
    void ExecuteJob(int id);
    // Frees the entry of a queued job that will not be drawn (plain entries
    // 0..1279; other ids are only logged).
    void DeleteQueuedJob(int id);

    // Switches the ten circle images on (radius 1 << k, k 0..9). Each is a
    // screen of its own, made when a circle first needs it, so a run that
    // draws only small circles holds only small screens. 0.
    int PrepareCircleImages();
    // The circle image of level k (a 2^(k+1)-pixel square holding a filled
    // white circle of radius 2^k - 1 in its middle), made on first use; -1
    // before PrepareCircleImages or for a level outside 0..9.
    int CircleImage(int k);
    // A filled white circle queued as a scaled circle image. 0.
    int QueueCircleSprite(double x, double y, double radius);

    // Both counts back to 0: the tables are reused every frame.
    void ResetCounts();

    DrawField* boundField = nullptr;
    int32_t priorityIndex = 0;
    int32_t priorityBuffer[kPriorityDepth] = {};
    int32_t plainCount = 0;
    int32_t aaCount = 0;
    // Transform for drawing at once, set by every shoot of a draw field.
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double postOffsetX = 0.0;
    double postOffsetY = 0.0;
    std::array<PrimitiveEntry, kEntries> plainTable{};
    std::array<PrimitiveEntryAA, kEntries> aaTable{};
    bool circlesPrepared = false;
    std::vector<int32_t> circleImages;   // by level; -1 until made
    std::vector<int32_t> circleScreens;  // the screens they are cut from
    // The stack of PushDrawState and PopDrawState.
    std::vector<DrawState> drawStates;

private:
    // The entry a bound shape goes to (a job queued for it), or null when
    // drawing at once.
    PrimitiveEntry* PlainSlot(int kind);
    PrimitiveEntryAA* AASlot(int kind);
    double X(double x) const;
    double Y(double y) const;
    double Size(double s) const;

    int32_t ignoredPushes = 0;  // pushes past the last slot, undone by pops first
};

// Sprite helpers drawing with the plain 2 x 2 box on Primitive's bound field.
void queueBoxSprite(double x1, double y1, double x2, double y2, int color, int blendMode, int blendParam);
void queueLineSprite(double x1, double y1, double x2, double y2);

// The kit's draw state (target, draw mode, brightness, blend) saved and
// restored on Primitive's stack; a pop of the empty stack does nothing.
void PushDrawState();
void PopDrawState();

// Hue in degrees, saturation and value 0..255, to 0xRRGGBB.
int HSVToRGB(int hue, int saturation, int value);
