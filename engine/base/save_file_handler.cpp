/*
 * Converts the stores to and from a flat little-endian image and moves images between files.
 * BuildImage writes a 64-byte header, fixed records sorted by (category, key), string records and
 * a zero tail. LoadFromPointer checks the version, then CheckImage validates every announced
 * record and the exact tail against the length before MergeFixedRecords and ParseV1 read without
 * bounds checks. LoadFromFile remembers a file that exists but fails to load, and WriteToFile
 * renames it to a free backup name before its first overwrite.
 */
#include "engine/base/save_file_handler.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <tuple>
#include <vector>

#include "engine/base/base_parts.h"
#include "engine/base/log.h"
#include "engine/base/user_notice.h"
#include "kit/files.h"

namespace {

// Source tags shared by every log line of loading and writing.
constexpr const char* kLoadSource = "SaveFileHandler::LoadFromPointer";
constexpr const char* kWriteSource = "SaveFileHandler::WriteToFile";

// Little-endian: byte i holds bits 8i to 8i+7, so PutU32(p, 0x01020304) writes 04 03 02 01.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v = 0;
    // Starts from the most significant byte and shifts down, so it exactly inverts PutU32.
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
uint64_t ReadU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

template <typename T>
using Table = SaveFileHandler::Table<T>;

template <typename T>
size_t CountRecords(const Table<T>& table) {
    // Sums the keys of every category; an empty category adds nothing.
    size_t n = 0;
    for (const auto& [category, keys] : table) n += keys.size();
    return n;
}

// The records of a kind sorted by (category, key): files are reproducible
// whatever the maps' iteration order.
template <typename T>
std::vector<std::tuple<StringCode, StringCode, const T*>> SortedRecords(const Table<T>& table) {
    std::vector<std::tuple<StringCode, StringCode, const T*>> out;
    out.reserve(CountRecords(table));
    for (const auto& [category, keys] : table)
        for (const auto& [key, value] : keys) out.emplace_back(category, key, &value);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    return out;
}

// Writes the fixed records of one kind at `p` and returns the end.
template <typename T, typename Encode>
uint8_t* WriteFixed(uint8_t* p, const Table<T>& table, Encode encode) {
    for (const auto& [category, key, value] : SortedRecords(table)) {
        PutU64(p, category);
        PutU64(p + 8, key);
        // The caller's size computation must have reserved kFixedRecordSize bytes for each record,
        // since nothing here checks the buffer end.
        PutU64(p + 16, encode(*value));
        p += SaveFileHandler::kFixedRecordSize;
    }
    return p;
}

// Reads `count` fixed records from `p`, `step` bytes apart; returns the end.
template <typename T, typename Decode>
const uint8_t* MergeFixed(const uint8_t* p, uint32_t count, int step, Table<T>& table, Decode decode) {
    // operator[] creates the category and key when absent and overwrites an existing value, so
    // merged records replace what the store held.
    for (uint32_t i = 0; i < count; ++i, p += step) table[ReadU64(p)][ReadU64(p + 8)] = decode(p + 16);
    return p;
}

template <typename T>
bool Has(const Table<T>& table, StringCode category, StringCode key) {
    const auto it = table.find(category);
    return it != table.end() && it->second.find(key) != it->second.end();
}

struct Counts {
    uint32_t ints = 0, doubles = 0, codes = 0, words = 0, strings = 0;
};

Counts ReadCounts(const uint8_t* image, int version) {
    Counts c;
    c.ints = ReadU32(image + 8);
    c.doubles = ReadU32(image + 12);
    c.codes = ReadU32(image + 16);
    // Version 0 images give zero words and strings whatever bytes 20 to 27 hold, so those bytes
    // are never trusted there.
    if (version == 1) {
        c.words = ReadU32(image + 20);
        c.strings = ReadU32(image + 24);
    }
    return c;
}

// The end of the string records that start at `end`, each checked to lie
// inside the image with a length a store string can have; 0 (logged) when
// one does not.
uint64_t StringRecordsEnd(const uint8_t* image, size_t length, uint64_t end, uint32_t strings) {
    for (uint32_t i = 0; i < strings; ++i) {
        // The head is checked before the length at end + 16 is read, so that read always stays
        // inside the image.
        if (end + SaveFileHandler::kStringRecordHead > length) {
            Log::Error(kLoadSource, "壊れたセーブデータです: 文字列レコード %u がファイル末尾を越えます", i);
            return 0;
        }
        const uint32_t n = ReadU32(image + end + 16);
        if (n > SaveFileHandler::kMaxStringSize) {
            Log::Error(kLoadSource, "壊れたセーブデータです: 文字列レコード %u が長すぎます (%u バイト)", i, n);
            return 0;
        }
        // 64-bit arithmetic cannot wrap here, because end is at most length and n at most
        // kMaxStringSize.
        end += SaveFileHandler::kStringRecordHead + uint64_t{n};
        if (end > length) {
            Log::Error(kLoadSource, "壊れたセーブデータです: 文字列レコード %u がファイル末尾を越えます", i);
            return 0;
        }
    }
    return end;
}

// The file holds its image exactly: after the last record comes the zero
// tail (192 bytes and 4 more per string record) and nothing else. A count
// with one bit lost or a version byte that no longer matches the records
// shows here. (Unused in the fuzz canary's build, which drops it.)
[[maybe_unused]] bool CheckExactTail(const uint8_t* image, size_t length, uint64_t recordsEnd, uint32_t strings) {
    // For example, two strings after records ending at 200 require a length of exactly 200 + 192 +
    // 8 = 400 bytes.
    const uint64_t expected = recordsEnd + SaveFileHandler::kTailSize + 4 * uint64_t{strings};
    if (length != expected) {
        Log::Error(kLoadSource, "壊れたセーブデータです: ファイルは %zu バイト、ヘッダからは %llu バイト", length,
                   static_cast<unsigned long long>(expected));
        return false;
    }
    for (uint64_t at = recordsEnd; at < length; ++at) {
        if (image[at] != 0) {
            Log::Error(kLoadSource, "壊れたセーブデータです: 末尾のオフセット %llu が 0 ではありません",
                       static_cast<unsigned long long>(at));
            return false;
        }
    }
    return true;
}

// Checks the image against its length before anything is merged: the record
// size the format defines, every record the header announces inside the
// image, and the exact length and zero tail that follow from the header. The
// merge that follows reads without bounds checks. Logs the fault.
bool CheckImage(const uint8_t* image, size_t length, int version) {
    if (length < static_cast<size_t>(SaveFileHandler::kHeaderSize)) {
        Log::Error(kLoadSource, "壊れたセーブデータです: ヘッダより短い (%zu バイト)", length);
        return false;
    }
    // Byte 1 serves as the stride of every later read, so any value other than the format's record
    // size would misplace them all.
    const int step = image[1];
    if (step != SaveFileHandler::kFixedRecordSize) {
        Log::Error(kLoadSource, "壊れたセーブデータです: レコードサイズ %d", step);
        return false;
    }
    const Counts c = ReadCounts(image, version);
    // The counts are summed in 64 bits, so four counts near 2^32 cannot wrap into a small end.
    const uint64_t fixed = uint64_t{c.ints} + c.doubles + c.codes + c.words;
    // For example, 3 ints and 2 doubles put the end of the fixed records at 64 + 5 × 24 = 184.
    const uint64_t fixedEnd = SaveFileHandler::kHeaderSize + fixed * static_cast<uint64_t>(step);
    // CM_FUZZ_CANARY is defined only for the fuzz target save_image_fuzz_canary,
    // which compiles this file again without the length checks: every fuzzing
    // run shows that the save-image fuzzer catches their loss (an
    // out-of-bounds read in the merge) within its time. Every other build
    // keeps them.
#ifndef CM_FUZZ_CANARY
    if (fixedEnd > length) {
        Log::Error(kLoadSource, "壊れたセーブデータです: レコード数が大きすぎます (%zu バイト)", length);
        return false;
    }
#endif
    const uint64_t recordsEnd = StringRecordsEnd(image, length, fixedEnd, c.strings);
    // Zero can only mean failure, because a real end is at least kHeaderSize.
    if (recordsEnd == 0) return false;
#ifndef CM_FUZZ_CANARY
    if (!CheckExactTail(image, length, recordsEnd, c.strings)) return false;
#endif
    return true;
}

// Reinterprets the low 32 bits as signed, undoing the zero extension of writing: 0xFFFFFFFF reads
// back as -1.
int32_t DecodeInt(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }
uint64_t DecodeU64(const uint8_t* p) { return ReadU64(p); }
// A bit-pattern round trip, so negative zero and NaN payloads come back unchanged.
double DecodeDouble(const uint8_t* p) { return std::bit_cast<double>(ReadU64(p)); }

// The first free backup name of a file: NAME.bak, NAME.bak2, NAME.bak3, ...
std::string BackupName(const std::string& fileName) {
    std::string name = fileName + ".bak";
    std::error_code ec;
    // Tries up to ".bak999"; a filesystem error makes exists return false, so that name is taken
    // as free.
    for (int i = 2; std::filesystem::exists(name, ec) && i < 1000; ++i) name = fileName + ".bak" + std::to_string(i);
    return name;
}

}  // namespace

