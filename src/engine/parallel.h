// A small pool of worker threads, made once, that share out the rows or planes of a layer.
//
// A job is a function called once per chunk, chunks 0 .. chunks - 1; the calling thread and the
// workers take the chunks in turn as they come free (so a worker that the system leaves waiting
// delays a job by one chunk at most), and runChunks returns when every chunk is done. A job's
// chunks are shares of rows or planes, never the terms of one cell, and a cell's value does not
// depend on who computes it, so the results are the same bits whatever the number of threads.
#pragma once

constexpr int MAX_WORKER_THREADS = 8;

// Threads the jobs use: DORV_THREADS when it is set to 1 .. 8, else the processors available
// (at most 8).
int workerThreads();
// Sets the threads the next jobs use (clamped to 1 .. 8); the pool follows on the next job.
void setWorkerThreads(int threads);

// The thread running this: 0 for the thread that starts jobs, 1 .. workerThreads() - 1 for the
// pool's workers (so a job can give each thread scratch of its own).
int workerIndex();

// Runs job(context, chunk) for every chunk (at most MAX_CHUNKS) and waits for all of them. Not
// reentrant: jobs do not start jobs.
constexpr int MAX_CHUNKS = 4096;
void runChunks(int chunks, void (*job)(void* context, int chunk), void* context);

// runChunks for a callable taking the chunk number.
template <typename Job>
void runChunks(int chunks, Job& job) {
    runChunks(
        chunks, [](void* context, int chunk) { (*static_cast<Job*>(context))(chunk); }, &job);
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
