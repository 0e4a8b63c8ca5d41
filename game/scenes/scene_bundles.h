#pragma once
// The scene-script bundles: cut-scenes, opening scenes and ending scenes,
// one script per file, loaded behind the loading screen.
// Stand-in: the scripts are not parsed yet; still lacks the Cutscene, OpeningScene and EndingScene records.
#include <string>

#include "engine/core/text_bundle.h"

namespace CutsceneData {
class Bundle : public TBDataBundle_interpret_file {
public:
    static Bundle& GetInstance();
    void data_interpreter(std::string key, std::string text) override;
};
}  // namespace CutsceneData

namespace OpeningScenes {
class Bundle : public TBDataBundle_interpret_file {
public:
    static Bundle& GetInstance();
    void data_interpreter(std::string key, std::string text) override;
};
}  // namespace OpeningScenes

namespace EndingScenes {
class Bundle : public TBDataBundle_interpret_file {
public:
    static Bundle& GetInstance();
    void data_interpreter(std::string key, std::string text) override;
};
}  // namespace EndingScenes
