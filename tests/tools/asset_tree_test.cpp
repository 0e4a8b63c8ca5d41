/*
 * Checks the asset generator in two ways. Most tests inspect the tree the build already made under
 * CM_ASSET_DIR: a fresh run must give identical bytes, the start-up files and skip markers must be
 * there, and the songs, fonts and sounds must load. Other tests cover the text line format and the
 * sprite dictionary's bounds. GeneratedTree's SetUp refuses to run any of these unless the tree
 * carries its stamp. The AssetTree tests instead generate small trees from hand-written manifests
 * inside a TempDir, to check which folders may be replaced and that manifest faults stop a run.
 */
#include "tools/asset_gen/asset_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/font.h"
#include "kit/graphics.h"
#include "kit/log.h"
#include "kit/sound.h"
#include "kit/sound_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_file_handler.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace asset_gen {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, because
// the stream copies nothing.
std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Maps each regular file's path, relative to root, to its bytes, so two trees at different places
// compare by name and content alone.
std::map<std::string, std::string> TreeFiles(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadAll(e.path());
    return files;
}

// Collects the kit's warnings and errors (its info lines are no concern
// here) while it lives.
class KitProblems {
public:
    // The sink is a plain function pointer, so the collected text lives in a function-local static
    // rather than in the object; tests clear it before making a collector.
    KitProblems() { kit::SetLogSink(&Collect); }
    // Detaching on destruction keeps later kit logging from landing in this test's text.
    ~KitProblems() { kit::SetLogSink(nullptr); }
    KitProblems(const KitProblems&) = delete;
    KitProblems& operator=(const KitProblems&) = delete;
    static std::string& text() {
        static std::string lines;
        return lines;
    }

private:
    static void Collect(kit::LogLevel level, const char* source, const char* message) {
        // Every level except Info is kept, one line per message in the form "source: message".
        if (level != kit::LogLevel::Info) text() += std::string(source) + ": " + message + "\n";
    }
};

// Splits on newlines; a last line without a newline is still returned, and a trailing newline adds
// no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The tree the build generated from the checked-in manifests (the same
// generator, run as the build's own step), shared by the checks below.
// Generating it again here would triple the cost of this suite, most of all
// under the sanitizers; the determinism check below makes one fresh tree.
class GeneratedTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Fails every test of the fixture up front when the stamp is missing, since a
        // half-finished run leaves no stamp (see the replacement test below).
        ASSERT_TRUE(fs::exists(root() / kTreeStamp)) << root() << " holds no finished tree: build the assets target";
    }
    static fs::path root() { return CM_ASSET_DIR; }
};

TEST_F(GeneratedTree, SecondRunGivesByteIdenticalTree) {
    TempDir other;
    std::string error;
    // Another thread count than the build's step (which takes every core):
    // the bytes must not depend on scheduling.
    ASSERT_TRUE(GenerateAssetTree(CM_MANIFEST_DIR, (other.path() / "asset").string(), 3, error)) << error;
    const auto a = TreeFiles(root());
    const auto b = TreeFiles(other.path() / "asset");
    // Equal sizes, plus every name of a being found in b, means both trees hold the same set of
    // files; each file's bytes are then compared.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        // Comparing with == inside EXPECT_TRUE makes a mismatch print only the file name, not two
        // whole files.
        EXPECT_TRUE(b.at(name) == bytes) << name << " differs";
    }
}

