// The rules of structure editing over the definition: which cells take clicks, the steps and
// their coupled changes, the module count and the last layer, and OK's and CANCEL's ends.
#include <gtest/gtest.h>

#include "app/structure_edit.h"
#include "files/file_support.h"
#include "panels/structure_window.h"

namespace {

// The default two modules: U0 8 x 8; US1 6 planes 6 x 6, masks 3; UC1 6, 4 x 4, 3; US2 3,
// 2 x 2, 3; UC2 3, 1 x 1, mask 2.
NetDefinition defaultDefinition() {
    filetest::resetProgramState();
    return netDefinition;
}

// The editor's click rows of the default definition's table, and the cell of the row hit at
// (x, y) as k * 3 + j, -1 when none is.
const NetDefinition& shownDefinition() {
    static const NetDefinition d = defaultDefinition();
    return d;
}
void noAction(Interaction&, const ClickRow&) {}
int cellAt(int x, int y) {
    ClickRows rows;
    appendStructureCellRows(
        rows, 2, [](int k, int j) { return structureCellEditable(shownDefinition(), k, j); },
        noAction, 6);
    const ClickRow* row =
        findClickRow(rows.data(), static_cast<int>(rows.size()), x, y, MOUSE_LEFT, HoldRecord{});
    return row == nullptr ? -1 : row->cell;
}

}  // namespace

TEST(StructureEdit, EditableCells) {
    const NetDefinition d = defaultDefinition();
    const struct {
        int k, j;
        bool editable;
    } cases[] = {
        {0, 0, false}, {0, 1, true},  {0, 2, false},  // U0: its plane size only
        {1, 0, true},  {1, 1, true},  {1, 2, true},   // US1: all three
        {2, 0, false}, {2, 1, true},  {2, 2, true},   // UC1: no plane number
        {3, 0, true},  {3, 1, true},  {3, 2, true},   // US2
        {4, 0, false}, {4, 1, false}, {4, 2, false},  // UC2, the last layer: nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(structureCellEditable(d, c.k, c.j), c.editable) << c.k << " " << c.j;
        const Rect r = structureCellRect(c.k, c.j, structureRowPitch(2));
        const int hit = cellAt((r.x1 + r.x2) / 2, r.y1);
        EXPECT_EQ(hit >= 0, c.editable) << c.k << " " << c.j;
        if (hit >= 0) {
            EXPECT_EQ(hit, c.k * 3 + c.j);
        }
    }
    EXPECT_EQ(structureRowPitch(2), 29);
    EXPECT_EQ(cellAt(100, 121), 1 * 3 + 0);  // the corner of US1's plane number
    EXPECT_EQ(cellAt(99, 121), -1);
    EXPECT_EQ(cellAt(130, 120), -1);  // between the rows
}

TEST(StructureEdit, StepsAndTheirCoupledChanges) {
    NetDefinition d = defaultDefinition();
    stepStructureCell(d, 1, STRUCTURE_PLANE_NUMBER, MOUSE_LEFT);
    EXPECT_EQ(d.planeNumber[1], 7);
    EXPECT_EQ(d.planeNumber[2], 7);                              // UC1 follows US1 at once
    stepStructureCell(d, 3, STRUCTURE_PLANE_SIZE, MOUSE_RIGHT);  // the last S-layer
    EXPECT_EQ(d.planeSize[3], 1);
    EXPECT_EQ(d.planeSizeSquared[3], 1);
    EXPECT_EQ(d.maskSize[4], 1);  // the last layer's mask is US2's plane size
    EXPECT_EQ(d.maskSizeSquared[4], 1);
    stepStructureCell(d, 3, STRUCTURE_PLANE_SIZE, MOUSE_RIGHT);  // not below 1
    EXPECT_EQ(d.planeSize[3], 1);
    stepStructureCell(d, 2, STRUCTURE_MASK_SIZE, MOUSE_LEFT);
    EXPECT_EQ(d.maskSize[2], 4);
    EXPECT_EQ(d.maskSizeSquared[2], 16);
    stepStructureCell(d, 2, STRUCTURE_PLANE_SIZE, MOUSE_LEFT);
    EXPECT_EQ(d.planeSizeSquared[2], 25);
    EXPECT_EQ(d.maskSize[4], 1);  // only the last S-layer's plane size reaches the last layer
    const struct {
        int j;
        int16_t highest;
    } limits[] = {
        {STRUCTURE_PLANE_NUMBER, 200}, {STRUCTURE_PLANE_SIZE, 64}, {STRUCTURE_MASK_SIZE, 50}};
    for (const auto& l : limits) {
        setStructureCell(d, 1, l.j, l.highest);
        stepStructureCell(d, 1, l.j, MOUSE_LEFT);
        EXPECT_EQ(structureCellValue(d, 1, l.j), l.highest) << l.j;
        const StructureColumnRule& rule = structureColumnRule(l.j);
        EXPECT_EQ(rule.lowerBound, 0);  // the value box takes 1 .. highest
        EXPECT_EQ(rule.upperBound, l.highest + 1);
    }
}

