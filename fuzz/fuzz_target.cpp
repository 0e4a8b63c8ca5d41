// One libFuzzer target per reader: the build names the reader in
// CM_FUZZ_READER, and the target hands every input to its entry.
#include <cstdio>
#include <cstdlib>

#include "fuzz/reader_entries.h"

namespace {

const ReaderEntry& Entry() {
    static const ReaderEntry* const entry = FindReaderEntry(CM_FUZZ_READER);
    if (!entry) {
        std::fprintf(stderr, "no reader named %s\n", CM_FUZZ_READER);
        std::abort();
    }
    return *entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Entry().read(std::span<const uint8_t>(data, size));
    return 0;
}
