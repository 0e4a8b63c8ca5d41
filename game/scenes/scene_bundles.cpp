/*
 * Turns opening and ending scene scripts into event lists and stores each list as a scene in its
 * bundle. Each data_interpreter feeds the text through forEachSceneScriptLine, which cleans each
 * line, skips blank and '#' lines, and splits the rest at the first two colons. A per-line reader
 * then makes an event, or for a `define` line fills a table (names for openings, definitions for
 * endings) that later lines of the same file consult. Lines that cannot be read are logged and
 * dropped, while a line missing an argument is kept with default fields. buildOpeningScene and
 * buildEndingScene store the collected events under the bundle's file language and the asset
 * name's code, idling the player first when it is playing the entry being replaced.
 */
#include "game/scenes/scene_bundles.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/base/log.h"

namespace SceneScripts {
// Both forms are checked on every call, so a script may use either the listed code or the plain
// name.
bool IsType(StringCode code, StringCode listed, const char* name) { return code == listed || code == StrCode(name); }
}  // namespace SceneScripts

namespace {

constexpr const char* kOpeningReaderSource = "OpeningScenes::Bundle::data_interpreter";
constexpr const char* kEndingReaderSource = "EndingScenes::Bundle::data_interpreter";
// The language key used when a bundle has no file language (fileLanguage 0).
constexpr StringCode kSceneScriptUniversal = StrCode("universal");

// One line of a scene script split at its first two ':'. A missing part is
// reported by its flag; ARG2 keeps any further ':'.
struct SceneScriptLine {
    std::string text;  // the whole line, control characters removed
    int number = 0;    // counted from 1
    std::string_view type, arg1, arg2;
    bool hasType = false, hasArg1 = false, hasArg2 = false;
};

// The views point into l.text, so they stay valid only while that string is untouched and the
// struct is not copied or moved. Examples: "line:red:a:b" gives type "line", arg1 "red", arg2
// "a:b". "image:" has a type but no ARG1. "a::b" has an empty ARG1 and ARG2 "b".
void splitSceneScriptLine(SceneScriptLine& l) {
    const std::string_view all(l.text);
    const size_t first = all.find(':');
    l.hasType = first != std::string_view::npos;
    if (!l.hasType) return;
    l.type = all.substr(0, first);
    const std::string_view rest = all.substr(first + 1);
    l.hasArg1 = !rest.empty();
    if (!l.hasArg1) return;
    const size_t second = rest.find(':');
    // With no second ':' the substr takes the whole rest as ARG1.
    l.arg1 = rest.substr(0, second);
    l.hasArg2 = second != std::string_view::npos;
    if (l.hasArg2) l.arg2 = rest.substr(second + 1);
}

// Calls fn(line) for each line that is neither empty nor a comment; the
// number of lines read.
template <typename Fn>
int forEachSceneScriptLine(const std::string& text, Fn&& fn) {
    // Counts every line, skipped ones included, so logged numbers match the file's own line
    // numbers.
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        SceneScriptLine line;
        line.number = ++number;
        for (size_t i = start; i < end; ++i)
            if (text[i] != '\r' && text[i] != '\t') line.text += text[i];
        // A final '\n' ends the loop without producing an extra empty line.
        start = end + 1;
        // The '#' test runs after CR and TAB are removed, so a tab followed by '#' is still a
        // comment.
        if (line.text.empty() || line.text[0] == '#') continue;
        splitSceneScriptLine(line);
        fn(line);
    }
    return number;
}

// A hexadecimal number (blanks, a sign and 0x accepted, reading stops at the
// first other character). False without a digit or beyond 64 bits.
bool readSceneScriptHex(std::string_view field, int64_t& value) {
    // Copied because a string_view need not be null-terminated, and strtoull needs a terminator.
    const std::string text(field);
    char* end = nullptr;
    errno = 0;
    // strtoull negates a leading '-' modulo 2^64, so "-1" becomes ULLONG_MAX and, after the cast
    // below, -1. "FFFFFF" reads as 16777215.
    const unsigned long long read = std::strtoull(text.c_str(), &end, 16);
    if (end == text.c_str() || errno == ERANGE) return false;
    value = static_cast<int64_t>(read);
    return true;
}

