// The site edges a slant-plane limit is measured from, each with the line its plane rises from
// and the direction its distances are taken in; the measurement points and the conforming
// building are both built on them.
#pragma once

#include <string>
#include <vector>

#include "core/point.h"
#include "regulation/site.h"
#include "regulation/sky_rules.h"

namespace velsorn {

// One edge as a limit sees it (plan coordinates in drawing units).
struct LimitLine {
    int edge = 0;  // number of the site edge, from 1
    SiteEdgeKind kind = SiteEdgeKind::Neighbour;
    double ax = 0, ay = 0, bx = 0, by = 0;  // the edge's ends, in the site's drawing order
    double ux = 0, uy = 0;                  // outward unit normal
    double mx = 0, my = 0;                  // direction distances are taken in: the normal, or true north
    double offset = 0;                      // the plane's line lies this far outside the edge, across it
    double setback = 0;                     // the building keeps this far inside the edge
    double width = 0;                       // of what the edge faces
    // Distance from p to the plane's line along m (positive inside the site).
    double Distance(double x, double y) const { return (Across(ax, ay) + offset - Across(x, y)) / (ux * mx + uy * my); }
    // Distance of p inside the edge's own line, across it.
    double Inside(double x, double y) const { return Across(ax, ay) - Across(x, y); }
    double Across(double x, double y) const { return ux * x + uy * y; }
};

// The lines of `limit` for the site, in edge order: road edges for the road limit; neighbour,
// waterway and railway edges for the neighbour limit (the latter two relieved by half their
// width); for the north limit every edge facing true north (a road relieved by its width, a
// waterway or railway by half). north_deg is the drawing angle of true north. The outline may
// run either way round.
std::vector<LimitLine> LimitLines(const Site& site, SkyLimit limit, double north_deg);

// "" or what keeps the limit from being checked on this site with these rules.
std::string CheckLimitInputs(const Site& site, SkyLimit limit, const SkyRules& rules, double north_deg);

// Twice the signed area of the outline (positive counter-clockwise), drawing units.
double TwiceSignedArea(const std::vector<TAcadPoint>& outline);

}  // namespace velsorn
