// The confusion table worked by hand: three categories of two input patterns each.
#include <gtest/gtest.h>

#include "batch/confusion.h"

namespace {

// Patterns are taken in order, two to a category, and a row counts one true category's answers.
// Category 0 gets the answers 0 and NONE, so its row is 1 under 0 and 1 under none.
TEST(Confusion, CountsEachTrueCategoryAgainstEachAnswer) {
    // Patterns 0, 1: category 0; 2, 3: category 1; 4, 5: category 2.
    const Identification answers[] = {0, NONE, 1, 0, SEVERAL, 2};
    ConfusionTable table;
    ASSERT_TRUE(makeConfusionTable(answers, 6, 3, table));
    // Columns are the three categories, then none, then several. Pattern 3 is in category 1 but
    // answered 0, so it counts at row 1, column 0.
    const std::vector<std::vector<int>> expected = {
        // 0  1  2  none several
        {1, 0, 0, 1, 0},
        {1, 1, 0, 0, 0},
        {0, 0, 1, 0, 1},
    };
    EXPECT_EQ(table.counts, expected);
    EXPECT_EQ(confusionCsv(table),
              "category,0,1,2,none,several\n"
              "0,1,0,0,1,0\n"
              "1,1,1,0,0,0\n"
              "2,0,0,1,0,1\n");
    EXPECT_EQ(confusionText(table),
              "true \\ answer       0       1       2    none several\n"
              "            0       1       0       0       1       0\n"
              "            1       1       1       0       0       0\n"
              "            2       0       0       1       0       1\n");
}

TEST(Confusion, PatternsThatCannotBeGivenCategoriesMakeNoTable) {
    const Identification answers[] = {0, 1, 0, 1, 0};
    ConfusionTable table;
    // Five patterns do not split evenly into two categories.
    EXPECT_FALSE(makeConfusionTable(answers, 5, 2, table));
    // Zero categories and zero patterns are refused as well.
    EXPECT_FALSE(makeConfusionTable(answers, 4, 0, table));
    EXPECT_FALSE(makeConfusionTable(answers, 0, 2, table));
}

}  // namespace
