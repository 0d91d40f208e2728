// The sky projection: edge list, subdivision, projection onto the map, turn to north up, and
// the fast form against the plain one.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry.h"
#include "core/tolerances.h"
#include "sky/sky_projection.h"
#include "sky_fixture.h"
#include "sky_reference.h"

namespace velsorn {
namespace {

using testing::AddBox;
using testing::Edge;
using testing::PointAt;

TEST(SkyProjection, NothingAboveThePlaneGivesNoOutline) {
    std::vector<TLineEnt> b;
    AddBox(b, 5000, 5000, 15000, 15000, 4000);
    b.push_back(Edge(0, 0, 0, 20000, 0, 0));
    OutlineWorkspace ws;
    SkyProjection p;
    for (long double plane : {4000.0L, 6000.0L}) {
        EXPECT_FALSE(GetTenkuLine(b, PointAt(0, 0, plane), ws, p)) << plane;
        EXPECT_TRUE(p.segments.empty());
    }
    EXPECT_TRUE(GetTenkuLine(b, PointAt(0, 0, 3999), ws, p));
}

TEST(SkyProjection, EdgesSharingAnEndGiveOneVerticalEdgeThere) {
    std::vector<TLineEnt> b = {Edge(0, 0, 5000, 1000, 0, 5000), Edge(1000, 0, 5000, 1000, 1000, 5000)};
    std::vector<TLineEnt> edges = BuildSkyEdges(b, 0);
    DropDuplicateEdges(edges);
    int at_shared = 0, kept = 0;
    for (const TLineEnt& e : edges) {
        if (e.id < 0) continue;
        ++kept;
        if (e.id == kSkyVerticalEdge && e.st.x == 1000 && e.st.y == 0) ++at_shared;
    }
    EXPECT_EQ(at_shared, 1);
    EXPECT_EQ(kept, 2 + 2 + 3);  // two tops, two bases, three verticals
    // A copy given in the opposite direction is a duplicate too; the later copy stays.
    std::vector<TLineEnt> twice = {Edge(0, 0, 5, 10, 0, 5), Edge(10, 0, 5 + 5e-6L, 0, 0, 5)};
    DropDuplicateEdges(twice);
    EXPECT_EQ(twice[0].id, kSkyDroppedEdge);
    EXPECT_EQ(twice[1].id, 0);
}

TEST(SkyProjection, SubdivisionSteps) {
    struct Case {
        const char* what;
        TLineEnt edge;
        std::vector<long double> along;  // distances of the points from the start (3-D)
    };
    const Case cases[] = {
        {"short edge: thirds", Edge(0, 0, 5000, 200, 0, 5000), {0, 200.0L / 3, 200}},
        {"1100: every 250 and the end", Edge(-300, 10, 5000, 800, 10, 5000), {0, 250, 500, 750, 1000, 1100}},
        {"vertical: thirds", Edge(70, -40, 900, 70, -40, 0), {0, 300, 600, 900, 900}},
        {"sloped 500 x 0..1200", Edge(0, 0, 1200, 500, 0, 0), {0, 250, 500, 750, 1000, 1250, 1300}},
    };
    for (const Case& c : cases) {
        const auto points = sky_steps::SubdivideEdge(c.edge);
        ASSERT_EQ(points.size(), c.along.size()) << c.what;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const long double dx = points[k].x - c.edge.st.x, dy = points[k].y - c.edge.st.y,
                              dz = points[k].z - c.edge.st.z;
            EXPECT_NEAR(static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz)), static_cast<double>(c.along[k]),
                        1e-6)
                << c.what << " point " << k;
        }
    }
}

TEST(SkyProjection, PlanePointOnTheRimAndZenithOnTheCentre) {
    const SkyInput in = PointAt(1000, 2000, 500);
    std::vector<TLineEnt> segments;
    std::vector<TAcadPoint> rim;
    // Straight above the point, down to the plane.
    sky_steps::ProjectEdge(Edge(1000, 2000, 3500, 1000, 2000, 500), in, segments, rim, nullptr);
    ASSERT_FALSE(segments.empty());
    const TAcadPoint O{0, 0, 0};
    EXPECT_LT(static_cast<double>(Distance2D(O, segments.front().st)), 1e-9);
    EXPECT_NEAR(static_cast<double>(Distance2D(O, segments.back().ed)), static_cast<double>(in.R()), 1e-9);
    // An edge lying at the plane adds two rim points in the directions of its ends.
    segments.clear();
    sky_steps::ProjectEdge(Edge(2000, 2000, 500, 1000, 3000, 500), in, segments, rim, nullptr);
    EXPECT_TRUE(segments.empty());
    ASSERT_EQ(rim.size(), 2u);
    EXPECT_NEAR(static_cast<double>(rim[0].x), static_cast<double>(in.R()), 1e-9);
    EXPECT_NEAR(static_cast<double>(rim[1].y), static_cast<double>(in.R()), 1e-9);
}

