/*
 * Shows a one-line progress display on standard error, and for a Tester series feeds it from the
 * engine's callbacks. progressText formats the line, and ProgressLine rewrites it in place while
 * skipping repeated or too-frequent text. TestProgress installs onSeriesProgress and onSeriesError
 * for its lifetime and keeps the previous callbacks in the file-level seriesProgress record. Its
 * destructor puts those callbacks back.
 */
#include "batch/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "engine/callbacks.h"
#include "engine/recognition.h"
#include "engine/run_clock.h"
#include "engine/runs.h"
#include "engine/work_state.h"

namespace {

constexpr auto THROTTLE = std::chrono::milliseconds(200);

}  // namespace

// Example: "tests", 3, 10, no best and 3725 seconds left give "tests 3/10  left 1:02:05". Each
// later snprintf appends at offset n, the length written so far.
std::string progressText(const char* unit, int done, int total, bool haveBest, float bestCorrect,
                         float bestIncorrect, int64_t leftSeconds) {
    char text[160];
    int n = std::snprintf(text, sizeof text, "%s %d/%d", unit, done, total);
    if (haveBest) {
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "  best + %.4f - %.4f",
                           static_cast<double>(bestCorrect), static_cast<double>(bestIncorrect));
    }
    if (leftSeconds < 0) {
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "  left ?");
    } else {
        // 3725 s: 3725/3600 = 1 hour, 3725%3600 = 125, 125/60 = 2 minutes, 3725%60 = 5 seconds.
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "  left %lld:%02d:%02d",
                      static_cast<long long>(leftSeconds / 3600),
                      static_cast<int>(leftSeconds % 3600 / 60),
                      static_cast<int>(leftSeconds % 60));
    }
    return text;
}

ProgressLine::ProgressLine() : on_(isatty(STDERR_FILENO) != 0) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::show(const std::string& text, bool throttled) {
    // Text identical to what is on screen is not redrawn, even when unthrottled.
    if (!on_ || (drawn_ && text == text_)) return;
    const auto now = std::chrono::steady_clock::now();
    // Unthrottled calls always draw. last_ moves only when something is drawn, so a burst of
    // throttled calls cannot keep postponing the next one.
    if (throttled && drawn_ && now - last_ < THROTTLE) return;
    last_ = now;
    // Carriage return, the text, then erase to the end of the line.
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    std::fflush(stderr);
    drawn_ = true;
    text_ = text;
}

void ProgressLine::clear() {
    // Resetting drawn_ makes the next show draw even if its text equals the text before the clear.
    if (!on_ || !drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}

// ---------------------------------------------------------------- the series
namespace {

struct SeriesProgress {
    ProgressLine* line = nullptr;
    int tests = 0;
    int done = 0;
    void (*previousProgress)(const RunProgress&) = nullptr;
    void (*previousError)(const std::string&) = nullptr;
};

// The callbacks are plain function pointers and cannot capture state, so they reach the line and
// the counts through this record.
SeriesProgress seriesProgress;

void showSeriesProgress(bool throttled) {
    const RecognitionStats& s = recognitionStats;
    int64_t left = -1;
    // left stays -1, shown as "?", until there is an estimate. It is clamped to 0 once the elapsed
    // time exceeds the estimate.
    if (estimatedRunSeconds > 0) {
        const int64_t elapsed = int64_t{calendarSeconds32()} - runStartSeconds;
        left = std::max<int64_t>(0, int64_t{estimatedRunSeconds} - elapsed);
    }
    seriesProgress.line->show(
        progressText("tests", seriesProgress.done, seriesProgress.tests, seriesProgress.done > 0,
                     s.bestCorrect, s.bestIncorrect, left),
        throttled);
}

void onSeriesProgress(const RunProgress& progress) {
    switch (progress.event) {
        case SERIES_TEST:
            // value minus one tests are shown as done: value 3 shows 2.
            seriesProgress.done = progress.value - 1;
            showSeriesProgress(false);
            break;
        case SERIES_STATISTICS:
            // Also reported once before the first test, with nothing done yet.
            if (testerRunning) seriesProgress.done = testerState.currentTest;
            showSeriesProgress(false);
            break;
        case RUN_ESTIMATE:
            showSeriesProgress(false);
            break;
        case RUN_PATTERN:
        case RUN_EPOCH:
            // Pattern and epoch events come often, so they go through the 200 ms throttle.
            showSeriesProgress(true);
            break;
        default:
            break;
    }
}

// A message during the series goes on a line of its own.
void onSeriesError(const std::string& message) {
    seriesProgress.line->clear();
    if (seriesProgress.previousError != nullptr) {
        seriesProgress.previousError(message);
    } else {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

}  // namespace

TestProgress::TestProgress(int tests) {
    // When standard error is not a terminal, nothing is hooked. The destructor then finds another
    // line pointer and leaves the callbacks alone.
    if (!line_.shown()) return;
    seriesProgress =
        SeriesProgress{&line_, tests, 0, engineCallbacks.progress, engineCallbacks.reportError};
    engineCallbacks.progress = onSeriesProgress;
    engineCallbacks.reportError = onSeriesError;
}

TestProgress::~TestProgress() {
    // Only the instance whose line is recorded restores the callbacks.
    if (seriesProgress.line != &line_) return;
    line_.clear();
    engineCallbacks.progress = seriesProgress.previousProgress;
    engineCallbacks.reportError = seriesProgress.previousError;
    // The record is reset so that it no longer points at this object's line once it is destroyed.
    seriesProgress = SeriesProgress{};
}
