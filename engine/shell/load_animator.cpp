/*
 * Draws one frame of a loading screen per call. Each animator queues its pictures and text into
 * its own draw field, shoots the field into a screen, presents it over a black window and then
 * advances its counters. The fade counter, divided by a frame count, gives the smoothstep slide;
 * the frame counter gives the bounce. Init must run before the start-up screen's first draw,
 * because it creates the font and loads the pictures that draw uses. The in-game screen builds its
 * field only at its first draw.
 */
#include "engine/shell/load_animator.h"

#include "engine/base/look_basics.h"
#include "engine/shell/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/text_draw_param.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_field.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/text_bundle.h"
#include "kit/graphics.h"
#include "kit/random.h"
#include "kit/shapes.h"

namespace {

constexpr StringCode kLoadingFont = StrCode("loading-text");
constexpr StringCode kMainScreen = StrCode("main-screen");
constexpr StringCode kOverlayScreen = StrCode("overlay-screen");
constexpr StringCode kBackgroundLayer = StrCode("background-layer");
// |sin| repeats every half turn, so the bounce is 0 at frame 0, peaks at 1 at frame 10 and is back
// to 0 at frame 20.
constexpr double kPulsePerFrame = 0.15707963249999998;  // a period of 20 frames
constexpr int kInitFadeFrames = 20;
constexpr int kInitFadeTarget = 21;
constexpr int kIngameFadeFrames = 8;
constexpr int kDimFrames = 256;

// A picture queued at priority 0, white, unscaled, anchored by (ox, oy).
void QueuePicture(DrawField& field, int image, int colour, double x, double y, double ox, double oy) {
    field.queueGraphJob({.graph = image, .x = x, .y = y, .originX = ox, .originY = oy, .color = colour});
}

// Any language other than Japanese gets the English pictures.
bool Japanese() { return AppClass::GetInstance().GetLanguage() == StrCode("japanese"); }

// The field's three priorities shot into the cleared screen; the back
// buffer is the target again afterwards.
void ShootInto(DrawField& field, StringCode screen) {
    GraphControl::GetInstance().SelectScreen(screen);
    kit::ClearDrawScreen();
    field.shoot(screen, 0, 2, 0.0, 0.0, 1.0);
    kit::SetDrawScreen(kit::kBackBuffer);
}

// A black box over the whole window on the current target.
void BlackOverWindow(int blendParam) {
    const AppClass& app = AppClass::GetInstance();
    kit::SetDrawBlendMode(kBlendPremultAlpha, blendParam);
    kit::DrawFillBox(0, 0, app.GetWindowWidth(), app.GetWindowHeight(), 0x000000);
}

}  // namespace

void LoadScreenAnimator::InitField(DrawField& field) {
    const AppClass& app = AppClass::GetInstance();
    DrawFieldSettings settings;
    settings.priorityCount = 3;
    settings.spriteJobReserve = 1000;
    settings.fastJobReserve = 4000;
    settings.name = "";
    settings.width = app.GetScreenWidth();
    settings.height = app.GetScreenHeight();
    field.initialize(settings);
}

void LoadScreenAnimator::Init() {
    fadeCounter.value = 0;
    frameCounter = 0;
    Log::Info("createFont", "フォント %s を作成します", "loading-text");
    FontControl::GetInstance().createFont(kLoadingFont, "asset/loading/[NAA]PixelMP12.dft", 1, -1, 0, 0);
    SystemTextHolder::GetInstance().LoadRootDirectory("asset/loading/text");
    kit::SetAsyncLoad(false);
    // Init is shared by both screens, but only the start-up screen has pictures and a field. On
    // any other animator the cast gives null, and the call stops after the font and the texts.
    auto* screen = dynamic_cast<LoadAnimator_Init*>(this);
    if (screen == nullptr) return;
    screen->loadingJapanese = kit::LoadImage("asset/loading/loading_now.png");
    screen->loadingEnglish = kit::LoadImage("asset/loading/loading_now_en.png");
    // A random draw of 1 picks the second warning picture; any other result picks the first.
    const bool second = kit::RandDraw(1) == 1;
    screen->warningPicture = kit::LoadImage(second ? "asset/loading/warning_2.png" : "asset/loading/warning.png");
    screen->warningTextJapanese = kit::LoadImage("asset/loading/warning_txt.png");
    screen->warningTextEnglish = kit::LoadImage("asset/loading/warning_txt_en.png");
    InitField(*screen->field);
}

bool LoadScreenAnimator::StepClosing() {
    fadeCounter.StepToward(-1);
    fadeCounter.StepToward(-1);
    return fadeCounter.value < 0;
}

// For example, a counter of 4 over 8 frames passes 0.5 to the smoothstep.
double LoadScreenAnimator::Slide(int frames) const {
    return SmoothStep01SlopeFirst(fadeCounter.value / static_cast<double>(frames));
}

double LoadScreenAnimator::Pulse() const {
    return std::clamp(std::fabs(std::sin(frameCounter * kPulsePerFrame)), 0.0, 1.0);
}

LoadAnimator_Init& LoadAnimator_Init::GetInstance() { return Engine::Current().initAnimator; }

LoadAnimator_Init::LoadAnimator_Init() : field(std::make_unique<DrawField>(3)) {}
LoadAnimator_Init::~LoadAnimator_Init() = default;

