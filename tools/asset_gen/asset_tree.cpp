/*
 * Builds the whole generated asset tree in one pass. It reads the seven manifests, parses each
 * into its specs, loads the font face, clears and marks the output folder, then writes everything.
 * Songs, sound effects, sprite sheets and pictures become independent jobs run on a small thread
 * pool. The sprite dictionary, texts, cutscene scripts, font descriptors and folder markers are
 * written afterwards on the calling thread. Sheets are laid out before the jobs start, so painting
 * and the dictionary both see the same layout.
 */
#include "tools/asset_gen/asset_tree.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tools/asset_gen/cutscene_scripts.h"
#include "tools/asset_gen/font_descriptors.h"
#include "tools/asset_gen/manifest.h"
#include "tools/asset_gen/music.h"
#include "tools/asset_gen/pictures.h"
#include "tools/asset_gen/sound_effects.h"
#include "tools/asset_gen/sprite_sheets.h"
#include "tools/asset_gen/text_face.h"
#include "tools/asset_gen/texts.h"

namespace fs = std::filesystem;

namespace asset_gen {

const std::vector<std::string>& WalkedFolders() {
    // A function-local static, built once on first call and shared after that.
    static const std::vector<std::string> kFolders = {
        "text/misc",         "text/cutscenes",    "text/opening-scenes", "text/ending-scenes",
        "loading/text",      "sound/music-set1",  "sound/music-set2",    "sound/music-set3",
        "sound/music-set4",  "sound/music-calibrate", "sound/sfx"};
    return kFolders;
}

namespace {

using Job = std::function<bool(std::string&)>;

bool WriteFile(const fs::path& path, const std::string& contents, std::string& error) {
    std::error_code ec;
    // A failure to create folders is ignored here; it shows up when the stream cannot be written.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary);
    f << contents;
    // The stream state after writing catches both a failed open and a failed write.
    if (!f) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

bool WritePng(const Canvas& c, const fs::path& path, std::string& error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!c.WritePng(path.string())) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

// Runs the jobs on a few threads; the first failing job in list order names
// the error, so the message does not depend on timing.
bool RunJobs(const std::vector<Job>& jobs, int threads, std::string& error) {
    std::vector<std::string> errors(jobs.size());
    // char rather than bool: a vector<bool> packs bits, so two jobs setting neighbouring flags
    // from different threads would race. Each job writes only its own slot.
    std::vector<char> failed(jobs.size(), 0);
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // next++ is atomic, so each index is handed out exactly once, and a worker stops when the
        // counter passes the end. Example: with three jobs on two threads, indices 0, 1 and 2 go
        // to whichever worker asks first.
        for (std::size_t i = next++; i < jobs.size(); i = next++)
            if (!jobs[i](errors[i])) failed[i] = 1;
    };
    std::vector<std::thread> pool;
    // The calling thread is the last worker, so threads = 1 runs everything inline with no extra
    // thread.
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    // Scanning in list order after every join reports the lowest-index failure, whatever order the
    // jobs finished in.
    for (std::size_t i = 0; i < jobs.size(); ++i)
        if (failed[i]) {
            error = errors[i];
            return false;
        }
    return true;
}

bool PrepareOutput(const fs::path& out, std::string& error) {
    std::error_code ec;
    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec)) {
            error = out.string() + ": exists and is not a folder";
            return false;
        }
        // Only an empty folder or one carrying the marker may be removed; any other folder is left
        // untouched.
        const bool empty = fs::directory_iterator(out, ec) == fs::directory_iterator();
        const bool ours = fs::exists(out / kTreeMarker, ec);
        if (!empty && !ours) {
            error = out.string() + ": not a tree written by this generator; refusing to replace it";
            return false;
        }
        // The folder is removed whole and recreated, so files from an earlier run never linger.
        fs::remove_all(out, ec);
        if (ec) {
            error = out.string() + ": cannot be cleared: " + ec.message();
            return false;
        }
    }
    fs::create_directories(out, ec);
    if (ec) {
        error = out.string() + ": cannot be created: " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool GenerateAssetTree(const std::string& manifestDir, const std::string& outDir, int threads, std::string& error) {
    // Manifests are read in kManifestFiles order, so this array must follow that list: sprites,
    // songs, sound effects, texts, fonts, pictures, cutscenes.
    Manifest sm, songm, fxm, tm, fm, pm, cm;
    Manifest* manifests[] = {&sm, &songm, &fxm, &tm, &fm, &pm, &cm};
    for (std::size_t i = 0; i < std::size(kManifestFiles); ++i)
        if (!ReadManifest((fs::path(manifestDir) / kManifestFiles[i]).string(), *manifests[i], error)) return false;

    std::vector<SpriteSheet> sheets;
    std::vector<SongSpec> songs;
    std::vector<EffectSpec> effects;
    std::vector<TextFile> texts;
    FontManifest fonts;
    std::vector<Picture> pictures;
    std::vector<SceneScript> scenes;
    // Parsing stops at the first failing manifest, and the output folder is touched only after all
    // parse and the face loads, so bad input leaves an existing tree as it was.
    if (!ParseSpriteManifest(sm, sheets, error) || !ParseSongManifest(songm, songs, error) ||
        !ParseEffectManifest(fxm, effects, error) || !ParseTextManifest(tm, texts, error) ||
        !ParseFontManifest(fm, fonts, error) || !ParsePictureManifest(pm, pictures, error) ||
        !ParseSceneScriptManifest(cm, scenes, error))
        return false;

    TextFace face;
    if (!face.Load(fonts.face, fonts.faceIndex)) {
        error = fonts.face + ": the face named in fonts.txt cannot be loaded (is fonts-noto-cjk installed?)";
        return false;
    }

    const fs::path out(outDir);
    if (!PrepareOutput(out, error) ||
        !WriteFile(out / kTreeMarker, "written by the asset generator from tools/manifests\n", error))
        return false;
    // Layout runs once and serially, before painting jobs read the sheets concurrently.
    for (auto& sheet : sheets) LayOutSheet(sheet);

    std::vector<Job> jobs;
    const std::string soundRoot = (out / "sound").string();
    // Each lambda holds references to its spec, to soundRoot and to out. All of them stay alive
    // and unchanged until RunJobs returns.
    for (const auto& song : songs) jobs.push_back([&, &song = song](std::string& e) { return WriteSong(soundRoot, song, e); });
    for (const auto& sheet : sheets)
        jobs.push_back([&, &sheet = sheet](std::string& e) {
            return WritePng(PaintSheet(sheet, face), out / "sprites" / (sheet.name + ".png"), e);
        });
    for (const auto& p : pictures)
        jobs.push_back([&, &p = p](std::string& e) { return WritePng(PaintPicture(p, face), out / p.path, e); });
    for (const auto& fx : effects) jobs.push_back([&, &fx = fx](std::string& e) { return WriteEffect(soundRoot, fx, e); });
    // Zero or a negative value picks the hardware concurrency, clamped to 1..8. A reported 0
    // becomes 1.
    if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    if (!RunJobs(jobs, threads, error)) return false;

    if (!WriteFile(out / "sprites" / "spdict.txt", SpriteDictionaryText(sheets), error)) return false;
    for (const auto& file : texts)
        for (const char* language : {"english", "japanese"})
            if (!WriteFile(out / (file.path + "." + language + ".txt"), TextFileContents(file, language), error))
                return false;
    for (const auto& scene : scenes)
        for (const char* language : {"english", "japanese"})
            if (!WriteFile(out / SceneScriptPath(scene, language), SceneScriptContents(scene, language), error))
                return false;
    for (const auto& font : fonts.fonts) {
        // Each font gets a descriptor at its size and a second at double size, under the name
        // HdFontFile gives.
        if (!WriteFile(out / font.file, FontDescriptor(font, font.size), error) ||
            !WriteFile(out / HdFontFile(font.file), FontDescriptor(font, font.size * 2), error))
            return false;
    }
    for (const auto& folder : WalkedFolders()) {
        std::error_code ec;
        fs::create_directories(out / folder, ec);
        // A folder still empty after all other writes gets an empty "[]dontload" file; a folder
        // with files is left as it is. If the folder cannot be read, the error_code constructor
        // yields the end iterator, so the marker is attempted then too.
        if (fs::directory_iterator(out / folder, ec) == fs::directory_iterator() &&
            !WriteFile(out / folder / "[]dontload", "", error))
            return false;
    }
    return WriteFile(out / kTreeStamp, "complete\n", error);
}

}  // namespace asset_gen
