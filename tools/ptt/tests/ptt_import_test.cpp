// dorv-ptt import and pick: every kind of labelled set gives the expected pattern and label
// files byte for byte, resizing and fitting give the expected cells, picking is the brute-force
// medoid and repeats per seed, and the MNIST sample's script makes the committed files again.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ptt_grid.h"
#include "ptt_import.h"
#include "ptt_test_support.h"
#include "ptt_tool.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path path;
    Scratch() {
        std::string pattern = testing::TempDir() + "dorv-import-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

std::string bigEndian(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string gzipped(const std::string& bytes) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string packed(compressBound(bytes.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

std::string npyFile(const std::string& descr, const std::string& shape, const std::string& data) {
    std::string header =
        "{'descr': '" + descr + "', 'fortran_order': False, 'shape': " + shape + ", }";
    header += std::string(63 - (10 + header.size()) % 64, ' ') + "\n";
    return std::string("\x93NUMPY\x01\x00", 8) + static_cast<char>(header.size() & 0xFF) +
           static_cast<char>(header.size() >> 8) + header + data;
}

std::string pgm(int width, int height, const std::string& grey) {
    return "P5 " + std::to_string(width) + " " + std::to_string(height) + " 255\n" + grey;
}

// Three 4 x 2 images in file order, labelled 1, 0, 1 (grey 0 is black, a set cell):
//   #..#   ####   .#..
//   .##.   ....   ####     (the third: 200 100 255 255 / 0 0 0 127 against threshold 128)
const std::string IMAGE[3] = {
    std::string("\x00\xFF\xFF\x00\xFF\x00\x00\xFF", 8),
    std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8),
    std::string("\xC8\x64\xFF\xFF\x00\x00\x00\x7F", 8),
};
const char LABEL[3] = {1, 0, 1};

std::string csvRow(int i) {
    std::string row;
    for (unsigned char grey : IMAGE[i])
        row += std::to_string(grey) + ",";
    return row + std::to_string(LABEL[i]) + "\n";
}

struct ImporterCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::vector<std::string> sources;
    std::vector<std::string> options;
};

TEST(PttImport, EveryKindOfSetGivesTheSameFilesByteForByte) {
    const std::string idxImages = std::string("\0\0\x08\x03", 4) + bigEndian(3) + bigEndian(2) +
                                  bigEndian(4) + IMAGE[0] + IMAGE[1] + IMAGE[2];
    const std::string idxLabels =
        std::string("\0\0\x08\x01", 4) + bigEndian(3) + std::string(LABEL, 3);
    const ImporterCase cases[] = {
        {"IDX, the images gzip-packed",
         {{"img.gz", gzipped(idxImages)}, {"lab.idx", idxLabels}},
         {"img.gz", "lab.idx"},
         {}},
        {"CSV with a header, the label last, a shape given",
         {{"set.csv",
           "p1,p2,p3,p4,p5,p6,p7,p8,digit\r\n" + csvRow(0) + csvRow(1) + "\n" + csvRow(2)}},
         {"set.csv"},
         {"--label-column", "last", "--shape", "4x2"}},
        {".npy images of 3 dimensions, 64-bit labels",
         {{"x.npy", npyFile("|u1", "(3, 2, 4)", IMAGE[0] + IMAGE[1] + IMAGE[2])},
          {"y.npy", npyFile("<i8", "(3,)",
                            std::string("\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0", 24))}},
         {"x.npy", "y.npy"},
         {}},
        {"a folder, one subfolder per class",
         {{"set/1/a.pgm", pgm(4, 2, IMAGE[0])},
          {"set/0/b.pgm", pgm(4, 2, IMAGE[1])},
          {"set/1/c.pgm", pgm(4, 2, IMAGE[2])},
          {"set/.hidden/d.pgm", pgm(4, 2, IMAGE[0])}},
         {"set"},
         {}},
    };
    // Class-major: the 0 first, then the two 1s in file order. Two bytes a pattern (8 cells and
    // the padding byte); checksum 353 + 0xF0 + 0x96 + 0x4F = 822 = 0x0336.
    const std::string expected("ptt\x04\x02\x03\x00\xF0\x00\x96\x00\x4F\x00\x03\x36", 15);
    for (const ImporterCase& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        for (const auto& [name, bytes] : c.files)
            writeBytes(dir.file(name), bytes);
        std::vector<std::string> args = {"import", dir.file("OUT.PTT")};
        for (const std::string& source : c.sources)
            args.push_back(dir.file(source));
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readBytes(dir.file("OUT.PTT")), expected);
        EXPECT_EQ(readBytes(dir.file("OUT.labels")), "0\n1\n1\n");
    }
}

TEST(PttImport, OptionsChooseClassesSamplesOrderAndInk) {
    Scratch dir;
    // Rows "label,pixels" of 2 x 2 images: grey g, 255, g, 255 with g the row number times 60.
    std::string csv;
    for (int row = 0; row < 5; ++row) {
        const int grey = row * 60;
        csv += std::string(row % 2 == 0 ? "b" : "a") + "," + std::to_string(grey) + ",255," +
               std::to_string(grey) + ",255\n";
    }
    writeBytes(dir.file("s.csv"), csv);
    struct Case {
        std::vector<std::string> options;
        std::string labels;
        std::vector<int> rows;  // the rows written, by their grey level / 60
    };
    const Case cases[] = {
        {{}, "a\na\nb\nb\nb\n", {1, 3, 0, 2, 4}},
        {{"--order", "file"}, "b\na\nb\na\nb\n", {0, 1, 2, 3, 4}},
        {{"--classes", "b", "--per-class", "2", "--skip", "1"}, "b\nb\n", {2, 4}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", dir.file("O.PTT"), dir.file("s.csv")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readBytes(dir.file("O.labels")), c.labels);
        // Grey 0 and 60 are dark (set) against 128; 120 is too; 180 and 240 are not.
        const std::string file = readBytes(dir.file("O.PTT"));
        ASSERT_EQ(file.size(), 7 + c.rows.size() + 2);
        for (size_t p = 0; p < c.rows.size(); ++p) {
            EXPECT_EQ(static_cast<uint8_t>(file[7 + p]), c.rows[p] * 60 < 128 ? 0xA0 : 0x00) << p;
        }
    }
    // --invert sets the light cells (the first pattern is row 1, grey 60); a seeded choice
    // takes the same rows each time.
    ASSERT_EQ(runTool({"import", dir.file("I.PTT"), dir.file("s.csv"), "--invert"}).status, 0);
    EXPECT_EQ(static_cast<uint8_t>(readBytes(dir.file("I.PTT"))[7]), 0x50);
    std::string chosen;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(runTool({"import", dir.file("R.PTT"), dir.file("s.csv"), "--per-class", "1",
                           "--seed", "42"})
                      .status,
                  0);
        if (i == 0) chosen = readBytes(dir.file("R.PTT"));
    }
    EXPECT_EQ(readBytes(dir.file("R.PTT")), chosen);
    EXPECT_EQ(readBytes(dir.file("R.labels")), "a\nb\n");
}

// Grey levels as text art: '#' below 128, '.' otherwise.
std::string art(const GreyImage& image) {
    std::string text;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x)
            text += image.grey[static_cast<size_t>(y) * image.width + x] < 128 ? '#' : '.';
        text += '\n';
    }
    return text;
}

