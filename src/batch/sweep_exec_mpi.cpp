// A dorv-batch without MPI started by mpirun hands the sweep to dorv-batch-mpi beside it, the
// same program built with MPI: the plain program then never loads the MPI libraries, whose
// start-up would cost every short batch run more than its work.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/sweep_internal.h"

namespace {

// The directory of the running executable, with its final '/'; empty when unknown.
std::string ownDirectory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string self(path, static_cast<size_t>(length));
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? "" : self.substr(0, slash + 1);
}

}  // namespace

int runSweepAcrossRanks(const SweepPlan&, const std::vector<std::string>& args) {
    const std::string directory = ownDirectory();
    const std::string mpiProgram = directory + "dorv-batch-mpi";
    if (!directory.empty() && access(mpiProgram.c_str(), X_OK) == 0) {
        std::vector<char*> argv{const_cast<char*>(mpiProgram.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::fflush(nullptr);
        execv(mpiProgram.c_str(), argv.data());
    }
    // Every rank would run every point and write the same CSV.
    std::fprintf(stderr,
                 "dorv-batch: this dorv-batch was built without MPI; run it without mpirun, or "
                 "build it with MPI installed\n");
    return 1;
}
