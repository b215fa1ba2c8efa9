// The worker pool. Workers wait for a new job by watching a generation counter: they spin for a
// short while after each job (the layers of a pass come one after another) and then sleep on a
// condition variable, so an idle program costs nothing. The caller runs part 0 itself.
#include "engine/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// How long a worker keeps spinning for the next job before it sleeps.
constexpr auto SPIN_TIME = std::chrono::microseconds(200);

struct Pool {
    void (*job)(void*, int, int) = nullptr;  // the job being run
    void* context = nullptr;                 // its context
    int parts = 1;                           // its number of parts
    std::atomic<uint32_t> generation{0};     // advanced for every job (and to stop)
    std::atomic<int> pending{0};             // parts of the workers not yet finished
    std::atomic<int> sleepers{0};            // workers asleep on `wake`
    std::atomic<bool> stopping{false};       // set to make every worker return
    std::mutex mutex;                        // guards the sleep on `wake`
    std::condition_variable wake;            // sleeping workers wait here
    std::vector<std::thread> workers;        // worker i runs part i + 1

    ~Pool() { stopWorkers(); }
    void stopWorkers();
    void startWorkers(int count);
};

Pool pool;
int wantedThreads = 0;  // 0 until read from the environment

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until the generation differs from `seen` and returns it.
uint32_t awaitGeneration(uint32_t seen) {
    const auto start = std::chrono::steady_clock::now();
    for (int spin = 0;; ++spin) {
        const uint32_t now = pool.generation.load(std::memory_order_acquire);
        if (now != seen) return now;
        spinPause();
        if (spin % 64 == 63 && std::chrono::steady_clock::now() - start > SPIN_TIME) break;
    }
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.sleepers.fetch_add(1);
    pool.wake.wait(lock, [seen] { return pool.generation.load() != seen; });
    pool.sleepers.fetch_sub(1);
    return pool.generation.load(std::memory_order_acquire);
}

void workerLoop(int part, uint32_t seen) {
    for (;;) {
        seen = awaitGeneration(seen);
        if (pool.stopping.load(std::memory_order_acquire)) return;
        if (part < pool.parts) pool.job(pool.context, part, pool.parts);
        pool.pending.fetch_sub(1, std::memory_order_acq_rel);
    }
}

// Advances the generation and wakes the workers that sleep.
void announce() {
    pool.generation.fetch_add(1);
    if (pool.sleepers.load() > 0) {
        const std::lock_guard<std::mutex> lock(pool.mutex);
        pool.wake.notify_all();
    }
}

void Pool::stopWorkers() {
    if (workers.empty()) return;
    stopping.store(true, std::memory_order_release);
    announce();
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
    stopping.store(false);
}

void Pool::startWorkers(int count) {
    const uint32_t seen = generation.load();
    for (int i = 0; i < count; ++i) {
        try {
            workers.emplace_back(workerLoop, i + 1, seen);
        } catch (const std::system_error&) {
            break;  // run with the workers there are
        }
    }
}

int threadsFromEnvironment() {
    if (const char* text = std::getenv("DORV_THREADS")) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && value >= 1 && value <= MAX_WORKER_THREADS) {
            return static_cast<int>(value);
        }
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(processors), 1, MAX_WORKER_THREADS);
}

}  // namespace

int workerThreads() {
    if (wantedThreads == 0) wantedThreads = threadsFromEnvironment();
    return wantedThreads;
}

void setWorkerThreads(int threads) {
    wantedThreads = std::clamp(threads, 1, MAX_WORKER_THREADS);
}

void runParts(void (*job)(void* context, int part, int parts), void* context) {
    const int wanted = workerThreads();
    if (wanted > 1 && static_cast<int>(pool.workers.size()) != wanted - 1) {
        pool.stopWorkers();
        pool.startWorkers(wanted - 1);
    }
    const int parts = std::min(wanted, static_cast<int>(pool.workers.size()) + 1);
    if (parts == 1) {
        job(context, 0, 1);
        return;
    }
    pool.job = job;
    pool.context = context;
    pool.parts = parts;
    pool.pending.store(static_cast<int>(pool.workers.size()), std::memory_order_relaxed);
    announce();
    job(context, 0, parts);
    for (int spin = 0; pool.pending.load(std::memory_order_acquire) != 0; ++spin) {
        if (spin < 100000) {
            spinPause();
        } else {
            std::this_thread::yield();
        }
    }
}
