// The entry of every test binary: each test runs with fresh owners of the
// layers the binary links, built before the test's fixture and dropped after
// it, so nothing a test leaves behind reaches the next one. Built once per
// layer: the kit's tests own nothing, the engine's own an Engine, the game's
// an Engine and a GameSystems.
#include <gtest/gtest.h>

#include <memory>

#if defined(CM_TEST_OWNERS_ENGINE) || defined(CM_TEST_OWNERS_GAME)
#include "engine/shell/engine.h"
#endif
#if defined(CM_TEST_OWNERS_GAME)
#include "game/assembly/game_systems.h"
#endif

namespace {

#if defined(CM_TEST_OWNERS_ENGINE) || defined(CM_TEST_OWNERS_GAME)
class FreshOwners : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        engine_ = std::make_unique<Engine>();
#if defined(CM_TEST_OWNERS_GAME)
        game_ = std::make_unique<GameSystems>();
#endif
    }
    void OnTestEnd(const testing::TestInfo&) override {
#if defined(CM_TEST_OWNERS_GAME)
        game_.reset();
#endif
        engine_.reset();
    }

private:
    std::unique_ptr<Engine> engine_;
#if defined(CM_TEST_OWNERS_GAME)
    std::unique_ptr<GameSystems> game_;
#endif
};
#endif

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#if defined(CM_TEST_OWNERS_ENGINE) || defined(CM_TEST_OWNERS_GAME)
    testing::UnitTest::GetInstance()->listeners().Append(new FreshOwners);
#endif
    return RUN_ALL_TESTS();
}
