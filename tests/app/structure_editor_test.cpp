// The structure editor in the program's loops, driven by clicks and typing: the cells it takes
// and the coupled cells it redraws, the number of modules, OK and CANCEL, typed values out of
// range, and the menu commands inside it.
#include <gtest/gtest.h>

#include <string>

#include "app/load_save.h"
#include "app/structure_edit.h"
#include "app/workmode.h"
#include "engine/net.h"
#include "files/netdef_file.h"
#include "panels/structure_window.h"
#include "screen_support.h"
#include "support/golden.h"

namespace {

namespace fs = std::filesystem;
using screentest::bothButtons;
using screentest::chooseMenu;
using screentest::clickAt;
using screentest::confirmMessage;
using screentest::typeValue;

// Steppers pause 265 ms after their first step; a click after that is a fresh one.
std::string step(int x, int y, const char* button = "left") {
    return clickAt(x, y, button) + "wait 300\n";
}

std::string change() {
    return chooseMenu(screentest::STRUCTURE_MENU, 2);
}
const std::string OK = clickAt(370, 173);
const std::string CANCEL = clickAt(370, 220);
// Cells of the default two modules (rows 29 pixels apart from y = 104; columns at 130, 215, 300).
const int US1_Y = 133, UC1_Y = 162, US2_Y = 191, UC2_Y = 220;
const int NUMBER_X = 130, SIZE_X = 215, MASK_X = 300;
const int MODULES_X = 370, MODULES_Y = 110;

int64_t fixedFreeHeap() {
    return 600000;
}

// The Memory window's free figure is fixed, so that the pictures do not depend on the machine.
class StructureEditor : public screentest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        freeHeapReader = fixedFreeHeap;
    }
    void TearDown() override {
        freeHeapReader = systemFreeHeap;
        ProgramTest::TearDown();
    }
};

}  // namespace

TEST_F(StructureEditor, CoupledCellsFollowAndCancelRestoresEverything) {
    const filetest::NetSnapshot before = filetest::snapshotNet();
    const std::string shot = testOutputPath("editing.png");
    // US1's plane number up (UC1's follows), clicks on UC2's plane size and UC1's plane number
    // (not editable), US2's plane size down (the last layer's mask follows), UC1's mask up.
    run(change() + step(NUMBER_X, US1_Y) + step(SIZE_X, UC2_Y) + step(NUMBER_X, UC1_Y) +
        step(SIZE_X, US2_Y, "right") + step(MASK_X, UC1_Y) + "shot " + shot + "\n" + CANCEL);
    EXPECT_TRUE(screentest::shotMatchesGolden(shot, "structure_editor"));
    EXPECT_TRUE(filetest::snapshotNet() == before);
    EXPECT_TRUE(
        screenMatchesGolden("structure_editor_after_cancel"));  // the network window as it was
}

TEST_F(StructureEditor, OkKeepsAnUnchangedNetAndRebuildsAChangedOne) {
    const filetest::NetSnapshot before = filetest::snapshotNet();
    run(change() + OK);
    EXPECT_TRUE(filetest::snapshotNet() == before);
    run(change() + step(NUMBER_X, US1_Y) + step(MASK_X, US1_Y, "right") + OK);
    EXPECT_EQ(netDefinition.planeNumber[1], 7);
    EXPECT_EQ(netDefinition.planeNumber[2], 7);
    EXPECT_EQ(netDefinition.maskSize[1], 2);
    filetest::expectNetMatchesDefinition();
}

TEST_F(StructureEditor, OkWithTooLittleMemoryKeepsEditing) {
    freeHeapReader = [] { return int64_t{80000}; };  // nothing beyond the reserve and the net
    const filetest::NetSnapshot before = filetest::snapshotNet();
    const std::string shot = testOutputPath("memory.png");
    run(change() + step(NUMBER_X, US1_Y) + OK + "wait 50\nshot " + shot + "\n" + confirmMessage() +
        step(NUMBER_X, US1_Y, "right") + OK);
    EXPECT_TRUE(screentest::shotShowsErrorBox(shot, NOT_ENOUGH_NET_MEMORY_MESSAGE));
    // Back to the start values, OK needs no memory and keeps the net.
    EXPECT_TRUE(filetest::snapshotNet() == before);
}

