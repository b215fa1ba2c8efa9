// Labelled image sets, the form digit and character sets come in, made into patterns: IDX files
// (MNIST's form, plain or gzip), CSV with a label column, NumPy .npy arrays and folders of images
// with one subfolder per class. Every image is taken as grey levels (0 black to 255 white), may be
// resized or fitted into a field, is thresholded as dorv-ptt's image sources are, and carries the
// name of its class. Sampling per class and the class-major order make a set the Tester can score.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ptt_grid.h"
#include "ptt_sources.h"

constexpr long MAX_IMPORT_ITEMS = 1000000;  // images a source may declare
constexpr int MAX_CLASS_NAME = 64;          // characters of a class name

// One image of a labelled set and its class.
struct LabelledImage {
    GreyImage image;
    std::string label;
    std::string origin;  // where it came from, for messages ("a.csv line 3")
};

// Patterns with their class names, in the order they are written.
struct LabelledPatterns {
    std::vector<CellGrid> grids;
    std::vector<std::string> labels;
};

struct ImportOptions {
    int threshold = DEFAULT_THRESHOLD;  // grey levels below it are dark
    bool invert = false;                // light pixels are the set cells (MNIST: white ink)
    int resizeWidth = 0;                // --resize WxH: the whole image into W x H cells
    int resizeHeight = 0;
    int fitWidth = 0;  // --fit WxH: the ink's bounding box into W x H cells, aspect kept
    int fitHeight = 0;
    int margin = 0;       // clear cells kept around the fitted ink
    int perClass = 0;     // images taken of each class (0: all)
    int skip = 0;         // images of each class passed over before those taken
    bool seeded = false;  // a seeded random choice within each class, else file order
    uint32_t seed = 0;
    std::vector<std::string> classes;  // the classes taken, in this order (empty: all, sorted)
    bool fileOrder = false;            // keep the file's order instead of class-major
    int labelColumn = 1;               // CSV: column of the label, from 1; 0 means the last
    int shapeWidth = 0;                // CSV and flat .npy rows: the image size (0: square)
    int shapeHeight = 0;
};

// Source readers: each appends the images of one source with their labels, or returns false
// with a one-line reason naming the source (and nothing added). `labels` is the second file of
// IDX and .npy sets.
bool readIdxSet(const std::string& name, const std::string& images, const std::string& labelsName,
                const std::string& labels, std::vector<LabelledImage>& out, std::string& error);
bool readCsvSet(const std::string& name, const std::string& text, const ImportOptions& options,
                std::vector<LabelledImage>& out, std::string& error);
bool readNpySet(const std::string& name, const std::string& images, const std::string& labelsName,
                const std::string& labels, const ImportOptions& options,
                std::vector<LabelledImage>& out, std::string& error);
bool readFolderSet(const std::string& path, std::vector<LabelledImage>& out, std::string& error);

// Unpacks gzip data of at most `maxBytes` once unpacked; data that is not gzip is kept as it is.
bool gunzipIfPacked(const std::string& name, std::string& bytes, size_t maxBytes,
                    std::string& error);

// Reads the set named by `paths` (an IDX or .npy pair, a CSV file or a folder, told apart by
// their first bytes) as the import command does.
bool readLabelledSource(const std::vector<std::string>& paths, const ImportOptions& options,
                        std::vector<LabelledImage>& out, std::string& error);

// Box-filter resampling: every output pixel is the mean of the source area it covers, weighted
// by the overlap, in integers and rounded half up.
GreyImage resizeBox(const GreyImage& image, int x, int y, int width, int height, int outWidth,
                    int outHeight);
// The ink (pixels that would be set cells) cut to its bounding box, scaled with the box filter to
// fit W - 2 margin by H - 2 margin with its aspect kept, centred in a W x H field of background.
GreyImage fitInk(const GreyImage& image, const ImportOptions& options);

// The images chosen by the class and sampling options, transformed and thresholded, in the
// output order.
bool selectAndConvert(const std::vector<LabelledImage>& images, const ImportOptions& options,
                      LabelledPatterns& out, std::string& error);

// One class name per line, in pattern order.
std::string labelFileText(const std::vector<std::string>& labels);

// The classes in the order they are written by default: by number when every name is a whole
// number, else by their bytes.
std::vector<std::string> sortedClasses(const std::vector<std::string>& labels);

// K train patterns per class: the class medoid by Hamming distance first, then (K > 1) the
// members nearest the centres of a K - 1 means clustering seeded with `seed`. Classes in the
// order they first appear.
bool pickPrototypes(const LabelledPatterns& pool, int perClass, uint32_t seed,
                    LabelledPatterns& out, std::string& error);
