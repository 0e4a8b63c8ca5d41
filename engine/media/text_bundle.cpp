/*
 * Loads text resource files into per-language tables and parses system-text lines. ProcessFile
 * reads a file and hands it to InterpretFile, which derives a dotted key and a language from the
 * path and name, sets fileLanguage while the bundle's interpret runs, and then restores it. The
 * line interpreter splits the contents into logical lines and feeds each one to data_interpreter,
 * which builds a textframe and stores it through StoreEntry. Each entry owns its object through a
 * deleter, so replacing or clearing an entry deletes the object it held.
 */
#include "engine/media/text_bundle.h"

#include "engine/media/media_parts.h"

#include <cctype>
#include <cstdlib>

#include "engine/base/compiled_text.h"
#include "engine/base/log.h"
#include "engine/base/text_helpers.h"
#include "engine/media/app_class.h"
#include "kit/files.h"

namespace {

constexpr const char* kParserSource = "BasicTextBundle::data_interpreter";

// "0x" and exactly 16 hex digits: the code written out.
bool IsLiteralCode(const std::string& id) {
    // Anything other than 18 characters starting with "0x" or "0X" is an ordinary name, so "0x1F"
    // is hashed rather than read as a number.
    if (id.size() != 18 || id[0] != '0' || (id[1] != 'x' && id[1] != 'X')) return false;
    for (size_t i = 2; i < id.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
    return true;
}

StringCode IdentifierCode(const std::string& id) {
    // A literal code skips its two-character prefix and is read as base 16; for example,
    // "0x00000000000000FF" gives 255. Any other identifier is hashed by StrCode.
    return IsLiteralCode(id) ? std::strtoull(id.c_str() + 2, nullptr, 16) : StrCode(id);
}

void ParseWarning(const char* what, const std::string& line) {
    Log::Warning(kParserSource, "%s", what);
    Log::Warning(kParserSource, "%s", line.c_str());
}

}  // namespace

TBDataBundle::~TBDataBundle() { ClearResources(); }

void TBDataBundle::Initialize() {
    initialized = 1;
    flagNames = nullptr;
}

int TBDataBundle::ProcessFile(const char* folderPath, const char* rootPath, const char* fileName, uint64_t,
                              AssetGroupSet) {
    const std::string path = std::string(folderPath) + "/" + fileName;
    const int64_t size = kit::GetFileSize(path);
    Log::Info("TBDataBundle::ProcessFile", "Textfile %s: %lld bytes", path.c_str(), static_cast<long long>(size));
    // A size of zero or less is refused with -1 before any read is attempted.
    if (size <= 0) return -1;
    std::string contents;
    if (!kit::ReadWholeFile(path, &contents)) return -1;
    return InterpretFile(folderPath, rootPath, fileName, contents);
}

int TBDataBundle::InterpretFile(const char* folderPath, const char* rootPath, const char* fileName,
                                std::string contents) {
    contents.resize(std::char_traits<char>::length(contents.c_str()));  // the text ends at a zero byte

    std::string base, language, extension, extra;
    // The name is split at dots: "title.english.txt" gives three elements and "title.txt" gives
    // two. A name with no dot, or with four or more parts, is refused.
    const int elements = SplitToBuffers(fileName, ".", {&base, &language, &extension, &extra});
    if (elements <= 1) {
        Log::Warning("ProcessFile", "%s は不正なファイル名です(拡張子がありません)。", fileName);
        return 0;
    }
    if (elements >= 4) {
        Log::Warning("ProcessFile", "%s は不正なファイル名です(要素が4つ以上あります)。", fileName);
        return 0;
    }
    if (elements == 2) {
        Log::Warning("ProcessFile", "言語指定なし: %s を universal なテキストリソースとして扱います", fileName);
        language = "universal";
    }

    // The key is the path below the root with '/' turned into '.'.
    std::string key = std::string(folderPath) + "/" + base;
    // Example: folder "data/text/menu", root "data" and base "title" give "data/text/menu/title",
    // then "text/menu/title" once "data/" is erased, and finally "text.menu.title".
    EraseAll(key, std::string(rootPath) + "/");
    for (size_t i = 0; i < key.size() && i < 2048; ++i)
        if (key[i] == '/') key[i] = '.';

    // fileLanguage holds the file's language only while interpret runs, so data_interpreter stores
    // entries under it. Restoring it afterwards leaves GetText on its usual choice of language.
    const StringCode previous = fileLanguage;
    fileLanguage = StrCode(language);
    interpret(key, contents);
    fileLanguage = previous;
    return 0;
}

void* TBDataBundle::GetText(StringCode code) {
    // Outside interpretation fileLanguage is 0, so lookups use the application's language and then
    // the two fallbacks. The first table that holds the code wins.
    StringCode language = fileLanguage;
    if (language == 0 || language == kFollowAppLanguage) language = AppClass::GetInstance().GetLanguage();
    for (const StringCode lang : {language, StrCode("universal"), StrCode("japanese")}) {
        const auto map = resources.find(lang);
        if (map == resources.end()) continue;
        const auto entry = map->second.find(code);
        if (entry != map->second.end()) return entry->second.data;
    }
    return nullptr;
}

void TBDataBundle::ClearResources() {
    // Destroying the entries deletes their owners and, through them, the objects.
    resources.clear();
}

void TBDataBundle::StoreEntry(StringCode language, StringCode code, void* data,
                              std::unique_ptr<TBDB_DeleterBaseClass> owner) {
    ResourceEntry& entry = resources[language][code];
    entry.owner = std::move(owner);  // deletes a replaced entry's object
    entry.data = data;
}

void TBDataBundle_interpret_file::interpret(std::string key, const std::string& contents) {
    data_interpreter(std::move(key), contents);
}

void TBDataBundle_interpret_line::interpret(std::string key, const std::string& contents) {
    std::string pending;  // a logical line continued over several lines
    size_t start = 0;
    // Lines end at line feeds; a final line feed starts no further line.
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        std::string line = contents.substr(start, end - start);
        start = end + 1;
        EraseAll(line, "\r");
        EraseAll(line, "\n");
        EraseAll(line, "\t");
        // Tabs have already been removed here, so a line of tabs followed by '#' is also a
        // comment. A comment line inside a continuation leaves the continuation open.
        if (!line.empty() && line[0] == '#') continue;
        if (!line.empty() && line.back() == '\\') {
            pending += line;
            // The backslash kept from the line plus this 'n' form the two characters that
            // data_interpreter later turns into a line feed; for example, "a\" followed by "b"
            // gives "a\nb".
            pending += 'n';
            continue;
        }
        if (pending.empty()) {
            data_interpreter(key, line);
        } else {
            pending += line;
            data_interpreter(key, pending);
            pending.clear();
        }
    }
    // A continuation still open at the end of the file is dropped.
}

