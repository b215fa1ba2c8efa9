// Net definition files: the written form character for character, the reader's tolerance of
// layout, and refusals that leave the definition exactly as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_support.h"
#include "files/netdef_file.h"

using namespace filetest;

namespace {

// The exact bytes writeNetDefinition produces after resetProgramState. Integers sit right-aligned
// in two characters with one space between them, and floats carry six decimals, each followed by a
// space. Lines end in CR+LF except the last. After the module count, the file holds 2 x modules +
// 1 layer rows, then alpha, decision, and the module count's worth of r and then q values.
const char* const DEFAULT_NDF =
    " 2\r\n"
    " 1  8  1\r\n"
    " 6  6  3\r\n"
    " 6  4  3\r\n"
    " 3  2  3\r\n"
    " 3  1  2\r\n"
    "0.010000\r\n"
    "2\r\n"
    "6.000000 2.000000 \r\n"
    "99.000000 9999.000000 ";

// Runs `read` on `text` saved as a file; the reader's result and what it wrote on stderr.
struct ReadOutcome {
    // 0 when the file was accepted, 1 when it was refused or could not be opened.
    int result;
    // Captured stderr, with the scratch path cut down to the bare name T.NDF.
    std::string message;
};
// Taking the reader as a function pointer lets the same helper drive both readNetDefinition and
// loadStartupNetDefinition. Only the first occurrence of the path is replaced, which is enough for
// the one-line messages checked here.
ReadOutcome readText(const std::string& text, int (*read)(const std::string&)) {
    std::filesystem::path path = scratchDir() / "T.NDF";
    writeBytes(path, text);
    ::testing::internal::CaptureStderr();
    int result = read(path.string());
    std::string message = ::testing::internal::GetCapturedStderr();
    size_t at = message.find(path.string());
    if (at != std::string::npos) message.replace(at, path.string().size(), "T.NDF");
    return {result, message};
}

}  // namespace

TEST(NetDefinitionFile, DefaultStructureIsWrittenAsTenLines) {
    resetProgramState();
    std::filesystem::path path = scratchDir() / "D.NDF";
    ASSERT_EQ(writeNetDefinition(path.string()), 0);
    // Byte equality pins the padding, the trailing spaces after floats and the missing line end
    // after the last value.
    EXPECT_EQ(readBytes(path), DEFAULT_NDF);
    // Ten lines rather than eleven shows there is no CR+LF after the final value, unlike a net
    // file.
    EXPECT_EQ(crlfLines(readBytes(path)).size(), 10u);
    // Nothing but the target is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(NetDefinitionFile, LayoutDoesNotMatterToTheReader) {
    // Each form differs from DEFAULT_NDF only in whitespace, line ends or number spelling: tabs,
    // lone CRs, leading zeros, a plus sign, an exponent or a bare trailing dot. Each must still
    // parse to the default values.
    const std::string forms[] = {
        DEFAULT_NDF,
        "2 1 8 1 6 6 3 6 4 3 3 2 3 3 1 2 0.010000 2 6.000000 2.000000 99.000000 9999.000000",
        " 2\n 1  8  1\n 6  6  3\n 6  4  3\n 3  2  3\n 3  1  2\n0.01\n2\n6 2\n99 9999\n",
        "\t02 001 8 1\r\r6 6 3 6 4 3 3 2 3 3 1 2 1e-2 +2 6.0 2.0 99. 9999",
    };
    // Each form starts from fresh state, so a pass cannot come from the previous iteration's load.
    for (const std::string& text : forms) {
        resetProgramState();
        resetNetDefinition();  // something else than the default in memory
        ReadOutcome outcome = readText(text, readNetDefinition);
        ASSERT_EQ(outcome.result, 0) << text;
        std::filesystem::path path = scratchDir() / "D.NDF";
        ASSERT_EQ(writeNetDefinition(path.string()), 0);
        // The read is judged by rewriting it, so any value parsed even slightly differently shows
        // up as a byte difference.
        EXPECT_EQ(readBytes(path), DEFAULT_NDF) << text;
    }
}

