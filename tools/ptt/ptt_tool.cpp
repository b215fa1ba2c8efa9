// dorv-ptt's commands: argument parsing, then the readers and writers of the other files.
#include "ptt_tool.h"

#include "files/labels.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "files/patterns.h"
#include "files/text_io.h"
#include "ptt_files.h"
#include "ptt_grid.h"
#include "ptt_import.h"
#include "ptt_output.h"
#include "ptt_sources.h"

// Largest file show and png look at: 100 patterns of 255 x 255 cells, with room to spare.
constexpr size_t MAX_SHOWN_FILE_BYTES = 2u << 20;

// Printed after the reason on every usage failure, and together with HELP when help is asked for;
// the lines list each command's positional words and the options that command accepts.
static const char USAGE[] =
    "usage: dorv-ptt make OUT.PTT SOURCE... [--grid COLSxROWS] [--threshold N] [--invert]\n"
    "       dorv-ptt import OUT.PTT SOURCE [LABELS] [--invert] [--threshold N]\n"
    "                [--resize WxH | --fit WxH [--margin M]] [--per-class N [--skip K]]\n"
    "                [--seed S] [--classes A,B,...] [--order class|file]\n"
    "                [--label-column N|last] [--shape WxH]\n"
    "       dorv-ptt pick OUT.PTT POOL.PTT [--k K] [--seed S]\n"
    "       dorv-ptt pick OUT.PTT SOURCE [LABELS] [--k K] [import options]\n"
    "       dorv-ptt show FILE.PTT\n"
    "       dorv-ptt png FILE.PTT OUT.png [--cell N]\n";

// Only the help words of runPttTool print this text, always after USAGE and to the normal output
// rather than the error stream.
static const char HELP[] =
    "\n"
    "make   builds a pattern file from text art, netpbm (PBM/PGM/PPM) or PNG images.\n"
    "       Text art: patterns separated by blank lines, '#' or 'X' a set cell, '.' or a\n"
    "       blank a clear cell, ';' starts a comment line. Trailing blanks are dropped; a\n"
    "       pattern is as wide as its longest line and shorter lines get clear cells.\n"
    "       Images: one pattern each, or COLSxROWS equal patterns with --grid, taken row by\n"
    "       row. Pixels darker than the threshold (grey 0-255, default 128) are set cells;\n"
    "       --invert sets the light ones instead.\n"
    "import makes a pattern file and its label file (OUT.labels: one class a line) from a\n"
    "       labelled set: IDX images and labels (MNIST's form, plain or .gz), a CSV file\n"
    "       (one image a row, the label in column 1 or --label-column), NumPy .npy images\n"
    "       and labels, or a folder with one subfolder of PNG/netpbm images per class.\n"
    "       Images are grey levels, 0 black; MNIST's white ink needs --invert. --resize\n"
    "       scales the whole image (box filter), --fit scales the ink's bounding box into\n"
    "       the field with M clear cells around it. --per-class takes N images of each\n"
    "       class (the first ones, or a random choice with --seed) after passing over K.\n"
    "       The output is class-major (classes by number, or as --classes lists them).\n"
    "pick   chooses K train patterns per class from a labelled set: the class medoid by\n"
    "       Hamming distance, then the members nearest the centres of a K-1 means\n"
    "       clustering seeded with S; writes them with their labels in class order.\n"
    "show   prints the header, the checksum verdict and every pattern as text art.\n"
    "png    draws the patterns as a sheet of cells, N pixels each (default 8).\n";

// A command's words once the options are taken out.
struct ParsedArgs {
    // The words left once options are removed, in their given order; the first is always the
    // output or the file to read, since parseArgs starts after the command word.
    std::vector<std::string> positional;
    // make reads these; --threshold and --invert are written both here and into `import`, so
    // either command sees the same values.
    ImageOptions image;
    ImportOptions import;
    // Kept at 1 unless pick's --k gives a value between 1 and MAX_PATTERNS.
    int prototypes = 1;  // pick --k
    int cellPixels = DEFAULT_SHEET_CELL;
    // Empty while every argument was understood; parseArgs stops at the first problem, so it holds
    // just one reason and later arguments are left unparsed.
    std::string usageError;  // set when the arguments are not understood
};

