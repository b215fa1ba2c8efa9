// The load and save commands: each asks for a file name with the file dialog under its mask,
// calls the reader or writer of that kind of file, and does what the new data requires. One
// place for every mode's menus and panels.
#pragma once

// A click on 'Train file' or 'Input file': a pattern file read into the train or the input set.
// On success the bare name becomes the set's file name, every identification is cleared and the
// set's first pattern is shown; a failed read leaves the set as it was. The file box is redrawn
// in every case.
void cmdLoadTrainFile();
void cmdLoadInputFile();
