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
        {"(", ")", "a(b(  c  )d", "c"},       // after the last open
        {"(", ")", "no open here)", ""},
        {"(", ")", "(unclosed", ""},
        {"(", ")", "()", ""},                  // close right after open
        {"<", ">", "x<a>y<b>", "b"},
        {"aa", "!", "aaab!", "ab"},           // deleted from the front, not cut at the last match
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

<<<<<<< HEAD
=======
// Degrees, minutes and seconds together must stay within the poles; beyond them the latitude is
// refused as out of range, not as "not a number".
TEST(SiteParameters, LatitudeBeyondAPoleIsRefused) {
    const struct {
        const char *deg, *min, *sec;
        bool ok;
    } cases[] = {
        {"90", "0", "0", true}, {"-90", "0", "0", true}, {"89", "59", "59", true},
        {"999", "0", "0", false}, {"90", "0", "1", false}, {"-90", "-1", "0", false}, {"0", "6000", "0", false},
    };
    for (const auto& c : cases) {
        SiteInputs in;
        in.Edit3 = c.deg;
        in.Edit5 = c.min;
        in.Edit23 = c.sec;
        const SiteParameters p = ReadSiteParameters(in);
        EXPECT_EQ(p.FirstInvalid({"Edit3"}).empty(), c.ok) << c.deg << " " << c.min << " " << c.sec;
        if (!c.ok) EXPECT_EQ(InvalidFieldMessage("Edit3", in), kLatitudeRangeMessage);
    }
    SiteInputs words;
    words.Edit3 = "north";
    EXPECT_NE(InvalidFieldMessage("Edit3", words), kLatitudeRangeMessage);
}

TEST(SiteParameters, DefaultsParseAndBadFieldsAreNamed) {
    SiteInputs in;
    SiteParameters p = ReadSiteParameters(in);
    EXPECT_TRUE(p.invalid.empty());
    EXPECT_EQ(p.lat_deg, 36);
    EXPECT_EQ(p.north, 90);
    EXPECT_EQ(p.start_hour, 8);
    EXPECT_EQ(p.end_hour, 16);
    EXPECT_EQ(p.interval, 1);
    EXPECT_EQ(p.plane_m, 4);
    EXPECT_EQ(p.text_height, 300);

    in.Edit2 = "8..5";
    in.Edit4 = "";
    p = ReadSiteParameters(in);
    EXPECT_EQ(p.invalid, (std::vector<std::string>{"Edit2", "Edit4"}));
    EXPECT_EQ(p.FirstInvalid({"Edit3", "Edit4", "Edit2"}), "Edit2");
    EXPECT_EQ(p.FirstInvalid({"Edit3"}), "");
    EXPECT_NE(InvalidFieldMessage("Edit2", in).find("8..5"), std::string::npos);
    EXPECT_NE(InvalidFieldMessage("Edit2", in).find("開始時刻"), std::string::npos);
}

>>>>>>> 585a92f (Pipes and folders refused as drawings and scripts with their reason, file bytes in messages escaped; latitude beyond a pole refused from the window, the settings file and --lat; stored window position compared in 64 bits; settings text stable for stray CRs)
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
