// The about box, the weight-initialising dialog, the wait notice, the end of a listing and the
// return to graphics.
#include "panels/small_dialogs.h"

#include "engine/net.h"
#include "engine/random.h"
#include "engine/recognition.h"
#include "engine/work_state.h"
#include "gui/buttons.h"
#include "gui/interaction.h"
#include "gui/menubar.h"
#include "gui/screen.h"
#include "panels/explorer_panel.h"
#include "panels/network_window.h"
#include "panels/pattern_view.h"
#include "platform/textscreen.h"

namespace {

// Shows small modal boxes: each one saves the screen beneath it, draws, and restores the saved
// area at its own corner when done. If the save fails, nothing is drawn. The weight dialog runs a
// click loop over three buttons that share one handler, told apart by the row value. The text-mode
// helpers end a listing by waiting for input, then rebuild the graphics desktop and its fixed
// windows.
constexpr Rect ABOUT_BOX{170, 120, 470, 310};
constexpr Rect WEIGHT_WINDOW{190, 170, 470, 290};
constexpr Rect PLEASE_WAIT_BOX{150, 110, 490, 190};
constexpr uint8_t PROMPT_ATTRIBUTE = 0x07;  // light grey on black, as the listings

void embossedCentred(int x, int y, const char* text) {
    drawEmbossedText(x, y, WHITE, BLACK, text);
}

// The module range is inclusive. Identifications are cleared and the net input redrawn so the
// answer area is drawn from the cleared identifications.
void initialiseModules(int first, int last) {
    for (int m = first; m <= last; ++m)
        randomiseModuleWeights(m);
    clearIdentifications();
    drawNetInputPattern();
}

enum WeightChoice : int16_t { INIT_NONE, INIT_CURRENT, INIT_ALL };

// CURRENT MODULE, ALL MODULE or CANCEL: the dialog ends with the choice carried out.
void weightChoiceRow(Interaction& ui, const ClickRow& row) {
    // INIT_NONE passes both tests and changes nothing. Every button sets leave, so one click ends
    // the loop.
    if (row.value == INIT_CURRENT)
        initialiseModules(explorerState.currentModule, explorerState.currentModule);
    if (row.value == INIT_ALL) initialiseModules(1, netDefinition.numModules);
    ui.leave = true;
}

}  // namespace

int showAboutBox() {
    SavedArea area = drawRaisedBox(ABOUT_BOX, BOX_SCHEME, 2, 10, true);
    // When the screen cannot be saved, nothing is drawn and the caller gets 1.
    if (!area) return 1;
    {
        const CursorHidden hidden;
        const DrawSettingsKept kept;
        selectSmallFont(5, CENTER_TEXT, CENTER_TEXT);
        embossedCentred(320, 150, "Dorv Explorer V1.0");
        embossedCentred(320, 175, "July, 1994");
        embossedCentred(320, 210, "By the Dorv Explorer developers");
        embossedCentred(320, 235, "Faults: README.md, Reporting faults");
    }
    // The box stays up until the OK button ends the wait; only then is the screen restored.
    waitOkButton(320, 285, BOX_SCHEME);
    const CursorHidden hidden;
    restoreArea(ABOUT_BOX.x1, ABOUT_BOX.y1, std::move(area));
    return 0;
}

void askWeightInitializing() {
    SavedArea area = openWindow(WEIGHT_WINDOW, BOX_SCHEME, "Weight Initializing", true);
    if (!area) return;
    // The click rows are built after drawButton has drawn these same rects.
    Rect current{206, 214, 0, 0}, all{349, 214, 0, 0}, cancel{302, 250, 0, 0};
    {
        const DrawSettingsKept kept;
        selectSmallFont(4, CENTER_TEXT, CENTER_TEXT);
        drawButton(current, BUTTON_SCHEME, "CURRENT MODULE", 4, true);
        drawButton(all, BUTTON_SCHEME, "  ALL MODULE  ", 4, true);
        drawButton(cancel, BUTTON_SCHEME, "CANCEL", 4, true);
    }
    const ClickRow rows[] = {
        {current, STRICTLY_INSIDE, LEFT_BUTTON, HELD_IDLE, weightChoiceRow, NO_CELL, INIT_CURRENT},
        {all, STRICTLY_INSIDE, LEFT_BUTTON, HELD_IDLE, weightChoiceRow, NO_CELL, INIT_ALL},
        {cancel, STRICTLY_INSIDE, LEFT_BUTTON, HELD_IDLE, weightChoiceRow, NO_CELL, INIT_NONE},
    };
    ClickLoop loop;
    loop.rows = rows;
    // rowCount must match the three entries of rows.
    loop.rowCount = 3;
    Interaction ui;
    runClickLoop(loop, ui);
    const CursorHidden hidden;
    restoreArea(WEIGHT_WINDOW.x1, WEIGHT_WINDOW.y1, std::move(area));
}

SavedArea showPleaseWait(int& x, int& y) {
    // The corner is written even when the save fails.
    x = PLEASE_WAIT_X;
    y = PLEASE_WAIT_Y;
    SavedArea area = drawRaisedBox(PLEASE_WAIT_BOX, BOX_SCHEME, 2, 10, true);
    if (area) {
        const DrawSettingsKept kept;
        selectSmallFont(5, CENTER_TEXT, CENTER_TEXT);
        embossedCentred(320, 150, "Please wait a minute.");
    }
    return area;
}

void waitClickInTextMode() {
    textWrite("\n\n\n\nClick the mouse button to return to the graphic mode!", PROMPT_ATTRIBUTE);
    flushKeyboard();
    // This polls without pause until a key is waiting or any mouse button is down.
    while (!keyAvailable() && mouseButtons() == MOUSE_NONE) {
    }
    // The code waits for the buttons to be released and flushes the keyboard again, so the ending
    // click or key is not also handled after the return.
    waitButtonsUp();
    flushKeyboard();
}

void reopenGraphicsScreen() {
    // The call also works from graphics mode, since text mode is left only when active.
    if (textModeActive()) leaveTextMode();
    const CursorHidden hidden;
    {
        const DrawSettingsKept kept;
        setBackgroundColour(BLACK);
        setFillStyle(SOLID_FILL, DARKGRAY);
        // The whole screen is painted dark grey before the menu bar and windows are redrawn on it.
        bar(0, 0, getMaxX(), getMaxY());
    }
    drawMainMenuBar();
    drawNetworkWindow();
    drawNetInputWindows();
}
