// The sweep across the ranks of an MPI run: rank 0 reads and writes the CSV and hands out the
// points, one at a time, to the ranks as they free up; the other ranks run them. Rank 0 sleeps
// while it waits, so a machine may run one rank more than it has cores. A run of one rank runs
// every point itself.
#include <mpi.h>
#include <unistd.h>

#include <cstdlib>

#include "batch/sweep_internal.h"
#include "engine/parallel.h"

namespace {

constexpr int TAG_RESULT = 1;  // rank -> 0: a PointResult (index -1: ready for a first point)
constexpr int TAG_POINT = 2;   // 0 -> rank: the index of a point, or -1: no more points

void coordinateRanks(const SweepPlan& plan, SweepCoordinator& coordinator) {
    int size = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    if (size == 1) {
        ScratchFolder scratch;
        while (std::optional<int> index = coordinator.nextPoint())
            coordinator.take(runSweepPoint(plan, *index, scratch.path()));
        return;
    }
    int working = size - 1;  // ranks not yet told to stop
    while (working > 0) {
        // Waiting sleeps between looks: a blocking receive would spin a core the ranks need.
        MPI_Status status;
        int arrived = 0;
        for (;;) {
            MPI_Iprobe(MPI_ANY_SOURCE, TAG_RESULT, MPI_COMM_WORLD, &arrived, &status);
            if (arrived) break;
            usleep(2000);
        }
        PointResult result;
        MPI_Recv(&result, sizeof result, MPI_BYTE, status.MPI_SOURCE, TAG_RESULT, MPI_COMM_WORLD,
                 &status);
        if (result.index >= 0) coordinator.take(result);
        const std::optional<int> next = coordinator.nextPoint();
        const int index = next ? *next : -1;
        MPI_Send(&index, 1, MPI_INT, status.MPI_SOURCE, TAG_POINT, MPI_COMM_WORLD);
        if (index < 0) --working;
    }
}

void runRankPoints(const SweepPlan& plan) {
    ScratchFolder scratch;
    PointResult result;
    result.index = -1;
    result.status = 0;
    for (;;) {
        MPI_Send(&result, sizeof result, MPI_BYTE, 0, TAG_RESULT, MPI_COMM_WORLD);
        int index = -1;
        MPI_Recv(&index, 1, MPI_INT, 0, TAG_POINT, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        if (index < 0) return;
        result = runSweepPoint(plan, index, scratch.path());
    }
}

}  // namespace

int runSweepAcrossRanks(const SweepPlan& plan, const std::vector<std::string>&) {
    // One rank a core: each engine computes on one thread (unless DORV_THREADS says otherwise).
    if (std::getenv("DORV_THREADS") == nullptr) setWorkerThreads(1);
    MPI_Init(nullptr, nullptr);
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    // Every rank removes its own scratch folder when the run is interrupted; rank 0 says how to
    // go on.
    watchSweepInterrupts(plan.csvPath, rank == 0);
    int status = 0;
    if (rank == 0) {
        status = runSweepWith(plan, coordinateRanks);
    } else {
        runRankPoints(plan);
    }
    MPI_Finalize();
    return status;
}