TEST_F(StructureEditor, ModulesAddedAndRemoved) {
    run(change() + step(MODULES_X, MODULES_Y, "right") + OK);
    EXPECT_EQ(netDefinition.numModules, 2);  // two is the least
    run(change() + step(MODULES_X, MODULES_Y) + OK);
    EXPECT_EQ(netDefinition.numModules, 3);
    EXPECT_EQ(netDefinition.planeSize[4], 1);  // UC2 keeps its values in the middle
    filetest::expectNetMatchesDefinition();
    // US2's plane size to 3, then back to two modules: the last layer becomes 1 x 1 with a mask
    // of US2's plane size.
    run(change() + step(SIZE_X, US2_Y) + OK);
    run(change() + step(MODULES_X, MODULES_Y, "right") + OK);
    EXPECT_EQ(netDefinition.numModules, 2);
    EXPECT_EQ(netDefinition.planeSize[4], 1);
    EXPECT_EQ(netDefinition.maskSize[4], netDefinition.planeSize[3]);
    filetest::expectNetMatchesDefinition();
}

TEST_F(StructureEditor, TypedPlaneNumbersOutsideOneToTwoHundredAreRefused) {
    // Each value box is followed by the cell's stepping pause.
    const std::string pause = "wait 300\n";
    run(change() + bothButtons(NUMBER_X, US1_Y) + typeValue("200") + pause +
        bothButtons(NUMBER_X, US1_Y) + typeValue("201") + confirmMessage() + pause +
        bothButtons(NUMBER_X, US1_Y) + typeValue("0") + confirmMessage() + pause + OK);
    EXPECT_EQ(netDefinition.planeNumber[1], 200);
    EXPECT_EQ(netDefinition.planeNumber[2], 200);
    filetest::expectNetMatchesDefinition();
}

TEST_F(StructureEditor, MenuCommandsInsideTheEditor) {
    // A net of another structure (input 9 x 9) to load inside the editor.
    const NetShape eight = captureNetShape();
    setStructureCell(netDefinition, 0, STRUCTURE_PLANE_SIZE, 9);
    rebuildNet(eight, 1);
    ASSERT_EQ(saveNetFile((dir / "NINE.NET").string()), 0);
    const NetShape nine = captureNetShape();
    restoreStructure(netDefinition, eight);
    rebuildNet(nine, 1);

    const std::string shot = testOutputPath("refused.png");
    const std::string refused = "wait 50\n" + confirmMessage();
    run(change() + step(NUMBER_X, US1_Y) + chooseMenu(screentest::NET_MENU, 2) + "wait 50\nshot " +
        shot + "\n" + confirmMessage() + chooseMenu(screentest::OPERATING_MENU, 1) + refused +
        chooseMenu(screentest::OPERATING_MENU, 0) + refused + chooseMenu(screentest::DOS_MENU, 0) +
        refused + chooseMenu(screentest::STRUCTURE_MENU, 1) + screentest::typeFileName("edited") +
        chooseMenu(screentest::NET_MENU, 1) + screentest::typeFileName("during") +
        chooseMenu(screentest::NET_MENU, 0) + screentest::typeFileName("NINE.NET") +
        step(NUMBER_X, US1_Y) + CANCEL);
    EXPECT_TRUE(screentest::shotShowsErrorBox(shot, COMPLETE_STRUCTURE_MESSAGE));
    // CANCEL went back to the net loaded inside the editor.
    EXPECT_EQ(netDefinition.planeSize[0], 9);
    EXPECT_EQ(netDefinition.planeNumber[1], 6);
    filetest::expectNetMatchesDefinition();
    // Net/Save wrote the net as it was allocated, Structure/Save the values being edited.
    ASSERT_EQ(loadNetFile((dir / "DURING.NET").string()), 0);
    EXPECT_EQ(netDefinition.planeSize[0], 8);
    EXPECT_EQ(netDefinition.planeNumber[1], 6);
    ASSERT_EQ(readNetDefinition((dir / "EDITED.NDF").string()), 0);
    EXPECT_EQ(netDefinition.planeNumber[1], 7);
}
