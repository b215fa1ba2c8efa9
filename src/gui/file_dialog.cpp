// The file dialog.
//
// Sections: state and geometry, names and masks, directories, reading the lists, drawing,
// scrolling, choosing, the name line, the event loop, opening and closing.
#include "gui/file_dialog.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "gui/interaction.h"
#include "gui/stepping.h"
#include "gui/windows.h"
#include "platform/graphics.h"
#include "platform/input.h"

namespace fs = std::filesystem;

FileDialogSchemes fileDialogSchemes() {
    return {FILE_DIALOG_WINDOW_SCHEME, FILE_DIALOG_INFO_SCHEME, FILE_DIALOG_LIST_SCHEME,
            FILE_DIALOG_BUTTON_SCHEME};
}

// ---------------------------------------------------------------- state and geometry
namespace {

const char* const CANNOT_READ = "ERROR: I can't read disk or the directory doesn't exist.";
const char* const NO_LIST_MEMORY = "There is not enough memory to store the current directory.";
const char* const NOTHING_SELECTED = "No valid selected file.";
const char* const ROOT_DRIVE = "/";
const char* const HOME_DRIVE = "~";

constexpr int FONT_SIZE = 5;
constexpr size_t FILE_LIST_CAPACITY = 128;      // first allocation of the file list
constexpr size_t DIRECTORY_LIST_CAPACITY = 64;  // first allocation of the directory list
constexpr int LIST_ROWS = 10;
constexpr int ROW_PITCH = 15;
constexpr int THUMB_SIZE = 12;
constexpr int THUMB_TOP = 124;     // highest top of a thumb, from the origin
constexpr int THUMB_TRAVEL = 102;  // its lowest top is this much lower
constexpr int DIRECTORY_LINE_WIDTH = 215;
constexpr int NAME_LINE_LENGTH = 25;
constexpr size_t SHORT_NAME_LENGTH = 12;  // longer names are shortened for display
// The own repeat values of the four scroll arrows (the hold's control while one is held).
enum ArrowRepeat : int16_t {
    REPEAT_DIRECTORIES_UP = 1,
    REPEAT_DIRECTORIES_DOWN,
    REPEAT_FILES_UP,
    REPEAT_FILES_DOWN,
};

// One of the two lists with its scroll bar. Offsets are from the dialog's origin.
struct ScrollList {
    std::vector<std::string> entries;  // in display order
    int first = 0;                     // index of the top visible entry
    int thumbY = 0;                    // screen y of the thumb's top as last drawn
    int boxX = 0;                      // left edge of the list box
    int textX = 0;                     // x of the entry texts
    int barX = 0;                      // left edge of the scroll bar
    ArrowRepeat upRepeat = REPEAT_FILES_UP;
    ArrowRepeat downRepeat = REPEAT_FILES_DOWN;
    const char* emptyText = nullptr;  // shown in the first row of an empty list
};

struct FileDialogState {
    int x = 0, y = 0;                    // origin: top-left corner of the window
    FileDialogSchemes schemes = {};      // colours of the four parts
    std::string mask;                    // the current file mask
    std::string callerMask;              // the mask the caller gave
    std::string currentDirectory;        // as last read for the directory line
    int startDirectory = -1;             // descriptor of the directory current at opening
    std::string startPath;               // its path, used when the descriptor is missing
    ScrollList files;                    // the files matching the mask
    ScrollList directories;              // "..", "/name"..., then the drives
    int directoryCount = 0;              // entries of `directories` that are directories
    int selected = -1;                   // index of the selected file, -1 for none
    bool finished = false;               // the dialog is closing with `result`
    InputResult result = CANCELLED;      // the result once finished
    std::string chosenPath, chosenName;  // the file chosen on ACCEPTED
};

FileDialogState dialog;

int16_t i16(int value) {
    return static_cast<int16_t>(value);
}

// A rectangle given by its offsets from the origin.
Rect at(int dx1, int dy1, int dx2, int dy2) {
    return {i16(dialog.x + dx1), i16(dialog.y + dy1), i16(dialog.x + dx2), i16(dialog.y + dy2)};
}

Rect trackRect(const ScrollList& list) {
    return {i16(list.barX + 4), i16(dialog.y + THUMB_TOP), i16(list.barX + 16),
            i16(dialog.y + 238)};
}

Rect upArrowRect(const ScrollList& list) {
    return {i16(list.barX), i16(dialog.y + 100), i16(list.barX + 20), i16(dialog.y + 120)};
}

Rect downArrowRect(const ScrollList& list) {
    return {i16(list.barX), i16(dialog.y + 241), i16(list.barX + 20), i16(dialog.y + 261)};
}

Rect listClickRect(const ScrollList& list) {
    return {i16(list.textX - 5), i16(dialog.y + 106), i16(list.textX + 105), i16(dialog.y + 255)};
}

Rect openButtonRect() {
    return at(70, 287, 150, 312);
}
Rect cancelButtonRect() {
    return at(200, 287, 280, 312);
}
Rect nameLineClickRect() {
    return at(15, 25, 335, 50);
}

int listSize(const ScrollList& list) {
    return static_cast<int>(list.entries.size());
}

}  // namespace

