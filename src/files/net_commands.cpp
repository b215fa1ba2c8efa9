// The file steps of the structure and net commands.
#include "files/net_commands.h"

#include "files/net_file.h"
#include "files/netdef_file.h"

namespace {

constexpr int STRUCTURE_LOAD_EXIT_CODE = 9;  // no net for a loaded structure

}  // namespace

int loadStructureFile(const std::string& path) {
    const NetShape shape = captureNetShape();
    const int result = readNetDefinition(path);
    rebuildNet(shape, STRUCTURE_LOAD_EXIT_CODE);
    return result;
}

int loadNetFile(const std::string& path, NetShape& shape) {
    return readNet(path, shape);
}

int loadNetFile(const std::string& path) {
    NetShape shape = captureNetShape();
    return loadNetFile(path, shape);
}

int saveStructureFile(const std::string& path) {
    return writeNetDefinition(path);
}

int saveNetFile(const std::string& path) {
    return writeNet(path);
}
