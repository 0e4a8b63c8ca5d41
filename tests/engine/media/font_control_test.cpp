/*
 * Tests the FontControl singleton through a fixture that writes font descriptor files into a
 * temporary directory, registers one sprite, and renders to a 256x128 off-screen kit screen. Tests
 * create fonts and compile text into the fixed table of compiled rows. They queue row, nested
 * compiled-job and sprite jobs on a local DrawField, then check those jobs through Jobs() or draw
 * rows directly and measure the lit pixels that come back. Row reuse is driven by each row's age
 * and used fields, which AgeCompiledRows advances and several tests set by hand to force a
 * particular candidate. Captured log lines are checked word for word.
 */
#include "engine/media/font_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/graph_control.h"
#include "kit/font.h"
#include "kit/graphics.h"
#include "tests/support/fresh_graph_control.h"
#include "tests/support/kit_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/renew.h"
#include "tests/support/temp_dir.h"

namespace {

// Font codes used as FontControl keys; kEdge is also used as the edge font of a TextDrawParam.
constexpr StringCode kPlain = StrCode("plain");
constexpr StringCode kEdge = StrCode("plain-edge");
constexpr StringCode kTwin = StrCode("twin");
// Family passed in a TextImageArg when the image is given by a kit image handle, as in the "graph
// image" case below.
constexpr uint64_t kGraphFamily = 0x001AE52DD334E5AFULL;
// Family under which SetUp registers sprite 1; the inline-object cases use id 1 as a known sprite
// and id 2 as an unknown one.
constexpr uint64_t kKnownSpriteFamily = 0xABCULL;

// A job of the test's draw field.
struct QueuedJob {
    // Derived in Jobs() from the DrawJob's DrawFamily: CompiledRow maps to Row, CompiledJob to
    // CompiledJob, and anything else to Sprite.
    enum Kind { Row, CompiledJob, Sprite } kind;
    int id;  // row, or the sprite's id
    int priority;
    // For CompiledJob entries, scale holds the job's originX rather than its scaleX, because
    // Jobs() fills it that way.
    double x = 0.0, y = 0.0, scale = 1.0;
    uint64_t family = 0;
};

// Only the window size changes with m; internal resolution and magnification rate stay at 1. For
// example, m = 1.5 gives a 1920x1080 window, which the HD tests treat as HD.
void SetMagnification(double m) {
    DisplaySettings s;
    s.displayMode = 0;
    s.displayID = 0;
    s.internalResolution = 1.0;
    s.windowWidth = static_cast<int>(1280 * m);
    s.windowHeight = static_cast<int>(720 * m);
    s.resolutionMagnificationRate = 1.0;
    AppClass::GetInstance().SetDisplaySettings(s, true);
}

// Read-back helpers: the box around pixels whose red or blue passes 128.
struct Box {
    // Sentinel start values: until a pixel is found, right (-1) stays below left, so empty()
    // reports true.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    // Midpoint of the outermost lit columns; left 100 and right 155 give 127.5.
    double centreX() const { return (left + right) * 0.5; }
};
// Scans rows fromY up to but not including toY across the full width; a negative toY means the
// whole height. Only a channel value strictly above 128 counts, and tests pass 0 for red text and
// 2 for blue.
Box LitBox(const test_support::Pixels& px, int channel, int fromY = 0, int toY = -1) {
    Box b;
    if (toY < 0) toY = px.h;
    for (int y = fromY; y < toY; ++y)
        for (int x = 0; x < px.w; ++x)
            if (px.at(x, y)[channel] > 128) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class FontControlTest : public FreshGraphControl {
protected:
    // The base SetUp runs first, and magnification is reset to 1.0, so every test starts in SD.
    void SetUp() override {
        FreshGraphControl::SetUp();
        SetMagnification(1.0);
        dir_.Write("plain.dft", "size=24\n");
        dir_.Write("twin.dft", "size=16\n");
        // The "_HD" file is the twin that createFont looks for next to twin.dft; its size is
        // double the SD size.
        dir_.Write("twin_HD.dft", "size=32\n");
        // A descriptor whose face file does not exist, used to test fonts that fail to load.
        dir_.Write("broken.dft", "face=nowhere.ttf\nsize=16\n");
        AssetGroupSet groups;
        groups.Set(4);
        // Registers sprite 1 with a 30-pixel width; the "registered sprite" inline case expects
        // exactly this 30-pixel advance.
        ASSERT_EQ(graphs().RegisterSprite(kKnownSpriteFamily, 1, "img/x.png", 0, 0, 30, 30, 0, 0, 0, 0, 1, 1, 0,
                                          groups, 0, 0, -1, -1),
                  1);
        screen_ = kit::MakeScreen(256, 128, true);
    }
    void TearDown() override {
        // The back buffer is made the draw target again before the screen image is deleted, so the
        // target never points at a deleted image.
        kit::SetDrawScreen(kit::kBackBuffer);
        kit::DeleteImage(screen_);
        FreshGraphControl::TearDown();
    }

    // The jobs queued on the field so far, in priority and queue order.
    std::vector<QueuedJob> Jobs() const {
        std::vector<QueuedJob> out;
        for (size_t p = 0; p < field_.priorities.size(); ++p)
            for (const DrawJob& j : field_.priorities[p].spriteJobs) {
                const QueuedJob::Kind kind = j.family == DrawFamily::CompiledRow   ? QueuedJob::Row
                                             : j.family == DrawFamily::CompiledJob ? QueuedJob::CompiledJob
                                                                                   : QueuedJob::Sprite;
                out.push_back({kind, static_cast<int>(j.id), static_cast<int>(p), j.x, j.y,
                               kind == QueuedJob::CompiledJob ? j.originX : j.scaleX, j.family});
            }
        return out;
    }
    // Empties only the field's job lists; compiled rows inside FontControl keep their ages and
    // contents.
    void ClearJobs() {
        for (DrawJobList& list : field_.priorities) list.spriteJobs.clear();
    }

    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
    // edge, cs, ls and hd go straight to createFont; hd is the HD mode that the first test varies
    // from 0 to 2.
    int Create(StringCode code, const std::string& file, int edge = 0, int cs = 0, int ls = 0, int hd = 0) {
        return fonts_.createFont(code, Path(file).c_str(), edge, cs, ls, hd);
    }
    // Clears the test screen and makes it the draw target.
    void ClearScreen() {
        kit::SetDrawScreen(screen_);
        kit::ClearDrawScreen();
        kit::SetDrawBlendMode(17, 255);
    }
    // The line spacing of a ".dft" file as the kit reads it.
    int LineSpacingOf(const std::string& file) {
        const int h = kit::LoadFontData(Path(file).c_str(), 0);
        const int s = kit::GetFontLineSpacing(h);
        kit::DeleteFont(h);
        return s;
    }
    int CountJobs(QueuedJob::Kind kind) const {
        const std::vector<QueuedJob> jobs = Jobs();
        return static_cast<int>(std::count_if(jobs.begin(), jobs.end(), [&](const QueuedJob& j) { return j.kind == kind; }));
    }

    // A reference to the singleton, so its state carries over between loop iterations unless
    // test_support::Renew is called, as the first test does.
    FontControl& fonts_ = FontControl::GetInstance();
    TempDir dir_;
    LogCapture log_;
    DrawField field_{16};
    int screen_ = -1;
};

TEST_F(FontControlTest, CreateFontChoosesTheHdTwinByMagnification) {
    const int sdSpacing = LineSpacingOf("twin.dft");
    const int hdSpacing = LineSpacingOf("twin_HD.dft");
    struct Case {
        double magnification;
        int hdMode;
        bool withTwin;
        bool hd;
    };
    for (const Case& c : {Case{1.5, 0, true, true}, Case{1.0, 0, true, false}, Case{1.5, 1, true, false},
                          Case{1.0, 2, true, true}, Case{1.5, 0, false, false}}) {
        SCOPED_TRACE(testing::Message() << "magnification " << c.magnification << " mode " << c.hdMode);
        // Renew resets the singleton so the kTwin font from the previous case does not remain.
        test_support::Renew(fonts_);
        log_.Clear();
        SetMagnification(c.magnification);
        const std::string file = c.withTwin ? "twin.dft" : "lone.dft";
        // lone.dft has no "_HD" sibling, so the mode-0 case at 1.5 must fall back to SD.
        if (!c.withTwin) dir_.Write(file, "size=16\n");
        ASSERT_EQ(Create(kTwin, file, 1, 2, 3, c.hdMode), 0);
        const FontInfo* f = fonts_.GetFontInfo(kTwin);
        ASSERT_NE(f, nullptr);
        // An HD font has resolution factor 2 and draw scale 0.5, so drawn text keeps its SD size
        // on screen.
        const double factor = c.hd ? 2.0 : 1.0;
        // Size, edge and spacing double in HD: 16 becomes 32, edge 1 becomes 2, and spacing 2
        // becomes 4.
        EXPECT_EQ(kit::GetFontSize(f->handle), c.hd ? 32 : 16);
        EXPECT_EQ(kit::GetFontEdgeSize(f->handle), c.hd ? 2 : 1);
        EXPECT_EQ(kit::GetFontSpacing(f->handle), c.hd ? 4 : 2);
        EXPECT_DOUBLE_EQ(f->resolutionFactor, factor);
        EXPECT_DOUBLE_EQ(f->drawScale, 1.0 / factor);
        // Line height comes from the SD file's spacing, not the HD file's. The 3 is the ls
        // argument, and a further 5 is added. With an SD spacing of s, HD gives 2*(s+8). The
        // second HD log line states the same doubling.
        EXPECT_DOUBLE_EQ(f->lineHeight, factor * (sdSpacing + 3 + 5));
        EXPECT_EQ(f->path, Path(file));
        const std::string code = std::to_string(kTwin);
        if (c.hd) {
            EXPECT_TRUE(log_.Contains("HDフォント " + Path("twin_HD.dft") + " を読み込み " + code +
                                      " として格納しました: 行間 " + std::to_string(hdSpacing) + "px"));
            EXPECT_TRUE(log_.Contains("SDフォント " + Path(file) + " の行間 " + std::to_string(sdSpacing) + "px x 2 = " +
                                      std::to_string(2 * sdSpacing) + "px を使用します"));
        } else {
            EXPECT_TRUE(log_.Contains("フォント " + Path(file) + " を読み込み " + code + " として格納しました: 行間 " +
                                      std::to_string(sdSpacing) + "px"));
            EXPECT_FALSE(log_.Contains("HDフォント"));
        }
        // A mode-0 font without a twin loads as SD without logging any error.
        EXPECT_FALSE(log_.Contains("ERROR")) << "a missing twin is no error";
    }
}

TEST_F(FontControlTest, RecreateFontsSwapsTheFileWhenTheMagnificationCrosses) {
    ASSERT_EQ(Create(kTwin, "twin.dft"), 0);
    // hd mode 1 keeps this font SD whatever the magnification, so recreateFonts must leave its
    // handle alone.
    ASSERT_EQ(Create(kPlain, "twin.dft", 0, 0, 0, 1), 0);  // never HD
    const int neverHd = fonts_.getFontHandle("plain");
    // Gives row 3 an age so the test can see recreateFonts reset every row to the empty marker
    // 0xFFFF.
    fonts_.GetCompiledRow(3).age = 1;
    SetMagnification(1.5);
    EXPECT_EQ(fonts_.recreateFonts(), 0);
    EXPECT_DOUBLE_EQ(fonts_.GetFontInfo(kTwin)->resolutionFactor, 2.0);
    EXPECT_EQ(fonts_.getFontHandle("plain"), neverHd);
    EXPECT_EQ(fonts_.GetCompiledRow(3).age, 0xFFFF);
    // At 1.1 the twin font returns to the 16-point SD file, so the HD threshold lies above 1.1.
    SetMagnification(1.1);
    fonts_.recreateFonts();
    EXPECT_DOUBLE_EQ(fonts_.GetFontInfo(kTwin)->resolutionFactor, 1.0);
    EXPECT_EQ(kit::GetFontSize(fonts_.getFontHandle("twin")), 16);
}

TEST_F(FontControlTest, AFontThatCannotLoadIsDropped) {
    // A descriptor whose face file is missing, and a missing descriptor.
    for (const char* file : {"absent.dft", "broken.dft"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Create(kPlain, file), -1);
        EXPECT_TRUE(
            log_.Contains("[2/ERROR: createFont()]: フォント " + Path(file) + " が読み込めませんでした。"));
        EXPECT_EQ(fonts_.GetFontInfo(kPlain), nullptr);
        EXPECT_EQ(fonts_.getFontHandle("plain"), -1);
    }

    fonts_.beginQueuedText();
    // Even in queued mode, text for an unknown font is neither queued nor drawn.
    EXPECT_EQ(fonts_.drawText(kPlain, 0, 0, 0xFFFFFF, 0, "x"), FontControl::kNotQueued);
    fonts_.endQueuedText();

    TextDrawParam p;
    p.Init(kPlain, 0, 0).SetText("x");
    // With no font and no edge font, drawString returns -1 and queues nothing.
    EXPECT_EQ(fonts_.drawString(p, &field_, 0), -1);
    EXPECT_TRUE(Jobs().empty());
    // The edge font takes the font's place, without an edge.
    ASSERT_EQ(Create(kEdge, "plain.dft", 2), 0);
    // When the main font is missing but an edge font is set, the row is laid out in the edge font
    // and its edge code is cleared to 0.
    p.edgeFont = kEdge;
    const int row = fonts_.drawString(p, &field_, 0);
    ASSERT_GE(row, 0);
    EXPECT_EQ(fonts_.GetCompiledRow(row).fontCode, kEdge);
    EXPECT_EQ(fonts_.GetCompiledRow(row).edgeFontCode, 0u);

    // A null path only resets the rows.
    fonts_.GetCompiledRow(row).age = 0;
    EXPECT_EQ(fonts_.createFont(kPlain, nullptr, 0, 0, 0, 0), -1);
    EXPECT_EQ(fonts_.GetCompiledRow(row).age, 0xFFFF);
    EXPECT_EQ(fonts_.GetCompiledRow(row).key.serialId, ~0ULL);
}

// Fonts made while the kit loads asynchronously have their files parsed on
// the kit's worker: each is measured on its own first lookup, or when the
// loading is finished, to the same figures as a font made plainly; a file
// that proves unusable is told and dropped then.
TEST_F(FontControlTest, FontsMadeWhileTheKitLoadsAsynchronouslyAreMeasuredLater) {
    ASSERT_EQ(Create(kEdge, "plain.dft", 2, 3, 4), 0);
    // A copy of a font made with async loading off; it is the baseline the deferred font must
    // match.
    const FontInfo plainly = *fonts_.GetFontInfo(kEdge);
    kit::SetAsyncLoad(true);
    EXPECT_EQ(Create(kPlain, "plain.dft", 2, 3, 4), 0);
    // While the kit loads asynchronously, createFont cannot know the face is missing, so it
    // returns 0 and reports the failure at FinishLoading.
    EXPECT_EQ(Create(kTwin, "broken.dft"), 0) << "told when finished";
    kit::SetAsyncLoad(false);
    const std::string refused = "[2/ERROR: createFont()]: フォント " + Path("broken.dft") + " が読み込めませんでした。";
    // Looking up kPlain finishes only that font; kTwin stays unmeasured, so its error is not
    // logged yet.
    const FontInfo* looked = fonts_.GetFontInfo(kPlain);
    ASSERT_NE(looked, nullptr);
    EXPECT_EQ(looked->lineHeight, plainly.lineHeight);
    EXPECT_EQ(looked->resolutionFactor, plainly.resolutionFactor);
    EXPECT_EQ(kit::GetFontSpacing(looked->handle), kit::GetFontSpacing(plainly.handle));
    EXPECT_EQ(kit::GetStringWidth("準備はいい？", looked->handle), kit::GetStringWidth("準備はいい？", plainly.handle));
    EXPECT_FALSE(log_.Contains(refused)) << "only the font looked up is finished";
    // FinishLoading measures the remaining fonts, logs the broken file, and drops kTwin.
    EXPECT_EQ(fonts_.FinishLoading(), 0);
    EXPECT_TRUE(log_.Contains(refused));
    EXPECT_EQ(fonts_.GetFontInfo(kTwin), nullptr);
    EXPECT_EQ(fonts_.getFontHandle("twin"), -1);
}

TEST_F(FontControlTest, ACompiledTextIsLaidOutOnceWhileItIsDrawnEveryFrame) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    ClearScreen();
    tt::textframe frame;
    frame.set_source(0, "HP $1_d$");
    TextDrawParam p;
    p.Init(kPlain, 10, 10).SetCompiledText(&frame);
    int first = -1;
    // Each frame ages the rows, compiles with argument 30 and draws the row, matching the field's
    // per-frame cycle. An unchanged key finds the same row, so layout runs once over five frames.
    for (int f = 0; f < 5; ++f) {
        fonts_.AgeCompiledRows();
        const int row = fonts_.drawString(p, &field_, 3, {30});
        if (f == 0) first = row;
        EXPECT_EQ(row, first);
        ASSERT_EQ(fonts_.drawCompiledRow(0, 0, row), 0);  // what the field's shoot does
    }
    EXPECT_EQ(fonts_.GetLayoutCount(), 1u);
    // One Row job is queued per frame because field_ is never cleared here.
    EXPECT_EQ(CountJobs(QueuedJob::Row), 5);
    EXPECT_EQ(fonts_.GetCompiledRow(first).text, "HP 30");

    fonts_.AgeCompiledRows();
    // A different argument value changes the key, so a new row is laid out and the layout count
    // becomes 2.
    const int changed = fonts_.drawString(p, &field_, 3, {31});
    EXPECT_NE(changed, first);
    EXPECT_EQ(fonts_.GetLayoutCount(), 2u);
    EXPECT_EQ(fonts_.GetCompiledRow(changed).text, "HP 31");
    // Drawn twice in one frame: the used row is not found, so a second row.
    EXPECT_NE(fonts_.drawString(p, &field_, 3, {31}), changed);
}

TEST_F(FontControlTest, ARowNotDrawnFor20FramesIsLostAndReusedFirst) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    ClearScreen();
    tt::textframe frame;
    frame.set_source(0, "$1_d$");
    TextDrawParam p;
    p.Init(kPlain, 0, 0).SetCompiledText(&frame);
    const int row = fonts_.drawString(p, &field_, 0, {7});
    fonts_.drawCompiledRow(0, 0, row);
    // After 19 ageings the row is still matched, with no new layout.
    for (int f = 0; f < 19; ++f) fonts_.AgeCompiledRows();
    EXPECT_EQ(fonts_.drawString(p, &field_, 0, {7}), row);  // age 19: still found
    EXPECT_EQ(fonts_.GetLayoutCount(), 1u);
    fonts_.drawCompiledRow(0, 0, row);
    // After 20 ageings the row no longer matches its key. Setting every other row to age 1 makes
    // the old row the first reuse candidate, so the same index returns with a second layout.
    for (int f = 0; f < 20; ++f) fonts_.AgeCompiledRows();
    // Every other row is younger, so the lost row is the first candidate.
    for (int i = 0; i < FontControl::kCompiledRows; ++i)
        if (i != row) fonts_.GetCompiledRow(i).age = 1;
    EXPECT_EQ(fonts_.drawString(p, &field_, 0, {7}), row);
    EXPECT_EQ(fonts_.GetLayoutCount(), 2u);
}

