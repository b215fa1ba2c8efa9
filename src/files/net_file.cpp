#include "files/net_file.h"

#include <cstdio>
#include <vector>

#include "engine/callbacks.h"
#include "engine/random.h"
#include "files/netdef_file.h"
#include "files/patterns.h"
#include "files/text_io.h"

namespace {

int precedingPlanes(const NetDefinition& d, int m) {
    return m == 1 ? 1 : d.planeNumber[2 * m - 2];
}

void writeHeader(TextStream& out, const NetDefinition& d) {
    streamPrintf(out, "%2d\n", d.numModules);
    for (int layer = 0; layer <= 2 * d.numModules; ++layer) {
        streamPrintf(out, "%2d %2d %2d %2d\n", d.planeNumber[layer], d.planeSize[layer],
                     d.maskSize[layer], d.sColumn[layer]);
    }
    writeParameterLines(out, d);
    streamPrintf(out, "\n");
}

// S-plane by S-plane: the inhibitory weight, then the masks of the input planes in order.
void writeWeights(TextStream& out, const NetDefinition& d) {
    for (int m = 1; m <= d.numModules && !out.failed; ++m) {
        const int maskCells = d.maskSize[2 * m - 1] * d.maskSize[2 * m - 1];
        for (int k = 0; k < d.planeNumber[2 * m]; ++k) {
            streamPrintf(out, "%f\n", inhibitoryWeight(m, k));
            for (int kappa = 0; kappa < precedingPlanes(d, m); ++kappa) {
                const float* mask = excitatoryMask(m, k, kappa);
                for (int i = 0; i < maskCells; ++i)
                    streamPrintf(out, "%f\n", mask[i]);
            }
        }
    }
}

// Reads the weights in file order. The buffer grows only with values actually read, so a
// header that announces a huge net cannot make a short file allocate much.
bool readWeights(NumberReader& reader, const NetDefinition& d, std::vector<float>& weights) {
    const long long count = netFileWeightCount(d);
    float value = 0.0f;
    for (long long i = 0; i < count; ++i) {
        if (!readFloat(reader, value)) return false;
        weights.push_back(value);
    }
    // Every weight is written on a line of its own: a last weight that the end of the file cuts
    // off (9999.000000 cut to 99) is a file cut short, not a value.
    return !reader.lastEndedFile;
}

// Puts the weights, in file order, into the freshly built net.
void placeWeights(const NetDefinition& d, const std::vector<float>& weights) {
    size_t next = 0;
    for (int m = 1; m <= d.numModules; ++m) {
        const int maskCells = d.maskSize[2 * m - 1] * d.maskSize[2 * m - 1];
        for (int k = 0; k < d.planeNumber[2 * m]; ++k) {
            inhibitoryWeight(m, k) = weights[next++];
            for (int kappa = 0; kappa < precedingPlanes(d, m); ++kappa) {
                float* mask = excitatoryMask(m, k, kappa);
                for (int i = 0; i < maskCells; ++i)
                    mask[i] = weights[next++];
            }
        }
    }
}

// Reads the header into `d`; false on any malformed, missing or out-of-range value.
bool readNetHeader(NumberReader& reader, NetDefinition& d) {
    return readStructureLines(reader, d, true) && netDefinitionInRange(d) &&
           readParameterLines(reader, d);
}

}  // namespace

long long netFileWeightCount(const NetDefinition& d) {
    long long count = 0;
    for (int m = 1; m <= d.numModules && m <= MAX_MODULES; ++m) {
        const long long maskCells =
            static_cast<long long>(d.maskSize[2 * m - 1]) * d.maskSize[2 * m - 1];
        count += d.planeNumber[2 * m] * (1 + precedingPlanes(d, m) * maskCells);
    }
    return count;
}

int writeNet(const std::string& fileName) {
    return saveTextFile(fileName, [](TextStream& stream) {
        writeHeader(stream, netDefinition);
        writeWeights(stream, netDefinition);
    });
}

int readNet(const std::string& fileName, NetShape& shape) {
    NumberFile file(fileName);
    if (!file.isOpen()) {
        reportFileError(FILE_CANNOT_OPEN, fileName);
        return 1;
    }
    NetDefinition d = netDefinition;
    std::vector<float> weights;
    if (!readNetHeader(file.reader, d)) {
        reportFileError(FILE_READ_ERROR, fileName);
        return 1;
    }
    // A net the machine cannot hold is refused before its weights are read.
    if (refuseUnfitNet(d, fileName)) return 1;
    if (!readWeights(file.reader, d, weights)) {
        reportFileError(FILE_READ_ERROR, fileName);
        return 1;
    }
    // The net is rebuilt and initialised as for any new structure (the random draws happen as
    // they always did), then the file's weights replace the fresh ones.
    freeNet(shape);
    netDefinition = d;
    if (allocateNet() != 0) engineMemoryExhausted(NET_MEMORY_MESSAGE, 9);
    initialiseNet();
    shape = captureNetShape();
    placeWeights(d, weights);
    return 0;
}
