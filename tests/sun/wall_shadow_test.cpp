// The shadow on a wall: orientation of the picked line, the outlines in the wall's elevation
// against ray casting, clipping to the wall, and the hourly wall diagram drawn into a block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cad/embedded_cad.h"
#include "core/building_model.h"
#include "core/geometry.h"
#include "core/tolerances.h"
#include "host/output.h"
#include "sun/wall_shadow.h"

namespace velsorn {
namespace {

// Goes through BuildBuildingModel instead of listing edges by hand, so the tests run on edges as
// the model builder makes them. The corners run counter-clockwise when x0 < x1 and y0 < y1, and
// the first one is not repeated at the end.
std::vector<TLineEnt> Box(double x0, double y0, double x1, double y1, double height) {
    EntityLists lists;
    TLwpEnt pl;
    pl.hand = "A";
    pl.code70 = 1;
    pl.atumi = height;
    lists.polylines.push_back(pl);
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        TLwpEle v;
        // The same "A" as on the polyline above; it ties the four vertices to that outline and its
        // height.
        v.hand = "A";
        v.code10 = {x, y, 0};
        lists.vertices.push_back(v);
    }
    std::vector<TLineEnt> chain;
    BuildBuildingModel(lists, chain);
    return chain;
}

TLineEnt Segment(double x1, double y1, double x2, double y2) {
    TLineEnt s;
    s.st = {x1, y1, 0};
    s.ed = {x2, y2, 0};
    return s;
}

// The modulo joins the last point back to the first, so three points give three segments and
// callers must not repeat the starting point. The direction of travel is kept, which the order of
// the clipped pieces depends on.
std::vector<TLineEnt> Closed(const std::vector<std::pair<double, double>>& pts) {
    std::vector<TLineEnt> out;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto [x1, y1] = pts[i];
        const auto [x2, y2] = pts[(i + 1) % pts.size()];
        out.push_back(Segment(x1, y1, x2, y2));
    }
    return out;
}

TEST(WallLine, OrientedWithItsStartOnTheRightSeenTowardsTheBuilding) {
    const auto box = Box(0, 0, 10000, 10000, 10000);
    // Facing south from a wall north of the box, the right hand points west.
    for (bool reversed : {false, true}) {
        // The two ends get different heights so that, after the swap, the test can tell whether
        // each height travelled together with its own end.
        TAcadPoint a{-5000, 20000, 0}, b{15000, 20000, 6000};
        if (reversed) std::swap(a, b);
        const TLineEnt w = OrientWallLine(a, b, 0, box);
        EXPECT_EQ(w.st.x, -5000) << reversed;
        EXPECT_EQ(w.st.z, kDefaultWallHeight) << "an end at z = 0 stands for a 20 m wall";
        EXPECT_EQ(w.ed.z, 6000);
        EXPECT_EQ(WallHeight(w), kDefaultWallHeight);  // the raised end is the higher one
    }
    // A wall south of the box: facing north, the right hand points east.
    const TLineEnt south = OrientWallLine({-5000, -8000, 0}, {15000, -8000, 0}, 0, box);
    // The line was passed with its start at x = -5000 and comes back starting at 15000, so this
    // call covers the case where the ends have to be exchanged.
    EXPECT_EQ(south.st.x, 15000);
    EXPECT_EQ(WallHeight(south), kDefaultWallHeight);
    // Wall coordinates: x along the wall from its start, y the height.
    const TAcadPoint p = ToWallCoordinates(south, {10000, -8000, 2500});
    EXPECT_NEAR(double(p.x), 5000, 1e-6);
    EXPECT_EQ(p.y, 2500);
}

