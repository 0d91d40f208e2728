// The wall equal-time diagram: the fast count against the plain paint-and-count form, and the run
// drawn into a block: thresholds, colours, labels, the whole-wall border, a wall without shadow
// and a stop during counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "cad/embedded_cad.h"
#include "core/app_title.h"
#include "core/building_model.h"
#include "core/tolerances.h"
#include "host/output.h"
#include "sun/wall_equal_time.h"
#include "tests/sample_building.h"

namespace velsorn {
namespace {

// Appends one closed outline standing on z = 0: a header with the height in atumi, then four
// corners, counter-clockwise when x0 < x1 and y0 < y1. The corners go into a separate list and
// carry the header's hand, so boxes sharing the same lists need different hands.
void AddBox(EntityLists& lists, const std::string& hand, double x0, double y0, double x1, double y1, double height) {
    TLwpEnt pl;
    pl.hand = hand;
    pl.code70 = 1;
    pl.atumi = height;
    lists.polylines.push_back(pl);
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        TLwpEle v;
        v.hand = hand;
        v.code10 = {x, y, 0};
        lists.vertices.push_back(v);
    }
}

// The lists come in by value, so the caller's copy stays as it was whatever the model building
// does to its own.
std::vector<TLineEnt> Model(EntityLists lists) {
    std::vector<TLineEnt> chain;
    BuildBuildingModel(lists, chain);
    return chain;
}

std::vector<TLineEnt> Box(double x0, double y0, double x1, double y1, double height) {
    EntityLists lists;
    AddBox(lists, "A", x0, y0, x1, y1, height);
    return Model(lists);
}

TEST(WallCounting, FastCountsEqualThePlainPaintAndCount) {
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 12000, 9000, 15000);
    AddBox(lists, "B", 3000, 2000, 8000, 6000, 24000);  // a tower on the block: held quadrilaterals
    AddBox(lists, "C", 16000, -3000, 20000, 4000, 7000);
    const auto edges = Model(lists);
    struct Case {
        double north;
        int M;
        double step_minutes;
    };
    // The cases vary north, mesh and step together. The last plan field is the number of steps in
    // eight hours: 480 at 1 minute, 960 at 0.5 and 240 at 2.
    for (const Case c : {Case{90, 400, 1.0}, Case{60, 640, 0.5}, Case{135, 300, 2.0}}) {
        SiteConditions site;
        site.true_north_degrees = c.north;
        SunValues sun;
        PrepareSun(site, sun);
        const TLineEnt w = OrientWallLine({-15000, 16000, 0}, {30000, 18000, 0}, 0, edges);
        // Cells are 90 units wide, so the raster spans 36000 units at M = 400 and 57600 at M =
        // 640.
        const SamplePlan plan{
            {c.M, 90.0, -3000, -25000}, 0, 8.0, c.step_minutes, static_cast<int>(8 * 60 / c.step_minutes)};
        EqualTimeGrid plain, fast;
        // Both forms get the same edges, wall, sun and plan, which leaves the counting method as
        // the source of any difference.
        ASSERT_TRUE(AccumulateWallReference(plain, edges, w, sun, plan, nullptr));
        ASSERT_TRUE(AccumulateWall(fast, edges, w, sun, plan, nullptr, 2));
        long long differing = 0, shaded = 0;
        for (int r = 0; r < c.M; ++r)
            for (int col = 0; col < c.M; ++col) {
                differing += plain.Counts().At(r, col) != fast.Counts().At(r, col);
                shaded += plain.Counts().At(r, col) > 0;
            }
        // Equality is required cell by cell, with no tolerance, because the counts are whole
        // numbers.
        EXPECT_EQ(differing, 0) << c.north;
        // Two empty grids would also agree, so more than a twentieth of the cells must be shaded:
        // over 8000 of 160000 at M = 400.
        EXPECT_GT(shaded, c.M * c.M / 20) << c.north;
    }
}

// Keeps what a run reports and can end the run from inside: ProcessMessages clears the shared flag
// at a chosen call, which stands in for a user pressing stop.
class RecordingFeedback : public Feedback {
public:
    void Message(const std::string& caption, const std::string& text) override {
        messages.push_back(caption + ": " + text);
    }
    // A slot holds its latest text; earlier ones are overwritten.
    void Status(StatusSlot slot, const std::string& text) override { labels[slot] = text; }
    void ProcessMessages() override {
        ++pumps;
        // A stop_at of 0 disables the stop. The count is not reset between runs, so stop_at counts
        // calls over the whole life of the object.
        if (stop_at && pumps == stop_at && active) *active = false;
    }
    std::vector<std::string> messages;
    std::map<StatusSlot, std::string> labels;
    int pumps = 0, stop_at = 0;
    std::atomic<bool>* active = nullptr;
};

