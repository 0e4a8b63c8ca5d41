/*
 * Checks how ButtonPrompt collects requests and how DrawAll turns them into one frame of the
 * prompt strip. The first test works on the singleton list's prompts directly. The fixture sets up
 * real fonts from a small ".dft" file, a text bundle and the default inputs shown as keyboard
 * icons. It copies the whole ButtonPromptList before changing it and copies it back in TearDown,
 * so the singleton is left as it was found. Frame() empties the field, calls DrawAll once and
 * reads every queued job back in order as a Queued record, checking the fields all jobs of a kind
 * share. Expected x positions are built from label widths measured by WidthOf.
 */
#include "engine/media/button_prompt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/game_input.h"
#include "engine/media/input_control.h"
#include "engine/media/text_bundle.h"
#include "kit/graphics.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/generated_assets.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"
#include "tests/support/temp_dir.h"

namespace {

// Sprite family every non-strip sprite job must carry while promptStyle is kPromptKeyboard; Frame
// checks it on each icon.
constexpr uint64_t kKeyboardIcons = 0x390ffbf53e592b07ULL;
// Priority DrawAll is asked to queue into; Frame expects every job there, and it lies inside the
// 33 lists of field_.
constexpr int kPriority = 31;
// Right edge and vertical centre given to DrawAll: every expected x is kRight minus a width, and
// every job is centred on kY.
constexpr double kRight = 1280.0;
constexpr double kY = 700.0;

// A repeated (label, input) pair refreshes its entry in place: entry 0 is aged by hand to life 1
// and fresh 0, and the repeat brings it back to life 2 and fresh 1. A new input or a new label
// code is appended after the existing entries. The list is cleared at the end because it is a
// singleton shared with the other tests.
TEST(ButtonPrompt, SamePairIsRefreshedOtherPairsAppended) {
    auto& prompts = ButtonPromptList::GetInstance().prompts;
    prompts.clear();
    ButtonPrompt::Request(7, 1);
    ButtonPrompt::Request(7, 2);
    // Age entry 0 by hand so that the refresh done by the repeated request becomes visible.
    prompts[0].life = 1;
    prompts[0].fresh = 0;
    ButtonPrompt::Request(7, 1);
    ButtonPrompt::Request(8, 1);
    // Three entries, (7,1), (7,2) and (8,1), in request order; the repeated (7,1) adds none.
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0].labelCode, 7u);
    EXPECT_EQ(prompts[0].inputCode, 1u);
    EXPECT_EQ(prompts[0].life, 2);
    EXPECT_EQ(prompts[0].fresh, 1);
    EXPECT_EQ(prompts[1].inputCode, 2u);
    EXPECT_EQ(prompts[2].labelCode, 8u);
    prompts.clear();
}

// One queued job of the prompt strip, read back from the field: an icon or
// the strip (a sprite) or a label (a compiled row, read from its row).
struct Queued {
    // Which of the three job shapes Frame found: a compiled row becomes Label, a raw graph handle
    // becomes Strip, and any other sprite becomes Icon.
    enum Kind { Icon, Strip, Label } kind;
    uint64_t id;  // icon: sprite id; strip: screen; label: the text's width
    double x, y;
    // blendParam for sprite jobs and the row's blendValue for labels; 255 means fully opaque in
    // these tests.
    int alpha;
    std::string text;
};