// Ray casting: a wall point is shaded when its ray towards the sun meets the box.
bool RayMeetsBox(TAcadPoint p, const SunValues& sun, double hour, double x0, double y0, double x1, double y1,
                 double height) {
    double azimuth, F;
    SunAtHour(sun, hour, azimuth, F);
    // ShadowDirection gives the way the shadow falls, so half a turn more points back to the sun.
    const double to_sun = ShadowDirection(sun, azimuth) + double(kPi);
    // The horizontal part has length 1 and F is the shadow length per unit of height, so the ray
    // climbs 1/F for each unit travelled in plan. At noon, with F = 1.6943, that is about 0.59. F
    // must not be zero.
    const long double d[3] = {std::cos(to_sun), std::sin(to_sun), 1.0L / F};
    const long double o[3] = {p.x, p.y, p.z}, lo[3] = {x0, y0, 0}, hi[3] = {x1, y1, height};
    // Starting at 0 keeps only the part of the ray that lies ahead, towards the sun; a box behind
    // the point must not count as shading it.
    long double t0 = 0, t1 = 1e12;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a pair of faces would divide by almost zero below. It can meet the box
        // only if its origin already lies between those faces, and then this axis sets no limit on
        // t.
        if (std::fabs(d[i]) < 1e-15) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        // Entry and exit distances for this pair of faces, swapped when the ray runs in the
        // negative direction. Example at noon from plan point (5000, 15000, 5000): the y faces
        // give 5000 to 15000 and the z faces about -8472 to 8472, so the overlap is 5000 to 8472
        // and the point is shaded.
        long double a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    // An empty overlap means a miss. A ray that only touches an edge counts as a hit, but such
    // points are skipped as boundary points by the caller.
    return t0 <= t1;
}

TEST(WallShadow, OutlineAgreesWithRayCastingWithinMillimetres) {
    const auto box = Box(0, 0, 10000, 10000, 10000);
    const TLineEnt w = OrientWallLine({-10000, 15000, 0}, {20000, 15000, 0}, 0, box);
    SiteConditions site;
    SunValues sun;
    PrepareSun(site, sun);
    // Must come before both the outline and the ray test, since they read the same sun and would
    // otherwise be compared at different shadow directions.
    SnapWallNorthOffset(sun);
    OutlineWorkspace ws;
    for (double hour : {12.0, 10.0, 14.5}) {
        ASSERT_TRUE(MakeKabeLine(ws, box, w, sun, hour, true)) << hour;
        // A copy, because the workspace is filled again for the next hour.
        const std::vector<TLineEnt> outline = ws.ChainLines;
        int shaded = 0, checked = 0;
        // The grid has 80 columns and 40 rows, 3200 points. The first 20 columns lie before the
        // start of the wall, so the outline is also compared where it may run past the wall's end.
        for (double x = -9750; x < 30000; x += 500)
            for (double z = 250; z < 20000; z += 500) {
                // The wall point in the plan: x runs from the west end (the wall's start).
                const TAcadPoint plan{-10000 + x, 15000, z};
                const bool ray = RayMeetsBox(plan, sun, hour, 0, 0, 10000, 10000, 10000);
                const TAcadPoint at = ToWallCoordinates(w, plan);
                bool near_boundary = false;
                // Probes four points 3 mm away in x and y. If one of them falls on the other side
                // of the outline, the point is too close to the edge for the two methods to be
                // expected to agree, and it is skipped.
                for (double dx : {-3.0, 3.0})
                    for (double dy : {-3.0, 3.0})
                        near_boundary |=
                            OutlineWorkspace::IsPointInsideChain({at.x + dx, at.y + dy, 0}, outline, 1e6) !=
                            OutlineWorkspace::IsPointInsideChain(at, outline, 1e6);
                if (near_boundary) continue;
                EXPECT_EQ(OutlineWorkspace::IsPointInsideChain(at, outline, 1e6), ray) << hour << " " << x << "," << z;
                shaded += ray;
                ++checked;
            }
        // These two counts keep the comparison from passing emptily: some points must be shaded,
        // and the boundary skip must not swallow most of the grid.
        EXPECT_GT(shaded, 20) << hour;
        EXPECT_GT(checked, 2000) << hour;
    }
    // At noon the box's top casts its edge at 10 m - 5 m / 1.6943 on the wall, from x = 10 to 20 m.
    ASSERT_TRUE(MakeKabeLine(ws, box, w, sun, 12.0, true));
    long double top = -1e9, left = 1e9, right = -1e9;
    for (const TLineEnt& s : ws.ChainLines) {
        top = std::max({top, s.st.y, s.ed.y});
        left = std::min({left, s.st.x, s.ed.x});
        right = std::max({right, s.st.x, s.ed.x});
    }
    // The shadow edge drops 1/1.6943 for each unit of distance, so over the 5 m gap it falls about
    // 2951 mm, from 10000 to about 7049.
    EXPECT_NEAR(double(top), 10000 - 5000 / 1.6943, 2.0);
    // The noon shadow has no sideways drift. The box spans plan x from 0 to 10000 and the wall
    // starts at -10000, which puts the edges at 10000 and 20000 along the wall.
    EXPECT_NEAR(double(left), 10000, 1e-3);
    EXPECT_NEAR(double(right), 20000, 1e-3);
}

