// Learning: the division of a module's S-planes among the train patterns, the choice of seed
// cells in the S-columns, and the reinforcement of the seeds' masks.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/cells.h"
#include "engine/net.h"

// The train pattern each S-plane belongs to: with K planes and P patterns, patterns 0 .. e - 1
// (e = K mod P) get K div P + 1 consecutive planes each from plane 0, the others K div P; with
// fewer planes than patterns the last patterns get none.
std::vector<int16_t> buildCategoryMap(int planes, int patterns);

// One learning step of module m of `weights` for train pattern `category` of `patterns`, from
// the forward pass held in `cells`; with `keys` the keyboard is looked at between S-column
// positions (Escape: result 1, no weight changed).
int learnModuleOn(const NetDefinition& definition, Net& weights, const Cells& cells, int m,
                  int category, int patterns, bool keys);
// The window's: one learning step of module m for the train pattern at the current pattern index,
// from the last forward pass. Returns 1 when the user cancelled with Escape (no weight changed),
// else 0.
int learnModule(int m);
