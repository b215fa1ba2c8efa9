// The net definition reader (.NDF) of Structure/Load: any bytes as a definition file. A refused
// file changes nothing; an accepted one gives a definition within the engine's ranges, which the
// caller builds a net for, as the load command does.
#include "files/netdef_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    const std::string path = fuzz::inputFile(data, size, ".ndf");
    const NetShape shape = captureNetShape();
    if (fuzz::checkedRead([&] { return readNetDefinition(path); }) != 0) return 0;
    fuzz::check(netDefinitionInRange(netDefinition), "an accepted definition is out of range");
    fuzz::check(netFitsInMemory(netDefinition), "an accepted definition does not fit");
    freeNet(shape);
    fuzz::check(allocateNet() == 0, "the net of an accepted definition cannot be built");
    initialiseNet();
    fuzz::checkNetMatchesDefinition();
    return 0;
}
