// Start-up and exit.
//
// Sections: command line, seed and start values, platform checks, loading, exit screen, exit.
#include "app/startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/explorer.h"
#include "app/window_callbacks.h"
#include "app/workmode.h"
#include "engine/listings.h"
#include "engine/net.h"
#include "engine/random.h"
#include "engine/recognition.h"
#include "engine/runs.h"
#include "files/logbook.h"
#include "files/netdef_file.h"
#include "files/patterns.h"
#include "gui/menubar.h"
#include "gui/screen.h"
#include "gui/windows.h"
#include "panels/help_viewer.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/textscreen.h"

// ---------------------------------------------------------------- command line
void printUsage() {
    static const char* const USAGE[] = {
        "\n   ||  USAGE:   DORV   [-m] [ fn1  [ fn2 [ fn3 ]]]",
        "\n   ||",
        "\n   ||       -m :   monochrom monitor",
        "\n   ||      fn1 :   net definition file",
        "\n   ||      fn2 :   train file",
        "\n   ||      fn3 :   input file",
        "\n   ||",
        "\n   ||  Example:  DORV   t02.ndf  t02.ptt  t02i.ptt\n",
    };
    for (const char* line : USAGE)
        std::fputs(line, stdout);
    std::fflush(stdout);
    exitProgram(1);
}

static bool asksForHelp(const std::string& arg) {
    if (arg.empty()) return false;
    if (arg[0] == 'h' || arg[0] == '?') return true;
    return arg.size() >= 2 && arg[0] == '-' && (arg[1] == 'h' || arg[1] == '?');
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    if (args.size() == 1 && asksForHelp(args[0])) printUsage();
    CommandLine line;
    line.monochrome = !args.empty() && args[0].rfind("-m", 0) == 0;
    size_t maxArgs = line.monochrome ? 4 : 3;
    if (args.size() > maxArgs) {
        std::fputs("Too many parameters are in the command line !\n", stdout);
        printUsage();
    }
    line.greyRamp = line.monochrome && args[0] == "-m";
    line.files.assign(args.begin() + (line.monochrome ? 1 : 0), args.end());
    return line;
}

// ---------------------------------------------------------------- seed and start values
void setStartValues() {
    setEngineStartValues();
    dynamicValueColour = LIGHTRED;
}

