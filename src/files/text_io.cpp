#include "files/text_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/patterns.h"

namespace {

constexpr int MAX_NUMBER_CHARS = 400;  // longer numbers are refused rather than buffered

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// Skips white space and returns the first other character (EOF at the end).
int firstNonBlank(std::FILE* file) {
    int c = std::getc(file);
    while (isBlank(c))
        c = std::getc(file);
    return c;
}

// Appends the run of digits starting with `c` to `text`, leaving in `c` the character after
// it. False when the number grows too long.
bool takeDigits(std::FILE* file, int& c, std::string& text) {
    while (isDigit(c)) {
        if (text.size() >= MAX_NUMBER_CHARS) return false;
        text.push_back(static_cast<char>(c));
        c = std::getc(file);
    }
    return true;
}

// Mode for new files: what the process's umask allows for 0666.
mode_t newFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Keeps the permissions of the file being replaced, or gives a new file the usual ones.
void setSaveMode(int fd, const std::string& target) {
    struct stat info {};
    mode_t mode = stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : newFileMode();
    fchmod(fd, mode);
}

// The file a save writes: the target itself, or the file a symbolic link names (through any
// chain of links), so that saving through a link updates or creates the linked file instead of
// replacing the link. Empty for a chain of links that never ends.
std::string resolvedTarget(const std::string& target) {
    std::string path = target;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) return "";
        link.resize(static_cast<size_t>(length));
        // A relative link names a file relative to the link's own directory.
        const size_t slash = path.rfind('/');
        if (link[0] != '/' && slash != std::string::npos) link = path.substr(0, slash + 1) + link;
        path = link;
    }
    return "";
}

// Opens the regular file `path` for writing without ever waiting: a pipe fails at once, with a
// reader or without, and so does anything else that is not a regular file. `flags` adds to
// O_WRONLY; the descriptor is made blocking again for the writes.
std::FILE* openForWritingNow(const std::string& path, int flags, const char* mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags, 0666);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) close(fd);
    return file;
}

// The directory writes are confined to (empty: anywhere), as its real path.
std::string writeRoot;

// The real path of the directory `path` is in; empty when it cannot be had.
std::string realDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    char* real = realpath(directory.c_str(), nullptr);
    if (real == nullptr) return "";
    std::string result = real;
    std::free(real);
    return result;
}

bool writeAllowed(const std::string& target) {
    if (writeRoot.empty()) return true;
    const std::string directory = realDirectoryOf(target);
    return !directory.empty() &&
           (directory == writeRoot || directory.rfind(writeRoot + "/", 0) == 0);
}

// ---------------------------------------------------------------- temporary files of a save
// TARGET.dorvsave-PID-XXXXXX: the process in the name tells a temporary file that a killed save
// left behind from one being written now.
const char* const TEMP_MARK = ".dorvsave-";

std::string tempPrefix(const std::string& target) {
    return target + TEMP_MARK + std::to_string(getpid()) + "-";
}

// Removes the temporary files of `target` whose process no longer runs: saves killed before
// they could clean up.
void removeStaleTemporaries(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + TEMP_MARK;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '-' || pid == getpid()) continue;
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string path = (slash == std::string::npos ? "" : directory) + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid()) {
            unlink(path.c_str());
        }
    }
    closedir(dir);
}

// The temporary file of the save in progress, removed when SIGINT, SIGTERM or SIGHUP ends the
// process in the middle of the save. One save runs at a time.
constexpr int SAVE_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SAVE_SIGNAL_COUNT = 3;
char activeTemp[PATH_MAX];
volatile sig_atomic_t tempActive = 0;
struct sigaction previousActions[SAVE_SIGNAL_COUNT];
bool handlerInstalled[SAVE_SIGNAL_COUNT];

void removeTempOnSignal(int signal) {
    const int savedErrno = errno;
    if (tempActive) {
        unlink(activeTemp);
        tempActive = 0;
    }
    // The signal goes on to what would have handled it without the save: it is blocked while
    // this handler runs, so the raise is delivered as soon as the handler returns.
    for (int i = 0; i < SAVE_SIGNAL_COUNT; ++i) {
        if (SAVE_SIGNALS[i] == signal && handlerInstalled[i]) {
            sigaction(signal, &previousActions[i], nullptr);
            handlerInstalled[i] = false;
        }
    }
    raise(signal);
    errno = savedErrno;
}