TEST_F(GeneratedTree, HoldsEveryFileTheStartUpReads) {
    // Paths are relative to root(); kTreeMarker and kTreeStamp come from the generator's header,
    // so the tree's own bookkeeping files are required too.
    const char* files[] = {
        "sprites/spdict.txt",
        "loading/loading_now.png",
        "loading/loading_now_en.png",
        "loading/warning.png",
        "loading/warning_2.png",
        "loading/warning_txt.png",
        "loading/warning_txt_en.png",
        "loading/save-io/text-notice.png",
        "loading/save-io/save-icon.png",
        "loading/save-io/save-usagi-1.png",
        "loading/save-io/save-usagi-2.png",
        "loading/[NAA]PixelMP12.dft",
        "loading/text/loading.english.txt",
        "loading/text/loading.japanese.txt",
        "font/[NAA]Simple14.dft",
        "font/[NAA]k8x12S12.dft",
        "font/LTG12.dft",
        "font/LTG16.dft",
        "font/LTG18.dft",
        "font/LTG21.dft",
        "font/LTG24.dft",
        "font/LTG36.dft",
        "font/Yaldevi12.dft",
        "font/Yaldevi24.dft",
        "font/Yaldevi36.dft",
        "font/nyashi16.dft",
        "font/LTG24_HD.dft",
        "sound/music-calibrate/0xbf1feb8a740a4cef.ogg",
        "sound/music-calibrate/0x0a3618de05b91f23.ogg",
        "sound/sfx/0xbedba2b8eb19f6f2.wav",
        kTreeMarker,
        kTreeStamp,
    };
    for (const char* f : files) EXPECT_TRUE(fs::is_regular_file(root() / f)) << f;
    // Every folder the loader walks must exist and hold at least one entry, even if that entry is
    // only the skip marker.
    for (const auto& folder : WalkedFolders()) {
        ASSERT_TRUE(fs::is_directory(root() / folder)) << folder;
        EXPECT_NE(fs::directory_iterator(root() / folder), fs::directory_iterator()) << folder << " is empty";
    }
    // A walked folder carries the skip marker exactly when it has nothing
    // else to load (the scene folders are empty until their scripts ship).
    for (const auto& folder : WalkedFolders()) {
        int others = 0;
        // The bool adds 1 for every direct entry, file or folder, that is not named []dontload.
        for (const auto& e : fs::directory_iterator(root() / folder)) others += e.path().filename() != "[]dontload";
        // Example: a folder holding only []dontload gives others == 0 and must have the marker;
        // one holding a.png and the marker gives others == 1 and fails.
        EXPECT_EQ(fs::is_regular_file(root() / folder / "[]dontload"), others == 0) << folder;
    }
    EXPECT_TRUE(fs::is_regular_file(root() / "text/cutscenes/scenario1-stage1-boss.english.txt"));
}

TEST_F(GeneratedTree, EveryWalkedFolderWalksCleanlyThroughTheLoaderBase) {
    for (const auto& folder : WalkedFolders()) {
        SCOPED_TRACE(folder);
        LogCapture log;
        RecordingFileHandler loader;
        const fs::path path = root() / folder;
        // The loader's return value is taken as the number of files it loaded from this folder.
        const int count = loader.LoadRootDirectory(path.c_str());
        int files = 0;
        // Unlike the direct-children check above, this count is recursive, because the loader's
        // walk descends into subfolders.
        for (const auto& e : fs::recursive_directory_iterator(path)) files += e.is_regular_file();
        if (fs::exists(path / "[]dontload")) {
            // A marked folder must be skipped whole: no count and nothing recorded.
            EXPECT_EQ(count, 0);
            EXPECT_TRUE(loader.files.empty());
        } else {
            EXPECT_EQ(count, files);
        }
        EXPECT_FALSE(log.lines().empty());  // the walk reports each folder
        for (const auto& line : log.lines()) {
            // Any captured line containing /ERROR or /WARNING fails the check for the folder named
            // by SCOPED_TRACE.
            EXPECT_EQ(line.find("/ERROR"), std::string::npos) << line;
            EXPECT_EQ(line.find("/WARNING"), std::string::npos) << line;
        }
    }
}

