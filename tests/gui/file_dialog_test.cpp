// The file dialog in a temporary directory tree, driven by scripted clicks and typing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/file_dialog.h"
#include "support/golden.h"
#include "support/headless.h"

namespace fs = std::filesystem;

namespace {

constexpr int X = FILE_DIALOG_X, Y = FILE_DIALOG_Y;
// A last event that changes nothing, so that the code may still poll after the input before it
// (the run ends at an idle poll only once every event has been delivered).
const char* const SETTLE = "wait 20\nrelease left\n";

std::string clickAt(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 10\n";
}
std::string fileRow(int row) {
    return clickAt(X + 40, Y + 111 + 15 * row);
}
std::string directoryRow(int row) {
    return clickAt(X + 205, Y + 111 + 15 * row);
}
std::string openButton() {
    return clickAt(X + 110, Y + 300);
}
std::string cancelButton() {
    return clickAt(X + 240, Y + 300);
}
std::string filesDownArrow() {
    return clickAt(X + 150, Y + 251);
}
// Clicks the name line, erases the text it starts with (the mask or the selected name), types
// `text` and Enter, and waits until the editor has taken every key (each poll of the editor
// costs a millisecond of script time).
std::string typeOnNameLine(const std::string& text) {
    std::string script = clickAt(X + 200, Y + 40);
    for (int i = 0; i < 15; ++i)
        script += "key 8\nwait 5\n";
    if (!text.empty()) script += "type " + text + "\n";
    return script + "key 13\nwait 100\n";
}
// Drags a list's thumb from the top of its track to the bottom.
std::string dragThumbToBottom(int trackX) {
    const std::string x = std::to_string(trackX);
    return "move " + x + " " + std::to_string(Y + 128) + "\nwait 10\npress left\nwait 20\nmove " +
           x + " " + std::to_string(Y + 235) + "\nwait 20\nrelease left\nwait 10\n";
}
const int FILES_TRACK_X = X + 150, DIRECTORIES_TRACK_X = X + 315;

struct DialogRun {
    bool stillOpen = false;  // the script ran out while the dialog waited
    InputResult result = static_cast<InputResult>(-1);
    std::string path = "unchanged", name = "unchanged";
};

class FileDialogTest : public testing::Test {
protected:
    void SetUp() override {
        openHeadlessDesktop();
        previous = fs::current_path();
        const char* home = std::getenv("HOME");
        previousHome = home != nullptr ? home : "";
        root = fs::temp_directory_path() /
               ("dorv_file_dialog_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "home");
        setenv("HOME", (root / "home").c_str(), 1);
        start = root;
        fs::current_path(start);
    }
    void TearDown() override {
        clearScript();
        fs::current_path(previous);
        setenv("HOME", previousHome.c_str(), 1);
        fs::remove_all(root);
    }

    void makeFile(const fs::path& path) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << "x";
    }
    void makeDirectory(const fs::path& path) { fs::create_directories(root / path); }
    // Starts the dialog in `directory` (below the tree's root) from now on.
    void startIn(const fs::path& directory) {
        start = root / directory;
        fs::current_path(start);
    }

    // Runs the dialog over `script` and checks that it left the start directory current.
    DialogRun runDialog(const std::string& script, const std::string& mask = "*.NDF") {
        DialogRun run;
        run.stillOpen = runScripted("wait 10\n" + script + SETTLE, [&] {
            run.result = fileDialog(X, Y, fileDialogSchemes(), run.path, run.name, mask, true);
        });
        EXPECT_EQ(fs::current_path(), start) << script;
        return run;
    }

    void expectChosen(const DialogRun& run, const fs::path& path, const std::string& what) {
        EXPECT_FALSE(run.stillOpen) << what;
        EXPECT_EQ(run.result, ACCEPTED) << what;
        EXPECT_EQ(run.path, (root / path).string()) << what;
        EXPECT_EQ(run.name, path.filename().string()) << what;
    }

