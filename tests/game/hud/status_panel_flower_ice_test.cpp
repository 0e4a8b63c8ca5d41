// The flower and the ice character's status panels: the flower panel's
// charge-attack row, its flower table and place; the ice panel's three
// gauges, their numbers and their entrance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/base/easing.h"
#include "engine/media/circular_cache.h"
#include "engine/media/graph_control.h"
#include "game/hud/flower_ring.h"
#include "game/hud/hud_state.h"
#include "game/hud/status_panel_layout.h"
#include "game/player/flower_tables.h"
#include "game/player/ice_character.h"
#include "tests/game/hud/hud_fixture.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"

namespace {

// The flower character's own kind at scale 1 and HUD level 1: bar line 550.
constexpr double kFlowerBarY = 550.0;
constexpr double kChargeRowY = 634.0;  // trunc(550 + 1.75 x 48)
constexpr double kIconX = 301.0;       // trunc(285 + 16)

// Both the game and the player are set to the flower kind. The ring state is reset so no earlier
// test's ring carries over. The held item is the normal flower, whose table the ring shows.
class FlowerPanelTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        game().characterType = kCharacterFlower;
        flowerRingState() = FlowerRingState{};
        Player().characterKind = kCharacterFlower;
        Player().heldItem.code = StrCode("flowerNormal");
    }
    void Draw() {
        Clear();
        drawStatusUIFlower(game(), &field_, 1, 1.0);
    }
    // The `hud-marks` ids on one line, left to right as queued.
    std::vector<uint64_t> MarksAt(double y) const {
        // Matching y exactly works because the rows lie on whole numbers: 634 and its small rows
        // at 626 and 642.
        std::vector<uint64_t> ids;
        for (const CapturedJob& j : Of("hud-marks"))
            if (j.y == y) ids.push_back(j.id);
        return ids;
    }
    // Power pips share the hud-item-icons family with the ring icon, so both pip ids are skipped
    // and the first other job is taken as the ring.
    CapturedJob RingIcon() const {
        for (const CapturedJob& j : Of("hud-item-icons"))
            if (j.id != StrCode("power-pip") && j.id != StrCode("power-pip-empty")) return j;
        ADD_FAILURE() << "no ring icon";
        return {};
    }
};

TEST_F(FlowerPanelTest, WithoutAChargeAttackTheRowShowsTheNoneMarksThenMultiAndWideSmall) {
    Player().chargeType = 0;
    Player().multiLevel = 2;
    Player().wideLevel = 0;
    Draw();
    // With charge type 0 the large row shows mark 6 and then five pips of 14.
    const std::vector<uint64_t> large = {6, 14, 14, 14, 14, 14};
    EXPECT_EQ(MarksAt(kChargeRowY), large);
    // Small rows 8 px above and 8 px below the row: multi (5, its pip 13),
    // then wide (3, pip 11).
    const std::vector<uint64_t> multi = {5, 13, 13, 15, 15, 15};
    const std::vector<uint64_t> wide = {3, 15, 15, 15, 15, 15};
    EXPECT_EQ(MarksAt(kChargeRowY - 8), multi);
    EXPECT_EQ(MarksAt(kChargeRowY + 8), wide);
    // The marks start at x 301, with a 30 px gap after the mark and 20 px between pips, so the
    // sixth lies at 301 + 30 + 80 = 411.
    const auto marks = Of("hud-marks");
    ASSERT_FALSE(marks.empty());
    EXPECT_DOUBLE_EQ(marks[0].x, kIconX);
    EXPECT_DOUBLE_EQ(marks[1].x, kIconX + 30);
    EXPECT_DOUBLE_EQ(marks[5].x, kIconX + 30 + 4 * 20);
}

