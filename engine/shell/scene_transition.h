#pragma once
// What the main loop does after a scene's frame. A scene answers each frame
// with one of these; each names the loop's next step, whichever scene gives
// it.
#include <cstdint>

enum class SceneTransition : uint8_t {
    // The same scene runs again next frame. First, so that a value-initialised
    // transition (an entry left null) stays.
    Stay,
    // The game scene, with the game initialised for a new run.
    StartRun,
    // As StartRun, then the worlds cleared and the stage the scene set (the
    // game object's scenario and stage) started.
    StartRunAtSetStage,
    // The game scene, with the training run's set-up.
    StartTrainingRun,
    // The main menu.
    BackToTitle,
    // The ending scene, with the ending that fits the finished run started
    // (none when no ending fits).
    PlayRunEnding,
    // The game scene at the staff roll, behind its screen transition.
    StartStaffRoll,
    // The frames end after this one; a normal end.
    Quit,
    // The frames end at once, without the rest of the frame; the program
    // ends with -1.
    Fatal,
};
