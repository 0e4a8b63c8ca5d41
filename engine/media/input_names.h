#pragma once
// Display names of input ids in English and Japanese: the named keyboard
// keys, the mouse buttons and the pad codes of both pad families.
#include <cstdint>
#include <string>

// One named key: its code and its names. The Japanese name is null where it
// is the same as the English one.
struct KeyNameRow {
    int code;
    const char* english;
    const char* japanese;
};

// The named keys, by ascending code.
const KeyNameRow* GetKeyNameRows(int* count);

// The display name of an input id; the key name of a keyboard id comes from
// `keyNames` (256 entries, indexed by key code). Empty for -1, for other
// negative ids and for ids outside the name tables (keyboard codes above
// 255, mouse codes above 1007, pad codes without a name, device 0 pad codes
// and devices above 17).
std::string FormatInputName(int32_t id, bool japanese, const char (*keyNames)[64]);
