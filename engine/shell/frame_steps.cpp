/*
 * Runs the fixed system work at the start and end of every frame, for the main loop and the
 * waiting loaders alike. The end step first carries out the pending group requests of the engine's
 * two loader slots, in slot order, and only then ages caches, paces and counts the frame.
 */
#include "engine/shell/frame_steps.h"

#include "engine/shell/engine.h"

#include "engine/base/time_keeper.h"
#include "engine/media/app_class.h"
#include "engine/media/font_control.h"
#include "engine/media/graph_control.h"
#include "engine/media/primitive.h"
#include "engine/media/sound_control.h"
#include "engine/media/steamworks_handler.h"
#include "engine/shell/cheat_menu.h"

// The slots live on the current engine, so a test can swap a loader for its own or empty a slot to
// null.
std::array<FileHandler*, 2>& FrameEndLoaders() { return Engine::Current().frameEndLoaders; }

int FrameBeginStep() {
    if (SteamworksHandler::GetInstance().enabled) steam::SteamAPI_RunCallbacks();
    FontControl::GetInstance().AgeCompiledRows();
    CheatMenu::GetInstance().CheckMenuKey();
    Primitive::GetInstance().ResetCounts();
    return 0;
}

int FrameEndStep() {
    // Groups asked for during the frame are loaded now, between two frames,
    // so no frame draws with half of them.
    for (FileHandler* loader : FrameEndLoaders()) {
        if (loader == nullptr || !loader->requestPending) continue;
        // Each loader's own flags choose whether other groups unload and whether the load runs
        // asynchronously. A failure returns at once, so a later slot keeps its requests and the
        // frame is neither paced nor counted.
        if (loader->ProcessPendingRequests(loader->unloadOthers != 0, loader->loadAsync != 0) == -1) return -1;
    }
    GraphControl::GetInstance().AgeCircularCaches();
    TimeKeeper::GetInstance().CHRONO_Frame();
    AppClass::GetInstance().AdvanceFrameCounter();
    return 0;
}
