// The ground the building stands on, as a point test: the areas enclosed by the building's
// horizontal edges, level by level, so that a courtyard enclosed by a wing of the same floors is
// left out while floors stacked on each other and wings side by side all count.
#pragma once

#include <vector>

#include "core/records.h"

namespace velsorn {

class BuildingPlan {
public:
    explicit BuildingPlan(const std::vector<TLineEnt>& BuildingEdges);

    // Inside (or on the boundary of) the plan at some level: among the closed chains of the edges
    // of one height, the ray that leaves the point across the fewest of them crosses an odd
    // number. Chains that close nothing are ignored.
    bool Holds(long double x, long double y) const;

private:
    struct Segment {
        long double x1, y1, x2, y2;
    };
    std::vector<std::vector<Segment>> levels_;
};

}  // namespace velsorn
