// The first character's status panel: its entrance with the HUD level, the
// scale, the HP bar's pulse, shake and empty form, the face and the rows.
#include <gtest/gtest.h>

#include "engine/base/random_generators.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "game/hud/hud_state.h"
#include "game/hud/status_panel_standard.h"
#include "tests/game/hud/hud_fixture.h"

namespace {

// The bound passed with the scripted random draws in the tests of the HP bar's shake.
constexpr int64_t kFloatDrawMax = 0x7FFFFF;
// At scale 1: the bar's line, the rows' step and the face's resting top.
constexpr int kBarY = 570;
constexpr int kRowStep = 48;
constexpr int kFaceTop = 425;

// One expects exactly one job of a family and returns an empty job otherwise, so the test still
// goes on to its other checks.
class StatusPanelTest : public HudFixture {
protected:
    CapturedJob One(const char* family) const {
        const auto jobs = Of(family);
        EXPECT_EQ(jobs.size(), 1u) << family;
        return jobs.empty() ? CapturedJob{} : jobs[0];
    }
    // The first white layer of a label.
    double LabelY(const char* family) const { return One(family).y; }
    // The face is found by priority 8 and blend mode 11 rather than by sprite, because its sprite
    // changes with the expression.
    CapturedJob Face() const {
        for (const CapturedJob& j : CaptureJobs(field_))
            if (j.priority == 8 && j.blendMode == 11) return j;
        ADD_FAILURE() << "no face";
        return CapturedJob{};
    }
    // Bar boxes in queue order. The tests read index 1 as the bar's background, 2 as its fill and
    // 3 as the loss band.
    std::vector<CapturedJob> BarBoxes() const { return CaptureJobs(field_, GraphCtrl::family_PlainBox); }
};

// At display level 3 zero the logo is transparent at scale 1.25 and stands at 1055, 705. The
// difficulty label has no height yet, the face waits 250 px below and every label waits 300 px
// below its place.
TEST_F(StatusPanelTest, AtHudLevelZeroEverythingWaitsOutOfPlace) {
    hudState().displayLevel[3] = 0.0;
    Panel();
    const CapturedJob logo = One("hud-title-logo");
    EXPECT_EQ(logo.blendParam, 0) << "transparent";
    EXPECT_DOUBLE_EQ(logo.scaleX, 1.25);
    EXPECT_DOUBLE_EQ(logo.x, 1055.0);
    EXPECT_DOUBLE_EQ(logo.y, 705.0);
    EXPECT_EQ(logo.id, GraphCtrl::id_CurrentLanguage);
    EXPECT_DOUBLE_EQ(One("hud-difficulty-normal").scaleY, 0.0) << "no height yet";
    EXPECT_DOUBLE_EQ(Face().y, kFaceTop + 250.0);
    EXPECT_DOUBLE_EQ(LabelY("hud-hp-label"), kBarY + 300.0);
    EXPECT_DOUBLE_EQ(LabelY("hud-atk-label"), kBarY + kRowStep + 300.0);
    EXPECT_DOUBLE_EQ(LabelY("hud-graze-label"), kBarY + 2 * kRowStep + 300.0);
    // The power label sits one pixel above the graze label on the same row.
    EXPECT_DOUBLE_EQ(LabelY("hud-power-label"), kBarY + 2 * kRowStep + 300.0 - 1.0);
    EXPECT_DOUBLE_EQ(LabelY("hud-item-label"), kBarY - 10 + 300.0);
}

// Levels 0.775 and 1.0 both give the resting layout, so the entrance is over by 0.775.
TEST_F(StatusPanelTest, FromLevelPointSevenSevenFiveEverythingIsInPlaceAndSteady) {
    for (double level : {0.775, 1.0}) {
        Clear();
        hudState().displayLevel[3] = level;
        Panel();
        const CapturedJob logo = One("hud-title-logo");
        EXPECT_EQ(logo.blendParam, 255);
        EXPECT_DOUBLE_EQ(logo.scaleX, 1.0);
        const CapturedJob difficulty = One("hud-difficulty-normal");
        EXPECT_DOUBLE_EQ(difficulty.scaleY, 1.0);
        EXPECT_EQ(difficulty.color, 0xffffff) << "no blink";
        EXPECT_DOUBLE_EQ(difficulty.y, 560.0);
        EXPECT_DOUBLE_EQ(Face().y, kFaceTop);
        EXPECT_DOUBLE_EQ(LabelY("hud-hp-label"), kBarY);
        EXPECT_DOUBLE_EQ(LabelY("hud-atk-label"), kBarY + kRowStep);
        EXPECT_DOUBLE_EQ(LabelY("hud-graze-label"), kBarY + 2 * kRowStep);
        EXPECT_DOUBLE_EQ(LabelY("hud-item-label"), kBarY - 10);
    }
}

TEST_F(StatusPanelTest, TheDifficultyLabelBlinksThreeTimesAsThePanelComesIn) {
    // The label is white below 0.4, grey at 0.4, white again at 0.5, grey at 0.6 and 0.7, and
    // white once more from 0.775.
    const std::pair<double, int> cases[] = {{0.39, 0xffffff}, {0.4, 0xb0b0b0}, {0.5, 0xffffff},
                                            {0.6, 0xb0b0b0}, {0.7, 0xb0b0b0}, {0.775, 0xffffff}};
    for (auto [level, colour] : cases) {
        Clear();
        hudState().displayLevel[3] = level;
        Panel();
        EXPECT_EQ(One("hud-difficulty-normal").color, colour) << level;
    }
}

// At scale 0.7 the difficulty moves to y 608, the face to 513 and the HP label to 615. Labels
// scale by 0.7, and the face by its own 0.88 times 0.7.
TEST_F(StatusPanelTest, ScalePointSevenMovesTheDifficultyFaceAndBar) {
    Panel(1, 0.7);
    EXPECT_DOUBLE_EQ(One("hud-difficulty-normal").y, 608.0);
    EXPECT_DOUBLE_EQ(Face().y, 513.0);
    EXPECT_DOUBLE_EQ(LabelY("hud-hp-label"), 615.0);
    EXPECT_DOUBLE_EQ(One("hud-hp-label").scaleX, 0.7);
    EXPECT_NEAR(Face().scaleX, 0.88 * 0.7, 1e-12);
}

// Difficulties 0 to 4 each show their own label once. Training moves the hard label to y 575 at
// scale 0.85 and puts the training label at 548.
TEST_F(StatusPanelTest, DifficultyLabelsByLevelTrainingAndTheTutorials) {
    const char* labels[] = {"hud-difficulty-easy", "hud-difficulty-normal", "hud-difficulty-hard",
                            "hud-difficulty-lunatic", "hud-difficulty-nightmare"};
    for (int d = 0; d < 5; ++d) {
        Clear();
        game().difficulty = d;
        Panel();
        EXPECT_EQ(Of(labels[d]).size(), 1u) << d;
    }
    Clear();
    game().training = 1;
    game().difficulty = kDifficultyHard;
    Panel();
    EXPECT_DOUBLE_EQ(One("hud-difficulty-hard").y, 575.0);
    EXPECT_DOUBLE_EQ(One("hud-difficulty-hard").scaleX, 0.85);
    EXPECT_DOUBLE_EQ(One("hud-training-label").y, 548.0);

    // A difficulty outside the five levels has no label to show.
    for (int d : {-1, 5, 1000}) {
        Clear();
        game().difficulty = d;
        Panel();
        for (const char* label : labels) EXPECT_TRUE(Of(label).empty()) << d;
        // Training is still on from above, so its label shows even without a difficulty label.
        EXPECT_EQ(Of("hud-training-label").size(), 1u);
    }
    Clear();
    game().difficulty = kDifficultyNormal;
    // Scenario 0 hides the difficulty label even at normal difficulty.
    game().scenario = 0;
    Panel();
    EXPECT_TRUE(Of("hud-difficulty-normal").empty()) << "the tutorials show no difficulty";
}

// A thousand points make one HP here, so 3000 is three HP and pulses: red at frame 0, 0x660000 at
// 15, and settled at 0xff2200 from 30. 3001 stays plain red, and 1000 at frame 7 gives 0xb70000.
TEST_F(StatusPanelTest, ThreeHpOrLessPulsesTheBarBackgroundOncePerTurn) {
    const struct {
        int hp, frame, background;
    } cases[] = {
        {3000, 0, 0xff0000}, {3000, 15, 0x660000}, {3000, 30, 0xff2200},
        {3000, 60, 0xff2200}, {3001, 15, 0xff0000}, {1000, 7, 0xb70000},
    };
    for (const auto& c : cases) {
        Clear();
        Player().hp = Player().prevHp = c.hp;
        game().framesSinceTurn = c.frame;
        Panel();
        const auto boxes = BarBoxes();
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].color, c.background) << c.hp << " at frame " << c.frame;
        EXPECT_EQ(boxes[1].priority, kShapePriority);
    }
}

