// Equal-time diagram: the painting rule against an exact oracle, the fast counting pass against the
// plain one, the boundary trace and smoothing cases, and whole runs into a recording output.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/geometry.h"
#include "sun/equal_time_diagram.h"
#include "sun/equal_time_grid.h"
#include "sun/point_times.h"

namespace velsorn {
namespace {

// ---------- painting rule ----------

// Exact oracle: does the closed convex hull of `pts` meet the open unit square around (c, r)?
// Separating axes in doubled coordinates: the square's two axes and the normals of every pair.
bool HullMeetsOpenCell(const std::vector<RasterCell>& pts, long long c, long long r) {
    std::vector<std::pair<long long, long long>> axes = {{1, 0}, {0, 1}};
    // The direction from point i to point j is (dcol, drow), so its normal is (-drow, dcol). Pairs
    // that are not hull edges only add axes that separate nothing wrongly. A single point has no
    // pairs and is tested on the square's two axes alone, and two equal points give the axis (0,
    // 0), skipped below.
    for (size_t i = 0; i < pts.size(); ++i)
        for (size_t j = i + 1; j < pts.size(); ++j)
            axes.push_back({-(pts[j].row - pts[i].row), pts[j].col - pts[i].col});
    // Doubling turns the corners at c ± 1/2 into the whole numbers 2c - 1 and 2c + 1, so all
    // projections stay integers and the comparison at the end needs no tolerance. The points are
    // doubled in the same way where they are projected.
    const long long sx[4] = {2 * c - 1, 2 * c + 1, 2 * c + 1, 2 * c - 1};
    const long long sy[4] = {2 * r - 1, 2 * r - 1, 2 * r + 1, 2 * r + 1};
    for (auto [ax, ay] : axes) {
        if (ax == 0 && ay == 0) continue;
        long long hmin = LLONG_MAX, hmax = LLONG_MIN, smin = LLONG_MAX, smax = LLONG_MIN;
        for (const RasterCell& p : pts) {
            const long long v = ax * 2 * p.col + ay * 2 * p.row;
            hmin = std::min(hmin, v);
            hmax = std::max(hmax, v);
        }
        for (int i = 0; i < 4; ++i) {
            const long long v = ax * sx[i] + ay * sy[i];
            smin = std::min(smin, v);
            smax = std::max(smax, v);
        }
        // Equality counts as separated because the square is open. For points (0, 2) and (2, 0)
        // the axis is (2, 2) and both project to 8. The square around (0, 1) spans 0 to 8 and is
        // only touched, while the one around (1, 1) spans 4 to 12 and is met.
        if (hmax <= smin || hmin >= smax) return false;  // touching an open square is not meeting it
    }
    return true;
}

TEST(EqualTimePainting, ConvexHullCoversExactlyTheCellsItMeets) {
    std::mt19937 rng(7);
    // Coordinates from -6 to 30 reach past both sides of the 24-cell raster, so hulls lying partly
    // or wholly outside are tried as well. One to four points give single cells, segments,
    // triangles and quadrilaterals, now and then with repeated or collinear points.
    std::uniform_int_distribution<int> coord(-6, 30), count(1, 4);
    ShadowRaster raster;
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<RasterCell> pts(count(rng));
        for (RasterCell& p : pts) p = {coord(rng), coord(rng)};
        // One raster serves every trial. Cells are compared in both directions, painted and
        // unpainted, so anything left over from the trial before would show up as a failure.
        raster.Reset(24);
        PaintConvexHull(raster, pts.data(), static_cast<int>(pts.size()));
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 24; ++c)
                ASSERT_EQ(raster.IsShadow(r, c), HullMeetsOpenCell(pts, c, r))
                    << "trial " << trial << " cell " << r << "," << c;
    }
}

TEST(EqualTimePainting, DiagonalsAreSymmetricAndPolygonsIncludeTheirOutline) {
    ShadowRaster raster;
    raster.Reset(8);
    // The two cells are joined by a diagonal passing exactly through cell corners, the case where
    // a rule that counts touching as covering would paint neighbours too.
    const RasterCell anti[2] = {{0, 2}, {2, 0}};
    PaintConvexHull(raster, anti, 2);
    int lit = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) lit += raster.IsShadow(r, c);
    EXPECT_EQ(lit, 3);  // only the diagonal cells: a corner lies in no open square
    EXPECT_TRUE(raster.IsShadow(1, 1));

    // An L-shaped polygon covers the union of its two rectangles' cells.
    const std::vector<RasterCell> ell = {{2, 2}, {12, 2}, {12, 5}, {6, 5}, {6, 11}, {2, 11}};
    raster.Reset(16);
    PaintPolygon(raster, ell);
    // The oracle knows only convex hulls, so the L is cut along row 5 into two rectangles and a
    // cell may belong to either. Row 5 lies in both, which the "or" absorbs. The notch, such as
    // column 8 in row 8, lies in neither and must stay unpainted.
    const std::vector<RasterCell> a = {{2, 2}, {12, 2}, {12, 5}, {2, 5}}, b = {{2, 5}, {6, 5}, {6, 11}, {2, 11}};
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
            EXPECT_EQ(raster.IsShadow(r, c), HullMeetsOpenCell(a, c, r) || HullMeetsOpenCell(b, c, r)) << r << "," << c;
}

