// The shadow at one moment and the hourly diagram drawn into the embedded CAD.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "cad/embedded_cad.h"
#include "core/building_model.h"
#include "sun/hourly_diagram.h"
#include "sun/shadow.h"
#include "sun/shadow_extent.h"

namespace velsorn {
namespace {

// A closed rectangular polyline raised by its thickness, as the building model builds it.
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

// The lists are taken by value because BuildBuildingModel receives a modifiable reference. A test
// can therefore pass the same lists again, as the loop over three hours does.
std::vector<TLineEnt> Model(EntityLists lists) {
    std::vector<TLineEnt> chain;
    BuildBuildingModel(lists, chain);
    return chain;
}

// Coordinates and heights are in millimetres, so 10000 is 10 m. ShadowAt takes its plane in metres
// and multiplies by 1000 to match.
std::vector<TLineEnt> TenMetreBox() {
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 10000, 10000, 10000);
    return Model(lists);
}

// What one ShadowAt call yields: a closed chain of segments per traced outline, and the first
// feedback message. An empty failure means that nothing was reported.
struct Outlines {
    std::vector<std::vector<TLineEnt>> shapes;
    std::string failure;
};

// Stands in for the user interface. Messages are kept for later checks, and on_position lets a
// test act in the middle of a run, for example to clear the active flag at a chosen step.
class RecordingFeedback : public Feedback {
public:
    void Message(const std::string& caption, const std::string& text) override {
        messages.push_back(caption + ": " + text);
    }
    void Progress(int position) override {
        // The hook is optional, and calling an empty std::function would throw.
        if (on_position) on_position(position);
    }
    std::vector<std::string> messages;
    std::function<void(int)> on_position;
};

Outlines ShadowAt(const std::vector<TLineEnt>& edges, double hour, double plane_m, double north = 90) {
    SiteConditions site;
    site.true_north_degrees = north;
    site.plane_height = plane_m * 1000;
    SunValues sun;
    PrepareSun(site, sun);
    OutlineWorkspace ws;
    std::atomic<bool> active{true};
    RecordingFeedback fb;
    Outlines out;
    BuildShadowSegments(ws, edges, sun, hour, plane_m * 1000, active, fb);
    TraceShadowOutlines(ws, hour, active, fb, [&] { out.shapes.push_back(ws.ChainLines); });
    if (!fb.messages.empty()) out.failure = fb.messages.front();
    return out;
}

// Looks at both ends of each segment. An empty shape gives -1e300, which no expected value can
// match by accident.
long double MaxY(const std::vector<TLineEnt>& shape) {
    long double y = -1e300;
    for (const TLineEnt& s : shape) y = std::max({y, s.st.y, s.ed.y});
    return y;
}

TEST(Shadow, TenMetreBoxAtNoonReachesTheShadowFactorNorth) {
    const Outlines o = ShadowAt(TenMetreBox(), 12.0, 0);
    ASSERT_EQ(o.shapes.size(), 1u);
    EXPECT_TRUE(o.failure.empty());
    // At noon the shadow is 1.6943 times the height: 10000 x 1.6943 = 16943, measured from the
    // north side at y = 10000, so the tip lies at 26943. The tolerance of 1 mm absorbs the
    // rounding of the factor.
    EXPECT_NEAR(double(MaxY(o.shapes[0])), 10000 + 16943, 1.0);
    // Each outline is a closed chain.
    const auto& s = o.shapes[0];
    // The modulo compares the end of the last segment with the start of the first, which is what
    // makes the chain closed and not merely continuous.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const TLineEnt& next = s[(i + 1) % s.size()];
        EXPECT_NEAR(double(s[i].ed.x), double(next.st.x), 1e-6);
        EXPECT_NEAR(double(s[i].ed.y), double(next.st.y), 1e-6);
    }
}

