#pragma once
// A fresh temporary folder for one test, removed afterwards; optionally made
// the working directory while it lives (the game reads and writes its files
// in the working directory).
#include <filesystem>
#include <string>

class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder, creating parent folders.
    std::filesystem::path Write(const std::string& relative, const std::string& contents) const;
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    bool entered_ = false;
};
