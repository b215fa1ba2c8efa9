// The command line of dorv-ptt: make, show and png. Exit status 0 on success, 1 when an input
// is refused or a file cannot be read or written (one line on the error stream), 2 on bad usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;

// `args` are the arguments after the program name.
int runPttTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
