// Paragraph texts, splines and hatches, which the drawing keeps as their DXF groups, as plan
// figures: lines of text one under the other, curves through their points, hatch boundaries.
#include <gtest/gtest.h>

#include <cmath>

#include "picture/drawing_extents.h"
#include "picture/plan_figures.h"

namespace velsorn::gui {
namespace {

// Turns stored DXF groups into plan figures and checks the text lines, paths and fill that result.
// One helper packs a type name and its code and value pairs into an entity, another passes that
// entity through FigureOf, and one test also walks a whole drawing for its extents. The order of
// the groups matters, because repeated codes such as 10 and 20 supply points in sequence. Curves
// are judged by points where their pieces meet.
cad::Entity Other(const std::string& type, std::vector<std::pair<int, std::string>> groups) {
    cad::Entity e;
    e.kind = cad::EntityKind::Other;
    e.geom = cad::OtherGeom{type, std::move(groups)};
    return e;
}

// The default transform leaves coordinates as written, so the tests can expect the numbers of the
// groups themselves.
EntityFigure Figure(const cad::Entity& e) { return FigureOf(e, Affine3{}, {}); }

// A path without pieces ends where it starts; this also keeps back() off an empty list.
Point2 End(const PlanPath& p) { return p.pieces.empty() ? p.start : p.pieces.back().end; }

// Looks at the start and the ends of the pieces only. A point in the middle of a piece is not
// found, so a hit also says that the path is divided there.
bool PassesThrough(const PlanPath& p, Point2 q) {
    if (std::hypot(p.start.x - q.x, p.start.y - q.y) < 1e-6) return true;
    for (const PlanPiece& piece : p.pieces)
        if (std::hypot(piece.end.x - q.x, piece.end.y - q.y) < 1e-6) return true;
    return false;
}

TEST(OtherFigures, AParagraphTextGivesItsLinesOneUnderTheOtherWithoutTheirCodes) {
    const EntityFigure f =
        Figure(Other("MTEXT",
                     {{10, "100"}, {20, "200"}, {40, "10"}, {71, "1"}, {1, "{\\fArial|b1;天空率}検討\\P測定点 1-4"}}));
    ASSERT_TRUE(f.text);
    // The braces and the font code up to its semicolon disappear, while the text on both sides of
    // the brace joins into one line. The \P starts the next.
    EXPECT_EQ(f.text->text, "天空率検討");
    ASSERT_EQ(f.more_lines.size(), 1u);
    EXPECT_EQ(f.more_lines[0].text, "測定点 1-4");
    // Top-left attachment: the first line hangs from the insertion point, the second a line lower.
    const Point2 first = f.text->run_to_plan.Apply({0, 0}), second = f.more_lines[0].run_to_plan.Apply({0, 0});
    EXPECT_NEAR(first.x, 100, 1e-9);
    // The insertion point marks the top of the text, so the origin of the first run has to lie
    // below it.
    EXPECT_LT(first.y, 200);
    // Lines stand 5/3 of the text height apart: 10 * 5 / 3 = 16.67.
    EXPECT_NEAR(first.y - second.y, 10 * 5.0 / 3.0, 1e-9);
}

TEST(OtherFigures, SplinesRunThroughTheirFitPointsOrFromTheirFirstToLastControlPoint) {
    // Only fit points are given, in codes 11 and 21, with no knots or control points to fall back
    // on.
    const EntityFigure fit = Figure(
        Other("SPLINE",
              {{71, "3"}, {11, "0"}, {21, "-20000"}, {11, "5000"}, {21, "-21000"}, {11, "10000"}, {21, "-20000"}}));
    ASSERT_EQ(fit.paths.size(), 1u);
    for (Point2 q : {Point2{0, -20000}, Point2{5000, -21000}, Point2{10000, -20000}})
        EXPECT_TRUE(PassesThrough(fit.paths[0], q)) << q.x;
    // Two straight chords would pass the check above as well; the number of pieces tells them from
    // a curve.
    EXPECT_GT(fit.paths[0].pieces.size(), 10u) << "a curve, not the two chords";

    // A clamped quadratic: from the first control point to the last, its middle pulled towards
    // the middle control point, as the Bezier curve it is: (0,0) (1,2) (2,0) peaks at y = 1.
    const EntityFigure clamped = Figure(Other("SPLINE", {{71, "2"},
                                                         {40, "0"},
                                                         {40, "0"},
                                                         {40, "0"},
                                                         {40, "1"},
                                                         {40, "1"},
                                                         {40, "1"},
                                                         {10, "0"},
                                                         {20, "0"},
                                                         {10, "1"},
                                                         {20, "2"},
                                                         {10, "2"},
                                                         {20, "0"}}));
    ASSERT_EQ(clamped.paths.size(), 1u);
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots, and the threefold knots at both
    // ends pin the curve to its first and last control point.
    const PlanPath& c = clamped.paths[0];
    EXPECT_NEAR(c.start.x, 0, 1e-9);
    EXPECT_NEAR(End(c).x, 2, 1e-9);
    double top = 0;
    // Halfway the weights are 1/4, 1/2 and 1/4, so y = 1/2 * 2 = 1. Only piece ends are compared,
    // so one of them has to fall on that peak.
    for (const PlanPiece& piece : c.pieces) top = std::max(top, piece.end.y);
    EXPECT_NEAR(top, 1, 1e-9);
}

TEST(OtherFigures, HatchesGiveTheirBoundariesFilledWhenSolid) {
    // Code 93 announces three vertices and the 10 and 20 pairs supply them: (0,-25000),
    // (2000,-25000) and (2000,-23000).
    const EntityFigure solid = Figure(Other("HATCH", {{2, "SOLID"},
                                                      {70, "1"},
                                                      {91, "1"},
                                                      {92, "2"},
                                                      {72, "0"},
                                                      {73, "1"},
                                                      {93, "3"},
                                                      {10, "0"},
                                                      {20, "-25000"},
                                                      {10, "2000"},
                                                      {20, "-25000"},
                                                      {10, "2000"},
                                                      {20, "-23000"},
                                                      {97, "0"}}));
    ASSERT_EQ(solid.paths.size(), 1u);
    EXPECT_TRUE(solid.filled);
    EXPECT_TRUE(solid.paths[0].closed);
    // The last vertex, which would be missing if reading stopped one pair early.
    EXPECT_TRUE(PassesThrough(solid.paths[0], {2000, -23000}));
    // The walk over the drawing comes to it too, so the view and the pictures bound it.
    cad::Drawing d;
    // The same triangle without the pattern name and the closing 97 group; its boundary has to be
    // read all the same.
    d.model_space.push_back(Other("HATCH", {{70, "1"},
                                            {91, "1"},
                                            {92, "2"},
                                            {72, "0"},
                                            {73, "1"},
                                            {93, "3"},
                                            {10, "0"},
                                            {20, "-25000"},
                                            {10, "2000"},
                                            {20, "-25000"},
                                            {10, "2000"},
                                            {20, "-23000"}}));
    // The corners come straight from the groups, so the box can be compared exactly.
    const Bounds2 box = DrawingExtents(d);
    EXPECT_EQ(box.min_y, -25000);
    EXPECT_EQ(box.max_x, 2000);

    // Edges: two lines and a half circle closing them; a pattern hatch is not filled.
    const EntityFigure edges = Figure(
        Other("HATCH", {{2, "ANSI31"}, {70, "0"}, {91, "1"}, {92, "1"}, {93, "3"}, {72, "1"}, {10, "0"}, {20, "0"},
                        {11, "10"},    {21, "0"}, {72, "2"}, {10, "5"}, {20, "0"}, {40, "5"}, {50, "0"}, {51, "180"},
                        {73, "1"},     {72, "1"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "0"}, {97, "0"}}));
    // All edges join into one path: the line from (0,0) to (10,0), the half circle about (5,0)
    // back to (0,0), and a last line of no length at the origin.
    ASSERT_EQ(edges.paths.size(), 1u);
    EXPECT_FALSE(edges.filled);
    // Centre (5,0) and radius 5 put the top at (5,5), and a piece has to end there for the point
    // to be found.
    EXPECT_TRUE(PassesThrough(edges.paths[0], {5, 5})) << "the top of the half circle";
}

}  // namespace
}  // namespace velsorn::gui
