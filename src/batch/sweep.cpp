#include "batch/sweep.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "batch/plot.h"
#include "batch/sweep_internal.h"
#include "engine/callbacks.h"
#include "engine/net.h"
#include "engine/parallel.h"
#include "engine/recognition.h"
#include "engine/runs.h"
#include "engine/tester_series.h"
#include "engine/work_state.h"
#include "files/patterns.h"
#include "files/text_io.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int SUMMARY_ROWS = 10;

const char* const SWEEP_USAGE =
    "usage: dorv-batch sweep --ndf F.NDF --train T.PTT --input I.PTT --out SWEEP.CSV\n"
    "           [--r1 V ... --r5 V] [--q1 V ... --q5 V] [--alpha V] [--decision V] [--epochs V]\n"
    "           [--col1 V ... --col5 V]\n"
    "           [--tests N] [--seed S] [--random N] [--repeats K] [--workers W]\n"
    "           [--best B.NET] [--plot F.PNG]\n"
    "       V: comma-separated items, each a number, lo:hi:step or (with --random) lo:hi\n";

int sweepUsageError(const std::string& reason) {
    std::fprintf(stderr, "dorv-batch: %s\n%s", reason.c_str(), SWEEP_USAGE);
    return EXIT_USAGE;
}

// A decimal count within low..high, digits only.
bool parseCount(const std::string& text, int64_t low, int64_t high, int64_t& value) {
    if (text.empty() || text.size() > 10) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high;
}

int onlineCores() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(std::min(cores, 1024L)) : 1;
}

// The parameters given with more than one value (or a range to draw from).
int variedParameters(const SweepGrid& grid, std::vector<int>* which = nullptr) {
    int varied = 0;
    for (const ValueSetting& setting : grid.settings) {
        bool plain = false;
        for (const ValueItem& item : setting.items)
            plain = plain || (item.plainRange && item.high > item.low);
        if (setting.values.size() > 1 || plain) {
            ++varied;
            if (which != nullptr) which->push_back(setting.parameter);
        }
    }
    return varied;
}

// Splits and checks the options; the files are not touched yet. An empty reason when sound.
std::string parseSweepOptions(const std::vector<std::string>& args, SweepPlan& plan) {
    static const std::set<std::string> OTHER = {
        "ndf",  "train",    "input",           "out",         "tests",
        "seed", "random",   "repeats",         "workers",     "best",
        "plot", "validate", "validate-labels", "train-labels"};
    std::map<std::string, std::string> options;
    ValueSetting settings[PARAM_COUNT];
    for (size_t i = 1; i < args.size(); i += 2) {
        const std::string& arg = args[i];
        const std::string option = arg.rfind("--", 0) == 0 ? arg.substr(2) : "";
        const int parameter = parameterOfName(option);
        if (parameter < 0 && OTHER.count(option) == 0) {
            return "unknown option '" + arg + "' for sweep";
        }
        if (i + 1 >= args.size()) return "option '" + arg + "' needs a value";
        // The validation set may be several files, each with its labels.
        if (option == "validate") {
            plan.validateFiles.push_back(args[i + 1]);
            continue;
        }
        if (option == "validate-labels") {
            plan.validateLabels.push_back(args[i + 1]);
            continue;
        }
        if (!options.emplace(option, args[i + 1]).second) return "option '" + arg + "' given twice";
        if (parameter >= 0) {
            const std::string reason =
                parseValueSetting(parameter, args[i + 1], settings[parameter]);
            if (!reason.empty()) return reason;
        }
    }
    for (const char* required : {"ndf", "train", "input", "out"}) {
        if (options.count(required) == 0) return std::string("missing option '--") + required + "'";
    }
    plan.files = {options["ndf"], options["train"], options["input"]};
    plan.csvPath = options["out"];
    if (options.count("best")) plan.bestPath = options["best"];
    if (options.count("train-labels")) plan.trainLabels = options["train-labels"];
    if (!plan.validateLabels.empty() && plan.validateLabels.size() != plan.validateFiles.size()) {
        return "--validate-labels given " + std::to_string(plan.validateLabels.size()) +
               " times for " + std::to_string(plan.validateFiles.size()) +
               " --validate files (one label file per validation file, in their order)";
    }
    if (plan.validateFiles.empty() && options.count("train-labels")) {
        return "--train-labels is for scoring --validate by class";
    }
    if (options.count("plot")) plan.plotPath = options["plot"];
    const struct {
        const char* option;
        int64_t low, high;
    } counts[] = {{"tests", 1, 999},
                  {"seed", 0, UINT32_MAX},
                  {"random", 1, MAX_SWEEP_POINTS},
                  {"repeats", 1, 1000},
                  {"workers", 1, 1024}};
    plan.workers = onlineCores();
    for (const auto& count : counts) {
        if (options.count(count.option) == 0) continue;
        int64_t value = 0;
        if (!parseCount(options[count.option], count.low, count.high, value)) {
            return "--" + std::string(count.option) + " needs a number from " +
                   std::to_string(count.low) + " to " + std::to_string(count.high);
        }
        const std::string name = count.option;
        if (name == "tests") plan.tests = static_cast<int>(value);
        if (name == "seed") plan.grid.seed = static_cast<uint32_t>(value);
        if (name == "random") plan.grid.draws = static_cast<int>(value);
        if (name == "repeats") plan.grid.repeats = static_cast<int>(value);
        if (name == "workers") plan.workers = static_cast<int>(value);
    }
    for (ValueSetting& setting : settings) {
        if (setting.parameter < 0) continue;
        const bool plain = std::any_of(setting.items.begin(), setting.items.end(),
                                       [](const ValueItem& item) { return item.plainRange; });
        if (plain && plan.grid.draws == 0) {
            return "--" + parameterName(setting.parameter) +
                   ": a range lo:hi without a step needs --random";
        }
        plan.grid.settings.push_back(setting);
    }
    // No output may be a file read, another output, or no regular file.
    const std::string refused = refusedOutput(
        {{"--ndf", plan.files.ndf}, {"--train", plan.files.train}, {"--input", plan.files.input}},
        {{"--out", plan.csvPath}, {"--best", plan.bestPath}, {"--plot", plan.plotPath}});
    if (!refused.empty()) return refused;
    if (plan.grid.pointCount() > MAX_SWEEP_POINTS) {
        return "the sweep has more than " + std::to_string(MAX_SWEEP_POINTS) + " points";
    }
    if (!plan.plotPath.empty()) {
        const int varied = variedParameters(plan.grid);
        if (varied < 1 || varied > 2) {
            return "--plot draws a sweep of one or two varied parameters (this one varies " +
                   std::to_string(varied) + ")";
        }
    }
    return "";
}

