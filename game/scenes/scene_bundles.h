#pragma once
// The scene-script bundles: cut-scenes, opening scenes and ending scenes,
// one script per file, loaded behind the loading screen.
// Stand-in: the opening and ending scripts are not parsed yet; still lacks the OpeningScene and
// EndingScene records. The cut-scene bundle is in cutscene_data.h.
#include <string>

#include "engine/core/text_bundle.h"
#include "game/scenes/cutscene_data.h"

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