TEST(NetDefinitionFile, WideValuesAndSColumnsSurviveALoad) {
    resetProgramState();
    // The file has no field for S-columns, so these values must come through the load untouched.
    netDefinition.sColumn[1] = 7;
    netDefinition.sColumn[3] = 9;
    ReadOutcome outcome = readText(
        "2\n1 8 1\n150 6 3\n150 4 3\n3 2 3\n3 1 2\n0.5\n12\n6 2\n99 9999", readNetDefinition);
    ASSERT_EQ(outcome.result, 0) << outcome.message;
    EXPECT_EQ(netDefinition.planeNumber[1], 150);
    EXPECT_EQ(netDefinition.decision, 12);
    EXPECT_EQ(netDefinition.sColumn[1], 7);
    EXPECT_EQ(netDefinition.sColumn[3], 9);
    std::filesystem::path path = scratchDir() / "W.NDF";
    ASSERT_EQ(writeNetDefinition(path.string()), 0);
    EXPECT_EQ(crlfLines(readBytes(path))[2], "150  6  3");
}

TEST(NetDefinitionFile, RefusedFilesChangeNothing) {
    // Alpha, decision, two r and two q values, completing a two-module file after its layer rows.
    const std::string tail = " 0.01 2 6 2 99 9999";
    // Each case breaks one rule. Module counts 1, 6 and 32768 are refused, whereas 2 and 3 load in
    // other tests. Input planes must be 1, planes 1 to 200 (150 loads), sides 1 to 64 and masks 1
    // to 50, and the first value of layer 1's row must equal layer 2's.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not a number", "two"},
        {"three modules, six layers", "3 1 8 1 6 6 3 6 4 3 3 2 3 3 2 3 3 1 2"},
        {"q missing", "2 1 8 1 6 6 3 6 4 3 3 2 3 3 1 2 0.01 2 6 2 99"},
        {"decision not a number", "2 1 8 1 6 6 3 6 4 3 3 2 3 3 1 2 0.01 x 6 2 99 9999"},
        {"alpha not a number", "2 1 8 1 6 6 3 6 4 3 3 2 3 3 1 2 nan 2 6 2 99 9999"},
        {"r out of float range", "2 1 8 1 6 6 3 6 4 3 3 2 3 3 1 2 0.01 2 6e99 2 99 9999"},
        {"one module", "1 1 8 1 6 6 3 6 1 3" + tail},
        {"six modules", "6 1 8 1" + tail},
        {"32768 modules", "32768 1 8 1" + tail},
        {"two input planes", "2 2 8 1 6 6 3 6 4 3 3 2 3 3 1 2" + tail},
        {"S and C planes differ", "2 1 8 1 6 6 3 5 4 3 3 2 3 3 1 2" + tail},
        {"201 planes", "2 1 8 1 201 6 3 201 4 3 3 2 3 3 1 2" + tail},
        {"no planes", "2 1 8 1 0 6 3 0 4 3 3 2 3 3 1 2" + tail},
        {"side 65", "2 1 65 1 6 6 3 6 4 3 3 2 3 3 1 2" + tail},
        {"side 0", "2 1 8 1 6 0 3 6 4 3 3 2 3 3 1 2" + tail},
        {"mask 51", "2 1 8 1 6 6 51 6 4 3 3 2 3 3 1 2" + tail},
        {"negative mask", "2 1 8 1 6 6 -3 6 4 3 3 2 3 3 1 2" + tail},
    };
    for (const auto& c : cases) {
        resetProgramState();
        // Gives the definition an alpha that no case file carries, so a partly applied load would
        // differ from the snapshot.
        netDefinition.alpha = 0.25f;
        const NetSnapshot before = snapshotNet();
        ReadOutcome outcome = readText(c.text, readNetDefinition);
        EXPECT_EQ(outcome.result, 1) << c.what;
        EXPECT_EQ(outcome.message, "T.NDF file reading error.\n") << c.what;
        EXPECT_TRUE(snapshotNet() == before) << c.what;
    }
}

