#pragma once
// Writing PNG files, for the build-time tools. The game reads pictures
// through the kit (kit/graphics.h).
#include <cstdint>
#include <string>

namespace encoders {

// Rows of straight RGBA bytes (top row first, width * 4 bytes a row) as a
// PNG file; false when it cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace encoders