TEST(Shadow, PlaneAtTheRoofLeavesTheFootprint) {
    // With the plane at roof height nothing rises above it, so the shadow has zero length and just
    // the four sides of the box remain.
    const Outlines o = ShadowAt(TenMetreBox(), 12.0, 10);
    ASSERT_EQ(o.shapes.size(), 1u);
    EXPECT_EQ(o.shapes[0].size(), 4u);
    EXPECT_NEAR(double(MaxY(o.shapes[0])), 10000, 1e-6);
}

TEST(Shadow, TwoBuildingsFarApartGiveTwoOutlines) {
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 10000, 10000, 10000);
    // The gap of 90 m keeps the two shadows apart at all three hours. Boxes whose shadows met
    // would merge into one outline and change the count.
    AddBox(lists, "B", 100000, 0, 110000, 10000, 6000);
    for (double hour : {9.0, 12.0, 15.0}) EXPECT_EQ(ShadowAt(Model(lists), hour, 0).shapes.size(), 2u) << hour;
}

TEST(Shadow, CourtyardGivesTheOuterOutlineOnly) {
    EntityLists lists;
    // Four wings around an open court; the court stays partly lit at noon.
    AddBox(lists, "S", 0, 0, 40000, 5000, 3000);
    AddBox(lists, "N", 0, 35000, 40000, 40000, 3000);
    AddBox(lists, "W", 0, 5000, 5000, 35000, 3000);
    AddBox(lists, "E", 35000, 5000, 40000, 35000, 3000);
    // The 3 m wings throw about 3000 x 1.6943 = 5083 at noon. The south wing's shadow thus ends
    // near y = 10083, while the court runs on to y = 35000.
    const Outlines o = ShadowAt(Model(lists), 12.0, 0);
    ASSERT_EQ(o.shapes.size(), 1u);
    EXPECT_TRUE(o.failure.empty());
    for (const TLineEnt& s : o.shapes[0]) {  // nothing of the court's boundary
        EXPECT_FALSE(s.st.x > 5001 && s.st.x < 34999 && s.st.y > 5001 && s.st.y < 34999);
    }
}

TEST(Shadow, ALowWallStandingApartDoesNotSpoilTheMoment) {
    // The plan of a wall below the plane is a lone segment; from 11:00 its end is the lowest-left
    // point, where a walk would start and fail.
    std::vector<TLineEnt> edges = TenMetreBox();
    TLineEnt wall;
    wall.st = {-8000, 0, 0};
    wall.ed = {-8000, 6000, 0};
    wall.atumi = 3000;
    // The wall enters through the chain argument with empty entity lists, so BuildBuildingModel
    // extends a chain that already has content. In Model the chain starts empty.
    std::vector<TLineEnt> chain{wall};
    EntityLists none;
    BuildBuildingModel(none, chain);
    edges.insert(edges.end(), chain.begin(), chain.end());
    for (double hour : {9.0, 11.0, 12.0, 15.0}) {
        const Outlines o = ShadowAt(edges, hour, 4);
        EXPECT_TRUE(o.failure.empty()) << hour << " " << o.failure;
        ASSERT_EQ(o.shapes.size(), 1u) << hour;
        // The box alone at the same hour is the reference. Equal northern reach shows that the 3 m
        // wall adds nothing on the 4 m plane.
        EXPECT_NEAR(double(MaxY(o.shapes[0])), double(MaxY(ShadowAt(TenMetreBox(), hour, 4).shapes[0])), 1e-6);
    }
}

