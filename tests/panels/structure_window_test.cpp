// The structure editor's windows: their geometry, figures and picture.
#include <gtest/gtest.h>

#include "files/file_support.h"
#include "panels/structure_window.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

// Fixed free-heap reading installed through freeHeapReader while the window is drawn, so the
// golden picture shows the same free-memory figure on every machine.
int64_t fixedFreeHeap() {
    return 600000;
}

}  // namespace

TEST(StructureWindow, RowsAndCellsOfTheTable) {
    // The pitch shrinks as modules are added. At pitch 29 the five row centres start at 104 and
    // step by 29, and cell (1, 2) spans x 270..330 and 12 pixels either side of row 1's centre,
    // 133.
    EXPECT_EQ(structureRowPitch(2), 29);
    EXPECT_EQ(structureRowPitch(3), 22);
    EXPECT_EQ(structureRowPitch(4), 17);
    EXPECT_EQ(structureRowPitch(5), 14);
    const int rows[5] = {104, 133, 162, 191, 220};  // the default two modules
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(structureRowY(k, 29), rows[k]) << k;
    const Rect cell = structureCellRect(1, 2, 29);
    EXPECT_EQ(cell.x1, 270);
    EXPECT_EQ(cell.x2, 330);
    EXPECT_EQ(cell.y1, 133 - 12);
    EXPECT_EQ(cell.y2, 133 + 12);
}

TEST(StructureWindow, CellsWeightsAndFreeMemory) {
    filetest::resetProgramState();
    NetDefinition d = netDefinition;  // 8 x 8 input; 6, 6 x 6, 3 x 3 masks; 3, 4 x 4 ... 1 x 1
    // Default net: 64 input cells plus 6·36 + 6·16 + 3·4 + 3·1 gives 391 cells. The weight sum is
    // 54 + 54 + 162 + 12 = 282.
    EXPECT_EQ(structureCellCount(d), 64 + 6 * 36 + 6 * 16 + 3 * 4 + 3 * 1);
    EXPECT_EQ(structureWeightCount(d), 6 * 9 + 6 * 9 + 3 * 9 * 6 + 3 * 4);
    // A US1 of 40 planes with 29 x 29 masks contributes 33,640 weights.
    const int64_t before = structureWeightCount(d);
    // maskSizeSquared is set alongside maskSize to keep the two consistent. 40 planes of 841
    // weights give 40·841 = 33,640, which replaces the default 6·9 = 54.
    d.planeNumber[1] = 40;
    d.maskSize[1] = 29;
    d.maskSizeSquared[1] = 841;
    const int64_t after = structureWeightCount(d);
    EXPECT_EQ(after - before, 33640 - 6 * 9);        // in place of US1's 6 planes of 3 x 3
    // These cases fit the sum of the two arguments less 80,000, floored at zero: 50,000 + 30,001 −
    // 80,000 = 1. The last case needs 64-bit arithmetic.
    EXPECT_EQ(availableNetMemory(50000, 29999), 0);  // below the 80,000-byte reserve
    EXPECT_EQ(availableNetMemory(50000, 30000), 0);
    EXPECT_EQ(availableNetMemory(50000, 30001), 1);
    EXPECT_EQ(availableNetMemory(int64_t{3} << 32, 80000), int64_t{3} << 32);  // no 32-bit wrap
}

TEST(StructureWindow, TheLargestStructureNeedsLessThanTheFreeHeapCountsAtMost) {
    // Every limit is at its maximum, with one input plane. The byte count and the free-heap
    // reading must both stay within INT32_MAX.
    NetDefinition d{};
    d.numModules = MAX_MODULES;
    for (int k = 0; k < MAX_LAYERS; ++k) {
        d.planeNumber[k] = k == 0 ? 1 : MAX_PLANES;
        d.planeSize[k] = MAX_PLANE_SIZE;
        d.maskSize[k] = MAX_MASK_SIZE;
    }
    EXPECT_LT(netMemoryBytes64(d), INT32_MAX);
    EXPECT_LE(systemFreeHeap(), INT32_MAX);
}

TEST(StructureWindow, DefaultStructure) {
    openHeadlessDesktop();
    filetest::resetProgramState();
    // The reader is put back after drawing so later tests see the real heap. memoryAtOpen must
    // then hold the 64-bit byte count of the drawn structure.
    freeHeapReader = fixedFreeHeap;
    drawStructureWindow();
    freeHeapReader = systemFreeHeap;
    EXPECT_EQ(memoryAtOpen, netMemoryBytes64(netDefinition));
    EXPECT_TRUE(screenMatchesGolden("structure_window"));
}
