// The steppers and editors of the network parameters and of the Explorer panel's numbers.
//
// Sections: value steps, network window, panel steppers.
#include "app/parameter_edit.h"

#include "app/workmode.h"
#include "engine/net.h"
#include "files/patterns.h"
#include "gui/buttons.h"
#include "gui/screen.h"
#include "panels/explorer_panel.h"
#include "panels/network_window.h"
#include "panels/pattern_view.h"
#include "panels/tester_panel.h"

namespace {

// Steps a 16-bit value: up while below `upLimit`, down while `downAllowed`; both buttons open the
// value box with the exclusive bounds.
void stepInt(int16_t& value, int16_t buttons, int upLimit, bool downAllowed, int x, int y,
             int lower, int upper, const char* prompt) {
    // downAllowed is worked out by the caller before the call, so it reflects the value as it
    // stood. A left click at upLimit leaves the value unchanged.
    if (buttons == MOUSE_LEFT) {
        if (value < upLimit) ++value;
    } else if (buttons == MOUSE_RIGHT) {
        if (downAllowed) --value;
    } else if (buttons == MOUSE_BOTH) {
        // With both buttons the typed value must lie strictly between lower and upper. For
        // example, lower 0 and upper 51 admit 1 to 50.
        askIntInRange(x, y, VALUE_BOX_SCHEME, lower, upper, value, prompt);
    }
}

// A float stepped by `step` in double precision and stored in single precision.
void stepFloat(float& value, int16_t buttons, double step, double upLimit, double downLimit, int x,
               int y, float lower, float upper, const char* prompt) {
    if (buttons == MOUSE_LEFT) {
        // The sum is formed in double and then narrowed to float, so a step such as 0.01 is
        // rounded to the nearest float on every click.
        if (value < upLimit) value = static_cast<float>(value + step);
    } else if (buttons == MOUSE_RIGHT) {
        if (value > downLimit) value = static_cast<float>(value - step);
    } else if (buttons == MOUSE_BOTH) {
        askFloatInRange(x, y, VALUE_BOX_SCHEME, lower, upper, value, prompt);
    }
}

}  // namespace

// ---------------------------------------------------------------- value steps
void stepSColumn(int k, int16_t buttons) {
    int16_t& size = netDefinition.sColumn[k];
    // S-columns run from 1 to 50. Left stops at 50, right steps only while the size is above 1,
    // and the box admits 1 to 50.
    stepInt(size, buttons, 50, size > 1, 180, 215, 0, 51,
            "New size of the S-column in this layer :");
}

void stepR(int module, int16_t buttons) {
    // r steps by whole units. It goes up while below 1000 and down only while above 1.01.
    stepFloat(netDefinition.r[module], buttons, 1.0, 1000.0, 1.01, 260, 215, 0.01f, 1000.0f,
              "New value of the r parameter :");
}

void stepQ(int module, int16_t buttons) {
    stepFloat(netDefinition.q[module], buttons, 1.0, 999999.0, 1.1, 280, 215, 0.1f, 100000.0f,
              "New value of the q parameter :");
}

void stepAlpha(int16_t buttons) {
    stepFloat(netDefinition.alpha, buttons, 0.01, 999.0, 0.02, 10, 155, 0.00001f, 1000.0f,
              "New value of the alpha parameter :");
}

void stepDecision(int16_t buttons) {
    int16_t& decision = netDefinition.decision;
    // Down is allowed only from 1 or more, so the lowest stepped value is 0. The bounds -1 and
    // 10001 let the box admit 0 to 10000.
    stepInt(decision, buttons, 10000, decision >= 1, 140, 155, -1, 10001,
            "New value of the decision parameter :");
}

