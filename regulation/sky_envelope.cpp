// The conforming building: the site is cut into convex cells along every line where the lowest
// plane changes or a plane stops applying, each cell takes one plane as its roof, and walls close
// the volume wherever neighbouring roofs differ.
#include "regulation/sky_envelope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "regulation/sky_limit_lines.h"

namespace velsorn {

namespace {

using Vertex = std::array<double, 2>;
using Polygon = std::vector<Vertex>;

// c + gx·x + gy·y
struct Affine {
    double c = 0, gx = 0, gy = 0;
    double At(const Vertex& p) const { return c + gx * p[0] + gy * p[1]; }
    Affine operator-(const Affine& o) const { return {c - o.c, gx - o.gx, gy - o.gy}; }
};

// Values within this of zero (drawing units, after normalising) lie on a cutting line.
constexpr double kOnLine = 1e-6;
constexpr double kSliver = 1e-6;

double TwiceArea(const Polygon& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vertex& u = p[i];
        const Vertex& v = p[(i + 1) % p.size()];
        a += u[0] * v[1] - v[0] * u[1];
    }
    return a;
}

bool LeftTurn(const Vertex& a, const Vertex& b, const Vertex& c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) > 0;
}

bool InTriangle(const Vertex& p, const Vertex& a, const Vertex& b, const Vertex& c) {
    const auto side = [](const Vertex& u, const Vertex& v, const Vertex& w) {
        return (v[0] - u[0]) * (w[1] - u[1]) - (v[1] - u[1]) * (w[0] - u[0]);
    };
    return side(a, b, p) >= 0 && side(b, c, p) >= 0 && side(c, a, p) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon.
std::vector<Polygon> Triangulate(Polygon p) {
    std::vector<Polygon> out;
    while (p.size() > 3) {
        bool cut = false;
        for (std::size_t i = 0; i < p.size() && !cut; ++i) {
            const Vertex& a = p[(i + p.size() - 1) % p.size()];
            const Vertex& b = p[i];
            const Vertex& c = p[(i + 1) % p.size()];
            if (!LeftTurn(a, b, c)) continue;
            bool empty = true;
            for (const Vertex& q : p)
                if (q != a && q != b && q != c && InTriangle(q, a, b, c)) empty = false;
            if (!empty) continue;
            out.push_back({a, b, c});
            p.erase(p.begin() + static_cast<long>(i));
            cut = true;
        }
        // Collinear or self-touching remains: take them as a fan rather than lose them.
        if (!cut) {
            for (std::size_t i = 1; i + 1 < p.size(); ++i) out.push_back({p[0], p[i], p[i + 1]});
            return out;
        }
    }
    out.push_back(p);
    return out;
}

// Where f crosses the edge u-v, the same point from either side of the edge.
Vertex Crossing(const Vertex& u, double fu, const Vertex& v, double fv) {
    if (std::tie(v[0], v[1]) < std::tie(u[0], u[1])) return Crossing(v, fv, u, fu);
    const double t = fu / (fu - fv);
    return {u[0] + (v[0] - u[0]) * t, u[1] + (v[1] - u[1]) * t};
}

// The parts of a convex polygon where f ≥ 0 and where f ≤ 0.
void Split(const Polygon& p, const Affine& f, std::vector<Polygon>& out) {
    std::vector<double> v(p.size());
    bool above = false, below = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        v[i] = f.At(p[i]);
        if (std::fabs(v[i]) < kOnLine) v[i] = 0;
        above |= v[i] > 0;
        below |= v[i] < 0;
    }
    if (!above || !below) {
        out.push_back(p);
        return;
    }
    for (const double sign : {1.0, -1.0}) {
        Polygon part;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const std::size_t j = (i + 1) % p.size();
            if (sign * v[i] >= 0) part.push_back(p[i]);
            if (v[i] * v[j] < 0) part.push_back(Crossing(p[i], v[i], p[j], v[j]));
        }
        if (part.size() >= 3 && TwiceArea(part) > kSliver) out.push_back(part);
    }
}