TEST(PttImport, ResizeAveragesTheCoveredAreaAndFitKeepsTheAspect) {
    // 3 -> 2 pixels: the first output covers a whole pixel and half the next, (2*0 + 90) / 3.
    const GreyImage row{3, 1, {0, 90, 180}};
    EXPECT_EQ(resizeBox(row, 0, 0, 3, 1, 2, 1).grey, (std::vector<uint8_t>{30, 150}));
    // 4 x 4 blocks of 2 x 2 halve exactly; one pixel grows to a uniform 2 x 2.
    const GreyImage blocks{4, 4, {0, 0, 200, 200, 0, 0, 200, 200, 50, 50, 0, 0, 50, 50, 0, 0}};
    EXPECT_EQ(resizeBox(blocks, 0, 0, 4, 4, 2, 2).grey, (std::vector<uint8_t>{0, 200, 50, 0}));
    EXPECT_EQ(resizeBox(GreyImage{1, 1, {77}}, 0, 0, 1, 1, 2, 2).grey,
              (std::vector<uint8_t>(4, 77)));

    // A black bar 2 wide and 4 tall in a white 10 x 10 image, fitted into 8 x 8 with a margin
    // of 1: it fills the 6 rows of the room, 3 columns wide (2 * 6 / 4), centred (an odd cell
    // left over goes to the right and the bottom).
    GreyImage bar{10, 10, std::vector<uint8_t>(100, 255)};
    for (int y = 3; y < 7; ++y)
        for (int x = 5; x < 7; ++x)
            bar.grey[static_cast<size_t>(y) * 10 + x] = 0;
    ImportOptions fit;
    fit.fitWidth = fit.fitHeight = 8;
    fit.margin = 1;
    EXPECT_EQ(art(fitInk(bar, fit)),
              "........\n"
              "..###...\n"
              "..###...\n"
              "..###...\n"
              "..###...\n"
              "..###...\n"
              "..###...\n"
              "........\n");
    // A wide bar fills the width; an image without ink gives an empty field.
    GreyImage wide{6, 2, {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}};
    EXPECT_EQ(art(fitInk(wide, fit)),
              "........\n........\n........\n.######.\n........\n"
              "........\n........\n........\n");
    std::string empty;
    for (int line = 0; line < 8; ++line)
        empty += "........\n";
    EXPECT_EQ(art(fitInk(GreyImage{2, 2, {255, 255, 255, 255}}, fit)), empty);
}