// Accepts only plain decimal digits: signs, blanks and an empty string are refused, and the limit
// of six digits keeps atoi within int (at most 999999). Leading zeros are allowed, so "007" gives
// 7. `value` is written before the range check, so it may hold an out-of-range number when false
// is returned.
static bool parseInt(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::atoi(text.c_str());
    return value >= low && value <= high;
}

// Splits at the first 'x' or 'X': "3x4" gives 3 columns and 4 rows, while "3x" or "x4" leaves an
// empty side that parseInt refuses, and "3x4x5" fails because "4x5" holds a letter.
static bool parseGrid(const std::string& text, ImageOptions& image) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseInt(text.substr(0, x), 1, MAX_PATTERNS, image.gridColumns) &&
           parseInt(text.substr(x + 1), 1, MAX_PATTERNS, image.gridRows);
}

// Same split as parseGrid, with the caller's bounds applied to both sides; width is set before
// height is checked.
static bool parseSize(const std::string& text, int low, int high, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    return x != std::string::npos && parseInt(text.substr(0, x), low, high, width) &&
           parseInt(text.substr(x + 1), low, high, height);
}

// Ten digits reach 9999999999, which still fits the unsigned long long, so the range test below
// sees the true value: "4294967295" is accepted, while "4294967296" is cast to 0 in `seed` but
// returns false.
static bool parseSeed(const std::string& text, uint32_t& seed) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    seed = static_cast<uint32_t>(value);
    return value <= 0xFFFFFFFFull;
}

// Every comma-separated name must be non-empty, so "", "a,,b", ",a" and "a," are all refused.
// Trace of "a,b": the comma at 1 gives "a" and start 2; find returns npos, clamped to 3, gives "b"
// and start 4, which ends the loop.
static bool parseClasses(const std::string& text, std::vector<std::string>& classes) {
    classes.clear();
    size_t start = 0;
    // Using <= rather than < lets the text after the last comma, even when empty, be read as a
    // final name.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        classes.push_back(text.substr(start, comma - start));
        if (classes.back().empty()) return false;
        start = comma + 1;
    }
    return true;
}

// Applies option `name` with `value`; false when the value is not valid for it.
static bool applyOption(const std::string& name, const std::string& value, ParsedArgs& parsed) {
    // Only names the command listed reach this point, because parseArgs rejects all others first.
    ImportOptions& import = parsed.import;
    if (name == "--grid") return parseGrid(value, parsed.image);
    if (name == "--threshold") {
        // One value sets both threshold copies; the second parse of the same text cannot fail once
        // the first has succeeded.
        return parseInt(value, 1, 255, parsed.image.threshold) &&
               parseInt(value, 1, 255, import.threshold);
    }
    if (name == "--resize") {
        // Both --resize and --fit are bounded by MAX_PATTERN_HEIGHT on both sides, width included.
        return parseSize(value, 1, MAX_PATTERN_HEIGHT, import.resizeWidth, import.resizeHeight);
    }
    if (name == "--fit") {
        return parseSize(value, 1, MAX_PATTERN_HEIGHT, import.fitWidth, import.fitHeight);
    }
    if (name == "--margin") return parseInt(value, 0, MAX_PATTERN_HEIGHT, import.margin);
    if (name == "--per-class") return parseInt(value, 1, MAX_IMPORT_ITEMS, import.perClass);
    if (name == "--skip") return parseInt(value, 0, MAX_IMPORT_ITEMS, import.skip);
    // `seeded` records whether a valid seed was given, and the same result is returned as the
    // verdict on the value.
    if (name == "--seed") return import.seeded = parseSeed(value, import.seed);
    if (name == "--classes") return parseClasses(value, import.classes);
    if (name == "--order") {
        import.fileOrder = value == "file";
        return value == "file" || value == "class";
    }
    if (name == "--label-column") {
        if (value == "last") {
            import.labelColumn = 0;
            return true;
        }
        return parseInt(value, 1, 100000, import.labelColumn);
    }
    if (name == "--shape") {
        return parseSize(value, 1, MAX_IMAGE_SIDE, import.shapeWidth, import.shapeHeight);
    }
    if (name == "--k") return parseInt(value, 1, MAX_PATTERNS, parsed.prototypes);
    // Reached only by --cell: every other name a command lists returns above, so no other option
    // falls through to here.
    return parseInt(value, 1, MAX_SHEET_CELL, parsed.cellPixels);  // --cell
}