TEST(StructureEdit, ModuleCountAndTheLastLayer) {
    NetDefinition d = defaultDefinition();
    EXPECT_FALSE(stepModuleCount(d, MOUSE_RIGHT));  // 2 is the least
    EXPECT_EQ(d.numModules, 2);
    EXPECT_TRUE(stepModuleCount(d, MOUSE_LEFT));
    EXPECT_EQ(d.numModules, 3);
    // The new module's layers show what their entries held: the reset values 1, 1 x 1, 1.
    for (int k = 5; k <= 6; ++k)
        EXPECT_TRUE(d.planeNumber[k] == 1 && d.planeSize[k] == 1 && d.maskSize[k] == 1) << k;
    EXPECT_EQ(d.planeSize[4], 1);  // UC2 keeps its values as a middle layer
    setStructureCell(d, 3, STRUCTURE_PLANE_SIZE, 5);
    EXPECT_EQ(d.maskSize[4], 2);  // US2 is no longer the last S-layer
    EXPECT_TRUE(stepModuleCount(d, MOUSE_RIGHT));
    EXPECT_EQ(d.numModules, 2);
    EXPECT_EQ(d.planeSize[4], 1);
    EXPECT_EQ(d.maskSize[4], 5);  // the last-layer rule: US2's plane size
    EXPECT_EQ(d.maskSizeSquared[4], 25);
    for (int i = 0; i < 4; ++i)
        stepModuleCount(d, MOUSE_LEFT);
    EXPECT_EQ(d.numModules, 5);
    EXPECT_FALSE(stepModuleCount(d, MOUSE_LEFT));
    setModuleCount(d, 2);
    EXPECT_EQ(d.maskSize[4], 5);
}

TEST(StructureEdit, CancelRestoresTheShapeButNotTheParameters) {
    NetDefinition d = defaultDefinition();
    const NetShape shape = captureNetShape();
    EXPECT_TRUE(structureMatchesShape(d, shape));
    stepStructureCell(d, 1, STRUCTURE_PLANE_NUMBER, MOUSE_LEFT);
    stepStructureCell(d, 0, STRUCTURE_PLANE_SIZE, MOUSE_LEFT);
    stepModuleCount(d, MOUSE_LEFT);
    d.r[1] = 3.5f;
    EXPECT_FALSE(structureMatchesShape(d, shape));
    restoreStructure(d, shape);
    EXPECT_TRUE(structureMatchesShape(d, shape));
    EXPECT_EQ(d.planeSizeSquared[0], 64);
    EXPECT_EQ(d.r[1], 3.5f);
    EXPECT_TRUE(netDefinitionInRange(d));
}

TEST(StructureEdit, MemoryCheckInSixtyFourBits) {
    NetDefinition d = defaultDefinition();
    const int64_t needed = netMemoryBytes64(d);
    EXPECT_TRUE(netFitsMemory(d, needed));
    EXPECT_FALSE(netFitsMemory(d, needed - 1));
    for (int k = 1; k <= 4; ++k)
        setStructureCell(d, k, STRUCTURE_MASK_SIZE, 50);
    setStructureCell(d, 1, STRUCTURE_PLANE_NUMBER, 200);
    setStructureCell(d, 3, STRUCTURE_PLANE_NUMBER, 200);
    EXPECT_GT(netMemoryBytes64(d), 100'000'000);
    EXPECT_FALSE(netFitsMemory(d, availableNetMemory(40'000, 10'000)));  // 0, never "negative"
}

TEST(StructureEdit, RebuildGivesTheNewStructureFreshWeights) {
    filetest::resetProgramState();
    const NetShape shape = captureNetShape();
    const filetest::NetSnapshot before = filetest::snapshotNet();
    setStructureCell(netDefinition, 1, STRUCTURE_PLANE_NUMBER, 8);
    rebuildNet(shape, 1);
    filetest::expectNetMatchesDefinition();
    EXPECT_FALSE(filetest::snapshotNet() == before);
}
