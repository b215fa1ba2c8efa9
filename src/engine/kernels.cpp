// Fast and reference cell kernels of the forward pass.
//
// The fast kernels work a row of cells at a time and keep, for every cell, the order of its
// terms given by the formula (source plane, window row dy, window column dx), so they give the
// reference's bits. Two forms:
// - passes: one pass per term adds it to every cell of the row whose window holds it; clipping
//   needs no branch per cell, since the cells whose window holds column dx are the prefix
//   x < sourceSide - dx, and the window's rows are counted once per output row;
// - blocks (the S-cells' excitation, the bulk of the work): 8 to 48 cells whose windows are
//   whole keep their sums in vector registers while every term goes by, so each term costs one
//   load per 8 cells. Vectors run across cells, never across one cell's terms.
#include "engine/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// The fast kernels are also built for AVX2 and chosen at run time: wider vectors,
// the same operations (no fused multiply-add, no reassociation), so the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KERNEL_CLONES
#endif

namespace {

// acc[x] += a * u[x] for x < n.
[[gnu::always_inline]] inline void addProducts(float* __restrict acc, float a,
                                               const float* __restrict u, int n) {
    for (int x = 0; x < n; ++x)
        acc[x] = acc[x] + a * u[x];
}

// acc[x] += (g * u[x]) * u[x] for x < n.
[[gnu::always_inline]] inline void addWeightedSquares(float* __restrict acc, float g,
                                                      const float* __restrict u, int n) {
    for (int x = 0; x < n; ++x)
        acc[x] = acc[x] + g * u[x] * u[x];
}

// Cells of a row of side `side` whose window holds window column dx of a source row of side
// `sourceSide`.
int cellsReaching(int dx, int side, int sourceSide) {
    return std::min(side, sourceSide - dx);
}

size_t planeCells(int side) {
    return static_cast<size_t>(side) * static_cast<size_t>(side);
}

// h = (1 + e) / (1 + rb * v) - 1 in double, rounded once; rb = (r / (1 + r)) * b in double.
float sOutput(float e, double rb, float v, float r) {
    const float h = static_cast<float>((1.0 + e) / (1.0 + rb * v) - 1.0);
    return h > 0.0f ? r * h : 0.0f;
}

// t = (1 + e) / (1 + v) - 1 in double, rounded once.
float cOutput(float e, float v, float alpha) {
    const float t = static_cast<float>((1.0 + e) / (1.0 + v) - 1.0);
    return t > 0.0f ? t / (alpha + t) : 0.0f;
}

// ---------------------------------------------------------------- S-cell excitation
// Eight cells in one vector (GCC vector extension; split into two SSE halves where AVX is not
// available). Loads and stores go through an unaligned variant.
typedef float Lane8 __attribute__((vector_size(32)));
typedef float UnalignedLane8 __attribute__((vector_size(32), aligned(4)));
constexpr int LANES = 8;

// Cells [x0, x0 + 8 V) of row y whose windows are not clipped at the right: e accumulates in V
// registers over every term (kappa, dy, dx in order), so each term costs one load per vector
// and nothing is stored until the end.
template <int V>
[[gnu::always_inline]] inline void excitationBlock(const SLayerGeometry& geometry,
                                                   const float* source, const float* masks, int y,
                                                   int rows, int x0, float* e) {
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    Lane8 acc[V];
    for (int v = 0; v < V; ++v)
        acc[v] = Lane8{};
    for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
        const float* plane = source + kappa * planeCells(sourceSide) + x0;
        const float* weights = masks + kappa * planeCells(mask);
        for (int dy = 0; dy < rows; ++dy) {
            const float* sourceRow = plane + static_cast<size_t>(y + dy) * sourceSide;
            for (int dx = 0; dx < mask; ++dx) {
                const float a = weights[dy * mask + dx];
                const Lane8 weight = {a, a, a, a, a, a, a, a};
                for (int v = 0; v < V; ++v) {
                    const Lane8 u =
                        *reinterpret_cast<const UnalignedLane8*>(sourceRow + dx + v * LANES);
                    acc[v] = acc[v] + weight * u;
                }
            }
        }
    }
    for (int v = 0; v < V; ++v)
        *reinterpret_cast<UnalignedLane8*>(e + x0 + v * LANES) = acc[v];
}

