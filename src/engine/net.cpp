// The network definition and the allocation of the net's storage.
#include "engine/net.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "engine/callbacks.h"
#include "engine/random.h"

// Holds the global definition and net. allocateNet sizes each module's zero-filled vectors from
// netDefinition, and freeNet and rebuildNet swap a net for one of a new shape. netMemoryBytes64
// works out a memory figure from a layout formula with 4-byte pointers and floats. netFitsInMemory
// compares that figure with MemAvailable from /proc/meminfo. The accessors find planes and masks
// by offsets into the flat vectors.
NetDefinition netDefinition{};
Net net{};

const char* const NET_MEMORY_MESSAGE =
    "There is not enough memory to allocate net memory. Please prepare more memory. Sorry, I "
    "have to exit.";

namespace {

// Reads line by line until one parses as MemAvailable. For example, "MemAvailable: 2048 kB" gives
// 2097152 bytes. A missing file or a missing line gives -1.
int64_t readMemAvailable() {
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (file == nullptr) return -1;
    char line[256];
    long long kilobytes = -1;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1) break;
    }
    std::fclose(file);
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

}  // namespace

int64_t (*availableMemoryProbe)() = readMemAvailable;

int64_t availableMemoryBytes() {
    // A null probe counts as unknown memory.
    return availableMemoryProbe != nullptr ? availableMemoryProbe() : -1;
}

bool netFitsInMemory(const NetDefinition& definition) {
    const int64_t available = availableMemoryBytes();
    // When free memory is unknown (-1), every net counts as fitting.
    return available < 0 || netMemoryBytes64(definition) <= available;
}

std::string netTooBigMessage(const std::string& fileName, const NetDefinition& definition) {
    return "There is not enough memory for the net of " + fileName + " file: it needs " +
           std::to_string(netMemoryBytes64(definition)) + " bytes. Please prepare more memory.";
}