// One limit's planes over the site: heights, where they apply, the cap.
struct Planes {
    std::vector<Affine> heights;                       // drawing units above the ground
    std::vector<std::optional<Affine>> applies_while;  // applies where ≥ 0 (the road's distance)
    std::vector<Affine> keep_out;                      // the building stays where each is ≥ 0
    double cap = 0;                                    // 0 for none

    // The roof of a point: the plane (index, or heights.size() for the cap), none outside.
    std::optional<std::size_t> Roof(const Vertex& p) const {
        for (const Affine& k : keep_out)
            if (k.At(p) < 0) return std::nullopt;
        std::optional<std::size_t> best;
        double lowest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < heights.size(); ++i) {
            if (applies_while[i] && applies_while[i]->At(p) < 0) continue;
            if (heights[i].At(p) < lowest) lowest = heights[i].At(p), best = i;
        }
        if (best && cap > 0 && cap < lowest) return heights.size();
        return best;
    }
    double Height(std::size_t roof, const Vertex& p) const {
        return roof == heights.size() ? cap : std::max(0.0, heights[roof].At(p));
    }
};

Planes PlanesOf(const std::vector<LimitLine>& lines, SkyLimit limit, const SkyRules& rules) {
    const SlantPlane& plane = rules.Of(limit);
    Planes p;
    p.cap = rules.absolute_m * 1000;
    for (const LimitLine& l : lines) {
        const double cosm = l.ux * l.mx + l.uy * l.my;
        // Distance(p) = (Across(a) + offset - ux·x - uy·y) / cosm.
        const Affine distance{(l.Across(l.ax, l.ay) + l.offset) / cosm, -l.ux / cosm, -l.uy / cosm};
        p.heights.push_back(
            {plane.rise_m * 1000 + plane.slope * distance.c, plane.slope * distance.gx, plane.slope * distance.gy});
        const Affine inside{l.Across(l.ax, l.ay), -l.ux, -l.uy};
        if (limit == SkyLimit::Road) p.applies_while.push_back(Affine{plane.distance_m * 1000, 0, 0} - inside);
        else p.applies_while.push_back(std::nullopt);
        if (l.setback > 0) p.keep_out.push_back(inside - Affine{l.setback, 0, 0});
    }
    return p;
}

// Every line along which the roof can change, scaled to drawing units of distance.
std::vector<Affine> CuttingLines(const Planes& p) {
    std::vector<Affine> cuts;
    const auto add = [&](const Affine& f) {
        const double g = std::hypot(f.gx, f.gy);
        if (g > 1e-12) cuts.push_back({f.c / g, f.gx / g, f.gy / g});
    };
    for (const auto& a : p.applies_while)
        if (a) add(*a);
    for (const Affine& k : p.keep_out) add(k);
    for (std::size_t i = 0; i < p.heights.size(); ++i) {
        for (std::size_t j = i + 1; j < p.heights.size(); ++j) add(p.heights[i] - p.heights[j]);
        if (p.cap > 0) add(p.heights[i] - Affine{p.cap, 0, 0});
        add(p.heights[i]);  // where a plane would go below the ground
    }
    return cuts;
}

TAcadPoint At(const Vertex& v, double z) { return {v[0], v[1], z}; }

TFaceEnt Triangle(TAcadPoint a, TAcadPoint b, TAcadPoint c) { return {"", a, b, c, c, {0, 0, 1}}; }

void AddQuad(std::vector<TFaceEnt>& faces, TAcadPoint a, TAcadPoint b, TAcadPoint c, TAcadPoint d) {
    faces.push_back(Triangle(a, b, c));
    faces.push_back(Triangle(a, c, d));
}

using EdgeKey = std::array<long long, 4>;

long long Grid(double v) { return std::llround(v * 1000); }

