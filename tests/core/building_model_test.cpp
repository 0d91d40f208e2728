// The building model: edge counts and positions of each converter.
#include "core/building_model.h"
#include "core/angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velsorn {
namespace {

// Small drawings are put together by hand, turned into straight edges, and the edges counted and
// located. BuildBuildingModel runs on whole entity lists, while single converters are called
// directly to follow one kind of entity. Results go into a chain owned by the test. A bulged
// polyline side takes two steps: PolylinesToEdges moves it into lists.arcs, and ArcsToEdges then
// cuts it into chords of 10 degrees.
TAcadPoint P(long double x, long double y, long double z = 0) { return {x, y, z}; }

TLwpEle Vertex(const std::string& hand, long double x, long double y, long double z = 0, double bulge = 0) {
    TLwpEle v;
    v.hand = hand;
    v.code10 = P(x, y, z);
    v.code42 = bulge;
    return v;
}

// Each side of the closed outline yields four edges: bottom, top and two uprights. Neighbouring
// sides do not share uprights, so the 4 corners carry 8 verticals and the total is 16.
TEST(BuildingModel, ClosedPolylineWithThicknessIsABoxOfSixteenEdges) {
    EntityLists lists;
    TLwpEnt pl;
    pl.hand = "2A";
    pl.code70 = 1;
    pl.atumi = 9000;
    lists.polylines.push_back(pl);
    for (auto [x, y] : {std::pair{0, 0}, {10000, 0}, {10000, 6000}, {0, 6000}})
        lists.vertices.push_back(Vertex("2A", x, y));
    lists.vertices.push_back(Vertex("OTHER", 5, 5));  // another polyline's vertex is not taken
    std::vector<TLineEnt> chain;
    BuildBuildingModel(lists, chain);
    ASSERT_EQ(chain.size(), 16u);
    int base = 0, top = 0, vertical = 0;
    // An edge that fits none of the three tests is counted nowhere, so 4 + 4 + 8 = 16 also shows
    // that there is no stray edge.
    for (const TLineEnt& e : chain) {
        if (e.st.z == 0 && e.ed.z == 0) ++base;
        else if (e.st.z == 9000 && e.ed.z == 9000) ++top;
        else if (e.st.x == e.ed.x && e.st.y == e.ed.y) ++vertical;
    }
    EXPECT_EQ(base, 4);
    EXPECT_EQ(top, 4);
    EXPECT_EQ(vertical, 8);
    EXPECT_TRUE(lists.polylines.empty());
    EXPECT_EQ(lists.vertices.size(), 5u);  // vertices survive ClearAryEnt
}

TEST(BuildingModel, ThickLineBecomesFourEdges) {
    EntityLists lists;
    std::vector<TLineEnt> chain(1);
    // The chain is input as well as output: the line already in it stays in slot 0 as the bottom
    // edge, its thickness cleared, and the top edge and two uprights follow.
    chain[0].st = P(0, 0);
    chain[0].ed = P(5000, 0);
    chain[0].atumi = 3000;
    BuildBuildingModel(lists, chain);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[0].atumi, 0);
    EXPECT_EQ(chain[1].st, P(0, 0, 3000));
    EXPECT_EQ(chain[1].ed, P(5000, 0, 3000));
    EXPECT_EQ(chain[2].st, P(0, 0, 0));
    EXPECT_EQ(chain[2].ed, P(0, 0, 3000));
    EXPECT_EQ(chain[3].st, P(5000, 0, 0));
    EXPECT_EQ(chain[3].ed, P(5000, 0, 3000));
}