TEST(WallShadow, HourWhoseShadowMissesTheWallGivesNothing) {
    const auto box = Box(0, 0, 10000, 10000, 10000);
    // A wall far to the south-east of a low box: at 9:00 the shadows fall to the north-west.
    const TLineEnt w = OrientWallLine({40000, -30000, 0}, {50000, -30000, 0}, 0, box);
    SiteConditions site;
    SunValues sun;
    PrepareSun(site, sun);
    OutlineWorkspace ws;
    EXPECT_FALSE(BuildWallShadowSegments(ws, box, w, sun, 9.0, true));
    // A miss must also leave the segment list empty, so that nothing is left over for code that
    // reads the workspace afterwards.
    EXPECT_TRUE(ws.ChainLines.empty());
    EXPECT_FALSE(MakeKabeLine(ws, box, w, sun, 9.0, true));
    // Without the check the rays still meet the wall plane (behind the sun): segments result.
    EXPECT_TRUE(BuildWallShadowSegments(ws, box, w, sun, 9.0, false));
}

TEST(WallClipping, CutAtTheRectangleIntoOpenPolylines) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> outline;
        // One inner list for each open polyline, in the order ClipToWall returns them.
        std::vector<std::vector<std::pair<double, double>>> expected;
    };
    // All cases use a wall 10000 long and 6000 high with its corner at the origin. Pieces follow
    // the outline from its first vertex. An outline that starts inside and is cut therefore gives
    // a separate last piece ending at that vertex, as in "cut at the top", while one that starts
    // outside gives a single piece, as in "cut at the bottom". An uncut outline repeats its first
    // point at the end.
    const std::vector<Case> cases = {
        {"inside",
         {{1000, 1000}, {3000, 1000}, {3000, 2000}, {1000, 2000}},
         {{{1000, 1000}, {3000, 1000}, {3000, 2000}, {1000, 2000}, {1000, 1000}}}},
        {"cut at the top",
         {{1000, 1000}, {3000, 1000}, {3000, 8000}, {1000, 8000}},
         {{{1000, 1000}, {3000, 1000}, {3000, 6000}}, {{1000, 6000}, {1000, 1000}}}},
        {"cut at the bottom",
         {{1000, -1000}, {3000, -1000}, {3000, 2000}, {1000, 2000}},
         {{{3000, 0}, {3000, 2000}, {1000, 2000}, {1000, 0}}}},
        {"beyond both ends",
         {{-1000, 1000}, {12000, 1000}, {12000, 2000}, {-1000, 2000}},
         {{{0, 1000}, {10000, 1000}}, {{10000, 2000}, {0, 2000}}}},
        {"wholly outside", {{20000, 1000}, {30000, 1000}, {30000, 2000}}, {}},
        {"around the whole wall", {{-1000, -1000}, {11000, -1000}, {11000, 7000}, {-1000, 7000}}, {}},
    };
    for (const Case& c : cases) {
        const auto lines = ClipToWall(Closed(c.outline), 10000, 6000);
        ASSERT_EQ(lines.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), c.expected[i].size()) << c.name << " " << i;
            for (size_t j = 0; j < lines[i].size(); ++j) {
                EXPECT_NEAR(double(lines[i][j].x), c.expected[i][j].first, 1e-6) << c.name;
                EXPECT_NEAR(double(lines[i][j].y), c.expected[i][j].second, 1e-6) << c.name;
            }
        }
        // ClipToWall returns nothing both for an outline that misses the wall and for one that
        // surrounds it. EnclosesWall is what tells full shade from no shade.
        EXPECT_EQ(EnclosesWall(Closed(c.outline), 10000, 6000), std::string(c.name) == "around the whole wall")
            << c.name;
    }
}

// The hourly wall diagram drawn into a numbered block of an embedded CAD drawing.
class WallDiagram : public ::testing::Test {
protected:
    // The drawing has to exist before a block can be added to it.
    WallDiagram() {
        app.NewDrawing();
        block = host::AddNumberedBlock(app, "SORN_");
    }

