/*
 * Tests the Primitive singleton. With boundField null, each Queue call draws its shape at once,
 * scaled by the current internal scale. With a draw field bound, the call instead stores the shape
 * in the plain or the anti-aliased table, puts a sprite job carrying the entry's id on the field's
 * current priority and returns 0. ExecuteJob later draws the entry by id and frees it by setting
 * its kind to 0, with anti-aliased ids offset by kAAIdBase. Further tests cover the lazily made
 * circle images, the box and line sprites, the draw-state stack and HSVToRGB.
 */
#include "engine/media/primitive.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/display_settings.h"
#include "engine/base/string_code.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "kit/graphics.h"
#include "tests/support/draw_target.h"

namespace {

class PrimitiveTest : public DrawTargetTest {
protected:
    // The pixels of the top-left 80 x 60 of the target.
    std::vector<uint8_t> Corner() {
        // Copies the first 80 pixels of each of rows 0-59, which relies on each row's pixels lying
        // next to each other in the buffer.
        const test_support::Pixels px = Read();
        std::vector<uint8_t> out;
        for (int y = 0; y < 60; ++y) out.insert(out.end(), px.at(0, y), px.at(80, y));
        return out;
    }

    // A reference to the singleton, so entries and boundField carry over between tests unless a
    // test puts them back.
    Primitive& p = Primitive::GetInstance();
};

// Each kind kept in its table and drawn by ExecuteJob draws exactly what the
// same shape drawn at once draws: the stored values go back in their order.
TEST_F(PrimitiveTest, EveryKindDrawsFromItsEntryAsItWouldAtOnce) {
    using Shape = std::function<int(Primitive&, int dx, int dy)>;
    // antiAliased tells which table and counter the entry lands in, and so which id its job must
    // carry.
    struct Case {
        const char* what;
        bool antiAliased;
        Shape shape;
    };
    const int c = 0xff4020;
    const std::vector<Case> cases = {
        {"line", false, [&](Primitive& q, int x, int y) { return q.QueueLine(10 + x, 10 + y, 40 + x, 30 + y, c, 3); }},
        {"line AA", true,
         [&](Primitive& q, int x, int y) { return q.QueueLineAA(10.5 + x, 10 + y, 40 + x, 30.5 + y, c, 2.5); }},
        {"box", false, [&](Primitive& q, int x, int y) { return q.QueueBox(10 + x, 10 + y, 40 + x, 30 + y, c, false); }},
        {"box AA", true,
         [&](Primitive& q, int x, int y) { return q.QueueBoxAA(10 + x, 10 + y, 40.5 + x, 30 + y, c, false, 3); }},
        {"filled box", false,
         [&](Primitive& q, int x, int y) { return q.QueueFilledBox(10 + x, 10 + y, 40 + x, 30 + y, c); }},
        {"outline box", false,
         [&](Primitive& q, int x, int y) { return q.QueueOutlineBox(10 + x, 10 + y, 40 + x, 30 + y, c); }},
        {"circle", false, [&](Primitive& q, int x, int y) { return q.QueueCircle(30 + x, 25 + y, 12, c, false, 3); }},
        {"circle AA", true,
         [&](Primitive& q, int x, int y) { return q.QueueCircleAA(30 + x, 25 + y, 12.5, 24, c, true, 1); }},
        {"oval", false, [&](Primitive& q, int x, int y) { return q.QueueOval(30 + x, 25 + y, 16, 7, c, true, 1); }},
        {"oval AA", true,
         [&](Primitive& q, int x, int y) { return q.QueueOvalAA(30 + x, 25 + y, 16, 7, 32, c, false, 2); }},
        {"oval in box", false,
         [&](Primitive& q, int x, int y) { return q.QueueOvalInRect(10 + x, 10 + y, 50 + x, 30 + y, c, true); }},
        {"triangle", false,
         [&](Primitive& q, int x, int y) {
             return q.QueueTriangle(10 + x, 10 + y, 50 + x, 15 + y, 20 + x, 40 + y, c, true);
         }},
        {"triangle AA", true,
         [&](Primitive& q, int x, int y) {
             return q.QueueTriangleAA(10 + x, 10 + y, 50 + x, 15 + y, 20 + x, 40 + y, c, false, 2);
         }},
        {"quadrangle", false,
         [&](Primitive& q, int x, int y) {
             return q.QueueQuadrangle(10 + x, 10 + y, 50 + x, 12 + y, 45 + x, 40 + y, 12 + x, 35 + y, c, true);
         }},
        {"quadrangle AA", true,
         [&](Primitive& q, int x, int y) {
             return q.QueueQuadrangleAA(10 + x, 10 + y, 50 + x, 12 + y, 45 + x, 40 + y, 12 + x, 35 + y, c, false, 1.5);
         }},
        {"round box", false,
         [&](Primitive& q, int x, int y) { return q.QueueRoundBox(10 + x, 10 + y, 50 + x, 40 + y, 9, 4, c, true); }},
        {"round box AA", true,
         [&](Primitive& q, int x, int y) {
             return q.QueueRoundBoxAA(10 + x, 10 + y, 50 + x, 40 + y, 9, 4, 16, c, false, 2);
         }},
        {"pixel", false, [&](Primitive& q, int x, int y) { return q.QueuePixel(20 + x, 20 + y, c); }},
    };
    // Both passes draw with blend mode 1 at 255, so the reference and the replay blend alike.
    kit::SetDrawBlendMode(1, 255);
    for (const Case& k : cases) {
        // At once, at the offset position.
        Shoot();  // the transform of a plain shoot: scale 1, no offset
        Clear();
        kit::SetDrawMode(kit::kDrawModeBilinear);
        // boundField is null here, so the shape is drawn at once with the (7, 5) offset added to
        // its coordinates.
        k.shape(p, 7, 5);
        const std::vector<uint8_t> reference = Corner();
        // An empty reference would make the later comparison pass trivially.
        ASSERT_NE(reference, std::vector<uint8_t>(reference.size(), 0)) << k.what << " drew nothing";

        // Bound, on a field offset by (7, 5): a job naming the next entry.
        Clear();
        // The counter before queuing is the index the new entry takes, so a plain job's id is that
        // index and an anti-aliased one's is kAAIdBase plus it.
        const int before = k.antiAliased ? p.aaCount : p.plainCount;
        p.boundField = &field_;
        field_.setOffset(7, 5);
        EXPECT_EQ(k.shape(p, 0, 0), 0) << k.what;
        // The offset is reset before Shoot and the picture must still match, so the offset has to
        // be taken when the shape is queued.
        field_.setOffset(0, 0);
        p.boundField = nullptr;
        // Each queued shape must yield exactly one job, on the default priority 0.
        ASSERT_EQ(field_.priorities[0].spriteJobs.size(), 1u) << k.what;
        EXPECT_EQ(field_.priorities[0].spriteJobs[0].id,
                  static_cast<uint64_t>(k.antiAliased ? Primitive::kAAIdBase + before : before))
            << k.what;
        Shoot();
        // Byte-for-byte equality means the stored values come back in the right order; a swapped
        // argument would move or reshape the drawing.
        EXPECT_EQ(Corner(), reference) << k.what;
    }
}

TEST_F(PrimitiveTest, ExecuteJobDrawsOnlyEntriesOfTheTwoTables) {
    p.boundField = &field_;
    p.QueueFilledBox(10, 10, 20, 20, 0xffffff);
    p.QueueBoxAA(30, 10, 40, 20, 0xffffff, true, 1);
    p.boundField = nullptr;
    Clear();
    // Negative ids, ids from kEntries up to the anti-aliased base, ids past the anti-aliased table
    // and a huge id must all draw nothing.
    for (int id : {-1, -10000, Primitive::kEntries, 9999, Primitive::kAAIdBase + Primitive::kEntries, 1 << 30}) {
        p.ExecuteJob(id);
        EXPECT_TRUE(Row(15, 0, 50).empty()) << id;
    }
    // Kind 5 is the filled box and kind 4 the anti-aliased box, as stored by the two calls above.
    EXPECT_EQ(p.plainTable[0].kind, 5);
    EXPECT_EQ(p.aaTable[0].kind, 4);
    p.ExecuteJob(Primitive::kAAIdBase);
    // The anti-aliased box from x 30 to 40 lights ten pixels of row 15.
    EXPECT_EQ(Row(15, 25, 45).size(), 10u);
    EXPECT_EQ(p.aaTable[0].kind, 0);
    Clear();
    // Executing an entry set its kind to 0, so running the same id again draws nothing.
    p.ExecuteJob(Primitive::kAAIdBase);  // executed: free
    EXPECT_TRUE(Row(15, 25, 45).empty());
    field_.shoot(DrawFamily::DeleteOnly, 0, 3, 0, 0, 1.0);
}

TEST_F(PrimitiveTest, DrawingAtOnceFollowsTheCurrentInternalScale) {
    Clear();
    // At scale 1 the box 10..13 by 10..11 lights columns 10-12 of row 10: the far edge is not
    // filled.
    p.QueueFilledBox(10, 10, 13, 11, 0xffffff);  // before any shoot: scale 1
    EXPECT_EQ(Row(10, 0, 40), (std::vector<int>{10, 11, 12}));
    DisplaySettings twice;
    twice.internalResolution = 2.0;
    twice.windowWidth = 2560;
    twice.windowHeight = 1440;
    twice.resolutionMagnificationRate = 1.0;
    AppClass::GetInstance().SetDisplaySettings(twice, true);
    ASSERT_EQ(AppClass::GetInstance().GetInternalScale(), 2.0);
    Clear();
    p.QueueFilledBox(10, 10, 13, 11, 0xffffff);
    // At scale 2 every coordinate doubles, giving columns 20-25 and rows 20-21.
    EXPECT_EQ(Row(20, 0, 40), (std::vector<int>{20, 21, 22, 23, 24, 25}));
    EXPECT_EQ(Column(20, 0, 40), (std::vector<int>{20, 21}));
}

TEST_F(PrimitiveTest, CircleImagesHoldCentredCirclesAndDrawAsSprites) {
    // CircleImage gives -1 until PrepareCircleImages has made its slots.
    EXPECT_EQ(p.CircleImage(3), -1);  // not prepared
    p.PrepareCircleImages();
    ASSERT_EQ(p.circleImages.size(), 10u);
    // Nothing is made before a circle needs it.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(p.circleImages[k], -1) << k;
    // The first CircleImage(k) call makes the image and later calls return the same handle; image
    // k is 2 << k pixels square, from 2 for k = 0 up to 1024 for k = 9.
    for (int k = 0; k < 10; ++k) {
        int w = 0, h = 0;
        ASSERT_NE(p.CircleImage(k), -1) << k;
        EXPECT_EQ(p.CircleImage(k), p.circleImages[k]) << k;
        kit::GetImageSize(p.circleImages[k], &w, &h);
        EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{2 << k, 2 << k})) << k;
        // The circle's middle is filled and the image's corner is empty
        // (image 0 holds a circle of radius 0).
        if (k >= 2) {
            const test_support::Pixels px = test_support::ReadBack(p.circleImages[k]);
            EXPECT_GT(px.at(w / 2, h / 2)[3], 128) << k;
            EXPECT_EQ(px.at(0, 0)[3], 0) << k;
        }
    }
    Clear();
    kit::SetDrawBlendMode(17, 255);
    p.boundField = &field_;
    // A radius of 100 about (200, 200): (260, 260) lies about 85 away and is lit, (275, 275) about
    // 106 away stays clear, and the points 97 and 104 above the centre fall on either side of the
    // edge.
    p.QueueCircleSprite(200, 200, 100);
    p.boundField = nullptr;
    Shoot();
    const test_support::Pixels px = Read();
    EXPECT_GT(px.at(200, 200)[3], 250);
    EXPECT_GT(px.at(260, 260)[3], 250);  // 85 from the centre
    EXPECT_EQ(px.at(275, 275)[3], 0);    // 106 from the centre
    EXPECT_GT(px.at(200, 103)[3], 128);
    EXPECT_EQ(px.at(200, 96)[3], 0);
}

