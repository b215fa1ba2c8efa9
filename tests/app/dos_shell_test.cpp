// The DOS shell: a real shell (/bin/sh) in a real pseudo-terminal, typed into through the
// keyboard queue, shown on the text screen below the banner; the way back by exit and EXIT, a
// shell that cannot start, the window's close button, and the program's state kept.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/dos_shell.h"
#include "app/explorer.h"
#include "app/menu_commands.h"
#include "app/modal_loop.h"
#include "app/startup.h"
#include "app/workmode.h"
#include "engine/net.h"
#include "files/patterns.h"
#include "panels/explorer_panel.h"
#include "panels/help_viewer.h"
#include "panels/network_window.h"
#include "panels/tester_panel.h"
#include "platform/pty.h"
#include "platform/textscreen.h"
#include "screen_support.h"
#include "support/golden.h"
#include "support/headless.h"

namespace {

std::string textRow(int row) {
    std::string text;
    for (int column = 0; column < TEXT_COLUMNS; ++column)
        text += static_cast<char>(textGetCell(row, column).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The terminal's rows that hold `text`, -1 when none does.
int rowWith(const std::string& text) {
    for (int row = DOS_SHELL_TERMINAL_TOP; row < 25; ++row)
        if (textRow(row).find(text) != std::string::npos) return row;
    return -1;
}

// Types through the keyboard queue, as the window's keys arrive.
void type(const std::string& text) {
    for (char c : text)
        keyboardPush(static_cast<uint8_t>(c));
}

// A scripted dialogue with the shell: each step waits until its row text shows, then types.
struct Step {
    const char* awaited;           // text that must be on the terminal first
    const char* typed;             // then typed, followed by Enter
    bool atPrompt = true;          // and the shell must be waiting for a command
    bool enter = true;             // Enter follows the typed text
    const char* golden = nullptr;  // the text screen must match this golden image first
};
const Step* steps = nullptr;
int nextStep = 0;
int stepCount = 0;
int goldensCompared = 0;

// True when the shell waits for a command: the last written row of the terminal is the prompt.
bool promptShown() {
    for (int row = 24; row >= DOS_SHELL_TERMINAL_TOP; --row) {
        std::string text = textRow(row);
        if (!text.empty()) return text == "$";
    }
    return false;
}

void followDialogue() {
    if (nextStep >= stepCount || rowWith(steps[nextStep].awaited) < 0) return;
    if (steps[nextStep].atPrompt && !promptShown()) return;
    if (steps[nextStep].golden) {
        ++goldensCompared;
        EXPECT_TRUE(textScreenMatchesGolden(steps[nextStep].golden));
    }
    type(steps[nextStep].typed);
    if (steps[nextStep].enter) keyboardPush(13);
    ++nextStep;
}

class DosShell : public testing::Test {
protected:
    void SetUp() override {
        setenv("SHELL", "/bin/sh", 1);
        setenv("PS1", "$ ", 1);
        unsetenv("ENV");
        setenv("DORV_SEED", "5", 1);
        clearScript();
        if (graphicsModeOpen()) closeGraphicsMode();
        const std::string fixtures = DORV_FIXTURE_DIR;
        testing::internal::CaptureStdout();
        startProgram({fixtures + "/three.ndf", fixtures + "/three.ptt", fixtures + "/threei.ptt"});
        testing::internal::GetCapturedStdout();
        unsetenv("DORV_SEED");
        dosShellPassHook = followDialogue;
        nextStep = 0;
    }
    void TearDown() override {
        dosShellPassHook = nullptr;
        if (textModeActive()) leaveTextMode();
        unsetenv("PS1");
    }
    // Runs the shell through the dialogue; the script only bounds the time the shell may take:
    // its end stops a shell that has not returned a virtual second after its last event, at 11
    // virtual seconds. Each pass of the shell's loop advances the virtual clock by 2 ms and waits
    // up to a real millisecond for output, so the bound is about five real seconds.
    static bool converse(const Step* dialogue, int count) {
        steps = dialogue;
        stepCount = count;
        return runScripted(TIME_BOUND, runDosShell);
    }
    static constexpr const char* TIME_BOUND = "wait 10000\nmove 5 5\n";
};

TEST_F(DosShell, CommandOutputShowsAndExitReturnsWithTheStateUntouched) {
    const NetDefinition definition = netDefinition;
    const Net weights = net;
    const ExplorerState explorer = explorerState;
    const TesterState tester = testerState;
    const int16_t trainCount = trainSet.count, inputCount = inputSet.count;
    const std::vector<uint8_t> firstTrain = trainSet.patterns[0].bits;
    const std::vector<uint8_t> lastInput = inputSet.patterns[inputSet.count - 1].bits;
    ASSERT_GT(trainCount, 0);

    const Step dialogue[] = {{"$", "echo dorv-$((6*7))"},
                             {"dorv-42", "exit", true, true, "dos_shell"}};
    goldensCompared = 0;
    EXPECT_FALSE(converse(dialogue, 2)) << "the shell did not return";
    EXPECT_EQ(nextStep, 2);
    EXPECT_EQ(goldensCompared, 1);

    EXPECT_FALSE(textModeActive());  // the graphics surface is back
    EXPECT_EQ(ptyChildPid(), 0);
    EXPECT_TRUE(mouseDriverCursorVisible());  // as found, over the rebuilt screen
    // The banner: a closed double-line box at column 6, rows 2 to 4, light blue.
    const std::string message =
        std::string("\xBA  ") + "Return back to the Dorv program type EXIT command !" + " \xBA";
    EXPECT_EQ(textRow(2), std::string(5, ' ') + message);
    EXPECT_EQ(textRow(1),
              std::string(5, ' ') + "\xC9" + std::string(message.size() - 2, '\xCD') + "\xBB");
    EXPECT_EQ(textRow(3),
              std::string(5, ' ') + "\xC8" + std::string(message.size() - 2, '\xCD') + "\xBC");
    EXPECT_EQ(textGetCell(2, 5).attribute, 0x09);
    // The command, its output on the next row, then the exit.
    const int output = rowWith("dorv-42");
    ASSERT_GE(output, DOS_SHELL_TERMINAL_TOP + 1);
    EXPECT_EQ(textRow(output), "dorv-42");
    EXPECT_EQ(textRow(output - 1), "$ echo dorv-$((6*7))");
    EXPECT_EQ(textRow(output + 1), "$ exit");

    EXPECT_EQ(std::memcmp(&netDefinition, &definition, sizeof definition), 0);
    for (int m = 1; m <= netDefinition.numModules; ++m) {
        EXPECT_EQ(net.modules[m].excitatory, weights.modules[m].excitatory) << m;
        EXPECT_EQ(net.modules[m].inhibitory, weights.modules[m].inhibitory) << m;
    }
    EXPECT_EQ(std::memcmp(&explorerState, &explorer, sizeof explorer), 0);
    EXPECT_TRUE(testerState.numTests == tester.numTests &&
                testerState.currentTest == tester.currentTest &&
                testerState.logFileName == tester.logFileName &&
                testerState.netFileName == tester.netFileName);
    EXPECT_EQ(trainSet.count, trainCount);
    EXPECT_EQ(inputSet.count, inputCount);
    EXPECT_EQ(trainSet.patterns[0].bits, firstTrain);
    EXPECT_EQ(inputSet.patterns[inputSet.count - 1].bits, lastInput);
}

// Help > Dorv and DOS > DOS shell through the dispatcher, from the Explorer's screen: the help
// viewer gives the screen back as it was, the shell is followed by the full-screen rebuild,
// which draws the same screen again, with the mouse cursor shown.
TEST_F(DosShell, TheMenuCommandsLeaveTheExplorerScreenAsItWas) {
    setActivePanel(drawExplorerPanel);
    drawNetworkWindow();
    drawExplorerPanel();
    showMouse();
    const std::vector<uint8_t> before(framebufferPixels(),
                                      framebufferPixels() + SCREEN_WIDTH * SCREEN_HEIGHT);
    EXPECT_FALSE(runScripted("wait 30\nclick 289 357\nwait 30\nclick 382 357\n",
                             [] { EXPECT_EQ(dispatchMenuCommand(MENU_HELP), 0); }));
    EXPECT_EQ(std::memcmp(before.data(), framebufferPixels(), before.size()), 0);

    const Step dialogue[] = {{"$", "exit"}};
    steps = dialogue;
    stepCount = 1;
    EXPECT_FALSE(
        runScripted(TIME_BOUND, [] { EXPECT_EQ(dispatchMenuCommand(MENU_DOS_SHELL), 0); }));
    EXPECT_EQ(nextStep, 1);
    EXPECT_FALSE(textModeActive());
    EXPECT_EQ(std::memcmp(before.data(), framebufferPixels(), before.size()), 0);
    EXPECT_TRUE(mouseDriverCursorVisible());
    setActivePanel(nullptr);
}

// Ctrl+C reaches the program running in the shell as the terminal's interrupt (a sleep of half a
// minute would outlast the script's bound; it is interrupted once it has said it runs), and
// colours come through to the text screen.
TEST_F(DosShell, ControlKeysAndColoursReachTheTerminal) {
    const Step dialogue[] = {
        {"$", "sh -c 'echo go-$((1+1)); exec sleep 30'"},
        {"go-2", "\x03", false, false},
        {"$", "printf '\\033[31mred\\033[0m plain\\n'"},
        {"red plain", "exit"},
    };
    EXPECT_FALSE(converse(dialogue, 4)) << "the shell did not return";
    EXPECT_EQ(nextStep, 4);
    const int row = rowWith("red plain");
    ASSERT_GE(row, 0);
    EXPECT_EQ(textRow(row), "red plain");
    EXPECT_EQ(textGetCell(row, 0).attribute, 0x04);  // red on black
    EXPECT_EQ(textGetCell(row, 4).attribute, 0x07);  // the default: light grey on black
}

TEST_F(DosShell, ExitInCapitalsReturnsFromAShellThatDoesNotKnowIt) {
    const Step dialogue[] = {{"$", "EXIT"}};
    EXPECT_FALSE(converse(dialogue, 1)) << "the shell did not return";
    EXPECT_EQ(ptyChildPid(), 0);
    EXPECT_FALSE(textModeActive());
}

// After a control key that stops or ends the program running (Ctrl+Z, Ctrl+\\), EXIT typed next
// is still the way back.
TEST_F(DosShell, ExitIsRecognisedAfterTheControlKeysOfAProgram) {
    for (const char* key : {"\x1a", "\x1c"}) {
        const Step dialogue[] = {{"$", "sh -c 'echo go-$((2+1)); exec sleep 30'"},
                                 {"go-3", key, false, false},
                                 {"go-3", "EXIT", false, true}};
        EXPECT_FALSE(converse(dialogue, 3)) << "the shell did not return after " << int(key[0]);
        EXPECT_EQ(nextStep, 3);
        EXPECT_EQ(ptyChildPid(), 0);
        nextStep = 0;
    }
}

// A program that prints without pause (yes) does not hold the shell's loop: every pass shows
// its output, and the window's close three seconds in is handled within half a second (of the
// virtual clock; in real time long before the program would end by itself).
int passesShowingOutput = 0;
uint64_t closedAtMs = 0;
std::chrono::steady_clock::time_point closedAt;

void countOutputPasses() {
    followDialogue();
    if (rowWith("dorv-yes") >= 0) ++passesShowingOutput;
}
void noteClose() {
    closedAtMs = virtualMillis();
    closedAt = std::chrono::steady_clock::now();
}

TEST_F(DosShell, AProgramPrintingWithoutPauseLeavesTheWindowResponsive) {
    const Step dialogue[] = {{"$", "timeout 60 yes dorv-yes"}};
    steps = dialogue;
    stepCount = 1;
    passesShowingOutput = 0;
    closedAtMs = 0;
    dosShellPassHook = countOutputPasses;
    setWindowCloseHandler(noteClose);
    loadScript(parseScript("wait 3000\nclose\n"));
    const auto start = std::chrono::steady_clock::now();
    const int code = exitCodeOf(runDosShell);
    clearScript();
    setWindowCloseHandler(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(nextStep, 1);
    EXPECT_GE(closedAtMs, 3000u);
    EXPECT_LE(closedAtMs, 3500u);
    EXPECT_GT(passesShowingOutput, 1000);
    // Long before the program ends by itself, even on a slow build (the sanitizers').
    EXPECT_LT(closedAt - start, std::chrono::seconds(45));
    EXPECT_EQ(ptyChildPid(), 0);
}

TEST_F(DosShell, AShellThatCannotStartReturnsAtOnce) {
    setenv("SHELL", "/nonexistent/dorv-shell", 1);
    uint64_t returnedAt = ~uint64_t{0};
    EXPECT_FALSE(runScripted(TIME_BOUND, [&] {
        runDosShell();
        returnedAt = virtualMillis();
    }));
    EXPECT_LT(returnedAt, 10u);
    EXPECT_FALSE(textModeActive());
    EXPECT_EQ(textRow(2).substr(5, 1), "\xBA");  // the banner was shown
}

TEST_F(DosShell, TheCloseButtonEndsTheShellAndTheProgram) {
    setWindowCloseHandler(exitCommand);
    const Step dialogue[] = {{"$", "echo ready"}};
    steps = dialogue;
    stepCount = 1;
    loadScript(parseScript("wait 300\nclose\n"));
    testing::internal::CaptureStdout();
    int code = exitCodeOf(runDosShell);
    std::string out = testing::internal::GetCapturedStdout();
    clearScript();
    setWindowCloseHandler(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ptyChildPid(), 0);
    EXPECT_NE(out.find("Dorv Explorer Version 1.0"), std::string::npos);  // the exit screen
    EXPECT_EQ(windowCloseHandler(), nullptr);
}

}  // namespace

namespace {

// Keys typed where a screen has no use for them are dropped there: "touch LEAKED" and Enter typed
// on the Explorer's panel (the shell then opened from its menu), in the help viewer and in the
// file dialog never run in the shell opened after them.
class TypedElsewhere : public DosShell {
protected:
    void SetUp() override {
        DosShell::SetUp();
        previous = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() / ("dorv-typed-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
        DosShell::TearDown();
    }
    // Runs `body` under `script`; the shell's dialogue waits for the prompt and types exit.
    bool leaked(const std::string& script, void (*body)()) {
        static const Step dialogue[] = {{"$", "exit"}};
        steps = dialogue;
        stepCount = 1;
        nextStep = 0;
        runScripted(script + TIME_BOUND, body);
        EXPECT_EQ(nextStep, 1) << "the shell did not prompt";
        return std::filesystem::exists(dir / "LEAKED");
    }
    std::filesystem::path previous, dir;
};

constexpr const char* TYPED = "type touch LEAKED\nkey 13\nwait 50\n";

TEST_F(TypedElsewhere, ExplorerPanelThenTheShellFromTheMenu) {
    const std::string script = std::string("move 300 400\nwait 20\n") + TYPED +
                               screentest::chooseMenu(screentest::DOS_MENU, 0);
    EXPECT_FALSE(leaked(script, [] { runExplorer(); }));
}

TEST_F(TypedElsewhere, TesterPanelThenTheShellFromTheMenu) {
    const std::string script = screentest::chooseMenu(screentest::OPERATING_MENU, 1) +
                               "move 300 400\nwait 20\n" + TYPED +
                               screentest::chooseMenu(screentest::DOS_MENU, 0);
    EXPECT_FALSE(leaked(script, [] { runExplorer(); }));
    EXPECT_EQ(activePanel(), drawTesterPanel) << "the shell was opened from the Tester";
}

TEST_F(TypedElsewhere, HelpViewerAndFileDialog) {
    wrapHelpText();
    EXPECT_FALSE(leaked(std::string(TYPED) + "ext 81\next 80\nkey 27\nwait 50\n", [] {
        showHelp();
        runDosShell();
    }));
    EXPECT_FALSE(leaked(std::string(TYPED) + screentest::cancelFileDialog(), [] {
        std::string path, name;
        fileDialog(FILE_DIALOG_X, FILE_DIALOG_Y, fileDialogSchemes(), path, name, "*.NDF", true);
        runDosShell();
    }));
}

}  // namespace