    // Tests must set the site fields before calling this, as they are copied into the run here.
    // The edges are kept in the fixture because WallRun holds only a pointer to them.
    WallHourlyResult Run(const std::vector<TLineEnt>& edges, TLineEnt wall) {
        edges_ = edges;
        WallRun run;
        run.BuildingEdges = &edges_;
        run.WallLine = wall;
        run.site = site;
        return DrawKabeLine(app, *block, run, ws, sun, active, feedback);
    }

    // Collects the block's entities that offer interface T, in block order; the others fail the
    // cast and are left out. Tests that index the result rely on that order.
    template <class T>
    std::vector<std::shared_ptr<T>> All() {
        std::vector<std::shared_ptr<T>> out;
        for (int i = 0; i < block->Count(); ++i)
            if (auto p = std::dynamic_pointer_cast<T>(block->Item(i))) out.push_back(p);
        return out;
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (const auto& t : All<host::IText>()) out.push_back(t->TextString());
        return out;
    }

    cad::CadApplication app;
    host::Ref<host::IBlock> block;
    SiteConditions site;
    SunValues sun;
    OutlineWorkspace ws;
    // Passed to DrawKabeLine as the run flag; clearing it asks the hour loop to stop.
    std::atomic<bool> active{true};
    Feedback feedback;
    std::vector<TLineEnt> edges_;
};

TEST_F(WallDiagram, FrameOfAWallAtElevationZero) {
    const auto box = Box(0, 0, 10000, 10000, 10000);
    // Equal start and end hours limit the run to a single moment.
    site.start_hour = site.end_hour = 12;
    ASSERT_TRUE(Run(box, OrientWallLine({-10000, 15000, 0}, {20000, 15000, 0}, 0, box)).drawn);
    std::vector<double> heights;
    int dashed = 0, vertical = 0;
    for (const auto& l : All<host::ILine>()) {
        EXPECT_EQ(l->Color(), 251);
        EXPECT_EQ(l->Layer(), "SORN_HWAKU");
        if (l->StartPoint().y == l->EndPoint().y) {
            heights.push_back(double(l->StartPoint().y));
            if (l->Linetype() == "HIDDEN2") {
                ++dashed;
                // The dashed lines are those at odd metres: 1, 3 ... 19 m, ten in all.
                EXPECT_EQ(std::fmod(double(l->StartPoint().y), 2000), 1000);
            }
        } else {
            ++vertical;
        }
    }
    ASSERT_EQ(heights.size(), 20u);  // 1 ... 20 m; the wall line itself takes the bottom's place
    EXPECT_EQ(heights.front(), 1000);
    EXPECT_EQ(heights.back(), 20000);
    EXPECT_EQ(dashed, 10);
    // Lines at 0, 5 ... 30 m make seven. The line at the far end is counted on top, even though 30
    // is itself a multiple of 5.
    EXPECT_EQ(vertical, 7 + 1);  // every 5 m over 30 m, and the far end
}

TEST_F(WallDiagram, FrameOfATwelveMetreWallAtSixMetres) {
    const auto box = Box(0, 0, 10000, 10000, 10000);
    site.start_hour = site.end_hour = 12;
    // Makes the frame draw its own bottom line, so the heights below begin at 0 and not at 1000 as
    // in the previous test.
    site.on_wall_line = false;
    Run(box, OrientWallLine({-1000, 15000, 6000}, {11000, 15000, 6000}, 0, box));
    std::vector<double> xs, ys;
    for (const auto& l : All<host::ILine>()) {
        if (l->StartPoint().x == l->EndPoint().x) xs.push_back(double(l->StartPoint().x));
        else ys.push_back(double(l->StartPoint().y));
    }
    // The wall is 12 m long, not a multiple of the 5 m step, so the far end appears as a shorter
    // last bay.
    EXPECT_EQ(xs, (std::vector<double>{0, 5000, 10000, 12000}));
    EXPECT_EQ(ys, (std::vector<double>{0, 1000, 2000, 3000, 4000, 5000, 6000}));  // unticked: from 0
}