// A decimal real number; a value that is not finite cannot be waited for.
bool readSceneScriptReal(std::string_view field, double& value) {
    const std::string text(field);
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    // An overflowing value comes back as HUGE_VAL, which is not finite, so it is rejected along
    // with inf and nan.
    if (end == text.c_str() || !std::isfinite(read)) return false;
    value = read;
    return true;
}

// `message` carries one %d for the line number; the line's text follows as a second log entry.
void logSceneScriptLine(const char* source, bool error, const char* message, const SceneScriptLine& l) {
    if (error) {
        Log::Error(source, message, l.number);
        Log::Error(source, "%s", l.text.c_str());
    } else {
        Log::Info(source, message, l.number);
        Log::Info(source, "%s", l.text.c_str());
    }
}

// The type of the line, logged; false (logged as an error) when it has none.
bool readSceneScriptType(const char* source, const SceneScriptLine& l, StringCode& type) {
    // hasType is false only when the line has no ':' at all.
    if (!l.hasType) {
        logSceneScriptLine(source, true, "parse error 1 @ following line(%d):", l);
        return false;
    }
    const std::string name(l.type);
    type = StrCode(name);
    Log::Info(source, "event type = `%s`, strcode representation %llu.", name.c_str(),
              static_cast<unsigned long long>(type));
    return true;
}

StringCode sceneScriptLanguage(const TBDataBundle& bundle) {
    return bundle.fileLanguage != 0 ? bundle.fileLanguage : kSceneScriptUniversal;
}

// ---- opening ----------------------------------------------------------------

using OpeningScenes::OpeningEvent;
using OpeningNames = tsl::robin_map<StringCode, int32_t>;

// ARG1 by type. False when the line is dropped.
bool readOpeningArg1(const SceneScriptLine& l, const OpeningNames& names, OpeningEvent& event) {
    using namespace SceneScripts;
    // A wait whose number cannot be read drops the whole event rather than keeping a zero wait.
    if (IsType(event.type, kWait, "wait") || IsType(event.type, kWaitEarly, "wait-early")) {
        if (readSceneScriptReal(l.arg1, event.wait)) return true;
        logSceneScriptLine(kOpeningReaderSource, true, "unreadable wait @ following line(%d):", l);
        return false;
    }
    // For `define`, this code becomes the key under which readOpeningLine stores the value.
    if (IsType(event.type, kImage, "image") || IsType(event.type, kDefine, "define")) {
        event.argumentCode = StrCode(l.arg1);
        return true;
    }
    if (IsType(event.type, kLine, "line")) {
        // A defined name is checked before hex, so after "define:red:FF0000", the line
        // "line:red:Hi" gets 0xFF0000. Only names defined earlier in the same file are seen.
        const auto named = names.find(StrCode(l.arg1));
        int64_t colour = 0;
        if (named != names.end()) {
            event.value = named->second;
        } else if (readSceneScriptHex(l.arg1, colour)) {
            event.value = static_cast<int32_t>(colour);
        } else {
            logSceneScriptLine(kOpeningReaderSource, true, "unreadable line colour @ following line(%d):", l);
            return false;
        }
    }
    // Other types accept ARG1 without reading it.
    return true;
}

