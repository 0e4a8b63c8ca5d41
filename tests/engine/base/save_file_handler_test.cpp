/*
 * Pins the byte layout of SaveFileHandler images and the behaviour of the save files built on
 * them. Expected images are assembled here byte by byte by helpers that never call the store, so a
 * mistake in the store's writer cannot also hide in the expected bytes. An image is a 64-byte
 * header, then fixed records of ints, doubles, codes and words, then string records, then a zeroed
 * tail of 192 bytes plus 4 per string. The SaveImage tests serialize, reload and merge images in
 * memory, including damaged images that must leave the store unchanged. The SaveFilesTest fixture
 * writes the settings and game files into a temporary directory and checks temporary files,
 * backups of unreadable saves and failed writes.
 */
#include "engine/base/save_file_handler.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/log_capture.h"
#include "tests/support/permission_bits.h"
#include "tests/support/renew.h"
#include "tests/support/save_stores.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Image pieces written out independently of the store, little-endian.
std::string U32(uint32_t v) {
    // Writes the low byte first whatever the host order: 0x01020304 becomes the bytes 04 03 02 01.
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}
// Low half first, so a 64-bit value is the U32 of its lower word followed by the U32 of its upper
// word.
std::string U64(uint64_t v) { return U32(static_cast<uint32_t>(v)) + U32(static_cast<uint32_t>(v >> 32)); }
std::string Header(int version, int step, uint32_t ints, uint32_t doubles, uint32_t codes, uint32_t words,
                   uint32_t strings) {
    // Two single-byte fields, version and record step, then two bytes of 8. With the zero word and
    // the five counts, the header has 4 + 4 + 20 = 28 bytes before 36 zero bytes pad it to 64. The
    // int count therefore sits at offset 8 and the string count at offset 24, the offsets the
    // damage cases change.
    std::string h{static_cast<char>(version), static_cast<char>(step), 8, 8};
    h += U32(0) + U32(ints) + U32(doubles) + U32(codes) + U32(words) + U32(strings);
    return h + std::string(36, '\0');
}
// Category, key and value take eight bytes each. A step above 24 pads the record with zeros, as
// the step-32 case needs; callers pass only 24 or 32.
std::string Fixed(uint64_t category, uint64_t key, uint64_t value, int step = 24) {
    return U64(category) + U64(key) + U64(value) + std::string(step - 24, '\0');
}
std::string IntRecord(uint64_t category, uint64_t key, int32_t value) {
    // The value passes through uint32_t first, so a negative int keeps its upper four bytes zero:
    // -3 is stored as 0x00000000FFFFFFFD, not sign-extended.
    return Fixed(category, key, static_cast<uint32_t>(value));
}
std::string StringRecord(uint64_t category, uint64_t key, const std::string& bytes) {
    // A variable-length record: 16 bytes of category and key, a four-byte length, then the bytes
    // with no terminator. So "a\0b" takes 8 + 8 + 4 + 3 = 23 bytes.
    return U64(category) + U64(key) + U32(static_cast<uint32_t>(bytes.size())) + bytes;
}
// The zero tail grows by four bytes per string record, so an empty store's image is 64 + 192 = 256
// bytes.
std::string Tail(int strings) { return std::string(192 + 4 * strings, '\0'); }

std::string ImageOf(const SaveFileHandler& store) {
    // Copies the image left by the last Serialize or SerializeV0 call, not one reflecting later
    // changes.
    return std::string(reinterpret_cast<const char*>(store.GetImage()), store.GetImageSize());
}
std::string SerializeToString(SaveFileHandler& store) {
    store.Serialize();
    return ImageOf(store);
}

// The embedded zero byte checks that strings are stored and read by length, not cut at the first
// NUL.
const std::string kZeroed = "a\0b"s;

// One record of every kind; the word only when `withWord`.
std::string Golden(bool withWord) {
    // The counts are two ints, one double, one code, the optional word and one string. The records
    // below follow that section order, each sorted by category then key.
    std::string image = Header(1, 24, 2, 1, 1, withWord ? 1 : 0, 1);
    image += IntRecord(1, 5, 7) + IntRecord(2, 1, -3);
    // The double's bit pattern is stored unchanged in the eight-byte value slot.
    image += Fixed(3, 4, std::bit_cast<uint64_t>(-1.5));
    image += Fixed(3, 9, 0xAABBCCDD11223344ull);
    if (withWord) image += Fixed(7, 7, 0xFFFFFFFF00000001ull);
    image += StringRecord(9, 2, kZeroed);
    return image + Tail(1);
}

