// The site of a regulation check: its closed outline and what each edge faces.
#pragma once

#include <vector>

#include "core/point.h"

namespace velsorn {

enum class SiteEdgeKind { Neighbour, Road, Waterway, Railway };

struct SiteEdge {
    SiteEdgeKind kind = SiteEdgeKind::Neighbour;
    double width_m = 0;    // of the road, waterway or railway
    double setback_m = 0;  // of the building from this edge
};

// Edge k (from 1) runs from vertex k to vertex k + 1, the last one back to the first.
struct Site {
    std::vector<TAcadPoint> outline;
    std::vector<SiteEdge> edges;
};

}  // namespace velsorn
