// Measurement points of the sky-factor check: where each limit puts them, how they are spaced,
// and the inputs that cannot be checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "regulation/sky_check_points.h"
#include "regulation/sky_limit_lines.h"
#include "tests/regulation/sky_site_fixture.h"

namespace velsorn {
namespace {

using sky_sites::Rectangle;
using sky_sites::Residential;
using sky_sites::WithRoad;

double X(const SkyCheckPoint& p) { return static_cast<double>(p.at.x); }
double Y(const SkyCheckPoint& p) { return static_cast<double>(p.at.y); }

// Points k·L/n along the far-side line y = −(W + s), n the fewest intervals of at most W/2.
TEST(SkyCheckPoints, RoadFrontageEvenlyWithBothEnds) {
    struct Case {
        double frontage_m, width_m, setback_m;
        int intervals;
    };
    for (const Case c :
         {Case{20, 6, 0, 7}, Case{24, 6, 0, 8}, Case{24.5, 6, 0, 9}, Case{20, 6, 1.5, 7}, Case{10, 4, 0, 5}}) {
        SCOPED_TRACE(::testing::Message() << c.frontage_m << " m frontage, road " << c.width_m << " m");
        const Site site = WithRoad(Rectangle(c.frontage_m, 15), 1, c.width_m, c.setback_m);
        const auto points = PlaceSkyPoints(site, SkyLimit::Road, Residential(), 90);
        ASSERT_EQ(points.size(), static_cast<std::size_t>(c.intervals + 1));
        for (int k = 0; k <= c.intervals; ++k) {
            EXPECT_NEAR(X(points[k]), c.frontage_m * 1000 * k / c.intervals, 1e-6);
            EXPECT_NEAR(Y(points[k]), -(c.width_m + c.setback_m) * 1000, 1e-6);
            EXPECT_EQ(points[k].edge, 1);
            EXPECT_EQ(points[k].name, "道" + std::to_string(k + 1));
        }
        EXPECT_LE(c.frontage_m / c.intervals, c.width_m / 2);
    }
}

TEST(SkyCheckPoints, CornerSiteGetsEachRoadsOwnLine) {
    // Road of 6 m on the south (edge 1), of 4 m on the east (edge 2).
    const Site site = WithRoad(WithRoad(Rectangle(20, 15), 1, 6), 2, 4);
    const auto points = PlaceSkyPoints(site, SkyLimit::Road, Residential(), 90);
    // South: 20 m at most 3 m apart (7 intervals); east: 15 m at most 2 m apart (8 intervals).
    ASSERT_EQ(points.size(), 8u + 9u);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(points[k].edge, 1);
    for (std::size_t k = 8; k < points.size(); ++k) {
        EXPECT_EQ(points[k].edge, 2);
        EXPECT_NEAR(X(points[k]), 24000, 1e-6);
        EXPECT_NEAR(Y(points[k]), 15000.0 * static_cast<double>(k - 8) / 8, 1e-6);
    }
    EXPECT_EQ(points.back().name, "道17");
    // The outline drawn the other way round puts the same lines outside, not inside.
    Site reversed = site;
    std::reverse(reversed.vertices.begin(), reversed.vertices.end());
    // Reversed, the edges run north, east, south, west.
    reversed.edges = {site.edges[2], site.edges[1], site.edges[0], site.edges[3]};
    const auto again = PlaceSkyPoints(reversed, SkyLimit::Road, Residential(), 90);
    ASSERT_EQ(again.size(), points.size());
    for (const SkyCheckPoint& p : again) EXPECT_TRUE(Y(p) < 0 || X(p) > 20000) << X(p) << ", " << Y(p);
}

TEST(SkyCheckPoints, NeighbourLineByTheSlope) {
    const Site site = WithRoad(Rectangle(20, 15), 1, 6);
    struct Case {
        SlantPlane plane;
        double out_m;
        int intervals_on_north;  // 20 m edge
    };
    for (const Case c : {Case{{true, 1.25, 20, 0}, 16, 3}, Case{{true, 2.5, 31, 0}, 12.4, 4}}) {
        SkyRules rules = Residential();
        rules.neighbour = c.plane;
        const auto points = PlaceSkyPoints(site, SkyLimit::Neighbour, rules, 90);
        // East (15 m), north (20 m), west (15 m); the road edge has none.
        std::vector<SkyCheckPoint> north;
        for (const auto& p : points) {
            EXPECT_NE(p.edge, 1);
            if (p.edge == 3) north.push_back(p);
            if (p.edge == 2) {
                EXPECT_NEAR(X(p), 20000 + c.out_m * 1000, 1e-6);
            }
            if (p.edge == 4) {
                EXPECT_NEAR(X(p), -c.out_m * 1000, 1e-6);
            }
        }
        ASSERT_EQ(north.size(), static_cast<std::size_t>(c.intervals_on_north + 1));
        for (const auto& p : north) EXPECT_NEAR(Y(p), 15000 + c.out_m * 1000, 1e-6);
        // Drawn east to west, the edge's order.
        EXPECT_NEAR(X(north.front()), 20000, 1e-6);
        EXPECT_NEAR(X(north.back()), 0, 1e-6);
    }
}

TEST(SkyCheckPoints, NorthLineMeasuredTowardsTrueNorth) {
    // True north turned 30 degrees east of up: the north and east edges both face it.
    const Site site = Rectangle(20, 15);
    const double north = 60;
    const double nx = std::cos(north * M_PI / 180), ny = std::sin(north * M_PI / 180);
    SkyRules rules = Residential();
    rules.north = {true, 1.25, 10, 0};  // mid-rise: 8 m out, at most 2 m apart
    const auto points = PlaceSkyPoints(site, SkyLimit::North, rules, north);
    ASSERT_FALSE(points.empty());
    bool east = false, top = false;
    for (const auto& p : points) {
        ASSERT_TRUE(p.edge == 2 || p.edge == 3) << p.edge;
        // Going 8 m towards true south from the point reaches the edge's line.
        const double x = X(p) - 8000 * nx, y = Y(p) - 8000 * ny;
        if (p.edge == 2) {
            EXPECT_NEAR(x, 20000, 1e-6);
            east = true;
        } else {
            EXPECT_NEAR(y, 15000, 1e-6);
            top = true;
        }
    }
    EXPECT_TRUE(east && top);
    for (std::size_t k = 1; k < points.size(); ++k) {
        if (points[k].edge != points[k - 1].edge) continue;
        EXPECT_LE(std::hypot(X(points[k]) - X(points[k - 1]), Y(points[k]) - Y(points[k - 1])), 2000 + 1e-6);
    }
    // A road on the north side moves the line out by the road's width.
    const auto across_road = PlaceSkyPoints(WithRoad(Rectangle(20, 15), 3, 6), SkyLimit::North, rules, 90);
    ASSERT_EQ(across_road.size(), 11u);
    for (const auto& p : across_road) EXPECT_NEAR(Y(p), 15000 + 6000 + 8000, 1e-6);
}

TEST(SkyCheckPoints, InputsThatCannotBeChecked) {
    Site open = Rectangle(20, 15);
    open.vertices.pop_back();
    open.edges.pop_back();
    open.vertices.pop_back();
    open.edges.pop_back();
    SkyRules no_north = Residential();
    no_north.north.applies = false;
    struct Case {
        Site site;
        SkyLimit limit;
        SkyRules rules;
        std::string says;
    };
    const std::vector<Case> cases = {
        {open, SkyLimit::Road, Residential(), "閉じた外形になっていません"},
        {Rectangle(20, 15), SkyLimit::Road, Residential(), "道路斜線のチェックに道路の辺がありません"},
        {WithRoad(Rectangle(20, 15), 2, 0), SkyLimit::Road, Residential(),
         "辺 2 の道路の幅員は 0 m より大きい値を指定して下さい (0)."},
        {WithRoad(Rectangle(20, 15), 2, -3), SkyLimit::Neighbour, Residential(), "辺 2 の道路の幅員"},
        {WithRoad(Rectangle(20, 15), 1, 6), SkyLimit::North, no_north, "この用途地域には北側斜線がありません."},
        {WithRoad(Rectangle(20, 15), 1, 6), SkyLimit::Road, Residential(0),
         "道路斜線の適用距離は 0 m より大きい値を指定して下さい (0)."},
    };
    for (const Case& c : cases) {
        const std::string e = CheckLimitInputs(c.site, c.limit, c.rules, 90);
        EXPECT_NE(e.find(c.says), std::string::npos) << e;
    }
    EXPECT_EQ(CheckLimitInputs(WithRoad(Rectangle(20, 15), 1, 6), SkyLimit::Road, Residential(), 90), "");
}

}  // namespace
}  // namespace velsorn