TEST_F(PrimitiveTest, BoxSpriteCoversItsCornersWithTheCurrentBlendWhenNoneIsGiven) {
    // Without a bound field the box sprite is neither drawn nor stored.
    queueBoxSprite(0, 0, 10, 10, 0xffffff, 17, 255);  // unbound: nothing
    p.boundField = &field_;
    // PushPriority(2) sends the next jobs to priority 2, and PopPriority brings back the earlier
    // priority.
    p.PushPriority(2);
    kit::SetDrawBlendMode(2, 99);
    // The corners are given in reverse order and the blend is -1, -1, so the job must take the
    // lower corner (20, 10) and the current blend (2, 99).
    queueBoxSprite(40, 30, 20, 10, 0x00ff00, -1, -1);
    queueBoxSprite(60, 10, 70, 14, 0x0000ff, 17, 255);
    p.PopPriority();
    p.boundField = nullptr;
    ASSERT_EQ(field_.priorities[2].spriteJobs.size(), 2u);
    const DrawJob& first = field_.priorities[2].spriteJobs[0];
    EXPECT_EQ((std::vector<double>{first.x, first.y, first.scaleX, first.scaleY}),
              (std::vector<double>{20, 10, 10, 10}));
    EXPECT_EQ((std::vector<int>{first.blendMode, first.blendParam, first.color}),
              (std::vector<int>{2, 99, 0x00ff00}));
    Clear(0, 0, 0, 255);
    Shoot();
    const test_support::Pixels px = Read();
    // Returns the first and last index in 0..80 whose channel is over 50 along a row or a column,
    // or (-1, -1) when none is.
    auto where = [&](int channel, bool alongRow, int at) {
        std::vector<int> out;
        for (int i = 0; i <= 80; ++i) {
            if ((alongRow ? px.at(i, at) : px.at(at, i))[channel] > 50) out.push_back(i);
        }
        return std::make_pair(out.empty() ? -1 : out.front(), out.empty() ? -1 : out.back());
    };
    EXPECT_EQ(where(1, true, 20), std::make_pair(20, 39));   // green across row 20
    EXPECT_EQ(where(1, false, 30), std::make_pair(10, 29));  // and down column 30
    EXPECT_NEAR(px.at(30, 20)[1], 99, 1);                    // added at 99 / 255
    // The blue box from 60, 10 to 70, 14 fills rows 10-13 of column 65 at full strength under
    // blend 17 at 255.
    EXPECT_EQ(where(2, false, 65), std::make_pair(10, 13));
    EXPECT_EQ(px.at(65, 12)[2], 255);
}

