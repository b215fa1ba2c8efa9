// dorv-batch view: the net view of one module, drawn exactly as the window's VIEW shows it, into
// a PNG file, without a screen.
#pragma once

#include <string>
#include <vector>

// The whole command; `args` starts with "view". The exit status: 0 done, 1 a file or a check
// failed, 2 bad usage.
int viewCommand(const std::vector<std::string>& args);
