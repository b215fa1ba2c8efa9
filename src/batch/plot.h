// The figure of a sweep, drawn with the program's own drawing layer and font on its 640 x 480
// 16-colour surface and written as a PNG: one varied parameter gives the line of Average + over
// it with the spread over the tests, two give a heat map of Average +.
#pragma once

#include <string>
#include <vector>

#include "batch/sweep_grid.h"

struct PlotRow {
    double value[PARAM_COUNT]{};  // the point's swept parameters
    float averageCorrect = 0;
    double sdCorrect = 0;
};

// Draws the rows over the `varied` parameters (one or two) into `path`; false after a message
// when the file cannot be written. `figure` names what averageCorrect holds: the Tester's
// Average +, or with --validate the validation set's correct percentage the points are ranked by.
bool drawSweepPlot(const std::string& path, const std::vector<int>& varied,
                   const std::vector<PlotRow>& rows, const std::string& figure = "Average +");

// Writes the drawing surface to `path` as a PNG through the program's safe save: the old file
// stays whole until the new one is complete. False after the file message ("I can't open" when
// it cannot be created, the writing error when writing failed).
bool savePicture(const std::string& path);
