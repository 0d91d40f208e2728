// The sky-factor check on its own conforming building: the same building, one storey higher and
// one storey lower, measured by the sky computation at the check's points.
#include <gtest/gtest.h>

#include "core/building_model.h"
#include "regulation/sky_check.h"
#include "regulation/sky_check_points.h"
#include "regulation/sky_envelope.h"
#include "tests/regulation/sky_site_fixture.h"

namespace velsorn {
namespace {

using sky_sites::Rectangle;
using sky_sites::Residential;
using sky_sites::WithRoad;

std::vector<TLineEnt> EdgesOf(std::vector<TFaceEnt> faces, double raise) {
    for (TFaceEnt& f : faces)
        for (TAcadPoint* p : {&f.p1, &f.p2, &f.p3, &f.p4})
            if (p->z > 0) p->z += raise;
    std::vector<TLineEnt> edges;
    FacesToEdges(faces, edges);
    return edges;
}

std::vector<SkyInput> InputsOf(const std::vector<SkyCheckPoint>& points) {
    std::vector<SkyInput> inputs;
    for (const SkyCheckPoint& p : points) {
        SkyInput in;
        in.point = p.at;
        in.plane = p.plane_m * 1000;
        in.scale = 200;
        in.radius = 100;
        inputs.push_back(in);
    }
    return inputs;
}

std::vector<std::optional<SkyComparison>> Compare(const std::vector<SkyPointResult>& planned,
                                                  const std::vector<SkyPointResult>& conforming) {
    std::vector<std::optional<SkyComparison>> out;
    for (std::size_t k = 0; k < planned.size(); ++k) out.push_back(CompareSkyFactors(planned[k], conforming[k]));
    return out;
}

// The road envelope of a 20 m × 15 m site on a 6 m road drawn by hand as a wedge: its roof edges
// rise from 1.25 × 6 m at the road to 1.25 × 21 m at the back.
TEST(SkyCheck, EnvelopeSeenAsTheSameWedgeDrawnByHand) {
    const Site site = WithRoad(Rectangle(20, 15), 1, 6);
    const auto points = PlaceSkyPoints(site, SkyLimit::Road, Residential(), 90);
    const TAcadPoint a{0, 0, 7500}, b{20000, 0, 7500}, c{20000, 15000, 26250}, d{0, 15000, 26250};
    const std::vector<TLineEnt> wedge = {{0, a, b}, {0, b, c}, {0, c, d}, {0, d, a}};
    const auto by_hand = MeasureSkyPoints(wedge, InputsOf(points), 2);
    const auto envelope =
        MeasureSkyPoints(EdgesOf(ConformingEnvelope(site, SkyLimit::Road, Residential(), 90), 0), InputsOf(points), 2);
    for (std::size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE(points[k].name);
        ASSERT_TRUE(by_hand[k].ok() && envelope[k].ok());
        EXPECT_NEAR(envelope[k].factors.naisetu, by_hand[k].factors.naisetu, 2e-3);
        EXPECT_NEAR(envelope[k].factors.gaisetu, by_hand[k].factors.gaisetu, 2e-3);
        // Planned as drawn against the envelope: equal within the two methods' bracket, which
        // leans to the safe side (the planned figure is the lower).
        const auto same = CompareSkyFactors(by_hand[k], envelope[k]);
        ASSERT_TRUE(same);
        const double bracket = by_hand[k].factors.gaisetu - by_hand[k].factors.naisetu;
        EXPECT_GT(bracket, 0);
        EXPECT_LE(-same->difference, bracket + 2e-3);
        EXPECT_GE(-same->difference, 0);
    }
}

TEST(SkyCheck, OneStoreyLowerCompliesOneHigherFails) {
    const Site site = WithRoad(WithRoad(Rectangle(20, 15), 1, 6), 2, 4);
    for (SkyLimit limit : {SkyLimit::Road, SkyLimit::Neighbour, SkyLimit::North}) {
        SCOPED_TRACE(SkyLimitName(limit));
        const auto faces = ConformingEnvelope(site, limit, Residential(), 90);
        const auto points = PlaceSkyPoints(site, limit, Residential(), 90);
        ASSERT_FALSE(points.empty());
        const auto conforming = MeasureSkyPoints(EdgesOf(faces, 0), InputsOf(points), 2);
        const auto lower = Compare(MeasureSkyPoints(EdgesOf(faces, -3000), InputsOf(points), 2), conforming);
        const auto higher = Compare(MeasureSkyPoints(EdgesOf(faces, 3000), InputsOf(points), 2), conforming);
        SkyCheckVerdict low, high;
        for (std::size_t k = 0; k < points.size(); ++k) {
            SCOPED_TRACE(points[k].name);
            ASSERT_TRUE(lower[k] && higher[k]);
            EXPECT_TRUE(lower[k]->complies) << lower[k]->difference;
            EXPECT_FALSE(higher[k]->complies) << higher[k]->difference;
            CountSkyPoint(low, limit, lower[k]);
            CountSkyPoint(high, limit, higher[k]);
        }
        EXPECT_TRUE(low.complies());
        EXPECT_FALSE(high.complies());
        EXPECT_EQ(high.limits.at(0).complying, 0);
    }
}

// A building a metre under the envelope with a tower one storey above it on the east strip:
// the points across the east road, which face the tower, fail; those across the south road,
// which see it behind the lowered building, comply.
TEST(SkyCheck, TowerFailsThePointsFacingIt) {
    const Site site = WithRoad(WithRoad(Rectangle(20, 15), 1, 6), 2, 4);
    const auto faces = ConformingEnvelope(site, SkyLimit::Road, Residential(), 90);
    std::vector<TLineEnt> planned = EdgesOf(faces, -1000);
    // Over x 17..20 m the envelope is lowest at x = 20 m (1.25 × 4 m); the tower tops it by 3 m
    // where the envelope is highest (x = 17 m: 1.25 × 7 m).
    const long double top = 1.25L * 7000 + 3000;
    const TAcadPoint a{17000, 6000, top}, b{20000, 6000, top}, c{20000, 9000, top}, d{17000, 9000, top};
    for (const TLineEnt& e : std::vector<TLineEnt>{{0, a, b}, {0, b, c}, {0, c, d}, {0, d, a}}) planned.push_back(e);
    const auto points = PlaceSkyPoints(site, SkyLimit::Road, Residential(), 90);
    const auto result = Compare(MeasureSkyPoints(planned, InputsOf(points), 2),
                                MeasureSkyPoints(EdgesOf(faces, 0), InputsOf(points), 2));
    for (std::size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE(points[k].name);
        ASSERT_TRUE(result[k]);
        // The tower stands 7 m over the envelope at the east edge, in view of all its points.
        EXPECT_EQ(result[k]->complies, points[k].edge == 1) << result[k]->difference;
    }
}

// A figure no share of the sky can be is not compared: the point fails instead of passing.
TEST(SkyCheck, ImpossibleFactorIsNoComparison) {
    SkyPointResult planned, conforming;
    planned.factors.failure = conforming.factors.failure = SkyFailure::kSkyMeasured;
    planned.factors.naisetu = 80;
    conforming.factors.gaisetu = 70;
    ASSERT_TRUE(CompareSkyFactors(planned, conforming));
    EXPECT_TRUE(CompareSkyFactors(planned, conforming)->complies);
    planned.factors.naisetu = 121.6;
    EXPECT_FALSE(CompareSkyFactors(planned, conforming));
    SkyCheckVerdict v;
    CountSkyPoint(v, SkyLimit::Neighbour, CompareSkyFactors(planned, conforming));
    EXPECT_FALSE(v.complies());
}

TEST(SkyCheck, PointNamesCarryTheirLimit) {
    EXPECT_EQ(SkyLimitOfPointName("道12"), SkyLimit::Road);
    EXPECT_EQ(SkyLimitOfPointName("隣1"), SkyLimit::Neighbour);
    EXPECT_EQ(SkyLimitOfPointName("北3"), SkyLimit::North);
    for (const char* other : {"道", "12", "道1a", "A1", ""}) EXPECT_FALSE(SkyLimitOfPointName(other)) << other;
}

}  // namespace
}  // namespace velsorn
