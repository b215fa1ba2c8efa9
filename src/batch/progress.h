// The progress line of a long dorv-batch command: what is done of how much, the best figures so
// far and the time left, on one line of standard error rewritten in place. It shows only when
// standard error is a terminal; into a file or a pipe nothing is written.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The text of the line: "<unit> <done>/<total>  best + <c> - <i>  left <h>:<mm>:<ss>", the best
// part only once there is a best, the time left as "?" while unknown (a negative figure).
std::string progressText(const char* unit, int done, int total, bool haveBest, float bestCorrect,
                         float bestIncorrect, int64_t leftSeconds);

class ProgressLine {
public:
    ProgressLine();  // on when standard error is a terminal
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool shown() const { return on_; }
    // Rewrites the line; `throttled` lines are skipped when the last one is under 0.2 s old.
    void show(const std::string& text, bool throttled = false);
    // Clears the line (before other output, and at the end).
    void clear();

private:
    bool on_ = false;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
    std::string text_;  // the line shown
};

// The progress line of a Tester series (dorv-batch test): tests done, the Best figures and the
// time left by the estimate of the Running Information window (the whole series estimated from
// its first test, less the time elapsed). Installs itself as the engine's progress callback for
// its lifetime when standard error is a terminal; messages then clear the line first.
class TestProgress {
public:
    explicit TestProgress(int tests);
    ~TestProgress();
    TestProgress(const TestProgress&) = delete;
    TestProgress& operator=(const TestProgress&) = delete;

private:
    ProgressLine line_;
};
