// The numeric listings of the current module: the weights of its S-planes, and the activity of
// its S-cells and C-cells, written as text to the standard output and to the text screen when
// one is shown. The three listing switches live in the Explorer's state; the engine's runs
// suspend them while they compute modules that are not to be listed.
#pragma once

#include <string_view>

// The pause after each listed plane or mask; on from start-up and never changed.
extern bool listingPauseOn;

// Copies the three listing switches aside and turns them off; resumeListings puts them back.
// They come in pairs and are never nested; a resume without a suspend before it changes nothing
// (a computation cancelled at a listing pause resumes, whether or not its caller suspended).
void suspendListings();
void resumeListings();

// A listing is active when its switch is on and the display type is numerical.
bool sPlaneListingActive();
bool cPlaneListingActive();
bool weightListingActive();

// Writes listing text through the program's listing output (the window writes it to the
// standard output and, when a text screen is shown, onto it).
void writeListing(std::string_view text);
// The pause after a listed plane or mask, when the pause switch is on: the window waits for a
// key or a mouse button. 1 when the user cancelled (Escape, or both buttons down together),
// else 0.
int listingPause();

// The banner before a layer's first plane: `layer` is "US" or "UC".
void listLayerBanner(const char* layer, int m);
// The heading before plane k: `kind` is "S" or "C".
void listPlaneHeading(const char* kind, int k);
// The cells of a plane of side `side`, eight characters each, one line per row.
void listPlaneCells(const float* plane, int side);
// The weights of the S-planes of module m; 1 when cancelled at a pause. Writes nothing unless
// the weight listing is active.
int listWeights(int m);
