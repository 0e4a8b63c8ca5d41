#pragma once
// A loader that records what the asset-loader base asks of it: every
// ProcessFile call of a walk (folder, root, name, flags, groups), and every
// group load, unload and count, so tests can check the walk and the requests
// over fixture trees in a temporary folder.
#include <map>
#include <string>
#include <vector>

#include "engine/base/file_handler.h"

class RecordingFileHandler : public FileHandler {
public:
    struct FileCall {
        std::string folder, root, name;
        uint64_t flags;
        AssetGroupSet groups;
    };
    struct LoadCall {
        AssetGroupSet groups;
        bool async;
        int animatorDone, animatorTotal;  // the animator's counts during the load
    };

    // Flag names in bit order (kept alive by the handler).
    explicit RecordingFileHandler(std::vector<std::string> flags = {});

    int ProcessFile(const char* folderPath, const char* rootPath, const char* fileName, uint64_t flags,
                    AssetGroupSet groups) override;
    void Initialize() override;
    int LoadAssetGroups(AssetGroupSet groups, bool async) override;
    int UnloadAssetGroups(AssetGroupSet groups) override;
    int CountAssetsInGroups(AssetGroupSet groups) override;

    // The recorded call for a file name; null when it was not processed.
    const FileCall* Find(const std::string& name) const;

    std::vector<FileCall> files;
    std::vector<LoadCall> loads;
    std::vector<AssetGroupSet> unloads;
    std::vector<AssetGroupSet> counts;
    std::map<std::string, int> resultFor;  // ProcessFile result by file name; 1 otherwise
    int countResult = 0;
    int loadResult = 0;
    int initializeCalls = 0;

private:
    std::vector<std::string> flagStorage_;
    std::vector<const char*> flagPointers_;
};
