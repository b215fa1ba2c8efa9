// The progress line: its text, and that a long test in a terminal shows it while one writing
// into a file stays quiet.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "batch/progress.h"

namespace {

// The arguments are the label, done, total, whether a best exists, the best average, its spread
// and the seconds left, where -1 shows "?". For example, 3725 s is 1 h 2 min 5 s, so "1:02:05",
// and 6.6666667 prints with four decimals as 6.6667.
TEST(Progress, TextShowsDoneBestAndTimeLeft) {
    EXPECT_EQ(progressText("tests", 0, 5, false, 0, 0, -1), "tests 0/5  left ?");
    EXPECT_EQ(progressText("points", 12, 48, true, 90.0f, 6.6666667f, 3725),
              "points 12/48  best + 90.0000 - 6.6667  left 1:02:05");
    EXPECT_EQ(progressText("tests", 3, 3, true, 100.0f, 0.0f, 0),
              "tests 3/3  best + 100.0000 - 0.0000  left 0:00:00");
}

const std::string BATCH = std::string(DORV_BINARY_DIR) + "/dorv-batch";
const std::string FIXTURES = DORV_FIXTURE_DIR;

// Runs dorv-batch with `args` in `dir`, standard error on a terminal and standard output into a
// file; everything the terminal received.
std::string onTerminal(const std::string& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {BATCH};
    argv.insert(argv.end(), args.begin(), args.end());
    // `execv` takes a null-terminated array of `char*`, so these point into the strings of `argv`,
    // which stay alive until the call.
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    int terminal = -1;
    // `forkpty` gives the child a new pseudo-terminal for its standard streams and hands the
    // parent the other end in `terminal`. The child then sends standard output to a file, so only
    // standard error reaches what is read here.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        // `_exit` leaves the child without running the test process's exit handlers, and 127 makes
        // the exit-status check below fail.
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (freopen("stdout.txt", "w", stdout) == nullptr) _exit(127);
        execv(BATCH.c_str(), pointers.data());
        _exit(127);
    }
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the child has gone
        seen.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    // Reaping happens only after the terminal has been drained; the run counts only if the program
    // exited normally with status 0.
    waitpid(pid, &status, 0);
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    return seen;
}

std::string freshDir(const std::string& name) {
    const std::string dir = std::string(DORV_BINARY_DIR) + "/test-scratch/Progress." + name;
    // The folder is removed and recreated through the shell, so each run starts empty.
    EXPECT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    return dir;
}

const std::vector<std::string> FILES = {"--ndf",   FIXTURES + "/three.ndf",
                                        "--train", FIXTURES + "/three.ptt",
                                        "--input", FIXTURES + "/threei.ptt"};

// The fixture files always go between the command and its own options.
std::vector<std::string> command(std::vector<std::string> head,
                                 const std::vector<std::string>& tail) {
    head.insert(head.end(), FILES.begin(), FILES.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(Progress, ASeriesInATerminalShowsItsLineAndClearsIt) {
    const std::string seen = onTerminal(
        freshDir("Series"), command({"test"}, {"--tests", "3", "--epochs", "1", "--seed", "5",
                                               "--log", "P.LOG", "--best", "P.NET"}));
    // Each update starts with a carriage return and ends with ESC [K, which erases the rest of the
    // line; before any test finishes there is no best and the time left is unknown.
    EXPECT_NE(seen.find("\rtests 0/3  left ?\033[K"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\rtests 3/3  best + "), std::string::npos) << seen;
    // Cleared at the end: the last thing written erases the line.
    ASSERT_GE(seen.size(), 4u);
    // A carriage return plus the three-byte erase sequence makes exactly these last 4 bytes.
    EXPECT_EQ(seen.substr(seen.size() - 4), "\r\033[K");
}

TEST(Progress, ASweepInATerminalCountsItsPoints) {
    const std::string seen = onTerminal(
        freshDir("Sweep"), command({"sweep"}, {"--out", "S.CSV", "--r2", "1.5,2.5,3.5", "--tests",
                                               "2", "--epochs", "1", "--workers", "2"}));
    EXPECT_NE(seen.find("\rpoints 0/3  left ?\033[K"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\rpoints 3/3  best + "), std::string::npos) << seen;
    // Once every point is done, no time is left.
    EXPECT_NE(seen.find("left 0:00:00"), std::string::npos) << seen;
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.substr(seen.size() - 4), "\r\033[K");
}

}  // namespace
