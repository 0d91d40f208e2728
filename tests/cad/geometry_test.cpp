// Plan geometry of the embedded CAD: polyline areas, extents, and the explode transform.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/entity_geometry.h"
#include "cad/transform.h"
#include "core/angles.h"
#include "host/host_error.h"

namespace velsorn::cad {
namespace {

constexpr double kPi = kPiDouble;

// Each triple is x, y and bulge, with z left at 0. A vertex's bulge shapes the span that starts at
// it: 0 is straight and 1 is a half circle, since the bulge is the tangent of a quarter of the
// arc's angle.
PolylineGeom Poly(std::initializer_list<std::array<double, 3>> xyb, bool closed) {
    PolylineGeom g;
    g.closed = closed;
    for (const auto& v : xyb) g.vertices.push_back({{v[0], v[1], 0}, v[2]});
    return g;
}

TEST(PolylineAreaTest, BulgesAddOrRemoveTheirCircularSegments) {
    struct Case {
        const char* what;
        PolylineGeom pl;
        double area;
    } cases[] = {
        {"square", Poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true), 100},
        {"clockwise square", Poly({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, true), 100},
        {"open square closes straight", Poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, false), 100},
        {"circle of two half arcs", Poly({{0, 0, 1}, {10, 0, 1}}, true), 25 * kPi},
        {"bottom side bulged out", Poly({{0, 0, 1}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true), 100 + 12.5 * kPi},
        {"bottom side bulged in", Poly({{0, 0, -1}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true), 100 - 12.5 * kPi},
        {"clockwise, bulged out", Poly({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, -1}}, true), 100 + 12.5 * kPi},
        // A quarter-circle bulge (tan(22.5 deg)) on the closing span of a closed polyline.
        {"closing span bulged", Poly({{0, 0, 0}, {10, 0, 0}, {10, 10, std::tan(kPi / 8)}}, true),
         50 + (kPi / 2 - 1) * 50},
        {"bulge of an open polyline's last span ignored", Poly({{0, 0, 0}, {10, 0, 0}, {10, 10, 1}}, false), 50},
    };
    for (const Case& c : cases) EXPECT_NEAR(PolylineArea(c.pl), c.area, 1e-9) << c.what;
}

// Nothing here checks that kind and geom belong together, so the caller must pair them. Fields
// other than these two keep their defaults.
Entity Make(EntityKind kind, auto geom) {
    Entity e;
    e.kind = kind;
    e.geom = geom;
    return e;
}

TEST(ExtentsTest, CurvesAreBoundedByTheirOwnSpan) {
    Drawing d;
    // Arc across 0 degrees: reaches x = r only at 0 degrees, y within +-sin(10 deg).
    auto arc = EntityExtents(d, Make(EntityKind::Arc, ArcGeom{{0, 0, 0}, 10, 350, 10}));
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->max_x, 10, 1e-12);
    // Both arc ends lie at x = 10 * cos(10 deg), about 9.85. Bounds taken from the whole circle
    // would give -10 here.
    EXPECT_NEAR(arc->min_x, 10 * std::cos(10 * kPi / 180), 1e-12);
    EXPECT_NEAR(arc->max_y, 10 * std::sin(10 * kPi / 180), 1e-12);

    // Half circle of a bulge below the chord (0,0)-(10,0).
    PolylineGeom pl = Poly({{0, 0, 1}, {10, 0, 0}}, false);
    auto bulge = EntityExtents(d, Make(EntityKind::LwPolyline, pl));
    ASSERT_TRUE(bulge);
    // The chord of 10 is the diameter, so the arc dips by the radius 5. The vertices alone would
    // give a flat box.
    EXPECT_NEAR(bulge->min_y, -5, 1e-12);
    EXPECT_NEAR(bulge->max_y, 0, 1e-12);