// Checks reuse priority among rows. Any row aged 20 or more comes first: row 4 wins over row 6.
// Next comes a row aged 2 or more: row 2 over row 3. Then the first unused row. A used row is
// never taken however old.
TEST_F(FontControlTest, RowChoiceAndAgeing) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> ages;  // row, age; every other row age 1
        std::vector<int> used;
        int expected;
    };
    const std::vector<Case> cases = {
        {"age 20 or more first", {{0, 3}, {4, 25}, {6, 20}}, {}, 4},
        {"then age 2 or more", {{0, 1}, {2, 5}, {3, 2}}, {}, 2},
        {"then the first unused", {}, {0, 1}, 2},
        {"a used old row is skipped", {{1, 30}, {5, 30}}, {1}, 5},
    };
    for (const Case& c : cases) {
        // Every row starts at age 1 and unused, so only the listed rows differ in each case.
        for (int i = 0; i < FontControl::kCompiledRows; ++i) {
            fonts_.GetCompiledRow(i).age = 1;
            fonts_.GetCompiledRow(i).used = 0;
        }
        for (auto [row, age] : c.ages) fonts_.GetCompiledRow(row).age = age;
        for (int row : c.used) fonts_.GetCompiledRow(row).used = 1;
        TextDrawParam p;
        p.Init(kPlain, 0, 0).SetText("x");
        EXPECT_EQ(fonts_.compileString(p, nullptr, 0), c.expected) << c.name;
    }
    fonts_.GetCompiledRow(0).age = 0;
    fonts_.GetCompiledRow(1).age = 0xFFFF;
    fonts_.GetCompiledRow(2).used = 1;
    // Thirty ageings take row 0 from 0 only to 21, so age stops at 21. The empty marker 0xFFFF
    // does not change, and each ageing clears the used flag.
    for (int f = 0; f < 30; ++f) fonts_.AgeCompiledRows();
    EXPECT_EQ(fonts_.GetCompiledRow(0).age, 21);
    EXPECT_EQ(fonts_.GetCompiledRow(1).age, 0xFFFF);
    EXPECT_EQ(fonts_.GetCompiledRow(2).used, 0);
}

