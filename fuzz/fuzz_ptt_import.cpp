// dorv-ptt's importers of labelled sets: IDX image and label files (the second byte of the input
// splits it into the two files), CSV with its label column, NumPy .npy pairs, and gzip data
// unpacked within its bound. The first byte chooses the reader. A refused source adds no image;
// every image taken has the size it says; what the import makes of them pairs each pattern with a
// sound class name.
#include <string>
#include <vector>

#include "files/labels.h"
#include "fuzz_support.h"
#include "ptt_import.h"

namespace {

void checkImages(const std::vector<LabelledImage>& images, bool accepted) {
    if (!accepted) {
        fuzz::check(images.empty(), "a refused source added images");
        return;
    }
    for (const LabelledImage& item : images) {
        const GreyImage& image = item.image;
        fuzz::check(image.width > 0 && image.height > 0 &&
                        image.grey.size() ==
                            static_cast<size_t>(image.width) * static_cast<size_t>(image.height),
                    "an image does not have the size it says");
    }
}

// What the import writes from an accepted source: one pattern and one sound class name each,
// every pattern of the size it says.
void checkConverted(const std::vector<LabelledImage>& images, const ImportOptions& options) {
    LabelledPatterns set;
    std::string error;
    if (!selectAndConvert(images, options, set, error)) return;
    fuzz::check(set.grids.size() == set.labels.size(), "patterns and labels do not pair up");
    for (size_t i = 0; i < set.grids.size(); ++i) {
        const CellGrid& grid = set.grids[i];
        fuzz::check(
            grid.cells.size() == static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height),
            "a pattern does not have the size it says");
        fuzz::check(classNameFault(set.labels[i]).empty(), "a label is no sound class name");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t choice = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t split = std::min<size_t>(rest.size(), static_cast<size_t>(data[1]) * 4);
    const std::string first = rest.substr(0, split);
    const std::string second = rest.substr(split);
    ImportOptions options;
    options.labelColumn = (choice >> 2) % 3;  // the last, the first or the second column
    options.shapeWidth = (choice >> 4) % 3 == 0 ? 0 : 2 + (choice >> 4) % 3;
    options.shapeHeight = options.shapeWidth;
    std::vector<LabelledImage> images;
    std::string error;
    bool accepted = false;
    switch (choice % 4) {
        case 0:
            accepted = readIdxSet("i.idx", first, "l.idx", second, images, error);
            break;
        case 1:
            accepted = readCsvSet("s.csv", rest, options, images, error);
            break;
        case 2:
            accepted = readNpySet("x.npy", first, "y.npy", second, options, images, error);
            break;
        default: {
            std::string bytes = rest;
            accepted = gunzipIfPacked("z.gz", bytes, 1 << 20, error);
            fuzz::check(!accepted || bytes.size() <= (1u << 20), "unpacked past its bound");
            return 0;
        }
    }
    fuzz::check(accepted || !error.empty(), "a refused source gave no reason");
    checkImages(images, accepted);
    if (accepted) checkConverted(images, options);
    return 0;
}