// A long moment says which step it is in and how many outlines it has traced, so that a run
// can show where it has got to; the workspace's bar moves through merging and splitting.
TEST(Shadow, TheTraceNamesItsStepsAndCountsItsOutlines) {
    struct Steps : RecordingFeedback {
        void Status(StatusSlot slot, const std::string& text) override {
            if (slot == StatusSlot::Step) steps.push_back(text);
        }
        void PhaseStarted(int steps) override { phases.push_back(steps); }
        std::vector<std::string> steps;
        std::vector<int> phases;
    } fb;
    std::vector<TLineEnt> edges = TenMetreBox();
    for (TLineEnt e : TenMetreBox()) {  // a second box far enough away for its own outline
        e.st.x += 100000;
        e.ed.x += 100000;
        edges.push_back(e);
    }
    SunValues sun;
    PrepareSun(SiteConditions{}, sun);
    OutlineWorkspace ws;
    ws.ShowProgress = true;
    ws.Progress = &fb;
    std::atomic<bool> active{true};
    BuildShadowSegments(ws, edges, sun, 12.0, 4000, active, fb);
    TraceShadowOutlines(ws, 12.0, active, fb, [] {});
    EXPECT_EQ(fb.steps, (std::vector<std::string>{"重なった線分の統合", "交点での分割", "重複した線分の除去",
                                                  "輪郭の追跡", "輪郭の追跡 1 本目まで", "輪郭の追跡 2 本目まで"}));
    EXPECT_GE(fb.phases.size(), 3u);
}

// A shadow past the coordinate bound is named, not traced by the unindexed loops (an input of
// 770 such edges took seconds per moment); a box within the bound beside it changes nothing.
TEST(Shadow, AShadowPastTheCoordinateBoundIsRefusedAndNamed) {
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 10000, 10000, 9.9e11);
    const Outlines tall = ShadowAt(Model(lists), 9.0, 4);
    EXPECT_TRUE(tall.shapes.empty());
    EXPECT_NE(tall.failure.find("09:00'00\" の日影は座標の上限（絶対値 1e12）を超えて伸びます"), std::string::npos)
        << tall.failure;
    lists = {};
    AddBox(lists, "A", 0, 0, 10000, 10000, 1e8);  // 100 km high: its shadow stays within the bound
    const Outlines high = ShadowAt(Model(lists), 9.0, 4);
    EXPECT_TRUE(high.failure.empty()) << high.failure;
    EXPECT_EQ(high.shapes.size(), 1u);
}

TEST(Shadow, StopDuringTheEdgeLoopGivesNothing) {
    SunValues sun;
    OutlineWorkspace ws;
    // The flag is down before the first edge is handled, so the result must be empty whatever the
    // geometry. A stop is also not a failure, hence no message is expected.
    std::atomic<bool> active{false};
    RecordingFeedback fb;
    BuildShadowSegments(ws, TenMetreBox(), sun, 12.0, 0, active, fb);
    EXPECT_TRUE(ws.ChainLines.empty());
    int outlines = 0;
    TraceShadowOutlines(ws, 12.0, active, fb, [&] { ++outlines; });
    EXPECT_EQ(outlines, 0);
    EXPECT_TRUE(fb.messages.empty());
}

TEST(ShadowExtent, WholeHoursFromTheStart) {
    const auto extent = [](double end) {
        SiteConditions site;
        site.plane_height = 0;
        site.end_hour = end;
        SunValues sun;
        std::array<double, 4> e{};
        GetSornHani(TenMetreBox(), site, sun, e[0], e[1], e[2], e[3]);
        return e;
    };
    // Hours are stepped whole from the start, so an end of 15.5 still stops at 15:00. Both calls
    // do the same arithmetic, which is why exact equality of doubles is fair here.
    EXPECT_EQ(extent(15.5), extent(15.0));
    EXPECT_NE(extent(16.0), extent(15.0));  // the 16:00 shadow reaches farther east
    // Four distinct values reveal any write. With no edges the outputs keep what the caller put
    // in, so a caller has to initialise them.
    std::array<double, 4> untouched{1, 2, 3, 4};
    SiteConditions site;
    SunValues sun;
    GetSornHani({}, site, sun, untouched[0], untouched[1], untouched[2], untouched[3]);
    EXPECT_EQ(untouched, (std::array<double, 4>{1, 2, 3, 4}));
}

// The first of the allowed CPUs, alone: a run pinned to it sees one CPU and takes the moments in order.
cpu_set_t FirstCpuAlone(const cpu_set_t& allowed) {
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    return one;
}

// The hourly diagram drawn into an embedded CAD drawing.
class HourlyDiagram : public ::testing::Test {
protected:
    HourlyDiagram() { app.NewDrawing(); }