TEST_F(FontControlTest, The257thTextOfAFrameFails) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    tt::textframe frame;
    frame.set_source(0, "$1_d$");
    TextDrawParam p;
    p.Init(kPlain, 0, 0).SetCompiledText(&frame);
    // Each distinct argument takes its own row, and all are used in the same frame, so every one
    // of the kCompiledRows slots is occupied.
    for (int i = 0; i < FontControl::kCompiledRows; ++i) ASSERT_GE(fonts_.drawString(p, &field_, 0, {i}), 0) << i;
    ClearJobs();
    // With no row free, drawString fails with -1, and the cleared field shows nothing was queued.
    EXPECT_EQ(fonts_.drawString(p, &field_, 0, {999}), -1);
    EXPECT_TRUE(Jobs().empty());
    p.SetText("plain too");
    EXPECT_EQ(fonts_.compileString(p, nullptr, 0), -1);
}

// String arguments are keyed by their characters, not by the pointer. The same buffer with new
// contents gives a new row, and a different string holding "abc" finds the first row again.
TEST_F(FontControlTest, TextArgumentsAreKeyedByTheirCharacters) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    ClearScreen();
    tt::textframe frame;
    frame.set_source(0, "<$1_s$>");
    TextDrawParam p;
    p.Init(kPlain, 0, 0).SetCompiledText(&frame);
    char buffer[16] = "abc";
    const int first = fonts_.drawString(p, &field_, 0, {static_cast<const char*>(buffer)});
    fonts_.drawCompiledRow(0, 0, first);
    fonts_.AgeCompiledRows();
    std::strcpy(buffer, "xyz");
    const int second = fonts_.drawString(p, &field_, 0, {static_cast<const char*>(buffer)});
    EXPECT_NE(second, first);
    EXPECT_EQ(fonts_.GetCompiledRow(second).text, "<xyz>");
    fonts_.drawCompiledRow(0, 0, second);
    fonts_.AgeCompiledRows();
    const std::string same = "abc";
    EXPECT_EQ(fonts_.drawString(p, &field_, 0, {same.c_str()}), first);
    EXPECT_EQ(fonts_.GetLayoutCount(), 2u);
}