// operator[] inserts the category and a zero value when absent, which is how every Get creates its
// entry.
int32_t& SaveFileHandler::GetInt(StringCode category, StringCode key) { return ints_[category][key]; }
StringCode& SaveFileHandler::GetCode(StringCode category, StringCode key) { return codes_[category][key]; }
double& SaveFileHandler::GetDouble(StringCode category, StringCode key) { return doubles_[category][key]; }
std::string& SaveFileHandler::GetString(StringCode category, StringCode key) { return strings_[category][key]; }

// The length is checked before strings_ is indexed, so a refused value creates no category or key.
bool SaveFileHandler::SetString(StringCode category, StringCode key, std::string value) {
    if (value.size() > kMaxStringSize) {
        Log::Error("SaveFileHandler::SetString", "文字列が長すぎます (%zu バイト、上限 %zu バイト)", value.size(),
                   kMaxStringSize);
        return false;
    }
    strings_[category][key] = std::move(value);
    return true;
}

bool SaveFileHandler::HasInt(StringCode category, StringCode key) const { return Has(ints_, category, key); }
bool SaveFileHandler::HasCode(StringCode category, StringCode key) const { return Has(codes_, category, key); }
bool SaveFileHandler::HasDouble(StringCode category, StringCode key) const { return Has(doubles_, category, key); }
bool SaveFileHandler::HasString(StringCode category, StringCode key) const { return Has(strings_, category, key); }

