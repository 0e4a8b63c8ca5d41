// The entry of every test binary: each test runs with a fresh engine owner
// and a fresh game owner, built before the test's fixture and dropped after
// it, so nothing a test leaves behind reaches the next one.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "game/world/game_systems.h"

namespace {

class FreshOwners : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        engine_ = std::make_unique<Engine>();
        game_ = std::make_unique<GameSystems>();
    }
    void OnTestEnd(const testing::TestInfo&) override {
        game_.reset();
        engine_.reset();
    }

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<GameSystems> game_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshOwners);
    return RUN_ALL_TESTS();
}