TEST_F(FontControlTest, SlotsAndWidths) {
    // getFontSlot accepts only indices 0 to 255 and returns null outside that range.
    EXPECT_EQ(fonts_.getFontSlot(-1), nullptr);
    EXPECT_EQ(fonts_.getFontSlot(0), &fonts_.GetCompiledRow(0));
    EXPECT_EQ(fonts_.getFontSlot(255), &fonts_.GetCompiledRow(255));
    EXPECT_EQ(fonts_.getFontSlot(256), nullptr);

    SetMagnification(1.5);
    ASSERT_EQ(Create(kTwin, "twin.dft"), 0);
    ASSERT_EQ(Create(kPlain, "twin.dft", 0, 0, 0, 1), 0);
    TextDrawParam p;
    p.Init(kTwin, 0, 0).SetText("Width");
    const FontControl::CompiledRow* hd = fonts_.getFontSlot(fonts_.compileString(p, nullptr, 0));
    p.Init(kPlain, 0, 0).SetText("Width");
    const FontControl::CompiledRow* sd = fonts_.getFontSlot(fonts_.compileString(p, nullptr, 0));
    ASSERT_TRUE(hd && sd);
    // An HD row's line height is its widest figure times the 0.5 draw scale, which keeps it within
    // 3 pixels of the SD row.
    EXPECT_DOUBLE_EQ(fonts_.getLineHeight(hd), hd->widest * 0.5);
    EXPECT_DOUBLE_EQ(fonts_.getLineHeight(sd), sd->widest);
    EXPECT_NEAR(fonts_.getLineHeight(hd), fonts_.getLineHeight(sd), 3.0);
    EXPECT_EQ(fonts_.getTextWidth(kTwin, "%s", "Width"),
              static_cast<int>(kit::GetStringWidth("Width", fonts_.getFontHandle("twin")) * 0.5));
    // An unknown font is measured with kit handle -1, and the format arguments are applied first.
    EXPECT_EQ(fonts_.getTextWidth(StrCode("none"), "%d", 12345), kit::GetStringWidth("12345", -1));
}

