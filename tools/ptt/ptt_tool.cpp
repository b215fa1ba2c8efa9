// dorv-ptt's commands: argument parsing, then the readers and writers of the other files.
#include "ptt_tool.h"

#include <cstdlib>
#include <span>

#include "files/patterns.h"
#include "files/text_io.h"
#include "ptt_files.h"
#include "ptt_grid.h"
#include "ptt_output.h"
#include "ptt_sources.h"

// Largest file show and png look at: 100 patterns of 255 x 255 cells, with room to spare.
constexpr size_t MAX_SHOWN_FILE_BYTES = 2u << 20;

static const char USAGE[] =
    "usage: dorv-ptt make OUT.PTT SOURCE... [--grid COLSxROWS] [--threshold N] [--invert]\n"
    "       dorv-ptt show FILE.PTT\n"
    "       dorv-ptt png FILE.PTT OUT.png [--cell N]\n";

static const char HELP[] =
    "\n"
    "make   builds a pattern file from text art, netpbm (PBM/PGM/PPM) or PNG images.\n"
    "       Text art: patterns separated by blank lines, '#' or 'X' a set cell, '.' or a\n"
    "       blank a clear cell, ';' starts a comment line. Trailing blanks are dropped; a\n"
    "       pattern is as wide as its longest line and shorter lines get clear cells.\n"
    "       Images: one pattern each, or COLSxROWS equal patterns with --grid, taken row by\n"
    "       row. Pixels darker than the threshold (grey 0-255, default 128) are set cells;\n"
    "       --invert sets the light ones instead.\n"
    "show   prints the header, the checksum verdict and every pattern as text art.\n"
    "png    draws the patterns as a sheet of cells, N pixels each (default 8).\n";

// A command's words once the options are taken out.
struct ParsedArgs {
    std::vector<std::string> positional;
    ImageOptions image;
    int cellPixels = DEFAULT_SHEET_CELL;
    std::string usageError;  // set when the arguments are not understood
};

static bool parseInt(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::atoi(text.c_str());
    return value >= low && value <= high;
}

static bool parseGrid(const std::string& text, ImageOptions& image) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseInt(text.substr(0, x), 1, MAX_PATTERNS, image.gridColumns) &&
           parseInt(text.substr(x + 1), 1, MAX_PATTERNS, image.gridRows);
}

// Applies option `name` with `value`; false when the value is not valid for it.
static bool applyOption(const std::string& name, const std::string& value, ParsedArgs& parsed) {
    if (name == "--grid") return parseGrid(value, parsed.image);
    if (name == "--threshold") return parseInt(value, 1, 255, parsed.image.threshold);
    return parseInt(value, 1, MAX_SHEET_CELL, parsed.cellPixels);  // --cell
}

static ParsedArgs parseArgs(const std::vector<std::string>& args,
                            const std::vector<std::string>& valueOptions, bool allowInvert) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (allowInvert && arg == "--invert") {
            parsed.image.invert = true;
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        bool known = false;
        for (const std::string& option : valueOptions)
            known = known || option == name;
        if (!known) {
            parsed.usageError = "unknown option " + arg;
            return parsed;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        }
        if (!applyOption(name, value, parsed)) {
            parsed.usageError = "bad value for " + name + ": '" + value + "'";
            return parsed;
        }
    }
    return parsed;
}

static int usageFailure(std::ostream& err, const std::string& reason) {
    err << "dorv-ptt: " << reason << "\n" << USAGE;
    return EXIT_USAGE;
}

static int refuse(std::ostream& err, const std::string& reason) {
    err << "dorv-ptt: " << reason << "\n";
    return EXIT_REFUSED;
}

// ---------------------------------------------------------------- make

static int makeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedArgs parsed = parseArgs(args, {"--grid", "--threshold"}, true);
    if (!parsed.usageError.empty()) return usageFailure(err, parsed.usageError);
    if (parsed.positional.size() < 2) return usageFailure(err, "make needs OUT.PTT and a source");
    std::vector<NamedFile> sources;
    for (size_t i = 1; i < parsed.positional.size(); ++i)
        sources.push_back({"SOURCE", parsed.positional[i]});
    const std::string refused = refusedOutput(sources, {{"OUT.PTT", parsed.positional[0]}});
    if (!refused.empty()) return usageFailure(err, refused);
    std::vector<CellGrid> patterns;
    std::string error;
    for (size_t i = 1; i < parsed.positional.size(); ++i) {
        if (!readSource(parsed.positional[i], parsed.image, patterns, error)) {
            return refuse(err, error);
        }
    }
    const std::string fault = checkPatternSet(patterns);
    if (!fault.empty()) return refuse(err, fault);
    const std::string& target = parsed.positional[0];
    if (!savePatterns(target, gridsAsPatterns(patterns), error)) return refuse(err, error);
    out << target << ": " << patterns.size() << " pattern" << (patterns.size() == 1 ? "" : "s")
        << " of " << patterns[0].width << " x " << patterns[0].height << " cells\n";
    return 0;
}

// ---------------------------------------------------------------- show and png

static bool loadPatternFile(const std::string& path, DecodedPatternFile& decoded,
                            std::string& error) {
    // A file the program reads is at most some 200 kilobytes; larger ones are refused unread.
    std::string bytes;
    if (!readWholeFile(path, MAX_SHOWN_FILE_BYTES, bytes, error)) return false;
    decoded = decodePatternFile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!decoded.headerRead) {
        error = path + ": " + describeFault(decoded);
        return false;
    }
    return true;
}

static int showCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedArgs parsed = parseArgs(args, {}, false);
    if (!parsed.usageError.empty()) return usageFailure(err, parsed.usageError);
    if (parsed.positional.size() != 1) return usageFailure(err, "show needs one FILE.PTT");
    const std::string& path = parsed.positional[0];
    DecodedPatternFile decoded;
    std::string error;
    if (!loadPatternFile(path, decoded, error)) return refuse(err, error);
    out << describePatternFile(path, decoded);
    const std::string fault = describeFault(decoded);
    if (!fault.empty()) return refuse(err, path + ": " + fault);
    return 0;
}

static int pngCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedArgs parsed = parseArgs(args, {"--cell"}, false);
    if (!parsed.usageError.empty()) return usageFailure(err, parsed.usageError);
    if (parsed.positional.size() != 2) return usageFailure(err, "png needs FILE.PTT and OUT.png");
    const std::string refused =
        refusedOutput({{"FILE.PTT", parsed.positional[0]}}, {{"OUT.png", parsed.positional[1]}});
    if (!refused.empty()) return usageFailure(err, refused);
    const std::string& path = parsed.positional[0];
    DecodedPatternFile decoded;
    std::string error;
    if (!loadPatternFile(path, decoded, error)) return refuse(err, error);
    const std::string fault = describeFault(decoded);
    if (!fault.empty()) return refuse(err, path + ": " + fault);
    GreyImage sheet;
    std::vector<uint8_t> png;
    if (!renderPatternSheet(decoded.patterns, parsed.cellPixels, sheet, error) ||
        !encodePngImage(sheet, png, error)) {
        return refuse(err, path + ": " + error);
    }
    if (!saveBytes(parsed.positional[1], png, error)) return refuse(err, error);
    out << parsed.positional[1] << ": " << sheet.width << " x " << sheet.height << " pixels\n";
    return 0;
}

int runPttTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageFailure(err, "no command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << USAGE << HELP;
        return 0;
    }
    if (command == "make") return makeCommand(args, out, err);
    if (command == "show") return showCommand(args, out, err);
    if (command == "png") return pngCommand(args, out, err);
    return usageFailure(err, "unknown command " + command);
}