// At 5000 points, five HP, the fill is 5 x 8 = 40 px, in 0x2288dd while a guard turn is on. The
// background box is 80 px wide from x 440, with caps 6 px outside it at 434 and 446 + 80, the
// right one mirrored.
TEST_F(StatusPanelTest, TheBarIsEightPixelsPerHpBetweenItsCaps) {
    Player().hp = Player().prevHp = 5000;
    Player().guardTurns = Player().prevGuardTurns = 1;
    Panel();
    const auto caps = Of("hud-bar-cap");
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_DOUBLE_EQ(caps[0].x, 434.0);
    EXPECT_FALSE(caps[0].mirror);
    EXPECT_DOUBLE_EQ(caps[1].x, 446.0 + 80.0);
    EXPECT_TRUE(caps[1].mirror);
    EXPECT_EQ(caps[0].priority, 9);
    const auto boxes = BarBoxes();
    EXPECT_EQ(boxes[1].x, 440.0);
    EXPECT_DOUBLE_EQ(boxes[1].scaleX * 2, 80.0);
    EXPECT_DOUBLE_EQ(boxes[1].scaleY * 2, 28.0);
    EXPECT_EQ(boxes[2].color, 0x2288dd) << "guarded fill";
    EXPECT_DOUBLE_EQ(boxes[2].scaleX * 2, 40.0);
    const CapturedJob gloss = One("hud-bar-gloss");
    EXPECT_DOUBLE_EQ(gloss.scaleX, 80.0);
    EXPECT_EQ(gloss.priority, 12);
}