TEST_F(GeneratedTree, EverySongOfTheMusicTableIsThereWithItsDescription) {
    // Expected bpm for each song stem. A song found in the tree but absent from the table is still
    // checked for its rate and description; only the table's entries are required to exist.
    const std::map<std::string, int> table = {
        {"title", 144},        {"stage1", 140},           {"boss1-tovia", 148},         {"stage2", 145},
        {"boss2-nadele", 150}, {"stage3", 156},           {"boss3-holchan", 132},       {"stage4", 175},
        {"boss4-gaepel", 168}, {"staffroll", 120},        {"sc2-stage1", 148},          {"sc2-boss1-dorena", 155},
        {"sc2-stage2", 153},   {"sc2-boss2-0-fairies", 155}, {"sc2-boss2-1-solar", 155}, {"sc2-boss2-2-lunar", 155},
        {"sc2-boss2-3-stellar", 155}, {"sc2-stage3", 126}, {"sc2-boss3-quin", 195},     {"sc2-stage4", 170},
        {"sc2-boss4-ebril", 165}, {"titletest", 72}};
    std::map<std::string, int> found;
    for (const auto& e : fs::recursive_directory_iterator(root() / "sound")) {
        if (e.path().extension() != ".ogg") continue;
        const std::string name = e.path().stem().string();
        kit::SoundFileFacts facts;
        ASSERT_EQ(kit::ReadSoundFile(e.path().c_str(), &facts), 0) << name;
        const long rate = facts.rate;
        const long long total = facts.frames;
        EXPECT_EQ(rate, 44100) << name;
        fs::path desc = e.path();
        desc.replace_extension(".txt");
        std::map<std::string, std::string> keys;
        // Description lines are key:value. Blank lines, # lines and lines without a colon are
        // skipped. Only the first colon splits, so a value may itself contain colons, and it is
        // not trimmed.
        for (const auto& line : Lines(ReadAll(desc)))
            if (!line.empty() && line[0] != '#' && line.find(':') != std::string::npos)
                keys[line.substr(0, line.find(':'))] = line.substr(line.find(':') + 1);
        // A missing key reads as an empty string, because operator[] inserts one, and stoll then
        // throws; gtest reports that exception as a failure of the test.
        EXPECT_EQ(std::stoll(keys["length"]), total) << name;
        // The loop point must lie strictly before the end: with length 1000, looppoint 999 passes
        // and 1000 fails.
        EXPECT_LT(std::stoll(keys["looppoint"]), total) << name;
        EXPECT_EQ(keys["samplingrate"], "44100") << name;
        // Keyed by stem alone, so the table does not care which subfolder of sound/ a song sits
        // in.
        found[name] = std::stoi(keys["bpm"]);
    }
    for (const auto& [name, bpm] : table) {
        ASSERT_TRUE(found.count(name)) << name;
        EXPECT_EQ(found[name], bpm) << name;
    }
}

TEST_F(GeneratedTree, EveryFontDescriptorLoadsThroughTheKit) {
    // The collector's text is static, so it is cleared before attaching; otherwise lines from an
    // earlier test would still be there.
    KitProblems::text().clear();
    KitProblems problems;
    int fonts = 0;
    for (const auto& e : fs::recursive_directory_iterator(root())) {
        if (e.path().extension() != ".dft") continue;
        ++fonts;
        int size = 0;
        for (const auto& line : Lines(ReadAll(e.path())))
            if (line.rfind("size=", 0) == 0) size = std::stoi(line.substr(5));
        const int h = kit::LoadFontData(e.path().c_str(), 1);
        ASSERT_GE(h, 0) << e.path();
        EXPECT_EQ(kit::GetFontSize(h), size) << e.path();
        kit::DeleteFont(h);
    }
    // Exactly 26 descriptors across the whole tree, the loading folder included, so adding or
    // removing a font means changing this count.
    EXPECT_EQ(fonts, 2 * 13);
    EXPECT_EQ(KitProblems::text(), "");
}

TEST_F(GeneratedTree, EverySoundLoadsThroughTheKit) {
    KitProblems::text().clear();
    KitProblems problems;
    for (const auto& e : fs::recursive_directory_iterator(root() / "sound")) {
        const bool ogg = e.path().extension() == ".ogg";
        if (!ogg && e.path().extension() != ".wav") continue;
        // Music (.ogg) is opened as a stream and effects (.wav) are loaded into memory, matching
        // how each kind is used; each is checked for 44100 Hz and released.
        const int h = kit::LoadSound(e.path().c_str(), ogg ? kit::SoundDataType::Stream : kit::SoundDataType::Memory);
        ASSERT_GE(h, 0) << e.path();
        EXPECT_EQ(kit::GetSoundFrequency(h), 44100) << e.path();
        kit::DeleteSound(h);
    }
    // An empty collector shows the kit logged no warning or error for any sound.
    EXPECT_EQ(KitProblems::text(), "");
}

