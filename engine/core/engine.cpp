#include "engine/core/engine.h"

Engine* Engine::current_ = nullptr;

Engine::Currency::Currency(Engine* owner) : previous_(current_) { current_ = owner; }

Engine::Currency::~Currency() { current_ = previous_; }

Engine::Engine() : currency_(this) {}

Engine::~Engine() = default;

Engine& Engine::Current() {
    if (current_ == nullptr) {
        // Never dropped: the default owner lives until the process ends.
        static Engine* const fallback = new Engine();
        (void)fallback;
    }
    return *current_;
}
