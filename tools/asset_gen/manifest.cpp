/*
 * Splits manifest text into lines of blank-separated fields, dropping blank and '#' lines while
 * keeping each kept line's 1-based number for LineError messages. The remaining functions each
 * read one field as a code, integer, real or colour, refusing a field that does not fit its form
 * as a whole.
 */
#include "tools/asset_gen/manifest.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace asset_gen {

bool SplitManifestFields(const std::string& line, std::vector<std::string>& fields, std::string& error) {
    fields.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        // A quoted field runs to the next double quote with no escapes, so it can hold blanks but
        // never a quote; "" gives an empty field.
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "unclosed quote";
                return false;
            }
            fields.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // An unquoted field runs to the next blank, so a quote inside it, as in a"b, stays part of
        // the field.
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        fields.push_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

bool ParseManifestText(const std::string& path, const std::string& text, Manifest& out, std::string& error) {
    out.path = path;
    out.lines.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // The count includes skipped lines, so numbers match the file.
        ++number;
        // Strips the carriage return of CRLF line ends; ReadManifest opens the file in binary
        // mode, so that character reaches this point.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        // Only a line whose first non-blank character is '#' is a comment; a '#' later in a line
        // belongs to a field.
        if (first == std::string::npos || line[first] == '#') continue;
        ManifestLine l;
        l.number = number;
        std::string why;
        if (!SplitManifestFields(line, l.fields, why)) {
            error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        }
        out.lines.push_back(std::move(l));
    }
    return true;
}

bool ReadManifest(const std::string& path, Manifest& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    return ParseManifestText(path, s.str(), out, error);
}

std::string LineError(const Manifest& m, const ManifestLine& l, const std::string& message) {
    return m.path + ":" + std::to_string(l.number) + ": " + message;
}

namespace {
bool IsHexDigits(const std::string& s, std::size_t from) {
    // At least one digit is needed, so a bare "0x" fails.
    if (from >= s.size()) return false;
    for (std::size_t i = from; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}
bool HasHexPrefix(const std::string& s) { return s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'); }
}  // namespace

StringCode ParseCode(const std::string& field) {
    // Up to 16 hex digits are taken as the number itself, so "0x1f" gives 31; a longer or non-hex
    // field starting with 0x is hashed by StrCode like any name.
    if (HasHexPrefix(field) && field.size() <= 18 && IsHexDigits(field, 2))
        return std::strtoull(field.c_str() + 2, nullptr, 16);
    return StrCode(field);
}

bool IsLiteralCodeName(const std::string& name) {
    // Exactly 16 digits, the form CodeName writes, so a code written by CodeName reads back
    // through ParseCode as the same number.
    return name.size() == 18 && HasHexPrefix(name) && IsHexDigits(name, 2);
}

std::string CodeName(StringCode code) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(code));
    return buf;
}

std::optional<int64_t> ParseInt(const std::string& field) {
    if (field.empty()) return std::nullopt;
    char* end = nullptr;
    long long v = 0;
    if (HasHexPrefix(field)) {
        if (!IsHexDigits(field, 2)) return std::nullopt;
        v = static_cast<long long>(std::strtoull(field.c_str() + 2, &end, 16));
    } else {
        v = std::strtoll(field.c_str(), &end, 10);
    }
    // The whole field must be consumed: "12a" is refused, and so is "-0x5", read in base 10 as
    // "-0" and stopping at 'x'.
    if (!end || *end != '\0') return std::nullopt;
    return v;
}

std::optional<double> ParseReal(const std::string& field) {
    if (field.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    if (!end || *end != '\0') return std::nullopt;
    return v;
}

std::optional<uint32_t> ParseColour(const std::string& field) {
    if (!HasHexPrefix(field) || !IsHexDigits(field, 2)) return std::nullopt;
    const std::size_t digits = field.size() - 2;
    const auto v = static_cast<uint32_t>(std::strtoul(field.c_str() + 2, nullptr, 16));
    // "0x336699" becomes 0xff336699; any count but six or eight digits is refused.
    if (digits == 6) return 0xff000000u | v;
    if (digits == 8) return v;
    return std::nullopt;
}

}  // namespace asset_gen
