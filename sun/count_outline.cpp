// Outlines of the equal-time counts: the boundary trace around the cells that reach a threshold,
// the erasure of a traced region by painting it, and the smoothing of an outline.
#include "sun/equal_time_grid.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/geometry.h"
#include "core/tolerances.h"

namespace velsorn {

namespace {

constexpr int kStepRow[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepCol[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

uint16_t LoweredCount(double T) {
    const double v = std::floor(T) - 1;
    return static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
}

int CountAt(const ShadowCounts& counts, int M, long long r, long long c) {
    if (r < 0 || c < 0 || r >= M || c >= M) return 0;
    return counts.At(static_cast<int>(r), static_cast<int>(c));
}

// Counter-clockwise angle at `vertex` from the direction to `from` to the direction to `to`.
double TurnAngle(TAcadPoint from, TAcadPoint vertex, TAcadPoint to) {
    double d = static_cast<double>(Angle2D(vertex, to) - Angle2D(vertex, from));
    while (d < 0) d += static_cast<double>(2 * kPi);
    while (d >= static_cast<double>(2 * kPi)) d -= static_cast<double>(2 * kPi);
    return d;
}

}  // namespace

CountOutline TraceCountOutline(TraceContext& ctx, RasterCell seed, double T) {
    CountOutline out;
    out.cells.reserve(1000);
    out.points.reserve(1000);
    const int M = ctx.frame.M;
    const auto at = [&](RasterCell c) { return CountAt(ctx.counts, M, c.row, c.col); };
    const auto lower = [&](RasterCell c) {
        ctx.counts.At(static_cast<int>(c.row), static_cast<int>(c.col)) = LoweredCount(T);
    };
    const auto clear = [&] {
        out.cells.clear();
        out.points.clear();
    };
    // The first way on from a cell, searching counter-clockwise after the way back.
    const auto way_on = [&](RasterCell c, int back) {
        for (int i = 1; i <= 8; ++i) {
            const int d = (back + i) % 8;
            if (at({c.col + kStepCol[d], c.row + kStepRow[d]}) >= T) return d;
        }
        return -1;
    };
    RasterCell cur = seed;
    int back = 0;
    int first = -1;  // the way the walk left the seed
    // A walk that never comes back to its seed ends after visiting every (cell, direction) state.
    long long budget = 8LL * M * M + 8;
    for (;;) {
        if (ctx.keep_going && !ctx.keep_going()) {
            out.stopped = true;
            return out;
        }
        out.cells.push_back(cur);
        out.points.push_back(ctx.frame.PointOf(cur.row, cur.col));
        const int p = way_on(cur, back);
        if (first < 0) first = p;
        if (p < 0) {  // only the seed can be isolated: every later cell has the one before it
            clear();
            lower(cur);
            return out;
        }
        if (p == back && out.cells.size() >= 2) {
            if (at(cur) >= T) lower(cur);
            out.cells.resize(out.cells.size() - 2);
            out.points.resize(out.points.size() - 2);
        }
        cur = {cur.col + kStepCol[p], cur.row + kStepRow[p]};
        back = (p + 4) % 8;
        if (cur.row < 1 || cur.col < 1 || cur.row >= M - 2 || cur.col >= M - 2) {
            clear();
            out.reached_border = true;
            return out;
        }
        // Back at the seed the walk is closed when it would leave the way it first left; a seed
        // that joins two parts of the region only diagonally is passed on to walk the other part.
        if (cur == seed) {
            const int next = way_on(cur, back);
            if (next < 0 || next == first) return out;
        }
        if (--budget < 0) {
            clear();
            return out;
        }
    }
}

void EraseTracedRegion(ShadowCounts& counts, ShadowRaster& raster, const std::vector<RasterCell>& cells, double T) {
    const int M = raster.Size();
    if (cells.empty() || M == 0) return;
    const uint16_t low = LoweredCount(T);
    long long r0 = LLONG_MAX, r1 = LLONG_MIN, c0 = LLONG_MAX, c1 = LLONG_MIN;
    for (const RasterCell& c : cells) {
        r0 = std::min(r0, c.row);
        r1 = std::max(r1, c.row);
        c0 = std::min(c0, c.col);
        c1 = std::max(c1, c.col);
    }
    const int rb = static_cast<int>(std::max(r0, 0LL)), re = static_cast<int>(std::min(r1, M - 1LL));
    const int cb = static_cast<int>(std::max(c0, 0LL)), ce = static_cast<int>(std::min(c1, M - 1LL));
    raster.Clear();
    PaintPolyline(raster, cells);
    for (int r = std::max(rb, 1); r <= std::min(re, M - 2); ++r)
        for (int c = cb; c <= ce; ++c) {
            if (!raster.IsShadow(r, c)) continue;
            for (int d = 0; d < 8; ++d) {
                const int rr = r + kStepRow[d], cc = c + kStepCol[d];
                if (cc < 0 || cc >= M) continue;
                if (counts.At(rr, cc) >= T) counts.At(rr, cc) = low;
            }
        }
    PaintPolygon(raster, cells);
    for (int r = rb; r <= re; ++r)
        for (int c = cb; c <= ce; ++c)
            if (raster.IsShadow(r, c) && counts.At(r, c) >= T) counts.At(r, c) = low;
}

void SmoothOutline(std::vector<TAcadPoint>& points, int L) {
    const int n = static_cast<int>(points.size());
    if (L < 1 || n <= L + 2) return;
    std::vector<TAcadPoint> ext(points);
    ext.insert(ext.end(), points.begin(), points.begin() + L);
    const int H = n + L - 1;
    // The point before p0 on the closed outline, so the first bend is judged like every other.
    TAcadPoint prev = points[n - 1];
    const double right_angle = static_cast<double>(kPi / 2);
    std::vector<TAcadPoint> result;
    int f = 0;
    for (;;) {
        result.push_back(ext[f]);
        double best = static_cast<double>(2 * kPi);
        int step = 1;
        for (int j = 1; j <= L; ++j) {
            const double a = TurnAngle(prev, ext[f], ext[f + j]);
            if (a >= right_angle && a < best) {
                best = a;
                step = j;
            }
        }
        prev = ext[f];
        if (f + step + L >= H) break;
        f += step;
    }
    std::vector<TAcadPoint> kept;
    const size_t k = result.size();
    for (size_t i = 0; i < k; ++i) {
        if (i > 0 && i + 1 < k && AreCollinear(result[i - 1], result[i], result[i], result[i + 1])) continue;
        kept.push_back(result[i]);
    }
    points = std::move(kept);
}

}  // namespace velsorn
