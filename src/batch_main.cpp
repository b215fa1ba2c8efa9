// dorv-batch: the headless program. Each command replays what the interactive program does
// from its start-up with the same files, through the same engine and file code, with no screen:
// messages go to standard error. Exit status 0 on success, 1 when a file or a check failed,
// 2 on bad usage.
//
//   train     --ndf F.NDF --train T.PTT --out OUT.NET [--epochs E] [--seed S]
//   recognize --net N.NET --train T.PTT --input I.PTT [--seed S] [--confusion C.CSV]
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

const char* const USAGE =
    "usage: dorv-batch train     --ndf F.NDF --train T.PTT --out OUT.NET [--epochs E] [--seed S]\n"
    "       dorv-batch recognize --net N.NET --train T.PTT --input I.PTT [--seed S]\n"
    "                            [--confusion C.CSV]\n"
    "       dorv-batch cells     --net N.NET --train T.PTT --input I.PTT --pattern K\n"
    "       dorv-batch test      --ndf F.NDF --train T.PTT --input I.PTT [--tests N] [--epochs E]\n"
    "                            [--seed S] [--log L.LOG] [--best B.NET]\n"
    "       dorv-batch sweep     --ndf F.NDF --train T.PTT --input I.PTT --out SWEEP.CSV [...]\n"
    "       dorv-batch view      --net N.NET --module M --png F.PNG [...]\n";

// ---------------------------------------------------------------- command line
struct CommandRule {
    const char* name;
    std::set<std::string> required;
    std::set<std::string> optional;
};

const CommandRule COMMANDS[] = {
    {"train", {"ndf", "train", "out"}, {"epochs", "seed"}},
    {"recognize", {"net", "train", "input"}, {"seed", "confusion"}},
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
    std::fprintf(stderr, "dorv-batch: %s\n%s", reason.c_str(), USAGE);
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
int trainCommand(const BatchCommand& command, const NumericOptions& numbers) {
    explorerState.trainType = TRAIN_NET;
    explorerState.epochs = static_cast<int16_t>(numbers.epochs);
    if (checkOutputCells() != 0 || checkTrainSizes() != 0) return EXIT_FAILED;
    clearIdentifications();
    const int16_t kept = explorerState.netInput;
    explorerState.netInput = TRAIN_FILE;
    trainNet();
    explorerState.netInput = kept;
    return saveNetFile(command.get("out")) == 0 ? EXIT_OK : EXIT_FAILED;
}

// The checks of RECOGNIZE with 'Net input' INPUT FILE.
bool recognitionAllowed() {
    explorerState.netInput = INPUT_FILE;
    return checkOutputCells() == 0 && checkRecognizeSizes(INPUT_FILE) == 0;
}

// RECOGNIZE with 'Net input' INPUT FILE; one line per pattern, then the Last figures (and, asked
// for, the confusion table as text and as a CSV file).
int recognizeCommand(const BatchCommand& command) {
    if (!recognitionAllowed()) return EXIT_FAILED;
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
int cellsCommand(const NumericOptions& numbers) {
    if (!recognitionAllowed()) return EXIT_FAILED;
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
    {"train", {"ndf", "train"}, {{"out", nullptr}}},
    {"recognize", {"net", "train", "input"}, {{"confusion", nullptr}}},
    {"test", {"ndf", "train", "input"}, {{"log", "DEFAULT.LOG"}, {"best", "DEFAULT.NET"}}},
};  // sweep and view check theirs as they parse their options

// Why the outputs of the command line cannot be written (an input, another output, a
// directory, no regular file); empty when they can.
std::string checkCommandFiles(const std::vector<std::string>& args) {
    if (args.empty()) return "";
    std::map<std::string, std::string> given;
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        if (args[i].rfind("--", 0) == 0) given.emplace(args[i].substr(2), args[i + 1]);
    }
    for (const CommandFiles& files : COMMAND_FILES) {
        if (args[0] != files.command) continue;
        std::vector<NamedFile> inputs;
        std::vector<NamedFile> outputs;
        for (const char* option : files.inputs) {
            if (given.count(option)) inputs.push_back({std::string("--") + option, given[option]});
        }
        for (const auto& [option, fallback] : files.outputs) {
            if (given.count(option)) {
                outputs.push_back({std::string("--") + option, given[option]});
            } else if (fallback != nullptr) {
                outputs.push_back({std::string("--") + option, fallback});
            }
        }
        return refusedOutput(inputs, outputs);
    }
    return "";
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
    if (!command.has("ndf") && loadNetFile(command.get("net")) != 0) return EXIT_FAILED;
    if (command.name == "recognize") return recognizeCommand(command);
    if (command.name == "cells") return cellsCommand(numbers);
    return testCommandLine(command, numbers);
}

int runBatch(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "sweep" || args[0] == "view")) {
        const int code = args[0] == "sweep" ? sweepCommand(args) : viewCommand(args);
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
