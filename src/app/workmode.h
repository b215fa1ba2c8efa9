// The work-mode state: the settings of the Explorer and the Tester, read and written by the
// controllers, the editors, the panels, the runs and the load and save commands; and the one
// auto-repeat rule every stepping field follows while a mouse button is held.
#pragma once

#include <cstdint>
#include <string>

enum NetInput : int16_t { TRAIN_PTT = 0, TRAIN_FILE = 1, INPUT_PTT = 2, INPUT_FILE = 3 };
enum TrainType : int16_t { TRAIN_PATTERN = 0, TRAIN_MODULE = 1, TRAIN_NET = 2 };
enum DisplayType : int16_t { GRAPHIC = 0, NUMERICAL = 1 };  // any non-zero value is numerical

// Which field is being stepped while a mouse button is held (3 is not used).
enum AutoRepeat : int16_t {
    REPEAT_IDLE = 0,
    REPEAT_PAGE = 1,
    REPEAT_EPOCHS = 2,
    REPEAT_ALPHA = 4,
    REPEAT_DECISION = 5,
    REPEAT_CELL = 6,
    REPEAT_TESTS = 7,
};

struct ExplorerState {
    int16_t currentModule;     // 'Current module', 1 .. number of modules
    int16_t netInput;          // 'Net input' (NetInput)
    int16_t trainType;         // 'Train type' (TrainType)
    int16_t displayType;       // 'Display type :' 0 graphic, else numerical
    int16_t sPlaneDisplaying;  // 'S-plane displaying', 0 off
    int16_t cPlaneDisplaying;  // 'C-plane displaying', 0 off
    int16_t weightDisplaying;  // 'Weight displaying', 0 off
    int16_t epochs;            // 'Num. of epoches', 1 .. 10000
    int16_t currentPattern;    // 0-based index into the set selected by netInput
    int16_t statsValid;        // 1 when the recognition statistics can be computed
    int16_t autoRepeat;        // AutoRepeat
};

struct TesterState {
    int16_t numTests;     // 'Num. of tests', 1 .. 999
    int16_t currentTest;  // 0 when no series runs, else 1 .. numTests
    // '.LOG file' and '.NET file': the file the series writes, as chosen in the file dialog (its
    // full path; the start values are bare names in the current directory). The panel and the
    // logbook show the bare name.
    std::string logFileName;
    std::string netFileName;
};

extern ExplorerState explorerState;
extern TesterState testerState;

// The start values of start-up.
void resetExplorerState();
void resetTesterState();

// True when a pass of an event loop may step a field with this repeat value.
bool fieldMayStep(AutoRepeat field);
// After a field changed and redrew its value: the 65 ms pause, and the first 200 ms more when the
// repeat was idle, which then becomes the field's own.
void autoRepeatPause(AutoRepeat field);
// A pass that finds no button down ends any repeat.
void autoRepeatButtonsUp();