void SaveFileHandler::Clear() {
    ints_.clear();
    codes_.clear();
    words_.clear();
    doubles_.clear();
    strings_.clear();
}

int SaveFileHandler::Serialize() { return BuildImage(1); }
int SaveFileHandler::SerializeV0() { return BuildImage(0); }

int SaveFileHandler::SerializeKeepingEveryRecord() {
    // For example, a store holding ints and one word is written as version 1, while ints, doubles
    // and codes alone give version 0.
    return BuildImage(CountRecords(words_) + CountRecords(strings_) == 0 ? 0 : 1);
}

int SaveFileHandler::BuildImage(int version) {
    // The old image is dropped first, so after a failure GetImage is null and GetImageSize is 0.
    image_.reset();
    imageSize_ = 0;

    Counts c;
    c.ints = static_cast<uint32_t>(CountRecords(ints_));
    c.doubles = static_cast<uint32_t>(CountRecords(doubles_));
    c.codes = static_cast<uint32_t>(CountRecords(codes_));
    uint64_t stringBytes = 0;
    // Version 0 leaves words and strings out, so their header counts stay zero.
    if (version == 1) {
        c.words = static_cast<uint32_t>(CountRecords(words_));
        c.strings = static_cast<uint32_t>(CountRecords(strings_));
        for (const auto& [category, keys] : strings_)
            for (const auto& [key, value] : keys) stringBytes += value.size();
    }
    const uint64_t records = uint64_t{c.ints} + c.doubles + c.codes + c.words + c.strings;
    // Each string record is counted at 24 bytes but uses 20 plus its data, so 4 zero bytes per
    // string join the 192-byte tail, as CheckExactTail expects. One 10-byte string alone gives 64
    // + 192 + 24 + 10 = 290.
    const uint64_t size = kHeaderSize + kTailSize + kFixedRecordSize * records + stringBytes;
    // Sizes above INT_MAX are refused because the size is returned as int; the trailing ()
    // zero-fills the buffer, so header gaps and the tail are zero.
    uint8_t* image = size <= INT_MAX ? new (std::nothrow) uint8_t[size]() : nullptr;
    if (!image) {
        Log::Error("SaveFileHandler::Serialize", "イメージを確保できません (%llu バイト)",
                   static_cast<unsigned long long>(size));
        return -1;
    }

    image[0] = static_cast<uint8_t>(version);
    image[1] = kFixedRecordSize;
    // Bytes 2 and 3 are written but never checked by the loader here; only bytes 0 and 1 are.
    image[2] = 8;
    image[3] = 8;
    PutU32(image + 8, c.ints);
    PutU32(image + 12, c.doubles);
    PutU32(image + 16, c.codes);
    PutU32(image + 20, c.words);
    PutU32(image + 24, c.strings);

    // Kinds follow in the order ints, doubles, codes, words, the same order MergeFixedRecords
    // reads them in.
    uint8_t* p = image + kHeaderSize;
    // Ints are zero-extended through uint32_t, so -1 is stored as 0x00000000FFFFFFFF.
    p = WriteFixed(p, ints_, [](int32_t v) { return uint64_t{static_cast<uint32_t>(v)}; });
    p = WriteFixed(p, doubles_, [](double v) { return std::bit_cast<uint64_t>(v); });
    p = WriteFixed(p, codes_, [](StringCode v) { return v; });
    if (version == 1) {
        p = WriteFixed(p, words_, [](uint64_t v) { return v; });
        for (const auto& [category, key, value] : SortedRecords(strings_)) {
            PutU64(p, category);
            PutU64(p + 8, key);
            PutU32(p + 16, static_cast<uint32_t>(value->size()));
            // The copy is skipped for an empty string, whose record is then only the 20-byte head.
            if (!value->empty()) std::memcpy(p + kStringRecordHead, value->data(), value->size());
            p += kStringRecordHead + value->size();
        }
    }

    image_.reset(image);
    imageSize_ = static_cast<int>(size);
    return imageSize_;
}