// With Primitive bound to another field, all 15 bar boxes still land in the panel's field and none
// in the other, and the binding is left as it was.
TEST_F(StatusPanelTest, TheBarGoesToThePanelsFieldWhereverPrimitiveIsBound) {
    DrawField elsewhere{32};
    Primitive::GetInstance().boundField = &elsewhere;
    Panel();
    EXPECT_EQ(BarBoxes().size(), 15u);
    EXPECT_TRUE(CaptureJobs(elsewhere).empty());
    EXPECT_EQ(Primitive::GetInstance().boundField, &elsewhere) << "the binding is put back";
    // elsewhere is a local, so the singleton is pointed back at the fixture's field before that
    // local goes out of scope.
    Primitive::GetInstance().boundField = &field_;
}

TEST_F(StatusPanelTest, NoMaxHpShowsTheEmptyBarWithNullityAndNoShake) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    // Four draws are scripted; if all four remain after the panel, no shake took a random value.
    rng.ScriptForTesting(kFloatDrawMax, {0, 0, 0, 0});
    Player().maxHp = 0;
    Player().hp = 0;
    Player().prevHp = 5000;
    game().framesSinceTurn = 0;
    Panel();
    EXPECT_EQ(rng.scriptedDraws.size(), 4u) << "nothing shakes";
    rng.scriptedDraws.clear();
    const auto boxes = BarBoxes();
    ASSERT_GE(boxes.size(), 3u);
    // With no maximum the bar takes a fixed 150 px in 0x443366 with an empty fill. Its right cap
    // sits at 440 + 150 + 6 = 596 on priority 11, and NULLITY is written over it.
    EXPECT_DOUBLE_EQ(boxes[1].x, 440.0);
    EXPECT_DOUBLE_EQ(boxes[1].scaleX * 2, 150.0);
    EXPECT_EQ(boxes[1].color, 0x443366);
    EXPECT_DOUBLE_EQ(boxes[2].scaleX * 2, 0.0) << "empty";
    const auto caps = Of("hud-bar-cap");
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_DOUBLE_EQ(caps[1].x, 596.0);
    EXPECT_EQ(caps[1].priority, 11);
    EXPECT_TRUE(HasText("hud-glyphs", "N U L L I T Y"));
    EXPECT_DOUBLE_EQ(One("hud-bar-gloss").scaleX, 150.0);
}

