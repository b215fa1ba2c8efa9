// The emulated mouse driver, keyboard queue and frame composition.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/script.h"
#include "platform/textscreen.h"

namespace {

// A fresh headless surface filled with one colour, the driver reset, no script.
void openSurface(int colour) {
    // The script is cleared first so that no scripted input from an earlier test reaches the next
    // one. The test requires mouseDriverReset to return 2.
    clearScript();
    if (graphicsModeOpen()) closeGraphicsMode();
    ASSERT_EQ(openGraphicsMode(), 0);
    setFillStyle(SOLID_FILL, colour);
    bar(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    ASSERT_EQ(mouseDriverReset(), 2);
}

TEST(MouseDriver, HideAndShowNestLikeTheDriverCounter) {
    openSurface(0);
    EXPECT_FALSE(mouseDriverCursorVisible()) << "hidden after reset";
    // The cursor starts hidden. Two hides need two shows to undo. A show while already visible
    // does not carry over, since a single hide after it hides the cursor again.
    struct Step {
        void (*operation)();
        bool visible;
    } steps[] = {
        {mouseDriverShow, true},  {mouseDriverHide, false}, {mouseDriverHide, false},
        {mouseDriverShow, false}, {mouseDriverShow, true},  {mouseDriverShow, true},
        {mouseDriverHide, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].operation();
        EXPECT_EQ(mouseDriverCursorVisible(), steps[i].visible) << "after step " << i;
    }
}

TEST(MouseDriver, PositionStaysInsideTheRange) {
    openSurface(0);
    mouseDriverSetRange(0, 0, 629, 469);
    struct Case {
        int x, y, wantX, wantY;
    } cases[] = {
        {320, 240, 320, 240},
        {700, 500, 629, 469},
        {-5, -1, 0, 0},
        {629, 0, 629, 0},
    };
    for (const Case& c : cases) {
        mouseDriverSetPosition(c.x, c.y);
        int x, y, buttons;
        mouseDriverState(x, y, buttons);
        EXPECT_EQ(x, c.wantX) << "set " << c.x << "," << c.y;
        EXPECT_EQ(y, c.wantY) << "set " << c.x << "," << c.y;
    }
    // Narrowing the range pulls the cursor in; pointer moves are clamped too.
    mouseDriverSetRange(100, 50, 200, 60);
    int x, y, buttons;
    mouseDriverState(x, y, buttons);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 50);
    loadScript(parseScript("move 10 400\n"));
    mouseDriverState(x, y, buttons);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 60);
    clearScript();
}

TEST(Keyboard, KeystrokesArriveAsQueueBytes) {
    openSurface(0);
    // Each extended key arrives as a 0 byte followed by its code, and "type aB" gives one byte per
    // letter, making seven bytes in all.
    loadScript(parseScript("ext 72\ntype aB\nkey 13\next 59\n"));
    std::vector<int> bytes;
    for (int i = 0; i < 7; ++i)
        bytes.push_back(keyboardRead());
    EXPECT_EQ(bytes, (std::vector<int>{0, 72, 'a', 'B', 13, 0, 59}));
    EXPECT_FALSE(keyboardHit());
    clearScript();
}

TEST(Keyboard, AFullQueueDropsNewBytes) {
    openSurface(0);
    resetInputState();
    // The queue holds 256 bytes. Pushes 256..299 are dropped, so the last byte read is 255.
    for (int i = 0; i < 300; ++i)
        keyboardPush(static_cast<uint8_t>(i));
    int count = 0;
    int last = -1;
    while (keyboardHit()) {
        last = keyboardRead();
        ++count;
    }
    EXPECT_EQ(count, 256);
    EXPECT_EQ(last, 255) << "the oldest bytes are kept";
}

