// Sky factors: corners and triangles at their limits, the three methods against exact figures
// of walls and boxes, separate parts, and a point surrounded by the building.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/geometry.h"
#include "core/tolerances.h"
#include "sky/sky_factor.h"
#include "sky_fixture.h"
#include "sky_reference.h"

namespace velsorn {
namespace {

using testing::AddBox;
using testing::Edge;
using testing::PointAt;

struct Measured {
    double naisetu = 0, gaisetu = 0, area = 0;
    SkyFactors factors;
};

Measured Measure(const std::vector<TLineEnt>& building, const SkyInput& in) {
    OutlineWorkspace ws;
    SkyProjection p;
    Measured m;
    if (!GetTenkuLine(building, in, ws, p)) return m;
    m.factors = GetTenkuRitu(p.outline, in);
    m.naisetu = m.factors.naisetu;
    m.gaisetu = m.factors.gaisetu;
    const double C = static_cast<double>(in.R() * in.R() * kPi);
    m.area = (C - testing::ChainArea(p.outline)) / C * 100;
    return m;
}

TEST(SkyFactor, CornerLimitIs178Point2Degrees) {
    for (double deg : {178.19, 178.21, 90.0}) {
        const long double a = deg * kPi / 180;
        const TAcadPoint V{0, 5000, 0}, P0{3000, 5000, 0};
        const TAcadPoint P2 = PolarPoint(V, static_cast<double>(a), 3000);
        std::vector<TLineEnt> chain(3);
        chain[0].st = P0, chain[0].ed = V;
        chain[1].st = V, chain[1].ed = P2;
        chain[2].st = P2, chain[2].ed = P0;
        const auto kinds = sky_steps::ClassifyVertices(chain, 20000);
        EXPECT_EQ(kinds[0] == sky_steps::VertexKind::kCorner, deg < 178.2) << deg;
    }
    EXPECT_FALSE(sky_steps::kCornerLimit < 178.2L * kPi / 180);
    // Vertices on the rim (within R * 5e-6) are never corners.
    std::vector<TLineEnt> rim(3);
    rim[0].st = {0, 0, 0}, rim[0].ed = {20000 - 0.09L, 0, 0};
    rim[1].st = rim[0].ed, rim[1].ed = {0, 10000, 0};
    rim[2].st = rim[1].ed, rim[2].ed = rim[0].st;
    EXPECT_EQ(sky_steps::ClassifyVertices(rim, 20000)[0], sky_steps::VertexKind::kRim);
}

TEST(SkyFactor, TriangleOfHeightPointOneIsLeftOut) {
    TSansya row;
    EXPECT_FALSE(sky_steps::TriangleRow({1000, 0, 0}, {500, 0.1, 0}, row));
    ASSERT_TRUE(sky_steps::TriangleRow({500, 0.1001, 0}, {1000, 0, 0}, row));
    EXPECT_DOUBLE_EQ(row.teihen, 1000);  // the farther end makes the base, whichever comes first
    EXPECT_NEAR(row.takasa, 0.1001, 1e-12);
}

// The rounding the methods carry: the sector angle to 0.001 deg and each triangle to 0.001 mm²
// move a factor by less than this (percent).
constexpr double kRounding = 3e-4;

struct GeometryCase {
    const char* what;
    std::vector<TLineEnt> building;
    SkyInput in;
    double exact;  // sky factor in percent, from the closed form
    double spread;  // how far the triangle methods may lie from it
};

std::vector<GeometryCase> GeometryCases() {
    std::vector<GeometryCase> cases;
    // A wall 800 m long, 10 m high, 10 m away: nearly the infinite wall, 50 (1 + cos 45 deg).
    cases.push_back({"long wall", {Edge(-400000, 10000, 10000, 400000, 10000, 10000)}, PointAt(0, 0),
                     testing::ExactFactor(testing::FaceShare(10000, -400000, 400000, 10000)), 0.3});
    std::vector<TLineEnt> pole;
    AddBox(pole, 20000, 20000, 20200, 20200, 100000);
    cases.push_back({"thin tall pole", pole, PointAt(0, 0),
                     testing::ExactFactor(testing::BoxShare(20000, 20000, 20200, 20200, 100000)), 0.01});
    std::vector<TLineEnt> box;
    AddBox(box, 8000, 8000, 20000, 20000, 15000);
    cases.push_back({"box from its corner", box, PointAt(0, 0),
                     testing::ExactFactor(testing::BoxShare(8000, 8000, 20000, 20000, 15000)), 0.05});
    // The same box away from the origin, on a raised plane, with north turned.
    std::vector<TLineEnt> moved;
    AddBox(moved, 58000, -42000, 70000, -30000, 16500);
    SkyInput in = PointAt(50000, -50000, 1500);
    in.north = 35;
    cases.push_back({"box moved, plane 1.5 m", moved, in,
                     testing::ExactFactor(testing::BoxShare(8000, 8000, 20000, 20000, 15000)), 0.05});
    return cases;
}

// The triangles bracket the exact figure: a straight building edge projects onto an arc of an
// ellipse centred on the map centre, convex seen from the centre, so a chord between two of its
// points runs through the sky (inscribed: too little sky) and the chord pushed out to the
// outline runs through the building (too much sky). The AREA polyline has its corners on the
// arcs too, so it lies just below the exact figure.
TEST(SkyFactor, MethodsBracketTheExactFigure) {
    for (const GeometryCase& c : GeometryCases()) {
        const Measured m = Measure(c.building, c.in);
        ASSERT_TRUE(m.factors.ok()) << c.what;
        EXPECT_LE(m.naisetu, c.exact + kRounding) << c.what;
        EXPECT_GE(m.gaisetu, c.exact - kRounding) << c.what;
        EXPECT_LE(m.area, c.exact + 1e-6) << c.what;
        EXPECT_NEAR(m.naisetu, c.exact, c.spread) << c.what;
        EXPECT_NEAR(m.gaisetu, c.exact, c.spread) << c.what;
        EXPECT_NEAR(m.area, c.exact, 0.002) << c.what;
    }
    EXPECT_NEAR(GeometryCases()[0].exact, 50 * (1 + 1 / std::sqrt(2.0)), 1e-3);
    EXPECT_GT(GeometryCases()[1].exact, 99.8);
}

TEST(SkyFactor, OnePartMeasuresAsOneSector) {
    for (const GeometryCase& c : GeometryCases()) {
        OutlineWorkspace ws;
        SkyProjection p;
        ASSERT_TRUE(GetTenkuLine(c.building, c.in, ws, p));
        const SkyFactors parts = GetTenkuRitu(p.outline, c.in);
        const SkyFactors one = reference::GetTenkuRituOneSector(p.outline, c.in);
        ASSERT_EQ(parts.parts.size(), 1u) << c.what;
        EXPECT_EQ(parts.naisetu, one.naisetu) << c.what;
        EXPECT_EQ(parts.gaisetu, one.gaisetu) << c.what;
        ASSERT_EQ(parts.parts[0].naisetu.size(), one.parts[0].naisetu.size());
        ASSERT_EQ(parts.parts[0].path.size(), one.parts[0].path.size());
        // Rows numbered from 1 in path order, areas rounded to 0.001 mm².
        for (std::size_t k = 0; k < parts.parts[0].naisetu.size(); ++k) {
            const TSansya& r = parts.parts[0].naisetu[k];
            EXPECT_EQ(r.no, static_cast<int>(k) + 1);
            EXPECT_EQ(r.menseki, RoundDecimals(r.menseki, 3));
        }
    }
}

// Two masses with open sky between them: one sector over both would count the sky between them
// as building (the chord across the gap); one sector per part keeps the bracket.
TEST(SkyFactor, SeparatePartsKeepTheSkyBetweenThem) {
    std::vector<TLineEnt> two;
    AddBox(two, 6000, 8000, 16000, 18000, 12000);
    AddBox(two, -16000, 8000, -6000, 18000, 12000);
    const SkyInput in = PointAt(0, 0);
    const double exact = testing::ExactFactor(2 * testing::BoxShare(6000, 8000, 16000, 18000, 12000));
    const Measured m = Measure(two, in);
    ASSERT_TRUE(m.factors.ok());
    ASSERT_EQ(m.factors.parts.size(), 2u);
    EXPECT_LE(m.naisetu, exact + kRounding);
    EXPECT_GE(m.gaisetu, exact - kRounding);
    EXPECT_NEAR(m.naisetu, exact, 0.1);
    // Each part's sector spans its own box, 26.565 to 71.565 deg off the x axis; not 126.87 across both.
    for (const SkyPart& part : m.factors.parts) EXPECT_NEAR(part.sector_deg, 45.0, 0.0015);
    // Numbering continues over the parts.
    EXPECT_EQ(m.factors.parts[1].naisetu.front().no, static_cast<int>(m.factors.parts[0].naisetu.size()) + 1);

    OutlineWorkspace ws;
    SkyProjection p;
    ASSERT_TRUE(GetTenkuLine(two, in, ws, p));
    const SkyFactors one = reference::GetTenkuRituOneSector(p.outline, in);
    EXPECT_LT(one.naisetu, exact - 2);
    EXPECT_LT(one.gaisetu, exact - 2);
}

// The ray search skips segments clearly on one side of the ray; it must meet the same segment at
// the same point as the test of every segment, also for rays through vertices of the outline.
TEST(SkyFactor, RaySearchMeetsWhatTheFullTestMeets) {
    std::vector<TLineEnt> two;
    AddBox(two, 6000, 8000, 16000, 18000, 12000);
    AddBox(two, -16000, 8000, -6000, 18000, 12000);
    const SkyInput in = PointAt(0, 0);
    OutlineWorkspace ws;
    SkyProjection p;
    ASSERT_TRUE(GetTenkuLine(two, in, ws, p));
    std::vector<TAcadPoint> ends;
    for (int k = 0; k < 3600; ++k) ends.push_back(PolarPoint({0, 0, 0}, k * 0.1 * static_cast<double>(kPi) / 180, in.R()));
    for (const TLineEnt& s : p.outline) ends.push_back(ScalePoint(s.st, 1.5L));
    int met = 0;
    for (const TAcadPoint& end : ends) {
        TAcadPoint fast, full;
        const TLineEnt* f = sky_steps::FirstMet(p.outline, end, fast);
        const TLineEnt* g = nullptr;
        for (const TLineEnt& s : p.outline)
            if (IntersectSegments({0, 0, 0}, end, s.st, s.ed, true, full)) {
                g = &s;
                break;
            }
        ASSERT_EQ(f, g);
        if (f) {
            EXPECT_TRUE(fast == full);
        }
        met += f != nullptr;
    }
    EXPECT_GT(met, 1000);
}

// Building all round the point: the outline encloses the map centre and no sector exists.
TEST(SkyFactor, SurroundedPointIsNotMeasured) {
    std::vector<TLineEnt> court;
    AddBox(court, -20000, -20000, 20000, -15000, 9000);
    AddBox(court, -20000, 15000, 20000, 20000, 9000);
    AddBox(court, -20000, -15000, -15000, 15000, 9000);
    AddBox(court, 15000, -15000, 20000, 15000, 9000);
    const Measured m = Measure(court, PointAt(0, 0));
    EXPECT_EQ(m.factors.failure, SkyFailure::kSurrounded);
    EXPECT_FALSE(m.factors.ok());
}

TEST(SkyFactor, RoundingFormatsInTheCLocale) {
    EXPECT_EQ(FormatFixed(85.35545, 3), "85.355");
    EXPECT_EQ(FormatFixed(-0.0004, 3), "-0.000");
    EXPECT_EQ(FormatFixed(100, 3), "100.000");
    EXPECT_EQ(RoundDecimals(1.23456789, 5), 1.23457);
}

}  // namespace
}  // namespace velsorn
