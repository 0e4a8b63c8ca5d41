// The HP bars: the boxes, bands, shake and guard markers they queue on the
// field bound to Primitive, read back as jobs and Primitive's tables.
#include "game/hud/hp_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/random_generators.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "engine/shell/cheat_menu.h"
#include "engine/shell/settings.h"
#include "tests/support/looks_fixture.h"

namespace {

// Each part of a bar gets its own colour, so a box can be picked out of the queue by colour alone,
// as Coloured and the colour checks do.
constexpr int kFill = 0x00ff00;
constexpr int kBackground = 0xff0000;
constexpr int kGain = 0x0000ff;
constexpr int kLoss = 0xffffff;
constexpr int kGuardedFill = 0x000099;
constexpr int kMarker = 0x00ffff;
// Float01 of the global generator draws over [0, 0x7FFFFF].
constexpr int64_t kFloatDrawMax = 0x7FFFFF;

// A queued box by its corners, with the blend it was queued with. Boxes and ShapeBoxes both
// produce it, so the sprite path and the Primitive path can be compared field by field.
struct Box {
    int x1, y1, x2, y2;
    int colour, blendMode, blendParam;
};

// A diamond read back from Primitive's anti-aliased table: its centre, radius and colour, and the
// alpha its job carries.
struct Marker {
    double x, y, radius;
    int colour, blendParam;
};

class HpBarTest : public LooksFixture {
protected:
    // The bar's boxes as the plain-box sprites queued for them.
    std::vector<Box> Boxes() const {
        std::vector<Box> boxes;
        // A plain-box sprite spans from (x, y) to (x + 2 x scaleX, y + 2 x scaleY), so a
        // background 200 px wide at x 100 has scaleX 100 and ends at 300. The casts truncate
        // toward zero, so a shaken origin of 96.5 reads as 96.
        for (const CapturedJob& j : CaptureJobs(field_, GraphCtrl::family_PlainBox))
            boxes.push_back(Box{static_cast<int>(j.x), static_cast<int>(j.y), static_cast<int>(j.x + 2 * j.scaleX),
                                static_cast<int>(j.y + 2 * j.scaleY), j.color, j.blendMode, j.blendParam});
        return boxes;
    }
    // The queued Primitive boxes with the blend their jobs carry.
    std::vector<Box> ShapeBoxes() const {
        std::vector<Box> boxes;
        const Primitive& p = Primitive::GetInstance();
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::Primitive)) {
            // Ids at or above kAAIdBase belong to the anti-aliased table, where the guard markers
            // live. Only the ids below it index plainTable.
            if (j.id >= static_cast<uint64_t>(Primitive::kAAIdBase)) continue;
            const PrimitiveEntry& e = p.plainTable[j.id];
            EXPECT_EQ(e.kind, 3) << "a box";
            EXPECT_EQ(e.fill, 1) << "filled";
            boxes.push_back(Box{e.x1, e.y1, e.x2, e.y2, e.color, j.blendMode, j.blendParam});
        }
        return boxes;
    }
    std::vector<Marker> Markers() const {
        std::vector<Marker> markers;
        const Primitive& p = Primitive::GetInstance();
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::Primitive)) {
            // The reverse split of ShapeBoxes: only anti-aliased ids, rebased by kAAIdBase to
            // index aaTable.
            if (j.id < static_cast<uint64_t>(Primitive::kAAIdBase)) continue;
            const PrimitiveEntryAA& e = p.aaTable[j.id - Primitive::kAAIdBase];
            EXPECT_EQ(e.segments, 4) << "a diamond";
            EXPECT_EQ(e.fill, 1);
            markers.push_back(Marker{e.centreX, e.centreY, e.radius, e.color, j.blendParam});
        }
        return markers;
    }
    // The markers in the marker colour (their shadows left out).
    std::vector<Marker> Coloured(int colour) const {
        std::vector<Marker> out;
        // Shadows are queued in 0x000000 and a lost marker in the background colour. A colour
        // filter therefore separates markers, shadows and lost markers without relying on queue
        // order.
        for (const Marker& m : Markers())
            if (m.colour == colour) out.push_back(m);
        return out;
    }
    // Empties both the field's jobs and Primitive's counts, so each loop iteration reads only what
    // its own draw queued.
    void Clear() {
        ClearJobs(field_);
        Primitive::GetInstance().ResetCounts();
    }

    // A 200 x 20 bar at (100, 300), left anchored, shadow (2, 2), bevel 3.
    static void Bar(int frames, int current, int previous, int maximum, bool noShake = false, int anchor = 0) {
        // The bar's y is its vertical centre: with height 20 the background spans 290 to 310, and
        // the shadow sits 2 px right and down, at 292 to 312.
        drawHPBar({.x = 100, .y = 300, .anchor = anchor, .width = 200, .height = 20,
                   .framesSinceChange = frames, .current = current, .previous = previous, .maximum = maximum,
                   .fillColour = kFill, .backgroundColour = kBackground, .gainColour = kGain,
                   .lossColour = kLoss, .shadowDx = 2, .shadowDy = 2, .bevelStep = 3, .noShake = noShake});
    }
    // A centre-anchored 100 px bar at (400, 200), so it spans x 350 to 450 and its guard markers
    // are centred on x 400, with shadow (1, 1) and bevel 2.
    static void Segmented(int frames, int guard, int previousGuard, int height = 15, int current = 50,
                          int previous = 50) {
        drawSegmentedHPBar({.x = 400, .y = 200, .anchor = kHpBarAnchorCentre, .width = 100, .height = height,
                            .framesSinceChange = frames, .current = current, .previous = previous,
                            .maximum = 100, .fillColour = kFill, .backgroundColour = kBackground,
                            .gainColour = kGain, .lossColour = kLoss, .shadowDx = 1, .shadowDy = 1,
                            .bevelStep = 2, .guardCount = guard, .previousGuardCount = previousGuard,
                            .guardedFillColour = kGuardedFill, .markerColour = kMarker});
    }
    Entity* Foe(int maxHp) {
        // The first enemy slot, reset and marked live, with hp, prevHp and maxHp equal. No change
        // band appears unless a test lowers hp afterwards.
        Entity* e = &live().enemies[0];
        e->reset(1);
        e->flags |= kEntityLive;
        e->hp = e->prevHp = e->maxHp = maxHp;
        return e;
    }

    static void FireHpBarCommand() {
        // Registers the cheat entry, sets its state and marks the menu enabled and delivered, so
        // the next readHpBarDrawingMode call sees the command. The drawing-mode test shows that a
        // second read without firing again leaves the mode as it is.
        CheatMenu& menu = CheatMenu::GetInstance();
        menu.AddEntry("toggle-hpbar-mode", "root", "Toggle HP bar mode", "Toggle HP bar drawing mode");
        menu.entries.find(StrCode("toggle-hpbar-mode")).value().state = true;
        menu.enabled = true;
        menu.delivered = true;
    }
};

