/*
 * Parses cutscene script text into a list of events, stores the list in the data bundle, and looks
 * scenes and their events up again. data_interpreter splits the text into lines. Each header line
 * closes the open event, which registerCutsceneEvent copies into the list, and starts a new one
 * through readCutsceneHeader. TAB, 'R' TAB and 'S' TAB lines add text, ruby or a sound to the open
 * event. storeCutscene hands the finished list to the bundle under the file's language, or under
 * "universal" when it has none; findCutscene fetches a scene and currentCutsceneEvent steps
 * through it, yielding a scene_end event past the last one.
 */
#include "game/scenes/cutscene_data.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/base/log.h"
#include "engine/base/text_helpers.h"

namespace CutsceneData {

namespace {

constexpr const char* kCutsceneLogSource = "CutsceneData::Bundle::data_interpreter";
// The code of `scene_end` that the talk player and older scripts share.
constexpr StringCode kCutsceneSceneEnd = 0xa85534760d531cfdull;
constexpr StringCode kCutsceneUniversal = StrCode("universal");

// The next part of a header: the text up to `delimiter` (or up to the end).
// False, with nothing taken, when nothing is left.
bool takeCutsceneHeaderPart(std::string_view& rest, char delimiter, std::string_view& part) {
    if (rest.empty()) return false;
    const size_t at = rest.find(delimiter);
    part = rest.substr(0, at);
    // Without the delimiter the whole rest becomes the part and rest turns empty, so the next call
    // returns false.
    rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
    return true;
}

// A decimal integer: leading blanks and a sign, then digits up to the first
// non-digit. False without a digit or beyond 32 bits.
bool readCutsceneNumber(std::string_view part, int32_t& value) {
    // The view is copied into a std::string because strtoll needs a terminated string, and a
    // view's data may run on past its end.
    const std::string text(part);
    const char* begin = text.c_str();
    char* end = nullptr;
    // errno is cleared so that ERANGE can only come from this call.
    errno = 0;
    const long long read = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || read < INT32_MIN || read > INT32_MAX) return false;
    value = static_cast<int32_t>(read);
    return true;
}

// Reads a header into a fresh event. False when the header is malformed
// (logged with the line number and the line): the event is dropped.
bool readCutsceneHeader(const std::string& line, int lineNumber, CutsceneEvent& event) {
    std::string_view rest(line);
    std::string_view part;
    // The type is the text before '@', or the whole line when there is no '@'. This call cannot
    // fail because the caller never passes an empty line.
    takeCutsceneHeaderPart(rest, '@', part);
    const std::string type(part);
    event.typeCode = StrCode(type);
    Log::Info(kCutsceneLogSource, "event type = `%s`, strcode representation %llu.", type.c_str(),
              static_cast<unsigned long long>(event.typeCode));

    // A bad field drops the event. A missing field (below) keeps it, with the fields read so far
    // and the rest at their reset values.
    auto malformed = [&](const char* what) {
        Log::Error(kCutsceneLogSource, "%s @ following line(%d):", what, lineNumber);
        Log::Error(kCutsceneLogSource, "%s", line.c_str());
        return false;
    };
    auto missing = [&](const char* message) {
        Log::Info(kCutsceneLogSource, message, lineNumber);
        Log::Info(kCutsceneLogSource, "%s", line.c_str());
        return true;
    };

    // Example: `talk@f2:/chara/a;x10y-5;` gives type `talk`, flipped, placement 2, actor
    // `chara.a`, offsets 10 and -5.
    if (!takeCutsceneHeaderPart(rest, ':', part)) return missing("placement number not found @ following line(%d):");
    // A leading 'f' marks a horizontal flip and is removed before the number is read.
    if (!part.empty() && part.front() == 'f') {
        event.flipped = 1;
        Log::Info(kCutsceneLogSource, "flipflag `f` found -- the following sprite will be flipped horizontally");
        part.remove_prefix(1);
    }
    if (!readCutsceneNumber(part, event.placement)) return malformed("bad placement number");

    if (!takeCutsceneHeaderPart(rest, ';', part)) return missing("sprite info not found @ following line(%d):");
    if (part.empty()) return malformed("empty actor sprite");
    std::string actor(part);
    // A path that starts with '/' loses that slash and has its other slashes turned into dots, so
    // `/chara/a` becomes `chara.a`.
    if (actor.front() == '/') {
        std::string converted = actor.substr(1);
        for (char& c : converted)
            if (c == '/') c = '.';
        Log::Info(kCutsceneLogSource, "actor sprite `%s` -- converted to `%s`", actor.c_str(), converted.c_str());
        actor = converted;
    }
    event.actorSprite = StrCode(actor);
    Log::Info(kCutsceneLogSource, "actor sprite = `%s`, strcode representation %llu.", actor.c_str(),
              static_cast<unsigned long long>(event.actorSprite));

    // The text before 'x' is skipped, the x value runs to 'y' and the y value runs to ';'. After
    // `;x10y-5;` the parts are empty, `10` and `-5`.
    int32_t offset = 0;
    if (!takeCutsceneHeaderPart(rest, 'x', part) || !takeCutsceneHeaderPart(rest, 'y', part))
        return missing("sprite offset info not found @ following line(%d):");
    if (!readCutsceneNumber(part, offset)) return malformed("bad x offset");
    event.offsetX = offset;
    if (!takeCutsceneHeaderPart(rest, ';', part)) return missing("sprite offset info not found @ following line(%d):");
    if (!readCutsceneNumber(part, offset)) return malformed("bad y offset");
    event.offsetY = offset;
    return true;
}

void registerCutsceneEvent(std::vector<CutsceneEvent>& events, const CutsceneEvent& event) {
    events.push_back(event);
    // A ruby given after the event's last line has no line to stand over.
    events.back().lines.resize(static_cast<size_t>(event.lineCount));
    Log::Info(kCutsceneLogSource, "registered event.");
    Log::Info(kCutsceneLogSource, "event type %llu @ %d, sprite %llu %s",
              static_cast<unsigned long long>(event.typeCode), event.placement,
              static_cast<unsigned long long>(event.actorSprite), event.flipped ? "(LR flipped)" : "");
    // The log numbers lines from 1 and skips lines with no text.
    for (int i = 0; i < event.lineCount; ++i) {
        const std::string& source = event.lines[i].text.source();
        if (!source.empty()) Log::Info(kCutsceneLogSource, "line %d %s", i + 1, source.c_str());
    }
}

// A TAB, 'R' TAB or 'S' TAB line of the open event.
void readCutsceneBodyLine(const std::string& line, int lineNumber, CutsceneEvent* open, StringCode language) {
    auto refuse = [&](const char* message) {
        Log::Error(kCutsceneLogSource, message, lineNumber);
        Log::Error(kCutsceneLogSource, "%s", line.c_str());
    };
    // Body lines before any header, or after a header that was dropped, are refused.
    if (open == nullptr) return refuse("event isn't specified yet @ following line(%d):");
    // Once the event is full, every further body line is refused, the 'S' line included.
    if (open->lineCount >= kMaxTalkLines) return refuse("cannot create a line with more than 3 lines @ following line(%d):");
    if (line[0] == 'S') {
        // The sound name is all text after 'S' and the TAB; a later 'S' line replaces it.
        open->soundCode = StrCode(line.substr(2));
        return;
    }
    // The line being written: a ruby comes before its text line.
    if (open->lines.size() <= static_cast<size_t>(open->lineCount)) open->lines.emplace_back();
    TalkLine& target = open->lines[open->lineCount];
    if (line[0] == '\t') {
        target.text.set_source(language, line.substr(1));
        ++open->lineCount;
    } else {
        target.ruby.set_source(language, line.substr(2));
        target.hasRuby = 1;
    }
}

bool isCutsceneBodyLine(const std::string& line) {
    // Callers pass only non-empty lines, so line[0] always exists.
    return line[0] == '\t' || (line.size() >= 2 && (line[0] == 'R' || line[0] == 'S') && line[1] == '\t');
}

}  // namespace

