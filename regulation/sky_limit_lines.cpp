// The lines a slant-plane limit rises from, per site edge, with the reliefs of what the edge faces.
#include "regulation/sky_limit_lines.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace velsorn {

// Sums the cross product of each vertex with the next; the modulo closes the outline from the last
// vertex back to the first. A counter-clockwise 10 × 20 rectangle gives 400, the same one
// clockwise -400, and an empty outline 0.
double TwiceSignedArea(const std::vector<TAcadPoint>& outline) {
    double a = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const TAcadPoint& p = outline[i];
        const TAcadPoint& q = outline[(i + 1) % outline.size()];
        a += static_cast<double>(p.x * q.y - q.x * p.y);
    }
    return a;
}

namespace {

constexpr double kMetre = 1000;

// The neighbour limit takes each edge that is not a road, so waterways and railways count too.
// North accepts every kind here because its test is by direction, which LimitLines makes once the
// normal is known.
bool Faces(SiteEdgeKind kind, SkyLimit limit) {
    switch (limit) {
        case SkyLimit::Road: return kind == SiteEdgeKind::Road;
        case SkyLimit::Neighbour: return kind != SiteEdgeKind::Road;
        case SkyLimit::North: return true;
    }
    return false;
}

}  // namespace

std::vector<LimitLine> LimitLines(const Site& site, SkyLimit limit, double north_deg) {
    std::vector<LimitLine> lines;
    const std::size_t n = site.vertices.size();
    // Edge k runs from vertex k to vertex k + 1, so the two lists must be equally long before
    // either is indexed.
    if (n < 3 || site.edges.size() != n) return lines;
    const double turn = site.CounterClockwise() ? 1 : -1;
    // The angle counts counter-clockwise from the drawing's +x axis: 90 gives the direction (0,
    // 1).
    const double north = north_deg * M_PI / 180;
    const double nx = std::cos(north), ny = std::sin(north);
    for (std::size_t k = 0; k < n; ++k) {
        const SiteEdge& e = site.edges[k];
        if (!Faces(e.kind, limit)) continue;
        LimitLine l;
        // Numbered by position in the site, not in the result, so skipped edges leave gaps and the
        // number still finds its site edge.
        l.edge = static_cast<int>(k) + 1;
        l.kind = e.kind;
        l.ax = static_cast<double>(site.vertices[k].x);
        l.ay = static_cast<double>(site.vertices[k].y);
        l.bx = static_cast<double>(site.vertices[(k + 1) % n].x);
        l.by = static_cast<double>(site.vertices[(k + 1) % n].y);
        const double len = std::hypot(l.bx - l.ax, l.by - l.ay);
        // Repeated vertices give an edge without a normal; dividing by its length would spread NaN
        // into the planes.
        if (!(len > 0)) continue;
        // Outward is to the right of a counter-clockwise outline.
        l.ux = turn * (l.by - l.ay) / len;
        l.uy = -turn * (l.bx - l.ax) / len;
        l.width = e.width_m * kMetre;
        const bool open_water = e.kind == SiteEdgeKind::Waterway || e.kind == SiteEdgeKind::Railway;
        if (limit == SkyLimit::North) {
            // Only edges facing true north; nearly parallel ones would measure from far away.
            if (l.ux * nx + l.uy * ny <= 1e-6) continue;
            // Distances run along north, so Distance divides by the cosine between normal and
            // north, which the test above keeps positive. The setback stays 0 for this limit.
            l.mx = nx;
            l.my = ny;
            l.offset = e.kind == SiteEdgeKind::Road ? l.width : open_water ? l.width / 2 : 0;
        } else {
            l.mx = l.ux;
            l.my = l.uy;
            l.setback = e.setback_m * kMetre;
            // The setback counts twice: it moves the line out and holds the building in. With a 4
            // m road and a 1 m setback the offset is 5000, and a wall 1000 inside the edge is 6000
            // from the line, which at slope 1.25 allows 7500.
            if (limit == SkyLimit::Road) l.offset = l.width + l.setback;
            else l.offset = (open_water ? l.width / 2 : 0) + l.setback;
        }
        lines.push_back(l);
    }
    return lines;
}

// Returns the first problem found. The tests are written as !(x > 0) so that NaN fails them as
// well.
std::string CheckLimitInputs(const Site& site, SkyLimit limit, const SkyRules& rules, double north_deg) {
    const std::string name = SkyLimitTitle(limit);
    const auto value = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " (%g).", v);
        return std::string(buf);
    };
    if (site.vertices.size() < 3 || site.edges.size() != site.vertices.size() ||
        !(std::fabs(TwiceSignedArea(site.vertices)) > 0))
        return "敷地が 3 辺以上の閉じた外形になっていません.";
    const SlantPlane& plane = rules.Of(limit);
    if (!plane.applies) return "この用途地域には" + name + "がありません.";
    if (!(plane.slope > 0)) return name + "の勾配は 0 より大きい値を指定して下さい" + value(plane.slope);
    if (!(plane.rise_m >= 0)) return name + "の立上りは 0 m 以上を指定して下さい" + value(plane.rise_m);
    // PlaceSkyPoints spaces these points by a fraction of rise / slope, so a rise of 0 would place
    // none. The road spaces its points by width and may start from 0.
    if (limit != SkyLimit::Road && !(plane.rise_m > 0))
        return name + "の立上りは 0 m より大きい値を指定して下さい" + value(plane.rise_m);
    if (limit == SkyLimit::Road && !(plane.distance_m > 0))
        return "道路斜線の適用距離は 0 m より大きい値を指定して下さい" + value(plane.distance_m);
    if (!(rules.absolute_m >= 0)) return "絶対高さは 0 m (制限なし) 以上を指定して下さい" + value(rules.absolute_m);
    for (std::size_t k = 0; k < site.edges.size(); ++k) {
        const SiteEdge& e = site.edges[k];
        const std::string edge = "辺 " + std::to_string(k + 1) + " の";
        // All edges are checked, even those this limit does not use. A neighbour edge needs no
        // width, since its offset comes from the setback alone.
        if (e.kind != SiteEdgeKind::Neighbour && !(e.width_m > 0))
            return edge + SiteEdgeKindName(e.kind) + "の幅員は 0 m より大きい値を指定して下さい" + value(e.width_m);
        if (!(e.setback_m >= 0)) return edge + "後退距離は 0 m 以上を指定して下さい" + value(e.setback_m);
    }
    // Comes last: with outline and numbers already accepted, an empty result means that no edge of
    // usable length faces this limit.
    if (LimitLines(site, limit, north_deg).empty()) {
        if (limit == SkyLimit::Road)
            return "道路斜線のチェックに道路の辺がありません. 道路に面する辺と幅員を指定して下さい.";
        if (limit == SkyLimit::Neighbour) return "隣地斜線のチェックに隣地に面する辺がありません.";
        return "北側斜線のチェックに真北を向く敷地の辺がありません.";
    }
    return "";
}

}  // namespace velsorn
