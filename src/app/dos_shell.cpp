// The DOS shell command.
//
// Sections: banner, keyboard, terminal drawing, the shell's loop, the command.
#include "app/dos_shell.h"

#include <cstdlib>

#include "app/modal_loop.h"
#include "gui/screen.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/pty.h"
#include "platform/textscreen.h"

void (*dosShellPassHook)() = nullptr;

namespace {

constexpr int TEXT_SCREEN_ROWS = 25;
constexpr int TERMINAL_ROWS = TEXT_SCREEN_ROWS - DOS_SHELL_TERMINAL_TOP;
constexpr uint8_t BANNER_ATTRIBUTE = 0x09;  // light blue on black
constexpr int BANNER_COLUMN = 5;            // the sixth column
constexpr int BANNER_ROW = 1;               // the second row
constexpr int PUMP_WAIT_MS = 1;             // longest wait for the shell's output in one pass

// ---------------------------------------------------------------- banner
// A closed double-line box around the message.
void drawBanner() {
    const std::string message = std::string("\xBA  ") + DOS_SHELL_MESSAGE + " \xBA";
    const std::string rule(message.size() - 2, '\xCD');
    const std::string lines[3] = {"\xC9" + rule + "\xBB", message, "\xC8" + rule + "\xBC"};
    for (int i = 0; i < 3; ++i) {
        textSetCursor(BANNER_ROW + i, BANNER_COLUMN);
        textWrite(lines[i], BANNER_ATTRIBUTE);
    }
}

// ---------------------------------------------------------------- keyboard
// What has been typed on the current line, as far as it can be followed, to see EXIT entered.
struct TypedLine {
    std::string text;   // printable characters typed since the last Enter
    bool known = true;  // false after a key that edits the line in ways not followed
    bool exitEntered = false;
};

bool isExitCommand(const std::string& line) {
    size_t first = line.find_first_not_of(' ');
    size_t last = line.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    std::string word = line.substr(first, last - first + 1);
    if (word.size() != 4 || word == "exit") return false;  // "exit" the shell does itself
    for (size_t i = 0; i < 4; ++i)
        if ((word[i] | 0x20) != "exit"[i]) return false;
    return true;
}

// Control keys after which the shell reads a fresh line: Ctrl+C (interrupt), Ctrl+U (erase
// the line), Ctrl+Z (suspend) and Ctrl+\ (quit). The signal keys end or stop the program that
// runs, and the shell then shows a new prompt.
bool startsFreshLine(uint8_t byte) {
    return byte == 3 || byte == 21 || byte == 26 || byte == 28;
}

// `toProgram`: a program the shell started has the terminal, so the key is not the shell's.
void followKeystroke(TypedLine& line, uint8_t byte, bool toProgram) {
    if (byte == 13) {
        line.exitEntered = line.known && isExitCommand(line.text);
        line.text.clear();
        line.known = true;
    } else if (byte == 8) {
        if (!line.text.empty()) line.text.pop_back();
    } else if (byte >= 32) {
        line.text += static_cast<char>(byte);
    } else if (toProgram || startsFreshLine(byte)) {
        line.text.clear();
        line.known = true;
    } else {
        line.known = false;  // an editing key of the shell's own line: not followed
    }
}

// Passes every waiting keystroke to the shell; true when there was one.
bool passKeystrokes(TypedLine& line) {
    bool any = false;
    while (!line.exitEntered && keyboardHit()) {
        uint8_t byte = static_cast<uint8_t>(keyboardRead());
        uint8_t scan = 0;
        const bool toProgram = ptyProgramInForeground();
        if (byte == 0) {
            scan = keyboardHit() ? static_cast<uint8_t>(keyboardRead()) : 0;
            line.known = line.known && toProgram;
        } else {
            followKeystroke(line, byte, toProgram);
        }
        ptyKeystroke(byte, scan);
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------- terminal drawing
void drawTerminal() {
    for (int row = 0; row < TERMINAL_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            TerminalCell cell = ptyCell(row, column);
            textPutCell(DOS_SHELL_TERMINAL_TOP + row, column, cell.character, cell.attribute);
        }
    }
    int row = 0, column = 0;
    bool visible = true;
    ptyCursor(row, column, visible);
    textSetCursor(DOS_SHELL_TERMINAL_TOP + row, column);
    textShowCursor(visible);
}

// ---------------------------------------------------------------- the shell's loop
bool closeRequested = false;

void noteCloseRequest() {
    closeRequested = true;
}

// Ends the shell and gives the close button back to its handler on every way out of the loop,
// the end of a test's script included.
struct ShellSession {
    void (*closeHandler)() = windowCloseHandler();
    ShellSession() {
        closeRequested = false;
        setWindowCloseHandler(noteCloseRequest);
    }
    ~ShellSession() {
        ptyEnd();
        setWindowCloseHandler(closeHandler);
    }
    ShellSession(const ShellSession&) = delete;
    ShellSession& operator=(const ShellSession&) = delete;
};

// The window was closed during the shell: the shell ends first, then the Exit command runs.
[[noreturn]] void leaveForClose(void (*handler)()) {
    ptyEnd();
    leaveTextMode();
    if (handler) handler();
    exitProgram(0);
}

void runShell() {
    if (!ptyStart({userShell()}, TERMINAL_ROWS, TEXT_COLUMNS)) return;
    ShellSession session;
    TypedLine line;
    for (;;) {
        bool typed = passKeystrokes(line);
        PtyStatus status = ptyPump(PUMP_WAIT_MS);
        if (status != PTY_QUIET) drawTerminal();
        if (closeRequested) leaveForClose(session.closeHandler);
        if (status == PTY_ENDED || line.exitEntered) return;
        if (dosShellPassHook) dosShellPassHook();
        if (!typed && status == PTY_QUIET) pumpInput();  // presents; idles when nothing happens
        if (closeRequested) leaveForClose(session.closeHandler);
    }
}

}  // namespace

// ---------------------------------------------------------------- the command
std::string userShell() {
    const char* shell = std::getenv("SHELL");
    return shell && *shell ? shell : "/bin/sh";
}

void runDosShell() {
    flushKeyboard();  // nothing typed before the shell opened is the shell's to run
    enterTextMode(TEXT_SCREEN_ROWS);
    drawBanner();
    textSetCursor(DOS_SHELL_TERMINAL_TOP, 0);
    // No mouse cursor while the shell runs; it comes back over the rebuilt screen.
    const CursorHidden hidden;
    runShell();
    leaveTextMode();
    flushKeyboard();  // keys typed for the shell are not the program's
    rebuildScreen();
}
