// The end points of a list of segments sorted by cells ten times the coincidence tolerance wide:
// the pairs of ends that may be the same point come out of one sweep, with no search per end.
// Every decision is still made by the callers' exact predicates.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/outline_index.h"
#include "core/records.h"
#include "core/tolerances.h"

namespace velsorn::outline_detail {

class SortedEnds {
public:
    // End e is the start (e even) or the end (e odd) of segment e / 2. The segments must be
    // indexable (AllIndexable) and stay unchanged while the ends are used.
    void Build(const std::vector<TLineEnt>& s) {
        s_ = &s;
        const std::size_t n = s.size();
        long double magnitude = 0;
        cells_.resize(2 * n);
        for (std::uint32_t e = 0; e < 2 * n; ++e) {
            const TAcadPoint& p = End(e);
            magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
            cells_[e] = {Cell(p.x), Cell(p.y), e};
        }
        // Two ends that are the same point lie at most reach_ cells apart in x and in y: a tenth
        // of a cell, and the rounding to doubles of the largest coordinate.
        const long double drift = 0.1L + magnitude * 1e4L * 4.5e-16L + 1e-6L;
        reach_ = 1 + static_cast<std::int64_t>(drift);
        std::sort(cells_.begin(), cells_.end(), Less);
    }

    const TAcadPoint& End(std::uint32_t e) const { return e % 2 ? (*s_)[e / 2].ed : (*s_)[e / 2].st; }

    // Calls pair(e, o) for every two ends of different segments that are the same point, both
    // ways round; in no particular order.
    template <class Pair>
    void ForEachSamePair(Pair&& pair) const {
        const std::size_t m = cells_.size();
        // For each offset of columns a cursor that only moves on.
        std::vector<std::size_t> cursor(static_cast<std::size_t>(2 * reach_ + 1), 0);
        for (std::size_t a = 0; a < m;) {
            const std::int64_t cx = cells_[a].cx, cy = cells_[a].cy;
            std::size_t b = a;
            while (b < m && cells_[b].cx == cx && cells_[b].cy == cy) ++b;
            for (std::int64_t dx = -reach_; dx <= reach_; ++dx) {
                std::size_t& c = cursor[static_cast<std::size_t>(dx + reach_)];
                const std::int64_t col = cx + dx, low = cy - reach_, high = cy + reach_;
                while (c < m && (cells_[c].cx < col || (cells_[c].cx == col && cells_[c].cy < low))) ++c;
                for (std::size_t f = c; f < m && cells_[f].cx == col && cells_[f].cy <= high; ++f)
                    for (std::size_t k = a; k < b; ++k) {
                        const std::uint32_t e = cells_[k].e, o = cells_[f].e;
                        if (e / 2 != o / 2 && SamePoint2D(End(e), End(o), kCoincide)) pair(e, o);
                    }
            }
            a = b;
        }
    }

    // Calls fn(end) for every end that may be the same point as p (and some others).
    template <class Fn>
    void ForEachNear(TAcadPoint p, Fn&& fn) const {
        if (!Indexable(p)) return;  // the same point as no end
        const std::int64_t cx = Cell(p.x), cy = Cell(p.y);
        for (std::int64_t col = cx - reach_; col <= cx + reach_; ++col) {
            auto it = std::lower_bound(cells_.begin(), cells_.end(), Entry{col, cy - reach_, 0}, Less);
            for (; it != cells_.end() && it->cx == col && it->cy <= cy + reach_; ++it) fn(it->e);
        }
    }

private:
    struct Entry {
        std::int64_t cx, cy;
        std::uint32_t e;
    };
    static bool Less(const Entry& a, const Entry& b) {
        if (a.cx != b.cx) return a.cx < b.cx;
        if (a.cy != b.cy) return a.cy < b.cy;
        return a.e < b.e;
    }
    // In doubles, as the end-point index has them: the cells only have to grow with v.
    static std::int64_t Cell(long double v) {
        constexpr double kPerUnit = static_cast<double>(1 / (10 * kCoincide));
        return static_cast<std::int64_t>(std::floor(static_cast<double>(v) * kPerUnit));
    }

    const std::vector<TLineEnt>* s_ = nullptr;
    std::vector<Entry> cells_;
    std::int64_t reach_ = 1;
};

}  // namespace velsorn::outline_detail