// ---- drawHPBar ----

TEST_F(HpBarTest, ABarIsShadowBackgroundFillAndTwelveBevelBandsInOrder) {
    // Equal current and previous values give three base boxes (shadow, background, fill) plus
    // twelve bevel bands, 15 boxes in all.
    Bar(30, 50, 50, 100);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 15u) << "no change band for equal values";
    const Box shadow = boxes[0], background = boxes[1], fill = boxes[2];
    EXPECT_EQ(shadow.colour, 0x000000);
    EXPECT_EQ(shadow.x1, 102);
    EXPECT_EQ(shadow.y1, 292);
    EXPECT_EQ(shadow.x2, 302);
    EXPECT_EQ(shadow.y2, 312);
    EXPECT_EQ(background.colour, kBackground);
    EXPECT_EQ(background.x1, 100);
    EXPECT_EQ(background.y1, 290);
    EXPECT_EQ(background.x2, 300);
    EXPECT_EQ(background.y2, 310);
    EXPECT_EQ(fill.colour, kFill);
    // Fill end = 100 + 200 x 50 / 100 = 200.
    EXPECT_EQ(fill.x2, 200);
    // The three base boxes are opaque: blend mode 1 at 255.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i].blendMode, 1);
        EXPECT_EQ(boxes[i].blendParam, 255);
    }
    // The filled part: light bands from the top, dark ones from the bottom;
    // the empty part the reverse.
    const struct {
        // Indices 3 to 8 lie over the fill (100 to 200) and 9 to 14 over the empty part (200 to
        // 300). The outer pair is 3 px deep (bevel step 3) and the third pair 9 px, and blend
        // modes 2 and 3 swap between the two parts.
        int index, x1, y1, x2, y2, mode;
    } bevel[] = {
        {3, 100, 290, 200, 293, 2},  {4, 100, 307, 200, 310, 3},  {7, 100, 290, 200, 299, 2},
        {8, 100, 301, 200, 310, 3},  {9, 200, 290, 300, 293, 3},  {10, 200, 307, 300, 310, 2},
        {13, 200, 290, 300, 299, 3}, {14, 200, 301, 300, 310, 2},
    };
    // Each checked band is 0xffffff at alpha 32, with only its blend mode telling light from dark.
    for (const auto& b : bevel) {
        const Box& box = boxes[b.index];
        EXPECT_EQ(box.x1, b.x1) << b.index;
        EXPECT_EQ(box.y1, b.y1) << b.index;
        EXPECT_EQ(box.x2, b.x2) << b.index;
        EXPECT_EQ(box.y2, b.y2) << b.index;
        EXPECT_EQ(box.blendMode, b.mode) << b.index;
        EXPECT_EQ(box.blendParam, 32) << b.index;
        EXPECT_EQ(box.colour, 0xffffff) << b.index;
    }
}