void CutsceneEvent::reset() {
    typeCode = 0;
    soundCode = 0;
    lines.clear();
    lineCount = 0;
    offsetX = 0.0;
    offsetY = 0.0;
    actorSprite = 0;
    placement = 0;
    flipped = 0;
}

Bundle::Bundle() {
    // The default event is a scene_end, handed out when an index runs past a scene's end.
    defaultEvent.reset();
    defaultEvent.typeCode = kCutsceneSceneEnd;
}

void Bundle::data_interpreter(std::string key, std::string text) {
    Log::Info(kCutsceneLogSource, "Resource Identifier: %s", key.c_str());
    Log::Info(kCutsceneLogSource, "data: %d bytes", static_cast<int>(text.size()));
    const StringCode language = fileLanguage != 0 ? fileLanguage : kCutsceneUniversal;

    std::vector<CutsceneEvent> events;
    auto open = std::make_unique<CutsceneEvent>();
    bool hasOpen = false;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Every line counts toward the numbers in the logs, including lines that are then skipped.
        ++lineNumber;
        // Carriage returns are removed so CRLF files read like LF ones; blank and '#' lines are
        // then skipped.
        EraseAll(line, "\r");
        if (line.empty() || line[0] == '#') continue;
        if (isCutsceneBodyLine(line)) {
            readCutsceneBodyLine(line, lineNumber, hasOpen ? open.get() : nullptr, language);
            continue;
        }
        // Any other line is a header. It closes the open event, which is copied into the list, and
        // the reused event is reset before the new header is read. A dropped header leaves no
        // event open until the next header.
        if (hasOpen) registerCutsceneEvent(events, *open);
        open->reset();
        hasOpen = readCutsceneHeader(line, lineNumber, *open);
    }
    Log::Info(kCutsceneLogSource, "data end. lines = %d", lineNumber);
    // The last event has no following header to close it.
    if (hasOpen) registerCutsceneEvent(events, *open);
    storeCutscene(*this, events, CodeOfAssetName(key));
}

void storeCutscene(TBDataBundle& bundle, const std::vector<CutsceneEvent>& events, StringCode code) {
    // The scene holds its own copy of the events; the bundle entry receives the pointer together
    // with a deleter for it.
    auto* scene = new Cutscene{events};
    const StringCode language = bundle.fileLanguage != 0 ? bundle.fileLanguage : kCutsceneUniversal;
    bundle.StoreEntry(language, code, scene, std::make_unique<TBDB_PtrDeleter<Cutscene>>(scene));
}

const CutsceneEvent& currentCutsceneEvent(const Cutscene& scene, uint64_t index) {
    if (index < scene.events.size()) return scene.events[index];
    // Past the last event, the shared default event is reset to a scene_end and returned, so an
    // index out of range ends the scene. Every such call returns the same object.
    CutsceneEvent& fallback = Bundle::GetInstance().defaultEvent;
    fallback.reset();
    fallback.typeCode = kCutsceneSceneEnd;
    return fallback;
}

const Cutscene* findCutscene(StringCode code) {
    return static_cast<const Cutscene*>(Bundle::GetInstance().GetText(code));
}

}  // namespace CutsceneData
