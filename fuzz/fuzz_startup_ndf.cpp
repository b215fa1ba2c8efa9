// Start-up's definition reader: any bytes as the definition named on the command line, read
// when no net exists yet. A refused file leaves the start values and no net (start-up then builds
// the default structure); an accepted one leaves a built net that matches its definition.
#include "files/netdef_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    const std::string path = fuzz::inputFile(data, size, ".ndf");
    // The state of start-up before the definition: start values and no net.
    freeNet(captureNetShape());
    seedRandom(1);
    setEngineStartValues();
    const int result = fuzz::checkedRead([&] { return loadStartupNetDefinition(path); });
    if (result == 0) fuzz::checkNetMatchesDefinition();
    return 0;
}
