#pragma once
// The base floor's view of the engine owner. The owner (engine/shell/engine.h)
// lives above this floor and holds every subsystem; before it builds any of
// them it points a BaseParts at its own members and makes it current, so that
// every `GetInstance()` of this floor hands out the current owner's instance,
// also while the owner's members are built and dropped.
#include <cstdint>

class AppInfo;
class Log;
class LoadAnimatorBase;
class Profiler;
class RNG_dxlib;
class SaveFileHandler;
class TestSaveAccessAnimator;
class TimeKeeper;

struct BaseParts {
    // The serial number of the compiled text made last.
    uint64_t* lastTextSerial = nullptr;
    Log* log = nullptr;
    AppInfo* appInfo = nullptr;
    TimeKeeper* timeKeeper = nullptr;
    RNG_dxlib* rng = nullptr;
    SaveFileHandler* settingsStore = nullptr;
    SaveFileHandler* gameStore = nullptr;
    // The animator every loader starts with.
    LoadAnimatorBase* dummyLoadAnimator = nullptr;
    Profiler* profiler = nullptr;
    TestSaveAccessAnimator* saveAnimator = nullptr;
    // The system steps at the start of a frame, run by the loaders once per
    // frame they wait for asynchronous loads (the main loop's own step).
    int (*frameBeginStep)() = nullptr;
};

// The current owner's parts. When no owner was built, the default owner is
// built first (see SetDefaultOwnerMaker).
BaseParts& CurrentBaseParts();
// Makes `parts` current (null: none); returns the parts current before.
BaseParts* ExchangeCurrentBaseParts(BaseParts* parts);

// Builds the default owner of a program that builds none (a benchmark, a
// fuzz entry); the owner's floor registers it, kept until the process ends.
void SetDefaultOwnerMaker(void (*maker)());
