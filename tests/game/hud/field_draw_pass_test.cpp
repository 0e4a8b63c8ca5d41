// The field draw pass: the jobs and Primitive entries one call of
// drawFieldPass queues on a field bound to Primitive, with the beat clock
// and the game object's fields set directly.
#include "game/hud/field_drawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "engine/shell/settings.h"
#include "game/hud/hud_state.h"
#include "game/stages/stage_backgrounds.h"
#include "game/world/entities/held_item.h"
#include "game/world/looks/pattern_registry.h"
#include "tests/game/hud/hud_fixture.h"
#include "tests/support/kit_window.h"

namespace {

// Lanes() picks the lane lines out of all AA lines by this colour alone, so any other line queued
// in the same colour would be counted as a lane.
constexpr int kLane = 0x00CC00;
// SetUp stores this in the beat clock directly rather than having it derived, and the window test
// multiplies it by the window factors, so a factor of 0.25 would stand for 5512 samples.
constexpr int kSamplesPerBeat = 22050;  // 120 BPM at 44,100 Hz
// SetUp puts playback exactly on this beat, so beat offset 0 is the current beat; the limit cases
// use kBeat - 1 and kBeat + 1 to fall just before and after it.
constexpr int kBeat = 4;
// 360 is the field origin's y and 128 is two 64 px cells; with extents of 3 the edge moves to 360
// - 192.
constexpr int kYT = 360 - 128;  // the beat display's edges on the 5 x 5 field
constexpr int kYB = 360 + 128;

// One kind-2 AA entry with the blend parameter of the job that queued it.
struct Line {
    double x1, y1, x2, y2;
    int colour, blend;
};
// One kind-4 AA entry, the filled box the beat display draws for markers and judgement windows.
struct AABox {
    double x1, y1, x2, y2;
    int colour, blend;
};
// A circle image job; its radius is rebuilt from the job's scale and the image's size.
struct Dot {
    double x, y, radius;
};

// Counts its calls in the entity's own animation word 0 and queues one
// sprite at (0, 0), so the field's offset shows in the job.
int32_t countingLook(Entity* e, DrawField* field) {
    // The tests count draws by reading this word back, so an entity the pass skips keeps 0 and one
    // drawn on each of 8 frames reads 8.
    ++e->animWork[0];
    // With the sprite at (0, 0) in entity space, the job's x and y are the field's offset alone,
    // which the shake test reads as dx and dy.
    field->queueSprite({.family = StrCode("test-look"), .priority = 15, .originX = 0.5, .originY = 0.5});
    return 0;
}

// Each test sets the game and HUD state, runs one Frame() and decodes the jobs it queued: AA lines
// and boxes through Primitive's aaTable, the beat circle through its plainTable, dots through the
// circle image handles.
class FieldDrawPassTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        Primitive& p = Primitive::GetInstance();
        // Counts are reset so aaCount afterwards measures only what the test's own frames queue.
        p.ResetCounts();
        test_support::EnsureKitWindow();
        // Dots() matches jobs against circleImages, so these must exist before any Frame().
        p.PrepareCircleImages();
        // Settings go back to their defaults so a beatDisplay or waitMode set in one case does not
        // carry into the next; the beam colour test calls SetUp again for each case.
        Applied() = AppliedSettings{};
        // Static so the table outlives SetUp once the registry has been given it; the all-zero
        // entry ends the table.
        static const PatternEntry kLooks[] = {
            PatternEntry::Animation("ap_test_counting", "counts its calls", countingLook),
            PatternEntry{0, nullptr, nullptr, nullptr},
        };
        PatternRegistry::GetInstance().addAnimationPatterns(kLooks);
        GameControl& g = game();
        // Index 3 drives the base, backdrop, lanes and dots, index 1 the background, index 2 the
        // black fade layer, which stays off at zero until a test raises it.
        hudState().displayLevel[0] = hudState().displayLevel[1] = hudState().displayLevel[3] = 1.0;
        hudState().displayLevel[2] = 0.0;
        g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = 2;
        // Fades and shakes counted from the turn's start begin at their full strength.
        g.framesSinceTurn = 0;
        BeatClock& c = g.beatClock;
        c.bpm = 120.0;
        c.sampleRate = 44100;
        c.firstBeat = 0;
        // Set to match bpm and sampleRate: 44,100 samples a second at two beats a second.
        c.samplesPerBeat = kSamplesPerBeat;
        c.beat = kBeat;
        // Every slot ungraded, so only the slots a test judges change a beam's colours.
        for (BeatJudgement& j : c.window) j = BeatJudgement{kGradeNone, kNoInputOffset};
        // Exactly on the beat, so the beat circle starts at its on-beat radius of 60.
        g.playbackPosition = c.beatPosition(kBeat);
    }
    void Frame() {
        // Jobs and counts are cleared first so every capture shows one pass and nothing left from
        // a previous frame.
        ClearJobs(field_);
        Primitive::GetInstance().ResetCounts();
        drawFieldPass(game(), &field_);
    }
    std::vector<Line> Lines() const {
        std::vector<Line> out;
        const Primitive& p = Primitive::GetInstance();
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::Primitive)) {
            // Ids below kAAIdBase index the plain table instead, and are skipped here.
            if (j.id < static_cast<uint64_t>(Primitive::kAAIdBase)) continue;
            const PrimitiveEntryAA& e = p.aaTable[j.id - Primitive::kAAIdBase];
            if (e.kind == 2) out.push_back(Line{e.x1, e.y1, e.x2, e.y2, e.color, j.blendParam});
        }
        return out;
    }
    std::vector<Line> Lanes() const {
        std::vector<Line> out;
        for (const Line& l : Lines())
            if (l.colour == kLane) out.push_back(l);
        return out;
    }
    // The five lines of the beam of beat offset i on side m (-1 left, +1
    // right), with the beat display off: lanes first, then the beams.
    std::vector<Line> Beam(int i, int m) const {
        const std::vector<Line> all = Lines();
        const size_t first = Lanes().size() + 5 * ((i + 1) * 2 + (m > 0 ? 1 : 0));
        // Too few lines gives an empty result, so the caller's size assertion fails instead of
        // reading past the end.
        if (all.size() < first + 5) return {};
        return std::vector<Line>(all.begin() + first, all.begin() + first + 5);
    }
    std::vector<AABox> Boxes() const {
        std::vector<AABox> out;
        const Primitive& p = Primitive::GetInstance();
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::Primitive)) {
            if (j.id < static_cast<uint64_t>(Primitive::kAAIdBase)) continue;
            const PrimitiveEntryAA& e = p.aaTable[j.id - Primitive::kAAIdBase];
            if (e.kind == 4) out.push_back(AABox{e.x1, e.y1, e.x2, e.y2, e.color, j.blendParam});
        }
        return out;
    }
    std::vector<Dot> Dots() const {
        std::vector<Dot> out;
        const Primitive& p = Primitive::GetInstance();
        for (const CapturedJob& j : CaptureJobs(field_, GraphCtrl::family_GraphHandle)) {
            for (size_t k = 0; k < p.circleImages.size(); ++k)
                if (static_cast<uint64_t>(p.circleImages[k]) == j.id)
                    out.push_back(Dot{j.x, j.y, j.scaleX * static_cast<double>(1 << k)});
        }
        return out;
    }
    const PrimitiveEntry* Circle() const {
        const Primitive& p = Primitive::GetInstance();
        // The first plain entry of kind 7 is taken as the beat circle; none gives nullptr.
        for (const CapturedJob& j : CaptureJobs(field_, DrawFamily::Primitive))
            if (j.id < static_cast<uint64_t>(Primitive::kAAIdBase) && p.plainTable[j.id].kind == 7)
                return &p.plainTable[j.id];
        return nullptr;
    }
    Entity& Enemy(int slot, uint64_t flags) {
        Entity& e = live().enemies[slot];
        // reset(1) runs first and the flags are then overwritten whole, so only live plus the
        // given flags remain.
        e.reset(1);
        e.flags = kEntityLive | flags;
        e.animationKey = StrCode("ap_test_counting");
        return e;
    }
    Entity& Boss(int hp, int prevHp) {
        // Slot 3 with the boss flag; the bar tests clear that slot's flags to make the boss leave.
        Entity& b = Enemy(3, kEntityBossTurn);
        b.hp = hp;
        // hp below prevHp counts as a loss, which the shake test relies on (400 after 500).
        b.prevHp = prevHp;
        b.maxHp = 500;
        return b;
    }
    void Judge(int i, int grade, int64_t offset = kNoInputOffset) {
        // kCurrentSlot is the current beat, so i = -1 is the beat just passed and i = 2 is two
        // beats ahead.
        game().beatClock.window[BeatClock::kCurrentSlot + i] = BeatJudgement{grade, offset};
    }
};

