#pragma once
// Text resource files in English and Japanese, one text per line in the
// system-text line format: IDENTIFIER,`TEXT`
//
// Manifest lines (texts.txt):
//   file PATH
//       the entries below go to PATH.english.txt and PATH.japanese.txt (PATH
//       below asset/, such as text/misc/system)
//   ID "ENGLISH" "JAPANESE"
//       ID is the identifier whose StrCode the loader keys the text by ("0x" +
//       16 hex digits for a text known only by its code); a text may hold the
//       two characters backslash-n for a line break and parameter tokens such
//       as $1_d$, never a backtick.
#include <string>
#include <vector>

#include "tools/asset_gen/manifest.h"

namespace asset_gen {

struct TextEntry {
    std::string id;
    std::string english;
    std::string japanese;
};

struct TextFile {
    std::string path;  // below asset/, without language and extension
    std::vector<TextEntry> entries;
};

bool ParseTextManifest(const Manifest& m, std::vector<TextFile>& files, std::string& error);
// The contents of one language's file ("english" or "japanese").
std::string TextFileContents(const TextFile& file, const std::string& language);

}  // namespace asset_gen