// Loads the files once, as every point will: the definition's parameters become the values of
// the parameters not swept; a parameter of a module the net does not have is bad usage. The
// exit status, EXIT_OK when the sweep may run.
int checkSweepFiles(SweepPlan& plan) {
    if (!startEngine(plan.files, plan.grid.seed)) return EXIT_FAILED;
    plan.modules = netDefinition.numModules;
    for (const ValueSetting& setting : plan.grid.settings) {
        const int m = moduleOfParameter(setting.parameter);
        if (m > plan.modules) {
            return sweepUsageError("--" + parameterName(setting.parameter) + ": the net of " +
                                   plan.files.ndf + " has " + std::to_string(plan.modules) +
                                   " modules");
        }
    }
    for (int m = 1; m <= MAX_MODULES; ++m) {
        plan.base[PARAM_R1 + m - 1] = netDefinition.r[m];
        plan.base[PARAM_Q1 + m - 1] = netDefinition.q[m];
    }
    plan.base[PARAM_ALPHA] = netDefinition.alpha;
    plan.base[PARAM_DECISION] = netDefinition.decision;
    plan.base[PARAM_EPOCHS] = 2;
    for (int m = 1; m <= MAX_MODULES; ++m)
        plan.base[PARAM_COL1 + m - 1] = netDefinition.sColumn[2 * m - 1];
    explorerState.netInput = INPUT_PTT;
    if (checkTestCommand() != 0) return EXIT_FAILED;
    if (plan.validating() &&
        !prepareValidation(plan.files.train, plan.trainLabels, plan.validateFiles,
                           plan.validateLabels, plan.validation)) {
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// The parameters of the CSV's columns: r and q of every module of the net, alpha, decision,
// epochs.
std::vector<int> csvParameters(const SweepPlan& plan) {
    std::vector<int> columns;
    for (int m = 1; m <= plan.modules; ++m)
        columns.push_back(PARAM_R1 + m - 1);
    for (int m = 1; m <= plan.modules; ++m)
        columns.push_back(PARAM_Q1 + m - 1);
    columns.insert(columns.end(), {PARAM_ALPHA, PARAM_DECISION, PARAM_EPOCHS});
    // The S-columns only in sweeps that vary one, so that other sweeps keep their columns.
    const bool columnSwept =
        std::any_of(plan.grid.settings.begin(), plan.grid.settings.end(),
                    [](const ValueSetting& setting) { return setting.parameter >= PARAM_COL1; });
    for (int m = 1; columnSwept && m <= plan.modules; ++m)
        columns.push_back(PARAM_COL1 + m - 1);
    return columns;
}

// Every parameter of a point: the swept ones from the point, the others from the plan.
void pointParameters(const SweepPlan& plan, const SweepPoint& point,
                     double (&values)[PARAM_COUNT]) {
    std::copy(std::begin(plan.base), std::end(plan.base), values);
    for (const ValueSetting& setting : plan.grid.settings)
        values[setting.parameter] = point.value[setting.parameter];
}

std::string csvHeader(const SweepPlan& plan) {
    std::string header = "point";
    for (int p : csvParameters(plan))
        header += "," + parameterName(p);
    header += ",tests,repeat,seed";
    if (plan.validating()) header += ",val_correct,val_incorrect,val_undecided,val_sd_correct";
    return header +
           ",avg_correct,avg_incorrect,avg_undecided,best_correct,"
           "best_incorrect,sd_correct,seconds";
}

std::string rowPrefix(const SweepPlan& plan, int index) {
    const SweepPoint point = plan.grid.point(index);
    double values[PARAM_COUNT];
    pointParameters(plan, point, values);
    std::string prefix = std::to_string(index);
    for (int p : csvParameters(plan))
        prefix += "," + formatParameter(p, values[p]);
    prefix += "," + std::to_string(plan.tests) + "," + std::to_string(point.repeat) + "," +
              std::to_string(point.seed);
    return prefix;
}

// The undecided percentage: 100 - correct - incorrect, 0 when that is negative (as every display
// of the figures shows it; rounding can leave it a hair below 0).
double undecidedOf(double correct, double incorrect) {
    const double undecided = 100.0 - correct - incorrect;
    return undecided > 0.0 ? undecided : 0.0;
}

float undecidedOf(float correct, float incorrect) {
    const float undecided = 100.0f - correct - incorrect;
    return undecided > 0.0f ? undecided : 0.0f;
}

std::string rowFigures(const SweepRow& row, double seconds) {
    char text[160];
    std::snprintf(text, sizeof text, ",%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.3f",
                  static_cast<double>(row.averageCorrect),
                  static_cast<double>(row.averageIncorrect),
                  static_cast<double>(undecidedOf(row.averageCorrect, row.averageIncorrect)),
                  static_cast<double>(row.bestCorrect), static_cast<double>(row.bestIncorrect),
                  row.sdCorrect, seconds);
    return text;
}

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t at = line.find(',', start);
        fields.push_back(
            line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return fields;
        start = at + 1;
    }
}

// A figure of a row as the sweep writes it: digits with at most one decimal point, no
// exponent or other text (so never inf, nan or a hexadecimal float), from 0 to `high`. A minus
// sign is taken only on a zero, which older builds wrote as "-0.0000".
bool parseFigureField(const std::string& text, double high, double& value) {
    const size_t digits = text.rfind('-', 0) == 0 ? 1 : 0;
    if (text.size() <= digits || text.size() > 32 ||
        text.find_first_not_of("0123456789.", digits) != std::string::npos ||
        text.find('.') != text.rfind('.') ||
        text.find_first_of("0123456789") == std::string::npos) {
        return false;
    }
    value = std::strtod(text.c_str(), nullptr);
    if (value == 0) value = 0;  // no negative zero
    return value >= 0 && value <= high;
}

// The ranking: Average + high first, then Average - low, Best + high, Best - low, point index.
bool rankedBefore(const std::pair<const int, SweepRow>* a,
                  const std::pair<const int, SweepRow>* b) {
    const SweepRow& x = a->second;
    const SweepRow& y = b->second;
    if (x.averageCorrect != y.averageCorrect) return x.averageCorrect > y.averageCorrect;
    if (x.averageIncorrect != y.averageIncorrect) return x.averageIncorrect < y.averageIncorrect;
    if (x.bestCorrect != y.bestCorrect) return x.bestCorrect > y.bestCorrect;
    if (x.bestIncorrect != y.bestIncorrect) return x.bestIncorrect < y.bestIncorrect;
    return a->first < b->first;
}

// The validation figures a row holds (val_correct and val_incorrect, from its text: rows read
// back from a CSV have them only there); 0 and 0 without --validate.
std::pair<double, double> rowValidation(const SweepRow& row, int field) {
    if (field < 0) return {0.0, 0.0};
    const std::vector<std::string> fields = splitFields(row.text);
    double correct = 0, incorrect = 0;
    if (static_cast<size_t>(field) + 1 >= fields.size() ||
        !parseFigureField(fields[static_cast<size_t>(field)], 100.0, correct) ||
        !parseFigureField(fields[static_cast<size_t>(field) + 1], 100.0, incorrect)) {
        return {0.0, 0.0};
    }
    return {correct, incorrect};
}

// The points of one grid cell (or draw): its repeats, consecutive points from `first`.
struct CellFigures {
    int first = 0;
    double meanCorrect = 0;    // the mean over the repeats of Average +
    double seCorrect = 0;      // its standard error: sample deviation / sqrt(repeats)
    double meanIncorrect = 0;  // the mean of Average -
    double meanValid = 0;      // with --validate: the mean of val_correct
    double seValid = 0;        // its standard error
    double meanValidIncorrect = 0;
    const std::pair<const int, SweepRow>* best = nullptr;  // the best repeat
};

struct Figures {
    double mean = 0;
    double se = 0;
};

Figures meanAndError(const std::vector<double>& values) {
    Figures f;
    const double n = static_cast<double>(values.size());
    if (values.empty()) return f;
    double sum = 0;
    for (double v : values)
        sum += v;
    f.mean = sum / n;
    if (values.size() > 1) {
        double squares = 0;
        for (double v : values)
            squares += (v - f.mean) * (v - f.mean);
        f.se = std::sqrt(squares / (n - 1)) / std::sqrt(n);
    }
    return f;
}

// The cells of the rows, best first: with --validate (`validField` the column of val_correct,
// else -1) the mean val_correct high first, then the mean val_incorrect low; then the mean
// Average + high, the mean Average - low, the best repeat's Best + high and Best - low, the lower
// point. The best repeat of a cell is chosen by the same keys among its points. With one repeat
// and no validation a cell is its point and the order that of rankedBefore.
std::vector<CellFigures> rankedCells(const std::map<int, SweepRow>& rows, int repeats,
                                     int validField) {
    using Entry = const std::pair<const int, SweepRow>*;
    auto pointBefore = [&](Entry a, Entry b) {
        const auto va = rowValidation(a->second, validField);
        const auto vb = rowValidation(b->second, validField);
        if (va.first != vb.first) return va.first > vb.first;
        if (va.second != vb.second) return va.second < vb.second;
        return rankedBefore(a, b);
    };
    std::map<int, std::vector<Entry>> members;
    for (const auto& entry : rows)
        members[entry.first / repeats].push_back(&entry);
    std::vector<CellFigures> cells;
    for (const auto& [cell, points] : members) {
        CellFigures figures;
        figures.first = cell * repeats;
        std::vector<double> correct, incorrect, valid, validIncorrect;
        for (Entry point : points) {
            correct.push_back(point->second.averageCorrect);
            incorrect.push_back(point->second.averageIncorrect);
            const auto v = rowValidation(point->second, validField);
            valid.push_back(v.first);
            validIncorrect.push_back(v.second);
            if (figures.best == nullptr || pointBefore(point, figures.best)) figures.best = point;
        }
        const Figures c = meanAndError(correct);
        const Figures v = meanAndError(valid);
        figures.meanCorrect = c.mean;
        figures.seCorrect = c.se;
        figures.meanIncorrect = meanAndError(incorrect).mean;
        figures.meanValid = v.mean;
        figures.seValid = v.se;
        figures.meanValidIncorrect = meanAndError(validIncorrect).mean;
        cells.push_back(figures);
    }
    std::sort(cells.begin(), cells.end(), [](const CellFigures& a, const CellFigures& b) {
        if (a.meanValid != b.meanValid) return a.meanValid > b.meanValid;
        if (a.meanValidIncorrect != b.meanValidIncorrect)
            return a.meanValidIncorrect < b.meanValidIncorrect;
        if (a.meanCorrect != b.meanCorrect) return a.meanCorrect > b.meanCorrect;
        if (a.meanIncorrect != b.meanIncorrect) return a.meanIncorrect < b.meanIncorrect;
        if (a.best->second.bestCorrect != b.best->second.bestCorrect)
            return a.best->second.bestCorrect > b.best->second.bestCorrect;
        if (a.best->second.bestIncorrect != b.best->second.bestIncorrect)
            return a.best->second.bestIncorrect < b.best->second.bestIncorrect;
        return a.first < b.first;
    });
    return cells;
}

// Copies the file `from` over `to` through the safe save; false after the file message.
bool copyFileSafely(const std::string& from, const std::string& to) {
    std::FILE* file = openFileForReading(from);
    if (file == nullptr) {
        reportFileError(FILE_CANNOT_OPEN, from);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        reportFileError(FILE_READ_ERROR, from);
        return false;
    }
    return saveBinaryFile(to, bytes) == 0;
}

// ---------------------------------------------------------------- one point
// The messages of a point's run go into its result, not to standard error: the coordinator
// prints them, so that a failure every worker meets (a full disk) is reported once.
PointResult* messagesOf = nullptr;

void notePointMessage(const std::string& message) {
    if (messagesOf == nullptr || messagesOf->message[0] != '\0') return;
    const size_t length = std::min(message.size(), sizeof messagesOf->message - 1);
    std::memcpy(messagesOf->message, message.data(), length);
    messagesOf->message[length] = '\0';
}

struct PointMessages {
    void (*previous)(const std::string&) = engineCallbacks.reportError;
    explicit PointMessages(PointResult& result) {
        messagesOf = &result;
        engineCallbacks.reportError = notePointMessage;
    }
    ~PointMessages() {
        engineCallbacks.reportError = previous;
        messagesOf = nullptr;
    }
    PointMessages(const PointMessages&) = delete;
    PointMessages& operator=(const PointMessages&) = delete;
};

// The Last + of every test of the running series, taken from the series' progress.
std::vector<float> testFigures;
// With --validate: the set, and the correct and incorrect percentages of each test's net on it.
const ValidationSet* validationOfPoint = nullptr;
std::vector<std::pair<float, float>> validationFigures;
bool validationFailed = false;

void collectTestFigures(const RunProgress& progress) {
    // The figures change once before the first test and once after each test.
    if (progress.event == SERIES_STATISTICS && testerRunning) {
        testFigures.push_back(recognitionStats.lastCorrect);
        // The net of the test just finished, scored on the validation set (recognition draws no
        // random numbers: the series goes on as it would without).
        if (validationOfPoint != nullptr) {
            ClassScore score;
            if (!scoreValidation(*validationOfPoint, score)) validationFailed = true;
            validationFigures.emplace_back(percentOf(score.correct, score.patterns),
                                           percentOf(score.incorrect, score.patterns));
        }
    }
}

// The mean and the population standard deviation of figures.
template <typename Figure>
std::pair<double, double> meanAndSd(const std::vector<Figure>& figures,
                                    float (*pick)(const Figure&)) {
    if (figures.empty()) return {0.0, 0.0};
    double sum = 0;
    for (const Figure& f : figures)
        sum += pick(f);
    const double mean = sum / static_cast<double>(figures.size());
    double squares = 0;
    for (const Figure& f : figures)
        squares += (pick(f) - mean) * (pick(f) - mean);
    return {mean, std::sqrt(squares / static_cast<double>(figures.size()))};
}

// The validation fields of a row: ",val_correct,val_incorrect,val_undecided,val_sd_correct".
std::string validationFields(const PointResult& result) {
    char text[128];
    std::snprintf(text, sizeof text, ",%.4f,%.4f,%.4f,%.4f", result.validCorrect,
                  result.validIncorrect, undecidedOf(result.validCorrect, result.validIncorrect),
                  result.validSd);
    return text;
}

void applyPoint(const SweepPlan& plan, const SweepPoint& point, int& epochs) {
    double values[PARAM_COUNT];
    pointParameters(plan, point, values);
    for (int m = 1; m <= plan.modules; ++m) {
        netDefinition.r[m] = static_cast<float>(values[PARAM_R1 + m - 1]);
        netDefinition.q[m] = static_cast<float>(values[PARAM_Q1 + m - 1]);
    }
    netDefinition.alpha = static_cast<float>(values[PARAM_ALPHA]);
    netDefinition.decision = static_cast<int16_t>(std::llround(values[PARAM_DECISION]));
    epochs = static_cast<int>(std::llround(values[PARAM_EPOCHS]));
    for (int m = 1; m <= plan.modules; ++m)
        netDefinition.sColumn[2 * m - 1] =
            static_cast<int16_t>(std::llround(values[PARAM_COL1 + m - 1]));
}

// ---------------------------------------------------------------- interruption
// Ctrl-C (SIGINT), SIGTERM or SIGHUP ends a sweep with its scratch folders removed and a note
// on how to go on. The handler does only what is safe in a signal handler: the folders and the
// worker processes are kept in fixed tables, the note is made beforehand.

constexpr int MAX_SCRATCH_FOLDERS = 4;
constexpr int INTERRUPT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
char scratchPaths[MAX_SCRATCH_FOLDERS][PATH_MAX];
volatile sig_atomic_t scratchInUse[MAX_SCRATCH_FOLDERS];
volatile pid_t workerPids[1024];
volatile sig_atomic_t workerCount = 0;
pid_t watchingProcess = 0;  // the process that cleans up (a forked worker just ends)
char resumeNote[PATH_MAX + 256];
size_t resumeNoteLength = 0;

// Empties and removes a scratch folder (it holds only files) with system calls alone.
void removeFolderNow(const char* path) {
    const int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        // Entries removed while the directory is read may hide others: read again until a
        // reading removes nothing.
        for (int pass = 0; pass < 64; ++pass) {
            lseek(dir, 0, SEEK_SET);
            bool removed = false;
            long got = 0;
            while ((got = syscall(SYS_getdents64, dir, buffer, sizeof buffer)) > 0) {
                for (long at = 0; at < got;) {
                    // struct linux_dirent64: inode (8 bytes), offset (8), record length (2),
                    // type (1), then the name.
                    unsigned short length = 0;
                    std::memcpy(&length, buffer + at + 16, sizeof length);
                    const char* name = buffer + at + 19;
                    const bool dots =
                        name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
                    if (!dots && unlinkat(dir, name, 0) == 0) removed = true;
                    if (length == 0) break;
                    at += length;
                }
            }
            if (!removed) break;
        }
        close(dir);
    }
    rmdir(path);
}