// ---------------------------------------------------------------- names and masks
namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCase(std::string text) {
    for (char& c : text)
        c = upper(c);
    return text;
}

bool globMatches(const char* name, const char* mask) {
    for (; *mask != '\0'; ++mask, ++name) {
        if (*mask == '*') {
            for (const char* rest = name;; ++rest) {
                if (globMatches(rest, mask + 1)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*name == '\0') return false;
        if (*mask != '?' && upper(*mask) != upper(*name)) return false;
    }
    return *name == '\0';
}

// A name as it is shown: longer than `maxLength` characters or as wide as `maxWidth` in the
// current font, it is cut and ends in "~". The name itself is never changed.
std::string displayName(const std::string& name, size_t maxLength, int maxWidth) {
    if (name.size() <= maxLength && textWidth(name) < maxWidth) return name;
    std::string shown = name.substr(0, std::min(name.size(), maxLength) - 1);
    while (!shown.empty() && textWidth(shown + "~") >= maxWidth)
        shown.pop_back();
    return shown + "~";
}

}  // namespace

bool matchesMask(const std::string& name, const std::string& mask) {
    if (globMatches(name.c_str(), mask.c_str())) return true;
    const bool anyExtension = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
    return anyExtension && name.find('.') == std::string::npos &&
           globMatches((name + ".").c_str(), mask.c_str());
}

std::string shortenedDirectory(const std::string& directory) {
    if (directory.empty() || textWidth(directory) < DIRECTORY_LINE_WIDTH) return directory;
    const std::string head = directory.substr(0, 1) + ".../";
    std::string rest = directory.substr(1);
    for (;;) {
        const size_t slash = rest.find('/');
        if (textWidth(head + rest) < DIRECTORY_LINE_WIDTH || slash == std::string::npos ||
            slash + 1 == rest.size()) {
            break;
        }
        rest.erase(0, slash + 1);
    }
    // A last component too wide on its own is cut, so that the line never runs past the
    // window and the screen area saved beneath it.
    return head + displayName(rest, rest.size(), DIRECTORY_LINE_WIDTH - textWidth(head));
}

// ---------------------------------------------------------------- directories
namespace {

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return home;
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

bool currentDirectoryListable() {
    DIR* listing = opendir(".");
    if (listing == nullptr) return false;
    closedir(listing);
    return true;
}

// Goes back to the directory `descriptor` refers to; false when that is no longer possible.
bool changeBack(int descriptor) {
    return descriptor >= 0 && fchdir(descriptor) == 0;
}

// Changes into `target` if it exists and can be listed; otherwise the current directory stays.
bool enterDirectory(const std::string& target) {
    const int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const bool entered = chdir(target.c_str()) == 0 && currentDirectoryListable();
    if (!entered) changeBack(here);
    if (here >= 0) close(here);
    return entered;
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The name of an existing file in the current directory that equals `typed` ignoring case
// (the upper-case spelling first, then the first in byte order), else `typed` upper-cased.
std::string resolveTypedName(const std::string& typed) {
    const std::string upperName = upperCase(typed);
    std::error_code error;
    if (fs::is_regular_file(upperName, error)) return upperName;
    std::string found;
    for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (upperCase(candidate) == upperName && it->is_regular_file(error) &&
            (found.empty() || candidate < found)) {
            found = candidate;
        }
    }
    return found.empty() ? upperName : found;
}

}  // namespace

// ---------------------------------------------------------------- reading the lists
namespace {

// Reads the current directory's matching regular files and its subdirectories (dot
// directories excepted). False when the directory cannot be listed.
bool readDirectory(std::vector<std::string>& files, std::vector<std::string>& directories) {
    std::error_code error;
    fs::directory_iterator it(".", error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);
        if (statusError) continue;
        if (fs::is_directory(status)) {
            if (name[0] != '.') directories.push_back("/" + name);
        } else if (fs::is_regular_file(status) && matchesMask(name, dialog.mask)) {
            files.push_back(name);
        }
    }
    return !error;
}

// Builds both lists afresh; false (after reporting) when there is no memory for them.
bool readLists() {
    try {
        std::vector<std::string> files, directories;
        files.reserve(FILE_LIST_CAPACITY);
        directories.reserve(DIRECTORY_LIST_CAPACITY);
        if (!readDirectory(files, directories)) {
            reportError(CANNOT_READ);
            files.clear();
            directories.clear();
        }
        std::sort(files.begin(), files.end());
        std::sort(directories.begin(), directories.end());
        std::error_code error;
        if (fs::current_path(error) != fs::path("/")) directories.insert(directories.begin(), "..");
        dialog.directoryCount = static_cast<int>(directories.size());
        directories.push_back(ROOT_DRIVE);
        directories.push_back(HOME_DRIVE);
        dialog.files.entries = std::move(files);
        dialog.directories.entries = std::move(directories);
    } catch (const std::bad_alloc&) {
        reportError(NO_LIST_MEMORY);
        return false;
    }
    dialog.files.first = 0;
    dialog.directories.first = 0;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- drawing
namespace {

void drawNameLine(const std::string& value) {
    const ColourScheme& s = dialog.schemes.info;
    const CursorHidden hidden;
    fillRect(at(20, 35, 335, 50), s.face);
    drawEmbossedText(dialog.x + 20, dialog.y + 35, s.text, s.textShadow, "File Name :");
    drawEmbossedText(dialog.x + 120, dialog.y + 35, s.accentText, s.accentShadow,
                     displayName(value, value.size(), DIRECTORY_LINE_WIDTH));
}

// Reads the current directory and shows it; on failure the last one read stays.
void drawDirectoryLine() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error) {
        reportError(CANNOT_READ);
    } else {
        dialog.currentDirectory = current.string();
    }
    const ColourScheme& s = dialog.schemes.info;
    const CursorHidden hidden;
    fillRect(at(20, 52, 335, 69), s.face);
    drawEmbossedText(dialog.x + 20, dialog.y + 56, s.text, s.textShadow, "Directory :");
    drawEmbossedText(dialog.x + 120, dialog.y + 56, s.accentText, s.accentShadow,
                     shortenedDirectory(dialog.currentDirectory));
}

void drawThumb(const ScrollList& list, int top, bool hollow) {
    const ColourScheme& s = dialog.schemes.lists;
    const int x = list.barX + 4;
    drawFrame({i16(x), i16(top), i16(x + THUMB_SIZE), i16(top + THUMB_SIZE)}, 1, s.accentText);
    fillRect({i16(x + 1), i16(top + 1), i16(x + THUMB_SIZE - 1), i16(top + THUMB_SIZE - 1)},
             hollow ? s.accentFace : s.accentShadow);
}

// Erases the thumb where it was last drawn and draws it with its top at `top`.
void moveThumb(ScrollList& list, int top, bool hollow) {
    const int x = list.barX + 4;
    const CursorHidden hidden;
    fillRect({i16(x), i16(list.thumbY), i16(x + THUMB_SIZE), i16(list.thumbY + THUMB_SIZE)},
             dialog.schemes.lists.accentFace);
    drawThumb(list, top, hollow);
    list.thumbY = top;
}

// The thumb's top for the list's first visible entry.
int thumbTopFor(const ScrollList& list) {
    const int n = listSize(list);
    const int offset =
        n > LIST_ROWS ? static_cast<int>(THUMB_TRAVEL * 1.0 / (n - LIST_ROWS) * list.first) : 0;
    return dialog.y + THUMB_TOP + offset;
}

void drawListRows(const ScrollList& list) {
    const ColourScheme& s = dialog.schemes.lists;
    const CursorHidden hidden;
    fillRect({i16(list.boxX + 1), i16(dialog.y + 101), i16(list.barX - 1), i16(dialog.y + 260)},
             s.face);
    const int last = std::min(listSize(list), list.first + LIST_ROWS);
    for (int i = list.first; i < last; ++i) {
        const std::string& entry = list.entries[i];
        const size_t maxLength = SHORT_NAME_LENGTH + (entry[0] == '/' ? 1 : 0);  // "/" + name
        drawEmbossedText(list.textX, dialog.y + 105 + ROW_PITCH * (i - list.first), s.text,
                         s.textShadow, displayName(entry, maxLength, list.barX - list.textX - 2));
    }
    if (list.entries.empty() && list.emptyText != nullptr) {
        drawEmbossedText(list.textX, dialog.y + 105, s.text, s.textShadow, list.emptyText);
    }
}

void drawList(ScrollList& list) {
    drawListRows(list);
    moveThumb(list, thumbTopFor(list), false);
}

// The up arrow's outline, from the corner of its square; the down arrow is it turned over.
const int ARROW_POINTS[10][2] = {{10, 5},  {4, 11},  {4, 12},  {7, 12},  {7, 15},
                                 {13, 15}, {13, 12}, {16, 12}, {16, 11}, {10, 5}};

void drawArrow(int squareX, int squareY, bool down) {
    const ColourScheme& s = dialog.schemes.lists;
    int xy[20];
    for (int i = 0; i < 10; ++i) {
        const int px = ARROW_POINTS[i][0], py = ARROW_POINTS[i][1];
        xy[2 * i] = squareX + (down ? 20 - px : px);
        xy[2 * i + 1] = squareY + (down ? 20 - py : py);
    }
    setColour(s.accentText);
    drawPolygon(10, xy);
    setFillStyle(SOLID_FILL, s.accentShadow);
    floodFill(squareX + 10, squareY + (down ? 14 : 6), s.accentText);
}

void drawScrollBar(ScrollList& list) {
    const ColourScheme& s = dialog.schemes.lists;
    const Rect bar = {i16(list.barX), i16(dialog.y + 100), i16(list.barX + 20),
                      i16(dialog.y + 261)};
    fillRect(bar, s.accentFace);
    drawFrame(bar, 1, s.frame);
    setColour(s.frame);
    line(bar.x1, dialog.y + 120, bar.x2, dialog.y + 120);
    line(bar.x1, dialog.y + 241, bar.x2, dialog.y + 241);
    drawArrow(list.barX, dialog.y + 100, false);
    drawArrow(list.barX, dialog.y + 241, true);
    list.thumbY = dialog.y + THUMB_TOP;
    drawThumb(list, list.thumbY, false);
}

void drawListBox(ScrollList& list) {
    drawRaisedBox({i16(list.boxX), i16(dialog.y + 100), i16(list.boxX + 140), i16(dialog.y + 261)},
                  dialog.schemes.lists, 1, 10, false);
    drawScrollBar(list);
}

// Everything below the title bar except the lists' contents.
void drawDialogBody(bool forOpening) {
    const ColourScheme& window = dialog.schemes.window;
    drawRaisedBox(at(10, 32, 345, 74), dialog.schemes.info, 1, 0, false);
    drawNameLine(dialog.mask);
    drawDirectoryLine();  // may report, with the cursor shown
    const CursorHidden hidden;
    drawEmbossedText(dialog.x + 20, dialog.y + 81, window.accentText, window.accentShadow,
                     "Files:");
    drawEmbossedText(dialog.x + 185, dialog.y + 81, window.accentText, window.accentShadow,
                     "Directories:");
    drawListBox(dialog.files);
    drawListBox(dialog.directories);
    Rect openButton = openButtonRect(), cancelButton = cancelButtonRect();
    drawButton(openButton, dialog.schemes.buttons, forOpening ? "Open" : "Save", FONT_SIZE, false);
    drawButton(cancelButton, dialog.schemes.buttons, "Cancel", FONT_SIZE, false);
}

// After a change of directory or mask: the directory line, both lists, the mask on the name
// line, no selection. False (reported) when the lists could not be built.
bool refresh() {
    drawDirectoryLine();
    if (!readLists()) return false;
    drawList(dialog.files);
    drawList(dialog.directories);
    drawNameLine(dialog.mask);
    dialog.selected = -1;
    return true;
}

void finish(InputResult result) {
    dialog.finished = true;
    dialog.result = result;
}

void refreshOrFinish() {
    if (!refresh()) finish(REJECTED);
}

}  // namespace

