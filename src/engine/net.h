// The network definition (structure and parameters) and the storage of the net's cells and
// weights.
//
// Layers are numbered L = 0 .. 2N: L = 0 is the input layer U0, L = 2m - 1 the S-layer of module
// m and L = 2m its C-layer (m = 1 .. N, N at most 5). Per-layer arrays have 11 entries; entries
// beyond 2N keep whatever they last held.
//
// Storage is contiguous per module and kind. Index orders:
//   input          [y][x]                          side planeSize[0]
//   sCells         [k][y][x]                       K_m planes of side planeSize[2m - 1]
//   cCells         [k][y][x]                       K_m planes of side planeSize[2m]
//   excitatory     [k][kappa][dy][dx]              K_m x K_(m-1) masks of side maskSize[2m - 1]
//   inhibitory     [k]                             K_m weights
// netMemoryBytes still reports the figure of the original block-and-table layout, because the
// structure window shows it and the structure editor compares it with the free memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int MAX_MODULES = 5;
constexpr int MAX_LAYERS = 2 * MAX_MODULES + 1;  // 11

// Ranges the engine relies on (the structure editor keeps values inside them; readers of files
// refuse values outside them).
constexpr int MIN_MODULES = 2;
constexpr int MAX_PLANES = 200;
constexpr int MAX_PLANE_SIZE = 64;
constexpr int MAX_MASK_SIZE = 50;
constexpr int MAX_S_COLUMN = 50;

struct NetDefinition {
    int16_t numModules;                    // N, 2 .. 5
    int16_t planeNumber[MAX_LAYERS];       // planes of layer L, 1 .. 200; 1 for U0
    int16_t planeSize[MAX_LAYERS];         // side of the square planes of layer L, 1 .. 64
    int16_t maskSize[MAX_LAYERS];          // side of the cells' square mask, 1 .. 50; 1 for U0
    int16_t planeSizeSquared[MAX_LAYERS];  // planeSize[L] squared
    int16_t maskSizeSquared[MAX_LAYERS];   // maskSize[L] squared
    int16_t sColumn[MAX_LAYERS];           // S-column side (meaningful for odd L only)
    float r[MAX_MODULES + 1];              // selectivity of module m, r[1] .. r[5]; r[0] unused
    float q[MAX_MODULES + 1];              // learning speed of module m, q[1] .. q[5]; q[0] unused
    float alpha;                           // saturation constant of the C-cells
    int16_t decision;                      // number of r adjustments allowed when undecided
};

// The structure a net was allocated with (34 integers).
struct NetShape {
    int16_t numModules;
    int16_t planeNumber[MAX_LAYERS];
    int16_t planeSize[MAX_LAYERS];
    int16_t maskSize[MAX_LAYERS];
};

// The cells and weights of one module; the dimensions are those it was allocated with.
struct ModuleStorage {
    int planes = 0;                 // K_m (S-planes = C-planes)
    int inputPlanes = 0;            // K_(m-1): planes of the preceding C-layer (1 for U0)
    int sSide = 0;                  // side of the S-planes
    int cSide = 0;                  // side of the C-planes
    int maskSide = 0;               // side of the S-cells' masks
    std::vector<float> sCells;      // [k][y][x]
    std::vector<float> cCells;      // [k][y][x]
    std::vector<float> excitatory;  // [k][kappa][dy][dx]
    std::vector<float> inhibitory;  // [k]
};

struct Net {
    int inputSide = 0;
    std::vector<float> input;                // [y][x]
    ModuleStorage modules[MAX_MODULES + 1];  // modules[1] .. modules[N]; modules[0] unused
};

extern NetDefinition netDefinition;
extern Net net;

// Reset values: 5 modules, every layer 1 x 1 with one plane and mask 1, S-columns 2,
// r = (6, 2, 2, 2, 2), q = (99, 9999, ...). alpha and decision are left alone.
void resetNetDefinition();
// The default two-module structure; then allocates the net (a failure ends the program with
// exit code 9) and initialises it. r, q, sColumn, alpha and decision are left alone.
void setDefaultStructure();
// 0 when every block was obtained; the module m (1 .. 5) whose block was refused; 9 when the
// input layer's block was refused. New blocks are zero-filled.
int allocateNet();
// Releases the net allocated with `shape`.
void freeNet(const NetShape& shape);
// The net for the current definition in place of the one allocated with `shape`, initialised
// with fresh weights; a net that cannot be allocated ends the program with `exitCode` after the
// memory message.
void rebuildNet(const NetShape& shape, int exitCode);
NetShape captureNetShape();
// Bytes the original layout requests for the current definition (pointers and floats of 4
// bytes, heap overhead not counted).
int32_t netMemoryBytes();
// The same figure in 64 bits, which cannot overflow for any definition within the ranges.
int64_t netMemoryBytes64(const NetDefinition& definition);
// True when every value the engine relies on lies within its range: modules 2 .. 5; planes
// 1 .. 200 with one input plane and equal S- and C-plane numbers; sides 1 .. 64; masks 1 .. 50;
// S-columns of the S-layers 1 .. 50; squares that match their sides.
bool netDefinitionInRange(const NetDefinition& definition);

// The text every caller shows when allocateNet fails.
extern const char* const NET_MEMORY_MESSAGE;

// Bytes the machine can give the program now (MemAvailable of /proc/meminfo); -1 when unknown.
// Tests replace the probe to play a smaller machine.
extern int64_t (*availableMemoryProbe)();
int64_t availableMemoryBytes();
// False when the net of `definition` needs more than the machine can give now (its memory
// figure against availableMemoryBytes); true when the free memory is unknown.
bool netFitsInMemory(const NetDefinition& definition);
// The message of a file whose net would not fit, with the file's name and the net's memory
// figure: the readers refuse such a file before anything is built.
std::string netTooBigMessage(const std::string& fileName, const NetDefinition& definition);

// ---------------------------------------------------------------- storage access
// Planes and masks of the current net (module numbers from 1; module 0 is the input layer, whose
// only plane is the input plane).
float* sPlane(int m, int k);
float* cPlane(int m, int k);  // cPlane(0, 0) is the input plane
int cSideOf(int m);           // side of module m's C-planes (the input side for m = 0)
float* excitatoryMask(int m, int k, int kappa);
float& inhibitoryWeight(int m, int k);
