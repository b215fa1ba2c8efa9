// The fast cell kernels for one vector width. kernels.cpp includes this file once per
// instruction set, inside a namespace of its own and under that set's target options, after
// defining LANES (floats per vector), S_PLANES and S_VECTORS (the register block of the
// S-cells' excitation: planes times vectors of cells) and SUM_VECTORS (vectors of the plain
// window sums). There is no include guard on purpose.
//
// Layout of the work. A cell (y, x) whose window is whole reads source cells
// (y + dy) * s' + x + dx; numbered j = y * s' + x in a "padded" row of s' cells, the term (dy, dx)
// of cell j is source cell j + dy * s' + dx for every cell alike. So a run of rows becomes one
// run of consecutive j (the last M - 1 cells of each padded row are not cells; they are computed
// and dropped), and a vector of consecutive j loads its sources with one load per term. Each lane
// is one cell and gets its terms one by one in the formula's order (source plane, dy, dx), so the
// bits are the reference's. Cells whose window is clipped go through row passes: one pass per
// term over the cells of a row that reach it.
//
// Sections: vectors; region driver; row passes; S-layer; C-layer.

// ---------------------------------------------------------------- vectors
typedef float Vector __attribute__((vector_size(4 * LANES)));

inline Vector loadVector(const float* from) {
    Vector value;
    __builtin_memcpy(&value, from, sizeof value);
    return value;
}

inline void storeVector(float* to, const Vector& value) {
    __builtin_memcpy(to, &value, sizeof value);
}

// Cells of a padded chunk of rows the kernels work on at once (the sums of a register block of
// planes for them stay in the first-level cache).
constexpr int CHUNK_CELLS = 768;

// h = (1 + e) / (1 + rb * v) - 1 in double, rounded once; rb = (r / (1 + r)) * b in double.
inline float sOutputCell(float e, double rb, float v, float r) {
    const float h = static_cast<float>((1.0 + e) / (1.0 + rb * v) - 1.0);
    return h > 0.0f ? r * h : 0.0f;
}

// t = (1 + e) / (1 + v) - 1 in double, rounded once.
inline float cOutputCell(float e, float v, float alpha) {
    const float t = static_cast<float>((1.0 + e) / (1.0 + v) - 1.0);
    return t > 0.0f ? t / (alpha + t) : 0.0f;
}

// ---------------------------------------------------------------- region driver
// Calls block.template operator()<V>(i) for blocks of V vectors that cover cells [0, n) of a
// region of at least LANES cells: blocks of MAX_V vectors, then one block ending at n that may
// recompute (to the same bits) a few cells already done.
template <int V, typename Block>
inline void blockOfWidth(int vectors, int i, Block& block) {
    if (vectors == V) {
        block.template operator()<V>(i);
    } else if constexpr (V > 1) {
        blockOfWidth<V - 1>(vectors, i, block);
    }
}

template <int MAX_V, typename Block>
inline void coverRegion(int n, Block& block) {
    int i = 0;
    for (; i + MAX_V * LANES <= n; i += MAX_V * LANES)
        block.template operator()<MAX_V>(i);
    if (i == n) return;
    const int vectors = (n - i + LANES - 1) / LANES;
    if (vectors * LANES <= n) {
        blockOfWidth<MAX_V>(vectors, n - vectors * LANES, block);
    } else {  // a region shorter than the block: only i = 0 is possible here
        blockOfWidth<MAX_V>(vectors - 1, 0, block);
        block.template operator()<1>(n - LANES);
    }
}

// The padded chunks of rows [y0, y1): calls chunk(ya, yb) for runs of rows of at most
// CHUNK_CELLS padded cells (at least one row).
template <typename Chunk>
inline void forEachChunk(int y0, int y1, int sourceSide, Chunk chunk) {
    const int rowsPerChunk = std::max(1, CHUNK_CELLS / sourceSide);
    for (int ya = y0; ya < y1; ya += rowsPerChunk)
        chunk(ya, std::min(y1, ya + rowsPerChunk));
}

