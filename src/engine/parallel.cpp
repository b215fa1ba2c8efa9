// The worker pool. A job is published in one atomic word (its generation, its number of chunks
// and the next chunk to take); every thread takes chunks by advancing that word, so no chunk
// runs twice and a late worker of an old job finds nothing to take. Workers wait for a new
// generation spinning for a short while (the layers of a pass come one after another) and then
// asleep on a condition variable, so an idle program costs nothing.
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

// How long a worker keeps spinning for the next job before it sleeps, and the caller for the
// workers' last chunks before it yields.
constexpr auto SPIN_TIME = std::chrono::microseconds(50);

// The job word: generation (32 bits), chunks (16 bits), next chunk to take (16 bits).
constexpr uint64_t packJob(uint32_t generation, int chunks, int next) {
    return uint64_t{generation} << 32 | uint64_t(chunks) << 16 | uint64_t(next);
}
uint32_t generationOf(uint64_t word) {
    return static_cast<uint32_t>(word >> 32);
}
int chunksOf(uint64_t word) {
    return static_cast<int>(word >> 16 & 0xffff);
}
int nextOf(uint64_t word) {
    return static_cast<int>(word & 0xffff);
}

struct Pool {
    void (*job)(void*, int) = nullptr;  // the job being run (written before its word)
    void* context = nullptr;            // its context
    std::atomic<uint64_t> word{0};      // the job word (packJob)
    std::atomic<int> done{0};           // chunks of the job finished
    std::atomic<bool> waiting{false};   // the caller sleeps on `done` for the last chunks
    std::atomic<int> sleepers{0};       // workers asleep on `wake`
    std::atomic<bool> stopping{false};  // set to make every worker return
    std::mutex mutex;                   // guards the sleep on `wake`
    std::condition_variable wake;       // sleeping workers wait here
    std::vector<std::thread> workers;   // the threads besides the caller

    ~Pool() { stopWorkers(); }
    void stopWorkers();
    void startWorkers(int count);
};

Pool pool;
int wantedThreads = 0;  // 0 until read from the environment
thread_local int threadIndex = 0;

void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Takes and runs chunks of the job of generation `generation` until none is left.
void takeChunks(uint32_t generation) {
    uint64_t word = pool.word.load(std::memory_order_acquire);
    while (generationOf(word) == generation && nextOf(word) < chunksOf(word)) {
        if (pool.word.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel)) {
            pool.job(pool.context, nextOf(word));
            const int done = pool.done.fetch_add(1, std::memory_order_seq_cst) + 1;
            if (done == chunksOf(word) && pool.waiting.load(std::memory_order_seq_cst)) {
                pool.done.notify_all();
            }
            word = pool.word.load(std::memory_order_acquire);
        }
    }
}

// Waits until the generation differs from `seen` and returns it.
uint32_t awaitGeneration(uint32_t seen) {
    const auto start = std::chrono::steady_clock::now();
    for (int spin = 0;; ++spin) {
        const uint32_t now = generationOf(pool.word.load(std::memory_order_acquire));
        if (now != seen) return now;
        spinPause();
        if (spin % 64 == 63 && std::chrono::steady_clock::now() - start > SPIN_TIME) break;
    }
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.sleepers.fetch_add(1);
    pool.wake.wait(lock, [seen] { return generationOf(pool.word.load()) != seen; });
    pool.sleepers.fetch_sub(1);
    return generationOf(pool.word.load(std::memory_order_acquire));
}

void workerLoop(uint32_t seen, int index) {
    threadIndex = index;
    for (;;) {
        seen = awaitGeneration(seen);
        if (pool.stopping.load(std::memory_order_acquire)) return;
        takeChunks(seen);
    }
}

// Publishes a job word of the next generation and wakes the workers that sleep.
uint32_t publish(int chunks) {
    const uint32_t generation = generationOf(pool.word.load()) + 1;
    pool.word.store(packJob(generation, chunks, 0));
    if (pool.sleepers.load() > 0) {
        const std::lock_guard<std::mutex> lock(pool.mutex);
        pool.wake.notify_all();
    }
    return generation;
}

void Pool::stopWorkers() {
    if (workers.empty()) return;
    stopping.store(true, std::memory_order_release);
    publish(0);
    for (std::thread& worker : workers)
        worker.join();
    workers.clear();
    stopping.store(false);
}

void Pool::startWorkers(int count) {
    const uint32_t seen = generationOf(word.load());
    for (int i = 0; i < count; ++i) {
        try {
            workers.emplace_back(workerLoop, seen, i + 1);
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

int workerIndex() {
    return threadIndex;
}

int workerThreads() {
    if (wantedThreads == 0) wantedThreads = threadsFromEnvironment();
    return wantedThreads;
}

void setWorkerThreads(int threads) {
    wantedThreads = std::clamp(threads, 1, MAX_WORKER_THREADS);
}

void runChunks(int chunks, void (*job)(void* context, int chunk), void* context) {
    chunks = std::clamp(chunks, 0, MAX_CHUNKS);
    const int wanted = workerThreads();
    if (wanted > 1 && static_cast<int>(pool.workers.size()) != wanted - 1) {
        pool.stopWorkers();
        pool.startWorkers(wanted - 1);
    }
    if (wanted == 1 || pool.workers.empty() || chunks <= 1) {
        for (int chunk = 0; chunk < chunks; ++chunk)
            job(context, chunk);
        return;
    }
    pool.job = job;
    pool.context = context;
    pool.done.store(0, std::memory_order_relaxed);
    takeChunks(publish(chunks));
    // The last chunks are in the workers' hands: spin for a short while, then sleep until the
    // last of them is done (a worker the system holds up then gets this thread's processor).
    const auto start = std::chrono::steady_clock::now();
    for (int spin = 0;; ++spin) {
        const int done = pool.done.load(std::memory_order_acquire);
        if (done == chunks) return;
        spinPause();
        if (spin % 64 == 63 && std::chrono::steady_clock::now() - start > SPIN_TIME) {
            pool.waiting.store(true, std::memory_order_seq_cst);
            int now = pool.done.load(std::memory_order_seq_cst);
            while (now != chunks) {
                pool.done.wait(now, std::memory_order_acquire);
                now = pool.done.load(std::memory_order_acquire);
            }
            pool.waiting.store(false, std::memory_order_relaxed);
            return;
        }
    }
}
