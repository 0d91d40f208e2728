// The region loop over a count grid, shared by the equal-time diagrams of the plan and the wall.
#include "sun/count_regions.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velsorn {
namespace {

// Seeds are taken with a small allowance below T, as the counts are whole numbers and T may be
// a quotient that lands a hair above its whole value.
constexpr double kSeedAllowance = 0.00001;

// A walk out and back along one-cell lines: its outline would be a line with no inside.
bool EnclosesNothing(const std::vector<RasterCell>& cells) {
    long long area2 = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        const RasterCell& a = cells[i];
        const RasterCell& b = cells[(i + 1) % cells.size()];
        area2 += a.col * b.row - b.col * a.row;
    }
    return area2 == 0;
}

}  // namespace

CountRegionResult TraceCountRegions(CountRegionScan& scan, const std::function<void(CountOutline&)>& found) {
    CountRegionResult res;
    const int M = std::clamp(scan.frame.M, 0, kCountGridSize);
    const double seed_level = scan.T - kSeedAllowance;
    // Counts only fall during the scan, so every cell before the last seed stays below the seed
    // level: each scan resumes just after the last seed instead of at the top.
    long long next = 0;
    const long long cells = static_cast<long long>(M) * M;
    TraceContext ctx{scan.counts, scan.frame, scan.keep_going};
    while (next < cells) {
        std::optional<RasterCell> seed;
        for (int r = static_cast<int>(next / M); r < M && !seed; ++r) {
            if (scan.keep_going && !scan.keep_going()) {
                res.end = CountRegionEnd::kStopped;
                return res;
            }
            const uint16_t* row = scan.counts.Row(r);
            for (int c = r == next / M ? static_cast<int>(next % M) : 0; c < M; ++c)
                if (row[c] >= seed_level) {
                    seed = RasterCell{c, r};
                    break;
                }
        }
        if (!seed) break;
        if (res.outlines >= scan.region_limit) {
            res.end = CountRegionEnd::kLimit;
            return res;
        }
        CountOutline o = TraceCountOutline(ctx, *seed, scan.T);
        if (o.stopped) {
            res.end = CountRegionEnd::kStopped;
            return res;
        }
        if (o.reached_border) {
            res.end = CountRegionEnd::kBorder;
            return res;
        }
        if (!o.cells.empty()) EraseTracedRegion(scan.counts, scan.raster, o.cells, scan.T);
        // The seed goes below the seed level whatever the trace and the erasure left of it.
        uint16_t& s = scan.counts.At(static_cast<int>(seed->row), static_cast<int>(seed->col));
        if (s >= seed_level) s = static_cast<uint16_t>(std::clamp(std::ceil(seed_level) - 1, 0.0, 65535.0));
        next = seed->row * M + seed->col + 1;
        if (o.cells.empty() || EnclosesNothing(o.cells)) {
            ++res.too_thin;
            continue;
        }
        ++res.outlines;
        found(o);
    }
    res.end = CountRegionEnd::kDone;
    return res;
}

}  // namespace velsorn
