// The pattern file reader (.PTT): any bytes as a file of the train set. A refused file changes
// nothing; an accepted one fills the set as its header says and encodes back to the same bytes.
#include <span>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpOnce();
    const std::string path = fuzz::inputFile(data, size, ".ptt");
    const int result = fuzz::checkedRead([&] { return readPatternFile(trainSet, path); });
    const DecodedPatternFile decoded = decodePatternFile(std::span<const uint8_t>(data, size));
    fuzz::check((decoded.fault == PATTERN_FILE_ACCEPTED) == (result == 0),
                "the decoder and the reader disagree");
    if (result != 0) return 0;
    fuzz::check(trainSet.count == decoded.count && trainSet.count <= MAX_PATTERNS,
                "the set does not hold the declared patterns");
    for (int p = 0; p < trainSet.count; ++p) {
        const Pattern& pattern = trainSet.patterns[p];
        fuzz::check(pattern.width == decoded.width && pattern.height == decoded.height &&
                        pattern.bits.size() ==
                            static_cast<size_t>(patternBytes(decoded.width, decoded.height)),
                    "a pattern does not have the declared size");
    }
    if (trainSet.count > 0) {
        const std::vector<Pattern> patterns(trainSet.patterns.begin(),
                                            trainSet.patterns.begin() + trainSet.count);
        const std::vector<uint8_t> encoded = encodePatternFile(patterns);
        fuzz::check(encoded.size() + decoded.extraBytes == size &&
                        std::equal(encoded.begin(), encoded.end(), data),
                    "an accepted file does not encode back to its bytes");
    }
    return 0;
}
