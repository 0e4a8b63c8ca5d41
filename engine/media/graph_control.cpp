#include "engine/media/graph_control.h"

#include "engine/core/app_class.h"
#include "engine/core/string_code.h"
#include "kit/graphics.h"

GraphControl& GraphControl::GetInstance() {
    static GraphControl instance;
    return instance;
}

void GraphControl::MakeGraph(ScreenInfo& screen) {
    const double s = screen.followsInternalScale ? AppClass::GetInstance().GetInternalScale() : 1.0;
    screen.graphWidth = static_cast<int>(screen.logicalWidth * s * screen.scale);
    screen.graphHeight = static_cast<int>(screen.logicalHeight * s * screen.scale);
    screen.graphHandle = kit::MakeScreen(screen.graphWidth, screen.graphHeight, true);
    if (screen.graphHandle == -1) return;
    const int previous = kit::GetDrawScreen();
    kit::SetDrawScreen(screen.graphHandle);
    kit::ClearDrawScreen();
    kit::SetDrawScreen(previous);
}

int GraphControl::CreateScreen(const char* name, double scale) {
    const uint64_t code = StrCode(name);
    if (screens.contains(code)) return -1;
    ScreenInfo screen;
    screen.name = name ? name : "";
    screen.logicalWidth = 1280;
    screen.logicalHeight = 720;
    screen.scale = scale;
    MakeGraph(screen);
    if (screen.graphHandle == -1) return -1;
    screens.emplace(code, std::move(screen));
    if (!hasDefault) {
        defaultScreen = code;
        hasDefault = true;
    }
    return 0;
}

int GraphControl::RecreateScreens() {
    for (auto& [code, screen] : screens) {
        if (screen.graphHandle != -1) kit::DeleteImage(screen.graphHandle);
        MakeGraph(screen);
    }
    return 0;
}

const ScreenInfo* GraphControl::FindScreen(uint64_t code) const {
    const auto it = screens.find(code);
    return it == screens.end() ? nullptr : &it->second;
}

const ScreenInfo* GraphControl::GetScreenOrDefault(uint64_t code) const {
    if (code != 0) {
        if (const ScreenInfo* screen = FindScreen(code)) return screen;
    }
    return hasDefault ? FindScreen(defaultScreen) : nullptr;
}
