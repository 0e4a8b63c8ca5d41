#include "engine/shell/engine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/file_handler.h"
#include "engine/shell/frame_steps.h"

namespace {

// A subsystem of each floor, as its floor hands it out and as the owner
// holds it: the floors below reach the owner through their parts tables.
struct Reached {
    const char* name;
    std::function<const void*()> viaFloor;
    std::function<const void*(const Engine&)> member;
};

const std::vector<Reached>& Subsystems() {
    static const std::vector<Reached> kRows = {
        {"base: log", [] { return &Log::GetInstance(); }, [](const Engine& e) { return &e.log; }},
        {"base: clock", [] { return &TimeKeeper::GetInstance(); }, [](const Engine& e) { return &e.timeKeeper; }},
        {"base: game store", [] { return &GameStore(); }, [](const Engine& e) { return &e.gameStore; }},
        {"base: loaders' animator", [] { return DefaultLoadAnimator(); },
         [](const Engine& e) { return static_cast<const LoadAnimatorBase*>(&e.dummyLoadAnimator); }},
        {"media: graph", [] { return &GraphControl::GetInstance(); }, [](const Engine& e) { return &e.graph; }},
        {"media: app", [] { return &AppClass::GetInstance(); }, [](const Engine& e) { return &e.app; }},
        {"media: recorded draws", [] { return &RecordedDraws(); },
         [](const Engine& e) { return &e.recordedDraws; }},
        {"shell: cheat menu", [] { return &CheatMenu::GetInstance(); },
         [](const Engine& e) { return &e.cheatMenu; }},
    };
    return kRows;
}

TEST(EngineTest, EveryFloorHandsOutTheNewestOwnersSubsystemsAndTheOlderOnesAfterItIsDropped) {
    const Engine& outer = Engine::Current();
    auto inner = std::make_unique<Engine>();
    for (const Reached& r : Subsystems()) EXPECT_EQ(r.viaFloor(), r.member(*inner)) << r.name;
    inner.reset();
    for (const Reached& r : Subsystems()) EXPECT_EQ(r.viaFloor(), r.member(outer)) << r.name;
}

// The loaders in the base wait for asynchronous loads frame by frame; each
// such frame must begin as the main loop's frames do.
TEST(EngineTest, TheLoadersWaitingFramesBeginWithTheShellsFrameBeginStep) {
    Primitive::GetInstance().plainCount = 5;
    ASSERT_NE(CurrentBaseParts().frameBeginStep, nullptr);
    CurrentBaseParts().frameBeginStep();
    EXPECT_EQ(Primitive::GetInstance().plainCount, 0);
}

}  // namespace
