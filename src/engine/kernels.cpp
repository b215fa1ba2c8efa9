// Fast and reference cell kernels of the forward pass, and the choice of instruction set.
//
// The fast kernels are written once (kernels_vector.h) and compiled here three times: for the
// vectors every x86-64 has, and under AVX2 and AVX-512 target options, each in a namespace of
// its own; the widest set the processor has is chosen at run time. The target options never
// include FMA, and the build forbids contraction, so each set does the same single-precision
// operations in the same order and gives the same bits.
#include "engine/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Widens the side to size_t before multiplying, so the plane size and the kappa * planeCells
// offsets below are computed in size_t rather than int; a side of 50 gives 2500 cells.
size_t planeCells(int side) {
    return static_cast<size_t>(side) * static_cast<size_t>(side);
}

}  // namespace

// ---------------------------------------------------------------- the fast kernels, per set
namespace portable {
// These constants are read by kernels_vector.h, which is included just below, so each namespace
// gets its own copy of the kernels with its own widths. LANES 4 is four floats, the 128-bit
// vectors every x86-64 has.
constexpr int LANES = 4;
constexpr int S_PLANES = 4;
constexpr int S_VECTORS = 2;
constexpr int SUM_VECTORS = 4;
#include "engine/kernels_vector.h"
}  // namespace portable

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Defined only for GCC on x86-64. It gates the AVX namespaces, their tables and the processor
// checks; elsewhere only the portable kernels exist.
#define DORV_WIDE_VECTORS 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
// 256-bit registers hold 8 single-precision floats.
constexpr int LANES = 8;
constexpr int S_PLANES = 4;
constexpr int S_VECTORS = 2;
constexpr int SUM_VECTORS = 4;
#include "engine/kernels_vector.h"
}  // namespace avx2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
namespace avx512 {
// 512-bit registers hold 16 single-precision floats.
constexpr int LANES = 16;
constexpr int S_PLANES = 6;
constexpr int S_VECTORS = 4;
constexpr int SUM_VECTORS = 4;
#include "engine/kernels_vector.h"
}  // namespace avx512
#pragma GCC pop_options
#endif

namespace {

// The fast kernels of one instruction set.
struct KernelTable {
    // The member types come from the portable functions, so every set's kernels must have exactly
    // the same signatures for the table initialisers below to compile.
    decltype(&portable::sInhibitionRows) sInhibitionRows;
    decltype(&portable::sPlanesRows) sPlanesRows;
    decltype(&portable::cInhibitionRows) cInhibitionRows;
    decltype(&portable::cPlanesRows) cPlanesRows;
    decltype(&portable::sOutputRows) sOutputRows;
};

const KernelTable PORTABLE_KERNELS = {portable::sInhibitionRows, portable::sPlanesRows,
                                      portable::cInhibitionRows, portable::cPlanesRows,
                                      portable::sOutputRows};
#ifdef DORV_WIDE_VECTORS
const KernelTable AVX2_KERNELS = {avx2::sInhibitionRows, avx2::sPlanesRows, avx2::cInhibitionRows,
                                  avx2::cPlanesRows, avx2::sOutputRows};
const KernelTable AVX512_KERNELS = {avx512::sInhibitionRows, avx512::sPlanesRows,
                                    avx512::cInhibitionRows, avx512::cPlanesRows,
                                    avx512::sOutputRows};
#endif

// Stays null until useVectorSet or the first kernels() call sets it, and chosenSet is meaningful
// only after that, which is why vectorSetInUse calls kernels() first.
const KernelTable* kernelTable = nullptr;  // chosen at the first call
VectorSet chosenSet = VectorSet::PORTABLE;

// Tries the widest set first, so a processor with AVX-512 never gets the AVX2 table.
VectorSet widestAvailable() {
    if (vectorSetAvailable(VectorSet::AVX512)) return VectorSet::AVX512;
    if (vectorSetAvailable(VectorSet::AVX2)) return VectorSet::AVX2;
    return VectorSet::PORTABLE;
}

// Picks the set lazily on first use, so a useVectorSet made before any computation overrides the
// automatic choice.
const KernelTable& kernels() {
    if (kernelTable == nullptr) useVectorSet(widestAvailable());
    return *kernelTable;
}

}  // namespace