TEST(BuildingModel, BulgeHalfCircleBecomesTenDegreeChords) {
    EntityLists lists;
    TLwpEnt pl;
    pl.hand = "B";
    lists.polylines.push_back(pl);
    // A bulge is the tangent of a quarter of the arc's angle, so 1.0 is tan 45 and means 180
    // degrees. Over a chord of 10000 that gives radius 5000 about (5000, 0), running
    // counter-clockwise from (0, 0), which lies at 180 degrees.
    lists.vertices.push_back(Vertex("B", 0, 0, 0, 1.0));
    lists.vertices.push_back(Vertex("B", 10000, 0));
    std::vector<TLineEnt> chain;
    PolylinesToEdges(lists, chain);
    ASSERT_TRUE(chain.empty());
    ASSERT_EQ(lists.arcs.size(), 1u);
    EXPECT_NEAR(lists.arcs[0].hankei, 5000, 1e-9);
    EXPECT_NEAR(lists.arcs[0].stdeg, 180, 1e-9);
    EXPECT_NEAR(std::fmod(lists.arcs[0].eddeg, 360.0), 0, 1e-9);
    ArcsToEdges(lists.arcs, 10, chain);
    ASSERT_GE(chain.size(), 18u);
    ASSERT_LE(chain.size(), 19u);  // a zero-length closing chord may follow an exact division
    for (std::size_t i = 0; i < 18; ++i) {
        const long double len = std::hypot(chain[i].ed.x - chain[i].st.x, chain[i].ed.y - chain[i].st.y);
        // A chord over 10 degrees is twice the radius times the sine of 5 degrees, about 871.56
        // here.
        EXPECT_NEAR(double(len), 2 * 5000 * std::sin(5 * kPiDouble / 180), 1e-6);
        EXPECT_LE(double(chain[i].st.y), 1e-6);  // the lower half: from 180 to 360 degrees
    }
}

TEST(BuildingModel, ArcAcrossZeroDegrees) {
    TArcEnt arc;
    arc.center = P(0, 0);
    arc.hankei = 1000;
    // The start is greater than the end, so the sweep passes 0: the end counts as 370, 20 degrees
    // further on.
    arc.stdeg = 350;
    arc.eddeg = 10;
    std::vector<TLineEnt> chain;
    ArcsToEdges({arc}, 10, chain);
    ASSERT_EQ(chain.size(), 3u);  // 350-360, 360-370 and a zero-length end chord
    EXPECT_NEAR(double(chain[1].ed.x), 1000 * std::cos(10 * kPiDouble / 180), 1e-9);
    EXPECT_NEAR(double(chain[1].ed.y), 1000 * std::sin(10 * kPiDouble / 180), 1e-9);
}

TEST(BuildingModel, CircleHasThirtyFiveChordsAndNoVertexAtZero) {
    TCircleEnt c;
    c.center = P(0, 0);
    c.hankei = 1000;
    std::vector<TLineEnt> chain;
    CirclesToEdges({c}, false, 10, chain);
    // Vertices lie at 10, 20 and so on up to 350 degrees, 35 in all; 34 chords join neighbours and
    // one closes the ring.
    ASSERT_EQ(chain.size(), 35u);
    // The x test is needed because the vertex at 180 degrees also has y near 0 and is a proper
    // one.
    for (const TLineEnt& e : chain) EXPECT_FALSE(std::fabs(e.st.y) < 1e-6 && e.st.x > 0);
    EXPECT_NEAR(double(chain[0].st.x), 1000 * std::cos(10 * kPiDouble / 180), 1e-9);
    // The closing chord spans from 350 to 10 degrees.
    EXPECT_NEAR(double(chain.back().st.y), 1000 * std::sin(350 * kPiDouble / 180), 1e-9);
    EXPECT_EQ(chain.back().ed, chain.front().st);
}

TEST(BuildingModel, CircleOnATiltedNormalUsesTheArbitraryAxis) {
    TCircleEnt c;
    c.center = P(0, 0, 0);
    c.hankei = 100;
    // By the DXF arbitrary axis rule, a normal along world x gives local axes along world y and z,
    // so x stays 0.
    c.code210 = P(1, 0, 0);  // a circle standing in the y-z plane
    std::vector<TLineEnt> chain;
    CirclesToEdges({c}, false, 10, chain);
    for (const TLineEnt& e : chain) {
        EXPECT_NEAR(double(e.st.x), 0, 1e-9);
        EXPECT_NEAR(double(std::hypot(e.st.y, e.st.z)), 100, 1e-9);
    }
}

TEST(BuildingModel, EllipseFullAndAcrossZero) {
    TEllipseEnt full;
    full.center = P(0, 0);
    full.endpoint = P(2000, 0);
    full.henpei = 0.5;
    full.kaisi = 0;
    full.owari = 360;
    std::vector<TLineEnt> chain;
    EllipsesToEdges({full}, 10, chain);
    // Unlike the circle, the ellipse has a vertex at 0, so chord i runs from 10i to 10(i + 1)
    // degrees and chord 8 ends at 90.
    EXPECT_EQ(chain.size(), 36u);
    EXPECT_NEAR(double(chain[8].ed.y), 1000, 1e-9);  // 90 degrees: the minor axis, counter-clockwise

    TEllipseEnt part = full;
    // From 300 through 0 to 60 is a sweep of 120 degrees, thus 12 chords; the sixth ends at 360,
    // on the major axis.
    part.kaisi = 300;
    part.owari = 60;
    chain.clear();
    EllipsesToEdges({part}, 10, chain);
    EXPECT_EQ(chain.size(), 12u);
    EXPECT_NEAR(double(chain[5].ed.x), 2000, 1e-9);  // passes through 0 degrees
}

