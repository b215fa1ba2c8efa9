// The random-input run: the whole program, from its real start-up, driven by random pointer
// moves, clicks, held buttons and keys drawn from a seed, for a fixed number of events. At every
// pass of a mode's loop where new events came (no action is then under way) it checks that the
// program is in a known mode with a sound state (a net that matches its definition within the
// engine's ranges, sound pattern sets), and that when only plain pointer moves came since the
// last pass, the net, the patterns and the definition are as they were. The Exit command
// restarts the program and the run goes on.
//
// It stays harmless: the DOS shell runs /bin/true (random keys never reach a real shell), the
// program runs in a scratch directory that is also its home directory, and every save and
// logbook is confined to that directory (a dialog that wanders to "/" gets "I can't open").
//
// A short run is part of the suite. A long one, under the asan preset:
//   DORV_RANDOM_EVENTS=2000000 DORV_RANDOM_SEED=7 build/asan/tests/test_random
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/explorer.h"
#include "app/modal_loop.h"
#include "app/startup.h"
#include "app/structure_editor.h"
#include "app/tester.h"
#include "engine/net.h"
#include "engine/runs.h"
#include "files/patterns.h"
#include "files/text_io.h"
#include "panels/explorer_panel.h"
#include "panels/tester_panel.h"
#include "platform/graphics.h"
#include "platform/process.h"
#include "platform/script.h"

namespace {

uint64_t environmentNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 10);
}

// ---------------------------------------------------------------- random events
class EventMaker {
public:
    explicit EventMaker(uint64_t seed) : random_(seed) {}

    std::vector<ScriptEvent> make(size_t count) {
        std::vector<ScriptEvent> events;
        while (events.size() < count)
            addAction(events);
        events.resize(count);
        return events;
    }

private:
    std::mt19937_64 random_;
    uint64_t time_ = 0;

    int below(int n) { return static_cast<int>(random_() % static_cast<uint64_t>(n)); }

    // Points anywhere, but more often on the menu bar and its menus, where the commands are.
    void point(int& x, int& y) {
        x = below(640);
        y = below(4) == 0 ? below(20) : below(480);
    }

    void at(std::vector<ScriptEvent>& events, ScriptAction action, int x = 0, int y = 0,
            int button = 0, std::string text = "") {
        time_ += static_cast<uint64_t>(below(5) == 0 ? below(400) : below(40));
        events.push_back(ScriptEvent{time_, action, x, y, button, std::move(text)});
    }

    void addAction(std::vector<ScriptEvent>& events) {
        int x = 0, y = 0;
        point(x, y);
        const int kind = below(100);
        const int button = below(6) == 0 ? 2 : 1;
        if (kind < 3) {  // the pointer wanders for a while: a stretch that must act on nothing
            for (int moves = 10 + below(40); moves > 0; --moves) {
                point(x, y);
                at(events, ScriptAction::MOVE, x, y);
            }
        } else if (kind < 40) {
            at(events, ScriptAction::MOVE, x, y);
        } else if (kind < 55) {  // a click
            at(events, ScriptAction::MOVE, x, y);
            at(events, ScriptAction::PRESS, 0, 0, button);
            at(events, ScriptAction::RELEASE, 0, 0, button);
        } else if (kind < 65) {  // a touchpad's tap: press and release seen by one poll
            at(events, ScriptAction::MOVE, x, y);
            at(events, ScriptAction::PRESS, 0, 0, button);
            events.push_back(ScriptEvent{time_, ScriptAction::RELEASE, 0, 0, button, ""});
        } else if (kind < 75) {  // a held button, moved while held (a stepper, a drag)
            at(events, ScriptAction::MOVE, x, y);
            at(events, ScriptAction::PRESS, 0, 0, button);
            for (int moves = below(4); moves > 0; --moves) {
                point(x, y);
                at(events, ScriptAction::MOVE, x, y);
            }
            time_ += static_cast<uint64_t>(below(1500));
            at(events, ScriptAction::RELEASE, 0, 0, button);
        } else if (kind < 78) {  // both buttons
            at(events, ScriptAction::MOVE, x, y);
            at(events, ScriptAction::PRESS, 0, 0, 1);
            at(events, ScriptAction::PRESS, 0, 0, 2);
            at(events, ScriptAction::RELEASE, 0, 0, below(2) + 1);
            at(events, ScriptAction::RELEASE, 0, 0, 1);
            at(events, ScriptAction::RELEASE, 0, 0, 2);
        } else if (kind < 97) {
            at(events, ScriptAction::KEYS, 0, 0, 0, key());
        } else {  // a burst of typing, as of a command line typed where nothing listens
            std::string burst;
            for (int keys = 2 + below(12); keys > 0; --keys)
                burst += key();
            at(events, ScriptAction::KEYS, 0, 0, 0, burst);
        }
    }

