// The numeric listings of planes and weights, and their pause.
#include "engine/listings.h"

#include <cstdio>
#include <string>

#include "engine/callbacks.h"
#include "engine/net.h"
#include "engine/work_state.h"

// Turns the current module's planes and weights into text for writeListing, which passes it on to
// emitListingText. Each of the three listings counts as active only when its switch in
// explorerState is on and the display type is not GRAPHIC. suspendListings saves the switches and
// zeroes them, and resumeListings puts them back once. listWeights stops for listingPause after
// every mask and returns 1 as soon as a pause is cancelled.
bool listingPauseOn = true;

namespace {

// The switches as they were when the listings were suspended.
struct SavedSwitches {
    int16_t sPlane;
    int16_t cPlane;
    int16_t weight;
};
// Holds meaningful values only while switchesSuspended is true.
SavedSwitches savedSwitches{};
// True between suspendListings and resumeListings: only then do the saved switches hold
// anything to put back.
bool switchesSuspended = false;

bool numericalDisplay() {
    return explorerState.displayType != GRAPHIC;
}

// snprintf cuts the text to 63 characters, which is enough for the "%7.2f" fields used here.
std::string format(const char* formatText, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, formatText, value);
    return buffer;
}

std::string formatInt(const char* formatText, int value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, formatText, value);
    return buffer;
}

void writeBanner(const std::string& middle) {
    writeListing("\n====================================\n");
    writeListing(middle);
    writeListing("\n====================================\n\n");
}

// One mask of side `side`: weights of 1.0 or more with "%7.2f ", the others as dashes.
void listMask(const float* mask, int side) {
    std::string text;
    for (int dy = 0; dy < side; ++dy) {
        for (int dx = 0; dx < side; ++dx) {
            const float weight = mask[dy * side + dx];
            // The dashes take eight characters, the same width as "%7.2f ", so the columns line
            // up. Any weight below 1.0, a negative one included, shows as dashes.
            text += weight >= 1.0f ? format("%7.2f ", weight) : "    --  ";
        }
        text += "\n";
    }
    text += "\n";
    writeListing(text);
}

}  // namespace

void suspendListings() {
    switchesSuspended = true;
    // The switches are saved before they are zeroed; the other order would save zeros, and
    // resumeListings would then put zeros back.
    savedSwitches = {explorerState.sPlaneDisplaying, explorerState.cPlaneDisplaying,
                     explorerState.weightDisplaying};
    explorerState.sPlaneDisplaying = 0;
    explorerState.cPlaneDisplaying = 0;
    explorerState.weightDisplaying = 0;
}

void resumeListings() {
    if (!switchesSuspended) return;
    // Clearing the flag first makes a second resume, or a resume with no suspend before it, return
    // at once with the switches left alone.
    switchesSuspended = false;
    explorerState.sPlaneDisplaying = savedSwitches.sPlane;
    explorerState.cPlaneDisplaying = savedSwitches.cPlane;
    explorerState.weightDisplaying = savedSwitches.weight;
}

bool sPlaneListingActive() {
    return explorerState.sPlaneDisplaying != 0 && numericalDisplay();
}
bool cPlaneListingActive() {
    return explorerState.cPlaneDisplaying != 0 && numericalDisplay();
}
bool weightListingActive() {
    return explorerState.weightDisplaying != 0 && numericalDisplay();
}

void writeListing(std::string_view text) {
    emitListingText(text);
}

int listingPause() {
    if (!listingPauseOn) return 0;
    return waitListingPause();
}

void listLayerBanner(const char* layer, int m) {
    char middle[64];
    std::snprintf(middle, sizeof middle, "=             %s%d layer            =", layer, m);
    writeBanner(middle);
}

void listPlaneHeading(const char* kind, int k) {
    char heading[64];
    std::snprintf(heading, sizeof heading, "\n\nActivity of cells of %s-plane %d\n\n", kind, k);
    writeListing(heading);
}

void listPlaneCells(const float* plane, int side) {
    std::string text;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float value = plane[y * side + x];
            // The newline goes after the last cell of each row only, so one text line holds one
            // row of the plane.
            const char* end = x == side - 1 ? "\n" : "";
            // Plane cells hide at 0 or below, while masks hide below 1.0.
            if (value <= 0.0f) {
                text += "    --  ";
                text += end;
            } else {
                text += format("%7.2f ", value);
                text += end;
            }
        }
    }
    writeListing(text);
}

int listWeights(int m) {
    // When the listing is off, nothing is written, not even the banner.
    if (!weightListingActive()) return 0;
    writeBanner(formatInt("=        Weights of module %d       =", m));
    const ModuleStorage& module = net.modules[m];
    for (int k = 0; k < module.planes; ++k) {
        char heading[80];
        std::snprintf(heading, sizeof heading, "\n\nWeights of S-plane %d of module %d\n\n", k, m);
        writeListing(heading);
        writeListing(format("Inhibitory weight : %7.2f\n\n", inhibitoryWeight(m, k)));
        for (int kappa = 0; kappa < module.inputPlanes; ++kappa) {
            listMask(excitatoryMask(m, k, kappa), module.maskSide);
            // Pauses once per mask, so 3 planes over 6 input planes give 18 pauses. A cancel skips
            // every mask after it.
            if (listingPause() != 0) return 1;
        }
    }
    return 0;
}