// For each charge type the matching level field is set and the other two are cleared. Up to five,
// the pips alone show the level; above five the rest is written as +N in the type's colour.
TEST_F(FlowerPanelTest, LevelsAboveFivePipsShowTheRestAsPlusN) {
    struct Case {
        int type, level;
        const char* text;  // null: none
        int colour;
    };
    const Case cases[] = {
        {2, 5, nullptr, 0},       // spear: five full pips
        {2, 6, "+1", 0xff4444},   // spear: "+1" in its colour
        {1, 9, "+4", 0x4444ff},   // wide
        {3, 6, "+1", 0x229922},   // multi
    };
    for (const Case& c : cases) {
        Player().chargeType = c.type;
        Player().wideLevel = Player().spearLevel = Player().multiLevel = 0;
        (c.type == 1 ? Player().wideLevel : c.type == 2 ? Player().spearLevel : Player().multiLevel) = c.level;
        Draw();
        const auto large = MarksAt(kChargeRowY);
        ASSERT_EQ(large.size(), 6u);
        // None of the charged row's pips may be the 14 that the row without a charge attack shows.
        for (size_t i = 1; i < 6; ++i) EXPECT_NE(large[i], 14u) << "pip " << i << " filled";
        std::vector<QueuedText> plus;
        // The +N text is found by its leading plus and by its y, within a pixel of five below the
        // row.
        for (const QueuedText& t : Texts("hud-glyphs"))
            if (!t.text.empty() && t.text[0] == '+' && std::abs(t.y - (kChargeRowY + 5)) <= 1.0) plus.push_back(t);
        if (c.text == nullptr) {
            EXPECT_TRUE(plus.empty()) << c.level;
            continue;
        }
        ASSERT_EQ(plus.size(), 9u) << "eight outline copies and the centre";
        EXPECT_EQ(plus.back().text, c.text);
        EXPECT_EQ(plus.back().colour, c.colour);
        EXPECT_EQ(plus.back().priority, 11);
        // The centre copy is queued last and sits 10 px left of where a sixth pip would be: 301 +
        // 30 + 100 - 10 = 421.
        EXPECT_DOUBLE_EQ(plus.back().x, kIconX + 30 + 5 * 20 - 10);
    }
}

// The ring picks its icon table from the held item: the normal table for flowerNormal, and the
// white table for anything else such as meat, which also brings the queue text beside it.
TEST_F(FlowerPanelTest, TheHeldFlowerPicksTheRingsTableAndAnyOtherItemTheWhiteOne) {
    Player().chargeCounter = Player().prevChargeCounter = 0;  // below every first level: the table's own icon
    Draw();
    EXPECT_EQ(RingIcon().id, kFlowerTableNormal.code);
    Player().heldItem.code = StrCode("meat");
    Draw();
    EXPECT_EQ(RingIcon().id, kFlowerTableWhite.code);
    EXPECT_FALSE(Texts("hud-queue-glyphs").empty()) << "the queue beside it";
}

// Only the player's kind changes between the two draws; the game stays on the flower character.
// The flower kind lifts the HP label 20 px, puts the ring 50 px left of x 730 and leaves out the
// item label. The ring's y is 550 - 10 + 10 + 75 = 625.
TEST_F(FlowerPanelTest, TheFlowerKindRaisesThePanelAndMovesTheRingLeft) {
    Draw();
    const double hpY = Of("hud-hp-label")[0].y;
    const CapturedJob ownRing = RingIcon();
    EXPECT_TRUE(Of("hud-item-label").empty()) << "no label for the flower character";
    Player().characterKind = kCharacterFirst;
    Draw();
    EXPECT_DOUBLE_EQ(Of("hud-hp-label")[0].y, hpY + 20.0);
    const CapturedJob otherRing = RingIcon();
    EXPECT_DOUBLE_EQ(ownRing.x, 730.0 - 50.0);
    EXPECT_DOUBLE_EQ(otherRing.x, 730.0);
    EXPECT_DOUBLE_EQ(ownRing.y, kFlowerBarY - 10 + 10 + 75);
    EXPECT_FALSE(Of("hud-item-label").empty());
}

// The ice character at scale 1 and HUD level 1: bar line 550, gauges on
// y 640 (trunc(550 - 10) + 100).
constexpr double kGaugeY = 640.0;