// PORTABLE is always true. Without wide vectors the AVX sets fall to the default and report false.
bool vectorSetAvailable(VectorSet set) {
    switch (set) {
        case VectorSet::PORTABLE:
            return true;
#ifdef DORV_WIDE_VECTORS
        case VectorSet::AVX2:
            return __builtin_cpu_supports("avx2");
        case VectorSet::AVX512:
            return __builtin_cpu_supports("avx512f");
#else
        default:
            return false;
#endif
    }
    // Reached for a value outside the enum; with wide vectors the switch has no default.
    return false;
}

// An unavailable set returns false and leaves the earlier choice untouched. The table is reset to
// portable first, so any set not matched below keeps the portable kernels.
bool useVectorSet(VectorSet set) {
    if (!vectorSetAvailable(set)) return false;
    chosenSet = set;
    kernelTable = &PORTABLE_KERNELS;
#ifdef DORV_WIDE_VECTORS
    if (set == VectorSet::AVX2) kernelTable = &AVX2_KERNELS;
    if (set == VectorSet::AVX512) kernelTable = &AVX512_KERNELS;
#endif
    return true;
}

// The call to kernels() forces the choice, so the answer is the set really in use and not the
// initial PORTABLE.
VectorSet vectorSetInUse() {
    kernels();
    return chosenSet;
}

// Any value other than the two wide sets is named portable.
const char* vectorSetName(VectorSet set) {
    switch (set) {
        case VectorSet::AVX2:
            return "AVX2";
        case VectorSet::AVX512:
            return "AVX-512";
        default:
            return "portable";
    }
}

// ---------------------------------------------------------------- the fast kernels
void sInhibitionRows(const SLayerGeometry& geometry, const float* source, float g, int y0, int y1,
                     float* v) {
    // Each wrapper goes through kernels(), so whichever kernel runs first fixes the instruction
    // set.
    kernels().sInhibitionRows(geometry, source, g, y0, y1, v);
}

void sPlanesRows(const SLayerGeometry& geometry, const float* source, const float* masks,
                 const float* b, int count, float r, const float* v, int y0, int y1, float* out,
                 float* kept) {
    kernels().sPlanesRows(geometry, source, masks, b, count, r, v, y0, y1, out, kept);
}

void sOutputRows(int side, const float* e, const float* b, int count, float r, const float* v,
                 int y0, int y1, float* out) {
    kernels().sOutputRows(side, e, b, count, r, v, y0, y1, out);
}

void cInhibitionRows(const CLayerGeometry& geometry, const float* sCells, float dPrime, int y0,
                     int y1, float* v) {
    kernels().cInhibitionRows(geometry, sCells, dPrime, y0, y1, v);
}

void cPlanesRows(const CLayerGeometry& geometry, const float* sCells, int count, float d,
                 float alpha, const float* v, int y0, int y1, float* out) {
    kernels().cPlanesRows(geometry, sCells, count, d, alpha, v, y0, y1, out);
}

// ---------------------------------------------------------------- S-layer, reference
float sInhibitionCell(const SLayerGeometry& geometry, const float* source, float g, int y, int x) {
    // The row and column counts come from windowExtent for this cell's position, with both
    // measured in the source plane whose side is sourceSide.
    const int sourceSide = geometry.sourceSide;
    const int rows = windowExtent(y, geometry.maskSide, sourceSide);
    const int columns = windowExtent(x, geometry.maskSide, sourceSide);
    // A single float accumulates in a fixed order (plane, row, column), which gives the
    // reference's exact rounding.
    float w = 0.0f;
    for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
        for (int dy = 0; dy < rows; ++dy) {
            for (int dx = 0; dx < columns; ++dx) {
                const float u =
                    source[kappa * planeCells(sourceSide) + (y + dy) * sourceSide + x + dx];
                w = w + g * u * u;
            }
        }
    }
    return std::sqrt(w);
}