TEST_F(FontControlTest, QueuedPlainTextAndItsExecutor) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    ClearScreen();
    fonts_.beginQueuedText();
    // A null text or an unknown font name is rejected with kNotQueued.
    EXPECT_EQ(fonts_.drawTextByName("plain", 0, 0, 0xFFFFFF, nullptr), FontControl::kNotQueued);
    EXPECT_EQ(fonts_.drawTextByName("nothing", 0, 0, 0xFFFFFF, "x"), FontControl::kNotQueued);
    // printText returns the slot it took, filling slots 0 to kTextJobs-1 in order.
    for (int i = 0; i < FontControl::kTextJobs; ++i) ASSERT_EQ(fonts_.printText(kPlain, 0, 0, 0xFFFFFF, 0, "%d", i), i);
    // Every slot busy: drawn at once.
    EXPECT_EQ(fonts_.drawText(kPlain, 20, 20, 0xFF0000, 0, "■"), 0);
    EXPECT_FALSE(LitBox(test_support::ReadBack(screen_), 0).empty());

    // Indices outside the slot range and a freed slot all return -1.
    EXPECT_EQ(fonts_.drawTextJob(0, 0, -1), -1);
    EXPECT_EQ(fonts_.drawTextJob(0, 0, FontControl::kTextJobs), -1);
    fonts_.FreeTextJob(5);
    EXPECT_EQ(fonts_.drawTextJob(0, 0, 5), -1);  // free
    // The freed slot 5 is the one taken. The 30 passed is the line advance that the two lines
    // below are measured against.
    EXPECT_EQ(fonts_.printMultilineText(kPlain, 40, 10, 30, 0x0000FF, 0, "■\r\n%s", "■"), 5);
    ClearScreen();
    // Drawing a job frees its slot: the handle becomes -1 and the text empty, so a second draw
    // returns -1.
    EXPECT_EQ(fonts_.drawTextJob(10, 5, 5), 0);
    EXPECT_EQ(fonts_.GetTextJob(5).fontHandle, -1);
    EXPECT_TRUE(fonts_.GetTextJob(5).text.empty());
    EXPECT_EQ(fonts_.drawTextJob(0, 0, 5), -1);
    const test_support::Pixels px = test_support::ReadBack(screen_);
    const Box upper = LitBox(px, 2, 0, 45);
    const Box lower = LitBox(px, 2, 45, 128);
    ASSERT_FALSE(upper.empty());
    ASSERT_FALSE(lower.empty());
    EXPECT_NEAR(lower.top - upper.top, 30, 1);  // one line advance lower
    EXPECT_NEAR(upper.left, lower.left, 1);
    // The text sits at x 40 and the draw offset is 10, so the glyph starts at x 50 or beyond.
    EXPECT_GE(upper.left, 50);  // moved by the offset
    fonts_.endQueuedText();
    // Outside queued mode, a null text for a known font returns 0 instead of kNotQueued.
    EXPECT_EQ(fonts_.drawTextByName("plain", 0, 0, 0xFFFFFF, nullptr), 0);
}

