#pragma once
// Internal to the kit: our font-data files (".dft"). UTF-8 text, one
// `key=value` per line, lines starting with '#' are comments:
//   face       path of a TTF/TTC file, relative to the descriptor's folder
//              unless absolute (default: the packaged Noto Sans CJK face)
//   index      face index in a collection (default 0)
//   size       pixel size (required)
//   thickness  0..9 (default 3); 6 and above render bold
//   antialias  0 or 1 (default 1)
#include <string>

namespace kit::detail {

inline constexpr const char* kPackagedFace = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct FontData {
    std::string face = kPackagedFace;
    int index = 0;
    int size = 0;
    int thickness = 3;
    bool antialias = true;
};

// Parses a descriptor read from `path` (used for relative faces and in log
// lines). False, with a log line naming the file and the line, for a
// malformed line, an unknown key, a value out of range or a missing size;
// with `error` given, the line's text is kept there instead of logged (and
// no kit state is touched, so a worker thread may parse).
bool ParseFontData(const std::string& text, const std::string& path, FontData* out, std::string* error = nullptr);

// How many face files (path and face index) the fonts hold open: each is
// parsed once, whatever the number of fonts, sizes and edges using it.
int OpenedFaceCount();

}  // namespace kit::detail
