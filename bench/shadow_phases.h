// The shadow pipeline of one moment through the same steps as TraceShadowOutlines, each phase
// timed (CPU time): casting, merging, splitting, duplicates, tracing and the inner and dangling clean-up.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <ctime>
#include <vector>

#include "core/outline.h"
#include "sun/shadow.h"

namespace velsorn::bench {

struct ShadowPhases {
    double cast = 0, merge = 0, split = 0, duplicates = 0, trace = 0, inner = 0, dangling = 0;  // seconds
    double segments = 0, pieces = 0, outlines = 0;                                              // summed over moments
    std::size_t mostPieces = 0;  // largest SplitLines of one moment
    int failed = 0;              // traces that failed with segments left
    double Total() const { return cast + merge + split + duplicates + trace + inner + dangling; }
};

// CPU time of this thread in seconds: steadier than the wall clock when other programs share the
// cores.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Adds the CPU time `run` takes to `total`, in seconds.
template <class F>
void Timed(double& total, F&& run) {
    const double start = ThreadSeconds();
    run();
    total += ThreadSeconds() - start;
}

inline void RunMomentPhases(OutlineWorkspace& ws, const std::vector<TLineEnt>& edges, const SunValues& sun, double hour,
                            long double h, ShadowPhases& p, bool cover = true) {
    std::atomic<bool> active{true};
    Timed(p.cast, [&] { BuildShadowSegments(ws, edges, sun, hour, h, active, SilentFeedback()); });
    if (!cover) ws.CoveringQuads.clear();
    p.segments += static_cast<double>(ws.ChainLines.size());
    Timed(p.merge, [&] {
        ws.DropCoveredSegments();
        ws.MergeOverlappingSegments(false);
        ws.ComputeChainSpan();
        ws.ChainSpan *= 1000;
    });
    Timed(p.split, [&] {
        ws.SplitLines.clear();
        ws.SplitAtIntersections();
    });
    Timed(p.duplicates, [&] { ws.RemoveDuplicateSegments(); });
    p.pieces += static_cast<double>(ws.SplitLines.size());
    p.mostPieces = std::max(p.mostPieces, ws.SplitLines.size());
    Timed(p.dangling, [&] { ws.RemoveDanglingSegmentsRepeatedly(0); });
    for (;;) {
        bool ok = false;
        Timed(p.trace, [&] {
            ws.ComputeMinCorner();
            ws.TracePredecessor = ws.MinCorner;
            ws.TraceStart = ws.FindTraceStart();
            ws.ChainLines.clear();
            ok = ws.TraceOuterOutline(false);
        });
        if (!ok) {
            p.failed += ws.SplitLines.size() > 3;
            break;
        }
        ++p.outlines;
        Timed(p.inner, [&] { ws.RemoveInnerSegments(); });
        Timed(p.dangling, [&] {
            if (ws.SplitLines.size() > 3) ws.RemoveDanglingSegmentsRepeatedly(3);
            else ws.RemoveDanglingSegments();
        });
        if (ws.SplitLines.size() < 3) break;
    }
}

}  // namespace velsorn::bench