// One line into the events (or the names). Nothing when the line is dropped.
void readOpeningLine(const SceneScriptLine& l, StringCode language, OpeningNames& names,
                     std::vector<OpeningEvent>& events) {
    using namespace SceneScripts;
    OpeningEvent event;
    if (!readSceneScriptType(kOpeningReaderSource, l, event.type)) return;
    const bool define = IsType(event.type, kDefine, "define");
    // A line such as "clear:" is kept with default fields. A `define` without ARG1 has nothing to
    // bind and is dropped.
    if (!l.hasArg1) {
        logSceneScriptLine(kOpeningReaderSource, false, "argument 1 not found @ following line(%d):", l);
        if (!define) events.push_back(std::move(event));
        return;
    }
    if (!readOpeningArg1(l, names, event)) return;
    // The event keeps whatever ARG1 already set, e.g. an image code or a wait.
    if (!l.hasArg2) {
        logSceneScriptLine(kOpeningReaderSource, false, "argument 2 not found @ following line(%d):", l);
        if (!define) events.push_back(std::move(event));
        return;
    }
    if (define) {
        int64_t value = 0;
        // Defining a name again overwrites its value for the lines that follow.
        if (readSceneScriptHex(l.arg2, value)) names[event.argumentCode] = static_cast<int32_t>(value);
        else logSceneScriptLine(kOpeningReaderSource, true, "unreadable defined value @ following line(%d):", l);
        return;
    }
    // Only `line` events carry text, compiled for the file's language.
    if (IsType(event.type, kLine, "line")) event.text.set_source(language, std::string(l.arg2));
    events.push_back(std::move(event));
}

// ---- ending -----------------------------------------------------------------

using EndingScenes::Definition;
using EndingScenes::Definitions;
using EndingScenes::EndingEvent;

bool isEndingTextType(StringCode type) {
    using namespace SceneScripts;
    return IsType(type, kLineA, "line-a") || IsType(type, kLineB, "line-b") || IsType(type, kPageA, "page-a") ||
           IsType(type, kPageB, "page-b");
}

// A `define`'s ARG2: HEX ':' ICON. False (logged) when HEX cannot be read.
bool readEndingDefinition(const SceneScriptLine& l, StringCode name, Definitions& definitions) {
    // "FF8800:face" gives colour 0xFF8800 and icon StrCode("face"). Without a colon the icon is
    // the StrCode of an empty view.
    const size_t colon = l.arg2.find(':');
    const std::string_view hex = l.arg2.substr(0, colon);
    const std::string_view icon = colon == std::string_view::npos ? std::string_view{} : l.arg2.substr(colon + 1);
    int64_t colour = 0;
    if (!readSceneScriptHex(hex, colour)) {
        logSceneScriptLine(kEndingReaderSource, true, "unreadable defined colour @ following line(%d):", l);
        return false;
    }
    // A repeated NAME overwrites its earlier definition.
    definitions[name] = Definition{static_cast<int32_t>(colour), StrCode(icon)};
    return true;
}

// ARG1 by type: a text line takes its NAME's definition (an unknown NAME is
// entered as black without an icon).
void readEndingArg1(const SceneScriptLine& l, Definitions& definitions, EndingEvent& event) {
    if (isEndingTextType(event.type)) {
        // try_emplace also stores the black default for an unknown NAME. A later `define` of that
        // NAME overwrites it, but lines read before that keep black.
        const Definition& d = definitions.try_emplace(StrCode(l.arg1), Definition{}).first.value();
        event.colour = d.colour;
        event.argumentCode = d.icon;
    } else if (SceneScripts::IsType(event.type, SceneScripts::kImage, "image")) {
        event.argumentCode = StrCode(l.arg1);
    }
}

void readEndingLine(const SceneScriptLine& l, StringCode language, Definitions& definitions,
                    std::vector<EndingEvent>& events) {
    EndingEvent event;
    if (!readSceneScriptType(kEndingReaderSource, l, event.type)) return;
    const bool define = SceneScripts::IsType(event.type, SceneScripts::kDefine, "define");
    if (!l.hasArg1) {
        logSceneScriptLine(kEndingReaderSource, false, "argument 1 not found @ following line(%d):", l);
        if (!define) events.push_back(std::move(event));
        return;
    }
    readEndingArg1(l, definitions, event);
    if (!l.hasArg2) {
        logSceneScriptLine(kEndingReaderSource, false, "argument 2 not found @ following line(%d):", l);
        if (!define) events.push_back(std::move(event));
        return;
    }
    if (define) {
        // An unreadable HEX is logged inside readEndingDefinition and nothing is stored; the
        // result is not needed here.
        readEndingDefinition(l, StrCode(l.arg1), definitions);
        return;
    }
    if (isEndingTextType(event.type)) event.text.set_source(language, std::string(l.arg2));
    events.push_back(std::move(event));
}

}  // namespace