// Losing three HP shakes the caps, the gloss and the boxes by the same shift on both axes: -7 at
// frame 0, half that at 12 and none from 24. The HP label stays put, and the field's offset ends
// at zero.
TEST_F(StatusPanelTest, AHitShakesTheFrameAndBarTogetherAndPutsTheOffsetBack) {
    RNG_dxlib& rng = RNG_dxlib::GetInstance();
    const struct {
        int frame;
        double shift;
    } cases[] = {{0, -7.0}, {12, -3.5}, {24, 0.0}};
    for (const auto& c : cases) {
        Clear();
        rng.scriptedDraws.clear();
        // Two draws are scripted for each case, and the shake must use them all.
        rng.ScriptForTesting(kFloatDrawMax, {0, 0});
        Player().hp = 5000;
        Player().prevHp = 8000;
        game().framesSinceTurn = c.frame;
        Panel();
        EXPECT_TRUE(rng.scriptedDraws.empty());
        const auto caps = Of("hud-bar-cap");
        ASSERT_EQ(caps.size(), 2u);
        EXPECT_DOUBLE_EQ(caps[0].x, 434.0 + c.shift) << "frame " << c.frame;
        EXPECT_DOUBLE_EQ(caps[0].y, kBarY + c.shift);
        EXPECT_DOUBLE_EQ(One("hud-bar-gloss").x, 440.0 + c.shift);
        EXPECT_DOUBLE_EQ(BarBoxes()[1].x, 440.0 + c.shift);
        EXPECT_DOUBLE_EQ(LabelY("hud-hp-label"), kBarY) << "the label stays";
        EXPECT_DOUBLE_EQ(field_.offsetX, 0.0);
        EXPECT_DOUBLE_EQ(field_.offsetY, 0.0);
    }
    // The loss band of the bar fades out with the turn.
    Clear();
    // This frame keeps the last case's 5000 against 8000. At frame 12 the loss band is white at
    // blend 170 and 24 px wide, three HP at eight pixels each.
    game().framesSinceTurn = 12;
    Panel();
    const auto boxes = BarBoxes();
    ASSERT_EQ(boxes.size(), 16u);
    EXPECT_EQ(boxes[3].color, 0xffffff);
    EXPECT_EQ(boxes[3].blendParam, 170);
    EXPECT_DOUBLE_EQ(boxes[3].scaleX * 2, 24.0) << "from 5 to 8 HP";
}