// At HUD level 0 the base is white, the backdrop sits 100 px lower and the 14 lanes are still
// queued but with zero length; at level 1 the base is black, the lanes are full length and all 25
// dots are drawn.
TEST_F(FieldDrawPassTest, TheHudLevelBuildsTheBaseBackdropLanesAndDots) {
    struct Case {
        double level;
        int base;
        double backdropY;
        bool lanesDrawn;
        size_t dots;
    } cases[] = {
        {0.0, 0xFFFFFF, 460.0, false, 0},
        {1.0, 0x000000, 360.0, true, 25},
    };
    for (const Case& c : cases) {
        hudState().displayLevel[3] = c.level;
        Frame();
        const auto base = CaptureJobs(field_, GraphCtrl::family_PlainBox);
        ASSERT_FALSE(base.empty());
        EXPECT_EQ(base[0].priority, 3);
        EXPECT_EQ(base[0].color, c.base) << c.level;
        EXPECT_EQ(base[0].scaleX, 640.0);
        EXPECT_EQ(base[0].scaleY, 360.0);
        const auto backdrop = Of("status-backdrop");
        ASSERT_EQ(backdrop.size(), 1u);
        EXPECT_EQ(backdrop[0].y, c.backdropY);
        EXPECT_EQ(backdrop[0].priority, 7);
        EXPECT_EQ(backdrop[0].id, GraphCtrl::id_CurrentLanguage);
        const auto lanes = Lanes();
        EXPECT_EQ(lanes.size(), 14u) << "five rows and five columns, the outer ones doubled";
        for (const Line& l : lanes) {
            const double length = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
            if (c.lanesDrawn) {
                // A lane is 256 px, four 64 px cells, in one direction and 1280 px in the other.
                EXPECT_TRUE(length == 1280.0 || length == 256.0) << length;
            } else {
                EXPECT_EQ(length, 0.0);
            }
        }
        EXPECT_EQ(Dots().size(), c.dots);
    }
}

