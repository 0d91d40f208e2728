// The shadow regulation check on boxes in a square site: the margin's sign against the box's
// height, roads moving the lines, the raised plane, Hokkaido's hours, and the figures that go on
// a permit (the worst time on a line, the area beyond it) against counts written out here.
#include <gtest/gtest.h>

#include <cmath>

#include "core/angles.h"
#include "core/building_model.h"
#include "regulation/exact_shadow_time.h"
#include "regulation/measurement_lines.h"
#include "regulation/shadow_check.h"
#include "sun/point_times.h"
#include "sun/sun.h"

namespace velsorn {
namespace {

// A closed rectangular polyline raised by its thickness, as the building model builds it.
std::vector<TLineEnt> Box(double x0, double y0, double x1, double y1, double height) {
    EntityLists lists;
    TLwpEnt pl;
    pl.hand = "B";
    pl.code70 = 1;
    pl.atumi = height;
    lists.polylines.push_back(pl);
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        TLwpEle v;
        v.hand = "B";
        v.code10 = {x, y, 0};
        lists.vertices.push_back(v);
    }
    std::vector<TLineEnt> chain;
    BuildBuildingModel(lists, chain);
    return chain;
}

// A 40 m square site, counter-clockwise from its south-west corner: edge 3 is the north side.
Site Square() {
    Site s;
    s.layer = "SITE";
    s.vertices = {{0, 0, 0}, {40000, 0, 0}, {40000, 40000, 0}, {0, 40000, 0}};
    s.edges.assign(4, {});
    return s;
}

struct Check {
    std::vector<TLineEnt> edges;
    ShadowCheckInputs in;
    ShadowCheckResult out;
};

// A box 16 m by 8 m, 10 m from the north side of the square; class 2 (4 h / 2.5 h), plane 4 m,
// north up, 36 degrees north. At 15 m it complies, at 16 m its shadow stays 2.5 h on the 10 m line.
Check RunCheck(double height, int step_index = 2, Site lot = Square(), bool hokkaido = false, double ground = 0) {
    static EqualTimeGrid grid;
    Check c;
    c.edges = Box(12000, 22000, 28000, 30000, height);
    c.in.site.equal_time_step = step_index;
    c.in.lot = lot;
    c.in.hokkaido = hokkaido;
    c.in.shadow_class = 2;
    ShadowLimitsOfClass(2, hokkaido, c.in.limits);
    c.in.ground_difference_m = ground;
    c.in.BuildingEdges = &c.edges;
    EXPECT_EQ(CheckShadowInputs(c.in), "");
    c.out = RunShadowCheck(c.in, grid, SilentFeedback());
    return c;
}

// Shaded samples at one point every second, with every quadrilateral tested.
double CountedHours(const Check& c, PlanPoint p, double start = 8, double end = 16) {
    SiteConditions site = c.in.site;
    site.start_hour = start;
    site.end_hour = end;
    site.plane_height = c.out.plane_m * 1000;
    SunValues sun;
    PrepareSun(site, sun);
    const PointSamples samples = PlanPointSamples(start, end, 1.0 / 60);
    const PointTimes t =
        ComputePointTimes(c.edges, {p}, sun, samples, site.plane_height, {}, PointShadowForm::EveryQuad);
    return t.points[0].count / 3600.0;
}

TEST(ShadowCheck, TheMarginChangesSignWhenTheBoxGrowsOneMetre) {
    const Check low = RunCheck(15000), high = RunCheck(16000);
    const LineCheck& a = low.out.lines[1];
    const LineCheck& b = high.out.lines[1];
    EXPECT_EQ(a.distance_m, 10);
    EXPECT_LT(a.worst_h, a.limit_h);
    EXPECT_GE(b.worst_h, b.limit_h);
    EXPECT_TRUE(low.out.complies);
    EXPECT_FALSE(high.out.complies);
    EXPECT_EQ(a.excess_m2, 0);
    EXPECT_TRUE(a.violations.empty());
    EXPECT_GT(b.excess_m2, 0);
    EXPECT_FALSE(b.violations.empty());
    // The 5 m line keeps its margin either way.
    EXPECT_TRUE(low.out.lines[0].Complies());
    EXPECT_TRUE(high.out.lines[0].Complies());
    // The worst point of the 10 m line lies north of the box, 10 m beyond the north side.
    EXPECT_NEAR(static_cast<double>(b.worst_at.y), 50000, 1);
    EXPECT_GT(b.worst_at.x, 12000);
    EXPECT_LT(b.worst_at.x, 28000);
    EXPECT_NE(MarginText(a).find("余裕"), std::string::npos) << MarginText(a);
    EXPECT_NE(MarginText(b).find("超過"), std::string::npos) << MarginText(b);
}

TEST(ShadowCheck, WorstTimeOnTheLineIsTheExactTimeThereAndNoPointOfTheLineHasMore) {
    const Check c = RunCheck(16000);
    for (const LineCheck& line : c.out.lines) {
        EXPECT_NEAR(line.worst_h, CountedHours(c, line.worst_at), 1.5 / 3600) << line.distance_m;
        // Every 100 mm along the line, counted every 30 s: none above the worst by a sample.
        SiteConditions site = c.in.site;
        site.plane_height = c.out.plane_m * 1000;
        SunValues sun;
        PrepareSun(site, sun);
        std::vector<PlanPoint> points;
        for (const auto& loop : line.line) {
            const LoopPath path(loop);
            for (long double s = 0; s < path.Length(); s += 100) points.push_back(path.At(s));
        }
        const PointTimes t = ComputePointTimes(c.edges, points, sun, PlanPointSamples(8, 16, 0.5), site.plane_height);
        int most = 0;
        for (const PointShadow& p : t.points) most = std::max(most, p.count);
        EXPECT_LE(most * 0.5 / 60, line.worst_h + 0.5 / 60) << line.distance_m;
        EXPECT_GE(most * 0.5 / 60, line.worst_h - 1.0 / 60) << line.distance_m;
    }
}

TEST(ShadowCheck, AreaBeyondTheLineAgreesWithAGridCount) {
    const Check c = RunCheck(20000, 0);
    const LineCheck& line = c.out.lines[1];
    ASSERT_FALSE(line.violations.empty());
    SiteConditions site = c.in.site;
    site.plane_height = c.out.plane_m * 1000;
    SunValues sun;
    PrepareSun(site, sun);
    // Points every 200 mm around what the check hatched; beyond 10 m from the square is a plain
    // distance here.
    long double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const ShadowRegion& r : line.violations)
        for (const TAcadPoint& p : r.outline) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    const double cell = 200;
    std::vector<PlanPoint> points;
    for (double y = static_cast<double>(y0) - 2000 + cell / 2; y < y1 + 2000; y += cell)
        for (double x = static_cast<double>(x0) - 2000 + cell / 2; x < x1 + 2000; x += cell) {
            const double dx = std::max({0.0, -x, x - 40000}), dy = std::max({0.0, -y, y - 40000});
            if (std::hypot(dx, dy) > 10000) points.push_back({x, y});
        }
    const PointTimes t = ComputePointTimes(c.edges, points, sun, PlanPointSamples(8, 16, 10.0 / 60), site.plane_height);
    int shaded = 0;
    for (const PointShadow& p : t.points) shaded += p.count * 10.0 / 3600 >= line.limit_h;
    const double counted = shaded * cell * cell / 1e6;
    ASSERT_GT(counted, 20);
    EXPECT_NEAR(line.excess_m2, counted, 0.03 * counted);
    double regions = 0;
    for (const ShadowRegion& r : line.violations) regions += r.area_m2;
    EXPECT_NEAR(regions, line.excess_m2, 1e-9);
}