TEST(NetDefinitionFile, MissingFileAndFailedSaves) {
    resetProgramState();
    std::filesystem::path dir = scratchDir();
    std::filesystem::create_directory(dir / "FOLDER.NDF");
    ::testing::internal::CaptureStderr();
    // Without readText the messages keep the full path, and the three failures print one line
    // each, in call order.
    EXPECT_EQ(readNetDefinition((dir / "NONE.NDF").string()), 1);
    EXPECT_EQ(readNetDefinition((dir / "FOLDER.NDF").string()), 1);
    EXPECT_EQ(writeNetDefinition((dir / "no-dir" / "X.NDF").string()), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "I can't open " + (dir / "NONE.NDF").string() + " file.\nI can't open " +
                  (dir / "FOLDER.NDF").string() + " file.\nI can't open " +
                  (dir / "no-dir" / "X.NDF").string() + " file.\n");
    // Removed so the directory count at the end sees only BUSY.NDF.
    std::filesystem::remove(dir / "FOLDER.NDF");

    // A directory cannot be opened as a file to write: refused before anything is written, and
    // no temporary file is left behind.
    std::filesystem::create_directory(dir / "BUSY.NDF");
    // A file inside the directory shows that the refused save did not disturb its contents.
    writeBytes(dir / "BUSY.NDF" / "inside", "kept");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(writeNetDefinition((dir / "BUSY.NDF").string()), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "I can't open " + (dir / "BUSY.NDF").string() + " file.\n");
    EXPECT_EQ(readBytes(dir / "BUSY.NDF" / "inside"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(NetDefinitionFile, SavesThroughLinksAndIntoPipes) {
    resetProgramState();
    const std::filesystem::path dir = scratchDir();
    // A save through a symbolic link writes the linked file and keeps the link.
    std::filesystem::create_directory(dir / "real");
    writeBytes(dir / "real" / "R.NDF", "old");
    // The relative target resolves against the link's own directory, to real/R.NDF.
    std::filesystem::create_symlink("real/R.NDF", dir / "L.NDF");
    ASSERT_EQ(writeNetDefinition((dir / "L.NDF").string()), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "L.NDF"));
    EXPECT_EQ(readBytes(dir / "real" / "R.NDF"), DEFAULT_NDF);
    // Only R.NDF remains in real, so the save left nothing beside the file it replaced.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"),
                            std::filesystem::directory_iterator()),
              1);

    // A pipe, even one with a reader, is no file to save: refused, left as it is, nothing
    // written into it.
    const std::filesystem::path pipe = dir / "P.NDF";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // O_NONBLOCK lets the read end open without waiting for a writer.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(writeNetDefinition(pipe.string()), 1);
    char buffer[512];
    // Zero (end of file) or -1 (nothing available yet) both mean no bytes were written into the
    // pipe.
    EXPECT_LE(read(reader, buffer, sizeof buffer), 0);
    close(reader);
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
}

TEST(NetDefinitionFile, StartupLoadBuildsTheNetBeforeReadingParameters) {
    seedRandom(99);
    setEngineStartValues();
    ReadOutcome outcome =
        readText("3 1 12 1 8 10 3 8 8 3 4 6 3 4 4 3 2 2 3 2 1 2 0.02 1 5 2 2 50 500 5000",
                 loadStartupNetDefinition);
    ASSERT_EQ(outcome.result, 0) << outcome.message;
    EXPECT_EQ(netDefinition.numModules, 3);
    EXPECT_FLOAT_EQ(netDefinition.q[3], 5000.0f);
    expectNetMatchesDefinition();
    // The net got its one set of random draws: the same as building it by hand.
    const NetSnapshot loaded = snapshotNet();
    // Reseeding to 99 and building by hand must draw the same random values, so the load built the
    // net exactly once from that seed.
    seedRandom(99);
    ASSERT_EQ(allocateNet(), 0);
    initialiseNet();
    EXPECT_TRUE(snapshotNet() == loaded);

    // A failure in the parameters leaves no net and the definition start-up had.
    seedRandom(99);
    setEngineStartValues();
    freeNet(captureNetShape());  // as at start-up: no net yet
    const NetSnapshot before = snapshotNet();
    // The same file without its last q value fails after the layer rows have been read.
    outcome = readText("3 1 12 1 8 10 3 8 8 3 4 6 3 4 4 3 2 2 3 2 1 2 0.02 1 5 2 2 50 500",
                       loadStartupNetDefinition);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.message, "T.NDF file reading error.\n");
    EXPECT_TRUE(snapshotNet() == before);
    // An empty input vector shows that no net survives the failed load.
    EXPECT_TRUE(net.input.empty());
}
