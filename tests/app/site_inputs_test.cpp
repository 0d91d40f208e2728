// Reading the window's calculation settings: numbers, the fields that are none, and the
// conditions handed to the computations.
#include "app/settings/site_inputs.h"

#include <gtest/gtest.h>

#include "app_fixture.h"

namespace velsorn {
namespace {

// Degrees, minutes and seconds together must stay within the poles; beyond them the latitude is
// refused as out of range, not as "not a number".
TEST(SiteParameters, LatitudeBeyondAPoleIsRefused) {
    const struct {
        const char *deg, *min, *sec;
        bool ok;
    } cases[] = {
        {"90", "0", "0", true},  {"-90", "0", "0", true},   {"89", "59", "59", true},  {"999", "0", "0", false},
        {"90", "0", "1", false}, {"-90", "-1", "0", false}, {"0", "6000", "0", false},
    };
    for (const auto& c : cases) {
        SiteInputs in;
        in.Edit3 = c.deg;
        in.Edit5 = c.min;
        in.Edit23 = c.sec;
        const SiteParameters p = ReadSiteParameters(in);
        EXPECT_EQ(p.FirstInvalid({"Edit3"}).empty(), c.ok) << c.deg << " " << c.min << " " << c.sec;
        if (!c.ok) {
            EXPECT_EQ(InvalidFieldMessage("Edit3", in), kLatitudeRangeMessage);
        }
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

// Words that the number reader of the C library takes for infinity or "not a number" are no
// numbers to the window: a text height of "inf" would otherwise reach the drawing and its file.
TEST(SiteParameters, NonFiniteWordsAreNoNumbers) {
    for (const char* text : {"inf", "-inf", "INF", "infinity", "nan", "NaN", "nan(1)"}) {
        SiteInputs in;
        in.Edit38 = text;
        EXPECT_EQ(ReadSiteParameters(in).invalid, std::vector<std::string>{"Edit38"}) << text;
    }
}

TEST(SiteConditions, TypedFromTheReadFields) {
    SiteInputs in;
    in.Edit3 = "35";
    in.Edit5 = "30";
    in.Edit12 = "0";
    in.Edit4 = "1.5";
    in.layers[1] = "EQ";
    in.step_equal = 2;
    const SiteConditions c = MakeSiteConditions(ReadSiteParameters(in), SeasonDeclination(2, 0));
    EXPECT_NEAR(static_cast<double>(c.latitude), 35.5 * kPi / 180, 1e-15);
    EXPECT_EQ(c.true_north_degrees, 0);
    EXPECT_EQ(c.declination, kSolsticeDeclination);
    EXPECT_EQ(c.plane_height, 1500);
    EXPECT_EQ(c.layers.hourly, "SORN_JIKOKU");
    EXPECT_EQ(c.layers.equal_time, "EQ");
    EXPECT_EQ(c.layers.sky_positions, "SORN_TTATEITI");
    EXPECT_EQ(c.equal_time_step, 2);
    // The first-start texts give the first-start conditions.
    const SiteConditions first = MakeSiteConditions(ReadSiteParameters(SiteInputs{}), SeasonDeclination(0, 0));
    const SiteConditions defaults;
    EXPECT_EQ(first.latitude, defaults.latitude);
    EXPECT_EQ(first.true_north_degrees, defaults.true_north_degrees);
    EXPECT_EQ(first.plane_height, defaults.plane_height);
    EXPECT_EQ(first.map_b.pitch, defaults.map_b.pitch);
}

// A computation names the first of its own fields that is no number, and only its own.
TEST(SiteInputs, InvalidFieldsOfOneComputation) {
    SiteInputs in;
    in.Edit11 = "x";
    const SiteParameters p = ReadSiteParameters(in);
    EXPECT_NE(InvalidFieldsMessage(p, in, kHourlyFields).find("間隔"), std::string::npos);
    EXPECT_EQ(InvalidFieldsMessage(p, in, kSunFields), "");
    in.Edit2 = "8..0";
    EXPECT_NE(InvalidFieldsMessage(ReadSiteParameters(in), in, kSunFields).find("8..0"), std::string::npos);
}

// Each field of the table is an edit of the window showing the field's first-start text; a word
// typed there is refused under that field's label alone, and a number reaches that field's value.
class SiteFieldTable : public testing::AppFolder {};

TEST_F(SiteFieldTable, EachFieldIsReadFromItsOwnEdit) {
    TForm1& form = Start();
    for (const SiteField& f : kSiteFields) {
        SCOPED_TRACE(f.control);
        Edit* edit = std::get<Edit*>(form.Find(f.control));
        EXPECT_EQ(edit->text, f.initial);
        edit->text = "seven";
        SiteInputs in = form.ReadSiteInputs();
        EXPECT_EQ(ReadSiteParameters(in).invalid, std::vector<std::string>{f.control});
        EXPECT_NE(InvalidFieldMessage(f.control, in).find(f.label), std::string::npos);
        edit->text = "7.25";
        EXPECT_EQ(ReadSiteParameters(form.ReadSiteInputs()).*f.value, 7.25);
        edit->text = f.initial;
    }
}

}  // namespace
}  // namespace velsorn
