// dorv-batch: the headless program. Each command replays what the interactive program does
// from its start-up with the same files, through the same engine and file code, with no screen:
// messages go to standard error. Exit status 0 on success, 1 when a file or a check failed,
// 2 on bad usage.
//
//   train     --ndf F.NDF | --from N.NET  --train T.PTT --out OUT.NET [--epochs E] [--seed S]
//   recognize --net N.NET --train T.PTT --input I.PTT [--seed S] [--confusion C.CSV]
//             [--train-labels L] [--input-labels L] [--outputs F.CSV]
//   evaluate  see batch/evaluate.h
//   cells     --net N.NET --train T.PTT --input I.PTT --pattern K
//   test      --ndf F.NDF --train T.PTT --input I.PTT [--tests N] [--epochs E] [--seed S]
//             [--log L.LOG] [--best B.NET]
//   sweep     see batch/sweep.h
//   view      see batch/view.h
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/confusion.h"
#include "batch/evaluate.h"
#include "batch/progress.h"
#include "batch/sweep.h"
#include "batch/view.h"
#include "engine/callbacks.h"
#include "engine/compute.h"
#include "engine/net.h"
#include "engine/random.h"
#include "engine/recognition.h"
#include "engine/run_checks.h"
#include "engine/runs.h"
#include "engine/start_values.h"
#include "engine/tester_series.h"
#include "engine/work_state.h"
#include "files/net_commands.h"
#include "files/netdef_file.h"
#include "files/patterns.h"
#include "files/text_io.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

#ifndef DORV_VERSION
#define DORV_VERSION "1.0"
#endif

const char* const TRAIN_USAGE =
    "usage: dorv-batch train     (--ndf F.NDF | --from N.NET) --train T.PTT --out OUT.NET\n"
    "                            [--epochs E] [--seed S]\n";
const char* const RECOGNIZE_USAGE =
    "usage: dorv-batch recognize --net N.NET --train T.PTT --input I.PTT [--seed S]\n"
    "                            [--confusion C.CSV] [--outputs F.CSV]\n"
    "                            [--train-labels T.LABELS] [--input-labels I.LABELS]\n";
const char* const CELLS_USAGE =
    "usage: dorv-batch cells     --net N.NET --train T.PTT --input I.PTT --pattern K\n";
const char* const TEST_USAGE =
    "usage: dorv-batch test      --ndf F.NDF --train T.PTT --input I.PTT [--tests N] [--epochs E]\n"
    "                            [--seed S] [--log L.LOG] [--best B.NET]\n";
const char* const OTHER_USAGE =
    "       dorv-batch evaluate  (--net N.NET | --nearest) --train T.PTT --input I.PTT [...]\n"
    "       dorv-batch sweep     --ndf F.NDF --train T.PTT --input I.PTT --out SWEEP.CSV [...]\n"
    "       dorv-batch view      --net N.NET --module M --png F.PNG [...]\n"
    "       dorv-batch COMMAND --help     the options of one command\n"
    "       dorv-batch --version\n";

// The usage of every command: each command's own line, then the others.
std::string usageText() {
    std::string text = TRAIN_USAGE;
    for (const char* usage : {RECOGNIZE_USAGE, CELLS_USAGE, TEST_USAGE}) {
        std::string line = usage;
        line.replace(0, 6, "      ");  // "usage:" only once
        text += line;
    }
    return text + OTHER_USAGE;
}

// ---------------------------------------------------------------- command line
struct CommandRule {
    const char* name;
    std::set<std::string> required;
    std::set<std::string> optional;
};

const CommandRule COMMANDS[] = {
    {"train", {"train", "out"}, {"ndf", "from", "epochs", "seed"}},
    {"recognize",
     {"net", "train", "input"},
     {"seed", "confusion", "outputs", "train-labels", "input-labels"}},
    {"cells", {"net", "train", "input", "pattern"}, {}},
    {"test", {"ndf", "train", "input"}, {"tests", "epochs", "seed", "log", "best"}},
};

struct BatchCommand {
    std::string name;
    std::map<std::string, std::string> options;  // option name without "--" -> value

    bool has(const std::string& option) const { return options.count(option) != 0; }
    const std::string& get(const std::string& option) const { return options.at(option); }
};

// Bad usage: the reason and the usage text on standard error.
int usageError(const std::string& reason) {
    std::fprintf(stderr, "dorv-batch: %s\n%s", reason.c_str(), usageText().c_str());
    return EXIT_USAGE;
}

const CommandRule* findCommand(const std::string& name) {
    for (const CommandRule& rule : COMMANDS) {
        if (name == rule.name) return &rule;
    }
    return nullptr;
}

