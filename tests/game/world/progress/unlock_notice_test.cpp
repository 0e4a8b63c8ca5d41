/*
 * Drives the unlock notice presenter one frame at a time and checks what it puts out: draw jobs at
 * priority 20, sound requests, button prompts, the music fade on layer 0 and the save slots under
 * UnlockNoticeCategory. The fixture resets the presenter singleton and the prompt list around each
 * test, binds Primitive to its own draw field and gives each test fresh save stores in a temporary
 * directory. Frame wipes the last frame's output and inputs before calling showUnlockNotice, so
 * each check sees one frame only. The presenter's time T is 0 while the cover rises, 1 to 100
 * while the notice opens and rests, 1000 to 1030 while it leaves, and -1 once it is gone.
 */
#include "game/world/progress/unlock_notice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "engine/base/save_file_handler.h"
#include "engine/media/app_class.h"
#include "engine/media/button_prompt.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/game_input.h"
#include "engine/media/graph_control.h"
#include "engine/media/input_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/text_bundle.h"
#include "tests/support/renew.h"
#include "game/world/progress/unlock_registry.h"
#include "kit/graphics.h"
#include "tests/support/generated_assets.h"
#include "tests/support/kit_window.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

// Sound key expected on the single request made at T = 24.
constexpr StringCode kNoticeSound = 0xc8b3c0b056985862ull;
// Label code expected on both prompts the notice shows.
constexpr StringCode kPromptLabel = 0x1d764ed6b7fc8caaull;

// One presenter frame on captured jobs, sound calls and prompts.
class UnlockNoticeTest : public ::testing::Test {
protected:
    // Replacing the presenter with a default one keeps state from another test out. Binding
    // Primitive to field_ sends its shapes into this fixture's jobs.
    void SetUp() override {
        ButtonPromptList::GetInstance().prompts.clear();
        unlockNoticePresenter() = UnlockNoticePresenter{};
        Primitive::GetInstance().boundField = &field_;
    }
    // Resets again so later tests, in this suite or others, find a default presenter and no
    // prompts.
    void TearDown() override {
        ButtonPromptList::GetInstance().prompts.clear();
        unlockNoticePresenter() = UnlockNoticePresenter{};
    }

    UnlockNoticePresenter& presenter() { return unlockNoticePresenter(); }
    // The music layer the notice fades down and back up.
    const BGMLayer& layer0() { return SoundControl::GetInstance().bgmLayers[0]; }
    // The sprites queued at the notice's priority, and its shapes.
    std::vector<DrawJob> jobs() const { return JobsAt20(false); }
    std::vector<DrawJob> shapes() const { return JobsAt20(true); }
    // Keeps queue order; shapes are the Primitive-family jobs, sprites all others.
    std::vector<DrawJob> JobsAt20(bool shapes) const {
        std::vector<DrawJob> out;
        for (const DrawJob& j : field_.priorities[20].spriteJobs)
            if ((j.family == DrawFamily::Primitive) == shapes) out.push_back(j);
        return out;
    }

    // One frame; `press` names a game input pressed this frame.
    bool Frame(const char* press = nullptr) {
        // Clearing jobs, shape counts, prompts and sound requests first makes every check below
        // see only this frame's output.
        for (DrawJobList& list : field_.priorities) list.spriteJobs.clear();
        Primitive::GetInstance().ResetCounts();
        ButtonPromptList::GetInstance().prompts.clear();
        SoundControl::GetInstance().requestQueue.clear();
        SoundControl::GetInstance().requestCounts.clear();
        // All three inputs are released, then at most one is pressed; downFrames of 1 counts as a
        // press on this frame.
        for (const char* name : {"ok", "cancel", "pause"}) InputControl::GetInstance().GetGameInput(name)->downFrames = 0;
        if (press) InputControl::GetInstance().GetGameInput(press)->downFrames = 1;
        // True while a notice holds the screen. False when idle or while the cover falls after a
        // batch, as the tests below expect.
        return showUnlockNotice(&field_);
    }
    // The cover is the first job of every frame that queues one.
    bool CoverAt(int dim) {
        if (jobs().empty()) return false;
        const DrawJob c = jobs().front();
        // A 640 by 360 plain box of colour 0 at the origin, blend mode 17 with the dim as its
        // parameter.
        return c.family == GraphCtrl::family_PlainBox && c.x == 0 && c.y == 0 && c.originX == 0 && c.originY == 0 &&
               c.scaleX == 640 && c.scaleY == 360 && c.color == 0 && c.blendMode == 17 && c.blendParam == dim;
    }
    // Runs frames until the open notice is gone (T back to -1), pressing
    // nothing; false when it never ends.
    bool RunOutNotice() {
        for (int i = 0; i < 2000; ++i) {
            // At T = 100 the notice waits for a press, so ok is pressed there; every other T moves
            // on by itself.
            if (presenter().time == 100) Frame("ok");
            else Frame();
            if (presenter().time == -1) return true;
        }
        return false;
    }

