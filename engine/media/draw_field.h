#pragma once
// Draw fields: nothing in the game draws directly; it queues draw jobs on a
// field, in lists indexed by priority, and the field's owner "shoots" a range
// of priorities onto a named screen once a frame. Jobs run in priority order
// and, within a priority, sprite jobs in queue order and then fast jobs.
//
// Each queue operation takes one aggregate named at the call, so a call
// spells only the fields it sets.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/look_basics.h"
#include "engine/media/graph_control.h"

// A local frame: its x and y translate every job drawn with it; a width or
// height above 0 is the period of the frame-tiling modes.
struct ClipRect {
    double x = 0.0;
    double y = 0.0;
    double width = -1.0;
    double height = -1.0;
};

// Colour bits above the 24 colour bits of a job.
inline constexpr int kDrawFlagAlternateImage = 0x01000000;
inline constexpr int kDrawFlagSilhouette = 0x02000000;
inline constexpr int kDrawFlagTopLeft = 0x04000000;
inline constexpr int kDrawFlagNeverCull = 0x08000000;
inline constexpr int kDrawFlagOutline = 0x10000000;

// How a job's cut values (cutA top, cutB bottom, cutC left, cutD right, in
// pixels unless a percent flag says otherwise) pick the part of the cell drawn.
enum CutFlag : int {
    kCutTopPercent = 0x1,
    kCutRightPercent = 0x2,
    kCutBottomPercent = 0x4,
    kCutLeftPercent = 0x8,
    kCutExplicitRect = 0x20,  // cutA, cutB left and top; cutC, cutD width and height
    kCutTwoCorners = 0x40,    // (cutA, cutB) and (cutC, cutD); negative counts from the far edge
    kCutOriginInCut = 0x80,   // the origin is relative to the cut, not the cell
    kCutStretched = 0x100,    // stretched without rotation
};

struct DrawJob {
    uint64_t family;
    uint64_t id;
    double x, y;  // field pixels, the field offset already added
    double scaleX, scaleY;
    double angle;  // degrees, clockwise on screen
    double originX, originY;
    int blendMode;
    int blendParam;
    int color;  // 0xRRGGBB plus the draw flags above
    bool mirror;
    int clipFrame;
    int partialFlags;  // CutFlag bits; 0 draws the whole cell
    double cutA, cutB, cutC, cutD;
    bool repeatAcrossByFrame, repeatDownByFrame, repeatAcross, repeatDown;
    double repeatPeriodX, repeatPeriodY;
    bool circular;
    double gaugePercentage, gaugeStartAngle;
    bool glyph, fixedCell;
    bool lastGlyph;
    int glyphSpacing;
    bool filtered;
    int filterKind;
    int filterParams[5];
    bool graphBlend;
    int graphBlendType;
    int graphBlendRatio;
};

// A light job without effects, for many simple sprites.
struct FastDrawJob {
    uint64_t family;
    uint64_t id;
    double x, y;
    double scaleX, scaleY;
    double angle;
    double originX, originY;
    int blendMode;
    int blendParam;
    int color;
    bool mirror;  // always false
    int clipFrame;
    int spare;
};

struct DrawJobList {
    std::vector<DrawJob> spriteJobs;
    std::vector<FastDrawJob> fastJobs;
};

struct DrawFieldSettings {
    int priorityCount = 0;  // 0 or below keeps the current lists
    unsigned spriteJobReserve = 0;
    unsigned fastJobReserve = 0;
    std::string name;
    double width = 0.0;  // both above 0 to be taken
    double height = 0.0;
};

// Reserved families of jobs that are not dictionary sprites.
namespace DrawFamily {
inline constexpr uint64_t TextJob = GraphCtrl::family_TextJob;          // id: text-job slot
inline constexpr uint64_t CompiledRow = GraphCtrl::family_CompiledRow;  // id: compiled row
inline constexpr uint64_t CompiledJob = GraphCtrl::family_CompiledJob;  // id: compiled job
inline constexpr uint64_t Primitive = GraphCtrl::family_Primitive;      // id: primitive entry
// A kit graph drawn as a sprite (id: the handle); the second samples nearest.
inline constexpr uint64_t Graph = GraphCtrl::family_GraphHandle;
inline constexpr uint64_t GraphNearest = 0x726ab479584f2f7eULL;
inline constexpr uint64_t GraphOther = 0x726a162529db2ff2ULL;
// A named screen drawn as a sprite (id: screen code, 0 the current target).
inline constexpr uint64_t Screen = 0x001ae5971e1cbfe9ULL;
inline constexpr uint64_t ScreenNearest = 0x726ab4f830086ab8ULL;
inline constexpr uint64_t ScreenOther = 0x726a160a0c8a6734ULL;
// The screen code of a shoot that only frees the queued jobs.
inline constexpr uint64_t DeleteOnly = 0x03776b9839435ec8ULL;
// Two graph blends in a row drawn over the target (id: the bottom picture).
inline constexpr uint64_t GraphBlendChain = 0x726a5cd1b7e0a93dULL;
}  // namespace DrawFamily

