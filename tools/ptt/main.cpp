// dorv-ptt: makes, shows and draws the pattern files (.PTT) that Dorv Explorer reads.
#include <iostream>
#include <string>
#include <vector>

#include "ptt_tool.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return runPttTool(args, std::cout, std::cerr);
}