// ---------------------------------------------------------------- scrolling
namespace {

// One step of an arrow: scrolls by `step` and waits, longer before the first repeat. At the end
// of the list only the thumb goes to its end place.
void stepArrow(ScrollList& list, int step, Interaction& ui, const ClickRow& row) {
    const bool canMove = step > 0 ? list.first < listSize(list) - LIST_ROWS : list.first > 0;
    if (!canMove) {
        const bool toBottom = step > 0 && listSize(list) > LIST_ROWS;
        moveThumb(list, dialog.y + THUMB_TOP + (toBottom ? THUMB_TRAVEL : 0), false);
        return;
    }
    list.first += step;
    drawList(list);
    holdPause(ui, row, ARROW_REPEAT);
}

// Follows the pointer, confined to the track, while the left button is held: the list scrolls
// with a hollow thumb; at release the thumb is drawn in the place its list position gives.
void dragThumb(ScrollList& list) {
    const Rect track = trackRect(list);
    setMouseRange(track.x1, track.y1, track.x2, track.y2);
    const int n = listSize(list);
    int16_t mx = 0, my = 0;
    mousePosition(mx, my);
    while (contains(track, mx, my) && (mouseButtons() & MOUSE_LEFT) != 0) {
        int first = list.first;
        int top = my - 6;
        if (my < dialog.y + 130) {
            first = 0;
            top = dialog.y + THUMB_TOP;
        } else if (my > dialog.y + 232) {
            if (n > LIST_ROWS) first = n - LIST_ROWS;
            top = dialog.y + THUMB_TOP + THUMB_TRAVEL;
        } else if (n > LIST_ROWS) {
            first =
                static_cast<int>((my - dialog.y - 130) / (THUMB_TRAVEL * 1.0 / (n - LIST_ROWS)));
        }
        if (first != list.first) {
            list.first = first;
            drawListRows(list);
        }
        moveThumb(list, top, true);
        mousePosition(mx, my);
    }
    moveThumb(list, thumbTopFor(list), false);
    setMouseRange(0, 0, i16(getMaxX() - 5), i16(getMaxY() - 5));
}

}  // namespace

