// The indexed outline operations against their plain quadratic forms on generated inputs:
// every list, every point and the span must agree to the bit, operation by operation and over
// the whole pipeline.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "bench/outline_inputs.h"
#include "core/outline.h"
#include "core/outline_reference.h"

namespace velsorn {
namespace {

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }
bool SameBits(const TAcadPoint& a, const TAcadPoint& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

::testing::AssertionResult SameLines(const std::vector<TLineEnt>& a, const std::vector<TLineEnt>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " vs " << b.size() << " segments";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || !SameBits(a[i].st, b[i].st) || !SameBits(a[i].ed, b[i].ed))
            return ::testing::AssertionFailure() << "segment " << i << " differs";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult SameState(const OutlineWorkspace& a, const OutlineWorkspace& b) {
    if (auto r = SameLines(a.ChainLines, b.ChainLines); !r) return r << " in ChainLines";
    if (auto r = SameLines(a.SplitLines, b.SplitLines); !r) return r << " in SplitLines";
    if (a.TempPoints.size() != b.TempPoints.size()) return ::testing::AssertionFailure() << "TempPoints sizes";
    for (std::size_t i = 0; i < a.TempPoints.size(); ++i)
        if (!SameBits(a.TempPoints[i].pt, b.TempPoints[i].pt)) return ::testing::AssertionFailure() << "TempPoint " << i;
    if (!SameBits(a.ChainSpan, b.ChainSpan)) return ::testing::AssertionFailure() << "ChainSpan";
    if (!SameBits(a.MinCorner, b.MinCorner) || !SameBits(a.TraceStart, b.TraceStart))
        return ::testing::AssertionFailure() << "MinCorner or TraceStart";
    return ::testing::AssertionSuccess();
}

// Runs one step on both workspaces and requires the same state and the same answer.
class Twin {
public:
    explicit Twin(const std::vector<TLineEnt>& input) {
        fast_.ChainLines = input;
        plain_.ChainLines = input;
    }
    void Step(const std::string& what, const std::function<bool(OutlineWorkspace&)>& fast,
              const std::function<bool(OutlineWorkspace&)>& plain) {
        const bool a = fast(fast_), b = plain(plain_);
        EXPECT_EQ(a, b) << what;
        EXPECT_TRUE(SameState(fast_, plain_)) << what;
    }
    OutlineWorkspace& fast() { return fast_; }

private:
    OutlineWorkspace fast_, plain_;
};

// The literal loop: passes while more than `floor` segments remain, until one removes nothing.
bool PlainDanglingRepeatedly(OutlineWorkspace& w, std::size_t floor) {
    while (w.SplitLines.size() > floor) {
        const std::size_t before = w.SplitLines.size();
        reference::RemoveDanglingSegments(w);
        if (w.SplitLines.size() == before) break;
    }
    return true;
}

bool Start(OutlineWorkspace& w) {
    w.ComputeMinCorner();
    w.TracePredecessor = w.MinCorner;
    w.TraceStart = w.FindTraceStart();
    w.ChainLines.clear();
    return true;
}

// The calling order of the shadow and sky computations, with every later outline of the set.
void ComparePipeline(const std::vector<TLineEnt>& input, bool sameLevel) {
    Twin t(input);
    t.Step("merge", [&](auto& w) { w.MergeOverlappingSegments(sameLevel); return true; },
           [&](auto& w) { reference::MergeOverlappingSegments(w, sameLevel); return true; });
    t.Step("span", [](auto& w) { w.ComputeChainSpan(); w.ChainSpan *= 1000; return true; },
           [](auto& w) { reference::ComputeChainSpan(w); w.ChainSpan *= 1000; return true; });
    t.Step("split", [](auto& w) { w.SplitAtIntersections(); return true; },
           [](auto& w) { reference::SplitAtIntersections(w); return true; });
    t.Step("duplicates", [](auto& w) { w.RemoveDuplicateSegments(); return true; },
           [](auto& w) { reference::RemoveDuplicateSegments(w); return true; });
    for (int outline = 0; outline < 4 && !t.fast().SplitLines.empty(); ++outline) {
        t.Step("trace", [](auto& w) { return Start(w) && w.TraceOuterOutline(true); },
               [](auto& w) { return Start(w) && reference::TraceOuterOutline(w, true); });
        t.Step("back and forth", [](auto& w) { w.RemoveBackAndForthPairs(); return true; },
               [](auto& w) { reference::RemoveBackAndForthPairs(w); return true; });
        t.Step("inner", [](auto& w) { w.RemoveInnerSegments(); return true; },
               [](auto& w) { reference::RemoveInnerSegments(w); return true; });
        t.Step("dangling", [](auto& w) { w.RemoveDanglingSegments(); return true; },
               [](auto& w) { reference::RemoveDanglingSegments(w); return true; });
        t.Step("dangling while more than 3",
               [](auto& w) { w.RemoveDanglingSegmentsRepeatedly(3); return true; },
               [](auto& w) { return PlainDanglingRepeatedly(w, 3); });
    }
}

// The raw operations on an unmerged input: overlaps, duplicates and loose ends left in.
void CompareRawOperations(const std::vector<TLineEnt>& input) {
    Twin t(input);
    t.Step("span", [](auto& w) { w.ComputeChainSpan(); return true; },
           [](auto& w) { reference::ComputeChainSpan(w); return true; });
    t.Step("split", [](auto& w) { w.SplitAtIntersections(); return true; },
           [](auto& w) { reference::SplitAtIntersections(w); return true; });
    t.Step("dangling", [](auto& w) { w.RemoveDanglingSegments(); return true; },
           [](auto& w) { reference::RemoveDanglingSegments(w); return true; });
    t.Step("duplicates", [](auto& w) { w.RemoveDuplicateSegments(); return true; },
           [](auto& w) { reference::RemoveDuplicateSegments(w); return true; });
    t.Step("every loose end", [](auto& w) { w.RemoveDanglingSegmentsRepeatedly(0); return true; },
           [](auto& w) { return PlainDanglingRepeatedly(w, 0); });
    t.Step("trace without merging", [](auto& w) { return Start(w) && w.TraceOuterOutline(false); },
           [](auto& w) { return Start(w) && reference::TraceOuterOutline(w, false); });
    t.Step("neighbours", [](auto& w) { w.MergeCollinearNeighbours(); return true; },
           [](auto& w) { reference::MergeCollinearNeighbours(w); return true; });
    // The input itself as a chain: many back-and-forth pairs and points to locate.
    t.Step("reload", [&](auto& w) { w.ChainLines = input; return true; },
           [&](auto& w) { w.ChainLines = input; return true; });
    t.Step("back and forth", [](auto& w) { w.RemoveBackAndForthPairs(); return true; },
           [](auto& w) { reference::RemoveBackAndForthPairs(w); return true; });
    t.Step("inner", [](auto& w) { w.RemoveInnerSegments(); return true; },
           [](auto& w) { reference::RemoveInnerSegments(w); return true; });
    t.Step("merge", [](auto& w) { w.ChainLines = w.SplitLines; w.MergeOverlappingSegments(false); return true; },
           [](auto& w) { w.ChainLines = w.SplitLines; reference::MergeOverlappingSegments(w, false); return true; });
}

TEST(OutlineIndexedAgainstPlain, ShadowsOfGeneratedBuildings) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        const auto input = outline_inputs::ShadowOfSite(400, seed);
        ComparePipeline(input, false);
        ComparePipeline(input, true);
        CompareRawOperations(std::vector<TLineEnt>(input.begin(), input.begin() + 200));
    }
}

