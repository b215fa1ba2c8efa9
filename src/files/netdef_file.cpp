#include "files/netdef_file.h"

#include <cstdio>

#include "engine/callbacks.h"
#include "engine/random.h"
#include "files/patterns.h"

namespace {

void writeDefinitionLines(TextStream& out, const NetDefinition& d) {
    streamPrintf(out, "%2d\n", d.numModules);
    for (int layer = 0; layer <= 2 * d.numModules; ++layer) {
        streamPrintf(out, "%2d %2d %2d\n", d.planeNumber[layer], d.planeSize[layer],
                     d.maskSize[layer]);
    }
    writeParameterLines(out, d);
}

// Reads the structure lines and checks them against the ranges; false on any failure.
bool readCheckedStructure(NumberReader& reader, NetDefinition& d) {
    return readStructureLines(reader, d, false) && netDefinitionInRange(d);
}

// Sets the new structure of `d` and allocates and initialises the net for it. A net that
// cannot be allocated ends the program.
void buildNetFor(const NetDefinition& d) {
    netDefinition = d;
    if (allocateNet() != 0) engineMemoryExhausted(NET_MEMORY_MESSAGE, 9);
    initialiseNet();
}

int readFailure(const std::string& fileName) {
    reportFileError(FILE_READ_ERROR, fileName);
    return 1;
}

// Reads and checks the whole definition of an open file into `d`, reporting any failure; false
// on a malformed or incomplete file and on a net bigger than the machine can give.
bool readWholeDefinition(NumberReader& reader, NetDefinition& d, const std::string& fileName) {
    if (!readCheckedStructure(reader, d) || !readParameterLines(reader, d)) {
        readFailure(fileName);
        return false;
    }
    return !refuseUnfitNet(d, fileName);
}

}  // namespace

bool readStructureLines(NumberReader& reader, NetDefinition& d, bool withSColumn) {
    int16_t modules = 0;
    if (!readInteger(reader, modules) || modules < MIN_MODULES || modules > MAX_MODULES) {
        return false;
    }
    d.numModules = modules;
    for (int layer = 0; layer <= 2 * modules; ++layer) {
        if (!readInteger(reader, d.planeNumber[layer]) ||
            !readInteger(reader, d.planeSize[layer]) || !readInteger(reader, d.maskSize[layer])) {
            return false;
        }
        if (withSColumn && !readInteger(reader, d.sColumn[layer])) return false;
        // Squares of out-of-range sides are refused by the range check; keep them from wrapping.
        d.planeSizeSquared[layer] = static_cast<int16_t>(d.planeSize[layer] * d.planeSize[layer]);
        d.maskSizeSquared[layer] = static_cast<int16_t>(d.maskSize[layer] * d.maskSize[layer]);
    }
    return true;
}

bool readParameterLines(NumberReader& reader, NetDefinition& d) {
    if (!readFloat(reader, d.alpha) || !readInteger(reader, d.decision)) return false;
    for (int m = 1; m <= d.numModules; ++m) {
        if (!readFloat(reader, d.r[m])) return false;
    }
    for (int m = 1; m <= d.numModules; ++m) {
        if (!readFloat(reader, d.q[m])) return false;
    }
    return true;
}

int writeNetDefinition(const std::string& fileName) {
    return saveTextFile(fileName,
                        [](TextStream& stream) { writeDefinitionLines(stream, netDefinition); });
}

int readNetDefinition(const std::string& fileName) {
    NumberFile file(fileName);
    if (!file.isOpen()) {
        reportFileError(FILE_CANNOT_OPEN, fileName);
        return 1;
    }
    NetDefinition d = netDefinition;
    if (!readWholeDefinition(file.reader, d, fileName)) return 1;
    netDefinition = d;
    return 0;
}

bool peekNetDefinition(const std::string& fileName, NetDefinition& definition) {
    NumberFile file(fileName);
    NetDefinition d = netDefinition;
    if (!file.isOpen() || !readCheckedStructure(file.reader, d) ||
        !readParameterLines(file.reader, d)) {
        return false;
    }
    definition = d;
    return true;
}

bool refuseUnfitNet(const NetDefinition& definition, const std::string& fileName) {
    if (netFitsInMemory(definition)) return false;
    reportEngineError(netTooBigMessage(fileName, definition));
    return true;
}

int loadStartupNetDefinition(const std::string& fileName) {
    NumberFile file(fileName);
    if (!file.isOpen()) {
        reportFileError(FILE_CANNOT_OPEN, fileName);
        return 1;
    }
    NetDefinition d = netDefinition;
    if (!readCheckedStructure(file.reader, d)) return readFailure(fileName);
    // A net the machine cannot hold is refused before it is built (start-up then builds the
    // default structure).
    if (refuseUnfitNet(d, fileName)) return 1;
    // The structure is sound: the net is built (one full set of random draws) before the
    // parameters are read, as start-up always did.
    const NetDefinition before = netDefinition;
    NetDefinition parameters = d;
    buildNetFor(d);
    if (!readParameterLines(file.reader, parameters)) {
        // Start-up falls back to the default structure: give it the state it had.
        freeNet(captureNetShape());
        netDefinition = before;
        return readFailure(fileName);
    }
    netDefinition = parameters;
    return 0;
}

void writeParameterLines(TextStream& out, const NetDefinition& d) {
    streamPrintf(out, "%f\n", d.alpha);
    streamPrintf(out, "%d\n", d.decision);
    for (int m = 1; m <= d.numModules; ++m)
        streamPrintf(out, "%f ", d.r[m]);
    streamPrintf(out, "\n");
    for (int m = 1; m <= d.numModules; ++m)
        streamPrintf(out, "%f ", d.q[m]);
}