// ---------- buildings ----------

void AddBox(std::vector<TLineEnt>& edges, double x, double y, double w, double d, double z) {
    // The corners run round the footprint from (x, y), and each one contributes a bottom edge, a
    // top edge and the upright above it: twelve edges for a box, with the bottom ring at height 0.
    const double xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + d, y + d};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        TLineEnt bottom, top, side;
        bottom.st = {xs[i], ys[i], 0};
        bottom.ed = {xs[j], ys[j], 0};
        top.st = {xs[i], ys[i], z};
        top.ed = {xs[j], ys[j], z};
        side.st = bottom.st;
        side.ed = top.st;
        edges.push_back(bottom);
        edges.push_back(top);
        edges.push_back(side);
    }
}

std::vector<TLineEnt> Box10m() {
    std::vector<TLineEnt> e;
    AddBox(e, 0, 0, 10000, 10000, 10000);
    return e;
}

std::vector<TLineEnt> Terraced() {
    std::vector<TLineEnt> e;
    AddBox(e, 0, 0, 30000, 12000, 9000);
    // This box stands within the plan of the first one but starts at height 0 again, so its lower
    // part is buried in the other and their shadows overlap. The third box stands apart from both.
    AddBox(e, 5000, 2000, 12000, 8000, 21000);
    AddBox(e, 40000, -6000, 7000, 7000, 15000);
    TLineEnt slant;  // a sloping roof edge
    slant.st = {-3000, 15000, 6000};
    slant.ed = {12000, 20000, 13000};
    e.push_back(slant);
    return e;
}

// A prism whose walls stand above the plane: footprint ring at z0 and z1 and the walls between.
void AddPrism(std::vector<TLineEnt>& edges, const std::vector<std::pair<double, double>>& plan, double z0, double z1) {
    // The modulo closes the ring from the last corner back to the first. Three edges are added per
    // corner in the order bottom, top, wall, and Stacked() picks an edge by its index on the
    // strength of that order.
    for (size_t i = 0; i < plan.size(); ++i) {
        const auto [ax, ay] = plan[i];
        const auto [bx, by] = plan[(i + 1) % plan.size()];
        TLineEnt bottom, top, wall;
        bottom.st = {ax, ay, z0};
        bottom.ed = {bx, by, z0};
        top.st = {ax, ay, z1};
        top.ed = {bx, by, z1};
        wall.st = bottom.st;
        wall.ed = top.st;
        edges.push_back(bottom);
        edges.push_back(top);
        edges.push_back(wall);
    }
}

// Stacked prisms sharing corners (walls and rings that lie in their neighbours' quadrilaterals),
// a ring repeated exactly, an edge repeated backwards, a point edge, an L-shaped setback, a
// tower whose shadow leaves the grid and a long slanting edge.
std::vector<TLineEnt> Stacked() {
    std::vector<TLineEnt> e;
    const std::vector<std::pair<double, double>> base = {{0, 0}, {20000, 0}, {20000, 14000}, {0, 14000}};
    AddPrism(e, base, 0, 9000);
    AddPrism(e, base, 9000, 15000);
    AddPrism(e, {{4000, 3000}, {16000, 3000}, {16000, 7000}, {10000, 7000}, {10000, 11000}, {4000, 11000}}, 15000,
             24000);
    AddPrism(e, {{4000, 3000}, {7000, 3000}, {7000, 6000}, {4000, 6000}}, 24000, 24000.5);
    TLineEnt twin = e[4];
    std::swap(twin.st, twin.ed);
    e.push_back(twin);
    e.push_back(e[4]);
    TLineEnt point;
    point.st = point.ed = {12000, 5000, 18000};
    e.push_back(point);
    AddPrism(e, {{52000, 40000}, {53000, 40000}, {53000, 41000}}, 5000, 90000);
    TLineEnt slant;
    slant.st = {-30000, -25000, 4500};
    slant.ed = {55000, 60000, 30000};
    e.push_back(slant);
    return e;
}