// ---------------------------------------------------------------- row passes
// acc[x] += a * u[x] for x < n.
inline void addProducts(float* __restrict acc, float a, const float* __restrict u, int n) {
    for (int x = 0; x < n; ++x)
        acc[x] = acc[x] + a * u[x];
}

// acc[x] += (g * u[x]) * u[x] for x < n.
inline void addWeightedSquares(float* __restrict acc, float g, const float* __restrict u, int n) {
    for (int x = 0; x < n; ++x)
        acc[x] = acc[x] + g * u[x] * u[x];
}

// acc[x] += t[x] for x < n.
inline void addTerms(float* __restrict acc, const float* __restrict t, int n) {
    for (int x = 0; x < n; ++x)
        acc[x] = acc[x] + t[x];
}

// Cells of a row of side `side` whose window holds window column dx of a source row of side
// `sourceSide`.
inline int cellsReaching(int dx, int side, int sourceSide) {
    return std::min(side, sourceSide - dx);
}

// Sums over the window, cells [x0, side) of row y, any window: `planes` source planes of side
// sourceSide `planeStride` apart, one pass per term (plane, dy, dx) over the cells reaching it;
// add(acc, plane, dy, dx, sourceRow, n) adds the term to acc[0 .. n). acc has side - x0 cells.
template <typename Add>
inline void rowPasses(int planes, size_t planeStride, int sourceSide, int mask, int side, int y,
                      int x0, const float* source, float* acc, Add add) {
    std::fill(acc, acc + (side - x0), 0.0f);
    const int rows = windowExtent(y, mask, sourceSide);
    for (int plane = 0; plane < planes; ++plane) {
        for (int dy = 0; dy < rows; ++dy) {
            const float* sourceRow =
                source + plane * planeStride + static_cast<size_t>(y + dy) * sourceSide + x0;
            for (int dx = 0; dx < mask; ++dx) {
                const int n = cellsReaching(dx, side, sourceSide) - x0;
                if (n <= 0) break;
                add(acc, plane, dy, dx, sourceRow + dx, n);
            }
        }
    }
}

// Rows whose windows are whole: rows and columns below min(s, s' - M + 1).
inline int wholeExtent(int side, int sourceSide, int mask) {
    return std::max(0, std::min(side, sourceSide - mask + 1));
}

// ---------------------------------------------------------------- S-layer
// The excitation of P planes for V vectors of cells from padded cell i of a chunk: origin is the
// chunk's first source cell; masks [p][kappa][dy][dx], maskStride apart; e [p][i], CHUNK_CELLS
// apart. Every term costs V loads and P broadcasts for P * V products and sums.
template <int P, int V>
inline void excitationBlock(const SLayerGeometry& geometry, const float* origin,
                            const float* masks, size_t maskStride, int i, float* e) {
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    const size_t planeStride = static_cast<size_t>(sourceSide) * sourceSide;
    Vector acc[P][V];
    for (int p = 0; p < P; ++p)
        for (int v = 0; v < V; ++v)
            acc[p][v] = Vector{};
    for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
        const float* plane = origin + kappa * planeStride + i;
        const float* weights = masks + static_cast<size_t>(kappa) * mask * mask;
        for (int dy = 0; dy < mask; ++dy) {
            const float* row = plane + static_cast<size_t>(dy) * sourceSide;
            const float* rowWeights = weights + dy * mask;
            for (int dx = 0; dx < mask; ++dx) {
                Vector u[V];
                for (int v = 0; v < V; ++v)
                    u[v] = loadVector(row + dx + v * LANES);
                for (int p = 0; p < P; ++p) {
                    const float a = rowWeights[p * maskStride + dx];
                    for (int v = 0; v < V; ++v)
                        acc[p][v] = acc[p][v] + a * u[v];
                }
            }
        }
    }
    for (int p = 0; p < P; ++p)
        for (int v = 0; v < V; ++v)
            storeVector(e + p * CHUNK_CELLS + i + v * LANES, acc[p][v]);
}

