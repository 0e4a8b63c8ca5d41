/*
 * Runs the two steps that open and close each frame. The begin step runs Steam callbacks when the
 * handler is enabled, ages compiled text rows and polls the cheat-menu key. The end step paces the
 * frame and advances the frame counter. Both steps return 0.
 */
#include "engine/core/frame_steps.h"

#include "engine/core/app_class.h"
#include "engine/core/cheat_menu.h"
#include "engine/core/font_control.h"
#include "engine/core/time_keeper.h"
#include "engine/media/steamworks_handler.h"

int FrameBeginStep() {
    if (SteamworksHandler::GetInstance().enabled) steam::SteamAPI_RunCallbacks();
    FontControl::GetInstance().AgeCompiledRows();
    CheatMenu::GetInstance().CheckMenuKey();
    return 0;
}

int FrameEndStep() {
    TimeKeeper::GetInstance().CHRONO_Frame();
    AppClass::GetInstance().AdvanceFrameCounter();
    return 0;
}
