// The counting passes of the equal-time shadow diagram: the plan of a pass, the quadrilaterals it
// paints, and the grid that owns the counts with its two forms of the pass (a plain one kept as
// the reference, and a fast threaded one with identical counts), in equal_time_grid.cpp. The
// raster it paints is in shadow_raster.h, the tracing of its counts in count_tracing.h.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "core/records.h"
#include "sun/count_tracing.h"
#include "sun/shadow_raster.h"
#include "sun/sun.h"

namespace velsorn {

// One counting pass: samples k = 1 ... n - 1 at hour = start + k * step_minutes / 60.
struct SamplePlan {
    RasterFrame frame;
    double h = 0;  // plane height, drawing units
    double start_hour = 8;
    double step_minutes = 1;
    int n = 0;
    double HourOf(int k) const { return start_hour + k * step_minutes / 60; }
};

// The corners of every quadrilateral of one sample as raster positions (four per quadrilateral),
// whether each is cast at that sample, and scratch for the source.
struct QuadSample {
    std::vector<RasterCell> corners;
    std::vector<char> present;
    std::vector<RasterCell> scratch;
};

// The quadrilaterals a counting pass paints: a fixed list whose corners move with the sun. Cast
// is called from several threads at once, for different samples, each with its own QuadSample.
class QuadSource {
public:
    virtual ~QuadSource() = default;
    virtual size_t Count() const = 0;
    // For each quadrilateral, the others that may hold it wholly, likeliest first.
    virtual const std::vector<std::vector<int>>& Holders() const = 0;
    virtual void Cast(double hour, QuadSample& out) const = 0;
};

// For each edge, the edges sharing a plan end point with it, higher ones first (at most eight):
// the quadrilaterals of those are the likely holders of its own.
std::vector<std::vector<int>> SharedEndCandidates(const std::vector<const TLineEnt*>& edges);

// Runs on the calling thread before each sample that thread counts (the progress bar, the message
// pump, the stop check); returning false ends the pass.
using SampleGate = std::function<bool(int k, double hour)>;

// Owns ShadowCounts (allocated once, for the life of the session) and the scratch of the passes.
class EqualTimeGrid {
public:
    EqualTimeGrid();
    ~EqualTimeGrid();
    EqualTimeGrid(const EqualTimeGrid&) = delete;
    EqualTimeGrid& operator=(const EqualTimeGrid&) = delete;

    ShadowCounts& Counts() { return counts_; }
    const ShadowCounts& Counts() const { return counts_; }
    ShadowRaster& Raster() { return raster_; }

    // Zeroes the counts, then per sample clears the raster, paints it and counts its box. False
    // when the gate stopped the pass.
    bool AccumulateReference(const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun, const SamplePlan& plan,
                             const SampleGate& gate);
    // The same counts: each sample's quadrilaterals (less those lying inside a neighbour's) are
    // painted into a word raster, transposed when the shadows run down the rows, and its runs
    // drained into difference grids, with `threads` threads (0: two, or one when the process may
    // run on one CPU only; at most 3, which keeps the grids within 64 MB); the gate runs on the
    // calling thread only.
    bool Accumulate(const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun, const SamplePlan& plan,
                    const SampleGate& gate, int threads = 0);
    // The fast pass over any source of quadrilaterals (the plane's shadow, a wall's shadow).
    bool AccumulateQuads(const QuadSource& source, const SamplePlan& plan, const SampleGate& gate, int threads = 0);

private:
    struct Worker;
    Worker& WorkerAt(size_t index);

    ShadowCounts counts_;
    ShadowRaster raster_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace velsorn
