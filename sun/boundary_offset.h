// The line at a fixed distance outside closed site outlines: the border of every point within that
// distance of the areas they enclose, with round corners as bulges and inward corners sharp.
#pragma once

#include <vector>

#include "core/point.h"
#include "core/records.h"

namespace velsorn {

// One vertex of a closed light-weight polyline: position and the bulge of the span it starts.
struct OffsetVertex {
    TAcadPoint at;
    double bulge = 0;
};

// Each outline is a closed chain of segments, end to start, in either direction. The result
// holds one closed loop per border: the outer border of each group of outlines whose lines
// meet runs counter-clockwise, the border of a pocket left more than `distance` from every
// outline runs clockwise. Collinear pieces are joined, so no zero-length span is left.
// Empty when distance is not positive or no outline encloses an area; `ok` false when the
// border could not be closed.
std::vector<std::vector<OffsetVertex>> OffsetOutlines(const std::vector<std::vector<TLineEnt>>& outlines,
                                                      long double distance, bool* ok = nullptr);

}  // namespace velsorn
