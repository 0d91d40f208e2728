// Shadow times at chosen points: the grid texts of a day's samples, the direct test against its
// plain reference, the outline form and a ray cast, and the shadow of a second building.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "cad/dxf_io.h"
#include "cad/embedded_cad.h"
#include "core/building_model.h"
#include "host/acquisition.h"
#include "sun/point_times.h"
#include "sun/shadow.h"
#include "tests/samples_dir.h"

namespace velsorn {
namespace {

// A closed rectangular polyline raised by its thickness, as the building model builds it.
void AddBox(EntityLists& lists, const std::string& hand, double x0, double y0, double x1, double y1, double height,
            double base = 0) {
    TLwpEnt pl;
    pl.hand = hand;
    pl.code70 = 1;
    pl.atumi = height;
    lists.polylines.push_back(pl);
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        TLwpEle v;
        v.hand = hand;
        v.code10 = {x, y, base};
        lists.vertices.push_back(v);
    }
}

std::vector<TLineEnt> Model(EntityLists lists) {
    std::vector<TLineEnt> chain;
    BuildBuildingModel(lists, chain);
    return chain;
}

SunValues Sun(double lat_deg = 36, double lat_min = 0) {
    SiteConditions site;
    site.latitude = static_cast<double>(lat_deg + lat_min / 60.0L) * kPi / 180;
    SunValues sun;
    PrepareSun(site, sun);
    return sun;
}

// A day's samples with a chosen shadow pattern, as the run records them.
PointTimes Pattern(const PointSamples& s, const std::function<bool(double hour)>& shaded, int done = -1) {
    PointTimes t;
    t.samples = s;
    t.points.resize(1);
    t.done = done < 0 ? s.n : done;
    for (int k = 0; k < t.done; ++k) RecordSample(t.points[0], k, shaded(s.HourOf(k)));
    return t;
}

TEST(PointTimeCells, DayPatterns) {
    const std::string q = "\"";
    const PointSamples s30 = PlanPointSamples(8, 16, PointStepMinutes(1, false));
    const PointSamples s3 = PlanPointSamples(8, 16, PointStepMinutes(1, true));
    EXPECT_EQ(s30.n, 960);
    EXPECT_EQ(s3.n, 9600);
    EXPECT_EQ(PlanPointSamples(8, 16, PointStepMinutes(0, true)).n, 28800);
    EXPECT_EQ(PlanPointSamples(8, 16, PointStepMinutes(-1, false)).n, 240);  // no step chosen: 120 s
    EXPECT_EQ(PlanPointSamples(16, 8, 0.5).n, 0);

    const auto all_day = [](double) { return true; };
    const auto two = [](double h) { return (h >= 9 && h < 10) || h >= 14; };
    // Four stays of half an hour: 8:30, 10:00, 12:00 and 14:00.
    const auto four = [](double h) {
        for (double start : {8.5, 10.0, 12.0, 14.0})
            if (h >= start && h < start + 0.5) return true;
        return false;
    };
    struct Case {
        const char* name;
        PointTimes times;
        std::array<std::string, 7> cells;
    } cases[] = {
        {"all day at 30 s", Pattern(s30, all_day), {"08:00'00" + q, "08:00'00" + q, "16:00'00" + q, "", "", "", ""}},
        {"all day at 3 s", Pattern(s3, all_day), {"08:00'00" + q, "08:00'00" + q, "16:00'00" + q, "", "", "", ""}},
        {"9-10 and from 14",
         Pattern(s30, two),
         {"03:00'00" + q, "09:00'00" + q, "10:00'00" + q, "14:00'00" + q, "16:00'00" + q, "", ""}},
        {"four stays, three listed, all counted",
         Pattern(s30, four),
         {"02:00'00" + q, "08:30'00" + q, "09:00'00" + q, "10:00'00" + q, "10:30'00" + q, "12:00'00" + q,
          "12:30'00" + q}},
        {"stopped at 15:00: no total, the open stay stays open",
         Pattern(s30, two, 840),
         {"", "09:00'00" + q, "10:00'00" + q, "14:00'00" + q, "", "", ""}},
        {"never in shadow", Pattern(s30, [](double) { return false; }), {"00:00'00" + q, "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PointTimeCells(c.times, 0), c.cells);
    }
}

// Shaded samples of a point on the plane by casting a ray towards the sun against solid boxes.
struct Solid {
    double x0, y0, x1, y1, z0, z1;
};

bool RayMeets(const Solid& b, const long double p[3], const long double d[3]) {
    long double t0 = 0, t1 = 1e30L;
    const long double lo[3] = {b.x0, b.y0, b.z0}, hi[3] = {b.x1, b.y1, b.z1};
    for (int a = 0; a < 3; ++a) {
        if (d[a] == 0) {
            if (p[a] < lo[a] || p[a] > hi[a]) return false;
            continue;
        }
        long double ta = (lo[a] - p[a]) / d[a], tb = (hi[a] - p[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

int RayCastCount(const std::vector<Solid>& solids, PlanPoint pt, long double h, const SunValues& sun,
                 const PointSamples& s) {
    int count = 0;
    for (int k = 0; k < s.n; ++k) {
        double azimuth, factor;
        SunAtHour(sun, s.HourOf(k), azimuth, factor);
        const double theta = ShadowDirection(sun, azimuth);
        const long double p[3] = {pt.x, pt.y, h};
        const long double d[3] = {-std::cos(static_cast<long double>(theta)),
                                  -std::sin(static_cast<long double>(theta)), 1 / static_cast<long double>(factor)};
        for (const Solid& b : solids)
            if (RayMeets(b, p, d)) {
                ++count;
                break;
            }
    }
    return count;
}

TEST(PointTimes, TenMetreBoxAgreesWithRayCasting) {
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 10000, 10000, 10000);
    const std::vector<TLineEnt> edges = Model(lists);
    const std::vector<Solid> solids = {{0, 0, 10000, 10000, 0, 10000}};
    const std::vector<PlanPoint> points = {{5000.3, 15000.7},  {2000.1, 25000.9},   {12000.4, 30000.2},
                                           {-3000.6, 20000.5}, {-20000.2, 40000.1}, {23000.3, 11000.8}};
    const SunValues sun = Sun();
    const PointSamples s = PlanPointSamples(8, 16, PointStepMinutes(1, false));
    for (long double h : {0.0L, 4000.0L}) {
        const PointTimes t = ComputePointTimes(edges, points, sun, s, h);
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "point " << i << " plane " << static_cast<double>(h));
            EXPECT_EQ(t.points[i].count, RayCastCount(solids, points[i], h, sun, s));
        }
        EXPECT_GT(t.points[0].count, 0);
        EXPECT_LT(t.points[0].count, s.n);
    }
}

TEST(PointTimes, SecondBuildingShadesItsPoint) {
    // Two boxes 60 m apart; the traced first outline is the western one's.
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 10000, 10000, 10000);
    AddBox(lists, "B", 70000, 0, 80000, 10000, 10000);
    const std::vector<TLineEnt> edges = Model(lists);
    const SunValues sun = Sun();
    const PlanPoint north_of_b{75000.5, 14000.5};

    OutlineWorkspace ws;
    ASSERT_TRUE(FirstShadowOutline(ws, edges, sun, 0, 12));
    EXPECT_FALSE(
        OutlineWorkspace::IsPointInsideChain({north_of_b.x, north_of_b.y, 0}, ws.ChainLines, 100 * ws.ChainSpan));

    const PointSamples s = PlanPointSamples(8, 16, 0.5);
    const PointTimes t = ComputePointTimes(edges, {north_of_b}, sun, s, 0);
    const std::vector<Solid> solids = {{0, 0, 10000, 10000, 0, 10000}, {70000, 0, 80000, 10000, 0, 10000}};
    EXPECT_GT(t.points[0].count, 240);
    EXPECT_EQ(t.points[0].count, RayCastCount(solids, north_of_b, 0, sun, s));
}

TEST(PointTimes, LitCourtyardIsNotShadedAllDay) {
    // A 6 m block with wings 10 m deep round a 36 x 26 m courtyard, drawn as its outer and its
    // inner outline; the point stands 3 m inside the courtyard's north side.
    EntityLists lists;
    AddBox(lists, "OUT", 0, 0, 56000, 46000, 6000);
    AddBox(lists, "IN", 10000, 10000, 46000, 36000, 6000);
    const std::vector<TLineEnt> edges = Model(lists);
    const std::vector<Solid> wings = {{0, 0, 56000, 10000, 0, 6000},
                                      {0, 36000, 56000, 46000, 0, 6000},
                                      {0, 10000, 10000, 36000, 0, 6000},
                                      {46000, 10000, 56000, 36000, 0, 6000}};
    const PlanPoint p{28000.2, 33000.3};
    const SunValues sun = Sun(35, 40);
    const PointSamples s = PlanPointSamples(8, 16, 0.5);

    const PointTimes direct = ComputePointTimes(edges, {p}, sun, s, 0);
    const double hours = direct.points[0].count * s.step_minutes / 60;
    EXPECT_NEAR(hours, 1.2, 0.15);
    EXPECT_EQ(direct.points[0].count, RayCastCount(wings, p, 0, sun, s));
    // The outer outline encloses the courtyard: that form finds the point in shadow all day.
    const PointSamples s2 = PlanPointSamples(8, 16, 2);
    EXPECT_EQ(ComputePointTimes(edges, {p}, sun, s2, 0, {}, PointShadowForm::Outlines).points[0].count, s2.n);
    // A point on a wing's roof is inside the plan.
    const PointShadowTest test(edges, {{5000, 20000}, {28000, 20000}, {60000, 20000}}, 0);
    EXPECT_TRUE(test.InPlan(0));
    EXPECT_FALSE(test.InPlan(1));
    EXPECT_FALSE(test.InPlan(2));
}

TEST(BuildingPlan, LevelsWingsAndOpenChains) {
    EntityLists lists;
    AddBox(lists, "L", 0, 0, 20000, 8000, 12000);  // wings side by side on one level
    AddBox(lists, "R", 20000, 0, 30000, 8000, 6000);
    AddBox(lists, "T", 5000, 2000, 15000, 6000, 9000, 12000);  // a floor stacked on the first wing
    std::vector<TLineEnt> edges = Model(lists);
    TLineEnt open_line;  // a lone line closes nothing
    open_line.st = {-5000, -5000, 0};
    open_line.ed = {-5000, 50000, 0};
    edges.push_back(open_line);
    const BuildingPlan plan(edges);
    EXPECT_TRUE(plan.Holds(10000, 1000));
    EXPECT_TRUE(plan.Holds(25000, 4000));
    EXPECT_TRUE(plan.Holds(10000, 4000));  // under the stacked floor
    EXPECT_TRUE(plan.Holds(20000, 4000));  // on the shared wall
    EXPECT_FALSE(plan.Holds(-10000, 4000));
    EXPECT_FALSE(plan.Holds(10000, 9000));
}

// The building of a sample drawing: what is on its building layer, read as the acquisition reads it.
std::vector<TLineEnt> SampleBuilding(const std::string& file) {
    const std::filesystem::path samples = SamplesDir();
    cad::Drawing d;
    cad::LoadDxf(samples / file, d);
    const std::string layer = file == "sjis_r2000.dxf" ? "建物外形" : "BUILDING";
    auto app = std::make_shared<cad::CadApplication>();
    app->OpenDrawing(std::move(d), file);
    auto set = app->ActiveDocument()->SelectionSets()->Add("points");
    set->Select(host::SelectMode::All, {}, {}, {{8, layer}});
    EntityLists lists;
    host::ReadSelectedEntities(*set, lists);
    std::vector<TLineEnt> chain = lists.lines;
    BuildBuildingModel(lists, chain);
    return chain;
}

long double DistanceToSegment(PlanPoint p, const TLineEnt& s) {
    const long double dx = s.ed.x - s.st.x, dy = s.ed.y - s.st.y, len2 = dx * dx + dy * dy;
    const long double t = len2 > 0 ? std::clamp(((p.x - s.st.x) * dx + (p.y - s.st.y) * dy) / len2, 0.0L, 1.0L) : 0;
    return std::hypot(s.st.x + t * dx - p.x, s.st.y + t * dy - p.y);
}

TEST(PointShadowForms, AgreeOnTheSamples) {
    const SunValues sun = Sun();
    for (const char* file :
         {"box_r2000.dxf", "lshape_r12.dxf", "terraces_r2007.dxf", "tower_r2018.dxf", "sjis_r2000.dxf"}) {
        const std::vector<TLineEnt> edges = SampleBuilding(file);
        ASSERT_FALSE(edges.empty()) << file;
        long double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const TLineEnt& e : edges)
            for (const TAcadPoint& p : {e.st, e.ed}) {
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
        // A grid over the building and 40 m round it, off the drawing's round numbers.
        std::vector<PlanPoint> points;
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j)
                points.push_back({x0 - 40000 + (x1 - x0 + 80000) * (i + 0.0137L) / 16,
                                  y0 - 20000 + (y1 - y0 + 70000) * (j + 0.0291L) / 16});
        for (long double h : {0.0L, 4000.0L, 6500.0L}) {
            PointShadowTest test(edges, points, h);
            for (double hour : {8.0, 9.25, 12.0, 13.5, 15.75}) {
                SCOPED_TRACE(testing::Message() << file << " plane " << static_cast<double>(h) << " at " << hour);
                std::vector<char> direct, every, outlines;
                test.Shade(sun, hour, direct);
                test.ShadeEveryQuad(sun, hour, every);
                EXPECT_EQ(direct, every);
                // The outline form is slow: the long shadows of the day's ends on two planes.
                if (h == 4000 || (hour != 8.0 && hour != 15.75)) continue;
                OutlineWorkspace ws;
                ShadeByOutlines(ws, edges, points, sun, hour, h, outlines);
                // The outline form may differ only within the outline operations' tolerances of a
                // piece's side, and where the pieces enclose unshaded ground: the tower's half-round
                // band, 3 m up, encloses open ground against the podium's north side.
                std::atomic<bool> active{true};
                BuildShadowSegments(ws, edges, sun, hour, h, active, SilentFeedback());
                int differing = 0, shaded = 0;
                for (std::size_t i = 0; i < points.size(); ++i) {
                    shaded += direct[i];
                    if (direct[i] == outlines[i]) continue;
                    long double nearest = 1e300;
                    for (const TLineEnt& s : ws.ChainLines)
                        nearest = std::min(nearest, DistanceToSegment(points[i], s));
                    const bool in_band = std::string(file) == "tower_r2018.dxf" && points[i].y > 30000 &&
                                         std::hypot(points[i].x - 15000, points[i].y - 30000) < 4000;
                    if (nearest > 10 && !in_band) ++differing;
                }
                EXPECT_EQ(differing, 0);
                EXPECT_GT(shaded, 0);
            }
        }
    }
}

}  // namespace
}  // namespace velsorn
