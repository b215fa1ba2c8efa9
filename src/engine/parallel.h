// A small pool of worker threads, made once, that share out the rows or planes of a layer.
//
// A job is a function called once per part, parts 0 .. parts - 1 with parts = workerThreads();
// part 0 runs on the calling thread, the others on the workers, and runParts returns when every
// part is done. A job divides its work by the part number alone (rows or planes, never the terms
// of one cell), so its results are the same bits whatever the number of threads.
#pragma once

constexpr int MAX_WORKER_THREADS = 8;

// Threads the jobs use: DORV_THREADS when it is set to 1 .. 8, else the processors available
// (at most 8).
int workerThreads();
// Sets the threads the next jobs use (clamped to 1 .. 8); the pool follows on the next job.
void setWorkerThreads(int threads);

// Runs job(context, part, parts) for every part and waits for all of them. Not reentrant:
// jobs do not start jobs.
void runParts(void (*job)(void* context, int part, int parts), void* context);

// runParts for a callable taking (part, parts).
template <typename Job>
void runParts(Job& job) {
    runParts([](void* context, int part, int parts) { (*static_cast<Job*>(context))(part, parts); },
             &job);
}

// The share [first, end) of `count` items that part `part` of `parts` takes: equal shares in
// order, the larger ones first.
struct PartRange {
    int first;
    int end;
};
inline PartRange partOf(int count, int part, int parts) {
    const int each = count / parts;
    const int extra = count % parts;
    const int first = part * each + (part < extra ? part : extra);
    return {first, first + each + (part < extra ? 1 : 0)};
}
