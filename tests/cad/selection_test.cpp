// Selection over model space: filters with comma lists, window and crossing, picking by point.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/document.h"
#include "cad/selection.h"
#include "cad/snap.h"
#include "host/host_error.h"

namespace velsorn::cad {
namespace {

class SelectionTest : public ::testing::Test {
protected:
    Handle Add(EntityKind kind, auto geom, const char* layer = "0") {
        Entity e;
        e.kind = kind;
        e.geom = geom;
        e.layer = layer;
        e.handle = d.NewHandle();
        d.model_space.push_back(e);
        return e.handle;
    }
    std::vector<Handle> Crossing(TAcadPoint a, TAcadPoint b, host::SelectionFilter f = {}) {
        return SelectByWindow(d, a, b, true, f);
    }
    Drawing d;
};

TEST(PatternListTest, CommaListsAndWildcardsIgnoringCase) {
    struct Case {
        const char* name;
        const char* patterns;
        bool match;
    } cases[] = {{"CIRCLE", "CIRCLE,TEXT", true},
                 {"TEXT", "CIRCLE,TEXT", true},
                 {"LINE", "CIRCLE,TEXT", false},
                 {"LWPOLYLINE", "POLYLINE", false},
                 {"SORN_JIKOKU", "sorn_*", true},
                 {"A1", "A?", true},
                 {"A12", "A?", false},
                 {"TEXT", "CIRCLE, TEXT", true}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchesPatternList(c.name, c.patterns), c.match) << c.name << " / " << c.patterns;
}

TEST_F(SelectionTest, CrossingFindsWhatRunsThroughAndWindowOnlyWhatLiesInside) {
    const Handle through = Add(EntityKind::Line, LineGeom{{-10, 5, 0}, {20, 5, 0}});
    const Handle inside = Add(EntityKind::Line, LineGeom{{2, 2, 0}, {3, 3, 0}});
    Add(EntityKind::Line, LineGeom{{-10, 20, 0}, {20, 20, 0}});  // above the window
    // The window's corners may come in any order.
    EXPECT_EQ(Crossing({10, 0, 0}, {0, 10, 0}), (std::vector<Handle>{through, inside}));
    EXPECT_EQ(SelectByWindow(d, {0, 10, 0}, {10, 0, 0}, false, {}), (std::vector<Handle>{inside}));
}

TEST_F(SelectionTest, CurvesCountOnlyWhereTheyReallyPass) {
    // Quarter arc of radius 10 around the origin, 0..90 degrees.
    const Handle arc = Add(EntityKind::Arc, ArcGeom{{0, 0, 0}, 10, 0, 90});
    // The window near the origin lies inside the arc's extents but the arc does not pass it.
    EXPECT_TRUE(Crossing({1, 1, 0}, {3, 3, 0}).empty());
    // A small window on the arc at 45 degrees.
    const double c = 10 * std::cos(std::acos(-1.0) / 4);
    EXPECT_EQ(Crossing({c - 0.1, c - 0.1, 0}, {c + 0.1, c + 0.1, 0}), (std::vector<Handle>{arc}));
    // The missing three quarters are not there.
    EXPECT_TRUE(Crossing({-c - 0.1, -c - 0.1, 0}, {-c + 0.1, -c + 0.1, 0}).empty());
    // A window wholly inside a circle does not cross it.
    Add(EntityKind::Circle, CircleGeom{{100, 0, 0}, 50});
    EXPECT_TRUE(Crossing({95, -5, 0}, {105, 5, 0}).empty());
}

TEST_F(SelectionTest, FiltersTakeCommaListsOfTypesAndLayers) {
    const Handle circle = Add(EntityKind::Circle, CircleGeom{{0, 0, 0}, 1}, "MARKS");
    TextGeom t;
    t.text = "P1";
    t.insertion = {2, 0, 0};
    t.height = 1;
    const Handle text = Add(EntityKind::Text, t);
    Add(EntityKind::Line, LineGeom{{0, 0, 0}, {1, 1, 0}});
    Add(EntityKind::LwPolyline, PolylineGeom{{{{0, 0, 0}, 0}, {{1, 0, 0}, 0}}, false, 0});
    const Handle pl3 = Add(EntityKind::Polyline3D, PolylineGeom{{{{0, 0, 0}, 0}, {{1, 0, 5}, 0}}, false, 0});
    const TAcadPoint a{-10, -10, 0}, b{10, 10, 0};
    EXPECT_EQ(Crossing(a, b, {{0, "CIRCLE,TEXT"}}), (std::vector<Handle>{circle, text}));
    EXPECT_EQ(Crossing(a, b, {{0, "POLYLINE"}}), (std::vector<Handle>{pl3}));
    EXPECT_EQ(Crossing(a, b, {{0, "CIRCLE,TEXT"}, {8, "0"}}), (std::vector<Handle>{text}));
    EXPECT_THROW(Crossing(a, b, {{10, "0,0"}}), host::HostError);
}

TEST_F(SelectionTest, TextIsFoundByItsBox) {
    TextGeom t;
    t.text = "測定点";
    t.insertion = {0, 0, 0};
    t.height = 100;
    const Handle text = Add(EntityKind::Text, t);
    // The search window of a picked point 1000 around it, as the measurement-point lookup uses.
    EXPECT_EQ(Crossing({150 - 1000, 50 + 1000, 0}, {150 + 1000, 50 - 1000, 0}, {{0, "TEXT"}}),
              (std::vector<Handle>{text}));
    EXPECT_EQ(EntityAtPoint(d, {150, 100, 0}, 1), text);
    EXPECT_EQ(EntityAtPoint(d, {150, 50, 0}, 1), text);
    EXPECT_FALSE(EntityAtPoint(d, {150, 150, 0}, 1));
}

TEST_F(SelectionTest, PickingTakesTheNearestEntityWithinTheTolerance) {
    const Handle near_line = Add(EntityKind::Line, LineGeom{{0, 0, 0}, {100, 0, 0}});
    const Handle arc = Add(EntityKind::Arc, ArcGeom{{0, 0, 0}, 1000, 0, 90});
    EXPECT_EQ(EntityAtPoint(d, {50, 0.5, 0}, 1), near_line);
    // On the arc exactly, far from any chord of a divided curve.
    const double s = 1000 * std::sqrt(0.5);
    EXPECT_EQ(EntityAtPoint(d, {s, s + 0.01, 0}, 0.02), arc);
    // Beside the arc's missing part.
    EXPECT_FALSE(EntityAtPoint(d, {-s, -s, 0}, 1));
    EXPECT_FALSE(EntityAtPoint(d, {50, 5, 0}, 1));
}

TEST_F(SelectionTest, ScreenSelectionByLayersHandlesAndAll) {
    const Handle a = Add(EntityKind::Line, LineGeom{{0, 0, 0}, {1, 0, 0}}, "WALL");
    const Handle b = Add(EntityKind::Circle, CircleGeom{{0, 0, 0}, 1}, "ROOF");
    host::ScreenSelection layers;
    layers.mode = host::ScreenSelection::Mode::Layers;
    layers.names = {"roof"};
    EXPECT_EQ(ResolveScreenSelection(d, layers, {}), (std::vector<Handle>{b}));
    host::ScreenSelection handles;
    handles.mode = host::ScreenSelection::Mode::Handles;
    handles.names = {host::HandleText(b), host::HandleText(a)};
    EXPECT_EQ(ResolveScreenSelection(d, handles, {}), (std::vector<Handle>{b, a}));
    EXPECT_EQ(ResolveScreenSelection(d, host::ScreenSelection{}, {{0, "LINE"}}), (std::vector<Handle>{a}));
    handles.names = {"FFFF"};
    EXPECT_THROW(ResolveScreenSelection(d, handles, {}), host::HostError);
}

}  // namespace
}  // namespace velsorn::cad

