#pragma once
// The placeholder looks: every sprite and picture is one of these shapes in
// one colour, optionally labelled, so a person can tell things apart at game
// scale.
#include <cstdint>
#include <optional>
#include <string>

#include "tools/asset_gen/canvas.h"
#include "tools/asset_gen/text_face.h"

namespace asset_gen {

enum class Shape {
    Box,          // filled rectangle
    Panel,        // filled rectangle with a light border (UI pieces)
    Disc,         // bright disc with a light core (bullets)
    FigureLeft,   // body and head with a white facing mark (player, enemies)
    FigureRight,
    FigureUp,
    FigureDown,
    Icon,         // rounded square with its label (items)
    Star,         // rounded square with a lighter five-pointed star turning
                  // about the cell's exact centre (star bullets, which spin)
    Label,        // the label alone on transparency, in the shape's colour
    Spinner,      // a ring with a gap, which shows turning
    Ring,         // a closed ring, no centre (circular gauges sweep it)
    Band,         // a hilly band along the bottom, light posts across it,
                  // clear above (background layers; tiles across its width);
                  // its label small, where the HUD leaves the layer seen
};

// Names as written in the manifests: box, panel, disc, figure-left,
// figure-right, figure-up, figure-down, icon, star, label, spinner, ring,
// band.
std::optional<Shape> ParseShape(const std::string& name);

// Paints the shape into the rectangle. `textSize` 0 picks a size from the
// rectangle. Labels use the two-character sequence backslash-n for line breaks.
void PaintShape(Canvas& canvas, int x, int y, int w, int h, Shape shape, uint32_t colour, const std::string& label,
                const TextFace& face, double textSize = 0);

}  // namespace asset_gen