// ---------------------------------------------------------------- network window
namespace {

void stepCell(int k, int column, int16_t buttons) {
    // Rows pair onto modules by (k + 1) / 2. k 0 gives 0, k 1 and 2 give 1, and k 3 and 4 give 2.
    const int module = (k + 1) / 2;
    if (column == COLUMN_S_COLUMN) stepSColumn(k, buttons);
    if (column == COLUMN_R) stepR(module, buttons);
    if (column == COLUMN_Q) stepQ(module, buttons);
}

void cellRow(Interaction& ui, const ClickRow& row) {
    // The cell number packs row and column as k * NETWORK_CELL_STRIDE + column. Division and
    // remainder take them apart again.
    const int k = row.cell / NETWORK_CELL_STRIDE, column = row.cell % NETWORK_CELL_STRIDE;
    stepCell(k, column, ui.click.buttons);
    drawNetworkCellValue(k, column);
    holdPause(ui, row, FIELD_REPEAT);
}

void alphaRow(Interaction& ui, const ClickRow& row) {
    stepAlpha(ui.click.buttons);
    drawAlphaValue();
    holdPause(ui, row, FIELD_REPEAT);
}

void decisionRow(Interaction& ui, const ClickRow& row) {
    stepDecision(ui.click.buttons);
    drawDecisionValue();
    holdPause(ui, row, FIELD_REPEAT);
}

// The rest of the window: a hold of one of its values that slid off it ends there.
void restOfWindowRow(Interaction& ui, const ClickRow&) {
    // Only a hold begun on a cell, alpha or the decision value is released here. A hold of any
    // other control passes through untouched.
    const int16_t held = ui.hold.control;
    if (held == REPEAT_CELL || held == REPEAT_ALPHA || held == REPEAT_DECISION) releaseHold(ui);
}

}  // namespace

void appendNetworkValueRows(ClickRows& rows) {
    appendNetworkCellRows(rows, cellRow, REPEAT_CELL);
    rows.push_back({alphaValueBox(), STRICTLY_INSIDE, ANY_BUTTON, REPEAT_ALPHA, alphaRow});
    rows.push_back({decisionValueBox(), STRICTLY_INSIDE, ANY_BUTTON, REPEAT_DECISION, decisionRow});
    // The window rectangle also contains every value box, so it is tested last and catches only
    // clicks that miss them.
    rows.push_back({NETWORK_WINDOW_RECT, STRICTLY_INSIDE, ANY_BUTTON, REPEAT_ANY, restOfWindowRow});
}

// ---------------------------------------------------------------- panel steppers
void stepEpochs(int16_t buttons) {
    int16_t& epochs = explorerState.epochs;
    // Epochs run from 1 to 10000, and the box bounds 0 and 10001 are exclusive.
    stepInt(epochs, buttons, 10000, epochs > 1, 160, 277, 0, 10001, "Number of epoches :");
    drawEpochsValue();
}

void stepTests(int16_t buttons) {
    int16_t& tests = testerState.numTests;
    // Tests run from 1 to 999, and the box admits the same range.
    stepInt(tests, buttons, 999, tests > 1, 160, 315, 0, 1000, "Number of tests :");
    drawNumOfTestsValue();
}

void stepCurrentModule(int16_t buttons) {
    int16_t& module = explorerState.currentModule;
    const int modules = netDefinition.numModules;
    // Modules step from 1 to numModules. With 3 modules, left stops at 3, right stops at 1, and
    // the box admits 1 to 3.
    stepInt(module, buttons, modules, module >= 2, 170, 302, 0, modules + 1, "Current module :");
    drawCurrentModuleValue();
}

void stepPage(int16_t buttons) {
    const PatternSet& set = netInputPatterns();
    const int n = set.count;
    int16_t& current = explorerState.currentPattern;
    if (n <= 0) {
        // An empty set sets the index back to 0, whatever the buttons.
        current = 0;  // an empty set has no pattern to page to
    } else if (buttons == MOUSE_RIGHT) {
        // Paging wraps. With 5 patterns, right from 0 gives 4 and left from 4 gives 0. Both
        // buttons change nothing but still redraw.
        current = static_cast<int16_t>(current <= 0 ? n - 1 : current - 1);
    } else if (buttons == MOUSE_LEFT) {
        current = static_cast<int16_t>(current >= n - 1 ? 0 : current + 1);
    }
    drawNetInputPattern();
}

void epochsRow(Interaction& ui, const ClickRow& row) {
    stepEpochs(ui.click.buttons);
    holdPause(ui, row, FIELD_REPEAT);
}

void testsRow(Interaction& ui, const ClickRow& row) {
    stepTests(ui.click.buttons);
    holdPause(ui, row, FIELD_REPEAT);
}

void currentModuleRow(Interaction& ui, const ClickRow&) {
    // There is no hold pause here, so a held button steps the module only once for each click.
    stepCurrentModule(ui.click.buttons);
}

void pageRow(Interaction& ui, const ClickRow& row) {
    stepPage(ui.click.buttons);
    holdPause(ui, row, FIELD_REPEAT);
}
