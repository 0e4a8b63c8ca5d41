/*
 * Checks the loading animators against a temporary asset tree: a font description, a status text
 * file and six PNG pictures of different sizes, with three named screens. Init is expected to
 * build the "loading-text" font, load the texts and pick the pictures. draw then places the
 * pictures by fadeCounter and adds the formatted status text as a compiled font row.
 * ReleasePictures gives the images back. The in-game animator's Setup and draw dim the main
 * screen. Every draw goes into RecordedDraws, which tests clear before reading.
 */
#include "engine/shell/load_animator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/draw_job_execution.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"
#include "kit/graphics.h"
#include "kit/random.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes a solid white picture of the given size. The ASSERT leaves only this helper, so a failed
// save is reported but SetUp keeps going.
void WritePicture(const std::string& path, int w, int h) {
    const int image = test_support::SolidImage(w, h, 255, 255, 255, 255);
    ASSERT_EQ(kit::SaveImagePng(image, path.c_str(), true), 0) << path;
    // Only the file is needed, so the in-memory image is deleted straight away.
    kit::DeleteImage(image);
}

// A start-up loading tree of small pictures, the loading font and the status
// texts, as the asset tool writes it.
class LoadAnimatorTest : public FreshGraphControl {
protected:
    void SetUp() override {
        FreshGraphControl::SetUp();
        // The text holder is process-wide; clearing it keeps texts from other tests from
        // satisfying lookups here.
        SystemTextHolder::GetInstance().ClearResources();
        // English is chosen so the draws pick the English pair, which the width checks tell apart
        // (210 against 200).
        AppClass::GetInstance().SetLanguage(StrCode("english"));
        dir.Write("asset/loading/[NAA]PixelMP12.dft",
                  "face=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc\nindex=0\nsize=12\nthickness=3\n"
                  "antialias=0\n");
        // The first keyed line carries the $1_d$ and $2_d$ slots that draw(3, 10) fills to
        // "Loading graphics... 3 / 10".
        dir.Write("asset/loading/text/loading.english.txt",
                  "0x03772dd8d32c8d4d,`Loading graphics... $1_d$ / $2_d$`\n0xb036fa092ac1075c,`Ready!`\n");
        // Every picture has its own size, so a loaded handle can be identified from its width
        // alone.
        const struct {
            const char* name;
            int w, h;
        } pictures[] = {{"loading_now", 200, 60},   {"loading_now_en", 210, 64}, {"warning", 400, 300},
                        {"warning_2", 410, 310},    {"warning_txt", 500, 100},   {"warning_txt_en", 520, 110}};
        for (const auto& p : pictures) WritePicture("asset/loading/" + std::string(p.name) + ".png", p.w, p.h);
        // These are the screens the animators draw to and read from; the in-game test reads
        // "main-screen" back.
        for (const char* name : {"main-screen", "overlay-screen", "background-layer"}) graphs().CreateScreen(name, 1.0);
        // Draws recorded during set-up are dropped, so each test counts only its own.
        RecordedDraws().clear();
    }
    void TearDown() override {
        SystemTextHolder::GetInstance().ClearResources();
        FreshGraphControl::TearDown();
    }
    // Returns the width or the height of an image handle, as chosen by the flag.
    static int Size(int image, bool width) {
        int w = 0, h = 0;
        kit::GetImageSize(image, &w, &h);
        return width ? w : h;
    }
    // Positions of the pictures the last draw executed, by image.
    static const ExecutedDraw* DrawOf(int image) {
        // Only Graph-family draws match, and the first match is returned. A nullptr answer tells a
        // test that the picture was not drawn since the last clear.
        for (const ExecutedDraw& d : RecordedDraws()) {
            if (d.family == DrawFamily::Graph && d.id == static_cast<uint64_t>(image)) return &d;
        }
        return nullptr;
    }

    TempDir dir{true};
};

