// The one narrow record through which the engine and the file readers reach the world around
// them: the progress of a run, the Escape key, the listing text and its pauses, the messages
// the user must see, a memory shortage and the clock. The window installs the Running
// Information window, message boxes and the text screen; dorv-batch installs plain terminal
// output; tests install recorders. Unset entries fall back to quiet defaults (see each entry).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a run reports as it goes.
enum RunEvent : int16_t {
    RUN_TRAINING_OPENS,     // trainNet begins; in a series the Tester's window shows its rows
    RUN_RECOGNITION_OPENS,  // recogniseFile begins (same rule)
    RUN_CLOSES,             // the run ended or was cancelled: its own window goes back
    RUN_TRAINED_MODULE,     // value: the module now trained (1-based)
    RUN_EPOCH,              // value: the epoch (1-based)
    RUN_PATTERN,            // value: the pattern (1-based) of the run's set
    RUN_MODULE,             // value: the module computed, total: the modules to compute; elapsed
    RUN_ESTIMATE,           // estimatedRunSeconds has a new value to show
    RUN_NET_INPUT,          // the pattern on the input layer changed: show it
    SERIES_OPENS,           // a series begins: its window opens (cursor hidden while it runs)
    SERIES_TEST,            // value: the test of a series that begins; the test counter changed
    SERIES_STATISTICS,      // the series' figures changed (Last, Average, Best)
    SERIES_TESTS_BOX,       // the series' test counter changed after the series
    SERIES_CLOSES,          // the series ended: its window goes back
};

struct RunProgress {
    RunEvent event;
    int value = 0;  // see the event
    int total = 0;  // RUN_MODULE: the modules to compute; the opening events: the pattern total
};

struct EngineCallbacks {
    // Progress of a run. Default: nothing.
    void (*progress)(const RunProgress& progress) = nullptr;
    // Takes every waiting key; true when an Escape was among them. Polled between planes and
    // between S-column positions, and before an action to discard old keys. Default: false.
    bool (*takeKeys)() = nullptr;
    // Listing text (writes to standard output when unset), and the pause after a listed plane
    // or mask: 1 when the user cancelled there, else 0 (default: no pause).
    void (*listingText)(std::string_view text) = nullptr;
    int (*listingPause)() = nullptr;
    // A failure the user must see, in the program's own words. Default: one line on standard
    // error.
    void (*reportError)(const std::string& message) = nullptr;
    // A memory shortage that ends the program with `code` after its message; it must not
    // return (when it does, std::bad_alloc is thrown). Default: the message on standard error
    // and std::bad_alloc.
    void (*memoryExhausted)(const std::string& message, int code) = nullptr;
    // The clock: calendar seconds, and timer ticks since local midnight (1193182 / 65536 a
    // second). Default: the system clock.
    long long (*calendarSeconds)() = nullptr;
    uint32_t (*timerTicks)() = nullptr;
};

extern EngineCallbacks engineCallbacks;

// The entries as the engine calls them, each with its default.
void reportRunProgress(RunEvent event, int value = 0, int total = 0);
bool escapeAmongWaitingKeys();
void discardWaitingKeys();
void emitListingText(std::string_view text);
int waitListingPause();
void reportEngineError(const std::string& message);
[[noreturn]] void engineMemoryExhausted(const std::string& message, int code);
long long engineCalendarSeconds();
uint32_t engineTimerTicks();
