/*
 * Saves unpadded RGBA rows to a PNG file with stb_image_write, built as static functions local to
 * this file.
 */
#include "encoders/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace encoders {

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    // Four channels, stride width * 4 bytes; stb's zero return means the write failed, reported as
    // false.
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

}  // namespace encoders
