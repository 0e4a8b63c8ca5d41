#pragma once
// Sprite sheets and the sprite dictionary "sprites/spdict.txt" (newest
// dictionary version) from the sprites manifest.
//
// Manifest lines:
//   sheet NAME GROUPS
//       the rows below go onto "sprites/NAME.png"; GROUPS is the dictionary's
//       groups column, such as 0 or 2+20
//   FAMILY ID WIDTH HEIGHT SHAPE COLOUR [FLAGS] ["LABEL"]
//       FAMILY and ID: "0x" hex taken literally, decimal for ids, any other
//       word stands for its StrCode; SHAPE as in shapes.h, or "glyphs" with ID
//       "ascii" for one WIDTH x HEIGHT cell per printable ASCII byte (ids 0x20
//       to 0x7e); COLOUR 0xRRGGBB or 0xAARRGGBB; FLAGS "-" or a comma list of
//       "dot" (drawn nearest-neighbour) and "scale=SX" or "scale=SXxSY".
// Every cell has a transparent gutter of kGutter pixels on each side.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/string_code.h"
#include "tools/asset_gen/manifest.h"
#include "tools/asset_gen/shapes.h"
#include "tools/asset_gen/text_face.h"

namespace asset_gen {

inline constexpr int kGutter = 2;
inline constexpr int kSheetWidth = 512;

struct SpriteEntry {
    StringCode family = 0;
    StringCode id = 0;
    int width = 0, height = 0;
    bool glyph = false;      // one glyph of an ASCII family
    Shape shape = Shape::Box;
    uint32_t colour = 0;
    bool dot = false;
    std::string scale = "1";
    std::string label;
    // Filled by layout.
    int x = 0, y = 0;
};

struct SpriteSheet {
    std::string name;      // file is sprites/<name>.png
    std::string groups;
    std::vector<SpriteEntry> sprites;
    int width = 0, height = 0;
};

bool ParseSpriteManifest(const Manifest& m, std::vector<SpriteSheet>& sheets, std::string& error);
// Places every cell (shelf packing in manifest order) and sets sheet sizes.
void LayOutSheet(SpriteSheet& sheet);
// The dictionary text for the laid-out sheets.
std::string SpriteDictionaryText(const std::vector<SpriteSheet>& sheets);
Canvas PaintSheet(const SpriteSheet& sheet, const TextFace& face);

}  // namespace asset_gen