// ---------------------------------------------------------------- choosing
namespace {

void accept(const std::string& name) {
    dialog.chosenPath = joinPath(dialog.currentDirectory, name);
    dialog.chosenName = name;
    finish(ACCEPTED);
}

int rowAt(int y) {
    return (y - (dialog.y + 106)) / ROW_PITCH;
}

std::string driveDirectory(const std::string& drive) {
    return drive == HOME_DRIVE ? homeDirectory() : std::string("/");
}

void clickDirectoryList(int y) {
    const int index = dialog.directories.first + rowAt(y);
    if (index >= listSize(dialog.directories)) return;
    const std::string& entry = dialog.directories.entries[index];
    std::string target;
    if (index < dialog.directoryCount) {
        target = entry == ".." ? entry : entry.substr(1);
    } else {
        target = driveDirectory(entry);
    }
    if (!enterDirectory(target)) {
        reportError(CANNOT_READ);
        return;
    }
    refreshOrFinish();
}

void clickFileList(int y) {
    const int index = dialog.files.first + rowAt(y);
    if (index == dialog.selected) {
        accept(dialog.files.entries[index]);
        return;
    }
    if (index < listSize(dialog.files)) {
        dialog.selected = index;
        drawNameLine(dialog.files.entries[index]);
    }
}

void clickOpen() {
    if (dialog.selected < 0) {
        reportError(NOTHING_SELECTED);
        return;
    }
    accept(dialog.files.entries[dialog.selected]);
}

}  // namespace