TEST(ShadowCheck, RoadsMoveTheBoundaryByTheRule) {
    struct Case {
        double width_m;
        double moved_mm;
    };
    for (const Case& k : {Case{6, 3000}, Case{10, 5000}, Case{12, 7000}, Case{20, 15000}}) {
        Site lot = Square();
        ASSERT_EQ(ApplySiteEdgeOption(SiteEdgeKind::Road, "3:" + std::to_string(k.width_m), lot), "");
        const std::vector<TAcadPoint> deemed = DeemedBoundary(lot);
        ASSERT_EQ(deemed.size(), 4u);
        // The north side moves; the west and east sides run on to meet it.
        EXPECT_NEAR(static_cast<double>(deemed[2].y), 40000 + k.moved_mm, 1e-6) << k.width_m;
        EXPECT_NEAR(static_cast<double>(deemed[2].x), 40000, 1e-6);
        EXPECT_NEAR(static_cast<double>(deemed[3].y), 40000 + k.moved_mm, 1e-6);
        EXPECT_NEAR(static_cast<double>(deemed[1].y), 0, 1e-6);
    }
    // A clockwise outline keeps each edge's own relaxation.
    Site cw = Square();
    std::reverse(cw.vertices.begin(), cw.vertices.end());  // edge 1 is now the north side
    ASSERT_EQ(ApplySiteEdgeOption(SiteEdgeKind::Waterway, "1:6", cw), "");
    long double top = 0;
    for (const TAcadPoint& p : DeemedBoundary(cw)) top = std::max(top, p.y);
    EXPECT_NEAR(static_cast<double>(top), 43000, 1e-6);

    // On the check: the lines lie 5 m and 10 m beyond the moved side, and the box that fails
    // with a neighbour to the north complies across a 12 m road.
    const auto northmost = [](const LineCheck& l) {
        long double top = -1e9;
        for (const auto& loop : l.line)
            for (const OffsetVertex& v : loop) top = std::max(top, v.at.y);
        return static_cast<double>(top);
    };
    for (const Case& k : {Case{6, 3000}, Case{12, 7000}}) {
        Site road = Square();
        ASSERT_EQ(ApplySiteEdgeOption(SiteEdgeKind::Road, "3:" + std::to_string(k.width_m), road), "");
        const Check c = RunCheck(16000, 2, road);
        EXPECT_NEAR(northmost(c.out.lines[0]), 45000 + k.moved_mm, 1e-3) << k.width_m;
        EXPECT_NEAR(northmost(c.out.lines[1]), 50000 + k.moved_mm, 1e-3) << k.width_m;
        EXPECT_LT(c.out.lines[1].worst_h, RunCheck(16000).out.lines[1].worst_h);
        if (k.width_m == 12) {
            EXPECT_TRUE(c.out.complies);
        }
    }
}

