/*
 * Turns the cut-scene manifest into SceneScript records and renders each scene as one script file
 * per language. A SceneScriptReader carries state from line to line: the current folder, the scene
 * codes already used in it, and the event whose text, ruby and sound lines are still arriving.
 * ParseSceneScriptManifest hands each line to the reader by its first field, so lines must come in
 * the order folder, scene, event, then body lines. SceneScriptContents and SceneScriptPath then
 * turn each record into a file's text and its path below asset/.
 */
#include "tools/asset_gen/cutscene_scripts.h"

#include <set>
#include <utility>

namespace asset_gen {

namespace {

// Texts may hold blanks but no tab or line end, because the written format ends each record at a
// line end and separates a line's prefix from its text with a TAB.
bool SceneScriptValidText(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

// An ID becomes part of the file name FOLDER/ID.LANGUAGE.txt, so slashes, backslashes and dots are
// refused, as are an empty name and one starting with '#'.
bool SceneScriptValidName(const std::string& s) {
    return !s.empty() && s.find_first_of("/.\\`\t\r\n") == std::string::npos && s.front() != '#';
}

// The code the game stores a scene under: a literal code name is the number
// itself, any other name its StrCode.
StringCode SceneScriptCode(const std::string& id) { return IsLiteralCodeName(id) ? ParseCode(id) : StrCode(id); }

// Reading state of one manifest: where the lines go and what the open
// event holds so far.
struct SceneScriptReader {
    SceneScriptReader(const Manifest& manifest, std::vector<SceneScript>& out, std::string& err)
        : m(manifest), scenes(out), error(err) {}
    const Manifest& m;
    std::vector<SceneScript>& scenes;
    std::string& error;
    std::string folder;
    std::set<std::string> folders;
    std::set<StringCode> ids;  // of the current folder
    bool eventOpen = false;
    int textLines = 0;
    bool soundGiven = false;
    // This points into the manifest's own lines, so the error can name the ruby line itself even
    // when the fault only shows later.
    const ManifestLine* pendingRuby = nullptr;  // a ruby line still waiting for its text line

    // Always returns false, so every check can end with return Fail(...).
    bool Fail(const ManifestLine& l, const std::string& message) {
        error = LineError(m, l, message);
        return false;
    }
    // The open event is complete: a ruby line must have had its text line.
    bool CloseEvent() {
        // Every folder, scene and event line, and the end of the manifest, close the open event
        // first, so a dangling ruby line is caught wherever its event ends and reported at the
        // ruby line's own number.
        if (pendingRuby != nullptr) return Fail(*pendingRuby, "a ruby line is followed by the text line it reads");
        eventOpen = false;
        textLines = 0;
        soundGiven = false;
        return true;
    }

    bool Folder(const ManifestLine& l) {
        const auto& f = l.fields;
        if (f.size() != 2 || f[1].empty() || f[1].find('.') != std::string::npos || f[1].front() == '/')
            return Fail(l, "expected: folder PATH (no dots)");
        if (!folders.insert(f[1]).second) return Fail(l, "folder " + f[1] + " is named twice");
        if (!CloseEvent()) return false;
        folder = f[1];
        ids.clear();
        return true;
    }
    bool Scene(const ManifestLine& l) {
        const auto& f = l.fields;
        if (folder.empty()) return Fail(l, "scene before the first folder line");
        if (f.size() != 2 || !SceneScriptValidName(f[1]))
            return Fail(l, "expected: scene ID (a name without dots or slashes)");
        // Scenes are compared by code, so a literal 0x name and a name whose StrCode equals it
        // count as the same scene.
        if (!ids.insert(SceneScriptCode(f[1])).second) return Fail(l, "scene " + f[1] + " is listed twice in this folder");
        if (!CloseEvent()) return false;
        scenes.push_back(SceneScript{folder, f[1], {}});
        return true;
    }
    bool Event(const ManifestLine& l) {
        const auto& f = l.fields;
        // The last scene must belong to the current folder, so an event right after a new folder
        // line, before any scene of it, is refused.
        if (scenes.empty() || scenes.back().folder != folder) return Fail(l, "event before the first scene line");
        if (f.size() != 2 || !SceneScriptValidText(f[1])) return Fail(l, "expected: event HEADER");
        const std::string& header = f[1];
        // A header line is written with no prefix, so these starts would make it read as a '#'
        // line, as a ruby or sound line, or as a header with no type before its '@'.
        if (header.empty() || header.front() == '@' || header.front() == '#' ||
            ((header.front() == 'R' || header.front() == 'S') && header.size() >= 2 && header[1] == '\t'))
            return Fail(l, "a header starts with its event type");
        if (!CloseEvent()) return false;
        eventOpen = true;
        scenes.back().lines.push_back({SceneScriptLine::Kind::Header, header, header});
        return true;
    }
    bool Body(const ManifestLine& l) {
        const auto& f = l.fields;
        const bool sound = f[0] == "sound";
        if (!eventOpen) return Fail(l, f[0] + " line before the first event line of its scene");
        if (sound ? f.size() != 2 : f.size() != 3)
            return Fail(l, sound ? "expected: sound NAME" : "expected: " + f[0] + " \"ENGLISH\" \"JAPANESE\"");
        for (std::size_t i = 1; i < f.size(); ++i)
            if (!SceneScriptValidText(f[i])) return Fail(l, "a text holds no tab or line end");
        // The game refuses every text, ruby or sound line after an event's third text line.
        if (textLines >= kSceneScriptMaxLines)
            return Fail(l, "an event holds at most 3 text lines, and nothing after its third");
        SceneScriptLine line;
        if (f[0] == "text") {
            line = {SceneScriptLine::Kind::Text, f[1], f[2]};
            ++textLines;
            pendingRuby = nullptr;
        } else if (f[0] == "ruby") {
            // Two ruby lines in a row are refused, reported at the first of them.
            if (pendingRuby != nullptr) return Fail(*pendingRuby, "a ruby line is followed by the text line it reads");
            line = {SceneScriptLine::Kind::Ruby, f[1], f[2]};
            pendingRuby = &l;
        } else {
            if (soundGiven) return Fail(l, "an event has one sound line");
            if (f[1].empty()) return Fail(l, "expected: sound NAME");
            line = {SceneScriptLine::Kind::Sound, f[1], f[1]};
            soundGiven = true;
        }
        scenes.back().lines.push_back(std::move(line));
        return true;
    }
};

}  // namespace

// Scenes are collected in a local vector and appended only after the whole manifest passes, so on
// failure the caller's vector is left as it was and only `error` is set.
bool ParseSceneScriptManifest(const Manifest& m, std::vector<SceneScript>& scenes, std::string& error) {
    std::vector<SceneScript> all;
    SceneScriptReader reader(m, all, error);
    for (const auto& l : m.lines) {
        // Every kept manifest line has at least one field, since blank and comment lines were
        // dropped when the manifest was read.
        const std::string& kind = l.fields[0];
        bool ok;
        if (kind == "folder") {
            ok = reader.Folder(l);
        } else if (kind == "scene") {
            ok = reader.Scene(l);
        } else if (kind == "event") {
            ok = reader.Event(l);
        } else if (kind == "text" || kind == "ruby" || kind == "sound") {
            ok = reader.Body(l);
        } else {
            ok = reader.Fail(l, "unknown line kind " + kind + " (folder, scene, event, text, ruby or sound)");
        }
        if (!ok) return false;
    }
    // This final close reports a ruby line still waiting at the end of the manifest.
    if (!reader.CloseEvent()) return false;
    scenes.insert(scenes.end(), all.begin(), all.end());
    return true;
}

std::string SceneScriptContents(const SceneScript& scene, const std::string& language) {
    const bool japanese = language == "japanese";
    std::string s = "# " + scene.folder + "/" + scene.id + " (" + language + "), written by the asset generator\n";
    for (const SceneScriptLine& line : scene.lines) {
        const std::string& text = japanese ? line.japanese : line.english;
        switch (line.kind) {
            // For example, a ruby line whose text is "ka" is written as "R", a TAB, "ka" and a
            // line end; any language other than "japanese" takes the English texts.
            case SceneScriptLine::Kind::Header: s += text + "\n"; break;
            case SceneScriptLine::Kind::Text: s += "\t" + text + "\n"; break;
            case SceneScriptLine::Kind::Ruby: s += "R\t" + text + "\n"; break;
            case SceneScriptLine::Kind::Sound: s += "S\t" + text + "\n"; break;
        }
    }
    return s;
}

std::string SceneScriptPath(const SceneScript& scene, const std::string& language) {
    // For folder "text/cutscenes", ID "intro" and "english" this gives
    // "text/cutscenes/intro.english.txt".
    return scene.folder + "/" + scene.id + "." + language + ".txt";
}

}  // namespace asset_gen
