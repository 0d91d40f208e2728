// Text helpers: numbers, points and text between marks.
#include "core/site_parameters.h"

#include <gtest/gtest.h>

namespace velsorn {
namespace {

TEST(TextBetween, Examples) {
    const struct {
        const char *open, *close, *text, *expected;
    } cases[] = {
        {"(", ")", "point (1,2) end", "1,2"},
        {"(", ")", "a(b(  c  )d", "c"},  // after the last open
        {"(", ")", "no open here)", ""},
        {"(", ")", "(unclosed", ""},
        {"(", ")", "()", ""},  // close right after open
        {"<", ">", "x<a>y<b>", "b"},
        {"aa", "!", "aaab!", "ab"},  // deleted from the front, not cut at the last match
    };
    for (const auto& c : cases) EXPECT_EQ(TextBetween(c.open, c.close, c.text), c.expected) << c.text;
}

TEST(ParsePointText, Examples) {
    const struct {
        const char* text;
        bool ok;
        double x, y, z;
    } cases[] = {
        {"1,2", true, 1, 2, 0},
        {"1,2,3", true, 1, 2, 3},
        {"12", false, 0, 0, 0},
        {",2", false, 0, 0, 0},
        {"\"1.5,-2.25,3\"", true, 1.5, -2.25, 3},
        {"1,abc", false, 1, 0, 0},  // fields already read keep their values
        {"1,2,x", false, 1, 2, 0},
        {"1e3,2", true, 1000, 2, 0},
    };
    for (const auto& c : cases) {
        double x = 9, y = 9, z = 9;
        EXPECT_EQ(ParsePointText(c.text, x, y, z), c.ok) << c.text;
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(z, c.z) << c.text;
    }
}

// Words that the number reader of the C library takes for infinity or "not a number" are no
// numbers: a text height of "inf" would otherwise reach the drawing and its file.
TEST(ParseNumber, NonFiniteWordsAreNoNumbers) {
    for (const char* text : {"inf", "-inf", "INF", "infinity", "nan", "NaN", "nan(1)"}) {
        double v = 7;
        EXPECT_FALSE(ParseNumber(text, v)) << text;
        EXPECT_EQ(v, 7) << text;
    }
    double v = 0;
    EXPECT_TRUE(ParseNumber("1e3", v));
    EXPECT_EQ(v, 1000);
}

TEST(Tables, EvaluationSteps) {
    EXPECT_EQ(EvalGridSizes[3], 640);
    EXPECT_EQ(EvalSeconds[3], 120);
    EXPECT_EQ(PowersOfTen[5], 1000000);
}

}  // namespace
}  // namespace velsorn