    // Declared first, so the directory is made before the save stores and removed after them.
    TempDir dir_{true};
    FreshSaveStores stores_;
    DrawField field_{32};
};

// With nothing queued there are no jobs, no slot, no music fade, and no save file is written.
TEST_F(UnlockNoticeTest, IdleWithoutNotices) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Frame());
        EXPECT_TRUE(jobs().empty());
    }
    EXPECT_EQ(presenter().slot, -1);
    EXPECT_FALSE(layer0().fading);
    EXPECT_FALSE(std::filesystem::exists(kGameSaveFileName));
}

TEST_F(UnlockNoticeTest, CoverRisesThenTheNoticeAnimatesWithSoundInputAndPrompts) {
    // A non-silent unlock queues the practice-mode notice in slot 0.
    unlockContent(UnlockPracticeMode, false);

    // The cover rises by 10 a frame; the notice waits at T = 0.
    for (int dim = 0; dim < 100; dim += 10) {
        // Ten frames at T = 0 for dims 0 to 90; only the cover is queued.
        EXPECT_TRUE(Frame());
        EXPECT_TRUE(CoverAt(dim)) << dim;
        EXPECT_EQ(jobs().size(), 1u);
        EXPECT_EQ(presenter().time, 0);
        // The music fade to 0.4 over 20 starts on the batch's first frame.
        if (dim == 0) {
            EXPECT_TRUE(layer0().fading);
            EXPECT_DOUBLE_EQ(layer0().fadeTo, 0.4);
            EXPECT_DOUBLE_EQ(layer0().fadeDuration, 20.0);
        }
    }

    for (int t = 1; t <= 70; ++t) {
        // Before T = 35 a press changes nothing.
        EXPECT_TRUE(Frame(t == 20 ? "ok" : t == 30 ? "cancel" : t == 34 ? "pause" : nullptr));
        ASSERT_EQ(presenter().time, t);
        // frames counts every frame of the notice and parts from time only once T rests at 100.
        EXPECT_EQ(presenter().frames, t);
        EXPECT_TRUE(CoverAt(100));
        ASSERT_EQ(jobs().size(), 7u);  // cover, panel, picture, three banner boxes, icon
        // The picture (job 2) and icon (job 6) carry the unlocked id as their sprite id.
        EXPECT_EQ(jobs()[2].family, UnlockPictureFamily);
        EXPECT_EQ(jobs()[2].id, UnlockPracticeMode);
        EXPECT_EQ(jobs()[6].family, UnlockIconFamily);
        EXPECT_EQ(jobs()[6].id, UnlockPracticeMode);

        if (t == 70) {  // settled: s = 1, w = 1, v = 1
            const auto& j = jobs();
            // Jobs 1 to 6 at T = 70: panel and picture centred at (640, 305), a black banner box 5
            // pixels right and down of a white one and a second white box 5 pixels left and up,
            // and the icon at (200, 625) at scale 2.
            const struct {
                double x, y, sx, sy, angle;
                int param, colour;
            } want[] = {{640, 305, 210, 122.5, 360, 255, 0xffffff}, {640, 305, 0.5, 0.5, 360, 255, 0xffffff},
                        {645, 630, 250, 25, 0, 150, 0},                {640, 625, 250, 25, 0, 150, 0xffffff},
                        {635, 620, 250, 25, 0, 150, 0xffffff},         {200, 625, 2, 2, 10 * std::sin(280 * std::numbers::pi / 180), 255, 0xffffff}};
            for (int k = 0; k < 6; ++k) {
                // k + 1 skips the cover.
                const DrawJob& job = j[k + 1];
                EXPECT_NEAR(job.x, want[k].x, 1e-9) << k;
                EXPECT_NEAR(job.y, want[k].y, 1e-9) << k;
                EXPECT_NEAR(job.scaleX, want[k].sx, 1e-9) << k;
                EXPECT_NEAR(job.scaleY, want[k].sy, 1e-9) << k;
                EXPECT_NEAR(job.angle, want[k].angle, 1e-9) << k;
                EXPECT_EQ(job.blendMode, 17) << k;
                EXPECT_EQ(job.blendParam, want[k].param) << k;
                EXPECT_EQ(job.color, want[k].colour) << k;
                EXPECT_EQ(job.originX, 0.5) << k;
                EXPECT_EQ(job.originY, 0.5) << k;
            }
        }

        const auto& sounds = SoundControl::GetInstance().requestQueue;
        // Only the frame with T = 24 requests a sound, at volume 0.8 and normal rate.
        if (t == 24) {
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_EQ(sounds[0].key, kNoticeSound);
            EXPECT_DOUBLE_EQ(sounds[0].volume, 0.8);
            EXPECT_DOUBLE_EQ(sounds[0].playRate, 1.0);
            EXPECT_EQ(sounds[0].perFrameLimit, -999);
            EXPECT_EQ(sounds[0].delay, 0);
        } else {
            EXPECT_TRUE(sounds.empty()) << t;
        }

        const auto& prompts = ButtonPromptList::GetInstance().prompts;
        // Prompts for ok and cancel show from T = 61 on, both under one label.
        if (t > 60) {
            ASSERT_EQ(prompts.size(), 2u) << t;
            EXPECT_EQ(prompts[0].labelCode, kPromptLabel);
            EXPECT_EQ(prompts[0].inputCode, StrCode("ok"));
            EXPECT_EQ(prompts[1].labelCode, kPromptLabel);
            EXPECT_EQ(prompts[1].inputCode, StrCode("cancel"));
        } else {
            EXPECT_TRUE(prompts.empty()) << t;
        }
    }

    // The notice rests at 100 until a press, then leaves over 30 frames.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(Frame());
    EXPECT_EQ(presenter().time, 100);
    // frames keeps counting while time holds at 100.
    EXPECT_GT(presenter().frames, 100);
    // pause closes it like ok or cancel, jumping T to 1000; the prompts still show on that frame.
    EXPECT_TRUE(Frame("pause"));
    EXPECT_EQ(presenter().time, 1000);
    EXPECT_EQ(ButtonPromptList::GetInstance().prompts.size(), 2u);
    // Thirty leaving frames, T 1001 to 1030, with no prompts.
    for (int t = 1001; t <= 1030; ++t) {
        EXPECT_TRUE(Frame());
        EXPECT_EQ(presenter().time, t);
        EXPECT_TRUE(ButtonPromptList::GetInstance().prompts.empty());
    }
    // The frame that ends the notice still returns true.
    EXPECT_TRUE(Frame());
    EXPECT_EQ(presenter().time, -1);
}

