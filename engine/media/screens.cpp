/*
 * Keeps named off-screen render targets keyed by the string code of their name, each with a
 * logical width, the shared logical height, a scale and a kit screen graph sized from those and,
 * when the screen follows it, the internal scale. A graph is made at registration or, for screens
 * stored to be made on first use, when ScreenGraph or SelectScreen first needs it. Selecting a
 * screen points the kit's draw target at its graph and copies its size and scale into drawGlobals
 * and the font scale; PushScreen and PopScreen keep a stack of codes and fall back to the back
 * buffer when it empties. RecreateScreens rebuilds owned graphs and repoints borrowed ones, and
 * work screens are shared by graph size.
 */
#include "engine/media/screens.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/base/string_code.h"
#include "engine/media/app_class.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "kit/graphics.h"

namespace {

constexpr size_t kMaxScreenName = 255;

// Clears a screen graph and puts the previous draw target back.
void ClearGraph(int graph) {
    // -1 is a graph that was not made or failed to be made; nothing is cleared.
    if (graph == -1) return;
    // The earlier target is put back, so clearing a new graph never moves where the caller draws.
    const int previous = kit::GetDrawScreen();
    kit::SetDrawScreen(graph);
    kit::ClearDrawScreen();
    kit::SetDrawScreen(previous);
}

// The back buffer as draw target, at the application's size and scale 1.
void SelectBackBuffer() {
    const AppClass& app = AppClass::GetInstance();
    DrawGlobals& drawGlobals = GraphControl::GetInstance().drawGlobals;
    kit::SetDrawScreen(kit::kBackBuffer);
    drawGlobals.drawAreaWidth = app.GetScreenWidth();
    drawGlobals.drawAreaHeight = app.GetScreenHeight();
    // The back buffer is unscaled, so both scale factors go to 1 together; Primitive's X, Y and
    // Size read drawScale.
    drawGlobals.drawScale = 1.0;
    drawGlobals.inverseDrawScale = 1.0;
}

// The graph's size at the current internal scale.
void SizeScreenGraph(ScreenInfo& screen) {
    const double s = screen.followsInternalScale ? AppClass::GetInstance().GetInternalScale() : 1.0;
    // Logical width 1280 at internal scale 1.5 and screen scale 0.5 gives a 960-pixel graph. The
    // height always comes from the shared logical height constant.
    screen.graphWidth = static_cast<int>(screen.logicalWidth * s * screen.scale);
    screen.graphHeight = static_cast<int>(GraphControl::kLogicalScreenHeight * s * screen.scale);
}

}  // namespace

void GraphControl::MakeScreenGraph(ScreenInfo& screen) {
    SizeScreenGraph(screen);
    // If the kit cannot make the screen the handle stays -1 and ClearGraph skips it.
    screen.graphHandle = kit::MakeScreen(screen.graphWidth, screen.graphHeight, true);
    ClearGraph(screen.graphHandle);
    // Blends into the screen may use work screens of its size.
    if (screen.keepsWorkScreens) GetWorkScreens(screen.graphWidth, screen.graphHeight, true);
}

int GraphControl::CreateScreen(const char* name, double scale) {
    const uint64_t code = StrCode(name ? name : "");
    // An existing code is refused here, while RegisterScreen replaces it; a null name is hashed as
    // the empty name.
    if (screens.contains(code)) return -1;
    return RegisterScreen(name, code, 1280, true, true, scale);
}

int GraphControl::CreateScreenOnFirstUse(const char* name, double scale) {
    const uint64_t code = StrCode(name ? name : "");
    if (screens.contains(code)) return -1;
    // Same as CreateScreen, but the graph is only sized now and made when the screen is first
    // used.
    return StoreScreen(name, code, 1280, true, true, scale, true);
}

int GraphControl::RegisterScreen(const char* name, uint64_t code, int logicalWidth, bool keepsWorkScreens,
                                 bool followsInternalScale, double scale) {
    return StoreScreen(name, code, logicalWidth, keepsWorkScreens, followsInternalScale, scale, false);
}