    // Returns the number of outlines drawn, which exceeds the number of moments when several
    // masses cast separate shadows. The workspace, flag and feedback belong to the fixture and
    // carry over to a second Run in the same test.
    int Run(std::vector<TLineEnt> edges, double start, double end, double interval, bool anime = false) {
        // The run holds only a pointer to the edges, so they are moved into a member that outlives
        // the call.
        edges_ = std::move(edges);
        HourlyRun run;
        run.BuildingEdges = &edges_;
        run.site.start_hour = start;
        run.site.end_hour = end;
        run.site.interval = interval;
        run.site.plane_height = 4000;
        run.site.layers.hourly = "SORN_JIKOKU";
        run.AnimeFlag = anime;
        // Adds up the requested milliseconds instead of sleeping, so the animation test finishes
        // at once and can check the total.
        run.wait = [this](int ms) { waited += ms; };
        run.site.declination = SeasonDeclination(0, 0);
        run.site.latitude = latitude_deg * kPi / 180;
        return DrawHourlyDiagram(app, run, ws, sun, active, fb);
    }

    // The pointers refer into the current drawing, so the query has to be repeated after
    // NewDrawing. Order follows model space, which lets tests index the results by moment.
    std::vector<const cad::Entity*> Of(cad::EntityKind kind) const {
        std::vector<const cad::Entity*> out;
        for (const cad::Entity& e : app.document()->drawing().model_space)
            if (e.kind == kind) out.push_back(&e);
        return out;
    }

    cad::CadApplication app;
    std::vector<TLineEnt> edges_;
    OutlineWorkspace ws;
    SunValues sun;
    std::atomic<bool> active{true};
    RecordingFeedback fb;
    int waited = 0;
    double latitude_deg = 36;
};

TEST_F(HourlyDiagram, NineMomentsEveryHourAndHalfHoursDashed) {
    EXPECT_EQ(Run(TenMetreBox(), 8, 16, 1.0), 9);
    auto polylines = Of(cad::EntityKind::LwPolyline);
    ASSERT_EQ(polylines.size(), 9u);
    for (const cad::Entity* e : polylines) {
        EXPECT_EQ(e->layer, "SORN_JIKOKU");
        EXPECT_NE(e->linetype, "HIDDEN2");
        EXPECT_TRUE(std::get<cad::PolylineGeom>(e->geom).closed);
    }
    auto texts = Of(cad::EntityKind::Text);
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(std::get<cad::TextGeom>(texts[4]->geom).text, "12:00 0.00%%d");
    EXPECT_EQ(std::get<cad::TextGeom>(texts[8]->geom).text, "16:00 53.33%%d");
    EXPECT_EQ(std::get<cad::TextGeom>(texts[1]->geom).text, "09:00 -42.69%%d");
    EXPECT_DOUBLE_EQ(std::get<cad::TextGeom>(texts[0]->geom).width_factor, 0.8);
    EXPECT_DOUBLE_EQ(std::get<cad::TextGeom>(texts[0]->geom).height, 300.0);
    EXPECT_DOUBLE_EQ(double(std::get<cad::TextGeom>(texts[0]->geom).insertion.z), 4000.0);

    app.NewDrawing();
    EXPECT_EQ(Run(TenMetreBox(), 8, 16, 0.5), 17);
    polylines = Of(cad::EntityKind::LwPolyline);
    ASSERT_EQ(polylines.size(), 17u);
    for (std::size_t i = 0; i < polylines.size(); ++i) EXPECT_EQ(polylines[i]->linetype == "HIDDEN2", i % 2 == 1) << i;

    app.NewDrawing();
    EXPECT_EQ(Run(TenMetreBox(), 9.25, 16, 1.0), 7);
    for (const cad::Entity* e : Of(cad::EntityKind::LwPolyline)) EXPECT_EQ(e->linetype, "HIDDEN2");
}

