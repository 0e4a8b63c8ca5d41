/*
 * Reads the font manifest into a FontManifest and writes each font's descriptor text. Face lines
 * set the face for the font lines after them, and the first face line also becomes the manifest's
 * own face; each font line is checked and becomes a FontSpec naming its current face.
 * FontDescriptor takes the size apart from the spec, so one spec can be written at its own size
 * and, under HdFontFile's name, at another.
 */
#include "tools/asset_gen/font_descriptors.h"

#include <set>

namespace asset_gen {

bool ParseFontManifest(const Manifest& m, FontManifest& out, std::string& error) {
    std::set<std::string> seen;
    std::string face;
    int faceIndex = 0;
    for (const auto& l : m.lines) {
        const auto& f = l.fields;
        if (f[0] == "face") {
            // A face line needs exactly three fields; any other count leaves the index empty and
            // the line is refused.
            const auto index = f.size() == 3 ? ParseInt(f[2]) : std::nullopt;
            if (!index || *index < 0) {
                error = LineError(m, l, "expected: face PATH INDEX");
                return false;
            }
            face = f[1];
            faceIndex = static_cast<int>(*index);
            // Only the first face line sets out.face, and only if the caller's FontManifest has no
            // face yet.
            if (out.face.empty()) {
                out.face = face;
                out.faceIndex = faceIndex;
            }
            continue;
        }
        if (face.empty()) {
            error = LineError(m, l, "a font before the first face line");
            return false;
        }
        if (f.size() != 4) {
            error = LineError(m, l, "expected: FILE SIZE THICKNESS ANTIALIAS");
            return false;
        }
        const auto size = ParseInt(f[1]), thickness = ParseInt(f[2]), aa = ParseInt(f[3]);
        if (!size || *size < 4 || *size > 200 || !thickness || *thickness < 0 || *thickness > 9 || !aa ||
            (*aa != 0 && *aa != 1)) {
            error = LineError(m, l, "SIZE 4..200, THICKNESS 0..9, ANTIALIAS 0 or 1");
            return false;
        }
        const std::string ext = ".dft";
        // The name must be longer than ".dft", end in it and hold no ".."; HdFontFile relies on
        // the ending when it drops the last four characters.
        if (f[0].size() <= ext.size() || f[0].compare(f[0].size() - ext.size(), ext.size(), ext) != 0 ||
            f[0].find("..") != std::string::npos || !seen.insert(f[0]).second) {
            error = LineError(m, l, "FILE must end in .dft and be listed once");
            return false;
        }
        out.fonts.push_back(FontSpec{f[0], face, faceIndex, static_cast<int>(*size), static_cast<int>(*thickness),
                                     static_cast<int>(*aa)});
    }
    return true;
}

std::string FontDescriptor(const FontSpec& font, int size) {
    std::string s = "# " + font.file + ": placeholder font data written by the asset generator\n";
    s += "face=" + font.face + "\n";
    s += "index=" + std::to_string(font.faceIndex) + "\n";
    s += "size=" + std::to_string(size) + "\n";
    s += "thickness=" + std::to_string(font.thickness) + "\n";
    s += "antialias=" + std::to_string(font.antialias) + "\n";
    return s;
}

std::string HdFontFile(const std::string& file) { return file.substr(0, file.size() - 4) + "_HD.dft"; }

}  // namespace asset_gen