// ---------------------------------------------------------------- the name line
namespace {

// A typed name split the way the platform splits paths: the home "drive" ("~" or a leading
// "~/"), the directory with its trailing "/", the name, the extension with its dot.
struct TypedPath {
    bool home = false;
    std::string directory;
    std::string name;
    std::string extension;
    bool wildcards = false;
};

TypedPath splitTypedPath(std::string text) {
    TypedPath typed;
    if (text == "~" || text.rfind("~/", 0) == 0) {
        typed.home = true;
        text.erase(0, text.size() == 1 ? 1 : 2);
    }
    const size_t slash = text.rfind('/');
    std::string last = text;
    if (slash != std::string::npos) {
        typed.directory = text.substr(0, slash + 1);
        last = text.substr(slash + 1);
    }
    if (last == "." || last == "..") {
        typed.directory += last;
        last.clear();
    }
    const size_t dot = last.rfind('.');
    typed.name = last.substr(0, dot);
    if (dot != std::string::npos) typed.extension = last.substr(dot);
    typed.wildcards = last.find_first_of("*?") != std::string::npos;
    return typed;
}

// Enters the typed home and directory; false (reported, name line showing the mask) when one
// could not be entered.
bool enterTypedDirectories(const TypedPath& typed, bool& changed) {
    if (typed.home) {
        if (!enterDirectory(homeDirectory())) {
            reportError(CANNOT_READ);
            drawNameLine(dialog.mask);
            return false;
        }
        changed = true;
    }
    if (!typed.directory.empty()) {
        std::string directory = typed.directory;
        if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
        if (!enterDirectory(directory)) {
            reportError(CANNOT_READ);
            if (changed) refreshOrFinish();
            if (!dialog.finished) drawNameLine(dialog.mask);
            return false;
        }
        changed = true;
    }
    return true;
}

void acceptTyped(const std::string& name, bool changed) {
    if (changed) drawDirectoryLine();
    accept(resolveTypedName(name));
}

// Acts on an accepted name line: a file name closes the dialog, a mask or a directory changes
// the lists.
void actOnTypedText(const std::string& text) {
    const TypedPath typed = splitTypedPath(text);
    bool changed = false;
    if (!enterTypedDirectories(typed, changed)) return;
    if (!typed.wildcards && !typed.name.empty()) {
        const std::string extension =
            typed.extension.empty() ? dialog.callerMask.substr(1) : typed.extension;
        acceptTyped(typed.name + extension, changed);
        return;
    }
    if (!typed.name.empty() || !typed.extension.empty()) {
        const std::string name = typed.name.empty() ? "*" : typed.name;
        dialog.mask = upperCase(name + (typed.extension.empty() ? ".*" : typed.extension));
        changed = true;
    }
    dialog.selected = -1;
    if (changed) refreshOrFinish();
    if (!dialog.finished) drawNameLine(dialog.mask);
}

// Edits the name line with the drawing clipped to its value area, so that a long name cannot run
// past the window. A text beyond the editor's capacity is refused by the editor with a message,
// which needs the whole screen.
InputResult editNameText(std::string& text, int maxLength) {
    const ColourScheme& s = dialog.schemes.info;
    if (maxLength > EDIT_LINE_CAPACITY)
        return editLine(dialog.x + 120, dialog.y + 35, s, text, maxLength);
    const Rect area = at(120, 35, 335, 50);
    const ViewportSettings screen = getViewport();
    setViewport(area.x1, area.y1, area.x2, area.y2, true);
    const InputResult result = editLine(0, 0, s, text, maxLength);
    setViewport(screen.x1, screen.y1, screen.x2, screen.y2, screen.clip);
    return result;
}

void editNameLine() {
    const std::string initial =
        dialog.selected >= 0 ? dialog.files.entries[dialog.selected] : dialog.mask;
    fillRect(at(120, 35, 335, 50), dialog.schemes.info.face);
    std::string text = initial;
    const int maxLength = std::max(NAME_LINE_LENGTH, static_cast<int>(initial.size()));
    if (editNameText(text, maxLength) != ACCEPTED) {
        drawNameLine(initial);
        return;
    }
    actOnTypedText(text);
}

}  // namespace

