// Regulation boundary lines: the offset geometry against the distance it stands for, and the
// polylines drawn into the embedded CAD.
#include <gtest/gtest.h>

#include <cmath>

#include "cad/embedded_cad.h"
#include "core/angles.h"
#include "sun/boundary_lines.h"
#include "sun/boundary_offset.h"

namespace velsorn {
namespace {

using Pt = std::pair<double, double>;

// Appends one segment per vertex, the last joining the final point back to the first, so callers
// list a corner once. Existing entries in out are kept, which lets several shapes share one list.
void AddClosed(std::vector<TLineEnt>& out, const std::vector<Pt>& pts) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
        TLineEnt s;
        s.st = {pts[i].first, pts[i].second, 0};
        s.ed = {pts[(i + 1) % pts.size()].first, pts[(i + 1) % pts.size()].second, 0};
        out.push_back(s);
    }
}

// Segments of all shapes go into a single ChainLines list with nothing marking where one shape
// ends, so TraceSiteOutlines has to find the separate outlines itself.
std::vector<std::vector<TLineEnt>> Sites(const std::vector<std::vector<Pt>>& shapes) {
    OutlineWorkspace ws;
    for (const auto& s : shapes) AddClosed(ws.ChainLines, s);
    return TraceSiteOutlines(ws);
}

// Projects the point onto the segment's line and measures to the foot of the perpendicular. The
// segment must have length, since its squared length is the divisor.
long double SegDistance(long double px, long double py, const TLineEnt& s) {
    const long double dx = s.ed.x - s.st.x, dy = s.ed.y - s.st.y;
    long double t = ((px - s.st.x) * dx + (py - s.st.y) * dy) / (dx * dx + dy * dy);
    // Clamping moves a foot that falls beyond an end back to that end. This makes the distance
    // around a convex corner a distance to the corner point, which is what the arcs of the border
    // stand for.
    t = std::clamp<long double>(t, 0, 1);
    return std::hypot(px - (s.st.x + t * dx), py - (s.st.y + t * dy));
}

// Distance from a point to the areas the shapes enclose, written out plainly for the check.
long double DistanceToShapes(long double x, long double y, const std::vector<std::vector<Pt>>& shapes) {
    long double best = 1e30L;
    for (const auto& shape : shapes) {
        std::vector<TLineEnt> segs;
        AddClosed(segs, shape);
        // Even-odd test with a ray towards larger x, restarted for each shape so that overlapping
        // shapes count as a union rather than cancelling out.
        bool in = false;
        for (const TLineEnt& s : segs) {
            // The two y comparisons must differ before the division is reached, so horizontal
            // sides are skipped and never divide by zero. Using the same strict comparison at both
            // ends also counts a corner on the ray consistently.
            if ((s.st.y > y) != (s.ed.y > y) && x < s.st.x + (s.ed.x - s.st.x) * (y - s.st.y) / (s.ed.y - s.st.y))
                in = !in;
            best = std::min(best, SegDistance(x, y, s));
        }
        // A point inside counts as distance 0, so a border running through a site fails the check
        // even when it is the right distance from the sides.
        if (in) return 0;
    }
    return best;
}

// The loop as short chords: straight spans as they are, arcs cut into 64 pieces per turn.
std::vector<Pt> Flatten(const std::vector<OffsetVertex>& loop) {
    std::vector<Pt> out;
    // The bulge stored at a vertex describes the span from it to the next one, wrapping at the
    // end. Only the start point and inner points are added per span; the end comes in as the next
    // span's start.
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const auto a = loop[i].at, b = loop[(i + 1) % loop.size()].at;
        const double bulge = loop[i].bulge;
        out.push_back({double(a.x), double(a.y)});
        if (bulge == 0) {
            for (int k = 1; k < 16; ++k)  // points inside the span are checked too
                out.push_back({double(a.x + (b.x - a.x) * k / 16), double(a.y + (b.y - a.y) * k / 16)});
            continue;
        }
        // A bulge is the tangent of a quarter of the arc's sweep. For 0.41421 the arctangent is
        // 22.5 degrees and the sweep 90; with a chord of 7071.07 the radius below becomes 7071.07
        // / (2 * sin 45) = 5000.
        const double sweep = 4 * std::atan(bulge);
        const double chord = std::hypot(double(b.x - a.x), double(b.y - a.y));
        const double r = chord / (2 * std::sin(sweep / 2));
        const double mx = double(a.x + b.x) / 2, my = double(a.y + b.y) / 2;
        const double ux = double(b.x - a.x) / chord, uy = double(b.y - a.y) / chord;
        // Signed distance from chord to centre: zero for a half turn and negative beyond it, which
        // puts the centre on the other side without a separate case.
        const double h = r * std::cos(sweep / 2);  // centre lies left of the chord
        const double cx = mx - uy * h, cy = my + ux * h;
        const double a0 = std::atan2(double(a.y) - cy, double(a.x) - cx);
        // At least two pieces, so even a tiny arc contributes one inner point. The points lie on
        // the arc itself; chord midpoints would be more than 5 units too near at a radius of 5000
        // and could not meet the 1e-4 tolerance.
        const int n = std::max(2, int(sweep / (2 * kPiDouble) * 64) + 1);
        for (int k = 1; k < n; ++k)
            out.push_back({cx + r * std::cos(a0 + sweep * k / n), cy + r * std::sin(a0 + sweep * k / n)});
    }
    return out;
}

