// The window's answers to the engine's callbacks.
#include "app/window_callbacks.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/callbacks.h"
#include "engine/run_clock.h"
#include "engine/runs.h"
#include "gui/screen.h"
#include "gui/windows.h"
#include "panels/pattern_view.h"
#include "panels/running_info.h"
#include "platform/input.h"
#include "platform/textscreen.h"

SeriesDisplay seriesDisplay;

namespace {

// The rows of a run's own window, and of the Tester's window, which stays open for a series.
constexpr RunRows NET_TRAINING_ROWS = ROW_TRAINED_MODULE | ROW_EPOCH_COUNT | ROW_CURRENT_PATTERN;
constexpr RunRows FILE_RECOGNITION_ROWS = ROW_RECOGNITION | ROW_CURRENT_PATTERN;
constexpr RunRows SERIES_ROWS =
    ROW_CURRENT_TEST | ROW_TRAINED_MODULE | ROW_EPOCH_COUNT | ROW_CURRENT_PATTERN;

constexpr uint8_t LISTING_ATTRIBUTE = 0x07;  // light grey on black

// The screen beneath the window that is open: a run's own, or the series'.
SavedArea openRunWindow;
// The cursor stays hidden while a series' window is open: from the event that opens it to the
// one that closes it, which are two calls of the progress callback.
std::optional<CursorHidden> seriesCursor;

void redraw(void (*draw)()) {
    if (draw != nullptr) draw();
}

void closeWindow() {
    restoreArea(RUNNING_INFO_X, RUNNING_INFO_Y, std::move(openRunWindow));
}

// In the Tester's window: the rows of a training phase, the pattern total that of the train set.
void showSeriesTrainingRows(int patterns) {
    showActivity(ACTIVITY_TRAIN);
    drawTrainedModuleRow(ROW_TRAINED_MODULE);
    drawEpochCountRow(ROW_EPOCH_COUNT);
    drawCurrentPatternRow(ROW_CURRENT_PATTERN, patterns);
}

// In the Tester's window: the rows of a recognition phase.
void showSeriesRecognitionRows(int patterns) {
    showActivity(ACTIVITY_RECOGNITION);
    {
        const CursorHidden hidden;
        fillRect(Rect{218, 148, 281, 161}, LIGHTBLUE);
        fillRect(Rect{218, 161, 281, 174}, LIGHTBLUE);
    }
    drawTrainedModuleRow(0);
    drawEpochCountRow(0);
    drawCurrentPatternRow(ROW_CURRENT_PATTERN, patterns);
}

void showRunProgress(const RunProgress& progress) {
    switch (progress.event) {
        case RUN_TRAINING_OPENS:
            if (testerRunning) {
                showSeriesTrainingRows(progress.total);
            } else {
                openRunWindow = openRunningInformation(NET_TRAINING_ROWS);
            }
            break;
        case RUN_RECOGNITION_OPENS:
            if (testerRunning) {
                showSeriesRecognitionRows(progress.total);
            } else {
                openRunWindow = openRunningInformation(FILE_RECOGNITION_ROWS);
            }
            break;
        case RUN_CLOSES:
            if (!testerRunning) closeWindow();
            break;
        case RUN_TRAINED_MODULE:
            showTrainedModule(progress.value);
            break;
        case RUN_EPOCH:
            showEpochCount(progress.value);
            break;
        case RUN_PATTERN:
            showCurrentPattern(progress.value);
            break;
        case RUN_MODULE:
            showCurrentModule(progress.value, progress.total);
            showElapsedTime(runStartSeconds, calendarSeconds32());
            break;
        case RUN_ESTIMATE:
            showEstimatedTime(0, estimatedRunSeconds);
            break;
        case RUN_NET_INPUT:
            drawNetInputPattern();
            break;
        case SERIES_OPENS:
            seriesCursor.emplace();
            openRunWindow = openRunningInformation(SERIES_ROWS);
            break;
        case SERIES_TEST:
            showCurrentTest(progress.value);
            redraw(seriesDisplay.drawTestsBox);
            break;
        case SERIES_STATISTICS:
            redraw(seriesDisplay.drawRecognitionBox);
            break;
        case SERIES_TESTS_BOX:
            redraw(seriesDisplay.drawTestsBox);
            break;
        case SERIES_CLOSES:
            closeWindow();
            seriesCursor.reset();
            break;
    }
}

bool takeKeys() {
    bool escape = false;
    while (keyAvailable()) {
        if (readKey() == KEY_ESCAPE) escape = true;
    }
    return escape;
}

void writeListingText(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (textModeActive()) textWrite(text, LISTING_ATTRIBUTE);
}

// A key or a mouse click goes on; Escape or both buttons together cancel.
int waitForListingKey() {
    std::fflush(stdout);
    while (!keyAvailable()) {
        const int16_t buttons = mouseButtons();
        if (buttons != MOUSE_NONE) return finishClick(buttons) == MOUSE_BOTH ? 1 : 0;
    }
    return readKey() == KEY_ESCAPE ? 1 : 0;
}

// The box needs the pointer for its OK button, so a hidden cursor is shown for it and hidden
// again (the reverse of a guard); the cursor is left as it was found.
void reportWithCursor(const std::string& message) {
    const bool hidden = !mouseDriverCursorVisible();
    if (hidden) showMouse();
    reportError(message);
    if (hidden) hideMouse();
}

void endForMemory(const std::string& message, int code) {
    fatalMemoryExit(message, code);
}

uint32_t platformTimerTicks() {
    return timerTicks();
}

}  // namespace

void installWindowCallbacks() {
    engineCallbacks.progress = showRunProgress;
    engineCallbacks.takeKeys = takeKeys;
    engineCallbacks.listingText = writeListingText;
    engineCallbacks.listingPause = waitForListingKey;
    engineCallbacks.reportError = reportWithCursor;
    engineCallbacks.memoryExhausted = endForMemory;
    engineCallbacks.calendarSeconds = calendarSeconds;
    engineCallbacks.timerTicks = platformTimerTicks;
}