// ---------------------------------------------------------------- the event loop
namespace {

// What each row of the dialog's click table does.
enum DialogControl : int16_t {
    DIRECTORIES_DOWN,
    DIRECTORIES_UP,
    FILES_DOWN,
    FILES_UP,
    DIRECTORY_TRACK,
    FILE_TRACK,
    DIRECTORY_LIST,
    FILE_LIST,
    NAME_LINE,
    CANCEL_BUTTON,
    OPEN_BUTTON,
};

void arrowRow(Interaction& ui, const ClickRow& row) {
    const bool directories = row.value == DIRECTORIES_DOWN || row.value == DIRECTORIES_UP;
    const bool down = row.value == DIRECTORIES_DOWN || row.value == FILES_DOWN;
    stepArrow(directories ? dialog.directories : dialog.files, down ? 1 : -1, ui, row);
}

void controlRow(Interaction& ui, const ClickRow& row) {
    switch (row.value) {
        case DIRECTORY_TRACK:
            dragThumb(dialog.directories);
            break;
        case FILE_TRACK:
            dragThumb(dialog.files);
            break;
        case DIRECTORY_LIST:
            clickDirectoryList(ui.click.y);
            break;
        case FILE_LIST:
            clickFileList(ui.click.y);
            break;
        case NAME_LINE:
            editNameLine();
            break;
        case CANCEL_BUTTON:
            finish(CANCELLED);
            break;
        case OPEN_BUTTON:
            clickOpen();
            break;
        default:
            break;
    }
    ui.leave = dialog.finished;
}

// The click table, from the dialog's place on the screen: the arrows step while held (each its
// own repeat), everything else wants a fresh click of the left button.
void dialogRows(ClickRows& rows) {
    auto add = [&rows](Rect area, int16_t repeat, ClickAction action, DialogControl control) {
        rows.push_back({area, EDGES_INCLUDED, LEFT_BUTTON, repeat, action, NO_CELL, control});
    };
    ScrollList& d = dialog.directories;
    ScrollList& f = dialog.files;
    add(downArrowRect(d), d.downRepeat, arrowRow, DIRECTORIES_DOWN);
    add(upArrowRect(d), d.upRepeat, arrowRow, DIRECTORIES_UP);
    add(downArrowRect(f), f.downRepeat, arrowRow, FILES_DOWN);
    add(upArrowRect(f), f.upRepeat, arrowRow, FILES_UP);
    add(trackRect(d), HELD_IDLE, controlRow, DIRECTORY_TRACK);
    add(trackRect(f), HELD_IDLE, controlRow, FILE_TRACK);
    add(listClickRect(d), HELD_IDLE, controlRow, DIRECTORY_LIST);
    add(listClickRect(f), HELD_IDLE, controlRow, FILE_LIST);
    add(nameLineClickRect(), HELD_IDLE, controlRow, NAME_LINE);
    add(cancelButtonRect(), HELD_IDLE, controlRow, CANCEL_BUTTON);
    add(openButtonRect(), HELD_IDLE, controlRow, OPEN_BUTTON);
}

void runEventLoop() {
    ClickLoop loop;
    loop.cellRows = dialogRows;
    Interaction ui;
    runClickLoop(loop, ui);
}

}  // namespace