// Init is expected to reset a fadeCounter left at 9. RandSeed(1) makes any random choice inside
// Init repeatable, and the warning width check accepts either warning picture.
TEST_F(LoadAnimatorTest, InitLogsTheFontAndLoadsTextsAndPictures) {
    LogCapture log;
    LoadAnimator_Init& anim = LoadAnimator_Init::GetInstance();
    anim.fadeCounter.value = 9;
    kit::RandSeed(1);
    anim.Init();
    EXPECT_EQ(anim.fadeCounter.value, 0);
    EXPECT_EQ(anim.frameCounter, 0);
    // The exact log line for creating the loading-text font must appear.
    EXPECT_TRUE(log.Contains("[0/INFO: createFont()]: フォント loading-text を作成します"));
    const FontInfo* font = FontControl::GetInstance().GetFontInfo(StrCode("loading-text"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->edgeSize, 1);
    EXPECT_EQ(font->characterSpacing, -1);
    EXPECT_NE(SystemTextHolder::GetInstance().GetText(0x03772dd8d32c8d4dull), nullptr);
    EXPECT_EQ(Size(anim.loadingEnglish, true), 210);
    EXPECT_EQ(Size(anim.loadingJapanese, true), 200);
    EXPECT_EQ(Size(anim.warningTextEnglish, true), 520);
    EXPECT_EQ(Size(anim.warningTextJapanese, true), 500);
    const int warningWidth = Size(anim.warningPicture, true);
    EXPECT_TRUE(warningWidth == 400 || warningWidth == 410);
    // The draw field gets three priorities and a 1280 by 720 size.
    EXPECT_EQ(anim.field->priorityCount, 3);
    EXPECT_EQ(anim.field->width, 1280.0);
    EXPECT_EQ(anim.field->height, 720.0);
}

TEST_F(LoadAnimatorTest, StartUpPicturesSlideInThenLeaveInAboutTwentyOneFrames) {
    LoadAnimator_Init& anim = LoadAnimator_Init::GetInstance();
    anim.Init();
    anim.statusText = 0x03772dd8d32c8d4dull;
    // At the first frame everything waits outside the screen.
    anim.draw(3, 10);
    EXPECT_EQ(DrawOf(anim.warningPicture)->y, 720.0);
    EXPECT_EQ(DrawOf(anim.warningTextEnglish)->y, 160.0);
    EXPECT_EQ(DrawOf(anim.loadingEnglish)->x, 1280.0);
    EXPECT_EQ(DrawOf(anim.loadingEnglish)->y, 720.0 + 160.0);
    // With English set, the Japanese loading picture is not drawn at all.
    EXPECT_EQ(DrawOf(anim.loadingJapanese), nullptr);

    // The status text: font "loading-text", centred at (640, 685), formatted
    // with the counts, and drawn from the field after the pictures (their
    // priority 0 comes first).
    const FontControl& fonts = FontControl::GetInstance();
    bool found = false;
    // The row index that the status text lands in is not fixed, so the compiled rows are searched
    // by their text.
    for (int i = 0; i < FontControl::kCompiledRows; ++i) {
        const FontControl::CompiledRow& row = fonts.GetCompiledRow(i);
        if (row.text != "Loading graphics... 3 / 10") continue;
        found = true;
        // The three pictures come first because of their priority 0, so the text row is the fourth
        // draw.
        ASSERT_EQ(RecordedDraws().size(), 4u);
        EXPECT_EQ(RecordedDraws()[3].family, DrawFamily::CompiledRow);
        EXPECT_EQ(RecordedDraws()[3].id, static_cast<uint64_t>(i));
        EXPECT_EQ(row.key.fontCode, StrCode("loading-text"));
        EXPECT_EQ(row.x, 640.0);
        EXPECT_EQ(row.y, 685.0);
        // The row is centred by an anchor of 0.5 at x 640, half of the 1280 field width.
        EXPECT_EQ(row.anchorX, 0.5);
        EXPECT_EQ(row.colour, 0xffffff);
    }
    EXPECT_TRUE(found);

    // This gives 40 draws in all; fadeCounter stops at 21, and from then on both warning pictures
    // sit at y 0.
    for (int frame = 2; frame <= 40; ++frame) anim.draw(3, 10);
    ASSERT_EQ(anim.fadeCounter.value, 21);
    RecordedDraws().clear();
    anim.draw(3, 10);
    EXPECT_EQ(DrawOf(anim.warningPicture)->y, 0.0);
    EXPECT_EQ(DrawOf(anim.warningTextEnglish)->y, 0.0);

    int frames = 0;
    bool closed = false;
    anim.fadeCounter.value = 21;
    // With the counter held at 21, StepClosing is expected to report closed on the 21st frame. The
    // bound of 100 makes a closing that never ends fail instead of hang.
    while (!closed && frames < 100) {
        anim.draw(10, 10);
        closed = anim.StepClosing();
        ++frames;
    }
    EXPECT_EQ(frames, 21);

    // Japanese players see the Japanese pair; the warning picture is shared.
    AppClass::GetInstance().SetLanguage(StrCode("japanese"));
    RecordedDraws().clear();
    anim.draw(10, 10);
    EXPECT_NE(DrawOf(anim.loadingJapanese), nullptr);
    EXPECT_NE(DrawOf(anim.warningTextJapanese), nullptr);
    EXPECT_NE(DrawOf(anim.warningPicture), nullptr);
    EXPECT_EQ(DrawOf(anim.loadingEnglish), nullptr);
}

TEST_F(LoadAnimatorTest, ReleasedPicturesAreGivenBackAndLaterDrawsShowTheTextAlone) {
    LoadAnimator_Init& anim = LoadAnimator_Init::GetInstance();
    anim.Init();
    anim.statusText = 0x03772dd8d32c8d4dull;
    const std::vector<int> pictures = {anim.loadingJapanese, anim.loadingEnglish, anim.warningPicture,
                                       anim.warningTextJapanese, anim.warningTextEnglish};
    // ReleasePictures deletes all five images and sets the handles to -1. After that, draw records
    // only the compiled status row.
    anim.ReleasePictures();
    for (const int picture : pictures) EXPECT_FALSE(kit::IsImageAlive(picture)) << picture;
    EXPECT_EQ(anim.warningPicture, -1);
    RecordedDraws().clear();
    anim.draw(1, 2);
    ASSERT_EQ(RecordedDraws().size(), 1u);
    EXPECT_EQ(RecordedDraws()[0].family, DrawFamily::CompiledRow);
}

TEST_F(LoadAnimatorTest, IngameOverlayDimsTheGamePicture) {
    LoadAnimator_Ingame& anim = LoadAnimator_Ingame::GetInstance();
    anim.Setup();
    EXPECT_EQ(Size(anim.loadingEnglish, true), 210);
    const ScreenInfo* main = graphs().FindScreen(StrCode("main-screen"));
    ASSERT_NE(main, nullptr);
    struct Case {
        int frameCounter;
        int expected;
    };
    // Blend (2 - a) a x 64 with a = frames / 256: 64 at full dimming.
    const Case cases[] = {{0, 255}, {128, 207}, {256, 191}, {400, 191}};
    for (const Case& c : cases) {
        // The screen is refilled with white in each case, so the dimming from the previous case
        // does not build up.
        test_support::FillScreen(main->graphHandle, 255, 255, 255, 255);
        anim.frameCounter = c.frameCounter;
        // fadeCounter is held at 8 in every case, so only frameCounter changes the result.
        anim.fadeCounter.value = 8;
        RecordedDraws().clear();
        anim.draw(0, 0);
        const test_support::Pixels p = test_support::ReadBack(kit::kBackBuffer);
        SCOPED_TRACE(c.frameCounter);
        // Only the first channel of the pixel at (10, 10) is compared, within 1 to allow for
        // rounding.
        EXPECT_NEAR(p.at(10, 10)[0], c.expected, 1);
        // The picture and its shadow, bottom-right near the corner.
        ASSERT_EQ(RecordedDraws().size(), 2u);
        // The second draw is 2 to the left of the first, and the first is at x 1280.
        EXPECT_EQ(RecordedDraws()[1].x, RecordedDraws()[0].x - 2);
        EXPECT_EQ(RecordedDraws()[0].x, 1280.0);
    }
}

}  // namespace
