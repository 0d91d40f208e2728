// Building model converters. The order of appended edges is part of the result: the outline
// operations break ties by list order.
#include "core/building_model.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "core/angles.h"
#include "core/geometry.h"
#include "core/tolerances.h"

namespace velsorn {
namespace {

// Turns lines, polylines, arcs, circles, ellipses and faces into straight edges, all appended to
// the one list chain. BuildBuildingModel runs the converters in a fixed order: thick lines are
// extruded first, and polylines come before arcs because their bulged segments are added to
// lists.arcs. Appended edges carry no thickness of their own, so a converter that extrudes adds
// the top and upright edges itself.
TLineEnt Edge(TAcadPoint st, TAcadPoint ed, TAcadPoint normal) {
    TLineEnt e;
    e.st = st;
    e.ed = ed;
    e.atumi = 0;
    e.code210 = normal;
    return e;
}

// Lifts along world z whatever the entity's normal; a negative thickness lowers.
TAcadPoint RaisedZ(TAcadPoint p, long double t) { return {p.x, p.y, p.z + t}; }

// A sweep of more than one turn is drawn as its remainder, a whole number of turns as one turn;
// a drawing may hold any angle, and chords of every turn would be work and memory without bound.
// The slack keeps a full turn written as 0 to 2 pi rounded up a full turn.
long double OneTurnAtMost(long double sweep) {
    constexpr long double kTurn = 2 * kPi, kSlack = 1e-9L;
    if (!(sweep > kTurn + kSlack)) return sweep;
    sweep = std::fmod(sweep, kTurn);
    // 450 degrees leaves 90, but 720 leaves about 0 or, by rounding, just under a turn, and both
    // must count as a full turn.
    return sweep < kSlack || sweep > kTurn - kSlack ? kTurn : sweep;
}

TAcadPoint Cross(TAcadPoint a, TAcadPoint b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TAcadPoint Normalized(TAcadPoint a) {
    const long double len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero vector comes back as it is, which avoids dividing by zero.
    return len == 0 ? a : ScalePoint(a, 1 / len);
}

constexpr TAcadPoint kUp{0, 0, 1};

}  // namespace

// The components of p are amounts along U, V and W. The axes are not normalised here, so their
// lengths act as scales.
TAcadPoint TransformByAxes(TAcadPoint p, TAcadPoint origin, TAcadPoint U, TAcadPoint V, TAcadPoint W) {
    return {origin.x + p.x * U.x + p.y * V.x + p.z * W.x, origin.y + p.x * U.y + p.y * V.y + p.z * W.y,
            origin.z + p.x * U.z + p.y * V.z + p.z * W.z};
}

void ArbitraryAxes(TAcadPoint normal, TAcadPoint& ax, TAcadPoint& ay) {
    const TAcadPoint n = Normalized(normal);
    // Close to z, the cross product with z would be nearly zero and its direction unreliable, so y
    // is used instead. For the normal (0, 0, 1) the resulting axes are plain x and y.
    const bool near_z = std::fabs(n.x) < 1.0L / 64 && std::fabs(n.y) < 1.0L / 64;
    ax = Normalized(Cross(near_z ? TAcadPoint{0, 1, 0} : TAcadPoint{0, 0, 1}, n));
    ay = Normalized(Cross(n, ax));
}

void ExtrudeLines(std::vector<TLineEnt>& chain) {
    // Taken before the loop so that the edges appended inside it are not visited.
    const std::size_t count = chain.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (chain[i].atumi == 0) continue;
        const long double t = chain[i].atumi;
        const TAcadPoint n = chain[i].code210;
        // Copies, since push_back may move the vector's storage.
        const TAcadPoint st = chain[i].st, ed = chain[i].ed;
        const TAcadPoint st_top = AddPoints(st, ScalePoint(n, t));
        const TAcadPoint ed_top = AddPoints(ed, ScalePoint(n, t));
        chain.push_back(Edge(st_top, ed_top, kUp));
        // The line itself stays as the bottom edge; with its thickness cleared, another pass would
        // not extrude it again.
        chain[i].atumi = 0;
        chain[i].code210 = kUp;
        chain.push_back(Edge(st, st_top, kUp));
        chain.push_back(Edge(ed, ed_top, kUp));
    }
}

void PolylinesToEdges(EntityLists& lists, std::vector<TLineEnt>& chain) {
    // Vertices by the handle of their polyline, in list order, gathered once: a search of the
    // whole list per polyline made large selections quadratic.
    std::unordered_map<std::string, std::vector<std::size_t>> by_handle;
    for (std::size_t i = 0; i < lists.vertices.size(); ++i) by_handle[lists.vertices[i].hand].push_back(i);
    for (const TLwpEnt& pl : lists.polylines) {
        std::vector<TLwpEle> verts;
        if (const auto it = by_handle.find(pl.hand); it != by_handle.end())
            for (std::size_t i : it->second) verts.push_back(lists.vertices[i]);
        // Bit 1 marks a closed polyline: repeating the first vertex turns 4 vertices into 4
        // segments. The bulge of the repeated vertex is not read, as that vertex only ends a
        // segment.
        if ((pl.code70 & 1) && !verts.empty()) verts.push_back(verts.front());
        const std::size_t first_straight = chain.size();
        for (std::size_t k = 0; k + 1 < verts.size(); ++k) {
            const TLwpEle& a = verts[k];
            const TLwpEle& b = verts[k + 1];
            if (a.code42 != 0) {
                // A bulged segment becomes an arc record with the polyline's thickness and normal,
                // which ArcsToEdges later splits and extrudes.
                const ArcFromBulge arc = BulgeToArc(a.code10, b.code10, a.code42);
                TArcEnt rec;
                rec.center = arc.center;
                rec.center.z = a.code10.z;
                rec.hankei = static_cast<double>(arc.radius);
                rec.stdeg = static_cast<double>(arc.start * 180 / kPi);
                rec.eddeg = static_cast<double>(arc.end * 180 / kPi);
                rec.atumi = pl.atumi;
                rec.code210 = pl.code210;
                lists.arcs.push_back(rec);
            } else {
                chain.push_back(Edge(a.code10, b.code10, pl.code210));
            }
        }
        if (pl.atumi == 0) continue;
        const long double t = pl.atumi;
        const std::size_t last = chain.size();
        // Only this polyline's straight edges are raised, each giving a top and two uprights, so a
        // corner between two of them gets its upright twice. A thick closed square ends with 16
        // edges.
        for (std::size_t i = first_straight; i < last; ++i) {
            const TAcadPoint st = chain[i].st, ed = chain[i].ed;
            chain.push_back(Edge(RaisedZ(st, t), RaisedZ(ed, t), pl.code210));
            chain.push_back(Edge(st, RaisedZ(st, t), pl.code210));
            chain.push_back(Edge(RaisedZ(ed, t), ed, pl.code210));
        }
    }
}

void ArcsToEdges(const std::vector<TArcEnt>& arcs, double step_deg, std::vector<TLineEnt>& chain) {
    for (const TArcEnt& arc : arcs) {
        const long double a = arc.stdeg * kDegreeLong;
        long double c = arc.eddeg * kDegreeLong;
        // An arc that passes through 0 has its end below its start: 350 to 20 is taken as 350 to
        // 380.
        if (a > c) c += 2 * kPi;
        // Counts whole steps; the rest gets its own chord after the loop. An arc from 0 to 45 in
        // steps of 10 gives four chords and one from 40 to 45.
        const long long n = static_cast<long long>(OneTurnAtMost(c - a) / (step_deg * kDegreeLong));
        const std::size_t first = chain.size();
        TAcadPoint start = PolarPoint(arc.center, static_cast<double>(arc.stdeg * kDegreeLong), arc.hankei);
        for (long long k = 1; k <= n; ++k) {
            // Each point is worked out from the arc's start angle, so rounding does not build up
            // along the arc.
            const TAcadPoint end =
                PolarPoint(arc.center, static_cast<double>((arc.stdeg + k * step_deg) * kDegreeLong), arc.hankei);
            chain.push_back(Edge(start, end, arc.code210));
            start = end;
        }
        chain.push_back(
            Edge(start, PolarPoint(arc.center, static_cast<double>(arc.eddeg * kDegreeLong), arc.hankei), arc.code210));
        if (arc.atumi == 0) continue;
        const long double t = arc.atumi;
        const std::size_t last = chain.size();
        for (std::size_t i = first; i < last; ++i)
            chain.push_back(Edge(RaisedZ(chain[i].st, t), RaisedZ(chain[i].ed, t), arc.code210));
        for (std::size_t i = first; i < last; ++i)
            chain.push_back(Edge(chain[i].st, RaisedZ(chain[i].st, t), arc.code210));
        // The loop above puts an upright at the start of each chord; this one stands at the arc's
        // end.
        chain.push_back(Edge(chain[last - 1].ed, RaisedZ(chain[last - 1].ed, t), arc.code210));
    }
}

void CirclesToEdges(const std::vector<TCircleEnt>& circles, bool extrude, double step_deg,
                    std::vector<TLineEnt>& chain) {
    const long double step = step_deg * kDegreeLong;
    const int n = static_cast<int>(2 * kPi / step - 0.5L);
    const TAcadPoint none{0, 0, 0};
    for (const TCircleEnt& circle : circles) {
        TAcadPoint ax, ay;
        ArbitraryAxes(circle.code210, ax, ay);
        const TAcadPoint normal = Normalized(circle.code210);
        const auto ring = [&](long double lift) {
            std::vector<TAcadPoint> pts;
            for (int k = 1; k <= n; ++k) {
                // The lift runs along the circle's normal, whereas arcs and polylines are raised
                // along z.
                const TAcadPoint local{circle.hankei * std::cos(k * step), circle.hankei * std::sin(k * step), lift};
                pts.push_back(TransformByAxes(local, circle.center, ax, ay, normal));
            }
            for (int k = 0; k + 1 < n; ++k) chain.push_back(Edge(pts[k], pts[k + 1], none));
            if (n > 0) chain.push_back(Edge(pts[n - 1], pts[0], none));
            return pts;
        };
        const std::vector<TAcadPoint> base = ring(0);
        if (!extrude || circle.atumi == 0) continue;
        const std::vector<TAcadPoint> top = ring(circle.atumi);
        for (int k = 0; k < n; ++k) chain.push_back(Edge(base[k], top[k], none));
    }
}

void EllipsesToEdges(const std::vector<TEllipseEnt>& ellipses, double step_deg, std::vector<TLineEnt>& chain) {
    const long double step = step_deg * kDegreeLong;
    for (const TEllipseEnt& el : ellipses) {
        const TAcadPoint e = el.endpoint;
        const long double L = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
        // Without a major axis there is no direction to normalise, so the ellipse gives no edges.
        if (L == 0) continue;
        const TAcadPoint u = ScalePoint(e, 1 / L);
        const TAcadPoint n = el.code210;
        // This axis points clockwise from u, which the minus sign in point undoes: with u along x
        // and n along z, w is -y and 90 degrees lands on +y.
        const TAcadPoint w = Cross(u, n);
        const auto point = [&](long double th) {
            return TransformByAxes({L * std::cos(th), -L * el.henpei * std::sin(th), 0}, el.center, u, w, n);
        };
        const long double th0 = el.kaisi * kDegreeLong;
        long double th1 = el.owari * kDegreeLong;
        // Equal angles gain a turn too, so they give the whole ellipse.
        if (th1 <= th0) th1 += 2 * kPi;
        if (const long double sweep = OneTurnAtMost(th1 - th0); sweep != th1 - th0) th1 = th0 + sweep;
        TAcadPoint prev = point(th0);
        long double th = th0;
        while (th < th1) {
            // The last step is cut to land exactly on th1, which also ends the loop: 0 to 95 in
            // steps of 10 makes ten chords, the last of 5 degrees.
            th = std::min(th + step, th1);
            const TAcadPoint p = point(th);
            if (!SamePoint3D(prev, p, kCoincide)) chain.push_back(Edge(prev, p, kUp));
            prev = p;
        }
    }
}

void FacesToEdges(const std::vector<TFaceEnt>& faces, std::vector<TLineEnt>& chain) {
    const TAcadPoint none{0, 0, 0};
    for (const TFaceEnt& f : faces) {
        chain.push_back(Edge(f.p1, f.p2, none));
        chain.push_back(Edge(f.p2, f.p3, none));
        // A triangle has its fourth corner on its third; it gets three edges, since an edge
        // between those two would have no length.
        if (!SamePoint3D(f.p3, f.p4, kCoincide)) {
            chain.push_back(Edge(f.p3, f.p4, none));
            chain.push_back(Edge(f.p4, f.p1, none));
        } else {
            chain.push_back(Edge(f.p3, f.p1, none));
        }
    }
}

void ClearAryEnt(EntityLists& lists) {
    lists.arcs.clear();
    lists.circles.clear();
    lists.ellipses.clear();
    lists.polylines.clear();
    lists.inserts.clear();
    lists.texts.clear();
}

void BuildBuildingModel(EntityLists& lists, std::vector<TLineEnt>& chain) {
    ExtrudeLines(chain);
    PolylinesToEdges(lists, chain);
    ArcsToEdges(lists.arcs, 10, chain);
    // With extrude false, circles give only their base ring, whatever their thickness.
    CirclesToEdges(lists.circles, false, 10, chain);
    EllipsesToEdges(lists.ellipses, 10, chain);
    FacesToEdges(lists.faces, chain);
    ClearAryEnt(lists);
}

}  // namespace velsorn
