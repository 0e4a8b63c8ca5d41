/*
 * Starts the kit once at 1280 x 720, 32-bit, 60 Hz, and ends it when the program exits.
 */
#include "bench/kit_window.h"

#include <cstdio>
#include <cstdlib>

#include "kit/graphics.h"
#include "kit/window.h"

namespace bench_support {

bool OpenKitWindow() {
    // The set-up runs only on the first call; later calls return the stored result, and a failed
    // start is not retried.
    static const bool ok = [] {
        kit::SetGraphMode(1280, 720, 32, 60);
        if (kit::Init() != 0) {
            std::fprintf(stderr, "kit::Init failed\n");
            return false;
        }
        std::atexit([] { kit::End(); });
        return true;
    }();
    return ok;
}

}  // namespace bench_support
