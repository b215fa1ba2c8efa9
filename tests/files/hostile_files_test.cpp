// Files as an attacker or an accident hands them over: pipes and devices in place of files,
// files cut short, nets bigger than the machine, empty names and dangling links as outputs,
// saves interrupted by signals or by a kill. Every refusal reports the program's own message at
// once and leaves definition, net, weights and pattern sets as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "file_support.h"
#include "files/logbook.h"
#include "files/net_file.h"
#include "files/netdef_file.h"
#include "files/text_io.h"

using namespace filetest;

namespace {

// Everything a refused file must leave alone.
struct ProgramSnapshot {
    NetSnapshot net;
    std::vector<std::vector<uint8_t>> train, input;
    int trainCount, inputCount;
};

std::vector<std::vector<uint8_t>> bitsOf(const PatternSet& set) {
    std::vector<std::vector<uint8_t>> bits;
    for (int p = 0; p < set.count; ++p)
        bits.push_back(set.patterns[p].bits);
    return bits;
}

ProgramSnapshot snapshotProgram() {
    return {snapshotNet(), bitsOf(trainSet), bitsOf(inputSet), trainSet.count, inputSet.count};
}

void expectUnchanged(const ProgramSnapshot& before, const std::string& what) {
    const ProgramSnapshot after = snapshotProgram();
    EXPECT_TRUE(after.net == before.net) << what;
    EXPECT_EQ(after.trainCount, before.trainCount) << what;
    EXPECT_EQ(after.inputCount, before.inputCount) << what;
    EXPECT_EQ(after.train, before.train) << what;
    EXPECT_EQ(after.input, before.input) << what;
    expectNetMatchesDefinition();
}

// Runs `read` on `path`; its result and its message (the path written as NAME).
struct Outcome {
    int result;
    std::string message;
};
template <typename Read>
Outcome capture(const std::string& path, Read read) {
    ::testing::internal::CaptureStderr();
    const int result = read(path);
    std::string message = ::testing::internal::GetCapturedStderr();
    const size_t at = message.find(path);
    if (!path.empty() && at != std::string::npos) message.replace(at, path.size(), "NAME");
    return {result, message};
}

// The three readers of the program, each on a name.
struct Reader {
    const char* what;
    int (*read)(const std::string&);
};
int readNetHere(const std::string& name) {
    NetShape shape = captureNetShape();
    return readNet(name, shape);
}
int readTrainSet(const std::string& name) {
    return readPatternFile(trainSet, name);
}
const Reader READERS[] = {{"pattern file", readTrainSet},
                          {"net definition", readNetDefinition},
                          {"net file", readNetHere}};

// A definition of `planes` planes per layer in 5 modules with sides 64 and masks 50: a tiny
// file for a net of more than 1.6 GB.
std::string hugeDefinition(int planes) {
    std::string text = "5\n1 64 1\n";
    for (int layer = 1; layer <= 10; ++layer)
        text += std::to_string(planes) + " 64 50\n";
    return text + "0.01\n2\n6 2 2 2 2 \n99 9999 9999 9999 9999 ";
}

// The current net as writeNet writes it.
std::string savedNetText() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("dorv-net-" + std::to_string(getpid()));
    EXPECT_EQ(writeNet(path.string()), 0);
    std::string text = readBytes(path);
    std::filesystem::remove(path);
    return text;
}

size_t entriesIn(const std::filesystem::path& dir) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                             std::filesystem::directory_iterator()));
}

}  // namespace

