// The label file reader: good files give their names in pattern order, bad ones a message that
// names the file and the line; counts and classes are checked against the pattern files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_support.h"
#include "files/labels.h"

namespace {

// A good case sets names and lines and leaves the message empty; a bad case gives the whole
// message, and its names and lines go unchecked.
struct LabelCase {
    std::string text;
    std::vector<std::string> names;  // good files
    // These are the 1-based lines the names stand on; comment and blank lines count but give no
    // name.
    std::vector<int> lines;
    const char* message;  // bad files: the whole message
};

}  // namespace

TEST(LabelFile, ReadsGoodFilesAndNamesTheLineOfBadOnes) {
    const LabelCase cases[] = {
        {"3\n1\n", {"3", "1"}, {1, 2}, ""},
        {"# digits\r\n  seven  # a comment\r\n\r\n\teight\r\nseven",
         {"seven", "eight", "seven"},
         {2, 4, 5},
         ""},
        {"", {}, {}, ""},
        {"a\nb c\n",
         {},
         {},
         "line 2 of L.labels: 'b c' is more than one class name (one name "
         "per line, without blanks)"},
        {"a\n\nx,y\n", {}, {}, "line 3 of L.labels: a class name may not hold ','"},
        {"a\x01\n", {}, {}, "line 1 of L.labels: a class name may not hold byte 0x01"},
        {"ok\n" + std::string(65, 'n') + "\n",
         {},
         {},
         "line 2 of L.labels: a class name of 65 bytes (at most 64)"},
    };
    for (const LabelCase& c : cases) {
        LabelFile labels;
        const std::string message = parseLabels(c.text, "L.labels", labels);
        EXPECT_EQ(message, c.message) << c.text;
        if (message.empty()) {
            EXPECT_EQ(labels.names, c.names) << c.text;
            EXPECT_EQ(labels.lines, c.lines) << c.text;
        }
    }
}

TEST(LabelFile, CountsAndClassesAreCheckedWithTheirNumbers) {
    LabelFile train;
    ASSERT_EQ(parseLabels("b\na\nb\n", "T.labels", train), "");
    EXPECT_EQ(checkLabelCount(train, 3, "T.PTT"), "");
    EXPECT_EQ(checkLabelCount(train, 4, "T.PTT"),
              "T.labels has 3 labels, but T.PTT holds 4 patterns");
    EXPECT_EQ(checkLabelCount(train, 2, "T.PTT"),
              "line 3 of T.labels: label 3, but T.PTT holds 2 patterns (T.labels has 3 labels)");

    // Classes keep the order of first appearance, so b is 0 and a is 1, and the train labels b, a,
    // b map to 0, 1, 0.
    const ClassList classes = classesOf(train);
    EXPECT_EQ(classes.names, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(classes.ofTrain, (std::vector<int>{0, 1, 0}));

    LabelFile input;
    ASSERT_EQ(parseLabels("a\n#\nb\nc\n", "I.labels", input), "");
    std::vector<int> expected;
    EXPECT_EQ(inputClasses(input, classes, expected),
              "line 4 of I.labels: class 'c' is not among the 2 classes of the train labels (b a)");
    input.names.pop_back();
    EXPECT_EQ(inputClasses(input, classes, expected), "");
    EXPECT_EQ(expected, (std::vector<int>{1, 0}));
}

TEST(LabelFile, LiesBesideItsPatternFileAndIsReadAsGiven) {
    EXPECT_EQ(labelsBeside("dir/digits.ptt"), "dir/digits.labels");
    EXPECT_EQ(labelsBeside("digits"), "digits.labels");

    const std::filesystem::path dir = filetest::scratchDir();
    const std::string upper = (dir / "D.PTT").string();
    // An existing D.LABELS is preferred over the swapped-in D.labels.
    EXPECT_EQ(labelsBeside(upper), (dir / "D.labels").string());
    filetest::writeBytes(dir / "D.LABELS", "x\n");
    EXPECT_EQ(labelsBeside(upper), (dir / "D.LABELS").string());
    const std::string name = (dir / "d.labels").string();
    LabelFile labels;
    // The name is opened as given, so d.labels fails although D.LABELS exists. The message has no
    // line feed at its end.
    EXPECT_EQ(readLabelFile(name, labels), "I can't open " + name + " file.");
    filetest::writeBytes(name, "x\ny\n");
    EXPECT_EQ(readLabelFile(name, labels), "");
    EXPECT_EQ(labels.names, (std::vector<std::string>{"x", "y"}));
}
