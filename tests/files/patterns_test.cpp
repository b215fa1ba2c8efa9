// The pattern file format: the reader's layout and checksum, the refusals in file order, a set
// that stays exactly as it was whenever a file is refused, and the encoder, decoder and writer
// agreeing with the reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "engine/work_state.h"
#include "file_support.h"
#include "files/patterns.h"

using namespace filetest;

namespace {

// Two 8 x 8 patterns (9 bytes each, the ninth padding): a diagonal and a frame.
std::string twoPatternBytes() {
    std::string a = "\x80\x40\x20\x10\x08\x04\x02\x01";
    std::string b = "\xFF\x81\x81\x81\x81\x81\x81\xFF";
    return a + '\x5A' + b + '\x00';
}

// Reads `bytes` as a file into the input set; returns the reader's result and its message.
struct ReadOutcome {
    int result;
    std::string message;
};
ReadOutcome readAsFile(const std::string& bytes, const std::string& name = "t.ptt") {
    std::filesystem::path path = scratchDir() / name;
    writeBytes(path, bytes);
    ::testing::internal::CaptureStderr();
    int result = readPatternFile(inputSet, path.string());
    std::string message = ::testing::internal::GetCapturedStderr();
    // The message names the file as it was passed; keep only the bare name for comparison.
    size_t at = message.find(path.string());
    if (at != std::string::npos) message.replace(at, path.string().size(), name);
    return {result, message};
}

// The input set holds the two patterns of twoPatternBytes().
void loadTwoPatterns() {
    ASSERT_EQ(readAsFile(patternFile(8, 8, 2, twoPatternBytes())).result, 0);
}

}  // namespace

TEST(PatternFile, TwoEightByEightPatternsTake27BytesAndReadBack) {
    resetProgramState();
    const std::string file = patternFile(8, 8, 2, twoPatternBytes());
    ASSERT_EQ(file.size(), 27u);
    // Checksum by hand: "ptt" 112+116+116, W 8, H 8, P 2 0 = 362; the diagonal adds 255 and its
    // padding 90, the frame 1284: 1991 = 7 * 256 + 199.
    EXPECT_EQ(static_cast<uint8_t>(file[25]), 7);
    EXPECT_EQ(static_cast<uint8_t>(file[26]), 199);

    explorerState.currentPattern = 1;
    ReadOutcome outcome = readAsFile(file);
    ASSERT_EQ(outcome.result, 0) << outcome.message;
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(inputSet.count, 2);
    EXPECT_EQ(explorerState.currentPattern, 0);
    const Pattern& second = inputSet.patterns[1];
    EXPECT_EQ(second.width, 8);
    EXPECT_EQ(second.height, 8);
    EXPECT_EQ(second.cellPixels, 5);
    EXPECT_EQ(second.gridGap, 1);
    EXPECT_EQ(std::string(second.bits.begin(), second.bits.end()), twoPatternBytes().substr(9));
    EXPECT_EQ(inputSet.patterns[0].bits[8], 0x5A);  // the padding byte is kept
}

TEST(PatternFile, SizesOfPatternsAndOfEmptyFiles) {
    resetProgramState();
    EXPECT_EQ(patternBytes(5, 5), 4);
    EXPECT_EQ(patternBytes(8, 8), 9);

    std::string tall(patternBytes(10, 200), '\x33');
    ASSERT_EQ(readAsFile(patternFile(10, 200, 1, tall)).result, 0);  // any height is accepted
    EXPECT_EQ(inputSet.patterns[0].height, 200);

    // A 64 x 64 pattern of set cells: 473 header + 513 x 255 = 131288, which is 11288 modulo
    // 30000 = 44 x 256 + 24.
    const std::string full = patternFile(64, 64, 1, std::string(patternBytes(64, 64), '\xFF'));
    EXPECT_EQ(static_cast<uint8_t>(full[full.size() - 2]), 44);
    EXPECT_EQ(static_cast<uint8_t>(full.back()), 24);
    ASSERT_EQ(readAsFile(full).result, 0);
    EXPECT_EQ(inputSet.patterns[0].width, 64);

    const std::string empty = patternFile(5, 5, 0, "");
    ASSERT_EQ(empty.size(), 9u);
    EXPECT_EQ(static_cast<uint8_t>(empty[7]) * 256 + static_cast<uint8_t>(empty[8]),
              112 + 116 + 116 + 5 + 5);
    ASSERT_EQ(readAsFile(empty).result, 0);
    EXPECT_EQ(inputSet.count, 0);
    EXPECT_EQ(inputSet.patterns[0].width, 0);  // no stale pattern is left behind
}