// The excitation of `planes` (at most P) planes over n padded cells of a chunk.
template <int P>
inline void excitationRegion(int planes, const SLayerGeometry& geometry, const float* origin,
                             const float* masks, size_t maskStride, int n, float* e) {
    if (planes < P) {
        if constexpr (P > 1) excitationRegion<P - 1>(planes, geometry, origin, masks, maskStride,
                                                     n, e);
        return;
    }
    auto block = [&]<int V>(int i) {
        excitationBlock<P, V>(geometry, origin, masks, maskStride, i, e);
    };
    coverRegion<S_VECTORS>(n, block);
}

void sInhibitionRows(const SLayerGeometry& geometry, const float* source, float g, int y0, int y1,
                     float* v) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    const size_t planeStride = static_cast<size_t>(sourceSide) * sourceSide;
    const int whole = wholeExtent(side, sourceSide, mask);
    float sums[CHUNK_CELLS];
    const auto addSquares = [g](float* acc, int, int, int, const float* u, int n) {
        addWeightedSquares(acc, g, u, n);
    };
    // Rows with whole windows: padded chunks for the whole cells, passes for the rest.
    forEachChunk(y0, std::min(y1, whole), sourceSide, [&](int ya, int yb) {
        const int n = (yb - 1 - ya) * sourceSide + whole;
        const float* origin = source + static_cast<size_t>(ya) * sourceSide;
        auto block = [&]<int V>(int i) {
            Vector acc[V];
            for (int k = 0; k < V; ++k)
                acc[k] = Vector{};
            for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
                for (int dy = 0; dy < mask; ++dy) {
                    const float* row = origin + kappa * planeStride +
                                       static_cast<size_t>(dy) * sourceSide + i;
                    for (int dx = 0; dx < mask; ++dx) {
                        for (int k = 0; k < V; ++k) {
                            const Vector u = loadVector(row + dx + k * LANES);
                            acc[k] = acc[k] + g * u * u;
                        }
                    }
                }
            }
            for (int k = 0; k < V; ++k)
                storeVector(sums + i + k * LANES, acc[k]);
        };
        if (n >= LANES) {
            coverRegion<SUM_VECTORS>(n, block);
        } else {
            for (int y = ya; y < yb; ++y)
                rowPasses(geometry.inputPlanes, planeStride, sourceSide, mask, side, y, 0, source,
                          sums + (y - ya) * sourceSide, addSquares);
        }
        for (int y = ya; y < yb; ++y) {
            float* out = v + static_cast<size_t>(y) * side;
            const float* w = sums + (y - ya) * sourceSide;
            for (int x = 0; x < whole; ++x)
                out[x] = std::sqrt(w[x]);
        }
    });
    // Cells whose windows are clipped: at the right of whole rows, and every cell of the rows
    // below them.
    float row[MAX_KERNEL_SIDE];
    for (int y = y0; y < y1; ++y) {
        const int x0 = y < whole ? whole : 0;
        if (x0 >= side) continue;
        rowPasses(geometry.inputPlanes, planeStride, sourceSide, mask, side, y, x0, source, row,
                  addSquares);
        float* out = v + static_cast<size_t>(y) * side;
        for (int x = x0; x < side; ++x)
            out[x] = std::sqrt(row[x - x0]);
    }
}

