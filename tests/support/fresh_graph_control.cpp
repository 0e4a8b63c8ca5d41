/*
 * Puts the graph manager and the global drawing state back to a known baseline around each test.
 * ResetWorld runs in both SetUp and TearDown, so a test starts clean and leaves nothing behind for
 * the next one. Fresh adds Initialize on top of the reset; TearDown skips that step.
 */
#include "tests/support/fresh_graph_control.h"

#include "engine/base/display_settings.h"
#include "engine/base/random_generators.h"
#include "engine/media/app_class.h"
#include "engine/media/draw_job_execution.h"
#include "engine/media/font_control.h"
#include "engine/media/primitive.h"
#include "engine/shell/engine.h"
#include "kit/graphics.h"
#include "tests/support/kit_window.h"
#include "tests/support/renew.h"

namespace {

void ResetWorld() {
    test_support::Renew(GraphControl::GetInstance());
    AppClass& app = AppClass::GetInstance();
    app.SetScreenSize(1280, 720);
    DisplaySettings s;
    s.internalResolution = 1.0;
    s.windowWidth = 1280;
    s.windowHeight = 720;
    s.resolutionMagnificationRate = 1.0;
    app.SetDisplaySettings(s, true);
    FontControl::GetInstance().SetScreenScale(1.0);
    RecordedDraws().clear();
    // Recording is switched on so tests can inspect RecordedDraws after drawing.
    Engine::Current().recordDraws = true;
    Engine::Current().drawAsIfWithoutHardware = false;
    test_support::Renew(Primitive::GetInstance());
    kit::SetDrawScreen(kit::kBackBuffer);
    kit::SetDrawBlendMode(0, 255);
    kit::SetDrawBright(255, 255, 255);
    kit::SetDrawMode(kit::kDrawModeNearest);
    kit::SetPremultipliedLoad(true);
    // A fixed seed makes any draw from the global generator repeat from run to run.
    RNG_dxlib::GetInstance().Seed(1234);
}

}  // namespace

void FreshGraphControl::SetUp() {
    test_support::EnsureKitWindow();
    Fresh();
}

void FreshGraphControl::Fresh() {
    ResetWorld();
    GraphControl::GetInstance().Initialize();
}

void FreshGraphControl::TearDown() { ResetWorld(); }

void FreshGraphControl::Import(std::string text) { graphs().ImportDicData(text.data()); }
