// Every output of every dorv-batch command, named as a user could name it by mistake: one of the
// command's inputs (by its name or through a link), a pipe, a directory, a dangling link, or a
// file on a full disk. The command refuses it before any work (exit 2) or writes it whole (a
// dangling link: the file it names), never hangs, never leaves a temporary file, and every
// input stays byte for byte as it was; on a full disk the old output stays whole and the
// message says writing failed, once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/batch_support.h"

namespace {

namespace fs = std::filesystem;

const std::string FIXTURES = DORV_FIXTURE_DIR;

// One output option of a command: the command line without it, and the options of its inputs.
struct OutputCase {
    std::vector<std::string> args;
    std::string option;
    std::vector<std::string> inputs;  // the input options, each followed by its file in args
};

const std::vector<std::string> SWEEP = {"sweep",   "--ndf",    "F.NDF", "--train", "T.PTT",
                                        "--input", "I.PTT",    "--r2",  "1,2",     "--tests",
                                        "1",       "--epochs", "1"};

std::vector<OutputCase> outputCases() {
    auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // (Seeded: the series' best net is written only when a test recognises a pattern.)
    const std::vector<std::string> test = {"test",    "--ndf",  "F.NDF",   "--train", "T.PTT",
                                           "--input", "I.PTT",  "--tests", "1",       "--epochs",
                                           "1",       "--seed", "1"};
    return {
        {{"train", "--ndf", "F.NDF", "--train", "T.PTT", "--epochs", "1"},
         "--out",
         {"--ndf", "--train"}},
        {{"recognize", "--net", "N.NET", "--train", "T.PTT", "--input", "I.PTT"},
         "--confusion",
         {"--net", "--train", "--input"}},
        {with(test, {"--best", "B.NET"}), "--log", {"--ndf", "--train", "--input"}},
        {with(test, {"--log", "L.LOG"}), "--best", {"--ndf", "--train", "--input"}},
        {SWEEP, "--out", {"--ndf", "--train", "--input"}},
        {with(SWEEP, {"--out", "S.CSV"}), "--best", {"--ndf", "--train", "--input"}},
        {with(SWEEP, {"--out", "S.CSV"}), "--plot", {"--ndf", "--train", "--input"}},
        {{"view", "--net", "N.NET", "--module", "1", "--train", "T.PTT", "--input", "I.PTT"},
         "--png",
         {"--net", "--train", "--input"}},
    };
}

// The file an input option names in `args`.
std::string fileOf(const std::vector<std::string>& args, const std::string& option) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) return args[i + 1];
    return "";
}

const char* const INPUTS[] = {"F.NDF", "T.PTT", "I.PTT", "N.NET"};

std::map<std::string, std::string> inputBytes(const fs::path& dir) {
    std::map<std::string, std::string> bytes;
    for (const char* name : INPUTS)
        bytes[name] = filetest::readBytes(dir / name);
    return bytes;
}

// The fixtures as the inputs, and a net trained on them.
fs::path inputsDir() {
    const fs::path dir = filetest::scratchDir();
    fs::copy_file(FIXTURES + "/three.ndf", dir / "F.NDF");
    fs::copy_file(FIXTURES + "/three.ptt", dir / "T.PTT");
    fs::copy_file(FIXTURES + "/threei.ptt", dir / "I.PTT");
    const BatchRun trained = runBatch(
        dir, {"train", "--ndf", "F.NDF", "--train", "T.PTT", "--epochs", "1", "--out", "N.NET"});
    EXPECT_EQ(trained.status, 0) << trained.err;
    return dir;
}

// No save left its temporary file behind.
bool noTemporaryIn(const fs::path& dir) {
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().filename().string().find(".dorvsave-") != std::string::npos) return false;
    return true;
}

TEST(OutputsProgram, AnOutputNamingAnInputAPipeOrADirectoryIsRefusedAndALinkFollowed) {
    const fs::path dir = inputsDir();
    const std::map<std::string, std::string> before = inputBytes(dir);
    ASSERT_EQ(mkfifo((dir / "PIPE").c_str(), 0600), 0);
    fs::create_directory(dir / "DIR");
    fs::create_symlink("T.PTT", dir / "LINK.PTT");  // a link to an input
    fs::create_directory(dir / "real");

    for (const OutputCase& c : outputCases()) {
        struct Target {
            std::string name;
            std::string message;  // expected in the refusal; empty: written
        };
        std::vector<Target> targets;
        for (const std::string& input : c.inputs)
            targets.push_back({fileOf(c.args, input), c.option + " and " + input});
        targets.push_back({"LINK.PTT", c.option + " and --train"});
        targets.push_back({"PIPE", c.option + " PIPE: not a regular file"});
        targets.push_back({"DIR", c.option + " DIR: a directory, not a file"});
        targets.push_back({"DANGLING", ""});
        for (const Target& target : targets) {
            if (target.name == "LINK.PTT" && fileOf(c.args, "--train").empty()) continue;
            const std::string what = c.args[0] + " " + c.option + " " + target.name;
            fs::remove(dir / "DANGLING");
            fs::remove_all(dir / "real");
            fs::create_directory(dir / "real");
            fs::create_symlink("real/NEW", dir / "DANGLING");
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {c.option, target.name});
            const auto start = std::chrono::steady_clock::now();
            const BatchRun run = runBatch(dir, args, "timeout 60 ");
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << what;
            if (target.message.empty()) {
                EXPECT_EQ(run.status, 0) << what << ": " << run.err;
                EXPECT_TRUE(fs::is_symlink(dir / "DANGLING")) << what;
                EXPECT_FALSE(filetest::readBytes(dir / "real" / "NEW").empty()) << what;
            } else {
                EXPECT_EQ(run.status, 2) << what << ": " << run.err;
                EXPECT_NE(run.err.find(target.message), std::string::npos)
                    << what << ": " << run.err;
                EXPECT_EQ(fs::status(dir / "PIPE").type(), fs::file_type::fifo);
                EXPECT_TRUE(fs::is_directory(dir / "DIR") && fs::is_empty(dir / "DIR")) << what;
            }
            EXPECT_TRUE(inputBytes(dir) == before) << what;
            EXPECT_TRUE(noTemporaryIn(dir)) << what;
        }
    }
}