TEST_F(FieldDrawPassTest, ABackgroundLevelNearZeroRaisesTheRestartFlag) {
    // No background serves scenario 3, so none lowers the flag again.
    game().scenario = 3;
    // The edge lies between 0.00001, which still raises the flag, and 0.0001, which does not.
    for (double level : {0.0, 0.00001, 0.0001, 1.0}) {
        // Cleared each time because the pass only raises it.
        hudState().backgroundResetFlag = 0;
        hudState().displayLevel[1] = level;
        Frame();
        EXPECT_EQ(hudState().backgroundResetFlag, level <= 0.00001 ? 1 : 0) << level;
    }
}

// The cases show that training beats the scenario, that scenario 1's stage 999 falls back to stage
// 4's background, and that scenario 3 runs none.
TEST_F(FieldDrawPassTest, TheStageBackgroundRunsBehindTheFieldAndHoldsStillWhilePaused) {
    constexpr int kNone = -1;
    struct Case {
        int scenario, stage;
        bool training;
        int want;  // a StageBackground, or kNone
    } cases[] = {
        {99, 99, true, static_cast<int>(StageBackground::kPractice)},
        {1, 4, false, static_cast<int>(StageBackground::kSc1Stage4)},
        {1, 999, false, static_cast<int>(StageBackground::kSc1Stage4)},
        {101, 2, false, static_cast<int>(StageBackground::kSideStage2)},
        {2, 3, false, static_cast<int>(StageBackground::kSc2Stage3)},
        {3, 1, false, kNone},
    };
    GameControl& g = game();
    for (const Case& c : cases) {
        // Counters are zeroed per case so each case is counted by itself.
        for (BackgroundCounters& counters : backgroundWork().counters) counters = BackgroundCounters{};
        g.scenario = c.scenario;
        g.stage = c.stage;
        g.training = c.training ? 1 : 0;
        g.paused = 0;
        // One running frame and one paused frame: the chosen background is framed twice but
        // advances once.
        Frame();
        g.paused = 1;
        Frame();
        for (int k = 0; k < static_cast<int>(StageBackground::kCount); ++k) {
            const BackgroundCounters& counters = backgroundWork().counters[k];
            EXPECT_EQ(counters.frame, k == c.want ? 2 : 0) << c.scenario << "/" << c.stage << " background " << k;
            EXPECT_EQ(counters.advance, k == c.want ? 1 : 0) << "advances only while running";
        }
    }
}

// Cells within two of the centre give 0; ring 3 counts 1 to 24 from (-3, -2) down the left side,
// right along the bottom to (3, 3) = 12, up the right side to (3, -3) = 18, and left along the top
// to (-3, -3) = 24; rings 4 and 5 continue with 32 and 40 cells.
TEST(FieldRingNumberTest, RingsAreNumberedFromBelowTheirTopLeftCorner) {
    struct Case {
        int column, row, want;
    } cases[] = {
        {-3, -2, 1}, {-3, 3, 6}, {3, 3, 12}, {3, -3, 18}, {-3, -3, 24}, {-4, -3, 25}, {-4, -4, 56},
        {-5, -4, 57}, {-5, -5, 96}, {0, 0, 0}, {2, -2, 0}, {-9, -5, 96}, {-8, -4, 57}, {7, 0, 81},
    };
    for (const Case& c : cases) EXPECT_EQ(fieldRingNumber(c.column, c.row), c.want) << c.column << "," << c.row;
}

// d is in samples from the nearest beat: 25 until 3000 before it, rising to 29 at -1, jumping to
// 60 on the beat, 33 at 3000 after it and back to 25 by 6000.
TEST(BeatCircleRadiusTest, SwellsBeforeTheBeatJumpsOnItAndShrinksBack) {
    struct Case {
        int64_t d;
        int want;
    } cases[] = {{-9000, 25}, {-3001, 25}, {-3000, 25}, {-1500, 26}, {-1, 29}, {0, 60}, {3000, 33}, {6000, 25}, {9000, 25}};
    for (const Case& c : cases) EXPECT_EQ(beatCircleRadius(c.d), c.want) << c.d;
}

TEST_F(FieldDrawPassTest, TheBeatCircleStandsAtTheOriginWithTheNearestBeatsRadius) {
    // 3000 samples after beat 4 gives 33, centred on the field origin (225, 360).
    game().playbackPosition = game().beatClock.beatPosition(kBeat) + 3000;
    Frame();
    const PrimitiveEntry* c = Circle();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->centreX, 225);
    EXPECT_EQ(c->centreY, 360);
    EXPECT_EQ(c->radius, 33);
    EXPECT_EQ(c->thickness, 2);
    EXPECT_EQ(c->color, 0xFFFF00);
    // Nearer to the next beat, the distance counts from it.
    game().playbackPosition = game().beatClock.beatPosition(kBeat + 1) - 1500;
    Frame();
    ASSERT_NE(Circle(), nullptr);
    EXPECT_EQ(Circle()->radius, 26);
}

