// The file steps of the structure and net commands: what Structure/Load, Net/Load and the two
// saves do with a file once it is named. The window's menu commands run them after the file
// dialog (with the mouse cursor hidden); dorv-batch runs them with the names it was given.
#pragma once

#include <string>

#include "engine/net.h"

// Structure/Load: the definition read (a failed read keeps the old one), then, in either case,
// the net rebuilt for the definition with fresh weights; a net that cannot be allocated ends the
// program (exit code 9). The reader's result: 0 read, 1 failed after its message.
int loadStructureFile(const std::string& path);
// Net/Load: definition, net and weights replaced together; the old net is released through
// `shape`, which then holds the new structure. A failed read changes nothing. 0 or 1 as above.
int loadNetFile(const std::string& path, NetShape& shape);
// The same for the net as the definition describes it now.
int loadNetFile(const std::string& path);
// Structure/Save and Net/Save through the safe save: a failed save leaves any old file whole and
// says why. 0 written, 1 failed.
int saveStructureFile(const std::string& path);
int saveNetFile(const std::string& path);