// `allowInvert` decides whether --invert is a flag; where it is false, --invert is refused as an
// unknown option.
static ParsedArgs parseArgs(const std::vector<std::string>& args,
                            const std::vector<std::string>& valueOptions, bool allowInvert) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    // Starting at 1 skips the command word that runPttTool dispatched on.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and any word not starting with '-' are positional, as is everything after
        // "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (allowInvert && arg == "--invert") {
            parsed.image.invert = parsed.import.invert = true;
            continue;
        }
        // Both "--name=value" and "--name value" are accepted; without '=', substr takes the whole
        // word as the name.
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
            // The next word is taken as the value even when it looks like an option, so "--seed
            // --invert" sets no flag and is refused as a bad seed.
            value = args[++i];
        }
        // When the value is missing at the end of the line it stays empty, and every parser here
        // refuses an empty value, giving "bad value" rather than a crash.
        if (!applyOption(name, value, parsed)) {
            parsed.usageError = "bad value for " + name + ": '" + value + "'";
            return parsed;
        }
    }
    return parsed;
}

// Usage failures print the usage text as well; refuse, below, prints only the reason and returns a
// different exit code.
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
    // make accepts --invert, --grid and --threshold; the image options apply alike to every image
    // source on the line.
    const ParsedArgs parsed = parseArgs(args, {"--grid", "--threshold"}, true);
    if (!parsed.usageError.empty()) return usageFailure(err, parsed.usageError);
    if (parsed.positional.size() < 2) return usageFailure(err, "make needs OUT.PTT and a source");
    std::vector<NamedFile> sources;
    for (size_t i = 1; i < parsed.positional.size(); ++i)
        sources.push_back({"SOURCE", parsed.positional[i]});
    // Outputs are checked against all sources before anything is read or written.
    const std::string refused = refusedOutput(sources, {{"OUT.PTT", parsed.positional[0]}});
    if (!refused.empty()) return usageFailure(err, refused);
    std::vector<CellGrid> patterns;
    std::string error;
    // Patterns from each source are appended in command-line order, and the first unreadable
    // source stops the command before anything is written.
    for (size_t i = 1; i < parsed.positional.size(); ++i) {
        if (!readSource(parsed.positional[i], parsed.image, patterns, error)) {
            return refuse(err, error);
        }
    }
    const std::string fault = checkPatternSet(patterns);
    if (!fault.empty()) return refuse(err, fault);
    const std::string& target = parsed.positional[0];
    if (!savePatterns(target, gridsAsPatterns(patterns), error)) return refuse(err, error);
    // The reported size is that of the first pattern; the file is written before this line, so a
    // save error never reaches it.
    out << target << ": " << patterns.size() << " pattern" << (patterns.size() == 1 ? "" : "s")
        << " of " << patterns[0].width << " x " << patterns[0].height << " cells\n";
    return 0;
}

// ---------------------------------------------------------------- import and pick

static const std::vector<std::string> IMPORT_OPTIONS = {
    "--threshold", "--resize",  "--fit",   "--margin",       "--per-class", "--skip",
    "--seed",      "--classes", "--order", "--label-column", "--shape"};

// The options that need others, or exclude each other; empty when they fit together.
static std::string importOptionConflict(const ImportOptions& import) {
    // A width above zero is what marks --resize or --fit as given. Example: --fit 28x28 with
    // --margin 14 is refused since 2 * 14 >= 28, while --margin 13 leaves 28 - 26 = 2 cells.
    if (import.resizeWidth > 0 && import.fitWidth > 0) return "give --resize or --fit, not both";
    if (import.margin > 0 && import.fitWidth == 0) return "--margin needs --fit";
    if (import.fitWidth > 0 &&
        (2 * import.margin >= import.fitWidth || 2 * import.margin >= import.fitHeight)) {
        return "the margin leaves no room in the --fit field";
    }
    // All these checks need only the parsed options, so a conflict is reported before any file is
    // opened.
    if (import.skip > 0 && import.perClass == 0) return "--skip needs --per-class";
    return "";
}

