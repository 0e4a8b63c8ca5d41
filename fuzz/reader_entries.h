#pragma once
// Every reader of outside input as one entry point over a byte span: launch
// options, asset folder markers, text resource files, the three kinds of
// scene script, compiled-text sources,
// save-file images, practice checkpoints, the sprite dictionary, music
// description files, the bindings and icon modifiers of the settings store,
// and the kit's input script. Each entry needs no window, sound device or
// other set-up beyond the reader's own object, so one entry serves both the
// corpus test and the fuzz target of that reader.
//
// An entry also checks what must hold whatever the bytes were (a read image
// writes back to the same image, every index a reader stores lies in its
// table, ...) and aborts with a message when it does not, so a fuzzer
// reports a broken promise like a crash.
#include <cstdint>
#include <span>
#include <string_view>

struct ReaderEntry {
    // The reader's name: its corpus folder fuzz/corpus/NAME and its fuzz
    // target NAME_fuzz.
    const char* name;
    // Reads the bytes; true when the reader took them as a well-formed file
    // (nothing refused, no Warning or Error logged).
    bool (*read)(std::span<const uint8_t> bytes);
};

// Every entry, in a fixed order.
std::span<const ReaderEntry> ReaderEntries();
// The entry of that name; null when there is none.
const ReaderEntry* FindReaderEntry(std::string_view name);
