// A program (the user's shell) in a pseudo-terminal, its screen kept by a terminal emulator
// (libvterm). One session at a time; the program stays in memory while it runs.
//
// The caller feeds it keystrokes in the keyboard queue's encoding, pumps its output and copies
// its cells into a text screen. No libvterm type leaves pty.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One character cell of the terminal in the text screen's terms.
struct TerminalCell {
    uint8_t character;  // code page 437 ('?' for characters it does not have)
    uint8_t attribute;  // low nibble foreground, high nibble background (VGA colour indices)
};

enum PtyStatus : uint8_t {
    PTY_QUIET,   // nothing came
    PTY_OUTPUT,  // output came and the terminal's screen changed
    PTY_ENDED,   // the program ended (or hung up); its last output has been taken
};

// Starts `argv` (argv[0] a path) in a terminal of `rows` x `columns` with TERM=xterm. False when
// it could not be started (no pseudo-terminal, or the program could not be executed): nothing
// runs then.
bool ptyStart(const std::vector<std::string>& argv, int rows, int columns);
bool ptyRunning();
// Waits up to `waitMs` milliseconds for output and takes what has come, at most 4 KiB: a
// program that prints without pause cannot hold the caller.
PtyStatus ptyPump(int waitMs);
// One keystroke as the keyboard queue has it: a byte (printable code page 437, Enter 13,
// Backspace 8, Escape 27, Tab 9, a control byte 1..31), or 0 and a scan code (`scan`) for the
// cursor, editing and function keys.
void ptyKeystroke(uint8_t byte, uint8_t scan);
TerminalCell ptyCell(int row, int column);
void ptyCursor(int& row, int& column, bool& visible);
// Ends the session: hangs up the terminal (the program receives SIGHUP), kills it if it has not
// ended within half a second, and reaps it. Nothing happens when no session runs.
void ptyEnd();
// The process id of the running program, 0 when none runs.
int ptyChildPid();
// True when another program than the one started (a command the shell runs, under a shell that
// gives its jobs the terminal) has the terminal's foreground: the keys go to that program.
bool ptyProgramInForeground();