    void expectChosenAbsolute(const DialogRun& run, const std::string& path) {
        EXPECT_EQ(run.result, ACCEPTED) << path;
        EXPECT_EQ(run.path, path);
    }

    fs::path previous, root, start;
    std::string previousHome;
};

TEST(FileMasks, MatchLikeDosIgnoringCase) {
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"t02.ndf", "*.NDF", true},    {"t02.ndf.bak", "*.NDF", false},
        {"apple", "A*.*", true},       {"x.txt", "A*.*", false},
        {"a.b", "?.?", true},          {"ab.b", "?.?", false},
        {"[x].ndf", "[x].NDF", true},  {"readme", "*.*", true},
        {"notes.txt", "*.LOG", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesMask(c.name, c.mask), c.matches) << c.name;
}

TEST(DirectoryLine, LongDirectoriesKeepTheirLastComponentsThatFit) {
    openHeadlessDesktop();
    selectSmallFont(5, LEFT_TEXT, TOP_TEXT);
    EXPECT_EQ(shortenedDirectory("/tmp/data"), "/tmp/data");
    const std::string tail = "/second_long_component/last";
    const std::string shown = shortenedDirectory("/first_long_component_of_the_path" + tail);
    EXPECT_EQ(shown.substr(0, 5), "/.../");
    EXPECT_LT(textWidth(shown), 215);
    EXPECT_GE(textWidth("/..." + tail), 215);  // one more component would not fit
    EXPECT_EQ(shown, "/.../last");
    // Even the last component alone is too wide: it is cut so that the line stays in the panel.
    const std::string cut = shortenedDirectory("/a/" + std::string(40, 'w'));
    EXPECT_LT(textWidth(cut), 215);
    EXPECT_GE(textWidth(cut), 215 - textWidth("w"));  // cut no shorter than needed
    EXPECT_EQ(cut.substr(0, 6), "/.../w");
    EXPECT_EQ(cut.back(), '~');
}

TEST_F(FileDialogTest, ListsLongerThanTheirFirstAllocationAreReadInFull) {
    for (int i = 0; i < 130; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.ndf", i);
        makeFile(name);
    }
    makeFile("other.txt");
    for (int i = 0; i < 70; ++i)
        makeDirectory("d" + std::to_string(10 + i));
    // 130 files: the thumb at the bottom shows the last ten, the last of them f129.
    expectChosen(runDialog(dragThumbToBottom(FILES_TRACK_X) + fileRow(9) + fileRow(9)), "f129.ndf",
                 "last file");
    // "..", 71 directories (d10 to d79 and home), "/" and "~": at the bottom d79 is row 6.
    expectChosen(
        runDialog(dragThumbToBottom(DIRECTORIES_TRACK_X) + directoryRow(6) + typeOnNameLine("x")),
        "d79/X.NDF", "last directory");
}

TEST_F(FileDialogTest, ThumbMovesByTheTravelOverTheEntriesBeyondTen) {
    const struct {
        int files;
        int thumbTop;  // after one step down
    } cases[] = {{10, Y + 124}, {11, Y + 226}, {112, Y + 125}};
    for (const auto& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root);
        fs::current_path(root);
        for (int i = 0; i < c.files; ++i)
            makeFile("f" + std::to_string(1000 + i) + ".ndf");
        EXPECT_TRUE(runDialog(filesDownArrow()).stillOpen);
        EXPECT_EQ(getPixel(X + 150, c.thumbTop), BLACK) << c.files;  // top line of the thumb
        EXPECT_EQ(getPixel(X + 150, c.thumbTop + 6), WHITE) << c.files;
        EXPECT_EQ(getPixel(X + 150, c.thumbTop - 1), LIGHTBLUE) << c.files;
    }
}

