// The progress line: its text, and that a long test in a terminal shows it while one writing
// into a file stays quiet.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "batch/progress.h"

namespace {

TEST(Progress, TextShowsDoneBestAndTimeLeft) {
    EXPECT_EQ(progressText("tests", 0, 5, false, 0, 0, -1), "tests 0/5  left ?");
    EXPECT_EQ(progressText("points", 12, 48, true, 90.0f, 6.6666667f, 3725),
              "points 12/48  best + 90.0000 - 6.6667  left 1:02:05");
    EXPECT_EQ(progressText("tests", 3, 3, true, 100.0f, 0.0f, 0),
              "tests 3/3  best + 100.0000 - 0.0000  left 0:00:00");
}

const std::string BATCH = std::string(DORV_BINARY_DIR) + "/dorv-batch";
const std::string FIXTURES = DORV_FIXTURE_DIR;

// Runs a three-test series with standard error on a terminal; everything written to it.
std::string seriesOnTerminal(const std::string& dir) {
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        // Standard output to a file: only the progress line reaches the terminal.
        if (freopen("stdout.txt", "w", stdout) == nullptr) _exit(127);
        execl(BATCH.c_str(), BATCH.c_str(), "test", "--ndf", (FIXTURES + "/three.ndf").c_str(),
              "--train", (FIXTURES + "/three.ptt").c_str(), "--input",
              (FIXTURES + "/threei.ptt").c_str(), "--tests", "3", "--epochs", "1", "--seed", "5",
              "--log", "P.LOG", "--best", "P.NET", static_cast<char*>(nullptr));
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
    waitpid(pid, &status, 0);
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return seen;
}

TEST(Progress, ASeriesInATerminalShowsItsLineAndClearsIt) {
    const std::string dir = std::string(DORV_BINARY_DIR) + "/test-scratch/Progress.Terminal";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    const std::string seen = seriesOnTerminal(dir);
    EXPECT_NE(seen.find("\rtests 0/3  left ?\033[K"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\rtests 3/3  best + "), std::string::npos) << seen;
    // Cleared at the end: the last thing written erases the line.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.substr(seen.size() - 4), "\r\033[K");
}

}  // namespace
