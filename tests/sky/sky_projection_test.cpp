// The sky projection: edge list, subdivision, projection onto the map, turn to north up, and one
// covered region for the map and the list.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry.h"
#include "core/tolerances.h"
#include "sky/sky_projection.h"
#include "sky_fixture.h"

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
    // Straight above the point, down to the plane.
    sky_steps::ProjectEdge(Edge(1000, 2000, 3500, 1000, 2000, 500), in, segments, nullptr);
    ASSERT_FALSE(segments.empty());
    const TAcadPoint O{0, 0, 0};
    EXPECT_LT(static_cast<double>(Distance2D(O, segments.front().st)), 1e-9);
    EXPECT_NEAR(static_cast<double>(Distance2D(O, segments.back().ed)), static_cast<double>(in.R()), 1e-9);
    // An edge lying at the plane adds nothing.
    segments.clear();
    sky_steps::ProjectEdge(Edge(2000, 2000, 500, 1000, 3000, 500), in, segments, nullptr);
    EXPECT_TRUE(segments.empty());
}

// An edge through the plane keeps the part above it, cut where it crosses the plane.
TEST(SkyProjection, EdgeThroughThePlaneKeepsItsPartAbove) {
    const std::vector<TLineEnt> edges = BuildSkyEdges({Edge(0, 0, 1000, 4000, 0, 5000)}, 2000);
    ASSERT_FALSE(edges.empty());
    const TLineEnt& top = edges.front();
    EXPECT_EQ(top.id, kSkyTopEdge);
    EXPECT_NEAR(static_cast<double>(top.st.x), 1000, 1e-9);
    EXPECT_EQ(top.st.z, 2000);
    const TAcadPoint end{4000, 0, 5000};
    EXPECT_TRUE(top.ed == end);
    EXPECT_TRUE(BuildSkyEdges({Edge(0, 0, 1000, 4000, 0, 2000)}, 2000).empty());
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
    ASSERT_EQ(a.cover.parts.size(), 1u);
    ASSERT_EQ(b.cover.parts.size(), 1u);
    EXPECT_NEAR(static_cast<double>(a.cover.parts[0].from), static_cast<double>(b.cover.parts[0].from), 1e-12);
    EXPECT_NEAR(static_cast<double>(a.cover.parts[0].to), static_cast<double>(b.cover.parts[0].to), 1e-12);
    EXPECT_NEAR(static_cast<double>(a.cover.Area()), static_cast<double>(b.cover.Area()), 1e-3);
    const auto& ea = a.cover.parts[0].edge;
    const auto& eb = b.cover.parts[0].edge;
    ASSERT_EQ(ea.size(), eb.size());
    for (std::size_t i = 0; i < ea.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(ea[i].x), static_cast<double>(eb[i].x), 1e-6);
        EXPECT_NEAR(static_cast<double>(ea[i].y), static_cast<double>(eb[i].y), 1e-6);
    }
}

// Buildings that exercise every branch: shared corners, sloped and vertical edges, edges below
// the plane, negative coordinates, a point inside the plan extent.
std::vector<TLineEnt> MixedBuilding() {
    std::vector<TLineEnt> b;
    AddBox(b, -12000, 6000, -2000, 14000, 18000);
    AddBox(b, 4000, 5000, 16000, 9000, 9000);
    AddBox(b, 4000, 9000, 10000, 15000, 24000);
    b.push_back(Edge(16000, 5000, 9000, 22000, 7000, 3000));    // sloped roof edge
    b.push_back(Edge(22000, 7000, 3000, 22000, 7000, 12000));   // vertical
    b.push_back(Edge(-8000, -3000, 1000, -4000, -3000, 1000));  // low: below some planes
    b.push_back(Edge(0, 30000, 6000, 1e-6L, 30000.5L, 6000));   // near the origin's x
    return b;
}

// The map and the list measure one outline: the drawing's projection, the plain list form and
// the form prepared for many points give the same covered region to the bit.
TEST(SkyProjection, MapAndListCoverTheSameRegion) {
    const auto b = MixedBuilding();
    const SkyInput inputs[] = {PointAt(0, 0), PointAt(-20000, -15000, 1500), PointAt(30000, 2000, -500),
                               PointAt(6000, 25000, 4000), PointAt(-7000, 10000)};
    for (SkyInput in : inputs)
        for (double north : {90.0, 73.5}) {
            in.north = north;
            OutlineWorkspace w1, w2, w3;
            SkyProjection drawing, plain, prepared;
            const bool a = GetTenkuLine(b, in, w1, drawing, true);
            ASSERT_EQ(GetTenkuLine(b, in, w2, plain), a);
            ASSERT_EQ(GetTenkuLineOfEdges(PrepareSkyEdges(b, in.plane), in, w3, prepared), a);
            const auto ra = drawing.cover.Rings();
            for (const SkyProjection* other : {&plain, &prepared}) {
                const auto rb = other->cover.Rings();
                ASSERT_EQ(ra.size(), rb.size());
                for (std::size_t r = 0; r < ra.size(); ++r) {
                    ASSERT_EQ(ra[r].chain.size(), rb[r].chain.size());
                    for (std::size_t i = 0; i < ra[r].chain.size(); ++i)
                        ASSERT_TRUE(ra[r].chain[i].st == rb[r].chain[i].st && ra[r].chain[i].ed == rb[r].chain[i].ed);
                }
            }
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
    EXPECT_EQ(seg, p.segments.size());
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
