// Every reader over its corpus: the seed files (valid files as the asset
// tool and the game write them) are read as well-formed, the damaged files
// (damage that once read as good) are refused, and every other file (inputs
// the fuzzers once broke a reader with) is read without a crash, a sanitizer
// report or a broken promise of the reader.
#include "fuzz/reader_entries.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// Failures name the reader rather than dumping the record's bytes.
void PrintTo(const ReaderEntry& entry, std::ostream* out) { *out << entry.name; }

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> SortedFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.is_regular_file()) files.push_back(item.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ReaderEntries, EveryReaderHasACorpusAndEveryCorpusAReader) {
    std::set<std::string> readers, corpora;
    for (const ReaderEntry& entry : ReaderEntries()) readers.insert(entry.name);
    for (const auto& item : fs::directory_iterator(CM_CORPUS_DIR))
        if (item.is_directory()) corpora.insert(item.path().filename().string());
    EXPECT_EQ(readers, corpora);
    EXPECT_EQ(FindReaderEntry("no such reader"), nullptr);
}

class ReaderCorpus : public ::testing::TestWithParam<ReaderEntry> {};

TEST_P(ReaderCorpus, SeedsAreWellFormedAndNoCorpusFileBreaksTheReader) {
    const ReaderEntry& entry = GetParam();
    const fs::path folder = fs::path(CM_CORPUS_DIR) / entry.name;
    int seeds = 0;
    for (const fs::path& file : SortedFiles(folder)) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<uint8_t> bytes = ReadBytes(file);
        const bool wellFormed = entry.read(bytes);
        if (file.filename().string().starts_with("seed")) {
            EXPECT_TRUE(wellFormed);
            ++seeds;
        }
        // Damage that once read as good must be refused.
        if (file.filename().string().starts_with("damaged")) EXPECT_FALSE(wellFormed);
    }
    EXPECT_GT(seeds, 0) << "the corpus of " << entry.name << " holds no seed";
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderCorpus, ::testing::ValuesIn(ReaderEntries().begin(), ReaderEntries().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
