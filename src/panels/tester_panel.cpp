// The Tester panel: layout and drawing.
#include "panels/tester_panel.h"

#include <cstdio>
#include <string>

#include "engine/recognition.h"
#include "engine/work_state.h"
#include "files/logbook.h"
#include "gui/buttons.h"
#include "gui/screen.h"
#include "panels/explorer_panel.h"

namespace {

constexpr Rect PANEL_RECT{15, 270, 353, 460};
constexpr Rect FILES_BOX{210, 300, 344, 330};
constexpr Rect RECOGNITION_BOX{27, 345, 200, 445};
constexpr Rect TESTS_BOX{210, 380, 344, 410};
// The value cell at the right of the first row of TESTS_BOX; drawNumOfTestsValue fills it before
// writing, so a shorter new number leaves no old digits behind.
constexpr Rect NUM_TESTS_VALUE_AREA{314, 380, 344, 395};

constexpr int FONT_SIZE = 4;
// Indexed by putStatisticsRow's row argument; COLUMN_X gives right edges, since the figures are
// written with RIGHT_TEXT.
constexpr int ROW_Y[3] = {388, 405, 423};     // Last, Average, Best
constexpr int COLUMN_X[3] = {125, 161, 198};  // +, -, ?

// Text vertically centred on y in the small font at size 4; the caller hides the cursor.
void putText(int x, int y, const std::string& text, int colour, int horizontal) {
    const DrawSettingsKept kept;
    selectSmallFont(FONT_SIZE, horizontal, CENTER_TEXT);
    setColour(colour);
    outTextXY(x, y, text);
}

void putLine(int x1, int y1, int x2, int y2, int colour) {
    const DrawSettingsKept kept;
    setColour(colour);
    line(x1, y1, x2, y2);
}

std::string percentText(float percent) {
    char text[32];
    // Rounds to a whole percent in at least three characters, so the right-aligned columns line
    // up; 87.6 gives " 88%".
    std::snprintf(text, sizeof text, "%3.0f%%", static_cast<double>(percent));
    return text;
}

std::string numberText(int value) {
    return std::to_string(value);
}

void drawBox(const Rect& box) {
    drawRaisedBox(box, BOX_SCHEME, 0, 5, false);
}

// One statistics row: +, - and what neither took.
void putStatisticsRow(int row, float correct, float incorrect) {
    // The third column is the share that was neither correct nor incorrect.
    const float values[3] = {correct, incorrect, undecidedShare(correct, incorrect)};
    for (int i = 0; i < 3; ++i)
        putText(COLUMN_X[i], ROW_Y[row], percentText(values[i]), WHITE, RIGHT_TEXT);
}

}  // namespace

void drawTesterPanel() {
    openWindow(PANEL_RECT, WINDOW_SCHEME, "Tester Panel", false);
    Rect button = TESTER_TEST_BUTTON;
    {
        // Only the button is drawn in this scope; each box function below hides the cursor itself.
        const CursorHidden hidden;
        drawButton(button, BUTTON_SCHEME, "TEST", FONT_SIZE, false);
    }
    drawFileBox();
    drawTesterFilesBox();
    drawRecognitionBox();
    drawEpochsBox();
    drawTestsBox();
}

void drawTesterFilesBox() {
    drawBox(FILES_BOX);
    // putText needs the cursor hidden, so it is hidden for all of the text.
    const CursorHidden hidden;
    putText(214, 308, ".LOG file", WHITE, LEFT_TEXT);
    putText(265, 308, ":", WHITE, LEFT_TEXT);
    // Labels are white and values use dynamicValueColour, so the two can be told apart.
    putText(273, 308, shownFileName(testerState.logFileName), dynamicValueColour, LEFT_TEXT);
    putText(214, 321, ".NET file", WHITE, LEFT_TEXT);
    putText(265, 321, ":", WHITE, LEFT_TEXT);
    putText(273, 321, shownFileName(testerState.netFileName), dynamicValueColour, LEFT_TEXT);
}

void drawRecognitionBox() {
    const RecognitionStats& s = recognitionStats;
    drawBox(RECOGNITION_BOX);
    const CursorHidden hidden;
    putText(31, 362, "Recognition   +     -     ?", WHITE, LEFT_TEXT);
    putLine(29, 374, 198, 374, WHITE);
    putLine(96, 359, 96, 429, WHITE);
    const char* const labels[3] = {"Last", "Average", "Best"};
    for (int row = 0; row < 3; ++row)
        putText(31, ROW_Y[row], labels[row], WHITE, LEFT_TEXT);
    putStatisticsRow(0, s.lastCorrect, s.lastIncorrect);
    putStatisticsRow(1, s.averageCorrect, s.averageIncorrect);
    putStatisticsRow(2, s.bestCorrect, s.bestIncorrect);
}

void drawTestsBox() {
    drawBox(TESTS_BOX);
    {
        const CursorHidden hidden;
        putText(214, 387, "Num. of tests", WHITE, LEFT_TEXT);
        // Both colons end at x = 312, just left of the value column, whose numbers end at x = 340.
        putText(312, 387, ":", WHITE, RIGHT_TEXT);
        putText(214, 400, "Current test", WHITE, LEFT_TEXT);
        putText(312, 400, ":", WHITE, RIGHT_TEXT);
        putText(340, 400, numberText(testerState.currentTest), WHITE, RIGHT_TEXT);
    }
    // Called after the hidden scope closes, because it hides the cursor itself; it can also be
    // called alone to redraw only the value.
    drawNumOfTestsValue();
}

void drawNumOfTestsValue() {
    const CursorHidden hidden;
    fillRect(NUM_TESTS_VALUE_AREA, LIGHTBLUE);
    putText(340, 387, numberText(testerState.numTests), dynamicValueColour, RIGHT_TEXT);
}