int GraphControl::StoreScreen(const char* name, uint64_t code, int logicalWidth, bool keepsWorkScreens,
                              bool followsInternalScale, double scale, bool graphOnFirstUse) {
    ScreenInfo screen;
    screen.name = name ? name : "";
    // Names longer than 255 characters are cut to 255.
    if (screen.name.size() > kMaxScreenName) screen.name.resize(kMaxScreenName);
    screen.logicalWidth = logicalWidth;
    screen.logicalHeight = kLogicalScreenHeight;
    screen.scale = scale;
    screen.borrowedGraph = false;
    screen.keepsWorkScreens = keepsWorkScreens;
    screen.followsInternalScale = followsInternalScale;
    screen.graphOnFirstUse = graphOnFirstUse;
    if (graphOnFirstUse) {
        SizeScreenGraph(screen);
    } else {
        MakeScreenGraph(screen);
    }

    const auto found = screens.find(code);
    if (found != screens.end()) {
        // The record is replaced in place, so a current screen stays valid.
        if (!found->second.borrowedGraph && found->second.graphHandle != -1) kit::DeleteImage(found->second.graphHandle);
        found->second = std::move(screen);
    } else {
        screens.emplace(code, std::move(screen));
    }
    // The first screen stored becomes the default for GetScreenOrDefault; replacing screens later
    // does not change it.
    if (!hasDefaultScreen) {
        defaultScreen = code;
        hasDefaultScreen = true;
    }
    return 0;
}

int GraphControl::RecreateScreens() {
    std::vector<std::pair<int, int>> replaced;  // old graph, new graph
    // Owned screens come first, recording each old handle with its new one, so the second pass has
    // every replacement.
    for (auto& [code, screen] : screens) {
        if (screen.borrowedGraph) continue;
        const int old = screen.graphHandle;
        if (old == -1 && screen.graphOnFirstUse) {
            SizeScreenGraph(screen);  // still unused: made at the new size when first selected
            continue;
        }
        if (old != -1) kit::DeleteImage(old);
        MakeScreenGraph(screen);
        replaced.emplace_back(old, screen.graphHandle);
    }
    for (auto& [code, screen] : screens) {
        // A borrowed graph that pointed at a replaced handle moves to its replacement; one
        // pointing at anything else keeps its handle.
        if (!screen.borrowedGraph) continue;
        for (const auto& [old, now] : replaced) {
            if (old != -1 && screen.graphHandle == old) {
                screen.graphHandle = now;
                break;
            }
        }
    }
    // Runs after every graph has its new size, so only sizes that no screen keeps now lose their
    // screens.
    ReleaseUnkeptWorkScreens();
    return 0;
}

// Work screens of a size that no screen keeps any more stay registered but
// give their screens back; a blend into a target of that size makes them
// again.
void GraphControl::ReleaseUnkeptWorkScreens() {
    for (auto it = workScreens.begin(); it != workScreens.end(); ++it) {
        WorkScreens& work = it.value();
        bool kept = false;
        for (const auto& [code, screen] : screens) {
            // A size is kept when any screen that keeps work screens has a graph of exactly that
            // width and height.
            kept = kept || (screen.keepsWorkScreens && screen.graphWidth == work.width &&
                            screen.graphHeight == work.height);
        }
        if (kept) continue;
        // The entry stays with every handle at -1, so UseWorkScreens still finds the size and
        // makes screens again as needed.
        for (int& graph : work.screens) {
            if (graph != -1) kit::DeleteImage(graph);
            graph = -1;
        }
    }
}

void GraphControl::TakeScreenState(ScreenInfo& screen) {
    drawGlobals.drawAreaWidth = screen.logicalWidth;
    drawGlobals.drawAreaHeight = screen.logicalHeight;
    drawGlobals.drawScale = screen.scale;
    drawGlobals.inverseDrawScale = 1.0 / screen.scale;
    FontControl::GetInstance().SetScreenScale(screen.scale);
    // Only the state is taken; the kit's draw target is not changed here.
    currentScreen = &screen;
}

int GraphControl::ScreenGraph(uint64_t code) {
    ScreenInfo* screen = FindScreen(code);
    if (screen == nullptr) return -1;
    // An owned screen not made yet is made here, so asking for the handle counts as its first use.
    if (screen->graphHandle == -1 && screen->graphOnFirstUse && !screen->borrowedGraph) MakeScreenGraph(*screen);
    return screen->graphHandle;
}

void GraphControl::ReleaseScreenGraph(uint64_t code) {
    ScreenInfo* screen = FindScreen(code);
    // Only owned graphs of first-use screens are given back; the next ScreenGraph or SelectScreen
    // makes one again at the current size.
    if (screen == nullptr || !screen->graphOnFirstUse || screen->borrowedGraph || screen->graphHandle == -1) return;
    kit::DeleteImage(screen->graphHandle);
    screen->graphHandle = -1;
}

