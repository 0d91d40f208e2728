// Small sites for the sky-factor check's tests: rectangles in drawing units with chosen edges
// facing roads.
#pragma once

#include "regulation/site.h"
#include "regulation/sky_rules.h"

namespace velsorn::sky_sites {

// A w × d metre rectangle from the origin, drawn counter-clockwise from its south-west corner:
// edge 1 south, 2 east, 3 north, 4 west; every edge a neighbour.
inline Site Rectangle(double w_m, double d_m) {
    Site s;
    s.vertices = {{0, 0, 0}, {w_m * 1000, 0, 0}, {w_m * 1000, d_m * 1000, 0}, {0, d_m * 1000, 0}};
    s.edges.assign(4, SiteEdge{});
    return s;
}

inline Site WithRoad(Site s, int edge, double width_m, double setback_m = 0) {
    s.edges[edge - 1] = {SiteEdgeKind::Road, width_m, setback_m};
    return s;
}

// Residential numbers: road 1.25 within L, neighbour 20 m + 1.25, north 5 m + 1.25.
inline SkyRules Residential(double distance_m = 20, double absolute_m = 0) {
    SkyRules r;
    r.road = {true, 1.25, 0, distance_m};
    r.neighbour = {true, 1.25, 20, 0};
    r.north = {true, 1.25, 5, 0};
    r.absolute_m = absolute_m;
    return r;
}

}  // namespace velsorn::sky_sites