// Why import and pick may not write OUT.PTT and its label file: one of them is (or links to) a
// source, the label file a pattern-file source has beside it, or the other output; empty when
// they may.
static std::string labelledOutputsRefused(const std::string& target,
                                          const std::vector<std::string>& sources) {
    // A source whose first three bytes are "ptt" also contributes the label file beside it, so
    // neither output may overwrite a pool's labels.
    std::vector<NamedFile> inputs;
    for (const std::string& source : sources) {
        inputs.push_back({"SOURCE", source});
        if (readFileHead(source, 3) == "ptt") inputs.push_back({"SOURCE", labelsBeside(source)});
    }
    // Both outputs are named, so OUT.PTT may not be the label path of the other output or the
    // reverse.
    return refusedOutput(inputs, {{"OUT.PTT", target}, {"OUT.labels", labelsBeside(target)}});
}

// Writes the pattern file and its label file; a label file only after its patterns.
static int writeLabelledPatterns(const std::string& target, const LabelledPatterns& set,
                                 std::ostream& out, std::ostream& err) {
    // The limit here is MAX_PATTERN_FILE_COUNT, not MAX_PATTERNS, so sets larger than the window
    // reads still pass; the note below reports that case.
    const std::string fault = checkPatternSet(set.grids, MAX_PATTERN_FILE_COUNT);
    if (!fault.empty()) return refuse(err, fault);
    std::string error;
    const std::string labels = labelFileText(set.labels);
    const std::string labelPath = labelsBeside(target);
    // Short-circuiting keeps the order: the label file is written only after the pattern file has
    // been saved.
    if (!savePatterns(target, gridsAsPatterns(set.grids), error) ||
        !saveBytes(labelPath, std::vector<uint8_t>(labels.begin(), labels.end()), error)) {
        return refuse(err, error);
    }
    std::vector<std::string> classes;
    // Distinct labels are counted in first-seen order with a linear search, so a class that occurs
    // many times is counted once.
    for (const std::string& label : set.labels) {
        if (std::find(classes.begin(), classes.end(), label) == classes.end()) {
            classes.push_back(label);
        }
    }
    out << target << ": " << set.grids.size() << " pattern" << (set.grids.size() == 1 ? "" : "s")
        << " of " << set.grids[0].width << " x " << set.grids[0].height << " cells, "
        << classes.size() << " class" << (classes.size() == 1 ? "" : "es") << "; labels in "
        << labelPath << "\n";
    if (set.grids.size() > static_cast<size_t>(MAX_PATTERNS)) {
        out << "note: the window and the Tester read at most " << MAX_PATTERNS
            << " patterns a file; dorv-batch evaluate and sweep --validate read them all\n";
    }
    return 0;
}

// Positional words are OUT.PTT, SOURCE and an optional third one for sources whose labels sit in a
// second file.
static int importCommand(const std::vector<std::string>& args, std::ostream& out,
                         std::ostream& err) {
    const ParsedArgs parsed = parseArgs(args, IMPORT_OPTIONS, true);
    if (!parsed.usageError.empty()) return usageFailure(err, parsed.usageError);
    if (parsed.positional.size() < 2 || parsed.positional.size() > 3) {
        return usageFailure(err, "import needs OUT.PTT, a source and for IDX or .npy its labels");
    }
    // Option conflicts are reported as usage errors before any output check or file read.
    const std::string conflict = importOptionConflict(parsed.import);
    if (!conflict.empty()) return usageFailure(err, conflict);
    const std::vector<std::string> sources(parsed.positional.begin() + 1, parsed.positional.end());
    const std::string refused = labelledOutputsRefused(parsed.positional[0], sources);
    if (!refused.empty()) return usageFailure(err, refused);
    std::vector<LabelledImage> images;
    LabelledPatterns set;
    std::string error;
    // Reading and the choice of images per class are both done before any output is touched, so a
    // failure in either leaves no partial files.
    if (!readLabelledSource(sources, parsed.import, images, error) ||
        !selectAndConvert(images, parsed.import, set, error)) {
        return refuse(err, error);
    }
    return writeLabelledPatterns(parsed.positional[0], set, out, err);
}