TEST_F(FontControlTest, EdgePassUnderTheTextAndPositionsFollowTheTextScale) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    ASSERT_EQ(Create(kEdge, "plain.dft", 2), 0);
    TextDrawParam p;
    p.Init(kPlain, 20, 20).SetText("■").SetColor(0xFF0000, 0x0000FF);
    p.edgeFont = kEdge;
    ClearScreen();
    const int row = fonts_.drawString(p, &field_, 0);
    ASSERT_EQ(fonts_.drawCompiledRow(0, 0, row), 0);
    const test_support::Pixels px = test_support::ReadBack(screen_);
    const Box red = LitBox(px, 0);
    ASSERT_FALSE(red.empty());
    // The middle of the red glyph must be red and not blue: the text pass is drawn over the edge
    // pass.
    const int midY = (red.top + red.bottom) / 2;
    const int midX = (red.left + red.right) / 2;
    EXPECT_GT(px.at(midX, midY)[0], 200);
    EXPECT_LT(px.at(midX, midY)[2], 50);
    // Two pixels beyond each side of the red box, the blue edge shows and red does not.
    for (const auto& [x, y] : {std::pair{red.left - 2, midY}, std::pair{red.right + 2, midY},
                               std::pair{midX, red.top - 2}, std::pair{midX, red.bottom + 2}}) {
        EXPECT_GT(px.at(x, y)[2], 128) << x << "," << y;
        EXPECT_LT(px.at(x, y)[0], 50) << x << "," << y;
    }

    // A text scale of 2 doubles both position and size: text at 20 lands near 40 and its width
    // doubles, within 2 pixels.
    fonts_.SetTextScale(2.0, 640, 360);
    p.edgeFont = 0;
    ClearScreen();
    ASSERT_EQ(fonts_.drawCompiledRow(0, 0, fonts_.drawString(p, &field_, 0)), 0);
    const Box twice = LitBox(test_support::ReadBack(screen_), 0);
    EXPECT_NEAR(twice.left, red.left * 2, 2);
    EXPECT_NEAR(twice.top, red.top * 2, 2);
    EXPECT_NEAR(twice.right - twice.left, (red.right - red.left) * 2, 2);
    // The text scale is the base scale times the screen's.
    fonts_.SetTextScale(1.0, 640, 360);
    fonts_.SetScreenScale(2.0);
    EXPECT_DOUBLE_EQ(fonts_.GetTextScale(), 2.0);
}