bool SaveFileHandler::LoadFromPointer(const void* image, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(image);
    // Null or empty input is refused before byte 0 is read.
    if (!bytes || length == 0) {
        Log::Error(kLoadSource, "壊れたセーブデータです: 空のファイル");
        return false;
    }
    const int version = bytes[0];
    // An unknown version is logged as Fatal rather than Error, yet still returns false with
    // nothing merged.
    if (version != 0 && version != 1) {
        Log::Fatal(kLoadSource, "バージョン数値 : %d -- このファイルはセーブデータでない可能性があります。", version);
        return false;
    }
    Log::Info(kLoadSource, "バージョン数値 : %d", version);
    if (version == 1) return ParseV1(bytes, length);
    if (!CheckImage(bytes, length, 0)) return false;
    MergeFixedRecords(bytes, 0);
    return true;
}

bool SaveFileHandler::ParseV1(const uint8_t* image, size_t length) {
    if (!image || !CheckImage(image, length, 1)) return false;
    MergeFixedRecords(image, 1);
    const Counts c = ReadCounts(image, 1);
    const int step = image[1];
    // String records start right after the fixed records, and CheckImage has already proved that
    // each one fits.
    const uint8_t* p = image + kHeaderSize + (uint64_t{c.ints} + c.doubles + c.codes + c.words) * step;
    for (uint32_t i = 0; i < c.strings; ++i) {
        const uint32_t n = ReadU32(p + 16);
        // assign copies exactly n bytes, so embedded zero bytes survive.
        strings_[ReadU64(p)][ReadU64(p + 8)].assign(reinterpret_cast<const char*>(p + kStringRecordHead), n);
        p += kStringRecordHead + n;
    }
    return true;
}

// Only after CheckImage passed.
void SaveFileHandler::MergeFixedRecords(const uint8_t* image, int version) {
    const Counts c = ReadCounts(image, version);
    const int step = image[1];
    const uint8_t* p = image + kHeaderSize;
    p = MergeFixed(p, c.ints, step, ints_, DecodeInt);
    p = MergeFixed(p, c.doubles, step, doubles_, DecodeDouble);
    p = MergeFixed(p, c.codes, step, codes_, DecodeU64);
    // Words exist only in version 1 and come after the codes.
    if (version == 1) MergeFixed(p, c.words, step, words_, DecodeU64);
}

