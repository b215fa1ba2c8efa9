// Net definition files (.NDF): the structure and parameters of a net without weights or
// S-column sizes, as text with CR+LF line ends.
//
//    N                      "%2d\n"
//    one line per layer     "%2d %2d %2d\n"   plane number, plane size, mask size
//    alpha                  "%f\n"
//    decision               "%d\n"
//    r[1] .. r[N]           "%f " each, then "\n"
//    q[1] .. q[N]           "%f " each, and no line end
#pragma once

#include <string>

#include "engine/net.h"
#include "files/text_io.h"

// Writes the current definition; 0 on success, 1 after reporting a failure. A failed save
// leaves any previous file of that name as it was.
int writeNetDefinition(const std::string& fileName);

// Reads a definition into the current one without touching the net; 0 on success, 1 after
// reporting a failure. A file that is malformed, incomplete, outside the ranges the engine needs
// or of a net bigger than the machine can give changes nothing.
int readNetDefinition(const std::string& fileName);

// Start-up's reading, when no net exists yet: once the structure lines have been read and
// checked, the net is allocated and initialised, then the parameters are read. 1 on failure
// (start-up then builds the default structure).
int loadStartupNetDefinition(const std::string& fileName);

// Reads the definition of `fileName` into `definition` without changing anything else and without
// reporting: false when the file cannot be read or is malformed, incomplete or out of range.
// dorv-batch checks a definition with it before start-up builds its net.
bool peekNetDefinition(const std::string& fileName, NetDefinition& definition);

// ---------------------------------------------------------------- shared with the net file
// True after reporting the message of a net the machine cannot hold now (see netFitsInMemory);
// the readers refuse such a file before anything is built.
bool refuseUnfitNet(const NetDefinition& definition, const std::string& fileName);
// Reads N and the per-layer lines into `definition` (three values per layer, four with the
// S-column) and keeps the squares; false when a value is missing or malformed, or N is outside
// 2 .. 5. The ranges of the rest are checked with netDefinitionInRange.
bool readStructureLines(NumberReader& reader, NetDefinition& definition, bool withSColumn);
// Reads alpha, the decision parameter, r[1..N] and q[1..N]; false when a value is missing or
// malformed.
bool readParameterLines(NumberReader& reader, NetDefinition& definition);
// Writes the parameter lines both files share: alpha, decision, the r line and the q values
// (the caller ends the q line as its format wants).
void writeParameterLines(TextStream& out, const NetDefinition& definition);
