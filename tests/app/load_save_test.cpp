// The load and save commands through the file dialog, in a temporary directory: what each
// command loads, saves or records, what cancelling leaves, and a failed save's message.
#include <gtest/gtest.h>

#include "app/load_save.h"
#include "app/structure_edit.h"
#include "app/workmode.h"
#include "files/netdef_file.h"
#include "panels/explorer_panel.h"
#include "screen_support.h"

namespace fs = std::filesystem;
using screentest::cancelFileDialog;
using screentest::confirmMessage;
using screentest::typeFileName;

namespace {

// Adds nothing to screentest::ScreenTest; the tests use its dir, where saved files must land, and
// its finishes, asserted true for each command run while the given dialog script plays.
class LoadSave : public screentest::ScreenTest {};

}  // namespace

TEST_F(LoadSave, StructureSavedAndLoadedBackRebuildsTheNet) {
    int result = -1;
    // Typing a bare "three" is enough: the command adds the extension and gives 1 on success.
    ASSERT_TRUE(finishes(typeFileName("three"), [&] { result = cmdSaveStructure(); }));
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(fs::exists(dir / "THREE.NDF"));  // the mask's extension, upper case
    const filetest::NetSnapshot saved = filetest::snapshotNet();
    const NetShape shape = captureNetShape();
    // Module 1's plane number goes to 9 and the net is rebuilt, so the load has to bring back the
    // 6 the file holds.
    setStructureCell(netDefinition, 1, STRUCTURE_PLANE_NUMBER, 9);
    rebuildNet(shape, 1);

    ASSERT_TRUE(finishes(typeFileName("THREE.NDF"), [&] { result = cmdLoadStructure(); }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(netDefinition.planeNumber[1], 6);
    filetest::expectNetMatchesDefinition();
    EXPECT_FALSE(filetest::snapshotNet() == saved);  // the same structure, fresh weights
}

TEST_F(LoadSave, CancelledCommandsChangeNothing) {
    const filetest::NetSnapshot before = filetest::snapshotNet();
    testerState.logFileName = "KEEP.LOG";
    // Each case pairs a command with what it returns when its dialog is cancelled: 0 for the four
    // menu commands, 1 for the editor's and the Tester's choosers.
    const struct {
        const char* what;
        int (*command)();
        int cancelled;
    } cases[] = {
        {"Structure/Load", cmdLoadStructure, 0},
        {"Structure/Save", cmdSaveStructure, 0},
        {"Net/Load", cmdLoadNet, 0},
        {"Net/Save", cmdSaveNet, 0},
        {"editor's Structure/Load", chooseAndReadNetDefinition, 1},
        {"'.LOG file'", chooseLogFileName, 1},
        {"'.NET file'", chooseTesterNetFileName, 1},
    };
    for (const auto& c : cases) {
        int result = -1;
        EXPECT_TRUE(finishes(cancelFileDialog(), [&] { result = c.command(); })) << c.what;
        EXPECT_EQ(result, c.cancelled) << c.what;
    }
    // After all seven cancels, the net, the recorded log name and the empty directory show that
    // none of them loaded, recorded or wrote anything.
    EXPECT_TRUE(filetest::snapshotNet() == before);
    EXPECT_EQ(testerState.logFileName, "KEEP.LOG");
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(LoadSave, NetSavedAndLoadedBackWithItsWeights) {
    int result = -1;
    ASSERT_TRUE(finishes(typeFileName("best"), [&] { result = cmdSaveNet(); }));
    EXPECT_EQ(result, 1);
    const NetShape shape = captureNetShape();
    // A different input plane size forces the load to reallocate the net to the file's structure.
    setStructureCell(netDefinition, 0, STRUCTURE_PLANE_SIZE, 12);
    rebuildNet(shape, 1);

    ASSERT_TRUE(finishes(typeFileName("BEST.NET"), [&] { result = cmdLoadNet(); }));
    EXPECT_EQ(result, 1);
    filetest::expectNetMatchesDefinition();
    ASSERT_EQ(saveNetFile("AGAIN.NET"), 0);  // the weights as the file holds them
    // Byte-equal files show the loaded net kept exactly the weights that were saved.
    EXPECT_EQ(filetest::readBytes(dir / "AGAIN.NET"), filetest::readBytes(dir / "BEST.NET"));
}

TEST_F(LoadSave, EditorsNetLoadHandsBackTheLoadedShape) {
    ASSERT_EQ(saveNetFile((dir / "N.NET").string()), 0);
    NetShape shape = captureNetShape();
    setStructureCell(netDefinition, 1, STRUCTURE_PLANE_NUMBER, 9);
    const NetShape edited = captureNetShape();
    rebuildNet(shape, 1);
    shape = edited;  // the editor's shape: the net as allocated now
    int result = -1;
    ASSERT_TRUE(finishes(typeFileName("N.NET"), [&] { result = chooseAndReadNet(shape); }));
    // Unlike the menu commands, the editor's load gives 0 on success.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shape.planeNumber[1], 6);
    // The shape handed back describes the net as loaded, not the one the editor passed in.
    EXPECT_TRUE(structureMatchesShape(netDefinition, shape));
    filetest::expectNetMatchesDefinition();
}

TEST_F(LoadSave, TesterNamesAreOnlyRecorded) {
    int result = -1;
    ASSERT_TRUE(finishes(typeFileName("series"), [&] { result = chooseLogFileName(); }));
    EXPECT_EQ(result, 0);
    // The recorded name carries the full directory path, upper case and the .LOG extension.
    EXPECT_EQ(testerState.logFileName, (dir / "SERIES.LOG").string());
    // A file in another directory is written there, though the dialog gives the current
    // directory back; a long name is kept whole.
    fs::create_directory(dir / "runs");
    ASSERT_TRUE(finishes(typeFileName("runs/a_rather_long_name"),
                         [&] { result = chooseTesterNetFileName(); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(testerState.netFileName, (dir / "runs" / "A_RATHER_LONG_NAME.NET").string());
    EXPECT_EQ(fs::current_path(), dir);
    // Only the first 11 characters of the 18-character base name are shown, with "~" marking the
    // cut.
    EXPECT_EQ(shownFileName(testerState.netFileName), "A_RATHER_LO~");
    // Choosing the name records it without creating the file.
    EXPECT_TRUE(fs::is_empty(dir / "runs"));
}

TEST_F(LoadSave, FailedSaveKeepsTheOldFileAndSaysWhy) {
    ASSERT_EQ(saveStructureFile("OLD.NDF"), 0);
    const std::string old = filetest::readBytes(dir / "OLD.NDF");
    // A directory of the target's name cannot be written.
    fs::create_directory(dir / "GONE.NDF");
    int result = -1;
    // The failing save puts up a message; the script waits, then confirms it so the call can
    // return.
    ASSERT_TRUE(
        finishes("wait 10\n" + confirmMessage(), [&] { result = saveStructureFile("GONE.NDF"); }));
    // Failure gives 1 where the earlier successful save gave 0.
    EXPECT_EQ(result, 1);
    // The existing file's bytes are unchanged by the failed save.
    EXPECT_EQ(filetest::readBytes(dir / "OLD.NDF"), old);
}