void watchTemporary(const std::string& tempPath) {
    if (tempPath.size() >= sizeof activeTemp) return;
    std::copy(tempPath.begin(), tempPath.end(), activeTemp);
    activeTemp[tempPath.size()] = '\0';
    tempActive = 1;
    for (int i = 0; i < SAVE_SIGNAL_COUNT; ++i) {
        struct sigaction current {};
        if (handlerInstalled[i] || sigaction(SAVE_SIGNALS[i], nullptr, &current) != 0) continue;
        // An ignored signal cannot interrupt the save.
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = removeTempOnSignal;
        sigemptyset(&action.sa_mask);
        if (sigaction(SAVE_SIGNALS[i], &action, &previousActions[i]) == 0) {
            handlerInstalled[i] = true;
        }
    }
}

void stopWatchingTemporary() {
    tempActive = 0;
    for (int i = 0; i < SAVE_SIGNAL_COUNT; ++i) {
        if (handlerInstalled[i]) {
            handlerInstalled[i] = false;
            sigaction(SAVE_SIGNALS[i], &previousActions[i], nullptr);
        }
    }
}

// Makes a completed rename lasting: the directory entry is flushed as well.
void syncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

std::FILE* openFileForReading(const std::string& fileName) {
    // Non-blocking, so that a pipe without a writer cannot hold the open.
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

std::FILE* openFileForAppending(const std::string& fileName) {
    if (!writeAllowed(resolvedTarget(fileName))) return nullptr;
    // O_CREAT through a dangling link creates the file the link names.
    return openForWritingNow(fileName, O_APPEND | O_CREAT, "ab");
}

// ---------------------------------------------------------------- reading numbers

NumberFile::NumberFile(const std::string& fileName) {
    reader.file = openFileForReading(fileName);
}

NumberFile::~NumberFile() {
    if (reader.file != nullptr) std::fclose(reader.file);
}

bool readInteger(NumberReader& reader, int16_t& value) {
    int c = firstNonBlank(reader.file);
    bool negative = c == '-';
    if (c == '-' || c == '+') c = std::getc(reader.file);
    if (!isDigit(c)) return false;
    long magnitude = 0;
    while (isDigit(c)) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 32768) return false;
        c = std::getc(reader.file);
    }
    reader.lastEndedFile = c == EOF;
    if (c != EOF) std::ungetc(c, reader.file);
    long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT16_MAX) return false;
    value = static_cast<int16_t>(signedValue);
    return true;
}

bool readFloat(NumberReader& reader, float& value) {
    std::string text;
    int c = firstNonBlank(reader.file);
    if (c == '-' || c == '+') {
        text.push_back(static_cast<char>(c));
        c = std::getc(reader.file);
    }
    size_t before = text.size();
    if (!takeDigits(reader.file, c, text)) return false;
    bool hasDigits = text.size() > before;
    if (c == '.') {
        text.push_back('.');
        c = std::getc(reader.file);
        size_t point = text.size();
        if (!takeDigits(reader.file, c, text)) return false;
        hasDigits = hasDigits || text.size() > point;
    }
    if (!hasDigits) return false;
    if (c == 'e' || c == 'E') {
        text.push_back('e');
        c = std::getc(reader.file);
        if (c == '-' || c == '+') {
            text.push_back(static_cast<char>(c));
            c = std::getc(reader.file);
        }
        size_t exponent = text.size();
        if (!takeDigits(reader.file, c, text) || text.size() == exponent) return false;
    }
    reader.lastEndedFile = c == EOF;
    if (c != EOF) std::ungetc(c, reader.file);
    errno = 0;
    float parsed = std::strtof(text.c_str(), nullptr);
    if (errno == ERANGE && std::fabs(parsed) > 1.0f) return false;
    if (!std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// ---------------------------------------------------------------- writing text

void streamPrintf(TextStream& stream, const char* format, ...) {
    char small[256];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (length < 0) {
        stream.failed = true;
    } else if (length < static_cast<int>(sizeof small)) {
        text.assign(small, static_cast<size_t>(length));
    } else {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    if (stream.file == nullptr) {
        stream.failed = true;
        return;
    }
    for (char ch : text) {
        if (ch == '\n' && stream.crlf && std::putc('\r', stream.file) == EOF) stream.failed = true;
        if (std::putc(ch, stream.file) == EOF) stream.failed = true;
    }
}

void streamWrite(TextStream& stream, const void* bytes, size_t size) {
    if (stream.file == nullptr || std::fwrite(bytes, 1, size, stream.file) != size) {
        stream.failed = true;
    }
}

// ---------------------------------------------------------------- a command's outputs

namespace {

// What makes `path` no place for an output; empty for a regular file, a new name, or a name the
// save itself will report.
std::string outputPlaceProblem(const std::string& path) {
    const std::string target = resolvedTarget(path);
    if (target.empty()) return "a chain of links without end";
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) return "";
    if (S_ISDIR(info.st_mode)) return "a directory, not a file";
    if (!S_ISREG(info.st_mode)) return "not a regular file (a pipe, a device or a socket)";
    return "";
}

// The path a name that does not exist yet would get: links followed, made absolute, "." and
// ".." resolved as far as the directories exist.
std::filesystem::path newNamePath(const std::string& name) {
    std::error_code error;
    const std::string target = resolvedTarget(name);
    const std::filesystem::path absolute =
        std::filesystem::absolute(target.empty() ? name : target, error);
    if (error) return name;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

}  // namespace

bool namesSameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    struct stat x {};
    struct stat y {};
    const bool aExists = stat(a.c_str(), &x) == 0;
    const bool bExists = stat(b.c_str(), &y) == 0;
    if (aExists && bExists) return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    if (aExists != bExists) return false;
    return newNamePath(a) == newNamePath(b);
}

std::string refusedOutput(const std::vector<NamedFile>& inputs,
                          const std::vector<NamedFile>& outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        const NamedFile& output = outputs[i];
        if (output.path.empty()) continue;
        const std::string problem = outputPlaceProblem(output.path);
        if (!problem.empty()) return output.option + " " + output.path + ": " + problem;
        for (const NamedFile& input : inputs) {
            if (namesSameFile(output.path, input.path)) {
                return output.option + " and " + input.option + " name the same file";
            }
        }
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            if (namesSameFile(output.path, outputs[j].path)) {
                return output.option + " and " + outputs[j].option + " name the same file";
            }
        }
    }
    return "";
}

