// The rules of structure editing over the net definition.
#include "app/structure_edit.h"

#include "gui/screen.h"
#include "panels/structure_window.h"

// Reported by the structure editor when Net/Reset, Explorer, Tester or the DOS shell is chosen
// while it is open.
const char* const COMPLETE_STRUCTURE_MESSAGE = "Complete the structure changing first.";
const char* const NOT_ENOUGH_NET_MEMORY_MESSAGE =
    "There is not enough memory to allocate net memory.";

namespace {

// Indexed by column j, in the order the prompts name: plane number, plane size, mask size. Each
// box's bounds lie one outside the step limits, so a typed value is accepted only when the buttons
// could also reach it; for the plane number, 0 < value < MAX_PLANES + 1 means 1 .. MAX_PLANES.
const StructureColumnRule COLUMN_RULES[3] = {
    {1, MAX_PLANES, 5, 240, 0, MAX_PLANES + 1, "Number of the planes in this layer :"},
    {1, MAX_PLANE_SIZE, 40, 240, 0, MAX_PLANE_SIZE + 1, "New size of the planes in this layer :"},
    {1, MAX_MASK_SIZE, 130, 240, 0, MAX_MASK_SIZE + 1, "New size of the mask in this layer :"},
};

// The product is computed in int and narrowed back to int16_t.
int16_t square(int16_t side) {
    return static_cast<int16_t>(side * side);
}

}  // namespace

// With 3 modules the layers are 0 .. 6: layer 0 allows only its plane size, layers 1, 3 and 5
// allow all three columns, layers 2 and 4 allow all but the plane number, and layer 6 (k == 2 *
// numModules) is rejected by the range check.
bool structureCellEditable(const NetDefinition& d, int k, int j) {
    if (k < 0 || k >= 2 * d.numModules || j < 0 || j > 2) return false;
    if (k == 0) return j == STRUCTURE_PLANE_SIZE;
    if (k % 2 == 1) return true;
    return j != STRUCTURE_PLANE_NUMBER;
}

// No bounds check: j must be 0, 1 or 2.
const StructureColumnRule& structureColumnRule(int j) {
    return COLUMN_RULES[j];
}

int16_t structureCellValue(const NetDefinition& d, int k, int j) {
    if (j == STRUCTURE_PLANE_NUMBER) return d.planeNumber[k];
    return j == STRUCTURE_PLANE_SIZE ? d.planeSize[k] : d.maskSize[k];
}

// k must be an S-layer when j is the plane number, since k + 1 is written as its C-layer;
// structureCellEditable guarantees this for the editor's cells.
void setStructureCell(NetDefinition& d, int k, int j, int16_t value) {
    const int lastSLayer = 2 * d.numModules - 1;
    if (j == STRUCTURE_PLANE_NUMBER) {
        d.planeNumber[k] = value;
        d.planeNumber[k + 1] = value;  // the C-layer of the same module
    } else if (j == STRUCTURE_PLANE_SIZE) {
        d.planeSize[k] = value;
        d.planeSizeSquared[k] = square(value);
        if (k == lastSLayer) {
            d.maskSize[k + 1] = d.planeSize[k];
            d.maskSizeSquared[k + 1] = d.planeSizeSquared[k];
        }
    } else {
        d.maskSize[k] = value;
        d.maskSizeSquared[k] = square(value);
    }
}

// A button other than left or right, or a value already at its limit, leaves the definition
// untouched.
void stepStructureCell(NetDefinition& d, int k, int j, int buttons) {
    const StructureColumnRule& rule = structureColumnRule(j);
    const int16_t value = structureCellValue(d, k, j);
    if (buttons == MOUSE_LEFT && value < rule.highest) {
        setStructureCell(d, k, j, static_cast<int16_t>(value + 1));
    } else if (buttons == MOUSE_RIGHT && value > rule.lowest) {
        setStructureCell(d, k, j, static_cast<int16_t>(value - 1));
    }
}

// For 2 modules, last is 4: layer 4 takes layer 3's plane size and its square as its mask, and its
// planes become 1 x 1. The plane number is left as it is.
void applyLastLayerRule(NetDefinition& d) {
    const int last = 2 * d.numModules;
    d.maskSize[last] = d.planeSize[last - 1];
    d.maskSizeSquared[last] = d.planeSizeSquared[last - 1];
    d.planeSize[last] = 1;
    d.planeSizeSquared[last] = 1;
}

// Removing a module from 4 leaves 3, so the old C-layer 6 becomes the last layer and is reshaped;
// adding one applies no rule, so the new last layer keeps its stored entries.
bool stepModuleCount(NetDefinition& d, int buttons) {
    if (buttons == MOUSE_LEFT && d.numModules < MAX_MODULES) {
        // The layers that come into use keep what their entries held.
        d.numModules += 1;
        return true;
    }
    if (buttons == MOUSE_RIGHT && d.numModules > MIN_MODULES) {
        d.numModules -= 1;
        applyLastLayerRule(d);
        return true;
    }
    return false;
}

void setModuleCount(NetDefinition& d, int16_t modules) {
    d.numModules = modules;
    applyLastLayerRule(d);
}

// All MAX_LAYERS entries are compared, including those beyond the modules in use; the squares are
// not compared.
bool structureMatchesShape(const NetDefinition& d, const NetShape& shape) {
    if (d.numModules != shape.numModules) return false;
    for (int k = 0; k < MAX_LAYERS; ++k) {
        if (d.planeNumber[k] != shape.planeNumber[k] || d.planeSize[k] != shape.planeSize[k] ||
            d.maskSize[k] != shape.maskSize[k]) {
            return false;
        }
    }
    return true;
}

// The squares are recomputed from the shape, so they agree with the restored sizes.
void restoreStructure(NetDefinition& d, const NetShape& shape) {
    d.numModules = shape.numModules;
    for (int k = 0; k < MAX_LAYERS; ++k) {
        d.planeNumber[k] = shape.planeNumber[k];
        d.planeSize[k] = shape.planeSize[k];
        d.maskSize[k] = shape.maskSize[k];
        d.planeSizeSquared[k] = square(shape.planeSize[k]);
        d.maskSizeSquared[k] = square(shape.maskSize[k]);
    }
}

// A net that needs exactly `available` bytes still fits.
bool netFitsMemory(const NetDefinition& d, int64_t available) {
    return netMemoryBytes64(d) <= available;
}