// The ice character starts at the highest charge cap. Draw sets framesSinceTurn before each draw
// and defaults to 30, well past the ten frames the charge flash takes to settle.
class IcePanelTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        game().characterType = kCharacterIce;
        Player().characterKind = kCharacterIce;
        setIceLevel(&Player(), 21.0);  // the highest charge cap
    }
    void Draw(int frames = 30) {
        Clear();
        game().framesSinceTurn = frames;
        drawStatusUIIce(game(), &field_, 1, 1.0);
    }
    // The circular jobs of one sprite, in queue order.
    std::vector<DrawJob> Arcs(const char* family) const {
        std::vector<DrawJob> arcs;
        for (const auto& list : field_.priorities)
            for (const DrawJob& j : list.spriteJobs)
                if (j.circular && j.family == StrCode(family)) arcs.push_back(j);
        return arcs;
    }
    // The fills of the charge gauge (the graze ring stands at x 740).
    std::vector<DrawJob> ChargeFills() const {
        std::vector<DrawJob> fills;
        for (const DrawJob& j : Arcs("hud-ring-segment-end"))
            if (j.x == 420.0) fills.push_back(j);
        return fills;
    }
    std::vector<QueuedText> Percentages() const { return Texts("hud-gauge-glyphs"); }
};

// 30000 points read as 30: one fill of 30 from the top (-90 degrees) in 0x00aadd. At 40000, above
// thirty, the fill flashes: half white at frame 0, plain 0x00ccff by frame 10.
TEST_F(IcePanelTest, TheChargeGaugeFillsInItsColourAndFlashesAboveThirty) {
    Player().chargeCounter = 30000;  // 30
    Draw(0);
    auto fills = ChargeFills();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_DOUBLE_EQ(fills[0].gaugePercentage, 30.0);
    EXPECT_DOUBLE_EQ(fills[0].gaugeStartAngle, -90.0);
    EXPECT_EQ(fills[0].color, 0x00aadd);
    Player().chargeCounter = 40000;
    Draw(0);
    EXPECT_EQ(ChargeFills()[0].color, LerpColor(0xffffff, 0x00ccff, 0.5, 0, 1)) << "half white at the turn's start";
    Draw(10);
    EXPECT_EQ(ChargeFills()[0].color, 0x00ccff);
    // The backing arcs run from where fills of 30, 60 and 90 end to the top.
    const auto backing = Arcs("hud-ring-segment");
    ASSERT_EQ(backing.size(), 3u);
    // Each backing ends at 270, the top one lap on. The one after the fill of 30 starts at -90 +
    // 108 = 18 and sweeps 70, giving 18 + 252 = 270.
    for (const DrawJob& b : backing) EXPECT_DOUBLE_EQ(b.gaugeStartAngle + 3.6 * b.gaugePercentage, 270.0);
}

TEST_F(IcePanelTest, TheChargeReadsAsAPercentageAndLapsPastAHundred) {
    struct Case {
        int points;
        const char* text;
        double x;
        std::vector<double> sweeps;
    };
    // Three-digit texts start 10 px further left (400 against 410). 200000 points read as 150%,
    // drawn as one fill of 150 and two of 50. The unlimited charge reads 999%, with one fill of
    // 999, two of 899 and three of 799.
    const Case cases[] = {
        {99900, "99%", 410.0, {99.9}},
        {100000, "100%", 400.0, {100.0}},
        {200000, "150%", 400.0, {150.0, 50.0, 50.0}},
        {kIceChargeUnlimitedFrom, "999%", 400.0, {999.0, 899.0, 899.0, 799.0, 799.0, 799.0}},
    };
    for (const Case& c : cases) {
        Player().chargeCounter = c.points;
        Draw();
        const auto texts = Percentages();
        // Index 0 is the charge text and index 1 the graze text.
        ASSERT_EQ(texts.size(), 2u) << "charge and graze";
        EXPECT_EQ(texts[0].text, c.text);
        EXPECT_DOUBLE_EQ(texts[0].x, c.x);
        EXPECT_DOUBLE_EQ(texts[0].y, kGaugeY);
        const auto fills = ChargeFills();
        ASSERT_EQ(fills.size(), c.sweeps.size()) << c.text;
        for (size_t i = 0; i < fills.size(); ++i) EXPECT_NEAR(fills[i].gaugePercentage, c.sweeps[i], 1e-9) << c.text;
    }
}

