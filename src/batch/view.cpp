/*
 * Draws one module of a saved net into a PNG file without a screen. viewCommand parses and checks
 * the options, starts the engine with the train and input files, and loads the net. When a pattern
 * is asked for, it is put on the input layer and every module is computed. Then it opens a drawing
 * surface, sets the zoom and the three display switches, draws the module and saves the picture.
 */
#include "batch/view.h"

#include <cstdio>
#include <map>
#include <set>

#include "batch/batch_run.h"
#include "batch/plot.h"
#include "engine/compute.h"
#include "engine/net.h"
#include "engine/run_checks.h"
#include "engine/work_state.h"
#include "files/net_commands.h"
#include "files/patterns.h"
#include "files/text_io.h"
#include "gui/screen.h"
#include "panels/net_view.h"
#include "platform/graphics.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

const char* const VIEW_USAGE =
    "usage: dorv-batch view --net N.NET --module M --png F.PNG [--train T.PTT] [--input I.PTT]\n"
    "           [--pattern K] [--zoom Z] [--show scw]\n";

// Prints the reason, then the view usage, on standard error; returns 2 so that the exit status
// marks bad usage.
int viewUsageError(const std::string& reason) {
    std::fprintf(stderr, "dorv-batch: %s\n%s", reason.c_str(), VIEW_USAGE);
    return EXIT_USAGE;
}

// Digits only, at most 6 of them, so the value stays below 1000000 and cannot overflow an int.
// "07" gives 7, while "-1" and "" are refused. `value` is written even when it falls outside
// low..high and false is returned.
bool parseWhole(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= low && value <= high;
}

struct ViewOptions {
    std::map<std::string, std::string> given;
    int module = 1;
    int pattern = -1;  // none: the cells as the net file leaves them (all 0)
    int zoom = NET_VIEW_START_ZOOM;
    bool s = true;  // the start values of the display switches: all three on
    bool c = true;
    bool w = true;
};

// args[0] is "view"; options follow in pairs from args[1]. An empty reason means the options are
// sound. The last check, refusedOutput, weighs --png against the files the command reads.
std::string parseViewOptions(const std::vector<std::string>& args, ViewOptions& options) {
    static const std::set<std::string> KNOWN = {"net",   "module",  "png",  "train",
                                                "input", "pattern", "zoom", "show"};
    for (size_t i = 1; i < args.size(); i += 2) {
        const std::string option = args[i].rfind("--", 0) == 0 ? args[i].substr(2) : "";
        if (KNOWN.count(option) == 0) return "unknown option '" + args[i] + "' for view";
        if (i + 1 >= args.size()) return "option '" + args[i] + "' needs a value";
        if (!options.given.emplace(option, args[i + 1]).second) {
            return "option '" + args[i] + "' given twice";
        }
    }
    for (const char* required : {"net", "module", "png"}) {
        if (options.given.count(required) == 0) {
            return std::string("missing option '--") + required + "'";
        }
    }
    auto& given = options.given;
    // Checked only against MAX_MODULES here: the net's own module count is known only after
    // loading, so viewCommand checks it there.
    if (!parseWhole(given["module"], 1, MAX_MODULES, options.module)) {
        return "--module needs a number from 1 to " + std::to_string(MAX_MODULES);
    }
    if (given.count("zoom") && !parseWhole(given["zoom"], 1, 10, options.zoom)) {
        return "--zoom needs a number from 1 to 10";
    }
    if (given.count("pattern")) {
        if (!parseWhole(given["pattern"], 0, MAX_PATTERNS - 1, options.pattern)) {
            return "--pattern needs a number from 0 to " + std::to_string(MAX_PATTERNS - 1);
        }
        if (!given.count("input") && !given.count("train")) {
            return "--pattern needs --input or --train";
        }
    }
    if (given.count("show")) {
        const std::string& show = given["show"];
        options.s = show.find('s') != std::string::npos;
        options.c = show.find('c') != std::string::npos;
        options.w = show.find('w') != std::string::npos;
        // The switches are set before this check, but a refused value ends the parse. "sw" gives
        // S-planes and weights without C-planes; "sx" is refused.
        if (show.empty() || show.find_first_not_of("scw") != std::string::npos) {
            return "--show takes the letters s (S-planes), c (C-planes) and w (weights)";
        }
    }
    // An absent --train or --input is passed on as an empty name.
    return refusedOutput({{"--net", given["net"]},
                          {"--train", given.count("train") ? given["train"] : ""},
                          {"--input", given.count("input") ? given["input"] : ""}},
                         {{"--png", given["png"]}});
}

// Puts pattern K of the input file (else the train file) on the input layer and computes every
// module, as the Explorer leaves the net after recognising it. The exit status.
int computePattern(const ViewOptions& options) {
    // With both --input and --train given, the pattern comes from the input file.
    const bool fromInput = options.given.count("input") != 0;
    const int16_t netInput = fromInput ? INPUT_FILE : TRAIN_FILE;
    const PatternSet& set = fromInput ? inputSet : trainSet;
    // The set's size is known only after start-up. For example, --pattern 5 on a file of 3
    // patterns is refused with exit status 2.
    if (options.pattern >= set.count) {
        return viewUsageError("--pattern " + std::to_string(options.pattern) +
                              " is not a pattern of the " + (fromInput ? "input" : "train") +
                              " file (it holds " + std::to_string(set.count) + ")");
    }
    if (checkViewSizes(netInput) != 0) return EXIT_FAILED;
    explorerState.netInput = netInput;
    explorerState.currentPattern = static_cast<int16_t>(options.pattern);
    presentPattern();
    for (int m = 1; m <= netDefinition.numModules; ++m)
        computeModule(m);
    return EXIT_OK;
}

}  // namespace

int viewCommand(const std::vector<std::string>& args) {
    // Help is given only when it is the sole argument after "view".
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
        std::printf("%s", VIEW_USAGE);
        return EXIT_OK;
    }
    ViewOptions options;
    const std::string reason = parseViewOptions(args, options);
    if (!reason.empty()) return viewUsageError(reason);
    StartFiles files;
    if (options.given.count("train")) files.train = options.given["train"];
    if (options.given.count("input")) files.input = options.given["input"];
    // No seed is passed, so start-up chooses its own.
    if (!startEngine(files, std::nullopt)) return EXIT_FAILED;
    if (loadNetFile(options.given["net"]) != 0) return EXIT_FAILED;
    if (options.module > netDefinition.numModules) {
        return viewUsageError("--module " + std::to_string(options.module) + ": the net has " +
                              std::to_string(netDefinition.numModules) + " modules");
    }
    // With no --pattern (-1), the cells stay as the loaded net leaves them.
    if (options.pattern >= 0) {
        const int computed = computePattern(options);
        if (computed != EXIT_OK) return computed;
    }
    if (openGraphicsMode() != 0) {
        std::fprintf(stderr, "dorv-batch: no drawing surface for %s\n",
                     options.given["png"].c_str());
        return EXIT_FAILED;
    }
    dynamicValueColour = LIGHTRED;  // as start-up sets it
    netViewZoom = options.zoom;
    // Switched on, the S-plane switch takes 2 and the other two take 1.
    explorerState.sPlaneDisplaying = options.s ? 2 : 0;
    explorerState.cPlaneDisplaying = options.c ? 1 : 0;
    explorerState.weightDisplaying = options.w ? 1 : 0;
    drawNetView(options.module);
    // The drawing surface is closed whether or not the save succeeded; only then is the result
    // returned.
    const bool saved = savePicture(options.given["png"]);
    closeGraphicsMode();
    return saved ? EXIT_OK : EXIT_FAILED;
}
