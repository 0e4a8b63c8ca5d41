#include "kit/time.h"

#include <chrono>

namespace kit {

int NowMs() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<int>(static_cast<uint32_t>(ms));
}

}  // namespace kit
