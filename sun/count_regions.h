// The region loop of the equal-time diagrams: every region of cells whose count reaches a
// threshold is found from the top row down, traced, erased from the counts and handed to the
// caller, until no such cell is left. The plan and the wall diagram both draw through it.
#pragma once

#include <functional>

#include "sun/equal_time_grid.h"

namespace velsorn {

// Far more regions than any drawing gives; only pathological counts meet it, and the caller
// says so instead of stopping silently.
inline constexpr int kCountRegionLimit = 5000;

struct CountRegionScan {
    ShadowCounts& counts;
    ShadowRaster& raster;  // scratch of the erasure, sized to frame.M
    RasterFrame frame;
    double T = 0;  // the threshold: a cell belongs to a region when its count is at least T
    // Runs before every seed row and every trace step: the message pump and the stop check;
    // false ends the scan.
    std::function<bool()> keep_going;
    int region_limit = kCountRegionLimit;  // outlines handed over before the scan gives up
};

enum class CountRegionEnd {
    kDone,     // no cell at or above T is left
    kStopped,  // keep_going said no
    kBorder,   // a region reaches within one cell of the grid's edge; its outline is not drawn
    kLimit,    // region_limit outlines were handed over and cells at or above T are left
};

struct CountRegionResult {
    CountRegionEnd end = CountRegionEnd::kDone;
    int outlines = 0;  // handed to the caller
    int too_thin = 0;  // regions erased without an outline: single cells and collapsed spurs
};

// Scans the counts for the first cell at or above T (row-major, top row first), traces its
// region, erases it and hands its outline to `found` (which may smooth and draw it); a region too
// thin to outline is erased and the scan goes on. Each seed is lowered below T after its pass, so
// every pass moves the scan on and no seed comes twice. Cells of every region that `found` gets
// are below T afterwards.
CountRegionResult TraceCountRegions(CountRegionScan& scan, const std::function<void(CountOutline&)>& found);

}  // namespace velsorn