TEST_F(FieldDrawPassTest, OuterDotsFlyInFromSixAndAQuarterTimesTheirDistance) {
    GameControl& g = game();
    g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = 3;
    Frame();
    // The first frame with the wider field starts the spiral at 1; 49 dots is the 7 x 7 field.
    EXPECT_EQ(hudState().expansionSpiralCounter, 1);
    EXPECT_EQ(Dots().size(), 49u);
    bool found = false;
    // Cell (3, 0) starts at 225 + 192 * 6.25 = 1425.
    for (const Dot& d : Dots()) found |= d.x == 225.0 + 3 * 64 * 6.25 && d.y == 360.0;
    EXPECT_TRUE(found) << "cell (3, 0) at 6.25 x its distance";
    // With the spiral run out every dot is at its cell.
    hudState().expansionSpiralCounter = 121;
    Frame();
    for (const Dot& d : Dots()) {
        EXPECT_LE(std::abs(d.x - 225.0), 3 * 64.0);
        EXPECT_LE(std::abs(d.y - 360.0), 3 * 64.0);
    }
}

TEST_F(FieldDrawPassTest, BeamColoursFollowTheJudgementOfTheirBeat) {
    GameControl& g = game();
    // x of beat offset 0 is the origin; the right side's factor is 100.
    struct Case {
        const char* what;
        int i, grade;
        int64_t offset;
        int turnLimit;
        int outer, inner, centre;
        int blend;
        int x;  // -1: jittered by -1 or 0 around the marker
    } cases[] = {
        {"missed", 0, kGradeMissed, kNoInputOffset, INT_MAX, 0x880000, 0xFF0000, 0xFF8888, 200, -1},
        {"early", 0, kGradeEarly, kNoInputOffset, INT_MAX, 0x880000, 0xFF0000, 0xFF8888, 200, -1},
        {"graded", 0, 2, 1000, INT_MAX, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 160, 219},
        {"after an early press", 0, kGradeAfterEarly, -1000, INT_MAX, 0xFF0000, 0xFF0000, 0xFF0000, 160, 230},
        {"coming", 2, kGradeNone, kNoInputOffset, INT_MAX, 0x008888, 0x00FFFF, 0x88FFFF, 100, 225 + 256},
        {"beyond the limit", 2, kGradeNone, kNoInputOffset, kBeat + 1, 0x888888, 0xFFFFFF, 0xFFFFFF, 100, 225 + 256},
        {"missed beyond the limit", 0, kGradeMissed, kNoInputOffset, kBeat - 1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 160, 225},
    };
    for (const Case& c : cases) {
        // Fresh state per case, so the previous case's judgement and turn limit are gone.
        SetUp();
        g.turnLimit = c.turnLimit;
        Judge(c.i, c.grade, c.offset);
        Frame();
        const auto beam = Beam(c.i, +1);
        ASSERT_EQ(beam.size(), 5u) << c.what;
        // The five lines are symmetric: outer, inner, centre, inner, outer.
        const int colours[5] = {c.outer, c.inner, c.centre, c.inner, c.outer};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(beam[k].colour, colours[k]) << c.what << " line " << k;
            EXPECT_EQ(beam[k].blend, c.blend) << c.what;
            EXPECT_EQ(beam[k].y1, kYT);
            EXPECT_EQ(beam[k].y2, kYB);
        }
        const double centreX = beam[2].x1;
        // A negative x means the centre jitters, so either 225 or 224 is accepted.
        if (c.x < 0) {
            EXPECT_TRUE(centreX == 225.0 || centreX == 224.0) << c.what << " " << centreX;
        } else {
            EXPECT_EQ(centreX, c.x) << c.what;
        }
    }
}

TEST_F(FieldDrawPassTest, TheMissedBeatJustPassedFadesOverTwelveFrames) {
    Judge(-1, kGradeMissed);
    // The blend falls as 200 * (1 - frames / 12): 200, then 100 at frame 6, then 0 at frame 12.
    for (auto [frames, blend] : {std::pair{0, 200}, {6, 100}, {12, 0}}) {
        game().framesSinceTurn = frames;
        Frame();
        const auto beam = Beam(-1, +1);
        ASSERT_EQ(beam.size(), 5u);
        EXPECT_EQ(beam[0].blend, blend) << frames;
        EXPECT_EQ(beam[0].colour, 0x880000);
    }
    // Out of the kept window, the beat just passed shows no beam at all.
    Judge(-1, kGradeOutOfReach);
    game().framesSinceTurn = 0;
    Frame();
    // The five lines are still queued; only their blend is 0.
    EXPECT_EQ(Beam(-1, +1)[0].blend, 0);
}