TEST_F(UnlockNoticeTest, PressAtThirtyFiveClosesTheNotice) {
    // Queued straight into a slot, with no unlock state recorded.
    queueUnlockNotice(UnlockScenario2);
    while (presenter().time < 34) Frame();
    // The press lands on the frame where T becomes 35, the first at which a press counts, and
    // jumps T to 1000.
    EXPECT_TRUE(Frame("cancel"));
    EXPECT_EQ(presenter().time, 1000);
}

TEST_F(UnlockNoticeTest, BatchRunsBackToBackThenRestoresMusicFreesSlotsAndSaves) {
    // Two non-silent unlocks fill slots 0 and 1, one batch of two notices.
    unlockContent(UnlockScenario2, false);
    unlockContent(UnlockItemOrsoline, false);
    ASSERT_TRUE(RunOutNotice());
    SoundControl::GetInstance().bgmLayers[0].fadeTo = -1;  // mark: no new fade expected

    // The second opens at once: the cover stays at 100 and the music is not faded again.
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(CoverAt(100));
    EXPECT_EQ(presenter().currentId, UnlockItemOrsoline);
    // The second notice starts at T = 1; the cover is already up, so no T = 0 frames.
    EXPECT_EQ(presenter().time, 1);
    EXPECT_EQ(layer0().fadeTo, -1);
    ASSERT_TRUE(RunOutNotice());

    // The batch has run out: the cover falls by 10 a frame, inputs belong to the menu again.
    for (int dim = 100; dim > 0; dim -= 10) {
        // The falling cover frames return false; dims 100 to 10 are ten frames.
        EXPECT_FALSE(Frame());
        EXPECT_TRUE(CoverAt(dim)) << dim;
        EXPECT_EQ(jobs().size(), 1u);
    }
    // Nothing is saved while the cover is still falling.
    EXPECT_FALSE(std::filesystem::exists(kGameSaveFileName));
    // The frame after the cover ends draws nothing, fades the music back to 1.0 over 20, clears
    // every slot and writes both save files.
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(jobs().empty());
    EXPECT_DOUBLE_EQ(layer0().fadeTo, 1.0);
    EXPECT_DOUBLE_EQ(layer0().fadeDuration, 20.0);
    for (int s = 0; s < kUnlockNoticeSlots; ++s) EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, s), 0u) << s;
    EXPECT_TRUE(std::filesystem::exists(kGameSaveFileName));
    EXPECT_TRUE(std::filesystem::exists(kSettingsFileName));
    EXPECT_EQ(presenter().phase, UnlockNoticePresenter::kBatchEnded);

    // Idle afterwards, reading slot 0 each frame.
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(jobs().empty());
}