namespace velsorn::cad {
namespace {

// A click snaps to the nearest end point or centre within the tolerance, a click on a circle's
// curve to its centre, and nothing further away.
TEST(SnapTest, EndPointsCentresAndCirclesClickedOnTheirCurve) {
    Drawing d;
    const auto add = [&](auto geom, const char* layer = "0") {
        Entity e;
        e.geom = geom;
        e.layer = layer;
        d.model_space.push_back(e);
    };
    add(LineGeom{{0, 0, 0}, {1000, 0, 0}});
    add(CircleGeom{{5000, 5000, 0}, 300});
    add(ArcGeom{{-3000, 0, 0}, 1000, 0, 90});
    PolylineGeom pl;
    pl.vertices = {{{0, 2000, 0}}, {{800, 2600, 0}}};
    add(pl);
    add(CircleGeom{{9000, 9000, 0}, 300}, "OFF");
    d.layers.push_back(Layer{"OFF", -7});
    struct Case {
        TAcadPoint click;
        std::optional<TAcadPoint> snapped;
        SnapPoint::Kind kind;
    } cases[] = {
        {{1003, 4, 0}, TAcadPoint{1000, 0, 0}, SnapPoint::Kind::End},
        {{805, 2597, 0}, TAcadPoint{800, 2600, 0}, SnapPoint::Kind::End},
        {{5298, 5003, 0}, TAcadPoint{5000, 5000, 0}, SnapPoint::Kind::Center},  // on the mark's curve
        {{5003, 4998, 0}, TAcadPoint{5000, 5000, 0}, SnapPoint::Kind::Center},
        {{-3000, 1002, 0}, TAcadPoint{-3000, 1000, 0}, SnapPoint::Kind::End},  // the arc's end at 90 degrees
        {{500, 5, 0}, std::nullopt, SnapPoint::Kind::End},                     // mid-line: no snap
        {{5150, 5000, 0}, std::nullopt, SnapPoint::Kind::End},                 // inside the circle
        {{9300, 9000, 0}, std::nullopt, SnapPoint::Kind::End},                 // a layer switched off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.click.x << "," << c.click.y);
        const auto s = SnapAt(d, c.click, 10);
        ASSERT_EQ(s.has_value(), c.snapped.has_value());
        if (!s) continue;
        EXPECT_EQ(s->kind, c.kind);
        EXPECT_NEAR(static_cast<double>(s->point.x), static_cast<double>(c.snapped->x), 1e-9);
        EXPECT_NEAR(static_cast<double>(s->point.y), static_cast<double>(c.snapped->y), 1e-9);
    }
}

}  // namespace
}  // namespace velsorn::cad
