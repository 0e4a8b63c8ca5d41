#pragma once
// Manifests are plain text, one record per line: fields separated by blanks,
// a field in double quotes may hold blanks, '#' starts a comment line. Every
// fault names its file and line so a bad edit fails the build loudly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/string_code.h"

namespace asset_gen {

struct ManifestLine {
    int number = 0;                    // 1-based line number in its file
    std::vector<std::string> fields;   // quotes removed
};

struct Manifest {
    std::string path;
    std::vector<ManifestLine> lines;   // comments and blank lines left out
};

// Splits one line into fields; false (with `error` set) on an unclosed quote.
bool SplitManifestFields(const std::string& line, std::vector<std::string>& fields, std::string& error);

// Reads a manifest file; false with `error` set when it cannot be read or a
// line is malformed.
bool ReadManifest(const std::string& path, Manifest& out, std::string& error);
bool ParseManifestText(const std::string& path, const std::string& text, Manifest& out, std::string& error);

// "file:line: message".
std::string LineError(const Manifest& m, const ManifestLine& l, const std::string& message);

// A code field: "0x" + hex digits is taken literally, anything else is a name
// whose StrCode is the code.
StringCode ParseCode(const std::string& field);
// True when `name` is "0x" followed by exactly 16 hex digits: the loaders
// register such names under the number itself.
bool IsLiteralCodeName(const std::string& name);
// The "0x" + 16 hex digit spelling of a code.
std::string CodeName(StringCode code);

std::optional<int64_t> ParseInt(const std::string& field);     // decimal or 0x hex
std::optional<double> ParseReal(const std::string& field);
// 0xRRGGBB (opaque) or 0xAARRGGBB; returned as 0xAARRGGBB.
std::optional<uint32_t> ParseColour(const std::string& field);

}  // namespace asset_gen