// A circular gauge: `percentage` of the family's cell swept from
// `startAngle`, drawn from its circular cache when it has one.
struct CircularJob {
    uint64_t family = 0;
    int priority = 0;
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double angle = 0.0;
    double originX = 0.0, originY = 0.0;
    int blendMode = kBlendPremultAlpha;
    int blendParam = kOpaque;
    int color = kWhite;
    double percentage = 0.0;
    double startAngle = 0.0;
};

// A sprite graph-blended with what the target holds (graphBlendType, ratio
// graphBlendRatio of 255).
struct EffectJob {
    uint64_t family = 0;
    uint64_t id = 0;
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double angle = 0.0;
    double originX = 0.0, originY = 0.0;
    int graphBlendType = 0;
    int graphBlendRatio = 0;
};

// One sprite for DrawField::queueSprite, named at the call:
// field->queueSprite({.family = f, .priority = 11, .x = x, .y = y}).
// A flipped sprite is turned by 180 degrees and mirrored once more.
struct SpriteDraw {
    uint64_t family = 0;
    uint64_t id = 0;
    int priority = 0;
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double angle = 0.0;  // degrees, clockwise on screen
    bool mirror = false;
    bool flip = false;
    double originX = 0.0, originY = 0.0;
    int blendMode = kBlendPremultAlpha;
    int blendParam = kOpaque;
    int color = kWhite;  // 0xRRGGBB plus the draw flags above
};

// A sprite for DrawField::queueSpriteFast: the fields of SpriteDraw in the
// same order, without the mirror and flip a fast job cannot draw.
struct FastSpriteDraw {
    uint64_t family = 0;
    uint64_t id = 0;
    int priority = 0;
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double angle = 0.0;
    double originX = 0.0, originY = 0.0;
    int blendMode = kBlendPremultAlpha;
    int blendParam = kOpaque;
    int color = kWhite;
};

// A text for DrawField::queueString, one glyph sprite a byte of `text` from
// the font's family, laid out one cell after another. The fields a sprite
// shares come in SpriteDraw's order.
struct StringDraw {
    uint64_t family = 0;
    const char* text = nullptr;
    int glyphSpacing = 0;  // pixels between cells, before scaling
    int priority = 0;
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double angle = 0.0;
    double originX = 0.0, originY = 0.0;
    int blendMode = kBlendPremultAlpha;
    int blendParam = kOpaque;
    int color = kWhite;
};

// A sprite with a percentage of its cell cut away from each edge, for
// DrawField::queueGaugeSprite; always drawn premultiplied.
struct GaugeDraw {
    uint64_t family = 0;
    int priority = 0;
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double angle = 0.0;
    double originX = 0.0, originY = 0.0;
    int blendParam = kOpaque;
    int color = kWhite;
    double cutTop = 0.0, cutBottom = 0.0, cutLeft = 0.0, cutRight = 0.0;
};

// A kit graph drawn as a sprite by DrawField::queueGraphJob, on priority 0
// premultiplied at full strength.
struct GraphDraw {
    int graph = -1;  // the kit's graph handle
    double x = 0.0, y = 0.0;
    double scaleX = 1.0, scaleY = 1.0;
    double angle = 0.0;
    double originX = 0.0, originY = 0.0;
    int color = kWhite;
};

// A text slot of FontControl drawn in its place, for DrawField::queueTextJob.
struct TextJobDraw {
    int slot = 0;
    int priority = 0;
    int blendParam = kOpaque;
};

// A compiled text row drawn in its place, for DrawField::queueCompiledRow.
struct CompiledRowDraw {
    int row = 0;
    int priority = 0;
    int blendMode = kBlendPremultAlpha;
    int blendParam = kOpaque;
};

// Two graph blends in a row drawn over the target at its corner, for
// DrawField::queueGraphBlendChain: what kit::GraphBlendChainBlt(bottom, top1,
// top2, ...) would leave in a screen of the bottom picture's size, drawn
// with the job's blend. Every graph is the kit's handle and must still hold
// its picture when the job is drawn.
struct GraphBlendChainDraw {
    int bottom = -1, top1 = -1, top2 = -1;
    int ratio1 = 0, type1 = 0, ratio2 = 0, type2 = 0;
    int priority = 0;
    int blendMode = kBlendPremultAlpha;
    int blendParam = kOpaque;
};

// A compiled job at (x, y) for DrawField::queueCompiledJob; the three reals
// travel unchanged to the compiled-job executor.
struct CompiledJobDraw {
    int job = 0;
    int priority = 0;
    double x = 0.0, y = 0.0;
    double real1 = 0.0, real2 = 0.0, real3 = 0.0;
    int blendMode = kBlendPremultAlpha;
    int blendParam = kOpaque;
};

// The stretch of x a text queued with DrawField::queueString covers once
// drawn: from its first cell's left edge to its last cell's right edge.
struct TextSpan {
    double left = 0.0;
    double right = 0.0;
};

class DrawField {
public:
    static constexpr int kClipFrames = 128;
    static constexpr int kEffectPriority = 24;

