// The fast cell kernels for one vector width. kernels.cpp includes this file once per
// instruction set, inside a namespace of its own and under that set's target options, after
// defining LANES (floats per vector), S_PLANES and S_VECTORS (the register block of the
// S-cells' excitation: planes times vectors of cells) and SUM_VECTORS (vectors of cells of the
// window sums: the inhibitions and the C-cells). There is no include guard on purpose.
//
// Layout of the work. A cell (y, x) whose window is whole reads source cells
// (y + dy) * s' + x + dx; numbered j = y * s' + x in a "padded" row of s' cells, the term (dy, dx)
// of cell j is source cell j + dy * s' + dx for every cell alike. So a run of rows becomes one
// run of consecutive j (the last M - 1 cells of each padded row are not cells; they are computed
// and dropped), and a vector of consecutive j loads its sources with one load per term. The
// S-cells' vectors start at cells, never in the padding, so narrow rows waste little. Each lane is
// one cell and gets its terms one by one in the formula's order (source plane, dy, dx), so the
// bits are the reference's. Cells whose window is clipped go through row passes: one pass per
// term over the cells of a row that reach it.
//
// Sections: vectors; region driver; row passes; S-layer; window sums; C-layer.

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

// The same for a vector of cells, lane by lane (doubles in a vector twice as wide).
typedef double DoubleVector __attribute__((vector_size(8 * LANES)));

inline void sOutputVector(const float* e, double rb, const float* v, float r, float* out) {
    const DoubleVector ed = __builtin_convertvector(loadVector(e), DoubleVector);
    const DoubleVector vd = __builtin_convertvector(loadVector(v), DoubleVector);
    const Vector h = __builtin_convertvector((1.0 + ed) / (1.0 + rb * vd) - 1.0, Vector);
    storeVector(out, h > 0.0f ? r * h : Vector{});
}

inline void cOutputVector(const float* e, const float* v, float alpha, float* out) {
    const DoubleVector ed = __builtin_convertvector(loadVector(e), DoubleVector);
    const DoubleVector vd = __builtin_convertvector(loadVector(v), DoubleVector);
    const Vector t = __builtin_convertvector((1.0 + ed) / (1.0 + vd) - 1.0, Vector);
    storeVector(out, t > 0.0f ? t / (alpha + t) : Vector{});
}

