// The deemed boundary by moving each edge's line and meeting its neighbours, the measurement
// lines by the true-distance offset of the boundary-line tool, and the walk along them.
#include "regulation/measurement_lines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/angles.h"
#include "core/tolerances.h"

namespace velsorn {

// Turns a site outline into the closed lines along which shadow time is measured. Widths come in
// metres and are turned into drawing units of a thousandth of a metre. EdgeRelaxation gives each
// edge's outward move: 6 m gives 3000, 12 m gives 7000, and both formulas meet at 5000 for 10 m.
// DeemedBoundary applies those moves, and its polygon is what MeasurementLine offsets and the
// distance test is run against. LoopPath then turns one offset loop into spans with running start
// lengths, so that a length along it gives a point.
long double EdgeRelaxation(const SiteEdge& edge) {
    if (edge.kind == SiteEdgeKind::Neighbour || !(edge.width_m > 0)) return 0;
    const long double w = edge.width_m * 1000.0L;
    return w <= 10000 ? w / 2 : w - 5000;
}

// Half the sum of the cross products of successive vertices. The square (0,0), (2,0), (2,2), (0,2)
// gives 0 + 4 + 4 + 0 = 8, so 4; in the reverse order it gives -4.
long double PolygonArea(const std::vector<TAcadPoint>& polygon) {
    long double area = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const TAcadPoint& a = polygon[i];
        const TAcadPoint& b = polygon[(i + 1) % polygon.size()];
        area += a.x * b.y - a.y * b.x;
    }
    return area / 2;
}

std::vector<TAcadPoint> DeemedBoundary(const Site& site) {
    const int n = site.EdgeCount();
    // Counter-clockwise with each edge's relaxation: the outward side is then on the right.
    std::vector<TAcadPoint> v = site.vertices;
    std::vector<long double> move(n);
    for (int k = 1; k <= n; ++k) move[k - 1] = EdgeRelaxation(site.edges[k - 1]);
    if (!site.CounterClockwise()) {
        std::reverse(v.begin(), v.end());
        // The span from v'[i] to v'[i+1] is the old edge from v[n-2-i] to v[n-1-i].
        std::vector<long double> m(n);
        // With n = 4, i = 0 takes old edge 2, which joined v[2] and v[3]. The 2n keeps the
        // dividend from going negative at i = n - 1.
        for (int i = 0; i < n; ++i) m[i] = move[(2 * n - 2 - i) % n];
        move = m;
    }
    struct Moved {
        long double px, py, dx, dy;  // a point on the moved line and its direction
    };
    std::vector<Moved> lines(n);
    for (int i = 0; i < n; ++i) {
        const TAcadPoint a = v[i], b = v[(i + 1) % n];
        const long double len = std::hypot(b.x - a.x, b.y - a.y);
        // Successive vertices must differ, because the length is a divisor here.
        const long double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
        // (uy, -ux) is the unit normal on the right: an edge heading along +x moves towards -y.
        lines[i] = {a.x + uy * move[i], a.y - ux * move[i], ux, uy};
    }
    std::vector<TAcadPoint> out;
    for (int i = 0; i < n; ++i) {
        const Moved& p = lines[(i + n - 1) % n];
        const Moved& q = lines[i];
        const long double den = p.dx * q.dy - p.dy * q.dx;
        // Both directions have unit length, so den is the sine of the angle between the lines;
        // near zero their meeting point would run off to infinity.
        if (std::fabs(den) <= 1e-9L) {
            // Edges in one line: a step between their moved lines at the shared vertex.
            const TAcadPoint c = v[i];
            const long double mp = move[(i + n - 1) % n], mq = move[i];
            out.push_back({c.x + p.dy * mp, c.y - p.dx * mp, 0});
            if (mp != mq) out.push_back({c.x + q.dy * mq, c.y - q.dx * mq, 0});
            continue;
        }
        // The distance along p at which it meets q, counted from p's own point.
        const long double t = ((q.px - p.px) * q.dy - (q.py - p.py) * q.dx) / den;
        out.push_back({p.px + p.dx * t, p.py + p.dy * t, 0});
    }
    return out;
}

