// Files of the program: the number scanner of the definition and net readers, the text stream
// every writer prints through (line feeds become carriage return plus line feed in text files),
// and saving through a temporary file so that a failed save never destroys the previous file,
// for text files and for binary ones (the pattern files) alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Opens a file for binary reading; null when it cannot be opened, and for anything but a regular
// file (a directory, a pipe, a device), which is refused at once: opening never waits for a
// writer.
std::FILE* openFileForReading(const std::string& fileName);
// Opens a file for appending (created when missing); null when it cannot be opened. Like a save,
// it follows a symbolic link (creating the file a dangling link names), never waits, and appends
// only to a regular file: a pipe, a device or a directory is refused at once.
std::FILE* openFileForAppending(const std::string& fileName);

// ---------------------------------------------------------------- reading numbers
// Values are decimal numbers after any amount of white space; the layout of lines does not
// matter, so carriage returns are white space like line feeds.
struct NumberReader {
    std::FILE* file = nullptr;
    bool lastEndedFile = false;  // the last number read was ended by the end of the file
};

// A number reader over a file opened for reading, closed when it goes out of scope.
struct NumberFile {
    NumberReader reader;
    explicit NumberFile(const std::string& fileName);
    ~NumberFile();
    NumberFile(const NumberFile&) = delete;
    NumberFile& operator=(const NumberFile&) = delete;
    bool isOpen() const { return reader.file != nullptr; }
};

// A 16-bit integer with any number of digits; false when it is missing, malformed or does not
// fit 16 bits.
bool readInteger(NumberReader& reader, int16_t& value);
// A finite single-precision number in fixed or exponent notation; false when it is missing,
// malformed or out of the float range.
bool readFloat(NumberReader& reader, float& value);

// ---------------------------------------------------------------- writing text
struct TextStream {
    std::FILE* file = nullptr;
    bool crlf = false;    // write each line feed as carriage return plus line feed
    bool failed = false;  // a write reported failure
};

// printf into the stream; marks the stream failed when the write fails.
void streamPrintf(TextStream& stream, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Writes `size` bytes exactly as they are (no line end conversion); marks the stream failed when
// the write fails.
void streamWrite(TextStream& stream, const void* bytes, size_t size);

// ---------------------------------------------------------------- a command's outputs
// A file a command reads or writes, with the option or the word that names it ("--out").
struct NamedFile {
    std::string option;
    std::string path;
};

// Why a command's outputs cannot be written as asked; empty when they can. Refused: an output
// that is, or links to, one of the inputs or another output ("--out and --train name the same
// file"), a directory, and anything but a regular file or a new name (a pipe, a device, a
// socket, a chain of links without end). A dangling link is a new name: the save creates the
// file it names. Empty names are left to the save, which cannot open them. The commands check
// this before any work, as bad usage.
std::string refusedOutput(const std::vector<NamedFile>& inputs,
                          const std::vector<NamedFile>& outputs);
// True when `a` and `b` name the same file: the same file on disk (links and hard links
// followed), or, for names that do not exist yet, the same path once links and "." and ".."
// are resolved.
bool namesSameFile(const std::string& a, const std::string& b);

// ---------------------------------------------------------------- saving safely
// A file written beside its target, flushed to disk and renamed over it only when every write
// succeeded, so the old file stays whole until the new one is complete. Only a regular file or a
// new name is saved: a directory, a pipe, a device or a socket is refused at once (no open
// waits). A symbolic link is followed to the file it names, which is created when the link
// dangles. The temporary file is named after the target and the process
// (TARGET.dorvsave-PID-XXXXXX): SIGINT, SIGTERM and SIGHUP during the save remove it, and a later
// save of the same target removes those left by processes that no longer run (killed ones).
struct SafeSave {
    std::string target;    // the file written: the caller's name, or the file a link names
    std::string tempPath;  // the temporary file in the target's directory (empty: direct)
    TextStream stream;     // CR+LF line ends for streamPrintf
};

// Creates the temporary file; false when it cannot be created, when the name is empty, or when
// the target exists and is not a regular file that could be opened for writing.
bool beginSafeSave(SafeSave& save, const std::string& target);
// Closes the temporary file and renames it over the target (a direct save is only closed);
// false (and the temporary file removed, the target untouched) when any write, the close or the
// rename failed.
bool finishSafeSave(SafeSave& save);
// Saves `fileName` safely with `write` filling the stream: 0 on success, 1 after reporting
// "I can't open" (the file cannot be created) or the writing error.
int saveTextFile(const std::string& fileName, void (*write)(TextStream& stream));
// Saves `bytes` to `fileName` exactly as they are, through the same safe save and with the same
// results and messages as saveTextFile.
int saveBinaryFile(const std::string& fileName, const std::vector<uint8_t>& bytes);

// For runs that drive the program at random: when `directory` is not empty, every save and every
// logbook append outside it (after following links) is refused as a file that cannot be opened.
void confineWritesTo(const std::string& directory);
