// The indexed outline operations against their plain forms on the shadows of generated city
// blocks, in the order of the hourly diagram: every outline of the moment, step by step, to the bit.
#include <gtest/gtest.h>

#include <cmath>

#include "bench/city_block.h"
#include "sun/shadow.h"
#include "tests/core/outline_twin.h"

namespace velsorn {
namespace {

using outline_twin::Start;
using outline_twin::Twin;

// The steps of TraceShadowOutlines on both forms; returns the number of outlines traced.
int CompareShadowMoment(const std::vector<TLineEnt>& input) {
    Twin t(input);
    outline_twin::ComparePreparation(t, false);
    t.Step(
        "every loose end",
        [](auto& w) {
            w.RemoveDanglingSegmentsRepeatedly(0);
            return true;
        },
        [](auto& w) { return outline_twin::PlainDanglingRepeatedly(w, 0); });
    int outlines = 0;
    while (t.fast().SplitLines.size() >= 3 && !::testing::Test::HasFailure()) {
        bool traced = false;
        t.Step(
            "trace", [&](auto& w) { return traced = Start(w) && w.TraceOuterOutline(false); },
            [](auto& w) { return Start(w) && reference::TraceOuterOutline(w, false); });
        if (!traced) break;
        ++outlines;
        t.Step(
            "inner",
            [](auto& w) {
                w.RemoveInnerSegments();
                return true;
            },
            [](auto& w) {
                reference::RemoveInnerSegments(w);
                return true;
            });
        t.Step(
            "dangling",
            [](auto& w) {
                w.RemoveDanglingSegmentsRepeatedly(3);
                return true;
            },
            [](auto& w) { return outline_twin::PlainDanglingRepeatedly(w, 3); });
    }
    return outlines;
}

TEST(CityBlockOutlines, IndexedFormsAgreeWithThePlainOnesToTheBit) {
    struct Case {
        int buildings;
        double hour;
    };
    const SiteConditions site;
    SunValues sun;
    PrepareSun(site, sun);
    for (const Case c : {Case{10, 8.0}, Case{10, 12.5}, Case{50, 9.5}}) {
        SCOPED_TRACE(std::to_string(c.buildings) + " buildings at " + std::to_string(c.hour));
        OutlineWorkspace ws;
        std::atomic<bool> active{true};
        BuildShadowSegments(ws, city_block::Edges(c.buildings), sun, c.hour, site.plane_height, active,
                            SilentFeedback());
        EXPECT_GT(CompareShadowMoment(ws.ChainLines), 0);
    }
}

// Every outline of the moment, in order, as TraceShadowOutlines hands them over.
std::vector<std::vector<TLineEnt>> MomentOutlines(OutlineWorkspace& ws, double hour) {
    std::vector<std::vector<TLineEnt>> outlines;
    std::atomic<bool> active{true};
    TraceShadowOutlines(ws, hour, active, SilentFeedback(), [&] { outlines.push_back(ws.ChainLines); });
    return outlines;
}

// The same vertices far below what a drawing stores: a dropped segment can still add a split
// point elsewhere on a segment of the outline, and where two crossings there lie at the same
// distance the exchange sort may keep the other of two points that differ in the last bits of
// the extended precision (about 1e-15 mm), which are gone once written as doubles.
bool SameVertices(const TLineEnt& a, const TLineEnt& b) {
    constexpr long double kWithin = 1e-9L;
    return std::fabs(a.st.x - b.st.x) < kWithin && std::fabs(a.st.y - b.st.y) < kWithin &&
           std::fabs(a.ed.x - b.ed.x) < kWithin && std::fabs(a.ed.y - b.ed.y) < kWithin;
}

// Dropping the segments deep inside one edge's shadow sweep must not move an outline vertex:
// the same outlines, in the same order, with the same vertices, as from every segment.
TEST(CityBlockOutlines, DroppingCoveredSegmentsKeepsEveryOutline) {
    const SiteConditions site;
    SunValues sun;
    PrepareSun(site, sun);
    for (const int buildings : {10, 50, 200})
        for (const double hour : {8.0, 9.5, 12.0, 14.5, 16.0}) {
            SCOPED_TRACE(std::to_string(buildings) + " buildings at " + std::to_string(hour));
            OutlineWorkspace covered, plain;
            std::atomic<bool> active{true};
            const std::vector<TLineEnt> edges = city_block::Edges(buildings);
            BuildShadowSegments(covered, edges, sun, hour, site.plane_height, active, SilentFeedback());
            BuildShadowSegments(plain, edges, sun, hour, site.plane_height, active, SilentFeedback());
            plain.CoveringQuads.clear();
            const std::size_t segments = covered.ChainLines.size();
            const auto a = MomentOutlines(covered, hour);
            const auto b = MomentOutlines(plain, hour);
            ASSERT_EQ(a.size(), b.size());
            ASSERT_FALSE(a.empty());
            for (std::size_t k = 0; k < a.size(); ++k) {
                ASSERT_EQ(a[k].size(), b[k].size()) << "outline " << k;
                for (std::size_t i = 0; i < a[k].size(); ++i)
                    ASSERT_TRUE(SameVertices(a[k][i], b[k][i])) << "outline " << k << " segment " << i;
            }
            if (buildings == 200) {
                // The dense block must actually lose segments, or the test shows nothing.
                OutlineWorkspace w;
                BuildShadowSegments(w, edges, sun, hour, site.plane_height, active, SilentFeedback());
                w.DropCoveredSegments();
                EXPECT_LT(w.ChainLines.size(), segments);
            }
        }
}

}  // namespace
}  // namespace velsorn
