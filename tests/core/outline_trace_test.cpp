// TraceEveryOutline against the step-by-step loop it stands for (each step itself checked
// against the plain forms elsewhere): the same outlines in the same order, and the same lists,
// least corner and trace start at the end, to the bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "bench/outline_inputs.h"
#include "core/outline.h"
#include "core/outline_detail.h"
#include "core/outline_inside.h"
#include "tests/core/outline_twin.h"

namespace velsorn {
namespace {

using outline_twin::SameBits;
using outline_twin::SameLines;

TLineEnt Line(long double x1, long double y1, long double x2, long double y2) {
    TLineEnt l;
    l.st = {x1, y1, 0};
    l.ed = {x2, y2, 0};
    return l;
}

void Prepare(OutlineWorkspace& w, const std::vector<TLineEnt>& input) {
    w.ChainLines = input;
    w.MergeOverlappingSegments(false);
    w.ComputeChainSpan();
    w.ChainSpan *= 1000;
    w.SplitLines.clear();
    w.SplitAtIntersections();
    w.RemoveDuplicateSegments();
}

struct Outcome {
    std::vector<std::vector<TLineEnt>> outlines;
    OutlinesEnd end = OutlinesEnd::Finished;
};

Outcome StepByStep(OutlineWorkspace& w, std::size_t most) {
    Outcome o;
    w.RemoveDanglingSegmentsRepeatedly(0);
    for (;;) {
        if (o.outlines.size() >= most) return o.end = OutlinesEnd::Stopped, o;
        if (!w.TraceNextOutline(false)) return o.end = OutlinesEnd::WalkFailed, o;
        o.outlines.push_back(w.ChainLines);
        w.RemoveInnerSegments();
        if (w.SplitLines.size() > 3) w.RemoveDanglingSegmentsRepeatedly(3);
        else w.RemoveDanglingSegments();
        if (w.SplitLines.size() < 3) return o;
    }
}

Outcome Sweep(OutlineWorkspace& w, std::size_t most) {
    Outcome o;
    o.end = w.TraceEveryOutline([&] { return o.outlines.size() < most; }, [&] { o.outlines.push_back(w.ChainLines); });
    return o;
}

// Returns the number of outlines, so that a case can require that it traced several.
std::size_t Compare(const std::vector<TLineEnt>& input, std::size_t most = SIZE_MAX) {
    OutlineWorkspace a, b;
    Prepare(a, input);
    Prepare(b, input);
    const Outcome x = Sweep(a, most), y = StepByStep(b, most);
    EXPECT_EQ(x.end, y.end);
    EXPECT_EQ(x.outlines.size(), y.outlines.size());
    for (std::size_t k = 0; k < std::min(x.outlines.size(), y.outlines.size()); ++k)
        EXPECT_TRUE(SameLines(x.outlines[k], y.outlines[k])) << "outline " << k;
    EXPECT_TRUE(SameLines(a.SplitLines, b.SplitLines)) << "left at the end";
    EXPECT_TRUE(SameLines(a.ChainLines, b.ChainLines)) << "chain at the end";
    EXPECT_TRUE(SameBits(a.MinCorner, b.MinCorner) && SameBits(a.TraceStart, b.TraceStart) &&
                SameBits(a.TracePredecessor, b.TracePredecessor));
    return x.outlines.size();
}

// Squares in a lattice, some inside others, some sharing a corner or a side, some open (a side
// missing) and some with a tail: many outlines, holes, loose ends and pieces right and left of
// each outline's rays.
std::vector<TLineEnt> SquaresField(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<TLineEnt> out;
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 14; ++j) {
            const long double x = i * 1000 + (unit(rng) < 0.3 ? 0 : 300 * unit(rng));
            const long double y = j * 1000 + (unit(rng) < 0.3 ? 0 : 300 * unit(rng));
            const long double side = unit(rng) < 0.2 ? 1000 : 200 + 600 * unit(rng);
            const int open = unit(rng) < 0.1 ? static_cast<int>(4 * unit(rng)) : -1;
            const TAcadPoint c[4] = {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
            for (int k = 0; k < 4; ++k)
                if (k != open) out.push_back(Line(c[k].x, c[k].y, c[(k + 1) % 4].x, c[(k + 1) % 4].y));
            if (unit(rng) < 0.3) out.push_back(Line(x + side / 4, y + side / 4, x + side / 2, y + side / 3));
            if (unit(rng) < 0.1) out.push_back(Line(x + side, y, x + side + 150, y - 40));
        }
    return out;
}

TEST(TraceEveryOutline, SameOutlinesAsTheStepByStepLoop) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        EXPECT_GT(Compare(outline_inputs::ShadowOfSite(600, seed)), 0u);
        EXPECT_GT(Compare(SquaresField(seed)), 20u);
        Compare(outline_inputs::RandomSegments(150, 100, seed % 2 ? 20 : 60, true, seed));
        Compare(outline_inputs::RandomSegments(150, 100, 30, false, seed));
    }
}