// Edges strewn at random over and around a small grid: tiny, flat, point-like and clipped
// quadrilaterals, some edges below the plane, some sharing end points.
std::vector<TLineEnt> Strewn() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> xy(-40000, 40000), z(2000, 30000);
    std::vector<TLineEnt> e;
    std::vector<TAcadPoint> ends;
    for (int i = 0; i < 120; ++i) {
        TLineEnt l;
        l.st = {xy(rng), xy(rng), z(rng)};
        // Every third edge is at most 200 mm long in plan and runs along x, because the offset is
        // divided by 200 and y is kept. The rest may cross the whole area.
        l.ed = i % 3 == 0 ? TAcadPoint{l.st.x + xy(rng) / 200, l.st.y, z(rng)} : TAcadPoint{xy(rng), xy(rng), z(rng)};
        // The start is moved only after the end has been chosen, and an edge's own end joins the
        // list later, so the shared point is always an earlier edge's end. An edge made short
        // above becomes an ordinary one if it is also picked here, as with i = 9.
        if (i % 4 == 1 && !ends.empty()) l.st = ends[rng() % ends.size()];
        ends.push_back(l.ed);
        e.push_back(l);
    }
    return e;
}

SiteConditions Site() {
    SiteConditions site;
    // With no duration ticked nothing is drawn, so each test ticks only the ones it is about.
    // Smoothing is off so that lines keep the points of the trace.
    site.durations.fill(false);
    site.smoothing = false;
    return site;
}

SunValues Sun(const SiteConditions& site) {
    SunValues sun;
    // The sun values are derived from the site as it is now. Changes to declination or true north
    // must come before this call, or they do not reach the counting pass.
    PrepareSun(site, sun);
    return sun;
}

// ---------- fast counting pass against the plain one ----------

struct CountCase {
    const char* name;
    int season;
    // North is given in degrees, the plane in metres, the window in hours and the step in minutes.
    // The test converts north to radians and the plane to millimetres.
    double north, plane_m, start, end, step_minutes;
    int M;
    int threads;
    // Cases that name no building take the terraced one.
    std::vector<TLineEnt> (*building)() = Terraced;
};

class FastCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(FastCounting, CountsEqualThePlainPassCellForCell) {
    const CountCase& k = GetParam();
    SiteConditions site = Site();
    site.declination = SeasonDeclination(k.season, 0);
    site.true_north_degrees = k.north;
    const SunValues sun = Sun(site);
    const std::vector<TLineEnt> edges = k.building();
    const SamplePlan plan{{k.M, 95000.0 / k.M, -35000, -30000},
                          k.plane_m * 1000,
                          k.start,
                          k.step_minutes,
                          static_cast<int>((k.end - k.start) * 60 / k.step_minutes)};
    EqualTimeGrid plain, fast;
    ASSERT_TRUE(plain.AccumulateReference(edges, sun, plan, {}));
    ASSERT_TRUE(fast.Accumulate(edges, sun, plan, {}, k.threads));
    long long total = 0;
    for (int r = 0; r < kCountGridSize; ++r)
        for (int c = 0; c < kCountGridSize; ++c) {
            total += plain.Counts().At(r, c);
            ASSERT_EQ(fast.Counts().At(r, c), plain.Counts().At(r, c)) << r << "," << c;
        }
    EXPECT_GT(total, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FastCounting,
    ::testing::Values(CountCase{"winter_one_thread", 0, 90, 4, 8, 16, 6, 160, 1},
                      CountCase{"winter_two_threads", 0, 90, 4, 8, 16, 6, 160, 2},
                      CountCase{"equinox_rotated_odd_mesh", 1, 33.3, 0, 8, 16, 10, 97, 2},
                      CountCase{"summer_north_zero", 2, 0, 1.5, 9, 15.5, 5, 200, 3},
                      CountCase{"outside_sun_window", 0, 120, 2, 7, 17, 20, 120, 2},
                      CountCase{"stacked_one_thread", 0, 90, 4, 8, 16, 4, 240, 1, Stacked},
                      CountCase{"stacked_two_threads_equinox", 1, 12.5, 4, 8, 16, 7, 211, 2, Stacked},
                      CountCase{"stacked_three_threads_summer", 2, 200, 1.5, 8, 16, 9, 160, 3, Stacked},
                      CountCase{"stacked_fine_mesh", 0, 47, 4, 8, 16, 30, 1999, 2, Stacked},
                      CountCase{"strewn_coarse_mesh", 0, 70, 4, 8, 16, 3, 37, 2, Strewn},
                      CountCase{"strewn_fine_mesh", 1, 160, 4, 8, 16, 20, 700, 1, Strewn}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CountingPass, GateStopsThePassAndNothingPaintsAbovePlane) {
    const SunValues sun = Sun(Site());
    const std::vector<TLineEnt> edges = Box10m();
    const SamplePlan plan{{100, 500, -20000, -10000}, 50000, 8, 1, 480};
    EqualTimeGrid grid;
    int calls = 0;
    EXPECT_FALSE(grid.Accumulate(
        edges, sun, plan, [&](int, double) { return ++calls < 5; }, 2));
    EXPECT_EQ(calls, 5);
    EXPECT_TRUE(grid.Accumulate(edges, sun, plan, {}, 2));  // plane at 50 m: above every edge
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 100; ++c) ASSERT_EQ(grid.Counts().At(r, c), 0);
}

// ---------- trace and smoothing ----------

struct TraceFixture : ::testing::Test {
    // Members are initialised in the order of declaration, and ctx is built from the grid and the
    // frame, so both must stay above it.
    EqualTimeGrid grid;
    RasterFrame frame{20, 100, 0, 0};
    TraceContext ctx{grid.Counts(), frame, {}};
    // The raster's size has to match the 20 cells of the frame.
    TraceFixture() { grid.Raster().Reset(20); }
    // Both ranges include their ends, and rows come before columns. A RasterCell is written the
    // other way round, column first: the seed {4, 15} further down is column 4 of row 15.
    void Fill(int r0, int r1, int c0, int c1, uint16_t v) {
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) grid.Counts().At(r, c) = v;
    }
};

