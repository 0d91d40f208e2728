// Plain forms of the sky projection (see sky_reference.h).
#include "sky_reference.h"

#include <cmath>

#include "core/geometry.h"
#include "core/tolerances.h"

namespace velsorn::reference {

namespace {

// Centre of the projected map. Rim points and the chain are both kept relative to it, not to the
// measuring point.
const TAcadPoint O{0, 0, 0};

// Strict on both ends: an edge that only touches the plane is left out. The 1e-5 test still
// applies with a negative plane, so an edge on the ground is dropped there too.
bool Above(const TLineEnt& e, long double h0) {
    return e.st.z > h0 && e.ed.z > h0 && e.st.z > 1e-5L && e.ed.z > 1e-5L;
}

// Walks the edge from st to ed and appends one chord per step to chain. An edge with neither end
// above the plane adds no chords. It leaves the directions of its two ends in rim, from which
// GetTenkuLine later builds the closing arc.
void ProjectEdge(const TLineEnt& e, const SkyInput& in, std::vector<TLineEnt>& chain, std::vector<TAcadPoint>& rim) {
    const long double h0 = in.plane, R = in.R();
    const TAcadPoint st = e.st, ed = e.ed, P = in.point;
    const long double Lp = Distance2D(st, ed);
    const long double d = Angle2D(st, ed);
    const long double delta = st.z - ed.z;
    const long double L = std::sqrt(Lp * Lp + delta * delta);
    if (L <= 1e-5L) return;
    long double slope;
    // Lp would be a zero divisor on a vertical edge. Its cosine is practically 0, so the plan
    // position stays put while z moves.
    if (Lp <= 1e-5L) slope = st.z <= ed.z ? kPi / 2 : 3 * kPi / 2;
    else slope = std::atan(delta / Lp);
    long double step;
    if (st.z > h0 || ed.z > h0) {
        step = 250;
    } else {
        rim.push_back(PolarPoint(O, static_cast<double>(Angle2D(P, st)), R));
        rim.push_back(PolarPoint(O, static_cast<double>(Angle2D(P, ed)), R));
        return;
    }
    if (Lp < 1e-5L) step = L / 3;
    // An edge of 600 gives w = 3 and points at 0, 250, 500 and 600. One of 150 is shorter than a
    // step, so it gets w = 2 and step 50, with points at 0, 50 and 150.
    long long w = static_cast<long long>(L / step) + 1;
    if (static_cast<long long>(L / step) == 0) {
        w = 2;
        step = L / 3;
    }
    TAcadPoint prev;
    for (long long k = 0; k <= w; ++k) {
        TAcadPoint p;
        if (k == w) {
            // The last point is the end itself, not a computed one, so edges sharing a corner meet
            // there without rounding drift.
            p = ed;
        } else {
            p = PolarPoint(st, static_cast<double>(d), std::cos(slope) * k * step);
            p.z = delta >= 0 ? st.z - std::fabs(std::sin(slope) * k * step)
                             : st.z + std::fabs(std::sin(slope) * k * step);
        }
        if (p.z < 1e-5L) p.z = 0;
        if (std::fabs(p.x) < 1e-5L) p.x = 0;
        if (std::fabs(p.y) < 1e-5L) p.y = 0;
        long double z;
        // With a negative plane, a point on the ground counts as height 0 instead of -h0: for
        // plane -500, z = 1000 gives 1500 but z = 0 gives 0.
        if (h0 >= 0) z = p.z - h0;
        else z = p.z > 0 ? p.z - h0 : 0;
        if (z < 0) z = 0;
        const long double D = Distance2D(p, P);
        const long double a = Angle2D(P, p);
        // A point straight overhead has D = 0 and maps to the centre. With z equal to D the angle
        // is 45 degrees and the radius about 0.707 R.
        const long double h = D == 0 ? kPi / 2 : std::atan(z / D);
        TAcadPoint sky;
        if (z > 0) sky = PolarPoint(P, static_cast<double>(a), R * std::cos(h));
        else sky = PolarPoint(P, static_cast<double>(a), R);
        const TAcadPoint map{sky.x - P.x, sky.y - P.y, z};
        if (k > 0) {
            TLineEnt s;
            s.st = prev;
            s.ed = map;
            chain.push_back(s);
        }
        prev = map;
    }
}

}  // namespace

// Order is all top edges, then their copies on the plane, then two verticals per edge. Duplicates
// stay in the list with id -1, and GetTenkuLine skips them.
std::vector<TLineEnt> SkyEdges(const std::vector<TLineEnt>& BuildingEdges, long double h0) {
    std::vector<TLineEnt> edges;
    for (const TLineEnt& e : BuildingEdges)
        if (Above(e, h0)) {
            TLineEnt c = e;
            c.id = 0;
            edges.push_back(c);
        }
    for (const TLineEnt& e : BuildingEdges)
        if (Above(e, h0)) {
            TLineEnt c = e;
            c.id = 1;
            c.st.z = h0;
            c.ed.z = h0;
            edges.push_back(c);
        }
    for (const TLineEnt& e : BuildingEdges)
        if (Above(e, h0)) {
            TLineEnt c = e;
            c.id = 2;
            c.st = e.st;
            c.ed = e.st;
            c.ed.z = h0;
            edges.push_back(c);
            c.st = e.ed;
            c.ed = e.ed;
            c.ed.z = h0;
            edges.push_back(c);
        }
    // The earlier edge of a matching pair is marked, so the last copy survives. Two walls sharing
    // a corner both produce its vertical, and only the second is projected.
    for (std::size_t i = 0; i < edges.size(); ++i)
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const TLineEnt &a = edges[i], &b = edges[j];
            if ((SamePoint3D(a.st, b.st, 1e-5L) && SamePoint3D(a.ed, b.ed, 1e-5L)) ||
                (SamePoint3D(a.st, b.ed, 1e-5L) && SamePoint3D(a.ed, b.st, 1e-5L)))
                edges[i].id = -1;
        }
    return edges;
}