TEST(HostileFiles, PipesAndDirectoriesAreRefusedAtOnceByEveryReader) {
    resetProgramState();
    const std::filesystem::path dir = scratchDir();
    // A pipe nobody writes into would hold a blocking open for ever; one whose writer waits
    // is no file either.
    const std::filesystem::path fifo = dir / "P";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Reader& reader : READERS) {
        for (const std::filesystem::path& path : {fifo, dir}) {
            const ProgramSnapshot before = snapshotProgram();
            const auto start = std::chrono::steady_clock::now();
            const Outcome outcome = capture(path.string(), reader.read);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
            EXPECT_EQ(outcome.result, 1) << reader.what;
            EXPECT_EQ(outcome.message, "I can't open NAME file.\n") << reader.what;
            expectUnchanged(before, reader.what);
        }
    }
    // Also while a writer holds the pipe open and has written a whole pattern file.
    const int writer = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const std::string file = patternFile(8, 8, 1, std::string(9, '\x11'));
    ASSERT_EQ(write(writer, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    EXPECT_EQ(capture(fifo.string(), readTrainSet).message, "I can't open NAME file.\n");
    close(writer);
}

TEST(HostileFiles, OutputsThatCannotBeOpenedNowAreRefusedAtOnce) {
    resetProgramState();
    const std::filesystem::path dir = scratchDir();
    const std::filesystem::path fifo = dir / "P";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A pipe without a reader, and an empty name: "I can't open", never a wait or a writing
    // error; nothing is left in the directory.
    for (const std::string& name : {fifo.string(), std::string()}) {
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = capture(name, writeNet);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(outcome.result, 1);
        EXPECT_EQ(outcome.message,
                  name.empty() ? "I can't open  file.\n" : "I can't open NAME file.\n");
        TextStream log;
        EXPECT_FALSE(openLogbook(log, name));
    }
    EXPECT_EQ(entriesIn(dir), 1u);
    // A device is no file to save or append to either.
    EXPECT_EQ(capture("/dev/null", writeNetDefinition).message, "I can't open NAME file.\n");
    TextStream log;
    EXPECT_FALSE(openLogbook(log, "/dev/null"));
}

TEST(HostileFiles, ADanglingLinkAsOutputCreatesTheFileItNames) {
    resetProgramState();
    const std::filesystem::path dir = scratchDir();
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_symlink("real/N.NET", dir / "L.NET");
    std::filesystem::create_symlink("real/L.LOG", dir / "L.LOG");
    std::filesystem::create_symlink("L.NET", dir / "LL.NET");  // a chain of two links
    std::filesystem::create_symlink("nowhere/N.NET", dir / "B.NET");
    ASSERT_EQ(writeNet((dir / "LL.NET").string()), 0);
    TextStream log;
    ASSERT_TRUE(openLogbook(log, (dir / "L.LOG").string()));
    streamPrintf(log, "line\n");
    ASSERT_TRUE(closeLogbook(log));
    for (const char* link : {"L.NET", "LL.NET", "L.LOG"})
        EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
    EXPECT_EQ(readBytes(dir / "real" / "N.NET"), savedNetText());
    EXPECT_EQ(readBytes(dir / "real" / "L.LOG"), "line\r\n");
    EXPECT_EQ(entriesIn(dir / "real"), 2u);
    // A link into a directory that does not exist cannot be saved through; the link stays.
    EXPECT_EQ(capture((dir / "B.NET").string(), writeNet).message, "I can't open NAME file.\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "B.NET"));
}

TEST(HostileFiles, ANetFileCutInItsLastNumberIsRefused) {
    resetProgramState();
    const std::filesystem::path dir = scratchDir();
    const std::string whole = savedNetText();
    // The file ends "...<last weight>\r\n": cut inside the last number, or only its line end
    // gone.
    const size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
    for (size_t cut : {lastLine + 1, whole.size() - 5, whole.size() - 2}) {
        writeBytes(dir / "C.NET", whole.substr(0, cut));
        const ProgramSnapshot before = snapshotProgram();
        const Outcome outcome = capture((dir / "C.NET").string(), readNetHere);
        EXPECT_EQ(outcome.result, 1) << cut;
        EXPECT_EQ(outcome.message, "NAME file reading error.\n") << cut;
        expectUnchanged(before, "cut at " + std::to_string(cut));
    }
    // Without the carriage return, or with blanks after the last line end, it is whole.
    for (const std::string& text : {whole.substr(0, whole.size() - 2) + "\n", whole + "  "}) {
        writeBytes(dir / "C.NET", text);
        EXPECT_EQ(capture((dir / "C.NET").string(), readNetHere).result, 0);
    }
}

TEST(HostileFiles, ANetBiggerThanTheMachineIsRefusedBeforeItIsBuilt) {
    resetProgramState();
    const std::filesystem::path dir = scratchDir();
    writeBytes(dir / "BIG.NDF", hugeDefinition(200));
    NetDefinition big = netDefinition;
    ASSERT_TRUE(peekNetDefinition((dir / "BIG.NDF").string(), big));
    const int64_t figure = netMemoryBytes64(big);
    EXPECT_GT(figure, int64_t{1600} * 1000 * 1000);
    // A net file of that structure: its header, and no weights (they are never reached).
    writeBytes(
        dir / "BIG.NET", "5\n1 64 1 2\n" + [] {
            std::string lines;
            for (int layer = 1; layer <= 10; ++layer)
                lines += "200 64 50 2\n";
            return lines;
        }() + "0.01\n2\n6 2 2 2 2 \n99 9999 9999 9999 9999 \n");

    int64_t (*realProbe)() = availableMemoryProbe;
    availableMemoryProbe = [] { return int64_t{1000} * 1000 * 1000; };
    const std::string expected = "There is not enough memory for the net of NAME file: it needs " +
                                 std::to_string(figure) + " bytes. Please prepare more memory.\n";
    const struct {
        const char* file;
        int (*read)(const std::string&);
    } loads[] = {{"BIG.NDF", readNetDefinition}, {"BIG.NET", readNetHere}};
    for (const auto& [file, read] : loads) {
        const ProgramSnapshot before = snapshotProgram();
        const Outcome outcome = capture((dir / file).string(), read);
        EXPECT_EQ(outcome.result, 1) << file;
        EXPECT_EQ(outcome.message, expected) << file;
        expectUnchanged(before, file);
    }
    // Start-up's reading refuses it before building anything, and start-up then builds the
    // default structure as after any failed definition.
    freeNet(captureNetShape());
    setEngineStartValues();
    const NetDefinition startValues = netDefinition;
    const Outcome startup = capture((dir / "BIG.NDF").string(), loadStartupNetDefinition);
    EXPECT_EQ(startup.result, 1);
    EXPECT_EQ(startup.message, expected);
    EXPECT_EQ(std::memcmp(&netDefinition, &startValues, sizeof netDefinition), 0);
    EXPECT_TRUE(net.modules[1].excitatory.empty());
    // A net that fits is loaded as before.
    writeBytes(dir / "SMALL.NDF", hugeDefinition(1));
    EXPECT_EQ(capture((dir / "SMALL.NDF").string(), loadStartupNetDefinition).result, 0);
    availableMemoryProbe = realProbe;
    EXPECT_GT(availableMemoryBytes(), 0);  // MemAvailable is read on Linux
}

// ---------------------------------------------------------------- interrupted saves

TEST(HostileFiles, ASignalDuringASaveRemovesItsTemporaryFile) {
    resetProgramState();
    const std::filesystem::path dir = scratchDir();
    const std::filesystem::path target = dir / "S.NET";
    writeBytes(target, "previous");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Half a net written, then the signal arrives in the middle of the save.
            static int pending;
            pending = signal;
            saveTextFile(target.string(), [](TextStream& stream) {
                streamPrintf(stream, "%s\n", std::string(100000, '1').c_str());
                std::fflush(stream.file);
                raise(pending);
                streamPrintf(stream, "never\n");
            });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        EXPECT_EQ(readBytes(target), "previous");
        EXPECT_EQ(entriesIn(dir), 1u) << "a temporary file is left after signal " << signal;
    }
}

TEST(HostileFiles, ASaveRemovesTheTemporariesOfKilledSaves) {
    resetProgramState();
    const std::filesystem::path dir = scratchDir();
    // A save killed with SIGKILL cannot clean up: its temporary file stays...
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        saveTextFile((dir / "K.NET").string(), [](TextStream& stream) {
            streamPrintf(stream, "partial\n");
            std::fflush(stream.file);
            raise(SIGKILL);
        });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(entriesIn(dir), 1u);
    const std::string stale = std::filesystem::directory_iterator(dir)->path().filename();
    EXPECT_EQ(stale.rfind("K.NET.dorvsave-" + std::to_string(child) + "-", 0), 0u) << stale;
    // ...and files that are not its own, or belong to a running process, are left alone.
    const std::string live = "K.NET.dorvsave-1-abcdef";  // init runs
    for (const std::string& name :
         {live, std::string("K.NET.backup"), std::string("X.NET.dorvsave-99999999-x")})
        writeBytes(dir / name, "keep");
    // The next save of the same target removes the killed save's temporary file.
    ASSERT_EQ(writeNet((dir / "K.NET").string()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / stale));
    EXPECT_EQ(readBytes(dir / "K.NET"), savedNetText());
    EXPECT_EQ(entriesIn(dir), 4u);
}

TEST(HostileFiles, WritesCanBeConfinedToADirectory) {
    resetProgramState();
    const std::filesystem::path dir = scratchDir();
    std::filesystem::create_directory(dir / "inside");
    std::filesystem::create_symlink("../outside.NET", dir / "inside" / "OUT.NET");
    confineWritesTo((dir / "inside").string());
    EXPECT_EQ(capture((dir / "inside" / "IN.NET").string(), writeNet).result, 0);
    for (const std::filesystem::path& path : {dir / "X.NET", dir / "inside" / "OUT.NET"}) {
        EXPECT_EQ(capture(path.string(), writeNet).message, "I can't open NAME file.\n");
        TextStream log;
        EXPECT_FALSE(openLogbook(log, path.string()));
    }
    confineWritesTo("");
    EXPECT_EQ(capture((dir / "X.NET").string(), writeNet).result, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "outside.NET"));
}
