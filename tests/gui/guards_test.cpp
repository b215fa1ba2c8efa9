// The scoped guards of the two drawing disciplines: the hidden cursor and the kept settings.
#include <gtest/gtest.h>

#include "support/headless.h"

namespace {

bool sameSettings(const DrawSettings& a, const DrawSettings& b) {
    return a.colour == b.colour && a.fill.pattern == b.fill.pattern &&
           a.fill.colour == b.fill.colour && a.text.font == b.text.font &&
           a.text.direction == b.text.direction && a.text.size == b.text.size &&
           a.text.horiz == b.text.horiz && a.text.vert == b.text.vert;
}

// A routine that draws under both guards, nests a second pair, and leaves early or at its end.
void drawUnderGuards(bool early) {
    const CursorHidden hidden;
    const DrawSettingsKept kept;
    setColour(YELLOW);
    setFillStyle(SOLID_FILL, BLUE);
    const DrawSettings outer = saveDrawSettings();
    {
        const CursorHidden inner;
        const DrawSettingsKept innerKept;
        selectSmallFont(7, RIGHT_TEXT, BOTTOM_TEXT);
        setColour(GREEN);
    }
    EXPECT_FALSE(mouseDriverCursorVisible()) << "the inner guard showed the cursor";
    EXPECT_TRUE(sameSettings(saveDrawSettings(), outer)) << "the inner guard lost the outer's";
    if (early) return;
    outTextXY(10, 10, "x");
}

TEST(DrawingGuards, EveryPathGivesBackTheCursorAndSettingsAsFound) {
    openHeadlessDesktop();  // the cursor starts hidden, as after the driver's reset
    for (bool callerHides : {false, true}) {
        for (bool early : {false, true}) {
            if (!callerHides) showMouse();
            setColour(LIGHTRED);
            setFillStyle(SOLID_FILL, DARKGRAY);
            selectSmallFont(4, LEFT_TEXT, TOP_TEXT);
            const DrawSettings before = saveDrawSettings();
            drawUnderGuards(early);
            EXPECT_EQ(mouseDriverCursorVisible(), !callerHides)
                << "caller hides: " << callerHides << ", early: " << early;
            EXPECT_TRUE(sameSettings(saveDrawSettings(), before))
                << "caller hides: " << callerHides << ", early: " << early;
            if (!callerHides) hideMouse();
        }
    }
}

}  // namespace
