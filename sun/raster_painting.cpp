// Painting shadows onto the one-bit equal-time raster. Painting works on integer raster positions
// with exact integer arithmetic, so the plain and the fast counting passes agree cell for cell.
#include "sun/equal_time_grid.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/geometry.h"
#include "sun/raster_hull.h"

namespace velsorn {

using namespace raster_detail;

void ShadowRaster::Reset(int M) {
    size_ = std::clamp(M, 0, kCountGridSize);
    // Rounded up to whole bytes: 10 columns take 2 bytes, and the 6 spare bits stay set because
    // PaintSpan clips to size_.
    row_bytes_ = (size_ + 7) / 8;
    // A set bit is an unpainted pixel; painting clears bits, so overlapping shapes can be painted
    // in any order.
    bytes_.assign(static_cast<size_t>(row_bytes_) * size_, 0xFF);
}

void ShadowRaster::Clear() { std::fill(bytes_.begin(), bytes_.end(), uint8_t{0xFF}); }

// Both column ends are included, and whatever lies off the raster is clipped here, so callers may
// pass unclipped spans.
void ShadowRaster::PaintSpan(long long r, long long c0, long long c1) {
    if (r < 0 || r >= size_) return;
    c0 = std::max(c0, 0LL);
    c1 = std::min(c1, static_cast<long long>(size_) - 1);
    if (c0 > c1) return;
    uint8_t* row = bytes_.data() + static_cast<size_t>(r) * row_bytes_;
    const long long b0 = c0 >> 3, b1 = c1 >> 3;
    // Column 0 is the highest bit of its byte. For columns 3 to 12, head is 0x1F in byte 0 and
    // tail is 0xF8 in byte 1.
    const uint8_t head = static_cast<uint8_t>(0xFF >> (c0 & 7));        // pixels c0 ... end of byte
    const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - (c1 & 7)));  // start of byte ... c1
    // Within one byte the masks must be intersected: columns 2 to 5 give 0x3F & 0xFC = 0x3C.
    // Applied one after the other they would clear the whole byte.
    if (b0 == b1) {
        row[b0] &= static_cast<uint8_t>(~(head & tail));
    } else {
        row[b0] &= static_cast<uint8_t>(~head);
        if (b1 > b0 + 1) std::memset(row + b0 + 1, 0, static_cast<size_t>(b1 - b0 - 1));
        row[b1] &= static_cast<uint8_t>(~tail);
    }
}

RasterCell RasterFrame::CellOf(long double x, long double y) const {
    const long long c = RoundToInt((x - x0) / s);
    // Rows run against y: y0 + s falls in row M - 1, while y0 itself falls in row M, just off the
    // raster.
    const long long r = M - RoundToInt((y - y0) / s);
    return {std::clamp(c, -kCellLimit, kCellLimit), std::clamp(r, -kCellLimit, kCellLimit)};
}

TAcadPoint RasterFrame::PointOf(long long row, long long col) const {
    return SetPoint(x0 + (col + 0.5L) * s, y0 + static_cast<long double>(M - row) * s, 0);
}

void PaintConvexHull(ShadowRaster& raster, const RasterCell* corners, int count) {
    // BuildHull has room for four corners. It sorts them itself, so their order does not matter,
    // and one or two corners paint a point or a line.
    if (count <= 0 || count > 4) return;
    HullSpans(corners, count, raster.Size(),
              [&](long long r, long long c0, long long c1) { raster.PaintSpan(r, c0, c1); });
}

void PaintPolyline(ShadowRaster& raster, const std::vector<RasterCell>& cells) {
    // A single cell has no segment, so it is painted as a point; the loop below then does nothing.
    if (cells.size() == 1) PaintConvexHull(raster, cells.data(), 1);
    for (size_t i = 1; i < cells.size(); ++i) PaintConvexHull(raster, &cells[i - 1], 2);
}

