/*
 * Tests the text bundle, which walks a root directory of text files, parses lines of the form id,
 * `text` into per-language tables and answers lookups for the current application language with
 * fallbacks. Each test writes its files into a temporary directory, loads them through
 * LoadRootDirectory and reads results back through GetText or the stored resources. The fixture
 * captures the log so that warnings and load messages can be checked word for word. The
 * application language is a singleton that lookups depend on, so it is saved before each test and
 * restored after it.
 */
#include "engine/media/text_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/compiled_text.h"
#include "engine/media/app_class.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Root directory the bundle walks; every file a test writes lands below it, and logged file paths
// carry this prefix.
constexpr const char* kRoot = "asset/text/misc";

// A fresh bundle per test; the application language is restored afterwards.
class TextBundleTest : public ::testing::Test {
protected:
    void SetUp() override { savedLanguage_ = AppClass::GetInstance().GetLanguage(); }
    void TearDown() override { AppClass::GetInstance().SetLanguage(savedLanguage_); }

    void Write(const std::string& relative, const std::string& contents) {
        dir_.Write(std::string(kRoot) + "/" + relative, contents);
    }
    // The text under `id` for the application language `language`.
    std::string TextFor(const char* language, const std::string& id) {
        AppClass::GetInstance().SetLanguage(StrCode(language));
        auto* frame = static_cast<tt::textframe*>(bundle_.GetText(StrCode(id)));
        return frame ? frame->source() : "<none>";
    }

    TempDir dir_{true};
    BasicTextBundle bundle_;
    LogCapture log_;
    StringCode savedLanguage_ = 0;
};

TEST_F(TextBundleTest, LanguagesAndFallbacks) {
    Write("sys.english.txt", "title_ok, `OK`\nboth, `english both`\n");
    Write("sys.japanese.txt", "title_ok, `了解`\nonly_ja, `日本語だけ`\nboth, `japanese both`\n");
    Write("sys.txt", "only_universal, `everyone`\nboth, `universal both`\n");
    // 0 means the walk finished without error; an empty file makes it return -1 (see
    // EmptyFileStopsTheWalk).
    ASSERT_EQ(bundle_.LoadRootDirectory(kRoot), 0);

    // Entries sit in resources[language][id], both keyed by StrCode; a file named sys.english.txt
    // fills the english table, and each textframe keeps its language.
    auto* stored = static_cast<tt::textframe*>(bundle_.resources[StrCode("english")][StrCode("title_ok")].data);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->source(), "OK");
    EXPECT_EQ(stored->language(), StrCode("english"));

    const struct {
        const char* language;
        const char* id;
        const char* text;
    } cases[] = {
        {"english", "title_ok", "OK"},
        {"japanese", "title_ok", "了解"},
        {"french", "title_ok", "了解"},
        {"english", "only_universal", "everyone"},
        {"japanese", "only_universal", "everyone"},
        {"english", "only_ja", "日本語だけ"},
        {"french", "only_ja", "日本語だけ"},
        {"english", "both", "english both"},
        {"french", "both", "universal both"},
        {"english", "missing", "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextFor(c.language, c.id), c.text) << c.language << " " << c.id;
    // A file name without a language part is warned about and treated as universal text.
    EXPECT_TRUE(log_.Contains(
        "[1/WARNING: ProcessFile()]: 言語指定なし: sys.txt を universal なテキストリソースとして扱います\n"));
    // 36 bytes is the english file's size: 15 for the title_ok line and 21 for the both line,
    // newlines included.
    EXPECT_TRUE(log_.Contains("[0/INFO: TBDataBundle::ProcessFile()]: Textfile asset/text/misc/sys.english.txt: 36 bytes\n"));
    EXPECT_TRUE(log_.Contains(
        "[0/INFO: BasicTextBundle::data_interpreter()]: Registered sysmsg: identifier [title_ok] = [OK].\n"));
}

TEST_F(TextBundleTest, FollowTheApplicationLanguage) {
    Write("a.english.txt", "x, `en`\n");
    Write("a.japanese.txt", "x, `ja`\n");
    bundle_.LoadRootDirectory(kRoot);
    // kFollowAppLanguage makes lookups use the application language, so english finds "en".
    bundle_.fileLanguage = kFollowAppLanguage;
    EXPECT_EQ(TextFor("english", "x"), "en");
    bundle_.fileLanguage = StrCode("japanese");  // while a file is read, its language rules
    EXPECT_EQ(TextFor("english", "x"), "ja");
    bundle_.fileLanguage = 0;
}

TEST_F(TextBundleTest, LineGrammar) {
    Write("lines.english.txt",
          "a,`x\\\n"
          "y`\n"
          "# c, `comment`\n"
          "\tb\t, `tabs go`\r\n"
          "open, `no closing backtick\n"
          "esc, `one\\ntwo` trailing\n"
          "dup, `first`\n"
          "dup, `second`\n"
          "0x00000000DEADBEEF, `by code`\n"
          "0xDEADBEEF, `hashed`\n"
          "\n"
          "lost, `continued \\\n");
    bundle_.LoadRootDirectory(kRoot);
    // A backslash at the end of a line joins the next line with a newline, so "x" and "y" become
    // "x\ny".
    EXPECT_EQ(TextFor("english", "a"), "x\ny");
    EXPECT_EQ(TextFor("english", "# c"), "<none>");
    // Tabs around the id and the trailing carriage return are trimmed away.
    EXPECT_EQ(TextFor("english", "b"), "tabs go");
    // A missing closing backtick takes the rest of the line as the text.
    EXPECT_EQ(TextFor("english", "open"), "no closing backtick");
    // An escaped n inside the backticks becomes a newline, and anything after the closing backtick
    // is dropped.
    EXPECT_EQ(TextFor("english", "esc"), "one\ntwo");
    // A repeated id is replaced by the later line.
    EXPECT_EQ(TextFor("english", "dup"), "second");
    // A 0x id of sixteen hex digits is used as the code itself and is found under that number,
    // while the shorter 0x form is hashed like any other name and found through StrCode.
    EXPECT_EQ(static_cast<tt::textframe*>(bundle_.GetText(0xDEADBEEFull))->source(), "by code");
    EXPECT_EQ(TextFor("english", "0xDEADBEEF"), "hashed");
    // A continuation on the file's last line has no line to join, so the entry is dropped without
    // a warning.
    EXPECT_EQ(TextFor("english", "lost"), "<none>");
    EXPECT_FALSE(log_.Contains("WARNING: BasicTextBundle"));
}

TEST_F(TextBundleTest, UnparsableLinesAreReportedWithTheLine) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"no comma here", "parsing error 2: string below couldn't be parsed"},
        {"trailing,", "parsing error 2: string below couldn't be parsed"},
        {"id, no backtick", "parsing error 3: string below couldn't be parsed"},
        {"id, last`", "parsing error 3: string below couldn't be parsed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        log_.Clear();
        bundle_.fileLanguage = StrCode("english");
        // The line goes straight to data_interpreter, with fileLanguage set around the call as the
        // file walk would set it.
        bundle_.data_interpreter("key", c.line);
        bundle_.fileLanguage = 0;
        // Each bad line gives exactly two warnings: the error number, then the line itself. Error
        // 2 covers a missing comma or nothing after it, and error 3 covers text without an opening
        // backtick before its end.
        ASSERT_EQ(log_.lines().size(), 2u);
        EXPECT_EQ(log_.lines()[0], std::string("[1/WARNING: BasicTextBundle::data_interpreter()]: ") + c.error + "\n");
        EXPECT_EQ(log_.lines()[1], std::string("[1/WARNING: BasicTextBundle::data_interpreter()]: ") + c.line + "\n");
    }
    EXPECT_TRUE(bundle_.resources.empty());
}