// A pattern file and the label file beside it.
static bool readLabelledPatternFile(const std::string& path, LabelledPatterns& set,
                                    std::string& error) {
    std::string bytes;
    // The read limit is one byte above the size patternFileBytes gives for the largest width,
    // height and count.
    const size_t largest =
        patternFileBytes(MAX_PATTERN_WIDTH, MAX_PATTERN_HEIGHT, MAX_PATTERN_FILE_COUNT);
    if (!readWholeFile(path, largest + 1, bytes, error)) return false;
    const DecodedPatternFile decoded = decodePatternFile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // More patterns than a set of the window holds is no fault here, when the file is whole.
    const bool wholeLargeFile = decoded.fault == PATTERN_FILE_TOO_MANY && decoded.complete &&
                                decoded.storedChecksum == decoded.computedChecksum;
    // Any other fault, or too many patterns in a file that is cut short or whose checksum differs,
    // refuses the file.
    const std::string fault = wholeLargeFile ? "" : describeFault(decoded);
    if (!fault.empty()) {
        error = path + ": " + fault;
        return false;
    }
    const std::string labelPath = labelsBeside(path);
    LabelFile labels;
    if (std::string unread = readLabelFile(labelPath, labels); !unread.empty()) {
        error = std::move(unread);
        return false;
    }
    set.labels = std::move(labels.names);
    // Labels pair with patterns by position, so their counts must match exactly.
    if (set.labels.size() != decoded.patterns.size()) {
        error = labelPath + ": " + std::to_string(set.labels.size()) + " labels for " +
                std::to_string(decoded.patterns.size()) + " patterns";
        return false;
    }
    // Each decoded pattern is copied cell by cell into a CellGrid; any nonzero cell becomes set.
    for (size_t p = 0; p < decoded.patterns.size(); ++p) {
        const Pattern& pattern = decoded.patterns[p];
        CellGrid grid = makeCellGrid(pattern.width, pattern.height);
        for (int y = 0; y < pattern.height; ++y)
            for (int x = 0; x < pattern.width; ++x)
                setGridCell(grid, x, y, patternCell(pattern, x, y) != 0);
        // The origin names the file and the pattern's index counted from 0.
        grid.origin = path + " pattern " + std::to_string(p);
        set.grids.push_back(std::move(grid));
    }
    return true;
}

static int pickCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // pick takes every import option plus --k, so image sources can be converted exactly as import
    // does.
    std::vector<std::string> options = IMPORT_OPTIONS;
    options.push_back("--k");
    const ParsedArgs parsed = parseArgs(args, options, true);
    if (!parsed.usageError.empty()) return usageFailure(err, parsed.usageError);
    if (parsed.positional.size() < 2 || parsed.positional.size() > 3) {
        return usageFailure(err, "pick needs OUT.PTT and a labelled set");
    }
    const std::string conflict = importOptionConflict(parsed.import);
    if (!conflict.empty()) return usageFailure(err, conflict);
    const std::vector<std::string> sources(parsed.positional.begin() + 1, parsed.positional.end());
    const std::string refused = labelledOutputsRefused(parsed.positional[0], sources);
    if (!refused.empty()) return usageFailure(err, refused);
    LabelledPatterns pool;
    std::string error;
    bool read = false;
    // Only a single source with the "ptt" header is read as a labelled pool; anything else,
    // including a pattern file followed by a LABELS word, goes through the import readers.
    if (readFileHead(sources[0], 3) == "ptt" && sources.size() == 1) {
        read = readLabelledPatternFile(sources[0], pool, error);
    } else {
        std::vector<LabelledImage> images;
        read = readLabelledSource(sources, parsed.import, images, error) &&
               selectAndConvert(images, parsed.import, pool, error);
    }
    LabelledPatterns picked;
    // The --seed value is passed through as parsed, together with the pool read either way.
    if (!read || !pickPrototypes(pool, parsed.prototypes, parsed.import.seed, picked, error)) {
        return refuse(err, error);
    }
    return writeLabelledPatterns(parsed.positional[0], picked, out, err);
}