void sPlanesRows(const SLayerGeometry& geometry, const float* source, const float* masks,
                 const float* b, int count, float r, const float* v, int y0, int y1, float* out) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    const size_t planeStride = static_cast<size_t>(sourceSide) * sourceSide;
    const size_t maskStride = static_cast<size_t>(geometry.inputPlanes) * mask * mask;
    const size_t outStride = static_cast<size_t>(side) * side;
    const int whole = wholeExtent(side, sourceSide, mask);
    const double rd = r;
    const double ratio = rd / (1.0 + rd);
    alignas(64) float sums[S_PLANES * CHUNK_CELLS];
    forEachChunk(y0, std::min(y1, whole), sourceSide, [&](int ya, int yb) {
        const int n = (yb - 1 - ya) * sourceSide + whole;
        const float* origin = source + static_cast<size_t>(ya) * sourceSide;
        for (int p0 = 0; p0 < count; p0 += S_PLANES) {
            const int planes = std::min(S_PLANES, count - p0);
            const float* blockMasks = masks + p0 * maskStride;
            if (n >= LANES) {
                excitationRegion<S_PLANES>(planes, geometry, origin, blockMasks, maskStride, n,
                                           sums);
            } else {
                for (int p = 0; p < planes; ++p) {
                    const float* planeMasks = blockMasks + p * maskStride;
                    for (int y = ya; y < yb; ++y) {
                        rowPasses(geometry.inputPlanes, planeStride, sourceSide, mask, side, y, 0,
                                  source, sums + p * CHUNK_CELLS + (y - ya) * sourceSide,
                                  [&](float* acc, int kappa, int dy, int dx, const float* u,
                                      int reach) {
                                      addProducts(acc, planeMasks[kappa * mask * mask +
                                                                  dy * mask + dx],
                                                  u, reach);
                                  });
                    }
                }
            }
            for (int p = 0; p < planes; ++p) {
                const double rb = ratio * static_cast<double>(b[p0 + p]);
                for (int y = ya; y < yb; ++y) {
                    const float* e = sums + p * CHUNK_CELLS + (y - ya) * sourceSide;
                    const float* vRow = v + static_cast<size_t>(y) * side;
                    float* cells = out + (p0 + p) * outStride + static_cast<size_t>(y) * side;
                    for (int x = 0; x < whole; ++x)
                        cells[x] = sOutputCell(e[x], rb, vRow[x], r);
                }
            }
        }
    });
    float row[MAX_KERNEL_SIDE];
    for (int p = 0; p < count; ++p) {
        const float* planeMasks = masks + p * maskStride;
        const double rb = ratio * static_cast<double>(b[p]);
        for (int y = y0; y < y1; ++y) {
            const int x0 = y < whole ? whole : 0;
            if (x0 >= side) continue;
            rowPasses(geometry.inputPlanes, planeStride, sourceSide, mask, side, y, x0, source, row,
                      [&](float* acc, int kappa, int dy, int dx, const float* u, int reach) {
                          addProducts(acc, planeMasks[kappa * mask * mask + dy * mask + dx], u,
                                      reach);
                      });
            const float* vRow = v + static_cast<size_t>(y) * side;
            float* cells = out + p * outStride + static_cast<size_t>(y) * side;
            for (int x = x0; x < side; ++x)
                cells[x] = sOutputCell(row[x - x0], rb, vRow[x], r);
        }
    }
}

// ---------------------------------------------------------------- C-layer
// Window sums of `planes` planes of terms (source side s_S) over n padded cells of a chunk.
inline void termSums(int planes, const CLayerGeometry& geometry, const float* origin, int n,
                     float* sums) {
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    const size_t planeStride = static_cast<size_t>(sourceSide) * sourceSide;
    auto block = [&]<int V>(int i) {
        Vector acc[V];
        for (int k = 0; k < V; ++k)
            acc[k] = Vector{};
        for (int plane = 0; plane < planes; ++plane) {
            for (int dy = 0; dy < mask; ++dy) {
                const float* row =
                    origin + plane * planeStride + static_cast<size_t>(dy) * sourceSide + i;
                for (int dx = 0; dx < mask; ++dx) {
                    for (int k = 0; k < V; ++k)
                        acc[k] = acc[k] + loadVector(row + dx + k * LANES);
                }
            }
        }
        for (int k = 0; k < V; ++k)
            storeVector(sums + i + k * LANES, acc[k]);
    };
    coverRegion<SUM_VECTORS>(n, block);
}

