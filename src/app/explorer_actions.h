// The Explorer's three actions on the net: VIEW computes the net for the current pattern up to
// the current module and shows it graphically or as numeric listings on the text screen; TRAIN
// trains by pattern, by module or the whole net; RECOGNIZE recognises the current pattern or the
// whole selected file and updates the Last figures. Each checks the output cells and the sizes
// first and can be cancelled with Escape, after which the screen, the cursor, the listing
// switches and the running flags are as before.
#pragma once

void viewAction();
void trainAction();
void recognizeAction();
