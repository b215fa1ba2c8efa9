// The work-mode state: the settings of the Explorer and the Tester. The controllers, the
// editors and the panels change them; the runs of the engine read what they need of them
// (current module and pattern, net input, epochs, the listing switches, the number of tests).
#pragma once

#include <cstdint>
#include <string>

enum NetInput : int16_t { TRAIN_PTT = 0, TRAIN_FILE = 1, INPUT_PTT = 2, INPUT_FILE = 3 };
enum TrainType : int16_t { TRAIN_PATTERN = 0, TRAIN_MODULE = 1, TRAIN_NET = 2 };
enum DisplayType : int16_t { GRAPHIC = 0, NUMERICAL = 1 };  // any non-zero value is numerical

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
};

struct TesterState {
    int16_t numTests;     // 'Num. of tests', 1 .. 999
    int16_t currentTest;  // 0 when no series runs, else 1 .. numTests
    // '.LOG file' and '.NET file': the files the series writes, as chosen in the file dialog
    // (full paths; the start values are bare names in the current directory). The panel and the
    // logbook show the bare names.
    std::string logFileName;
    std::string netFileName;
};

extern ExplorerState explorerState;
extern TesterState testerState;

struct PatternSet;

// 'Net input': TRAIN_PTT and TRAIN_FILE select the train set, the others the input set;
// TRAIN_FILE and INPUT_FILE take the whole file, the others the current pattern.
bool netInputSelectsTrainSet(int16_t netInput);
bool netInputTakesWholeFile(int16_t netInput);
// The set explorerState.netInput selects.
PatternSet& netInputPatterns();

// The start values of start-up.
void resetExplorerState();
void resetTesterState();