// A cursor exercising the four mask combinations on row 0, with its hot spot at (2, 1).
TEST(ComposeFrame, DrawsTheCursorFromItsMasksAtTheHotSpot) {
    openSurface(8);
    // The first 16 words are the screen (AND) mask and the next 16 the cursor (XOR) mask. Bit 15
    // is column 0, so 0x5000 sets columns 1 and 3. With the hot spot at (2, 1), cursor column 0
    // lands on x = 98. On the colour-8 surface, column 3 gives 8 XOR 15 = 7.
    uint16_t masks[32];
    std::fill(masks, masks + 16, 0xFFFF);
    std::fill(masks + 16, masks + 32, 0x0000);
    masks[0] = 0x3FFF;   // columns 0 and 1 cleared by the screen mask
    masks[16] = 0x5000;  // columns 1 and 3 inverted by the cursor mask
    mouseDriverSetCursor(masks, 2, 1);
    mouseDriverSetPosition(100, 50);
    mouseDriverShow();
    // Captured before composing, to prove the cursor never reaches the surface.
    std::vector<uint8_t> before(framebufferPixels(), framebufferPixels() + SCREEN_WIDTH * 480);
    std::vector<uint8_t> frame(SCREEN_WIDTH * SCREEN_HEIGHT);
    composeFrame(frame.data());
    const int row = 49 * SCREEN_WIDTH;  // cursor row 0 lies one line above the hot spot
    EXPECT_EQ(frame[row + 98], 0) << "AND 0, XOR 0: black";
    EXPECT_EQ(frame[row + 99], 15) << "AND 0, XOR 1: white";
    EXPECT_EQ(frame[row + 100], 8) << "AND 1, XOR 0: unchanged";
    EXPECT_EQ(frame[row + 101], 7) << "AND 1, XOR 1: inverted";
    EXPECT_EQ(frame[row + 97], 8) << "left of the cursor";
    EXPECT_EQ(std::memcmp(framebufferPixels(), before.data(), before.size()), 0)
        << "the cursor is never drawn into the surface";
    mouseDriverHide();
    composeFrame(frame.data());
    EXPECT_EQ(frame, before) << "a hidden cursor leaves the frame as the surface";
}

TEST(ComposeFrame, TheArrowTipIsAtThePointer) {
    openSurface(8);
    mouseDriverSetPosition(320, 240);
    mouseDriverShow();
    std::vector<uint8_t> frame(SCREEN_WIDTH * SCREEN_HEIGHT);
    composeFrame(frame.data());
    auto at = [&](int x, int y) { return frame[y * SCREEN_WIDTH + x]; };
    // The default arrow is drawn with a black outline at the pointer and white inside, and nothing
    // is drawn left of or above the tip.
    EXPECT_EQ(at(320, 240), 0) << "outline at the tip";
    EXPECT_EQ(at(321, 241), 15) << "white inside";
    EXPECT_EQ(at(319, 240), 8);
    EXPECT_EQ(at(320, 239), 8);
    mouseDriverHide();
}

TEST(ComposeFrame, TextScreenIsCentredWithTheMouseCellInverted) {
    openSurface(0);
    enterTextMode(25);
    textShowCursor(false);
    textPutCell(0, 0, ' ', 0x1F);
    mouseDriverSetTextCursor(0xFFFF, 0x7700);
    // The text is taken to start at y = 40. Cell (0, 0) has background 1. Under the shown mouse
    // cursor the frame shows 1 XOR 7, while the stored attribute stays 0x1F.
    mouseDriverSetPosition(4, 40 + 8);  // inside cell (0, 0); the text starts at y = 40
    std::vector<uint8_t> frame(SCREEN_WIDTH * SCREEN_HEIGHT);
    composeFrame(frame.data());
    EXPECT_EQ(frame[39 * SCREEN_WIDTH], 0) << "black band above the text";
    EXPECT_EQ(frame[40 * SCREEN_WIDTH], 1) << "blue background of cell (0, 0)";
    mouseDriverShow();
    composeFrame(frame.data());
    EXPECT_EQ(frame[40 * SCREEN_WIDTH], 1 ^ 7) << "background inverted under the mouse";
    EXPECT_EQ(textGetCell(0, 0).attribute, 0x1F) << "the cell itself is unchanged";
    mouseDriverHide();
    leaveTextMode();
}

TEST(Clock, TimerTicksFollowTheVirtualClock) {
    openSurface(0);
    uint32_t start = timerTicks();
    // Time is virtual: 10 seconds give 10 × 1,193,182 / 65,536 ≈ 182.07, truncated to 182 ticks.
    // Each 1,000 ms of delay adds one calendar second.
    delayMs(10000);
    EXPECT_EQ(timerTicks() - start, 182u) << "1193182 / 65536 ticks a second";
    long long seconds = calendarSeconds();
    delayMs(1000);
    EXPECT_EQ(calendarSeconds(), seconds + 1);
}

}  // namespace