TEST_F(TraceFixture, BlockIsWalkedCounterClockwiseThroughEveryRingCell) {
    Fill(5, 7, 5, 8, 10);
    const CountOutline o = TraceCountOutline(ctx, {5, 5}, 10);
    ASSERT_EQ(o.cells.size(), 10u);             // the ring of a 3 x 4 block
    EXPECT_EQ(o.points.size(), 10u);            // the last cell too: a small region keeps its last corner
    EXPECT_EQ(o.cells[1], (RasterCell{5, 6}));  // first step goes south in the raster (down the west side)
    long double area2 = 0;                      // counter-clockwise in drawing space: positive area
    for (size_t i = 0; i < o.points.size(); ++i) {
        const TAcadPoint& a = o.points[i];
        const TAcadPoint& b = o.points[(i + 1) % o.points.size()];
        area2 += a.x * b.y - b.x * a.y;
    }
    EXPECT_GT(area2, 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(o.points[0].x), 550);  // half a cell right of the centre
    EXPECT_DOUBLE_EQ(static_cast<double>(o.points[0].y), 1500);
    EraseTracedRegion(grid.Counts(), grid.Raster(), o.cells, 10);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) ASSERT_LT(grid.Counts().At(r, c), 10);
    EXPECT_EQ(grid.Counts().At(6, 6), 9);
}

TEST_F(TraceFixture, IsolatedSeedAndSpurGiveNoCells) {
    Fill(3, 3, 3, 3, 10);
    Fill(9, 12, 9, 12, 10);
    EXPECT_TRUE(TraceCountOutline(ctx, {3, 3}, 10).cells.empty());
    // Lowering the seed is what lets a scan move on; left at 10 it would be found again and again.
    EXPECT_EQ(grid.Counts().At(3, 3), 9);   // the isolated seed is lowered
    EXPECT_EQ(grid.Counts().At(9, 9), 10);  // the larger region stays

    Fill(15, 15, 4, 5, 10);  // two cells side by side
    const CountOutline spur = TraceCountOutline(ctx, {4, 15}, 10);
    EXPECT_TRUE(spur.cells.empty());
    // An empty list of cells is returned both for a region too thin to outline and for one at the
    // border, and this flag is what tells the two apart.
    EXPECT_FALSE(spur.reached_border);
}

TEST_F(TraceFixture, OutlineReachingTheBorderGivesNoCells) {
    // The block fills rows 2 to 18 of 0 to 19, so it stops one row short of the last one. The
    // trace must report the border all the same.
    Fill(2, 18, 2, 6, 10);
    const CountOutline o = TraceCountOutline(ctx, {2, 2}, 10);
    EXPECT_TRUE(o.cells.empty());
    EXPECT_TRUE(o.reached_border);
}