TEST_F(HourlyDiagram, LabelSitsAtTheNorthernmostVertex) {
    Run(TenMetreBox(), 12, 12, 1.0);
    const auto texts = Of(cad::EntityKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    // Plane 4 m: the 6 m above it throw 6 x 1.6943 north of the north side.
    EXPECT_NEAR(double(std::get<cad::TextGeom>(texts[0]->geom).insertion.y), 10000 + 6000 * 1.6943, 1.0);
}

TEST_F(HourlyDiagram, StopDuringTheThirdMomentKeepsTwoAndClosesTheGroup) {
    fb.on_position = [this](int position) {
        if (position == 3) active = false;
    };
    // Position 3 is reported before the third moment is finished, so that moment is dropped and
    // two remain.
    EXPECT_EQ(Run(TenMetreBox(), 8, 16, 1.0), 2);
    EXPECT_EQ(Of(cad::EntityKind::LwPolyline).size(), 2u);
    auto doc = app.document();
    EXPECT_FALSE(doc->group_open());
    // A single undo has to remove both outlines and both labels, which works only if the stopped
    // run still closed its one undo group.
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(Of(cad::EntityKind::LwPolyline).empty());
    EXPECT_TRUE(Of(cad::EntityKind::Text).empty());
}

TEST_F(HourlyDiagram, AnimationLeavesNothingBehind) {
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 10000, 10000, 10000);
    AddBox(lists, "B", 100000, 0, 110000, 10000, 6000);
    EXPECT_EQ(Run(Model(lists), 8, 16, 1.0, true), 18);  // two masses, nine moments
    // The pause of 500 ms comes per outline, not per moment: 18 x 500 = 9000.
    EXPECT_EQ(waited, 18 * 500);
    EXPECT_TRUE(Of(cad::EntityKind::LwPolyline).empty());
    EXPECT_TRUE(Of(cad::EntityKind::Text).empty());
}

// The moments are traced side by side: on one CPU or on several the drawing is the same, entity
// for entity and in the same order.
TEST_F(HourlyDiagram, OneCpuOrSeveralDrawTheSame) {
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 10000, 10000, 10000);
    AddBox(lists, "B", 14000, 2000, 30000, 9000, 25000);
    AddBox(lists, "C", 60000, 0, 70000, 30000, 6000);
    const std::vector<TLineEnt> edges = Model(lists);
    const auto drawing = [this] {
        std::vector<std::variant<cad::PolylineGeom, cad::TextGeom>> out;
        for (const cad::Entity& e : app.document()->drawing().model_space) {
            if (e.kind == cad::EntityKind::LwPolyline) out.emplace_back(std::get<cad::PolylineGeom>(e.geom));
            if (e.kind == cad::EntityKind::Text) out.emplace_back(std::get<cad::TextGeom>(e.geom));
        }
        return out;
    };
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const cpu_set_t one = FirstCpuAlone(before);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int alone = Run(edges, 8, 16, 0.5);
    sched_setaffinity(0, sizeof before, &before);
    const auto single = drawing();
    app.NewDrawing();
    EXPECT_EQ(Run(edges, 8, 16, 0.5), alone);
    EXPECT_GT(alone, 17);
    EXPECT_TRUE(drawing() == single);
}

TEST_F(HourlyDiagram, TwoMassesGiveTwoOutlinesAndLabelsPerMoment) {
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 10000, 10000, 10000);
    AddBox(lists, "B", 100000, 0, 110000, 10000, 6000);
    // Five moments, 8, 10, 12, 14 and 16, times two masses. The lower box still stands 2 m above
    // the 4 m plane, so it casts a shadow too.
    EXPECT_EQ(Run(Model(lists), 8, 16, 2.0), 10);
    EXPECT_EQ(Of(cad::EntityKind::LwPolyline).size(), 10u);
    EXPECT_EQ(Of(cad::EntityKind::Text).size(), 10u);
}

