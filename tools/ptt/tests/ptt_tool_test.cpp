// dorv-ptt: the files it writes are read back by the program's own reader, it refuses what the
// program would refuse without touching the target, and its image sources give the expected
// cells.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "engine/net.h"
#include "files/netdef_file.h"
#include "files/patterns.h"
#include "platform/graphics.h"
#include "platform/script.h"
#include "ptt_files.h"
#include "ptt_grid.h"
#include "ptt_output.h"
#include "ptt_test_support.h"
#include "ptt_tool.h"

namespace {

// A fresh directory for one test, removed with its files afterwards.
struct ScratchDir {
    std::string path;
    // mkdtemp replaces the six X's in place and creates the directory, so each ScratchDir gets a
    // name of its own and tests in one process do not share files.
    ScratchDir() {
        std::string pattern = testing::TempDir() + "dorv-ptt-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    // Removes the entries one level deep, then the directory. std::remove also takes an empty
    // directory, such as the DIR made by the outputs test, and removes a link itself rather than
    // the file it points to.
    ~ScratchDir() {
        for (const std::string& name : entries())
            std::remove((path + "/" + name).c_str());
        rmdir(path.c_str());
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    // Every name but "." and "..". The tests compare this count with the files they made to show
    // that a run left no temporary or extra file behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        DIR* dir = opendir(path.c_str());
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        return names;
    }
};

// The patterns of `set` as text art, read cell by cell in the program's bit layout.
std::string setAsTextArt(const PatternSet& set) {
    std::string text;
    for (int p = 0; p < set.count; ++p) {
        const Pattern& pattern = set.patterns[p];
        if (p > 0) text += "\n";
        for (int i = 0; i < pattern.width * pattern.height; ++i) {
            // Cell i lies in byte i / 8, most significant bit first: i = 9 is byte 1, mask 0x80 >>
            // 1 = 0x40. A newline follows every width cells, and a blank line goes before each
            // pattern but the first.
            text += (pattern.bits[i / 8] & (0x80 >> (i % 8))) != 0 ? '#' : '.';
            if ((i + 1) % pattern.width == 0) text += '\n';
        }
    }
    return text;
}

// Reads `path` with the program's reader; an error box would end the empty script.
void readWithProgram(PatternSet& set, const std::string& path) {
    // clearScript afterwards leaves no script for the next reader or test.
    loadScript({});
    ASSERT_EQ(readPatternFile(set, path), 0) << path;
    clearScript();
}

TEST(PttMake, TextArtRoundTripsThroughTheProgramsReader) {
    ScratchDir dir;
    // Leading blanks count, trailing blanks do not, short lines are filled with clear cells,
    // comments are skipped and a line of blanks separates patterns.
    writeBytes(dir.file("art.txt"),
               "; two shapes\n"
               " X.X  \n"
               "# # \r\n"
               "X\n"
               "   \n"
               "###.\n"
               "; inside a pattern\n"
               "....\n"
               ".##\n");
    const ToolRun made = runTool({"make", dir.file("A.PTT"), dir.file("art.txt")});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string expected =
        ".#.#\n"
        "#.#.\n"
        "#...\n"
        "\n"
        "###.\n"
        "....\n"
        ".##.\n";
    // inputSet is the program's own set, so this is the same path the program takes when it loads
    // an input file.
    readWithProgram(inputSet, dir.file("A.PTT"));
    EXPECT_EQ(setAsTextArt(inputSet), expected);
    // Byte for byte: the reader's bitmaps are the file's pattern bytes, padding included.
    const std::string file = readBytes(dir.file("A.PTT"));
    // Cells / 8 + 1: the 12 cells of a 4 x 3 pattern take 1 + 1 = 2 bytes. The extra byte is there
    // even when the cells fill whole bytes, as the 8 x 8 known file shows with 9 bytes.
    const size_t bytesEach = 4 * 3 / 8 + 1;
    // A 7-byte header ("ptt", width, height, a 2-byte count), then 2 patterns of 2 bytes, then a
    // 2-byte checksum: 13 bytes.
    ASSERT_EQ(file.size(), 7 + 2 * bytesEach + 2);
    for (int p = 0; p < 2; ++p) {
        const std::vector<uint8_t>& bits = inputSet.patterns[p].bits;
        EXPECT_EQ(std::string(bits.begin(), bits.end()), file.substr(7 + bytesEach * p, bytesEach))
            << p;
    }
    // show prints text art that make turns back into the same file.
    const ToolRun shown = runTool({"show", dir.file("A.PTT")});
    ASSERT_EQ(shown.status, 0) << shown.err;
    writeBytes(dir.file("shown.txt"), shown.out);
    ASSERT_EQ(runTool({"make", dir.file("B.PTT"), dir.file("shown.txt")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("B.PTT")), file);
}

std::string repeatLines(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

struct KnownFile {
    const char* what;
    std::string art;
    std::string expectedBytes;  // the whole file when given, else only its size and checksum
    size_t size;
    unsigned checksum;
};

TEST(PttMake, KnownFilesAndTheirChecksums) {
    const KnownFile cases[] = {
        {"one 3 x 3 cross: header sum 351, + 0xAA + 0x80 = 649", "#.#\n.#.\n#.#\n",
         std::string("ptt\x03\x03\x01\x00\xAA\x80\x02\x89", 11), 11, 649},
        {"two 8 x 8 patterns: 9 bytes each, the ninth padding",
         repeatLines("########", 8) + "\n" + repeatLines("........", 8), "", 27,
         (112 + 116 + 116 + 8 + 8 + 2 + 8 * 255) % 30000},
        {"64 x 64 all set: the sum passes 30000", repeatLines(std::string(64, '#'), 64), "",
         7 + 513 + 2, (112 + 116 + 116 + 64 + 64 + 1 + 512 * 255) % 30000},
    };
    for (const KnownFile& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeBytes(dir.file("art.txt"), c.art);
        ASSERT_EQ(runTool({"make", dir.file("K.PTT"), dir.file("art.txt")}).status, 0);
        const std::string file = readBytes(dir.file("K.PTT"));
        ASSERT_EQ(file.size(), c.size);
        if (!c.expectedBytes.empty()) {
            EXPECT_EQ(file, c.expectedBytes);
        }
        // 649 is stored as 0x02 then 0x89; the show test swaps them to get a wrong checksum.
        EXPECT_EQ(static_cast<uint8_t>(file[c.size - 2]), c.checksum / 256);
        EXPECT_EQ(static_cast<uint8_t>(file[c.size - 1]), c.checksum % 256);
        // trainSet is read only to check that the program accepts the file; its contents are not
        // compared.
        readWithProgram(trainSet, dir.file("K.PTT"));
    }
}

struct RefusedCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> sources;  // name, content
    std::vector<std::string> options;
    int status;
    const char* message;  // part of the one line on standard error
};

std::string manyPatterns(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "#.\n.#\n\n";
    return text;
}

// Each case starts with OUT.PTT holding "old content", and each refusal must leave it as it was.
TEST(PttMake, RefusedInputsLeaveTheTargetAlone) {
    const RefusedCase cases[] = {
        {"width 65", {{"a.txt", std::string(65, '#') + "\n"}}, {}, 1, "at most 64"},
        {"height 256", {{"a.txt", repeatLines("#", 256)}}, {}, 1, "at most 255"},
        {"101 patterns",
         {{"a.txt", manyPatterns(100)}, {"b.txt", "#.\n.#\n"}},
         {},
         1,
         "at most 100"},
        {"mixed sizes across sources",
         {{"a.txt", "##\n##\n"}, {"b.txt", "###\n###\n"}},
         {},
         1,
         "one size"},
        {"trailing blanks do not make up a width",
         {{"a.txt", "#.\n#.\n\n#  \n#  \n"}},
         {},
         1,
         "one size"},
        {"an empty source", {{"a.txt", "#\n"}, {"b.txt", ""}}, {}, 1, "no patterns"},
        {"only comments and blank lines", {{"a.txt", "; nothing\n   \n\n"}}, {}, 1, "no patterns"},
        {"a letter that is no cell", {{"a.txt", "#o#\n"}}, {}, 1, "line 1: 'o' is not a cell"},
        {"a tab inside a pattern", {{"a.txt", "#\t#\n"}}, {}, 1, "a tab is not a cell"},
        {"a missing source", {}, {"missing.txt"}, 1, "cannot open"},
        {"a grid that does not divide the image",
         {{"a.pbm", "P1 5 2 0000000000"}},
         {"--grid", "2x1"},
         1,
         "does not divide"},
        {"a cut-short raw image", {{"a.pgm", "P5 4 4 255\n\x10\x20"}}, {}, 1, "cut short"},
        {"a damaged PNG", {{"a.png", "\x89PNG\r\n\x1a\nrubbish"}}, {}, 1, "damaged PNG"},
        {"no source", {}, {}, 2, "make needs OUT.PTT and a source"},
        {"an unknown option", {{"a.txt", "#\n"}}, {"--colour"}, 2, "unknown option"},
        {"threshold out of range", {{"a.txt", "#\n"}}, {"--threshold", "256"}, 2, "bad value"},
        {"a malformed grid", {{"a.txt", "#\n"}}, {"--grid=3"}, 2, "bad value"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeBytes(dir.file("OUT.PTT"), "old content");
        std::vector<std::string> args = {"make", dir.file("OUT.PTT")};
        for (const auto& [name, content] : c.sources) {
            writeBytes(dir.file(name), content);
            args.push_back(dir.file(name));
        }
        for (const std::string& option : c.options) {
            // Any option holding a dot is taken for a file name in the scratch directory, which is
            // how "missing.txt" becomes a full path while "--grid=3" and "256" stay as given.
            args.push_back(option.find('.') != std::string::npos ? dir.file(option) : option);
        }
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The first newline is the last byte, so a refusal prints exactly one line.
        if (c.status == EXIT_REFUSED) {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
        }
        EXPECT_EQ(readBytes(dir.file("OUT.PTT")), "old content");
        // Only the sources and the old OUT.PTT remain.
        EXPECT_EQ(dir.entries().size(), c.sources.size() + 1);  // no temporary file left
    }
}

TEST(PttMake, ATargetThatCannotBeWrittenGivesOneLine) {
    ScratchDir dir;
    writeBytes(dir.file("art.txt"), "#.\n.#\n");
    // P.PTT is made first so that png has a valid file to draw; only its target is bad.
    ASSERT_EQ(runTool({"make", dir.file("P.PTT"), dir.file("art.txt")}).status, 0);
    // The program's own report of the failed save is taken in, not printed beside the line.
    const std::vector<std::string> commands[] = {
        {"make", dir.file("none/A.PTT"), dir.file("art.txt")},
        {"png", dir.file("P.PTT"), dir.file("none/a.png")},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0]);
        // The real standard error is caught to show that nothing but the one line on run.err is
        // reported.
        testing::internal::CaptureStderr();
        const ToolRun run = runTool(args);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(run.status, EXIT_REFUSED);
        EXPECT_EQ(run.out, "");
        // The path named is the file being written: argument 1 for make (OUT.PTT) and argument 2
        // for png (OUT.png).
        EXPECT_EQ(run.err, "dorv-ptt: " + args[args[0] == "make" ? 1 : 2] +
                               ": cannot create (No such file or directory)\n");
    }
    // art.txt and P.PTT only: the missing folder "none" was not created.
    EXPECT_EQ(dir.entries().size(), 2u);
}

// The file written may not be a file read (by its name or through a link), a pipe or a
// directory: bad usage before anything is read or written, every file as it was.
TEST(PttOutputs, AnOutputNamingAnInputAPipeOrADirectoryIsBadUsage) {
    ScratchDir dir;
    writeBytes(dir.file("art.txt"), "#.\n.#\n");
    writeBytes(dir.file("more.txt"), "##\n..\n");
    ASSERT_EQ(runTool({"make", dir.file("P.PTT"), dir.file("art.txt")}).status, 0);
    const std::string pattern = readBytes(dir.file("P.PTT"));
    // The link's target is relative, so it resolves to art.txt in the same directory; writing
    // through LINK would overwrite the source.
    ASSERT_EQ(symlink("art.txt", dir.file("LINK").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("PIPE").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("DIR").c_str(), 0700), 0);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"make", dir.file("more.txt"), dir.file("art.txt"), dir.file("more.txt")},
         "OUT.PTT and SOURCE name the same file"},
        {{"make", dir.file("LINK"), dir.file("art.txt")}, "OUT.PTT and SOURCE name the same file"},
        {{"make", dir.file("PIPE"), dir.file("art.txt")},
         "OUT.PTT " + dir.file("PIPE") + ": not a regular file"},
        {{"make", dir.file("DIR"), dir.file("art.txt")},
         "OUT.PTT " + dir.file("DIR") + ": a directory, not a file"},
        {{"png", dir.file("P.PTT"), dir.file("P.PTT")}, "OUT.png and FILE.PTT name the same file"},
        {{"png", dir.file("P.PTT"), dir.file("PIPE")},
         "OUT.png " + dir.file("PIPE") + ": not a regular file"},
        {{"png", dir.file("P.PTT"), dir.file("DIR")},
         "OUT.png " + dir.file("DIR") + ": a directory, not a file"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, EXIT_USAGE) << c.message;
        // rfind from position 0 checks that the message starts the error stream.
        EXPECT_EQ(run.err.rfind("dorv-ptt: " + c.message, 0), 0u) << run.err;
        EXPECT_EQ(readBytes(dir.file("art.txt")), "#.\n.#\n");
        EXPECT_EQ(readBytes(dir.file("more.txt")), "##\n..\n");
        EXPECT_EQ(readBytes(dir.file("P.PTT")), pattern);
    }
    // art.txt, more.txt, P.PTT, LINK, PIPE and DIR, with nothing added.
    EXPECT_EQ(dir.entries().size(), 6u);
}