TEST(ShadowCheck, GroundDifferenceRaisesThePlane) {
    EXPECT_DOUBLE_EQ(RaisedPlane(4, 0), 4);
    EXPECT_DOUBLE_EQ(RaisedPlane(4, 1), 4);
    EXPECT_DOUBLE_EQ(RaisedPlane(4, 3), 5);
    EXPECT_DOUBLE_EQ(RaisedPlane(1.5, 2), 2);
    const Check flat = RunCheck(16000), raised = RunCheck(16000, 2, Square(), false, 3);
    EXPECT_DOUBLE_EQ(raised.out.plane_m, 5);
    // A higher plane is reached by shorter shadows: the box that fails on the ground complies.
    EXPECT_LT(raised.out.lines[1].worst_h, flat.out.lines[1].worst_h);
    EXPECT_NEAR(raised.out.lines[1].worst_h, CountedHours(raised, raised.out.lines[1].worst_at), 1.5 / 3600);
    EXPECT_FALSE(flat.out.complies);
    EXPECT_TRUE(raised.out.complies);
}

TEST(ShadowCheck, HokkaidoMeasuresFromNineToFifteenOnItsOwnTable) {
    ShadowLimits l;
    ASSERT_TRUE(ShadowLimitsOfClass(2, true, l));
    EXPECT_EQ(l.t1, 3);
    EXPECT_EQ(l.t2, 2);
    ASSERT_TRUE(ShadowLimitsOfClass(3, false, l));
    EXPECT_EQ(l.t1, 5);
    EXPECT_EQ(l.t2, 3);
    EXPECT_FALSE(ShadowLimitsOfClass(4, false, l));
    EXPECT_FALSE(ShadowLimitsOfClass(0, true, l));

    const Check c = RunCheck(16000, 2, Square(), true);
    EXPECT_EQ(c.out.start_hour, 9);
    EXPECT_EQ(c.out.end_hour, 15);
    EXPECT_EQ(c.out.lines[0].limit_h, 3);
    EXPECT_EQ(c.out.lines[1].limit_h, 2);
    for (const LineCheck& line : c.out.lines)
        EXPECT_NEAR(line.worst_h, CountedHours(c, line.worst_at, 9, 15), 1.5 / 3600) << line.distance_m;
    // Fewer hours can only shade less.
    const Check main = RunCheck(16000);
    EXPECT_LE(c.out.lines[1].worst_h, main.out.lines[1].worst_h);
}

TEST(ShadowCheck, BadInputIsRefusedSayingWhat) {
    std::vector<TLineEnt> inside = Box(12000, 22000, 28000, 36000, 10000);
    std::vector<TLineEnt> outside = Box(30000, 30000, 45000, 36000, 10000);
    struct Case {
        double t1, t2;
        bool hokkaido;
        double ground;
        const std::vector<TLineEnt>* edges;
        const char* part;
    };
    const std::vector<Case> cases = {
        {4, 2.5, false, 0, &inside, ""},           {4.2, 2.5, false, 0, &inside, "0.5 時間刻み"},
        {4, 0, false, 0, &inside, "0.5 時間刻み"}, {7, 2, true, 0, &inside, "測定時間帯"},
        {4, 2.5, false, -1, &inside, "高低差"},    {4, 2.5, false, 0, &outside, "はみ出して"},
    };
    for (const Case& k : cases) {
        ShadowCheckInputs in;
        in.lot = Square();
        in.limits = {k.t1, k.t2};
        in.hokkaido = k.hokkaido;
        in.ground_difference_m = k.ground;
        in.BuildingEdges = k.edges;
        const std::string e = CheckShadowInputs(in);
        if (*k.part == 0) {
            EXPECT_EQ(e, "");
        } else {
            EXPECT_NE(e.find(k.part), std::string::npos) << k.part << ": " << e;
        }
    }
}

TEST(ShadowCheck, TextsRoundTheWorstTimeUpToTheMinute) {
    LineCheck l;
    l.distance_m = 5;
    l.limit_h = 4;
    l.worst_h = 3 + 40.2 / 60;
    EXPECT_EQ(MarginText(l), "5mライン上の最大日影時間 3時間41分 (規制 4時間, 余裕 19分)");
    l.worst_h = 3 + 59.5 / 60;
    EXPECT_EQ(MarginText(l), "5mライン上の最大日影時間 4時間 (規制 4時間, 余裕 1分未満)");
    l.limit_h = 2.5;
    l.distance_m = 10;
    l.worst_h = 2.5 + 12.4 / 60;
    EXPECT_EQ(MarginText(l), "10mライン上の最大日影時間 2時間43分 (規制 2時間30分, 超過 12分)");
    EXPECT_EQ(VerdictText(true), "日影規制: 適合");
    EXPECT_EQ(VerdictText(false), "日影規制: 不適合");
}

}  // namespace
}  // namespace velsorn
