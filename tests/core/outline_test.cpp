// The outline pipeline on small figures whose outlines are known: squares, spurs, overlaps,
// points on and off the boundary, and the tie rules of the operations.
#include "core/outline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/geometry.h"
#include "core/outline_reference.h"
#include "core/outline_sort.h"
#include "core/tolerances.h"

namespace velsorn {
namespace {

// The level defaults to 0, so only cases about levels need a third coordinate.
TAcadPoint P(long double x, long double y, long double z = 0) { return {x, y, z}; }

// Sets the two ends only; other members, such as id, keep the values a new TLineEnt has.
TLineEnt L(TAcadPoint a, TAcadPoint b) {
    TLineEnt l;
    l.st = a;
    l.ed = b;
    return l;
}

// The sides run counter-clockwise from the lower left corner, each starting where the one before
// ended, so the list can also serve as a closed chain with a positive Area.
std::vector<TLineEnt> Square(long double x, long double y, long double side) {
    const TAcadPoint a = P(x, y), b = P(x + side, y), c = P(x + side, y + side), d = P(x, y + side);
    return {L(a, b), L(b, c), L(c, d), L(d, a)};
}

std::vector<TLineEnt> Join(std::vector<TLineEnt> a, const std::vector<TLineEnt>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Shoelace area of a traced chain: positive when it runs counter-clockwise.
long double Area(const std::vector<TLineEnt>& chain) {
    // Each term is twice the signed area of the triangle between the origin and one segment, hence
    // the halving at the end. For Square(0, 0, 10) the terms are 0, 100, 100 and 0, which gives
    // 100. The figure is an area only if the chain closes.
    long double twice = 0;
    for (const auto& s : chain) twice += s.st.x * s.ed.y - s.ed.x * s.st.y;
    return twice / 2;
}

// The index wraps, so the last end is compared with the first start. An empty chain skips the
// loop, and with it the modulo by zero, and counts as not closed.
bool IsClosedChain(const std::vector<TLineEnt>& chain) {
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (!SamePoint2D(chain[i].ed, chain[(i + 1) % chain.size()].st, kCoincide)) return false;
    return !chain.empty();
}

// The usual calling order up to the first trace.
bool TraceFirst(OutlineWorkspace& w, const std::vector<TLineEnt>& input) {
    w.ChainLines = input;
    w.MergeOverlappingSegments(false);
    // The span is taken from ChainLines, so it has to come before the split, which empties that
    // list.
    w.ComputeChainSpan();
    w.SplitLines.clear();
    w.SplitAtIntersections();
    w.RemoveDuplicateSegments();
    return [&] {
        // FindTraceStart looks along the vertical through MinCorner, so the corner must be up to
        // date first. The same corner then serves as the point before the start.
        w.ComputeMinCorner();
        w.TracePredecessor = w.MinCorner;
        w.TraceStart = w.FindTraceStart();
        w.ChainLines.clear();
        return w.TraceOuterOutline(true);
    }();
}

// Works on what the removals left in SplitLines, without merging or splitting again. The corner is
// computed anew because the segments that gave the old one may be gone.
bool TraceAgain(OutlineWorkspace& w) {
    w.ComputeMinCorner();
    w.TracePredecessor = w.MinCorner;
    w.TraceStart = w.FindTraceStart();
    w.ChainLines.clear();
    return w.TraceOuterOutline(true);
}

TEST(TraceOuterOutline, FiguresTraceToTheirOuterBoundary) {
    struct Case {
        std::string name;
        std::vector<TLineEnt> input;
        // Counted after the trace has joined neighbours that lie on one line. The overlapping
        // squares show it: their union has the corners (0,0), (10,0), (10,5), (15,5), (15,15),
        // (5,15), (5,10) and (0,10), so 8 segments.
        std::size_t segments;
        // Signed, so a positive value also requires a counter-clockwise outline. For the
        // overlapping squares it is 100 + 100 - 25 = 175, the shared 5 by 5 part counted once.
        long double area;
    };
    const Case cases[] = {
        {"square with diagonal", Join(Square(0, 0, 1), {L(P(0, 0), P(1, 1))}), 4, 1},
        {"overlapping squares", Join(Square(0, 0, 10), Square(5, 5, 10)), 8, 175},
        {"square with outward spur", Join(Square(0, 0, 10), {L(P(10, 10), P(15, 15))}), 4, 100},
        {"square with inward spur", Join(Square(0, 0, 10), {L(P(0, 0), P(4, 3))}), 4, 100},
        {"square given twice, once reversed",
         Join(Square(0, 0, 10), {L(P(0, 10), P(0, 0)), L(P(10, 10), P(0, 10)), L(P(10, 10), P(10, 0))}), 4, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineWorkspace w;
        ASSERT_TRUE(TraceFirst(w, c.input));
        EXPECT_EQ(w.ChainLines.size(), c.segments);
        EXPECT_TRUE(IsClosedChain(w.ChainLines));
        EXPECT_NEAR(double(Area(w.ChainLines)), double(c.area), 1e-6);
        // Every figure here has (0, 0) as its lowest point on the leftmost vertical, and the
        // outline must begin there.
        EXPECT_TRUE(SamePoint2D(w.ChainLines.front().st, P(0, 0), kCoincide));
    }
}

TEST(TraceOuterOutline, DiagonalStaysInSplitLinesUntilInnerRemoval) {
    OutlineWorkspace w;
    ASSERT_TRUE(TraceFirst(w, Join(Square(0, 0, 1), {L(P(0, 0), P(1, 1))})));
    // The diagonal meets the sides only at corners, so nothing is cut: 4 sides and 1 diagonal. The
    // trace copies the outline to ChainLines and takes nothing out of SplitLines.
    EXPECT_EQ(w.SplitLines.size(), 5u);
    // The removal uses ChainSpan as the length of its test rays. Here it grows from about 1.41,
    // the square's diagonal, to about 1414, so a ray from a point of the figure ends well outside
    // it.
    w.ChainSpan *= 1000;
    w.RemoveInnerSegments();
    // The outline's own segments and the diagonal touching it all go.
    EXPECT_TRUE(w.SplitLines.empty());
}

TEST(TraceOuterOutline, SeparateSquaresNeedTwoTraces) {
    OutlineWorkspace w;
    ASSERT_TRUE(TraceFirst(w, Join(Square(0, 0, 10), Square(20, 3, 5))));
    // The first trace starts at the leftmost vertical, so it takes the square at (0, 0) and leaves
    // the one at x = 20 for the next.
    EXPECT_NEAR(double(Area(w.ChainLines)), 100, 1e-9);
    w.ChainSpan *= 1000;
    w.RemoveInnerSegments();
    w.RemoveDanglingSegments();
    // The second square lies outside the first outline and has no loose ends, so both removals
    // must leave its 4 sides alone.
    ASSERT_EQ(w.SplitLines.size(), 4u);
    for (const auto& s : w.SplitLines) EXPECT_GE(s.st.x, 20 - 1e-9L);
    ASSERT_TRUE(TraceAgain(w));
    EXPECT_NEAR(double(Area(w.ChainLines)), 25, 1e-9);
    EXPECT_TRUE(SamePoint2D(w.ChainLines.front().st, P(20, 3), kCoincide));
}

TEST(TraceOuterOutline, OpenFiguresFail) {
    OutlineWorkspace w;
    // Two sides of a square: the walk turns back and reaches the start with two segments.
    EXPECT_FALSE(TraceFirst(w, {L(P(0, 0), P(10, 0)), L(P(10, 0), P(10, 10))}));
    OutlineWorkspace empty;
    // With no segments there is no start to find, and each step before the trace has to accept
    // empty lists as well.
    EXPECT_FALSE(TraceFirst(empty, {}));
}

TEST(SplitAtIntersections, SegmentGivenTwiceReversedGivesOneSplitSegment) {
    OutlineWorkspace w;
    w.ChainLines = {L(P(0, 0), P(10, 0)), L(P(10, 0), P(0, 0))};
    w.SplitAtIntersections();
    w.RemoveDuplicateSegments();
    ASSERT_EQ(w.SplitLines.size(), 1u);
    EXPECT_EQ(w.SplitLines[0].st, P(10, 0));  // of equal segments the last survives
    // The split uses up its input, so a caller that needs the chain afterwards has to keep a copy
    // or set ChainLines again.
    EXPECT_TRUE(w.ChainLines.empty());
}

TEST(SplitAtIntersections, CrossingsSplitInOrderAndTempPointsHoldTheLastSegment) {
    OutlineWorkspace w;
    w.ChainLines = {L(P(0, 0), P(10, 0)), L(P(7, -1), P(7, 1)), L(P(3, -1), P(3, 1))};
    w.SplitAtIntersections();
    // The long segment is cut at x = 3 and x = 7 into 3 pieces and each upright into 2, so 3 + 2 +
    // 2 = 7.
    ASSERT_EQ(w.SplitLines.size(), 7u);
    // The upright at x = 7 is given before the one at x = 3, yet the pieces must follow the
    // segment from its start; the crossings are therefore put in order of distance before cutting.
    EXPECT_NEAR(double(w.SplitLines[0].ed.x), 3, 1e-12);
    EXPECT_NEAR(double(w.SplitLines[1].ed.x), 7, 1e-12);
    EXPECT_EQ(w.SplitLines[2].ed, P(10, 0));
    ASSERT_EQ(w.TempPoints.size(), 3u);  // (3,-1), crossing, (3,1)
    EXPECT_EQ(w.TempPoints.back().pt, P(3, 1));
    // A crossing exactly at an end point is found thanks to the lengthened copies.
    w.ChainLines = {L(P(0, 0), P(10, 0)), L(P(10, 0), P(10, 5))};
    // SplitLines still holds the 7 pieces from above and is not cleared here: the split replaces
    // the list rather than adding to it. The two segments only touch at (10, 0), so they stay
    // whole and no piece of zero length appears.
    w.SplitAtIntersections();
    EXPECT_EQ(w.SplitLines.size(), 2u);
}

// Three segments crossing a long one give 7 pieces: a bound of 7 keeps them all, one less stops
// the split with nothing kept, and the next split starts afresh.
TEST(SplitAtIntersections, StopsBeyondTheMostPieces) {
    const std::vector<TLineEnt> in = {L(P(0, 0), P(10, 0)), L(P(7, -1), P(7, 1)), L(P(3, -1), P(3, 1))};
    // A bound of 0 means no bound, which is why it is expected to give all 7 pieces.
    for (const std::size_t most : {std::size_t{7}, std::size_t{6}, std::size_t{0}}) {
        SCOPED_TRACE(most);
        OutlineWorkspace w;
        // Set beforehand to show that a split resets the flag itself; otherwise the bounds 7 and 0
        // would still report an excess left from an earlier run.
        w.PiecesExceeded = true;
        w.MostPieces = most;
        w.ChainLines = in;
        w.SplitAtIntersections();
        EXPECT_EQ(w.PiecesExceeded, most == 6);
        EXPECT_EQ(w.SplitLines.size(), most == 6 ? 0u : 7u);
    }
}

// A run that is stopped (its flag cleared) stops the split too, with nothing kept.
TEST(SplitAtIntersections, AClearedGoingFlagStopsTheSplit) {
    std::atomic<bool> going{false};
    OutlineWorkspace w;
    w.ChainLines = {L(P(0, 0), P(10, 0)), L(P(7, -1), P(7, 1)), L(P(3, -1), P(3, 1))};
    // The workspace keeps a pointer, so the later change of the flag is seen without setting it
    // again, and the flag must live as long as splits are run.
    w.Going = &going;
    w.SplitAtIntersections();
    EXPECT_TRUE(w.SplitLines.empty());
    // The flag stays false here, so a caller can tell a stopped run from one with too many pieces,
    // although both leave SplitLines empty.
    EXPECT_FALSE(w.PiecesExceeded);
    going = true;
    // ChainLines is not filled again: a stopped split must leave its input in place, unlike a
    // finished one, so that it can be repeated.
    w.SplitAtIntersections();
    EXPECT_EQ(w.SplitLines.size(), 7u);
}

TEST(IsPointInsideChain, BoundaryInsideOutsideAndRaysThroughVertices) {
    const auto square = Square(0, 0, 10);
    const std::vector<TLineEnt> triangle = {L(P(0, 0), P(10, 0)), L(P(10, 0), P(5, 10)), L(P(5, 10), P(0, 0))};
    struct Case {
        const char* name;
        const std::vector<TLineEnt>* chain;
        TAcadPoint point;
        bool inside;
    };
    const Case cases[] = {
        {"on an edge", &square, P(10, 4), true},
        {"on a vertex", &square, P(10, 10), true},
        {"within the tolerance of a vertex", &square, P(10 + 5e-6L, 10), true},
        {"centre", &square, P(5, 5), true},
        {"outside", &square, P(15, 5), false},
        {"outside below", &square, P(5, -1), false},
        // The horizontal ray would touch the apex only; it is turned and misses.
        {"level with the apex, left of it", &triangle, P(-5, 10), false},
        {"level with a vertex, inside", &triangle, P(2, 0.0000001L), true},
        {"level with two vertices, outside", &square, P(-5, 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The length 20 is enough for every point in the table: the leftmost ones have x = -5, and
        // a ray to the right from there reaches x = 15, beyond both figures, which end at x = 10.
        EXPECT_EQ(OutlineWorkspace::IsPointInsideChain(c.point, *c.chain, 20), c.inside);
        // The indexed removal asks the same question.
        OutlineWorkspace w;
        w.ChainLines = *c.chain;
        w.ChainSpan = 20;
        // A segment of zero length has the tested point as both its ends, so it is removed exactly
        // when that point counts as inside or on the chain.
        w.SplitLines = {L(c.point, c.point)};
        w.RemoveInnerSegments();
        EXPECT_EQ(w.SplitLines.empty(), c.inside);
    }
}

TEST(MergeOverlappingSegments, JoinsOnlyWhenAnEndOfTheLaterSegmentLiesOnTheEarlier) {
    struct Case {
        const char* name;
        std::vector<TLineEnt> input;
        // When true, segments at different z are kept apart even if they overlap in plan, as the
        // case with z = 0 and z = 3 shows.
        bool sameLevel;
        // The order counts: a joined segment takes the place of the later partner. In the last
        // case 0-10 first meets 8-12 and becomes 0-12 there, behind 30-40; that one then meets
        // 9-20 and becomes 0-20, so 30-40 ends up first.
        std::vector<TLineEnt> expected;
    };
    const Case cases[] = {
        {"overlap", {L(P(0, 0), P(10, 0)), L(P(5, 0), P(15, 0))}, false, {L(P(0, 0), P(15, 0))}},
        {"earlier inside later stays",
         {L(P(2, 0), P(3, 0)), L(P(0, 0), P(10, 0))},
         false,
         {L(P(2, 0), P(3, 0)), L(P(0, 0), P(10, 0))}},
        {"later inside earlier", {L(P(0, 0), P(10, 0)), L(P(2, 0), P(3, 0))}, false, {L(P(0, 0), P(10, 0))}},
        {"zero length dropped", {L(P(1, 1), P(1, 1)), L(P(0, 0), P(10, 0))}, false, {L(P(0, 0), P(10, 0))}},
        {"zero length last stays",
         {L(P(0, 0), P(10, 0)), L(P(20, 1), P(20, 1))},
         false,
         {L(P(0, 0), P(10, 0)), L(P(20, 1), P(20, 1))}},
        {"touching end to end", {L(P(0, 0), P(10, 0)), L(P(10, 0), P(20, 0))}, false, {L(P(0, 0), P(20, 0))}},
        {"parallel apart",
         {L(P(0, 0), P(10, 0)), L(P(5, 1), P(15, 1))},
         false,
         {L(P(0, 0), P(10, 0)), L(P(5, 1), P(15, 1))}},
        {"other level with sameLevel",
         {L(P(0, 0, 0), P(10, 0, 0)), L(P(5, 0, 3), P(15, 0, 3))},
         true,
         {L(P(0, 0, 0), P(10, 0, 0)), L(P(5, 0, 3), P(15, 0, 3))}},
        // The collinear test turns a short, nearly upright segment onto the axis: the long upright
        // line from its start is on its line although their own directions differ by 5 degrees.
        {"short segment turned upright",
         {L(P(0, 0), P(9e-6, 1e-4)), L(P(50, 50), P(60, 50)), L(P(0, 0), P(0, 100))},
         false,
         {L(P(50, 50), P(60, 50)), L(P(0, 0), P(0, 100))}},
        {"first later match wins",
         {L(P(0, 0), P(10, 0)), L(P(30, 0), P(40, 0)), L(P(8, 0), P(12, 0)), L(P(9, 0), P(20, 0))},
         false,
         {L(P(30, 0), P(40, 0)), L(P(0, 0), P(20, 0))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both forms are held to the results written by hand, so an error they share would show as
        // well, which comparing them with each other could not reveal.
        for (bool plain : {false, true}) {
            OutlineWorkspace w;
            w.ChainLines = c.input;
            plain ? reference::MergeOverlappingSegments(w, c.sameLevel) : w.MergeOverlappingSegments(c.sameLevel);
            ASSERT_EQ(w.ChainLines.size(), c.expected.size());
            for (std::size_t i = 0; i < c.expected.size(); ++i) {
                EXPECT_EQ(w.ChainLines[i].st, c.expected[i].st) << i;
                EXPECT_EQ(w.ChainLines[i].ed, c.expected[i].ed) << i;
            }
        }
    }
}

TEST(ChainOperations, NeighboursMergeAndBackAndForthPairsGo) {
    OutlineWorkspace w;
    w.ChainLines = {L(P(0, 0), P(1, 0)), L(P(1, 0), P(2, 0)), L(P(2, 0), P(2, 1)), L(P(2, 1), P(2, 3))};
    // Only the corner at (2, 0) is a real turn, so the 4 segments become (0,0)-(2,0) and
    // (2,0)-(2,3).
    w.MergeCollinearNeighbours();
    ASSERT_EQ(w.ChainLines.size(), 2u);
    EXPECT_EQ(w.ChainLines[0].ed, P(2, 0));
    EXPECT_EQ(w.ChainLines[1].ed, P(2, 3));

    // The middle two run from (1, 0) up to (1, 5) and straight back, so they enclose nothing and
    // cancel. The two left over lie on one line but stay separate, since joining is the work of
    // MergeCollinearNeighbours.
    w.ChainLines = {L(P(0, 0), P(1, 0)), L(P(1, 0), P(1, 5)), L(P(1, 5), P(1, 0)), L(P(1, 0), P(2, 0))};
    w.ChainLines[0].id = 7;
    w.RemoveBackAndForthPairs();
    ASSERT_EQ(w.ChainLines.size(), 2u);
    // The surviving segment comes back without its id of 7, so ids cannot be relied on after this
    // operation.
    EXPECT_EQ(w.ChainLines[0].id, 0);
    EXPECT_EQ(w.ChainLines[1].ed, P(2, 0));
}

TEST(ChainOperations, TurnAngleAndExtremePoint) {
    // The angle goes from the direction back to the first point round to the direction of the
    // third, counter-clockwise for false and clockwise for true. From west (180 degrees) to north
    // (90) that is 270 or 90 degrees, and the two add up to a full turn.
    EXPECT_NEAR(OutlineWorkspace::TurnAngle(P(-1, 0), P(0, 0), P(0, 1), false), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(OutlineWorkspace::TurnAngle(P(-1, 0), P(0, 0), P(0, 1), true), kPi / 2, 1e-15);
    // Going straight back the way one came gives 0, not a full turn.
    EXPECT_EQ(OutlineWorkspace::TurnAngle(P(1, 0), P(0, 0), P(1, 0), false), 0);

    OutlineWorkspace w;
    ASSERT_TRUE(TraceFirst(w, Square(0, 0, 10)));
    // Only y is checked, since both upper corners are equally far in this direction; the same
    // holds for x in the next one.
    EXPECT_NEAR(double(w.ExtremePointInDirection(kPi / 2).y), 10, 1e-12);
    const TAcadPoint right = w.ExtremePointInDirection(0);
    EXPECT_NEAR(double(right.x), 10, 1e-12);
    // At 225 degrees the corner (0, 0) is the single farthest: it scores 0, while (10, 0) and (0,
    // 10) score about -7.07. So both coordinates can be checked.
    const TAcadPoint lowerLeft = w.ExtremePointInDirection(5 * kPi / 4);
    EXPECT_NEAR(double(lowerLeft.x), 0, 1e-12);
    EXPECT_NEAR(double(lowerLeft.y), 0, 1e-12);
}

TEST(ComputeChainSpan, PairsOfDifferentSegmentsOnly) {
    OutlineWorkspace w;
    w.ChainLines = {L(P(0, 0), P(100, 0)), L(P(50, 1), P(50, 2))};
    w.ComputeChainSpan();
    // The farthest pair is (0, 0) and (50, 2), about 50.04 apart. The 100 between the ends of the
    // first segment does not count, as both belong to the same segment.
    EXPECT_EQ(w.ChainSpan, std::sqrt(50.0L * 50 + 2 * 2));
    w.ChainLines.resize(1);
    w.ComputeChainSpan();
    EXPECT_EQ(w.ChainSpan, 0);
}

TEST(SortPointsByDistance, EqualDistancesKeepTheExchangeSortOrder) {
    // Distances 2, 1, 1, 0 from the base: worked by hand, the exchange sort gives D C B A.
    OutlineWorkspace w;
    w.TempPoints = {{0, P(2, 0), "A"}, {0, P(0, 1), "B"}, {0, P(-1, 0), "C"}, {0, P(0, 0), "D"}};
    OutlineWorkspace plain = w;
    // The steps are ABCD, BACD, DACB, DCAB, DCBA. A stable sort would give DBCA, so it cannot
    // replace this one where points tie.
    w.SortPointsByDistance(P(0, 0));
    reference::SortPointsByDistance(plain, P(0, 0));
    std::string order, plainOrder;
    for (std::size_t i = 0; i < w.TempPoints.size(); ++i) {
        order += w.TempPoints[i].Name;
        plainOrder += plain.TempPoints[i].Name;
    }
    EXPECT_EQ(order, "DCBA");
    EXPECT_EQ(plainOrder, "DCBA");
}

TEST(SortPointsByDistance, TheFastOrderIsTheExchangeSortOrderWhateverTheTies) {
    // Items tell apart what keys tie; every list is checked against the exchange sort written out
    // here, on many shuffles of each shape.
    struct Shape {
        const char* name;
        int size, keys;      // list length, distinct key values
        bool identicalTies;  // equal keys hold equal items
        bool descending;     // keys mostly in falling order
    };
    const Shape shapes[] = {
        {"short", 10, 3, false, false},           {"few keys", 200, 4, false, false},
        {"many keys", 300, 150, false, false},    {"falling", 250, 40, false, true},
        {"identical ties", 300, 20, true, false}, {"no ties", 100, 100000, false, false},
    };
    // A fixed seed makes each run use the same lists, so a failure can be repeated.
    std::uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves 31 bits, so the int is never negative and the remainders taken from it
        // are valid keys.
        return static_cast<int>(state >> 33);
    };
    // One object sorts all the lists, short after long as well, so nothing kept from one call may
    // influence the next.
    outline_detail::ExchangeOrder order;
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 40; ++round) {
            std::vector<int> items;
            std::vector<long double> keys;
            for (int k = 0; k < shape.size; ++k) {
                int key = next() % shape.keys;
                // For 40 keys and 250 items the key falls from 39 at k = 0 to 0 at k = 249; about
                // one item in eight keeps its random key and disturbs the order.
                if (shape.descending && next() % 8 != 0) key = shape.keys - 1 - k * shape.keys / shape.size;
                // Halves are exact in binary, so equal keys remain exact ties.
                keys.push_back(key * 0.5L);
                // The position k is unique and shows how tied items were ordered; with the key as
                // item, tied items cannot be told apart.
                items.push_back(shape.identicalTies ? key : k);
            }
            std::vector<int> expected = items;
            std::vector<long double> expectedKeys = keys;
            // Each place is compared with all later ones and swapped at once when strictly
            // greater. These swaps carry items past their equals, which is what makes the order of
            // ties peculiar to this sort.
            for (std::size_t a = 0; a + 1 < expected.size(); ++a)
                for (std::size_t b = a + 1; b < expected.size(); ++b)
                    if (expectedKeys[a] > expectedKeys[b]) {
                        std::swap(expected[a], expected[b]);
                        std::swap(expectedKeys[a], expectedKeys[b]);
                    }
            order.Sort(items, keys, [](int a, int b) { return a == b; });
            ASSERT_EQ(items, expected) << shape.name << " round " << round;
            ASSERT_EQ(keys, expectedKeys) << shape.name << " round " << round;
        }
    }
}

TEST(TraceStart, LowestVertexOnTheLeftmostVertical) {
    OutlineWorkspace w;
    w.SplitLines = {L(P(3, -4), P(5, 0)), L(P(0, 2), P(0, 6)), L(P(0, 9), P(0, 1e-6L)), L(P(2e-6L, 1), P(8, 8))};
    w.ComputeMinCorner();
    // The corner combines the least x, from the segment at x = 0, with the least y, from (3, -4),
    // so it need not be an end point itself.
    EXPECT_EQ(w.MinCorner, P(0, -4));
    // Of the end points on the vertical through the corner, (0, 1e-6) is the nearest to it.
    EXPECT_EQ(w.FindTraceStart(), P(0, 1e-6L));
    w.SplitLines.push_back(L(P(1e-6L, 1e-6L), P(7, 7)));  // equally near: the first found wins
    EXPECT_EQ(w.FindTraceStart(), P(0, 1e-6L));
}

struct RecordingSink : Feedback {
    // The -1 marks a call that never came, as 0 is a value the bar really takes. The highest value
    // is kept apart from the last because the bar is set back to 0 at the end.
    int max = -1, last = -1, messages = 0, highest = 0;
    void PhaseStarted(int m) override { max = m; }
    void Progress(int p) override {
        last = p;
        highest = std::max(highest, p);
    }
    void ProcessMessages() override { ++messages; }
};

TEST(Progress, LongOperationsDriveTheBarOnlyWhenAsked) {
    std::vector<TLineEnt> many;
    // The 250 uprights are all different, so nothing is removed and the pass has to go through the
    // whole list.
    for (int k = 0; k < 250; ++k) many.push_back(L(P(k, 0), P(k, 1)));
    RecordingSink sink;
    OutlineWorkspace w;
    w.Progress = &sink;
    w.SplitLines = many;
    w.RemoveDuplicateSegments();
    EXPECT_EQ(sink.messages, 0);
    w.ShowProgress = true;
    w.SplitLines = many;
    w.RemoveDuplicateSegments();
    // The bar runs to 100 whatever the number of segments, here 250.
    EXPECT_EQ(sink.max, 100);
    EXPECT_EQ(sink.highest, 100);
    EXPECT_EQ(sink.messages, 125);  // every second segment of 250
    EXPECT_EQ(sink.last, 0);
}

}  // namespace
}  // namespace velsorn