TEST_F(GeneratedTree, TextFilesAreNamedByLanguageAndFollowTheLineFormat) {
    int files = 0;
    for (const char* folder : {"text", "loading/text"})
        for (const auto& e : fs::recursive_directory_iterator(root() / folder)) {
            // The skip marker has no language in its name, so it is left out of both the name
            // checks and the file count.
            if (!e.is_regular_file() || e.path().filename() == "[]dontload") continue;
            ++files;
            const std::string name = e.path().filename().string();
            const auto dots = std::count(name.begin(), name.end(), '.');
            // Exactly two dots, as in name.language.ext; a name holding a third dot would fail
            // here.
            EXPECT_EQ(dots, 2) << name;
            // The language sits between the first and the last dot: for
            // scenario1-stage1-boss.english.txt that substring is "english".
            const std::string language = name.substr(name.find('.') + 1, name.rfind('.') - name.find('.') - 1);
            EXPECT_TRUE(language == "english" || language == "japanese") << name;
            // Scene scripts have their own line formats (the scene tests read them).
            const std::string folderName = e.path().parent_path().filename().string();
            if (folderName == "cutscenes" || folderName == "opening-scenes" || folderName == "ending-scenes") continue;
            for (const auto& line : Lines(ReadAll(e.path()))) {
                if (line.empty() || line[0] == '#') continue;
                // Each data line is KEY,`text`: a non-empty key, a comma, then text wrapped in
                // exactly two backticks, as in ok,`OK`; find takes the first comma, so the text
                // may itself contain commas.
                const auto comma = line.find(',');
                ASSERT_NE(comma, std::string::npos) << line;
                EXPECT_GT(comma, 0u) << line;
                EXPECT_EQ(line[comma + 1], '`') << line;
                EXPECT_EQ(line.back(), '`') << line;
                EXPECT_EQ(std::count(line.begin(), line.end(), '`'), 2) << line;
                // Carriage returns and tabs are refused anywhere in a line, so CRLF line endings
                // fail too.
                EXPECT_EQ(line.find_first_of("\r\t"), std::string::npos) << line;
            }
        }
    // At least four text files across both folders, the skip markers not counted.
    EXPECT_GE(files, 4);
}

