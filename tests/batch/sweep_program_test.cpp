// dorv-batch sweep and recognize --confusion as a user runs them: the CSV is the same whether
// the points ran in one process, on two workers or on three MPI ranks (only the seconds
// differ); an interrupted sweep resumes from its CSV; bad usage exits 2; the best net is the
// best point's; the figure is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_support.h"

namespace {

namespace fs = std::filesystem;

const std::string FIXTURES = DORV_FIXTURE_DIR;
const std::string MPIRUN = DORV_MPIRUN;

// A sweep of six points over r2 and the epochs of the three-pattern fixtures.
std::vector<std::string> sweepArgs(const std::string& csv) {
    return {"sweep",
            "--ndf",
            FIXTURES + "/three.ndf",
            "--train",
            FIXTURES + "/three.ptt",
            "--input",
            FIXTURES + "/threei.ptt",
            "--out",
            csv,
            "--r2",
            "1.5,2.5,3.5",
            "--epochs",
            "1:2:1",
            "--tests",
            "2",
            "--seed",
            "42"};
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The CSV without its last column, the seconds a point took.
std::string withoutSeconds(const std::string& csv) {
    std::string result;
    for (const std::string& line : lines(csv))
        result += line.substr(0, line.rfind(',')) + "\n";
    return result;
}

TEST(SweepProgram, TheCsvIsTheSameOnOneProcessTwoWorkersAndThreeMpiRanks) {
    const fs::path dir = filetest::scratchDir();
    const BatchRun one = runBatch(dir, with(sweepArgs("one.csv"), {"--workers", "1"}));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.err, "");  // not a terminal: no progress line
    const std::string csv = filetest::readBytes(dir / "one.csv");
    const std::vector<std::string> rows = lines(csv);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0],
              "point,r1,r2,q1,q2,alpha,decision,epochs,tests,repeat,seed,avg_correct,"
              "avg_incorrect,avg_undecided,best_correct,best_incorrect,sd_correct,seconds");
    EXPECT_EQ(rows[1].substr(0, rows[1].find(",", 30)).substr(0, 27),
              "0,6,1.5,99,9999,0.01,2,1,2,");
    EXPECT_EQ(rows[6].substr(0, 27), "5,6,3.5,99,9999,0.01,2,2,2,");

    const BatchRun two = runBatch(dir, with(sweepArgs("two.csv"), {"--workers", "2"}));
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(withoutSeconds(filetest::readBytes(dir / "two.csv")), withoutSeconds(csv));
    EXPECT_EQ(two.out.substr(two.out.find('\n')), one.out.substr(one.out.find('\n')));

    if (MPIRUN.empty() || access(MPIRUN.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "no mpirun: the MPI case is not run";
    }
    // Root may start MPI ranks only when it says so. OpenMPI keeps its start-up allocations to
    // the end and unloads its plugins before a sanitizer's leak check could name them: the leak
    // check is off for the ranks (the other cases keep it).
    const std::string prefix =
        "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 "
        "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " +
        quoted(MPIRUN) + " --oversubscribe -n 3 ";
    const BatchRun ranks = runBatch(dir, sweepArgs("mpi.csv"), prefix);
    ASSERT_EQ(ranks.status, 0) << ranks.err << ranks.out;
    EXPECT_EQ(withoutSeconds(filetest::readBytes(dir / "mpi.csv")), withoutSeconds(csv));
    EXPECT_EQ(ranks.out.substr(ranks.out.find('\n')), one.out.substr(one.out.find('\n')));
}

TEST(SweepProgram, AnInterruptedSweepResumesFromItsCsv) {
    const fs::path dir = filetest::scratchDir();
    ASSERT_EQ(runBatch(dir, sweepArgs("full.csv")).status, 0);
    const std::string full = filetest::readBytes(dir / "full.csv");
    // Interrupted after three rows, in the middle of writing the fourth.
    const std::vector<std::string> rows = lines(full);
    std::string cut =
        rows[0] + "\n" + rows[3] + "\n" + rows[1] + "\n" + rows[5] + "\n" + rows[2].substr(0, 20);
    std::ofstream(dir / "cut.csv", std::ios::binary) << cut;
    const BatchRun resumed = runBatch(dir, with(sweepArgs("cut.csv"), {"--workers", "2"}));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(lines(resumed.out)[0], "Sweep of 6 points: 3 run now, 3 from cut.csv");
    EXPECT_EQ(withoutSeconds(filetest::readBytes(dir / "cut.csv")), withoutSeconds(full));
    // BatchRun again, nothing is left to do and nothing changes.
    const std::string done = filetest::readBytes(dir / "cut.csv");
    const BatchRun again = runBatch(dir, sweepArgs("cut.csv"));
    EXPECT_EQ(lines(again.out)[0], "Sweep of 6 points: 0 run now, 6 from cut.csv");
    EXPECT_EQ(filetest::readBytes(dir / "cut.csv"), done);
}