// Cells [x0, side) of row y, any window: one pass per term over the cells it reaches.
[[gnu::always_inline]] inline void excitationPasses(const SLayerGeometry& geometry,
                                                    const float* source, const float* masks, int y,
                                                    int rows, int x0, float* e) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    std::fill(e + x0, e + side, 0.0f);
    for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
        const float* plane = source + kappa * planeCells(sourceSide);
        const float* weights = masks + kappa * planeCells(mask);
        for (int dy = 0; dy < rows; ++dy) {
            const float* sourceRow = plane + static_cast<size_t>(y + dy) * sourceSide;
            for (int dx = 0; dx < mask; ++dx) {
                const int n = cellsReaching(dx, side, sourceSide) - x0;
                if (n <= 0) break;
                addProducts(e + x0, weights[dy * mask + dx], sourceRow + x0 + dx, n);
            }
        }
    }
}

// The excitation of every cell of row y: blocks of 48, 32, 16 and 8 cells while their windows
// are whole, passes for the cells whose windows are clipped at the right (and for rows of fewer
// than 8 whole cells).
[[gnu::always_inline]] inline void excitationRow(const SLayerGeometry& geometry,
                                                 const float* source, const float* masks, int y,
                                                 float* e) {
    const int rows = windowExtent(y, geometry.maskSide, geometry.sourceSide);
    if (rows <= 0) {
        std::fill(e, e + geometry.side, 0.0f);
        return;
    }
    const int whole = std::min(geometry.side, geometry.sourceSide - geometry.maskSide + 1);
    int x = 0;
    for (; x + 6 * LANES <= whole; x += 6 * LANES)
        excitationBlock<6>(geometry, source, masks, y, rows, x, e);
    if (x + 4 * LANES <= whole) {
        excitationBlock<4>(geometry, source, masks, y, rows, x, e);
        x += 4 * LANES;
    }
    if (x + 2 * LANES <= whole) {
        excitationBlock<2>(geometry, source, masks, y, rows, x, e);
        x += 2 * LANES;
    }
    if (x + LANES <= whole) {
        excitationBlock<1>(geometry, source, masks, y, rows, x, e);
        x += LANES;
    }
    // The last whole cells: one more block ending at the last of them, recomputing (to the same
    // bits) a few cells already done.
    if (x < whole && whole >= LANES) {
        excitationBlock<1>(geometry, source, masks, y, rows, whole - LANES, e);
        x = whole;
    }
    if (x < geometry.side) excitationPasses(geometry, source, masks, y, rows, x, e);
}

}  // namespace

// ---------------------------------------------------------------- S-layer, fast
KERNEL_CLONES void sInhibitionRows(const SLayerGeometry& geometry, const float* source, float g,
                                   int y0, int y1, float* v) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    for (int y = y0; y < y1; ++y) {
        float* w = v + static_cast<size_t>(y) * side;
        std::fill(w, w + side, 0.0f);
        const int rows = windowExtent(y, mask, sourceSide);
        for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
            const float* plane = source + kappa * planeCells(sourceSide);
            for (int dy = 0; dy < rows; ++dy) {
                const float* sourceRow = plane + static_cast<size_t>(y + dy) * sourceSide;
                for (int dx = 0; dx < mask; ++dx) {
                    const int n = cellsReaching(dx, side, sourceSide);
                    if (n <= 0) break;
                    addWeightedSquares(w, g, sourceRow + dx, n);
                }
            }
        }
        for (int x = 0; x < side; ++x)
            w[x] = std::sqrt(w[x]);
    }
}

KERNEL_CLONES void sPlaneRows(const SLayerGeometry& geometry, const float* source,
                              const float* masks, float b, float r, const float* v, int y0, int y1,
                              float* out) {
    const int side = geometry.side;
    const double rb = static_cast<double>(r) / (1.0 + static_cast<double>(r)) * b;
    for (int y = y0; y < y1; ++y) {
        float* e = out + static_cast<size_t>(y) * side;
        excitationRow(geometry, source, masks, y, e);
        const float* vRow = v + static_cast<size_t>(y) * side;
        for (int x = 0; x < side; ++x)
            e[x] = sOutput(e[x], rb, vRow[x], r);
    }
}

