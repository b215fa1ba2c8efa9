// Start-up: the command-line rules, the start values, the seed and the exit paths.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/startup.h"
#include "app/workmode.h"
#include "engine/net.h"
#include "engine/recognition.h"
#include "files/patterns.h"
#include "support/headless.h"

namespace {

// One row of the command-line table: the arguments, the exit code expected, the two colour flags
// and how many file names parsing keeps.
struct CommandLineCase {
    std::vector<std::string> args;
    int exitCode;  // -1: start-up goes on
    bool monochrome;
    bool greyRamp;
    size_t files;
};

// Help is taken only when it is the sole argument: "?", "h", "-h", "-?" or any name starting with
// lower-case h. "-m" is a switch only in first place, and only the exact "-m" also sets the grey
// ramp. More than three names exit with 1 whether or not "-m" comes first.
TEST(CommandLine, RulesOfHelpSwitchAndCount) {
    const CommandLineCase cases[] = {
        {{}, -1, false, false, 0},
        {{"?"}, 1, false, false, 0},
        {{"h"}, 1, false, false, 0},
        {{"-h"}, 1, false, false, 0},
        {{"-?"}, 1, false, false, 0},
        {{"help.ndf"}, 1, false, false, 0},   // a sole name beginning with lower-case h
        {{"Help.ndf"}, -1, false, false, 1},  // upper case is a file name
        {{"-H"}, -1, false, false, 1},
        {{"-h", "t.ptt"}, -1, false, false, 2},  // help only as the sole argument
        {{"-m"}, -1, true, true, 0},
        {{"-mono"}, -1, true, false, 0},  // a switch, but not the grey ramp
        {{"-m", "a", "b", "c"}, -1, true, true, 3},
        {{"a", "b", "c"}, -1, false, false, 3},
        {{"a", "b", "c", "d"}, 1, false, false, 0},
        {{"-m", "a", "b", "c", "d"}, 1, false, false, 0},
        {{"x", "-m"}, -1, false, false, 2},  // the switch counts only in first place
    };
    for (const CommandLineCase& c : cases) {
        // Each failure names the argument list of its case, since all cases share one test.
        SCOPED_TRACE(testing::PrintToString(c.args));
        CommandLine line;
        testing::internal::CaptureStdout();
        // exitCodeOf gives the code the call exited with, or -1 when parseCommandLine returned
        // normally; only then is `line` filled.
        int code = exitCodeOf([&] { line = parseCommandLine(c.args); });
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.exitCode);
        // A returning parse prints nothing, so its output must be empty; an exit prints the usage
        // block checked below.
        if (code == -1) {
            EXPECT_EQ(line.monochrome, c.monochrome);
            EXPECT_EQ(line.greyRamp, c.greyRamp);
            EXPECT_EQ(line.files.size(), c.files);
            EXPECT_EQ(out, "");
        } else {
            EXPECT_NE(out.find("||  USAGE:   DORV   [-m] [ fn1  [ fn2 [ fn3 ]]]"),
                      std::string::npos);
        }
    }
}

// With four names the complaint line comes first, then the whole usage block, byte for byte.
TEST(CommandLine, UsageAndTooManyTextsExactly) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(exitCodeOf([] { parseCommandLine({"a", "b", "c", "d"}); }), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Too many parameters are in the command line !\n"
              "\n   ||  USAGE:   DORV   [-m] [ fn1  [ fn2 [ fn3 ]]]"
              "\n   ||"
              "\n   ||       -m :   monochrom monitor"
              "\n   ||      fn1 :   net definition file"
              "\n   ||      fn2 :   train file"
              "\n   ||      fn3 :   input file"
              "\n   ||"
              "\n   ||  Example:  DORV   t02.ndf  t02.ptt  t02i.ptt\n");
}