// ---------------------------------------------------------------- saving safely

bool beginSafeSave(SafeSave& save, const std::string& target) {
    save.target = target.empty() ? "" : resolvedTarget(target);
    save.tempPath.clear();
    save.stream = TextStream{nullptr, true, false};
    if (save.target.empty() || !writeAllowed(save.target)) return false;
    struct stat info {};
    if (stat(save.target.c_str(), &info) == 0) {
        // An existing file must be a regular one that could be opened for writing: a directory,
        // a pipe, a device or a write-protected file is not saved over.
        if (!S_ISREG(info.st_mode) || access(save.target.c_str(), W_OK) != 0) return false;
    }
    removeStaleTemporaries(save.target);
    std::string pattern = tempPrefix(save.target) + "XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    save.tempPath = pattern;
    watchTemporary(save.tempPath);
    setSaveMode(fd, save.target);
    save.stream.file = fdopen(fd, "wb");
    if (save.stream.file == nullptr) {
        close(fd);
        std::remove(save.tempPath.c_str());
        stopWatchingTemporary();
        return false;
    }
    return true;
}

bool finishSafeSave(SafeSave& save) {
    bool ok = !save.stream.failed;
    if (std::fflush(save.stream.file) != 0 || std::ferror(save.stream.file)) ok = false;
    // On disk before the rename: a crash right after it finds the whole new file, not an empty
    // one.
    if (ok && !save.tempPath.empty() && fsync(fileno(save.stream.file)) != 0) ok = false;
    if (std::fclose(save.stream.file) != 0) ok = false;
    save.stream.file = nullptr;
    if (save.tempPath.empty()) return ok;
    if (ok && std::rename(save.tempPath.c_str(), save.target.c_str()) != 0) ok = false;
    if (!ok) std::remove(save.tempPath.c_str());
    stopWatchingTemporary();
    if (ok) syncDirectoryOf(save.target);
    return ok;
}

// The save of saveTextFile and saveBinaryFile: `fill` writes the content into the stream.
template <typename Fill>
static int saveSafely(const std::string& fileName, Fill fill) {
    SafeSave save;
    if (!beginSafeSave(save, fileName)) {
        reportFileError(FILE_CANNOT_OPEN, fileName);
        return 1;
    }
    fill(save.stream);
    if (!finishSafeSave(save)) {
        reportFileError(FILE_WRITE_ERROR, fileName);
        return 1;
    }
    return 0;
}

int saveTextFile(const std::string& fileName, void (*write)(TextStream& stream)) {
    return saveSafely(fileName, write);
}

int saveBinaryFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    return saveSafely(fileName, [&bytes](TextStream& stream) {
        stream.crlf = false;
        streamWrite(stream, bytes.data(), bytes.size());
    });
}

void confineWritesTo(const std::string& directory) {
    writeRoot.clear();
    if (directory.empty()) return;
    char* real = realpath(directory.c_str(), nullptr);
    // A directory that cannot be resolved confines writes to nowhere.
    writeRoot = real != nullptr ? real : "/nonexistent-dorv-write-root";
    std::free(real);
}
