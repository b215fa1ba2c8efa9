// The 'Tester Panel': in Tester mode it takes the Explorer panel's place below the network
// window. It shows the pattern files, the logbook and net file the Tester writes, the Last,
// Average and Best recognition figures, the number of epochs, the number of tests and the test in
// progress, and the TEST button. The Tester controller decides what clicks do.
#pragma once

#include "gui/windows.h"

// Click areas of the panel's own fields.
constexpr Rect TESTER_TEST_BUTTON{255, 430, 300, 445};
constexpr Rect TESTER_LOG_FILE_AREA{212, 303, 342, 315};
constexpr Rect TESTER_NET_FILE_AREA{212, 316, 342, 328};
constexpr Rect TESTER_NUM_TESTS_AREA{212, 382, 342, 394};

// The window, the TEST button and every box, in the order file box, files box, recognition box,
// epochs box, tests box.
void drawTesterPanel();
// The '.LOG file' and '.NET file' names.
void drawTesterFilesBox();
// Last, Average and Best, each with +, - and the undecided share.
void drawRecognitionBox();
// 'Current test', then the 'Num. of tests' value.
void drawTestsBox();
// The 'Num. of tests' value area alone.
void drawNumOfTestsValue();
