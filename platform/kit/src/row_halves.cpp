#include "row_halves.h"

#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit::detail {

namespace {

// Fewer rows than this are done on the caller's thread alone: waking the
// helper costs some microseconds.
constexpr int kLeastSplitRows = 64;

// One helper thread, handed one job at a time by the drawing thread.
class RowHelper {
public:
    ~RowHelper() { Stop(); }

    // Runs `work` over [begin, end) on the helper; Wait returns once done.
    void Start(const std::function<void(int, int)>* work, int begin, int end) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable()) {
            stopping_ = false;
            thread_ = std::thread([this] { Run(); });
        }
        work_ = work;
        begin_ = begin;
        end_ = end;
        pending_ = true;
        wake_.notify_one();
    }

    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return !pending_; });
    }

    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) thread_.join();
        thread_ = std::thread();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return pending_ || stopping_; });
            if (pending_) {
                const std::function<void(int, int)>* work = work_;
                const int begin = begin_, end = end_;
                lock.unlock();
                (*work)(begin, end);
                lock.lock();
                pending_ = false;
                done_.notify_one();
                continue;
            }
            if (stopping_) return;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::thread thread_;
    const std::function<void(int, int)>* work_ = nullptr;
    int begin_ = 0, end_ = 0;
    bool pending_ = false;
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

void ForRowHalves(int rows, const std::function<void(int begin, int end)>& work) {
    if (rows < kLeastSplitRows || !HasSecondCore()) {
        if (rows > 0) work(0, rows);
        return;
    }
    const int half = rows / 2;
    g_helper.Start(&work, 0, half);
    work(half, rows);
    g_helper.Wait();
}

void StopRowHelper() {
    g_helper.Stop();
}

}  // namespace kit::detail