TEST_F(StatusPanelTest, TheFaceBouncesOnTheBeatHalfAsHighOnceTheBossIsBeaten) {
    const struct {
        int frame;
        int sectionState;
        int beat;
        double y;
    } cases[] = {
        {0, 0, 1, kFaceTop},        {3, 0, 1, kFaceTop - 11},  // trunc(425 - 12 x e(0.6)) = trunc(414.92)
        {5, 0, 1, kFaceTop - 12},   {8, 0, 1, kFaceTop - 9},   {10, 0, 1, kFaceTop},
        {5, 5, 1, kFaceTop - 6},    {5, 4, 1, kFaceTop - 12},  {5, 0, 51, kFaceTop - 6},
        {5, 0, 50, kFaceTop - 12},
    };
    // With a turn limit of 50 the face rises to 12 px at frame 5 and is back by frame 10. Section
    // state 5, or a beat of 51 past the limit, halves the height to 6; state 4 and beat 50 keep it
    // whole.
    game().turnLimit = 50;
    for (const auto& c : cases) {
        Clear();
        game().framesSinceTurn = c.frame;
        game().sectionState = c.sectionState;
        Panel(c.beat);
        EXPECT_DOUBLE_EQ(Face().y, c.y) << "frame " << c.frame << ", state " << c.sectionState << ", beat " << c.beat;
    }
}

TEST_F(StatusPanelTest, TheFaceFollowsTheExpression) {
    const struct {
        int expression;
        bool dying;
        const char* sprite;
        double x, drop, scale;
    } cases[] = {
        {1, false, "hud-face-velna-1", 130, 0, 0.88},    {6, false, "hud-face-velna-6", 130, 0, 0.88},
        {7, false, "hud-face-velna-7", 130, 0, 0.8},     {8, false, "hud-face-velna-8", 170, 0, 0.8},
        {10, false, "hud-face-velna-10", 170, 0, 0.8},   {11, false, "hud-face-velna-11", 190, 0, 0.88},
        {12, false, "hud-face-velna-12", 190, 30, 0.8},  {13, false, "hud-face-velna-down", 130, 0, 0.8},
        {0, false, "hud-face-velna-down", 130, 0, 0.8},  {3, true, "hud-face-velna-down", 130, 0, 0.88},
    };
    for (const auto& c : cases) {
        Clear();
        Player().animWork[3] = c.expression;
        if (c.dying) Player().flags |= kEntityDying;
        Panel();
        const CapturedJob face = One(c.sprite);
        EXPECT_DOUBLE_EQ(face.x, c.x) << c.expression;
        EXPECT_DOUBLE_EQ(face.y, kFaceTop + c.drop) << c.expression;
        EXPECT_DOUBLE_EQ(face.scaleX, c.scale) << c.expression;
        EXPECT_DOUBLE_EQ(face.originY, 0.0);
        EXPECT_EQ(face.blendMode, 11);
        // The dying flag is cleared after each case so it does not carry into the next.
        Player().flags &= ~static_cast<uint64_t>(kEntityDying);
    }
}

// For character type 0 the bonus is +1 from 40 graze points, +2 from 120 and +27 at 4000. Type 2
// needs 150 for +2, and attack level 0 shows no bonus at all.
TEST_F(StatusPanelTest, GrazePointsAddABonusToTheAttackNumber) {
    const struct {
        int characterType;
        int graze;
        int level;
        const char* bonus;  // null: none
    } cases[] = {
        {0, 39, 3, nullptr}, {0, 40, 3, "+1"},   {0, 119, 3, "+1"},  {0, 120, 3, "+2"},
        {0, 4000, 3, "+27"}, {2, 120, 3, "+1"},  {2, 149, 3, "+1"},  {2, 150, 3, "+2"},
        {0, 400, 0, nullptr},
    };
    for (const auto& c : cases) {
        Clear();
        game().characterType = static_cast<CharacterType>(c.characterType);
        Player().grazePoints = c.graze;
        Player().attackLevel = Player().prevAttackLevel = c.level;
        Panel();
        const auto texts = Texts("hud-digits");
        int plus = 0;
        for (const QueuedText& t : texts)
            if (t.text[0] == '+') {
                ++plus;
                if (c.bonus) {
                    EXPECT_EQ(t.text, c.bonus) << c.graze;
                }
                EXPECT_NEAR(t.x, 454.0 + 96.0, 1.0) << "jittered by up to a pixel";
                EXPECT_DOUBLE_EQ(t.scaleX, 0.75);
            }
        EXPECT_EQ(plus, c.bonus ? 1 : 0) << c.graze;
        EXPECT_FALSE(field_.shakeOn) << "the jitter is switched off again";
        // The attack number's shade turns yellow while a bonus shows.
        for (const QueuedText& t : Texts("hud-digits-shade"))
            if (t.text == std::to_string(c.level)) {
                EXPECT_EQ(t.colour, c.bonus ? 0x908000 : 0x804000) << c.graze;
            }
    }
}