    // A key: mostly the ones the program answers (Enter, Escape, Backspace, digits, letters,
    // the cursor and paging keys, F1), sometimes any byte.
    std::string key() {
        static const char* const special[] = {"\r", "\x1b", "\b", "\t", " ", ".", "-", "*"};
        static const int scans[] = {72, 80, 75, 77, 73, 81, 71, 79, 59, 60, 68, 83};
        const int kind = below(10);
        if (kind < 3) return special[below(8)];
        if (kind < 5) return std::string(1, static_cast<char>('0' + below(10)));
        if (kind < 7) return std::string(1, static_cast<char>('A' + below(26)));
        if (kind < 9) return std::string{'\0', static_cast<char>(scans[below(12)])};
        return std::string(1, static_cast<char>(1 + below(255)));
    }
};

// ---------------------------------------------------------------- checks before every event
struct StateSnapshot {
    std::vector<uint8_t> definition;
    std::vector<float> weights;
    std::vector<uint8_t> patterns;
    bool operator==(const StateSnapshot&) const = default;
};

void addSet(StateSnapshot& s, const PatternSet& set) {
    s.patterns.push_back(static_cast<uint8_t>(set.count));
    for (int p = 0; p < set.count; ++p) {
        const Pattern& pattern = set.patterns[p];
        s.patterns.insert(s.patterns.end(), pattern.bits.begin(), pattern.bits.end());
    }
}

StateSnapshot takeSnapshot() {
    StateSnapshot s;
    const auto* raw = reinterpret_cast<const uint8_t*>(&netDefinition);
    s.definition.assign(raw, raw + sizeof netDefinition);
    for (const ModuleStorage& m : net.modules) {
        s.weights.insert(s.weights.end(), m.excitatory.begin(), m.excitatory.end());
        s.weights.insert(s.weights.end(), m.inhibitory.begin(), m.inhibitory.end());
    }
    addSet(s, trainSet);
    addSet(s, inputSet);
    return s;
}

// The first fault found; the run stops there.
struct RunFault {
    std::string what;
};

struct Observer {
    size_t events = 0;            // events delivered
    size_t checks = 0;            // idle passes checked
    size_t eventsAtCheck = 0;     // events delivered at the last check
    int buttonsHeld = 0;          // buttons down after the last event
    bool actedSinceCheck = true;  // a press, release or key (or a held button) since the check
    bool haveSnapshot = false;
    StateSnapshot snapshot;
    std::string recent;         // the last events, for the report of a fault
    size_t modeChecks[3] = {};  // checks made in each mode
};
Observer observer;

void fault(const std::string& what) {
    // The screen as the fault found it, beside the run's files.
    saveScreenshot("random-fault.png");
    throw RunFault{what + " (before event " + std::to_string(observer.events) +
                   "; the last events: " + observer.recent + ")"};
}

// The work modes: the Explorer and the Tester with their panels, and the structure editor,
// which edits the definition in place and builds the net for it only on OK.
enum class Mode { EXPLORER, TESTER, STRUCTURE_EDITOR, UNKNOWN };