namespace OpeningScenes {

// Set once, so openingEventAt can return a stable reference past the last event.
Bundle::Bundle() { pastTheEnd.type = SceneScripts::kClear; }

void Bundle::data_interpreter(std::string key, std::string text) {
    Log::Info(kOpeningReaderSource, "Resource Identifier: %s", key.c_str());
    Log::Info(kOpeningReaderSource, "data: %d bytes", static_cast<int>(text.size()));
    const StringCode language = sceneScriptLanguage(*this);
    OpeningNames names;
    std::vector<OpeningEvent> events;
    // `names` is local, so a `define` applies only within the file that holds it.
    const int lines = forEachSceneScriptLine(
        text, [&](const SceneScriptLine& l) { readOpeningLine(l, language, names, events); });
    Log::Info(kOpeningReaderSource, "data end. lines = %d", lines);
    // The scene is stored under the code of the resource key.
    buildOpeningScene(*this, events, CodeOfAssetName(key));
}

}  // namespace OpeningScenes

namespace EndingScenes {

// White (0xFFFFFF) `cls` for whatever reads past the last event.
Bundle::Bundle() {
    pastTheEnd.type = SceneScripts::kCls;
    pastTheEnd.colour = 0xFFFFFF;
}

void Bundle::data_interpreter(std::string key, std::string text) {
    Log::Info(kEndingReaderSource, "Resource Identifier: %s", key.c_str());
    Log::Info(kEndingReaderSource, "data: %d bytes", static_cast<int>(text.size()));
    const StringCode language = sceneScriptLanguage(*this);
    Definitions definitions;
    std::vector<EndingEvent> events;
    // `definitions` is local to this file, like the opening's names.
    const int lines = forEachSceneScriptLine(
        text, [&](const SceneScriptLine& l) { readEndingLine(l, language, definitions, events); });
    Log::Info(kEndingReaderSource, "data end. lines = %d", lines);
    buildEndingScene(*this, events, CodeOfAssetName(key));
}

}  // namespace EndingScenes

namespace {
// The scene stored under (language, code) before, or null.
const void* storedSceneEntry(TBDataBundle& bundle, StringCode language, StringCode code) {
    // Resources are keyed first by language, then by scene code.
    const auto map = bundle.resources.find(language);
    if (map == bundle.resources.end()) return nullptr;
    const auto entry = map->second.find(code);
    return entry == map->second.end() ? nullptr : entry->second.data;
}
}  // namespace

void buildOpeningScene(OpeningScenes::Bundle& bundle, const std::vector<OpeningScenes::OpeningEvent>& events,
                       StringCode code) {
    const StringCode language = sceneScriptLanguage(bundle);
    // Only the player's scene pointer is cleared; nextEvent and the other player fields stay as
    // they were.
    if (bundle.player.scene != nullptr && storedSceneEntry(bundle, language, code) == bundle.player.scene)
        bundle.player.scene = nullptr;
    // Ownership passes to the deleter handed to StoreEntry together with the pointer.
    auto* scene = new OpeningScenes::OpeningScene{events};
    bundle.StoreEntry(language, code, scene, std::make_unique<TBDB_PtrDeleter<OpeningScenes::OpeningScene>>(scene));
}

void buildEndingScene(EndingScenes::Bundle& bundle, const std::vector<EndingScenes::EndingEvent>& events,
                      StringCode code) {
    const StringCode language = sceneScriptLanguage(bundle);
    if (bundle.player.scene != nullptr && storedSceneEntry(bundle, language, code) == bundle.player.scene)
        bundle.player.scene = nullptr;
    // Same as the opening: the deleter given to StoreEntry owns the new scene.
    auto* scene = new EndingScenes::EndingScene{events};
    bundle.StoreEntry(language, code, scene, std::make_unique<TBDB_PtrDeleter<EndingScenes::EndingScene>>(scene));
}
