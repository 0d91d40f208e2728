// Sky factors: corners and triangles at their limits, the three methods against exact figures of
// walls and boxes, separate masses, gaps, courtyards, feet beyond 180 deg and open sky.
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
    SkyCover cover;
};

Measured Measure(const std::vector<TLineEnt>& building, const SkyInput& in) {
    OutlineWorkspace ws;
    SkyProjection p;
    Measured m;
    GetTenkuLine(building, in, ws, p);
    m.factors = GetTenkuRitu(p.cover, in);
    m.naisetu = m.factors.naisetu;
    m.gaisetu = m.factors.gaisetu;
    const double C = static_cast<double>(in.R() * in.R() * kPi);
    m.area = (C - static_cast<double>(p.cover.Area())) / C * 100;
    m.cover = std::move(p.cover);
    return m;
}

TEST(SkyFactor, CornerLimitIs178Point2Degrees) {
    for (double deg : {178.19, 178.21, 90.0}) {
        const TAcadPoint V{0, 5000, 0}, P0{3000, 5000, 0};
        const TAcadPoint P2 = PolarPoint(V, deg * static_cast<double>(kPi) / 180, 3000);
        EXPECT_EQ(sky_steps::IsCorner(V, P0, P2, 20000), deg < 178.2) << deg;
    }
    EXPECT_FALSE(sky_steps::kCornerLimit < 178.2L * kPi / 180);
    // Vertices on the rim (within R * 5e-6) are never corners.
    EXPECT_FALSE(sky_steps::IsCorner({20000 - 0.09L, 0, 0}, {0, 0, 0}, {0, 10000, 0}, 20000));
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
    double exact;   // sky factor in percent, from the closed form
    double spread;  // how far the triangle methods may lie from it
};