Mode modeOf(const ModeLoop& loop) {
    void (*panel)() = activePanel();
    if (loop.rows == EXPLORER_CLICK_ROWS && panel == drawExplorerPanel) return Mode::EXPLORER;
    if (loop.rows == TESTER_CLICK_ROWS && panel == drawTesterPanel) return Mode::TESTER;
    if (loop.rows == STRUCTURE_CLICK_ROWS &&
        (panel == drawExplorerPanel || panel == drawTesterPanel)) {
        return Mode::STRUCTURE_EDITOR;
    }
    return Mode::UNKNOWN;
}

void checkSound(Mode mode) {
    const NetDefinition& d = netDefinition;
    if (!netDefinitionInRange(d)) fault("the definition left the engine's ranges");
    if (mode == Mode::STRUCTURE_EDITOR) return;  // the net follows on OK
    if (net.inputSide != d.planeSize[0]) fault("the input layer does not match the definition");
    for (int m = 1; m <= d.numModules; ++m) {
        const ModuleStorage& s = net.modules[m];
        if (s.planes != d.planeNumber[2 * m] || s.sSide != d.planeSize[2 * m - 1] ||
            s.cSide != d.planeSize[2 * m] || s.maskSide != d.maskSize[2 * m - 1]) {
            fault("module " + std::to_string(m) + " does not match the definition");
        }
    }
    for (const PatternSet* set : {&trainSet, &inputSet}) {
        if (set->count < 0 || set->count > MAX_PATTERNS) fault("a pattern count is out of range");
        for (int p = 0; p < set->count; ++p) {
            const Pattern& pattern = set->patterns[p];
            if (pattern.bits.size() !=
                static_cast<size_t>(patternBytes(pattern.width, pattern.height))) {
                fault("a pattern's bitmap does not have its size");
            }
        }
    }
}

// Every event as it is delivered: what it may do, for the next check.
void onEvent(const ScriptEvent& event) {
    if (event.action == ScriptAction::SCREENSHOT || event.action == ScriptAction::TEXT_SCREENSHOT)
        return;
    static const char* const names[] = {"move",  "press", "release", "keys",
                                        "wheel", "",      "",        "close"};
    observer.recent += std::string(" ") + names[static_cast<int>(event.action)] + "@" +
                       std::to_string(event.x) + "," + std::to_string(event.y);
    if (observer.recent.size() > 300) observer.recent.erase(0, observer.recent.size() - 300);
    ++observer.events;
    if (event.action != ScriptAction::MOVE) observer.actedSinceCheck = true;
    if (event.action == ScriptAction::PRESS) observer.buttonsHeld |= event.button;
    if (event.action == ScriptAction::RELEASE) observer.buttonsHeld &= ~event.button;
}

// The start of a pass of a mode's loop, where no action is under way: a known mode, a sound
// state, and when only plain pointer moves came since the last pass (no button down, no run),
// the same net, patterns and definition.
void onIdlePass(const ClickLoop& loop) {
    const ModeLoop* modeLoop = runningModeLoop();
    if (modeLoop == nullptr || loop.rows != modeLoop->rows) return;  // a dialog's loop
    const Mode mode = modeOf(*modeLoop);
    if (mode == Mode::UNKNOWN) fault("the program is in no known mode");
    if (observer.events == observer.eventsAtCheck) return;  // nothing new came
    observer.eventsAtCheck = observer.events;
    ++observer.checks;
    checkSound(mode);
    ++observer.modeChecks[static_cast<int>(mode)];
    const bool running = trainingRunning || recognitionRunning || testerRunning;
    StateSnapshot now = takeSnapshot();
    if (observer.haveSnapshot && !observer.actedSinceCheck && !running &&
        !(now == observer.snapshot)) {
        fault(std::string("pointer moves changed ") +
              (now.definition != observer.snapshot.definition ? "the definition"
               : now.weights != observer.snapshot.weights     ? "the weights"
                                                              : "the patterns"));
    }
    observer.snapshot = std::move(now);
    observer.haveSnapshot = true;
    observer.actedSinceCheck = observer.buttonsHeld != 0 || running;
}

// ---------------------------------------------------------------- the run
struct RunResult {
    size_t events = 0;
    size_t checks = 0;
    size_t modeChecks[3] = {};
    int starts = 0;
    std::string fault;
};