// Holds everything DrawKabeTouji reads or fills, so a test sets the options in run, calls Run and
// then inspects block and fb. The drawing has to exist before a block is added to it. Tests that
// compare two drawings must replace block between the runs, since Run itself does not empty it.
class WallEqualTime : public ::testing::Test {
protected:
    WallEqualTime() {
        app.NewDrawing();
        block = host::AddNumberedBlock(app, "SORN_");
        run.site.wall_step = 2;  // 60 s
        run.threads = 1;
    }
    WallEqualTimeResult Run(const std::vector<TLineEnt>& edges, TAcadPoint a, TAcadPoint b) {
        // The run keeps a pointer to the edges, so they are copied into a member that outlives the
        // call; a temporary from Box would be gone once the caller's statement ends.
        edges_ = edges;
        run.BuildingEdges = &edges_;
        run.WallLine = OrientWallLine(a, b, 0, edges_);
        // The recorder clears the same flag that DrawKabeTouji is given. Run does not set it
        // again, so after a stop a further run in the same test would start with it cleared.
        fb.active = &active;
        return DrawKabeTouji(app, *block, run, grid, ws, sun, active, fb);
    }
    // Label text -> colours of its polylines and labels, in drawing order.
    std::map<std::string, std::vector<int>> LabelColours() {
        // A text used on several pieces keeps one colour entry for each label.
        std::map<std::string, std::vector<int>> out;
        for (int i = 0; i < block->Count(); ++i)
            if (auto t = std::dynamic_pointer_cast<host::IText>(block->Item(i)))
                out[t->TextString()].push_back(t->Color());
        return out;
    }
    int Count(const std::string& kind) {
        int n = 0;
        for (int i = 0; i < block->Count(); ++i) n += block->Item(i)->EntityName() == kind;
        return n;
    }

    cad::CadApplication app;
    host::Ref<host::IBlock> block;
    WallEqualTimeRun run;
    EqualTimeGrid grid;
    OutlineWorkspace ws;
    SunValues sun;
    std::atomic<bool> active{true};
    RecordingFeedback fb;
    std::vector<TLineEnt> edges_;
};

TEST_F(WallEqualTime, EightHourLineOfAWallShadedAllDayAndColoursByDuration) {
    // A long high block just south of a 10 m wall shades its middle from 8:00 to 16:00.
    const WallEqualTimeResult r = Run(Box(-60000, 0, 60000, 10000, 30000), {-5000, 14000, 10000}, {5000, 14000, 10000});
    EXPECT_TRUE(r.drawn);
    EXPECT_EQ(r.samples, 480);  // 8:01 ... 15:59 sampled
    const auto colours = LabelColours();
    // The colours repeat after five durations: 5, 3, 6, 4, 2 for 8 to 4 hours, then 5, 3, 6 for 3
    // to 1.
    const std::map<std::string, int> expected = {{"8.0Hr", 5}, {"7.0Hr", 3}, {"6.0Hr", 6}, {"5.0Hr", 4},
                                                 {"4.0Hr", 2}, {"3.0Hr", 5}, {"2.0Hr", 3}, {"1.0Hr", 6}};
    // The loop below checks the labels that are present, so a missing 8-hour line has to be caught
    // here.
    ASSERT_TRUE(colours.count("8.0Hr")) << "the 8-hour threshold is reduced for an 8-hour window";
    for (const auto& [text, cs] : colours) {
        ASSERT_TRUE(expected.count(text)) << text;
        for (int c : cs) EXPECT_EQ(c, expected.at(text)) << text;
    }
    EXPECT_EQ(Count("AcDbText"), Count("AcDbPolyline"));  // every open polyline has its label
    for (int i = 0; i < block->Count(); ++i) EXPECT_EQ(block->Item(i)->Layer(), "SORN_HEKIMEN");
    // rfind from position 0 tests for a prefix; the mesh size that follows is left open.
    EXPECT_EQ(fb.labels[StatusSlot::Result].rfind("ﾒｯｼｭｻｲｽﾞ : ", 0), 0u);
    EXPECT_EQ(fb.labels[StatusSlot::Activity].rfind("所要時間 : ", 0), 0u);
}

