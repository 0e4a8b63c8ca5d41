/*
 * Joins argv into one line and splits a line back into tokens; on joining, only arguments holding
 * a space are quoted.
 */
#include "engine/base/command_line.h"

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        // A null argv entry counts as empty text.
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (arg.find(' ') != std::string_view::npos) {
            line += '"';
            line += arg;
            line += '"';
        } else {
            line += arg;
        }
    }
    return line;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> tokens;
    std::string current;
    bool quoted = false;
    for (const char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            tokens.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // Example: the line a "" gives only "a", because the quoted empty last token is dropped here.
    if (!current.empty()) tokens.push_back(std::move(current));
    return tokens;
}