// Types 1 and 3 put the right side's markers above the top edge, types 2 and 4 below the bottom
// edge; types 1 and 2 give odd and even beats separate bands 10 px apart, while types 3 and 4
// share one band, and future markers blend at 150 or 50.
TEST_F(FieldDrawPassTest, BeatDisplayTypesPlaceTheMarkersOnTheirEdgeAndBand) {
    struct Case {
        int type;
        double rightTop, rightBottom;  // the band of beat offset 1 (beat 5, odd) on the right side
        double evenTop, evenBottom;    // and of offset 2 (beat 6, even)
        int futureBlend;
    } cases[] = {
        {1, kYT - 28, kYT - 20, kYT - 18, kYT - 10, 150},
        {2, kYB + 20, kYB + 28, kYB + 10, kYB + 18, 150},
        {3, kYT - 24, kYT - 10, kYT - 24, kYT - 10, 50},
        {4, kYB + 10, kYB + 24, kYB + 10, kYB + 24, 50},
    };
    for (const Case& c : cases) {
        Applied().beatDisplay = c.type;
        Frame();
        // The marker boxes: 4 px wide around the marker's x (two cells a beat).
        int found = 0;
        const bool rightOnTop = c.type == 1 || c.type == 3;
        for (const AABox& b : Boxes()) {
            // The left side's markers run along the other edge.
            if ((b.y1 < 360) != rightOnTop) continue;
            // Beat offset 1 sits two cells (128 px) right of the origin, offset 2 sits 256 px
            // right.
            if (b.x1 == 225 + 128 - 2 && b.x2 == 225 + 128 + 2) {
                EXPECT_EQ(b.y1, c.rightTop) << c.type;
                EXPECT_EQ(b.y2, c.rightBottom) << c.type;
                EXPECT_EQ(b.colour, 0x50A0F0) << "odd beat";
                EXPECT_EQ(b.blend, c.futureBlend) << c.type;
                ++found;
            }
            if (b.x1 == 225 + 256 - 2 && b.x2 == 225 + 256 + 2) {
                EXPECT_EQ(b.y1, c.evenTop) << c.type;
                EXPECT_EQ(b.y2, c.evenBottom) << c.type;
                EXPECT_EQ(b.colour, 0x50F0A0) << "even beat";
                ++found;
            }
        }
        EXPECT_EQ(found, 2) << c.type;
    }
    Applied().beatDisplay = 0;
    Frame();
    EXPECT_TRUE(Boxes().empty()) << "beams only";
    // With no boxes, the lines are the 14 lanes plus 22 beat offsets times two sides times five
    // lines each.
    EXPECT_EQ(Lines().size(), 14u + 22 * 2 * 5);
}

TEST_F(FieldDrawPassTest, TheDrawnJudgementWindowIsTheJudgedOne) {
    Applied().beatDisplay = 1;
    for (int mode : {0, 1, 2, 7}) {
        for (bool charm : {false, true}) {
            Applied().waitMode = mode;
            Player().heldItem.code = charm ? kCharmItemCode : 0;
            Frame();
            const JudgementWindowFactors f = judgementWindowFactors(mode, charm);
            // The window of beat offset 0 (at the origin) on the right side.
            const double from = static_cast<int>(225 - 2 * f.early * 64 + 2);
            const double to = static_cast<int>(225 + 2 * f.late * 64 - 2);
            bool found = false;
            // kYT - 18 is type 1's band top for an even beat, and beat 4 at offset 0 is even.
            for (const AABox& b : Boxes()) found |= b.x1 == from && b.x2 == to && b.y1 == kYT - 18;
            EXPECT_TRUE(found) << mode << " " << charm;
            // The judged windows in samples use the same factors, so drawn and judged widths
            // agree.
            const JudgementWindows w = judgementWindows(mode, charm, 44100, 120.0);
            EXPECT_EQ(w.early, static_cast<int64_t>(kSamplesPerBeat * f.early));
            EXPECT_EQ(w.late, static_cast<int64_t>(kSamplesPerBeat * f.late));
        }
    }
}

TEST_F(FieldDrawPassTest, AFullFrameWithTheBusiestDisplayFitsThePrimitiveTables) {
    // The busiest case together: type 3 display, a judged past beat, a boss that lost HP and a
    // shown chain.
    Applied().beatDisplay = 3;
    Judge(-1, 1, 0);
    Boss(200, 300);
    game().chain = 50;
    Frame();
    // Up to 1280 entries; the lower bound makes sure the frame actually drew its parts.
    EXPECT_LE(Primitive::GetInstance().aaCount, 1280);
    EXPECT_GT(Primitive::GetInstance().aaCount, 300) << "lanes, beams and the display all queued";
}