TEST_F(UnlockNoticeTest, NoticeQueuedDuringTheFadeOutOpensTheNextBatch) {
    queueUnlockNotice(UnlockScenario2);
    ASSERT_TRUE(RunOutNotice());
    Frame();
    // Slot 0 still holds the shown notice until the batch ends, so the new one takes slot 1.
    Frame();  // fading out; the scan has passed slot 1
    queueUnlockNotice(UnlockEndingSeen);
    EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, 1), UnlockEndingSeen);
    while (presenter().phase == UnlockNoticePresenter::kFadingOut) Frame();

    // At batch end the unshown notice moves down to slot 0 and slot 1 is cleared.
    EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, 0), UnlockEndingSeen);
    EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, 1), 0u);
    // The next batch opens with it and fades the music to 0.4 again.
    EXPECT_TRUE(Frame());
    EXPECT_EQ(presenter().currentId, UnlockEndingSeen);
    EXPECT_DOUBLE_EQ(layer0().fadeTo, 0.4);
}

TEST_F(UnlockNoticeTest, NoSlotPastTheLastIsEverRead) {
    for (int s = 0; s < kUnlockNoticeSlots; ++s) GameStore().GetCode(UnlockNoticeCategory, s) = UnlockEndingSeen;
    // As after showing slot 99: the next reads run past the end.
    UnlockNoticePresenter& p = presenter();
    // Set as if slot 99 had just been shown, with the cover up and every notice marked shown.
    p.slot = 99;
    p.phase = UnlockNoticePresenter::kShowing;
    p.dim = 100;
    for (bool& shown : p.shown) shown = true;
    // At most 20 frames, stopping once the batch ends.
    for (int i = 0; i < 20 && p.phase != UnlockNoticePresenter::kBatchEnded; ++i) Frame();
    EXPECT_EQ(p.phase, UnlockNoticePresenter::kBatchEnded);
    // The check relies on a read leaving a record behind, as the stage-reach getter does, so no
    // record past the last slot means no read there.
    for (int key = kUnlockNoticeSlots; key < kUnlockNoticeSlots + 20; ++key)
        EXPECT_FALSE(GameStore().HasCode(UnlockNoticeCategory, key)) << key;
    // Every slot was shown, so batch end clears them all.
    for (int s = 0; s < kUnlockNoticeSlots; ++s) EXPECT_EQ(GameStore().GetCode(UnlockNoticeCategory, s), 0u) << s;
}

TEST_F(UnlockNoticeTest, QueuedNoticesShowAfterARestart) {
    unlockContent(UnlockScenario2, false);
    // Writes the files, resets the store and reloads it; the queued slot must survive the round
    // trip.
    ASSERT_TRUE(WriteSaveFiles());
    test_support::Renew(GameStore());
    ASSERT_TRUE(GameStore().LoadFromFile(kGameSaveFileName));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(presenter().currentId, UnlockScenario2);
}

TEST_F(UnlockNoticeTest, WithoutAFieldNothingIsQueuedButTimeRuns) {
    queueUnlockNotice(UnlockScenario2);
    // Without a field the calls still return true and advance: ten cover frames at T = 0, then
    // five more reach T = 5.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(showUnlockNotice(nullptr));
    EXPECT_EQ(presenter().time, 5);
}