TEST(SmoothOutline, ShortOutlinesStayAndStraightRunsCollapse) {
    std::vector<TAcadPoint> few = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0.5L, 0}};
    const auto copy = few;
    SmoothOutline(few, 4);  // n = 6 <= L + 2
    EXPECT_EQ(few, copy);

    std::vector<TAcadPoint> square;  // counter-clockwise, 10 points a side
    // Each side begins at its corner and stops 100 short of the next, so all 40 points are
    // distinct and no corner is listed twice.
    for (int i = 0; i < 10; ++i) square.push_back({i * 100.0L, 0, 0});
    for (int i = 0; i < 10; ++i) square.push_back({1000, i * 100.0L, 0});
    for (int i = 0; i < 10; ++i) square.push_back({1000 - i * 100.0L, 1000, 0});
    for (int i = 0; i < 10; ++i) square.push_back({0, 1000 - i * 100.0L, 0});
    SmoothOutline(square, 4);
    ASSERT_GE(square.size(), 4u);
    // Up to two points beyond the four corners are tolerated. The loop below looks at inner
    // triples only, so the place where the list wraps round from last to first point is not tested
    // for a straight run.
    ASSERT_LE(square.size(), 6u);
    for (size_t i = 1; i + 1 < square.size(); ++i)
        EXPECT_FALSE(AreCollinear(square[i - 1], square[i], square[i], square[i + 1])) << i;
}

// ---------- whole runs ----------

struct Recording : EqualTimeOutput {
    struct Line {
        std::vector<double> xy;
        int color;
        std::string layer;
    };
    struct Text {
        std::string text;
        TAcadPoint at;
        // Empty when the text was added without a colour of its own, as the mesh note is.
        std::optional<int> color;
    };
    std::vector<Line> lines;
    std::vector<Text> texts;
    int undo_open = 0, undo_closed = 0;
    bool fail_lines = false;
    void StartUndoMark() override { ++undo_open; }
    void EndUndoMark() override { ++undo_closed; }
    void BringToFront() override {}
    void EnsureLayer(const std::string&) override {}
    void AddClosedPolyline(const std::vector<double>& xy, int color, const std::string& layer) override {
        if (fail_lines) throw host::HostError("failed");
        lines.push_back({xy, color, layer});
    }
    void AddText(const std::string& text, TAcadPoint at, double, std::optional<int> color,
                 const std::string&) override {
        texts.push_back({text, at, color});
    }
};

struct Labels : Feedback {
    // Keeps only the latest text of each slot, so a test sees what the user would be left with at
    // the end of a run.
    std::map<StatusSlot, std::string> labels;
    std::vector<std::string> messages;
    // Runs whenever the diagram lets messages through, which is where a test can clear the active
    // flag as a stop during the run.
    std::function<void()> pump;
    int position = 0;
    void Status(StatusSlot slot, const std::string& t) override { labels[slot] = t; }
    void Message(const std::string&, const std::string& t) override { messages.push_back(t); }
    void ProcessMessages() override {
        if (pump) pump();
    }
    void Progress(int p) override { position = p; }
};

struct RunFixture : ::testing::Test {
    EqualTimeGrid grid;
    std::vector<TLineEnt> edges = Box10m();
    SiteConditions site = Site();
    // Not prepared here: the run fills it in. The two-hour area test reads it and therefore has to
    // call Run() first.
    SunValues sun;
    std::atomic<bool> active{true};
    Recording out;
    Labels feedback;
    int esc_calls = 0;
    RunFixture() { site.equal_time_step = 2; }  // 60 s on 1200 cells
    EqualTimeResult Run() {
        EqualTimeRun run;
        run.BuildingEdges = &edges;
        // The site is copied at this moment, so a test sets its conditions before calling Run().
        run.site = site;
        run.RunEsc = [&] { ++esc_calls; };
        // Set again for every run, because a run that has ended may leave the flag cleared.
        active = true;
        return DrawToujikan5A(out, grid, run, sun, active, feedback);
    }
};

TEST_F(RunFixture, NoDurationTickedDrawsNothingButReportsTheTime) {
    const EqualTimeResult r = Run();
    EXPECT_EQ(r.samples, 480);
    EXPECT_TRUE(out.lines.empty());
    EXPECT_TRUE(out.texts.empty());
    // rfind with position 0 can match only at the very start, so this asks whether the label
    // begins with the text; the time after it varies.
    EXPECT_EQ(feedback.labels[StatusSlot::Activity].rfind("経過時間：", 0), 0u);
    EXPECT_EQ(out.undo_open, 1);
    EXPECT_EQ(out.undo_closed, 1);
}