// DrawAll on real fonts (small ".dft" fixtures), texts from a small bundle
// and the default game inputs shown as keyboard icons.
class ButtonPromptDrawTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        FontControl& fonts = FontControl::GetInstance();
        dir_.Write("small.dft", "size=18\n");
        // createFont must return 0. Both fonts come from the same fixture file, under the two
        // codes that Setup takes for font and edgeFont, as the Setup test below checks.
        ASSERT_EQ(fonts.createFont(StrCode("system-text-small"), (dir_.path() / "small.dft").c_str(), 0, 0, 0, 0), 0);
        ASSERT_EQ(fonts.createFont(StrCode("system-text-small-edge"), (dir_.path() / "small.dft").c_str(), 1, -2, 0, 0),
                  0);
        // Each line maps a text id to its back-quoted text; "move", "select" and "back" are the
        // labels the draw tests request.
        dir_.Write("asset/text/misc/prompts.txt", "move, `Move`\nselect, `Select`\nback, `Back`\n");
        ASSERT_EQ(texts_.LoadRootDirectory("asset/text/misc"), 0);

        registerDefaultInputs();
        for (const char* name : {"menu-up", "menu-down", "ok", "cancel", "pause"})
            InputControl::GetInstance().GetGameInput(name)->LoadBindings();  // the defaults: no store
        // Keyboard style, so that every input with a default key gets an icon from the
        // kKeyboardIcons family.
        InputControl::GetInstance().promptStyle = InputControl::kPromptKeyboard;

        ButtonPromptList& list = ButtonPromptList::GetInstance();
        // Copy the list before Setup changes it; TearDown assigns this copy back.
        saved_ = list;
        list.Setup();
        // Replace what Setup chose: labels come from the test bundle, and the strip becomes the
        // fake handle 77 so its job can be recognised by id. The prompts are emptied so each test
        // starts from its own requests.
        list.texts = &texts_;
        list.stripScreen = 77;
        list.prompts.clear();
    }
    void TearDown() override {
        ButtonPromptList::GetInstance() = saved_;
        FreshGraphControl::TearDown();
    }

    ButtonPromptList& list() { return ButtonPromptList::GetInstance(); }

    // The width DrawAll measures for a label.
    double WidthOf(const char* id) {
        // Builds the same kind of TextDrawParam from the list's font and edgeFont for the given
        // text id, and returns the measure the tests use as the label width w.
        TextDrawParam text;
        text.Init(list().font, 0, 0);
        text.edgeFont = list().edgeFont;
        text.SetCompiledText(static_cast<tt::textframe*>(texts_.GetText(StrCode(id))));
        FontControl& fonts = FontControl::GetInstance();
        return fonts.getLineHeight(fonts.getFontSlot(fonts.compileString(text, nullptr, 0)));
    }

    // One frame: DrawAll on an emptied field, then what it queued in order.
    std::vector<Queued> Frame() {
        // Only spriteJobs are cleared and read, because every job DrawAll queues is read back from
        // them.
        for (DrawJobList& l : field_.priorities) l.spriteJobs.clear();
        ButtonPrompt::DrawAll(&field_, kPriority, kRight, kY);
        std::vector<Queued> out;
        for (size_t p = 0; p < field_.priorities.size(); ++p) {
            for (const DrawJob& j : field_.priorities[p].spriteJobs) {
                EXPECT_EQ(p, static_cast<size_t>(kPriority));
                // Labels must be anchored at their left edge and vertical centre, white, with edge
                // colour 0 and the small font.
                if (j.family == DrawFamily::CompiledRow) {
                    const FontControl::CompiledRow& row = FontControl::GetInstance().GetCompiledRow(static_cast<int>(j.id));
                    EXPECT_EQ(row.anchorX, 0.0);
                    EXPECT_EQ(row.anchorY, 0.5);
                    EXPECT_EQ(row.colour, 0xffffff);
                    EXPECT_EQ(row.edgeColour, 0);
                    EXPECT_EQ(row.fontCode, StrCode("system-text-small"));
                    // A label's id stays 0: the tests compare labels by text and position, never
                    // by id.
                    out.push_back({Queued::Label, 0, row.x, row.y, row.blendValue, row.text});
                } else {
                    // Strip and icons share these settings: left-centre origin, no scaling, blend
                    // mode 17 and white tint.
                    EXPECT_EQ(j.originX, 0.0);
                    EXPECT_EQ(j.originY, 0.5);
                    EXPECT_EQ(j.scaleX, 1.0);
                    EXPECT_EQ(j.scaleY, 1.0);
                    EXPECT_EQ(j.blendMode, 17);
                    EXPECT_EQ(j.color, 0xffffff);
                    // The strip is the only job drawn from a raw graph handle; anything else must
                    // be a keyboard icon.
                    const bool strip = j.family == GraphCtrl::family_GraphHandle;
                    if (!strip) {
                        EXPECT_EQ(j.family, kKeyboardIcons);
                    }
                    out.push_back({strip ? Queued::Strip : Queued::Icon, j.id, j.x, j.y, j.blendParam, ""});
                }
            }
        }
        return out;
    }

    TempDir dir_{true};
    BasicTextBundle texts_;
    DrawField field_{33};
    ButtonPromptList saved_;
};