TEST_F(IcePanelTest, TheLevelGaugeShowsTheWholeLevelAndTheWayToTheNext) {
    struct Case {
        double level;
        uint64_t number;
        double percent;
    };
    // The number is the whole level, 4 for 4.25, and the disc shows the part left to the next
    // level, 75 for 4.25. Level 21.0 shows 22 with a full disc.
    for (const Case c : {Case{1.0, 1, 100.0}, Case{4.25, 4, 75.0}, Case{21.0, 22, 100.0}}) {
        setIceLevel(&Player(), c.level);
        Draw();
        const auto numbers = Of("number-sprites");
        // The last of the ten number jobs is the number itself, drawn over the nine outline
        // copies.
        ASSERT_EQ(numbers.size(), 10u) << "nine outline copies and the number";
        EXPECT_EQ(numbers.back().id, c.number);
        EXPECT_EQ(numbers.back().color, 0x0088cc);
        // The partial disc: cut from the top by what is already done.
        const DrawJob* disc = nullptr;
        for (const DrawJob& j : field_.priorities[8].spriteJobs)
            if (j.family == StrCode("hud-disc") && j.partialFlags != 0) disc = &j;
        ASSERT_NE(disc, nullptr);
        EXPECT_NEAR(100.0 - disc->cutA, c.percent, 0.1) << c.level;  // ice points are whole
    }
}

// Graze points read as a percentage of a thousand: 995 gives 99% at x 730, and 1000 gives 100% at
// 720, 10 px left for the third digit.
TEST_F(IcePanelTest, TheGrazeGaugeClosesItsRedRingAtAThousandPoints) {
    struct Case {
        int points;
        const char* text;
        double x;
    };
    for (const Case c : {Case{995, "99%", 730.0}, Case{1000, "100%", 720.0}}) {
        Player().grazePoints = c.points;
        Draw();
        EXPECT_EQ(Percentages()[1].text, c.text);
        EXPECT_DOUBLE_EQ(Percentages()[1].x, c.x);
        std::vector<DrawJob> ring;
        for (const DrawJob& j : Arcs("hud-ring-segment-end"))
            if (j.x == 740.0) ring.push_back(j);
        ASSERT_EQ(ring.size(), 1u);
        // points / 10 is integer division, so 995 expects a sweep of 99, not 99.5.
        EXPECT_DOUBLE_EQ(ring[0].gaugePercentage, c.points / 10);
        EXPECT_EQ(ring[0].color, 0xff0000);
    }
}

TEST_F(IcePanelTest, TheGaugesWaitBelowUntilTheirLevelAndSlideIntoPlace) {
    struct Case {
        double level, drop;
    };
    // At levels 0.2 and 0.425 the gauges wait 300 px below, and from 0.725 on they are in place.
    // Level 0.575 must land strictly between, mid-slide. The charge label follows 60 px under the
    // percentage.
    for (const Case c : {Case{0.425, 300.0}, Case{0.2, 300.0}, Case{0.725, 0.0}, Case{1.0, 0.0}}) {
        hudState().displayLevel[3] = c.level;
        Draw();
        EXPECT_DOUBLE_EQ(Percentages()[0].y, kGaugeY + c.drop) << c.level;
        EXPECT_DOUBLE_EQ(Of("hud-charge-label")[0].y, kGaugeY + c.drop + 60.0) << c.level;
    }
    hudState().displayLevel[3] = 0.575;
    Draw();
    const double y = Percentages()[0].y;
    EXPECT_GT(y, kGaugeY);
    EXPECT_LT(y, kGaugeY + 300.0);
}

// The HP label is right-aligned (origin x 1) at x 535, with the bar's cap at 554 and its gloss at
// 560. The ice panel has no attack row and no item label.
TEST_F(IcePanelTest, TheHpBarStandsRightOfItsRightAlignedLabel) {
    Draw();
    const CapturedJob label = Of("hud-hp-label-ice")[0];
    EXPECT_DOUBLE_EQ(label.x, 535.0);
    EXPECT_DOUBLE_EQ(label.originX, 1.0);
    EXPECT_DOUBLE_EQ(Of("hud-bar-cap")[0].x, 554.0);
    EXPECT_DOUBLE_EQ(Of("hud-bar-gloss")[0].x, 560.0);
    EXPECT_TRUE(Of("hud-atk-label").empty()) << "gauges in place of the rows";
    EXPECT_TRUE(Of("hud-item-label").empty());
}

