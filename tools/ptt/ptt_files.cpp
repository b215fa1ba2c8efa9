// Reading whole files, and writing them through the program's safe save.
#include "ptt_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/callbacks.h"
#include "files/text_io.h"

// The program's writers report their failures through the engine's callbacks; while dorv-ptt
// saves, they come here instead of the standard error stream, with the reason the system gave.
struct SaveReport {
    bool cannotCreate = false;  // the program's "I can't open" rather than its writing error
    int reason = 0;             // errno when the failure was reported
    std::string path;
};
static SaveReport saveReport;

static void noteSaveFailure(const std::string& message) {
    saveReport.reason = errno;
    saveReport.cannotCreate = message == fileErrorText(FILE_CANNOT_OPEN, saveReport.path);
}

// Runs `save` (a program writer returning 0 or 1) with its reports captured.
template <typename Save>
static bool saveCapturingReport(const std::string& path, Save save, std::string& error) {
    saveReport = SaveReport{false, 0, path};
    void (*previous)(const std::string&) = engineCallbacks.reportError;
    engineCallbacks.reportError = noteSaveFailure;
    errno = 0;
    const bool saved = save() == 0;
    engineCallbacks.reportError = previous;
    if (saved) return true;
    error = path + (saveReport.cannotCreate ? ": cannot create" : ": cannot write");
    if (saveReport.reason != 0) error += std::string(" (") + std::strerror(saveReport.reason) + ")";
    return false;
}

bool savePatterns(const std::string& path, const std::vector<Pattern>& patterns,
                  std::string& error) {
    return saveCapturingReport(
        path, [&] { return writePatternFile(path, patterns); }, error);
}

bool saveBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    return saveCapturingReport(
        path, [&] { return saveBinaryFile(path, bytes); }, error);
}

bool readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes,
                   std::string& error) {
    // Non-blocking, so that a pipe without a writer cannot hold the open; only regular files are
    // read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": cannot open (" + (fd < 0 ? std::strerror(errno) : "not a file") + ")";
        if (fd >= 0) close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = path + ": the file is too large";
        close(fd);
        return false;
    }
    bytes.assign(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    if (done != bytes.size()) {
        error = path + ": cannot read";
        return false;
    }
    return true;
}

std::string readFileHead(const std::string& path, size_t count) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    std::string head;
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        head.assign(count, '\0');
        const ssize_t got = read(fd, head.data(), count);
        head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    if (fd >= 0) close(fd);
    return head;
}