TEST_F(RunFixture, EightHoursAtSixtySecondsEnclosesCellsShadedAtEverySample) {
    site.durations[13] = true;  // "8.0Hr": T = 479
    site.durations[1] = true;   // "2.0Hr"
    const EqualTimeResult r = Run();
    EXPECT_EQ(r.samples, 480);
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[0].color, 5);  // 8.0Hr first, blue
    EXPECT_EQ(out.lines[1].color, 3);  // 2.0Hr, green
    EXPECT_EQ(out.lines[0].layer, "SORN_TOUJI");
    // Two duration labels and the note with the mesh size.
    ASSERT_EQ(out.texts.size(), 3u);
    EXPECT_EQ(out.texts[0].text, "8.0Hr");
    EXPECT_EQ(out.texts[0].color, 5);
    // The label lies on the plane the shadows are counted on, 4 m up.
    EXPECT_DOUBLE_EQ(static_cast<double>(out.texts[0].at.z), 4000);
    char note[64];
    std::snprintf(note, sizeof note, "%.1f mm/mesh", r.mesh_size);
    EXPECT_EQ(out.texts[2].text, note);
    EXPECT_FALSE(out.texts[2].color.has_value());
    EXPECT_EQ(feedback.labels[StatusSlot::Result].rfind("ﾒｯｼｭｻｲｽﾞ : ", 0), 0u);
    EXPECT_EQ(feedback.labels[StatusSlot::Activity].rfind("所要時間 : ", 0), 0u);
    // The 8-hour region lies inside the 2-hour one and contains part of the footprint's north side.
    double y8 = -1e18, y2 = -1e18;
    // The list holds x and y in turn, so odd indices are the y values.
    for (size_t i = 1; i < out.lines[0].xy.size(); i += 2) y8 = std::max(y8, out.lines[0].xy[i]);
    for (size_t i = 1; i < out.lines[1].xy.size(); i += 2) y2 = std::max(y2, out.lines[1].xy[i]);
    EXPECT_GT(y8, 10000);
    EXPECT_LT(y8, y2);
}

TEST_F(RunFixture, ThirtySecondsUsesSixteenHundredCellsAndWindowsShorterThanTheDuration) {
    site.equal_time_step = 1;
    site.end_hour = 10;        // a 2-hour window
    site.durations[4] = true;  // "3.5Hr": longer than the window
    const EqualTimeResult r = Run();
    EXPECT_EQ(r.samples, 240);
    EXPECT_TRUE(out.lines.empty());
    EXPECT_TRUE(r.nothing_to_draw);
    EXPECT_EQ(feedback.messages,
              (std::vector<std::string>{
                  "等時間日影図は作成できません：3.5 時間以上日影になる部分がありません（08:00～10:00）．"}));
}

TEST_F(RunFixture, InvertedExtentShowsNoMeshSizeAndSaysWhyNothingIsDrawn) {
    site.end_hour = 9;  // 1 h < 1.5 h: no cell of the extent pass reaches the first duration
    site.durations[0] = true;
    feedback.labels[StatusSlot::Activity] = "time";
    EXPECT_LT(MeshSizePreview(grid, edges, site, sun, feedback), 0);
    EXPECT_EQ(feedback.labels[StatusSlot::Result], "ﾒｯｼｭｻｲｽﾞ : －");
    EXPECT_EQ(feedback.labels[StatusSlot::Activity], "");
    const EqualTimeResult r = Run();
    EXPECT_TRUE(out.lines.empty());
    EXPECT_TRUE(out.texts.empty());  // no mesh note either
    EXPECT_TRUE(r.nothing_to_draw);
    EXPECT_EQ(feedback.labels[StatusSlot::Result], "ﾒｯｼｭｻｲｽﾞ : －");
    ASSERT_EQ(feedback.messages.size(), 1u);
}

TEST_F(RunFixture, OnlyTheLongestDurationOfAWindowAsLongAsItIsDrawn) {
    // 8.0Hr on 8-16 and 6.0Hr on 9-15: the footprint is shaded at every sample, which is the
    // whole window; the extent pass must find it as the counting pass does.
    for (const auto& [start, end, item] : {std::tuple{8.0, 16.0, 13}, std::tuple{9.0, 15.0, 9}}) {
        SCOPED_TRACE(item);
        out = Recording{};
        feedback.messages.clear();
        site.start_hour = start;
        site.end_hour = end;
        site.durations.fill(false);
        site.durations[item] = true;
        const EqualTimeResult r = Run();
        EXPECT_GT(r.mesh_size, 0);
        EXPECT_EQ(r.outlines, 1);
        EXPECT_FALSE(r.nothing_to_draw);
        EXPECT_TRUE(feedback.messages.empty());
    }
}

