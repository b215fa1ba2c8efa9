// Fast and reference cell kernels of the forward pass.
//
// The fast kernels build each output row in passes: one pass per window term (source plane,
// window row dy, window column dx, in that order) adds that term to every cell of the row whose
// window holds it. A cell's terms therefore arrive in exactly the order of the formula, while
// each pass is a plain loop across the row that the compiler vectorises. Clipping needs no
// branch per cell: the cells whose window holds column dx are x < sourceSide - dx, a prefix of
// the row, and the rows of the window are counted once per output row.
#include "engine/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// acc[x] += a * u[x] for x < n.
void addProducts(float* __restrict acc, float a, const float* __restrict u, int n) {
    for (int x = 0; x < n; ++x)
        acc[x] = acc[x] + a * u[x];
}

// acc[x] += (g * u[x]) * u[x] for x < n.
void addWeightedSquares(float* __restrict acc, float g, const float* __restrict u, int n) {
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

}  // namespace

// ---------------------------------------------------------------- S-layer, fast
void sInhibitionRows(const SLayerGeometry& geometry, const float* source, float g, int y0, int y1,
                     float* v) {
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

void sPlaneRows(const SLayerGeometry& geometry, const float* source, const float* masks, float b,
                float r, const float* v, int y0, int y1, float* out) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    const double rb = static_cast<double>(r) / (1.0 + static_cast<double>(r)) * b;
    for (int y = y0; y < y1; ++y) {
        float* e = out + static_cast<size_t>(y) * side;
        std::fill(e, e + side, 0.0f);
        const int rows = windowExtent(y, mask, sourceSide);
        for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
            const float* plane = source + kappa * planeCells(sourceSide);
            const float* weights = masks + kappa * planeCells(mask);
            for (int dy = 0; dy < rows; ++dy) {
                const float* sourceRow = plane + static_cast<size_t>(y + dy) * sourceSide;
                for (int dx = 0; dx < mask; ++dx) {
                    const int n = cellsReaching(dx, side, sourceSide);
                    if (n <= 0) break;
                    addProducts(e, weights[dy * mask + dx], sourceRow + dx, n);
                }
            }
        }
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
void cInhibitionRows(const CLayerGeometry& geometry, const float* sCells, float dPrime, int y0,
                     int y1, float* v) {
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

void cPlaneRows(const CLayerGeometry& geometry, const float* sPlane, float d, float alpha,
                const float* v, int y0, int y1, float* out) {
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
