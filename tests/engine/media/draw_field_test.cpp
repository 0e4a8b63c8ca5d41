/*
 * Checks DrawField, which holds one DrawJobList per priority, each with sprite jobs and fast jobs.
 * Its queue calls append jobs with the field's offset and shake already applied, and shoot later
 * runs a range of priorities onto a screen in order, emptying what it ran. The fixture initialises
 * a 32-priority 1280 x 720 field. The tests cover construction and initialise rules, how mirror
 * and flip are stored, the defaults of every job aggregate, out-of-range priorities, text as glyph
 * jobs, the other job kinds, shake drawn from the global generator, circular placement through the
 * cache, shoot order and state restoring, empty shoots and the delete-only shoot.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/random_generators.h"
#include "engine/base/string_code.h"
#include "engine/media/draw_field.h"
#include "engine/media/draw_job_execution.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "kit/graphics.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/log_capture.h"

namespace {

// The current draw target of the test's own engine.
DrawGlobals& DrawGlobalsNow() { return GraphControl::GetInstance().drawGlobals; }

class DrawFieldTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        DrawFieldSettings settings;
        settings.priorityCount = 32;
        settings.name = "testfield";
        settings.width = 1280;
        settings.height = 720;
        field_.initialize(settings);
    }

    // The sprite jobs of one priority; fast jobs are reached through field_.priorities directly.
    const std::vector<DrawJob>& Jobs(int priority) { return field_.priorities[priority].spriteJobs; }

    DrawField field_;
};

TEST_F(DrawFieldTest, ConstructionAndSetUp) {
    // A default field has 16 priorities, width 128 and clip frames with width -1, here index 127.
    DrawField plain;
    EXPECT_EQ(plain.name, "Untitled Drawfield");
    EXPECT_EQ(plain.width, 128.0);
    EXPECT_EQ(plain.priorities.size(), 16u);
    EXPECT_EQ(plain.priorityCount, 16);
    EXPECT_EQ(plain.graphics, nullptr);
    EXPECT_EQ(plain.clipFrames[127].width, -1.0);
    EXPECT_EQ(DrawField(32).priorities.size(), 32u);

    // priorityCount -1 keeps the 16 lists, and a zero width keeps 128. The reserve does not show
    // in the kept lists' capacity. Offset and shake set before initialise are reset by it.
    DrawFieldSettings keep;
    keep.priorityCount = -1;
    keep.spriteJobReserve = 1000;
    keep.name = "mainfield";
    keep.width = 0.0;
    keep.height = 720.0;
    plain.setOffset(5, 6);
    plain.setShake(true, 2, 1);
    plain.initialize(keep);
    EXPECT_EQ(plain.graphics, &graphs());
    EXPECT_EQ(plain.name, "mainfield");
    EXPECT_EQ(plain.width, 128.0);  // both sizes must be above 0
    EXPECT_EQ(plain.priorities.size(), 16u);
    EXPECT_EQ(plain.priorities[0].spriteJobs.capacity(), 0u);
    EXPECT_EQ(plain.offsetX, 0.0);
    EXPECT_FALSE(plain.shakeOn);
    EXPECT_EQ(plain.shakeAmplitude, 0.0);

    // A valid count rebuilds the lists, and each one reserves at least the requested sprite and
    // fast capacity.
    DrawFieldSettings loading;
    loading.priorityCount = 3;
    loading.spriteJobReserve = 1000;
    loading.fastJobReserve = 4000;
    plain.initialize(loading);
    ASSERT_EQ(plain.priorities.size(), 3u);
    EXPECT_EQ(plain.priorityCount, 3);
    for (const DrawJobList& list : plain.priorities) {
        EXPECT_GE(list.spriteJobs.capacity(), 1000u);
        EXPECT_GE(list.fastJobs.capacity(), 4000u);
    }
}

// Every job gets the field offset added: (1.5, 2.5) becomes (101.5, 202.5).
TEST_F(DrawFieldTest, QueueSpriteTakesTheOffsetAndFlips) {
    field_.setOffset(100, 200);
    struct Case {
        bool mirror, flip;
        bool storedMirror;
        double angle;
    };
    // flip is stored as a turn of 180 degrees (30 becomes 210) plus a toggle of mirror. Mirror and
    // flip together therefore end unmirrored at 210, and flip alone ends mirrored at 210.
    const Case cases[] = {{true, true, false, 210}, {false, true, true, 210}, {true, false, true, 30},
                          {false, false, false, 30}};
    for (const Case& c : cases) {
        DrawJobList* list =
            field_.queueSprite({.family = 7, .id = 8, .priority = 3, .x = 1.5, .y = 2.5, .scaleX = 2,
                                .scaleY = 3, .angle = 30, .mirror = c.mirror, .flip = c.flip, .originX = 0.25,
                                .originY = 0.75, .blendMode = 18, .blendParam = 99, .color = 0x123456});
        ASSERT_EQ(list, &field_.priorities[3]);
        const DrawJob& job = Jobs(3).back();
        EXPECT_EQ(job.mirror, c.storedMirror);
        EXPECT_EQ(job.angle, c.angle);
        EXPECT_EQ(job.x, 101.5);
        EXPECT_EQ(job.y, 202.5);
        EXPECT_EQ((std::vector<double>{job.scaleX, job.scaleY, job.originX, job.originY}),
                  (std::vector<double>{2, 3, 0.25, 0.75}));
        EXPECT_EQ((std::vector<int>{job.blendMode, job.blendParam, job.color, job.partialFlags, job.clipFrame}),
                  (std::vector<int>{18, 99, 0x123456, 0, 0}));
    }
    // Fast jobs take the offset too: (1, 2) becomes (101, 202).
    field_.queueSpriteFast({.family = 9, .id = 10, .priority = 4, .x = 1, .y = 2, .scaleX = 3, .scaleY = 4,
                            .angle = 5, .originX = 0.5, .originY = 0.5, .blendMode = 2, .blendParam = 128,
                            .color = 0xff});
    ASSERT_EQ(field_.priorities[4].fastJobs.size(), 1u);
    const FastDrawJob& fast = field_.priorities[4].fastJobs[0];
    EXPECT_EQ((std::vector<double>{fast.x, fast.y, fast.scaleX, fast.scaleY, fast.angle}),
              (std::vector<double>{101, 202, 3, 4, 5}));
    EXPECT_EQ((std::vector<int>{fast.blendMode, fast.blendParam, fast.color}), (std::vector<int>{2, 128, 0xff}));
}

// A call that names only what and where draws the cell whole, unscaled,
// unturned, from its top-left corner, premultiplied, opaque and untinted:
// every aggregate's defaults say the same.
TEST_F(DrawFieldTest, FieldsLeftUnnamedDrawAPlainOpaqueCell) {
    // Effect jobs are queued only while advancedDrawing is set, as GaugeEffectGraphAndFontJobs
    // shows.
    graphs().advancedDrawing = 1;
    struct Case {
        const char* name;
        std::function<void(DrawField&)> queue;
        int priority;
    };
    const Case cases[] = {
        {"queueSprite", [](DrawField& f) { f.queueSprite({.family = 1, .priority = 5, .x = 10,
                                                          .y = 20}); }, 5},
        {"queueString", [](DrawField& f) { f.queueString({.family = 1, .text = "A", .priority = 5, .x = 10,
                                                          .y = 20}); },
         5},
        {"queueGaugeSprite", [](DrawField& f) { f.queueGaugeSprite({.family = 1, .priority = 5, .x = 10,
                                                                    .y = 20}); },
         5},
        {"place_circular", [](DrawField& f) { f.place_circular({.family = 1, .priority = 5, .x = 10,
                                                                .y = 20}); }, 5},
        {"queueEffectJob", [](DrawField& f) { f.queueEffectJob({.family = 1, .x = 10, .y = 20}); },
         DrawField::kEffectPriority},
        {"queueGraphJob", [](DrawField& f) { f.queueGraphJob({.graph = 1, .x = 10, .y = 20}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.queue(field_);
        ASSERT_EQ(Jobs(c.priority).size(), 1u);
        // Copied before the list is cleared, because four of the cases share priority 5.
        const DrawJob job = Jobs(c.priority)[0];
        field_.priorities[c.priority].spriteJobs.clear();
        EXPECT_EQ(
            (std::vector<double>{job.x, job.y, job.scaleX, job.scaleY, job.angle, job.originX, job.originY}),
            (std::vector<double>{10, 20, 1, 1, 0, 0, 0}));
        EXPECT_EQ((std::vector<int>{job.blendMode, job.blendParam, job.color}),
                  (std::vector<int>{17, 255, 0xffffff}));
        EXPECT_FALSE(job.mirror);
    }
    field_.queueSpriteFast({.family = 1, .priority = 5, .x = 10, .y = 20});
    const FastDrawJob& fast = field_.priorities[5].fastJobs.at(0);
    EXPECT_EQ((std::vector<double>{fast.scaleX, fast.scaleY, fast.angle, fast.originX, fast.originY}),
              (std::vector<double>{1, 1, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>{fast.blendMode, fast.blendParam, fast.color}),
              (std::vector<int>{17, 255, 0xffffff}));
}

TEST_F(DrawFieldTest, PrioritiesOutsideTheListsAreDropped) {
    LogCapture log;
    // 32 is one past the last of the 32 priorities, and queueSprite answers it with nullptr. Each
    // dropped job logs an ERROR: four in all, including the effect job on a field of only 3
    // priorities.
    EXPECT_EQ(field_.queueSprite({.family = 1, .id = 1, .priority = 32, .color = 0}), nullptr);
    field_.queueSpriteFast({.family = 1, .id = 1, .priority = -1, .color = 0});
    field_.queueString({.family = 1, .text = "AB", .priority = 40, .x = 0, .y = 0, .color = 0});
    DrawField small;
    small.initialize(DrawFieldSettings{3, 0, 0, "small", 0, 0});
    small.queueEffectJob({.family = 1, .id = 1, .x = 0, .y = 0, .originX = 0.5, .originY = 0.5,
                          .graphBlendType = 30, .graphBlendRatio = 255});
    EXPECT_EQ(log.Count("ERROR"), 4);
    EXPECT_EQ(log.MessagesFrom("DrawField::queueSprite"),
              std::vector<std::string>{"priority 32 is outside the field's 32 priorities; the job is dropped"});
    for (const DrawJobList& list : field_.priorities) {
        EXPECT_TRUE(list.spriteJobs.empty());
        EXPECT_TRUE(list.fastJobs.empty());
    }
}

TEST_F(DrawFieldTest, QueueStringMakesOneGlyphJobPerByte) {
    // Each byte of the text becomes one glyph job whose id is that byte. All glyph jobs keep the
    // same x and carry glyphSpacing, and only the final one is marked lastGlyph.
    field_.queueString({.family = 0x55, .text = "AB", .glyphSpacing = 2, .priority = 5, .x = 10, .y = 20,
                        .scaleX = 1.5, .scaleY = 1.5, .originX = 0.5, .originY = 0.5});
    ASSERT_EQ(Jobs(5).size(), 2u);
    EXPECT_EQ(Jobs(5)[0].id, 0x41u);
    EXPECT_EQ(Jobs(5)[1].id, 0x42u);
    for (const DrawJob& job : Jobs(5)) {
        EXPECT_EQ(job.family, 0x55u);
        EXPECT_TRUE(job.glyph);
        EXPECT_TRUE(job.fixedCell);
        EXPECT_FALSE(job.mirror);
        EXPECT_EQ(job.glyphSpacing, 2);
        EXPECT_EQ(job.x, 10.0);
        EXPECT_EQ(job.angle, 0.0);
    }
    EXPECT_FALSE(Jobs(5)[0].lastGlyph);
    EXPECT_TRUE(Jobs(5)[1].lastGlyph);
    // A byte above 0x7F is sign-extended into the id: 0xE3 becomes 0xFFFFFFFFFFFFFFE3.
    field_.queueString({.family = 0x55, .text = "\xE3", .priority = 6, .x = 0, .y = 0, .color = 0});
    ASSERT_EQ(Jobs(6).size(), 1u);
    EXPECT_EQ(Jobs(6)[0].id, 0xFFFFFFFFFFFFFFE3ULL);
    EXPECT_TRUE(Jobs(6)[0].lastGlyph);
    // An empty text queues no job at all.
    field_.queueString({.family = 0x55, .text = "", .priority = 7, .x = 0, .y = 0, .color = 0});
    EXPECT_TRUE(Jobs(7).empty());
}

TEST_F(DrawFieldTest, GaugeEffectGraphAndFontJobs) {
    field_.setOffset(3, 4);
    // All four cuts set partialFlags to 15 and are stored in order as cutA to cutD (top, bottom,
    // left, right). With offset (3,4), the position (10,20) becomes (13,24).
    field_.queueGaugeSprite({.family = 77, .priority = 2, .x = 10, .y = 20, .scaleX = 1.5, .scaleY = 2.5,
                             .angle = 45, .originX = 0.5, .originY = 0.5, .blendParam = 200,
                             .color = 0xabcdef, .cutTop = 5, .cutBottom = 6, .cutLeft = 7, .cutRight = 8});
    const DrawJob& gauge = Jobs(2).at(0);
    EXPECT_EQ(gauge.id, 0u);
    EXPECT_EQ(gauge.partialFlags, 15);
    EXPECT_EQ(gauge.blendMode, 17);
    EXPECT_EQ(gauge.blendParam, 200);
    EXPECT_FALSE(gauge.mirror);
    EXPECT_EQ((std::vector<double>{gauge.cutA, gauge.cutB, gauge.cutC, gauge.cutD, gauge.x, gauge.y}),
              (std::vector<double>{5, 6, 7, 8, 13, 24}));

    // With advancedDrawing off the effect job is not queued at all. Once it is on, the job lands
    // at priority 24 and not at priority 3.
    graphs().advancedDrawing = 0;
    field_.queueEffectJob({.family = 50, .id = 51, .x = 1, .y = 2, .originX = 0.5, .originY = 0.5,
                           .graphBlendType = 30, .graphBlendRatio = 128});
    EXPECT_TRUE(Jobs(24).empty());
    graphs().advancedDrawing = 1;
    field_.queueEffectJob({.family = 50, .id = 51, .x = 1, .y = 2, .originX = 0.5, .originY = 0.5,
                           .graphBlendType = 30, .graphBlendRatio = 128});
    ASSERT_EQ(Jobs(24).size(), 1u);
    const DrawJob& effect = Jobs(24)[0];
    EXPECT_TRUE(effect.graphBlend);
    EXPECT_EQ((std::vector<int>{effect.graphBlendType, effect.graphBlendRatio, effect.blendMode, effect.blendParam,
                                effect.color}),
              (std::vector<int>{30, 128, 17, 255, 0xffffff}));
    EXPECT_TRUE(Jobs(3).empty());

    // A graph job always goes to priority 0, under family_GraphHandle, with the graph handle as
    // id.
    field_.queueGraphJob({.graph = 42, .x = 1, .y = 1, .scaleX = 2, .scaleY = 2, .originX = 0.5,
                          .originY = 0.5, .color = 0x808080});
    const DrawJob& graph = Jobs(0).at(0);
    EXPECT_EQ(graph.family, GraphCtrl::family_GraphHandle);
    EXPECT_EQ(graph.id, 42u);
    EXPECT_EQ(graph.color, 0x808080);

    // A text job is placed at the field offset, (3,4), unscaled, with colour 0.
    field_.queueTextJob({.slot = 9, .priority = 11, .blendParam = 77});
    field_.queueCompiledRow({.row = 12, .priority = 11, .blendMode = 18, .blendParam = 66});
    // For a compiled job, real1 to real3 become originX, originY and angle, and the position gets
    // the offset: (103, 204).
    field_.queueCompiledJob({.job = 13, .priority = 11, .x = 100, .y = 200, .real1 = 0.1, .real2 = 0.2,
                             .real3 = 0.3, .blendMode = 19, .blendParam = 55});
    // A primitive job takes the kit blend mode that is current when it is queued, here 2 and 44.
    kit::SetDrawBlendMode(2, 44);
    field_.queuePrimitiveJob(14, 11);
    ASSERT_EQ(Jobs(11).size(), 4u);
    const DrawJob& text = Jobs(11)[0];
    EXPECT_EQ((std::vector<uint64_t>{text.family, text.id}), (std::vector<uint64_t>{GraphCtrl::family_TextJob, 9}));
    EXPECT_EQ((std::vector<double>{text.x, text.y, text.scaleX, text.scaleY}), (std::vector<double>{3, 4, 1, 1}));
    EXPECT_EQ((std::vector<int>{text.blendMode, text.blendParam, text.color}), (std::vector<int>{17, 77, 0}));
    const DrawJob& row = Jobs(11)[1];
    EXPECT_EQ((std::vector<uint64_t>{row.family, row.id}), (std::vector<uint64_t>{GraphCtrl::family_CompiledRow, 12}));
    EXPECT_EQ((std::vector<int>{row.blendMode, row.blendParam}), (std::vector<int>{18, 66}));
    const DrawJob& compiled = Jobs(11)[2];
    EXPECT_EQ(compiled.family, GraphCtrl::family_CompiledJob);
    EXPECT_EQ((std::vector<double>{compiled.x, compiled.y, compiled.originX, compiled.originY, compiled.angle}),
              (std::vector<double>{103, 204, 0.1, 0.2, 0.3}));
    const DrawJob& primitive = Jobs(11)[3];
    EXPECT_EQ((std::vector<uint64_t>{primitive.family, primitive.id}),
              (std::vector<uint64_t>{GraphCtrl::family_Primitive, 14}));
    EXPECT_EQ((std::vector<int>{primitive.blendMode, primitive.blendParam}), (std::vector<int>{2, 44}));
}

// Every queue operation that places a job takes the shake: with the chance
// met, the job moves by the amplitude times two further draws.
TEST_F(DrawFieldTest, ShakeMovesEveryPlacedJobByTheGlobalGenerator) {
    // Each case runs three times from seed 99. With chance 1.0 the job moves by 3 times dx and dy.
    // With chance u/2, below the first draw u, it does not move, and only that first draw is used
    // up. With shake off, nothing is drawn from the generator.
    struct Case {
        const char* name;
        void (*queue)(DrawField&);
        int priority;
        bool fast;
    };
    const Case cases[] = {
        {"queueSprite",
         [](DrawField& f) {
             f.queueSprite({.family = 1, .id = 1, .priority = 1, .x = 10, .y = 20, .color = 0});
         },
         1, false},
        {"queueSpriteFast",
         [](DrawField& f) {
             f.queueSpriteFast({.family = 1, .id = 1, .priority = 2, .x = 10, .y = 20, .color = 0});
         },
         2, true},
        {"queueString",
         [](DrawField& f) {
             f.queueString({.family = 1, .text = "A", .priority = 3, .x = 10, .y = 20, .color = 0});
         },
         3, false},
        {"queueGaugeSprite",
         [](DrawField& f) {
             f.queueGaugeSprite(
                 {.family = 1, .priority = 4, .x = 10, .y = 20, .originX = 0.5, .originY = 0.5, .color = 0});
         },
         4, false},
        {"queueGraphJob", [](DrawField& f) { f.queueGraphJob({.graph = 5, .x = 10, .y = 20, .color = 0}); },
         0, false},
    };
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    for (const Case& c : cases) {
        rng.Seed(99);
        // The draws a shaken queue call is expected to make, in order: the chance, then the x and
        // y offsets.
        const double u = rng.Double01();
        const double dx = rng.DoubleRange(-1.0, 1.0);
        const double dy = rng.DoubleRange(-1.0, 1.0);
        // u must be at most 1, so that a chance of 1.0 is always met.
        ASSERT_LE(u, 1.0);
        rng.Seed(99);
        field_.setShake(true, 3.0, 1.0);
        c.queue(field_);
        const DrawJobList& list = field_.priorities[c.priority];
        const double x = c.fast ? list.fastJobs.back().x : list.spriteJobs.back().x;
        const double y = c.fast ? list.fastJobs.back().y : list.spriteJobs.back().y;
        EXPECT_DOUBLE_EQ(x, 10 + 3.0 * dx) << c.name;
        EXPECT_DOUBLE_EQ(y, 20 + 3.0 * dy) << c.name;

        // Above the chance: one draw, no move.
        rng.Seed(99);
        field_.setShake(true, 3.0, u / 2);
        c.queue(field_);
        const double stillX = c.fast ? list.fastJobs.back().x : list.spriteJobs.back().x;
        EXPECT_EQ(stillX, 10.0) << c.name;
        // The next draw after an unmet chance still equals dx, so the generator advanced by the
        // chance alone.
        EXPECT_DOUBLE_EQ(rng.Double01() * 2.0 - 1.0, dx) << c.name << ": only the chance was drawn";

        // Off: no draw at all.
        rng.Seed(99);
        field_.setShake(false, 0.0, 0.0);
        c.queue(field_);
        // With shake off the first draw is still u, so the queue call used nothing from the
        // generator.
        EXPECT_DOUBLE_EQ(rng.Double01(), u) << c.name;
    }
}

TEST_F(DrawFieldTest, PlaceCircularUsesTheCacheWhenThereIsOne) {
    AssetGroupSet groups;
    // Both families get an id-0 sprite, but only 300 gets a cache: 3 cells of 20 x 20 from y 40.
    graphs().RegisterSprite(300, 0, "img/ring.png", 0, 0, 20, 20, 0, 0, 0, 0, 1, 1, 0, groups, 0, 0, -1, -1);
    graphs().RegisterSprite(301, 0, "img/ring.png", 0, 0, 20, 20, 0, 0, 0, 0, 1, 1, 0, groups, 0, 0, -1, -1);
    graphs().RegisterScreen("circular_cache", StrCode("circular_cache"), 960, false, false, 1.0);
    graphs().PrepareCircularSpriteCaches(300, 0, 3, 1, 40);

    field_.place_circular({.family = 300, .priority = 8, .x = 50, .y = 60, .scaleX = 2, .scaleY = 2,
                           .angle = 10, .originX = 0.5, .originY = 0.5, .blendMode = 18, .blendParam = 200,
                           .color = 0x112233, .percentage = 25.0, .startAngle = 90.0});
    field_.place_circular({.family = 300, .priority = 8, .x = 50, .y = 60, .scaleX = 2, .scaleY = 2,
                           .angle = 10, .originX = 0.5, .originY = 0.5, .blendMode = 18, .blendParam = 200,
                           .color = 0x112233, .percentage = 75.0});
    field_.place_circular({.family = 301, .priority = 8, .x = 50, .y = 60, .scaleX = 2, .scaleY = 2,
                           .angle = 10, .originX = 0.5, .originY = 0.5, .blendMode = 18, .blendParam = 200,
                           .color = 0x112233, .percentage = 25.0, .startAngle = 90.0});
    ASSERT_EQ(Jobs(8).size(), 3u);
    // A cached placement becomes a graph-handle job on the cache screen. partialFlags 0xC0 marks a
    // cut to the cell (0,40)-(20,60), and the start angle is added to the angle: 10 + 90 = 100.
    const DrawJob& first = Jobs(8)[0];
    EXPECT_EQ(first.family, GraphCtrl::family_GraphHandle);
    EXPECT_EQ(first.id, static_cast<uint64_t>(graphs().FindScreen(StrCode("circular_cache"))->graphHandle));
    EXPECT_EQ(first.partialFlags, 0xC0);
    EXPECT_EQ(first.angle, 100.0);
    EXPECT_EQ((std::vector<double>{first.cutA, first.cutB, first.cutC, first.cutD}),
              (std::vector<double>{0, 40, 20, 60}));
    EXPECT_EQ((std::vector<int>{first.blendMode, first.blendParam, first.color}),
              (std::vector<int>{18, 200, 0x112233}));
    // A different percentage misses into the next cell, (20,40)-(40,60). With no start angle the
    // angle stays 10.
    const DrawJob& second = Jobs(8)[1];
    EXPECT_EQ((std::vector<double>{second.cutA, second.cutB, second.cutC, second.cutD}),
              (std::vector<double>{20, 40, 40, 60}));
    EXPECT_EQ(second.angle, 10.0);

    // Without a cache the job draws the sprite directly: it is marked circular and carries the
    // gauge values, with no cut.
    const DrawJob& direct = Jobs(8)[2];
    EXPECT_EQ((std::vector<uint64_t>{direct.family, direct.id}), (std::vector<uint64_t>{301, 0}));
    EXPECT_TRUE(direct.circular);
    EXPECT_EQ(direct.gaugePercentage, 25.0);
    EXPECT_EQ(direct.gaugeStartAngle, 90.0);
    EXPECT_EQ(direct.angle, 10.0);
    EXPECT_EQ(direct.partialFlags, 0);
}

TEST_F(DrawFieldTest, ShootRunsTheRangeInOrderOntoTheScreen) {
    graphs().CreateScreen("main-screen", 0.5);
    const ScreenInfo* screen = graphs().FindScreen(StrCode("main-screen"));
    // Each of priorities 31, 9, 10 and 20 gets one fast job and two sprite jobs; the fast job's
    // family is 1000 + the priority.
    for (int p : {31, 9, 10, 20}) {
        field_.queueSpriteFast({.family = static_cast<uint64_t>(1000 + p), .id = 1, .priority = p,
                                .color = 0});
        field_.queueSprite({.family = static_cast<uint64_t>(p), .id = 1, .priority = p, .color = 0});
        field_.queueSprite({.family = static_cast<uint64_t>(p), .id = 2, .priority = p, .color = 0});
    }
    kit::SetDrawBlendMode(3, 33);
    kit::SetDrawBright(9, 8, 7);
    // Range 10 to 32 with offset (4,5) and scale 2. Priority 9 is outside it and keeps its jobs.
    field_.shoot(StrCode("main-screen"), 10, 32, 4, 5, 2.0);

    std::vector<std::pair<uint64_t, uint64_t>> order;
    for (const ExecutedDraw& d : RecordedDraws()) {
        order.emplace_back(d.family, d.id);
        EXPECT_EQ(d.drawTarget, screen->graphHandle);
        EXPECT_FALSE(d.targetUnscaled);
        EXPECT_EQ(d.shootScale, 2.0);
        EXPECT_EQ(d.offsetX, 4.0);
    }
    // Priorities run in ascending order. Within each priority the sprite jobs come before the fast
    // job, and ran jobs are removed.
    EXPECT_EQ(order, (std::vector<std::pair<uint64_t, uint64_t>>{
                         {10, 1}, {10, 2}, {1010, 1}, {20, 1}, {20, 2}, {1020, 1}, {31, 1}, {31, 2}, {1031, 1}}));
    EXPECT_EQ(RecordedDraws()[2].kind, ExecutedDraw::Kind::Fast);
    EXPECT_TRUE(Jobs(10).empty());
    EXPECT_TRUE(field_.priorities[31].fastJobs.empty());
    EXPECT_EQ(Jobs(9).size(), 2u);

    // After the shoot the target is the back buffer again, the draw scales are 1, no screen is
    // current and the stack is empty. Blend mode and brightness are back to the values set before,
    // while Primitive keeps the shoot's scale and the negated offset.
    EXPECT_EQ(kit::GetDrawScreen(), kit::kBackBuffer);
    EXPECT_EQ(DrawGlobalsNow().drawScale, 1.0);
    EXPECT_EQ(DrawGlobalsNow().inverseDrawScale, 1.0);
    EXPECT_EQ(graphs().currentScreen, nullptr);
    EXPECT_TRUE(graphs().screenStack.empty());
    int mode = 0, param = 0, r = 0, g = 0, b = 0;
    kit::GetDrawBlendMode(&mode, &param);
    kit::GetDrawBright(&r, &g, &b);
    EXPECT_EQ((std::vector<int>{mode, param, r, g, b}), (std::vector<int>{3, 33, 9, 8, 7}));
    const Primitive& primitive = Primitive::GetInstance();
    EXPECT_EQ((std::vector<double>{primitive.scale, primitive.offsetX, primitive.offsetY}),
              (std::vector<double>{2.0, -4.0, -5.0}));

    // A second shoot of the same range finds nothing; code 0 draws onto the
    // current target, unscaled when it does not follow the internal scale.
    RecordedDraws().clear();
    field_.shoot(StrCode("main-screen"), 10, 32, 0, 0, 1);
    EXPECT_TRUE(RecordedDraws().empty());
    graphs().SelectScreen(StrCode("MainScreen"));
    // Code 0 draws onto the current target. Priority 9's three jobs are drawn, so the upper end of
    // the range counts. MainScreen stays current.
    field_.shoot(0, 0, 9, 0, 0, 1);
    ASSERT_EQ(RecordedDraws().size(), 3u);
    EXPECT_TRUE(RecordedDraws()[0].targetUnscaled);
    EXPECT_EQ(graphs().currentScreen, graphs().FindScreen(StrCode("MainScreen")));
}

// A shoot with nothing queued in its range leaves the same state as one that
// draws, but does not make, select or dirty its screen.
TEST_F(DrawFieldTest, AnEmptyShootLeavesTheStateButNotTheScreen) {
    graphs().CreateScreen("drawn", 0.5);
    graphs().CreateScreenOnFirstUse("empty", 0.5);
    // Runs one shoot from a fixed starting state and returns the draw target, scales, font screen
    // scale, screen stack size and whether a screen is current.
    auto stateAfter = [&](StringCode code) {
        graphs().SelectScreen(StrCode("MainScreen"));
        kit::SetDrawScreen(kit::kBackBuffer);
        field_.shoot(code, 0, 31, 0, 0, 1.0);
        return std::vector<double>{static_cast<double>(kit::GetDrawScreen()),
                                   DrawGlobalsNow().drawScale,
                                   static_cast<double>(DrawGlobalsNow().drawAreaWidth),
                                   FontControl::GetInstance().GetScreenScale(),
                                   static_cast<double>(graphs().screenStack.size()),
                                   graphs().currentScreen == nullptr ? 0.0 : 1.0};
    };
    field_.queueSprite({.family = 5, .id = 1, .priority = 3, .color = 0});
    const std::vector<double> drawing = stateAfter(StrCode("drawn"));
    ASSERT_EQ(RecordedDraws().size(), 1u);
    RecordedDraws().clear();
    // The empty shoot must leave the same state as the drawing one, without drawing anything and
    // without making the "empty" screen, whose handle stays -1.
    EXPECT_EQ(stateAfter(StrCode("empty")), drawing);
    EXPECT_TRUE(RecordedDraws().empty());
    EXPECT_EQ(graphs().FindScreen(StrCode("empty"))->graphHandle, -1);

    // Jobs outside the range do not count: the screen stays unmade.
    field_.queueSprite({.family = 5, .id = 1, .priority = 0, .color = 0});
    // A job at priority 0 is outside the range 1 to 31, so the screen is still not made. Range 0
    // to 31 includes it, and the screen gets a handle.
    field_.shoot(StrCode("empty"), 1, 31, 0, 0, 1.0);
    EXPECT_EQ(graphs().FindScreen(StrCode("empty"))->graphHandle, -1);
    field_.shoot(StrCode("empty"), 0, 31, 0, 0, 1.0);
    EXPECT_NE(graphs().FindScreen(StrCode("empty"))->graphHandle, -1);
}

TEST_F(DrawFieldTest, DeleteOnlyShootFreesWhatTheJobsHold) {
    FontControl& fonts = FontControl::GetInstance();
    // Gives the text job, the compiled row and the plain primitive something to free, so the
    // shoot's effect on them can be seen.
    fonts.GetTextJob(5).fontHandle = 3;
    fonts.GetTextJob(5).text = "hello";
    fonts.GetCompiledRow(7).key.serialId = 1234;
    Primitive::GetInstance().plainTable[9].kind = 3;
    field_.queueTextJob({.slot = 5, .priority = 2});
    field_.queueCompiledRow({.row = 7, .priority = 2});
    field_.queuePrimitiveJob(9, 3);
    field_.queuePrimitiveJob(10009, 3);  // an anti-aliased entry: only counted
    field_.queueSprite({.family = 1, .id = 1, .priority = 3, .color = 0});
    field_.queueSpriteFast({.family = 1, .id = 1, .priority = 3, .color = 0});
    field_.queueTextJob({.slot = 6, .priority = 12});  // outside the range

    LogCapture log;
    // The delete-only code draws nothing. It releases what text jobs, compiled rows and primitives
    // in the range hold, and logs counts of 2 font and 2 primitive entries. Sprite jobs in the
    // range are removed while fast jobs are left, priority 12 is outside the range, and Primitive
    // still takes the negated offset, -7.
    field_.shoot(DrawFamily::DeleteOnly, 0, 10, 7, 8, 3.0);
    EXPECT_TRUE(RecordedDraws().empty());
    EXPECT_EQ(fonts.GetTextJob(5).fontHandle, -1);
    EXPECT_EQ(fonts.GetCompiledRow(7).key.serialId, 0u);
    EXPECT_EQ(Primitive::GetInstance().plainTable[9].kind, 0);
    EXPECT_EQ(log.MessagesFrom("DrawField::shoot"),
              std::vector<std::string>{"Dumping complete: deleted queues: FONT 2 / PRM 2"});
    EXPECT_EQ(log.MessagesFrom("Primitive::DeleteQueuedJob"),
              (std::vector<std::string>{"Deletion ID 9", "Deletion ID 10009"}));
    EXPECT_TRUE(Jobs(2).empty());
    EXPECT_TRUE(Jobs(3).empty());
    EXPECT_EQ(field_.priorities[3].fastJobs.size(), 1u);
    EXPECT_EQ(Jobs(12).size(), 1u);
    EXPECT_EQ(Primitive::GetInstance().offsetX, -7.0);

    // Nothing counted: nothing logged.
    log.Clear();
    // With nothing left in the range, nothing is counted and nothing is logged.
    field_.shoot(DrawFamily::DeleteOnly, 0, 10, 0, 0, 1);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
