// The net file reader (.NET) of Net/Load: any bytes as a net file. A refused file changes
// nothing (definition, cells, weights, shape); an accepted one leaves a net that matches its
// definition, and its written form reads back to a net that writes the same text.
#include "files/net_file.h"
#include "fuzz_support.h"

namespace {

std::string fileBytes(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

}  // namespace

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
    // The written form of what was read reads back to a net that writes the same text (values
    // are written with six decimals, so only the second round may be asked to be exact).
    const std::string first = path + ".first";
    const std::string second = path + ".second";
    fuzz::check(writeNet(first) == 0, "the net read cannot be written");
    fuzz::check(readNet(first, shape) == 0, "the net written cannot be read back");
    fuzz::check(writeNet(second) == 0, "the net read back cannot be written");
    fuzz::check(fileBytes(first) == fileBytes(second), "the net read back writes another text");
    std::remove(first.c_str());
    std::remove(second.c_str());
    return 0;
}