TEST_F(HpBarTest, TheFillFollowsTheRatioOfCurrentToMaximum) {
    // Fill end = 100 + 200 x clamp(current / maximum, 0, 1), truncated, and a zero maximum gives
    // half. For 1 / 3 that is 100 + 66.67, so 166.
    const struct {
        int current, maximum, fillEnd;
    } cases[] = {
        {50, 0, 200},    // no maximum: half a bar
        {150, 100, 300}, // above the maximum: full
        {-5, 100, 100},  // negative: empty
        {1, 3, 166},
    };
    for (const auto& c : cases) {
        Clear();
        // Current equals previous, so only the fill moves; box 2 is the fill.
        Bar(30, c.current, c.current, c.maximum);
        EXPECT_EQ(Boxes()[2].x2, c.fillEnd) << c.current << "/" << c.maximum;
    }
}

TEST_F(HpBarTest, TheAnchorPlacesTheLeftEdge) {
    // Anchor 0 puts the left edge at x = 100. Anchor 1 centres the 200 px bar on it (100 - 100 =
    // 0), and anchor 2 puts the right edge there (100 - 200 = -100).
    const std::pair<int, int> anchors[] = {{0, 100}, {1, 0}, {2, -100}};
    for (auto [anchor, left] : anchors) {
        Clear();
        Bar(30, 50, 50, 100, false, anchor);
        EXPECT_EQ(Boxes()[1].x1, left) << anchor;
    }
}

TEST_F(HpBarTest, EqualValuesDrawNoBandAndDrawNothingFromTheGenerator) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    // Two draws are scripted; if the bar took any for a shake, fewer than two would remain.
    rng.ScriptForTesting(kFloatDrawMax, {0, 0});
    // Frame 0 is where a drop shakes hardest, yet equal values leave the draws alone.
    Bar(0, 50, 50, 100);
    EXPECT_EQ(Boxes().size(), 15u);
    EXPECT_EQ(rng.scriptedDraws.size(), 2u) << "no shake draws";
}

