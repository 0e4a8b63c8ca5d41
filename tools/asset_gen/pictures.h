#pragma once
// Stand-alone pictures (the loading screen and the save indicator), each
// built from layers of placeholder shapes.
//
// Manifest lines (pictures.txt):
//   picture PATH WIDTH HEIGHT
//       starts a PNG picture at PATH below asset/, transparent
//   X Y W H SHAPE COLOUR [TEXTSIZE] ["LABEL"]
//       one layer of the current picture (shapes as in shapes.h); TEXTSIZE in
//       pixels, 0 or absent to fit the label to the layer
#include <string>
#include <vector>

#include "tools/asset_gen/manifest.h"
#include "tools/asset_gen/shapes.h"

namespace asset_gen {

struct PictureLayer {
    int x = 0, y = 0, w = 0, h = 0;
    Shape shape = Shape::Box;
    uint32_t colour = 0;
    double textSize = 0;
    std::string label;
};

struct Picture {
    std::string path;
    int width = 0, height = 0;
    std::vector<PictureLayer> layers;
};

bool ParsePictureManifest(const Manifest& m, std::vector<Picture>& pictures, std::string& error);
Canvas PaintPicture(const Picture& p, const TextFace& face);

}  // namespace asset_gen