// Two inputs under one label give two icons followed by a single label, over the strip that is
// sliding in. Say w is 40: total is 2*25 + 40 + 16 = 106 and slide is 0.3 * 111 = 33.3. The strip
// is then at 1280 - 33.3 - 10 = 1236.7, the icons at 1174 and 1199, and the label at 1174 + 56 =
// 1230.
TEST_F(ButtonPromptDrawTest, OneLabelAfterTheIconsOfItsInputsOverTheEasingStrip) {
    ButtonPrompt::Request(StrCode("move"), StrCode("menu-up"));
    ButtonPrompt::Request(StrCode("move"), StrCode("menu-down"));
    ButtonPrompt::Request(StrCode("move"), StrCode("menu-up"));  // the same pair again: drawn once
    const double w = WidthOf("move");
    ASSERT_GT(w, 10.0);
    // Each group takes 25 per icon, then 6 before its label, the label width and 10 after it.
    const double total = 2 * 25 + w + 16;
    // On the first frame slide starts at 0 and moves 0.3 of the way towards total + 5.
    const double slide = 0.3 * (total + 5);

    const std::vector<Queued> jobs = Frame();
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0].kind, Queued::Strip);
    EXPECT_EQ(jobs[0].id, 77u);
    EXPECT_DOUBLE_EQ(jobs[0].x, kRight - slide - 10);
    EXPECT_EQ(jobs[0].y, kY);
    EXPECT_EQ(jobs[0].alpha, 255);
    // slide is stored in the list, so the next frame eases on from this value.
    EXPECT_DOUBLE_EQ(list().slide, slide);

    EXPECT_EQ(jobs[1].kind, Queued::Icon);
    EXPECT_EQ(jobs[1].id, 200u);  // menu-up's key
    EXPECT_DOUBLE_EQ(jobs[1].x, kRight - total);
    EXPECT_EQ(jobs[1].y, kY);
    EXPECT_EQ(jobs[1].alpha, 255);
    EXPECT_EQ(jobs[2].kind, Queued::Icon);
    EXPECT_EQ(jobs[2].id, 208u);  // menu-down's key
    EXPECT_DOUBLE_EQ(jobs[2].x, kRight - total + 25);

    EXPECT_EQ(jobs[3].kind, Queued::Label);
    EXPECT_EQ(jobs[3].text, "Move");
    EXPECT_DOUBLE_EQ(jobs[3].x, kRight - total + 50 + 6);
    // Labels sit labelOffsetY (2) below the strip's centre line.
    EXPECT_EQ(jobs[3].y, kY + 2);
    EXPECT_EQ(jobs[3].alpha, 255);
    // DrawAll empties the requests, so a prompt must be requested again on every frame to stay on
    // screen.
    EXPECT_TRUE(list().prompts.empty());
}