TEST_F(HpBarTest, ADropShowsTheLossBandFadingBetweenFramesNineAndEighteen) {
    // Alpha stays 255 up to frame 9, then falls linearly to 0 at frame 18 and truncates. Frame 12
    // gives 255 x 6 / 9 = 170, and frame 17 gives 255 / 9 = 28.
    const std::pair<int, int> alphas[] = {{0, 255}, {9, 255}, {12, 170}, {17, 28}, {18, 0}, {40, 0}};
    for (auto [frame, alpha] : alphas) {
        Clear();
        // noShake keeps the position fixed. The loss band spans from the new fill end, 150, to the
        // old one, 250, and sits at index 3 between the fill and the bevel, making 16 boxes.
        Bar(frame, 25, 75, 100, true);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 16u);
        const Box band = boxes[3];
        EXPECT_EQ(band.colour, kLoss);
        EXPECT_EQ(band.x1, 150);
        EXPECT_EQ(band.x2, 250);
        EXPECT_EQ(band.blendMode, 1);
        EXPECT_EQ(band.blendParam, alpha) << "frame " << frame;
    }
}

TEST_F(HpBarTest, ADropShakesUpToSevenPixelsAndNotFromFrameTwentyFour) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    // On each axis the offset is amplitude x (2r - 1), where the amplitude falls from 7 px at
    // frame 0 to 0 at frame 24. At frame 12 with r = 0 that gives -3.5, so 96.5 and 286.5 truncate
    // to 96 and 286.
    const struct {
        int frame;
        uint32_t draw;
        int left, top;
    } cases[] = {
        {0, 0, 93, 283},                // r = 0: up and left by the whole 7 px
        {0, kFloatDrawMax, 106, 296},   // r near 1: almost 7 px down and right
        {12, 0, 96, 286},               // half way: 3.5 px
        {24, 0, 100, 290},              // over
    };
    for (const auto& c : cases) {
        Clear();
        // Drops any draws an earlier case left unconsumed, so the script holds only this case's
        // pair.
        rng.scriptedDraws.clear();
        rng.ScriptForTesting(kFloatDrawMax, {c.draw, c.draw});
        Bar(c.frame, 25, 75, 100);
        // Even at frame 24 both draws are taken; only the amplitude is zero there.
        EXPECT_TRUE(rng.scriptedDraws.empty()) << "two draws, x then y";
        EXPECT_EQ(Boxes()[1].x1, c.left) << "frame " << c.frame;
        EXPECT_EQ(Boxes()[1].y1, c.top) << "frame " << c.frame;
    }
    Clear();
    // The same drop with noShake takes neither scripted draw.
    rng.ScriptForTesting(kFloatDrawMax, {0, 0});
    Bar(0, 25, 75, 100, true);
    EXPECT_EQ(rng.scriptedDraws.size(), 2u) << "noShake never shakes";
    // Leaves the generator unscripted for later tests.
    rng.scriptedDraws.clear();
}

TEST_F(HpBarTest, ARiseShowsTheGainBandWithoutShaking) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    // A rise at frame 0 takes no draws and keeps the background at x 100. The gain band spans from
    // the old fill end, 150, to the new one, 250.
    rng.ScriptForTesting(kFloatDrawMax, {0, 0});
    Bar(0, 75, 25, 100);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 16u);
    EXPECT_EQ(boxes[3].colour, kGain);
    EXPECT_EQ(boxes[3].x1, 150);
    EXPECT_EQ(boxes[3].x2, 250);
    EXPECT_EQ(boxes[1].x1, 100);
    EXPECT_EQ(rng.scriptedDraws.size(), 2u);
    rng.scriptedDraws.clear();
}

// ---- drawSegmentedHPBar ----