// ---------------------------------------------------------------- show and png

static bool loadPatternFile(const std::string& path, DecodedPatternFile& decoded,
                            std::string& error) {
    // A file the program reads is at most some 200 kilobytes; larger ones are refused unread.
    std::string bytes;
    // The limit is 2u << 20, that is 2,097,152 bytes.
    if (!readWholeFile(path, MAX_SHOWN_FILE_BYTES, bytes, error)) return false;
    decoded = decodePatternFile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // Only an unreadable header fails here; other faults are left in `decoded` for the caller,
    // which decides whether to refuse.
    if (!decoded.headerRead) {
        error = path + ": " + describeFault(decoded);
        return false;
    }
    return true;
}

// show takes no options and cannot take --invert, so any word starting with "-" other than "-" and
// "--" is a usage error.
static int showCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedArgs parsed = parseArgs(args, {}, false);
    if (!parsed.usageError.empty()) return usageFailure(err, parsed.usageError);
    if (parsed.positional.size() != 1) return usageFailure(err, "show needs one FILE.PTT");
    const std::string& path = parsed.positional[0];
    DecodedPatternFile decoded;
    std::string error;
    if (!loadPatternFile(path, decoded, error)) return refuse(err, error);
    // The description is printed before the fault check, so a damaged file is still shown but the
    // command then exits refused.
    out << describePatternFile(path, decoded);
    const std::string fault = describeFault(decoded);
    if (!fault.empty()) return refuse(err, path + ": " + fault);
    return 0;
}

static int pngCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedArgs parsed = parseArgs(args, {"--cell"}, false);
    if (!parsed.usageError.empty()) return usageFailure(err, parsed.usageError);
    if (parsed.positional.size() != 2) return usageFailure(err, "png needs FILE.PTT and OUT.png");
    // The sheet may not overwrite the pattern file it is drawn from.
    const std::string refused =
        refusedOutput({{"FILE.PTT", parsed.positional[0]}}, {{"OUT.png", parsed.positional[1]}});
    if (!refused.empty()) return usageFailure(err, refused);
    const std::string& path = parsed.positional[0];
    DecodedPatternFile decoded;
    std::string error;
    if (!loadPatternFile(path, decoded, error)) return refuse(err, error);
    const std::string fault = describeFault(decoded);
    // Unlike show, png refuses any fault before drawing, so nothing is written for a damaged file.
    if (!fault.empty()) return refuse(err, path + ": " + fault);
    GreyImage sheet;
    std::vector<uint8_t> png;
    // The sheet is drawn with --cell pixels per cell (DEFAULT_SHEET_CELL when not given) and then
    // encoded, both before the output file is opened.
    if (!renderPatternSheet(decoded.patterns, parsed.cellPixels, sheet, error) ||
        !encodePngImage(sheet, png, error)) {
        return refuse(err, path + ": " + error);
    }
    if (!saveBytes(parsed.positional[1], png, error)) return refuse(err, error);
    out << parsed.positional[1] << ": " << sheet.width << " x " << sheet.height << " pixels\n";
    return 0;
}

// The first word picks the command, and each command parses the rest itself; the result is 0 on
// success or the usage or refused exit code.
int runPttTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageFailure(err, "no command");
    const std::string& command = args[0];
    // Help is accepted only as the first word; after a command, "--help" is an unknown option.
    if (command == "--help" || command == "-h" || command == "help") {
        out << USAGE << HELP;
        return 0;
    }
    if (command == "make") return makeCommand(args, out, err);
    if (command == "import") return importCommand(args, out, err);
    if (command == "pick") return pickCommand(args, out, err);
    if (command == "show") return showCommand(args, out, err);
    if (command == "png") return pngCommand(args, out, err);
    return usageFailure(err, "unknown command " + command);
}
