/*
 * Tracks which engine owner is current and lends its subsystems to the lower floors: an Engine's
 * parts tables hold member addresses, and its Currency member swaps owner and tables in on
 * building and back on dropping. A default owner is made on demand, and its maker is registered
 * with the floors at static start-up.
 */
#include "engine/shell/engine.h"

#include "engine/shell/frame_steps.h"

Engine* Engine::current_ = nullptr;

// Saves the previous owner and tables before current_ changes.
Engine::Currency::Currency(Engine* owner)
    : previous_(current_),
      previousBase_(ExchangeCurrentBaseParts(&owner->baseParts_)),
      previousMedia_(ExchangeCurrentMediaParts(&owner->mediaParts_)) {
    current_ = owner;
}

// Restores what was current when this owner was built.
Engine::Currency::~Currency() {
    current_ = previous_;
    ExchangeCurrentBaseParts(previousBase_);
    ExchangeCurrentMediaParts(previousMedia_);
}

// Designators follow the part structs' field order; only addresses are taken, so members not yet
// built can be named.
Engine::Engine()
    : baseParts_{.lastTextSerial = &lastTextSerial,
                 .log = &log,
                 .appInfo = &appInfo,
                 .timeKeeper = &timeKeeper,
                 .rng = &rng,
                 .settingsStore = &settingsStore,
                 .gameStore = &gameStore,
                 .dummyLoadAnimator = &dummyLoadAnimator,
                 .profiler = &profiler,
                 .saveAnimator = &saveAnimator,
                 .frameBeginStep = &FrameBeginStep},
      mediaParts_{.steamworks = &steamworks,
                  .app = &app,
                  .systemTexts = &systemTexts,
                  .graph = &graph,
                  .primitive = &primitive,
                  .fonts = &fonts,
                  .sound = &sound,
                  .input = &input,
                  .buttonPrompts = &buttonPrompts,
                  .dummyAnnouncer = &dummyAnnouncer,
                  .gameAnnouncer = &gameAnnouncer,
                  .achievements = &achievements,
                  .onScreenDbg = &onScreenDbg,
                  .recordedDraws = &recordedDraws,
                  .recordDraws = &recordDraws,
                  .drawAsIfWithoutHardware = &drawAsIfWithoutHardware},
      currency_(this) {}

Engine::~Engine() = default;

namespace {

// Function-local static: repeated calls build one owner at most, and its constructor makes it
// current.
void MakeDefaultOwner() {
    // Never dropped: the default owner lives until the process ends.
    static Engine* const fallback = new Engine();
    (void)fallback;
}

// The floors below build the default owner through this hook. The build
// makes every program that links the engine keep this object
// (cm_engine_default_owner), though nothing else in it may be called.
const bool kDefaultOwnerRegistered = (SetDefaultOwnerMaker(&MakeDefaultOwner), true);

}  // namespace

extern "C" const bool* cm_engine_default_owner() { return &kDefaultOwnerRegistered; }

// With no owner yet, the default one is built here and is current on return.
Engine& Engine::Current() {
    if (current_ == nullptr) MakeDefaultOwner();
    return *current_;
}
