// The measurement points of the sky-factor check: along the lines the slant-plane rules set
// outside each site edge, evenly spaced with both ends included.
#pragma once

#include <string>
#include <vector>

#include "core/point.h"
#include "regulation/site.h"
#include "regulation/sky_rules.h"

namespace velsorn {

struct SkyCheckPoint {
    SkyLimit limit = SkyLimit::Road;
    int edge = 0;        // the site edge the point belongs to, from 1
    TAcadPoint at;       // drawing coordinates, z 0
    double plane_m = 0;  // measurement plane height in metres
    std::string name;    // "道1", "隣3", "北2": the limit's mark and a running number
};

// The points from a to b (drawing units) at most `spacing` apart, evenly, both ends included.
std::vector<TAcadPoint> EvenPoints(TAcadPoint a, TAcadPoint b, double spacing);

// The points of one limit: the road's on its far-side line (moved out by the setback) between the
// points opposite the frontage's ends, at most W/2 apart; the neighbour's and the north's on the
// line rise/slope outside the boundary (16 m, 12.4 m; 4 m, 8 m), at most half (neighbour) or a
// quarter (north) of that apart. Numbered from 1 per limit, edge by edge. Stops once there are
// more than kMostSkyCheckPoints.
std::vector<SkyCheckPoint> PlaceSkyPoints(const Site& site, SkyLimit limit, const SkyRules& rules, double north_deg);

}  // namespace velsorn