int LoadAnimator_Init::draw(int done, int total) {
    const AppClass& app = AppClass::GetInstance();
    const double w = app.GetScreenWidth();
    const double h = app.GetScreenHeight();
    const bool japanese = Japanese();
    const int loading = japanese ? loadingJapanese : loadingEnglish;
    const int warningText = japanese ? warningTextJapanese : warningTextEnglish;

    const double s = Slide(kInitFadeFrames);
    // The loading picture is gated on the warning picture too. Once ReleasePictures has set the
    // handles back to -1, nothing but the text is queued.
    if (warningPicture != -1) {
        // The picture is anchored by its bottom-right corner at the screen's corner. With s at 0
        // it sits 160 pixels below the bottom edge; with s at 1 it rests on the edge and bounces
        // up to 25 pixels.
        QueuePicture(*field, loading, kWhite, w, h + 160.0 - 160.0 * s - 25.0 * Pulse(), 1.0, 1.0);
        // The warning picture slides up from 720 pixels down to the top of the screen as s goes
        // from 0 to 1.
        QueuePicture(*field, warningPicture, kWhite, 0.0, 720.0 - 720.0 * s, 0.0, 0.0);
        QueuePicture(*field, warningText, kWhite, 0.0, 160.0 - 160.0 * s, 0.0, 0.0);
    }

    TextDrawParam param;
    // The text is anchored at its top centre, so it is centred on x 640. The two format arguments
    // are the done and total counts passed to draw.
    param.Init(kLoadingFont, 640.0, 685.0);
    param.SetCompiledText(static_cast<tt::textframe*>(SystemTextHolder::GetInstance().GetText(statusText)));
    param.SetAnchor(0.5, 0.0);
    param.SetColor(kWhite, 0);
    FontControl::GetInstance().drawString(param, field.get(), 2,
                                          {tt::FormatArg(int32_t{done}), tt::FormatArg(int32_t{total})});

    kit::SetDrawMode(kit::kDrawModeBilinear);
    // A full-strength black box on the back buffer. The presented screens are then drawn over
    // black, not over the last frame.
    BlackOverWindow(255);

    ShootInto(*field, kMainScreen);
    AppClass::GetInstance().PresentScreens(0, {kMainScreen});

    // The counters advance after drawing, so the first frame is drawn with a fade of 0 and a
    // bounce of 0.
    fadeCounter.StepToward(kInitFadeTarget);
    ++frameCounter;
    return 0;
}

void LoadAnimator_Init::ReleasePictures() {
    for (int* picture : {&loadingJapanese, &loadingEnglish, &warningPicture, &warningTextJapanese, &warningTextEnglish}) {
        // Each handle is reset to -1 whether or not it was deleted, so a second call deletes
        // nothing.
        if (*picture != -1) kit::DeleteImage(*picture);
        *picture = -1;
    }
}

LoadAnimator_Ingame& LoadAnimator_Ingame::GetInstance() { return Engine::Current().ingameAnimator; }

LoadAnimator_Ingame::LoadAnimator_Ingame() : field(std::make_unique<DrawField>(3)) {}
LoadAnimator_Ingame::~LoadAnimator_Ingame() = default;

void LoadAnimator_Ingame::Setup() {
    fadeCounter.value = 0;
    kit::SetAsyncLoad(false);
    loadingJapanese = kit::LoadImage("asset/loading/loading_now.png");
    loadingEnglish = kit::LoadImage("asset/loading/loading_now_en.png");
    fieldReady = false;
}

int LoadAnimator_Ingame::draw(int, int) {
    // The field is initialised here, once, on the first draw.
    if (!fieldReady) {
        InitField(*field);
        fieldReady = true;
    }
    const AppClass& app = AppClass::GetInstance();
    const int loading = Japanese() ? loadingJapanese : loadingEnglish;
    const double s = Slide(kIngameFadeFrames);
    // Truncated to whole pixels. With a screen 1280 wide, s at 0 puts the picture's right edge at
    // 1600, off screen; s at 1 puts it at 1280.
    const int x = static_cast<int>(app.GetScreenWidth() + 320.0 - 320.0 * s);
    const int y = static_cast<int>(app.GetScreenHeight() - 25.0 * Pulse());
    // The black copy at (x, y), with the white copy two pixels up and left, gives the picture a
    // drop shadow.
    QueuePicture(*field, loading, 0x000000, x, y, 1.0, 1.0);  // the shadow
    QueuePicture(*field, loading, kWhite, x - 2, y - 2, 1.0, 1.0);

    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawMode(kit::kDrawModeBilinear);
    BlackOverWindow(255);

    ShootInto(*field, kOverlayScreen);
    // The last game picture stays visible under the overlay.
    AppClass::GetInstance().PresentScreens(0, {kBackgroundLayer, kMainScreen, kOverlayScreen});

    // The dim alpha (2 − a)·a·64 eases out. It is 0 at frame 0, 48 at frame 128 (a = 0.5) and 64
    // from frame 256 onward.
    const double a = std::clamp(frameCounter / static_cast<double>(kDimFrames), 0.0, 1.0);
    BlackOverWindow(static_cast<int>((2.0 - a) * a * 64.0));
    // The overlay is presented again after the dimming box, so the loading picture is drawn above
    // the dimming.
    AppClass::GetInstance().PresentScreens(-1, {kOverlayScreen});

    fadeCounter.StepToward(kIngameFadeFrames);
    ++frameCounter;
    return 0;
}
