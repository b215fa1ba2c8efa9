/*
 * Runs dorv-batch's evaluate command and the class scoring it shares with recognize.
 * evaluateCommand parses the options and starts the engine on the train file. It then loads the
 * net, or checks the train patterns for the nearest-neighbour baseline. prepareValidation checks
 * every input file and gives each pattern its expected class, from labels or from its position.
 * scoreSet then streams the patterns in chunks through recognizeEach or nearestEach, adding each
 * answer to a ClassScore and an optional OutputsFile row. All of this reads the engine's shared
 * trainSet, inputSet, net and netDefinition, so the engine must be started, and a net loaded,
 * before recognition. recognizeByClass handles the whole loaded input set in one call.
 */
#include "batch/evaluate.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "batch/batch_run.h"
#include "batch/confusion.h"
#include "batch/pattern_stream.h"
#include "engine/callbacks.h"
#include "engine/compute.h"
#include "engine/net.h"
#include "engine/recognition.h"
#include "engine/run_checks.h"
#include "engine/work_state.h"
#include "files/net_commands.h"
#include "files/text_io.h"

namespace {

// Exit codes: 0 on success, 1 after the message of a failed check or file, 2 for a usage error
// from evaluateUsage.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
// Patterns read and recognised at a time: few enough to keep memory small whatever the set,
// enough to share out over threads.
constexpr int CHUNK_PATTERNS = 256;

// Every refusal of this file goes through reportEngineError, as the engine's own errors do.
void say(const std::string& message) {
    reportEngineError(message);
}

// The label file of a pattern file: the option, else the file beside it when there is one;
// empty when neither.
std::string labelFileFor(const std::string& patternFile, const std::string& option) {
    if (!option.empty()) return option;
    const std::string beside = labelsBeside(patternFile);
    return labelFileExists(beside) ? beside : "";
}

// With three train patterns, answer 1 reads as the name of class ofTrain[1], while answer 5 reads
// as several.
std::string answerClassName(Identification answer, const RunClasses& run) {
    if (answer == NONE) return "none";
    if (answer < 0 || answer >= static_cast<int>(run.classes.ofTrain.size())) return "several";
    return run.classes.names[static_cast<size_t>(run.classes.ofTrain[static_cast<size_t>(answer)])];
}

// ---------------------------------------------------------------- the outputs CSV
// pattern,file,index,expected,answer,answer_class,r,out0,...: one row per pattern, written as the
// patterns are recognised into a file saved safely when the run ends.
class OutputsFile {
public:
    // `nearest`: the nearest-neighbour baseline's columns, the distance to the nearest train
    // pattern and the distance to each (distance,d0,...) in place of r and the outputs.
    bool begin(const std::string& path, int outputs, bool nearest = false) {
        // An empty path means no file is wanted, and begin still succeeds.
        path_ = path;
        if (path.empty()) return true;
        if (!beginSafeSave(save_, path)) {
            reportFileError(FILE_CANNOT_OPEN, path);
            // With the path cleared and open_ left false, a later row or finish does nothing.
            path_.clear();
            return false;
        }
        open_ = true;
        // The header has one column per output, or per train pattern for the baseline, so each row
        // must carry that many values.
        save_.stream.crlf = false;
        streamPrintf(save_.stream, "pattern,file,index,expected,answer,answer_class,%s",
                     nearest ? "distance" : "r");
        for (int k = 0; k < outputs; ++k)
            streamPrintf(save_.stream, nearest ? ",d%d" : ",out%d", k);
        streamPrintf(save_.stream, "\n");
        return true;
    }
    // Callers ask the recognisers for outputs only when this is true, that is, only when a file is
    // being written.
    bool wanted() const { return open_; }
    void row(long pattern, int file, int index, const std::string& expected,
             const PatternAnswer& answer, const RunClasses& run) {
        if (!open_) return;
        // In each row, expected is a class name (empty without one), answer is the raw
        // train-pattern index and answer_class is its class name.
        std::string line = std::to_string(pattern) + "," + std::to_string(file) + "," +
                           std::to_string(index) + "," + expected + "," +
                           std::to_string(answer.answer) + "," +
                           answerClassName(answer.answer, run) + "," + floatField(answer.r);
        for (float value : answer.outputs)
            line += "," + floatField(value);
        streamPrintf(save_.stream, "%s\n", line.c_str());
    }
    // Renames the file into place; with `keep` false (the run failed) the file is dropped and
    // any old one stays. 0 on success.
    int finish(bool keep) {
        // A second finish, or a finish after a failed begin, returns 0 and does nothing, so the
        // destructor may call it after the run's own finish.
        if (!open_) return 0;
        open_ = false;
        // A dropped run is handed to finishSafeSave as a failed stream; that case returns 1 and
        // prints no file-error message.
        if (!keep) save_.stream.failed = true;
        if (finishSafeSave(save_) || !keep) return keep ? 0 : 1;
        reportFileError(FILE_WRITE_ERROR, path_);
        return 1;
    }
    // An early return between begin and finish(true) drops the file through this call.
    ~OutputsFile() { finish(false); }

private:
    std::string path_;
    SafeSave save_;
    bool open_ = false;
};

// The table takes the run's class count and names but no counts; the caller fills those in.
ConfusionTable emptyConfusion(const RunClasses& run) {
    ConfusionTable table;
    table.categories = run.classes.count();
    table.names = run.classes.names;
    return table;
}

// The confusion table, as text on standard output and as CSV in `path`. 0 on success.
int showConfusion(const ClassScore& score, const RunClasses& run, const std::string& path) {
    // The score's rows are indexed by class and hold class count + 2 columns, the layout
    // ConfusionTable uses, so they are copied whole.
    ConfusionTable table = emptyConfusion(run);
    table.counts = score.confusion;
    std::printf("%s", confusionText(table).c_str());
    return writeConfusionCsv(path, table);
}

// ---------------------------------------------------------------- evaluate's command line
const char* const EVALUATE_USAGE =
    "usage: dorv-batch evaluate (--net N.NET | --nearest) --train T.PTT --input I.PTT\n"
    "           [--input I2.PTT ...] [--train-labels T.LABELS] [--input-labels I.LABELS ...]\n"
    "           [--confusion C.CSV] [--outputs F.CSV] [--seed S]\n";

struct EvaluateOptions {
    std::string net;
    std::string train;
    std::vector<std::string> inputs;
    std::string trainLabels;
    std::vector<std::string> inputLabels;
    std::string confusion;
    std::string outputs;
    std::optional<uint32_t> seed;
    bool nearest = false;  // the nearest-neighbour baseline in place of a net
};

int evaluateUsage(const std::string& reason) {
    std::fprintf(stderr, "dorv-batch: %s\n%s", reason.c_str(), EVALUATE_USAGE);
    return EXIT_USAGE;
}

// Returns the first reason the arguments are refused, or an empty string when they are usable.
// args[0] is the command, so options are read as option-value pairs from index 1.
std::string parseEvaluate(const std::vector<std::string>& args, EvaluateOptions& options) {
    std::set<std::string> seen;
    for (size_t i = 1; i < args.size(); i += 2) {
        const std::string& arg = args[i];
        if (arg == "--nearest") {  // the one option without a value
            if (options.nearest) return "option '--nearest' given twice";
            options.nearest = true;
            // Stepping back one keeps the pair stride: --nearest at index 1 makes the next option
            // be read at index 2.
            --i;
            continue;
        }
        if (i + 1 >= args.size()) return "option '" + arg + "' needs a value";
        const std::string& value = args[i + 1];
        const bool repeatable = arg == "--input" || arg == "--input-labels";
        // Only --input and --input-labels may repeat; any other option seen twice is refused
        // before its value is used.
        if (!repeatable && !seen.insert(arg).second) return "option '" + arg + "' given twice";
        if (arg == "--net") {
            options.net = value;
        } else if (arg == "--train") {
            options.train = value;
        } else if (arg == "--input") {
            options.inputs.push_back(value);
        } else if (arg == "--train-labels") {
            options.trainLabels = value;
        } else if (arg == "--input-labels") {
            options.inputLabels.push_back(value);
        } else if (arg == "--confusion") {
            options.confusion = value;
        } else if (arg == "--outputs") {
            options.outputs = value;
        } else if (arg == "--seed") {
            char* end = nullptr;
            const unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
            // The ten-digit limit keeps strtoull within range. Signs are refused because strtoull
            // accepts them and a minus would wrap. 4294967296 passes the length test but fails the
            // range test.
            if (value.empty() || value.size() > 10 || *end != '\0' || value[0] == '-' ||
                value[0] == '+' || seed > UINT32_MAX) {
                return "--seed needs a number from 0 to " + std::to_string(UINT32_MAX);
            }
            options.seed = static_cast<uint32_t>(seed);
        } else {
            return "unknown option '" + arg + "' for evaluate";
        }
    }
    if (options.nearest && !options.net.empty()) {
        return "--nearest and --net: the nearest-neighbour baseline uses no net";
    }
    if (!options.nearest && options.net.empty()) return "missing option '--net'";
    if (options.train.empty()) return "missing option '--train'";
    if (options.inputs.empty()) return "missing option '--input'";
    // Input labels are all or nothing: when given, the k-th label file belongs to the k-th input
    // file.
    if (!options.inputLabels.empty() && options.inputLabels.size() != options.inputs.size()) {
        return "--input-labels given " + std::to_string(options.inputLabels.size()) +
               " times for " + std::to_string(options.inputs.size()) +
               " --input files (one label file per input file, in their order)";
    }
    // No output may be one of the files read, nor the other output, nor anything but a file.
    std::vector<NamedFile> read = {{"--train", options.train}};
    if (!options.net.empty()) read.push_back({"--net", options.net});
    for (const std::string& input : options.inputs)
        read.push_back({"--input", input});
    std::vector<NamedFile> written;
    if (!options.confusion.empty()) written.push_back({"--confusion", options.confusion});
    if (!options.outputs.empty()) written.push_back({"--outputs", options.outputs});
    if (std::string refused = refusedOutput(read, written); !refused.empty()) return refused;
    return "";
}

// Recognises every pattern of the set, a chunk at a time, with `recognize(chunk, withOutputs,
// answers)`, adding each answer to `score` and handing it to `each(file, index, answer)`. False
// after the reading error.
template <typename Recognize, typename Each>
bool scoreSet(const ValidationSet& set, ClassScore& score, bool withOutputs, Recognize recognize,
              Each each) {
    // The chunk and answers vectors are reused for every chunk, so memory stays at CHUNK_PATTERNS
    // patterns.
    std::vector<Pattern> chunk;
    std::vector<PatternAnswer> answers;
    for (size_t f = 0; f < set.files.size(); ++f) {
        PatternStream stream;
        // Each file is opened anew and read in order. read() counts the patterns read so far, so
        // first is the file index of the chunk's first pattern.
        if (!stream.open(set.files[f])) return false;
        while (stream.read() < stream.count()) {
            const int first = stream.read();
            // With 600 patterns, chunks start at 0, 256 and 512, and the last holds 88.
            if (!stream.next(chunk, CHUNK_PATTERNS)) return false;
            recognize(chunk, withOutputs, answers);
            for (size_t i = 0; i < answers.size(); ++i) {
                const int index = first + static_cast<int>(i);
                // add skips patterns whose expected class is negative, but each still receives
                // them.
                score.add(set.expected[f][static_cast<size_t>(index)], answers[i].answer, set.run);
                each(static_cast<int>(f), index, answers[i]);
            }
        }
    }
    return true;
}

// The cells in which two patterns of one size differ (their Hamming distance): the first
// width x height bits of their bitmaps, the unused bits of the last byte left out.
int cellsApart(const Pattern& a, const Pattern& b) {
    const int cells = a.width * a.height;
    const size_t whole = static_cast<size_t>(cells / 8);
    int apart = 0;
    for (size_t i = 0; i < whole; ++i)
        apart += std::popcount(static_cast<unsigned>(a.bits[i] ^ b.bits[i]));
    if (const int rest = cells % 8; rest > 0) {
        // With 13 cells, one whole byte is compared and rest is 5: 0xFF00 >> 5 is 0x7F8, masked to
        // 0xF8, the top five bits.
        const unsigned used = (0xFF00u >> rest) & 0xFFu;  // cell i is mask 0x80 >> (i % 8)
        apart += std::popcount(static_cast<unsigned>(a.bits[whole] ^ b.bits[whole]) & used);
    }
    return apart;
}

// The nearest-neighbour baseline for each pattern, in place of the net: the answer is the train
// pattern at the fewest differing cells (the first of them on a tie), so never NONE or SEVERAL;
// r holds that distance and, with `withDistances`, the outputs the distance to every train
// pattern in order. The patterns have the train patterns' size.
void nearestEach(const std::vector<Pattern>& patterns, bool withDistances,
                 std::vector<PatternAnswer>& answers) {
    // Each answer starts empty, so its outputs grow only with withDistances, one distance per
    // train pattern.
    answers.assign(patterns.size(), PatternAnswer{});
    for (size_t i = 0; i < patterns.size(); ++i) {
        PatternAnswer& answer = answers[i];
        int nearest = 0;
        int least = 0;
        for (int j = 0; j < trainSet.count; ++j) {
            const int distance = cellsApart(patterns[i], trainSet.patterns[static_cast<size_t>(j)]);
            if (withDistances) answer.outputs.push_back(static_cast<float>(distance));
            // Only a strictly smaller distance replaces the best, which keeps the first on a tie:
            // distances 3, 2, 2 give answer 1.
            if (j == 0 || distance < least) {
                nearest = j;
                least = distance;
            }
        }
        // The answer is a train-pattern index; its class comes later through ofTrain, as for a
        // net's answer.
        answer.answer = static_cast<Identification>(nearest);
        answer.r = static_cast<float>(least);
    }
}

// The size check of the nearest-neighbour baseline: input patterns of `width` x `height` from
// `file` are compared cell by cell with the train patterns of `trainFile`, so they must have
// their size. True when they do, else false after the program's message with the numbers.
bool trainPatternsFit(const std::string& file, int width, int height,
                      const std::string& trainFile) {
    const Pattern& train = trainSet.patterns[0];
    if (trainSet.count > 0 && width == train.width && height == train.height) return true;
    say(std::string(INPUT_TRAIN_SIZE_MESSAGE) + " (" + file + ": patterns of " +
        std::to_string(width) + " x " + std::to_string(height) + " cells; " + trainFile + ": " +
        std::to_string(train.width) + " x " + std::to_string(train.height) + ")");
    return false;
}

}  // namespace