int GraphControl::SelectScreen(uint64_t code) {
    ScreenInfo* screen = FindScreen(code);
    // Unknown code: the back buffer becomes the target and -1 tells the caller.
    if (screen == nullptr) {
        SelectBackBuffer();
        return -1;
    }
    if (screen->graphHandle == -1 && screen->graphOnFirstUse && !screen->borrowedGraph) MakeScreenGraph(*screen);
    kit::SetDrawScreen(screen->graphHandle);
    TakeScreenState(*screen);
    return 0;
}

int GraphControl::ClearScreenIfDrawn(uint64_t code) {
    ScreenInfo* screen = FindScreen(code);
    if (screen == nullptr) {
        SelectBackBuffer();
        return -1;
    }
    TakeScreenState(*screen);
    // The screen's state is taken even when nothing is cleared; the draw target moves to the graph
    // only when it exists and is not blank.
    if (screen->graphHandle != -1 && !kit::IsScreenBlank(screen->graphHandle)) {
        kit::SetDrawScreen(screen->graphHandle);
        kit::ClearDrawScreen();
    }
    return 0;
}

int GraphControl::PushScreen(uint64_t code) {
    // Unknown codes are not pushed, so the stack holds only codes that existed when pushed.
    if (FindScreen(code) == nullptr) return -1;
    screenStack.push_back(code);
    SelectScreen(code);
    return 0;
}

void GraphControl::PopScreen() {
    // Popping an empty stack still falls back to the back buffer, font scale 1 and no current
    // screen.
    if (screenStack.empty()) {
        SelectBackBuffer();
        FontControl::GetInstance().SetScreenScale(1.0);
        currentScreen = nullptr;
        return;
    }
    screenStack.pop_back();
    if (screenStack.empty()) {
        SelectBackBuffer();
        currentScreen = nullptr;
        return;
    }
    // The new top is selected again, making its graph if it was not made yet.
    SelectScreen(screenStack.back());
}

int GraphControl::PushScreenWithoutDrawing(uint64_t code) {
    ScreenInfo* screen = FindScreen(code);
    if (screen == nullptr) return -1;
    screenStack.push_back(code);
    // The stack and draw globals follow the screen, but the kit's draw target stays where it was.
    TakeScreenState(*screen);
    return 0;
}

WorkScreens* GraphControl::GetWorkScreens(int width, int height, bool create) {
    // Width goes in the high 16 bits with the height added below it: 1920 x 1080 gives (1920 <<
    // 16) + 1080. Keys stay distinct only while the height is below 65536.
    const int32_t key = static_cast<int32_t>((static_cast<uint32_t>(width) << 16) + static_cast<uint32_t>(height));
    const auto found = workScreens.find(key);
    if (found != workScreens.end()) return &found.value();
    // A lookup with create false never adds an entry.
    if (!create) return nullptr;
    WorkScreens work;
    work.width = width;
    work.height = height;
    return &workScreens.emplace(key, work).first.value();
}

WorkScreens* GraphControl::UseWorkScreens(int width, int height, int count) {
    WorkScreens* work = GetWorkScreens(width, height, false);
    if (work == nullptr) return nullptr;
    // Each screen is a whole target's pixels: made only once a draw needs it.
    const int made = std::clamp(count, 0, static_cast<int>(std::size(work->screens)));
    for (int i = 0; i < made; ++i) {
        int& screen = work->screens[i];
        if (screen == -1) screen = kit::MakeScreen(width, height, true);
        // On failure null is returned; screens made earlier in the loop stay in the entry.
        if (screen == -1) return nullptr;
    }
    return work;
}

ScreenInfo* GraphControl::FindScreen(uint64_t code) {
    const auto it = screens.find(code);
    return it == screens.end() ? nullptr : &it->second;
}

const ScreenInfo* GraphControl::FindScreen(uint64_t code) const {
    const auto it = screens.find(code);
    return it == screens.end() ? nullptr : &it->second;
}

const ScreenInfo* GraphControl::GetScreenOrDefault(uint64_t code) const {
    // Code 0 always means the default; an unknown code falls back to it too, and with no screen
    // ever stored the result is null.
    if (code != 0) {
        if (const ScreenInfo* screen = FindScreen(code)) return screen;
    }
    return hasDefaultScreen ? FindScreen(defaultScreen) : nullptr;
}
