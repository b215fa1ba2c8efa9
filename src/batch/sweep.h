// dorv-batch sweep: Tester series over a grid (or random draws) of the net's parameters, one
// CSV row per point, a ranked summary, the best net of the best point and a figure. The points
// run in worker processes on every core, or on the ranks of an MPI run.
#pragma once

#include <string>
#include <vector>

// The whole command; `args` starts with "sweep". The exit status: 0 done, 1 a file or a point
// failed, 2 bad usage.
int sweepCommand(const std::vector<std::string>& args);
