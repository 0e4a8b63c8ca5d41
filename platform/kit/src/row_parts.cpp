#include "row_parts.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit::detail {

namespace {

// Fewer rows or texels than these are done on the caller's thread alone:
// waking the helper costs more than their work.
constexpr int kLeastSplitRows = 64;
constexpr int64_t kLeastSplitTexels = 48 * 1024;
// Parts a job is cut into: small enough that the part the helper is in
// when the caller runs out is short to wait for.
constexpr int kParts = 8;

// Where the helper stands with the job at hand.
enum JobState : int {
    kNoJob = 0,    // waiting for one
    kOffered = 1,  // a job is offered and the helper has not begun it
    kTaking = 2,   // the helper takes parts of it
};

// One helper thread, offered one job at a time by the drawing thread.
class RowHelper {
public:
    ~RowHelper() { Stop(); }

    // Runs the job's parts on both threads; returns once all are done.
    void Run(const std::function<void(int, int)>& work, int rows) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!thread_.joinable()) {
                stopping_ = false;
                thread_ = std::thread([this] { Serve(); });
            }
            work_ = &work;
            rows_ = rows;
            nextPart_.store(0);
            state_.store(kOffered);
        }
        wake_.notify_one();
        TakeParts();
        // Every part is taken. A helper that has not begun never will;
        // one that has finishes the part it holds.
        int offered = kOffered;
        if (state_.compare_exchange_strong(offered, kNoJob)) return;
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return state_.load() == kNoJob; });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        thread_ = std::thread();
    }

private:
    void TakeParts() {
        for (int part = nextPart_.fetch_add(1); part < kParts; part = nextPart_.fetch_add(1)) {
            const int begin = rows_ * part / kParts, end = rows_ * (part + 1) / kParts;
            if (begin < end) (*work_)(begin, end);
        }
    }

    void Serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return state_.load() == kOffered || stopping_; });
            if (stopping_) return;
            int offered = kOffered;
            if (!state_.compare_exchange_strong(offered, kTaking)) continue;
            lock.unlock();
            TakeParts();
            lock.lock();
            state_.store(kNoJob);
            done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::thread thread_;
    const std::function<void(int, int)>* work_ = nullptr;
    int rows_ = 0;
    std::atomic<int> nextPart_{0};
    std::atomic<int> state_{kNoJob};
    bool stopping_ = false;
};

RowHelper g_helper;

// Whether the process may run on two cores or more (as pinned, not as the
// machine has them).
bool HasSecondCore() {
    static const bool two = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) return std::thread::hardware_concurrency() >= 2;
        return CPU_COUNT(&set) >= 2;
    }();
    return two;
}

}  // namespace

void ForRowParts(int rows, int64_t texels, const std::function<void(int begin, int end)>& work) {
    if (rows < kLeastSplitRows || texels < kLeastSplitTexels || !HasSecondCore()) {
        if (rows > 0) work(0, rows);
        return;
    }
    g_helper.Run(work, rows);
}

void StopRowHelper() {
    g_helper.Stop();
}

}  // namespace kit::detail