// ---------------------------------------------------------------- platform checks
static void say(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

static void checkMouse() {
    say("Mouse checking...  ");
    if (resetMouse() == 0) {
        say("\n\nThere isn't installed mouse!\n");
        exitProgram(1);
    }
}

// The display driver and the small font are built into the program, so registering them
// cannot fail here; the message stays the program's answer should that ever change.
static void registerDriverAndFont() {
    say("OK\nEGAVGA_driver registering...  ");
}

static void openGraphics() {
    say("OK\nGraphic mode switching...  ");
    int code = openGraphicsMode();
    if (code != 0) {
        std::printf("\n\nNeeds minimum VGA card for this program !\n\nSystem error message:  %s\n",
                    graphicsErrorText(code));
        std::fflush(stdout);
        exitProgram(1);
    }
}

// Each palette entry's hardware colour becomes the grey 4 x i on the 0..63 scale.
static void applyGreyRamp() {
    Palette palette = getPalette();
    for (int i = 0; i < 16; ++i)
        setRgbPalette(palette.entry[i], 4 * i, 4 * i, 4 * i);
}

// On Linux a failing device operation already returns an error to its caller and never
// prompts over the screen, so there is no handler to replace; the two hooks keep their place
// in the start-up and exit order.
void installCriticalErrorHandler() {}
void restoreCriticalErrorHandler() {}

static void setUpMouse() {
    setMouseCursor(ARROW_CURSOR);
    setMouseRange(0, 0, static_cast<int16_t>(getMaxX() - 10), static_cast<int16_t>(getMaxY() - 10));
    setMouseSpeed(8, 14);
    setMousePosition(320, 240);
}

// ---------------------------------------------------------------- loading
// The files are read in the order input file, train file, net definition.
static void loadCommandLineFiles(const std::vector<std::string>& files) {
    size_t n = files.size();
    if (n == 0) {
        setDefaultStructure();
        return;
    }
    if (n >= 3) loadStartupPatterns(inputSet, files[2]);
    if (n >= 2) loadStartupPatterns(trainSet, files[1]);
    if (loadStartupNetDefinition(files[0]) != 0) setDefaultStructure();
}

void startProgram(const std::vector<std::string>& args) {
    CommandLine line = parseCommandLine(args);
    installWindowCallbacks();
    seedRandom(startupSeed());
    setStartValues();
    checkMouse();
    registerDriverAndFont();
    openGraphics();
    say("OK\n");
    if (line.greyRamp) applyGreyRamp();
    installCriticalErrorHandler();
    initScreen(SOLID_FILL, DARKGRAY, true);
    setUpMouse();
    loadCommandLineFiles(line.files);
    resetTesterState();
    showMouse();  // the driver starts with the cursor hidden; it appears over the ready desktop
    wrapHelpText();
}

int runProgram(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    setWindowCloseHandler(exitCommand);
    startProgram(args);
    runExplorer();
}

// ---------------------------------------------------------------- exit screen
namespace {

constexpr uint8_t FRAME_ATTR = 0x1F;    // white on blue
constexpr uint8_t TITLE_ATTR = 0x1C;    // light red on blue
constexpr uint8_t NOTE_ATTR = 0x1F;     // white on blue
constexpr uint8_t CONTACT_ATTR = 0x1A;  // light green on blue
constexpr int BOX_TOP = 3, BOX_BOTTOM = 20, BOX_LEFT = 2, BOX_RIGHT = 77;

// Every text of the screen lies inside the box: a note too long for it is a fault of this file,
// caught by the tests, and never overwrites the frame.
void putText(std::vector<uint8_t>& cells, int row, int column, const char* text, uint8_t attr) {
    for (int i = 0; text[i] != '\0' && column + i < BOX_RIGHT; ++i) {
        size_t at = (static_cast<size_t>(row) * EXIT_SCREEN_COLUMNS + column + i) * 2;
        cells[at] = static_cast<uint8_t>(text[i]);
        cells[at + 1] = attr;
    }
}

void putCentred(std::vector<uint8_t>& cells, int row, const char* text, uint8_t attr) {
    int width = static_cast<int>(std::strlen(text));
    putText(cells, row, (EXIT_SCREEN_COLUMNS - width) / 2, text, attr);
}

void putCell(std::vector<uint8_t>& cells, int row, int column, uint8_t c, uint8_t attr) {
    size_t at = (static_cast<size_t>(row) * EXIT_SCREEN_COLUMNS + column) * 2;
    cells[at] = c;
    cells[at + 1] = attr;
}

std::vector<uint8_t> buildExitScreen() {
    std::vector<uint8_t> cells(EXIT_SCREEN_ROWS * EXIT_SCREEN_COLUMNS * 2);
    for (size_t i = 0; i < cells.size(); i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 0x0F;
    }
    for (int row = BOX_TOP; row <= BOX_BOTTOM; ++row) {
        for (int column = BOX_LEFT; column <= BOX_RIGHT; ++column) {
            bool top = row == BOX_TOP, bottom = row == BOX_BOTTOM;
            bool left = column == BOX_LEFT, right = column == BOX_RIGHT;
            uint8_t c = ' ';
            if (top && left)
                c = 0xDA;
            else if (top && right)
                c = 0xBF;
            else if (bottom && left)
                c = 0xC0;
            else if (bottom && right)
                c = 0xD9;
            else if (top || bottom)
                c = 0xC4;
            else if (left || right)
                c = 0xB3;
            putCell(cells, row, column, c, FRAME_ATTR);
        }
    }
    putText(cells, 4, 27, "Dorv Explorer Version 1.0", TITLE_ATTR);
    putCentred(cells, 5, "A workbench for Fukushima's neocognitron", TITLE_ATTR);
    putCentred(cells, 6, "Rebuilt for Linux by the Dorv Explorer developers", TITLE_ATTR);
    putText(cells, 7, 33, "July 22, 1994", TITLE_ATTR);
    static const char* const NOTES[] = {
        "This program may be copied and given away freely, unchanged and whole,",
        "together with its sample pattern files and net definitions.",
        "It serves teaching and research on hierarchical pattern recognition.",
        "It comes without any warranty: use it at your own risk.",
        "Nets, definitions and logbooks you make with it are yours.",
        "Please mention the program when you publish results obtained with it.",
    };
    for (int i = 0; i < 6; ++i)
        putText(cells, 9 + i, 4, NOTES[i], NOTE_ATTR);
    static const char* const CONTACTS[] = {
        "Questions, reports of faults and suggestions are welcome:",
        "see 'Reporting faults' in the program's README.md,",
        "or run  dorv -h  for the command line.",
        "Thank you for using Dorv Explorer.",
    };
    for (int i = 0; i < 4; ++i)
        putText(cells, 16 + i, 8, CONTACTS[i], CONTACT_ATTR);
    return cells;
}

// VGA colour order to ANSI colour order.
constexpr int ANSI_OF_VGA[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string ansiAttribute(uint8_t attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    int fgCode = (fg & 8 ? 90 : 30) + ANSI_OF_VGA[fg & 7];
    return "\x1b[" + std::to_string(fgCode) + ";" + std::to_string(40 + ANSI_OF_VGA[bg]) + "m";
}

}  // namespace

const std::vector<uint8_t>& exitScreenImage() {
    static const std::vector<uint8_t> image = buildExitScreen();
    return image;
}

void showExitScreen() {
    const std::vector<uint8_t>& cells = exitScreenImage();
    bool terminal = isatty(STDOUT_FILENO) != 0;
    std::string out = terminal ? "\x1b[H\x1b[2J" : "";
    for (int row = 0; row < EXIT_SCREEN_ROWS; ++row) {
        std::string text;
        int lastAttr = -1;
        for (int column = 0; column < EXIT_SCREEN_COLUMNS; ++column) {
            size_t at = (static_cast<size_t>(row) * EXIT_SCREEN_COLUMNS + column) * 2;
            if (terminal && cells[at + 1] != lastAttr) {
                lastAttr = cells[at + 1];
                text += ansiAttribute(cells[at + 1]);
            }
            text += cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&cells[at]), 1));
        }
        if (terminal) {
            text += "\x1b[0m";
        } else {
            text.erase(text.find_last_not_of(' ') + 1);
        }
        out += text;
        if (row + 1 < EXIT_SCREEN_ROWS) out += '\n';
    }
    // The text cursor at column 1, row 24.
    out += terminal ? "\x1b[24;1H" : "\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
}

// ---------------------------------------------------------------- exit
void exitCommand() {
    restoreCriticalErrorHandler();
    closeGraphicsMode();
    showExitScreen();
    exitProgram(0);
}
