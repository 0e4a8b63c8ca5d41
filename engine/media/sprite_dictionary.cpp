/*
 * Parses the sprite dictionary text into GraphControl's sprite registrations and slice lists.
 * ImportDicData splits the text into lines and takes the first non-comment line as the header that
 * gives the version. It normalizes each later line, then sends '@' rows to ImportListRow and rows
 * with the version's exact column count to ImportSpriteRow. ImportSpriteRow reads the columns
 * through the ColumnsOf table, calls RegisterSprite and collects the families of sliced sprites.
 * ResolveSliceList runs for those families only after every line is read, so list rows may come
 * after the sprites that use them.
 */
#include "engine/media/sprite_dictionary.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/text_helpers.h"
#include "engine/media/graph_control.h"

namespace {

constexpr const char* kSource = "GraphControl::ImportDicData";

// Leading decimal integer, 0 when there is none.
long long LeadingInteger(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return value;
}

// Clamps to int32_t: '3000000000' gives INT32_MAX, and an empty or non-numeric field gives 0.
int32_t LeadingInt32(const std::string& text) {
    const long long value = LeadingInteger(text);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

double LeadingDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Decimal, "0x" hexadecimal or leading-"0" octal.
uint64_t AutoBaseCode(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 0); }

// A substring match: 'Yes', 'YesNo' and 'xYes' all count, while 'yes' does not.
bool HasYes(const std::string& text) { return text.find("Yes") != std::string::npos; }

// Up to 8 group numbers joined by '+'. Each token is read whole; empty
// tokens are skipped and numbers outside 0..511 ignored.
AssetGroupSet ParseGroups(const std::string& text) {
    AssetGroupSet groups;
    int taken = 0;
    size_t start = 0;
    // The '<=' also reads the token after the last '+': '1+3+' gives groups 1 and 3 plus an empty
    // last token. The limit counts only non-empty tokens, so a ninth number is dropped.
    while (start <= text.size() && taken < 8) {
        size_t end = text.find('+', start);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(start, end - start);
        if (!token.empty()) {
            ++taken;
            const long long group = LeadingInteger(token);
            if (group >= 0 && group < AssetGroupSet::kGroupCount) groups.Set(static_cast<int>(group));
        }
        start = end + 1;
    }
    return groups;
}

// Column positions (0-based) of one dictionary version; -1: not present.
struct Columns {
    int count;
    int serial, family, id, path, x, y, width, height, left, right, top, bottom, alternate, scale, mipmap, dot, cut,
        compressed;
};
const Columns* ColumnsOf(int version) {
    // Each row holds, in struct order, the column count and then the column indices; column 0
    // always carries the groups. Version 2 adds the serial, version 3 the alternate id and version
    // 4 the compressed flag.
    static const Columns kColumns[] = {
        {16, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1, 12, 13, 14, 15, -1},
        {17, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, 13, 14, 15, 16, -1},
        {18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, -1},
        {19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
    };
    // Returns nullptr for any other version, so callers check the result before using it.
    return version >= 1 && version <= 4 ? &kColumns[version - 1] : nullptr;
}

}  // namespace

void GraphControl::ImportListRow(const std::string& row) {
    const size_t keyStart = row.find(',');
    // A row without a key and a second comma adds nothing: '@,5' creates no list.
    if (keyStart == std::string::npos) return;
    const size_t keyEnd = row.find(',', keyStart + 1);
    if (keyEnd == std::string::npos) return;
    // strtoull with base 0 reads '0x10' as 16 and '010' as 8.
    const uint64_t key = AutoBaseCode(row.substr(keyStart + 1, keyEnd - keyStart - 1));
    // operator[] creates an empty slot, which is filled just below. Later rows for the same key
    // append to the same list.
    std::unique_ptr<SliceList>& slot = sliceLists[key];
    if (!slot) slot = std::make_unique<SliceList>();
    size_t start = keyEnd + 1;
    while (true) {
        size_t end = row.find(',', start);
        if (end == std::string::npos) end = row.size();
        // Every token counts, so a trailing comma appends id 0.
        const uint64_t id = AutoBaseCode(row.substr(start, end - start));
        slot->ids.push_back(id);
        Log::Info(kSource, "Added %llu to %llu", static_cast<unsigned long long>(id),
                  static_cast<unsigned long long>(key));
        if (end == row.size()) break;
        start = end + 1;
    }
}

void GraphControl::ImportSpriteRow(int line, int version, const std::vector<std::string>& fields,
                                   std::vector<uint64_t>& cutFamilies) {
    // Needs a version from 1 to 4. ImportDicData calls this only after ColumnsOf succeeded and the
    // field count matched.
    const Columns& c = *ColumnsOf(version);
    if (version >= 2) {
        Log::Info(kSource, "Line %d -- isDotSprite: `%s` isCutSprite: `%s`", line, fields[c.dot].c_str(),
                  fields[c.cut].c_str());
    }
    const AssetGroupSet groups = ParseGroups(fields[0]);
    // Version 1 has no serial column, so its sprites take kAutomaticSerial.
    const int32_t serial = c.serial >= 0 ? LeadingInt32(fields[c.serial]) : kAutomaticSerial;
    const uint64_t family = AutoBaseCode(fields[c.family]);
    const uint64_t id = AutoBaseCode(fields[c.id]);
    std::string path = fields[c.path];
    const int32_t x = LeadingInt32(fields[c.x]);
    const int32_t y = LeadingInt32(fields[c.y]);
    const int32_t width = LeadingInt32(fields[c.width]);
    const int32_t height = LeadingInt32(fields[c.height]);
    const int32_t left = LeadingInt32(fields[c.left]);
    const int32_t right = LeadingInt32(fields[c.right]);
    const int32_t top = LeadingInt32(fields[c.top]);
    const int32_t bottom = LeadingInt32(fields[c.bottom]);
    const int32_t alternateId = c.alternate >= 0 ? LeadingInt32(fields[c.alternate]) : -1;
    // The cell is the image part with its margins; a row whose cell does not
    // fit the record's 32-bit sizes is no sprite the sheets can hold.
    const int64_t cellWidth = int64_t{width} + left + right;
    // For example, width 100 with margins 2 and 2 makes a cell of 104. The sum runs in 64 bits, so
    // huge margins are caught rather than wrapping.
    const int64_t cellHeight = int64_t{height} + top + bottom;
    if (cellWidth != static_cast<int32_t>(cellWidth) || cellHeight != static_cast<int32_t>(cellHeight)) {
        Log::Warning(kSource, "Line %d -- スプライトの大きさが範囲外です (%lld x %lld)。この行を無視します...", line,
                     static_cast<long long>(cellWidth), static_cast<long long>(cellHeight));
        return;
    }

    double scaleX = 0.0, scaleY = 0.0;
    const std::string& scale = fields[c.scale];
    // Only version 2 and later read 'WxH': '2x3' gives 2 and 3. In version 1, '2x3' reads as 2 for
    // both axes.
    const size_t by = version >= 2 ? scale.find('x') : std::string::npos;
    if (by != std::string::npos) {
        scaleX = LeadingDouble(scale.substr(0, by));
        scaleY = LeadingDouble(scale.substr(by + 1));
    } else {
        scaleX = scaleY = LeadingDouble(scale);
    }
    const double mipmapFactor = LeadingDouble(fields[c.mipmap]);

    uint64_t flags = 0;
    if (HasYes(fields[c.dot])) flags |= kSpriteFlagDot;
    if (HasYes(fields[c.cut])) {
        flags |= kSpriteFlagSliced;
        // Recorded once per sliced row, so a family with several sliced rows is resolved several
        // times.
        cutFamilies.push_back(family);
    }
    static constexpr std::string_view kPlaceholder = ".---";
    // Only version 4 has the compressed column, so the '.---' ending is replaced only there. For
    // example, 'a.---' becomes 'a.dds' with kSpriteFlagPma when the column says Yes and compressed
    // files are in use, and 'a.png' otherwise.
    if (c.compressed >= 0 && path.ends_with(kPlaceholder)) {
        path.resize(path.size() - kPlaceholder.size());
        if (HasYes(fields[c.compressed]) && usingAssetFileType == UsingGraphicAssetFiles::Compressed) {
            path += ".dds";
            flags |= kSpriteFlagPma;
        } else {
            path += ".png";
        }
    }
    // The cell size goes in as the width and height. A mipmap factor above 0 passes 1 together
    // with that factor; otherwise 0 is passed.
    RegisterSprite(family, id, path.c_str(), x, y, static_cast<int32_t>(cellWidth), static_cast<int32_t>(cellHeight),
                   left, top, right, bottom, scaleX, scaleY, flags, groups, mipmapFactor > 0.0 ? 1 : 0, mipmapFactor, serial,
                   alternateId);
}

int GraphControl::ImportDicData(void* data) {
    switch (usingAssetFileType) {
        case UsingGraphicAssetFiles::Compressed:
            Log::Info(kSource, "usingAssetFileType == UsingGraphicAssetFiles::Compressed");
            break;
        case UsingGraphicAssetFiles::Raw:
            Log::Info(kSource, "usingAssetFileType == UsingGraphicAssetFiles::Raw");
            break;
        default:
            Log::Info(kSource, "usingAssetFileType == Unknown fucking value (%d)", static_cast<int>(usingAssetFileType));
            break;
    }
    const char* text = static_cast<const char*>(data);
    // The asset type is logged even when there is no text, and null data counts as success.
    if (text == nullptr) return 0;

    int version = 0;
    int lineNumber = 0;
    std::vector<uint64_t> cutFamilies;
    // 19 is the widest row, version 4's. SplitToBuffers writes into these strings, and the
    // pointers stay valid because fields is never resized.
    std::vector<std::string> fields(19);
    std::vector<std::string*> buffers;
    for (std::string& f : fields) buffers.push_back(&f);

    const char* p = text;
    while (*p != '\0') {
        const char* end = p;
        while (*end != '\0' && *end != '\n') ++end;
        std::string line(p, end);
        p = *end == '\n' ? end + 1 : end;
        ++lineNumber;
        // The '#' test runs before spaces and tabs are removed, so only a '#' in the very first
        // byte makes a comment.
        if (!line.empty() && line[0] == '#') continue;
        EraseAll(line, "\xE3\x80\x80");  // full-width space
        EraseAll(line, "\t");
        EraseAll(line, "\r");
        EraseAll(line, "\n");

        // The version stays 0 while the header's fifth field reads as no number, so each following
        // line is tried as the header again. A short header is logged but still read.
        if (version == 0) {
            std::string headerFields[5];
            int count = SplitToBuffers(line.c_str(), " ",
                                       {&headerFields[0], &headerFields[1], &headerFields[2], &headerFields[3],
                                        &headerFields[4]});
            if (count < 0) count = 0;
            if (count < 5) {
                Log::Error(kSource, "Line %d -- バージョン表記が正しくありません（引数個数: %d）", lineNumber, count);
            }
            version = LeadingInt32(headerFields[4]);
            Log::Info(kSource, "Line %d -- バージョン指定: %d (%s)", lineNumber, version, headerFields[4].c_str());
            continue;
        }

        // The header is split on spaces before this point. Data rows lose all their spaces, and
        // empty columns become '-', which reads as 0 and contains no 'Yes'.
        EraseAll(line, " ");
        ReplaceAll(line, ",,", ",-,");
        if (!line.empty() && line[0] == '@') {
            if (version >= 1) ImportListRow(line);
            continue;
        }
        const Columns* columns = ColumnsOf(version);
        // With a version outside 1 to 4, every sprite row is skipped, while list rows are still
        // read.
        if (columns == nullptr) continue;
        const int count = SplitToBuffers(line.c_str(), ",", std::span<std::string* const>(buffers));
        // The count must match exactly, for example 19 for version 4. A row with an extra or a
        // missing column is dropped whole.
        if (count != columns->count) {
            Log::Warning(kSource, "Line %d -- 引数の数が異なります: %d 個 (!=%d)。この行を無視します...", lineNumber,
                         count, columns->count);
            continue;
        }
        ImportSpriteRow(lineNumber, version, fields, cutFamilies);
    }
    // Runs after every line is read, so list rows anywhere in the file are available to each
    // sliced family.
    for (const uint64_t family : cutFamilies) ResolveSliceList(family);
    // Rows that fail only log; the result is 0 either way.
    return 0;
}