// True for a proper crossing: the ends of each segment lie strictly on opposite sides of the
// other. Chords that share an end give a zero product and do not count, so neighbours in a loop
// need no special treatment.
bool Cross(Pt a, Pt b, Pt c, Pt d) {
    auto orient = [](Pt p, Pt q, Pt r) {
        return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
    };
    return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
}

// Every point of every loop lies at the distance from the site, and no loop crosses itself or
// another.
void ExpectTrueBorder(const std::vector<std::vector<Pt>>& shapes, long double d, std::size_t loops) {
    bool ok = false;
    const auto result = OffsetOutlines(Sites(shapes), d, &ok);
    ASSERT_TRUE(ok);
    // The loop count is needed beside the distance check, which looks at points that exist and
    // would not notice a border left out. As an ASSERT in a helper it ends this call, while the
    // caller goes on to its next case.
    ASSERT_EQ(result.size(), loops);
    std::vector<std::vector<Pt>> flat;
    for (const auto& loop : result) {
        flat.push_back(Flatten(loop));
        for (const Pt& p : flat.back())
            ASSERT_NEAR(double(DistanceToShapes(p.first, p.second, shapes)), double(d), 1e-4)
                << "at " << p.first << ", " << p.second;
    }
    // Chords of all loops are pooled, so one pass over the pairs covers both a loop crossing
    // itself and two loops crossing each other.
    std::vector<std::pair<Pt, Pt>> chords;
    for (const auto& f : flat)
        for (std::size_t i = 0; i < f.size(); ++i) chords.push_back({f[i], f[(i + 1) % f.size()]});
    for (std::size_t i = 0; i < chords.size(); ++i)
        for (std::size_t j = i + 1; j < chords.size(); ++j)
            ASSERT_FALSE(Cross(chords[i].first, chords[i].second, chords[j].first, chords[j].second))
                << "chords " << i << " and " << j << " cross";
}

// Fixes the vertex order and starting point as well as the shape: counterclockwise from the right
// end of the lower offset side.
TEST(BoundaryOffset, RectangleIsFourSidesAndFourQuarterArcs) {
    const auto sites = Sites({{{0, 0}, {20000, 0}, {20000, 30000}, {0, 30000}}});
    for (long double d : kBoundaryDistances) {
        const auto loops = OffsetOutlines(sites, d);
        ASSERT_EQ(loops.size(), 1u);
        const auto& v = loops[0];
        // Four straight spans and four arcs alternate, and each contributes its start vertex.
        ASSERT_EQ(v.size(), 8u);
        // As drawn by hand: the end of the offset bottom side, its corner arc, and so on.
        const double D = double(d);
        const std::vector<Pt> expected = {
            {20000, -D}, {20000 + D, 0}, {20000 + D, 30000}, {20000, 30000 + D}, {0, 30000 + D}, {-D, 30000},
            {-D, 0},     {0, -D}};
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_NEAR(double(v[i].at.x), expected[i].first, 1e-6) << i;
            EXPECT_NEAR(double(v[i].at.y), expected[i].second, 1e-6) << i;
            // Even vertices start a corner arc of 90 degrees, hence tan(90 / 4) = tan(pi / 8); odd
            // ones start a straight side.
            EXPECT_NEAR(v[i].bulge, i % 2 == 0 ? std::tan(kPiDouble / 8) : 0.0, 1e-12) << i;
        }
    }
}