TEST_F(UnlockNoticeTest, SunBurstOfThirtyTwoRaysAndADiscTurningWithTheFrames) {
    queueUnlockNotice(UnlockScenario2);
    while (presenter().time < 29) Frame();
    for (const int t : {29, 30, 31, 40}) {
        SCOPED_TRACE(t);
        while (presenter().time < t) Frame();
        ASSERT_EQ(presenter().time, t);
        // The burst size u at this T, taken from the pose curves.
        const double u = unlockNoticePose(t).burstSize;
        const std::vector<DrawJob> queued = shapes();
        // 32 rays and one disc.
        ASSERT_EQ(queued.size(), 33u);
        // The shapes lie between the banner and the icon: the icon is the
        // sprite queued after them.
        EXPECT_EQ(field_.priorities[20].spriteJobs[6 + 33].family, UnlockIconFamily);
        const Primitive& prim = Primitive::GetInstance();
        for (int k = 0; k < 32; ++k) {
            SCOPED_TRACE(k);
            // A shape job's id is 10000 plus its index in Primitive's aaTable.
            ASSERT_GE(queued[k].id, 10000u);
            const PrimitiveEntryAA& ray = prim.aaTable[queued[k].id - 10000];
            EXPECT_EQ(ray.color, 0xff8877);
            EXPECT_EQ(ray.fill, 1);
            EXPECT_EQ(ray.thickness, 1.0);
            // Ray k points at k times 11.25 degrees, so 32 rays make a full turn, and the ring
            // turns 0.25 degrees per T; for k = 1 and T = 40 that is 21.25 degrees, converted to
            // radians.
            const double a = (k * 11.25 + t * 0.25) * 0.0174532925;
            // Each ray is a triangle with its tip at 40u and its base corners at (20u, -10u) and
            // (20u, 10u), turned by a and moved to the icon centre (200, 625).
            const double local[3][2] = {{40 * u, 0}, {20 * u, -10 * u}, {20 * u, 10 * u}};
            const double got[3][2] = {{ray.x1, ray.y1}, {ray.x2, ray.y2}, {ray.x3, ray.y3}};
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(got[c][0], 200 + local[c][0] * std::cos(a) - local[c][1] * std::sin(a), 1e-9);
                EXPECT_NEAR(got[c][1], 625 + local[c][0] * std::sin(a) + local[c][1] * std::cos(a), 1e-9);
            }
        }
        const PrimitiveEntryAA& disc = prim.aaTable[queued[32].id - 10000];
        EXPECT_EQ(disc.centreX, 200.0);
        EXPECT_EQ(disc.centreY, 625.0);
        EXPECT_DOUBLE_EQ(disc.radius, 32 * u);
        // Segment count is 32u truncated to an int.
        EXPECT_EQ(disc.segments, static_cast<int>(32 * u));
        EXPECT_EQ(disc.color, 0xff8877);
        EXPECT_EQ(disc.fill, 1);
    }
    // The frame pushes a Primitive priority and must pop it before returning.
    EXPECT_EQ(Primitive::GetInstance().priorityIndex, 0) << "the pushed priority is popped";
}

TEST_F(UnlockNoticeTest, ThePromptsShowInTheStrip) {
    // Fresh inputs with default bindings and keyboard prompts, so the icons are keyboard key ids.
    test_support::Renew(InputControl::GetInstance());
    registerDefaultInputs();
    for (const char* name : {"ok", "cancel"}) InputControl::GetInstance().GetGameInput(name)->LoadBindings();
    InputControl::GetInstance().promptStyle = InputControl::kPromptKeyboard;
    queueUnlockNotice(UnlockScenario2);
    while (presenter().time < 61) Frame();
    // Clears the notice's own jobs so priority 31 holds only what DrawAll queues.
    for (DrawJobList& list : field_.priorities) list.spriteJobs.clear();
    ButtonPrompt::DrawAll(&field_, 31, 1280.0, 700.0);
    std::vector<uint64_t> icons;
    int labels = 0;
    for (const DrawJob& j : field_.priorities[31].spriteJobs) {
        // Label rows are counted, and every other job but graph handles is kept as an icon id.
        if (j.family == DrawFamily::CompiledRow) ++labels;
        else if (j.family != GraphCtrl::family_GraphHandle) icons.push_back(j.id);
    }
    EXPECT_EQ(icons, (std::vector<uint64_t>{44, 45}));  // the keys of "ok" and "cancel"
    EXPECT_LE(labels, 1);  // no label font here: one empty label at most
}