// The size checks of RECOGNIZE for patterns of `width` x `height` from `file`, with the numbers
// in dorv-batch's words after the program's message. True when they fit.
bool inputPatternsFit(const std::string& file, int width, int height) {
    // The message shows the input layer as a square of planeSize[0] cells on a side.
    const int field = netDefinition.planeSize[0];
    const int side = height < width ? 0 : width;
    if (side != field) {
        say(std::string(FIELD_INPUT_SIZE_MESSAGE) + " (" + file + ": patterns of " +
            std::to_string(width) + " x " + std::to_string(height) + " cells; the input layer: " +
            std::to_string(field) + " x " + std::to_string(field) + ")");
        return false;
    }
    // Once the layer check passes, the width must also equal what firstPatternWidth gives for the
    // train set.
    const int train = firstPatternWidth(trainSet);
    if (train != side) {
        say(std::string(INPUT_TRAIN_SIZE_MESSAGE) + " (" + file + ": patterns " +
            std::to_string(width) + " cells wide; " + trainSet.fileName + ": " +
            std::to_string(trainSet.count > 0 ? trainSet.patterns[0].width : 0) + ")");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- recognition of a list
void recognizeEach(const std::vector<Pattern>& patterns, bool withOutputs,
                   std::vector<PatternAnswer>& answers) {
    // Side by side on the engine's threads, each pattern in its own cells, with the window's net
    // shared: the answers are the bits the patterns one at a time would give, in order.
    RecognitionResults results;
    // The results hold, per pattern, the answer, the r used and the output cells, all read below
    // by pattern index.
    recognisePatterns(netDefinition, net, std::span<const Pattern>(patterns), results);
    answers.assign(patterns.size(), PatternAnswer{});
    // The last module's planes are the outputs, each of cSide x cSide cells. With cSide 3,
    // perPlane is 9, so plane 2 starts at cell 18.
    const ModuleStorage& last = net.modules[netDefinition.numModules];
    const size_t perPlane = static_cast<size_t>(last.cSide) * static_cast<size_t>(last.cSide);
    for (size_t i = 0; i < patterns.size(); ++i) {
        PatternAnswer& answer = answers[i];
        answer.answer = results.answers[i];
        answer.r = results.rUsed[i];
        if (!withOutputs) continue;
        const float* cells = results.output(static_cast<int>(i));
        answer.outputs.resize(static_cast<size_t>(last.planes));
        for (size_t p = 0; p < answer.outputs.size(); ++p)
            answer.outputs[p] = cells[p * perPlane];  // the first cell of each output plane
    }
}

// ---------------------------------------------------------------- classes
bool trainClasses(const std::string& trainFile, const std::string& labelsOption, RunClasses& run) {
    run = RunClasses{};
    run.trainFile = trainFile;
    const std::string labelsFile = labelFileFor(trainFile, labelsOption);
    // Without labels, each train pattern is its own class named by its index: three train patterns
    // give classes 0, 1 and 2 with ofTrain 0, 1, 2.
    if (labelsFile.empty()) {
        for (int j = 0; j < trainSet.count; ++j) {
            run.classes.names.push_back(std::to_string(j));
            run.classes.ofTrain.push_back(j);
        }
        return true;
    }
    LabelFile labels;
    std::string message = readLabelFile(labelsFile, labels);
    // There must be one label per train pattern; a read error is reported before any count check.
    if (message.empty()) message = checkLabelCount(labels, trainSet.count, trainFile);
    if (!message.empty()) {
        say(message);
        return false;
    }
    run.labelled = true;
    run.trainLabelsFile = labelsFile;
    // classesOf gives the class list and the class of each train pattern, and so of each output
    // plane.
    run.classes = classesOf(labels);
    return true;
}

bool expectedClasses(const std::string& inputFile, const std::string& labelsOption, int patterns,
                     const RunClasses& run, std::vector<int>& expected, bool& labelled) {
    // Every pattern starts with no class (-1), which add skips; a negative count gives an empty
    // list.
    expected.assign(static_cast<size_t>(std::max(patterns, 0)), -1);
    labelled = false;
    const std::string labelsFile = labelFileFor(inputFile, labelsOption);
    if (labelsFile.empty()) {
        const int train = static_cast<int>(run.classes.ofTrain.size());
        // Unlabelled patterns get classes by position only when their count is a multiple of the
        // train patterns. For example, 12 patterns over 3 train patterns gives 4 per class, and
        // pattern 5 gets ofTrain[1]. Otherwise every pattern stays unclassed and the call still
        // succeeds.
        if (train == 0 || patterns % train != 0) return true;
        const int perClass = patterns / train;
        for (int i = 0; i < patterns; ++i)
            expected[static_cast<size_t>(i)] =
                run.classes.ofTrain[static_cast<size_t>(i / perClass)];
        return true;
    }
    // Input labels name classes, and those exist only when the train patterns are labelled too.
    if (!run.labelled) {
        say(labelsFile + " gives the classes of the input patterns, but " + run.trainFile +
            " has no labels (" + labelsBeside(run.trainFile) +
            " or --train-labels) to give the output planes theirs");
        return false;
    }
    LabelFile labels;
    std::string message = readLabelFile(labelsFile, labels);
    if (message.empty()) message = checkLabelCount(labels, patterns, inputFile);
    if (message.empty()) message = inputClasses(labels, run.classes, expected);
    if (!message.empty()) {
        say(message);
        return false;
    }
    labelled = true;
    return true;
}

// ---------------------------------------------------------------- scoring
ClassScore::ClassScore(int classes)
    : confusion(static_cast<size_t>(classes),
                std::vector<int>(static_cast<size_t>(classes) + 2, 0)) {}

// Columns follow ConfusionTable. With 2 classes, NONE goes to column 2 and an out-of-range answer
// to column 3. An answer whose train pattern has the expected class counts as correct.
void ClassScore::add(int expected, Identification answer, const RunClasses& run) {
    if (expected < 0) return;
    ++patterns;
    const int classes = run.classes.count();
    int column = classes + 1;
    if (answer == NONE) {
        ++none;
        column = classes;
    } else if (answer < 0 || answer >= static_cast<int>(run.classes.ofTrain.size())) {
        ++several;
    } else {
        column = run.classes.ofTrain[static_cast<size_t>(answer)];
        if (column == expected) {
            ++correct;
        } else {
            ++incorrect;
        }
    }
    // Rows exist only for the classes known when the score was made; an expected class past them
    // counts in the totals only.
    if (expected < static_cast<int>(confusion.size())) {
        ++confusion[static_cast<size_t>(expected)][static_cast<size_t>(column)];
    }
}

float percentOf(int count, int n) {
    // Returns zero when there are no patterns, so there is no division by zero; 3 of 8 gives 37.5.
    if (n <= 0 || count <= 0) return 0.0f;
    return static_cast<float>(count) * 100.0f / static_cast<float>(n);
}

std::string floatField(float value) {
    // Negative zero also compares equal and prints 0. Nine significant digits read back as the
    // same float: 0.1f prints 0.100000001.
    if (value == 0.0f) return "0";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// ---------------------------------------------------------------- validation sets
bool prepareValidation(const std::string& trainFile, const std::string& trainLabels,
                       const std::vector<std::string>& files,
                       const std::vector<std::string>& labels, ValidationSet& set,
                       bool againstNet) {
    // The set is cleared first, so on a false return it holds only the files accepted before the
    // refusal.
    set = ValidationSet{};
    if (!trainClasses(trainFile, trainLabels, set.run)) return false;
    // Every file checked whole, with its classes, before any pattern is recognised.
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string& file = files[f];
        PatternStream stream;
        if (!stream.open(file)) return false;
        const int width = stream.width();
        const int height = stream.height();
        // Empty files skip the size checks. againstNet picks the net's input-layer check;
        // otherwise the baseline's train-size check applies.
        if (stream.count() > 0 &&
            !(againstNet ? inputPatternsFit(file, width, height)
                         : trainPatternsFit(file, width, height, trainFile))) {
            return false;
        }
        std::vector<int> expected;
        bool labelled = false;
        // When labels is not empty, it holds one entry per file by index.
        const std::string labelFile = labels.empty() ? "" : labels[f];
        if (!expectedClasses(file, labelFile, stream.count(), set.run, expected, labelled)) {
            return false;
        }
        // An unlabelled file whose count is no multiple of the train patterns got no classes, so
        // it is refused. The max with 1 avoids a modulo by zero when there are no train patterns.
        if (!labelled && stream.count() % std::max<int>(trainSet.count, 1) != 0) {
            say(file + " holds " + std::to_string(stream.count()) +
                " patterns, no multiple of the " + std::to_string(trainSet.count) +
                " train patterns of " + trainFile +
                ": without labels its patterns have no classes (give it a label file)");
            return false;
        }
        set.files.push_back(file);
        set.expected.push_back(std::move(expected));
        set.patterns += stream.count();
    }
    return true;
}

bool scoreValidation(const ValidationSet& set, ClassScore& score) {
    // Asks recognizeEach for no outputs and does nothing per pattern, so the net must be loaded
    // and the set prepared against it.
    score = ClassScore(set.run.classes.count());
    return scoreSet(set, score, false, recognizeEach, [](int, int, const PatternAnswer&) {});
}

// ---------------------------------------------------------------- evaluate
int evaluateCommand(const std::vector<std::string>& args) {
    // Help is given only when it is the sole argument.
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
        std::printf("%s", EVALUATE_USAGE);
        return EXIT_OK;
    }
    EvaluateOptions options;
    const std::string reason = parseEvaluate(args, options);
    if (!reason.empty()) return evaluateUsage(reason);

    // The engine starts with the train file and the seed only; the net comes next from
    // loadNetFile.
    if (!startEngine({"", options.train, ""}, options.seed)) return EXIT_FAILED;
    if (options.nearest) {
        // The baseline compares against the train patterns, so it needs at least one.
        if (trainSet.count == 0) {
            say(options.train + " holds no train patterns for the nearest-neighbour baseline");
            return EXIT_FAILED;
        }
    } else {
        if (loadNetFile(options.net) != 0) return EXIT_FAILED;
        // A net's answers are train-pattern indices, so it must have one output plane per train
        // pattern.
        if (!outputCellsMatch(options.net, options.train)) return EXIT_FAILED;
    }
    ValidationSet set;
    if (!prepareValidation(options.train, options.trainLabels, options.inputs, options.inputLabels,
                           set, !options.nearest)) {
        return EXIT_FAILED;
    }
    const RunClasses& run = set.run;

    OutputsFile outputs;
    // The outputs CSV has one column per train pattern for the baseline, or one per output plane
    // of the last layer for a net.
    const int columns =
        options.nearest ? trainSet.count : net.modules[netDefinition.numModules].planes;
    if (!outputs.begin(options.outputs, columns, options.nearest)) return EXIT_FAILED;
    ClassScore score(run.classes.count());
    long pattern = 0;
    // pattern numbers the rows across all files in reading order; file and index place each
    // pattern within its file.
    auto row = [&](int file, int index, const PatternAnswer& answer) {
        const int expected = set.expected[static_cast<size_t>(file)][static_cast<size_t>(index)];
        outputs.row(pattern++, file, index, run.classes.names[static_cast<size_t>(expected)],
                    answer, run);
    };
    // Both recognisers share one signature, so one streaming loop serves both, and outputs are
    // computed only when the CSV is written.
    if (!scoreSet(set, score, outputs.wanted(), options.nearest ? nearestEach : recognizeEach,
                  row)) {
        return EXIT_FAILED;
    }
    // The outputs file is finished before the summary, so a failed write fails the command before
    // anything is printed.
    if (outputs.finish(true) != 0) return EXIT_FAILED;

    // Percentages are of the classed patterns; 2 none and 1 several of 50 patterns print Undecided
    // 3 6.0000 none 2 several 1.
    const int n = score.patterns;
    std::printf("Evaluated %d patterns of %zu files in %d classes (%s)\n", n, set.files.size(),
                run.classes.count(), run.labelled ? "by label" : "by position");
    std::printf("Correct %d %.4f\n", score.correct,
                static_cast<double>(percentOf(score.correct, n)));
    std::printf("Incorrect %d %.4f\n", score.incorrect,
                static_cast<double>(percentOf(score.incorrect, n)));
    std::printf("Undecided %d %.4f none %d several %d\n", score.none + score.several,
                static_cast<double>(percentOf(score.none + score.several, n)), score.none,
                score.several);
    if (options.confusion.empty()) return EXIT_OK;
    return showConfusion(score, run, options.confusion) == 0 ? EXIT_OK : EXIT_FAILED;
}

// ---------------------------------------------------------------- recognize
bool recognizeNeedsClasses(const std::string& trainFile, const std::string& inputFile,
                           const std::string& trainLabels, const std::string& inputLabels,
                           const std::string& outputsPath) {
    // Classes are needed when an outputs CSV is asked for, or when a label file is given or lies
    // beside the train or input file.
    return !outputsPath.empty() || !labelFileFor(trainFile, trainLabels).empty() ||
           !labelFileFor(inputFile, inputLabels).empty();
}

// Recognises the whole loaded input set in one call, so the net and inputSet must be loaded first.
int recognizeByClass(const std::string& trainFile, const std::string& inputFile,
                     const std::string& trainLabels, const std::string& inputLabels,
                     const std::string& confusionPath, const std::string& outputsPath) {
    RunClasses run;
    if (!trainClasses(trainFile, trainLabels, run)) return EXIT_FAILED;
    std::vector<int> expected;
    bool labelled = false;
    if (!expectedClasses(inputFile, inputLabels, inputSet.count, run, expected, labelled)) {
        return EXIT_FAILED;
    }
    // Statistics need a class for every pattern; a single unclassed pattern triggers the warning
    // and zero percentages.
    const bool scored = std::all_of(expected.begin(), expected.end(), [](int c) { return c >= 0; });
    if (!scored) std::fprintf(stderr, "%s\n", NO_STATISTICS_WARNING);
    OutputsFile outputs;
    if (!outputs.begin(outputsPath, net.modules[netDefinition.numModules].planes)) {
        return EXIT_FAILED;
    }
    // Only the first inputSet.count patterns are recognised.
    const std::vector<Pattern> patterns(inputSet.patterns.begin(),
                                        inputSet.patterns.begin() + inputSet.count);
    std::vector<PatternAnswer> answers;
    recognizeEach(patterns, outputs.wanted(), answers);
    ClassScore score(run.classes.count());
    for (size_t i = 0; i < answers.size(); ++i) {
        const PatternAnswer& answer = answers[i];
        const int expect = expected[i];
        score.add(expect, answer.answer, run);
        const std::string expectedName =
            expect >= 0 ? run.classes.names[static_cast<size_t>(expect)] : "";
        if (run.labelled) {
            const std::string answerName = answerClassName(answer.answer, run);
            // The marks are: space for no expected class, ? for a negative answer, + for matching
            // class names, - otherwise. Comparing names lets two train patterns of one class both
            // count as right.
            const char mark = expect < 0                   ? ' '
                              : answer.answer < 0          ? '?'
                              : answerName == expectedName ? '+'
                                                           : '-';
            std::printf("%zu %d %s %s %c\n", i, answer.answer, answerName.c_str(),
                        expect >= 0 ? expectedName.c_str() : "?", mark);
        } else {
            std::printf("%zu %d\n", i, answer.answer);
        }
        // Recognize reads one file, so every row has file 0 and the pattern's position as its
        // index.
        outputs.row(static_cast<long>(i), 0, static_cast<int>(i), expectedName, answer, run);
    }
    // n is zero when any pattern lacks a class, so both percentages print 0.
    const int n = scored ? inputSet.count : 0;
    std::printf("Last + %.4f - %.4f\n", static_cast<double>(percentOf(score.correct, n)),
                static_cast<double>(percentOf(score.incorrect, n)));
    if (outputs.finish(true) != 0) return EXIT_FAILED;
    if (confusionPath.empty()) return EXIT_OK;
    if (!scored) return EXIT_FAILED;  // no classes to count: the warning is out already
    return showConfusion(score, run, confusionPath) == 0 ? EXIT_OK : EXIT_FAILED;
}