TEST(PatternFile, InitPatternFillsWithA0) {
    Pattern p;
    initPattern(p, 5, 5);
    EXPECT_EQ(p.bits, std::vector<uint8_t>(4, 0xA0));
    EXPECT_EQ(p.width, 5);
    EXPECT_EQ(p.height, 5);
}

TEST(PatternFile, RefusedFilesLeaveTheSetAsItWas) {
    resetProgramState();
    const std::string good = patternFile(8, 8, 2, twoPatternBytes());
    std::string swapped = good;  // checksum written low byte first
    std::swap(swapped[25], swapped[26]);
    std::string wrongMagic = good;
    wrongMagic[0] = 'P';
    std::string wrongThird = good;
    wrongThird[2] = 'x';
    const std::string tooMany = patternFile(1, 1, 101, std::string(101, '\x80'));
    const std::string hugeCount = good.substr(0, 5) + "\xFF\xFF" + good.substr(7);

    const struct {
        const char* what;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"first byte", wrongMagic, "t.ptt file isn't a .ptt file!\n"},
        {"third byte", wrongThird, "t.ptt file isn't a .ptt file!\n"},
        {"width 65", patternFile(65, 1, 1, std::string(9, '\0')),
         "Oversized patterns. The size of the patterns is greater then 64.\n"},
        {"checksum low byte first", swapped, "The checksum is wrong in t.ptt file.\n"},
        {"more than 100 patterns", tooMany,
         "Too many patterns in t.ptt file. A pattern file may hold at most 100 patterns.\n"},
        {"65535 patterns in a short file", hugeCount,
         "Too many patterns in t.ptt file. A pattern file may hold at most 100 patterns.\n"},
        {"empty file", "", "t.ptt file reading error.\n"},
        {"header cut", good.substr(0, 6), "t.ptt file reading error.\n"},
        {"first pattern cut", good.substr(0, 12), "t.ptt file reading error.\n"},
        {"second pattern cut", good.substr(0, 24), "t.ptt file reading error.\n"},
        {"checksum cut", good.substr(0, 26), "t.ptt file reading error.\n"},
    };
    for (const auto& c : cases) {
        loadTwoPatterns();
        inputSet.patterns[0].originX = 77;  // drawing geometry must survive as well
        explorerState.currentPattern = 1;
        ReadOutcome outcome = readAsFile(c.bytes);
        EXPECT_EQ(outcome.result, 1) << c.what;
        EXPECT_EQ(outcome.message, c.message) << c.what;
        EXPECT_EQ(inputSet.count, 2) << c.what;
        EXPECT_EQ(inputSet.patterns[0].originX, 77) << c.what;
        EXPECT_EQ(inputSet.patterns[1].bits[0], 0xFF) << c.what;
        EXPECT_EQ(explorerState.currentPattern, 1) << c.what;
    }

    // A missing file and a directory cannot be opened.
    for (const char* name : {"missing.ptt", "folder.ptt"}) {
        const std::filesystem::path path = scratchDir() / name;
        if (std::string(name) == "folder.ptt") std::filesystem::create_directory(path);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(readPatternFile(inputSet, path.string()), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "I can't open " + path.string() + " file.\n");
        EXPECT_EQ(inputSet.count, 2);
    }
}

TEST(PatternFile, EverySingleBitFlipIsCaughtByTheChecksum) {
    resetProgramState();
    const std::string good = patternFile(8, 8, 2, twoPatternBytes());
    for (size_t byte = 7; byte < 25; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bad = good;
            bad[byte] = static_cast<char>(bad[byte] ^ (1 << bit));
            ReadOutcome outcome = readAsFile(bad);
            ASSERT_EQ(outcome.message, "The checksum is wrong in t.ptt file.\n")
                << "byte " << byte << " bit " << bit;
        }
    }
}