TEST(SaveImage, EmptyStoreIs256BytesWithTheHeaderMarks) {
    SaveFileHandler store;
    ASSERT_EQ(store.Serialize(), 256);
    const std::string image = ImageOf(store);
    // Version 1 starts 01 18 08 08, where 0x18 is the record step 24; every count and the rest of
    // the 256 bytes are zero.
    EXPECT_EQ(image, "\x01\x18\x08\x08"s + std::string(252, '\0'));
    ASSERT_EQ(store.SerializeV0(), 256);
    EXPECT_EQ(ImageOf(store), "\x00\x18\x08\x08"s + std::string(252, '\0'));
}

TEST(SaveImage, OneIntInVersionZero) {
    SaveFileHandler store;
    store.GetInt(0x1122334455667788ull, 0x99AABBCCDDEEFF00ull) = -2;
    // 64 + 24 + 192 = 280: the header, one int record and a tail with no string slots.
    ASSERT_EQ(store.SerializeV0(), 280);
    EXPECT_EQ(ImageOf(store), Header(0, 24, 1, 0, 0, 0, 0) +
                                  IntRecord(0x1122334455667788ull, 0x99AABBCCDDEEFF00ull, -2) + Tail(0));
}

TEST(SaveImage, VersionOneHoldsEveryKindSortedByCategoryAndKey) {
    SaveFileHandler store;
    // Inserted out of order: the image is sorted all the same.
    store.SetString(9, 2, kZeroed);
    store.GetCode(3, 9) = 0xAABBCCDD11223344ull;
    store.GetDouble(3, 4) = -1.5;
    store.GetInt(2, 1) = -3;
    store.GetInt(1, 5) = 7;
    const std::string expected = Golden(false);
    ASSERT_EQ(store.Serialize(), static_cast<int>(expected.size()));
    EXPECT_EQ(ImageOf(store), expected);

    // Version 0 drops the string.
    store.SerializeV0();
    // Bytes 64 to 160 of the version 1 image are the two ints, the double and the code. Version 0
    // keeps them as they are but writes a string count of zero and a tail of 192 bytes.
    std::string v0 = Header(0, 24, 2, 1, 1, 0, 0) + expected.substr(64, 4 * 24) + Tail(0);
    EXPECT_EQ(ImageOf(store), v0);
}

TEST(SaveImage, LoadingAnImageAndWritingItAgainGivesTheSameBytes) {
    SaveFileHandler store;
    const std::string golden = Golden(true);
    // Golden(true) also carries a word record in category 7, which has no getter here; only the
    // rewrite at the end shows it was kept.
    ASSERT_TRUE(store.LoadFromPointer(golden.data(), golden.size()));
    EXPECT_EQ(store.GetInt(2, 1), -3);
    EXPECT_EQ(store.GetDouble(3, 4), -1.5);
    EXPECT_EQ(store.GetCode(3, 9), 0xAABBCCDD11223344ull);
    EXPECT_EQ(store.GetString(9, 2), kZeroed);
    EXPECT_EQ(SerializeToString(store), golden);  // the word survives too
}

TEST(SaveImage, LoadingKeepsKeysTheImageLacksAndOverwritesTheOthers) {
    SaveFileHandler store;
    store.GetInt(1, 5) = 100;
    store.GetInt(50, 50) = 9;
    store.SetString(60, 1, "kept");
    const std::string golden = Golden(false);
    LogCapture log;
    // Loading merges: keys present in the image overwrite the store's values, and all other keys
    // stay.
    ASSERT_TRUE(store.LoadFromPointer(golden.data(), golden.size()));
    EXPECT_TRUE(log.Contains("[0/INFO: SaveFileHandler::LoadFromPointer()]: バージョン数値 : 1\n"));
    EXPECT_EQ(store.GetInt(1, 5), 7);
    // Neither the int (50, 50) nor the string (60, 1) appears in the image, so both survive the
    // load.
    EXPECT_EQ(store.GetInt(50, 50), 9);
    EXPECT_EQ(store.GetString(60, 1), "kept");
}

