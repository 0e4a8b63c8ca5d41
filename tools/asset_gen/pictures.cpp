/*
 * Turns the pictures manifest into Picture values and paints each one as a canvas. A "picture"
 * line opens a new picture, and every other line adds a layer to the picture opened last, so the
 * order of lines matters. PaintPicture then draws those layers in manifest order on a canvas of
 * the picture's size, so a later layer covers an earlier one where they overlap.
 */
#include "tools/asset_gen/pictures.h"

#include <set>

namespace asset_gen {

bool ParsePictureManifest(const Manifest& m, std::vector<Picture>& pictures, std::string& error) {
    std::set<std::string> seen;
    for (const auto& l : m.lines) {
        const auto& f = l.fields;
        if (f[0] == "picture") {
            // WIDTH and HEIGHT are parsed only when the line has exactly four fields, so a short
            // or long picture line falls through to the error as a missing size.
            const auto w = f.size() == 4 ? ParseInt(f[2]) : std::nullopt;
            const auto h = f.size() == 4 ? ParseInt(f[3]) : std::nullopt;
            if (!w || !h || *w < 1 || *h < 1 || *w > 4096 || *h > 4096) {
                error = LineError(m, l, "expected: picture PATH WIDTH HEIGHT");
                return false;
            }
            // A path holding ".." is refused, and so is a path already used by an earlier picture,
            // because each picture is written to its own file.
            if (f[1].find("..") != std::string::npos || !seen.insert(f[1]).second) {
                error = LineError(m, l, "bad or repeated path " + f[1]);
                return false;
            }
            pictures.push_back(Picture{f[1], static_cast<int>(*w), static_cast<int>(*h), {}});
            continue;
        }
        if (pictures.empty()) {
            error = LineError(m, l, "layer before the first picture line");
            return false;
        }
        if (f.size() < 6 || f.size() > 8) {
            error = LineError(m, l, "expected: X Y W H SHAPE COLOUR [TEXTSIZE] [\"LABEL\"]");
            return false;
        }
        PictureLayer layer;
        const auto x = ParseInt(f[0]), y = ParseInt(f[1]), w = ParseInt(f[2]), h = ParseInt(f[3]);
        const auto shape = ParseShape(f[4]);
        const auto colour = ParseColour(f[5]);
        // With no TEXTSIZE field the size becomes 0, which PaintShape reads as "fit the label to
        // the layer". With 7 fields the seventh is TEXTSIZE, so a label can only come eighth.
        const auto size = f.size() > 6 ? ParseReal(f[6]) : std::optional<double>(0.0);
        if (!x || !y || !w || !h || *w < 1 || *h < 1 || !shape || !colour || !size) {
            error = LineError(m, l, "bad layer");
            return false;
        }
        layer.x = static_cast<int>(*x);
        layer.y = static_cast<int>(*y);
        layer.w = static_cast<int>(*w);
        layer.h = static_cast<int>(*h);
        layer.shape = *shape;
        layer.colour = *colour;
        layer.textSize = *size;
        if (f.size() > 7) layer.label = f[7];
        pictures.back().layers.push_back(std::move(layer));
    }
    return true;
}

Canvas PaintPicture(const Picture& p, const TextFace& face) {
    Canvas c(p.width, p.height);
    // The layers are drawn in order, so the first layer is at the bottom.
    for (const auto& l : p.layers) PaintShape(c, l.x, l.y, l.w, l.h, l.shape, l.colour, l.label, face, l.textSize);
    return c;
}

}  // namespace asset_gen