TEST(SweepProgram, ACsvOfAnotherSweepIsLeftAlone) {
    const fs::path dir = filetest::scratchDir();
    ASSERT_EQ(runBatch(dir, sweepArgs("s.csv")).status, 0);
    const std::string before = filetest::readBytes(dir / "s.csv");
    const std::vector<std::vector<std::string>> others = {
        with(sweepArgs("s.csv"), {"--repeats", "2"}),  // other columns? no: other seeds
        {"sweep", "--ndf", FIXTURES + "/three.ndf", "--train", FIXTURES + "/three.ptt", "--input",
         FIXTURES + "/threei.ptt", "--out", "s.csv", "--r2", "1.5,2.5,3.5", "--epochs", "1:2:1",
         "--tests", "2", "--seed", "43"},
    };
    for (const auto& args : others) {
        const BatchRun r = runBatch(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("s.csv"), std::string::npos) << r.err;
        EXPECT_EQ(filetest::readBytes(dir / "s.csv"), before);
    }
    std::ofstream(dir / "t.csv", std::ios::binary) << "name,value\n";
    const BatchRun foreign = runBatch(dir, sweepArgs("t.csv"));
    EXPECT_EQ(foreign.status, 1);
    EXPECT_EQ(filetest::readBytes(dir / "t.csv"), "name,value\n");
}

// A row whose figures are not numbers from 0 to 100 (the seconds: not a number of 0 or more) is
// no row of this sweep: the command says so and leaves the file as it was. A "-0.0000" of an
// older build is a zero.
TEST(SweepProgram, ARowWhoseFiguresAreNotPercentagesIsNotThisSweeps) {
    const fs::path dir = filetest::scratchDir();
    ASSERT_EQ(runBatch(dir, sweepArgs("s.csv")).status, 0);
    const std::vector<std::string> rows = lines(filetest::readBytes(dir / "s.csv"));
    // Field counted from the end of the row (1: seconds ... 7: avg_correct), its new text.
    const struct {
        size_t fromEnd;
        const char* text;
        bool accepted;
    } cases[] = {{5, "x", false},    {7, "500", false}, {6, "-7", false},    {4, "1e300", false},
                 {7, "inf", false},  {7, "nan", false}, {3, "0x1p3", false}, {2, "100.5", false},
                 {1, "-1", false},   {7, "", false},    {6, "1.2.3", false}, {5, "-0.0000", true},
                 {1, "1234.5", true}};
    for (const auto& c : cases) {
        std::vector<std::string> fields;
        std::stringstream row(rows[1]);
        for (std::string field; std::getline(row, field, ',');)
            fields.push_back(field);
        fields[fields.size() - c.fromEnd] = c.text;
        std::string text = rows[0] + "\n";
        for (size_t i = 0; i < fields.size(); ++i)
            text += (i ? "," : "") + fields[i];
        text += "\n";
        filetest::writeBytes(dir / "r.csv", text);
        const BatchRun r = runBatch(dir, sweepArgs("r.csv"));
        if (c.accepted) {
            EXPECT_EQ(r.status, 0) << c.text << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_NE(r.err.find("line 2 of r.csv is no row of this sweep"), std::string::npos)
            << c.text << ": " << r.err;
        EXPECT_EQ(filetest::readBytes(dir / "r.csv"), text) << c.text;
    }
}

// Ctrl-C (or SIGTERM) ends a sweep with its scratch folder removed, its workers ended, a note
// on how to go on, and the rows done in the CSV.
TEST(SweepProgram, AnInterruptedSweepRemovesItsScratchFolderAndSaysHowToGoOn) {
    const fs::path dir = filetest::scratchDir();
    for (const int signal : {SIGINT, SIGTERM}) {
        const fs::path tmp = dir / "tmp";
        fs::remove_all(tmp);
        fs::create_directory(tmp);
        fs::remove(dir / "i.csv");
        std::vector<std::string> args = {BATCH};
        for (const std::string& arg : sweepArgs("i.csv"))
            args.push_back(arg);
        // Two thousand points: far more than run before the signal.
        args[args.size() - 7] = "0.5:20.49:0.01";
        args.insert(args.end(), {"--workers", "2"});
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(SIGINT, SIG_DFL);
            setenv("TMPDIR", tmp.c_str(), 1);
            if (chdir(dir.c_str()) != 0) _exit(126);
            const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, 2);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Interrupted once a few rows are in.
        for (int wait = 0; wait < 2000 && lines(filetest::readBytes(dir / "i.csv")).size() < 4;
             ++wait)
            usleep(5000);
        EXPECT_FALSE(fs::is_empty(tmp));
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(fs::is_empty(tmp)) << signal;
        EXPECT_EQ(filetest::readBytes(dir / "err.txt"),
                  "dorv-batch: sweep interrupted; the points done are in i.csv: run the same "
                  "command again to go on\n");
        const std::vector<std::string> rows = lines(filetest::readBytes(dir / "i.csv"));
        EXPECT_GE(rows.size(), 4u);
        EXPECT_LT(rows.size(), 2001u);
    }
}