void BasicTextBundle::data_interpreter(std::string, std::string line) {
    if (line.empty()) return;
    // The identifier is everything before the first comma, with no trimming.
    const size_t comma = line.find(',');
    const std::string identifier = line.substr(0, comma);
    if (comma == std::string::npos || comma + 1 >= line.size()) {
        ParseWarning("parsing error 2: string below couldn't be parsed", line);
        return;
    }
    const size_t open = line.find('`', comma + 1);
    if (open == std::string::npos || open + 1 >= line.size()) {
        ParseWarning("parsing error 3: string below couldn't be parsed", line);
        return;
    }
    const size_t close = line.find('`', open + 1);
    // Without a closing backtick, the text runs to the end of the line.
    std::string text = line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    EraseAll(text, "\r");
    EraseAll(text, "\n");
    ReplaceAll(text, "\\n", "\n");

    auto* frame = new tt::textframe();
    frame->set_source(fileLanguage, text);
    // The frame is stored under the file's language and handed to a PtrDeleter, so the bundle's
    // table owns it from here on. A later line with the same identifier deletes it.
    StoreEntry(fileLanguage, IdentifierCode(identifier), frame, std::make_unique<TBDB_PtrDeleter<tt::textframe>>(frame));
    Log::Info(kParserSource, "Registered sysmsg: identifier [%s] = [%s].", identifier.c_str(), text.c_str());
}

SystemTextHolder& SystemTextHolder::GetInstance() { return *CurrentMediaParts().systemTexts; }