// Splits the arguments into the command and its options; an empty reason when they are sound.
std::string parseArguments(const std::vector<std::string>& args, BatchCommand& command) {
    if (args.empty()) return "no command";
    const CommandRule* rule = findCommand(args[0]);
    if (rule == nullptr) return "unknown command '" + args[0] + "'";
    command.name = args[0];
    for (size_t i = 1; i < args.size(); i += 2) {
        const std::string& arg = args[i];
        const std::string option = arg.rfind("--", 0) == 0 ? arg.substr(2) : "";
        if (rule->required.count(option) == 0 && rule->optional.count(option) == 0) {
            return "unknown option '" + arg + "' for " + command.name;
        }
        if (i + 1 >= args.size()) return "option '" + arg + "' needs a value";
        if (!command.options.emplace(option, args[i + 1]).second) {
            return "option '" + arg + "' given twice";
        }
    }
    if (command.name == "train" && command.has("ndf") == command.has("from")) {
        return command.has("ndf") ? "--ndf and --from: train starts from one of them"
                                  : "missing option '--ndf' (or '--from')";
    }
    for (const std::string& option : rule->required) {
        if (!command.has(option)) return "missing option '--" + option + "'";
    }
    return "";
}

// A decimal number within low..high, digits only.
std::optional<uint64_t> parseNumber(const std::string& text, uint64_t low, uint64_t high) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// The numeric options of a command, checked against their ranges.
struct NumericOptions {
    std::optional<uint32_t> seed;
    int epochs = 2;
    int tests = 3;
    int pattern = 0;
};

std::string parseNumericOptions(const BatchCommand& command, NumericOptions& numbers) {
    const struct {
        const char* option;
        uint64_t low, high;
    } ranges[] = {{"seed", 0, UINT32_MAX},
                  {"epochs", 1, 10000},
                  {"tests", 1, 999},
                  {"pattern", 0, MAX_PATTERNS - 1}};
    for (const auto& range : ranges) {
        if (!command.has(range.option)) continue;
        std::optional<uint64_t> value =
            parseNumber(command.get(range.option), range.low, range.high);
        if (!value) {
            return "--" + std::string(range.option) + " needs a number from " +
                   std::to_string(range.low) + " to " + std::to_string(range.high);
        }
        const std::string option = range.option;
        if (option == "seed") numbers.seed = static_cast<uint32_t>(*value);
        if (option == "epochs") numbers.epochs = static_cast<int>(*value);
        if (option == "tests") numbers.tests = static_cast<int>(*value);
        if (option == "pattern") numbers.pattern = static_cast<int>(*value);
    }
    return "";
}

// ---------------------------------------------------------------- start-up
// Start-up with the files the command names; false when a file failed, after its message.
bool startUp(const BatchCommand& command, const NumericOptions& numbers) {
    StartFiles files;
    if (command.has("ndf")) files.ndf = command.get("ndf");
    if (command.has("train")) files.train = command.get("train");
    if (command.has("input")) files.input = command.get("input");
    return startEngine(files, numbers.seed);
}

// ---------------------------------------------------------------- commands
// TRAIN with 'Train type' NET, then Net/Save.
// Every module in turn, from the first, with every train pattern `epochs` times, continuing from
// the weights the net has (the MODULE training of each module, without trainNet's fresh weights).
void continueTraining() {
    const int modules = netDefinition.numModules;
    for (int m = 1; m <= modules; ++m) {
        explorerState.currentModule = static_cast<int16_t>(m);
        for (int epoch = 0; epoch < explorerState.epochs; ++epoch) {
            for (int p = 0; p < trainSet.count; ++p) {
                explorerState.currentPattern = static_cast<int16_t>(p);
                presentPattern();
                trainStep();
            }
        }
    }
    explorerState.currentPattern = 0;
    explorerState.currentModule = static_cast<int16_t>(modules);
}

// TRAIN with 'Train type' NET (or, from a saved net, its modules trained on from their weights),
// then Net/Save.
int trainCommand(const BatchCommand& command, const NumericOptions& numbers) {
    const bool fromNet = command.has("from");
    const std::string source = command.get(fromNet ? "from" : "ndf");
    if (fromNet && loadNetFile(source) != 0) return EXIT_FAILED;
    explorerState.trainType = TRAIN_NET;
    explorerState.epochs = static_cast<int16_t>(numbers.epochs);
    if (!outputCellsMatch(source, command.get("train"))) return EXIT_FAILED;
    if (!trainSizesMatch(source, command.get("train"))) return EXIT_FAILED;
    if (checkOutputCells() != 0 || checkTrainSizes() != 0) return EXIT_FAILED;
    clearIdentifications();
    const int16_t kept = explorerState.netInput;
    explorerState.netInput = TRAIN_FILE;
    if (fromNet) {
        continueTraining();
    } else {
        trainNet();
    }
    explorerState.netInput = kept;
    return saveNetFile(command.get("out")) == 0 ? EXIT_OK : EXIT_FAILED;
}

