// The net view.
//
// Sections: layout, drawing one section of grids, the region, the event loop.
#include "panels/net_view.h"

#include <cstdio>
#include <string>

#include "engine/net.h"
#include "engine/work_state.h"
#include "files/patterns.h"
#include "gui/buttons.h"
#include "gui/interaction.h"
#include "gui/screen.h"
#include "gui/stepping.h"
#include "gui/windows.h"
#include "panels/pattern_view.h"

int netViewZoom = NET_VIEW_START_ZOOM;

// ---------------------------------------------------------------- layout
namespace {

constexpr Rect WHOLE_SCREEN{0, 0, 639, 479};
constexpr Rect DRAWING_BOX{15, 35, 615, 420};
constexpr Rect REGION{10, 35, 615, 418};  // origin and clip of the drawing
constexpr int START_X = 15;
constexpr int START_Y = 56;
constexpr int GAP = 10;
constexpr int RIGHT_LIMIT = 605;
constexpr int BOTTOM_LIMIT = 440;
constexpr int MAX_ZOOM = 10;

struct ViewButtons {
    Rect zoomIn{170, 445, 0, 0};
    Rect zoomOut{280, 445, 0, 0};
    Rect exit{402, 445, 0, 0};
};

// Where the next grid goes; `stopped` once a grid would start below the region.
struct Cursor {
    int x = START_X;
    int y = START_Y;
    int hs = 0;  // horizontal step of the current section
    int vs = 0;  // vertical step
    bool stopped = false;
};

void setSteps(Cursor& at, int side) {
    at.hs = side * (netViewZoom + 1) + GAP;
    at.vs = at.hs + 8;
}

// The next grid's place in the row, wrapping to the next row; false when that row does not fit.
bool advance(Cursor& at) {
    at.x += at.hs;
    if (at.x + at.hs > RIGHT_LIMIT) {
        at.x = START_X;
        at.y += at.vs;
        if (at.y + at.vs > BOTTOM_LIMIT) {
            at.stopped = true;
            return false;
        }
    }
    return true;
}

void sectionTitle(const Cursor& at, const char* format, int module) {
    char title[64];
    std::snprintf(title, sizeof title, format, module);
    selectSmallFont(5, LEFT_TEXT, TOP_TEXT);
    drawEmbossedText(at.x, at.y - 36, WHITE, BLACK, title);
}

// ---------------------------------------------------------------- one grid
// Draws `values` (side x side, row-major) at the cursor, a cell yellow when `lit` says so, with
// its label above.
template <typename Lit>
void drawGrid(const Cursor& at, const float* values, int side, int label, Lit lit) {
    Pattern grid;
    initPattern(grid, side, side);
    grid.cellPixels = static_cast<int16_t>(netViewZoom);
    grid.originX = static_cast<int16_t>(at.x);
    grid.originY = static_cast<int16_t>(at.y);
    for (int s = 0; s < side * side; ++s) {
        if (lit(values[s])) {
            setPatternCell(grid, s % side, s / side);
        } else {
            clearPatternCell(grid, s % side, s / side);
        }
    }
    selectSmallFont(4, CENTER_TEXT, CENTER_TEXT);
    setColour(LIGHTGRAY);
    outTextXY(at.x + (at.hs - GAP) / 2, at.y - 8, std::to_string(label));
    drawPattern(grid);
}

bool positive(float v) {
    return v > 0.0f;
}

// One section of planes (S or C): its title and planes 0 .. planes - 1.
void drawPlaneSection(Cursor& at, int module, int side, const char* title,
                      float* (*plane)(int, int)) {
    setSteps(at, side);
    sectionTitle(at, title, module);
    const int planes = net.modules[module].planes;
    for (int i = 0; i < planes; ++i) {
        if (i > 0 && !advance(at)) return;
        drawGrid(at, plane(module, i), side, i, positive);
    }
    at.x = START_X;
    at.y += at.vs + 44;
}

void drawWeightSection(Cursor& at, int module) {
    const ModuleStorage& storage = net.modules[module];
    const int side = storage.maskSide;
    setSteps(at, side);
    if (at.y + at.vs > BOTTOM_LIMIT) return;
    sectionTitle(at, "Weights of module %d:", module);
    bool first = true;
    for (int i = 0; i < storage.planes; ++i) {
        for (int j = 0; j < storage.inputPlanes; ++j) {
            if (!first && !advance(at)) return;
            first = false;
            const float* mask = excitatoryMask(module, i, j);
            float sum = 0.0f;
            for (int s = 0; s < side * side; ++s)
                sum += mask[s];
            const float mean = sum / static_cast<float>(side * side);
            drawGrid(at, mask, side, i, [mean](float w) { return w > 1.0f && w >= mean; });
        }
    }
}

bool fits(Cursor& at, int side) {
    setSteps(at, side);
    if (at.y + at.vs > BOTTOM_LIMIT) at.stopped = true;
    return !at.stopped;
}

}  // namespace