TEST_F(GeneratedTree, EveryDictionaryRowLiesInsideItsSheet) {
    int rows = 0;
    std::map<std::string, std::pair<int, int>> sheetSizes;
    bool header = false;
    for (const auto& line : Lines(ReadAll(root() / "sprites/spdict.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        // The first line that is neither blank nor a comment is the header and is skipped.
        if (!header) {
            header = true;
            continue;
        }
        // Splits on every comma with no quoting, starting from one empty field, so n commas give
        // n+1 fields and 19 are required.
        std::vector<std::string> f(1);
        for (char c : line) {
            if (c == ',')
                f.emplace_back();
            else
                f.back() += c;
        }
        ASSERT_EQ(f.size(), 19u) << line;
        // Field 4 is a path beginning with asset/, so it resolves against root()'s parent
        // directory below.
        ASSERT_EQ(f[4].rfind("asset/", 0), 0u) << line;
        // Thousands of rows share a few dozen sheets: each is decoded once.
        auto known = sheetSizes.find(f[4]);
        if (known == sheetSizes.end()) {
            int w = 0, h = 0;
            std::vector<uint8_t> rgba;
            ASSERT_EQ(kit::ReadImageFile((root().parent_path() / f[4]).c_str(), &w, &h, &rgba), 0) << f[4];
            known = sheetSizes.emplace(f[4], std::pair{w, h}).first;
        }
        const auto [w, h] = known->second;
        // Fields 5 to 8 are read as x, y, width and height. x + width must not pass the sheet
        // width: x=120 with w=8 fits a 128-wide sheet, while x=121 does not.
        EXPECT_LE(std::stoi(f[5]) + std::stoi(f[7]), w) << line;
        EXPECT_LE(std::stoi(f[6]) + std::stoi(f[8]), h) << line;
        ++rows;
    }
    // At least 96 data rows after the header.
    EXPECT_GE(rows, 1 + 95);
}

// A small manifest set: quick to generate, enough to make a tree.
fs::path WriteSmallManifests(const TempDir& dir) {
    // Each Write creates the manifests folder as needed; the cutscene manifest defines scene s,
    // which the replacement test then looks for in text/cutscenes.
    dir.Write("manifests/sprites.txt", "sheet system 0\ndot 0 2 2 box 0xffffff dot\n");
    dir.Write("manifests/songs.txt", "music-set1 title 144 0 4 0 C-major \"Title\" \"タイトル\"\n");
    dir.Write("manifests/sound_effects.txt", "ok chime 880 50\n");
    dir.Write("manifests/texts.txt", "file text/misc/system\nok \"OK\" \"決定\"\n");
    dir.Write("manifests/fonts.txt",
              "face /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc 0\nfont/LTG24.dft 24 3 1\n");
    dir.Write("manifests/pictures.txt", "picture loading/x.png 8 8\n0 0 8 8 box 0xff0000\n");
    dir.Write("manifests/cutscenes.txt", "folder text/cutscenes\nscene s\nevent finish\n");
    return dir.path() / "manifests";
}

TEST(AssetTree, ReplacesAnEarlierTreeButNoOtherFolder) {
    TempDir dir;
    const std::string manifests = WriteSmallManifests(dir).string();
    std::string error;
    const fs::path out = dir.path() / "asset";
    ASSERT_TRUE(GenerateAssetTree(manifests, out.string(), 0, error)) << error;
    // A file no manifest produces is planted in the tree, so the rerun must remove it.
    dir.Write("asset/stale.txt", "left from an older manifest");
    ASSERT_TRUE(GenerateAssetTree(manifests, out.string(), 0, error)) << error;
    EXPECT_FALSE(fs::exists(out / "stale.txt"));
    EXPECT_TRUE(fs::exists(out / "sound/music-set1/title.ogg"));
    EXPECT_TRUE(fs::exists(out / "text/cutscenes/s.japanese.txt"));
    // With scene s present, the cutscene folder has something to load and so gets no skip marker.
    EXPECT_FALSE(fs::exists(out / "text/cutscenes/[]dontload"));

    // A run that failed half way leaves a tree without the stamp; the next
    // run still replaces it.
    fs::remove(out / kTreeStamp);
    ASSERT_TRUE(GenerateAssetTree(manifests, out.string(), 0, error)) << error;
    EXPECT_TRUE(fs::exists(out / kTreeStamp));

    dir.Write("mine/keep.txt", "not ours");
    // This target exists but was never written by the generator, so the run must refuse it rather
    // than wipe it; keep.txt must survive.
    EXPECT_FALSE(GenerateAssetTree(manifests, (dir.path() / "mine").string(), 0, error));
    EXPECT_NE(error.find("refusing"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("mine/keep.txt"), "not ours");
}

TEST(AssetTree, AManifestFaultStopsBeforeTouchingTheTree) {
    TempDir dir;
    const fs::path manifests = WriteSmallManifests(dir);
    // Appends a third line holding a single string where the other text entry has two, so the
    // fault must name texts.txt:3.
    std::ofstream(manifests / "texts.txt", std::ios::app) << "broken \"x\"\n";
    // An earlier tree file whose bytes are compared afterwards, which shows the failed parse left
    // the output alone.
    dir.Write("asset/.asset-gen", "an earlier tree\n");
    std::string error;
    EXPECT_FALSE(GenerateAssetTree(manifests.string(), (dir.path() / "asset").string(), 0, error));
    EXPECT_NE(error.find("texts.txt:3: "), std::string::npos) << error;
    EXPECT_EQ(dir.Read("asset/.asset-gen"), "an earlier tree\n");

    // A missing manifest fails with "cannot be read" after the file name, and no line number is
    // given.
    fs::remove(manifests / "songs.txt");
    EXPECT_FALSE(GenerateAssetTree(manifests.string(), (dir.path() / "asset").string(), 0, error));
    EXPECT_NE(error.find("songs.txt: cannot be read"), std::string::npos) << error;
}

}  // namespace
}  // namespace asset_gen
