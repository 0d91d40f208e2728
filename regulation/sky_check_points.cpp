// Placing the sky-factor check's measurement points along each limit's lines.
#include "regulation/sky_check_points.h"

#include <cmath>

#include "core/limits.h"
#include "regulation/sky_limit_lines.h"

namespace velsorn {

std::vector<TAcadPoint> EvenPoints(TAcadPoint a, TAcadPoint b, double spacing) {
    const double len = std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
    // A length that is a multiple of the spacing within rounding takes no extra interval; past the
    // bound the points stop counting (the check refuses so many).
    const double intervals = std::ceil(len / spacing - 1e-9);
    const int n = intervals <= kMostSkyCheckPoints ? std::max(1, static_cast<int>(intervals)) : kMostSkyCheckPoints;
    std::vector<TAcadPoint> out;
    for (int k = 0; k <= n; ++k) {
        const long double t = static_cast<long double>(k) / n;
        out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0});
    }
    return out;
}

std::vector<SkyCheckPoint> PlaceSkyPoints(const Site& site, SkyLimit limit, const SkyRules& rules, double north_deg) {
    std::vector<SkyCheckPoint> points;
    const SlantPlane& plane = rules.Of(limit);
    if (!plane.applies || !(plane.slope > 0)) return points;
    const double line = limit == SkyLimit::Road ? 0 : plane.rise_m / plane.slope * 1000;
    int number = 0;
    for (const LimitLine& l : LimitLines(site, limit, north_deg)) {
        const double spacing = limit == SkyLimit::Road        ? l.width / 2
                               : limit == SkyLimit::Neighbour ? line / 2
                                                              : line / 4;
        if (!(spacing > 0)) continue;
        // Along m, the plane's line lies offset / cos(angle between m and the normal) out.
        const double out = l.offset / (l.ux * l.mx + l.uy * l.my) + line;
        const TAcadPoint a{l.ax + out * l.mx, l.ay + out * l.my, 0}, b{l.bx + out * l.mx, l.by + out * l.my, 0};
        for (const TAcadPoint& p : EvenPoints(a, b, spacing)) {
            SkyCheckPoint q;
            q.limit = limit;
            q.edge = l.edge;
            q.at = p;
            q.name = SkyLimitMark(limit) + std::to_string(++number);
            points.push_back(q);
        }
        if (points.size() > static_cast<std::size_t>(kMostSkyCheckPoints)) break;
    }
    return points;
}

}  // namespace velsorn