TEST(OutlineIndexedAgainstPlain, RandomSetsWithSharedAndNearlyCoincidentEnds) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const bool lattice = seed % 3 != 0;
        const auto input = outline_inputs::RandomSegments(120, 100, seed % 2 ? 20 : 60, lattice, seed);
        ComparePipeline(input, false);
        CompareRawOperations(input);
    }
}

// Segments end to end with gaps on one line through the origin region. No two of them meet, yet
// the plain form finds "crossings" between far apart ones from the rounding of nearly vanishing
// cross products; the indexed form must find the same ones.
TEST(OutlineIndexedAgainstPlain, FarApartCollinearSegments) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    std::size_t pieces = 0, input = 0;
    for (int set = 0; set < 200; ++set) {
        std::vector<TLineEnt> segments;
        const long double a = 6.283185307179586L * unit(rng), c = std::cos(a), s = std::sin(a);
        long double t = -40000 * unit(rng);
        for (int k = 0; k < 12; ++k) {
            TLineEnt l;
            l.st = {t * c, t * s, 0};
            t += 20000 * unit(rng);
            l.ed = {t * c, t * s, 0};
            t += 100 + 3000 * unit(rng);
            segments.push_back(l);
        }
        Twin twin(segments);
        twin.Step("split", [](auto& w) { w.SplitAtIntersections(); return true; },
                  [](auto& w) { reference::SplitAtIntersections(w); return true; });
        pieces += twin.fast().SplitLines.size();
        input += segments.size();
    }
    EXPECT_GT(pieces, input);
}

TEST(OutlineIndexedAgainstPlain, CoordinatesBeyondTheIndexTakeThePlainForms) {
    auto input = outline_inputs::RandomSegments(40, 100, 30, true, 3);
    input[5].st.x = 5e13L;
    input[9].ed.y = -std::numeric_limits<long double>::infinity();
    ComparePipeline(input, false);
    CompareRawOperations(input);
}

}  // namespace
}  // namespace velsorn
