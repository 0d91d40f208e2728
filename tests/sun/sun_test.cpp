// Sun position at 36 degrees north, the 8-16 window, shadow directions and the time texts.
#include "sun/sun.h"
#include "core/angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velsorn {
namespace {

// The checks below compare in double.
constexpr double kPi = kPiDouble;

// Latitude is handed over in radians, true north in degrees. The second argument of
// SeasonDeclination is what comes back for a season outside 0 to 2, so such a season here would
// mean declination 0.
SunValues PreparedAt36(int season, double north = 90.0) {
    SiteConditions site;
    site.latitude = 36 * velsorn::kPi / 180;
    site.true_north_degrees = north;
    site.declination = SeasonDeclination(season, 0);
    SunValues sun;
    PrepareSun(site, sun);
    return sun;
}

TEST(SunAtHour, TableAt36North) {
    struct Row {
        int season;
        double hour, azimuth_deg, factor, altitude_deg;
    };
    // Noon altitudes can be checked by hand: 90 - 36 - 23.45 = 30.55 for season 0 and 90 - 36 +
    // 23.45 = 77.45 for season 2. Hours equally far from noon mirror each other: 10 and 14 share
    // factor 2.2321 and have azimuths -30.17 and 30.17.
    const Row rows[] = {
        {0, 8, -53.33, 7.2202, 7.89},  {0, 9, -42.69, 3.2889, 16.91}, {0, 10, -30.17, 2.2321, 24.13},
        {0, 12, 0.00, 1.6943, 30.55},  {0, 14, 30.17, 2.2321, 24.13}, {0, 16, 53.33, 7.2202, 7.89},
        {1, 8, -71.25, 2.2609, 23.86}, {1, 12, 0.00, 0.7265, 54.00},  {2, 8, -93.77, 1.3160, 37.23},
        {2, 12, 0.00, 0.2226, 77.45},
    };
    for (const Row& r : rows) {
        const SunValues sun = PreparedAt36(r.season);
        // 99 lies far from the expected results, so an output left unwritten fails the comparison.
        double azimuth = 99, factor = 99;
        ASSERT_TRUE(SunAtHour(sun, r.hour, azimuth, factor)) << r.season << " " << r.hour;
        EXPECT_NEAR(azimuth * 180 / kPi, r.azimuth_deg, 0.005) << r.season << " " << r.hour;
        EXPECT_NEAR(factor, r.factor, 0.00005) << r.season << " " << r.hour;
        // The factor is shadow length per unit of height, the cotangent of the altitude: atan(1 /
        // 1.6943) is 30.55 degrees.
        EXPECT_NEAR(std::atan(1 / factor) * 180 / kPi, r.altitude_deg, 0.005) << r.season << " " << r.hour;
    }
}

TEST(SunAtHour, WindowLimits) {
    const SunValues sun = PreparedAt36(0);
    // Starting from 5 shows that a refused hour still writes both outputs, to azimuth 0 and factor
    // 1.
    double azimuth = 5, factor = 5;
    EXPECT_FALSE(SunAtHour(sun, 7.99, azimuth, factor));
    EXPECT_EQ(azimuth, 0);
    EXPECT_EQ(factor, 1.0);
    azimuth = factor = 5;
    EXPECT_FALSE(SunAtHour(sun, 16.01, azimuth, factor));
    EXPECT_EQ(azimuth, 0);
    EXPECT_EQ(factor, 1.0);
    // Both ends of the window belong to it.
    EXPECT_TRUE(SunAtHour(sun, 16.0, azimuth, factor));
    EXPECT_TRUE(SunAtHour(sun, 8.0, azimuth, factor));
}

TEST(SeasonDeclination, IndexOutsideRangeKeepsDeclination) {
    // Seasons 0 to 2 ignore the second argument; 3 and -1 return it unchanged. 0.40927... is 23.45
    // degrees in radians.
    EXPECT_EQ(SeasonDeclination(2, 0.1), 0.4092797095926703);
    EXPECT_EQ(SeasonDeclination(0, 0.1), -0.4092797095926703);
    EXPECT_EQ(SeasonDeclination(3, 0.4092797095926703), 0.4092797095926703);
    EXPECT_EQ(SeasonDeclination(-1, 0.25), 0.25);
    EXPECT_EQ(SeasonDeclination(1, 0.25), 0);
    SiteConditions site;
    site.declination = SeasonDeclination(2, 0);
    SunValues sun;
    PrepareSun(site, sun);
    EXPECT_EQ(sun.Declination, 0.4092797095926703);
}

TEST(ShadowDirection, NoonPointsToNorth) {
    const SunValues up = PreparedAt36(0, 90.0);
    EXPECT_NEAR(up.NorthOffset, 0, 1e-12);
    // The direction may carry whole turns, which fmod removes before the comparison.
    EXPECT_NEAR(std::fmod(ShadowDirection(up, 0), 2 * kPi), kPi / 2, 1e-12);
    const SunValues right = PreparedAt36(0, 0.0);
    EXPECT_NEAR(std::fmod(ShadowDirection(right, 0), 2 * kPi), 0, 1e-12);
    // Morning sun (east of south) throws the shadow to the upper left.
    double azimuth, factor;
    // The azimuth at 9 is -42.69 degrees, so the direction must turn from pi/2 towards pi by less
    // than a quarter turn.
    ASSERT_TRUE(SunAtHour(up, 9, azimuth, factor));
    const double dir = std::fmod(ShadowDirection(up, azimuth), 2 * kPi);
    EXPECT_GT(dir, kPi / 2);
    EXPECT_LT(dir, kPi);
}

// True north takes any digits and minus signs; a huge value must not leave the reduction
// subtracting turns that no longer change it.
TEST(PrepareSun, HugeTrueNorthIsReducedWithoutHanging) {
    // At 1e22 degrees neighbouring doubles lie far more than a turn apart, so subtracting one
    // changes nothing; at 1e12 it works but would take some 2.8 billion steps.
    for (double north : {-1e12, -1e22, -1e300}) {
        const SunValues sun = PreparedAt36(0, north);
        EXPECT_GE(sun.NorthOffset, 0) << north;
        EXPECT_LT(sun.NorthOffset, 2 * kPi) << north;
    }
    // Ordinary values keep the plain reduction: 4.5pi + pi/2 is 5pi, less two turns.
    EXPECT_NEAR(PreparedAt36(0, -90.0).NorthOffset, kPi, 1e-15);
}

// The two texts part ways near a full minute: 9.999 is 9:59:56.4, carried to 10:00'00" in one and
// cut to 09:59 in the other. 8.1 has no exact binary form and must still read 08:06, not 08:05.
TEST(FormatTime, CarriesAndTruncation) {
    const struct {
        double hour;
        const char* hms;
        const char* hm;
    } cases[] = {
        {9.5, "09:30'00\"", "09:30"},
        {9.0 + 59.99 / 3600, "09:01'00\"", "09:00"},
        {8.99999999999, "09:00'00\"", "08:59"},
        {9.999, "10:00'00\"", "09:59"},
        {8.5, "08:30'00\"", "08:30"},
        {8.1, "08:06'00\"", "08:06"},
        {12.0 + 7.0 / 3600, "12:00'10\"", "12:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatTimeHMS(c.hour), c.hms) << c.hour;
        EXPECT_EQ(FormatTimeHM(c.hour), c.hm) << c.hour;
    }
}

}  // namespace
}  // namespace velsorn