// A small tmpfs, filled to the last byte after the old outputs were put there.
class FullDisk {
public:
    explicit FullDisk(const fs::path& where) : where_(where) {
        fs::create_directories(where_);
        mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=512k") == 0;
    }
    ~FullDisk() {
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    void fill() {
        const int fd = open((where_ / "FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        // The last partial block too.
        while (write(fd, "x", 1) > 0) {
        }
        close(fd);
    }

private:
    fs::path where_;
    bool mounted_ = false;
};

TEST(OutputsProgram, OnAFullDiskTheOldOutputStaysWholeAndWritingFailsOnce) {
    const fs::path dir = inputsDir();
    const std::map<std::string, std::string> before = inputBytes(dir);
    // The header of the sweep's CSV: a CSV holding only it is resumed, so rewritten.
    const std::vector<std::string> sweep = {"sweep",   "--ndf",    "F.NDF", "--train", "T.PTT",
                                            "--input", "I.PTT",    "--r2",  "1,2",     "--tests",
                                            "1",       "--epochs", "1"};
    ASSERT_EQ(runBatch(dir,
                       [&] {
                           auto args = sweep;
                           args.insert(args.end(), {"--out", "H.CSV"});
                           return args;
                       }())
                  .status,
              0);
    const std::string header = filetest::readBytes(dir / "H.CSV")
                                   .substr(0, filetest::readBytes(dir / "H.CSV").find('\n') + 1);
    FullDisk disk(dir / "full");
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Case {
        std::string output;  // in the full directory
        std::vector<std::string> args;
        std::string old;
    };
    auto sweepWith = [&](const std::vector<std::string>& more) {
        auto args = sweep;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const Case cases[] = {
        {"O.NET",
         {"train", "--ndf", "F.NDF", "--train", "T.PTT", "--epochs", "1", "--out", "full/O.NET"},
         "an old net\n"},
        {"O.CSV",
         {"recognize", "--net", "N.NET", "--train", "T.PTT", "--input", "I.PTT", "--confusion",
          "full/O.CSV"},
         "an old table\n"},
        {"O.PNG", {"view", "--net", "N.NET", "--module", "1", "--png", "full/O.PNG"}, "a picture"},
        {"S.CSV", sweepWith({"--out", "full/S.CSV"}), header},
        {"P.PNG", sweepWith({"--out", "P.CSV", "--plot", "full/P.PNG"}), "a figure"},
        {"B.NET", sweepWith({"--out", "B.CSV", "--best", "full/B.NET"}), "a best net\n"},
    };
    for (const Case& c : cases)
        filetest::writeBytes(dir / "full" / c.output, c.old);
    fs::create_directory(dir / "full" / "tmp");
    disk.fill();
    for (const Case& c : cases) {
        const BatchRun run = runBatch(dir, c.args, "timeout 60 ");
        EXPECT_EQ(run.status, 1) << c.output << ": " << run.err;
        const std::string message = "full/" + c.output + " file writing  error.";
        const size_t at = run.err.find(message);
        EXPECT_NE(at, std::string::npos) << c.output << ": " << run.err;
        EXPECT_EQ(run.err.find("error", at + message.size()), std::string::npos)
            << c.output << ": reported more than once: " << run.err;
        EXPECT_EQ(filetest::readBytes(dir / "full" / c.output), c.old) << c.output;
        EXPECT_TRUE(noTemporaryIn(dir)) << c.output;
        EXPECT_TRUE(inputBytes(dir) == before) << c.output;
    }
    // The points' logbooks on the full disk: every worker meets the failure, it is reported
    // once, and the scratch folder goes.
    const BatchRun points =
        runBatch(dir, sweepWith({"--r1", "1,2,3", "--workers", "3", "--out", "W.CSV"}),
                 "TMPDIR=full/tmp timeout 60 ");
    EXPECT_EQ(points.status, 1) << points.err;
    const size_t at = points.err.find("file writing  error.");
    EXPECT_NE(at, std::string::npos) << points.err;
    EXPECT_EQ(points.err.find("error", at + 20), std::string::npos) << points.err;
    EXPECT_TRUE(fs::is_empty(dir / "full" / "tmp"));
}

// The best net of a sweep replaces B.NET only once a new one exists: when no test of the best
// point recognises a pattern (an input file of blank patterns), the old B.NET stays.
TEST(OutputsProgram, SweepBestKeepsTheOldNetWhenThereIsNoNewOne) {
    const fs::path dir = inputsDir();
    const std::string blank = filetest::patternFile(8, 8, 6, std::string(6 * 9, '\0'));
    filetest::writeBytes(dir / "BLANK.PTT", blank);
    filetest::writeBytes(dir / "B.NET", "the old net\n");
    const BatchRun run = runBatch(
        dir, {"sweep", "--ndf", "F.NDF", "--train", "T.PTT", "--input", "BLANK.PTT", "--r2", "1,2",
              "--tests", "1", "--epochs", "1", "--out", "S.CSV", "--best", "B.NET"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no best net"), std::string::npos) << run.err;
    EXPECT_EQ(filetest::readBytes(dir / "B.NET"), "the old net\n");
    EXPECT_TRUE(noTemporaryIn(dir));
}

}  // namespace