TEST_F(FieldDrawPassTest, TheBossBarSlidesInWhileTheProgressBarLeavesAndTheChainShrinks) {
    GameControl& g = game();
    g.chain = 20;
    Boss(500, 500);
    std::vector<double> capY;
    for (int frame = 1; frame <= 16; ++frame) {
        Frame();
        const auto caps = Of("bossbar-cap");
        ASSERT_EQ(caps.size(), 2u) << frame;
        capY.push_back(caps[0].y);
    }
    // The cap eases in as 135 * t * (2 - t) - 50 with t = frame / 15, reaching 85 at frame 15 and
    // holding.
    EXPECT_NEAR(capY[0], 135.0 * (1 / 15.0) * (2 - 1 / 15.0) - 50.0, 1e-9);
    EXPECT_EQ(capY[14], 85.0);
    EXPECT_EQ(capY[15], 85.0);
    EXPECT_EQ(Of("bossbar-cap")[0].x, 194.0);
    EXPECT_EQ(Of("bossbar-cap")[1].x, 1080.0);
    EXPECT_TRUE(Of("bossbar-cap")[1].mirror);
    EXPECT_EQ(Of("bossbar-frame")[0].scaleX, 880.0);
    // A full 500 HP boss shows as 500 * 1000.
    EXPECT_EQ(hudState().bossHpShown, 500000);
    int yellowAtBarPriority = 0;
    for (const CapturedJob& j : CaptureJobs(field_, GraphCtrl::family_PlainBox))
        yellowAtBarPriority += j.priority == 12 && j.color == 0xFFFF00;
    EXPECT_GT(yellowAtBarPriority, 0) << "the HP fill over the frame";
    // The progress bar has left upwards: its icon 42 px above y -50.
    ASSERT_EQ(Of("progress-icon-0").size(), 1u);
    EXPECT_EQ(Of("progress-icon-0")[0].y, -50.0 - 42.0);
    // The chain counter at scale 6, 25 px left and 15 px up.
    std::vector<QueuedText> texts;
    for (const QueuedText& t : Texts("hud-font"))
        if (t.priority == 10) texts.push_back(t);
    ASSERT_EQ(texts.size(), 18u);
    // Index 16 is the last copy of the number; with the boss bar up it is drawn at scale 6 at (35,
    // 105).
    const QueuedText& number = texts[16];
    EXPECT_EQ(number.text, " 20");
    EXPECT_EQ(number.scaleX, 6.0);
    EXPECT_EQ(number.x, 60.0 - 25.0);
    EXPECT_EQ(number.y, 105.0);
    // Gone again: the bar slides out from 14.
    live().enemies[3].flags = 0;
    Frame();
    // Once the boss is gone, the slide restarts from 14 and counts down.
    EXPECT_EQ(hudState().bossBarSlide, 14);
    EXPECT_EQ(hudState().bossBarShown, 0);
}

TEST_F(FieldDrawPassTest, ABossLosingHpShakesTheBarGroupForTwentyFourFrames) {
    Boss(400, 500);
    // The shake fades over 24 frames since the turn: the offset is bounded by 7 * (1 - frames /
    // 24), so it is 3.5 at frame 12 and 0 at frame 24.
    for (int frames : {0, 12, 24}) {
        game().framesSinceTurn = frames;
        double most = 0.0;
        // The jitter is random, so 40 frames are sampled for at least one non-zero offset.
        for (int k = 0; k < 40; ++k) {
            Frame();
            const auto caps = Of("bossbar-cap");
            ASSERT_FALSE(caps.empty());
            most = std::max(most, std::abs(caps[0].x - 194.0));
            EXPECT_LE(std::abs(caps[0].x - 194.0), 7.0 - 7.0 * frames / 24.0 + 1e-9);
        }
        if (frames < 24) {
            EXPECT_GT(most, 0.0) << frames;
        } else {
            EXPECT_EQ(most, 0.0);
        }
    }
    EXPECT_EQ(field_.offsetX, 0.0) << "the offset is set back after the bar";
}

TEST_F(FieldDrawPassTest, MarkersComeInOneAfterAnotherAndSpentOnesFadeAway) {
    Boss(500, 500);
    StringCode codes[kBossMarkerCount] = {StrCode("tovia"), StrCode("tovia")};
    hudState().setBossDisplay("Tovia Orlaine", codes);
    // Markers start 7 frames apart and each turns steady after 30 frames, so after 31 frames the
    // first is steady and the second is still showing.
    for (int frame = 0; frame < 31; ++frame) Frame();
    EXPECT_EQ(hudState().bossMarkers[0].state, 0) << "steady once past 30";
    EXPECT_EQ(hudState().bossMarkers[1].state, kMarkerShown) << "started 7 frames later";
    for (int frame = 0; frame < 7; ++frame) Frame();
    EXPECT_EQ(hudState().bossMarkers[1].state, 0);
    Frame();
    auto markers = Of("boss-marker");
    ASSERT_EQ(markers.size(), 2u);
    // The markers hang 52 px under the bar's y of 85.
    EXPECT_EQ(markers[0].y, 85.0 + 52.0);
    EXPECT_EQ(markers[0].blendParam, 255);
    EXPECT_EQ(markers[1].x, 230.0);
    EXPECT_TRUE(HasText("hud-font", "Tovia Orlaine"));

    // The last marker is spent; it is drawn in the spent colour for 30 frames, then its code is
    // cleared while the first keeps its code.
    hudState().spendBossMarker();
    Frame();
    markers = Of("boss-marker");
    EXPECT_EQ(markers[1].color, 0x1FFFFFF);
    EXPECT_EQ(markers[1].blendParam, 255);
    for (int frame = 0; frame < 30; ++frame) Frame();
    EXPECT_EQ(hudState().bossMarkers[1].code, 0u) << "cleared after 30";
    EXPECT_EQ(hudState().bossMarkers[0].code, StrCode("tovia"));
}