TEST(SkyProjection, NorthTurnsTheMap) {
    std::vector<TLineEnt> b;
    AddBox(b, 3000, 8000, 9000, 12000, 15000);
    OutlineWorkspace ws;
    SkyProjection up, turned;
    SkyInput in = PointAt(0, 0);
    EXPECT_EQ(in.Rotation(), 0);
    ASSERT_TRUE(GetTenkuLine(b, in, ws, up, true));
    in.north = 0;  // north along +x: the map turns by +90 degrees
    ASSERT_TRUE(GetTenkuLine(b, in, ws, turned, true));
    ASSERT_FALSE(up.segments.empty());
    ASSERT_EQ(up.segments.size(), turned.segments.size());
    for (std::size_t i = 0; i < up.segments.size(); ++i) {
        const TAcadPoint a = up.segments[i].st, t = turned.segments[i].st;
        EXPECT_NEAR(static_cast<double>(t.x), static_cast<double>(-a.y), 1e-6) << i;
        EXPECT_NEAR(static_cast<double>(t.y), static_cast<double>(a.x), 1e-6) << i;
    }
}

// A building west and south of the drawing origin projects as the same building moved east and
// north does: coordinates are snapped by their magnitude only.
TEST(SkyProjection, NegativeCoordinatesKeepTheirPlaces) {
    std::vector<TLineEnt> west, east;
    AddBox(west, -40000, -30000, -32000, -21000, 12000);
    AddBox(east, 60000, 70000, 68000, 79000, 12000);
    OutlineWorkspace ws;
    SkyProjection a, b;
    ASSERT_TRUE(GetTenkuLine(west, PointAt(-45000, -36000), ws, a));
    ASSERT_TRUE(GetTenkuLine(east, PointAt(55000, 64000), ws, b));
    ASSERT_EQ(a.outline.size(), b.outline.size());
    for (std::size_t i = 0; i < a.outline.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(a.outline[i].st.x), static_cast<double>(b.outline[i].st.x), 1e-6);
        EXPECT_NEAR(static_cast<double>(a.outline[i].st.y), static_cast<double>(b.outline[i].st.y), 1e-6);
    }
}

// Buildings that exercise every branch: shared corners, sloped and vertical edges, edges below
// the plane, negative coordinates, a point inside the plan extent.
std::vector<TLineEnt> MixedBuilding() {
    std::vector<TLineEnt> b;
    AddBox(b, -12000, 6000, -2000, 14000, 18000);
    AddBox(b, 4000, 5000, 16000, 9000, 9000);
    AddBox(b, 4000, 9000, 10000, 15000, 24000);
    b.push_back(Edge(16000, 5000, 9000, 22000, 7000, 3000));   // sloped roof edge
    b.push_back(Edge(22000, 7000, 3000, 22000, 7000, 12000));  // vertical
    b.push_back(Edge(-8000, -3000, 1000, -4000, -3000, 1000));  // low: below some planes
    b.push_back(Edge(0, 30000, 6000, 1e-6L, 30000.5L, 6000));   // near the origin's x
    return b;
}

