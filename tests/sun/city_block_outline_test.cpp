// The indexed outline operations against their plain forms on the shadows of generated city
// blocks, in the order of the hourly diagram: every outline of the moment, step by step, to the bit.
#include <gtest/gtest.h>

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
    t.Step("merge", [](auto& w) { w.MergeOverlappingSegments(false); return true; },
           [](auto& w) { reference::MergeOverlappingSegments(w, false); return true; });
    t.Step("span", [](auto& w) { w.ComputeChainSpan(); w.ChainSpan *= 1000; return true; },
           [](auto& w) { reference::ComputeChainSpan(w); w.ChainSpan *= 1000; return true; });
    t.Step("split", [](auto& w) { w.SplitAtIntersections(); return true; },
           [](auto& w) { reference::SplitAtIntersections(w); return true; });
    t.Step("duplicates", [](auto& w) { w.RemoveDuplicateSegments(); return true; },
           [](auto& w) { reference::RemoveDuplicateSegments(w); return true; });
    t.Step("every loose end", [](auto& w) { w.RemoveDanglingSegmentsRepeatedly(0); return true; },
           [](auto& w) { return outline_twin::PlainDanglingRepeatedly(w, 0); });
    int outlines = 0;
    while (t.fast().SplitLines.size() >= 3 && !::testing::Test::HasFailure()) {
        bool traced = false;
        t.Step("trace", [&](auto& w) { return traced = Start(w) && w.TraceOuterOutline(false); },
               [](auto& w) { return Start(w) && reference::TraceOuterOutline(w, false); });
        if (!traced) break;
        ++outlines;
        t.Step("inner", [](auto& w) { w.RemoveInnerSegments(); return true; },
               [](auto& w) { reference::RemoveInnerSegments(w); return true; });
        t.Step("dangling", [](auto& w) { w.RemoveDanglingSegmentsRepeatedly(3); return true; },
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

}  // namespace
}  // namespace velsorn
