#include "game/scenes/scene_bundles.h"

#include "game/world/game_systems.h"

#include "engine/core/log.h"

namespace {
void LogScript(const char* source, const std::string& key, const std::string& text) {
    Log::Info(source, "Resource Identifier: %s", key.c_str());
    Log::Info(source, "data: %d bytes", static_cast<int>(text.size()));
}
}  // namespace

namespace CutsceneData {
Bundle& Bundle::GetInstance() { return GameSystems::Current().cutscenes; }
void Bundle::data_interpreter(std::string key, std::string text) {
    LogScript("CutsceneData::Bundle::data_interpreter", key, text);
}
}  // namespace CutsceneData

namespace OpeningScenes {
Bundle& Bundle::GetInstance() { return GameSystems::Current().openingScenes; }
void Bundle::data_interpreter(std::string key, std::string text) {
    LogScript("OpeningScenes::Bundle::data_interpreter", key, text);
}
}  // namespace OpeningScenes

namespace EndingScenes {
Bundle& Bundle::GetInstance() { return GameSystems::Current().endingScenes; }
void Bundle::data_interpreter(std::string key, std::string text) {
    LogScript("EndingScenes::Bundle::data_interpreter", key, text);
}
}  // namespace EndingScenes