    DrawField();
    explicit DrawField(int priorityCount);

    void initialize(DrawFieldSettings settings);
    void setPriorities(int count, unsigned spriteJobReserve, unsigned fastJobReserve);
    void resetClipRect(int clipFrame);
    // Moves the job by the shake when it is on.
    void applyShake(DrawJob& job);

    // The offset added to every job queued afterwards.
    void setOffset(double x, double y);
    // Shake of the jobs of queueSprite, queueSpriteFast, queueString,
    // queueGaugeSprite, place_circular, queueEffectJob and queueGraphJob: each
    // is moved, with the given probability, by up to the amplitude in x and y.
    void setShake(bool on, double amplitude, double probability);

    // ---- queue operations; a priority outside the lists drops the job (Error) ----
    // The priority's list, or null when the job was dropped.
    DrawJobList* queueSprite(const SpriteDraw& sprite);
    void queueSpriteFast(const FastSpriteDraw& sprite);
    void queueString(const StringDraw& text);
    void queueGaugeSprite(const GaugeDraw& gauge);
    void place_circular(const CircularJob& job);
    // Queued on kEffectPriority, and only while advanced drawing is on.
    void queueEffectJob(const EffectJob& job);
    void queueGraphJob(const GraphDraw& graph);
    // Where the glyphs of queueString(text) land: one cell after another,
    // each placed by the origin; a byte without a glyph takes the width of
    // its neighbour's cell, as the drawing does. Empty at x when no byte has
    // one.
    TextSpan measureString(const StringDraw& text);
    void queueTextJob(const TextJobDraw& text);
    void queueCompiledRow(const CompiledRowDraw& row);
    void queueCompiledJob(const CompiledJobDraw& job);
    void queuePrimitiveJob(int entry, int priority);
    void queueGraphBlendChain(const GraphBlendChainDraw& chain);

    // Executes priorities first..last (as far as the lists go) onto the
    // screen of `screenCode` (0: the current target) and empties them.
    // DrawFamily::DeleteOnly frees the sprite jobs' text slots, compiled rows
    // and primitive entries instead, drawing nothing.
    void shoot(uint64_t screenCode, unsigned firstPriority, unsigned lastPriority, double offsetX,
               double offsetY, double scale);

    // Job executors (draw_job_execution.cpp).
    int drawSprite(const DrawJob& job, double shootScale, bool centre, bool targetUnscaled, double offsetX,
                   double offsetY);
    // drawSprite marked as inside a high-blend draw (the target keeps its alpha).
    int drawWithAlphaKept(const DrawJob& job, double shootScale, bool centre, bool targetUnscaled,
                          double offsetX, double offsetY);
    int drawFastJob(const FastDrawJob& job, bool targetUnscaled, double offsetX, double offsetY,
                    double shootScale);

    std::string name = "Untitled Drawfield";
    double width = 128.0;
    double height = 128.0;
    std::vector<DrawJobList> priorities;
    GraphControl* graphics = nullptr;
    double offsetX = 0.0;
    double offsetY = 0.0;
    bool shakeOn = false;
    double shakeAmplitude = 0.0;
    double shakeProbability = 0.0;
    int lastGlyphWidth = 0;
    int skippedGlyphs = -1;
    double penX = 0.0;
    int priorityCount = 0;
    ClipRect clipFrames[kClipFrames];
    int currentClipFrame = 0;
    SpriteInfo scratchSprite;
    bool highBlendActive = false;
    bool insideHighBlendDraw = false;

private:
    // Moves a queued position by the shake when it is on (one draw for the
    // chance, then one for x and one for y).
    void ShakePosition(double& x, double& y);
    // The list of `priority`, or null (logged as `source`) when out of range.
    DrawJobList* ListOf(int priority, const char* source);
    // A sprite or fast job at (x, y) plus the field offset with the current
    // clip frame; everything else zero.
    template <typename Job = DrawJob>
    Job NewJob(uint64_t family, uint64_t id, double x, double y, double scaleX, double scaleY, double angle,
                   double originX, double originY, int blendMode, int blendParam, int color) const;
    void DeleteQueued(unsigned firstPriority, unsigned lastPriority);
    // Whether any job waits in priorities first..last.
    bool HasJobs(unsigned firstPriority, unsigned lastPriority) const;
    // The named steps of drawSprite (draw_job_execution.cpp).
    int drawSpriteRecord(GraphControl& graphs, const DrawJob& job, const SpriteInfo& sprite, double scaleX,
                         double scaleY, double shootScale, bool centre, bool targetUnscaled, double offsetX,
                         double offsetY);
    int drawScreenSpaceBlend(GraphControl& graphs, const DrawJob& job, double shootScale, bool centre,
                             bool targetUnscaled, double offsetX, double offsetY);
    int drawHighBlend(const DrawJob& job, double shootScale, bool centre, bool targetUnscaled, double offsetX,
                      double offsetY);
    int drawGraphBlend(GraphControl& graphs, const DrawJob& job, double shootScale, bool centre,
                       bool targetUnscaled, double offsetX, double offsetY);
};
