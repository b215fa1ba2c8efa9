// The one auto-repeat rule: which held values let a field step, and the pauses after a step.
#include <gtest/gtest.h>

#include "gui/stepping.h"
#include "platform/script.h"

namespace {

constexpr int16_t FIELD = 4, OTHER = 5;

TEST(Stepping, FieldStepsWhenIdleOrHeldByItself) {
    EXPECT_TRUE(repeatAllows(HELD_IDLE, FIELD));
    EXPECT_TRUE(repeatAllows(FIELD, FIELD));
    EXPECT_FALSE(repeatAllows(OTHER, FIELD));
}

// The first step of a press pauses 265 ms and takes the held value; later steps pause 65 ms.
// The file dialog's arrows pause 150 ms, then 50 ms.
TEST(Stepping, PausesAfterAStep) {
    const struct {
        RepeatTiming timing;
        uint64_t first, next;
    } cases[] = {{FIELD_REPEAT, 265, 65}, {ARROW_REPEAT, 150, 50}};
    for (const auto& c : cases) {
        clearScript();
        int16_t held = HELD_IDLE;
        repeatPause(held, FIELD, c.timing);
        EXPECT_EQ(virtualMillis(), c.first);
        EXPECT_EQ(held, FIELD);
        repeatPause(held, FIELD, c.timing);
        EXPECT_EQ(virtualMillis(), c.first + c.next);
        EXPECT_EQ(held, FIELD);
    }
}

}  // namespace