// ---------------------------------------------------------------- the region
void drawNetViewRegion(int module) {
    const DrawSettingsKept kept;
    setViewport(REGION.x1, REGION.y1, REGION.x2, REGION.y2, true);
    setFillStyle(SOLID_FILL, LIGHTBLUE);
    bar(0, 0, REGION.x2 - REGION.x1, REGION.y2 - REGION.y1);
    Cursor at;
    if (explorerState.sPlaneDisplaying != 0) {
        drawPlaneSection(at, module, netDefinition.planeSize[2 * module - 1],
                         "S-tables of module %d:", sPlane);
    }
    if (!at.stopped && explorerState.cPlaneDisplaying != 0 &&
        fits(at, netDefinition.planeSize[2 * module])) {
        drawPlaneSection(at, module, netDefinition.planeSize[2 * module],
                         "C-tables of module %d:", cPlane);
    }
    if (!at.stopped && explorerState.weightDisplaying != 0) drawWeightSection(at, module);
    setViewport(WHOLE_SCREEN.x1, WHOLE_SCREEN.y1, WHOLE_SCREEN.x2, WHOLE_SCREEN.y2, true);
}

// ---------------------------------------------------------------- the event loop
namespace {

void drawFrameAndButtons(ViewButtons& buttons) {
    const DrawSettingsKept kept;
    setBackgroundColour(BLACK);
    clearDevice();
    openWindow(WHOLE_SCREEN, NET_VIEW_WINDOW_SCHEME, "View NeoCognitron", false);
    drawRaisedBox(DRAWING_BOX, NET_VIEW_AREA_SCHEME, 0, 10, false);
    selectSmallFont(4, CENTER_TEXT, CENTER_TEXT);
    drawButton(buttons.zoomIn, NET_VIEW_BUTTON_SCHEME, "ZOOM IN", 4, true);
    drawButton(buttons.zoomOut, NET_VIEW_BUTTON_SCHEME, "ZOOM OUT", 4, true);
    drawButton(buttons.exit, NET_VIEW_BUTTON_SCHEME, " EXIT ", 4, true);
}

}  // namespace

namespace {

enum ViewButton : int16_t {
    NO_VIEW_BUTTON = 0,
    ZOOM_IN_BUTTON = 1,
    ZOOM_OUT_BUTTON = 2,
    EXIT_BUTTON
};

// The module on view while the loop runs.
int viewedModule = 1;

void exitRow(Interaction& ui, const ClickRow&) {
    ui.leave = true;
}

// A zoom button steps the zoom and, held down, steps again by the stepping rule.
void zoomRow(Interaction& ui, const ClickRow& row) {
    {
        const CursorHidden hidden;
        if (row.value == ZOOM_IN_BUTTON)
            netViewZoom = netViewZoom < MAX_ZOOM ? netViewZoom + 1 : MAX_ZOOM;
        if (row.value == ZOOM_OUT_BUTTON) netViewZoom = netViewZoom > 1 ? netViewZoom - 1 : 1;
        drawNetViewRegion(viewedModule);
    }
    holdPause(ui, row, FIELD_REPEAT);
}

}  // namespace

void drawNetView(int module) {
    ViewButtons buttons;
    drawFrameAndButtons(buttons);
    drawNetViewRegion(module);
}

void showNetView(int module) {
    ViewButtons buttons;
    drawFrameAndButtons(buttons);
    drawNetViewRegion(module);
    // Not a guard: the caller keeps the cursor hidden over the view and the rebuild after it. The
    // view shows it for its own loop only and hides it again before it returns.
    showMouse();
    viewedModule = module;
    const ClickRow rows[] = {
        {buttons.exit, STRICTLY_INSIDE, LEFT_BUTTON, HELD_IDLE, exitRow},
        {buttons.zoomIn, STRICTLY_INSIDE, LEFT_BUTTON, ZOOM_IN_BUTTON, zoomRow, NO_CELL,
         ZOOM_IN_BUTTON},
        {buttons.zoomOut, STRICTLY_INSIDE, LEFT_BUTTON, ZOOM_OUT_BUTTON, zoomRow, NO_CELL,
         ZOOM_OUT_BUTTON},
    };
    ClickLoop loop;
    loop.rows = rows;
    loop.rowCount = 3;
    Interaction ui;
    runClickLoop(loop, ui);
    hideMouse();  // returns hidden, as entered, for the caller's rebuild
}
