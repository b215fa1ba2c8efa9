// The engine's callbacks as the window answers them: the Running Information window and the
// Net Input window for the progress of a run, the Tester panel's boxes during a series, the
// keyboard for Escape, stdout and the text screen for listings with their pauses, message boxes
// for failures, the fatal memory exit, and the platform's clock.
#pragma once

// The Tester panel's boxes a series redraws while it runs; null while no Tester panel is shown.
struct SeriesDisplay {
    void (*drawRecognitionBox)() = nullptr;  // the six percentages
    void (*drawTestsBox)() = nullptr;        // 'Num. of tests' and 'Current test'
};
extern SeriesDisplay seriesDisplay;

// Installs the window's answers into engineCallbacks (start-up, and the tests of the screens).
void installWindowCallbacks();