// With the ring's circular caches prepared (96-px cells, as the manifest
// makes them), an unlimited charge's sweeps of 999, 899 and 799 percent are
// looked up and drawn into cells that lie wholly on the cache screen.
class IcePanelCacheTest : public IcePanelTest {
protected:
    // The three ring sprites are registered as 96 px cells in asset group 1, together with the
    // circular_cache screen, on a fresh GraphControl, so the caches are built from these alone.
    void SetUp() override {
        IcePanelTest::SetUp();
        test_support::EnsureKitWindow();
        FreshSprites();
        AssetGroupSet groups;
        groups.Set(1);
        for (const char* ring : {"hud-ring-segment", "hud-ring-segment-end", "hud-ring-segment-over"})
            GraphControl::GetInstance().RegisterSprite(StrCode(ring), 0, "img/ring.png", 0, 0, 96, 96, 0, 0, 0, 0, 1,
                                                       1, 0, groups, 0, 0, -1, -1);
        GraphControl::GetInstance().RegisterScreen("circular_cache", StrCode("circular_cache"), 960, false, false,
                                                   1.0);
        flowerRingState() = FlowerRingState{};
    }
    // Later tests of this binary must not find the caches.
    void TearDown() override {
        FreshSprites();
        IcePanelTest::TearDown();
    }
    // Replaces the GraphControl instance and initializes it, which drops every sprite and cache
    // registered before.
    static void FreshSprites() {
        test_support::Renew(GraphControl::GetInstance());
        GraphControl::GetInstance().Initialize();
    }
};

TEST_F(IcePanelCacheTest, SweepsAboveAHundredComeFromCellsOnTheCacheScreen) {
    drawItemIconWithCount(kFlowerTableNormal, 0, 0, 30, 1.0, &field_, 8, 680.0, 645.0);  // prepares the caches
    GraphControl& graphs = GraphControl::GetInstance();
    int bottom = 0;
    // The three caches are stacked in this order. Each starts where the one before ends, the first
    // at 0, and together they must fit the cache screen's height.
    for (const char* ring : {"hud-ring-segment-end", "hud-ring-segment", "hud-ring-segment-over"}) {
        uint64_t key = 0;
        ASSERT_TRUE(graphs.FindCircularCache(StrCode(ring), &key)) << ring;
        const CircularCache& cache = *graphs.GetCircularCache(key);
        EXPECT_EQ(cache.originY, bottom) << ring << " below the one before";
        bottom = cache.originY + cache.cellsDown * cache.cellHeight;
    }
    EXPECT_LE(bottom, CircularCache::kScreenHeight);

    Player().chargeCounter = kIceChargeUnlimitedFrom;
    Draw();
    int cells = 0;
    // Each cell drawn from a cache is a GraphHandle job at priority 8, and its cut rectangle must
    // lie inside the cache screen.
    for (const DrawJob& j : field_.priorities[8].spriteJobs) {
        if (j.family != GraphCtrl::family_GraphHandle) continue;
        ++cells;
        EXPECT_GE(j.cutA, 0);
        EXPECT_GE(j.cutB, 0);
        EXPECT_LE(j.cutC, CircularCache::kScreenWidth);
        EXPECT_LE(j.cutD, CircularCache::kScreenHeight);
    }
    // The laps add 1 + 2 + 3 cells, matching one sweep of 999, two of 899 and three of 799.
    EXPECT_EQ(cells, 3 + 1 + 2 + 3 + 1) << "backings, the three laps, the graze ring";
    uint64_t key = 0;
    ASSERT_TRUE(graphs.FindCircularCache(StrCode("hud-ring-segment-end"), &key));
    std::vector<double> swept;
    // Cells with a staleness below kInvalid hold a live sweep; each of the unlimited charge's
    // three sweeps must be among them.
    for (const CircularCache::Cell& c : graphs.GetCircularCache(key)->cells)
        if (c.staleness < CircularCache::kInvalid) swept.push_back(c.percentage);
    for (double sweep : {999.0, 899.0, 799.0})
        EXPECT_NE(std::find(swept.begin(), swept.end(), sweep), swept.end()) << sweep;
}

}  // namespace