// The checks of RECOGNIZE with 'Net input' INPUT FILE, their refusals with the numbers.
bool recognitionAllowed(const BatchCommand& command) {
    explorerState.netInput = INPUT_FILE;
    if (!outputCellsMatch(command.get("net"), command.get("train"))) return false;
    if (inputSet.count > 0 && !inputPatternsFit(command.get("input"), inputSet.patterns[0].width,
                                                inputSet.patterns[0].height)) {
        return false;
    }
    return checkOutputCells() == 0 && checkRecognizeSizes(INPUT_FILE) == 0;
}

// RECOGNIZE with 'Net input' INPUT FILE; one line per pattern, then the Last figures (and, asked
// for, the confusion table as text and as a CSV file).
int recognizeCommand(const BatchCommand& command) {
    if (!recognitionAllowed(command)) return EXIT_FAILED;
    auto option = [&](const char* name) { return command.has(name) ? command.get(name) : ""; };
    if (recognizeNeedsClasses(command.get("train"), command.get("input"), option("train-labels"),
                              option("input-labels"), option("outputs"))) {
        return recognizeByClass(command.get("train"), command.get("input"), option("train-labels"),
                                option("input-labels"), option("confusion"), option("outputs"));
    }
    recognitionStats.lastCorrect = 0.0f;
    recognitionStats.lastIncorrect = 0.0f;
    const bool divisible = inputSet.count % trainSet.count == 0;
    explorerState.statsValid = divisible ? 1 : 0;
    // A warning, not a failure: the recognition goes on and the command can still succeed.
    if (!divisible) std::fprintf(stderr, "%s\n", NO_STATISTICS_WARNING);
    recogniseFile();
    for (int i = 0; i < inputSet.count; ++i)
        std::printf("%d %d\n", i, identifications[i]);
    std::printf("Last + %.4f - %.4f\n", recognitionStats.lastCorrect,
                recognitionStats.lastIncorrect);
    if (!command.has("confusion")) return EXIT_OK;
    ConfusionTable table;
    if (!makeConfusionTable(identifications, inputSet.count, trainSet.count, table)) {
        return EXIT_FAILED;  // not divisible: its warning is out already
    }
    std::printf("%s", confusionText(table).c_str());
    return writeConfusionCsv(command.get("confusion"), table) == 0 ? EXIT_OK : EXIT_FAILED;
}

void printPlanes(int planes, int side, float* (*plane)(int, int), int m) {
    for (int k = 0; k < planes; ++k) {
        const float* cells = plane(m, k);
        for (int i = 0; i < side * side; ++i)
            std::printf("%a\n", static_cast<double>(cells[i]));
    }
}

// The forward pass of one input pattern through every module; every cell as a hex float.
int cellsCommand(const BatchCommand& command, const NumericOptions& numbers) {
    if (!recognitionAllowed(command)) return EXIT_FAILED;
    if (numbers.pattern >= inputSet.count) {
        return usageError("--pattern " + std::to_string(numbers.pattern) +
                          " is not a pattern of the input file (it holds " +
                          std::to_string(inputSet.count) + ")");
    }
    explorerState.currentPattern = static_cast<int16_t>(numbers.pattern);
    presentPattern();
    const int modules = netDefinition.numModules;
    for (int m = 1; m <= modules; ++m)
        computeModule(m);
    for (int m = 1; m <= modules; ++m) {
        const ModuleStorage& storage = net.modules[m];
        printPlanes(storage.planes, storage.sSide, sPlane, m);
        printPlanes(storage.planes, storage.cSide, cPlane, m);
    }
    return EXIT_OK;
}

// Operating/Tester, then TEST: the series with its logbook and best net.
int testCommandLine(const BatchCommand& command, const NumericOptions& numbers) {
    const std::string logName = command.has("log") ? command.get("log") : "DEFAULT.LOG";
    const std::string netName = command.has("best") ? command.get("best") : "DEFAULT.NET";
    int status = 0;
    {
        const TestProgress progress(numbers.tests);  // cleared before the figures print
        status = runBatchSeries(numbers.tests, numbers.epochs, logName, netName);
    }
    if (status != 0) return EXIT_FAILED;
    const RecognitionStats& stats = recognitionStats;
    std::printf("Average + %.4f - %.4f\n", stats.averageCorrect, stats.averageIncorrect);
    std::printf("Best + %.4f - %.4f\n", stats.bestCorrect, stats.bestIncorrect);
    return EXIT_OK;
}