TEST_F(FontControlTest, CentredLinesAreCentredOnEachOther) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    TextDrawParam p;
    // An anchor x of 0.5 centres each line on x 128. The four-square line must be more than three
    // times as wide as the one-square line, yet share its centre.
    p.Init(kPlain, 128, 10).SetText("■\n■■■■").SetAnchor(0.5, 0.0).SetColor(0xFF0000, 0);
    ClearScreen();
    const int row = fonts_.drawString(p, &field_, 0);
    ASSERT_EQ(fonts_.GetCompiledRow(row).lineWidths.size(), 2u);
    ASSERT_EQ(fonts_.drawCompiledRow(0, 0, row), 0);
    const test_support::Pixels px = test_support::ReadBack(screen_);
    // The split row sits 2 pixels above where the second line starts, so each box holds one line.
    const int split = 10 + static_cast<int>(fonts_.GetFontInfo(kPlain)->lineHeight) - 2;
    const Box one = LitBox(px, 0, 0, split);
    const Box four = LitBox(px, 0, split, 128);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(four.empty());
    EXPECT_GT(four.right - four.left, 3 * (one.right - one.left));
    EXPECT_NEAR(one.centreX(), four.centreX(), 1.5);
    EXPECT_NEAR(four.centreX(), 128, 2.0);

    // Placed elsewhere for one draw, then back where it was.
    FontControl::CompiledRow& r = fonts_.GetCompiledRow(row);
    ClearScreen();
    // drawCompiledJob draws the row at 100,60 for this one call; the row's stored x of 128 and
    // anchor 0.5 stay the same.
    ASSERT_EQ(fonts_.drawCompiledJob(row, 100, 60, 1.0, 0.0, 0.0), 0);
    EXPECT_DOUBLE_EQ(r.x, 128);
    EXPECT_DOUBLE_EQ(r.anchorX, 0.5);
    const Box moved = LitBox(test_support::ReadBack(screen_), 0);
    EXPECT_NEAR(moved.left, 100, 3);
    // 256 is out of range, -1 is rejected, and row 200 was never compiled, so it has no font.
    EXPECT_EQ(fonts_.drawCompiledRow(0, 0, 256), -1);
    EXPECT_EQ(fonts_.drawCompiledJob(-1, 0, 0, 1, 0, 0), -1);
    EXPECT_EQ(fonts_.drawCompiledRow(0, 0, 200), -1);  // no font
}