#ifdef CM_ASSET_DIR
// The whole notice on the placeholder assets: its message in the talk-text
// fonts, then a shot of the frame onto a screen.
TEST_F(UnlockNoticeTest, TheMessageInTheTalkFontsOnThePlaceholderAssets) {
    // The screen size is saved here and set back once the test ends.
    test_support::EnsureKitWindow();
    AppClass& app = AppClass::GetInstance();
    const int savedWidth = app.GetScreenWidth(), savedHeight = app.GetScreenHeight();
    app.SetScreenSize(1280, 720);
    test_support::Renew(FontControl::GetInstance());
    test_support::Renew(GraphControl::GetInstance());
    GraphControl::GetInstance().Initialize();
    {
        // Scoped so the generated assets go away at the closing brace, before Primitive and
        // GraphControl are renewed.
        test_support::GeneratedAssets assets(std::filesystem::path(CM_ASSET_DIR).parent_path());
        ASSERT_TRUE(assets.loaded());
        test_support::Renew(InputControl::GetInstance());
        registerDefaultInputs();
        for (const char* name : {"ok", "cancel"}) InputControl::GetInstance().GetGameInput(name)->LoadBindings();
        InputControl::GetInstance().promptStyle = InputControl::kPromptKeyboard;
        ButtonPromptList& prompts = ButtonPromptList::GetInstance();
        // A copy of the prompt list, put back once the shot is taken.
        const ButtonPromptList saved = prompts;
        prompts.Setup();

        unlockContent(UnlockPracticeMode, false);
        while (presenter().time < 70) Frame();
        // The message is a single compiled row at priority 21.
        const std::vector<DrawJob>& at21 = field_.priorities[21].spriteJobs;
        ASSERT_EQ(at21.size(), 1u);
        ASSERT_EQ(at21[0].family, DrawFamily::CompiledRow);
        const FontControl::CompiledRow& row = FontControl::GetInstance().GetCompiledRow(static_cast<int>(at21[0].id));
        // The expected text is the system text stored under PrependStrCode("ULMSG--", id).
        const auto* message = static_cast<tt::textframe*>(
            SystemTextHolder::GetInstance().GetText(PrependStrCode("ULMSG--", UnlockPracticeMode)));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(row.text, message->source());
        EXPECT_FALSE(row.text.empty());
        EXPECT_EQ(row.fontCode, StrCode("talk-text"));
        EXPECT_EQ(row.edgeFontCode, StrCode("talk-text-edge"));
        EXPECT_EQ(row.key.characterSpacing, 1);
        EXPECT_EQ(row.lineSpacing, 0);
        EXPECT_EQ(row.x, 280.0);
        EXPECT_EQ(row.y, 625.0);  // d = 0 once settled
        EXPECT_EQ(row.anchorX, 0.0);
        EXPECT_EQ(row.anchorY, 0.5);
        EXPECT_EQ(row.scaleX, 0.9);
        EXPECT_EQ(row.scaleY, 0.9);
        EXPECT_EQ(row.colour, 0x440000);
        EXPECT_EQ(row.edgeColour, 0xffffff);
        EXPECT_EQ(row.blendMode, 17);
        EXPECT_EQ(row.blendValue, 255);

        // The frame as the player sees it, prompts included.
        ButtonPrompt::DrawAll(&field_, 31, 1280.0, 700.0);
        double okIconX = -1;
        // Takes the first job with the ok key's id.
        for (const DrawJob& j : field_.priorities[31].spriteJobs)
            if (j.id == 44 && okIconX < 0) okIconX = j.x;
        // The ok icon must stand at the right of the screen.
        ASSERT_GT(okIconX, 1000);
        const test_support::Pixels px = test_support::ShootOnBackdrop(field_, 60, 110, 60, "unlock_notice");
        // The strip image made by Setup is deleted before the copied list replaces the current
        // one.
        if (prompts.stripScreen > 0) kit::DeleteImage(prompts.stripScreen);
        prompts = saved;

        // 29 pixels right of the icon centre is inside the disc of radius 32 at u = 1.
        const uint8_t* burstRay = px.at(200 + 29, 625);  // on the disc, beside the icon
        EXPECT_GT(burstRay[0], 200);
        EXPECT_LT(burstRay[2], 160);
        // Colour 0 blended at 100 over a backdrop channel of 110 leaves about 110 times 155 over
        // 255, near 67.
        const uint8_t* covered = px.at(1000, 100);  // the cover (blend 100 of 255) darkens the backdrop
        EXPECT_NEAR(covered[1], 110 * (255 - 100) / 255, 3);
        EXPECT_GT(px.at(static_cast<int>(okIconX) + 5, 694)[0], 150) << "the light key icon of \"ok\"";
        const uint8_t* panel = px.at(640, 305 - 115);  // the white panel's top margin
        EXPECT_GT(panel[0], 200);
        EXPECT_GT(panel[1], 200);
    }
    // Renewing these drops what the asset test loaded, so later tests start clean.
    test_support::Renew(Primitive::GetInstance());
    test_support::Renew(GraphControl::GetInstance());
    app.SetScreenSize(savedWidth, savedHeight);
}
#endif

