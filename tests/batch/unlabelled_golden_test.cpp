// Without label files dorv-batch gives the bytes it always gave: the net of train, the answers
// and confusion table of recognize, the logbook, figures and best net of test, and the CSV and
// summary of a sweep, compared with the files kept in tests/golden/batch_unlabelled.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "files/file_support.h"
#include "support/batch_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path GOLDEN = fs::path(DORV_GOLDEN_DIR) / "batch_unlabelled";

std::string golden(const std::string& name) {
    return filetest::readBytes(GOLDEN / name);
}

// The CSV without its last column (the seconds a point took).
std::string withoutSeconds(const std::string& csv) {
    return std::regex_replace(csv, std::regex(",[0-9.]+\n"), ",\n");
}

}  // namespace

TEST(UnlabelledRuns, GiveTheBytesTheyAlwaysGave) {
    const fs::path dir = filetest::scratchDir();
    for (const char* name : {"three.ndf", "three.ptt", "threei.ptt"})
        fs::copy_file(fs::path(DORV_FIXTURE_DIR) / name, dir / name);

    BatchRun run = runBatch(dir, {"train", "--ndf", "three.ndf", "--train", "three.ptt", "--out",
                                  "N.NET", "--seed", "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filetest::readBytes(dir / "N.NET"), golden("N.NET"));

    run = runBatch(dir, {"recognize", "--net", "N.NET", "--train", "three.ptt", "--input",
                         "threei.ptt", "--seed", "5", "--confusion", "C.CSV"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, golden("recognize.out"));
    EXPECT_EQ(filetest::readBytes(dir / "C.CSV"), golden("C.CSV"));

    run = runBatch(dir,
                   {"test", "--ndf", "three.ndf", "--train", "three.ptt", "--input", "threei.ptt",
                    "--tests", "2", "--seed", "2", "--log", "L.LOG", "--best", "B.NET"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, golden("test.out"));
    EXPECT_EQ(filetest::readBytes(dir / "B.NET"), golden("B.NET"));
    // The running time is the only figure that may differ.
    const std::regex time("running time : +[0-9]+ : [0-9]+ : [0-9]+");
    EXPECT_EQ(std::regex_replace(filetest::readBytes(dir / "L.LOG"), time, "T"),
              std::regex_replace(golden("L.LOG"), time, "T"));

    // One repeat a point: the summary lists the points as it always did. (The undecided figure
    // of a point whose figures add up to a hair over 100 is 0.0000, where it once read -0.0000.)
    run = runBatch(dir,
                   {"sweep", "--ndf", "three.ndf", "--train", "three.ptt", "--input", "threei.ptt",
                    "--out", "S1.CSV", "--r1", "4,6", "--tests", "2", "--workers", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, golden("sweep1.out"));
    EXPECT_EQ(withoutSeconds(filetest::readBytes(dir / "S1.CSV")),
              withoutSeconds(golden("S1.CSV")));
    run = runBatch(
        dir, {"sweep", "--ndf", "three.ndf", "--train", "three.ptt", "--input", "threei.ptt",
              "--out", "S.CSV", "--r1", "4,6", "--repeats", "2", "--tests", "2", "--workers", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(withoutSeconds(filetest::readBytes(dir / "S.CSV")), withoutSeconds(golden("S.CSV")));
}