TEST(SkyProjection, FastFormAgreesWithThePlainForm) {
    const auto b = MixedBuilding();
    const SkyInput inputs[] = {PointAt(0, 0), PointAt(-20000, -15000, 1500), PointAt(30000, 2000, -500),
                               PointAt(6000, 25000, 4000), PointAt(-7000, 10000)};
    for (SkyInput in : inputs)
        for (double north : {90.0, 73.5}) {
            in.north = north;
            OutlineWorkspace w1, w2;
            SkyProjection fast, plain;
            const bool a = GetTenkuLine(b, in, w1, fast, true);
            const bool r = reference::GetTenkuLine(b, in, w2, plain);
            ASSERT_EQ(a, r);
            ASSERT_EQ(fast.edges.size(), plain.edges.size());
            for (std::size_t i = 0; i < fast.edges.size(); ++i) EXPECT_EQ(fast.edges[i].id, plain.edges[i].id) << i;
            ASSERT_EQ(fast.rim.size(), plain.rim.size());
            for (std::size_t i = 0; i < fast.rim.size(); ++i) EXPECT_TRUE(fast.rim[i] == plain.rim[i]);
            ASSERT_EQ(fast.segments.size(), plain.segments.size());
            for (std::size_t i = 0; i < fast.segments.size(); ++i)
                ASSERT_TRUE(fast.segments[i].st == plain.segments[i].st && fast.segments[i].ed == plain.segments[i].ed)
                    << i;
            ASSERT_EQ(fast.outline.size(), plain.outline.size());
            for (std::size_t i = 0; i < fast.outline.size(); ++i)
                ASSERT_TRUE(fast.outline[i].st == plain.outline[i].st && fast.outline[i].ed == plain.outline[i].ed);
        }
}

// The rim pair search looks at each distinct angle once; the pair must be the one the search over
// every pair finds first, also with repeated, all-equal and opposite directions.
TEST(SkyProjection, RimPairIsTheFirstFarthestPairOfTheFullSearch) {
    const auto full = [](const std::vector<TAcadPoint>& rim, std::size_t& b, std::size_t& p) {
        const TAcadPoint O{0, 0, 0};
        long double best = -1;
        b = 0;
        p = 1;
        for (std::size_t i = 0; i < rim.size(); ++i)
            for (std::size_t j = 0; j < rim.size(); ++j) {
                if (i == j) continue;
                long double f = std::fabs(Angle2D(O, rim[i]) - Angle2D(O, rim[j]));
                if (f > kPi) f = 2 * kPi - f;
                if (f > best) best = f, b = i, p = j;
            }
    };
    const auto at = [](double degrees) { return PolarPoint({0, 0, 0}, degrees * static_cast<double>(kPi) / 180, 20000); };
    std::vector<std::vector<TAcadPoint>> cases = {
        {at(10), at(10), at(10)},                          // one direction only
        {at(30), at(80), at(80), at(30), at(120), at(120)},  // every corner twice
        {at(0), at(180), at(90), at(270)},                  // two opposite pairs: the first wins
        {at(350), at(10), at(10), at(200), at(200), at(350)},
    };
    std::vector<TAcadPoint> many;
    for (int k = 0; k < 300; ++k) many.push_back(at(std::fmod(k * 37.0, 163.0) + 11));
    cases.push_back(many);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        std::size_t b1 = 9, p1 = 9, b2 = 9, p2 = 9;
        sky_steps::FarthestRimPair(cases[c], b1, p1);
        full(cases[c], b2, p2);
        EXPECT_EQ(b1, b2) << "case " << c;
        EXPECT_EQ(p1, p2) << "case " << c;
    }
}

TEST(SkyProjection, DrawingValuesFollowTheSegments) {
    std::vector<TLineEnt> b;
    AddBox(b, 3000, 8000, 9000, 12000, 15000);
    OutlineWorkspace ws;
    SkyProjection p;
    SkyInput in = PointAt(0, 0);
    in.north = 60;
    ASSERT_TRUE(GetTenkuLine(b, in, ws, p, true));
    // Every subdivided edge's points, turned, are the ends of its segments in order.
    std::size_t seg = 0;
    for (const auto& points : p.edge_points) {
        for (std::size_t k = 0; k + 1 < points.size(); ++k, ++seg) {
            ASSERT_LT(seg, p.segments.size());
            EXPECT_TRUE(points[k] == p.segments[seg].st && points[k + 1] == p.segments[seg].ed);
        }
    }
    EXPECT_EQ(seg + p.rim_arc.size() - 1, p.segments.size());
    // Rows for the two ends of each edge above the plane; the box's corners are 15000 high.
    ASSERT_FALSE(p.positions.empty());
    for (const TTateiti& row : p.positions) {
        EXPECT_GT(row.takasa, 0);
        EXPECT_NEAR(row.rcosh, static_cast<double>(in.R()) * std::cos(row.miagedo * kPi / 180), 1e-6);
        EXPECT_NEAR(std::tan(row.miagedo * kPi / 180), row.takasa / row.kyori, 1e-9);
        EXPECT_GE(row.houido, 0);
        EXPECT_LT(row.houido, 360);
    }
}

}  // namespace
}  // namespace velsorn