// The icon runs from x 140 to x 1140 along the limit: with no limit it stays at 140, beat 4 of
// limit 8 is halfway at 640 and beat 4 past limit 2 stops at 1140.
TEST_F(FieldDrawPassTest, TheProgressBarShowsTheBeatAgainstTheTurnLimit) {
    GameControl& g = game();
    struct Case {
        int stage, type, turnLimit;
        double level;
        bool bar;
        double iconX, barY;
        const char* icon;
    } cases[] = {
        {1, 0, INT_MAX, 0.575, true, 140.0, 85.0, "progress-icon-0"},
        {10, 1, 8, 1.0, true, 640.0, 85.0, "progress-icon-1"},
        {2, 2, 0, 1.0, true, 640.0, 85.0, "progress-icon-2"},
        {2, 0, 2, 1.0, true, 1140.0, 85.0, "progress-icon-0"},
        {1, 0, INT_MAX, 0.0, true, 140.0, -75.0, "progress-icon-0"},
        {11, 0, INT_MAX, 1.0, false, 0, 0, "progress-icon-0"},
        {0, 0, INT_MAX, 1.0, false, 0, 0, "progress-icon-0"},
    };
    for (const Case& c : cases) {
        g.stage = c.stage;
        g.characterType = static_cast<CharacterType>(c.type);
        g.turnLimit = c.turnLimit;
        hudState().displayLevel[3] = c.level;
        Frame();
        const auto icons = Of(c.icon);
        ASSERT_EQ(icons.size(), c.bar ? 1u : 0u) << c.stage;
        if (!c.bar) continue;
        EXPECT_EQ(icons[0].x, c.iconX) << c.stage;
        EXPECT_EQ(icons[0].y, c.barY - 42.0) << c.stage;
        const auto pins = Of("progress-pin");
        ASSERT_EQ(pins.size(), 1u);
        // The pin picks its image by character type; an unknown type queues no pin at all.
        EXPECT_EQ(pins[0].id, static_cast<uint64_t>(c.type));
        EXPECT_EQ(pins[0].y, c.barY - 10.0);
    }
    g.stage = 1;
    g.characterType = static_cast<CharacterType>(3);
    Frame();
    EXPECT_TRUE(Of("progress-pin").empty()) << "an unknown character draws no icon";
}

// 18 texts: nine copies of the number and nine of "Chain!", with index 16 and 17 the last pair,
// drawn white over earlier black copies.
TEST_F(FieldDrawPassTest, TheChainCounterShowsFromElevenAndStopsAt999) {
    GameControl& g = game();
    g.chain = 10;
    Frame();
    auto texts = Texts("hud-font");
    ASSERT_EQ(texts.size(), 18u) << "nine copies of the number and of \"Chain!\"";
    EXPECT_EQ(texts[16].x, -200.0) << "off the screen";
    EXPECT_EQ(texts[16].scaleX, 8.0);
    g.chain = 11;
    Frame();
    texts = Texts("hud-font");
    EXPECT_EQ(texts[16].text, " 11");
    // At chain 11 the number starts sliding in as 260 * t * (2 - t) - 200 with t = 1 / 15,
    // truncated, and "Chain!" follows 100 px to its right.
    EXPECT_EQ(texts[16].x, static_cast<int>(260.0 * (1 / 15.0) * (2 - 1 / 15.0) - 200.0));
    EXPECT_EQ(texts[17].text, "Chain!");
    EXPECT_EQ(texts[17].x, texts[16].x + 100.0);
    EXPECT_EQ(texts[16].colour, 0xFFFFFF);
    EXPECT_EQ(texts[0].colour, 0x000000);
    // A chain over 999 shows 999, and after 15 frames the number reaches its resting x of 60.
    g.chain = 1500;
    for (int k = 0; k < 15; ++k) Frame();
    texts = Texts("hud-font");
    EXPECT_EQ(texts[16].text, "999");
    EXPECT_EQ(texts[16].x, 60.0);
    g.chain = 0;
    Frame();
    EXPECT_EQ(Texts("hud-font")[16].text, "999") << "keeps its number while sliding out";
    // At chain 0 the number keeps its last value while sliding out from 14.
    EXPECT_EQ(hudState().chainSlide, 14);
}

TEST_F(FieldDrawPassTest, EntitiesAreDrawnInPoolOrderSkippingFrozenAndBlinkingConsumedBullets) {
    GameControl& g = game();
    Player().animationKey = StrCode("ap_test_counting");
    Entity& shown = Enemy(0, 0);
    Entity& frozen = Enemy(1, kEntityFrozen);
    Entity& consumedEnemy = Enemy(2, kEntityConsumed);
    auto make = [](Entity& e, uint64_t flags) -> Entity& {
        e.reset(1);
        e.flags = kEntityLive | flags;
        e.animationKey = StrCode("ap_test_counting");
        return e;
    };
    Entity& bullet = make(live().projectiles[0], 0);
    Entity& consumed = make(live().projectiles[1], kEntityConsumed);
    Entity& kept = make(live().projectiles[2], kEntityConsumed | kEntityKnockedOut);
    Entity& particle = make(live().particles[0], 0);
    Entity& item = make(live().items[0], 0);
    Entity& dead = make(live().items[1], 0);
    dead.flags = 0;
    // ingameFrame runs 0 to 7; consumed bullets are drawn on only half of them.
    for (int frame = 0; frame < 8; ++frame) {
        g.ingameFrame = frame;
        Frame();
    }
    EXPECT_EQ(Player().animWork[0], 8);
    EXPECT_EQ(shown.animWork[0], 8);
    EXPECT_EQ(frozen.animWork[0], 0);
    EXPECT_EQ(consumedEnemy.animWork[0], 8) << "only bullets blink";
    EXPECT_EQ(bullet.animWork[0], 8);
    EXPECT_EQ(consumed.animWork[0], 4) << "frames 0, 1, 4 and 5";
    // Knocked out as well as consumed, the bullet is drawn on every frame.
    EXPECT_EQ(kept.animWork[0], 8);
    EXPECT_EQ(particle.animWork[0], 8);
    EXPECT_EQ(item.animWork[0], 8);
    EXPECT_EQ(dead.animWork[0], 0);
    // A frozen player is skipped too: the count stays at 8.
    Player().flags |= kEntityFrozen;
    Frame();
    EXPECT_EQ(Player().animWork[0], 8);
}

