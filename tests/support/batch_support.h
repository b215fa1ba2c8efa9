// Test support: running the dorv-batch program itself, as a user does, in a directory.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_support.h"

inline const std::string BATCH = std::string(DORV_BINARY_DIR) + "/dorv-batch";

struct BatchRun {
    int status;
    std::string out;
    std::string err;
};

inline std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Runs dorv-batch with `args` in `dir`, after `prefix` (a launcher such as mpirun, with its
// options and a final blank).
inline BatchRun runBatch(const std::filesystem::path& dir, const std::vector<std::string>& args,
                         const std::string& prefix = "") {
    std::string command = "cd " + quoted(dir.string()) + " && " + prefix + quoted(BATCH);
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    command += " > stdout.txt 2> stderr.txt";
    const int raw = std::system(command.c_str());
    BatchRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, filetest::readBytes(dir / "stdout.txt"),
                 filetest::readBytes(dir / "stderr.txt")};
    std::filesystem::remove(dir / "stdout.txt");
    std::filesystem::remove(dir / "stderr.txt");
    return run;
}

// The lines of a program's output, without their line feeds.
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}
