// The net view's drawing region: where the grids go, and the rules that stop the drawing when
// the next row would leave the region.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/workmode.h"
#include "engine/engine_support.h"
#include "engine/net.h"
#include "panels/net_view.h"
#include "support/headless.h"

namespace {

constexpr int ORIGIN_X = 10, ORIGIN_Y = 35;  // the drawing region's origin on the screen

class NetView : public testing::Test {
protected:
    void SetUp() override {
        openHeadlessDesktop();
        resetEngineState();
    }
    void TearDown() override {
        netViewZoom = NET_VIEW_START_ZOOM;
        buildNet({{1, 8, 1}, {6, 6, 3}, {6, 4, 3}, {3, 2, 3}, {3, 1, 2}});
    }
    // Every S- and C-cell of module 1 positive, so every drawn cell is yellow.
    static void lightModuleOne() {
        std::fill(net.modules[1].sCells.begin(), net.modules[1].sCells.end(), 1.0f);
        std::fill(net.modules[1].cCells.begin(), net.modules[1].cCells.end(), 1.0f);
    }
    // The first cell of the grid whose corner is at (x, y) in the region.
    static int firstCell(int x, int y) { return getPixel(ORIGIN_X + x + 2, ORIGIN_Y + y + 2); }
    static bool rowsEmpty(int y1, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = ORIGIN_X; x <= 615; ++x)
                if (getPixel(x, y) != LIGHTBLUE) return false;
        return true;
    }
};

// Zoom 5, twelve 19 x 19 S-planes: steps of 124 and 132, four planes a row; the third row would
// end below 440, so only eight planes are drawn and no later section follows.
TEST_F(NetView, ZoomFiveStopsBeforeTheThirdRow) {
    buildNet({{1, 21, 1}, {12, 19, 3}, {12, 19, 3}, {1, 1, 1}, {1, 1, 1}});
    lightModuleOne();
    drawNetViewRegion(1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(firstCell(15 + 124 * (i % 4), 56 + 132 * (i / 4)), YELLOW) << "plane " << i;
    EXPECT_EQ(firstCell(511, 56), LIGHTBLUE) << "a fifth plane would pass x = 605";
    EXPECT_TRUE(rowsEmpty(ORIGIN_Y + 188 + 19 * 6 + 1, 418)) << "nothing below the second row";
}

// Zoom 10, 64 x 64 planes: each plane needs a row of its own; the first is drawn and cut at the
// region's edge, the second stops the drawing.
TEST_F(NetView, ZoomTenDrawsTheFirstWidePlaneClipped) {
    buildNet({{1, 64, 1}, {2, 64, 3}, {2, 64, 3}, {1, 1, 1}, {1, 1, 1}});
    lightModuleOne();
    netViewZoom = 10;
    fillRect({616, 35, 639, 479}, RED);
    drawNetViewRegion(1);
    EXPECT_EQ(firstCell(15, 56), YELLOW);
    EXPECT_NE(getPixel(615, 100), LIGHTBLUE) << "the plane reaches the clip edge";
    for (int y = 35; y <= 479; ++y)
        ASSERT_EQ(getPixel(616, y), RED) << "nothing is drawn past the clip edge, y " << y;
}

TEST_F(NetView, AllSectionsOffLeaveTheAreaEmpty) {
    explorerState.sPlaneDisplaying = 0;
    explorerState.cPlaneDisplaying = 0;
    explorerState.weightDisplaying = 0;
    drawNetViewRegion(1);
    EXPECT_TRUE(rowsEmpty(ORIGIN_Y, 418));
}

}  // namespace
