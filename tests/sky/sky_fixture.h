// Buildings made of top edges, and the exact sky factors of walls and boxes seen from the origin.
#pragma once

#include <cmath>
#include <vector>

#include "core/angles.h"
#include "core/records.h"
#include "sky/sky_projection.h"

namespace velsorn::testing {

inline TLineEnt Edge(long double x1, long double y1, long double z1, long double x2, long double y2, long double z2) {
    TLineEnt e;
    e.st = {x1, y1, z1};
    e.ed = {x2, y2, z2};
    return e;
}

// The four top edges of a box of height h over [x1, x2] x [y1, y2].
inline void AddBox(std::vector<TLineEnt>& b, long double x1, long double y1, long double x2, long double y2,
                   long double h) {
    b.push_back(Edge(x1, y1, h, x2, y1, h));
    b.push_back(Edge(x2, y1, h, x2, y2, h));
    b.push_back(Edge(x2, y2, h, x1, y2, h));
    b.push_back(Edge(x1, y2, h, x1, y1, h));
}

// The type B map of the defaults: radius 100 mm at 1:200, north up.
inline SkyInput PointAt(long double x, long double y, long double plane = 0) {
    SkyInput in;
    in.point = {x, y, 0};
    in.plane = plane;
    return in;
}

// Share of the map (times 2 pi) hidden by a face of height h at perpendicular distance p, between
// the offsets s1 < s2 along it: the integral of H^2 / (d^2 + H^2) over the azimuth, in closed form.
inline double FaceShare(double p, double s1, double s2, double h) {
    const double q = std::sqrt(1 + (h / p) * (h / p));
    const auto F = [q](double theta) { return theta - std::atan(std::tan(theta) / q) / q; };
    return F(std::atan(s2 / p)) - F(std::atan(s1 / p));
}

// Exact sky factor (percent) from the hidden shares of the visible faces.
inline double ExactFactor(double hidden) { return 100 * (1 - hidden / (2 * kPiDouble)); }

// Hidden share of a box over [x1, x2] x [y1, y2] with x1, y1 > 0, seen from the origin: the rays
// meet the west face or the south face first, and the top's nearest edge is the silhouette.
inline double BoxShare(double x1, double y1, double x2, double y2, double h) {
    return FaceShare(x1, y1, y2, h) + FaceShare(y1, x1, x2, h);
}

// The area enclosed by a closed chain (what the CAD program's polyline area gives).
inline double ChainArea(const std::vector<TLineEnt>& chain) {
    long double twice = 0;
    for (const TLineEnt& s : chain) twice += s.st.x * s.ed.y - s.ed.x * s.st.y;
    return static_cast<double>(std::fabs(twice) / 2);
}

}  // namespace velsorn::testing