TEST_F(HpBarTest, GuardMarkersAreCentredAndTwoRadiiPlusSixApart) {
    // One guard turn gives a marker of radius trunc(15 x 4 / 15) = 4 at the bar's centre, and the
    // fill switches to the guarded colour.
    Segmented(30, 1, 1);
    auto markers = Coloured(kMarker);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_DOUBLE_EQ(markers[0].x, 400.0) << "one marker at the bar's centre";
    EXPECT_DOUBLE_EQ(markers[0].y, 200.0);
    EXPECT_DOUBLE_EQ(markers[0].radius, 4.0) << "trunc(15 x 4 / 15)";
    EXPECT_EQ(Boxes()[2].colour, kGuardedFill) << "guarded fill";

    Clear();
    // Height 30 gives R = trunc(30 x 4 / 15) = 8 and spacing 2R + 6 = 22, so three markers sit at
    // 400 - 22, 400 and 400 + 22.
    Segmented(30, 3, 3, 30);  // R = 8: 22 px apart
    markers = Coloured(kMarker);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_DOUBLE_EQ(markers[0].x, 378.0);
    EXPECT_DOUBLE_EQ(markers[1].x, 400.0);
    EXPECT_DOUBLE_EQ(markers[2].x, 422.0);
    // Each marker has a shadow in 0x000000, offset by the bar's shadow (1, 1).
    const auto shadows = Coloured(0x000000);
    ASSERT_EQ(shadows.size(), 3u);
    EXPECT_DOUBLE_EQ(shadows[0].x, 379.0) << "shadow (1, 1)";
    EXPECT_DOUBLE_EQ(shadows[0].y, 201.0);
}

TEST_F(HpBarTest, MoreThanSixteenGuardTurnsShowSixteenMarkers) {
    // Twenty turns are capped at sixteen markers. With R = 4 the spacing is 14 and the row is
    // centred, so its ends lie 15 x 14 / 2 = 105 px either side of 400.
    Segmented(30, 20, 20);
    const auto markers = Coloured(kMarker);
    ASSERT_EQ(markers.size(), 16u);
    EXPECT_DOUBLE_EQ(markers[0].x, 400.0 - 15 * 7);
    EXPECT_DOUBLE_EQ(markers[15].x, 400.0 + 15 * 7);
}

TEST_F(HpBarTest, NoGuardTurnsDrawNoMarkers) {
    // With no guard there are no diamonds of any colour, not even shadows, and the fill is the
    // plain colour.
    Segmented(30, 0, 0);
    EXPECT_TRUE(Markers().empty());
    EXPECT_EQ(Boxes()[2].colour, kFill);
}

TEST_F(HpBarTest, LosingTheLastGuardTurnFadesTheFillBackAndDropsTheMarker) {
    // When the guard goes from 1 to 0, the fill starts in the loss colour and is back to kFill by
    // frame 16. Meanwhile the lost marker, drawn in the background colour, sinks by up to 2R = 8
    // px and fades as 255 x (1 - frame / 10), truncated: 127 at frame 5, 51 at frame 8 and 0 from
    // frame 10.
    const struct {
        int frame;
        int fill;
        double drop;
        int alpha;
    } cases[] = {
        {0, kLoss, 0.0, 255},
        {5, kLoss, 6.0, 127},       // e(0.5) = 0.75: 2R x 0.75
        {8, kLoss, 7.0, 51},
        {10, 0xbfffbf, 8.0, 0},     // fill a quarter way back; the marker down 2R and gone
        {16, kFill, 8.0, 0},
    };
    for (const auto& c : cases) {
        Clear();
        // Guard 0 with previous guard 1: only the lost marker is drawn, and none in the marker
        // colour.
        Segmented(c.frame, 0, 1);
        EXPECT_EQ(Boxes()[2].colour, c.fill) << "frame " << c.frame;
        const auto lost = Coloured(kBackground);
        ASSERT_EQ(lost.size(), 1u) << "the lost marker in the background colour";
        EXPECT_DOUBLE_EQ(lost[0].y, 200.0 + c.drop) << "frame " << c.frame;
        EXPECT_EQ(lost[0].blendParam, c.alpha) << "frame " << c.frame;
        EXPECT_TRUE(Coloured(kMarker).empty());
    }
}