// ---------------------------------------------------------------- opening and closing
namespace {

void setUpDialog(int x, int y, const FileDialogSchemes& schemes, const std::string& mask) {
    dialog = FileDialogState();
    dialog.x = x;
    dialog.y = y;
    dialog.schemes = schemes;
    dialog.mask = mask;
    dialog.callerMask = mask;
    dialog.files.boxX = x + 20;
    dialog.files.textX = x + 30;
    dialog.files.barX = x + 140;
    dialog.files.upRepeat = REPEAT_FILES_UP;
    dialog.files.downRepeat = REPEAT_FILES_DOWN;
    dialog.files.emptyText = "No files.";
    dialog.directories.boxX = x + 185;
    dialog.directories.textX = x + 195;
    dialog.directories.barX = x + 305;
    dialog.directories.upRepeat = REPEAT_DIRECTORIES_UP;
    dialog.directories.downRepeat = REPEAT_DIRECTORIES_DOWN;
    dialog.startDirectory = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::error_code error;
    dialog.startPath = fs::current_path(error).string();
}

void returnToStartDirectory() {
    if (!changeBack(dialog.startDirectory) && !dialog.startPath.empty()) {
        std::error_code error;
        fs::current_path(dialog.startPath, error);
    }
    if (dialog.startDirectory >= 0) close(dialog.startDirectory);
    dialog.startDirectory = -1;
}

// Whatever ends the dialog, the directory current at its opening is current again.
struct StartDirectoryGuard {
    ~StartDirectoryGuard() { returnToStartDirectory(); }
};

}  // namespace

InputResult fileDialog(int x, int y, const FileDialogSchemes& schemes, std::string& path,
                       std::string& name, const std::string& mask, bool forOpening) {
    setUpDialog(x, y, schemes, mask);
    StartDirectoryGuard guard;
    SavedArea area = openWindow(at(0, 0, 355, 330), schemes.window,
                                forOpening ? "Open File ..." : "Save file ...", true);
    if (!area) return REJECTED;
    const DrawSettingsKept kept;
    selectSmallFont(FONT_SIZE, LEFT_TEXT, TOP_TEXT);
    drawDialogBody(forOpening);
    if (readLists()) {
        drawList(dialog.files);
        drawList(dialog.directories);
        runEventLoop();
    } else {
        dialog.result = REJECTED;
    }
    {
        const CursorHidden hidden;
        restoreArea(x, y, std::move(area));
    }
    if (dialog.result == ACCEPTED) {
        path = dialog.chosenPath;
        name = dialog.chosenName;
    }
    return dialog.result;
}
