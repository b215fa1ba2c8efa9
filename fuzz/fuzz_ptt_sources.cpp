// dorv-ptt's decoders of its sources: text art, netpbm and PNG images and the cutting of an
// image into a grid of patterns. The first byte chooses the decoder and the grid; a refused
// source leaves the patterns already collected as they were, and every grid made has the size
// it says.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ptt_sources.h"

namespace {

void checkGrids(const std::vector<CellGrid>& patterns, size_t from) {
    for (size_t i = from; i < patterns.size(); ++i) {
        const CellGrid& grid = patterns[i];
        fuzz::check(grid.width >= 0 && grid.height >= 0 &&
                        grid.cells.size() ==
                            static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height),
                    "a grid does not have the size it says");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // One pattern already collected from an earlier source.
    std::vector<CellGrid> patterns{makeCellGrid(3, 2)};
    const std::vector<CellGrid> earlier = patterns;
    std::string error;
    ImageOptions options;
    options.gridColumns = 1 + (choice >> 2) % 4;
    options.gridRows = 1 + (choice >> 4) % 4;
    options.invert = (choice & 0x40) != 0;
    options.threshold = 1 + choice % 255;
    bool ok = false;
    switch (choice % 4) {
        case 0:
            ok = readTextArt("a.txt", bytes, patterns, error);
            break;
        case 1:
        case 2: {
            GreyImage image;
            ok = choice % 4 == 1 ? decodeNetpbm("a.pbm", bytes, image, error)
                                 : decodePng("a.png", bytes, image, error);
            if (ok) {
                fuzz::check(image.width > 0 && image.height > 0 &&
                                image.grey.size() == static_cast<size_t>(image.width) *
                                                         static_cast<size_t>(image.height),
                            "a decoded image does not have the size it says");
                ok = splitImage("a", image, options, patterns, error);
            }
            break;
        }
        default: {
            // The source as a file, its kind told from its first bytes.
            const std::string path = fuzz::inputFile(data + 1, size - 1, ".src");
            ok = readSource(path, options, patterns, error);
            break;
        }
    }
    if (!ok) {
        fuzz::check(!error.empty(), "a refused source gave no reason");
        fuzz::check(patterns.size() == earlier.size() && patterns[0].cells == earlier[0].cells,
                    "a refused source changed the patterns collected before it");
    } else {
        fuzz::check(patterns.size() > earlier.size(), "an accepted source gave no pattern");
    }
    checkGrids(patterns, 0);
    return 0;
}
