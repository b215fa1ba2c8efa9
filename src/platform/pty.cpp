// The pseudo-terminal session: forkpty, the exec check, libvterm as the terminal, the keyboard
// translation and the colour mapping to the text screen's 16 colours.
//
// Sections: state, starting, output, keyboard, cells, ending.
#include "platform/pty.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <thread>

#include "platform/textscreen.h"

extern char** environ;

namespace {

// ---------------------------------------------------------------- state
constexpr int READ_CHUNK = 1024;
constexpr int CHUNKS_PER_PUMP = 4;         // at most 4 KiB of output taken in one pump
constexpr int HANG_UP_GRACE_MS = 500;      // a hung-up program has this long to end by itself
constexpr uint8_t DEFAULT_FOREGROUND = 7;  // light grey on black, as the text screen's blank
constexpr uint8_t DEFAULT_BACKGROUND = 0;

struct PtySession {
    int master = -1;            // the terminal's master side, -1 when no session runs
    pid_t child = 0;            // the program, 0 when none
    bool ended = false;         // the program ended or hung up
    bool reaped = false;        // its exit status has been collected
    VTerm* terminal = nullptr;  // the emulator keeping the screen
    VTermScreen* screen = nullptr;
    VTermPos cursor = {0, 0};  // where the terminal's cursor stands
    bool cursorVisible = true;
};

PtySession session;

// The VGA colours in ANSI order (black, red, green, yellow, blue, magenta, cyan, white; then the
// bright ones), the terminal's 16-colour palette, so that its colours land on the text screen's.
constexpr uint8_t VGA_OF_ANSI[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

void writeAll(const char* bytes, size_t length) {
    while (length > 0 && session.master >= 0) {
        ssize_t written = write(session.master, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd out = {session.master, POLLOUT, 0};
                poll(&out, 1, 10);
                continue;
            }
            return;  // the program is gone; its end shows at the next pump
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// The emulator's answers and the encoded keys go to the program.
void terminalOutput(const char* bytes, size_t length, void*) {
    writeAll(bytes, length);
}

int moveCursor(VTermPos position, VTermPos, int visible, void*) {
    session.cursor = position;
    session.cursorVisible = visible != 0;
    return 1;
}

int setTerminalProperty(VTermProp property, VTermValue* value, void*) {
    if (property == VTERM_PROP_CURSORVISIBLE) session.cursorVisible = value->boolean != 0;
    return 1;
}

const VTermScreenCallbacks SCREEN_CALLBACKS = {
    nullptr, nullptr, moveCursor, setTerminalProperty, nullptr, nullptr, nullptr, nullptr,
};

void openTerminal(int rows, int columns) {
    session.terminal = vterm_new(rows, columns);
    vterm_set_utf8(session.terminal, 1);
    vterm_output_set_callback(session.terminal, terminalOutput, nullptr);
    session.screen = vterm_obtain_screen(session.terminal);
    vterm_screen_set_callbacks(session.screen, &SCREEN_CALLBACKS, nullptr);
    VTermState* state = vterm_obtain_state(session.terminal);
    for (int i = 0; i < 16; ++i) {
        uint8_t rgb[3];
        textPaletteIndexToRgb(VGA_OF_ANSI[i], rgb);
        VTermColor colour;
        vterm_color_rgb(&colour, rgb[0], rgb[1], rgb[2]);
        vterm_state_set_palette_color(state, i, &colour);
    }
    vterm_screen_reset(session.screen, 1);
    session.cursor = {0, 0};
    session.cursorVisible = true;
}

// ---------------------------------------------------------------- starting
// The environment of the program: ours with TERM=xterm and without LINES and COLUMNS (the
// terminal's size comes from the pseudo-terminal).
std::vector<std::string> childEnvironment() {
    std::vector<std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view variable(*entry);
        if (variable.starts_with("TERM=") || variable.starts_with("LINES=") ||
            variable.starts_with("COLUMNS=")) {
            continue;
        }
        variables.emplace_back(variable);
    }
    variables.emplace_back("TERM=xterm");
    return variables;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child: executes the program with the signals as a fresh process has them and none of
// our files open; on failure writes errno to the check pipe (closed by the exec) and ends.
[[noreturn]] void execChild(char** argv, char** envp, int checkPipe) {
    for (int number :
         {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD})
        std::signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execve(argv[0], argv, envp);
    int error = errno;
    ssize_t ignored = write(checkPipe, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

// The check pipe closes on a successful exec; an errno comes through it when the exec failed.
bool execSucceeded(int checkPipe) {
    int error = 0;
    ssize_t got;
    do {
        got = read(checkPipe, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == 0;
}

}  // namespace

bool ptyStart(const std::vector<std::string>& argv, int rows, int columns) {
    if (session.master >= 0 || argv.empty()) return false;
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> argPointers = pointersTo(args);
    std::vector<char*> envPointers = pointersTo(environment);
    int check[2];
    if (pipe2(check, O_CLOEXEC) != 0) return false;
    winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        close(check[0]);
        execChild(argPointers.data(), envPointers.data(), check[1]);
    }
    close(check[1]);
    bool started = child > 0 && execSucceeded(check[0]);
    close(check[0]);
    if (!started) {
        if (child > 0) waitpid(child, nullptr, 0);
        if (master >= 0) close(master);
        return false;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    session.master = master;
    session.child = child;
    session.ended = false;
    session.reaped = false;
    openTerminal(rows, columns);
    return true;
}

bool ptyRunning() {
    return session.master >= 0 && !session.ended;
}

int ptyChildPid() {
    return session.master >= 0 ? static_cast<int>(session.child) : 0;
}

bool ptyProgramInForeground() {
    if (session.master < 0 || session.child <= 0) return false;
    // The program started is the leader of the terminal's session and of its own process group.
    const pid_t group = tcgetpgrp(session.master);
    return group > 0 && group != session.child;
}

// ---------------------------------------------------------------- output
namespace {

// Collects the program's exit status when it has ended; true once it has.
bool childEnded() {
    if (session.reaped) return true;
    pid_t result;
    do {
        result = waitpid(session.child, nullptr, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result != 0) session.reaped = true;  // ended, or not our child any more
    return session.reaped;
}

}  // namespace

// Reads what has come; the end of the program shows as end of file or EIO on the master.
PtyStatus ptyPump(int waitMs) {
    if (!ptyRunning()) return PTY_ENDED;
    pollfd in = {session.master, POLLIN, 0};
    if (poll(&in, 1, waitMs) <= 0) {
        // A program that ended while something it started still holds the terminal.
        if (!childEnded()) return PTY_QUIET;
        session.ended = true;
        return PTY_ENDED;
    }
    bool output = false;
    char buffer[READ_CHUNK];
    // A bounded amount each pump: a program that prints faster than the terminal takes it
    // (`yes`) must not hold the caller, who has keys, the screen and the window to look after.
    for (int chunk = 0; chunk < CHUNKS_PER_PUMP; ++chunk) {
        ssize_t got = read(session.master, buffer, sizeof buffer);
        if (got > 0) {
            vterm_input_write(session.terminal, buffer, static_cast<size_t>(got));
            output = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) break;
        session.ended = true;  // end of file or EIO: nobody holds the terminal any more
        break;
    }
    if (output) vterm_screen_flush_damage(session.screen);
    if (session.ended) return PTY_ENDED;
    return output ? PTY_OUTPUT : PTY_QUIET;
}

// ---------------------------------------------------------------- keyboard
namespace {

VTermKey keyOfScanCode(uint8_t scan, VTermModifier& modifier) {
    switch (scan) {
        case 72:
            return VTERM_KEY_UP;
        case 80:
            return VTERM_KEY_DOWN;
        case 75:
            return VTERM_KEY_LEFT;
        case 77:
            return VTERM_KEY_RIGHT;
        case 71:
            return VTERM_KEY_HOME;
        case 79:
            return VTERM_KEY_END;
        case 73:
            return VTERM_KEY_PAGEUP;
        case 81:
            return VTERM_KEY_PAGEDOWN;
        case 82:
            return VTERM_KEY_INS;
        case 83:
            return VTERM_KEY_DEL;
        case 15:
            modifier = VTERM_MOD_SHIFT;
            return VTERM_KEY_TAB;
        case 133:
        case 134:
            return static_cast<VTermKey>(VTERM_KEY_FUNCTION(11 + scan - 133));
        default:
            break;
    }
    if (scan >= 59 && scan <= 68) return static_cast<VTermKey>(VTERM_KEY_FUNCTION(1 + scan - 59));
    return VTERM_KEY_NONE;
}

VTermKey keyOfByte(uint8_t byte) {
    switch (byte) {
        case 13:
            return VTERM_KEY_ENTER;
        case 8:
            return VTERM_KEY_BACKSPACE;
        case 27:
            return VTERM_KEY_ESCAPE;
        case 9:
            return VTERM_KEY_TAB;
        default:
            return VTERM_KEY_NONE;
    }
}

}  // namespace

void ptyKeystroke(uint8_t byte, uint8_t scan) {
    if (!ptyRunning()) return;
    VTermModifier modifier = VTERM_MOD_NONE;
    if (byte == 0) {
        VTermKey key = keyOfScanCode(scan, modifier);
        if (key != VTERM_KEY_NONE) vterm_keyboard_key(session.terminal, key, modifier);
        return;
    }
    if (VTermKey key = keyOfByte(byte); key != VTERM_KEY_NONE) {
        vterm_keyboard_key(session.terminal, key, modifier);
    } else if (byte < 32 || byte == 127) {
        char control = static_cast<char>(byte);  // Ctrl combinations go through as they are
        writeAll(&control, 1);
    } else {
        char32_t code = byte < 128 ? byte : cp437ToUnicode(byte);
        vterm_keyboard_unichar(session.terminal, static_cast<uint32_t>(code), modifier);
    }
}

// ---------------------------------------------------------------- cells
namespace {

// The nearest of the 16 text colours to an RGB colour.
uint8_t nearestTextColour(const VTermColor& colour) {
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < 16; ++i) {
        uint8_t rgb[3];
        textPaletteIndexToRgb(i, rgb);
        long dr = rgb[0] - colour.rgb.red, dg = rgb[1] - colour.rgb.green,
             db = rgb[2] - colour.rgb.blue;
        long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t textColour(VTermColor colour, bool foreground) {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return DEFAULT_FOREGROUND;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return DEFAULT_BACKGROUND;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16)
        return VGA_OF_ANSI[colour.indexed.idx];
    vterm_screen_convert_color_to_rgb(session.screen, &colour);
    return nearestTextColour(colour);
}

}  // namespace

TerminalCell ptyCell(int row, int column) {
    TerminalCell blank = {' ', DEFAULT_BACKGROUND << 4 | DEFAULT_FOREGROUND};
    if (session.screen == nullptr) return blank;
    VTermScreenCell cell;
    if (!vterm_screen_get_cell(session.screen, VTermPos{row, column}, &cell)) return blank;
    uint8_t foreground = textColour(cell.fg, true);
    uint8_t background = textColour(cell.bg, false);
    if (cell.attrs.bold && foreground < 8) foreground += 8;
    if (cell.attrs.reverse) std::swap(foreground, background);
    uint32_t code = cell.chars[0];
    int character = code == 0 ? ' ' : code < 128 ? static_cast<int>(code) : unicodeToCp437(code);
    if (character <= 0 || code == 0x7F) character = '?';
    if (code != 0 && code < 32) character = ' ';
    return {static_cast<uint8_t>(character), static_cast<uint8_t>(background << 4 | foreground)};
}

void ptyCursor(int& row, int& column, bool& visible) {
    row = session.cursor.row;
    column = session.cursor.col;
    visible = session.cursorVisible;
}

// ---------------------------------------------------------------- ending
void ptyEnd() {
    if (session.master < 0) return;
    close(session.master);  // the program receives SIGHUP as its terminal hangs up
    session.master = -1;
    if (session.child > 0 && !childEnded()) {
        kill(session.child, SIGHUP);
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(HANG_UP_GRACE_MS);
        while (!childEnded()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(-session.child, SIGKILL);
                kill(session.child, SIGKILL);
                waitpid(session.child, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    session.child = 0;
    session.ended = true;
    session.reaped = false;
    vterm_free(session.terminal);
    session.terminal = nullptr;
    session.screen = nullptr;
}