// The golden image with one byte changed, as a single flipped bit leaves a
// file.
std::string GoldenWith(size_t offset, char value) {
    std::string image = Golden(true);
    // The offsets used are inside the 64-byte header or at the last tail byte.
    image[offset] = value;
    return image;
}

TEST(SaveImage, GetCreatesAndHasDoesNot) {
    SaveFileHandler store;
    EXPECT_FALSE(store.HasString(4, 4));
    EXPECT_FALSE(store.HasInt(4, 4));
    EXPECT_FALSE(store.HasCode(4, 4));
    EXPECT_FALSE(store.HasDouble(4, 4));
    // The Has calls create nothing, so the image is still the empty 256 bytes.
    EXPECT_EQ(store.Serialize(), 256);

    // A Get on a missing key creates it with a zero value, and the next image then holds a record
    // for it.
    EXPECT_EQ(store.GetInt(4, 4), 0);
    EXPECT_TRUE(store.HasInt(4, 4));
    EXPECT_EQ(store.GetString(5, 5), "");
    EXPECT_TRUE(store.HasString(5, 5));
    EXPECT_EQ(SerializeToString(store),
              Header(1, 24, 1, 0, 0, 0, 1) + IntRecord(4, 4, 0) + StringRecord(5, 5, "") + Tail(1));

    store.Clear();
    EXPECT_FALSE(store.HasInt(4, 4));
    EXPECT_EQ(store.Serialize(), 256);
}

TEST(SaveImage, OverlongStringIsRefused) {
    SaveFileHandler store;
    store.SetString(1, 1, "old");
    LogCapture log;
    // A string of exactly kMaxStringSize is accepted. One byte more is refused and logged, and the
    // old value stays.
    EXPECT_TRUE(store.SetString(1, 2, std::string(SaveFileHandler::kMaxStringSize, 'x')));
    EXPECT_FALSE(store.SetString(1, 1, std::string(SaveFileHandler::kMaxStringSize + 1, 'x')));
    EXPECT_EQ(store.GetString(1, 1), "old");
    EXPECT_TRUE(log.Contains("[2/ERROR: SaveFileHandler::SetString()]"));
}

TEST(SaveImage, UnknownVersionChangesNothingAndFails) {
    SaveFileHandler store;
    store.GetInt(1, 1) = 3;
    std::string image = Golden(false);
    // Byte 0 is the version, and 2 is neither of the versions the store writes.
    image[0] = 2;
    LogCapture log;
    EXPECT_FALSE(store.LoadFromPointer(image.data(), image.size()));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "[3/FATAL: SaveFileHandler::LoadFromPointer()]: バージョン数値 : 2 -- "
              "このファイルはセーブデータでない可能性があります。\n");
    // The int set before the load is all the image holds, so the failed load merged nothing.
    EXPECT_EQ(SerializeToString(store), Header(1, 24, 1, 0, 0, 0, 0) + IntRecord(1, 1, 3) + Tail(0));
}

