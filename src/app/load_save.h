// The load and save commands: every file the user names after start-up goes through one of
// them. Each asks for a name with the file dialog under its mask, then reads, writes or only
// records the file, then does what the new data needs (a new structure a new net, a new pattern
// file a fresh pattern display). The structure and net commands run the file steps of
// files/net_commands, which dorv-batch runs too, so both programs load and save the same way
// with the same messages.
#pragma once

#include <string>

#include "engine/net.h"
#include "files/net_commands.h"
#include "files/patterns.h"

// ---------------------------------------------------------------- commands
// Menu Structure/Load: 1 when a file was chosen (and the net rebuilt), 0 when cancelled.
int cmdLoadStructure();
// Structure/Load inside the structure editor, which rebuilds on OK: only the definition is read.
// 0 when a file was chosen, 1 when cancelled.
int chooseAndReadNetDefinition();
// Menu Structure/Save: 1 when written, 0 otherwise.
int cmdSaveStructure();
// Menu Net/Load: 1 when a file was chosen, 0 when cancelled.
int cmdLoadNet();
// Net/Load inside the structure editor, through the editor's shape (which then holds the loaded
// structure). 0 when a file was chosen, 1 when cancelled.
int chooseAndReadNet(NetShape& shape);
// Menu Net/Save: 1 when written, 0 otherwise.
int cmdSaveNet();
// A click on 'Train file' or 'Input file': a pattern file read into the train or the input set.
// On success the bare name becomes the set's file name, every identification is cleared and the
// set's first pattern is shown; a failed read leaves the set (file name and count) as it was.
// The file box is redrawn in every case.
void cmdLoadTrainFile();
void cmdLoadInputFile();
// The Tester's '.LOG file' and '.NET file': the chosen file is only recorded. 0 when a name was
// recorded, 1 otherwise (cancelled, or no name).
int chooseLogFileName();
int chooseTesterNetFileName();

// The masks of the dialogs.
extern const char* const STRUCTURE_MASK;
extern const char* const NET_MASK;
extern const char* const PATTERN_MASK;
extern const char* const LOG_MASK;