TEST_F(RunFixture, PlaneAboveEveryEdgeDrawsNothing) {
    // The plane lies exactly at the roof, the limiting case: no edge rises above it. With every
    // duration ticked, neither a line nor even the mesh note may appear.
    site.plane_height = 10000;
    site.durations.fill(true);
    Run();
    EXPECT_TRUE(out.lines.empty());
    EXPECT_TRUE(out.texts.empty());
}

TEST_F(RunFixture, LabelSitsAtTheVertexFarthestTowardsTrueNorth) {
    site.durations[1] = true;
    for (double north : {90.0, 0.0}) {
        out = Recording();
        site.true_north_degrees = north;
        Run();
        ASSERT_EQ(out.lines.size(), 1u);
        const auto& xy = out.lines[0].xy;
        double best = -1e18;
        for (size_t i = 0; i < xy.size(); i += 2) best = std::max(best, north == 90.0 ? xy[i + 1] : xy[i]);
        const TAcadPoint at = out.texts[0].at;
        EXPECT_DOUBLE_EQ(static_cast<double>(north == 90.0 ? at.y : at.x), best) << north;
    }
}

TEST_F(RunFixture, StopDuringCountingAddsNothingAndClosesTheUndoGroup) {
    site.durations.fill(true);
    int pumps = 0;
    feedback.pump = [&] {
        // The count of 260 depends on the fixture's 60 s step: with other steps or sample counts
        // the stop could fall into another pass, and the test would no longer show what its name
        // says.
        if (++pumps == 260) active = false;  // past the extent pass, inside the counting pass
    };
    const EqualTimeResult r = Run();
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(out.lines.empty());
    EXPECT_TRUE(out.texts.empty());
    EXPECT_EQ(out.undo_closed, 1);
    EXPECT_GE(esc_calls, 1);
    EXPECT_EQ(feedback.labels[StatusSlot::Activity].rfind("経過時間：", 0), 0u);
}

TEST_F(RunFixture, FailingHostCallClosesTheUndoGroupAndClearsTheFlag) {
    site.durations[1] = true;
    out.fail_lines = true;
    EXPECT_THROW(Run(), host::HostError);
    EXPECT_EQ(out.undo_closed, 1);
    // Run() had set the flag, so finding it cleared shows that the exception's way out resets it
    // too, and not just the normal end of a run.
    EXPECT_FALSE(active);
}

TEST(EqualTimeTables, StepsMeshesColoursAndStartMessages) {
    EXPECT_EQ(EqualTimeStepSeconds(0), 10);
    EXPECT_EQ(EqualTimeMeshCount(0), 2000);
    EXPECT_EQ(EqualTimeMeshCount(1), 1600);
    EXPECT_EQ(EqualTimeMeshCount(2), 1200);
    // An index of -1, no step chosen, still gives a usable coarse setting.
    EXPECT_EQ(EqualTimeStepSeconds(-1), 120);
    EXPECT_EQ(EqualTimeMeshCount(-1), 640);
    // Five colours repeat from 2 to 6, that is 2 + j % 5: j = 13 gives 5.
    const int colours[14] = {2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 2, 3, 4, 5};
    for (int j = 0; j < 14; ++j) EXPECT_EQ(DurationColor(j), colours[j]) << kDurationTexts[j];
    EXPECT_EQ(EqualTimeStartMessage(false, true), "基準データが作成されていません．");
    EXPECT_EQ(EqualTimeStartMessage(true, false), "有効な BricsCAD が見つかりません．");
    EXPECT_EQ(EqualTimeStartMessage(true, true), "");
    // 3725.9 s is 1 h, 2 min and 5.9 s; the fraction is dropped, not rounded.
    EXPECT_EQ(FormatElapsed(3725.9), "1:02:05");
}

