// Building the end-point hash and sizing the uniform grid of the outline operations.
#include "core/outline_index.h"

#include "core/tolerances.h"

namespace velsorn::outline_detail {

// A single NaN, infinite or over-limit coordinate rejects the whole list; an empty list passes.
bool AllIndexable(const std::vector<TLineEnt>& segments) {
    for (const TLineEnt& s : segments)
        if (!Indexable(s.st) || !Indexable(s.ed)) return false;
    return true;
}

// In doubles: the cells only have to grow with v (rounding to a double and a product by a positive
// number never turn an order round), and this is the hot part of every build and search.
std::int64_t EndPointIndex::Cell(long double v) {
    constexpr double kPerUnit = static_cast<double>(1 / (10 * kCoincide));
    return static_cast<std::int64_t>(std::floor(static_cast<double>(v) * kPerUnit));
}

bool EndPointIndex::Build(const std::vector<TLineEnt>& segments) {
    entries_.clear();
    // The entries are already cleared, so after a failure AnyNear finds nothing.
    if (!AllIndexable(segments)) return false;
    entries_.reserve(segments.size() * 2);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const int seg = static_cast<int>(i);
        entries_.push_back({Cell(segments[i].st.x), Cell(segments[i].st.y), seg, false});
        entries_.push_back({Cell(segments[i].ed.x), Cell(segments[i].ed.y), seg, true});
    }
    // AnyNear's binary search needs this order: column first, then row, so one column's rows are
    // contiguous.
    std::sort(entries_.begin(), entries_.end(), Less{});
    return true;
}

void UniformGrid::Cover(long double xmin, long double ymin, long double xmax, long double ymax, long double cell,
                        std::int64_t maxCells) {
    x0 = xmin;
    y0 = ymin;
    const long double extent = std::max(xmax - xmin, ymax - ymin);
    size = std::max(cell, extent / static_cast<long double>(maxCells));
    if (!(size > 0)) size = 1;
    nx = std::clamp<std::int64_t>(static_cast<std::int64_t>((xmax - xmin) / size) + 1, 1, maxCells + 1);
    ny = std::clamp<std::int64_t>(static_cast<std::int64_t>((ymax - ymin) / size) + 1, 1, maxCells + 1);
}

}  // namespace velsorn::outline_detail