// Angles of any size may come from a drawing: chords are made for at most one turn, which is
// what the CAD draws, and a whole number of turns is a full curve.
TEST(BuildingModel, SweepsBeyondOneTurnAreTheirRemainder) {
    struct Case {
        double start, end;            // degrees, as drawn
        double same_start, same_end;  // the same curve within one turn
    };
    const Case cases[] = {
        {0, 375, 0, 15},
        {0, 720, 0, 360},
        {10, 1e12 + 15, 10, 295},  // 1e12 degrees are 2 777 777 777 turns and 280 degrees
        {-1e300, 1e300, 0, 360},   // such numbers keep no remainder worth the name: only bounded
    };
    const auto edges = [](double start, double end) {
        TArcEnt arc;
        arc.center = P(0, 0);
        arc.hankei = 1000;
        arc.stdeg = start;
        arc.eddeg = end;
        std::vector<TLineEnt> arcs, ellipses;
        ArcsToEdges({arc}, 10, arcs);
        TEllipseEnt el;
        el.center = P(0, 0);
        el.endpoint = P(2000, 0);
        el.henpei = 0.5;
        el.kaisi = start;
        el.owari = end;
        EllipsesToEdges({el}, 10, ellipses);
        return std::pair{arcs, ellipses};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        const auto [arcs, ellipses] = edges(c.start, c.end);
        const auto [same_arcs, same_ellipses] = edges(c.same_start, c.same_end);
        // Positions mean nothing at 1e300, so the counts alone are bounded, with room for one
        // extra end chord.
        if (std::fabs(c.end) > 1e100) {
            EXPECT_LE(arcs.size(), same_arcs.size() + 1);
            EXPECT_LE(ellipses.size(), same_ellipses.size() + 1);
            continue;
        }
        // These must be ASSERTs: the loops below index both lists with the same i, and unequal
        // sizes would read past the end.
        ASSERT_EQ(arcs.size(), same_arcs.size());
        ASSERT_EQ(ellipses.size(), same_ellipses.size());
        for (std::size_t i = 0; i < arcs.size(); ++i) {
            // Near 1e12 degrees neighbouring doubles are about 1.2e-4 degrees apart, which moves a
            // point at radius 1000 by some 0.002. A tolerance such as 1e-9 could not hold here.
            EXPECT_NEAR(double(arcs[i].ed.x), double(same_arcs[i].ed.x), 1e-2) << i;
            EXPECT_NEAR(double(arcs[i].ed.y), double(same_arcs[i].ed.y), 1e-2) << i;
        }
        for (std::size_t i = 0; i < ellipses.size(); ++i) {
            EXPECT_NEAR(double(ellipses[i].ed.x), double(same_ellipses[i].ed.x), 1e-2) << i;
            EXPECT_NEAR(double(ellipses[i].ed.y), double(same_ellipses[i].ed.y), 1e-2) << i;
        }
    }
}

TEST(BuildingModel, TriangleFaceGivesThreeEdgesAndQuadFour) {
    TFaceEnt tri;
    tri.p1 = P(0, 0);
    tri.p2 = P(10, 0);
    tri.p3 = P(0, 10, 5);
    // A triangle is a face whose fourth corner repeats the third; the zero-length side between
    // them gives no edge.
    tri.p4 = tri.p3;
    TFaceEnt quad = tri;
    quad.p4 = P(-5, 5);
    std::vector<TLineEnt> chain;
    FacesToEdges({tri}, chain);
    EXPECT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[2].ed, tri.p1);
    chain.clear();
    FacesToEdges({quad}, chain);
    EXPECT_EQ(chain.size(), 4u);
}

TEST(BuildingModel, TextsAndBlocksOnlyGiveAnEmptyModel) {
    EntityLists lists;
    lists.texts.push_back({});
    lists.inserts.push_back({});
    std::vector<TLineEnt> chain;
    BuildBuildingModel(lists, chain);
    EXPECT_TRUE(chain.empty());
    EXPECT_TRUE(lists.texts.empty());
}

}  // namespace
}  // namespace velsorn