// A change from level 2 to 3 starts the pop. At frame 0 the tint is white and the number's scaleY
// is 1.9; by frame 24 the tint is 0x904d00 and the number is back at 1.
TEST_F(StatusPanelTest, ALevelChangePopsTheAttackLabelAndNumber) {
    Player().prevAttackLevel = 2;
    const struct {
        int frame;
        int tint;
        double numberScaleY;
    } cases[] = {{0, 0xffffff, 1.9}, {24, 0x904d00, 1.0}};
    for (const auto& c : cases) {
        Clear();
        game().framesSinceTurn = c.frame;
        Panel();
        const auto tint = Of("hud-atk-label-tint");
        ASSERT_EQ(tint.size(), 1u);
        EXPECT_EQ(tint[0].color, c.tint) << c.frame;
        bool found = false;
        for (const QueuedText& t : Texts("hud-digits"))
            if (t.text == "3") {
                found = true;
                EXPECT_DOUBLE_EQ(t.scaleY, c.numberScaleY) << c.frame;
                EXPECT_DOUBLE_EQ(t.x, 454.0);
            }
        EXPECT_TRUE(found);
    }
}

// A multiplier of exactly 1.0 shows no badge. At 1.5 the badge is red and shows +50% in nine
// copies, the centre at priority 13 blending from 0xff9900 toward 0xff2200 at frame 5 of 10. The
// shine sprite is 3 at frame 5 and rests at 1 by frame 40.
TEST_F(StatusPanelTest, AnAttackMultiplierAboveOneShowsItsBadge) {
    Player().attackMultiplier = 1.0;
    Panel();
    EXPECT_TRUE(Of("hud-bonus-badge").empty());

    Clear();
    Player().attackMultiplier = 1.5;
    game().framesSinceTurn = 5;
    Panel();
    const auto badge = Of("hud-bonus-badge");
    ASSERT_EQ(badge.size(), 2u);
    EXPECT_EQ(badge[0].id, 0u);
    EXPECT_EQ(badge[0].color, 0xff0000);
    EXPECT_EQ(badge[1].id, 3u) << "the shine at frame 5";
    EXPECT_DOUBLE_EQ(badge[0].y, kBarY + kRowStep + 25.0);
    int copies = 0;
    for (const QueuedText& t : Texts("hud-glyphs"))
        if (t.text == "+50%") {
            ++copies;
            if (t.priority == 13) {
                EXPECT_EQ(t.colour, LerpColor(0xff9900, 0xff2200, 5, 0.0, 10.0));
            }
        }
    EXPECT_EQ(copies, 9) << "eight outline copies and the centre";

    Clear();
    game().framesSinceTurn = 40;
    Panel();
    EXPECT_EQ(Of("hud-bonus-badge")[1].id, 1u) << "the shine rests after 16 frames";
}

// A graze bonus of 15 shows +30% on a yellow badge 20 px below the power row.
TEST_F(StatusPanelTest, AGrazeBonusShowsTwiceItsValueAsAPercentage) {
    Player().grazeBonus = 15;
    Panel();
    const auto badge = Of("hud-bonus-badge");
    ASSERT_EQ(badge.size(), 2u);
    EXPECT_EQ(badge[0].color, 0xffdd00);
    EXPECT_DOUBLE_EQ(badge[0].y, kBarY + 2 * kRowStep - 1.0 + 20.0);
    EXPECT_TRUE(HasText("hud-glyphs", "+30%"));
}

