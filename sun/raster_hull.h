// Shared by the painting and the fast counting pass: exact integer hulls of shadow
// quadrilaterals on raster positions, and the corners of an edge's shadow in one sample.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

#include "sun/equal_time_grid.h"
#include "sun/sun.h"

namespace velsorn::raster_detail {

// Raster positions are held this far off the raster at most, so that every product of two
// coordinate differences fits a 64-bit integer; no real extent comes near it.
constexpr long long kCellLimit = 1LL << 29;

inline long long FloorDiv(long long a, long long b) {  // b > 0
    long long q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

// The convex hull of up to four corners as two chains running down the rows: `left` bounds the
// hull's columns from below, `right` from above. Both start at the first and end at the last row.
struct HullChains {
    RasterCell left[4];
    RasterCell right[4];
    int nl = 0, nr = 0;
    long long vmin = 0, vmax = 0;
};

inline __int128 Cross(const RasterCell& o, const RasterCell& a, const RasterCell& b) {
    return static_cast<__int128>(a.row - o.row) * (b.col - o.col) -
           static_cast<__int128>(a.col - o.col) * (b.row - o.row);
}

inline HullChains BuildHull(const RasterCell* corners, int count) {
    RasterCell p[4];
    std::copy(corners, corners + count, p);
    for (int i = 1; i < count; ++i)  // insertion sort by row, then column
        for (int j = i; j > 0 && (p[j].row < p[j - 1].row || (p[j].row == p[j - 1].row && p[j].col < p[j - 1].col));
             --j)
            std::swap(p[j], p[j - 1]);
    HullChains h;
    for (int i = 0; i < count; ++i) {
        while (h.nl >= 2 && Cross(h.left[h.nl - 2], h.left[h.nl - 1], p[i]) <= 0) --h.nl;
        h.left[h.nl++] = p[i];
        while (h.nr >= 2 && Cross(h.right[h.nr - 2], h.right[h.nr - 1], p[i]) >= 0) --h.nr;
        h.right[h.nr++] = p[i];
    }
    h.vmin = p[0].row;
    h.vmax = p[count - 1].row;
    return h;
}

// Column bound of a chain on the row boundary k - 1/2 (vmin < k <= vmax). For the left chain it
// is the first column whose open square reaches right of the chain, floor(x + 1/2); for the right
// chain the last column whose open square reaches left of it, ceil(x + 1/2) - 1 (offset -1).
inline long long ChainBoundDirect(const RasterCell* pts, int n, long long k, long long offset) {
    int e = 0;
    while (e + 2 < n && pts[e + 1].row < k) ++e;
    const RasterCell& a = pts[e];
    const RasterCell& b = pts[e + 1];
    const long long dv = b.row - a.row, dx = b.col - a.col;
    return a.col + FloorDiv((2 * (k - a.row) - 1) * dx + dv + offset, 2 * dv);
}

// Calls span(row, c0, c1) for every row of the raster (0 ... M - 1) that the hull covers, with
// columns not yet clipped; each bound is evaluated directly (the plain form).
template <class Span>
void HullSpans(const RasterCell* corners, int count, long long M, Span&& span) {
    const HullChains h = BuildHull(corners, count);
    const long long r0 = std::max(h.vmin, 0LL), r1 = std::min(h.vmax, M - 1);
    if (r0 > r1) return;
    const auto left = [&](long long k) { return ChainBoundDirect(h.left, h.nl, k, 0); };
    const auto right = [&](long long k) { return ChainBoundDirect(h.right, h.nr, k, -1); };
    long long below_lo = LLONG_MAX, below_hi = LLONG_MIN;  // bounds on the boundary under the row
    if (r0 > h.vmin) {
        below_lo = left(r0);
        below_hi = right(r0);
    }
    for (long long r = r0; r <= r1; ++r) {
        long long lo = below_lo, hi = below_hi;
        if (r < h.vmax) {
            below_lo = left(r + 1);
            below_hi = right(r + 1);
            lo = std::min(lo, below_lo);
            hi = std::max(hi, below_hi);
        }
        for (int i = 0; i < count; ++i) {
            if (corners[i].row == r) {
                lo = std::min(lo, corners[i].col);
                hi = std::max(hi, corners[i].col);
            }
        }
        if (lo <= hi) span(r, lo, hi);
    }
}

// The four corners of an edge's shadow quadrilateral (st, ed, ed', st') on the raster. The same
// arithmetic as PolarPoint, with the direction's cosine and sine taken once per sample.
struct ShadowCaster {
    RasterFrame frame;
    long double h = 0, factor = 1, cos_t = 1, sin_t = 0;

    ShadowCaster(const RasterFrame& f, double plane, double hour, const SunValues& sun) : frame(f), h(plane) {
        double azimuth, F;
        SunAtHour(sun, hour, azimuth, F);
        const double theta = ShadowDirection(sun, azimuth);
        factor = F;
        if (theta != 0) {
            cos_t = std::cos(static_cast<long double>(theta));
            sin_t = std::sin(static_cast<long double>(theta));
        }
    }
    bool Casts(const TLineEnt& e) const { return e.st.z > h && e.ed.z > h; }
    void Corners(const TLineEnt& e, RasterCell out[4]) const {
        out[0] = frame.CellOf(e.st.x, e.st.y);
        out[1] = frame.CellOf(e.ed.x, e.ed.y);
        out[2] = Tip(e.ed);
        out[3] = Tip(e.st);
    }
    // Where the shadow of an end point falls; it depends on the point alone, so edges meeting at
    // a point share it.
    RasterCell Tip(const TAcadPoint& p) const {
        const long double d = (p.z - h) * factor;
        return frame.CellOf(p.x + d * cos_t, p.y + d * sin_t);
    }
};

}  // namespace velsorn::raster_detail
