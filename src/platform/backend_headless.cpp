// The headless backend: no window; input comes from a script replayed against a virtual clock,
// so a run gives the same pixels and the same timings every time.
//
// Sections: state, script parsing, script loading, backend operations.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/backend.h"
#include "platform/day_clock.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/script.h"
#include "platform/textscreen.h"

namespace {

// ---------------------------------------------------------------- state
// The calendar starts at 2026-01-01 09:00:00 UTC, the timer at 9 o'clock, whatever the host.
constexpr long long CALENDAR_BASE_SECONDS = 1767258000;
constexpr uint32_t DAY_BASE_MS = 9 * 3600 * 1000;
constexpr uint32_t MS_PER_DAY = 24 * 3600 * 1000;
constexpr int CLICK_STEP_MS = 20;  // a scripted click: move, press 20 ms later, release 20 later

struct Headless {
    bool open = false;       // backendOpen was called
    uint64_t now = 0;        // the virtual clock in milliseconds
    bool realClock = false;  // dorv-batch: the system clock in place of the virtual one
    bool hasMouse = true;    // test hook: start-up's mouse check
    bool hasDisplay = true;  // test hook: start-up's graphics check
};

constexpr uint64_t NOT_EXHAUSTED = ~uint64_t{0};
constexpr uint64_t EXHAUSTED_GRACE_MS = 1000;

struct Script {
    bool loaded = false;                        // a script drives the run (polls may end it)
    std::vector<ScriptEvent> events;            // in order of delivery
    size_t next = 0;                            // the next event to deliver
    size_t keyOffset = 0;                       // bytes of the next KEYS event already delivered
    uint64_t exhaustedSinceMs = NOT_EXHAUSTED;  // first idle poll after the last event
};

Headless headless;
Script script;

// ---------------------------------------------------------------- script parsing
[[noreturn]] void badLine(int lineNumber, const std::string& line, const char* why) {
    throw std::invalid_argument("script line " + std::to_string(lineNumber) + ": " + why + ": " +
                                line);
}

bool parseInt(std::string_view token, long long& value) {
    if (token.empty()) return false;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size();
}

int parseButton(std::string_view token) {
    if (token == "left") return 1;
    if (token == "right") return 2;
    return 0;
}

std::string trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

struct ParsedLine {
    std::string command;             // first word
    std::vector<std::string> words;  // the words after it
    std::string rest;                // everything after the command and one blank
};

ParsedLine splitLine(const std::string& line) {
    ParsedLine parsed;
    std::istringstream in(line);
    in >> parsed.command;
    std::string word;
    while (in >> word)
        parsed.words.push_back(word);
    size_t start = line.find(parsed.command) + parsed.command.size();
    if (start < line.size()) parsed.rest = line.substr(start + 1);
    if (!parsed.rest.empty() && parsed.rest.back() == '\r') parsed.rest.pop_back();
    return parsed;
}

// Reads the numbers of a numeric command, each within [low, high].
std::vector<long long> numbers(const ParsedLine& parsed, size_t count, long long low,
                               long long high, int lineNumber, const std::string& line) {
    if (parsed.words.size() < count) badLine(lineNumber, line, "missing argument");
    std::vector<long long> values(count);
    for (size_t i = 0; i < count; ++i) {
        if (!parseInt(parsed.words[i], values[i]) || values[i] < low || values[i] > high) {
            badLine(lineNumber, line, "bad number");
        }
    }
    return values;
}

void parseLine(const std::string& line, int lineNumber, uint64_t& time,
               std::vector<ScriptEvent>& events) {
    ParsedLine parsed = splitLine(line);
    const std::string& command = parsed.command;
    auto add = [&](uint64_t at, ScriptAction action) -> ScriptEvent& {
        ScriptEvent& event = events.emplace_back();
        event.atMs = at;
        event.action = action;
        return event;
    };
    size_t expectedWords = 0;
    if (command == "wait") {
        time += static_cast<uint64_t>(numbers(parsed, 1, 0, 1LL << 40, lineNumber, line)[0]);
        expectedWords = 1;
    } else if (command == "move" || command == "click" || command == "tap") {
        auto xy = numbers(parsed, 2, -32768, 32767, lineNumber, line);
        ScriptEvent& move = add(time, ScriptAction::MOVE);
        move.x = static_cast<int>(xy[0]);
        move.y = static_cast<int>(xy[1]);
        expectedWords = 2;
        if (command == "click") {
            int button = parsed.words.size() > 2 ? parseButton(parsed.words[2]) : 1;
            if (button == 0) badLine(lineNumber, line, "button must be left or right");
            add(time + CLICK_STEP_MS, ScriptAction::PRESS).button = button;
            time += 2 * CLICK_STEP_MS;
            add(time, ScriptAction::RELEASE).button = button;
            expectedWords = parsed.words.size() > 2 ? 3 : 2;
        } else if (command == "tap") {
            int button = parsed.words.size() > 2 ? parseButton(parsed.words[2]) : 1;
            if (button == 0) badLine(lineNumber, line, "button must be left or right");
            add(time, ScriptAction::PRESS).button = button;
            add(time, ScriptAction::RELEASE).button = button;
            expectedWords = parsed.words.size() > 2 ? 3 : 2;
        }
    } else if (command == "wheel") {
        add(time, ScriptAction::WHEEL).notches =
            static_cast<int>(numbers(parsed, 1, -1000, 1000, lineNumber, line)[0]);
        expectedWords = 1;
    } else if (command == "press" || command == "release") {
        int button = parsed.words.empty() ? 0 : parseButton(parsed.words[0]);
        if (button == 0) badLine(lineNumber, line, "button must be left or right");
        add(time, command == "press" ? ScriptAction::PRESS : ScriptAction::RELEASE).button = button;
        expectedWords = 1;
    } else if (command == "key" || command == "ext") {
        auto code = static_cast<char>(numbers(parsed, 1, 0, 255, lineNumber, line)[0]);
        add(time, ScriptAction::KEYS).text =
            command == "key" ? std::string(1, code) : std::string{'\0', code};
        expectedWords = 1;
    } else if (command == "type") {
        if (parsed.rest.empty()) badLine(lineNumber, line, "nothing to type");
        add(time, ScriptAction::KEYS).text = parsed.rest;
        return;
    } else if (command == "shot" || command == "textshot") {
        std::string path = trimmed(parsed.rest);
        if (path.empty()) badLine(lineNumber, line, "missing path");
        add(time, command == "shot" ? ScriptAction::SCREENSHOT : ScriptAction::TEXT_SCREENSHOT)
            .text = path;
        return;
    } else if (command == "close") {
        add(time, ScriptAction::CLOSE);
    } else {
        badLine(lineNumber, line, "unknown command");
    }
    if (parsed.words.size() != expectedWords) badLine(lineNumber, line, "too many arguments");
}

// ---------------------------------------------------------------- script delivery
void (*eventHook)(const ScriptEvent& event) = nullptr;

void saveShot(const ScriptEvent& event) {
    std::filesystem::path path(event.text);
    if (path.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    bool saved = event.action == ScriptAction::SCREENSHOT ? saveScreenshot(event.text)
                                                          : saveTextScreenshot(event.text);
    if (!saved) throw std::runtime_error("cannot write screenshot " + event.text);
}

// One keystroke of a KEYS event: a byte, or 0 and the scan code that follows it.
void takeKeystroke(const ScriptEvent& scripted, BackendEvent& event) {
    const std::string& text = scripted.text;
    event.kind = BackendEventKind::KEY_BYTES;
    event.bytes[0] = static_cast<uint8_t>(text[script.keyOffset]);
    event.byteCount = 1;
    if (event.bytes[0] == 0 && script.keyOffset + 1 < text.size()) {
        event.bytes[1] = static_cast<uint8_t>(text[script.keyOffset + 1]);
        event.byteCount = 2;
    }
    script.keyOffset += event.byteCount;
    if (script.keyOffset >= text.size()) {
        script.keyOffset = 0;
        ++script.next;
    }
}

// Turns the next due script event into a backend event; screenshots are taken here and give no
// event. False when no event is due.
bool takeDueEvent(BackendEvent& event) {
    while (script.next < script.events.size()) {
        const ScriptEvent& scripted = script.events[script.next];
        if (scripted.atMs > headless.now) return false;
        if (eventHook != nullptr && script.keyOffset == 0) eventHook(scripted);
        event = BackendEvent{};
        switch (scripted.action) {
            case ScriptAction::MOVE:
                event.kind = BackendEventKind::MOUSE_MOVE;
                event.x = scripted.x;
                event.y = scripted.y;
                break;
            case ScriptAction::PRESS:
            case ScriptAction::RELEASE:
                event.kind = BackendEventKind::MOUSE_BUTTON;
                event.button = scripted.button;
                event.down = scripted.action == ScriptAction::PRESS;
                break;
            case ScriptAction::WHEEL:
                event.kind = BackendEventKind::MOUSE_WHEEL;
                event.y = scripted.notches;
                break;
            case ScriptAction::KEYS:
                if (scripted.text.empty()) break;
                takeKeystroke(scripted, event);
                return true;
            case ScriptAction::SCREENSHOT:
            case ScriptAction::TEXT_SCREENSHOT:
                ++script.next;
                saveShot(scripted);
                continue;
            case ScriptAction::CLOSE:
                event.kind = BackendEventKind::CLOSE;
                break;
        }
        ++script.next;
        if (scripted.action != ScriptAction::KEYS) return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- script loading
std::vector<ScriptEvent> parseScript(const std::string& text) {
    std::vector<ScriptEvent> events;
    uint64_t time = 0;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string content = trimmed(line);
        if (content.empty() || content[0] == '#') continue;
        parseLine(content, lineNumber, time, events);
    }
    return events;
}

void setScriptEventHook(void (*hook)(const ScriptEvent& event)) {
    eventHook = hook;
}

void loadScript(const std::vector<ScriptEvent>& events) {
    script.loaded = true;
    script.events = events;
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.atMs < b.atMs; });
    script.next = 0;
    script.keyOffset = 0;
    script.exhaustedSinceMs = NOT_EXHAUSTED;
    headless.now = 0;
    resetInputState();
}

void clearScript() {
    script = Script{};
    headless.now = 0;
    resetInputState();
}

bool scriptExhausted() {
    return script.loaded && script.next >= script.events.size();
}

uint64_t virtualMillis() {
    return headless.now;
}

// ---------------------------------------------------------------- backend operations
bool backendOpen(std::string& reason) {
    reason.clear();
    if (!headless.hasDisplay) {
        reason = "no display available";
        return false;
    }
    headless.open = true;
    return true;
}

void backendClose() {
    headless.open = false;
}

bool backendIsOpen() {
    return headless.open;
}

bool backendHasMouse() {
    return headless.hasMouse;
}

void simulateMissingDevices(bool mouse, bool display) {
    headless.hasMouse = !mouse;
    headless.hasDisplay = !display;
}

void useSystemClock(bool system) {
    headless.realClock = system;
}

// A poll that finds no event due advances the virtual clock by one millisecond.
bool backendPollEvent(BackendEvent& event) {
    if (script.loaded && takeDueEvent(event)) return true;
    ++headless.now;
    return false;
}

void backendPresent(const uint8_t*, const uint8_t[16][3]) {}

uint64_t backendMillis() {
    if (headless.realClock) {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
    return headless.now;
}

void backendSleepMs(int ms) {
    if (ms <= 0) return;
    if (headless.realClock) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    headless.now += static_cast<uint64_t>(ms);
}

long long backendCalendarSeconds() {
    if (headless.realClock) return static_cast<long long>(std::time(nullptr));
    return CALENDAR_BASE_SECONDS + static_cast<long long>(headless.now / 1000);
}

uint32_t backendMillisSinceMidnight() {
    if (headless.realClock) return millisSinceLocalMidnight();
    return static_cast<uint32_t>((DAY_BASE_MS + headless.now) % MS_PER_DAY);
}

bool backendShowsFrames() {
    return false;
}

void backendWarpPointer(int, int) {}

// A run whose script is exhausted ends once the program has gone on polling for input for a
// whole virtual second: by then it is waiting for input that will never come, while the polls
// it makes on its way there (waiting for a button release, draining the keyboard) still pass.
void backendIdle() {
    if (!scriptExhausted()) {
        script.exhaustedSinceMs = NOT_EXHAUSTED;
        return;
    }
    if (script.exhaustedSinceMs == NOT_EXHAUSTED) script.exhaustedSinceMs = headless.now;
    if (headless.now - script.exhaustedSinceMs >= EXHAUSTED_GRACE_MS) throw ScriptExhausted();
}