float sCellReference(const SLayerGeometry& geometry, const float* source, const float* masks,
                     float g, float b, float r, int y, int x) {
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    const int rows = windowExtent(y, mask, sourceSide);
    const int columns = windowExtent(x, mask, sourceSide);
    float e = 0.0f;
    float w = 0.0f;
    for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
        for (int dy = 0; dy < rows; ++dy) {
            for (int dx = 0; dx < columns; ++dx) {
                const float u =
                    source[kappa * planeCells(sourceSide) + (y + dy) * sourceSide + x + dx];
                // The mask is indexed with its own stride maskSide, while the source plane is
                // indexed with stride sourceSide.
                e = e + masks[kappa * planeCells(mask) + dy * mask + dx] * u;
                w = w + g * u * u;
            }
        }
    }
    // h = (1 + e) / (1 + r/(1+r)·b·v) − 1 is computed in double and rounded to float once. For
    // example, r = 1, b = 2, v = 0.5 and e = 1 give a denominator of 1.5, so h = 2/1.5 − 1 ≈
    // 0.333.
    const double rd = r;
    const float v = std::sqrt(w);
    const float h = static_cast<float>(
        (1.0 + static_cast<double>(e)) /
            (1.0 + rd / (1.0 + rd) * static_cast<double>(b) * static_cast<double>(v)) -
        1.0);
    // A zero or negative h gives an output of 0; otherwise the output is r·h, which is about 0.333
    // in the example above.
    return h > 0.0f ? r * h : 0.0f;
}

// ---------------------------------------------------------------- C-layer, reference
float cInhibitionCell(const CLayerGeometry& geometry, const float* sCells, float dPrime, int y,
                      int x) {
    const int sourceSide = geometry.sourceSide;
    const int rows = windowExtent(y, geometry.maskSide, sourceSide);
    const int columns = windowExtent(x, geometry.maskSide, sourceSide);
    float v = 0.0f;
    for (int k = 0; k < geometry.planes; ++k) {
        for (int dy = 0; dy < rows; ++dy) {
            for (int dx = 0; dx < columns; ++dx) {
                v = v +
                    dPrime * sCells[k * planeCells(sourceSide) + (y + dy) * sourceSide + x + dx];
            }
        }
    }
    // The result is the mean over the planes of the dPrime-weighted window sums, so
    // geometry.planes must be at least one.
    return v / static_cast<float>(geometry.planes);
}

float cCellReference(const CLayerGeometry& geometry, const float* sCells, int k, float d,
                     float dPrime, float alpha, int y, int x) {
    const int sourceSide = geometry.sourceSide;
    const int rows = windowExtent(y, geometry.maskSide, sourceSide);
    const int columns = windowExtent(x, geometry.maskSide, sourceSide);
    // Only plane k feeds the excitatory sum, while the inhibition reads every plane.
    const float* own = sCells + k * planeCells(sourceSide);
    float e = 0.0f;
    for (int dy = 0; dy < rows; ++dy) {
        for (int dx = 0; dx < columns; ++dx)
            e = e + d * own[(y + dy) * sourceSide + x + dx];
    }
    const float v = cInhibitionCell(geometry, sCells, dPrime, y, x);
    // The value t = (1 + e)/(1 + v) − 1 is computed in double. For example, e = 1 and v = 0 give t
    // = 1.
    const float t =
        static_cast<float>((1.0 + static_cast<double>(e)) / (1.0 + static_cast<double>(v)) - 1.0);
    // The formula t/(alpha + t) saturates the output. With alpha = 0.5 and t = 1 it gives about
    // 0.667, and a non-positive t gives 0.
    return t > 0.0f ? t / (alpha + t) : 0.0f;
}