// A seed from DORV_SEED counts only as a plain unsigned decimal that fits 32 bits. The largest,
// 4294967295, is kept exactly; anything else falls back to a value no larger than 0xFFFF and
// clears the flag.
TEST(Startup, SeedFromEnvironmentOrClock) {
    bool fromEnv = false;
    setenv("DORV_SEED", "4294967295", 1);
    EXPECT_EQ(startupSeed(&fromEnv), 4294967295u);
    EXPECT_TRUE(fromEnv);
    // Empty, signed, trailing junk, one past the 32-bit maximum and a leading space are each
    // refused.
    for (const char* bad : {"", "-1", "12x", "4294967296", " 5"}) {
        setenv("DORV_SEED", bad, 1);
        EXPECT_LE(startupSeed(&fromEnv), 0xFFFFu) << bad;
        EXPECT_FALSE(fromEnv) << bad;
    }
    // With the variable unset, the same fallback applies.
    unsetenv("DORV_SEED");
    EXPECT_LE(startupSeed(&fromEnv), 0xFFFFu);
    EXPECT_FALSE(fromEnv);
}

// Starts the program headless with `args`, output captured; returns the captured output.
// `answers` acknowledges that many error boxes with Enter.
std::string startHeadless(const std::vector<std::string>& args, int answers = 0) {
    // Any screen left open by an earlier test is closed first, so start-up opens its own.
    clearScript();
    if (graphicsModeOpen()) closeGraphicsMode();
    std::string script;
    // Each answer is a pause and an Enter, acknowledging one error box; no script is loaded when
    // none are expected.
    for (int i = 0; i < answers; ++i)
        script += "wait 20\nkey 13\n";
    if (answers > 0) loadScript(parseScript(script));
    // Start-up prints its progress lines on standard output, which is captured and returned.
    testing::internal::CaptureStdout();
    startProgram(args);
    std::string out = testing::internal::GetCapturedStdout();
    // Keys the start-up did not use are dropped so they cannot reach the next test.
    clearScript();
    return out;
}

TEST(Startup, WithoutArgumentsBuildsTheDefaultNetAndStartValues) {
    // The variable is removed right after start-up, so later tests do not inherit seed 7.
    setenv("DORV_SEED", "7", 1);
    std::string out = startHeadless({});
    unsetenv("DORV_SEED");
    EXPECT_EQ(
        out,
        "Mouse checking...  OK\nEGAVGA_driver registering...  OK\nGraphic mode switching...  OK\n");
    EXPECT_EQ(netDefinition.numModules, 2);
    // One entry per layer, U0, US1, UC1, US2, UC2: for example, layer 1 has 6 planes of 6 x 6 with
    // 3 x 3 masks.
    const int planes[] = {1, 6, 6, 3, 3}, sides[] = {8, 6, 4, 2, 1}, masks[] = {1, 3, 3, 3, 2};
    for (int layer = 0; layer < 5; ++layer) {
        EXPECT_EQ(netDefinition.planeNumber[layer], planes[layer]) << layer;
        EXPECT_EQ(netDefinition.planeSize[layer], sides[layer]) << layer;
        EXPECT_EQ(netDefinition.maskSize[layer], masks[layer]) << layer;
    }
    EXPECT_EQ(netDefinition.sColumn[1], 2);
    EXPECT_EQ(netDefinition.sColumn[3], 2);
    EXPECT_FLOAT_EQ(netDefinition.r[1], 6.0f);
    EXPECT_FLOAT_EQ(netDefinition.r[2], 2.0f);
    EXPECT_FLOAT_EQ(netDefinition.q[1], 99.0f);
    EXPECT_FLOAT_EQ(netDefinition.q[2], 9999.0f);
    EXPECT_EQ(netDefinition.alpha, 0.01f);
    EXPECT_EQ(netDefinition.decision, 2);
    EXPECT_EQ(explorerState.trainType, TRAIN_NET);
    EXPECT_EQ(explorerState.netInput, INPUT_FILE);
    EXPECT_EQ(explorerState.displayType, GRAPHIC);
    EXPECT_NE(explorerState.sPlaneDisplaying, 0);
    EXPECT_NE(explorerState.cPlaneDisplaying, 0);
    EXPECT_NE(explorerState.weightDisplaying, 0);
    EXPECT_EQ(explorerState.epochs, 2);
    EXPECT_EQ(explorerState.currentModule, 1);
    EXPECT_EQ(testerState.numTests, 3);
    EXPECT_EQ(testerState.logFileName, "DEFAULT.LOG");
    EXPECT_EQ(testerState.netFileName, "DEFAULT.NET");
    EXPECT_EQ(trainSet.count, 0);
    EXPECT_EQ(inputSet.count, 0);
    EXPECT_EQ(identifications[0], NONE);
    // The desktop is dark grey and the cursor shown at the centre.
    EXPECT_EQ(getPixel(5, 470), DARKGRAY);
    EXPECT_TRUE(mouseDriverCursorVisible());
    int x = 0, y = 0, buttons = 0;
    mouseDriverState(x, y, buttons);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
}