void PaintPolygon(ShadowRaster& raster, const std::vector<RasterCell>& cells) {
    const size_t n = cells.size();
    if (n == 0) return;
    PaintPolyline(raster, cells);
    // PaintPolyline leaves the side from the last cell back to the first open. The scan below
    // leaves out centres on a side, so this side has to be painted too.
    const RasterCell closing[2] = {cells.back(), cells.front()};
    PaintConvexHull(raster, closing, 2);
    // Centres strictly inside by the even-odd rule; centres on a side are the outline's already.
    long long rmin = LLONG_MAX, rmax = LLONG_MIN;
    for (const RasterCell& c : cells) {
        rmin = std::min(rmin, c.row);
        rmax = std::max(rmax, c.row);
    }
    rmin = std::max(rmin, 0LL);
    rmax = std::min(rmax, static_cast<long long>(raster.Size()) - 1);
    struct Crossing {
        long long num, den;  // x = num / den, den > 0
    };
    std::vector<Crossing> xs;
    for (long long r = rmin; r <= rmax; ++r) {
        xs.clear();
        for (size_t i = 0; i < n; ++i) {
            RasterCell a = cells[i], b = cells[(i + 1) % n];
            if (a.row > b.row) std::swap(a, b);
            // The lower row counts and the upper does not, so a vertex between two sides going the
            // same way is met once and a level side never. Each row thus gets an even number of
            // crossings.
            if (!(a.row <= r && r < b.row)) continue;
            const long long dv = b.row - a.row;
            xs.push_back({a.col * dv + (r - a.row) * (b.col - a.col), dv});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) {
            // Fractions are compared by cross products, which keeps the order because den > 0; 128
            // bits are needed as num is already a product.
            return static_cast<__int128>(p.num) * q.den < static_cast<__int128>(q.num) * p.den;
        });
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // First whole column right of the left crossing and last one left of the right
            // crossing: 7/2 and 19/2 give 4 to 9, while 3 and 9 give 4 to 8. If none lies between,
            // c0 > c1 and PaintSpan does nothing.
            const long long c0 = FloorDiv(xs[i].num, xs[i].den) + 1;
            const long long c1 = -FloorDiv(-xs[i + 1].num, xs[i + 1].den) - 1;
            raster.PaintSpan(r, c0, c1);
        }
    }
}

bool RasterizeShadow(const RasterFrame& frame, ShadowRaster& raster, ShadowBox& box, double h, double hour,
                     const std::vector<TLineEnt>& BuildingEdges, const SunValues& sun) {
    // On this refusal neither raster nor box is touched. The raster is not cleared on success
    // either, so shadows add to what is already painted.
    if (BuildingEdges.empty() || !(frame.s > 0)) return false;
    const ShadowCaster caster(frame, h, hour, sun);
    // The box starts from a real cell, even if that edge casts nothing, so it can reach beyond the
    // painted area.
    const RasterCell first = frame.CellOf(BuildingEdges.front().st.x, BuildingEdges.front().st.y);
    long long cmin = first.col, cmax = first.col, rmin = first.row, rmax = first.row;
    RasterCell q[4];
    for (const TLineEnt& e : BuildingEdges) {
        if (!caster.Casts(e)) continue;
        caster.Corners(e, q);
        PaintConvexHull(raster, q, 4);
        for (const RasterCell& c : q) {
            cmin = std::min(cmin, c.col);
            cmax = std::max(cmax, c.col);
            rmin = std::min(rmin, c.row);
            rmax = std::max(rmax, c.row);
        }
    }
    const long long m = frame.M;
    // The differing clamp ranges make a box wholly off the raster come out empty: with m = 100,
    // columns 120 to 150 give colMin 100 and colMax 99, and -20 to -5 give 0 and -1.
    box.colMin = static_cast<int>(std::clamp(cmin, 0LL, m));
    box.rowMin = static_cast<int>(std::clamp(rmin, 0LL, m));
    box.colMax = static_cast<int>(std::clamp(cmax, -1LL, m - 1));
    box.rowMax = static_cast<int>(std::clamp(rmax, -1LL, m - 1));
    return true;
}

}  // namespace velsorn