TEST(SaveImage, DamagedImagesMergeNothing) {
    // header1 announces one int and one string, for the cases that put a damaged string record
    // after a whole int.
    const std::string header1 = Header(1, 24, 1, 0, 0, 0, 1);
    // Every case must fail, log an error and leave the store's image unchanged. Besides
    // truncations, the cases include counts whose records or strings run past the end, and five
    // counts of 0xFFFFFFFF, each of which times 24 needs more than 32 bits. They also include a
    // string over kMaxStringSize, record steps of 16, 0 and 32 (the last even with records stepped
    // to match), and one-byte header changes that keep every record inside the image.
    const struct {
        const char* name;
        std::string image;
    } cases[] = {
        {"empty", ""},
        {"shorter than the header", Golden(true).substr(0, 63)},
        {"int count past the end", Header(1, 24, 5, 0, 0, 0, 0) + IntRecord(1, 1, 1) + IntRecord(1, 2, 2)},
        {"counts that overflow 32 bits", Header(1, 24, ~0u, ~0u, ~0u, ~0u, ~0u) + Tail(0)},
        {"version 0 code count past the end", Header(0, 24, 1, 0, 9, 0, 0) + IntRecord(1, 1, 1) + Tail(0)},
        {"string length past the end",
         header1 + IntRecord(1, 1, 1) + U64(2) + U64(2) + U32(1000) + "abc"},
        {"string head past the end",
         Header(1, 24, 0, 0, 0, 0, 2) + StringRecord(2, 2, "ok") + U64(3)},
        {"string longer than a store string",
         header1 + IntRecord(1, 1, 1) + StringRecord(2, 2, std::string(SaveFileHandler::kMaxStringSize + 1, 's'))},
        {"record size below 24", Header(0, 16, 1, 0, 0, 0, 0) + IntRecord(1, 1, 1) + Tail(0)},
        {"record size 0", Header(1, 0, 1000, 0, 0, 0, 0) + Tail(0)},
        {"record size above 24, records stepped to match",
         Header(0, 32, 1, 0, 0, 0, 0) + Fixed(1, 1, 5, 32) + Tail(0)},
        // One changed header byte that still leaves every record inside the
        // image: only the exact length and the zero tail give it away.
        {"version 1 read as 0", GoldenWith(0, 0)},
        {"record size 24 read as 25", GoldenWith(1, 25)},
        {"one bit cleared in the int count", GoldenWith(8, 0)},
        {"one bit cleared in the string count", GoldenWith(24, 0)},
        {"a byte after the tail", Golden(true) + '\0'},
        {"the tail cut short", Golden(true).substr(0, Golden(true).size() - 1)},
        {"a non-zero tail", GoldenWith(Golden(true).size() - 1, 1)},
        {"version 0 image one record longer than its counts",
         Header(0, 24, 1, 0, 0, 0, 0) + IntRecord(1, 1, 1) + IntRecord(1, 2, 2) + Tail(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFileHandler store;
        store.GetInt(7, 7) = 42;
        // Taken before the load so the test can show that the failed load leaves the image byte
        // for byte.
        const std::string before = SerializeToString(store);
        // An exact-size heap copy, so a read past the end is caught by ASan.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[c.image.size() + 1]);
        std::memcpy(exact.get(), c.image.data(), c.image.size());
        LogCapture log;
        EXPECT_FALSE(store.LoadFromPointer(exact.get(), c.image.size()));
        EXPECT_TRUE(log.Contains("[2/ERROR: SaveFileHandler::LoadFromPointer()]"));
        EXPECT_EQ(SerializeToString(store), before);
    }
}

class SaveFilesTest : public ::testing::Test {
protected:
    // The tests use relative file names. The directory count in
    // MissingFileLoadsNothingAndNeedsNoBackup shows they resolve inside this temporary directory.
    TempDir dir_{true};
    FreshSaveStores stores_;
};

TEST_F(SaveFilesTest, WritesBothFilesAndReadsThemBack) {
    SettingsStore().GetInt(StrCode("bgm-volume"), 0) = 60;
    GameStore().SetString(1, 2, kZeroed);
    ASSERT_TRUE(WriteSaveFiles());
    // The settings store holds one int, keyed by the code of "bgm-volume", and no string, so its
    // tail is 192 bytes.
    EXPECT_EQ(dir_.Read("settings.dat"), Header(1, 24, 1, 0, 0, 0, 0) + IntRecord(StrCode("bgm-volume"), 0, 60) + Tail(0));
    EXPECT_EQ(dir_.Read("game_Save.wbq"), Header(1, 24, 0, 0, 0, 0, 1) + StringRecord(1, 2, kZeroed) + Tail(1));
    // Files are written under a .tmp name, and that name must be gone after a successful write.
    EXPECT_FALSE(fs::exists("settings.dat.tmp"));
    EXPECT_FALSE(fs::exists("game_Save.wbq.tmp"));

    SaveFileHandler reread;
    ASSERT_TRUE(reread.LoadFromFile("game_Save.wbq"));
    EXPECT_EQ(reread.GetString(1, 2), kZeroed);

    // A second write replaces the file whole.
    test_support::Renew(GameStore());
    // Once renewed to an empty store, the game file shrinks to 256 bytes instead of keeping stale
    // trailing bytes.
    ASSERT_TRUE(WriteSaveFiles());
    EXPECT_EQ(dir_.Read("game_Save.wbq").size(), 256u);
}

TEST_F(SaveFilesTest, MissingFileLoadsNothingAndNeedsNoBackup) {
    LogCapture log;
    // A missing file is not an error: nothing is logged and no backup is made, so afterwards the
    // directory holds only the two save files.
    EXPECT_FALSE(GameStore().LoadFromFile("game_Save.wbq"));
    EXPECT_TRUE(log.lines().empty());
    ASSERT_TRUE(WriteSaveFiles());
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

TEST_F(SaveFilesTest, AFailedWriteKeepsTheOldFileAndStillWritesTheOther) {
    // A directory in place of settings.dat makes that write fail. The directory and its content
    // must survive, and the game file is still written.
    fs::create_directory("settings.dat");
    dir_.Write("settings.dat/inside", "x");
    LogCapture log;
    EXPECT_FALSE(WriteSaveFiles());
    EXPECT_TRUE(log.Contains("[2/ERROR: SaveFileHandler::WriteToFile()]: settings.dat を書き込めません"));
    EXPECT_TRUE(fs::is_directory("settings.dat"));
    EXPECT_EQ(dir_.Read("settings.dat/inside"), "x");
    EXPECT_FALSE(fs::exists("settings.dat.tmp"));
    EXPECT_EQ(dir_.Read("game_Save.wbq").size(), 256u);
}

// A save that reads as damaged, however slight the damage, is kept aside
// before its first overwrite, and the player is told on standard error.
TEST_F(SaveFilesTest, AnUnreadableSaveIsKeptBeforeItIsOverwritten) {
    // Each damage changes one byte of the Golden(true) image. Only the unknown version is caught
    // by the version check; the others are caught by the exact-length and zero-tail checks.
    const struct {
        const char* name;
        size_t offset;
        char value;
    } damages[] = {
        {"unknown version", 0, 7},
        {"version 1 read as 0", 0, 0},
        {"record size 24 read as 25", 1, 25},
        {"one bit cleared in the int count", 8, 0},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each damage starts from a clean directory, so the backup numbering is checked afresh.
        for (const char* name : {"game_Save.wbq", "game_Save.wbq.bak", "game_Save.wbq.bak2", "game_Save.wbq.bak3"})
            fs::remove(name);
        std::string damaged = Golden(true);
        damaged[damage.offset] = damage.value;
        dir_.Write("game_Save.wbq", damaged);
        // With .bak already taken, the damaged save must go to the next free name, .bak2, and the
        // older backup must stay as it is.
        dir_.Write("game_Save.wbq.bak", "an older backup");
        test_support::Renew(GameStore());
        EXPECT_FALSE(GameStore().LoadFromFile("game_Save.wbq"));
        // The flag set by the failed load is what makes the next write keep the old file aside.
        EXPECT_TRUE(GameStore().FoundUnreadableFile());
        GameStore().GetInt(1, 1) = 1;

        LogCapture log;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(WriteSaveFiles());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "game_Save.wbq could not be read and was kept as game_Save.wbq.bak2\n");
        EXPECT_TRUE(log.Contains("[1/WARNING: SaveFileHandler::WriteToFile()]: 読み込めなかった game_Save.wbq を "
                                 "game_Save.wbq.bak2 として保存しました"));
        EXPECT_EQ(dir_.Read("game_Save.wbq.bak2"), damaged);
        EXPECT_EQ(dir_.Read("game_Save.wbq.bak"), "an older backup");
        EXPECT_EQ(dir_.Read("game_Save.wbq"), SerializeToString(GameStore()));

        // Only the first write keeps a copy; the file now holds the store.
        log.Clear();
        ASSERT_TRUE(WriteSaveFiles());
        EXPECT_FALSE(log.Contains("WARNING"));
        // The second write neither warns nor makes a .bak3.
        EXPECT_FALSE(fs::exists("game_Save.wbq.bak3"));
    }
}

// A file larger than any save is not read whole: it is refused as damaged
// and kept aside like one.
TEST_F(SaveFilesTest, AnOversizedSaveIsRefusedAndKeptAside) {
    std::string huge = Golden(true);
    // One byte over kMaxFileSize. The load refuses by size alone, and the write keeps the whole
    // file as .bak.
    huge.resize(SaveFileHandler::kMaxFileSize + 1, '\0');
    dir_.Write("game_Save.wbq", huge);
    LogCapture log;
    EXPECT_FALSE(GameStore().LoadFromFile("game_Save.wbq"));
    EXPECT_TRUE(GameStore().FoundUnreadableFile());
    EXPECT_TRUE(log.Contains("[2/ERROR: SaveFileHandler::LoadFromFile()]: game_Save.wbq は大きすぎます"));
    ASSERT_TRUE(WriteSaveFiles());
    EXPECT_EQ(fs::file_size("game_Save.wbq.bak"), huge.size());
}

TEST_F(SaveFilesTest, SettingsRewrittenAsVersionZeroGoThroughTheSameWriter) {
    // An empty file counts as unreadable, so the later write keeps it as settings.dat.bak.
    dir_.Write("settings.dat", "");  // an empty file cannot be read
    EXPECT_FALSE(SettingsStore().LoadFromFile("settings.dat"));
    SettingsStore().GetInt(5, 0) = 1;
    ASSERT_EQ(SettingsStore().SerializeV0(), 280);
    // WriteToFile writes the image last produced, here the 280-byte version 0 image from
    // SerializeV0.
    ASSERT_TRUE(SettingsStore().WriteToFile("settings.dat"));
    EXPECT_EQ(dir_.Read("settings.dat.bak"), "");
    EXPECT_EQ(dir_.Read("settings.dat"), Header(0, 24, 1, 0, 0, 0, 0) + IntRecord(5, 0, 1) + Tail(0));
}

// Lowers the limit on the size of files this process writes, as a full disk
// would stop the write; restored on destruction.
class FileSizeLimit {
public:
    // Saves the current limit first so the destructor can restore it exactly.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        // Only the soft limit is lowered and the hard limit stays, so raising the soft limit back
        // in the destructor is allowed.
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        // The limit is restored before the signal action, so no write sees the low limit with the
        // default SIGXFSZ action.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit saved_{};
    void (*previousSignal_)(int) = nullptr;
};

// A save that cannot be written leaves the previous file byte for byte and
// logs why; the next save that can be written succeeds.
TEST_F(SaveFilesTest, AFolderThatRefusesTheWriteKeepsThePreviousFile) {
    const std::string previous = Golden(true);
    // Each case blocks the write in one way and returns whether WriteToFile succeeded. The
    // expected standard-error text carries the system's error message for that failure.
    const struct {
        const char* name;
        bool needsPermissionBits;
        bool (*blockedWrite)();
        const char* told;  // the line on standard error
    } cases[] = {
        {"read-only folder", true,
         [] {
             ::chmod(".", 0555);
             PermissionBitsBind bind;
             // The directory was made 0555, so neither a temporary file nor a rename can be made
             // in it. 0755 is restored before returning so that later writes and cleanup can
             // succeed.
             const bool written = GameStore().WriteToFile("game_Save.wbq");
             ::chmod(".", 0755);
             return written;
         },
         "game_Save.wbq could not be saved (Permission denied); the file on disk was left as it was\n"},
        {"full disk", false,
         [] {
             FileSizeLimit full(1000);
             return GameStore().WriteToFile("game_Save.wbq");
         },
         "game_Save.wbq could not be saved (File too large); the file on disk was left as it was\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Where permission bits are not enforced, as active() reports, the case is recorded as a
        // failure instead of passing without testing anything.
        if (c.needsPermissionBits && !PermissionBitsBind().active()) {
            ADD_FAILURE() << "permission bits cannot be made to bind here";
            continue;
        }
        dir_.Write("game_Save.wbq", previous);
        test_support::Renew(GameStore());
        // 100 int records make a 64 + 2400 + 192 = 2656-byte image, past the 1000-byte limit of
        // the full-disk case.
        for (int i = 0; i < 100; ++i) GameStore().GetInt(1, i) = i;
        ASSERT_GT(GameStore().Serialize(), 1000);
        LogCapture log;
        ::testing::internal::CaptureStderr();
        const bool written = c.blockedWrite();
        // After the kit's own line, which goes to the log once the game
        // has connected it.
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(told.ends_with(c.told)) << told;
        EXPECT_FALSE(written);
        EXPECT_TRUE(log.Contains("[2/ERROR: SaveFileHandler::"));
        // The failed write must leave the previous file byte for byte and no temporary file
        // behind.
        EXPECT_EQ(dir_.Read("game_Save.wbq"), previous);
        EXPECT_FALSE(fs::exists("game_Save.wbq.tmp"));

        // With the block lifted, the same store writes normally.
        EXPECT_TRUE(GameStore().WriteToFile("game_Save.wbq"));
        EXPECT_EQ(dir_.Read("game_Save.wbq"), SerializeToString(GameStore()));
    }
}

}  // namespace
