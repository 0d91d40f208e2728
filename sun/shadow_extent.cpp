// The extent sizes the equal-time raster, so it samples whole hours from the start hour
// whatever interval the window shows.
#include "sun/shadow_extent.h"

#include <algorithm>

#include "core/geometry.h"

namespace velsorn {

// Grows one box over the plan position of every edge end and its shadow tip at each sampled hour,
// writing the outputs only once the box is complete.
void GetSornHani(const std::vector<TLineEnt>& BuildingEdges, const SiteConditions& site, SunValues& sun, double& xmin,
                 double& ymin, double& xmax, double& ymax) {
    if (BuildingEdges.empty()) return;
    PrepareSun(site, sun);
    const long double h = site.plane_height;
    // Seeding from a real point keeps the drawing origin out of the box.
    long double x0 = BuildingEdges.front().st.x, x1 = x0;
    long double y0 = BuildingEdges.front().st.y, y1 = y0;
    const auto widen = [&](const TAcadPoint& p) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    };
    // The end hour is sampled only when a whole number of hours from the start: 8.5 to 16 stops at
    // 15.5.
    for (double t = site.start_hour; t <= site.end_hour; t += 1) {
        double azimuth, factor;
        SunAtHour(sun, t, azimuth, factor);
        const double theta = ShadowDirection(sun, azimuth);
        for (const TLineEnt& e : BuildingEdges) {
            widen(e.st);
            widen(e.ed);
            // Only ends above the plane cast; height 10 over plane 4 with factor 2 reaches 12.
            if (e.st.z > h) widen(PolarPoint(e.st, theta, (e.st.z - h) * factor));
            if (e.ed.z > h) widen(PolarPoint(e.ed, theta, (e.ed.z - h) * factor));
        }
    }
    xmin = static_cast<double>(x0);
    ymin = static_cast<double>(y0);
    xmax = static_cast<double>(x1);
    ymax = static_cast<double>(y1);
}

}  // namespace velsorn
