// The file dialog: the one way the user names a file after start-up.
//
// It shows the name line and the current directory, a list of the files matching the mask and
// a list of the subdirectories and the two drives ("/" the root, "~" the home directory), each
// ten rows high with a scroll bar, and the buttons Open (or Save) and Cancel. The user walks the
// tree by clicking entries, picks a file by clicking it twice (or once and then Open/Save), or
// types a name, a path or a new mask on the name line. The dialog changes the current directory
// while it runs and always changes it back before it returns.
#pragma once

#include <string>

#include "gui/buttons.h"
#include "gui/screen.h"

// The colours of the dialog's four parts.
struct FileDialogSchemes {
    ColourScheme window;   // the framed window and the list labels
    ColourScheme info;     // the panel holding the name line and the directory line
    ColourScheme lists;    // the two list boxes and their scroll bars
    ColourScheme buttons;  // Open/Save and Cancel
};

// The program's file dialog colours.
FileDialogSchemes fileDialogSchemes();

// Where every caller opens the dialog.
constexpr int FILE_DIALOG_X = 145;
constexpr int FILE_DIALOG_Y = 75;

// Runs the dialog with its top-left corner at (x, y), listing the files that match `mask` (for
// example "*.NDF"), titled "Open File ..." with an Open button when `forOpening`, else
// "Save file ..." with a Save button. ACCEPTED with the chosen file's absolute path and bare
// name; REJECTED when the dialog could not be opened or its lists not built (reported);
// CANCELLED after Cancel. `path` and `name` change only on ACCEPTED. A typed name is returned
// whether or not the file exists.
InputResult fileDialog(int x, int y, const FileDialogSchemes& schemes, std::string& path,
                       std::string& name, const std::string& mask, bool forOpening);

// True when `name` matches the DOS-style `mask` ('*' any run, '?' one character), ignoring case;
// a mask ending in ".*" also matches names without a dot.
bool matchesMask(const std::string& name, const std::string& mask);

// The directory as the directory line shows it: when it is 215 pixels wide or wider (in the
// current font), "/" and ".../" followed by as many of its last components as keep it narrower,
// but at least the last one, itself cut and ended with "~" when it is still too wide.
std::string shortenedDirectory(const std::string& directory);
