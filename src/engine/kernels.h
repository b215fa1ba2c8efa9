// The cell kernels of the forward pass, on plain arrays, each in a fast form (many cells, and
// for the S-cells several planes, at a time in vector registers) and a plain reference form (one
// cell at a time, exactly as the formulas read). Both give every cell the same sequence of
// single-precision operations, so they agree bit for bit; a test holds them to it.
//
// Windows: a cell at (y, x) reads rows y .. y + R - 1 and columns x .. x + Q - 1 of its source
// plane, clipped at the source's bottom and right edge (windowExtent); an empty window reads
// nothing. The fast kernels take a range of rows [y0, y1) so that rows can be shared out among
// threads; the rows a call computes do not depend on the other rows. Sides are at most
// MAX_KERNEL_SIDE.
//
// The fast kernels exist for several vector instruction sets; the widest the processor has is
// chosen at the first call. Every set gives the same bits (no fused multiply-add anywhere).
#pragma once

#include <cstddef>
#include <cstdint>

// Rows (or columns) of a window of side `mask` starting at `start` in a source of side
// `sourceSide`: `mask` when it fits, else what is left (zero or negative: empty).
inline int windowExtent(int start, int mask, int sourceSide) {
    return start + mask <= sourceSide ? mask : sourceSide - start;
}

constexpr int MAX_KERNEL_SIDE = 64;

// An S-layer: K' source planes of side s' (the preceding C-layer), masks of side M, S-planes of
// side s.
struct SLayerGeometry {
    int inputPlanes;  // K'
    int sourceSide;   // s'
    int maskSide;     // M
    int side;         // s
};

// A C-layer: K S-planes of side s_S feed K C-planes of side s through masks of side M_C.
struct CLayerGeometry {
    int planes;      // K (S-planes = C-planes)
    int sourceSide;  // s_S
    int maskSide;    // M_C
    int side;        // s
};

// 1 / n as the correctly rounded float (n is an exact integer below 2^24).
inline float reciprocalOf(int64_t n) {
    return 1.0f / static_cast<float>(n);
}

// ---------------------------------------------------------------- S-layer
// source [kappa][y][x] (K' planes of side s'); masks [k][kappa][dy][dx] (the masks of `count`
// consecutive S-planes); b [k]; v [y][x] and each output plane [y][x] (side s); out [k][y][x].
//
// The inhibitory input v of every S-cell position: sqrt of the sum of (g * u) * u over kappa,
// dy, dx. It does not depend on the S-plane, so one v-plane serves the whole layer.
void sInhibitionRows(const SLayerGeometry& geometry, const float* source, float g, int y0, int y1,
                     float* v);
// S-cells of `count` planes: e = sum of a * u over kappa, dy, dx; h = (1 + e) / (1 + (r / (1 +
// r)) * b * v) - 1 in double, rounded to float; out = r * h when h > 0, else 0. When `kept` is
// given, every e computed is also stored there, laid out as out.
void sPlanesRows(const SLayerGeometry& geometry, const float* source, const float* masks,
                 const float* b, int count, float r, const float* v, int y0, int y1, float* out,
                 float* kept = nullptr);
// The S-cells' output alone from kept sums e [k][y][x] and v [y][x] (side s): the second half
// of sPlanesRows, the same bits, for a new r.
void sOutputRows(int side, const float* e, const float* b, int count, float r, const float* v,
                 int y0, int y1, float* out);

// Reference forms: one S-cell, and its inhibitory input alone.
float sInhibitionCell(const SLayerGeometry& geometry, const float* source, float g, int y, int x);
float sCellReference(const SLayerGeometry& geometry, const float* source, const float* masks,
                     float g, float b, float r, int y, int x);

// ---------------------------------------------------------------- C-layer
// sCells [k][y][x] (K planes of side s_S); v [y][x] and out [k][y][x] (side s).
//
// The inhibitory input of every C-cell position: the sum of d' * u over k', dy, dx, then divided
// by K. Shared by all C-planes of the layer.
void cInhibitionRows(const CLayerGeometry& geometry, const float* sCells, float dPrime, int y0,
                     int y1, float* v);
// C-cells of `count` planes, each from its own S-plane (sCells [k] for out [k]): e = the sum of
// d * u over its window; t = (1 + e) / (1 + v) - 1 in double, rounded to float; out = t / (alpha
// + t) when t > 0, else 0.
void cPlanesRows(const CLayerGeometry& geometry, const float* sCells, int count, float d,
                 float alpha, const float* v, int y0, int y1, float* out);

float cInhibitionCell(const CLayerGeometry& geometry, const float* sCells, float dPrime, int y,
                      int x);
float cCellReference(const CLayerGeometry& geometry, const float* sCells, int k, float d,
                     float dPrime, float alpha, int y, int x);

// ---------------------------------------------------------------- instruction sets
enum class VectorSet {
    PORTABLE,  // the vectors every x86-64 (or any processor) has: 4 floats
    AVX2,      // 8 floats
    AVX512,    // 16 floats
};
bool vectorSetAvailable(VectorSet set);
// Makes the fast kernels use `set` (tests compare every set); false when the processor lacks it.
bool useVectorSet(VectorSet set);
VectorSet vectorSetInUse();
const char* vectorSetName(VectorSet set);