// PNG bytes made with the tool's own encoder from grey levels row by row; a failed encode fails
// the calling test and gives empty bytes.
std::string pngOf(int width, int height, const std::vector<uint8_t>& grey) {
    GreyImage image{width, height, grey};
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(encodePngImage(image, bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

struct ImageCase {
    const char* what;
    std::string name;
    std::string bytes;
    std::vector<std::string> options;
    std::string expected;  // text art of every pattern, blank line between patterns
};

TEST(PttMake, ImagesBecomeCells) {
    // Cells are set where grey is below the threshold (128 unless given). In the P5 case with
    // threshold 101, grey 0 and 100 are set and 200 is not. In the P2 case maxval 4 scales 2 to
    // 128, which is not dark, and --invert then sets it. The PNG grid 2x2 cuts the 4 x 2 image
    // into four 2 x 1 patterns, left to right and then top to bottom.
    const ImageCase cases[] = {
        {"plain bitmap with a comment, 1 is black",
         "a.pbm",
         "P1\n# c\n3 2\n1 0 1\n010\n",
         {},
         "#.#\n.#.\n"},
        {"raw bitmap: rows padded to whole bytes",
         "a.pbm",
         std::string("P4 3 2\n\xA0\x40", 9),
         {},
         "#.#\n.#.\n"},
        {"raw grey map against the threshold",
         "a.pgm",
         std::string("P5 3 1 255\n\x00\x64\xC8", 14),
         {"--threshold", "101"},
         "##.\n"},
        {"plain grey map scaled from maxval 4 (2 is grey 128, not dark), inverted",
         "a.pgm",
         "P2 3 1 4 0 2 4",
         {"--invert"},
         ".##\n"},
        {"raw colour: green weighs most",
         "a.ppm",
         std::string("P6 2 1 255\n\xFF\x00\x00\x00\xFF\x00", 17),
         {},
         "#.\n"},
        {"PNG cut into a grid, row by row",
         "a.png",
         pngOf(4, 2, {0, 255, 255, 255, 255, 255, 0, 0}),
         {"--grid", "2x2"},
         "#.\n\n..\n\n..\n\n##\n"},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeBytes(dir.file(c.name), c.bytes);
        std::vector<std::string> args = {"make", dir.file("I.PTT"), dir.file(c.name)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // inputSet is overwritten by each case, so only the last file read stays in it.
        readWithProgram(inputSet, dir.file("I.PTT"));
        EXPECT_EQ(setAsTextArt(inputSet), c.expected);
    }
}

TEST(PttShow, VerdictsOnDamagedFiles) {
    const std::string good("ptt\x03\x03\x01\x00\xAA\x80\x02\x89", 11);
    struct ShowCase {
        const char* what;
        std::string bytes;
        int status;
        const char* report;  // part of the report on standard output ("" when none)
    };
    const ShowCase cases[] = {
        {"a good file", good, 0, "; checksum 649 stored, 649 computed: correct"},
        {"a padding bit changed", good.substr(0, 8) + "\x81" + good.substr(9), 1,
         "; checksum 649 stored, 650 computed: WRONG"},
        {"the checksum low byte first", good.substr(0, 9) + "\x89\x02", 1, "WRONG"},
        {"cut inside a pattern", good.substr(0, 8), 1,
         "refuses this file: the file ends inside pattern 0"},
        {"not a pattern file", "PTT" + good.substr(3), 1, ""},
        {"65 cells wide", std::string("ptt\x41\x01\x00\x00\x01\x23", 9), 1,
         "refuses this file: patterns are 65 cells wide"},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        writeBytes(dir.file("S.PTT"), c.bytes);
        const ToolRun run = runTool({"show", dir.file("S.PTT")});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
        // Status 0 comes with an empty error stream, and any refusal comes with an error.
        EXPECT_EQ(run.status == 0, run.err.empty()) << run.err;
    }
}

TEST(PttPng, DrawsASheetOfCells) {
    ScratchDir dir;
    writeBytes(dir.file("art.txt"), "#.\n.#\n\n..\n##\n");
    ASSERT_EQ(runTool({"make", dir.file("P.PTT"), dir.file("art.txt")}).status, 0);
    ASSERT_EQ(runTool({"png", dir.file("P.PTT"), dir.file("p.png"), "--cell", "3"}).status, 0);
    // Read back as one image: a grey border of 3 pixels, then 3-pixel cells, black where set.
    std::vector<CellGrid> cells;
    std::string error;
    ASSERT_TRUE(readSource(dir.file("p.png"), ImageOptions{}, cells, error)) << error;
    const CellGrid& sheet = cells.at(0);
    // Width 3 + 2 * (2 * 3 + 3) = 21: a 3-pixel border, then for each pattern 2 cells of 3 pixels
    // and a gap of 3. Height 3 + 2 * 3 + 3 = 12.
    ASSERT_EQ(sheet.width, 3 + 2 * (2 * 3 + 3));  // gaps of 3, two patterns of 2 cells of 3
    ASSERT_EQ(sheet.height, 3 + 2 * 3 + 3);
    auto cellIsSet = [&](int pattern, int x, int y) {
        // Reads the middle pixel of each 3 x 3 cell, one pixel in from its corner, so a cell's
        // edge cannot affect the reading.
        return gridCell(sheet, 3 + pattern * 9 + x * 3 + 1, 3 + y * 3 + 1);
    };
    EXPECT_TRUE(cellIsSet(0, 0, 0));
    EXPECT_FALSE(cellIsSet(0, 1, 0));
    EXPECT_FALSE(cellIsSet(1, 0, 0));
    EXPECT_TRUE(cellIsSet(1, 1, 1));
    // A cell size of 65 is refused as bad usage, before any file is written.
    EXPECT_EQ(runTool({"png", dir.file("P.PTT"), dir.file("q.png"), "--cell", "65"}).status, 2);
}

// ---------------------------------------------------------------- the bundled samples

std::string dataFile(const std::string& name) {
    return std::string(DORV_SOURCE_DIR) + "/data/" + name;
}

struct Sample {
    const char* ndf;
    const char* train;
    const char* input;
    int side;
    int trainCount;
    int inputCount;
};

// Each bundled sample: its net definition, its training and input pattern files, the pattern side
// and the pattern counts each file must hold.
const Sample SAMPLES[] = {
    {"t02.ndf", "t02.ptt", "t02i.ptt", 8, 3, 9},
    {"digits.ndf", "digits.ptt", "digitsi.ptt", 16, 10, 30},
};

TEST(PttSamples, StartTheProgramReadyToTrainAndRecognise) {
    for (const Sample& s : SAMPLES) {
        SCOPED_TRACE(s.ndf);
        // Graphics mode is closed first if an earlier test left it open, so each sample starts the
        // program from the same state.
        if (graphicsModeOpen()) closeGraphicsMode();
        loadScript({});  // an error box would wait for input and end the empty script
        testing::internal::CaptureStdout();
        bool errorShown = false;
        try {
            startProgram({dataFile(s.ndf), dataFile(s.train), dataFile(s.input)});
        } catch (const ScriptExhausted&) {
            errorShown = true;
        }
        // The program's standard output is caught only to keep it out of the test log; it is not
        // checked.
        testing::internal::GetCapturedStdout();
        clearScript();
        EXPECT_FALSE(errorShown);
        EXPECT_EQ(trainSet.count, s.trainCount);
        EXPECT_EQ(inputSet.count, s.inputCount);
        EXPECT_EQ(trainSet.patterns[0].width, s.side);
        EXPECT_EQ(inputSet.patterns[0].width, s.side);
        EXPECT_EQ(netDefinition.planeSize[0], s.side);
        EXPECT_EQ(netDefinition.planeNumber[2 * netDefinition.numModules], s.trainCount);
    }
}

TEST(PttSamples, DefinitionsAreWrittenAsTheProgramWritesThem) {
    for (const Sample& s : SAMPLES) {
        SCOPED_TRACE(s.ndf);
        ScratchDir dir;
        setStartValues();  // the S-columns the file leaves alone get their start values
        loadScript({});
        ASSERT_EQ(readNetDefinition(dataFile(s.ndf)), 0);
        ASSERT_EQ(writeNetDefinition(dir.file("again.ndf")), 0);
        clearScript();
        // Read and written again byte for byte, so the bundled definitions are exactly what the
        // program's writer produces.
        EXPECT_EQ(readBytes(dir.file("again.ndf")), readBytes(dataFile(s.ndf)));
    }
}

TEST(PttSamples, PatternFilesAreMadeFromTheirTextSources) {
    for (const char* name : {"t02", "t02i", "digits", "digitsi"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        const std::string source = dataFile(std::string(name) + ".txt");
        ASSERT_EQ(runTool({"make", dir.file("made.ptt"), source}).status, 0);
        // The committed pattern files must come out of make unchanged, so after any edit to a .txt
        // source its .ptt must be made again.
        EXPECT_EQ(readBytes(dir.file("made.ptt")), readBytes(dataFile(std::string(name) + ".ptt")));
    }
}

}  // namespace