TEST_F(WallEqualTime, StepsOfSixtyAndThirtySeconds) {
    const auto box = Box(0, 0, 10000, 10000, 10000);
    run.site.wall_step = 2;
    const WallEqualTimeResult sixty = Run(box, {-10000, 15000, 0}, {20000, 15000, 0});
    run.site.wall_step = 1;
    const WallEqualTimeResult thirty = Run(box, {-10000, 15000, 0}, {20000, 15000, 0});
    // Both cover the same eight hours: 480 samples of 60 seconds, 960 of 30.
    EXPECT_EQ(sixty.samples, 480);
    EXPECT_EQ(thirty.samples, 960);
    // Mesh size times cells per side gives the extent, with 1200 cells at the 60-second step and
    // 1600 at the 30-second step.
    EXPECT_NEAR(sixty.mesh_size * 1200, thirty.mesh_size * 1600, 1e-6);  // one extent, two meshes
    EXPECT_TRUE(sixty.drawn);
    EXPECT_TRUE(thirty.drawn);
}

TEST_F(WallEqualTime, OutlinesCutByTheWallFallApartIntoLabelledPolylines) {
    // A 6 m wall in the shadow of a 10 m box: the longer durations rise above its top.
    const WallEqualTimeResult r = Run(Box(0, 0, 10000, 10000, 10000), {-2000, 14000, 6000}, {12000, 14000, 6000});
    EXPECT_TRUE(r.drawn);
    // Without at least one polyline the bounds loop below would pass without checking anything.
    EXPECT_GT(Count("AcDbPolyline"), 0);
    EXPECT_EQ(Count("AcDbText"), Count("AcDbPolyline"));
    for (int i = 0; i < block->Count(); ++i)
        if (auto pl = std::dynamic_pointer_cast<host::IPolyline>(block->Item(i))) {
            // Coordinates are flat x, y pairs measured on the wall: x runs along it from 0 to
            // 14000, the distance from -2000 to 12000, and y runs from its foot to 6000. The 1e-6
            // allows for rounding where a line is cut at the edge.
            const auto xy = pl->Coordinates();
            for (size_t k = 0; k < xy.size(); k += 2) {
                EXPECT_GE(xy[k], -1e-6);
                EXPECT_LE(xy[k], 14000 + 1e-6);
                EXPECT_GE(xy[k + 1], -1e-6);
                EXPECT_LE(xy[k + 1], 6000 + 1e-6);
            }
        }
}

TEST_F(WallEqualTime, WholeWallShadedForADurationGetsTheBorder) {
    const WallEqualTimeResult r = Run(Box(0, 0, 10000, 10000, 20000), {0, 14000, 3000}, {10000, 14000, 3000});
    EXPECT_TRUE(r.drawn);
    int borders = 0;
    for (int i = 0; i < block->Count(); ++i)
        if (auto pl = std::dynamic_pointer_cast<host::IPolyline>(block->Item(i)))
            borders += pl->Coordinates() == std::vector<double>{0, 3000, 0, 0, 10000, 0, 10000, 3000, 0, 3000};
    // More than one duration may cover the whole wall, and each may add a border, so the number is
    // left open.
    EXPECT_GT(borders, 0);
    EXPECT_EQ(Count("AcDbText"), Count("AcDbPolyline"));
}