EdgeKey KeyOf(const Vertex& a, const Vertex& b) { return {Grid(a[0]), Grid(a[1]), Grid(b[0]), Grid(b[1])}; }

}  // namespace

std::vector<TFaceEnt> ConformingEnvelope(const Site& site, SkyLimit limit, const SkyRules& rules, double north_deg) {
    std::vector<TFaceEnt> faces;
    if (!rules.Of(limit).applies) return faces;
    const std::vector<LimitLine> lines = LimitLines(site, limit, north_deg);
    if (lines.empty()) return faces;
    const Planes planes = PlanesOf(lines, limit, rules);

    Polygon outline;
    for (const TAcadPoint& v : site.vertices) outline.push_back({static_cast<double>(v.x), static_cast<double>(v.y)});
    if (TwiceArea(outline) < 0) std::reverse(outline.begin(), outline.end());
    std::vector<Polygon> cells = Triangulate(outline);
    for (const Affine& cut : CuttingLines(planes)) {
        std::vector<Polygon> next;
        for (const Polygon& c : cells) Split(c, cut, next);
        cells.swap(next);
    }

    struct Cell {
        Polygon plan;
        std::size_t roof;
    };
    std::vector<Cell> building;
    for (Polygon& c : cells) {
        Vertex mid{0, 0};
        for (const Vertex& v : c) mid[0] += v[0] / c.size(), mid[1] += v[1] / c.size();
        if (const auto roof = planes.Roof(mid)) building.push_back({std::move(c), *roof});
    }

    // Roof heights along each cell edge, to find where walls are needed.
    std::map<EdgeKey, std::pair<double, double>> edge_heights;
    for (const Cell& c : building)
        for (std::size_t i = 0; i < c.plan.size(); ++i) {
            const Vertex& a = c.plan[i];
            const Vertex& b = c.plan[(i + 1) % c.plan.size()];
            edge_heights[KeyOf(a, b)] = {planes.Height(c.roof, a), planes.Height(c.roof, b)};
        }
    for (const Cell& c : building) {
        const Polygon& p = c.plan;
        for (std::size_t i = 1; i + 1 < p.size(); ++i) {
            faces.push_back(Triangle(At(p[0], planes.Height(c.roof, p[0])), At(p[i], planes.Height(c.roof, p[i])),
                                     At(p[i + 1], planes.Height(c.roof, p[i + 1]))));
            faces.push_back(Triangle(At(p[0], 0), At(p[i + 1], 0), At(p[i], 0)));
        }
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vertex& a = p[i];
            const Vertex& b = p[(i + 1) % p.size()];
            const double ha = planes.Height(c.roof, a), hb = planes.Height(c.roof, b);
            double la = 0, lb = 0;
            if (const auto other = edge_heights.find(KeyOf(b, a)); other != edge_heights.end()) {
                la = other->second.second;
                lb = other->second.first;
            }
            // The higher side builds the wall; equal roofs need none.
            if (ha < la - kOnLine || hb < lb - kOnLine) continue;
            if (ha - la < kOnLine && hb - lb < kOnLine) continue;
            if (ha - la < kOnLine) faces.push_back(Triangle(At(a, la), At(b, lb), At(b, hb)));
            else if (hb - lb < kOnLine) faces.push_back(Triangle(At(a, la), At(b, lb), At(a, ha)));
            else AddQuad(faces, At(a, la), At(b, lb), At(b, hb), At(a, ha));
        }
    }
    return faces;
}

}  // namespace velsorn

namespace velsorn {

const char* SkyEnvelopeLayer(SkyLimit limit) {
    switch (limit) {
        case SkyLimit::Road: return "SORN_TEKIGOU_DOURO";
        case SkyLimit::Neighbour: return "SORN_TEKIGOU_RINCHI";
        case SkyLimit::North: return "SORN_TEKIGOU_KITA";
    }
    return "";
}

}  // namespace velsorn