TEST(PatternFile, ErrorTextsOfEveryKind) {
    EXPECT_EQ(fileErrorText(FILE_WRITE_ERROR, "A.NET"), "A.NET file writing  error.");
    EXPECT_EQ(fileErrorText(FILE_READ_ERROR, "A.NET"), "A.NET file reading error.");
    EXPECT_EQ(fileErrorText(FILE_CANNOT_OPEN, "A.NET"), "I can't open A.NET file.");
    EXPECT_EQ(fileErrorText(static_cast<FileErrorKind>(7), "A.NET"), "");
    ::testing::internal::CaptureStderr();
    reportFileError(static_cast<FileErrorKind>(0), "A.NET");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

namespace {

// `count` patterns of `width` x `height` cells whose bytes run through every value from `first`
// on (line feeds and carriage returns among them, which a text save would change).
std::vector<Pattern> countingPatterns(int width, int height, int count, int first) {
    std::vector<Pattern> patterns(count);
    int value = first;
    for (Pattern& pattern : patterns) {
        initPattern(pattern, width, height);
        for (uint8_t& byte : pattern.bits)
            byte = static_cast<uint8_t>(value++);
    }
    return patterns;
}

std::string bytesOf(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string bitmapsOf(const std::vector<Pattern>& patterns) {
    std::string bytes;
    for (const Pattern& pattern : patterns)
        bytes += bytesOf(pattern.bits);
    return bytes;
}

}  // namespace

TEST(PatternFile, EncodedPatternsDecodeAndReadBackUnchanged) {
    resetProgramState();
    const struct {
        int width, height, count;
    } shapes[] = {{8, 8, 2}, {5, 5, 3}, {64, 255, 1}, {1, 1, 100}, {0, 0, 0}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " x" +
                     std::to_string(s.count));
        const std::vector<Pattern> patterns = countingPatterns(s.width, s.height, s.count, 7);
        const std::vector<uint8_t> image = encodePatternFile(patterns);
        // The encoder writes what the format describes, checked against a file built by hand.
        ASSERT_EQ(bytesOf(image), patternFile(s.width, s.height, s.count, bitmapsOf(patterns)));
        ASSERT_EQ(image.size(), patternFileBytes(s.width, s.height, s.count));

        const DecodedPatternFile decoded = decodePatternFile(image);
        EXPECT_EQ(decoded.fault, PATTERN_FILE_ACCEPTED);
        EXPECT_TRUE(decoded.headerRead);
        EXPECT_TRUE(decoded.complete);
        EXPECT_EQ(decoded.width, s.width);
        EXPECT_EQ(decoded.height, s.height);
        EXPECT_EQ(decoded.count, s.count);
        EXPECT_EQ(bitmapsOf(decoded.patterns), bitmapsOf(patterns));
        EXPECT_EQ(decoded.storedChecksum, image[image.size() - 2] * 256u + image.back());
        EXPECT_EQ(decoded.computedChecksum, decoded.storedChecksum);
        EXPECT_EQ(decoded.extraBytes, 0u);

        // Through the safe save and the reader: the file is the image byte for byte.
        const std::filesystem::path path = scratchDir() / "w.ptt";
        ASSERT_EQ(writePatternFile(path.string(), patterns), 0);
        EXPECT_EQ(readBytes(path), bytesOf(image));
        ASSERT_EQ(readPatternFile(inputSet, path.string()), 0);
        EXPECT_EQ(inputSet.count, s.count);
        EXPECT_EQ(bitmapsOf(std::vector<Pattern>(inputSet.patterns.begin(),
                                                 inputSet.patterns.begin() + s.count)),
                  bitmapsOf(patterns));
    }
}

TEST(PatternFile, ReaderAndEncoderAgreeOnChecksumsBeyond30000) {
    resetProgramState();
    // One pattern of 64 x 255 cells, and 100 of them, the longest file the reader takes: their
    // bytes add up to hundreds of thousands and millions before reduction.
    for (int count : {1, 100}) {
        std::vector<Pattern> patterns = countingPatterns(64, 255, count, 200);
        const std::vector<uint8_t> image = encodePatternFile(patterns);
        ASSERT_EQ(image.size(),
                  count == 100 ? MAX_PATTERN_FILE_BYTES : patternFileBytes(64, 255, 1));
        const std::string byHand = patternFile(64, 255, count, bitmapsOf(patterns));
        EXPECT_EQ(image[image.size() - 2], static_cast<uint8_t>(byHand[byHand.size() - 2]));
        EXPECT_EQ(image.back(), static_cast<uint8_t>(byHand.back()));
        uint64_t unreduced = 0;
        for (uint8_t byte : image)
            unreduced += byte;
        EXPECT_GT(unreduced, 30000u);

        ReadOutcome outcome = readAsFile(bytesOf(image), "big.ptt");
        EXPECT_EQ(outcome.result, 0) << outcome.message;
        EXPECT_EQ(inputSet.count, count);
        // One more set bit anywhere in the last pattern and the reader refuses the file.
        std::string changed = bytesOf(image);
        changed[changed.size() - 3] = static_cast<char>(changed[changed.size() - 3] ^ 0x01);
        EXPECT_EQ(readAsFile(changed, "big.ptt").message,
                  "The checksum is wrong in big.ptt file.\n");
    }
}

TEST(PatternFile, DecoderGivesTheReadersVerdictWithWhatTheFileHolds) {
    const std::string good = patternFile(8, 8, 2, twoPatternBytes());
    const struct {
        const char* what;
        std::string bytes;
        PatternFileFault fault;
        bool headerRead;
        size_t patterns;  // present in full
        bool complete;
        size_t extraBytes;
    } cases[] = {
        {"good", good, PATTERN_FILE_ACCEPTED, true, 2, true, 0},
        {"two bytes after the checksum", good + "zz", PATTERN_FILE_ACCEPTED, true, 2, true, 2},
        {"empty", "", PATTERN_FILE_CUT_SHORT, false, 0, false, 0},
        {"second byte wrong", "pT", PATTERN_FILE_NOT_PATTERN, false, 0, false, 0},
        {"width 65 in a cut header", "ptt\x41", PATTERN_FILE_OVERSIZED, false, 0, false, 0},
        {"width 65 in a whole file", patternFile(65, 1, 1, std::string(9, '\x01')),
         PATTERN_FILE_OVERSIZED, true, 1, true, 0},
        {"101 patterns", patternFile(1, 1, 101, std::string(101, '\x80')), PATTERN_FILE_TOO_MANY,
         true, 101, true, 0},
        {"second pattern cut", good.substr(0, 24), PATTERN_FILE_CUT_SHORT, true, 1, false, 0},
        {"checksum cut", good.substr(0, 26), PATTERN_FILE_CUT_SHORT, true, 2, false, 0},
        {"checksum swapped", good.substr(0, 25) + good[26] + good[25], PATTERN_FILE_BAD_CHECKSUM,
         true, 2, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedPatternFile decoded = decodePatternFile(
            std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()));
        EXPECT_EQ(decoded.fault, c.fault);
        EXPECT_EQ(decoded.headerRead, c.headerRead);
        EXPECT_EQ(decoded.patterns.size(), c.patterns);
        EXPECT_EQ(decoded.complete, c.complete);
        EXPECT_EQ(decoded.extraBytes, c.extraBytes);
        // The reader says the same.
        ::testing::internal::CaptureStderr();
        reportPatternFileFault(c.fault, "t.ptt");
        const std::string expected = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(readAsFile(c.bytes).message, expected);
    }
}

TEST(PatternFile, APipeIsRefusedAtOnceEvenWhenItsWriterWaits) {
    resetProgramState();
    // Only regular files are read: a pipe is refused at once, whether or not a writer holds it
    // (one that never writes would otherwise hold the program for ever).
    const std::filesystem::path fifo = scratchDir() / "p.ptt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string file = patternFile(8, 8, 2, twoPatternBytes());
    ASSERT_EQ(write(writer, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    const auto start = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(readPatternFile(inputSet, fifo.string()), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "I can't open " + fifo.string() + " file.\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    close(writer);
    EXPECT_EQ(inputSet.count, 0);
}