TEST_F(FieldDrawPassTest, TheShakeMovesFieldAndEntitiesAndDecays) {
    GameControl& g = game();
    Player().animationKey = StrCode("ap_test_counting");
    g.screenShake = 10.0;
    Frame();
    // Each frame scales the shake by 0.875, and 10 becomes 8.75.
    EXPECT_DOUBLE_EQ(g.screenShake, 8.75);
    const auto looks = Of("test-look");
    ASSERT_EQ(looks.size(), 1u);
    const double dx = looks[0].x, dy = looks[0].y;
    EXPECT_LE(std::hypot(dx, dy), 10.0);
    EXPECT_EQ(field_.offsetX, dx) << "left for the spawners drawn next";
    EXPECT_EQ(field_.offsetY, dy);
    // The offset is whole pixels.
    EXPECT_EQ(dx, static_cast<int>(dx));
    EXPECT_EQ(g.fieldOriginX, 225.0) << "the origin is put back";
    // The beat circle shook with the field.
    ASSERT_NE(Circle(), nullptr);
    // The beat circle moves with the field by the same dx.
    EXPECT_EQ(Circle()->centreX, 225 + static_cast<int>(dx));
    g.screenShake = 0.5;
    Frame();
    // 0.5 scaled down lands under the point where the shake is set to 0.
    EXPECT_EQ(g.screenShake, 0.0);
}

TEST_F(FieldDrawPassTest, PausedTheFieldStandsStillWithoutEntitiesUnderTheWhiteLayer) {
    GameControl& g = game();
    Player().animationKey = StrCode("ap_test_counting");
    g.screenShake = 10.0;
    g.paused = 1;
    std::vector<int> params;
    for (int frame = 1; frame <= 12; ++frame) {
        Frame();
        const auto boxes = CaptureJobs(field_, GraphCtrl::family_PlainBox);
        for (const CapturedJob& b : boxes)
            if (b.priority == 20) params.push_back(b.blendParam);
    }
    ASSERT_EQ(params.size(), 12u);
    EXPECT_EQ(params[0], 75);
    EXPECT_EQ(params[7], 180);
    EXPECT_EQ(params[11], 180);
    // The flash counter ends at 10 after twelve paused frames and is set back to 0 on the first
    // running frame.
    EXPECT_EQ(hudState().pauseFlashCounter, 10);
    EXPECT_EQ(Player().animWork[0], 0);
    EXPECT_TRUE(Of("test-look").empty());
    EXPECT_EQ(g.screenShake, 10.0) << "no decay while paused";
    EXPECT_EQ(field_.offsetX, 0.0);
    EXPECT_EQ(field_.offsetY, 0.0);
    ASSERT_NE(Circle(), nullptr);
    EXPECT_EQ(Circle()->centreX, 225) << "the field does not shake";
    g.paused = 0;
    Frame();
    EXPECT_EQ(hudState().pauseFlashCounter, 0);
    for (const CapturedJob& b : CaptureJobs(field_, GraphCtrl::family_PlainBox)) EXPECT_NE(b.priority, 20);
}

TEST_F(FieldDrawPassTest, TheFadeLayerCoversTheScreenByTheFadeLevel) {
    hudState().displayLevel[2] = 0.5;
    Frame();
    bool found = false;
    for (const CapturedJob& b : CaptureJobs(field_, GraphCtrl::family_PlainBox)) {
        if (b.priority != 30) continue;
        found = true;
        // A level of 0.5 covers at 0.5 * 255, truncated to 127.
        EXPECT_EQ(b.blendParam, 127);
        EXPECT_EQ(b.color, 0x000000);
        EXPECT_EQ(b.originX, 0.5);
    }
    EXPECT_TRUE(found);
}

TEST_F(FieldDrawPassTest, TheExpansionCountersFollowTheFieldBounds) {
    GameControl& g = game();
    g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = 3;
    for (int k = 0; k < 130; ++k) Frame();
    // 130 frames reach the stops: 121 for the spiral and 33 for the fade.
    EXPECT_EQ(hudState().expansionSpiralCounter, 121);
    EXPECT_EQ(hudState().expansionFadeCounter, 33);
    // The beat display's edges are three cells out now.
    EXPECT_EQ(Beam(0, 1)[0].y1, 360 - 192);
    g.fieldExtentLeft = g.fieldExtentRight = g.fieldExtentUp = g.fieldExtentDown = 2;
    Frame();
    // Shrinking the field makes the counters step back: the spiral by 2 and the fade by 1 in one
    // frame.
    EXPECT_EQ(hudState().expansionSpiralCounter, 119);
    EXPECT_EQ(hudState().expansionFadeCounter, 32);
    hudState().resetForGame();
    EXPECT_EQ(hudState().expansionSpiralCounter, 0);
    EXPECT_EQ(hudState().expansionFadeCounter, 0);
}

}  // namespace
