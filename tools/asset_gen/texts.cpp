/*
 * Parses the text manifest into TextFile groups and writes one language's file for a group. Lines
 * are read in order: a "file" line opens a new group, and each later line is checked and appended
 * to the last group. The first bad line stops parsing with a message. TextFileContents writes a
 * '#' header, then one ID,`TEXT` line per entry.
 */
#include "tools/asset_gen/texts.h"

#include <set>

namespace asset_gen {

namespace {
// A backtick would end the quoted text early, and a line end would split the output line.
bool ValidText(const std::string& s) { return s.find_first_of("`\r\n\t") == std::string::npos; }
}  // namespace

bool ParseTextManifest(const Manifest& m, std::vector<TextFile>& files, std::string& error) {
    // Paths must be unique across the whole manifest; identifiers only within the current file,
    // since the set is cleared at each file line.
    std::set<std::string> paths;
    std::set<StringCode> ids;
    for (const auto& l : m.lines) {
        const auto& f = l.fields;
        if (f[0] == "file") {
            // The path has no dot and no leading slash because the language and extension are
            // appended to it.
            if (f.size() != 2 || f[1].empty() || f[1].find('.') != std::string::npos || f[1].front() == '/') {
                error = LineError(m, l, "expected: file PATH (no dots)");
                return false;
            }
            if (!paths.insert(f[1]).second) {
                error = LineError(m, l, "file " + f[1] + " is named twice");
                return false;
            }
            files.push_back(TextFile{f[1], {}});
            ids.clear();
            continue;
        }
        if (files.empty()) {
            error = LineError(m, l, "text before the first file line");
            return false;
        }
        if (f.size() != 3) {
            error = LineError(m, l, "expected: ID \"ENGLISH\" \"JAPANESE\"");
            return false;
        }
        // A comma would split the ID,`TEXT` line, and a leading '#' would look like the header
        // line.
        if (f[0].find_first_of(",`\r\n\t") != std::string::npos || f[0][0] == '#') {
            error = LineError(m, l, "an identifier holds no comma, backtick or tab and does not start with #");
            return false;
        }
        if (!ValidText(f[1]) || !ValidText(f[2])) {
            error = LineError(m, l, "a text holds no backtick, tab or line end (write \\n for a break)");
            return false;
        }
        // Duplicates are compared by the parsed code, not by spelling.
        if (!ids.insert(ParseCode(f[0])).second) {
            error = LineError(m, l, "identifier " + f[0] + " is listed twice in this file");
            return false;
        }
        files.back().entries.push_back(TextEntry{f[0], f[1], f[2]});
    }
    return true;
}

std::string TextFileContents(const TextFile& file, const std::string& language) {
    std::string s = "# " + file.path + " (" + language + "), written by the asset generator\n";
    for (const auto& e : file.entries)
        s += e.id + ",`" + (language == "japanese" ? e.japanese : e.english) + "`\n";
    return s;
}

}  // namespace asset_gen