// The area inside the 2.0 h line against the area that the moment's shadow outlines (convex hull
// of the footprint and the roof's shadow, sampled at the same step) cover for at least 2 h.
TEST_F(RunFixture, TwoHourAreaAgreesWithTheShadowOutlines) {
    site.durations[1] = true;
    const EqualTimeResult r = Run();
    ASSERT_EQ(out.lines.size(), 1u);
    const auto& xy = out.lines[0].xy;
    double area = 0, x0 = 1e18, x1 = -1e18, y0 = 1e18, y1 = -1e18;
    for (size_t i = 0; i < xy.size(); i += 2) {
        const size_t j = (i + 2) % xy.size();
        // Twice the signed area, summed edge by edge; j wraps from the last vertex to the first.
        // The absolute value taken afterwards makes the direction of the line irrelevant.
        area += xy[i] * xy[j + 1] - xy[j] * xy[i + 1];
        x0 = std::min(x0, xy[i]);
        x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]);
        y1 = std::max(y1, xy[i + 1]);
    }
    area = std::fabs(area) / 2;
    // The line's box is widened by 2 m on each side, so that a shadow area larger than the line
    // would be noticed, and sampled at the centres of 400 columns of square cells.
    const double pad = 2000, step = (x1 - x0 + 2 * pad) / 400;
    const int nx = 400, ny = static_cast<int>((y1 - y0 + 2 * pad) / step) + 1;
    std::vector<int> hits(static_cast<size_t>(nx) * ny, 0);
    // The moments run from 8:01 to 15:59, 479 in all.
    for (int k = 1; k < r.samples; ++k) {
        double azimuth, f;
        SunAtHour(sun, 8 + k / 60.0, azimuth, f);
        // The roof is 10 m up and the plane 4 m, so 6000 mm of height cast the shadow.
        const double theta = ShadowDirection(sun, azimuth), len = 6000 * f;
        std::vector<std::pair<double, double>> pts;
        for (auto [x, y] : {std::pair{0.0, 0.0}, {10000.0, 0.0}, {10000.0, 10000.0}, {0.0, 10000.0}}) {
            pts.push_back({x, y});
            pts.push_back({x + len * std::cos(theta), y + len * std::sin(theta)});
        }
        // Every segment between two of the points lies in their convex hull, and the hull's row
        // section is spanned by these segments' crossings with the row.
        for (int iy = 0; iy < ny; ++iy) {
            const double py = y0 - pad + (iy + 0.5) * step;
            double lo = 1e18, hi = -1e18;
            for (size_t a = 0; a < pts.size(); ++a)
                for (size_t b = a + 1; b < pts.size(); ++b) {
                    const auto [ax, ay] = pts[a];
                    const auto [bx, by] = pts[b];
                    // Segments wholly on one side of the row do not cross it. Level ones are
                    // skipped to avoid dividing by zero; nothing is lost, since other segments
                    // share their end points.
                    if ((ay - py) * (by - py) > 0 || ay == by) continue;
                    const double x = ax + (py - ay) * (bx - ax) / (by - ay);
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
            for (int ix = 0; ix < nx; ++ix) {
                const double px = x0 - pad + (ix + 0.5) * step;
                // A row that no segment crosses keeps lo at 1e18 and hi at -1e18, so none of its
                // cells is counted.
                hits[static_cast<size_t>(iy) * nx + ix] += px >= lo && px <= hi;
            }
        }
    }
    int covered = 0;
    // Two hours at one sample a minute are 120 hits.
    for (int h : hits) covered += h >= 120;
    const double expected = covered * step * step;
    EXPECT_NEAR(area / expected, 1.0, 0.02) << area << " vs " << expected;
}

// A reversed window or one whose ends have no sun would count nothing or count wrongly; the
// run is refused with the reason, naming the sunless hour. Shadow times at points count over the
// same kind of window and are refused alike (their window lies within 8:00..16:00).
TEST(EqualTimeInput, ReversedWindowsAndSunlessEndsAreRefused) {
    const struct {
        double latitude_deg, start, end;
        const char* reason;  // "" when the run may start
    } cases[] = {
        {36, 8, 16, ""},
        {36, 20, 8, "開始時刻が終了時刻より後"},
        {60, 8, 16, "08:00 は太陽が地平線より下"},
        {60, 10, 14, ""},
        {60, 10, 15, "15:00 は太陽が地平線より下"},
        {90, 11, 13, "11:00 は太陽が地平線より下"},
        {36, 8, 25, "0:00～24:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latitude_deg);
        SiteConditions site;
        site.latitude = c.latitude_deg * kPi / 180;
        site.start_hour = c.start;
        site.end_hour = c.end;
        const std::string refused = CheckEqualTimeConditions(site);
        if (*c.reason == 0) EXPECT_EQ(refused, "");
        else EXPECT_NE(refused.find(c.reason), std::string::npos) << refused;
        // Point times are limited to windows ending by 16:00, so the case ending at 25 applies to
        // the diagram alone.
        if (c.end > 16) continue;
        const std::string points = CheckPointTimesConditions(site);
        if (*c.reason == 0) EXPECT_EQ(points, "");
        else EXPECT_NE(points.find(c.reason), std::string::npos) << points;
    }
}

}  // namespace
}  // namespace velsorn