// Records the key and texts a bundle is handed.
class KeyRecorder : public TBDataBundle_interpret_file {
public:
    // Records each call's arguments instead of parsing them; fileLanguage is read during the call
    // because the walk sets it only while a file is being handled.
    void data_interpreter(std::string key, std::string text) override {
        keys.push_back(key);
        texts.push_back(text);
        languages.push_back(fileLanguage);
    }
    std::vector<std::string> keys, texts;
    std::vector<StringCode> languages;
};

TEST_F(TextBundleTest, FileNamesGiveKeysAndLanguages) {
    Write("menu/title.english.txt", "whole\nfile");
    Write("top.japanese.txt", "t");
    Write("a.b.c.d", "skipped");
    Write("readme", "skipped");
    KeyRecorder recorder;
    ASSERT_EQ(recorder.LoadRootDirectory(kRoot), 0);
    ASSERT_EQ(recorder.keys.size(), 2u);
    // Directory separators become dots and the language and extension parts are dropped, so
    // menu/title.english.txt gives the key menu.title with the language english; the whole file is
    // handed over as one text.
    EXPECT_EQ(recorder.keys[0], "menu.title");
    EXPECT_EQ(recorder.texts[0], "whole\nfile");
    EXPECT_EQ(recorder.languages[0], StrCode("english"));
    EXPECT_EQ(recorder.keys[1], "top");
    EXPECT_EQ(recorder.fileLanguage, 0u);
    // Names with four or more dot-separated parts, or with no extension, are skipped with a
    // warning.
    EXPECT_TRUE(log_.Contains("[1/WARNING: ProcessFile()]: a.b.c.d は不正なファイル名です(要素が4つ以上あります)。\n"));
    EXPECT_TRUE(log_.Contains("[1/WARNING: ProcessFile()]: readme は不正なファイル名です(拡張子がありません)。\n"));
}

TEST_F(TextBundleTest, EmptyFileStopsTheWalk) {
    Write("a.english.txt", "a, `A`\n");
    Write("b.english.txt", "");
    Write("c.english.txt", "c, `C`\n");
    // The empty b file makes the walk return -1: a is already loaded, and c is never read.
    EXPECT_EQ(bundle_.LoadRootDirectory(kRoot), -1);
    EXPECT_TRUE(log_.Contains("Textfile asset/text/misc/b.english.txt: 0 bytes\n"));
    EXPECT_EQ(TextFor("english", "a"), "A");
    EXPECT_EQ(TextFor("english", "c"), "<none>");
}

TEST_F(TextBundleTest, ClearResourcesDeletesTheEntries) {
    static int alive = 0;
    struct Tracked {
        Tracked() { ++alive; }
        ~Tracked() { --alive; }
    };
    auto* first = new Tracked;
    // StoreEntry takes the data pointer and a deleter that owns it; storing again under the same
    // language 1 and id 2 runs the old deleter, which leaves one Tracked alive.
    bundle_.StoreEntry(1, 2, first, std::make_unique<TBDB_PtrDeleter<Tracked>>(first));
    auto* second = new Tracked;
    bundle_.StoreEntry(1, 2, second, std::make_unique<TBDB_PtrDeleter<Tracked>>(second));  // replaces the first
    EXPECT_EQ(alive, 1);
    // ClearResources runs every remaining deleter and empties the map.
    bundle_.ClearResources();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(bundle_.resources.empty());
}

TEST(SystemTextHolder, OneInstance) { EXPECT_EQ(&SystemTextHolder::GetInstance(), &SystemTextHolder::GetInstance()); }

}  // namespace
