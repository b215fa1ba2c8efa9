// The load and save commands from the menus and the panels in each work mode, in a temporary
// directory: a structure and a net loaded and saved, a cancelled dialog, and a pattern file that
// cannot be read.
#include <gtest/gtest.h>

#include <string>

#include "app/load_save.h"
#include "app/structure_edit.h"
#include "app/workmode.h"
#include "engine/net.h"
#include "engine/recognition.h"
#include "files/patterns.h"
#include "screen_support.h"

namespace {

namespace fs = std::filesystem;
using screentest::chooseMenu;
using screentest::clickAt;
using screentest::confirmMessage;
using screentest::typeFileName;

using MenuCommands = screentest::ProgramTest;

// The script that enters a mode from the Explorer ("" for the Explorer itself).
struct Mode {
    const char* name;
    std::string (*enter)();
};
std::string stayInExplorer() {
    return "";
}
std::string enterTester() {
    return chooseMenu(screentest::OPERATING_MENU, 1);
}
const Mode MODES[] = {{"EXPLORER", stayInExplorer}, {"TESTER", enterTester}};

// Files of another structure: three modules in FOUR.NDF, a 9 x 9 input in NINE.NET.
void writeOtherFiles(const fs::path& dir) {
    const NetShape start = captureNetShape();
    setStructureCell(netDefinition, 0, STRUCTURE_PLANE_SIZE, 9);
    rebuildNet(start, 1);
    ASSERT_EQ(saveNetFile((dir / "NINE.NET").string()), 0);
    setModuleCount(netDefinition, 3);
    ASSERT_EQ(saveStructureFile((dir / "FOUR.NDF").string()), 0);
    const NetShape other = captureNetShape();
    restoreStructure(netDefinition, start);
    rebuildNet(other, 1);
}

}  // namespace

TEST_F(MenuCommands, StructureAndNetLoadedAndSavedInEachMode) {
    writeOtherFiles(dir);
    for (const Mode& mode : MODES) {
        run(mode.enter() + chooseMenu(screentest::STRUCTURE_MENU, 0) + typeFileName("FOUR.NDF"));
        EXPECT_EQ(netDefinition.numModules, 3) << mode.name;
        filetest::expectNetMatchesDefinition();
        run(mode.enter() + chooseMenu(screentest::NET_MENU, 0) + typeFileName("NINE.NET"));
        EXPECT_EQ(netDefinition.numModules, 2) << mode.name;
        EXPECT_EQ(netDefinition.planeSize[0], 9) << mode.name;
        filetest::expectNetMatchesDefinition();
        const std::string saved = mode.name;  // new names are upper case
        run(mode.enter() + chooseMenu(screentest::NET_MENU, 1) + typeFileName(saved) +
            chooseMenu(screentest::STRUCTURE_MENU, 1) + typeFileName(saved));
        EXPECT_EQ(filetest::readBytes(dir / (saved + ".NET")),
                  filetest::readBytes(dir / "NINE.NET"))
            << mode.name;
        EXPECT_TRUE(fs::exists(dir / (saved + ".NDF"))) << mode.name;
        // A cancelled dialog changes nothing.
        const filetest::NetSnapshot before = filetest::snapshotNet();
        run(mode.enter() + chooseMenu(screentest::NET_MENU, 0) + screentest::cancelFileDialog());
        EXPECT_TRUE(filetest::snapshotNet() == before) << mode.name;
    }
}

TEST_F(MenuCommands, PatternFileThatCannotBeReadKeepsThePreviousOne) {
    filetest::writeBytes(dir / "BAD.PTT", "not a pattern file");
    const std::string name = trainSet.fileName;
    for (const Mode& mode : MODES) {
        run(mode.enter() + clickAt(100, 309) + typeFileName("BAD.PTT") + confirmMessage());
        EXPECT_EQ(trainSet.fileName, name) << mode.name;
        EXPECT_EQ(trainSet.count, 3) << mode.name;
        run(mode.enter() + clickAt(100, 322) + typeFileName("BAD.PTT") + confirmMessage());
        EXPECT_EQ(inputSet.count, 6) << mode.name;
    }
    // A good one replaces the set, shows its first pattern and clears the identifications.
    fs::copy_file(screentest::FIXTURE_TRAIN, dir / "GOOD.PTT");
    identifications[0] = 2;
    explorerState.currentPattern = 1;
    run(clickAt(100, 309) + typeFileName("GOOD.PTT"));
    EXPECT_EQ(trainSet.fileName, "GOOD.PTT");
    EXPECT_EQ(identifications[0], NONE);
    EXPECT_EQ(explorerState.currentPattern, 0);
}