namespace {

// The squares fit in int16_t within the ranges: 64 × 64 = 4096 and 50 × 50 = 2500.
void setLayer(int layer, int planes, int side, int mask) {
    netDefinition.planeNumber[layer] = static_cast<int16_t>(planes);
    netDefinition.planeSize[layer] = static_cast<int16_t>(side);
    netDefinition.planeSizeSquared[layer] = static_cast<int16_t>(side * side);
    netDefinition.maskSize[layer] = static_cast<int16_t>(mask);
    netDefinition.maskSizeSquared[layer] = static_cast<int16_t>(mask * mask);
}

// Planes of the C-layer preceding module m: the input layer has exactly one.
int64_t precedingPlanes(const NetDefinition& d, int m) {
    // For m > 1 this is layer 2m − 2, the C-layer of module m − 1. For m = 1 it is 1, whatever
    // planeNumber[0] holds.
    return m == 1 ? 1 : d.planeNumber[2 * m - 2];
}

int64_t squared(int64_t side) {
    return side * side;
}

// A zero-filled block of `count` floats; false when the memory was refused.
bool obtainBlock(std::vector<float>& block, int64_t count) {
    // Counts above max_size are refused here, so no oversized request reaches assign. assign
    // replaces the old contents with zeros.
    if (count < 0 || static_cast<uint64_t>(count) > block.max_size()) return false;
    try {
        block.assign(static_cast<size_t>(count), 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

bool allocateModule(int m) {
    const NetDefinition& d = netDefinition;
    ModuleStorage& s = net.modules[m];
    const int64_t planes = d.planeNumber[2 * m];
    const int64_t inputPlanes = precedingPlanes(d, m);
    const int64_t sSide = d.planeSize[2 * m - 1];
    const int64_t cSide = d.planeSize[2 * m];
    const int64_t mask = d.maskSize[2 * m - 1];
    // A dimension below 1 refuses the module before any block is asked for.
    if (planes < 1 || inputPlanes < 1 || sSide < 1 || cSide < 1 || mask < 1) return false;
    if (!obtainBlock(s.sCells, planes * squared(sSide)) ||
        !obtainBlock(s.cCells, planes * squared(cSide)) ||
        !obtainBlock(s.excitatory, planes * inputPlanes * squared(mask)) ||
        !obtainBlock(s.inhibitory, planes)) {
        return false;
    }
    // The dimension fields are set only after all four blocks were obtained. A refusal leaves the
    // module's earlier blocks in place and its old dimensions untouched.
    s.planes = static_cast<int>(planes);
    s.inputPlanes = static_cast<int>(inputPlanes);
    s.sSide = static_cast<int>(sSide);
    s.cSide = static_cast<int>(cSide);
    s.maskSide = static_cast<int>(mask);
    return true;
}

void releaseModule(ModuleStorage& s) {
    // Assigning a default ModuleStorage releases its vectors and zeroes its dimensions.
    s = ModuleStorage{};
}

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

void resetNetDefinition() {
    netDefinition.numModules = MAX_MODULES;
    for (int layer = 0; layer < MAX_LAYERS; ++layer)
        setLayer(layer, 1, 1, 1);
    for (int layer = 1; layer < MAX_LAYERS; layer += 2)
        netDefinition.sColumn[layer] = 2;
    netDefinition.r[1] = 6.0f;
    netDefinition.q[1] = 99.0f;
    for (int m = 2; m <= MAX_MODULES; ++m) {
        netDefinition.r[m] = 2.0f;
        netDefinition.q[m] = 9999.0f;
    }
}

void setDefaultStructure() {
    const int modules = 2;
    netDefinition.numModules = modules;
    setLayer(0, 1, 8, 1);
    for (int layer = 1; layer <= 2 * modules - 1; ++layer) {
        // With 2 modules: layer 1 gets 6 planes of side 6, layer 2 gets 6 planes of side 4, and
        // layer 3 gets 3 planes of side 2, each with mask 3. Layer 4 then gets 3 planes of side 1,
        // with a mask equal to layer 3's side, 2.
        setLayer(layer, 3 * (modules - (layer - 1) / 2), 6 - 2 * (layer - 1), 3);
    }
    setLayer(2 * modules, 3, 1, netDefinition.planeSize[2 * modules - 1]);
    if (allocateNet() != 0) engineMemoryExhausted(NET_MEMORY_MESSAGE, 9);
    initialiseNet();
}

int allocateNet() {
    const int side = netDefinition.planeSize[0];
    // A refused input block returns 9 before any module is tried.
    if (side < 1 || !obtainBlock(net.input, int64_t{side} * side)) return 9;
    net.inputSide = side;
    for (int m = 1; m <= netDefinition.numModules && m <= MAX_MODULES; ++m) {
        // Returns the first module refused. Modules before it keep their new blocks.
        if (!allocateModule(m)) return m;
    }
    return 0;
}

void freeNet(const NetShape& shape) {
    // The count comes from `shape`, not from the current definition, so the modules of the old net
    // are released even after the definition has changed.
    for (int m = std::min<int>(shape.numModules, MAX_MODULES); m >= 1; --m) {
        releaseModule(net.modules[m]);
    }
    net.input = std::vector<float>();
    net.inputSide = 0;
}

void rebuildNet(const NetShape& shape, int exitCode) {
    // The old net is released before the new one is allocated, so the two never hold memory at the
    // same time.
    freeNet(shape);
    if (allocateNet() != 0) engineMemoryExhausted(NET_MEMORY_MESSAGE, exitCode);
    initialiseNet();
}

NetShape captureNetShape() {
    NetShape shape{};
    shape.numModules = netDefinition.numModules;
    std::copy_n(netDefinition.planeNumber, MAX_LAYERS, shape.planeNumber);
    std::copy_n(netDefinition.planeSize, MAX_LAYERS, shape.planeSize);
    std::copy_n(netDefinition.maskSize, MAX_LAYERS, shape.maskSize);
    return shape;
}

int64_t netMemoryBytes64(const NetDefinition& d) {
    // For the default structure: the input gives 4 + 256 = 260. Module 1 has perPlane 144 + 64 + 4
    // + 36 = 248, so 96 + 6 × 248 = 1584. Module 2 has perPlane 16 + 4 + 24 + 216 = 260, so 48 +
    // 780 = 828. The total is 2672.
    int64_t bytes = 4 + 4 * squared(d.planeSize[0]);
    for (int m = 1; m <= d.numModules && m <= MAX_MODULES; ++m) {
        const int64_t planes = d.planeNumber[2 * m];
        const int64_t inputPlanes = precedingPlanes(d, m);
        const int64_t perPlane = 4 * squared(d.planeSize[2 * m - 1]) +
                                 4 * squared(d.planeSize[2 * m]) + 4 * inputPlanes +
                                 inputPlanes * 4 * squared(d.maskSize[2 * m - 1]);
        bytes += 16 * planes + planes * perPlane;
    }
    return bytes;
}

int32_t netMemoryBytes() {
    const int64_t bytes = netMemoryBytes64(netDefinition);
    // Figures above INT32_MAX are reported as INT32_MAX.
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes);
}

bool netDefinitionInRange(const NetDefinition& d) {
    const int n = d.numModules;
    if (!inRange(n, MIN_MODULES, MAX_MODULES) || d.planeNumber[0] != 1) return false;
    // Only layers 0 through 2n are checked; entries beyond them are ignored.
    for (int layer = 0; layer <= 2 * n; ++layer) {
        if (!inRange(d.planeNumber[layer], 1, MAX_PLANES) ||
            !inRange(d.planeSize[layer], 1, MAX_PLANE_SIZE) ||
            !inRange(d.maskSize[layer], 1, MAX_MASK_SIZE) ||
            d.planeSizeSquared[layer] != d.planeSize[layer] * d.planeSize[layer] ||
            d.maskSizeSquared[layer] != d.maskSize[layer] * d.maskSize[layer]) {
            return false;
        }
    }
    for (int m = 1; m <= n; ++m) {
        // Each module's S-layer and C-layer must have the same number of planes, because
        // ModuleStorage keeps a single count for both.
        if (d.planeNumber[2 * m - 1] != d.planeNumber[2 * m]) return false;
        if (!inRange(d.sColumn[2 * m - 1], 1, MAX_S_COLUMN)) return false;
    }
    return true;
}

// ---------------------------------------------------------------- storage access
float* sPlane(int m, int k) {
    ModuleStorage& s = net.modules[m];
    // k must be below the module's plane count; the plane starts k × sSide² floats into sCells.
    return s.sCells.data() + static_cast<size_t>(k) * s.sSide * s.sSide;
}

float* cPlane(int m, int k) {
    // For m = 0, k is ignored and the input plane is returned.
    if (m == 0) return net.input.data();
    ModuleStorage& s = net.modules[m];
    return s.cCells.data() + static_cast<size_t>(k) * s.cSide * s.cSide;
}

int cSideOf(int m) {
    return m == 0 ? net.inputSide : net.modules[m].cSide;
}

float* excitatoryMask(int m, int k, int kappa) {
    ModuleStorage& s = net.modules[m];
    const size_t maskCells = static_cast<size_t>(s.maskSide) * s.maskSide;
    // For example, with k = 2, 6 input planes, kappa = 1 and mask 3, the mask starts (12 + 1) × 9
    // = 117 floats in.
    return s.excitatory.data() + (static_cast<size_t>(k) * s.inputPlanes + kappa) * maskCells;
}

float& inhibitoryWeight(int m, int k) {
    return net.modules[m].inhibitory[k];
}
