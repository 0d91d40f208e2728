// Plan geometry without fonts or painting: bulges, text alignment, percent codes, the colour
// table and the extents of every entity kind, inserts and layer visibility included.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "picture/aci_colors.h"
#include "picture/drawing_extents.h"
#include "picture/plan_geometry.h"
#include "picture/text_layout.h"
#include "tests/picture/fan_out_drawing.h"

namespace velsorn::gui {
namespace {

using cad::Entity;
using cad::EntityKind;

// Callers must pair the kind with its matching geometry, since nothing here checks that the two
// agree. The normal keeps its default, so a test that wants a mirrored or tilted entity sets it
// afterwards.
Entity Make(EntityKind kind, decltype(Entity::geom) geom, std::string layer = "0") {
    Entity e;
    e.kind = kind;
    e.geom = std::move(geom);
    e.layer = std::move(layer);
    return e;
}

Entity MakeLine(double x1, double y1, double x2, double y2, std::string layer = "0") {
    return Make(EntityKind::Line, cad::LineGeom{{x1, y1, 0}, {x2, y2, 0}}, std::move(layer));
}

// Declares only layer "0" and no blocks. Tests that use other layers or inserts add those to the
// returned drawing themselves.
cad::Drawing DrawingWith(std::vector<Entity> entities) {
    cad::Drawing d;
    d.layers.push_back({"0", 7});
    d.model_space = std::move(entities);
    return d;
}

// The emptiness check comes first because the limits of an empty box mean nothing. ASSERT leaves
// only this helper, so the calling test or its loop goes on with the next case.
void ExpectBounds(const Bounds2& b, double x0, double y0, double x1, double y1) {
    ASSERT_FALSE(b.Empty());
    EXPECT_NEAR(b.min_x, x0, 1e-9);
    EXPECT_NEAR(b.min_y, y0, 1e-9);
    EXPECT_NEAR(b.max_x, x1, 1e-9);
    EXPECT_NEAR(b.max_y, y1, 1e-9);
}

TEST(BulgeArc, EndsAtTheNextVertexAndBowsToTheRightForPositiveBulges) {
    // A level chord of length 10 at y = 1 makes the half-chord 5, so the arc's middle is expected
    // at y = 1 - 5 * bulge: -4 for the half circle of bulge 1, and 3 for bulge -0.4.
    const Point2 from{2, 1}, to{12, 1};
    for (double bulge : {1.0, -1.0, 0.25, -0.4, 2.5}) {
        SCOPED_TRACE(bulge);
        auto arc = ArcFromBulge(from, to, bulge);
        ASSERT_TRUE(arc);
        // The sweep is signed, so this one sum reaches the end for both directions. Bulge 1 starts
        // at pi around (7, 1) and sweeps +pi through the bottom; bulge -1 sweeps -pi through the
        // top.
        double end = arc->start_rad + arc->sweep_rad;
        EXPECT_NEAR(arc->center.x + arc->radius * std::cos(end), to.x, 1e-9);
        EXPECT_NEAR(arc->center.y + arc->radius * std::sin(end), to.y, 1e-9);
        // The arc's middle lies bulge * half-chord from the chord, right of it when positive.
        double mid = arc->start_rad + arc->sweep_rad / 2;
        EXPECT_NEAR(arc->center.y + arc->radius * std::sin(mid), 1 - bulge * 5, 1e-9);
    }
    // A zero bulge is a straight segment and coinciding ends leave no chord to build on, so both
    // must give an empty result that callers test before using the arc.
    EXPECT_FALSE(ArcFromBulge(from, to, 0));
    EXPECT_FALSE(ArcFromBulge(from, from, 1));
}

TEST(TextPlacement, PutsTheRunWhereEachAlignmentSays) {
    // Width, ascent and descent are in units of the text height, with the baseline at y = 0.
    const TextRun run{4, 1.2, 0.2};  // 4 heights long
    struct Case {
        const char* name;
        int halign, valign;
        double rotation, width_factor;
        Point2 insertion, alignment;
        Point2 run_point, expected;
    };
    // Each row maps a point of the run to the plan at height 2. Rotated 90: (4, 1) scales to (8,
    // 2), turns to (-2, 8) and lands at (8, 18). Top alignment uses y = 1, the nominal height, not
    // the ascent of 1.2, while bottom uses the descent. Aligned and fit stretch the run between
    // both points: over 16 units, aligned scales both directions by 4, so (4, 1) lands at (-4,
    // 16), but fit keeps the height at 2 and gives (16, 2).
    const Case cases[] = {
        {"left baseline", 0, 0, 0, 1, {10, 10}, {0, 0}, {4, 0}, {18, 10}},
        {"rotated 90", 0, 0, 90, 1, {10, 10}, {0, 0}, {4, 1}, {8, 18}},
        {"width factor", 0, 0, 0, 0.5, {10, 10}, {0, 0}, {4, 0}, {14, 10}},
        {"centre", 1, 0, 0, 1, {0, 0}, {10, 10}, {2, 0}, {10, 10}},
        {"right", 2, 0, 0, 1, {0, 0}, {10, 10}, {4, 0}, {10, 10}},
        {"middle", 4, 0, 0, 1, {0, 0}, {10, 10}, {2, 0.5}, {10, 10}},
        {"top left", 0, 3, 0, 1, {0, 0}, {10, 10}, {0, 1}, {10, 10}},
        {"middle right", 2, 2, 0, 1, {0, 0}, {10, 10}, {4, 0.5}, {10, 10}},
        {"bottom centre", 1, 1, 0, 1, {0, 0}, {10, 10}, {2, -0.2}, {10, 10}},
        {"aligned", 3, 0, 0, 1, {0, 0}, {0, 16}, {4, 1}, {-4, 16}},
        {"fit", 5, 0, 0, 1, {0, 0}, {16, 0}, {4, 1}, {16, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cad::TextGeom t;
        t.height = 2;
        t.halign = c.halign;
        t.valign = c.valign;
        t.rotation_deg = c.rotation;
        t.width_factor = c.width_factor;
        t.insertion = {c.insertion.x, c.insertion.y, 0};
        t.alignment = {c.alignment.x, c.alignment.y, 0};
        Point2 p = TextPlacement(t, run).Apply(c.run_point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
    }
}

TEST(TextCodes, BecomeTheirCharacters) {
    // Letter codes work in either case, underline toggles vanish, and three digits name a
    // character by its decimal code, so 065 is "A". An unknown or incomplete code and a lone
    // percent sign pass through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"45%%d", "45°"},   {"45%%D", "45°"},     {"%%p0.5", "±0.5"},   {"%%c10", "Ø10"},
        {"100%%%", "100%"}, {"%%uABC%%u", "ABC"}, {"%%065B", "AB"},     {"50%", "50%"},
        {"%%", "%%"},       {"a%%zb", "a%%zb"},   {"日影%%d", "日影°"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(DecodeTextCodes(in), out) << in;
}

TEST(AciColors, NamedColoursGreysAndShades) {
    auto rgb = [](int i) {
        AciRgb c = AciColor(i);
        return std::make_tuple(int(c.r), int(c.g), int(c.b));
    };
    EXPECT_EQ(rgb(1), std::make_tuple(255, 0, 0));
    EXPECT_EQ(rgb(2), std::make_tuple(255, 255, 0));
    EXPECT_EQ(rgb(3), std::make_tuple(0, 255, 0));
    EXPECT_EQ(rgb(4), std::make_tuple(0, 255, 255));
    EXPECT_EQ(rgb(5), std::make_tuple(0, 0, 255));
    EXPECT_EQ(rgb(6), std::make_tuple(255, 0, 255));
    EXPECT_EQ(rgb(7), std::make_tuple(255, 255, 255));
    EXPECT_EQ(rgb(8), std::make_tuple(128, 128, 128));
    EXPECT_EQ(rgb(30), std::make_tuple(255, 127, 0));
    // An index outside the table falls back to colour 7.
    EXPECT_EQ(rgb(999), rgb(7));
    // Within each hue the shades darken pairwise, and the last six entries are a grey ramp.
    for (int hue = 10; hue < 250; hue += 10) {
        // Entries two apart are compared because a hue alternates full and pale shades: neighbours
        // such as 10 and 11 can share the same brightest channel.
        for (int k = 0; k + 2 < 10; ++k) {
            AciRgb a = AciColor(hue + k), b = AciColor(hue + k + 2);
            EXPECT_GT(std::max({a.r, a.g, a.b}), std::max({b.r, b.g, b.b})) << hue + k;
        }
    }
    // Stops at 254 because each step also reads the next entry, the last being 255.
    for (int i = 250; i < 255; ++i) {
        AciRgb a = AciColor(i), b = AciColor(i + 1);
        EXPECT_TRUE(a.r == a.g && a.g == a.b && a.r < b.r) << i;
    }
}

TEST(Extents, OfEachEntityKind) {
    cad::PolylineGeom bulged;
    // A vertex's bulge shapes the segment that leaves it. Here the segment runs towards +x with
    // bulge 1, so it bows down to y = -5.
    bulged.vertices = {{{0, 0, 0}, 1}, {{10, 0, 0}, 0}};
    cad::PolylineGeom closed_bulge;  // the closing segment carries the bulge
    // The last vertex's bulge applies to the way back from (0, 10) to (0, 0). Heading down, its
    // right side is -x, hence the expected minimum of -5.
    closed_bulge.vertices = {{{0, 0, 0}, 0}, {{10, 0, 0}, 0}, {{10, 10, 0}, 0}, {{0, 10, 0}, 1}};
    closed_bulge.closed = true;
    cad::PolylineGeom elevated_mirror;
    elevated_mirror.vertices = {{{1, 2, 0}, 0}, {{3, 4, 0}, 0}};
    // With the normal reversed, x changes sign and y stays, so (1, 2) lands at (-1, 2). The
    // elevation must not leak into the plan box.
    elevated_mirror.elevation = 7;
    cad::PolylineGeom three_d;
    three_d.vertices = {{{1, 2, 30}, 0}, {{-3, 5, -9}, 0}};

    Entity mirrored_circle = Make(EntityKind::Circle, cad::CircleGeom{{5, 0, 0}, 1});
    mirrored_circle.normal = {0, 0, -1};
    Entity mirrored_poly = Make(EntityKind::LwPolyline, elevated_mirror);
    mirrored_poly.normal = {0, 0, -1};

    cad::TextGeom text;
    text.text = "AB";
    text.height = 2;
    text.insertion = {10, 20, 0};
    // The repeated last corner makes the face a triangle.
    cad::FaceGeom face{{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {4, 3, 0}}};

    struct Case {
        const char* name;
        Entity entity;
        double x0, y0, x1, y1;
    };
    // Arcs run counterclockwise and may wrap past 0. From 45 to 315 the arc crosses 90, 180 and
    // 270, so three sides reach the full radius while the right side ends at 10 * cos 45°; from
    // 315 to 45 only the right side does.
    const Case cases[] = {
        {"line", MakeLine(3, -1, -2, 4), -2, -1, 3, 4},
        {"circle", Make(EntityKind::Circle, cad::CircleGeom{{1, 2, 0}, 3}), -2, -1, 4, 5},
        {"quarter arc", Make(EntityKind::Arc, cad::ArcGeom{{0, 0, 0}, 10, 0, 90}), 0, 0, 10, 10},
        {"arc through 180", Make(EntityKind::Arc, cad::ArcGeom{{0, 0, 0}, 10, 45, 315}), -10, -10,
         10 * std::cos(std::numbers::pi / 4), 10},
        {"arc over 0", Make(EntityKind::Arc, cad::ArcGeom{{0, 0, 0}, 10, 315, 45}), 10 * std::cos(std::numbers::pi / 4),
         -10 * std::sin(std::numbers::pi / 4), 10, 10 * std::sin(std::numbers::pi / 4)},
        {"ellipse", Make(EntityKind::Ellipse, cad::EllipseGeom{{0, 0, 0}, {10, 0, 0}, 0.5}), -10, -5, 10, 5},
        {"upright ellipse", Make(EntityKind::Ellipse, cad::EllipseGeom{{1, 1, 0}, {0, 10, 0}, 0.5}), -4, -9, 6, 11},
        {"half ellipse", Make(EntityKind::Ellipse, cad::EllipseGeom{{0, 0, 0}, {10, 0, 0}, 0.5, 0, std::numbers::pi}),
         -10, 0, 10, 5},
        {"bulged polyline", Make(EntityKind::LwPolyline, bulged), 0, -5, 10, 0},
        {"closing bulge", Make(EntityKind::LwPolyline, closed_bulge), -5, 0, 10, 10},
        {"mirrored circle", mirrored_circle, -6, -1, -4, 1},
        {"mirrored polyline", mirrored_poly, -3, 2, -1, 4},
        {"3-D polyline", Make(EntityKind::Polyline3D, three_d), -3, 2, 1, 5},
        {"face", Make(EntityKind::Face3D, face), 0, 0, 4, 3},
        {"point", Make(EntityKind::Point, cad::PointGeom{{7, 8, 9}}), 7, 8, 7, 8},
        {"text", Make(EntityKind::Text, text), 10, 20 - 2 * 0.5, 10 + 2 * 1.5, 20 + 2 * 1.25},
    };
    // A fixed measure keeps the text case exact.
    TextMeasure measure = [](const std::string& s) { return TextRun{0.75 * s.size(), 1.25, 0.5}; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectBounds(DrawingExtents(DrawingWith({c.entity}), measure), c.x0, c.y0, c.x1, c.y1);
    }
}

TEST(Extents, FollowInsertsThroughNestedBlocksAndStopAtCycles) {
    cad::Drawing d = DrawingWith({});
    // The base point (1, 0) is subtracted before scaling and turning, so the stroke starts exactly
    // at the insertion point. The insert below spells the name in lower case and must still find
    // this block.
    d.blocks.push_back({"TICK", {1, 0, 0}, {MakeLine(1, 0, 2, 0)}});
    // OUTER places TICK twice as large, turned a quarter, at (10, 0); and, wrongly, itself.
    Entity inner = Make(EntityKind::Insert, cad::InsertGeom{"tick", {10, 0, 0}, {2, 2, 1}, 90});
    // Following this even once would place a copy at (1600, 1600) in the final drawing, far
    // outside the expected box.
    Entity self = Make(EntityKind::Insert, cad::InsertGeom{"OUTER", {500, 500, 0}});
    d.blocks.push_back({"OUTER", {0, 0, 0}, {inner, self}});
    d.model_space.push_back(Make(EntityKind::Insert, cad::InsertGeom{"OUTER", {100, 100, 0}, {3, 3, 1}}));
    // TICK's (1,0)-(2,0) -> (0,0)-(1,0) -> (0,0)-(0,2) -> (10,0)-(10,2) -> x3 at (100,100).
    ExpectBounds(DrawingExtents(d), 130, 100, 130, 106);
}

TEST(Extents, LeaveOutHiddenLayersTheWayTheCadHidesThem) {
    cad::Drawing d = DrawingWith({});
    // A negative colour marks a layer as off; the true flag on the next one marks it as frozen.
    d.layers.push_back({"OFF", -1});
    d.layers.push_back({"FROZEN", 2, "CONTINUOUS", true});
    d.layers.push_back({"SHOWN", 3});
    // One line on layer "0", which takes the layer of the insert, and one on a layer of its own,
    // so that off and frozen inserts can be told apart.
    d.blocks.push_back({"B", {0, 0, 0}, {MakeLine(0, 0, 1, 0, "0"), MakeLine(0, 5, 1, 5, "SHOWN")}});
    d.model_space = {
        MakeLine(0, 0, 1, 1),
        MakeLine(50, 50, 60, 60, "OFF"),
        MakeLine(-50, -50, -60, -60, "frozen"),
        // Off: its layer-0 contents take the off layer, the rest stays.
        Make(EntityKind::Insert, cad::InsertGeom{"B", {0, 20, 0}}, "OFF"),
        // Frozen: nothing of it shows.
        Make(EntityKind::Insert, cad::InsertGeom{"B", {0, -90, 0}}, "FROZEN"),
        Make(EntityKind::Other, cad::OtherGeom{"HATCH", {}}),
    };
    // The top at 25 is the block's SHOWN line, 5 above the off insert at y = 20. Anything drawn
    // from the frozen insert would pull the bottom below -80, and the unsupported entity adds
    // nothing.
    ExpectBounds(DrawingExtents(d), 0, 0, 1, 25);
    EXPECT_TRUE(DrawingExtents(DrawingWith({})).Empty());
}

TEST(Extents, BoundBlockFanOutsOnceABlockInsteadOfExpandingThem) {
    // 2^31 and 8^10 lines from files of a few kilobytes: expanding them would never end.
    struct Case {
        int copies, levels;
    };
    // The expected width is levels * (copies - 1): 31, 70 and 8. The last case has only 81 lines,
    // so the same formula is also checked on a small drawing.
    for (const Case c : {Case{2, 31}, Case{8, 10}, Case{3, 4}}) {
        SCOPED_TRACE(std::to_string(c.copies) + "^" + std::to_string(c.levels));
        ExpectBounds(DrawingExtents(FanOutDrawing(c.copies, c.levels)), 0, 0, c.levels * (c.copies - 1), 1);
    }
}

TEST(Extents, BlockBoxesCarryHeightThroughTiltedInserts) {
    // Vertical strokes 5 high, stood on their side by an insert whose z runs along world x
    // (its x along world y): the height must come out along the plan's x, whether the walk
    // follows the 2^3 strokes one by one or bounds the 2^20 of them by the block's box.
    for (int levels : {3, 20}) {
        SCOPED_TRACE(levels);
        cad::Drawing d = FanOutDrawing(2, levels);
        // Seen from above, this upright stroke is a mere point. Its length shows up only if block
        // boxes keep their z range until the insert's tilt is applied.
        d.blocks.back().entities[0].geom = cad::LineGeom{{0, 0, 0}, {0, 0, 5}};
        Entity tilted = Make(EntityKind::Insert, cad::InsertGeom{"B0", {100, 0, 0}});
        // A normal along world x puts the insert's own x along world y. The insertion point (100,
        // 0, 0) therefore becomes y = 100, the copies spread from there along y, and the 5 units
        // of height cover x from 0 to 5.
        tilted.normal = {1, 0, 0};
        d.model_space = {tilted};
        ExpectBounds(DrawingExtents(d), 0, 100, 5, 100 + levels);
    }
}

}  // namespace
}  // namespace velsorn::gui
