// Edge cases of the primitives that the outline and shadow results depend on.
#include "core/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/tolerances.h"

namespace velsorn {
namespace {

// Each primitive is called on points simple enough to work out by hand, and the result is held
// against the expected value, mostly through tables of cases. The collinearity sweep is different:
// it has no written answers and uses AreCollinear as the judge of CollinearByDistance. Much of the
// rest pins down what happens at limits: shared ends, coincident points, exact halves and outputs
// that must stay as they were.
TAcadPoint P(long double x, long double y, long double z = 0) { return {x, y, z}; }

TEST(Angle2D, QuadrantsAndDegenerateCases) {
    struct Case {
        TAcadPoint from, to;
        long double expected;
    };
    // Angles run counter-clockwise from the positive x axis, from 0 up to below a full turn.
    // Coincident points have no direction and get the value for straight down.
    const Case cases[] = {
        {P(0, 0), P(0, 0), 3 * kPi / 2},  // coincident
        {P(0, 0), P(0, 5), kPi / 2},       {P(0, 0), P(-5, 0), kPi},
        {P(0, 0), P(1, -1), 7 * kPi / 4},  {P(0, 0), P(9e-6, 3), kPi / 2},  // within the x tolerance: straight up
        {P(0, 0), P(1, 1), kPi / 4},       {P(0, 0), P(-1, 1), 3 * kPi / 4},
        {P(0, 0), P(-1, -1), 5 * kPi / 4}, {P(0, 0), P(5, 9e-6), 0},
    };
    // The tight tolerance proves the snapping: without it, 9e-6 across and 3 up would miss the
    // vertical by 3e-6 radians.
    for (const auto& c : cases) EXPECT_NEAR(double(Angle2D(c.from, c.to)), double(c.expected), 1e-15);
}

TEST(PolarPoint, ZeroAngleIsExactAndOthersUseTrigonometry) {
    const TAcadPoint a = PolarPoint(P(1, 2, 3), 0, 10);
    EXPECT_EQ(a, P(11, 2, 3));
    const TAcadPoint b = PolarPoint(P(1, 2, 3), kPiDouble, 10);
    // The sine of the double nearest to pi is not quite 0, so this result is compared with a
    // tolerance, unlike the one for angle 0.
    EXPECT_NEAR(double(b.x), -9, 1e-12);
    EXPECT_NEAR(double(b.y), 2, 1e-12);
    EXPECT_EQ(b.z, 3);
}

TEST(IntersectSegments, EndPointRulesAndBounds) {
    struct Case {
        TAcadPoint p3, p4;
        bool bounded, ok;
        long double x, y;
    };
    // With t along the first segment and u along the second, a bounded crossing needs both above 0
    // and at most 1. A crossing at a joint thus counts for the segment ending there and not for
    // the one starting there. Unbounded calls drop these limits: x = 15 is t = 1.5 and is
    // accepted.
    const Case cases[] = {
        {P(5, -5), P(5, 5), true, true, 5, 0},    {P(5, -5), P(5, 5), false, true, 5, 0},
        {P(15, -5), P(15, 5), true, false, 0, 0}, {P(15, -5), P(15, 5), false, true, 15, 0},
        {P(0, 1), P(10, 1), true, false, 0, 0},    // parallel
        {P(2, 0), P(12, 0), false, false, 0, 0},   // collinear
        {P(5, 0), P(5, 5), true, false, 0, 0},     // starts on the first: u = 0
        {P(5, -5), P(5, 0), true, true, 5, 0},     // ends on the first: u = 1 counts
        {P(0, -5), P(0, 5), true, false, 0, 0},    // at p1: t = 0
        {P(10, -5), P(10, 5), true, true, 10, 0},  // at p2: t = 1 counts
    };
    for (const auto& c : cases) {
        // Preset to a value that is no expected crossing, so that a write on failure would show.
        TAcadPoint x{-1, -1, -1};
        EXPECT_EQ(IntersectSegments(P(0, 0), P(10, 0), c.p3, c.p4, c.bounded, x), c.ok);
        if (c.ok) {
            EXPECT_NEAR(double(x.x), double(c.x), 1e-12);
            EXPECT_NEAR(double(x.y), double(c.y), 1e-12);
        } else {
            EXPECT_EQ(x, P(-1, -1, -1));  // outputs untouched
        }
    }
}

TEST(BulgeToArc, BothSignsRunCounterClockwise) {
    const ArcFromBulge up = BulgeToArc(P(0, 0), P(10, 0), 1);
    EXPECT_NEAR(double(up.center.x), 5, 1e-9);
    EXPECT_NEAR(double(up.center.y), 0, 1e-9);
    EXPECT_NEAR(double(up.radius), 5, 1e-12);
    EXPECT_NEAR(double(up.start), double(kPi), 1e-12);
    EXPECT_NEAR(double(up.end), 0, 1e-12);
    // A negative bulge goes clockwise from the first point, over the upper half. Told
    // counter-clockwise, that same arc starts at the second point, so start and end change places:
    // 0 to pi.
    const ArcFromBulge down = BulgeToArc(P(0, 0), P(10, 0), -1);
    EXPECT_NEAR(double(down.center.x), 5, 1e-9);
    EXPECT_NEAR(double(down.radius), 5, 1e-12);
    EXPECT_NEAR(double(down.start), 0, 1e-12);
    EXPECT_NEAR(double(down.end), double(kPi), 1e-12);
}

TEST(AreCollinear, ToleranceIsOneHundredth) {
    EXPECT_TRUE(AreCollinear(P(0, 0), P(100, 0), P(20, 0.009), P(50, -0.009)));
    // Either point alone being 0.011 off the line is enough to fail, as this case and the next
    // show.
    EXPECT_FALSE(AreCollinear(P(0, 0), P(100, 0), P(20, 0.011), P(50, 0)));
    EXPECT_FALSE(AreCollinear(P(0, 0), P(100, 0), P(20, 0), P(50, 0.011)));
    EXPECT_TRUE(AreCollinear(P(0, 0), P(100, 0), P(0, 0), P(50, 0)));  // c on a
}

// The distance shortcut must never contradict AreCollinear: a sweep of directions (near the axes,
// where Angle2D snaps, and elsewhere), lengths from 1.1e-5 to 1e5 and deviations around the
// tolerance, with c and d before, on and beyond the segment.
TEST(AreCollinear, DistanceShortcutAgreesWhereItDecides) {
    const double angles[] = {0,        1e-12,     3e-7,          1e-6, 9.9e-6,  1e-4,       0.3,
                             0.785398, 1.5707963, 1.57079632679, 2,    3.14159, 4.71238898, 5.5};
    const double lengths[] = {1.1e-5, 1.4e-5, 3e-5, 1e-3, 0.5, 20, 3000, 1e5};
    const double offsets[] = {0, 0.002, 0.0099, 0.00999999, 0.01, 0.0100001, 0.011, 0.5};
    const double alongs[] = {-2, 0, 0.5, 1, 3, 40};
    // The loops make 14 * 8 * 8 * 8 * 6 = 43008 cases. Counting the decided ones keeps a shortcut
    // that answers "undecided" each time from passing.
    int decided = 0, cases = 0;
    for (double angle : angles)
        for (double length : lengths) {
            const TAcadPoint a = P(1234.5, -678.25);
            const TAcadPoint b = P(a.x + length * std::cos(angle), a.y + length * std::sin(angle));
            // The direction is taken back from the stored points, so the offsets are measured from
            // the line that the functions really see.
            const long double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
            for (double oc : offsets)
                for (double od : offsets)
                    for (double along : alongs) {
                        // c is moved to the left of the line and d to the right, c at 0.3 of d's
                        // distance along it.
                        const TAcadPoint c =
                            P(a.x + ux * along * length * 0.3 - uy * oc, a.y + uy * along * length * 0.3 + ux * oc);
                        const TAcadPoint d =
                            P(a.x + ux * along * length + uy * od, a.y + uy * along * length - ux * od);
                        const int sure = CollinearByDistance(a, b, c, d);
                        ++cases;
                        // A negative answer means undecided and claims nothing; 1 means collinear
                        // and 0 not collinear.
                        if (sure < 0) continue;
                        ++decided;
                        ASSERT_EQ(sure == 1, AreCollinear(a, b, c, d))
                            << "angle " << angle << " length " << length << " offsets " << oc << " " << od << " along "
                            << along;
                    }
        }
    // The shortcut decides most cases; the rest go to AreCollinear.
    EXPECT_GT(decided, cases / 2);
}

TEST(FarthestPair, PicksStrictlyGreatestAndLeavesOutputsForCoincidentPoints) {
    TAcadPoint a = P(7, 7), b = P(8, 8);
    FarthestPair(P(1, 1), P(1, 1), P(1, 1), P(1, 1), a, b);
    EXPECT_EQ(a, P(7, 7));
    EXPECT_EQ(b, P(8, 8));
    FarthestPair(P(0, 0), P(10, 0), P(5, 0), P(15, 0), a, b);
    EXPECT_EQ(a, P(0, 0));
    EXPECT_EQ(b, P(15, 0));
    // Outputs may alias inputs.
    TAcadPoint s = P(5, 0), e = P(15, 0);
    // s and e are both the last two points and the outputs, so the comparison must rest on their
    // values at entry.
    FarthestPair(P(0, 0), P(10, 0), s, e, s, e);
    EXPECT_EQ(s, P(0, 0));
    EXPECT_EQ(e, P(15, 0));
}

TEST(RoundToInt, HalvesAwayFromZero) {
    // Rounding halves to even would give 2 here, and floor(x + 0.5) would give -2 for the next
    // line.
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(-0.4), 0);
    EXPECT_EQ(RoundToInt(2.49), 2);
}

TEST(IsPointOnSegment, InsideEndsAndOff) {
    EXPECT_TRUE(IsPointOnSegment(P(5, 0), P(0, 0), P(10, 0)));
    EXPECT_TRUE(IsPointOnSegment(P(10, 0), P(0, 0), P(10, 0)));
    // On the same line but past the end; the next point is within the segment's length but 0.1
    // beside it.
    EXPECT_FALSE(IsPointOnSegment(P(11, 0), P(0, 0), P(10, 0)));
    EXPECT_FALSE(IsPointOnSegment(P(5, 0.1), P(0, 0), P(10, 0)));
}

}  // namespace
}  // namespace velsorn