// Every palette entry has equal red, green and blue under "-m", with black at 0 and white above
// 200. "-mono" is not the exact switch, so blue keeps more blue than red.
TEST(Startup, MonochromeSwitchGreysThePaletteOnlyWhenExact) {
    startHeadless({"-m"});
    for (int i = 0; i < 16; ++i) {
        uint8_t rgb[3];
        paletteIndexToRgb(i, rgb);
        EXPECT_EQ(rgb[0], rgb[1]) << i;
        EXPECT_EQ(rgb[1], rgb[2]) << i;
    }
    uint8_t black[3], white[3];
    paletteIndexToRgb(0, black);
    paletteIndexToRgb(15, white);
    EXPECT_EQ(black[0], 0);
    EXPECT_GT(white[0], 200);

    // startHeadless closes the grey screen before this second start.
    startHeadless({"-mono"});
    uint8_t blue[3];
    paletteIndexToRgb(BLUE, blue);
    EXPECT_GT(blue[2], blue[0]);  // colours stay
}

TEST(Startup, PatternFilesThatFailLeaveTheSetsEmptyAndTheDefaultNet) {
    // Each missing file raises one error box, so three Enters are scripted. The default structure
    // and tester names survive the failures.
    startHeadless({"missing.ndf", "missing.ptt", "missing_i.ptt"}, 3);
    EXPECT_EQ(trainSet.count, 0);
    EXPECT_EQ(inputSet.count, 0);
    EXPECT_EQ(netDefinition.numModules, 2);
    EXPECT_EQ(netDefinition.planeSize[0], 8);
    EXPECT_EQ(testerState.logFileName, "DEFAULT.LOG");
}

TEST(Exit, ExitCommandEndsWithCodeZeroAndTheExitScreen) {
    startHeadless({});
    testing::internal::CaptureStdout();
    // exitCommand closes the screen and prints the exit screen to standard output before exiting
    // with 0.
    int code = exitCodeOf([] { exitCommand(); });
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(graphicsModeOpen());
    EXPECT_NE(out.find("Dorv Explorer Version 1.0"), std::string::npos);
    EXPECT_NE(out.find("July 22, 1994"), std::string::npos);
    EXPECT_NE(out.find("\u250C"), std::string::npos);  // the frame's corner, code page 437 0xDA
}

TEST(Exit, WindowCloseRunsTheExitCommand) {
    // The handler is set before start-up; the scripted "close" event reaches it through pumpInput.
    // The loop never returns, so only the exit ends it.
    setWindowCloseHandler(exitCommand);
    startHeadless({});
    loadScript(parseScript("wait 10\nclose\n"));
    testing::internal::CaptureStdout();
    int code = exitCodeOf([] {
        for (;;)
            pumpInput();
    });
    testing::internal::GetCapturedStdout();
    clearScript();
    EXPECT_EQ(code, 0);
}

TEST(Exit, FatalNetMemoryShortageEndsWithNine) {
    startHeadless({});
    // The Enter dismisses the memory message box; the code given to fatalMemoryExit, 9, becomes
    // the exit code.
    loadScript(parseScript("wait 50\nkey 13\n"));
    int code = exitCodeOf([] {
        fatalMemoryExit(
            "There is not enough memory to allocate net memory. Please prepare more memory. Sorry, "
            "I have to exit.",
            9);
    });
    clearScript();
    EXPECT_EQ(code, 9);
    EXPECT_FALSE(graphicsModeOpen());
}