bool GetTenkuLine(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in, OutlineWorkspace& ws,
                  SkyProjection& out) {
    out = SkyProjection{};
    out.edges = SkyEdges(BuildingEdges, in.plane);
    ws.ChainLines.clear();
    for (const TLineEnt& e : out.edges)
        if (e.id >= 0) ProjectEdge(e, in, ws.ChainLines, out.rim);

    const std::vector<TAcadPoint>& rim = out.rim;
    if (rim.size() >= 2) {
        long double best = -1;
        TAcadPoint B, P;
        for (std::size_t i = 0; i < rim.size(); ++i)
            for (std::size_t j = 0; j < rim.size(); ++j) {
                if (i == j) continue;
                long double a = std::fabs(Angle2D(O, rim[i]) - Angle2D(O, rim[j]));
                // Folds to the smaller angle between the directions: 350 and 10 degrees differ by
                // 340, which becomes 20.
                if (a > kPi) a = 2 * kPi - a;
                // Strictly greater, so the first of several equally wide pairs wins and the order
                // of rim matters.
                if (a > best) {
                    best = a;
                    B = rim[i];
                    P = rim[j];
                }
            }
        // Orders the pair so that the arc from B to P takes the smaller of the two turns.
        if (OutlineWorkspace::TurnAngle(B, O, P, false) > OutlineWorkspace::TurnAngle(P, O, B, false)) std::swap(B, P);
        const double C = OutlineWorkspace::TurnAngle(B, O, P, false);
        const long double quarter = 0.25L * kPi / 180;
        // Whole quarter-degree chords only; the segment after the loop covers the rest. A turn of
        // 20.1 degrees gives n = 80 and a last piece of 0.1 degrees.
        const long long n = static_cast<long long>(C / quarter);
        TAcadPoint last = B;
        for (long long j = 1; j <= n; ++j) {
            TLineEnt s;
            s.st = last;
            s.ed = PolarPoint(O, static_cast<double>(Angle2D(O, B) + j * quarter), in.R());
            ws.ChainLines.push_back(s);
            last = s.ed;
        }
        TLineEnt s;
        s.st = last;
        s.ed = P;
        ws.ChainLines.push_back(s);
    }
    // North at 90 means no turn; 73.5 turns the map by 16.5 degrees.
    const long double rot = (90.0L - in.north) * kPi / 180;
    for (TLineEnt& s : ws.ChainLines) {
        s.st = PolarPoint(O, static_cast<double>(Angle2D(O, s.st) + rot), Distance2D(O, s.st));
        s.ed = PolarPoint(O, static_cast<double>(Angle2D(O, s.ed) + rot), Distance2D(O, s.ed));
    }
    // Copied before the trace, because the trace leaves its outline in the same ws.ChainLines.
    out.segments = ws.ChainLines;
    const bool traced = sky_steps::TraceSkyOutline(ws);
    if (traced) out.outline = ws.ChainLines;
    return traced;
}

// The early returns leave failure at its initial value; only a complete measurement sets
// kSkyMeasured.
SkyFactors GetTenkuRituOneSector(const std::vector<TLineEnt>& outline, const SkyInput& in) {
    SkyFactors f;
    f.corners = sky_steps::Corners(outline, sky_steps::ClassifyVertices(outline, in.R()));
    if (f.corners.size() < 2) return f;
    const double r = static_cast<double>(in.R() / in.scale);
    const double M = r * r * static_cast<double>(kPi);
    f.circle_area = RoundDecimals(M, 3);
    int no = 1;
    f.parts.push_back(sky_steps::MeasurePart(f.corners, outline, in, no));
    const SkyPart& p = f.parts.back();
    if (p.naisetu.empty() || p.gaisetu.empty()) return f;
    f.projected_naisetu = RoundDecimals(p.sector_area - p.naisetu_sum, 3);
    f.projected_gaisetu = RoundDecimals(p.sector_area - p.gaisetu_sum, 3);
    // The areas are already rounded to three decimals here, so the percentage follows from the
    // rounded figures. A circle of 1963.495 with 392.699 covered gives 80.
    f.naisetu = (f.circle_area - f.projected_naisetu) / f.circle_area * 100;
    f.gaisetu = (f.circle_area - f.projected_gaisetu) / f.circle_area * 100;
    f.failure = SkyFailure::kSkyMeasured;
    return f;
}

}  // namespace velsorn::reference