// ---------------------------------------------------------------- S-layer, reference
float sInhibitionCell(const SLayerGeometry& geometry, const float* source, float g, int y, int x) {
    const int sourceSide = geometry.sourceSide;
    const int rows = windowExtent(y, geometry.maskSide, sourceSide);
    const int columns = windowExtent(x, geometry.maskSide, sourceSide);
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
                e = e + masks[kappa * planeCells(mask) + dy * mask + dx] * u;
                w = w + g * u * u;
            }
        }
    }
    const double rd = r;
    const float v = std::sqrt(w);
    const float h = static_cast<float>(
        (1.0 + static_cast<double>(e)) /
            (1.0 + rd / (1.0 + rd) * static_cast<double>(b) * static_cast<double>(v)) -
        1.0);
    return h > 0.0f ? r * h : 0.0f;
}

// ---------------------------------------------------------------- C-layer, fast
KERNEL_CLONES void cInhibitionRows(const CLayerGeometry& geometry, const float* sCells,
                                   float dPrime, int y0, int y1, float* v) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    const float planes = static_cast<float>(geometry.planes);
    for (int y = y0; y < y1; ++y) {
        float* sum = v + static_cast<size_t>(y) * side;
        std::fill(sum, sum + side, 0.0f);
        const int rows = windowExtent(y, mask, sourceSide);
        for (int k = 0; k < geometry.planes; ++k) {
            const float* plane = sCells + k * planeCells(sourceSide);
            for (int dy = 0; dy < rows; ++dy) {
                const float* sourceRow = plane + static_cast<size_t>(y + dy) * sourceSide;
                for (int dx = 0; dx < mask; ++dx) {
                    const int n = cellsReaching(dx, side, sourceSide);
                    if (n <= 0) break;
                    addProducts(sum, dPrime, sourceRow + dx, n);
                }
            }
        }
        for (int x = 0; x < side; ++x)
            sum[x] = sum[x] / planes;
    }
}

KERNEL_CLONES void cPlaneRows(const CLayerGeometry& geometry, const float* sPlane, float d,
                              float alpha, const float* v, int y0, int y1, float* out) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    for (int y = y0; y < y1; ++y) {
        float* e = out + static_cast<size_t>(y) * side;
        std::fill(e, e + side, 0.0f);
        const int rows = windowExtent(y, mask, sourceSide);
        for (int dy = 0; dy < rows; ++dy) {
            const float* sourceRow = sPlane + static_cast<size_t>(y + dy) * sourceSide;
            for (int dx = 0; dx < mask; ++dx) {
                const int n = cellsReaching(dx, side, sourceSide);
                if (n <= 0) break;
                addProducts(e, d, sourceRow + dx, n);
            }
        }
        const float* vRow = v + static_cast<size_t>(y) * side;
        for (int x = 0; x < side; ++x)
            e[x] = cOutput(e[x], vRow[x], alpha);
    }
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
    return v / static_cast<float>(geometry.planes);
}

float cCellReference(const CLayerGeometry& geometry, const float* sCells, int k, float d,
                     float dPrime, float alpha, int y, int x) {
    const int sourceSide = geometry.sourceSide;
    const int rows = windowExtent(y, geometry.maskSide, sourceSide);
    const int columns = windowExtent(x, geometry.maskSide, sourceSide);
    const float* own = sCells + k * planeCells(sourceSide);
    float e = 0.0f;
    for (int dy = 0; dy < rows; ++dy) {
        for (int dx = 0; dx < columns; ++dx)
            e = e + d * own[(y + dy) * sourceSide + x + dx];
    }
    const float v = cInhibitionCell(geometry, sCells, dPrime, y, x);
    const float t =
        static_cast<float>((1.0 + static_cast<double>(e)) / (1.0 + static_cast<double>(v)) - 1.0);
    return t > 0.0f ? t / (alpha + t) : 0.0f;
}