bool PolygonHolds(const std::vector<TAcadPoint>& poly, long double x, long double y) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const TAcadPoint& a = poly[i];
        const TAcadPoint& b = poly[j];
        // Counts the edges crossed towards +x; an odd number means inside. The uneven comparison
        // counts a shared vertex once and skips level edges, so the division never meets zero.
        if ((a.y > y) != (b.y > y) && x < a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y)) in = !in;
    }
    return in;
}

long double DistanceToPolygon(const std::vector<TAcadPoint>& poly, long double x, long double y) {
    if (PolygonHolds(poly, x, y)) return 0;
    long double best = std::numeric_limits<long double>::max();
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const TAcadPoint& a = poly[i];
        const TAcadPoint& b = poly[(i + 1) % poly.size()];
        const long double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        long double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
        // Clamping keeps the nearest point on the edge itself and not on its extension.
        t = std::clamp<long double>(t, 0, 1);
        best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return best;
}

std::vector<std::vector<OffsetVertex>> MeasurementLine(const std::vector<TAcadPoint>& polygon, long double distance) {
    std::vector<TLineEnt> outline;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        TLineEnt s;
        s.st = polygon[i];
        s.ed = polygon[(i + 1) % polygon.size()];
        outline.push_back(s);
    }
    return OffsetOutlines({outline}, distance);
}

LoopPath::LoopPath(const std::vector<OffsetVertex>& loop) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
        Span s;
        s.a = {loop[i].at.x, loop[i].at.y};
        s.b = {loop[(i + 1) % loop.size()].at.x, loop[(i + 1) % loop.size()].at.y};
        const long double chord = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
        if (loop[i].bulge != 0 && chord > 0) {
            s.arc = true;
            // A bulge is the tangent of a quarter of the sweep: 1 gives a half circle, with a
            // radius of half the chord.
            s.sweep = 4 * std::atan(static_cast<long double>(loop[i].bulge));
            s.radius = chord / (2 * std::sin(std::fabs(s.sweep) / 2));
            // The centre lies off the chord's middle, to the left for a counter-clockwise arc.
            const long double mx = (s.a.x + s.b.x) / 2, my = (s.a.y + s.b.y) / 2;
            // Beyond a half circle the cosine turns negative and puts the centre on the other side
            // of the chord.
            const long double off = s.radius * std::cos(std::fabs(s.sweep) / 2) * (s.sweep > 0 ? 1 : -1);
            const long double nx = -(s.b.y - s.a.y) / chord, ny = (s.b.x - s.a.x) / chord;
            s.centre = {mx + nx * off, my + ny * off};
            s.start = std::atan2(s.a.y - s.centre.y, s.a.x - s.centre.x);
            s.length = s.radius * std::fabs(s.sweep);
        } else {
            s.length = chord;
        }
        starts_.push_back(total_);
        total_ += s.length;
        spans_.push_back(s);
    }
}

PlanPoint LoopPath::At(long double s) const {
    if (spans_.empty()) return {};
    s = std::fmod(s, total_);
    // fmod keeps the sign of s, so -100 on a loop of 1000 becomes 900.
    if (s < 0) s += total_;
    // Finds the last span starting at or before s: with starts 0, 100, 250, s = 100 gives span 1.
    const std::size_t i = std::upper_bound(starts_.begin(), starts_.end(), s) - starts_.begin() - 1;
    const Span& p = spans_[i];
    const long double f = p.length > 0 ? (s - starts_[i]) / p.length : 0;
    if (!p.arc) return {p.a.x + (p.b.x - p.a.x) * f, p.a.y + (p.b.y - p.a.y) * f};
    const long double ang = p.start + p.sweep * f;
    return {p.centre.x + p.radius * std::cos(ang), p.centre.y + p.radius * std::sin(ang)};
}

}  // namespace velsorn
