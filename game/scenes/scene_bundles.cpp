#include "game/scenes/scene_bundles.h"

#include "game/world/game_systems.h"

#include "engine/core/log.h"

namespace {
void LogSceneBundleScript(const char* source, const std::string& key, const std::string& text) {
    Log::Info(source, "Resource Identifier: %s", key.c_str());
    Log::Info(source, "data: %d bytes", static_cast<int>(text.size()));
}
}  // namespace

namespace OpeningScenes {
Bundle& Bundle::GetInstance() { return GameSystems::Current().openingScenes; }
void Bundle::data_interpreter(std::string key, std::string text) {
    LogSceneBundleScript("OpeningScenes::Bundle::data_interpreter", key, text);
}
}  // namespace OpeningScenes

namespace EndingScenes {
Bundle& Bundle::GetInstance() { return GameSystems::Current().endingScenes; }
void Bundle::data_interpreter(std::string key, std::string text) {
    LogSceneBundleScript("EndingScenes::Bundle::data_interpreter", key, text);
}
}  // namespace EndingScenes