TEST_F(FontControlTest, InlineObjects) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    const int handle = fonts_.getFontHandle("plain");
    const double a = kit::GetStringWidth("A", handle);
    const int image = test_support::SolidImage(20, 10, 255, 255, 255, 255);

    tt::textframe frame;
    TextDrawParam p;
    p.Init(kPlain, 50, 40).SetCompiledText(&frame);

    frame.set_source(0, "A$1_a$B\nC");
    int row = fonts_.drawString(p, &field_, 0, {tt::TextColourArg{0x00FF00, 0x112233}});
    const FontControl::CompiledRow* r = fonts_.getFontSlot(row);
    ASSERT_EQ(r->runs.size(), 3u);
    EXPECT_EQ(r->runs[0].colour, -1);
    EXPECT_EQ(r->runs[1].colour, 0x00FF00);
    EXPECT_EQ(r->runs[1].edgeColour, 0x112233);
    EXPECT_EQ(r->runs[2].colour, 0x00FF00);  // the colour holds across lines
    EXPECT_EQ(r->runs[2].line, 1);
    // Run 1 starts after "A", at that glyph's kit width.
    EXPECT_DOUBLE_EQ(r->runs[1].x, a);

    struct Case {
        const char* name;
        const char* source;
        tt::FormatArg arg;
        double advance;
        int images;
    };
    // Each case's advance is what the inline object adds after "A": 10 from the blank's int
    // argument, 20 from the image's width and 30 from the registered sprite's. An unknown sprite
    // adds 0 and queues no image.
    const std::vector<Case> cases = {
        {"blank", "A$1_b$B", int32_t{10}, 10, 0},
        {"graph image", "A$1_i$B", tt::TextImageArg{kGraphFamily, static_cast<StringCode>(image), 0, 1}, 20, 1},
        {"registered sprite", "A$1_i$B", tt::TextImageArg{kKnownSpriteFamily, 1, 0, 1}, 30, 1},
        {"unknown sprite", "A$1_i$B", tt::TextImageArg{kKnownSpriteFamily, 2, 0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        ClearJobs();
        frame.set_source(0, c.source);
        row = fonts_.drawString(p, &field_, 4, std::span<const tt::FormatArg>(&c.arg, 1));
        r = fonts_.getFontSlot(row);
        ASSERT_NE(r, nullptr) << c.name;
        ASSERT_EQ(r->runs.size(), 2u) << c.name;
        EXPECT_DOUBLE_EQ(r->runs[1].x, a + c.advance) << c.name;
        EXPECT_EQ(static_cast<int>(r->images.size()), c.images) << c.name;
        EXPECT_EQ(CountJobs(QueuedJob::Sprite), c.images) << c.name;
        if (c.images == 1) {
            const QueuedJob sprite = Jobs().back();
            EXPECT_EQ(sprite.priority, 4);
            // The sprite job is queued at the draw's priority 4, at the pen x of 50 plus the width
            // of "A".
            EXPECT_NEAR(sprite.x, 50 + a, 1e-9) << c.name;  // at the pen, after "A"
        }
    }
    kit::DeleteImage(image);
}

TEST_F(FontControlTest, NestedRows) {
    ASSERT_EQ(Create(kPlain, "plain.dft"), 0);
    const int handle = fonts_.getFontHandle("plain");
    TextDrawParam inner;
    inner.Init(kPlain, 0, 0).SetText("XY");
    // With a null field, compileString only lays out; it takes the first row, 0, and queues
    // nothing.
    const int nested = fonts_.compileString(inner, nullptr, 0);
    ASSERT_EQ(nested, 0);
    EXPECT_TRUE(Jobs().empty());  // compiled only

    tt::textframe frame;
    frame.set_source(0, "[$1_w$]");
    TextDrawParam p;
    p.Init(kPlain, 10, 20).SetCompiledText(&frame);
    const int row = fonts_.drawString(p, &field_, 2, {tt::NestedTextArg{nested, 0, 0}});
    ASSERT_EQ(row, 1);
    const FontControl::CompiledRow* r = fonts_.getFontSlot(row);
    const double bracket = kit::GetStringWidth("[", handle);
    // The run after the nested row starts at the bracket width plus the nested row's widest
    // figure.
    EXPECT_DOUBLE_EQ(r->runs[1].x, bracket + fonts_.getFontSlot(nested)->widest);
    const std::vector<QueuedJob> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].kind, QueuedJob::Row);
    EXPECT_EQ(jobs[1].kind, QueuedJob::CompiledJob);
    EXPECT_EQ(jobs[1].priority, 2);
    EXPECT_EQ(jobs[1].id, nested);
    // The nested row is queued as a CompiledJob after the outer Row job, at the outer priority, at
    // the pen position after "[" and at the outer y.
    EXPECT_NEAR(jobs[1].x, 10 + bracket, 1e-9);
    EXPECT_NEAR(jobs[1].y, 20, 1e-9);

    // A row that names itself is queued, but not inside itself.
    ClearJobs();
    fonts_.AgeCompiledRows();
    // Row 7 is the only old row, so it becomes the candidate and the argument names the row being
    // written.
    for (int i = 0; i < FontControl::kCompiledRows; ++i) fonts_.GetCompiledRow(i).age = i == 7 ? 30 : 1;
    const int self = fonts_.drawString(p, &field_, 2, {tt::NestedTextArg{7, 0, 0}});
    ASSERT_EQ(self, 7);
    // write_compiled_string logs a warning naming job 7, and the self-reference is skipped, so
    // only the Row job is queued.
    EXPECT_TRUE(log_.Contains("[1/WARNING: write_compiled_string()]: A fucking idiot tried to insert itself into "
                              "itself: jobnumber #7"));
    EXPECT_EQ(CountJobs(QueuedJob::CompiledJob), 0);
    EXPECT_EQ(CountJobs(QueuedJob::Row), 1);
    fonts_.drawCompiledRow(0, 0, self);
    // The same key found again goes through redo_cache, which logs the same warning and returns
    // row 7 again.
    EXPECT_EQ(fonts_.drawString(p, &field_, 2, {tt::NestedTextArg{7, 0, 0}}), 7);
    EXPECT_TRUE(log_.Contains("[1/WARNING: redo_cache()]: A fucking idiot tried to insert itself into itself: jobnumber #7"));
}

}  // namespace