// Window sums of the terms of `planes` planes for the cells [x0, side) of row y, by passes.
inline void termRowSums(int planes, const CLayerGeometry& geometry, const float* terms, int y,
                        int x0, float* acc) {
    rowPasses(planes, static_cast<size_t>(geometry.sourceSide) * geometry.sourceSide,
              geometry.sourceSide, geometry.maskSide, geometry.side, y, x0, terms, acc,
              [](float* sum, int, int, int, const float* t, int n) { addTerms(sum, t, n); });
}

void cInhibitionRows(const CLayerGeometry& geometry, const float* terms, int y0, int y1,
                     float* v) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const int whole = wholeExtent(side, sourceSide, geometry.maskSide);
    const float planes = static_cast<float>(geometry.planes);
    float sums[CHUNK_CELLS];
    forEachChunk(y0, std::min(y1, whole), sourceSide, [&](int ya, int yb) {
        const int n = (yb - 1 - ya) * sourceSide + whole;
        const float* origin = terms + static_cast<size_t>(ya) * sourceSide;
        if (n >= LANES) {
            termSums(geometry.planes, geometry, origin, n, sums);
        } else {
            for (int y = ya; y < yb; ++y)
                termRowSums(geometry.planes, geometry, terms, y, 0, sums + (y - ya) * sourceSide);
        }
        for (int y = ya; y < yb; ++y) {
            float* out = v + static_cast<size_t>(y) * side;
            const float* sum = sums + (y - ya) * sourceSide;
            for (int x = 0; x < whole; ++x)
                out[x] = sum[x] / planes;
        }
    });
    float row[MAX_KERNEL_SIDE];
    for (int y = y0; y < y1; ++y) {
        const int x0 = y < whole ? whole : 0;
        if (x0 >= side) continue;
        termRowSums(geometry.planes, geometry, terms, y, x0, row);
        float* out = v + static_cast<size_t>(y) * side;
        for (int x = x0; x < side; ++x)
            out[x] = row[x - x0] / planes;
    }
}

void cPlanesRows(const CLayerGeometry& geometry, const float* terms, int count, float alpha,
                 const float* v, int y0, int y1, float* out) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const size_t planeStride = static_cast<size_t>(sourceSide) * sourceSide;
    const size_t outStride = static_cast<size_t>(side) * side;
    const int whole = wholeExtent(side, sourceSide, geometry.maskSide);
    float sums[CHUNK_CELLS];
    for (int p = 0; p < count; ++p) {
        const float* own = terms + p * planeStride;
        float* cells = out + p * outStride;
        forEachChunk(y0, std::min(y1, whole), sourceSide, [&](int ya, int yb) {
            const int n = (yb - 1 - ya) * sourceSide + whole;
            if (n >= LANES) {
                termSums(1, geometry, own + static_cast<size_t>(ya) * sourceSide, n, sums);
            } else {
                for (int y = ya; y < yb; ++y)
                    termRowSums(1, geometry, own, y, 0, sums + (y - ya) * sourceSide);
            }
            for (int y = ya; y < yb; ++y) {
                const float* e = sums + (y - ya) * sourceSide;
                const float* vRow = v + static_cast<size_t>(y) * side;
                float* cellRow = cells + static_cast<size_t>(y) * side;
                for (int x = 0; x < whole; ++x)
                    cellRow[x] = cOutputCell(e[x], vRow[x], alpha);
            }
        });
        float row[MAX_KERNEL_SIDE];
        for (int y = y0; y < y1; ++y) {
            const int x0 = y < whole ? whole : 0;
            if (x0 >= side) continue;
            termRowSums(1, geometry, own, y, x0, row);
            const float* vRow = v + static_cast<size_t>(y) * side;
            float* cellRow = cells + static_cast<size_t>(y) * side;
            for (int x = x0; x < side; ++x)
                cellRow[x] = cOutputCell(row[x - x0], vRow[x], alpha);
        }
    }
}