TEST(BoundaryOffset, LShapeHasOneSharpInwardCornerAndFiveArcs) {
    const std::vector<std::vector<Pt>> l = {
        {{0, 0}, {30000, 0}, {30000, 12000}, {12000, 12000}, {12000, 30000}, {0, 30000}}};
    for (long double d : kBoundaryDistances) {
        const auto loops = OffsetOutlines(Sites(l), d);
        ASSERT_EQ(loops.size(), 1u);
        int arcs = 0, sharp = 0;
        for (const auto& v : loops[0]) {
            arcs += v.bulge != 0;
            // The inward corner (12000, 12000) gets no arc: the offsets of its two sides meet in
            // one point moved by d along both axes, for example (22000, 22000) at 10000.
            if (std::fabs(double(v.at.x) - (12000 + double(d))) < 1e-6 &&
                std::fabs(double(v.at.y) - (12000 + double(d))) < 1e-6)
                ++sharp;
        }
        EXPECT_EQ(arcs, 5);
        EXPECT_EQ(sharp, 1);
        // Five arcs and six sides make eleven spans; a side split in two would show here though
        // the outline looked the same.
        EXPECT_EQ(loops[0].size(), 11u);
    }
}

// Sides met from inside, short sides at inward corners, notches narrower than twice the
// distance, separate and overlapping sites: the line keeps the distance everywhere.
TEST(BoundaryOffset, TrueBorderOnAwkwardSites) {
    // In the jog at 10000, the offset of the 1500 side disappears: the arc around (20000, 21500)
    // meets the line y = 30000 at x = 20000 + sqrt(10000^2 - 8500^2) = 25267.8. In the 8 m notch
    // no point is 5000 from both walls, so the arcs around its upper corners meet above it at x =
    // 20000, at y = 33000 for 5000 and about 39165 for 10000.
    struct Case {
        const char* name;
        std::vector<std::vector<Pt>> shapes;
        long double d;
        // Total number of borders, pockets included. Two squares 40000 apart keep two at 10000,
        // while a gap of 15000 is less than twice the distance and joins them into one.
        std::size_t loops;
    };
    const std::vector<Case> cases = {
        {"jog of 1.5 m", {{{0, 0}, {40000, 0}, {40000, 20000}, {20000, 20000}, {20000, 21500}, {0, 21500}}}, 10000, 1},
        {"jog of 1.5 m, 5 m",
         {{{0, 0}, {40000, 0}, {40000, 20000}, {20000, 20000}, {20000, 21500}, {0, 21500}}},
         5000,
         1},
        {"notch of 8 m",
         {{{0, 0},
           {40000, 0},
           {40000, 30000},
           {24000, 30000},
           {24000, 10000},
           {16000, 10000},
           {16000, 30000},
           {0, 30000}}},
         10000,
         1},
        {"notch of 8 m, 5 m",
         {{{0, 0},
           {40000, 0},
           {40000, 30000},
           {24000, 30000},
           {24000, 10000},
           {16000, 10000},
           {16000, 30000},
           {0, 30000}}},
         5000,
         1},
        {"wide notch",
         {{{0, 0},
           {60000, 0},
           {60000, 30000},
           {45000, 30000},
           {45000, 10000},
           {15000, 10000},
           {15000, 30000},
           {0, 30000}}},
         5000,
         1},
        {"triangle", {{{0, 0}, {30000, 0}, {5000, 4000}}}, 5000, 1},
        {"two squares apart",
         {{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}, {{50000, 0}, {60000, 0}, {60000, 10000}, {50000, 10000}}},
         10000,
         2},
        {"two squares whose lines meet",
         {{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}},
          {{25000, 3000}, {35000, 3000}, {35000, 13000}, {25000, 13000}}},
         10000,
         1},
        {"two overlapping squares",
         {{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}},
          {{5000, 5000}, {15000, 5000}, {15000, 15000}, {5000, 15000}}},
         5000,
         1},
        // A bay 30 m wide behind a mouth of 4 m: the part farther than 5 m from the site is a
        // pocket with a border of its own.
        {"closed bay",
         {{{0, 0},
           {50000, 0},
           {50000, 50000},
           {27000, 50000},
           {27000, 46000},
           {46000, 46000},
           {46000, 4000},
           {4000, 4000},
           {4000, 46000},
           {23000, 46000},
           {23000, 50000},
           {0, 50000}}},
         5000,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTrueBorder(c.shapes, c.d, c.loops);
    }
}

