// What every fuzz target shares: the engine's callbacks turned into recorders (a refused file is
// counted, never printed; a memory shortage is a crash to report), a machine of modest memory so
// that huge announced nets are refused rather than built, each input handed to the readers as a
// file of its own, and a snapshot of everything a refused file must leave as it was.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/callbacks.h"
#include "engine/net.h"
#include "engine/random.h"
#include "engine/start_values.h"
#include "engine/work_state.h"
#include "files/patterns.h"

namespace fuzz {

// Reports seen since the last reset.
inline int& reportedErrors() {
    static int count = 0;
    return count;
}

// A net announced bigger than this is refused as too big for the machine.
constexpr int64_t FUZZ_MACHINE_BYTES = int64_t{256} << 20;

// Stops the run with a message that libFuzzer shows with the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
inline void check(bool condition, const char* what) {
    if (!condition) fail(what);
}

// Installs the recorders, the modest machine and the start values once per process.
inline void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    engineCallbacks.reportError = [](const std::string&) { ++reportedErrors(); };
    engineCallbacks.memoryExhausted = [](const std::string&, int) {
        fail("a memory shortage ended the program: the readers must refuse such a net first");
    };
    availableMemoryProbe = [] { return FUZZ_MACHINE_BYTES; };
    seedRandom(1);
    setEngineStartValues();
    setDefaultStructure();
}

// The input as a file of its own (one per process, so that parallel jobs do not share it).
inline std::string inputFile(const uint8_t* data, size_t size, const char* extension) {
    const char* dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") +
                             "/dorv-fuzz-" + std::to_string(getpid()) + extension;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) fail("cannot write the input file");
    if (size > 0 && std::fwrite(data, 1, size, file) != size) fail("cannot write the input file");
    std::fclose(file);
    return path;
}

// Everything a reader may change: the definition byte for byte, every cell and weight, both
// pattern sets and the pattern shown.
struct Snapshot {
    std::vector<uint8_t> definition;
    std::vector<float> storage;
    std::vector<int> shape;
    std::vector<uint8_t> patterns;
    int trainCount = 0;
    int inputCount = 0;
    int currentPattern = 0;

    bool operator==(const Snapshot&) const = default;
};

inline void addSet(Snapshot& s, const PatternSet& set) {
    for (const Pattern& p : set.patterns) {
        s.patterns.push_back(static_cast<uint8_t>(p.width));
        s.patterns.push_back(static_cast<uint8_t>(p.height));
        s.patterns.insert(s.patterns.end(), p.bits.begin(), p.bits.end());
    }
    s.patterns.insert(s.patterns.end(), set.fileName.begin(), set.fileName.end());
}

inline Snapshot takeSnapshot() {
    Snapshot s;
    const auto* raw = reinterpret_cast<const uint8_t*>(&netDefinition);
    s.definition.assign(raw, raw + sizeof netDefinition);
    s.storage = net.input;
    s.shape.push_back(net.inputSide);
    for (const ModuleStorage& m : net.modules) {
        for (const std::vector<float>* block : {&m.sCells, &m.cCells, &m.excitatory, &m.inhibitory})
            s.storage.insert(s.storage.end(), block->begin(), block->end());
        s.shape.insert(s.shape.end(), {m.planes, m.inputPlanes, m.sSide, m.cSide, m.maskSide});
    }
    addSet(s, trainSet);
    addSet(s, inputSet);
    s.trainCount = trainSet.count;
    s.inputCount = inputSet.count;
    s.currentPattern = explorerState.currentPattern;
    return s;
}

// The net's storage agrees with the definition, which lies within the engine's ranges.
inline void checkNetMatchesDefinition() {
    const NetDefinition& d = netDefinition;
    check(netDefinitionInRange(d), "the definition is outside the engine's ranges");
    check(net.inputSide == d.planeSize[0], "the input layer does not match the definition");
    for (int m = 1; m <= d.numModules; ++m) {
        const ModuleStorage& s = net.modules[m];
        check(s.planes == d.planeNumber[2 * m] && s.sSide == d.planeSize[2 * m - 1] &&
                  s.cSide == d.planeSize[2 * m] && s.maskSide == d.maskSize[2 * m - 1] &&
                  s.inputPlanes == (m == 1 ? 1 : d.planeNumber[2 * m - 2]),
              "a module does not match the definition");
    }
}

// Runs `read` (0 success, 1 refusal) and checks the reader's promises: a refusal reports one
// message and changes nothing; a success reports nothing. Returns the reader's result.
template <typename Read>
int checkedRead(Read read) {
    const Snapshot before = takeSnapshot();
    reportedErrors() = 0;
    const int result = read();
    check(result == 0 || result == 1, "the reader returned neither 0 nor 1");
    if (result == 1) {
        check(reportedErrors() == 1, "a refused file was not reported exactly once");
        check(takeSnapshot() == before, "a refused file changed the program's state");
    } else {
        check(reportedErrors() == 0, "an accepted file reported an error");
    }
    return result;
}

}  // namespace fuzz
