// The covered region of a sky map: parts and their order, rings and holes, the sweep's choice of
// the nearest chord where chords cross.
#include <gtest/gtest.h>

#include <cmath>

#include "core/angles.h"
#include "core/geometry.h"
#include "sky/sky_cover.h"

namespace velsorn {
namespace {

TLineEnt Seg(long double x1, long double y1, long double x2, long double y2) {
    TLineEnt s;
    s.st = {x1, y1, 0};
    s.ed = {x2, y2, 0};
    return s;
}

constexpr long double kR = 100;

// Area of the region beyond a straight chord seen from the centre, from the rim polygon down to
// the chord: the sector of the rim polygon less the triangle of the chord.
TEST(SkyCover, OneChordCoversFromItselfToTheRim) {
    const SkyCover c = CoverOfSegments({Seg(50, -50, 50, 50)}, kR);
    ASSERT_EQ(c.parts.size(), 1u);
    const SkyCoverPart& p = c.parts[0];
    EXPECT_FALSE(p.surrounds);
    EXPECT_NEAR(static_cast<double>(p.to - p.from), static_cast<double>(kPi / 2), 1e-15);
    // A part across the +x axis keeps counting its directions on past 2pi.
    EXPECT_NEAR(static_cast<double>(p.from), static_cast<double>(7 * kPi / 4), 1e-15);
    const double sector = static_cast<double>(ChainArea(p.ring) + 50 * 100 / 2.0);
    // The rim's 0.25 deg chords take 3.2e-6 of the sector.
    EXPECT_NEAR(sector, static_cast<double>(kR * kR * kPi / 4) * (1 - 3.17e-6), 0.001);
    EXPECT_GT(ChainArea(p.ring), 0);  // counter-clockwise
}

// Crossing chords: the nearer one bounds the region on each side of the crossing.
TEST(SkyCover, NearestChordWinsOnEachSideOfACrossing) {
    const SkyCover c = CoverOfSegments({Seg(60, 0, 0, 30), Seg(20, 0, 0, 60)}, kR);
    ASSERT_EQ(c.parts.size(), 1u);
    for (double deg : {5.0, 30.0, 60.0, 85.0}) {
        const long double a = deg * kPi / 180;
        const TAcadPoint p = c.Nearest(a);
        const TAcadPoint u{std::cos(a), std::sin(a), 0};
        // Distances along the ray to each chord's line x/60 + y/30 = 1 and x/20 + y/60 = 1.
        const long double d1 = 1 / (u.x / 60 + u.y / 30), d2 = 1 / (u.x / 20 + u.y / 60);
        EXPECT_NEAR(static_cast<double>(std::hypot(p.x, p.y)), static_cast<double>(std::min(d1, d2)), 1e-9) << deg;
    }
    EXPECT_EQ(c.parts[0].edge.size(), 3u);  // the two ends and the crossing
}

TEST(SkyCover, PartsInOrderAndARingRoundTheCentreLeavesAHole) {
    const SkyCover two = CoverOfSegments({Seg(50, 10, 50, 40), Seg(-50, 40, -50, 10)}, kR);
    ASSERT_EQ(two.parts.size(), 2u);
    EXPECT_LT(two.parts[0].from, two.parts[1].from);
    const SkyCover ring =
        CoverOfSegments({Seg(50, -50, 50, 50), Seg(50, 50, -50, 50), Seg(-50, 50, -50, -50), Seg(-50, -50, 50, -50)},
                        kR);
    ASSERT_EQ(ring.parts.size(), 1u);
    EXPECT_TRUE(ring.parts[0].surrounds);
    EXPECT_LT(ChainArea(ring.parts[0].hole), 0);  // clockwise
    EXPECT_NEAR(static_cast<double>(ChainArea(ring.parts[0].hole)), -10000, 1e-6);
    EXPECT_EQ(ring.Rings().size(), 2u);
    EXPECT_TRUE(ring.Rings()[1].hole);
    EXPECT_NEAR(static_cast<double>(ring.Area()), static_cast<double>(ChainArea(ring.parts[0].ring)) - 10000, 1e-6);
}

TEST(SkyCover, NothingGivesNoPart) {
    EXPECT_TRUE(CoverOfSegments({}, kR).Empty());
    // A segment seen edge-on covers no direction.
    EXPECT_TRUE(CoverOfSegments({Seg(10, 10, 40, 40)}, kR).Empty());
}

}  // namespace
}  // namespace velsorn
