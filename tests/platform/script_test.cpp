// The scripted headless backend: script parsing, the virtual clock, screenshots, the end of a
// run and the window's close button.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/script.h"

namespace {

// Gives each test the same start: no script, no close handler, a freshly opened graphics surface
// and a reset mouse driver. Surface state left over from an earlier test would otherwise leak into
// this one.
void openSurface() {
    clearScript();
    setWindowCloseHandler(nullptr);
    if (graphicsModeOpen()) closeGraphicsMode();
    ASSERT_EQ(openGraphicsMode(), 0);
    mouseDriverReset();
}

// The names table is indexed by the action's integer value, so its order follows ScriptAction's.
// Text bytes are printed as decimal numbers so that a zero byte stays visible. For example, "ext
// 80" carries the bytes 0 and 80 and prints as "345 keys 0 80".
std::string describe(const ScriptEvent& e) {
    static const char* names[] = {"move",  "press", "release",  "keys",
                                  "wheel", "shot",  "textshot", "close"};
    std::string text = std::to_string(e.atMs) + " " + names[static_cast<int>(e.action)];
    if (e.action == ScriptAction::MOVE)
        text += " " + std::to_string(e.x) + "," + std::to_string(e.y);
    if (e.action == ScriptAction::PRESS || e.action == ScriptAction::RELEASE) {
        text += " " + std::to_string(e.button);
    }
    if (e.action == ScriptAction::WHEEL) text += " " + std::to_string(e.notches);
    for (unsigned char c : e.text)
        text += " " + std::to_string(c);
    return text;
}

std::vector<std::string> describeAll(const std::string& script) {
    std::vector<std::string> lines;
    for (const ScriptEvent& e : parseScript(script))
        lines.push_back(describe(e));
    return lines;
}

// In this trace, a click at 265 puts the move at 265, the press at 285 and the release at 305,
// leaving the clock at 305. A tap puts all three at one time. Left is button 1 and right is 2,
// "type" joins its words with a space, and "ext" sends 0 before the code.
TEST(ParseScript, CommandsHappenAtTheScriptTime) {
    EXPECT_EQ(describeAll("# a comment\n"
                          "move 5 6\n"
                          "wait 265\n"
                          "press left\n"
                          "  release right  \n"
                          "click 10 20\n"
                          "click 1 2 right\n"
                          "tap 3 4\n"
                          "wheel -2\n"
                          "key 27\n"
                          "ext 80\n"
                          "type a b\n"
                          "shot out/x.png\n"
                          "textshot t.png\n"
                          "close\n"),
              (std::vector<std::string>{
                  "0 move 5,6", "265 press 1", "265 release 2", "265 move 10,20", "285 press 1",
                  "305 release 1", "305 move 1,2", "325 press 2", "345 release 2", "345 move 3,4",
                  "345 press 1", "345 release 1", "345 wheel -2", "345 keys 27", "345 keys 0 80",
                  "345 keys 97 32 98", "345 shot 111 117 116 47 120 46 112 110 103",
                  "345 textshot 116 46 112 110 103", "345 close"}));
}

// Each line breaks one rule: an unknown command, a missing, negative or non-numeric wait, too few
// or too many arguments, an unknown button name, or a key code past 255.
TEST(ParseScript, RefusesBadLines) {
    const char* bad[] = {"jump 1",       "wait",       "wait -1",  "wait 1x",      "move 1",
                         "press middle", "key 256",    "ext",      "click 1 2 up", "type",
                         "shot",         "move 1 2 3", "close now"};
    for (const char* line : bad) {
        EXPECT_THROW(parseScript(line), std::invalid_argument) << line;
    }
}

TEST(VirtualClock, EventsArriveAtTheirTime) {
    openSurface();
    loadScript(parseScript("wait 265\nmove 10 20\n"));
    int x = 0, y = 0, buttons = 0;
    uint64_t polledAt = 0;
    // The loop can only end because polls advance the virtual clock. The time is read just before
    // each poll, so polledAt is the time of the poll that delivered the move.
    while (x != 10) {
        polledAt = virtualMillis();
        mouseDriverState(x, y, buttons);
    }
    EXPECT_EQ(polledAt, 265u) << "delivered by the first poll at or after its time";
    clearScript();
}

TEST(VirtualClock, DelaysAdvanceByTheirLengthAndStillDeliverEvents) {
    openSurface();
    loadScript(parseScript("wait 100\npress left\nwait 1000\nrelease left\n"));
    uint64_t start = virtualMillis();
    // The press is due at 100, so it arrives while the 265 ms delay passes.
    delayMs(265);
    EXPECT_EQ(virtualMillis() - start, 265u);
    int x, y, buttons;
    mouseDriverState(x, y, buttons);
    EXPECT_EQ(buttons, 1) << "the press came during the delay";
    clearScript();
    // With no script left, a delay still advances the clock by exactly its length.
    start = virtualMillis();
    delayMs(65);
    EXPECT_EQ(virtualMillis() - start, 65u);
}

// The press and the release come in one pump, and that pump is a keyboard poll: the program's
// next mouse read still sees the button down once.
// Presses and releases that one poll sees together are clicks, each taken once, in order and at
// its own position, by whoever asks for the buttons; reading the state takes none of them.
TEST(VirtualClock, FastClicksAreTakenOnceEachWhereTheyHappened) {
    openSurface();
    loadScript(
        parseScript("tap 10 20\ntap 30 40 right\nmove 50 60\npress left\n"
                    "wait 10\nmove 0 0\n"));
    EXPECT_FALSE(keyboardHit());
    int x, y, buttons;
    mouseDriverState(x, y, buttons);
    EXPECT_EQ(buttons, 1) << "the state is the left button held now";
    const MousePresses first = mouseDriverTakePresses();
    const MousePresses second = mouseDriverTakePresses();
    const MousePresses third = mouseDriverTakePresses();
    const MousePresses held = mouseDriverTakePresses();
    EXPECT_EQ(first.buttons, 1);
    // Packing x and y into one number compares both at once: 10,20 gives 10020.
    EXPECT_EQ(first.x * 1000 + first.y, 10020);
    EXPECT_EQ(second.buttons, 2);
    EXPECT_EQ(second.x * 1000 + second.y, 30040);
    EXPECT_TRUE(first.fresh && second.fresh && third.fresh);
    EXPECT_EQ(third.buttons, 1);
    EXPECT_EQ(third.x * 1000 + third.y, 50060) << "a held press is where the pointer is";
    EXPECT_EQ(held.buttons, 1);
    EXPECT_FALSE(held.fresh) << "the same hold, seen again";
    clearScript();
}

TEST(ScriptEnd, OnlyAScriptedRunEndsWhenItsInputIsUsedUp) {
    openSurface();
    // Without a loaded script, however many polls come, none of them throws.
    for (int i = 0; i < 1000; ++i)
        pumpInput();  // no script: polls find nothing
    loadScript(parseScript("move 1 1\n"));
    int x, y, buttons;
    mouseDriverState(x, y, buttons);
    EXPECT_FALSE(keyboardHit()) << "an Escape poll does not end the run";
    EXPECT_TRUE(scriptExhausted());
    // The one event is used up, but this poll still returns normally; only a later one throws.
    EXPECT_NO_THROW(mouseDriverState(x, y, buttons)) << "polls on the way to a wait still pass";
    EXPECT_THROW(
        {
            for (;;)
                mouseDriverState(x, y, buttons);
        },
        ScriptExhausted);
    clearScript();
    // Clearing the script brings back polling that never throws.
    EXPECT_NO_THROW(mouseDriverState(x, y, buttons));
}

// The handler throws a code of its own, 42, so the test can tell it ran and not the default exit,
// which uses 0.
void closeByThrowing() {
    throw ProgramExit(42);
}

TEST(ScriptEnd, CloseRunsTheCloseHandlerOrExits) {
    openSurface();
    int x, y, buttons;
    loadScript(parseScript("close\n"));
    try {
        mouseDriverState(x, y, buttons);
        FAIL() << "close ignored";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 0) << "no handler: the program ends with 0";
    }
    setWindowCloseHandler(closeByThrowing);
    loadScript(parseScript("close\n"));
    try {
        mouseDriverState(x, y, buttons);
        FAIL() << "close ignored";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 42) << "the handler ran";
    }
    setWindowCloseHandler(nullptr);
    clearScript();
}

TEST(Screenshot, AScriptedShotWritesThePngOfTheSurface) {
    openSurface();
    std::string path = std::string(DORV_BINARY_DIR) + "/script_test/shot.png";
    // The old file is removed so that the check cannot pass on output left by an earlier run.
    std::filesystem::remove(path);
    setFillStyle(SOLID_FILL, 8);
    bar(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    loadScript(parseScript("wait 5\nshot " + path + "\n"));
    // Pumping until the script runs out makes the wait and the shot happen.
    EXPECT_THROW(for (;;) pumpInput(), ScriptExhausted);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(std::memcmp(header, "\x89PNG\r\n\x1a\n", 8), 0);
    // Reads a big-endian 32-bit number. The IHDR chunk follows the 8-byte PNG signature, with the
    // width at offset 16 and the height at offset 20.
    auto big = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(big(16), 640);
    EXPECT_EQ(big(20), 480);
    clearScript();
}

}  // namespace