TEST(ExitScreen, BoxFrameAndTextPlacement) {
    // The image is an 80 x 25 text screen of two bytes per cell, character then attribute; cell
    // (3, 2) starts at byte (3 * 80 + 2) * 2 = 484. The frame spans rows 3 to 20 and columns 2 to
    // 77, and cells outside it carry attribute 0x0F.
    const std::vector<uint8_t>& cells = exitScreenImage();
    auto at = [&](int row, int column) { return &cells[(row * 80 + column) * 2]; };
    EXPECT_EQ(at(3, 2)[0], 0xDA);
    EXPECT_EQ(at(3, 77)[0], 0xBF);
    EXPECT_EQ(at(20, 2)[0], 0xC0);
    EXPECT_EQ(at(20, 77)[0], 0xD9);
    EXPECT_EQ(at(3, 40)[0], 0xC4);
    EXPECT_EQ(at(10, 2)[0], 0xB3);
    EXPECT_EQ(at(3, 2)[1], 0x1F);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at(4, 27)), 1), "D");
    EXPECT_EQ(at(4, 27)[1], 0x1C);
    EXPECT_EQ(at(7, 33)[0], 'J');
    EXPECT_EQ(at(16, 8)[1], 0x1A);
    EXPECT_EQ(at(0, 0)[1], 0x0F);
    EXPECT_EQ(at(24, 79)[1], 0x0F);
    // The attribute's high four bits hold the background, so 0x10 on column 50 shows the box's
    // background on every inner row.
    for (int row = 4; row < 20; ++row)
        EXPECT_EQ(at(row, 50)[1] & 0xF0, 0x10) << row;
}

// The frame is whole on every row, and no text reaches it: the columns just inside the frame
// stay blank, so every line of text ends at least one column before the right frame.
TEST(ExitScreen, FrameIsWholeAndEveryTextFitsInside) {
    const std::vector<uint8_t>& cells = exitScreenImage();
    auto at = [&](int row, int column) { return &cells[(row * 80 + column) * 2]; };
    // The top and bottom edges are checked on every column strictly between the corner columns 2
    // and 77.
    for (int column = 3; column <= 76; ++column) {
        EXPECT_EQ(at(3, column)[0], 0xC4) << column;
        EXPECT_EQ(at(20, column)[0], 0xC4) << column;
    }
    for (int row = 4; row <= 19; ++row) {
        EXPECT_EQ(at(row, 2)[0], 0xB3) << row;
        EXPECT_EQ(at(row, 77)[0], 0xB3) << row;
        EXPECT_EQ(at(row, 77)[1], 0x1F) << row;
        // Columns 3 and 76 must stay blank, which keeps text off the frame.
        EXPECT_EQ(at(row, 3)[0], ' ') << row;
        EXPECT_EQ(at(row, 76)[0], ' ') << row;
    }
    // Row 11 is read from column 4 to 75, and trailing blanks are trimmed before comparing.
    std::string note;
    for (int column = 4; column < 76; ++column)
        note += static_cast<char>(at(11, column)[0]);
    EXPECT_EQ(note.substr(0, note.find_last_not_of(' ') + 1),
              "It serves teaching and research on hierarchical pattern recognition.");
}

}  // namespace

namespace {

TEST(Exit, MissingMouseOrDisplayEndStartUpWithTheirTexts) {
    const struct {
        bool noMouse, noDisplay;
        const char* ending;
    } cases[] = {
        {true, false, "Mouse checking...  \n\nThere isn't installed mouse!\n"},
        {false, true,
         "Graphic mode switching...  \n\nNeeds minimum VGA card for this program !\n\nSystem "
         "error message:  no display available\n"},
    };
    for (const auto& c : cases) {
        // A screen left open by an earlier test is closed so start-up runs its device checks from
        // the start.
        if (graphicsModeOpen()) closeGraphicsMode();
        // Missing devices are reset after each case, so later tests find both the mouse and the
        // display.
        simulateMissingDevices(c.noMouse, c.noDisplay);
        testing::internal::CaptureStdout();
        int code = exitCodeOf([] { startProgram({}); });
        std::string out = testing::internal::GetCapturedStdout();
        simulateMissingDevices(false, false);
        EXPECT_EQ(code, 1);
        // Start-up exits with 1, and its output ends with the matching message; the screen is left
        // closed.
        ASSERT_GE(out.size(), std::string(c.ending).size());
        EXPECT_EQ(out.substr(out.size() - std::string(c.ending).size()), c.ending);
        EXPECT_FALSE(graphicsModeOpen());
    }
}

}  // namespace