// In a northern winter the sun is down at the ends of the day, at the pole all day: such moments
// draw nothing (a shadow would point at the sun) and the run says so once.
TEST_F(HourlyDiagram, MomentsWithoutSunDrawNothingAndAreNamedOnce) {
    // Must be set before Run, which converts it to radians for the site. Of nine moments four are
    // dark here, leaving 10:00 to 14:00.
    latitude_deg = 60;
    EXPECT_EQ(Run(TenMetreBox(), 8, 16, 1.0), 5);
    EXPECT_EQ(Of(cad::EntityKind::Text).size(), 5u);
    ASSERT_EQ(fb.messages.size(), 1u);
    EXPECT_NE(fb.messages[0].find("08:00 09:00 15:00 16:00 は太陽が地平線より下"), std::string::npos) << fb.messages[0];

    app.NewDrawing();
    // The feedback object outlives the first run, so its message has to go before the next count.
    fb.messages.clear();
    latitude_deg = 90;
    EXPECT_EQ(Run(TenMetreBox(), 8, 16, 1.0), 0);
    EXPECT_TRUE(Of(cad::EntityKind::LwPolyline).empty());
    ASSERT_EQ(fb.messages.size(), 1u);
    // All nine moments are dark, but the message spells out only the first five, 08:00 to 12:00,
    // and sums up the rest as 4 more.
    EXPECT_NE(fb.messages[0].find("12:00 ほか 4 時刻"), std::string::npos) << fb.messages[0];
}

// A moment refused past a bound refuses the whole diagram: the moments drawn before it are taken
// out again and the one message names the moment, the bound and the moments not drawn. A box
// 300 000 km high casts its 16:00 shadow past the coordinate bound, its 12:00-15:00 ones not.
TEST_F(HourlyDiagram, AMomentPastABoundRefusesTheWholeDiagram) {
    EntityLists lists;
    AddBox(lists, "A", 0, 0, 10000, 10000, 3e11);
    const std::vector<TLineEnt> edges = Model(lists);
    EXPECT_GE(Run(edges, 12, 15, 1.0), 4);
    EXPECT_TRUE(fb.messages.empty());

    // One CPU: the moments come in order, so four are drawn before 16:00 is refused.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const cpu_set_t one = FirstCpuAlone(before);
    for (const bool alone : {true, false}) {
        SCOPED_TRACE(alone);
        app.NewDrawing();
        fb.messages.clear();
        if (alone) {
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        }
        const int drawn = Run(edges, 12, 16, 1.0);
        sched_setaffinity(0, sizeof before, &before);
        EXPECT_EQ(drawn, 0);
        EXPECT_FALSE(active);  // a stopped run, for the window's report
        EXPECT_TRUE(Of(cad::EntityKind::LwPolyline).empty());
        EXPECT_TRUE(Of(cad::EntityKind::Text).empty());
        ASSERT_EQ(fb.messages.size(), 1u);
        EXPECT_NE(fb.messages[0].find("16:00'00\" の日影は座標の上限（絶対値 1e12）を超えて伸びます"),
                  std::string::npos)
            << fb.messages[0];
        EXPECT_NE(fb.messages[0].find("時刻日影図は作図しませんでした（12:00～16:00 の 5 時刻のどれも描いていません）"),
                  std::string::npos)
            << fb.messages[0];
    }
}

TEST(HourlyInput, RefusedBeforeDrawing) {
    const struct {
        double start, end, interval;
        bool ok;
    } cases[] = {
        {8, 16, 1, true},    {8, 16, 0, false}, {8, 16, -1, false},    {12, 9, 1, false},        {7.5, 16, 1, false},
        {8, 16.5, 1, false}, {16, 16, 1, true}, {8, 16, 1e-16, false}, {8, 16, 0.0166667, true},
    };
    for (const auto& c : cases) {
        SiteConditions site;
        site.start_hour = c.start;
        site.end_hour = c.end;
        site.interval = c.interval;
        EXPECT_EQ(CheckHourlyConditions(site).empty(), c.ok) << c.start << " " << c.interval;
    }
}

}  // namespace
}  // namespace velsorn