bool SaveFileHandler::LoadFromFile(const char* fileName) {
    std::FILE* f = std::fopen(fileName, "rb");
    bool ok = false;
    if (f) {
        std::vector<uint8_t> bytes;
        // Reads 64 KiB at a time until end of file or an error.
        uint8_t chunk[65536];
        size_t n;
        bool tooLarge = false;
        while (!tooLarge && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            // Stops as soon as the total would pass kMaxFileSize, without appending that chunk.
            tooLarge = bytes.size() + n > kMaxFileSize;
            if (!tooLarge) bytes.insert(bytes.end(), chunk, chunk + n);
        }
        const bool readFailed = std::ferror(f) != 0;
        std::fclose(f);
        if (tooLarge)
            Log::Error("SaveFileHandler::LoadFromFile", "%s は大きすぎます (%zu バイトを超えています)", fileName,
                       kMaxFileSize);
        else if (readFailed)
            Log::Error("SaveFileHandler::LoadFromFile", "%s を読み込めません", fileName);
        else
            ok = LoadFromPointer(bytes.data(), bytes.size());
    } else if (errno != ENOENT) {
        Log::Error("SaveFileHandler::LoadFromFile", "%s を開けません: %s", fileName, std::strerror(errno));
    }
    std::error_code ec;
    // Success clears the backup mark, and an existing non-directory that failed to load sets it; a
    // missing file leaves the mark as it was.
    if (ok)
        keepBeforeWrite_.clear();
    else if (std::filesystem::exists(fileName, ec) && !std::filesystem::is_directory(fileName, ec))
        keepBeforeWrite_ = fileName;
    return ok;
}

bool SaveFileHandler::WriteToFile(const char* fileName) {
    if (!image_) {
        Log::Error(kWriteSource, "%s: 書き込むイメージがありません", fileName);
        return false;
    }
    std::error_code ec;
    // A backup is made only for the exact name remembered by the failed load, and only while that
    // file still exists.
    if (!keepBeforeWrite_.empty() && keepBeforeWrite_ == fileName && std::filesystem::exists(fileName, ec)) {
        const std::string backup = BackupName(fileName);
        // When the rename fails, nothing is written, so the unreadable file stays in place.
        if (std::rename(fileName, backup.c_str()) != 0) {
            const char* reason = std::strerror(errno);
            Log::Error(kWriteSource, "読み込めなかった %s を %s に退避できないため上書きしません: %s", fileName,
                       backup.c_str(), reason);
            TellUser("%s could not be read and could not be kept as %s (%s); it was not overwritten", fileName,
                     backup.c_str(), reason);
            return false;
        }
        Log::Warning(kWriteSource, "読み込めなかった %s を %s として保存しました", fileName, backup.c_str());
        TellUser("%s could not be read and was kept as %s", fileName, backup.c_str());
    }
    // Cleared before writing, so even a failed write does not trigger a second backup of the new
    // file later.
    keepBeforeWrite_.clear();

    if (!kit::WriteWholeFile(fileName, image_.get(), static_cast<size_t>(imageSize_))) {
        const char* reason = std::strerror(errno);
        Log::Error(kWriteSource, "%s を書き込めません: %s", fileName, reason);
        TellUser("%s could not be saved (%s); the file on disk was left as it was", fileName, reason);
        return false;
    }
    return true;
}

SaveFileHandler& SettingsStore() { return *CurrentBaseParts().settingsStore; }

SaveFileHandler& GameStore() { return *CurrentBaseParts().gameStore; }

bool WriteSaveFiles() {
    bool ok = true;
    const std::pair<SaveFileHandler*, const char*> files[] = {
        {&SettingsStore(), kSettingsFileName},
        {&GameStore(), kGameSaveFileName},
    };
    // ok comes last so both stores are always attempted; a failed Serialize skips only that
    // store's WriteToFile, which would otherwise write an older image.
    for (const auto& [store, name] : files) ok = store->Serialize() >= 0 && store->WriteToFile(name) && ok;
    return ok;
}
