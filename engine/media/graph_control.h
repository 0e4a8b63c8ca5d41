#pragma once
// Named screens: kit screen graphs kept by the code of their name, sized by
// the application's internal scale and rebuilt when it changes.
// Stand-in: still lacks sprites, the screen stack and selection, work screens
// and the circular-sprite caches.
#include <cstdint>
#include <map>
#include <string>

struct ScreenInfo {
    std::string name;
    int graphHandle = -1;
    int logicalWidth = 0;
    int logicalHeight = 0;
    int graphWidth = 0;
    int graphHeight = 0;
    double scale = 1.0;
    bool followsInternalScale = true;
};

class GraphControl {
public:
    static GraphControl& GetInstance();

    // A screen of logical size 1280 x 720 that follows the internal scale.
    // 0, or -1 when a screen of that name exists or the kit cannot make it.
    int CreateScreen(const char* name, double scale);
    // Makes every screen's graph again at the current internal scale. 0.
    int RecreateScreens();

    // The screen of `code`; null when there is none.
    const ScreenInfo* FindScreen(uint64_t code) const;
    // The screen of `code`, or the default screen (the first one created)
    // for code 0 or an unknown code; null while there are no screens.
    const ScreenInfo* GetScreenOrDefault(uint64_t code) const;

private:
    GraphControl() = default;

    void MakeGraph(ScreenInfo& screen);

    // Ordered by code so that rebuilding runs in a fixed order.
    std::map<uint64_t, ScreenInfo> screens;
    uint64_t defaultScreen = 0;
    bool hasDefault = false;
};
