// Spatial indexes behind the outline operations: end points hashed in cells twice the
// coincidence tolerance wide, and a uniform grid that lists the cells near a segment.
// Both only narrow down candidates; every decision is still made by the exact predicates.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/limits.h"
#include "core/records.h"
#include "core/tolerances.h"

namespace velsorn::outline_detail {

// Coordinates beyond this are not hashed; the operations then fall back to the plain loops.
inline constexpr long double kIndexLimit = kMaxBuildingCoordinate;

inline bool Indexable(TAcadPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kIndexLimit && std::fabs(p.y) <= kIndexLimit;
}

bool AllIndexable(const std::vector<TLineEnt>& segments);

// End points in cells ten times the coincidence tolerance wide: the square of the tolerance
// around a point meets one or two columns of cells, usually one.
class EndPointIndex {
public:
    // False when an end point cannot be hashed.
    bool Build(const std::vector<TLineEnt>& segments);

    // Calls fn(segment, atEnd) for every end point that may be the same point as p (and some
    // that are not); stops as soon as fn returns true and then returns true.
    template <class Fn>
    bool AnyNear(TAcadPoint p, Fn&& fn) const {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 2 * kIndexLimit ||
            std::fabs(p.y) > 2 * kIndexLimit)
            return false;  // the same point as nothing that was hashed
        // Only the cells that the square of the tolerance (with room for rounding) around p meets:
        // one or two columns, each searched once.
        constexpr long double kNear = 1.5L * kCoincide;
        const std::int64_t x0 = Cell(p.x - kNear), x1 = Cell(p.x + kNear);
        const std::int64_t y0 = Cell(p.y - kNear), y1 = Cell(p.y + kNear);
        for (std::int64_t x = x0; x <= x1; ++x) {
            auto it = std::lower_bound(entries_.begin(), entries_.end(), Entry{x, y0, 0, false}, Less{});
            for (; it != entries_.end() && it->cx == x && it->cy <= y1; ++it)
                if (fn(it->seg, it->atEnd)) return true;
        }
        return false;
    }

private:
    struct Entry {
        std::int64_t cx, cy;
        int seg;
        bool atEnd;
    };
    struct Less {
        bool operator()(const Entry& a, const Entry& b) const {
            if (a.cx != b.cx) return a.cx < b.cx;
            if (a.cy != b.cy) return a.cy < b.cy;
            if (a.seg != b.seg) return a.seg < b.seg;
            return a.atEnd < b.atEnd;
        }
    };
    static std::int64_t Cell(long double v);
    std::vector<Entry> entries_;
};

// A uniform grid of square cells over a rectangle; indices outside it are clamped to its border,
// which keeps "a point lies in a cell that a nearby segment was listed in" true.
struct UniformGrid {
    long double x0 = 0, y0 = 0, size = 1;
    std::int64_t nx = 1, ny = 1;

    // Covers [xmin, xmax] x [ymin, ymax] with cells of about `size`, at most maxCells per side.
    void Cover(long double xmin, long double ymin, long double xmax, long double ymax, long double size,
               std::int64_t maxCells);
    std::int64_t Col(long double x) const { return Index(x - x0, nx); }
    std::int64_t Row(long double y) const { return Index(y - y0, ny); }
    std::size_t CellCount() const { return static_cast<std::size_t>(nx * ny); }
    std::size_t CellOf(std::int64_t col, std::int64_t row) const { return static_cast<std::size_t>(row * nx + col); }

    // Calls fn(cell) for every cell holding a point within `slack` (in x and in y) of the segment
    // a-b, and for some others. slack must exceed the rounding of the coordinates.
    template <class Fn>
    void ForEachCellNear(TAcadPoint a, TAcadPoint b, long double slack, Fn&& fn) const {
        const long double ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
        const long double dx = b.x - a.x, dy = b.y - a.y;
        const long double wide = 1.5L * slack;
        const std::int64_t r0 = Row(ylo - slack), r1 = Row(yhi + slack);
        for (std::int64_t r = r0; r <= r1; ++r) {
            long double xlo = std::min(a.x, b.x), xhi = std::max(a.x, b.x);
            if (dy != 0) {
                // The part of the segment within the row's band, the band widened by the slack.
                const long double lo = r == 0 ? ylo : y0 + static_cast<long double>(r) * size - wide;
                const long double hi = r == ny - 1 ? yhi : y0 + static_cast<long double>(r + 1) * size + wide;
                const long double t1 = std::clamp((lo - a.y) / dy, 0.0L, 1.0L);
                const long double t2 = std::clamp((hi - a.y) / dy, 0.0L, 1.0L);
                const long double xa = a.x + t1 * dx, xb = a.x + t2 * dx;
                xlo = std::min(xa, xb);
                xhi = std::max(xa, xb);
            }
            const std::int64_t c0 = Col(xlo - wide), c1 = Col(xhi + wide);
            for (std::int64_t c = c0; c <= c1; ++c) fn(CellOf(c, r));
        }
    }

private:
    std::int64_t Index(long double offset, std::int64_t n) const {
        const long double q = std::floor(offset / size);
        if (!(q >= 0)) return 0;
        if (q >= static_cast<long double>(n - 1)) return n - 1;
        return static_cast<std::int64_t>(q);
    }
};

// Segment lists per grid cell, in ascending segment order (compressed rows).
class CellLists {
public:
    template <class ForEachCellOf>
    void Build(std::size_t cells, std::size_t items, ForEachCellOf&& forEachCellOf) {
        start_.assign(cells + 1, 0);
        for (std::size_t i = 0; i < items; ++i) forEachCellOf(i, [&](std::size_t c) { ++start_[c + 1]; });
        for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
        items_.resize(start_[cells]);
        std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t i = 0; i < items; ++i)
            forEachCellOf(i, [&](std::size_t c) { items_[fill[c]++] = static_cast<int>(i); });
    }
    const int* begin(std::size_t cell) const { return items_.data() + start_[cell]; }
    const int* end(std::size_t cell) const { return items_.data() + start_[cell + 1]; }

private:
    std::vector<std::size_t> start_;
    std::vector<int> items_;
};

}  // namespace velsorn::outline_detail