TEST(SweepProgram, BadUsageExitsTwo) {
    const fs::path dir = filetest::scratchDir();
    const std::string ndf = FIXTURES + "/three.ndf";
    const std::string train = FIXTURES + "/three.ptt";
    const std::string input = FIXTURES + "/threei.ptt";
    const std::vector<std::string> base = {"sweep",   "--ndf", ndf,     "--train", train,
                                           "--input", input,   "--out", "x.csv"};
    const std::vector<std::vector<std::string>> cases = {
        {"sweep", "--ndf", ndf, "--train", train, "--input", input},  // no --out
        with(base, {"--r2", "3:1:1"}),
        with(base, {"--r2", "1:2"}),  // a plain range without --random
        with(base, {"--r3", "1"}),    // the net has two modules
        with(base, {"--r9", "1"}),
        with(base, {"--r2", "1", "--r2", "2"}),
        with(base, {"--tests", "0"}),
        with(base, {"--workers", "x"}),
        with(base, {"--r2"}),
        with(base, {"--r2", "1,2", "--best", "x.csv"}),  // one file for two outputs
        with(base, {"--r2", "1,2", "--best", ndf}),      // the best net over the definition
        with(base, {"--plot", "f.png"}),                 // nothing varies
        with(base, {"--r1", "1,2", "--r2", "1,2", "--q1", "1,2", "--plot", "f.png"}),
    };
    for (const auto& args : cases) {
        const BatchRun r = runBatch(dir, args);
        EXPECT_EQ(r.status, 2) << args.back() << ": " << r.err;
        EXPECT_NE(r.err.find("usage: dorv-batch sweep"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "x.csv"));
}

TEST(SweepProgram, TheBestNetIsTheBestPointsAndTheFigureIsWritten) {
    const fs::path dir = filetest::scratchDir();
    const BatchRun r =
        runBatch(dir, with(sweepArgs("b.csv"), {"--best", "BEST.NET", "--plot", "b.png"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[1], "rank point r2 epochs avg+ avg- avg? best+ best-");
    // The best point's Best figures are what its best net recognises.
    std::istringstream best(out[2]);
    std::string rank, point, r2, epochs, avgCorrect, avgIncorrect, avgUndecided, bestCorrect,
        bestIncorrect;
    best >> rank >> point >> r2 >> epochs >> avgCorrect >> avgIncorrect >> avgUndecided >>
        bestCorrect >> bestIncorrect;
    EXPECT_EQ(rank, "1");
    EXPECT_EQ(out.back(), "Best net (point " + point + ") written to BEST.NET");
    const BatchRun recognised =
        runBatch(dir, {"recognize", "--net", "BEST.NET", "--train", FIXTURES + "/three.ptt",
                       "--input", FIXTURES + "/threei.ptt"});
    ASSERT_EQ(recognised.status, 0) << recognised.err;
    EXPECT_EQ(lines(recognised.out).back(), "Last + " + bestCorrect + " - " + bestIncorrect);
    // The figure: a 640 x 480 PNG.
    const std::string png = filetest::readBytes(dir / "b.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 640);
    EXPECT_EQ(be32(20), 480);
}

TEST(SweepProgram, RepeatsAreRankedByTheirMeanWithItsStandardError) {
    const fs::path dir = filetest::scratchDir();
    const BatchRun r = runBatch(
        dir, {"sweep", "--ndf", FIXTURES + "/three.ndf", "--train", FIXTURES + "/three.ptt",
              "--input", FIXTURES + "/threei.ptt", "--out", "m.csv", "--r1", "6,4,3", "--repeats",
              "3", "--tests", "2", "--seed", "1", "--best", "M.NET"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each cell's figures from its three rows of the CSV.
    struct Cell {
        int first;
        std::string r1;
        double mean, se, meanIncorrect;
        std::string bestPoint;
    };
    std::vector<Cell> cells;
    const std::vector<std::string> rows = lines(filetest::readBytes(dir / "m.csv"));
    ASSERT_EQ(rows.size(), 10u);
    for (int c = 0; c < 3; ++c) {
        double correct[3], incorrect[3];
        std::string r1;
        std::string bestPoint;
        double bestFigure = -1;
        for (int k = 0; k < 3; ++k) {
            std::vector<std::string> f;
            std::istringstream in(rows[static_cast<size_t>(1 + 3 * c + k)]);
            for (std::string field; std::getline(in, field, ',');)
                f.push_back(field);
            r1 = f[1];
            correct[k] = std::stod(f[11]);
            incorrect[k] = std::stod(f[12]);
            if (correct[k] > bestFigure) {
                bestFigure = correct[k];
                bestPoint = f[0];
            }
        }
        const double mean = (correct[0] + correct[1] + correct[2]) / 3;
        double squares = 0;
        for (double x : correct)
            squares += (x - mean) * (x - mean);
        cells.push_back({3 * c, r1, mean, std::sqrt(squares / 2) / std::sqrt(3.0),
                         (incorrect[0] + incorrect[1] + incorrect[2]) / 3, bestPoint});
    }
    std::sort(cells.begin(), cells.end(),
              [](const Cell& a, const Cell& b) { return a.mean > b.mean; });
    ASSERT_GT(cells[0].mean, cells[1].mean) << "the fixture no longer separates the cells";
    ASSERT_GT(cells[1].mean, cells[2].mean) << "the fixture no longer separates the cells";
    ASSERT_GT(cells[0].se, 0.0);

    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[1], "rank points r1 avg+ se+ avg- avg? best+ best-");
    for (size_t rank = 0; rank < 3; ++rank) {
        const Cell& c = cells[rank];
        char start[160];
        std::snprintf(start, sizeof start, "%zu %d-%d %s %.4f %.4f %.4f ", rank + 1, c.first,
                      c.first + 2, c.r1.c_str(), c.mean, c.se, c.meanIncorrect);
        EXPECT_EQ(out[2 + rank].substr(0, std::strlen(start)), start);
    }
    // The best net is that of the best repeat of the best cell.
    EXPECT_EQ(out[5], "Best net (point " + cells[0].bestPoint + ") written to M.NET");
}

TEST(ConfusionProgram, TheTableAgreesWithTheAnswersPrinted) {
    const fs::path dir = filetest::scratchDir();
    ASSERT_EQ(runBatch(dir, {"train", "--ndf", FIXTURES + "/three.ndf", "--train",
                             FIXTURES + "/three.ptt", "--out", "T.NET", "--seed", "3"})
                  .status,
              0);
    const BatchRun r =
        runBatch(dir, {"recognize", "--net", "T.NET", "--train", FIXTURES + "/three.ptt", "--input",
                       FIXTURES + "/threei.ptt", "--confusion", "c.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 6u + 1 + 4);  // answers, Last, the table's header and three rows
    // Count the printed answers by hand into the table's layout.
    int counts[3][5] = {};
    for (int i = 0; i < 6; ++i) {
        const int answer = std::stoi(out[static_cast<size_t>(i)].substr(2));
        counts[i / 2][answer >= 0 ? answer : answer == -1 ? 3 : 4] += 1;
    }
    std::string expected = "category,0,1,2,none,several\n";
    for (int c = 0; c < 3; ++c) {
        expected += std::to_string(c);
        for (int a = 0; a < 5; ++a)
            expected += "," + std::to_string(counts[c][a]);
        expected += "\n";
    }
    EXPECT_EQ(filetest::readBytes(dir / "c.csv"), expected);
    EXPECT_EQ(out[7], "true \\ answer       0       1       2    none several");
}

}  // namespace
