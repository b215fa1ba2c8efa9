// Net files (.NET): a whole net, its definition with the S-column sizes and every weight, as
// text with CR+LF line ends.
//
//    N                      "%2d\n"
//    one line per layer     "%2d %2d %2d %2d\n"   plane number, plane size, mask size, S-column
//    alpha, decision        "%f\n", "%d\n"
//    r[1..N], q[1..N]       "%f " each, then "\n" (both lines)
//    for m = 1..N, S-plane k: its inhibitory weight, then its masks input plane by input plane,
//    row by row, one "%f\n" each.
#pragma once

#include <string>

#include "engine/net.h"

// Writes the current net; 0 on success, 1 after reporting a failure. A failed save leaves any
// previous file of that name as it was.
int writeNet(const std::string& fileName);

// Reads a net file, replacing the definition, the net and its weights, and sets `shape` to the
// new structure; 0 on success, 1 after reporting a failure. The old net is released through
// `shape`. A file that is malformed, incomplete or outside the ranges the engine needs changes
// nothing: definition, net, weights and `shape` stay as they were.
int readNet(const std::string& fileName, NetShape& shape);

// Weights a net file of definition `d` holds after its header.
long long netFileWeightCount(const NetDefinition& d);