TEST_F(FileDialogTest, HeldArrowStepsOncePausesThenEveryFiftyMilliseconds) {
    for (int i = 0; i < 30; ++i)
        makeFile("f" + std::to_string(10 + i) + ".ndf");
    const std::string x = std::to_string(X + 150), y = std::to_string(Y + 251);
    // Held 275 ms: steps at 0, 150, 200 and 250 ms (the last wait lasts until 300 ms).
    const std::string hold =
        "move " + x + " " + y + "\nwait 10\npress left\nwait 275\nrelease left\nwait 50\n";
    expectChosen(runDialog(hold + fileRow(0) + fileRow(0)), "f14.ndf", "held arrow");
}

TEST_F(FileDialogTest, ClickingSelectsAndASecondClickOrOpenChooses) {
    makeFile("a.ndf");
    makeFile("b.ndf");
    expectChosen(runDialog(fileRow(0) + fileRow(0)), "a.ndf", "double click");
    expectChosen(runDialog(fileRow(0) + fileRow(1) + openButton()), "b.ndf", "moved selection");
    expectChosen(runDialog(fileRow(0) + fileRow(1) + fileRow(1)), "b.ndf", "second file twice");
    const DialogRun cancelled = runDialog(fileRow(0) + cancelButton());
    EXPECT_EQ(cancelled.result, CANCELLED);
    EXPECT_EQ(cancelled.path, "unchanged");
    EXPECT_EQ(cancelled.name, "unchanged");
}

TEST_F(FileDialogTest, OpenWithoutASelectionIsRefusedAndTheDialogStays) {
    makeFile("a.ndf");
    const std::string shot = testOutputPath("file_dialog_no_selection.png");
    std::remove(shot.c_str());
    const DialogRun run =
        runDialog(openButton() + "wait 20\nshot " + shot + "\nkey 13\nwait 20\n" + cancelButton());
    EXPECT_EQ(run.result, CANCELLED);
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(readRgbPng(shot, rgb, width, height));
    const size_t face = (static_cast<size_t>(239) * width + 125) * 3;  // inside the error box
    EXPECT_EQ(rgb[face], 170);                                         // its red face
    EXPECT_EQ(rgb[face + 1], 0);
}

TEST_F(FileDialogTest, TypedNamesPathsAndMasks) {
    makeFile("t02.ndf");
    makeFile("notes.txt");
    makeFile("Alpha.txt");
    makeFile("apple");
    makeFile("book.log");
    makeFile("sub/inner.ndf");
    makeFile("home/mine.ndf");
    const struct {
        const char* what;
        std::string script;
        fs::path chosen;
    } cases[] = {
        {"a new name gets the mask's extension", typeOnNameLine("net1"), "NET1.NDF"},
        {"an existing name in other case", typeOnNameLine("T02.NDF"), "t02.ndf"},
        {"a mask with an extension", typeOnNameLine("*.TXT") + fileRow(1) + fileRow(1),
         "notes.txt"},
        {"a name with a wildcard", typeOnNameLine("A*") + fileRow(1) + fileRow(1), "apple"},
        {"an extension alone", typeOnNameLine(".LOG") + fileRow(0) + fileRow(0), "book.log"},
        {"a directory keeps the mask", typeOnNameLine("sub/") + fileRow(0) + fileRow(0),
         "sub/inner.ndf"},
        {"a directory and a name", typeOnNameLine("sub/x"), "sub/X.NDF"},
        {"the home directory", typeOnNameLine("~/") + fileRow(0) + fileRow(0), "home/mine.ndf"},
        {"the home drive entry", directoryRow(4) + fileRow(0) + fileRow(0), "home/mine.ndf"},
        {"a subdirectory entry", directoryRow(2) + fileRow(0) + fileRow(0), "sub/inner.ndf"},
        {"Escape leaves the selection",
         fileRow(0) + clickAt(X + 200, Y + 40) + "type zz\nkey 27\nwait 10\n" + openButton(),
         "t02.ndf"},
    };
    for (const auto& c : cases)
        expectChosen(runDialog(c.script), c.chosen, c.what);
}