// Points whose horizontal ray passes through an end point take a turned ray; here rows of
// squares lie exactly level with the corners of a wide outline, and a long thin sliver's
// outline reaches far to the right of pieces just below it.
TEST(TraceEveryOutline, RaysThroughVerticesAndThinOutlines) {
    std::vector<TLineEnt> in;
    for (int k = 0; k < 6; ++k) {
        const long double y = 1000.0L * k;
        in.push_back(Line(0, y, 20000, y + 3));
        in.push_back(Line(20000, y + 3, 20000, y + 500));
        in.push_back(Line(20000, y + 500, 0, y + 500));
        in.push_back(Line(0, y + 500, 0, y));
        for (int m = 1; m < 8; ++m) {
            const long double x = 21000.0L + 600 * m;
            in.push_back(Line(x, y + 3, x + 300, y + 3));
            in.push_back(Line(x + 300, y + 3, x + 300, y + 300));
            in.push_back(Line(x + 300, y + 300, x, y + 300));
            in.push_back(Line(x, y + 300, x, y + 3));
            // Just under the sliver's edge, within the slope a ray turned from the horizontal reaches.
            in.push_back(Line(x - 250, y + 3 - 1e-4L * m, x - 240, y + 3 - 1e-4L * m));
        }
    }
    EXPECT_GT(Compare(in), 10u);
}

bool InBox(const outline_detail::ReachBox& b, TAcadPoint p) {
    return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1;
}

std::vector<TLineEnt> Ring(const std::vector<TAcadPoint>& v) {
    std::vector<TLineEnt> out;
    for (std::size_t k = 0; k < v.size(); ++k)
        out.push_back(Line(v[k].x, v[k].y, v[(k + 1) % v.size()].x, v[(k + 1) % v.size()].y));
    return out;
}

// Only points in the reach box are asked whether they are inside an outline, so every point the
// ray test calls inside or on it must lie in the box: points on and near the edges and vertices,
// just below the lowest vertices (their horizontal ray is blocked and turned), and random ones.
TEST(TraceEveryOutline, EveryPointInsideOrOnTheOutlineLiesInItsReachBox) {
    // A point far left of a box whose lowest corner lies level with it within the ray-vertex
    // angle: its ray turns up by half a degree and meets a spike narrower than the tolerance,
    // whose two crossings count once, so the ray test calls it inside although it lies outside.
    const long double w = 1e-6L;
    const auto spiked = Ring({{100000, 0, 0},
                              {102000, 0, 0},
                              {102000, 2000, 0},
                              {100500 + w / 2, 2000, 0},
                              {100500, 500, 0},
                              {100500 - w / 2, 2000, 0},
                              {100000, 2000, 0}});
    const TAcadPoint far{0, -0.5L, 0};
    ASSERT_TRUE(OutlineWorkspace::IsPointInsideChain(far, spiked, 1e9L));
    outline_detail::ReachBox box;
    ASSERT_TRUE(outline_detail::ChainReach(spiked, 0, box));
    EXPECT_TRUE(InBox(box, far));

    std::vector<std::vector<TLineEnt>> chains{spiked, Ring({{0, 0, 0}, {3000, 0, 0}, {3000, 40, 0}, {0, 2000, 0}})};
    for (const auto& input : {SquaresField(2), outline_inputs::ShadowOfSite(600, 1)}) {
        OutlineWorkspace ws;
        Prepare(ws, input);
        ws.TraceEveryOutline([] { return true; }, [&] { chains.push_back(ws.ChainLines); });
    }
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> unit(0, 1);
    int inside = 0;
    for (const auto& chain : chains) {
        long double minX = chain[0].st.x, maxX = minX, minY = chain[0].st.y, maxY = minY;
        for (const TLineEnt& s : chain)
            for (const TAcadPoint& p : {s.st, s.ed}) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        ASSERT_TRUE(outline_detail::ChainReach(chain, minX, box));
        long double span = 0;
        for (const TLineEnt& s : chain) span = std::max(span, Distance2D(s.st, chain[0].st));
        const auto near = [&](long double scale) { return scale * (2 * unit(rng) - 1); };
        for (int k = 0; k < 400; ++k) {
            const TLineEnt& s = chain[static_cast<std::size_t>(unit(rng) * static_cast<double>(chain.size()))];
            const long double t = unit(rng);
            const TAcadPoint on{s.st.x + t * (s.ed.x - s.st.x), s.st.y + t * (s.ed.y - s.st.y), 0};
            const TAcadPoint points[] = {
                on,
                {on.x + near(2e-5L), on.y + near(2e-5L), 0},
                {s.st.x + near(1.5e-5L), s.st.y + near(1.5e-5L), 0},
                {minX + (maxX - minX) * unit(rng), minY - 1e-5L * (maxX - minX) * unit(rng), 0},
                {minX + (maxX - minX) * 1.2L * unit(rng), minY + (maxY - minY) * (1.4L * unit(rng) - 0.2L), 0},
            };
            for (const TAcadPoint& p : points) {
                if (p.x < minX || !OutlineWorkspace::IsPointInsideChain(p, chain, span * 1000)) continue;
                ++inside;
                EXPECT_TRUE(InBox(box, p)) << static_cast<double>(p.x) << ", " << static_cast<double>(p.y);
            }
        }
    }
    EXPECT_GT(inside, 1000);
}

TEST(TraceEveryOutline, StopsWhenNoLongerActive) {
    const auto in = SquaresField(4);
    for (const std::size_t most : {0, 1, 5}) {
        SCOPED_TRACE(most);
        EXPECT_EQ(Compare(in, most), most);
    }
}

}  // namespace
}  // namespace velsorn