struct RefusedImport {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;  // after "import OUT.PTT"; names of files are made full
    int status;
    const char* message;
};

TEST(PttImport, RefusedSetsLeaveNoFiles) {
    const std::string labels1 = std::string("\0\0\x08\x01", 4) + bigEndian(1) + "\x01";
    const RefusedImport cases[] = {
        {"an IDX header declaring four thousand million images",
         {{"i.idx", std::string("\0\0\x08\x03", 4) + bigEndian(0xFFFFFFFF) + bigEndian(28) +
                        bigEndian(28) + std::string(784, '\0')},
          {"l.idx", labels1}},
         {"i.idx", "l.idx"},
         1,
         "declares more or less data"},
        {"labels that do not match the images",
         {{"i.idx",
           std::string("\0\0\x08\x03", 4) + bigEndian(2) + bigEndian(1) + bigEndian(1) + "ab"},
          {"l.idx", labels1}},
         {"i.idx", "l.idx"},
         1,
         "1 labels for 2 images"},
        {"IDX of 32-bit integers",
         {{"i.idx", std::string("\0\0\x0C\x01", 4) + bigEndian(0)}, {"l.idx", labels1}},
         {"i.idx", "l.idx"},
         1,
         "only unsigned bytes"},
        {"damaged gzip",
         {{"i.gz", "\x1F\x8B\x08rubbish"}, {"l.idx", labels1}},
         {"i.gz", "l.idx"},
         1,
         "gzip"},
        {"a CSV value beyond 255",
         {{"s.csv", "2,0,0,256,0\n1,0,0,0,0\n"}},
         {"s.csv"},
         1,
         "line 1 column 4: '256' is not a grey level"},
        {"a CSV class name with '#'",
         {{"s.csv", "a#,0,0,0,0\n"}},
         {"s.csv"},
         1,
         "a class name may not hold '#'"},
        {".npy data shorter than its shape",
         {{"x.npy", npyFile("|u1", "(2, 2, 2)", "abc")}, {"y.npy", npyFile("|u1", "(2,)", "ab")}},
         {"x.npy", "y.npy"},
         1,
         "does not match"},
        {"more per class than there are",
         {{"s.csv", "1,0,0,0,0\n"}},
         {"s.csv", "--per-class", "2"},
         1,
         "class '1' has 1 images; 2 are needed"},
        {"a class that is not there",
         {{"s.csv", "1,0,0,0,0\n"}},
         {"s.csv", "--classes", "7"},
         1,
         "no image of class '7'"},
        {"a margin leaving no room",
         {{"s.csv", "1,0,0,0,0\n"}},
         {"s.csv", "--fit", "4x4", "--margin", "2"},
         2,
         "no room"},
        {"IDX without its labels",
         {{"i.idx", std::string("\0\0\x08\x01", 4) + bigEndian(0)}},
         {"i.idx"},
         1,
         "need their label file"},
    };
    for (const RefusedImport& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        for (const auto& [name, bytes] : c.files)
            writeBytes(dir.file(name), bytes);
        std::vector<std::string> args = {"import", dir.file("OUT.PTT")};
        for (const std::string& arg : c.args)
            args.push_back(arg.find('.') != std::string::npos ? dir.file(arg) : arg);
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir.file("OUT.PTT")));
        EXPECT_FALSE(fs::exists(dir.file("OUT.labels")));
    }
}