TEST_F(HpBarTest, TheDrawingModeQueuesTheSameBoxesAsPrimitiveBoxesUntilFiredAgain) {
    // The sprite path runs first, and its boxes are the reference for the Primitive path.
    Bar(3, 25, 75, 100, true);
    const auto sprites = Boxes();
    Clear();

    FireHpBarCommand();
    // Reading the fired command toggles the mode. The same bar then queues no plain-box sprites,
    // and the same boxes in the same order as Primitive boxes.
    readHpBarDrawingMode();
    Bar(3, 25, 75, 100, true);
    EXPECT_TRUE(Boxes().empty());
    const auto shapes = ShapeBoxes();
    ASSERT_EQ(shapes.size(), sprites.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(shapes[i].x1, sprites[i].x1) << i;
        EXPECT_EQ(shapes[i].y1, sprites[i].y1) << i;
        EXPECT_EQ(shapes[i].x2, sprites[i].x2) << i;
        EXPECT_EQ(shapes[i].y2, sprites[i].y2) << i;
        EXPECT_EQ(shapes[i].colour, sprites[i].colour) << i;
        EXPECT_EQ(shapes[i].blendMode, sprites[i].blendMode) << i;
        EXPECT_EQ(shapes[i].blendParam, sprites[i].blendParam) << i;
    }
    // A second read with no new firing: the first read took the command, so the mode stays on
    // Primitive.
    readHpBarDrawingMode();
    Clear();
    Bar(3, 25, 75, 100, true);
    EXPECT_EQ(ShapeBoxes().size(), sprites.size()) << "the command was consumed: the mode stays";

    // Firing and reading again toggles back to sprites.
    FireHpBarCommand();
    readHpBarDrawingMode();
    Clear();
    Bar(3, 25, 75, 100, true);
    EXPECT_EQ(Boxes().size(), sprites.size()) << "fired again: sprites again";
}

// ---- drawEnemyHPBar ----

TEST_F(HpBarTest, EnemyBarLengthGrowsWithMaxHpBetweenTwentyFiveAndAHundred) {
    // The width is clamped to 25..100 px. Max HP 64 gives 81, and 8 gives 25 in style 0 but 32 in
    // style 1. Neither a length scale of 3 nor one of 0.1 moves a width past those limits.
    const struct {
        int style;
        int maxHp;
        double lengthScale;
        int width;
    } cases[] = {
        {0, 8, 1.0, 25},   {0, 64, 1.0, 81},  {0, 120, 1.0, 100}, {0, 500, 1.0, 100},
        {1, 8, 1.0, 32},   {0, 120, 3.0, 100}, {0, 8, 0.1, 25},   {2, 64, 0.1, 25},
    };
    for (const auto& c : cases) {
        Clear();
        SettingInt("hpbar-style") = c.style;
        // Drawn at x 400 with clearance 36. Box 1 is the background, centred on x at 400 - width /
        // 2 in integer division.
        drawEnemyHPBar(Foe(c.maxHp), 400.0, 300.0, 36, c.lengthScale, 1.0);
        const Box background = Boxes().at(1);
        EXPECT_EQ(background.x2 - background.x1, c.width) << "style " << c.style << ", max HP " << c.maxHp;
        EXPECT_EQ(background.x1, 400 - c.width / 2) << "centred";
    }
}

