// The exact sky factor by numerical integration over the directions round the point.
#include "sky_reference.h"

#include <cmath>

namespace velsorn::reference {

namespace {

constexpr int kSteps = 36000;

// Direction by direction at the middle of each of kSteps steps: the cosine of the elevation of
// the nearest cover (1: open down to the horizon).
std::vector<double> Reach(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in) {
    const double step = 2 * M_PI / kSteps;
    const double px = static_cast<double>(in.point.x), py = static_cast<double>(in.point.y);
    const double h0 = static_cast<double>(in.plane);
    std::vector<double> reach(kSteps, 1.0);  // cos of the elevation of the nearest cover, 1: none
    for (const TLineEnt& e : BuildingEdges) {
        const double ax = static_cast<double>(e.st.x) - px, ay = static_cast<double>(e.st.y) - py;
        const double bx = static_cast<double>(e.ed.x) - px, by = static_cast<double>(e.ed.y) - py;
        const double az = static_cast<double>(e.st.z), bz = static_cast<double>(e.ed.z);
        if (std::max(az, bz) <= h0) continue;
        double a0 = std::atan2(ay, ax), a1 = std::atan2(by, bx);
        double turn = std::remainder(a1 - a0, 2 * M_PI);
        if (std::fabs(turn) < 1e-12 || std::fabs(std::fabs(turn) - M_PI) < 1e-12) continue;
        if (turn < 0) a0 = a1, turn = -turn;
        const long first = static_cast<long>(std::ceil(a0 / step - 0.5));
        const long last = static_cast<long>(std::floor((a0 + turn) / step - 0.5));
        const double dx = bx - ax, dy = by - ay;
        for (long i = first; i <= last; ++i) {
            const double th = (i + 0.5) * step, ux = std::cos(th), uy = std::sin(th);
            // ray t*u meets a + s*d
            const double den = ux * dy - uy * dx;
            if (den == 0) continue;
            const double s = (ax * uy - ay * ux) / den;
            if (s < 0 || s > 1) continue;
            const double x = ax + s * dx, y = ay + s * dy;
            if (x * ux + y * uy <= 0) continue;
            const double z = az + s * (bz - az);
            if (z <= h0 || z <= 0) continue;
            const double D = std::hypot(x, y), zr = z - h0;
            const double c = D / std::hypot(D, zr);
            double& r = reach[((i % kSteps) + kSteps) % kSteps];
            if (c < r) r = c;
        }
    }
    return reach;
}

}  // namespace

double ExactSkyFactor(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in) {
    double sum = 0;
    for (double r : Reach(BuildingEdges, in)) sum += r * r;
    return 100 * sum / kSteps;
}

double ExactOpenShare(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in, double from, double to) {
    const std::vector<double> reach = Reach(BuildingEdges, in);
    const double step = 2 * M_PI / kSteps;
    double sum = 0;
    for (long i = static_cast<long>(std::ceil(from / step - 0.5)); (i + 0.5) * step <= to; ++i) {
        const double r = reach[((i % kSteps) + kSteps) % kSteps];
        sum += r * r;
    }
    return sum / kSteps;
}

}  // namespace velsorn::reference
