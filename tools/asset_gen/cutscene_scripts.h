#pragma once
// Scene scripts: one file per scene and language below a scene folder, in
// the cut-scene script format (a header line opens an event; its text lines
// start with a TAB, a ruby line with "R" TAB, a sound line with "S" TAB).
//
// Manifest lines (cutscenes.txt):
//   folder PATH
//       the scenes below go to PATH/ID.english.txt and PATH/ID.japanese.txt
//       (PATH below asset/, such as text/cutscenes)
//   scene ID
//       a scene; ID is its identifier, a name or "0x" + 16 hex digits for a
//       scene known only by its code
//   event HEADER
//       an event's header line, the same in both languages
//       (TYPE@[f]PLACEMENT:ACTOR;xX yY; with any trailing part left out)
//   text "ENGLISH" "JAPANESE"
//       a text line of the event (at most three an event)
//   ruby "ENGLISH" "JAPANESE"
//       the reading printed above the event's next text line
//   sound NAME
//       the event's sound name
#include <string>
#include <vector>

#include "tools/asset_gen/manifest.h"

namespace asset_gen {

// Text lines one event may hold (the reader refuses a fourth).
inline constexpr int kSceneScriptMaxLines = 3;

struct SceneScriptLine {
    enum class Kind { Header, Text, Ruby, Sound };
    Kind kind = Kind::Header;
    std::string english;   // the header or sound name for both languages
    std::string japanese;
};

struct SceneScript {
    std::string folder;  // below asset/
    std::string id;
    std::vector<SceneScriptLine> lines;
};

bool ParseSceneScriptManifest(const Manifest& m, std::vector<SceneScript>& scenes, std::string& error);
// The contents of one language's file ("english" or "japanese").
std::string SceneScriptContents(const SceneScript& scene, const std::string& language);
// PATH/ID.LANGUAGE.txt below asset/.
std::string SceneScriptPath(const SceneScript& scene, const std::string& language);

}  // namespace asset_gen