// The sprite sits at the first point with origin (0, 0.5), so it runs from that point along the
// line, centred across its half-height scale of 0.5. Its angle is the line's direction in degrees
// (3-4-5 gives 53.13), and scaleX is half the length (50 gives 25). A zero-length line gets angle
// 0 and scale 0.
TEST_F(PrimitiveTest, LineSpriteRunsFromTheFirstPointAtTheLineAngle) {
    struct Case {
        double x1, y1, x2, y2;
        double angle, halfLength;
    };
    const std::vector<Case> cases = {
        {10, 50, 50, 50, 0, 20},
        {0, 0, 30, 40, 53.130102, 25},
        {50, 50, 10, 50, 180, 20},
        {10, 10, 10, 10, 0, 0},
    };
    p.boundField = &field_;
    for (const Case& c : cases) {
        field_.priorities[0].spriteJobs.clear();
        queueLineSprite(c.x1, c.y1, c.x2, c.y2);
        ASSERT_EQ(field_.priorities[0].spriteJobs.size(), 1u);
        const DrawJob& job = field_.priorities[0].spriteJobs[0];
        EXPECT_NEAR(job.angle, c.angle, 1e-4) << c.x2 << "," << c.y2;
        EXPECT_NEAR(job.scaleX, c.halfLength, c.halfLength * 2e-3) << c.x2 << "," << c.y2;  // one Newton step
        EXPECT_EQ((std::vector<double>{job.x, job.y, job.scaleY, job.originX, job.originY}),
                  (std::vector<double>{c.x1, c.y1, 0.5, 0, 0.5}));
        EXPECT_EQ((std::vector<int>{job.blendMode, job.blendParam, job.color}), (std::vector<int>{1, 255, 0xffffff}));
    }
    field_.priorities[0].spriteJobs.clear();
    queueLineSprite(10, 50, 50, 50);
    p.boundField = nullptr;
    Clear();
    Shoot();
    std::vector<int> lit = Row(50, 0, 80);
    const std::vector<int> above = Row(49, 0, 80);
    // A one-pixel line along y = 50 may land on row 49 instead, so whichever of the two rows is
    // lit is used.
    if (lit.empty()) lit = above;
    ASSERT_FALSE(lit.empty());
    EXPECT_NEAR(lit.front(), 10, 1);
    EXPECT_NEAR(lit.back(), 49, 1);
    // Row 52 must stay dark, so the line is no more than about a pixel thick.
    EXPECT_TRUE(Row(52, 0, 80).empty());
}