// A set larger than the window's 100 patterns goes into one file, with a note, and pick reads it
// back whole: the batch tools read such files a part at a time.
TEST(PttImport, LargeSetsGoIntoOneFile) {
    Scratch dir;
    std::string rows;
    for (int i = 0; i < 250; ++i)
        rows += std::to_string(i % 5) + (i % 2 ? ",1,0,0,1\n" : ",0,1,1,0\n");
    writeBytes(dir.file("s.csv"), rows);
    const ToolRun run = runTool({"import", dir.file("BIG.PTT"), dir.file("s.csv")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("250 patterns"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("read at most 100"), std::string::npos) << run.out;
    const std::string bytes = readBytes(dir.file("BIG.PTT"));
    ASSERT_GT(bytes.size(), 7u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[5]) + 256 * static_cast<uint8_t>(bytes[6]), 250);
    const ToolRun pick = runTool({"pick", dir.file("P.PTT"), dir.file("BIG.PTT")});
    EXPECT_EQ(pick.status, 0) << pick.err;
    EXPECT_NE(pick.out.find("5 patterns"), std::string::npos) << pick.out;
}

// import and pick never write over what they read: OUT.PTT or its label file naming a source, the
// label file beside a pattern-file source, or each other, is bad usage before any work, and the
// sources stay as they were byte for byte.
TEST(PttImport, OutputsNamingASourceAreRefused) {
    Scratch dir;
    writeBytes(dir.file("s.csv"), "0,0,1,1,0\n1,1,0,0,1\n");
    ASSERT_EQ(runTool({"import", dir.file("POOL.PTT"), dir.file("s.csv")}).status, 0);
    const std::string pool = readBytes(dir.file("POOL.PTT"));
    const std::string poolLabels = readBytes(dir.file("POOL.labels"));
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"pick onto its own pool", {"pick", dir.file("POOL.PTT"), dir.file("POOL.PTT")}},
        {"pick onto the pool's labels", {"pick", dir.file("POOL.labels"), dir.file("POOL.PTT")}},
        {"import onto its CSV", {"import", dir.file("s.csv"), dir.file("s.csv")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(readBytes(dir.file("POOL.PTT")), pool);
        EXPECT_EQ(readBytes(dir.file("POOL.labels")), poolLabels);
        EXPECT_EQ(readBytes(dir.file("s.csv")), "0,0,1,1,0\n1,1,0,0,1\n");
    }
}

// Packed data is unpacked only up to the bound: a small file cannot make a huge allocation.
TEST(PttImport, UnpackingStopsAtItsBound) {
    std::string bytes = gzipped(std::string(100000, '\0'));
    std::string error;
    EXPECT_FALSE(gunzipIfPacked("z.gz", bytes, 65536, error));
    EXPECT_EQ(error, "z.gz: the unpacked data is too large");
    EXPECT_TRUE(gunzipIfPacked("z.gz", bytes, 100000, error)) << error;
    EXPECT_EQ(bytes, std::string(100000, '\0'));
}

// ---------------------------------------------------------------- pick

// The brute-force medoid of `members`: the least sum of differing cells, the first on a tie.
size_t bruteForceMedoid(const std::vector<std::string>& members) {
    size_t best = 0;
    long bestSum = -1;
    for (size_t i = 0; i < members.size(); ++i) {
        long sum = 0;
        for (const std::string& other : members)
            for (size_t k = 0; k < other.size(); ++k)
                sum += members[i][k] != other[k];
        if (bestSum < 0 || sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return best;
}

TEST(PttPick, TheMedoidByBruteForceAndTheSamePicksForASeed) {
    Scratch dir;
    // Two classes of 3 x 3 patterns, their rows drawn from a fixed stream, interleaved.
    std::vector<std::string> cells[2];
    std::string artText;
    std::string labels = "# pool\n";
    uint32_t state = 12345;
    for (int i = 0; i < 14; ++i) {
        std::string pattern;
        for (int k = 0; k < 9; ++k) {
            state = state * 1103515245u + 12345u;
            pattern += (state >> 16) % 3 == 0 ? '#' : '.';
        }
        cells[i % 2].push_back(pattern);
        for (int row = 0; row < 3; ++row)
            artText += pattern.substr(static_cast<size_t>(row) * 3, 3) + "\n";
        artText += "\n";
        labels += i % 2 == 0 ? "even\n" : "odd  # a comment\n";
    }
    writeBytes(dir.file("art.txt"), artText);
    ASSERT_EQ(runTool({"make", dir.file("POOL.PTT"), dir.file("art.txt")}).status, 0);
    writeBytes(dir.file("POOL.labels"), labels);

    ASSERT_EQ(runTool({"pick", dir.file("M.PTT"), dir.file("POOL.PTT")}).status, 0);
    std::string expectedArt;
    for (const auto& members : cells) {
        const std::string& medoid = members[bruteForceMedoid(members)];
        for (int row = 0; row < 3; ++row)
            expectedArt += medoid.substr(static_cast<size_t>(row) * 3, 3) + "\n";
        expectedArt += "\n";
    }
    writeBytes(dir.file("medoids.txt"), expectedArt);
    ASSERT_EQ(runTool({"make", dir.file("E.PTT"), dir.file("medoids.txt")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("M.PTT")), readBytes(dir.file("E.PTT")));
    EXPECT_EQ(readBytes(dir.file("M.labels")), "even\nodd\n");

    // K = 4: the medoid first, four different members of each class, the same for a seed.
    std::string first;
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(
            runTool({"pick", dir.file("K.PTT"), dir.file("POOL.PTT"), "--k", "4", "--seed", "9"})
                .status,
            0);
        if (run == 0) first = readBytes(dir.file("K.PTT"));
    }
    EXPECT_EQ(readBytes(dir.file("K.PTT")), first);
    EXPECT_EQ(readBytes(dir.file("K.labels")), "even\neven\neven\neven\nodd\nodd\nodd\nodd\n");
    LabelledPatterns pool;
    for (int c = 0; c < 2; ++c) {
        for (const std::string& pattern : cells[c]) {
            CellGrid grid = makeCellGrid(3, 3);
            for (size_t k = 0; k < 9; ++k)
                grid.cells[k] = pattern[k] == '#';
            pool.grids.push_back(grid);
            pool.labels.push_back(c == 0 ? "even" : "odd");
        }
    }
    LabelledPatterns picked;
    std::string error;
    ASSERT_TRUE(pickPrototypes(pool, 7, 9, picked, error)) << error;
    // K equal to the class size picks every member once, the medoid first.
    for (int c = 0; c < 2; ++c) {
        std::vector<std::string> got;
        for (size_t i = 0; i < 7; ++i) {
            const CellGrid& grid = picked.grids[static_cast<size_t>(c) * 7 + i];
            std::string pattern;
            for (uint8_t cell : grid.cells)
                pattern += cell != 0 ? '#' : '.';
            got.push_back(pattern);
        }
        EXPECT_EQ(got[0], cells[c][bruteForceMedoid(cells[c])]);
        std::vector<std::string> sortedGot = got;
        std::vector<std::string> sortedAll = cells[c];
        std::sort(sortedGot.begin(), sortedGot.end());
        std::sort(sortedAll.begin(), sortedAll.end());
        EXPECT_EQ(sortedGot, sortedAll);
    }
    EXPECT_FALSE(pickPrototypes(pool, 8, 9, picked, error));
    EXPECT_EQ(error, "class 'even' has 7 patterns; 8 are to be picked");
}

// The sample's script makes the committed pattern and label files again, byte for byte.
TEST(PttMnistSample, TheScriptMakesTheCommittedFiles) {
    Scratch dir;
    const std::string data = std::string(DORV_SOURCE_DIR) + "/data";
    const std::string command = "'" + data + "/make_mnist.sh' '" + DORV_PTT_BINARY + "' '" +
                                dir.path.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(readBytes(entry.path().string()), readBytes(data + "/" + name));
        ++compared;
    }
    EXPECT_EQ(compared, 8);  // four pattern files and their labels
}

}  // namespace