RunResult randomRun(uint64_t seed, size_t count) {
    namespace fs = std::filesystem;
    const fs::path scratch =
        fs::path(DORV_BINARY_DIR) / "test-scratch" / ("random-" + std::to_string(seed));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    for (const char* name : {"t02.ndf", "t02.ptt", "t02i.ptt", "digits.ptt"})
        fs::copy_file(fs::path(DORV_SOURCE_DIR) / "data" / name, scratch / name);
    const fs::path home = fs::current_path();
    fs::current_path(scratch);
    setenv("HOME", scratch.c_str(), 1);
    setenv("SHELL", "/bin/true", 1);
    setenv("DORV_SEED", std::to_string(seed & 0xFFFF).c_str(), 1);
    confineWritesTo(scratch.string());

    std::vector<ScriptEvent> events = EventMaker(seed).make(count);
    // DORV_RANDOM_SHOTS=N: a screenshot every N events (random-NNNNNN.png in the scratch
    // directory), to see where a run went.
    // DORV_RANDOM_SHOTS_FROM=K: only from event K on.
    const uint64_t from = environmentNumber("DORV_RANDOM_SHOTS_FROM", 0);
    if (const uint64_t every = environmentNumber("DORV_RANDOM_SHOTS", 0); every > 0) {
        std::vector<ScriptEvent> shots;
        for (size_t i = 0; i < events.size(); ++i) {
            shots.push_back(events[i]);
            if (i % every == every - 1 && i + 1 >= from) {
                char name[32];
                std::snprintf(name, sizeof name, "random-%06zu.png", i + 1);
                shots.push_back(ScriptEvent{events[i].atMs, ScriptAction::SCREENSHOT, 0, 0, 0,
                                            (scratch / name).string()});
            }
        }
        events = std::move(shots);
    }
    observer = Observer{};
    setScriptEventHook(onEvent);
    clickLoopPassHook = onIdlePass;
    RunResult result;
    uint64_t offset = 0;  // virtual time of the events already delivered
    for (;;) {
        std::vector<ScriptEvent> rest;
        for (const ScriptEvent& e : events) {
            if (e.atMs < offset) continue;
            rest.push_back(e);
            rest.back().atMs -= offset;
        }
        if (rest.empty()) break;
        loadScript(rest);
        ++result.starts;
        try {
            if (graphicsModeOpen()) closeGraphicsMode();
            char name[] = "dorv";
            char ndf[] = "t02.ndf", train[] = "t02.ptt", input[] = "t02i.ptt";
            char* argv[] = {name, ndf, train, input, nullptr};
            runProgram(4, argv);
        } catch (const ScriptExhausted&) {
            break;
        } catch (const ProgramExit& e) {
            // The Exit command: the program starts again for the rest of the events.
            if (e.code != 0) {
                result.fault = "the program ended with exit code " + std::to_string(e.code);
                break;
            }
            offset += virtualMillis() + 1;
        } catch (const RunFault& f) {
            result.fault = f.what;
            break;
        }
    }
    setScriptEventHook(nullptr);
    clickLoopPassHook = nullptr;
    clearScript();
    confineWritesTo("");
    fs::current_path(home);
    result.events = observer.events;
    result.checks = observer.checks;
    std::copy(std::begin(observer.modeChecks), std::end(observer.modeChecks), result.modeChecks);
    return result;
}

}  // namespace

TEST(RandomInput, TheProgramSurvivesRandomEventsWithItsStateSound) {
    const uint64_t seed = environmentNumber("DORV_RANDOM_SEED", 20261212);
    const size_t count = environmentNumber("DORV_RANDOM_EVENTS", 50000);
    const RunResult result = randomRun(seed, count);
    std::printf(
        "random run: seed %llu, %zu events delivered in %d start(s), %zu checks (Explorer "
        "%zu, Tester %zu, structure editor %zu)\n",
        static_cast<unsigned long long>(seed), result.events, result.starts, result.checks,
        result.modeChecks[0], result.modeChecks[1], result.modeChecks[2]);
    EXPECT_EQ(result.fault, "") << "seed " << seed;
    EXPECT_GT(result.events, count / 2);
}