// PushDrawState saves the draw screen, draw mode, brightness and blend, and each PopDrawState
// brings back the most recently saved set.
TEST_F(PrimitiveTest, DrawStatesComeBackInReverseOrder) {
    auto state = [] {
        int mode = 0, param = 0, r = 0, g = 0, b = 0;
        kit::GetDrawBlendMode(&mode, &param);
        kit::GetDrawBright(&r, &g, &b);
        return std::vector<int>{kit::GetDrawScreen(), kit::GetDrawMode(), r, g, b, mode, param};
    };
    kit::SetDrawScreen(Target());
    kit::SetDrawMode(kit::kDrawModeBilinear);
    kit::SetDrawBright(10, 20, 30);
    kit::SetDrawBlendMode(2, 77);
    const std::vector<int> first = state();
    PushDrawState();
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawMode(kit::kDrawModeNearest);
    kit::SetDrawBright(255, 254, 253);
    kit::SetDrawBlendMode(17, 200);
    const std::vector<int> second = state();
    PushDrawState();
    // The draw mode is left alone here, yet each pop still restores the whole saved set.
    kit::SetDrawScreen(Target());
    kit::SetDrawBright(1, 2, 3);
    kit::SetDrawBlendMode(19, 5);
    PopDrawState();
    EXPECT_EQ(state(), second);
    PopDrawState();
    EXPECT_EQ(state(), first);
    PopDrawState();  // empty: nothing happens
    EXPECT_EQ(state(), first);
}

// Hue is in degrees and wraps, so 480 acts as 120 (green), while saturation and value run up to
// 255. A saturation of 0 gives grey at the value, and a value of 0 gives black even with an
// out-of-range saturation. Hue 30 yields green 0x7f because 255 * 30 / 60 = 127.5 is truncated.
TEST(HSVToRGBSectorsTest, EverySectorOfTheWheel) {
    struct Case {
        int h, s, v, rgb;
    };
    for (const Case& c : std::vector<Case>{{0, 255, 255, 0xff0000},
                                           {30, 255, 255, 0xff7f00},
                                           {60, 255, 255, 0xffff00},
                                           {180, 255, 255, 0x00ffff},
                                           {240, 255, 255, 0x0000ff},
                                           {330, 255, 255, 0xff007f},
                                           {480, 255, 255, 0x00ff00},
                                           {120, 0, 255, 0xffffff},
                                           {120, 400, 0, 0x000000}}) {
        EXPECT_EQ(HSVToRGB(c.h, c.s, c.v), c.rgb) << c.h << "," << c.s << "," << c.v;
    }
}

}  // namespace
