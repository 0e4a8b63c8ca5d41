#pragma once
// The key-value store behind every persistent value: settings ("settings.dat")
// and the game save ("game_Save.wbq"). Values sit under a (category, key) pair
// of string codes, in five kinds: ints, string codes, opaque 64-bit words
// (carried by the file format only), doubles and binary-safe strings. A store
// turns into a flat little-endian image and back; a file holds the image byte
// for byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <tsl/robin_map.h>

#include "engine/base/string_code.h"

class SaveFileHandler {
public:
    template <typename T>
    using Table = tsl::robin_map<StringCode, tsl::robin_map<StringCode, T>>;

    // Image layout.
    static constexpr int kHeaderSize = 64;
    static constexpr int kTailSize = 192;
    static constexpr int kFixedRecordSize = 24;
    static constexpr int kStringRecordHead = 20;
    static constexpr size_t kMaxStringSize = 131071;
    // The largest file LoadFromFile reads; a larger one is refused as
    // damaged. Far above any save the game writes.
    static constexpr size_t kMaxFileSize = size_t{16} << 20;

    SaveFileHandler() = default;
    SaveFileHandler(const SaveFileHandler&) = delete;
    SaveFileHandler& operator=(const SaveFileHandler&) = delete;

    // The value under the pair, inserted as zero when absent. The reference
    // stays valid until the next insertion into the same category.
    int32_t& GetInt(StringCode category, StringCode key);
    StringCode& GetCode(StringCode category, StringCode key);
    double& GetDouble(StringCode category, StringCode key);
    // The string under the pair, inserted empty when absent.
    std::string& GetString(StringCode category, StringCode key);
    // Stores a copy. A string over kMaxStringSize bytes is refused with an
    // Error line and the previous value is kept; false then.
    bool SetString(StringCode category, StringCode key, std::string value);

    // True when the category exists and holds the key; never inserts.
    bool HasInt(StringCode category, StringCode key) const;
    bool HasCode(StringCode category, StringCode key) const;
    bool HasDouble(StringCode category, StringCode key) const;
    bool HasString(StringCode category, StringCode key) const;

    // Empties all five kinds.
    void Clear();

    // Build an image (version 1 with all five kinds; version 0 with ints,
    // doubles and codes only) into GetImage / GetImageSize. Records are
    // written sorted by (category, key), so equal stores give equal files.
    // The image size, or -1 when the buffer cannot be allocated.
    int Serialize();
    int SerializeV0();
    // Version 0 while the store holds only what it carries (ints, doubles
    // and codes), else version 1, so that no record is dropped.
    int SerializeKeepingEveryRecord();
    const uint8_t* GetImage() const { return image_.get(); }
    int GetImageSize() const { return imageSize_; }

    // Reads a whole file and merges its image. False when the file cannot be
    // opened or read, or its image is refused; the store is then unchanged.
    // A file that exists but failed to load is kept under a backup name
    // before it is first overwritten (WriteToFile).
    bool LoadFromFile(const char* fileName);
    // True after LoadFromFile found a file it could not load (damaged or
    // unreadable, not merely missing), until that file is kept aside.
    bool FoundUnreadableFile() const { return !keepBeforeWrite_.empty(); }
    // Merges an image into the store; keys the image lacks keep their values.
    // The whole image is checked against its length first: a damaged image or
    // an unknown version merges nothing and gives false.
    bool LoadFromPointer(const void* image, size_t length);
    // The version-1 body: fixed records of four kinds, then string records.
    bool ParseV1(const uint8_t* image, size_t length);

    // Writes the last built image to the file: a temporary file in the same
    // folder, flushed, then renamed over the old one. On failure the old file
    // stays, the temporary file is removed and an Error is logged.
    bool WriteToFile(const char* fileName);

private:
    int BuildImage(int version);
    void MergeFixedRecords(const uint8_t* image, int version);

    Table<int32_t> ints_;
    Table<StringCode> codes_;
    Table<uint64_t> words_;
    Table<double> doubles_;
    Table<std::string> strings_;
    std::unique_ptr<uint8_t[]> image_;
    int imageSize_ = 0;
    // A file that exists but could not be loaded; kept aside before the
    // first write over it, so a damaged save is never silently destroyed.
    std::string keepBeforeWrite_;
};

// The two stores of the run.
SaveFileHandler& SettingsStore();
SaveFileHandler& GameStore();

inline constexpr const char* kSettingsFileName = "settings.dat";
inline constexpr const char* kGameSaveFileName = "game_Save.wbq";

// Serializes the settings store to "settings.dat", then the game store to
// "game_Save.wbq"; a failure with one file still writes the other. True when
// both were written.
bool WriteSaveFiles();
