// The parts of a sweep shared by its local and its MPI distribution: the plan, one point's
// series, and the coordinator that hands out the points still to run and takes their results.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/evaluate.h"
#include "batch/progress.h"
#include "batch/sweep_grid.h"

struct SweepPlan {
    StartFiles files;
    SweepGrid grid;
    int tests = 3;
    int modules = 2;
    double base[PARAM_COUNT]{};  // the definition's parameters and the default epochs
    std::string csvPath;
    std::string bestPath;  // empty: no best net
    std::string plotPath;  // empty: no figure
    int workers = 1;
    // --validate: after each test the net is scored by class on this set as well.
    std::vector<std::string> validateFiles;
    std::vector<std::string> validateLabels;  // --validate-labels, one per file (or none)
    std::string trainLabels;                  // --train-labels
    ValidationSet validation;                 // prepared with the files
    bool validating() const { return !validateFiles.empty(); }
};

// What a point's series gave; a plain record, sent whole through pipes and MPI messages.
struct PointResult {
    int32_t index = 0;
    int32_t status = 1;  // 0: the series ran; 1: it failed (after its message)
    float averageCorrect = 0;
    float averageIncorrect = 0;
    float bestCorrect = 0;
    float bestIncorrect = 0;
    double sdCorrect = 0;  // population standard deviation of Last + over the tests
    double seconds = 0;
    // With --validate: the means over the tests of the validation figures (percent) and the
    // population standard deviation of the correct one.
    double validCorrect = 0;
    double validIncorrect = 0;
    double validSd = 0;
    char message[240] = {};  // the first message the point's run reported (a file it could not
                             // write...), printed by the coordinator: each failure once
};

// Runs point `index` in this process: start-up with its seed, its parameters, the series with
// its logbook (and, unless `netPath` names one, its best net) in `scratch`, removed afterwards.
PointResult runSweepPoint(const SweepPlan& plan, int index, const std::string& scratch,
                          const std::string& netPath = "");

// A private scratch folder, removed with everything in it when the object goes, or when an
// interrupt ends the sweep (see watchSweepInterrupts).
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    bool made() const { return !path_.empty(); }

private:
    std::string path_;
    int slot_ = -1;  // its place in the table of folders an interrupt removes
};

// From here on SIGINT, SIGTERM and SIGHUP end this process with its scratch folders removed and
// its worker processes ended; with `announce`, it says first that the rows done are in
// `csvPath` and that the same command goes on with the others.
void watchSweepInterrupts(const std::string& csvPath, bool announce);

struct SweepRow {
    std::string prefix;  // point, parameters, tests, repeat, seed
    float averageCorrect = 0;
    float averageIncorrect = 0;
    float bestCorrect = 0;
    float bestIncorrect = 0;
    double sdCorrect = 0;
    std::string text;  // the whole row without its line end
};

// The rows of a sweep CSV's `content` for `plan`, by point. A last line without its line end is
// dropped. 0 when the header and every row are this sweep's: each row's point number,
// parameters, tests, repeat and seed those of the plan's point, its figures numbers from 0 to
// 100 (the seconds: 0 or more), no point twice. Else the number of the first line that is not
// (1: the header), and no rows. Time linear in the size of the content.
size_t readSweepCsv(const SweepPlan& plan, const std::string& content,
                    std::map<int, SweepRow>& rows);

class SweepCoordinator {
public:
    explicit SweepCoordinator(const SweepPlan& plan);
    // Reads the rows of an existing CSV (resuming) or writes the header of a new one; false
    // after its message when the CSV cannot be used (then no point is handed out).
    bool open();
    // The next point to run; none when every point is given out or after a failure.
    std::optional<int> nextPoint();
    int pendingCount() const { return static_cast<int>(pending_.size() - next_); }
    // A finished point: its row is appended to the CSV at once. A failed point stops the sweep.
    void take(const PointResult& result);
    // A failure outside a point (a worker lost); stops handing out points.
    void fail(const std::string& message);
    bool failed() const { return failed_; }
    // The CSV rewritten in point order, the summary, the best net and the figure. The exit
    // status of the command.
    int finish();

private:
    const SweepPlan& plan_;
    std::vector<int> pending_;
    size_t next_ = 0;
    std::map<int, SweepRow> rows_;
    std::FILE* csv_ = nullptr;
    bool failed_ = false;
    bool reported_ = false;  // a failure has been reported: later ones are not
    int total_ = 0;
    int doneHere_ = 0;
    std::chrono::steady_clock::time_point start_;
    ProgressLine progress_;
    void showProgress();
    // The writing error of the CSV, reported once however many writes fail.
    void writeFailed();
};

// The sweep with `distribute` running the points the coordinator hands out (it is called even
// when the CSV could not be used, with nothing to hand out). The exit status.
int runSweepWith(const SweepPlan& plan, void (*distribute)(const SweepPlan&, SweepCoordinator&));

// True when this process is one of several started by mpirun (or another MPI launcher).
bool launchedByMpi();

// The sweep across the ranks of an MPI launch (`args`: the command line from "sweep" on). In
// dorv-batch-mpi, rank 0 coordinates and writes the CSV and the others run points; the plain
// dorv-batch hands the command to dorv-batch-mpi beside it, or refuses when there is none.
int runSweepAcrossRanks(const SweepPlan& plan, const std::vector<std::string>& args);
