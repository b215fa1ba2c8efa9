// Helpers of the file-format tests: scratch files, whole-file reads, pattern files built byte by
// byte, the program's state reset as start-up leaves it, and snapshots of the net.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/net.h"
#include "engine/random.h"
#include "engine/start_values.h"
#include "files/patterns.h"

namespace filetest {

// A fresh scratch directory per test, under the build tree.
inline std::filesystem::path scratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::path(DORV_BINARY_DIR) / "test-scratch" /
                                (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Splits CR+LF text into its lines; fails the test on a bare line feed.
inline std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_TRUE(end > start && text[end - 1] == '\r') << "bare line feed at byte " << end;
        lines.push_back(text.substr(start, end > start ? end - start - 1 : 0));
    }
    lines.push_back(text.substr(start));  // what follows the last line end
    return lines;
}

// A pattern file: the header, the given pattern bytes, and the checksum computed as the format
// describes (header bytes added, then each pattern byte modulo 30000), high byte first.
inline std::string patternFile(int width, int height, int count, const std::string& patterns) {
    std::string bytes = {'p',
                         't',
                         't',
                         static_cast<char>(width),
                         static_cast<char>(height),
                         static_cast<char>(count & 0xFF),
                         static_cast<char>(count >> 8)};
    uint32_t sum = 0;
    for (unsigned char c : bytes)
        sum += c;
    for (unsigned char c : patterns)
        sum = (sum + c) % 30000;
    bytes += patterns;
    bytes.push_back(static_cast<char>(sum / 256));
    bytes.push_back(static_cast<char>(sum % 256));
    return bytes;
}

// Everything start-up sets before loading, then the default structure with a known seed.
inline void resetProgramState(uint32_t seed = 1234) {
    seedRandom(seed);
    setEngineStartValues();
    setDefaultStructure();
}

// The definition, byte for byte, and every weight of the net.
struct NetSnapshot {
    std::vector<uint8_t> definition;
    std::vector<float> weights;
    int64_t memory;
};

inline NetSnapshot snapshotNet() {
    NetSnapshot s;
    const auto* raw = reinterpret_cast<const uint8_t*>(&netDefinition);
    s.definition.assign(raw, raw + sizeof netDefinition);
    for (int m = 1; m <= netDefinition.numModules; ++m) {
        const ModuleStorage& storage = net.modules[m];
        s.weights.insert(s.weights.end(), storage.inhibitory.begin(), storage.inhibitory.end());
        s.weights.insert(s.weights.end(), storage.excitatory.begin(), storage.excitatory.end());
    }
    s.memory = netMemoryBytes64(netDefinition);
    return s;
}

inline bool operator==(const NetSnapshot& a, const NetSnapshot& b) {
    return a.definition == b.definition && a.memory == b.memory &&
           a.weights.size() == b.weights.size() &&
           (a.weights.empty() ||
            std::memcmp(a.weights.data(), b.weights.data(), a.weights.size() * sizeof(float)) == 0);
}

// The net's storage agrees with the definition (what every engine operation relies on).
inline void expectNetMatchesDefinition() {
    const NetDefinition& d = netDefinition;
    EXPECT_EQ(net.inputSide, d.planeSize[0]);
    for (int m = 1; m <= d.numModules; ++m) {
        const ModuleStorage& s = net.modules[m];
        EXPECT_EQ(s.planes, d.planeNumber[2 * m]) << "module " << m;
        EXPECT_EQ(s.sSide, d.planeSize[2 * m - 1]) << "module " << m;
        EXPECT_EQ(s.cSide, d.planeSize[2 * m]) << "module " << m;
        EXPECT_EQ(s.maskSide, d.maskSize[2 * m - 1]) << "module " << m;
        EXPECT_EQ(s.inputPlanes, m == 1 ? 1 : d.planeNumber[2 * m - 2]) << "module " << m;
    }
}

}  // namespace filetest
