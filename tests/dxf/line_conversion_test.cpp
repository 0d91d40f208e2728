// Curves and thick lines of the exchange file as segments, and the outline tool's tracing.
#include <gtest/gtest.h>

#include <cmath>

#include "core/tolerances.h"
#include "dxf/line_conversion.h"
#include "dxf/outline_tool.h"

namespace velsorn::dxf {
namespace {

// The conversion cases build small entity lists by hand and check the number and position of the
// segments left in DxfLines; the others check the coordinate helpers and trace plain segments into
// an outline. Curves are cut at 64 steps to the full turn, 5.625 degrees each, so the expected
// counts follow from the angle swept.
double Deg(double d) { return d * kPiDouble / 180; }

TEST(LineConversion, CirclesAndArcs) {
    DxfLists lists;
    TCircleBlk zero;
    lists.DxfCircles.push_back(zero);
    EXPECT_EQ(CirclesAndArcsToLines(lists, 64), 0);

    lists.clear();
    TCircleBlk c;
    c.center = {100, 200, 0};
    c.hankei = 50;
    lists.DxfCircles.push_back(c);
    EXPECT_EQ(CirclesAndArcsToLines(lists, 64), 64);
    for (const TAcadLineBlk& l : lists.DxfLines)
        for (TAcadPoint p : {l.st, l.ed}) EXPECT_NEAR(double(std::hypot(p.x - 100, p.y - 200)), 50, 1e-9);
    EXPECT_NEAR(double(lists.DxfLines.back().ed.x), 150, 1e-9);

    // 350 to 10 degrees runs through 0: three steps of 5.625 and a last one of 3.125.
    lists.clear();
    TArcBlk a;
    a.hankei = 10;
    a.st = 350;
    a.ed = 10;
    lists.DxfArcs.push_back(a);
    ASSERT_EQ(CirclesAndArcsToLines(lists, 64), 4);
    // atan2 answers within -180 to 180 degrees, so the start at 350 reads as -10.
    EXPECT_NEAR(double(std::atan2(lists.DxfLines[0].st.y, lists.DxfLines[0].st.x)), Deg(-10), 1e-12);
    EXPECT_NEAR(double(std::atan2(lists.DxfLines[3].ed.y, lists.DxfLines[3].ed.x)), Deg(10), 1e-12);
    // 350 + 3 * 5.625 = 366.875, which is 6.875 past the full turn.
    EXPECT_NEAR(double(std::atan2(lists.DxfLines[3].st.y, lists.DxfLines[3].st.x)), Deg(6.875), 1e-12);
}

TEST(LineConversion, PolylineAtElevationWithAndWithoutBulge) {
    for (double bulge : {0.0, 1.0}) {
        DxfLists lists;
        TLwpBlk pl;
        pl.ihand = 7;
        pl.code70 = 1;
        // The vertices below carry z = 0, so the 500 checked on the segments can only come from
        // here.
        pl.Koudo = 500;
        lists.DxfPolylines.push_back(pl);
        for (auto [x, y] : {std::pair{0.0, 0.0}, {1000.0, 0.0}, {1000.0, 1000.0}, {0.0, 1000.0}}) {
            TLwpEle v;
            v.ihand = 7;
            v.code10 = {x, y, 0};
            lists.DxfVertices.push_back(v);
        }
        // A bulge is the tangent of a quarter of the arc's angle, so 1 means 180 degrees; it sits
        // on the vertex where the side starts, here (1000, 0).
        lists.DxfVertices[1].code42 = bulge;  // the right-hand side
        const int n = PolylinesToLines(lists, 64);
        // Closed, the square has four sides; the half circle takes 32 of the 64 steps in place of
        // one of them.
        EXPECT_EQ(n, bulge == 0 ? 4 : 3 + 32) << bulge;
        for (const TAcadLineBlk& l : lists.DxfLines) {
            EXPECT_NEAR(double(l.st.z), 500, 1e-9);
            EXPECT_NEAR(double(l.ed.z), 500, 1e-9);
        }
        if (bulge != 0) {
            // A half circle out to the right of the side from (1000, 0) to (1000, 1000).
            long double far = 0;
            for (const TAcadLineBlk& l : lists.DxfLines) far = std::max(far, l.ed.x);
            EXPECT_NEAR(double(far), 1500, 1e-9);
        }
    }
}

TEST(LineConversion, ThickLinesGetTheirWireFrameOnce) {
    DxfLists lists;
    TAcadLineBlk l;
    l.st = {0, 0, 0};
    l.ed = {1000, 0, 0};
    l.atsumi = 3000;
    lists.DxfLines.push_back(l);
    // One line along the top and a vertical at each end.
    EXPECT_EQ(ExtrudeThickLines(lists), 3);
    ASSERT_EQ(lists.DxfLines.size(), 4u);
    EXPECT_EQ(lists.DxfLines[1].convtype, 1);
    EXPECT_EQ(double(lists.DxfLines[1].st.z), 3000);
    EXPECT_EQ(lists.DxfLines[2].convtype, 2);
    EXPECT_TRUE(LineExists(lists, {1000, 0, 3000}, {1000, 0, 0}));

    // Two touching lines share the vertical at their common end.
    lists.clear();
    lists.DxfLines.push_back(l);
    l.st = {1000, 0, 0};
    l.ed = {1000, 1000, 0};
    lists.DxfLines.push_back(l);
    // Two top lines and three verticals, at (0, 0), (1000, 0) and (1000, 1000); without sharing it
    // would be six.
    EXPECT_EQ(ExtrudeThickLines(lists), 5);
}

TEST(LineConversion, DownwardExtrusionMirrorsX) {
    const TAcadPoint p = OcsToWcs({1, 2, 3}, {0, 0, -1});
    EXPECT_DOUBLE_EQ(double(p.x), -1);
    EXPECT_DOUBLE_EQ(double(p.y), 2);
    EXPECT_DOUBLE_EQ(double(p.z), -3);
    // A zero vector has no length to divide by and must come back as zero, not as NaN.
    const TAcadPoint n = NormalizeVector({0, 0, 0});
    EXPECT_EQ(double(n.z), 0);
}

TEST(LineConversion, EllipseOfHalfRatio) {
    DxfLists lists;
    TEllipseBlk e;
    e.center = {10, 20, 0};
    // The axis end is relative to the centre: the first point checked lies at x = 110, and the
    // ratio 0.5 makes the other half axis 50.
    e.endpoint = {100, 0, 0};
    e.henpei = 0.5;
    e.kaisi = 0;
    e.owari = 2 * kPi;
    lists.DxfEllipses.push_back(e);
    EllipsesToLines(lists, 64);
    ASSERT_EQ(lists.DxfLines.size(), 64u);
    const auto at = [&](int i) { return lists.DxfLines[i].st; };
    EXPECT_NEAR(double(at(0).x - 10), 100, 1e-9);
    EXPECT_NEAR(double(at(16).y - 20), 50, 1e-9);
    EXPECT_NEAR(double(at(16).x - 10), 0, 1e-9);
    EXPECT_NEAR(double(at(32).x - 10), -100, 1e-9);
    // Equal start and end parameters sweep nothing and give no segments, not a full ellipse.
    e.kaisi = e.owari;
    lists.clear();
    lists.DxfEllipses.push_back(e);
    EllipsesToLines(lists, 64);
    EXPECT_TRUE(lists.DxfLines.empty());
}

TEST(OutlineTool, TwoOverlappingRectanglesGiveOneOutline) {
    std::vector<TAcadLineBlk> lines;
    const auto rect = [&](double x0, double y0, double x1, double y1) {
        const double xs[] = {x0, x1, x1, x0}, ys[] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            TAcadLineBlk l;
            l.st = {xs[i], ys[i], 0};
            l.ed = {xs[(i + 1) % 4], ys[(i + 1) % 4], 0};
            lines.push_back(l);
        }
    };
    rect(0, 0, 1000, 1000);
    rect(500, 500, 1500, 1500);
    OutlineWorkspace ws;
    ASSERT_TRUE(TraceOutlineOfLines(ws, lines, 6));
    // The union's corners: three outer ones of each square and the two crossings at (1000, 500)
    // and (500, 1000).
    ASSERT_EQ(ws.ChainLines.size(), 8u);
    long double area = 0;
    // Shoelace sum, twice the signed area; its sign depends on the tracing direction, hence the
    // fabs. Expected is 2 * 1000000 - 500 * 500 = 1750000.
    for (const TLineEnt& s : ws.ChainLines) area += s.st.x * s.ed.y - s.ed.x * s.st.y;
    EXPECT_NEAR(double(std::fabs(area) / 2), 1750000, 1e-6);
    EXPECT_EQ(double(AttemptScale(0)), 10);
    EXPECT_EQ(double(AttemptScale(5)), 1e6);
    EXPECT_EQ(double(AttemptScale(9)), 1e10);
    // An open figure gives no outline, whatever the scale.
    lines.resize(3);
    EXPECT_FALSE(TraceOutlineOfLines(ws, lines, 10));
}

}  // namespace
}  // namespace velsorn::dxf