// A label takes the icons of all its inputs at the place where it first appeared. "select" gets
// the icons of ok and pause before "back" and its cancel icon, even though pause was requested
// last.
TEST_F(ButtonPromptDrawTest, LabelsGroupInOrderOfFirstAppearance) {
    ButtonPrompt::Request(StrCode("select"), StrCode("ok"));
    ButtonPrompt::Request(StrCode("back"), StrCode("cancel"));
    ButtonPrompt::Request(StrCode("select"), StrCode("pause"));
    const double ws = WidthOf("select"), wb = WidthOf("back");
    // Sum of both groups: two icons for "select", one for "back", each group with its 16 of
    // padding.
    const double total = (2 * 25 + ws + 16) + (25 + wb + 16);

    const std::vector<Queued> jobs = Frame();
    ASSERT_EQ(jobs.size(), 6u);
    // Expected jobs in queue order. Icon ids are the default keys of ok, pause and cancel. Every x
    // is chained from kRight - total by the group widths above.
    const struct {
        Queued::Kind kind;
        uint64_t id;
        const char* text;
        double x;
    } want[] = {
        {Queued::Strip, 77, "", kRight - 0.3 * (total + 5) - 10},
        {Queued::Icon, 44, "", kRight - total},
        {Queued::Icon, 1, "", kRight - total + 25},
        {Queued::Label, 0, "Select", kRight - total + 50 + 6},
        {Queued::Icon, 45, "", kRight - total + 50 + 6 + ws + 10},
        {Queued::Label, 0, "Back", kRight - total + 50 + 6 + ws + 10 + 25 + 6},
    };
    // Label ids are not compared; positions are allowed a tiny tolerance because they are sums of
    // doubles.
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs[i].kind, want[i].kind);
        if (want[i].kind != Queued::Label) {
            EXPECT_EQ(jobs[i].id, want[i].id);
        }
        EXPECT_EQ(jobs[i].text, want[i].text);
        EXPECT_NEAR(jobs[i].x, want[i].x, 1e-9);
    }
}

// With no requests the strip slides out and, once far enough, is no longer queued at all.
TEST_F(ButtonPromptDrawTest, WithoutRequestsTheStripEasesOutAndHides) {
    ButtonPrompt::Request(StrCode("move"), StrCode("menu-up"));
    Frame();
    double slide = list().slide;
    // The single frame above must have left slide positive, so there is something to ease out
    // from.
    ASSERT_GT(slide, 0.0);
    // Without requests: no icon or label, the strip eases towards -21 and is
    // queued only while above -20.
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        const std::vector<Queued> jobs = Frame();
        // Expected easing: slide moves 0.444 of the way towards -21 and snaps to exactly -21 once
        // within 0.5 of it. From 30, for example, the next value is 30 - 51 * 0.444 = 7.356.
        slide = std::abs(slide + 21) <= 0.5 ? -21 : slide + (-21 - slide) * 0.444;
        EXPECT_DOUBLE_EQ(list().slide, slide);
        // Queued only while slide is above -20. At -21 the strip would start at kRight + 11, to
        // the right of kRight.
        if (slide > -20) {
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0].kind, Queued::Strip);
            EXPECT_DOUBLE_EQ(jobs[0].x, kRight - slide - 10);
        } else {
            EXPECT_TRUE(jobs.empty());
        }
    }
    // Twenty frames are enough for the snap to -21 to have happened.
    EXPECT_EQ(list().slide, -21.0);
}

// An unknown label id gives an empty label text with width 0. An input without an icon still takes
// its 25 of room, so the label starts at 1280 - 41 + 31 = 1270.
TEST_F(ButtonPromptDrawTest, UnknownLabelIsEmptyAndAnInputWithoutIconTakesItsRoomUnseen) {
    InputControl::GetInstance().promptStyle = InputControl::kPromptNone;  // no icon for any input
    ButtonPrompt::Request(StrCode("nowhere"), StrCode("ok"));
    const std::vector<Queued> jobs = Frame();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].kind, Queued::Strip);
    EXPECT_EQ(jobs[1].kind, Queued::Label);
    EXPECT_EQ(jobs[1].text, "");
    EXPECT_DOUBLE_EQ(jobs[1].x, kRight - (25 + 0 + 16) + 25 + 6);
}

TEST_F(ButtonPromptDrawTest, WithoutAFieldNothingIsDrawnButTheListIsEmptied) {
    ButtonPrompt::Request(StrCode("move"), StrCode("menu-up"));
    // A null field queues nothing but still empties the requests. slide stays at the 0 that Setup
    // gave it in SetUp.
    ButtonPrompt::DrawAll(nullptr, 0, 0.0, 0.0);
    EXPECT_TRUE(list().prompts.empty());
    EXPECT_EQ(list().slide, 0.0);
    for (const DrawJobList& l : field_.priorities) EXPECT_TRUE(l.spriteJobs.empty());
}

