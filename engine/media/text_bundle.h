#pragma once
// Text bundles: asset loaders over text resource files, one file per
// resource and language ("name.language.ext"; "name.ext" serves every
// language). Each bundle's interpreter turns a file into entries looked up by
// a string code in the player's language, falling back to "universal" and
// then "japanese". The system texts are one such bundle: one text per line,
// stored as compiled texts ready for drawing.
//
// A system-text line is `identifier, `text``. An identifier written as "0x"
// and exactly 16 hex digits is taken as the code itself rather than hashed,
// for texts the game knows only by their code.
#include <memory>
#include <string>

#include <tsl/robin_map.h>

#include "engine/base/file_handler.h"
#include "engine/base/string_code.h"

// The language code that means "follow the application's language".
inline constexpr StringCode kFollowAppLanguage = 0x000006526668ACAAull;

// Owns an entry's object and deletes it with itself.
class TBDB_DeleterBaseClass {
public:
    virtual ~TBDB_DeleterBaseClass() = default;
};

template <typename T>
class TBDB_PtrDeleter : public TBDB_DeleterBaseClass {
public:
    explicit TBDB_PtrDeleter(T* object) : object_(object) {}
    ~TBDB_PtrDeleter() override { delete object_; }
    TBDB_PtrDeleter(const TBDB_PtrDeleter&) = delete;
    TBDB_PtrDeleter& operator=(const TBDB_PtrDeleter&) = delete;

private:
    T* object_;
};

struct ResourceEntry {
    void* data = nullptr;
    std::unique_ptr<TBDB_DeleterBaseClass> owner;
};

class TBDataBundle : public FileHandler {
public:
    TBDataBundle() = default;
    ~TBDataBundle() override;

    // Reads a whole text file, derives its resource key and language from the
    // path and name, and interprets it. 0, or -1 for a missing or empty file.
    int ProcessFile(const char* folderPath, const char* rootPath, const char* fileName, uint64_t flags,
                    AssetGroupSet groups) override;
    void Initialize() override;
    // The part of ProcessFile after the read: the resource key and language
    // from the path and name, then the interpreter over the contents (up to
    // their first zero byte). 0; a badly named file is skipped with a Warning.
    int InterpretFile(const char* folderPath, const char* rootPath, const char* fileName, std::string contents);
    // The file's contents, for the interpreter of the kind of bundle.
    virtual void interpret(std::string key, const std::string& contents) = 0;
    // One text of a file.
    virtual void data_interpreter(std::string key, std::string text) = 0;

    // The entry's object in the current language, else "universal", else
    // "japanese"; null when none holds it.
    void* GetText(StringCode code);
    // Deletes every entry.
    void ClearResources();
    // Stores an entry, replacing (and deleting) any previous one.
    void StoreEntry(StringCode language, StringCode code, void* data, std::unique_ptr<TBDB_DeleterBaseClass> owner);

    tsl::robin_map<StringCode, tsl::robin_map<StringCode, ResourceEntry>> resources;
    StringCode fileLanguage = 0;  // the language of the file being interpreted; 0 otherwise
};

// Hands the whole file to data_interpreter as one text.
class TBDataBundle_interpret_file : public TBDataBundle {
public:
    void interpret(std::string key, const std::string& contents) override;
};

// Splits the file into logical lines: carriage returns, line feeds and tabs
// are dropped, '#' starts a comment line, and a line ending in a backslash
// continues on the next one (joined by the two characters backslash-n).
class TBDataBundle_interpret_line : public TBDataBundle {
public:
    void interpret(std::string key, const std::string& contents) override;
};

// The system-text line parser.
class BasicTextBundle : public TBDataBundle_interpret_line {
public:
    void data_interpreter(std::string key, std::string line) override;
};

class SystemTextHolder : public BasicTextBundle {
public:
    static SystemTextHolder& GetInstance();
};