std::vector<GeometryCase> GeometryCases() {
    std::vector<GeometryCase> cases;
    // A wall 800 m long, 10 m high, 10 m away: nearly the infinite wall, 50 (1 + cos 45 deg).
    cases.push_back({"long wall",
                     {Edge(-400000, 10000, 10000, 400000, 10000, 10000)},
                     PointAt(0, 0),
                     testing::ExactFactor(testing::FaceShare(10000, -400000, 400000, 10000)),
                     0.3});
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

TEST(SkyFactor, RowsNumberedInPathOrderAndRounded) {
    for (const GeometryCase& c : GeometryCases()) {
        const Measured m = Measure(c.building, c.in);
        ASSERT_EQ(m.factors.parts.size(), 1u) << c.what;
        int no = 1;
        for (const TSansya& r : m.factors.parts[0].naisetu) {
            EXPECT_EQ(r.no, no++);
            EXPECT_EQ(r.menseki, RoundDecimals(r.menseki, 3));
        }
    }
}

// A wall seen from the origin: a top edge 10 m up (a line with thickness from plane 0).
TLineEnt Wall(long double x1, long double y1, long double x2, long double y2, long double h = 10000) {
    return Edge(x1, y1, h, x2, y2, h);
}

struct ExactCase {
    const char* what;
    std::vector<TLineEnt> building;
    SkyInput in;
    std::size_t parts;  // connected parts of the projection
};

std::vector<ExactCase> ExactCases() {
    std::vector<ExactCase> cases;
    // Two walls 0.6 m apart in one line north of the point.
    cases.push_back(
        {"gap due north", {Wall(-10000, 10000, -300, 10000), Wall(300, 10000, 10000, 10000)}, PointAt(0, 0), 2});
    // Two walls west of the point, with the gap due west.
    cases.push_back(
        {"gap due west", {Wall(-10000, 2000, -10000, 10000), Wall(-10000, -2000, -10000, -10000)}, PointAt(0, 0), 2});
    // Two walls east with a gap, and a lower wall behind the gap seen through it.
    cases.push_back(
        {"lower wall behind a gap",
         {Wall(10000, 500, 10000, 13000), Wall(10000, -500, 10000, -13000), Wall(12000, 1000, 12000, 12000, 5000)},
         PointAt(0, 0),
         2});
    // An L whose feet lie 270 deg apart round the point in its notch.
    cases.push_back(
        {"notch of an L", {Wall(-10000, 5000, 5000, 5000), Wall(5000, 5000, 5000, -10000)}, PointAt(0, 0), 1});
    std::vector<TLineEnt> three;
    AddBox(three, 6000, 6000, 12000, 12000, 9000);
    AddBox(three, -15000, 4000, -9000, 9000, 20000);
    AddBox(three, -3000, -14000, 4000, -8000, 6000);
    cases.push_back({"three boxes", three, PointAt(0, 0), 3});
    std::vector<TLineEnt> far;
    AddBox(far, 5000, -3000, 11000, 3000, 8000);
    AddBox(far, -60000, 30000, -50000, 40000, 90000);
    cases.push_back({"a box and a far tower", far, PointAt(0, 0), 2});
    // A courtyard: building all round, open sky above.
    std::vector<TLineEnt> court;
    AddBox(court, -20000, -20000, 20000, -15000, 9000);
    AddBox(court, -20000, 15000, 20000, 20000, 9000);
    AddBox(court, -20000, -15000, -15000, 15000, 9000);
    AddBox(court, 15000, -15000, 20000, 15000, 9000);
    cases.push_back({"courtyard", court, PointAt(1000, -2000), 1});
    // A courtyard with a gate: the ring opens to the south-west.
    std::vector<TLineEnt> gate = court;
    gate.erase(gate.begin(), gate.begin() + 4);
    AddBox(gate, -20000, -20000, -3000, -15000, 9000);
    AddBox(gate, 3000, -20000, 20000, -15000, 9000);
    cases.push_back({"courtyard with a gate", gate, PointAt(0, 0), 1});
    // The two wings again on a raised plane, and with true north turned.
    SkyInput raised = PointAt(0, 0, 3000);
    cases.push_back({"notch, plane 3 m", {Wall(-10000, 5000, 5000, 5000), Wall(5000, 5000, 5000, -10000)}, raised, 1});
    for (double north : {0.0, 33.3, 135.0, 271.5}) {
        SkyInput turned = PointAt(0, 0);
        turned.north = north;
        cases.push_back({"three boxes, north turned", three, turned, 3});
    }
    // A ridge whose plan line runs through the point: seen edge-on it hides nothing itself, and
    // must not hide the box behind it either.
    std::vector<TLineEnt> ridge;
    AddBox(ridge, 5000, 5000, 17000, 17000, 30000);
    ridge.push_back(Edge(5000, 5000, 30000, 11000, 11000, 34000));
    cases.push_back({"ridge in line with the point", ridge, PointAt(0, 0), 1});
    // A sloping edge that crosses the plane keeps its part above it.
    cases.push_back({"edge through the plane", {Edge(-8000, 6000, -4000, 8000, 6000, 12000)}, PointAt(0, 0), 1});
    return cases;
}

// Every figure against the exact one, integrated direction by direction from the unsubdivided
// edges: AREA within 0.05, the triangles within 0.3 and on their sides of it, none above 100.
TEST(SkyFactor, SeparateMassesGapsAndWideFeetAgainstTheExactFigure) {
    for (const ExactCase& c : ExactCases()) {
        SCOPED_TRACE(c.what);
        const double exact = reference::ExactSkyFactor(c.building, c.in);
        const Measured m = Measure(c.building, c.in);
        ASSERT_EQ(m.factors.failure, SkyFailure::kSkyMeasured);
        EXPECT_EQ(m.cover.parts.size(), c.parts);
        EXPECT_NEAR(m.area, exact, 0.05);
        EXPECT_NEAR(m.naisetu, exact, 0.3);
        EXPECT_NEAR(m.gaisetu, exact, 0.3);
        EXPECT_LE(m.naisetu, exact + 0.01);
        EXPECT_GE(m.gaisetu, exact - 0.01);
        for (double f : {m.naisetu, m.gaisetu, m.area}) EXPECT_LE(f, 100);
        // Piece by piece, the inscribed triangles hold less sky than the sector has, the pushed-out
        // ones more (shares of the whole map, within the integration's steps).
        const double M = static_cast<double>(c.in.R() / c.in.scale * (c.in.R() / c.in.scale) * kPi);
        const double turn = static_cast<double>(c.in.Rotation());
        for (const SkyPart& piece : m.factors.parts) {
            EXPECT_LE(piece.sector_deg, 180.0);
            const double from = static_cast<double>(Angle2D({0, 0, 0}, piece.I)) - turn;
            const double open = reference::ExactOpenShare(c.building, c.in, from, from + piece.sector_deg * kDegree);
            EXPECT_LE(piece.naisetu_sum / M, open + 1e-4);
            EXPECT_GE(piece.gaisetu_sum / M, open - 1e-4);
        }
    }
}

// The infinite-wall closed form checks the integration the cases above rely on.
TEST(SkyFactor, ExactIntegrationMatchesTheClosedForm) {
    for (const GeometryCase& c : GeometryCases())
        EXPECT_NEAR(reference::ExactSkyFactor(c.building, c.in), c.exact, 0.005) << c.what;
}

// Points on a wall, at a building's corner and in line with an edge: the walls through the point
// are seen edge-on, and what the figures make of that must not depend on true north.
TEST(SkyFactor, PointsOnTheBuildingDoNotTurnWithNorth) {
    std::vector<TLineEnt> tower;
    AddBox(tower, 5000, 5000, 17000, 17000, 30000);
    tower.push_back(Edge(5000, 5000, 30000, 11000, 11000, 34000));
    for (const TAcadPoint p : {TAcadPoint{5000, 5000, 0}, TAcadPoint{5000, 11000, 0}, TAcadPoint{0, 0, 0}}) {
        SCOPED_TRACE(static_cast<double>(p.y));
        SkyInput in = PointAt(p.x, p.y);
        const Measured up = Measure(tower, in);
        ASSERT_TRUE(up.factors.ok());
        for (double north : {0.0, 30.0, 137.3, 180.0, 270.0}) {
            in.north = north;
            const Measured turned = Measure(tower, in);
            // Within the rounding of one triangle's area to 0.001 mm².
            EXPECT_NEAR(turned.naisetu, up.naisetu, 1e-4) << north;
            EXPECT_NEAR(turned.gaisetu, up.gaisetu, 1e-4) << north;
            EXPECT_NEAR(turned.area, up.area, 1e-6) << north;
        }
    }
}

// Buildings wholly hidden behind a nearer row, and one far behind everything, start and end in
// directions inside the row's stretches of outline: they must leave every outline vertex, corner
// and figure as they were (a cut where a hidden edge begins is no vertex of the outline).
TEST(SkyFactor, HiddenBuildingsChangeNoVertexAndNoFigure) {
    std::vector<TLineEnt> row;
    for (int k = 0; k < 15; ++k) AddBox(row, -60000 + 8000 * k, 60000, -52000 + 8000 * k, 64000, 20000);
    std::vector<TLineEnt> hidden = row;
    for (int k = 0; k < 14; ++k) AddBox(hidden, -56000 + 8000 * k, 70000, -50000 + 8000 * k, 76000, 10000);
    AddBox(hidden, -10000, 200000, 10000, 203000, 30000);
    const auto vertices = [](const SkyCover& c) {
        std::vector<TAcadPoint> out;
        for (const SkyRing& ring : c.Rings())
            for (const TLineEnt& s : ring.chain) out.push_back(s.st);
        return out;
    };
    for (const TAcadPoint at : {TAcadPoint{0, 0, 0}, TAcadPoint{4000, -3000, 0}, TAcadPoint{-5000, 1500, 0}})
        for (const double north : {90.0, 73.5, 250.0})
            for (const long double plane : {0.0L, 5000.0L}) {
                SCOPED_TRACE(::testing::Message() << at.x << "," << at.y << " north " << north << " plane " << plane);
                SkyInput in = PointAt(at.x, at.y, plane);
                in.north = north;
                const Measured alone = Measure(row, in), behind = Measure(hidden, in);
                ASSERT_TRUE(alone.factors.ok());
                EXPECT_EQ(behind.naisetu, alone.naisetu);
                EXPECT_EQ(behind.gaisetu, alone.gaisetu);
                EXPECT_EQ(behind.area, alone.area);
                const std::vector<TAcadPoint> a = vertices(alone.cover), b = vertices(behind.cover);
                ASSERT_EQ(b.size(), a.size());
                for (std::size_t k = 0; k < a.size(); ++k)
                    ASSERT_TRUE(b[k].x == a[k].x && b[k].y == a[k].y) << "vertex " << k;
                ASSERT_EQ(behind.factors.corners.size(), alone.factors.corners.size());
                for (std::size_t k = 0; k < alone.factors.corners.size(); ++k)
                    ASSERT_TRUE(behind.factors.corners[k].x == alone.factors.corners[k].x &&
                                behind.factors.corners[k].y == alone.factors.corners[k].y)
                        << "corner " << k;
            }
}

TEST(SkyFactor, NothingAboveThePlaneIsOpenSky) {
    std::vector<TLineEnt> low;
    AddBox(low, 5000, 5000, 9000, 9000, 2000);
    const Measured m = Measure(low, PointAt(0, 0, 2500));
    EXPECT_EQ(m.factors.failure, SkyFailure::kNothingAbove);
    EXPECT_TRUE(m.factors.ok());
    EXPECT_EQ(m.naisetu, 100);
    EXPECT_EQ(m.gaisetu, 100);
    EXPECT_EQ(m.area, 100);
}

TEST(SkyFactor, RoundingFormatsInTheCLocale) {
    EXPECT_EQ(FormatFixed(85.35545, 3), "85.355");
    EXPECT_EQ(FormatFixed(-0.0004, 3), "-0.000");
    EXPECT_EQ(FormatFixed(100, 3), "100.000");
    EXPECT_EQ(RoundDecimals(1.23456789, 5), 1.23457);
}

}  // namespace
}  // namespace velsorn