// The files each command reads and the files it writes (with their default names), for the
// check of its outputs before any work.
struct CommandFiles {
    const char* command;
    std::vector<const char*> inputs;
    std::vector<std::pair<const char*, const char*>> outputs;  // option, default name or null
};

const CommandFiles COMMAND_FILES[] = {
    {"train", {"ndf", "from", "train", "train-labels"}, {{"out", nullptr}}},
    {"recognize",
     {"net", "train", "input", "train-labels", "input-labels"},
     {{"confusion", nullptr}, {"outputs", nullptr}}},
    {"test",
     {"ndf", "train", "input", "train-labels", "input-labels"},
     {{"log", "DEFAULT.LOG"}, {"best", "DEFAULT.NET"}}},
};  // sweep, view and evaluate check theirs as they parse their options

// Why the outputs of the command line cannot be written (an input, another output, a
// directory, no regular file); empty when they can. An option given twice counts twice.
std::string checkCommandFiles(const std::vector<std::string>& args) {
    if (args.empty()) return "";
    std::vector<std::pair<std::string, std::string>> given;
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        if (args[i].rfind("--", 0) == 0) given.emplace_back(args[i].substr(2), args[i + 1]);
    }
    auto named = [&given](const char* option, std::vector<NamedFile>& files) {
        bool found = false;
        for (const auto& [name, value] : given) {
            if (name != option) continue;
            files.push_back({std::string("--") + option, value});
            found = true;
        }
        return found;
    };
    for (const CommandFiles& files : COMMAND_FILES) {
        if (args[0] != files.command) continue;
        std::vector<NamedFile> inputs;
        std::vector<NamedFile> outputs;
        for (const char* option : files.inputs)
            named(option, inputs);
        for (const auto& [option, fallback] : files.outputs) {
            if (!named(option, outputs) && fallback != nullptr)
                outputs.push_back({std::string("--") + option, fallback});
        }
        return refusedOutput(inputs, outputs);
    }
    return "";
}

// The usage of one command for `COMMAND --help`; null for a command without one here.
const char* commandUsage(const std::string& name) {
    if (name == "train") return TRAIN_USAGE;
    if (name == "recognize") return RECOGNIZE_USAGE;
    if (name == "cells") return CELLS_USAGE;
    if (name == "test") return TEST_USAGE;
    return nullptr;
}

// Every failure the engine reports while a command runs: a command that reported one has failed
// whatever its own steps returned.
bool failureReported = false;

void reportFailure(const std::string& message) {
    failureReported = true;
    std::fprintf(stderr, "%s\n", message.c_str());
}

int runCommand(const BatchCommand& command, const NumericOptions& numbers) {
    if (!startUp(command, numbers)) return EXIT_FAILED;
    if (command.name == "train") return trainCommand(command, numbers);
    if (command.has("net") && loadNetFile(command.get("net")) != 0) return EXIT_FAILED;
    if (command.name == "recognize") return recognizeCommand(command);
    if (command.name == "cells") return cellsCommand(command, numbers);
    return testCommandLine(command, numbers);
}

int runBatch(const std::vector<std::string>& args) {
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("%s", usageText().c_str());
        return EXIT_OK;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("dorv-batch %s\n", DORV_VERSION);
        return EXIT_OK;
    }
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h") &&
        commandUsage(args[0]) != nullptr) {
        std::printf("%s", commandUsage(args[0]));
        return EXIT_OK;
    }
    if (!args.empty() && (args[0] == "sweep" || args[0] == "view" || args[0] == "evaluate")) {
        const int code = args[0] == "sweep"  ? sweepCommand(args)
                         : args[0] == "view" ? viewCommand(args)
                                             : evaluateCommand(args);
        return code == EXIT_OK && failureReported ? EXIT_FAILED : code;
    }
    BatchCommand command;
    NumericOptions numbers;
    std::string reason = parseArguments(args, command);
    if (reason.empty()) reason = parseNumericOptions(command, numbers);
    if (reason.empty()) reason = checkCommandFiles(args);
    if (!reason.empty()) return usageError(reason);
    const int code = runCommand(command, numbers);
    return code == EXIT_OK && failureReported ? EXIT_FAILED : code;
}

// A memory shortage ends the run with its message, as the window's fatal exit does.
[[noreturn]] void endForMemory(const std::string& message, int code) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stdout);
    std::exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    // Plain terminal output: messages on standard error, listings on standard output, no
    // Escape, and the system clock (logbooks show the real date and time).
    engineCallbacks.memoryExhausted = endForMemory;
    engineCallbacks.reportError = reportFailure;
    const int code = runBatch(std::vector<std::string>(argv + 1, argv + argc));
    std::fflush(stdout);
    return code;
}
