// Tracing the counted grid of the equal-time diagram: the outline around the cells reaching a
// duration, the removal of a traced region, and the smoothing of an outline (count_outline.cpp).
#pragma once

#include <functional>
#include <vector>

#include "core/records.h"
#include "sun/shadow_raster.h"

namespace velsorn {

// A traced outline: its cells and, in parallel, their drawing points.
struct CountOutline {
    std::vector<RasterCell> cells;
    std::vector<TAcadPoint> points;
    bool stopped = false;         // keep_going said no; what was stored so far is kept
    bool reached_border = false;  // the walk came within one cell of the grid's edge (no cells)
};

// What a trace needs besides the counts.
struct TraceContext {
    ShadowCounts& counts;
    RasterFrame frame;
    // Runs before every step: the message pump and the stop check; false ends the trace.
    std::function<bool()> keep_going;
};

// Moore-neighbour walk around the cells whose count is at least T, counter-clockwise from the
// seed, until it comes back to the seed and would leave it the way it first did; every cell
// walked is a vertex. Gives no cells for an isolated seed (which it lowers below T), a collapsed
// spur and an outline reaching the border. The tip of a one-cell spur is walked back from and
// lowered below T.
CountOutline TraceCountOutline(TraceContext& ctx, RasterCell seed, double T);

// Removes a traced region from the counts: the band around its outline and its filled polygon,
// painted on the raster (which it clears first), are lowered below T.
void EraseTracedRegion(ShadowCounts& counts, ShadowRaster& raster, const std::vector<RasterCell>& cells, double T);

// Bridges the dents of an outline within L points, then drops collinear vertices; outlines of
// n <= L + 2 points stay as they are.
void SmoothOutline(std::vector<TAcadPoint>& points, int L);

}  // namespace velsorn