    // Ellipse turned 90 degrees: major axis along y.
    EllipseGeom el;
    el.center = {0, 0, 0};
    // The major axis is a vector from the centre, so its length 20 is the half extent along y, and
    // the ratio 0.5 leaves 10 along x.
    el.major_axis = {0, 20, 0};
    el.ratio = 0.5;
    auto ell = EntityExtents(d, Make(EntityKind::Ellipse, el));
    ASSERT_TRUE(ell);
    EXPECT_NEAR(ell->max_y, 20, 1e-3);
    EXPECT_NEAR(ell->max_x, 10, 1e-3);
    EXPECT_NEAR(ell->min_x, -10, 1e-3);
}

TEST(ExtentsTest, ElevatedPolylineWithTiltedNormalIsPlacedByTheArbitraryAxis) {
    Drawing d;
    Entity e = Make(EntityKind::LwPolyline, Poly({{0, 0, 0}, {10, 0, 0}}, false));
    e.normal = {1, 0, 0};  // object x axis is world y, object y axis is world z
    auto ext = EntityExtents(d, e);
    ASSERT_TRUE(ext);
    EXPECT_NEAR(ext->min_y, 0, 1e-12);
    EXPECT_NEAR(ext->max_y, 10, 1e-12);
    // The object point (10, 0) lands on world (0, 10, 0), so the box has no width along x, the
    // direction of the normal.
    EXPECT_NEAR(ext->max_x - ext->min_x, 0, 1e-12);
}

class ExplodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Block b;
        b.name = "B";
        // The base is not the origin, so a transform that forgets to subtract it shifts each part.
        // Measured from the base, the line runs (0, 0) to (2, 0), the arc is centred on (0, 0) and
        // the text stands at (0, 1).
        b.base = {1, 0, 0};
        // The tests reach the exploded parts by index, so this order matters: line, arc, polyline,
        // text.
        b.entities.push_back(Make(EntityKind::Line, LineGeom{{1, 0, 0}, {3, 0, 0}}));
        b.entities.push_back(Make(EntityKind::Arc, ArcGeom{{1, 0, 0}, 1, 0, 90}));
        b.entities.push_back(Make(EntityKind::LwPolyline, Poly({{1, 0, 1}, {3, 0, 0}}, false)));
        TextGeom t;
        t.text = "N";
        t.insertion = {1, 1, 0};
        t.height = 2;
        b.entities.push_back(Make(EntityKind::Text, t));
        d.blocks.push_back(b);
    }
    // The insert is built on the fly and never added to the drawing; only its block is looked up
    // there.
    std::vector<Entity> Explode(TAcadPoint at, TAcadPoint scale, double rotation_deg) {
        InsertGeom g;
        g.block = "b";  // block names are case-blind
        g.insertion = at;
        g.scale = scale;
        g.rotation_deg = rotation_deg;
        return ExplodeInsert(d, Make(EntityKind::Insert, g));
    }
    // Compares x and y only; a wrong z would go unnoticed.
    static void Near(TAcadPoint p, double x, double y, const char* what) {
        EXPECT_NEAR(static_cast<double>(p.x), x, 1e-9) << what;
        EXPECT_NEAR(static_cast<double>(p.y), y, 1e-9) << what;
    }
    Drawing d;
};

TEST_F(ExplodeTest, PartsAreScaledAboutTheBaseTurnedAndMoved) {
    const auto parts = Explode({100, 50, 0}, {2, 2, 2}, 90);
    ASSERT_EQ(parts.size(), 4u);
    const auto& line = std::get<LineGeom>(parts[0].geom);
    Near(line.start, 100, 50, "line start");
    // From the base the end is (2, 0), scaled to (4, 0), turned to (0, 4) and moved to (100, 54).
    Near(line.end, 100, 54, "line end");
    const auto& arc = std::get<ArcGeom>(parts[1].geom);
    Near(arc.center, 100, 50, "arc centre");
    EXPECT_NEAR(arc.radius, 2, 1e-12);
    EXPECT_NEAR(arc.start_deg, 90, 1e-9);
    EXPECT_NEAR(arc.end_deg, 180, 1e-9);
    const auto& pl = std::get<PolylineGeom>(parts[2].geom);
    Near(pl.vertices[1].pt, 100, 54, "polyline end");
    // A bulge depends only on the arc's angle, so equal scaling and turning leave it exactly as it
    // was.
    EXPECT_EQ(pl.vertices[0].bulge, 1);
    const auto& text = std::get<TextGeom>(parts[3].geom);
    // (0, 1) from the base becomes (0, 2), then (-2, 0) after the turn, then (98, 50).
    Near(text.insertion, 98, 50, "text");
    EXPECT_NEAR(text.height, 4, 1e-12);
    EXPECT_NEAR(text.rotation_deg, 90, 1e-9);
    // Exploded parts carry handle 0, as ExplodeInsert does not number them.
    for (const Entity& e : parts) EXPECT_EQ(e.handle, 0u);
}

TEST_F(ExplodeTest, MirroringReversesArcsAndBulges) {
    const auto parts = Explode({0, 0, 0}, {-1, 1, 1}, 0);
    const auto& arc = std::get<ArcGeom>(parts[1].geom);
    // The quarter 0..90 mirrored in x is the quarter 90..180.
    EXPECT_NEAR(arc.start_deg, 90, 1e-9);
    // Mirroring sends angle a to 180 - a, so 0 becomes 180 and 90 stays. The ends must swap as
    // well, because arcs run counterclockwise from start to end.
    EXPECT_NEAR(arc.end_deg, 180, 1e-9);
    EXPECT_EQ(std::get<PolylineGeom>(parts[2].geom).vertices[0].bulge, -1);
}

TEST_F(ExplodeTest, UnequalScalesRefuseCurvesButTurnCirclesIntoEllipses) {
    EXPECT_THROW(Explode({}, {2, 1, 1}, 0), host::HostError);
    // The arc and the bulged polyline of SetUp would make the explode throw again, so the block is
    // cut down to a lone circle.
    d.blocks[0].entities = {Make(EntityKind::Circle, CircleGeom{{1, 0, 0}, 1})};
    const auto parts = Explode({}, {2, 1, 1}, 0);
    ASSERT_EQ(parts[0].kind, EntityKind::Ellipse);
    const auto& el = std::get<EllipseGeom>(parts[0].geom);
    EXPECT_NEAR(static_cast<double>(el.major_axis.x), 2, 1e-12);
    // Radius 1 stretches to 2 along x and stays 1 along y, so the minor axis is half the major.
    EXPECT_NEAR(el.ratio, 0.5, 1e-12);
}

}  // namespace
}  // namespace velsorn::cad