TEST_F(WallDiagram, HalfHoursDashedAndLabelled) {
    const auto box = Box(0, 0, 10000, 10000, 10000);
    site.interval = 0.5;
    // The 70 m wall is long enough to catch the shadow at each of the 17 moments, including the
    // early and late ones that fall far to the side.
    const WallHourlyResult r = Run(box, OrientWallLine({-30000, 15000, 0}, {40000, 15000, 0}, 0, box));
    EXPECT_FALSE(r.stopped);
    const auto labels = Labels();
    ASSERT_EQ(labels.size(), 17u);  // one shaded area cut at the bottom per moment, 8:00 ... 16:00
    EXPECT_EQ(labels[0], "08:00");
    EXPECT_EQ(labels[1], "08:30");
    EXPECT_EQ(labels[16], "16:00");
    const auto lines = All<host::IPolyline>();
    ASSERT_EQ(lines.size(), 17u);
    for (size_t i = 0; i < lines.size(); ++i) {
        // With a step of 0.5 from 8:00, odd indices are the half hours: index 1 is 08:30.
        EXPECT_EQ(lines[i]->Linetype() == "HIDDEN2", i % 2 == 1) << i;
        EXPECT_FALSE(lines[i]->Closed());
        EXPECT_EQ(lines[i]->Layer(), "SORN_HEKIMEN");
    }
    for (const auto& t : All<host::IText>()) {
        EXPECT_EQ(t->HorizontalAlignment(), 0);
        EXPECT_EQ(t->VerticalAlignment(), 3);
    }
}

TEST_F(WallDiagram, TwoBuildingsGiveTwoShadedAreasAtOneHour) {
    auto edges = Box(0, 0, 8000, 8000, 12000);
    const auto second = Box(20000, 0, 28000, 8000, 12000);
    edges.insert(edges.end(), second.begin(), second.end());
    site.start_hour = site.end_hour = 12;
    // The wall starts at x = -5000, so at noon the shadows lie at about 5 to 13 m and 25 to 33 m
    // along it. The gap keeps them apart, and each area gets its own label although the hour is
    // the same.
    Run(edges, OrientWallLine({-5000, 12000, 0}, {35000, 12000, 0}, 0, edges));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"12:00", "12:00"}));
}

TEST_F(WallDiagram, WholeWallShadedDrawsTheWallBorderWithItsLabel) {
    // A 10 x 3 m wall 4 m north of a 20 m high 10 m box lies wholly in shadow at noon in winter.
    const auto box = Box(0, 0, 10000, 10000, 20000);
    site.start_hour = site.end_hour = 12;
    Run(box, OrientWallLine({0, 14000, 3000}, {10000, 14000, 3000}, 0, box));
    const auto lines = All<host::IPolyline>();
    // The shadow edge would lie near 17.6 m, far above the 3 m wall, so its outline surrounds the
    // wall and clipping leaves no piece. The one polyline expected is the wall border.
    ASSERT_EQ(lines.size(), 1u);
    // Top left, down, along the bottom, up and back, with the first corner repeated: five points,
    // ten numbers.
    const std::vector<double> border = {0, 3000, 0, 0, 10000, 0, 10000, 3000, 0, 3000};
    const std::vector<double> xy = lines[0]->Coordinates();
    ASSERT_EQ(xy.size(), border.size());
    for (size_t i = 0; i < xy.size(); ++i) EXPECT_NEAR(xy[i], border[i], 1e-6);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"12:00"}));
}

TEST_F(WallDiagram, StopEndsTheHourLoop) {
    const auto box = Box(0, 0, 10000, 10000, 10000);
    // Clears the run flag on the third call to ProcessMessages, from inside the drawing call
    // itself. It must hold the fixture's flag by reference, since a copy would never reach the
    // loop. The label count expected below depends on when DrawKabeLine makes these calls.
    class StopAfter : public Feedback {
    public:
        explicit StopAfter(std::atomic<bool>& a) : active(a) {}
        void ProcessMessages() override {
            if (++calls == 3) active = false;
        }
        std::atomic<bool>& active;
        int calls = 0;
    } stopper(active);
    // Repeats the steps of Run, which always passes the fixture's own feedback and so cannot take
    // the stopper.
    edges_ = box;
    WallRun run;
    run.BuildingEdges = &edges_;
    run.WallLine = OrientWallLine({-30000, 15000, 0}, {40000, 15000, 0}, 0, box);
    run.site = site;
    const WallHourlyResult r = DrawKabeLine(app, *block, run, ws, sun, active, stopper);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(Labels().size(), 2u);  // 8:00 and 9:00 drawn before the stop
}

}  // namespace
}  // namespace velsorn