// Calls vector(x) for vectors covering cells [0, n) of a row (the last one ending at n, so it
// may do a few cells again, to the same bits) and cell(x) for each cell of a row shorter than a
// vector.
template <typename VectorStep, typename CellStep>
inline void coverRow(int n, VectorStep vector, CellStep cell) {
    if (n < LANES) {
        for (int x = 0; x < n; ++x)
            cell(x);
        return;
    }
    int x = 0;
    for (; x + LANES <= n; x += LANES)
        vector(x);
    if (x < n) vector(n - LANES);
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
    if (side - x0 < LANES) {  // a few cells: one at a time, all its terms in turn
        for (int x = x0; x < side; ++x) {
            const int columns = windowExtent(x, mask, sourceSide);
            for (int plane = 0; plane < planes; ++plane) {
                for (int dy = 0; dy < rows; ++dy) {
                    const float* sourceRow =
                        source + plane * planeStride + static_cast<size_t>(y + dy) * sourceSide + x;
                    for (int dx = 0; dx < columns; ++dx)
                        add(acc + (x - x0), plane, dy, dx, sourceRow + dx, 1);
                }
            }
        }
        return;
    }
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
// The starts of vectors that cover every cell of a chunk of `rows` rows of `whole` cells in
// padded rows of `sourceSide` (n padded cells, at least LANES): each vector starts at the first
// cell not yet covered (so no vector starts in the padding), the last one ending at n at most.
// Returns their number.
inline int vectorStarts(int rows, int whole, int sourceSide, int n, int* starts) {
    int count = 0;
    int covered = 0;
    for (int r = 0; r < rows; ++r) {
        const int rowStart = r * sourceSide;
        for (int x = std::max(0, covered - rowStart); x < whole; x = covered - rowStart) {
            const int start = std::min(rowStart + x, n - LANES);
            starts[count++] = start;
            covered = start + LANES;
        }
    }
    return count;
}

// The excitation of P planes for V vectors of cells of a chunk, vector v from padded cell
// starts[v]: origin is the chunk's first source cell; weights [kappa][dy][dx][p], the P planes'
// weights of each term side by side; e [p][i], CHUNK_CELLS apart. Every term costs V loads and
// P broadcasts (all from one pointer, so the addresses stay in registers) for P * V products
// and sums.
template <int P, int V>
inline void excitationBlock(const SLayerGeometry& geometry, const float* origin,
                            const float* weights, const int* starts, float* e) {
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    const size_t planeStride = static_cast<size_t>(sourceSide) * sourceSide;
    int offsets[V];
    for (int v = 0; v < V; ++v)
        offsets[v] = starts[v];
    Vector acc[P][V];
    for (int p = 0; p < P; ++p)
        for (int v = 0; v < V; ++v)
            acc[p][v] = Vector{};
    const float* w = weights;
    for (int kappa = 0; kappa < geometry.inputPlanes; ++kappa) {
        const float* plane = origin + kappa * planeStride;
        for (int dy = 0; dy < mask; ++dy) {
            const float* row = plane + static_cast<size_t>(dy) * sourceSide;
            for (int dx = 0; dx < mask; ++dx, w += P) {
                Vector u[V];
                for (int v = 0; v < V; ++v)
                    u[v] = loadVector(row + dx + offsets[v]);
                for (int p = 0; p < P; ++p) {
                    const float a = w[p];
                    for (int v = 0; v < V; ++v)
                        acc[p][v] = acc[p][v] + a * u[v];
                }
            }
        }
    }
    for (int p = 0; p < P; ++p)
        for (int v = 0; v < V; ++v)
            storeVector(e + p * CHUNK_CELLS + starts[v], acc[p][v]);
}

// The weights of P planes (masks [p][term], maskStride apart) with each term's P weights side by
// side, in a buffer of this thread.
template <int P>
inline const float* interleavedWeights(const float* masks, size_t maskStride) {
    thread_local std::vector<float> interleaved;
    interleaved.resize(P * maskStride);
    for (size_t term = 0; term < maskStride; ++term)
        for (int p = 0; p < P; ++p)
            interleaved[term * P + p] = masks[p * maskStride + term];
    return interleaved.data();
}

// The excitation of `planes` (at most P) planes for the vectors starting at starts[0 .. count).
template <int P>
inline void excitationRegion(int planes, const SLayerGeometry& geometry, const float* origin,
                             const float* masks, size_t maskStride, const int* starts, int count,
                             float* e) {
    if (planes < P) {
        if constexpr (P > 1)
            excitationRegion<P - 1>(planes, geometry, origin, masks, maskStride, starts, count, e);
        return;
    }
    const float* weights = interleavedWeights<P>(masks, maskStride);
    auto block = [&]<int V>(int i) {
        excitationBlock<P, V>(geometry, origin, weights, starts + i, e);
    };
    int i = 0;
    for (; i + S_VECTORS <= count; i += S_VECTORS)
        block.template operator()<S_VECTORS>(i);
    if (i < count) blockOfWidth<S_VECTORS>(count - i, i, block);
}

void sPlanesRows(const SLayerGeometry& geometry, const float* source, const float* masks,
                 const float* b, int count, float r, const float* v, int y0, int y1, float* out,
                 float* kept) {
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
        int starts[CHUNK_CELLS];
        const int vectors = n >= LANES ? vectorStarts(yb - ya, whole, sourceSide, n, starts) : 0;
        for (int p0 = 0; p0 < count; p0 += S_PLANES) {
            const int planes = std::min(S_PLANES, count - p0);
            const float* blockMasks = masks + p0 * maskStride;
            if (n >= LANES) {
                excitationRegion<S_PLANES>(planes, geometry, origin, blockMasks, maskStride, starts,
                                           vectors, sums);
            } else {
                for (int p = 0; p < planes; ++p) {
                    const float* planeMasks = blockMasks + p * maskStride;
                    for (int y = ya; y < yb; ++y) {
                        rowPasses(
                            geometry.inputPlanes, planeStride, sourceSide, mask, side, y, 0, source,
                            sums + p * CHUNK_CELLS + (y - ya) * sourceSide,
                            [&](float* acc, int kappa, int dy, int dx, const float* u, int reach) {
                                addProducts(acc, planeMasks[kappa * mask * mask + dy * mask + dx],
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
                    if (kept != nullptr) {
                        std::copy(e, e + whole,
                                  kept + (p0 + p) * outStride + static_cast<size_t>(y) * side);
                    }
                    coverRow(
                        whole, [&](int x) { sOutputVector(e + x, rb, vRow + x, r, cells + x); },
                        [&](int x) { cells[x] = sOutputCell(e[x], rb, vRow[x], r); });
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
            if (kept != nullptr) {
                std::copy(row, row + (side - x0),
                          kept + p * outStride + static_cast<size_t>(y) * side + x0);
            }
        }
    }
}

void sOutputRows(int side, const float* e, const float* b, int count, float r, const float* v,
                 int y0, int y1, float* out) {
    // Rows [y0, y1) of a plane are consecutive cells in e, v and out alike: one run.
    const size_t planeStride = static_cast<size_t>(side) * side;
    const size_t first = static_cast<size_t>(y0) * side;
    const int n = (y1 - y0) * side;
    const double rd = r;
    const double ratio = rd / (1.0 + rd);
    const float* vRun = v + first;
    for (int p = 0; p < count; ++p) {
        const double rb = ratio * static_cast<double>(b[p]);
        const float* eRun = e + p * planeStride + first;
        float* cells = out + p * planeStride + first;
        coverRow(
            n, [&](int x) { sOutputVector(eRun + x, rb, vRun + x, r, cells + x); },
            [&](int x) { cells[x] = sOutputCell(eRun[x], rb, vRun[x], r); });
    }
}

// ---------------------------------------------------------------- window sums
// Sums over the windows of `planes` planes of side sourceSide, each sum in the order plane, dy,
// dx, of the terms of cells u: scale * u (SCALED: the C-cells' d * u) or (scale * u) * u
// (SQUARED: the S-cells' inhibition, (g * u) * u).

enum class Term { SCALED, SQUARED };

// The sums for n padded cells of a chunk whose first source cell is `origin`.
template <Term TERM>
inline void termSums(int planes, int sourceSide, int mask, const float* origin, float scale, int n,
                     float* sums) {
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
                    for (int k = 0; k < V; ++k) {
                        const Vector u = loadVector(row + dx + k * LANES);
                        if constexpr (TERM == Term::SCALED) {
                            acc[k] = acc[k] + scale * u;
                        } else {
                            acc[k] = acc[k] + scale * u * u;
                        }
                    }
                }
            }
        }
        for (int k = 0; k < V; ++k)
            storeVector(sums + i + k * LANES, acc[k]);
    };
    coverRegion<SUM_VECTORS>(n, block);
}

// The sums for the cells [x0, side) of row y, by passes.
template <Term TERM>
inline void termRowSums(int planes, int sourceSide, int mask, int side, const float* terms,
                        float scale, int y, int x0, float* acc) {
    rowPasses(planes, static_cast<size_t>(sourceSide) * sourceSide, sourceSide, mask, side, y, x0,
              terms, acc, [scale](float* sum, int, int, int, const float* u, int n) {
                  if constexpr (TERM == Term::SCALED) {
                      addProducts(sum, scale, u, n);
                  } else {
                      addWeightedSquares(sum, scale, u, n);
                  }
              });
}

// out [y][x] = finish(sum) for every cell of rows [y0, y1) of a layer of side `side`.
template <Term TERM, typename Finish>
inline void windowSumRows(int planes, int sourceSide, int mask, int side, const float* terms,
                          float scale, int y0, int y1, float* out, Finish finish) {
    const int whole = wholeExtent(side, sourceSide, mask);
    float sums[CHUNK_CELLS];
    forEachChunk(y0, std::min(y1, whole), sourceSide, [&](int ya, int yb) {
        const int n = (yb - 1 - ya) * sourceSide + whole;
        if (n >= LANES) {
            termSums<TERM>(planes, sourceSide, mask, terms + static_cast<size_t>(ya) * sourceSide,
                           scale, n, sums);
        } else {
            for (int y = ya; y < yb; ++y)
                termRowSums<TERM>(planes, sourceSide, mask, side, terms, scale, y, 0,
                                  sums + (y - ya) * sourceSide);
        }
        for (int y = ya; y < yb; ++y) {
            float* cells = out + static_cast<size_t>(y) * side;
            const float* sum = sums + (y - ya) * sourceSide;
            for (int x = 0; x < whole; ++x)
                cells[x] = finish(sum[x]);
        }
    });
    float row[MAX_KERNEL_SIDE];
    for (int y = y0; y < y1; ++y) {
        const int x0 = y < whole ? whole : 0;
        if (x0 >= side) continue;
        termRowSums<TERM>(planes, sourceSide, mask, side, terms, scale, y, x0, row);
        float* cells = out + static_cast<size_t>(y) * side;
        for (int x = x0; x < side; ++x)
            cells[x] = finish(row[x - x0]);
    }
}

void sInhibitionRows(const SLayerGeometry& geometry, const float* source, float g, int y0, int y1,
                     float* v) {
    windowSumRows<Term::SQUARED>(geometry.inputPlanes, geometry.sourceSide, geometry.maskSide,
                                 geometry.side, source, g, y0, y1, v,
                                 [](float w) { return std::sqrt(w); });
}

void cInhibitionRows(const CLayerGeometry& geometry, const float* sCells, float dPrime, int y0,
                     int y1, float* v) {
    const float planes = static_cast<float>(geometry.planes);
    windowSumRows<Term::SCALED>(geometry.planes, geometry.sourceSide, geometry.maskSide,
                                geometry.side, sCells, dPrime, y0, y1, v,
                                [planes](float sum) { return sum / planes; });
}

// ---------------------------------------------------------------- C-layer
// Planes whose rows are narrower than a vector (the output layers): each lane one plane, at one
// cell at a time, the terms in the formula's order (dy, dx). Groups of LANES planes, the last
// group ending at `count` (it may do a few planes again, to the same bits).
inline void cPlanesAcross(const CLayerGeometry& geometry, const float* sCells, int count, float d,
                          float alpha, const float* v, int y0, int y1, float* out) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const int mask = geometry.maskSide;
    const size_t planeStride = static_cast<size_t>(sourceSide) * sourceSide;
    const size_t outStride = static_cast<size_t>(side) * side;
    for (int p0 = 0; p0 < count; p0 += LANES) {
        const int first = std::min(p0, count - LANES);
        for (int y = y0; y < y1; ++y) {
            const int rows = windowExtent(y, mask, sourceSide);
            for (int x = 0; x < side; ++x) {
                const int columns = windowExtent(x, mask, sourceSide);
                Vector acc = Vector{};
                for (int dy = 0; dy < rows; ++dy) {
                    const float* corner =
                        sCells + first * planeStride + static_cast<size_t>(y + dy) * sourceSide + x;
                    for (int dx = 0; dx < columns; ++dx) {
                        Vector u;
                        for (int lane = 0; lane < LANES; ++lane)
                            u[lane] = corner[lane * planeStride + dx];
                        acc = acc + d * u;
                    }
                }
                alignas(64) float e[LANES];
                alignas(64) float vCell[LANES];
                alignas(64) float cell[LANES];
                storeVector(e, acc);
                for (int lane = 0; lane < LANES; ++lane)
                    vCell[lane] = v[static_cast<size_t>(y) * side + x];
                cOutputVector(e, vCell, alpha, cell);
                for (int lane = 0; lane < LANES; ++lane)
                    out[(first + lane) * outStride + static_cast<size_t>(y) * side + x] =
                        cell[lane];
            }
        }
    }
}

void cPlanesRows(const CLayerGeometry& geometry, const float* sCells, int count, float d,
                 float alpha, const float* v, int y0, int y1, float* out) {
    const int side = geometry.side;
    const int sourceSide = geometry.sourceSide;
    const size_t planeStride = static_cast<size_t>(sourceSide) * sourceSide;
    const size_t outStride = static_cast<size_t>(side) * side;
    const int whole = wholeExtent(side, sourceSide, geometry.maskSide);
    // Planes whose every chunk would be narrower than a vector: side by side.
    if ((side - 1) * sourceSide + whole < LANES && count >= LANES) {
        cPlanesAcross(geometry, sCells, count, d, alpha, v, y0, y1, out);
        return;
    }
    float sums[CHUNK_CELLS];
    for (int p = 0; p < count; ++p) {
        const float* own = sCells + p * planeStride;
        float* cells = out + p * outStride;
        forEachChunk(y0, std::min(y1, whole), sourceSide, [&](int ya, int yb) {
            const int n = (yb - 1 - ya) * sourceSide + whole;
            if (n >= LANES) {
                termSums<Term::SCALED>(1, sourceSide, geometry.maskSide,
                                       own + static_cast<size_t>(ya) * sourceSide, d, n, sums);
            } else {
                for (int y = ya; y < yb; ++y)
                    termRowSums<Term::SCALED>(1, sourceSide, geometry.maskSide, side, own, d, y, 0,
                                              sums + (y - ya) * sourceSide);
            }
            for (int y = ya; y < yb; ++y) {
                const float* e = sums + (y - ya) * sourceSide;
                const float* vRow = v + static_cast<size_t>(y) * side;
                float* cellRow = cells + static_cast<size_t>(y) * side;
                coverRow(
                    whole, [&](int x) { cOutputVector(e + x, vRow + x, alpha, cellRow + x); },
                    [&](int x) { cellRow[x] = cOutputCell(e[x], vRow[x], alpha); });
            }
        });
        float row[MAX_KERNEL_SIDE];
        for (int y = y0; y < y1; ++y) {
            const int x0 = y < whole ? whole : 0;
            if (x0 >= side) continue;
            termRowSums<Term::SCALED>(1, sourceSide, geometry.maskSide, side, own, d, y, x0, row);
            const float* vRow = v + static_cast<size_t>(y) * side;
            float* cellRow = cells + static_cast<size_t>(y) * side;
            for (int x = x0; x < side; ++x)
                cellRow[x] = cOutputCell(row[x - x0], vRow[x], alpha);
        }
    }
}