// Open curves are ease-outs x(2 - x) and leave curves ease-ins x squared. At T = 1007, x = 7/30,
// so panelY = 305 + 1695 times (7/30) squared, about 397.3. T = -1 reads like 0, and 1031 like
// 1030.
TEST(UnlockNoticePose, CurvesAtTheirKeys) {
    const struct {
        int t;
        double panelY, panelAngle, banner, burst, alpha, offset;
    } cases[] = {
        {-1, -240, -240, 0, 0, 0, -20},
        {0, -240, -240, 0, 0, 0, -20},
        {25, 305, 360, (2 - 1.0 / 3) * (1.0 / 3), 0, 0, -20},
        {35, 305, 360, 1, 1, 255 * (2 - 0.5) * 0.5, -20 + 20 * (2 - 0.5) * 0.5},
        {100, 305, 360, 1, 1, 255, 0},
        {1000, 305, 360, 1, 1, 255, 0},
        {1007, 305 + 1695 * (7.0 / 30) * (7.0 / 30), 360 + 20 * (7.0 / 30) * (7.0 / 30), 1 - (2 - 7.0 / 15) * 7.0 / 15, 0,
         255 - 255 * 0.49, 20 * 0.49},
        {1030, 2000, 380, 0, 0, 0, 20},
        {1031, 2000, 380, 0, 0, 0, 20},
    };
    for (const auto& c : cases) {
        const UnlockNoticePose p = unlockNoticePose(c.t);
        EXPECT_NEAR(p.panelY, c.panelY, 1e-9) << c.t;
        EXPECT_NEAR(p.panelAngle, c.panelAngle, 1e-9) << c.t;
        EXPECT_NEAR(p.bannerWidth, c.banner, 1e-9) << c.t;
        EXPECT_NEAR(p.burstSize, c.burst, 1e-9) << c.t;
        EXPECT_NEAR(p.textAlpha, c.alpha, 1e-9) << c.t;
        EXPECT_NEAR(p.textOffset, c.offset, 1e-9) << c.t;
    }
}

TEST(UnlockNoticePose, ScaleAndIconCarryTheDampedWave) {
    EXPECT_DOUBLE_EQ(unlockNoticePose(30).panelScale, 0.4);
    EXPECT_DOUBLE_EQ(unlockNoticePose(30).iconSize, 0.0);
    for (int t : {31, 33, 45, 59}) {
        // l runs from 0 to 1 over T 30 to 60.
        const double l = (t - 30) / 30.0;
        // A cosine whose amplitude 0.3(1 - l) shrinks to 0 at T = 60.
        const double wave = 0.3 * (1 - l) * std::cos(4 * std::numbers::pi * (l + l * l));
        const UnlockNoticePose p = unlockNoticePose(t);
        // Beneath the wave the panel scale eases from 0.4 to 1 over T 30 to 33.
        EXPECT_NEAR(p.panelScale - wave, t >= 33 ? 1.0 : 0.4 + 0.6 * (2 - (t - 30) / 3.0) * (t - 30) / 3.0, 1e-9) << t;
        // The icon's size is the burst size plus the same wave.
        EXPECT_NEAR(p.iconSize - p.burstSize, wave, 1e-9) << t;
    }
    EXPECT_DOUBLE_EQ(unlockNoticePose(60).panelScale, 1.0);
    EXPECT_DOUBLE_EQ(unlockNoticePose(1020).panelScale, 1.0);  // the panel keeps its size while leaving
    // In the leave the burst shrinks linearly over seven frames: 1 - 3/7 at T = 1003.
    EXPECT_NEAR(unlockNoticePose(1003).burstSize, 1 - 3.0 / 7, 1e-9);
}

}  // namespace