// Setup on a fresh list picks up the font codes, an offset of 2 and the default texts, and resets
// slide. With no strip sprites here, stripScreen stays 0; a strip already built (nonzero) is kept
// and not rebuilt.
TEST_F(ButtonPromptDrawTest, SetupTakesTheFontsAndBuildsTheStripOnlyFromBothSprites) {
    list() = ButtonPromptList{};
    list().slide = 40.0;
    list().Setup();  // no dictionary here: no strip sprites
    EXPECT_EQ(list().stripScreen, 0);
    EXPECT_EQ(list().font, StrCode("system-text-small"));
    EXPECT_EQ(list().edgeFont, StrCode("system-text-small-edge"));
    EXPECT_EQ(list().labelOffsetY, 2);
    EXPECT_EQ(list().slide, 0.0);
    EXPECT_EQ(list().texts, &SystemTextHolder::GetInstance());

    list().stripScreen = 5;  // built already: kept
    list().Setup();
    EXPECT_EQ(list().stripScreen, 5);
}

#ifdef CM_BUILD_DIR
// The strip on the placeholder assets: built from its two sprites at
// start-up, it slides in under the icons and the label.
TEST_F(ButtonPromptDrawTest, TheStripOnThePlaceholderAssets) {
    // Fresh font control and the generated placeholder assets, so that Setup can build the real
    // strip image from its two sprites.
    test_support::Renew(FontControl::GetInstance());
    test_support::GeneratedAssets assets(CM_BUILD_DIR);
    ASSERT_TRUE(assets.loaded());
    list() = ButtonPromptList{};
    list().Setup();
    // A built strip has a positive handle; its pixels are read back to check the cap, the
    // transparent top row and the body.
    ASSERT_GT(list().stripScreen, 0);
    const test_support::Pixels strip = test_support::ReadBack(list().stripScreen);
    EXPECT_EQ(strip.w, 1280);
    EXPECT_EQ(strip.h, 40);
    EXPECT_EQ(strip.at(5, 20)[3], 0xc0) << "the cap, drawn at half width";
    EXPECT_EQ(strip.at(25, 0)[3], 0) << "a transparent row above";
    EXPECT_EQ(strip.at(600, 20)[3], 0xc0) << "the body";

    // Requests are repeated every frame because DrawAll empties them; twelve frames let the strip
    // ease most of the way in.
    for (int frame = 0; frame < 12; ++frame) {
        ButtonPrompt::Request(0x1d764ed6b7fc8caaull, StrCode("ok"));
        ButtonPrompt::Request(0x1d764ed6b7fc8caaull, StrCode("cancel"));
        for (DrawJobList& l : field_.priorities) l.spriteJobs.clear();
        ButtonPrompt::DrawAll(&field_, kPriority, kRight, kY);
    }
    // Draws the field over a plain backdrop of the given colour and reads the pixels back; channel
    // 2 reads 160 wherever nothing covers the backdrop.
    const test_support::Pixels px = test_support::ShootOnBackdrop(field_, 60, 110, 160, "button_prompts");
    // The strip image was made by Setup in this test, so it is deleted here.
    kit::DeleteImage(list().stripScreen);

    // Left edge of the strip, derived from the final slide the same way as Frame's expected strip
    // x.
    const double left = kRight - list().slide - 10;
    EXPECT_LT(px.at(static_cast<int>(left) + 5, 690)[2], 120) << "the strip darkens the backdrop";
    EXPECT_EQ(px.at(static_cast<int>(left) - 5, 690)[2], 160) << "nothing left of the strip";
    const uint8_t* icon = px.at(static_cast<int>(left) + 22, 700);  // the "ok" key's light icon
    EXPECT_GT(icon[0], 180);
}
#endif

}  // namespace