TEST_F(WallEqualTime, WallWithoutHourLongShadowSaysWhyUnderTheApplicationTitle) {
    struct Case {
        const char* what;
        std::vector<TLineEnt> building;
        TAcadPoint a, b;
        const char* message;
    };
    // A slender 60 m tower 90 m south of a 6 m wall: its shadow sweeps the wall in less than an hour.
    const Case cases[] = {
        {"no shadow", Box(0, 0, 10000, 10000, 10000), {-10000, -40000, 0}, {20000, -40000, 0}, kWallUnshadedMessage},
        {"passing shadow",
         Box(0, 0, 6000, 6000, 60000),
         {-40000, 90000, 6000},
         {40000, 90000, 6000},
         kWallShortShadowMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder and the fixture last through both cases. Without clearing the messages and
        // taking a new block, the second case would be judged on the first one's output too.
        fb.messages.clear();
        block = host::AddNumberedBlock(app, "SORN_");
        const WallEqualTimeResult r = Run(c.building, c.a, c.b);
        EXPECT_FALSE(r.drawn);
        EXPECT_FALSE(r.stopped);
        EXPECT_TRUE(r.nothing_to_draw);  // the hourly wall diagram is still placed
        // Comparing the whole vector also demands that the message appears once and alone.
        EXPECT_EQ(fb.messages, (std::vector<std::string>{std::string(kApplicationTitle) + ": " + c.message}));
        EXPECT_EQ(fb.labels[StatusSlot::Result], "ﾒｯｼｭｻｲｽﾞ : －");
        EXPECT_EQ(block->Count(), 0);
    }
}

// Path length of a polyline over its extent along the wall: teeth and zigzags add height strokes.
double Wiggle(const std::vector<double>& xy) {
    double length = 0, xmin = xy[0], xmax = xy[0];
    for (size_t k = 2; k + 1 < xy.size(); k += 2) {
        length += std::hypot(xy[k] - xy[k - 2], xy[k + 1] - xy[k - 1]);
        xmin = std::min(xmin, xy[k]);
        xmax = std::max(xmax, xy[k]);
    }
    // The floor of 1 keeps an upright line, whose extent along the wall is 0, from dividing by
    // zero.
    return length / std::max(xmax - xmin, 1.0);
}

TEST_F(WallEqualTime, TowerSampleWallLineAtThirtySecondsHasNoCombStrokes) {
    // The sample drawing comes from a folder named by the environment, so without it the test is
    // skipped instead of failing.
    if (SamplesDir().empty()) GTEST_SKIP() << "VELSORN_SAMPLES is not set";
    // The sample's WALL line: the lower wall is shaded for about one hour, and a shadow edge
    // sweeping it between samples left teeth one sample short of the hour.
    run.site.wall_step = 1;
    run.threads = 0;
    const WallEqualTimeResult r =
        Run(SampleBuilding("tower_r2018.dxf", "BUILDING"), {-5000, 60000, 8000}, {40000, 60000, 8000});
    ASSERT_TRUE(r.drawn);
    int pieces = 0;
    for (int i = 0; i < block->Count(); ++i)
        if (auto pl = std::dynamic_pointer_cast<host::IPolyline>(block->Item(i))) {
            ++pieces;
            const auto xy = pl->Coordinates();
            EXPECT_LT(Wiggle(xy), 1.6) << "polyline " << i << " of " << xy.size() / 2 << " points";
            // No stroke down to the ground and back: the line never reaches the foot of the wall.
            for (size_t k = 1; k < xy.size(); k += 2) EXPECT_GT(xy[k], 1000) << "polyline " << i;
        }
    // Teeth that reach the wall's edge would cut the line into many short pieces, which the
    // per-piece checks above could let through.
    EXPECT_LE(pieces, 6);
    EXPECT_EQ(Count("AcDbText"), pieces);
}

TEST_F(WallEqualTime, SmoothingIsAppliedWithTheCheckBoxUnticked) {
    const auto box = Box(0, 0, 10000, 10000, 10000);
    run.site.smoothing = true;
    Run(box, {-10000, 15000, 0}, {20000, 15000, 0});
    std::vector<std::vector<double>> ticked;
    for (int i = 0; i < block->Count(); ++i)
        if (auto pl = std::dynamic_pointer_cast<host::IPolyline>(block->Item(i))) ticked.push_back(pl->Coordinates());
    // A new block keeps the second drawing apart, so unticked does not pick up the polylines of
    // the first run.
    block = host::AddNumberedBlock(app, "SORN_");
    run.site.smoothing = false;
    Run(box, {-10000, 15000, 0}, {20000, 15000, 0});
    std::vector<std::vector<double>> unticked;
    for (int i = 0; i < block->Count(); ++i)
        if (auto pl = std::dynamic_pointer_cast<host::IPolyline>(block->Item(i))) unticked.push_back(pl->Coordinates());
    // Two empty results would be equal and prove nothing.
    ASSERT_FALSE(ticked.empty());
    EXPECT_EQ(ticked, unticked);
}

TEST_F(WallEqualTime, StopDuringCountingDrawsNothing) {
    int escaped = 0;
    run.RunEsc = [&] { ++escaped; };
    // 600 is 240 + 360, so with one call per sample the stop falls 360 samples into the 480 of the
    // 60-second step.
    fb.stop_at = 600;  // past the extent pass (240 samples), inside the counting
    const WallEqualTimeResult r = Run(Box(0, 0, 10000, 10000, 10000), {-10000, 15000, 0}, {20000, 15000, 0});
    EXPECT_FALSE(r.drawn);
    EXPECT_TRUE(r.stopped);
    // The callback may be called more than once on the way out; what counts is that it is called.
    EXPECT_GE(escaped, 1);
    EXPECT_EQ(block->Count(), 0);
    // The elapsed time is reported for a stopped run as well.
    EXPECT_EQ(fb.labels[StatusSlot::Activity].rfind("所要時間 : ", 0), 0u);
}

}  // namespace
}  // namespace velsorn
