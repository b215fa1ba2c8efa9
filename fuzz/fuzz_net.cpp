// The net file reader (.NET) of Net/Load: any bytes as a net file. A refused file changes
// nothing (definition, cells, weights, shape); an accepted one leaves a net that matches its
// definition, and writing it gives a file that reads back to the same net.
#include "files/net_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    const std::string path = fuzz::inputFile(data, size, ".net");
    NetShape shape = captureNetShape();
    const NetShape before = shape;
    const int result = fuzz::checkedRead([&] { return readNet(path, shape); });
    if (result != 0) {
        fuzz::check(std::memcmp(&shape, &before, sizeof shape) == 0, "a refusal changed the shape");
        return 0;
    }
    fuzz::checkNetMatchesDefinition();
    const NetShape now = captureNetShape();
    fuzz::check(std::memcmp(&shape, &now, sizeof shape) == 0, "the shape is not the new one");
    // The written form of what was read reads back to the same definition.
    const std::string copy = path + ".copy";
    fuzz::check(writeNet(copy) == 0, "the net read cannot be written");
    const fuzz::Snapshot written = fuzz::takeSnapshot();
    fuzz::check(readNet(copy, shape) == 0, "the net written cannot be read back");
    fuzz::check(fuzz::takeSnapshot().definition == written.definition,
                "the net written reads back to another definition");
    std::remove(copy.c_str());
    return 0;
}