TEST_F(HpBarTest, EnemyBarStylesSetHeightAndPlacement) {
    // Drawn at y 300 with clearance 36: the bar's centre and height.
    const struct {
        int style;
        int height;
        int centre;
    } cases[] = {
        {0, 14, 268},  // 300 - 4 - (19 + 36) / 2, truncated
        {1, 11, 274},  // 300 - (15 + 36) / 2
        {2, 11, 325},  // 300 + (15 + 36) / 2: below the sprite
        {3, 15, 240},  // 300 - 60
        {4, 14, 268},  // as style 0
        {99, 14, 268},
    };
    for (const auto& c : cases) {
        Clear();
        SettingInt("hpbar-style") = c.style;
        drawEnemyHPBar(Foe(64), 400.0, 300.0, 36, 1.0, 1.0);
        const Box background = Boxes().at(1);
        // The bar is queued from its half-height, so an odd height loses a pixel: height 11 spans
        // 10 px, starting at centre - 5.
        EXPECT_EQ(background.y2 - background.y1, c.height / 2 * 2) << "style " << c.style;
        EXPECT_EQ(background.y1, c.centre - c.height / 2) << "style " << c.style;
    }
    Clear();
    // Style -1 turns the bar off, and no jobs of any family are queued.
    SettingInt("hpbar-style") = -1;
    drawEnemyHPBar(Foe(64), 400.0, 300.0, 36, 1.0, 1.0);
    EXPECT_TRUE(CaptureJobs(field_).empty()) << "style -1 draws nothing";
}

TEST_F(HpBarTest, EnemyBarColoursFollowTheColourSetting) {
    // Colour settings 0 to 4 each pick a fill, background and loss colour, and 5 gives the same as
    // 0. Setting hp 40 below prevHp 100 makes box 3 the loss band.
    const struct {
        int colour;
        int fill, background, loss;
    } cases[] = {
        {0, 0x00ff00, 0xff0000, 0xffffff}, {1, 0xffff00, 0xff0000, 0xffffff}, {2, 0x00ff00, 0x300000, 0xffffff},
        {3, 0xffff00, 0x300000, 0xffffff}, {4, 0xe0e0e0, 0x202020, 0xff0000}, {5, 0x00ff00, 0xff0000, 0xffffff},
    };
    for (const auto& c : cases) {
        Clear();
        SettingInt("hpbar-color") = c.colour;
        Entity* e = Foe(100);
        e->hp = 40;
        drawEnemyHPBar(e, 400.0, 300.0, 36, 1.0, 1.0);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 16u);
        EXPECT_EQ(boxes[1].colour, c.background) << "colour " << c.colour;
        EXPECT_EQ(boxes[2].colour, c.fill) << "colour " << c.colour;
        EXPECT_EQ(boxes[3].colour, c.loss) << "colour " << c.colour;
    }
}

TEST_F(HpBarTest, EnemyBarTakesTheTurnClockAndTheGuardTurns) {
    Entity* e = Foe(100);
    e->hp = 40;
    e->guardTurns = 2;
    e->prevGuardTurns = 2;
    // The enemy bar takes its frame count from the game's framesSinceTurn. At 12 this gives the
    // loss-band alpha 170, the same as a plain bar at frame 12.
    game().framesSinceTurn = 12;
    drawEnemyHPBar(e, 400.0, 300.0, 36, 1.0, 1.0);
    const auto boxes = Boxes();
    // guardTurns 2 makes the fill guarded and queues two markers, and the shadow offset is (1, 1).
    EXPECT_EQ(boxes[2].colour, 0x000099) << "guarded fill";
    EXPECT_EQ(boxes[3].blendParam, 170) << "the loss band at frame 12";
    EXPECT_EQ(Coloured(0x00ffff).size(), 2u);
    EXPECT_EQ(boxes[0].x1 - boxes[1].x1, 1) << "shadow (1, 1)";
}

TEST_F(HpBarTest, TheLabelsAreTheOptionsPageListing) {
    // Labels for -1 and in-range values, and the Type A fallback for style 7 and colour 9.
    EXPECT_STREQ(hpBarStyleLabel(-1), "HPBar Style   -- OFF");
    EXPECT_STREQ(hpBarStyleLabel(3), "HPBar Style   -- Type D");
    EXPECT_STREQ(hpBarStyleLabel(7), "HPBar Style   -- Type A");
    EXPECT_STREQ(hpBarColorLabel(4), "HPBar Color   -- High-contrast C");
    EXPECT_STREQ(hpBarColorLabel(9), "HPBar Color   -- Type A");
}

}  // namespace