TEST_F(FileDialogTest, EditingALongSelectedNameDrawsNothingOutsideTheNameLine) {
    makeFile(std::string(45, 'n') + ".ndf");
    const std::vector<uint8_t> before(framebufferPixels(),
                                      framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
    const std::string shot = testOutputPath("file_dialog_long_name.png");
    std::remove(shot.c_str());
    const DialogRun run =
        runDialog(fileRow(0) + clickAt(X + 200, Y + 40) + "type x\nwait 10\nshot " + shot +
                  "\nkey 27\nwait 10\n" + cancelButton());
    EXPECT_EQ(run.result, CANCELLED);
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    ASSERT_TRUE(readRgbPng(shot, rgb, width, height));
    int marked = 0;  // pixels of the panel beyond the name line's value area not light blue
    for (int x = X + 336; x <= X + 345; ++x) {
        for (int y = Y + 35; y <= Y + 50; ++y) {
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            if (rgb[at] != 85 || rgb[at + 1] != 85 || rgb[at + 2] != 255) ++marked;
        }
    }
    EXPECT_EQ(marked, 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), framebufferPixels()))
        << "the dialog left marks on the screen";
}

TEST_F(FileDialogTest, ParentEntryAndTypedParent) {
    makeFile("top.ndf");
    makeFile("sub/inner.ndf");
    startIn("sub");
    expectChosen(runDialog(directoryRow(0) + fileRow(0) + fileRow(0)), "top.ndf", "entry ..");
    expectChosen(runDialog(typeOnNameLine("..") + fileRow(0) + fileRow(0)), "top.ndf", "typed ..");
}

TEST_F(FileDialogTest, RootHasNoParentEntry) {
    expectChosenAbsolute(runDialog(typeOnNameLine("/") + typeOnNameLine("x")), "/X.NDF");
    // Were the first directory row of the root "..", clicking it would stay in the root.
    const DialogRun run = runDialog(typeOnNameLine("/") + directoryRow(0) + typeOnNameLine("x"));
    EXPECT_EQ(run.result, ACCEPTED);
    EXPECT_NE(run.path, "/X.NDF");
}

TEST_F(FileDialogTest, AMissingDirectoryIsReportedAndTheDialogStaysWhereItWas) {
    makeFile("here.ndf");
    makeFile("home/mine.ndf");
    const std::string acknowledge = "wait 20\nkey 13\nwait 20\n";
    expectChosen(runDialog(typeOnNameLine("missing/") + acknowledge + fileRow(0) + fileRow(0)),
                 "here.ndf", "missing directory");
    // The home directory was entered before ~/missing failed: the dialog stays there.
    expectChosen(runDialog(typeOnNameLine("~/missing/x") + acknowledge + fileRow(0) + fileRow(0)),
                 "home/mine.ndf", "missing directory below home");
}

TEST_F(FileDialogTest, OpenDialogLooksAsLaidOut) {
    const fs::path deep = "a_directory_with_a_long_name/another_long_directory_name/dialog";
    for (const char* name : {"t02.ndf", "T03.NDF", "digits.ndf", "a_rather_long_name.ndf"}) {
        makeFile(deep / name);
    }
    makeFile(deep / "notes.txt");
    makeDirectory(deep / "samples");
    makeDirectory(deep / "Nets");
    startIn(deep);
    EXPECT_TRUE(runDialog(fileRow(2)).stillOpen);
    EXPECT_TRUE(screenMatchesGolden("file_dialog"));
}

}  // namespace

namespace {

std::string tapAt(int x, int y) {
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 3\n";
}

// Taps whose press and release one poll sees: each scroll arrow tap scrolls one row, and two taps
// on a row select it and choose it.
TEST_F(FileDialogTest, TapsOnTheArrowAndTheListEachActOnce) {
    for (int i = 0; i < 15; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.NDF", i);
        makeFile(name);
    }
    const std::string arrow = tapAt(X + 150, Y + 251);
    const std::string firstRow = tapAt(X + 40, Y + 111);
    const DialogRun run = runDialog(arrow + arrow + arrow + firstRow + firstRow + "wait 500\n");
    expectChosen(run, "F03.NDF", "three rows down, the first row twice");
}

}  // namespace
