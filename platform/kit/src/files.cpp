/*
 * Wraps std::filesystem queries, byte-capped whole-file reads and whole-file writes that go
 * through a synced temporary file renamed over the target, and keeps a process-wide archive switch
 * with its key. The queries report failure only through their results, without logging; the read
 * and the write log failures, and a failed write leaves the cause in errno. SetArchiveMode writes
 * the function-local archive state that IsArchiveMode and ArchiveKey read.
 */
#include "kit/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

#include "kit/log.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// The key is kept only while the mode is on; SetArchiveMode empties it when switching off.
struct ArchiveState {
    bool on = false;
    std::string key;
};

ArchiveState& Archive() {
    static ArchiveState state;
    return state;
}

}  // namespace

// found stays false for a missing path or a non-folder; an error partway through the listing ends
// it early with the entries read so far, still sorted by name, and an entry whose type cannot be
// read counts as a file.
FolderSearch SearchFolder(const std::string& folder) {
    FolderSearch result;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return result;
    fs::directory_iterator it(folder, ec);
    if (ec) return result;
    result.found = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeEc;
        result.entries.push_back({it->path().filename().string(), it->is_directory(typeEc)});
    }
    std::sort(result.entries.begin(), result.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return result;
}

bool FindEntry(const std::string& path, bool* isFolder) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return false;
    if (isFolder) *isFolder = fs::is_directory(st);
    return true;
}

// -1 for a missing path, a folder, a device or any query error.
int64_t GetFileSize(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return -1;
    const uintmax_t size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(size);
}

bool ReadWholeFile(const std::string& path, std::string* out, size_t maxBytes) {
    out->clear();
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // An ifstream may open a folder on some systems, so a folder is refused here too.
    if (!in || fs::is_directory(path, ec)) {
        LogMessage(LogLevel::Error, "ReadWholeFile", "cannot open %s", path.c_str());
        return false;
    }
    // A file known to be too large is refused before any of it is read; one
    // whose size is not known (a device, a pipe) at the bound.
    const int64_t known = GetFileSize(path);
    if (known > static_cast<int64_t>(maxBytes)) {
        LogMessage(LogLevel::Error, "ReadWholeFile", "cannot read %s: it holds %lld bytes, more than the %zu allowed",
                   path.c_str(), static_cast<long long>(known), maxBytes);
        return false;
    }
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        const size_t got = static_cast<size_t>(in.gcount());
        // Example: with maxBytes 100000, the first chunk makes 65536 bytes; a second read getting
        // 40000 would make 105536, so the read fails and the output is emptied.
        if (out->size() + got > maxBytes) {
            LogMessage(LogLevel::Error, "ReadWholeFile", "cannot read %s: it holds more than the %zu bytes allowed",
                       path.c_str(), maxBytes);
            out->clear();
            return false;
        }
        out->append(chunk, got);
    }
    // The last short read at end of file sets failbit and ends the loop, so only badbit marks a
    // real read error.
    if (in.bad()) {
        LogMessage(LogLevel::Error, "ReadWholeFile", "cannot read %s", path.c_str());
        out->clear();
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* out) { return ReadWholeFile(path, out, kMaxTextFileBytes); }

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
    // Writing to a sibling .tmp file and renaming it over the target means a failed write leaves
    // the old file intact.
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        LogMessage(LogLevel::Error, "WriteWholeFile", "cannot create %s: %s", temp.c_str(), std::strerror(error));
        errno = error;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data reaches the disk before the rename can make the new file visible.
    ok = ok && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // A close failure counts only when nothing failed earlier, so errno keeps the first cause.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    if (ok) error = errno;
    std::remove(temp.c_str());
    LogMessage(LogLevel::Error, "WriteWholeFile", "cannot write %s: %s", path.c_str(), std::strerror(error));
    // Callers report the failure in their own words; they see why in errno.
    errno = error;
    return false;
}

void SetArchiveMode(bool on, const std::string& key) {
    ArchiveState& a = Archive();
    a.on = on;
    a.key = on ? key : std::string();
    LogMessage(LogLevel::Info, "SetArchiveMode", "archive mode %s%s", on ? "on, key of " : "off",
               on ? (std::to_string(key.size()) + " characters").c_str() : "");
}

bool IsArchiveMode() { return Archive().on; }

const std::string& ArchiveKey() { return Archive().key; }

}  // namespace kit