// The cost after the slash follows the attack level and is one less on easy, so 101 on easy reads
// 100. A cost above 100 adds one more leading space, and the text keeps its x of 532.
TEST_F(StatusPanelTest, ThePowerRowWidensItsNumberAboveACostOfAHundred) {
    const struct {
        int level;
        int difficulty;
        const char* text;
    } cases[] = {
        {100, kDifficultyNormal, " 5/100"},
        {101, kDifficultyNormal, "  5/101"},
        {101, kDifficultyEasy, " 5/100"},  // one less on the easiest difficulty
        {3, kDifficultyNormal, " 5/3"},
    };
    for (const auto& c : cases) {
        Clear();
        Player().attackLevel = Player().prevAttackLevel = c.level;
        Player().difficulty = c.difficulty;
        Player().power = 5;
        Panel();
        bool found = false;
        for (const QueuedText& t : Texts("hud-digits"))
            if (t.text == c.text) {
                found = true;
                EXPECT_DOUBLE_EQ(t.x, 532.0);
                EXPECT_DOUBLE_EQ(t.y, kBarY + 2 * kRowStep - 1.0);
            }
        EXPECT_TRUE(found) << c.text;
    }
}

// All three numbers are queued in one frame, and each keeps its own digits in order. The shade
// layer gets the same strings.
TEST_F(StatusPanelTest, NumbersQueuedInOneFrameKeepTheirOwnDigits) {
    Player().attackLevel = Player().prevAttackLevel = 7;
    Player().grazePoints = 30;
    Player().power = 4;
    Panel();
    const auto texts = Strings("hud-digits");
    const std::vector<std::string> expected = {"7", "  3", " 4/7"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(Strings("hud-digits-shade"), expected);
}

// A cost of 9 lays nine pips over 84 px from x 453, 10.5 px apart, so the last empty one sits at
// 537. Power 3 fills indices 0 to 2; the third was gained since the previous power of 2 and gets
// an extra fading copy at 474. The other six pips are grey.
TEST_F(StatusPanelTest, TheFlowerKindShowsItsPowerAsPips) {
    Player().characterKind = kCharacterFlower;
    Player().attackLevel = Player().prevAttackLevel = 40;  // a cost of 9
    Player().power = 3;
    Player().prevPower = 2;
    game().framesSinceTurn = 6;
    Panel();
    const auto pips = Of("hud-item-icons");
    std::vector<CapturedJob> full, empty, gained;
    for (const CapturedJob& j : pips) {
        if (j.id == StrCode("power-pip-empty")) empty.push_back(j);
        if (j.id == StrCode("power-pip") && j.color == 0xffffff) full.push_back(j);
        if (j.id == StrCode("power-pip") && j.color == 0x1ffffff) gained.push_back(j);
    }
    ASSERT_EQ(full.size(), 3u);
    ASSERT_EQ(empty.size(), 6u);
    ASSERT_EQ(gained.size(), 1u);
    EXPECT_DOUBLE_EQ(full[0].x, 453.0);
    EXPECT_DOUBLE_EQ(gained[0].x, 474.0);  // 437 + 84 x 2 / 8 + 16
    EXPECT_DOUBLE_EQ(empty.back().x, 537.0);
    EXPECT_EQ(gained[0].blendParam, static_cast<int>(255 - 255 * 0.4375));
    EXPECT_EQ(empty[0].color, 0x999999);
    // trunc(570 - 20 + 132) - 1 = 681: with pips, the power label moves up and to x 285.
    EXPECT_DOUBLE_EQ(LabelY("hud-power-label"), static_cast<int>(kBarY - 20 + 2.75 * kRowStep) - 1.0);
    EXPECT_DOUBLE_EQ(One("hud-power-label").x, 285.0);
}

}  // namespace
