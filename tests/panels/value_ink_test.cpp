// Values drawn where a user changes them leave no ink outside the area cleared for them, so a
// shorter value never shows a digit of a longer one; the places of everything else stay put.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/work_state.h"
#include "panels/explorer_panel.h"
#include "panels/running_info.h"
#include "panels/structure_window.h"
#include "support/headless.h"

namespace {

std::vector<uint8_t> screen() {
    const uint8_t* p = framebufferPixels();
    return std::vector<uint8_t>(p, p + SCREEN_WIDTH * SCREEN_HEIGHT);
}

// The first pixel outside every one of `cleared` that `draw` changed, as "x,y"; empty when none.
std::string inkOutside(const std::vector<Rect>& cleared, const std::function<void()>& draw) {
    const std::vector<uint8_t> before = screen();
    draw();
    const std::vector<uint8_t> after = screen();
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (std::any_of(cleared.begin(), cleared.end(),
                            [x, y](const Rect& r) { return contains(r, x, y); })) {
                continue;
            }
            if (before[y * SCREEN_WIDTH + x] != after[y * SCREEN_WIDTH + x])
                return std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

TEST(ValueInk, EpochsValueStaysInItsArea) {
    openHeadlessDesktop();
    resetExplorerState();
    drawExplorerPanel();
    for (int epochs : {1, 999, 1000, 9999, 10000}) {
        explorerState.epochs = static_cast<int16_t>(epochs);
        EXPECT_EQ(inkOutside({EPOCHS_VALUE_AREA}, drawEpochsValue), "") << epochs;
    }
    explorerState.epochs = 10000;
    drawEpochsValue();
    saveScreenshot(testOutputPath("epochs-10000.png"));
}

TEST(ValueInk, EpochCountStaysInItsArea) {
    openHeadlessDesktop();
    resetExplorerState();
    explorerState.epochs = 10000;
    SavedArea window = openRunningInformation(ROW_EPOCH_COUNT);
    ASSERT_TRUE(window);
    for (int n : {1, 999, 1000, 9999, 10000, 5}) {
        EXPECT_EQ(inkOutside({EPOCH_COUNT_AREA}, [n] { showEpochCount(n); }), "") << n;
    }
    showEpochCount(10000);
    saveScreenshot(testOutputPath("epoch-count-10000.png"));
}

// The structure window's figures on a machine with more free memory than ten digits can show
// between the ':' and the box: shown with a unit, inside their value areas (cells, weights,
// requested and free memory).
TEST(ValueInk, MemoryFiguresFitTheirAreasOnAnyMachine) {
    openHeadlessDesktop();
    freeHeapReader = [] { return int64_t{INT32_MAX}; };
    memoryAtOpen = 0;
    drawStructureWindow();
    const std::vector<Rect> areas = {
        {530, 80, 585, 90}, {530, 100, 585, 110}, {550, 195, 596, 205}, {550, 214, 596, 224}};
    freeHeapReader = [] { return int64_t{1000}; };
    drawMemoryFigures();
    freeHeapReader = [] { return int64_t{INT32_MAX}; };
    EXPECT_EQ(inkOutside(areas, drawMemoryFigures), "");
    saveScreenshot(testOutputPath("free-memory.png"));
    freeHeapReader = systemFreeHeap;
}

}  // namespace
