#include "raster_threads.h"

#include <sched.h>
#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "kit/log.h"

namespace kit::detail {

namespace {

// The name the driver gives its rasteriser threads, then their number.
constexpr const char* kRasterThreadPrefix = "llvmpipe-";

// The cores a thread (0: the calling one) may run on, in order.
std::vector<int> CoresOf(pid_t tid) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(tid, sizeof(set), &set) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    }
    return cores;
}

// The rasteriser's threads of this process, by their number.
std::vector<pid_t> RasterThreads() {
    std::vector<std::pair<int, pid_t>> found;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind(kRasterThreadPrefix, 0) != 0) continue;
        const std::string number = name.substr(std::char_traits<char>::length(kRasterThreadPrefix));
        if (number.empty() ||
            !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        found.emplace_back(std::atoi(number.c_str()),
                           static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
    }
    std::sort(found.begin(), found.end());
    std::vector<pid_t> threads;
    for (const auto& [number, tid] : found)
        threads.push_back(tid);
    return threads;
}

// Flips a context looks for its rasteriser's threads at: a driver that
// rasterises on threads starts them before its first frame is shown.
constexpr int kFlipsToLookFor = 60;
int g_flipsToLookFor = 0;

}  // namespace

std::vector<std::vector<int>> SharesOfCores(const std::vector<int>& cores, int threads) {
    if (threads < 2 || cores.size() < static_cast<size_t>(threads)) return {};
    std::vector<std::vector<int>> shares(static_cast<size_t>(threads));
    for (size_t i = 0; i < cores.size(); ++i)
        shares[i % shares.size()].push_back(cores[i]);
    return shares;
}

int KeepRasterThreadsApart() {
    const std::vector<pid_t> threads = RasterThreads();
    const std::vector<int> cores = CoresOf(0);
    const std::vector<std::vector<int>> shares = SharesOfCores(cores, static_cast<int>(threads.size()));
    int kept = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : shares[i])
            CPU_SET(c, &set);
        if (sched_setaffinity(threads[i], sizeof(set), &set) == 0) ++kept;
    }
    if (kept > 0)
        LogMessage(LogLevel::Info, "kit::ScreenFlip", "%d rasteriser threads kept apart on %zu cores", kept,
                   cores.size());
    return kept;
}

void StartLookingForRasterThreads() {
    g_flipsToLookFor = kFlipsToLookFor;
}

void LookForRasterThreads() {
    if (g_flipsToLookFor == 0) return;
    --g_flipsToLookFor;
    if (KeepRasterThreadsApart() > 0) g_flipsToLookFor = 0;
}

}  // namespace kit::detail
