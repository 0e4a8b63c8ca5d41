#pragma once
// Font-data descriptors (".dft"): UTF-8 text, one key=value a line.
//
// Manifest lines (fonts.txt):
//   face PATH INDEX
//       the TrueType face the descriptors below it name, up to the next face
//       line; the first face line also draws the labels of the generated
//       pictures
//   FILE SIZE THICKNESS ANTIALIAS
//       FILE below asset/ (such as font/LTG24.dft); SIZE in pixels; THICKNESS
//       0..9; ANTIALIAS 0 or 1. A twin FILE with "_HD.dft" at twice the size
//       is written beside it for large windows.
#include <string>
#include <vector>

#include "tools/asset_gen/manifest.h"

namespace asset_gen {

struct FontSpec {
    std::string file;
    std::string face;  // the face line above it
    int faceIndex = 0;
    int size = 16;
    int thickness = 3;
    int antialias = 1;
};

struct FontManifest {
    std::string face;  // the first face line: the pictures' labels
    int faceIndex = 0;
    std::vector<FontSpec> fonts;
};

bool ParseFontManifest(const Manifest& m, FontManifest& out, std::string& error);
std::string FontDescriptor(const FontSpec& font, int size);
// "font/LTG24.dft" -> "font/LTG24_HD.dft".
std::string HdFontFile(const std::string& file);

}  // namespace asset_gen