void sweepInterrupted(int signal) {
    if (getpid() == watchingProcess) {
        const int workers = workerCount;
        for (int i = 0; i < workers; ++i) {
            if (workerPids[i] > 0) kill(workerPids[i], SIGKILL);
        }
        for (int i = 0; i < workers; ++i) {
            if (workerPids[i] > 0) waitpid(workerPids[i], nullptr, 0);
        }
        for (int i = 0; i < MAX_SCRATCH_FOLDERS; ++i) {
            if (scratchInUse[i]) removeFolderNow(scratchPaths[i]);
        }
        if (resumeNoteLength > 0) {
            const ssize_t ignored = write(STDERR_FILENO, resumeNote, resumeNoteLength);
            (void)ignored;
        }
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);  // delivered when the handler returns: the process ends by the signal
}

void watchWorker(pid_t pid) {
    if (workerCount < static_cast<sig_atomic_t>(sizeof workerPids / sizeof workerPids[0])) {
        workerPids[workerCount] = pid;
        workerCount = workerCount + 1;
    }
}

// ---------------------------------------------------------------- local workers
struct WorkerMessage {
    int32_t worker;
    PointResult result;
};
static_assert(sizeof(WorkerMessage) <= PIPE_BUF, "one message is one atomic pipe write");

bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly `size` bytes; false at the end of the pipe.
bool readAll(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A worker process: reads point indices from its task pipe until it closes, runs each and
// writes its result to the shared result pipe.
[[noreturn]] void workerLoop(const SweepPlan& plan, int worker, int taskFd, int resultFd,
                             const std::string& scratch) {
    int32_t index = 0;
    while (readAll(taskFd, &index, sizeof index)) {
        WorkerMessage message{worker, runSweepPoint(plan, index, scratch)};
        std::fflush(stdout);
        std::fflush(stderr);
        if (!writeAll(resultFd, &message, sizeof message)) break;
    }
    _exit(0);
}

void runInProcess(const SweepPlan& plan, SweepCoordinator& coordinator,
                  const std::string& scratch) {
    while (std::optional<int> index = coordinator.nextPoint())
        coordinator.take(runSweepPoint(plan, *index, scratch));
}

// The points on `workers` processes, each taking the next point as it frees up.
void runOnWorkers(const SweepPlan& plan, SweepCoordinator& coordinator, int workers,
                  const std::string& scratch) {
    int resultPipe[2];
    if (pipe(resultPipe) != 0) {
        coordinator.fail("dorv-batch: no pipe for the workers; the points run here");
        return;
    }
    std::vector<int> taskFds(static_cast<size_t>(workers), -1);
    std::vector<int> taskReadFds(static_cast<size_t>(workers), -1);
    for (int w = 0; w < workers; ++w) {
        int taskPipe[2];
        if (pipe(taskPipe) != 0) break;
        taskReadFds[static_cast<size_t>(w)] = taskPipe[0];
        taskFds[static_cast<size_t>(w)] = taskPipe[1];
        fcntl(taskPipe[1], F_SETFD, FD_CLOEXEC);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        if (taskFds[static_cast<size_t>(w)] < 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            // A worker ends with the sweep: interrupted, the sweep leaves no point running.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() == 1) _exit(0);
            // The worker keeps its own task pipe and the result pipe, nothing of the others.
            for (int other = 0; other < workers; ++other) {
                if (taskFds[static_cast<size_t>(other)] >= 0)
                    close(taskFds[static_cast<size_t>(other)]);
                if (other != w && taskReadFds[static_cast<size_t>(other)] >= 0) {
                    close(taskReadFds[static_cast<size_t>(other)]);
                }
            }
            close(resultPipe[0]);
            workerLoop(plan, w, taskReadFds[static_cast<size_t>(w)], resultPipe[1], scratch);
        }
        if (pid < 0) break;
        children.push_back(pid);
        watchWorker(pid);
    }
    close(resultPipe[1]);
    for (int fd : taskReadFds) {
        if (fd >= 0) close(fd);
    }
    const int started = static_cast<int>(children.size());
    for (int w = started; w < workers; ++w) {
        if (taskFds[static_cast<size_t>(w)] >= 0) close(taskFds[static_cast<size_t>(w)]);
        taskFds[static_cast<size_t>(w)] = -1;
    }
    // Every worker gets a first point; each result earns its worker the next one.
    int outstanding = 0;
    auto handOut = [&](int w) {
        int& fd = taskFds[static_cast<size_t>(w)];
        if (fd < 0) return;
        const std::optional<int> index = coordinator.nextPoint();
        const int32_t value = index ? *index : -1;
        if (index && writeAll(fd, &value, sizeof value)) {
            ++outstanding;
            return;
        }
        close(fd);
        fd = -1;
    };
    signal(SIGPIPE, SIG_IGN);
    for (int w = 0; w < started; ++w)
        handOut(w);
    WorkerMessage message{};
    while (outstanding > 0 && readAll(resultPipe[0], &message, sizeof message)) {
        --outstanding;
        coordinator.take(message.result);
        if (message.worker >= 0 && message.worker < started) handOut(message.worker);
    }
    if (outstanding > 0) coordinator.fail("dorv-batch: a worker ended before its point was done");
    for (int& fd : taskFds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    close(resultPipe[0]);
    for (size_t k = 0; k < children.size(); ++k) {
        int status = 0;
        while (waitpid(children[k], &status, 0) < 0 && errno == EINTR) {
        }
        // Reaped: its process id may be given to another process now.
        if (k < sizeof workerPids / sizeof workerPids[0]) workerPids[k] = 0;
    }
    workerCount = 0;
    if (started == 0) runInProcess(plan, coordinator, scratch);
}

// The points on this machine: in this process, or on worker processes when more than one
// point is left and more than one worker asked for.
void runLocally(const SweepPlan& plan, SweepCoordinator& coordinator) {
    if (coordinator.pendingCount() == 0) return;
    // The points share the cores out: each engine computes on one thread (unless DORV_THREADS
    // says otherwise). Set before any worker starts, so no worker expects the parent's pool.
    if (std::getenv("DORV_THREADS") == nullptr) setWorkerThreads(1);
    ScratchFolder scratch;
    if (!scratch.made()) {
        coordinator.fail("dorv-batch: no scratch folder for the points' logbooks");
        return;
    }
    const int workers = std::min(plan.workers, coordinator.pendingCount());
    if (workers <= 1) {
        runInProcess(plan, coordinator, scratch.path());
        return;
    }
    runOnWorkers(plan, coordinator, workers, scratch.path());
}

}  // namespace

// ---------------------------------------------------------------- one point
PointResult runSweepPoint(const SweepPlan& plan, int index, const std::string& scratch,
                          const std::string& netPath) {
    const auto start = std::chrono::steady_clock::now();
    PointResult result;
    result.index = index;
    const PointMessages messages(result);
    const SweepPoint point = plan.grid.point(index);
    if (!startEngine(plan.files, point.seed)) return result;
    int epochs = 2;
    applyPoint(plan, point, epochs);
    const std::string stem = scratch + "/P" + std::to_string(index);
    const std::string logName = stem + ".LOG";
    const std::string netName = netPath.empty() ? stem + ".NET" : netPath;
    testFigures.clear();
    validationFigures.clear();
    validationFailed = false;
    validationOfPoint = plan.validating() ? &plan.validation : nullptr;
    void (*previous)(const RunProgress&) = engineCallbacks.progress;
    engineCallbacks.progress = collectTestFigures;
    result.status = runBatchSeries(plan.tests, epochs, logName, netName);
    engineCallbacks.progress = previous;
    validationOfPoint = nullptr;
    if (validationFailed) result.status = 1;
    const auto [validMean, validSd] = meanAndSd<std::pair<float, float>>(
        validationFigures, [](const std::pair<float, float>& f) { return f.first; });
    const auto [validIncorrect, ignored] = meanAndSd<std::pair<float, float>>(
        validationFigures, [](const std::pair<float, float>& f) { return f.second; });
    result.validCorrect = validMean;
    result.validSd = validSd;
    result.validIncorrect = validIncorrect;
    std::remove(logName.c_str());
    if (netPath.empty()) std::remove(netName.c_str());
    const RecognitionStats& s = recognitionStats;
    result.averageCorrect = s.averageCorrect;
    result.averageIncorrect = s.averageIncorrect;
    result.bestCorrect = s.bestCorrect;
    result.bestIncorrect = s.bestIncorrect;
    if (!testFigures.empty()) {
        double sum = 0;
        for (float f : testFigures)
            sum += f;
        const double mean = sum / static_cast<double>(testFigures.size());
        double squares = 0;
        for (float f : testFigures)
            squares += (f - mean) * (f - mean);
        result.sdCorrect = std::sqrt(squares / static_cast<double>(testFigures.size()));
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

void watchSweepInterrupts(const std::string& csvPath, bool announce) {
    watchingProcess = getpid();
    resumeNoteLength = 0;
    if (announce) {
        const int length = std::snprintf(
            resumeNote, sizeof resumeNote,
            "%sdorv-batch: sweep interrupted; the points done are in %s: run the same command "
            "again to go on\n",
            isatty(STDERR_FILENO) ? "\r\033[K" : "", csvPath.c_str());
        if (length > 0) {
            resumeNoteLength = std::min(static_cast<size_t>(length), sizeof resumeNote - 1);
        }
    }
    for (const int signal : INTERRUPT_SIGNALS) {
        struct sigaction current {};
        // A signal the sweep was started to ignore (nohup) stays ignored.
        if (sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = sweepInterrupted;
        sigemptyset(&action.sa_mask);
        for (const int other : INTERRUPT_SIGNALS)
            sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

ScratchFolder::ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/dorv-sweep-XXXXXX";
    if (pattern.size() >= PATH_MAX || mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    for (int i = 0; i < MAX_SCRATCH_FOLDERS; ++i) {
        if (scratchInUse[i]) continue;
        std::memcpy(scratchPaths[i], path_.c_str(), path_.size() + 1);
        scratchInUse[i] = 1;
        slot_ = i;
        break;
    }
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    if (slot_ >= 0) scratchInUse[slot_] = 0;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// ---------------------------------------------------------------- reading a CSV
size_t readSweepCsv(const SweepPlan& plan, const std::string& content,
                    std::map<int, SweepRow>& rows) {
    rows.clear();
    const std::string header = csvHeader(plan);
    const size_t columns = splitFields(header).size();
    const int64_t total = plan.grid.pointCount();
    // Complete lines only: a line cut short by an interruption is dropped.
    size_t number = 0;
    for (size_t at = 0, end; (end = content.find('\n', at)) != std::string::npos; at = end + 1) {
        ++number;
        const std::string line = content.substr(at, end - at);
        if (number == 1) {
            if (line != header) return 1;
            continue;
        }
        const std::vector<std::string> fields = splitFields(line);
        int64_t index = -1;
        // avg_correct, avg_incorrect, avg_undecided, best_correct, best_incorrect and
        // sd_correct are percentages (0 to 100); seconds is any time.
        double figures[7];
        bool sound = fields.size() == columns && parseCount(fields[0], 0, total - 1, index);
        for (size_t f = 0; sound && f < 7; ++f)
            sound = parseFigureField(fields[columns - 7 + f], f < 6 ? 100.0 : 1e12, figures[f]);
        // With --validate the four val_ figures before them are percentages too.
        double validation = 0;
        for (size_t f = 0; sound && plan.validating() && f < 4; ++f)
            sound = parseFigureField(fields[columns - 11 + f], 100.0, validation);
        std::string prefix;
        if (sound) {
            prefix = rowPrefix(plan, static_cast<int>(index));
            sound = line.compare(0, prefix.size(), prefix) == 0 && line.size() > prefix.size() &&
                    line[prefix.size()] == ',';
        }
        if (!sound || rows.count(static_cast<int>(index)) != 0) {
            rows.clear();
            return number;
        }
        SweepRow row;
        row.prefix = prefix;
        row.averageCorrect = static_cast<float>(figures[0]);
        row.averageIncorrect = static_cast<float>(figures[1]);
        row.bestCorrect = static_cast<float>(figures[3]);
        row.bestIncorrect = static_cast<float>(figures[4]);
        row.sdCorrect = figures[5];
        row.text = line;
        rows.emplace(static_cast<int>(index), std::move(row));
    }
    return 0;
}

// ---------------------------------------------------------------- the coordinator
SweepCoordinator::SweepCoordinator(const SweepPlan& plan)
    : plan_(plan),
      total_(static_cast<int>(plan.grid.pointCount())),
      start_(std::chrono::steady_clock::now()) {}

bool SweepCoordinator::open() {
    const std::string header = csvHeader(plan_);
    const std::string& path = plan_.csvPath;
    std::FILE* existing = openFileForReading(path);
    if (existing != nullptr) {
        std::string content;
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, existing)) > 0)
            content.append(buffer, n);
        const bool readFailed = std::ferror(existing) != 0;
        std::fclose(existing);
        if (readFailed) {
            reportFileError(FILE_READ_ERROR, path);
            failed_ = true;
            return false;
        }
        const size_t badLine = readSweepCsv(plan_, content, rows_);
        if (badLine == 1) {
            std::fprintf(stderr,
                         "dorv-batch: %s holds no results of this sweep (its columns differ); "
                         "name another file or remove it\n",
                         path.c_str());
            failed_ = true;
            return false;
        }
        if (badLine > 1) {
            std::fprintf(stderr,
                         "dorv-batch: line %zu of %s is no row of this sweep (another seed, "
                         "definition or grid?); name another file or remove it\n",
                         badLine, path.c_str());
            failed_ = true;
            return false;
        }
    }
    for (int i = 0; i < total_; ++i) {
        if (rows_.count(i) == 0) pending_.push_back(i);
    }
    // Start the file afresh with the rows kept (a cut line is gone), then append.
    SafeSave save;
    if (!beginSafeSave(save, path)) {
        reportFileError(FILE_CANNOT_OPEN, path);
        failed_ = true;
        return false;
    }
    save.stream.crlf = false;
    streamPrintf(save.stream, "%s\n", header.c_str());
    for (const auto& [index, row] : rows_)
        streamPrintf(save.stream, "%s\n", row.text.c_str());
    if (!finishSafeSave(save)) {
        reportFileError(FILE_WRITE_ERROR, path);
        failed_ = true;
        return false;
    }
    csv_ = std::fopen(path.c_str(), "a");
    if (csv_ == nullptr) {
        reportFileError(FILE_CANNOT_OPEN, path);
        failed_ = true;
        return false;
    }
    showProgress();
    return true;
}

std::optional<int> SweepCoordinator::nextPoint() {
    if (failed_ || next_ >= pending_.size()) return std::nullopt;
    return pending_[next_++];
}

void SweepCoordinator::take(const PointResult& result) {
    if (result.message[0] != '\0' && !reported_) {
        progress_.clear();
        std::fprintf(stderr, "%s\n", result.message);
    }
    if (result.status != 0) {
        failed_ = true;
        reported_ = true;
        return;
    }
    SweepRow row;
    row.prefix = rowPrefix(plan_, result.index);
    row.averageCorrect = result.averageCorrect;
    row.averageIncorrect = result.averageIncorrect;
    row.bestCorrect = result.bestCorrect;
    row.bestIncorrect = result.bestIncorrect;
    row.sdCorrect = result.sdCorrect;
    row.text = row.prefix + (plan_.validating() ? validationFields(result) : "") +
               rowFigures(row, result.seconds);
    progress_.clear();
    if (std::fprintf(csv_, "%s\n", row.text.c_str()) < 0 || std::fflush(csv_) != 0) writeFailed();
    rows_[result.index] = row;
    ++doneHere_;
    showProgress();
}

void SweepCoordinator::writeFailed() {
    if (!reported_) reportFileError(FILE_WRITE_ERROR, plan_.csvPath);
    reported_ = true;
    failed_ = true;
}

void SweepCoordinator::fail(const std::string& message) {
    progress_.clear();
    std::fprintf(stderr, "%s\n", message.c_str());
    failed_ = true;
}

void SweepCoordinator::showProgress() {
    if (!progress_.shown()) return;
    const int done = static_cast<int>(rows_.size());
    std::vector<const std::pair<const int, SweepRow>*> ranked;
    for (const auto& entry : rows_)
        ranked.push_back(&entry);
    const auto best = std::min_element(ranked.begin(), ranked.end(), rankedBefore);
    int64_t left = -1;
    if (doneHere_ > 0) {
        // The rate of the points finished in this run, all workers together.
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        left = static_cast<int64_t>(elapsed * (total_ - done) / doneHere_) + 1;
        if (done == total_) left = 0;
    }
    const bool haveBest = best != ranked.end();
    progress_.show(progressText("points", done, total_, haveBest,
                                haveBest ? (*best)->second.averageCorrect : 0.0f,
                                haveBest ? (*best)->second.averageIncorrect : 0.0f, left));
}

int SweepCoordinator::finish() {
    progress_.clear();
    if (csv_ != nullptr && std::fclose(csv_) != 0) writeFailed();
    csv_ = nullptr;
    // The rows in point order, so that the file is the same however the points ran.
    SafeSave save;
    if (beginSafeSave(save, plan_.csvPath)) {
        save.stream.crlf = false;
        streamPrintf(save.stream, "%s\n", csvHeader(plan_).c_str());
        for (const auto& [index, row] : rows_)
            streamPrintf(save.stream, "%s\n", row.text.c_str());
        if (!finishSafeSave(save)) writeFailed();
    } else {
        if (!reported_) reportFileError(FILE_CANNOT_OPEN, plan_.csvPath);
        reported_ = true;
        failed_ = true;
    }
    if (failed_) return EXIT_FAILED;

    // The ranked summary: the points themselves, or with repeats the grid cells (or draws) by
    // the mean over their repeats; with --validate by the validation figures first.
    const int validField =
        plan_.validating() ? static_cast<int>(csvParameters(plan_).size()) + 4 : -1;
    const std::vector<CellFigures> cells = rankedCells(rows_, plan_.grid.repeats, validField);
    std::printf("Sweep of %d points: %d run now, %d from %s\n", total_, doneHere_,
                total_ - doneHere_, plan_.csvPath.c_str());
    const bool repeated = plan_.grid.repeats > 1;
    std::string head = repeated ? "rank points" : "rank point";
    for (const ValueSetting& setting : plan_.grid.settings)
        head += " " + parameterName(setting.parameter);
    if (plan_.validating()) head += repeated ? " val+ se+ val- val?" : " val+ val- val?";
    std::printf("%s %s\n", head.c_str(),
                repeated && !plan_.validating() ? "avg+ se+ avg- avg? best+ best-"
                                                : "avg+ avg- avg? best+ best-");
    for (size_t r = 0; r < cells.size() && r < SUMMARY_ROWS; ++r) {
        const CellFigures& cell = cells[r];
        const SweepPoint point = plan_.grid.point(cell.first);
        std::string line = std::to_string(r + 1) + " " + std::to_string(cell.first);
        if (repeated) line += "-" + std::to_string(cell.first + plan_.grid.repeats - 1);
        for (const ValueSetting& setting : plan_.grid.settings)
            line += " " + formatParameter(setting.parameter, point.value[setting.parameter]);
        char figures[200];
        if (plan_.validating()) {
            std::snprintf(figures, sizeof figures, " %.4f", cell.meanValid);
            line += figures;
            if (repeated) {
                std::snprintf(figures, sizeof figures, " %.4f", cell.seValid);
                line += figures;
            }
            std::snprintf(figures, sizeof figures, " %.4f %.4f", cell.meanValidIncorrect,
                          undecidedOf(cell.meanValid, cell.meanValidIncorrect));
            line += figures;
        }
        if (repeated && !plan_.validating()) {
            std::snprintf(figures, sizeof figures, " %.4f %.4f", cell.meanCorrect, cell.seCorrect);
        } else {
            std::snprintf(figures, sizeof figures, " %.4f", cell.meanCorrect);
        }
        line += figures;
        // One repeat: the figures of the point as the CSV has them (float, not their double).
        const SweepRow& best = cell.best->second;
        if (!repeated) {
            std::snprintf(
                figures, sizeof figures, " %.4f %.4f %.4f %.4f",
                static_cast<double>(best.averageIncorrect),
                static_cast<double>(undecidedOf(best.averageCorrect, best.averageIncorrect)),
                static_cast<double>(best.bestCorrect), static_cast<double>(best.bestIncorrect));
        } else {
            std::snprintf(figures, sizeof figures, " %.4f %.4f %.4f %.4f", cell.meanIncorrect,
                          undecidedOf(cell.meanCorrect, cell.meanIncorrect),
                          static_cast<double>(best.bestCorrect),
                          static_cast<double>(best.bestIncorrect));
        }
        std::printf("%s%s\n", line.c_str(), figures);
    }
    std::fflush(stdout);

    int status = EXIT_OK;
    if (!plan_.bestPath.empty() && !cells.empty()) {
        // The series of a point depends on its seed alone: run the best repeat of the best cell
        // again, with its best net written where the user asked.
        const int index = cells[0].best->first;
        const SweepRow& row = cells[0].best->second;
        // The net is made in the scratch folder and copied over B.NET only once it exists: the
        // old B.NET stays whole when the point gives no net or the copy cannot be written.
        ScratchFolder scratch;
        const std::string fresh = scratch.path() + "/BEST.NET";
        const PointResult again =
            scratch.made() ? runSweepPoint(plan_, index, scratch.path(), fresh) : PointResult{};
        const bool otherFigures = again.averageCorrect != row.averageCorrect ||
                                  again.bestCorrect != row.bestCorrect ||
                                  again.bestIncorrect != row.bestIncorrect;
        if (!scratch.made()) {
            std::fprintf(stderr, "dorv-batch: no scratch folder for the best net\n");
            status = EXIT_FAILED;
        } else if (again.status != 0) {
            if (again.message[0] != '\0') std::fprintf(stderr, "%s\n", again.message);
            status = EXIT_FAILED;
        } else if (!std::filesystem::exists(fresh)) {
            std::fprintf(stderr,
                         "dorv-batch: no test of point %d recognised a pattern: no best net\n",
                         index);
            status = EXIT_FAILED;
        } else if (!copyFileSafely(fresh, plan_.bestPath)) {
            status = EXIT_FAILED;
        } else if (otherFigures) {
            std::fprintf(stderr,
                         "dorv-batch: point %d ran again gave other figures than its row of %s "
                         "(was the row made by another build?); %s holds the net of this run\n",
                         index, plan_.csvPath.c_str(), plan_.bestPath.c_str());
        } else {
            std::printf("Best net (point %d) written to %s\n", index, plan_.bestPath.c_str());
        }
    }
    if (!plan_.plotPath.empty()) {
        std::vector<PlotRow> plotRows;
        for (const auto& [index, row] : rows_) {
            const SweepPoint point = plan_.grid.point(index);
            PlotRow p;
            for (const ValueSetting& setting : plan_.grid.settings)
                p.value[setting.parameter] = point.value[setting.parameter];
            p.averageCorrect = row.averageCorrect;
            p.sdCorrect = row.sdCorrect;
            if (validField >= 0) {  // the figure the points are ranked by
                p.averageCorrect = static_cast<float>(rowValidation(row, validField).first);
                p.sdCorrect = rowValidation(row, validField + 2).second;
            }
            plotRows.push_back(p);
        }
        std::vector<int> varied;
        variedParameters(plan_.grid, &varied);
        const std::string figure = validField >= 0 ? "Validation +" : "Average +";
        if (!drawSweepPlot(plan_.plotPath, varied, plotRows, figure)) status = EXIT_FAILED;
    }
    return status;
}

int runSweepWith(const SweepPlan& plan, void (*distribute)(const SweepPlan&, SweepCoordinator&)) {
    SweepCoordinator coordinator(plan);
    const bool opened = coordinator.open();
    distribute(plan, coordinator);
    return opened ? coordinator.finish() : EXIT_FAILED;
}

bool launchedByMpi() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE", "PMIX_SIZE"}) {
        const char* size = std::getenv(name);
        if (size != nullptr && std::atoi(size) > 1) return true;
    }
    return false;
}

// ---------------------------------------------------------------- the command
int sweepCommand(const std::vector<std::string>& args) {
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
        std::printf("%s", SWEEP_USAGE);
        return EXIT_OK;
    }
    SweepPlan plan;
    const std::string reason = parseSweepOptions(args, plan);
    if (!reason.empty()) return sweepUsageError(reason);
    if (plan.grid.pointCount() == 0) return sweepUsageError("the sweep has no point");
    const int checked = checkSweepFiles(plan);
    if (checked != EXIT_OK) return checked;
    if (launchedByMpi()) return runSweepAcrossRanks(plan, args);
    watchSweepInterrupts(plan.csvPath, true);
    return runSweepWith(plan, runLocally);
}