// The extra line starts in the middle of the bottom side and ends freely inside the site. It must
// neither split that side nor add vertices, so the result is compared vertex by vertex with the
// rectangle alone.
TEST(BoundaryOffset, SideMetFromInsideGivesThePlainRectangle) {
    OutlineWorkspace ws;
    AddClosed(ws.ChainLines, {{0, 0}, {20000, 0}, {20000, 30000}, {0, 30000}});
    TLineEnt inner;
    inner.st = {10000, 0, 0};
    inner.ed = {10000, 15000, 0};
    ws.ChainLines.push_back(inner);
    const auto met = OffsetOutlines(TraceSiteOutlines(ws), 5000);
    const auto plain = OffsetOutlines(Sites({{{0, 0}, {20000, 0}, {20000, 30000}, {0, 30000}}}), 5000);
    ASSERT_EQ(met.size(), 1u);
    ASSERT_EQ(met[0].size(), plain[0].size());
    for (std::size_t i = 0; i < met[0].size(); ++i) {
        EXPECT_NEAR(double(met[0][i].at.x), double(plain[0][i].at.x), 1e-6);
        EXPECT_NEAR(double(met[0][i].at.y), double(plain[0][i].at.y), 1e-6);
        EXPECT_DOUBLE_EQ(met[0][i].bulge, plain[0][i].bulge);
    }
}

class BoundaryDrawing : public ::testing::Test {
protected:
    BoundaryDrawing() { app.NewDrawing(); }
    // Copies the polylines from model space in stored order, which the drawing test relies on to
    // pair them with kBoundaryDistances. The kind is checked first because std::get throws on
    // another geometry type.
    std::vector<cad::PolylineGeom> Polylines() const {
        std::vector<cad::PolylineGeom> out;
        for (const cad::Entity& e : app.document()->drawing().model_space)
            if (e.kind == cad::EntityKind::LwPolyline) out.push_back(std::get<cad::PolylineGeom>(e.geom));
        return out;
    }
    cad::CadApplication app;
    OutlineWorkspace ws;
};

TEST_F(BoundaryDrawing, RectangleGivesTwoClosedPolylinesOnTheCurrentLayer) {
    AddClosed(ws.ChainLines, {{0, 0}, {20000, 0}, {20000, 30000}, {0, 30000}});
    auto doc = app.ActiveDocument();
    EXPECT_EQ(MakeKyoukaisen(ws, *doc), BoundaryResult::Drawn);
    const auto pls = Polylines();
    ASSERT_EQ(pls.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_TRUE(pls[k].closed);
        ASSERT_EQ(pls[k].vertices.size(), 8u);
        EXPECT_NEAR(pls[k].vertices[0].bulge, 0.41421356, 1e-8);
        // Vertex 0 is the end of the lower offset side, so its y is the negative distance and
        // tells which border this polyline is.
        EXPECT_DOUBLE_EQ(double(pls[k].vertices[0].pt.y), -double(kBoundaryDistances[k]));
    }
    // Drawing uses up the input lines; another run needs them collected again.
    EXPECT_TRUE(ws.ChainLines.empty());
}

// Separates two outcomes: a lone line returns NothingToDo and leaves the command history empty,
// while an unclosed site returns Failed and writes a message.
TEST_F(BoundaryDrawing, TooLittleDrawsNothingQuietlyAndAnOpenSiteSaysSo) {
    TLineEnt s;
    s.ed = {1000, 0, 0};
    ws.ChainLines = {s};
    auto doc = app.ActiveDocument();
    EXPECT_EQ(MakeKyoukaisen(ws, *doc), BoundaryResult::NothingToDo);
    EXPECT_TRUE(app.document()->history.empty());

    // Three sides of a site that is not closed.
    for (auto [a, b] : {std::pair<Pt, Pt>{{0, 0}, {1000, 0}}, {{1000, 0}, {1000, 1000}}, {{1000, 1000}, {0, 1000}}}) {
        s.st = {a.first, a.second, 0};
        s.ed = {b.first, b.second, 0};
        ws.ChainLines.push_back(s);
    }
    EXPECT_EQ(MakeKyoukaisen(ws, *doc), BoundaryResult::Failed);
    EXPECT_NE(app.document()->history.find("みなし境界線の作成に失敗しました."), std::string::npos);
    // A failure must leave no partial border behind in the drawing.
    EXPECT_TRUE(Polylines().empty());
}

}  // namespace
}  // namespace velsorn
