#include "files/text_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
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

// The file a save writes: the target itself, or the file a symbolic link names, so that saving
// through a link updates the linked file instead of replacing the link.
std::string resolvedTarget(const std::string& target) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    char* real = realpath(target.c_str(), nullptr);
    if (real == nullptr) return target;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

}  // namespace

std::FILE* openFileForReading(const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    struct stat info {};
    if (file != nullptr && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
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

// ---------------------------------------------------------------- saving safely

bool beginSafeSave(SafeSave& save, const std::string& target) {
    save.target = resolvedTarget(target);
    save.tempPath.clear();
    struct stat info {};
    if (stat(save.target.c_str(), &info) == 0) {
        // An existing file must be one that could be opened for writing: a directory or a
        // write-protected file cannot be saved over.
        if (S_ISDIR(info.st_mode) || access(save.target.c_str(), W_OK) != 0) return false;
        if (!S_ISREG(info.st_mode)) {
            // A device or a pipe is written as it is; there is no file to replace.
            save.stream = TextStream{std::fopen(save.target.c_str(), "wb"), true, false};
            return save.stream.file != nullptr;
        }
    }
    std::string pattern = save.target + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    save.tempPath = pattern;
    setSaveMode(fd, save.target);
    save.stream = TextStream{fdopen(fd, "wb"), true, false};
    if (save.stream.file == nullptr) {
        close(fd);
        std::remove(save.tempPath.c_str());
        return false;
    }
    return true;
}

bool finishSafeSave(SafeSave& save) {
    bool ok = !save.stream.failed;
    if (std::fflush(save.stream.file) != 0 || std::ferror(save.stream.file)) ok = false;
    if (std::fclose(save.stream.file) != 0) ok = false;
    save.stream.file = nullptr;
    if (save.tempPath.empty()) return ok;
    if (ok && std::rename(save.tempPath.c_str(), save.target.c_str()) != 0) ok = false;
    if (!ok) std::remove(save.tempPath.c_str());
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
