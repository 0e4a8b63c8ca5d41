#pragma once
// The kit's file functions: whole files, folder searches and archive mode.
// Folder listings come back sorted by name (byte order), so every load that
// walks a folder is deterministic.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

struct FolderSearch {
    // False when the folder does not exist or is not a folder.
    bool found = false;
    // Every entry except "." and "..", sorted by name.
    std::vector<FolderEntry> entries;
};

FolderSearch SearchFolder(const std::string& folder);

// True when `path` names an existing file or folder; `isFolder` (optional)
// tells which.
bool FindEntry(const std::string& path, bool* isFolder = nullptr);

// Size of a regular file in bytes; -1 when it is missing or not a file.
int64_t GetFileSize(const std::string& path);

// Reads a whole file into `out` (binary). False, with `out` emptied and a
// log line, when it cannot be read or holds more than `maxBytes` bytes (a
// device that never ends, such as /dev/zero, is refused at the bound).
bool ReadWholeFile(const std::string& path, std::string* out, size_t maxBytes);
// The same with the bound of an ordinary text file of the game's data.
bool ReadWholeFile(const std::string& path, std::string* out);

// The most bytes a reader of outside input takes from one file, by kind.
// Each is far above the largest such file the game ships or writes.
inline constexpr size_t kMaxTextFileBytes = size_t{16} << 20;        // texts, scripts, descriptions
inline constexpr size_t kMaxDictionaryFileBytes = size_t{64} << 20;  // the sprite dictionary
inline constexpr size_t kMaxInputScriptBytes = size_t{16} << 20;     // KIT_INPUT_SCRIPT
inline constexpr size_t kMaxImageFileBytes = size_t{256} << 20;      // one picture
inline constexpr size_t kMaxSoundFileBytes = size_t{256} << 20;      // one song or effect

// Writes `size` bytes to a temporary file in the same folder, flushes it to
// the disk and renames it over `path`, so that a crash never leaves a
// half-written file. Every file the game writes goes through here. False,
// with a log line and errno set, on failure; the old file is then untouched
// and the temporary file removed.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);

// Archive mode: reads go through the archives with the given key. Archives
// are the same folder trees as the plain files, so reading is unchanged; the
// mode and key are recorded and logged.
void SetArchiveMode(bool on, const std::string& key);
bool IsArchiveMode();
const std::string& ArchiveKey();

}  // namespace kit
