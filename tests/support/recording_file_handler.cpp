/*
 * Records each request from the asset-loader base. ProcessFile is answered from resultFor, with 1
 * by default. Loads return loadResult, counts return countResult, and unloads return 0. The
 * constructor keeps the flag strings and a null-terminated array of their C pointers, which
 * Initialize publishes as flagNames.
 */
#include "tests/support/recording_file_handler.h"

RecordingFileHandler::RecordingFileHandler(std::vector<std::string> flags) : flagStorage_(std::move(flags)) {
    // The pointers stay valid because flagStorage_ is never changed after construction.
    for (const auto& f : flagStorage_) flagPointers_.push_back(f.c_str());
    flagPointers_.push_back(nullptr);
}

int RecordingFileHandler::ProcessFile(const char* folderPath, const char* rootPath, const char* fileName,
                                      uint64_t flags, AssetGroupSet groups) {
    files.push_back({folderPath, rootPath, fileName, flags, groups});
    const auto it = resultFor.find(fileName);
    return it == resultFor.end() ? 1 : it->second;
}

void RecordingFileHandler::Initialize() {
    ++initializeCalls;
    initialized = 1;
    // With no flags, flagNames is null rather than an array holding only the terminator.
    flagNames = flagStorage_.empty() ? nullptr : flagPointers_.data();
}

int RecordingFileHandler::LoadAssetGroups(AssetGroupSet groups, bool async) {
    // Without an animator, both recorded counts are -1.
    loads.push_back({groups, async, loadAnimator ? loadAnimator->doneCount : -1,
                     loadAnimator ? loadAnimator->totalCount : -1});
    return loadResult;
}

int RecordingFileHandler::UnloadAssetGroups(AssetGroupSet groups) {
    unloads.push_back(groups);
    return 0;
}

int RecordingFileHandler::CountAssetsInGroups(AssetGroupSet groups) {
    counts.push_back(groups);
    return countResult;
}

const RecordingFileHandler::FileCall* RecordingFileHandler::Find(const std::string& name) const {
    for (const auto& f : files)
        if (f.name == name) return &f;
    return nullptr;
}
