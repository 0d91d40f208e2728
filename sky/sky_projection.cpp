// The sky projection of a building: the edge list (duplicates found through a hash of their end
// points), the subdivided and projected edges turned north up, and the region they cover.
#include "sky/sky_projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/geometry.h"
#include "core/limits.h"
#include "core/tolerances.h"

namespace velsorn {

namespace {

constexpr long double kSubdivision = 250;  // drawing units between projected points
const TAcadPoint kCentre{0, 0, 0};

// Plan and height coordinates of a subdivision point within 1e-5 of 0 are exactly 0. Only the
// magnitude counts: a negative coordinate is a real position west or south of the origin.
void Snap(TAcadPoint& p) {
    if (p.z < kCoincide) p.z = 0;
    if (std::fabs(p.x) < kCoincide) p.x = 0;
    if (std::fabs(p.y) < kCoincide) p.y = 0;
}

// Cells of the coincidence tolerance: two coordinates within it lie in the same or next cells.
struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    std::size_t operator()(const CellKey& k) const {
        std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL;
        h ^= static_cast<std::uint64_t>(k.y) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
        h ^= static_cast<std::uint64_t>(k.z) + 0x85EBCA77C2B2AE63ULL + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};

bool Indexable(TAcadPoint p) {
    constexpr long double kLimit = kMaxBuildingCoordinate;
    return std::fabs(p.x) < kLimit && std::fabs(p.y) < kLimit && std::fabs(p.z) < kLimit;
}

CellKey Cell(TAcadPoint p) {
    return {static_cast<std::int64_t>(std::floor(p.x / kCoincide)),
            static_cast<std::int64_t>(std::floor(p.y / kCoincide)),
            static_cast<std::int64_t>(std::floor(p.z / kCoincide))};
}

bool SameEdge(const TLineEnt& a, const TLineEnt& b) {
    return (SamePoint3D(a.st, b.st, kCoincide) && SamePoint3D(a.ed, b.ed, kCoincide)) ||
           (SamePoint3D(a.st, b.ed, kCoincide) && SamePoint3D(a.ed, b.st, kCoincide));
}

}  // namespace

long double SkyInput::Rotation() const { return (90.0L - north) * kPi / 180; }

namespace {

// The part of an edge above the plane (and above 0): the whole edge when both ends are above,
// else up to where it crosses the plane. False when no part of it is above.
bool PartAbove(TLineEnt& e, long double plane) {
    const auto above = [plane](const TAcadPoint& p) { return p.z > plane && p.z > kCoincide; };
    const bool st = above(e.st), ed = above(e.ed);
    if (st && ed) return true;
    if (!st && !ed) return false;
    const long double level = std::max(plane, 0.0L);
    TAcadPoint& low = st ? e.ed : e.st;
    const TAcadPoint high = st ? e.st : e.ed;
    if (low.z < level) {
        const long double t = (high.z - level) / (high.z - low.z);
        low = {high.x + t * (low.x - high.x), high.y + t * (low.y - high.y), level};
    }
    return true;
}

}  // namespace

std::vector<TLineEnt> BuildSkyEdges(const std::vector<TLineEnt>& BuildingEdges, long double plane) {
    std::vector<TLineEnt> above;
    above.reserve(BuildingEdges.size());
    for (TLineEnt e : BuildingEdges)
        if (PartAbove(e, plane)) above.push_back(e);
    std::vector<TLineEnt> edges;
    edges.reserve(above.size() * 4);
    for (const TLineEnt& e : above) {
        TLineEnt top = e;
        top.id = kSkyTopEdge;
        edges.push_back(top);
    }
    for (const TLineEnt& e : above) {
        TLineEnt base = e;
        base.id = kSkyBaseEdge;
        base.st.z = base.ed.z = plane;
        edges.push_back(base);
    }
    for (const TLineEnt& e : above)
        for (TAcadPoint end : {e.st, e.ed}) {
            TLineEnt v = e;
            v.id = kSkyVerticalEdge;
            v.st = end;
            v.ed = {end.x, end.y, plane};
            edges.push_back(v);
        }
    return edges;
}

void DropDuplicateEdges(std::vector<TLineEnt>& edges) {
    const std::size_t n = edges.size();
    for (const TLineEnt& e : edges)
        if (!Indexable(e.st) || !Indexable(e.ed)) {
            // Beyond the hash's range: the pairwise test itself.
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j)
                    if (SameEdge(edges[i], edges[j])) {
                        edges[i].id = kSkyDroppedEdge;
                        break;
                    }
            return;
        }
    // Edges by the cell of their start; an equal later edge starts next to this one's start or end.
    std::unordered_map<CellKey, std::vector<std::uint32_t>, CellHash> by_start;
    by_start.reserve(n);
    for (std::size_t j = 0; j < n; ++j) by_start[Cell(edges[j].st)].push_back(static_cast<std::uint32_t>(j));
    const auto later_equal = [&](std::size_t i, TAcadPoint from) {
        const CellKey c = Cell(from);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = by_start.find({c.x + dx, c.y + dy, c.z + dz});
                    if (it == by_start.end()) continue;
                    for (std::uint32_t j : it->second)
                        if (j > i && SameEdge(edges[i], edges[j])) return true;
                }
        return false;
    };
    for (std::size_t i = 0; i < n; ++i)
        if (later_equal(i, edges[i].st) || later_equal(i, edges[i].ed)) edges[i].id = kSkyDroppedEdge;
}

namespace sky_steps {

std::vector<TAcadPoint> SubdivideEdge(const TLineEnt& e) {
    const TAcadPoint st = e.st, ed = e.ed;
    const long double Lp = Distance2D(st, ed);
    const long double d = Angle2D(st, ed);
    const long double delta = st.z - ed.z;
    const long double L = std::sqrt(Lp * Lp + delta * delta);
    const long double slope = Lp <= kCoincide ? (st.z <= ed.z ? kPi / 2 : 3 * kPi / 2) : std::atan(delta / Lp);
    long double step = kSubdivision;
    if (Lp < kCoincide) step = L / 3;
    long long w = static_cast<long long>(L / step) + 1;
    if (w == 1) {
        w = 2;
        step = L / 3;
    }
    const long double along = std::cos(slope), rise = std::sin(slope);
    // PolarPoint(st, heading, distance), its cosine and sine taken once for the whole edge.
    const double heading = static_cast<double>(d);
    const long double cx = heading == 0 ? 1 : std::cos(static_cast<long double>(heading));
    const long double sy = heading == 0 ? 0 : std::sin(static_cast<long double>(heading));
    std::vector<TAcadPoint> points;
    points.reserve(static_cast<std::size_t>(w) + 1);
    for (long long k = 0; k <= w; ++k) {
        TAcadPoint p;
        if (k == w) {
            p = ed;
        } else {
            const long double distance = along * k * step;
            p = heading == 0 ? TAcadPoint{st.x + distance, st.y, st.z}
                             : TAcadPoint{st.x + distance * cx, st.y + distance * sy, st.z};
            const long double drop = std::fabs(rise * k * step);
            p.z = delta >= 0 ? st.z - drop : st.z + drop;
        }
        Snap(p);
        points.push_back(p);
    }
    return points;
}

namespace {

// ProjectPoint for points that often share their plan position (the points of a vertical edge):
// the plan distance, the direction and the direction's cosine and sine (as PolarPoint takes them)
// are kept from the point before when it stands at the same plan position. The same bits.
struct PlanView {
    long double x = 0, y = 0, D = 0, a = 0, c = 0, s = 0;
    double angle = 0;
    bool valid = false;
};

TAcadPoint ProjectPointFrom(const TAcadPoint& p, const SkyInput& in, PlanView& view, long double& z, long double& h) {
    const TAcadPoint P = in.point;
    if (!view.valid || view.x != p.x || view.y != p.y) {
        view.x = p.x;
        view.y = p.y;
        view.D = Distance2D(p, P);
        view.a = Angle2D(P, p);
        view.angle = static_cast<double>(view.a);
        const long double a = view.angle;
        view.c = std::cos(a);
        view.s = std::sin(a);
        view.valid = true;
    }
    const long double h0 = in.plane, R = in.R();
    z = h0 >= 0 ? p.z - h0 : (p.z > 0 ? p.z - h0 : 0);
    if (z < 0) z = 0;
    h = view.D == 0 ? kPi / 2 : std::atan(z / view.D);
    const long double distance = z > 0 ? R * std::cos(h) : R;
    const TAcadPoint sky = view.angle == 0 ? TAcadPoint{P.x + distance, P.y, P.z}
                                           : TAcadPoint{P.x + distance * view.c, P.y + distance * view.s, P.z};
    return {sky.x - P.x, sky.y - P.y, z};
}

}  // namespace

namespace {

// What the projection makes of an edge: nothing when it has no length or no part of it is above
// the plane (it lies on the rim), else its subdivided points.
bool Projected(const TLineEnt& e, long double plane) {
    const long double Lp = Distance2D(e.st, e.ed);
    const long double delta = e.st.z - e.ed.z;
    if (std::sqrt(Lp * Lp + delta * delta) <= kCoincide) return false;
    return e.st.z > plane || e.ed.z > plane;
}

}  // namespace

TAcadPoint ProjectPoint(const TAcadPoint& p, const SkyInput& in, long double& z, long double& D, long double& a,
                        long double& h) {
    PlanView view;
    const TAcadPoint map = ProjectPointFrom(p, in, view, z, h);
    D = view.D;
    a = view.a;
    return map;
}

void ProjectEdge(const TLineEnt& e, const SkyInput& in, std::vector<TLineEnt>& segments, SkyProjection* drawing) {
    if (!Projected(e, in.plane)) return;
    const long double R = in.R();
    const std::vector<TAcadPoint> points = SubdivideEdge(e);
    const std::size_t w = points.size() - 1;
    const long double rot = in.Rotation();
    const std::size_t first = segments.size();
    std::vector<TAcadPoint>* turned = nullptr;
    if (drawing) turned = &drawing->edge_points.emplace_back();
    TAcadPoint prev;
    for (std::size_t k = 0; k <= w; ++k) {
        long double z = 0, D = 0, a = 0, h = 0;
        const TAcadPoint map = ProjectPoint(points[k], in, z, D, a, h);
        if (k > 0) {
            TLineEnt s;
            s.st = prev;
            s.ed = map;
            segments.push_back(s);
        }
        prev = map;
        if (drawing) {
            turned->push_back(TurnAboutCentre(map, rot));
            if ((k == 0 || k == w) && z > 0) {
                TTateiti row;
                row.no = static_cast<int>(k == 0 ? first : segments.size() - 1);
                row.kyori = static_cast<double>(D);
                row.takasa = static_cast<double>(z);
                row.houido = static_cast<double>(a * 180 / kPi);
                row.miagedo = static_cast<double>(h * 180 / kPi);
                row.rcosh = static_cast<double>(R * std::cos(h));
                drawing->positions.push_back(row);
            }
        }
    }
}

TAcadPoint TurnAboutCentre(TAcadPoint p, long double rot) {
    return PolarPoint(kCentre, static_cast<double>(Angle2D(kCentre, p) + rot), Distance2D(kCentre, p));
}

}  // namespace sky_steps

namespace {

// Turns a run of map segments north up; a segment that starts where the one before ended takes
// that end's turned point instead of turning it again (the same bits: the turn is a function).
void TurnSegments(const std::vector<TLineEnt>& from, long double rot, std::vector<TLineEnt>& to) {
    to.clear();
    to.reserve(from.size());
    const TLineEnt* last = nullptr;
    for (const TLineEnt& s : from) {
        TLineEnt t = s;
        const bool joined = last && last->ed.x == s.st.x && last->ed.y == s.st.y;
        t.st = joined ? to.back().ed : sky_steps::TurnAboutCentre(s.st, rot);
        t.ed = sky_steps::TurnAboutCentre(s.ed, rot);
        to.push_back(t);
        last = &s;
    }
}

// The map point of a subdivision point as ProjectPoint gives it, turned north up, in doubles:
// the same steps (the direction snapped to an axis as Angle2D snaps it; R cos(atan(z / D)) as
// R D / sqrt(D^2 + z^2)), off by the rounding of doubles only.
void ApproxMapPoint(const TAcadPoint& p, const SkyInput& in, double R, double c, double s, double& x, double& y) {
    const double h0 = static_cast<double>(in.plane), pz = static_cast<double>(p.z);
    double z = h0 >= 0 ? pz - h0 : (pz > 0 ? pz - h0 : 0);
    if (z < 0) z = 0;
    const double dx = static_cast<double>(p.x - in.point.x), dy = static_cast<double>(p.y - in.point.y);
    const double D = std::sqrt(dx * dx + dy * dy);
    constexpr double kSnap = static_cast<double>(kCoincide);
    double ux, uy;
    if (std::fabs(dx) < kSnap) ux = 0, uy = dy > 0 ? 1 : -1;
    else if (std::fabs(dy) < kSnap) ux = dx > 0 ? 1 : -1, uy = 0;
    else ux = dx / D, uy = dy / D;
    const double r = z > 0 ? R * D / std::sqrt(D * D + z * z) : R;
    x = r * (ux * c - uy * s);
    y = r * (ux * s + uy * c);
}

// The subdivision points of one top edge.
struct TopRun {
    const TAcadPoint* points;
    std::size_t count;
};

// The covered region of the top edges' runs. Which segments can bound it is decided on the
// projection in doubles; only those are projected exactly (as the drawing projects them) and
// swept. The map and the list both come here, so they measure one region.
SkyCover CoverOfRuns(const std::vector<TopRun>& runs, const SkyInput& in) {
    const long double R = in.R(), rot = in.Rotation();
    const double Rd = static_cast<double>(R), c = std::cos(static_cast<double>(rot)),
                 s = std::sin(static_cast<double>(rot));
    std::vector<TLineEnt> approx;
    std::vector<std::pair<std::size_t, std::size_t>> from;  // (run, index of the segment's first point)
    for (std::size_t r = 0; r < runs.size(); ++r) {
        double px = 0, py = 0;
        for (std::size_t k = 0; k < runs[r].count; ++k) {
            double x, y;
            ApproxMapPoint(runs[r].points[k], in, Rd, c, s, x, y);
            if (k > 0) {
                TLineEnt seg;
                seg.st = {px, py, 0};
                seg.ed = {x, y, 0};
                approx.push_back(seg);
                from.push_back({r, k - 1});
            }
            px = x, py = y;
        }
    }
    const std::vector<char> near = MayBeNearest(approx, R, 1e-7 * Rd);
    std::vector<TLineEnt> exact;
    std::size_t lastRun = runs.size(), lastPoint = 0;
    TAcadPoint lastMap;
    sky_steps::PlanView view;
    const auto exactPoint = [&](std::size_t r, std::size_t k) {
        long double z, h;
        return sky_steps::TurnAboutCentre(sky_steps::ProjectPointFrom(runs[r].points[k], in, view, z, h), rot);
    };
    for (std::size_t i = 0; i < approx.size(); ++i) {
        if (!near[i]) continue;
        const auto [r, k] = from[i];
        TLineEnt seg;
        // A kept segment after its kept neighbour starts where that one ended (the same bits).
        seg.st = r == lastRun && k == lastPoint ? lastMap : exactPoint(r, k);
        seg.ed = exactPoint(r, k + 1);
        exact.push_back(seg);
        lastRun = r, lastPoint = k + 1, lastMap = seg.ed;
    }
    return CoverOfSegments(exact, R);
}

// The projection of `edges` and the region it covers. Only the top edges can bound that region:
// the base edges lie on the rim and the vertical edges are seen edge-on.
bool ProjectCover(const std::vector<TLineEnt>& edges, const SkyEdges* prepared, const SkyInput& in,
                  OutlineWorkspace& ws, SkyProjection& out, bool keepDrawing) {
    Feedback* sink = ws.ShowProgress && ws.Progress ? ws.Progress : nullptr;
    const std::size_t n = edges.size();
    const std::size_t every = n < 101 ? 1 : n / 100;
    if (sink) sink->PhaseStarted(n < 101 ? static_cast<int>(n) : 100);
    int position = 0;
    std::vector<TLineEnt> raw;  // drawing: every segment before the turn
    std::vector<TopRun> runs;
    std::vector<std::vector<TAcadPoint>> own;
    for (std::size_t j = 0; j < n; ++j) {
        if (sink && j % every == 0) {
            sink->Progress(++position);
            sink->ProcessMessages();
        }
        const TLineEnt& e = edges[j];
        if (e.id < 0) continue;
        if (keepDrawing) sky_steps::ProjectEdge(e, in, raw, &out);
        if (e.id != kSkyTopEdge || !sky_steps::Projected(e, in.plane)) continue;
        if (prepared) {
            runs.push_back({prepared->points.data() + prepared->first[j], prepared->first[j + 1] - prepared->first[j]});
        } else {
            own.push_back(sky_steps::SubdivideEdge(e));
            runs.push_back({own.back().data(), own.back().size()});
        }
    }
    if (sink) sink->Progress(0);
    if (keepDrawing) TurnSegments(raw, in.Rotation(), out.segments);
    out.cover = CoverOfRuns(runs, in);
    ws.ChainLines.clear();
    return !out.cover.Empty();
}

}  // namespace

bool GetTenkuLine(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in, OutlineWorkspace& ws,
                  SkyProjection& out, bool keepDrawing) {
    out = SkyProjection{};
    out.edges = BuildSkyEdges(BuildingEdges, in.plane);
    DropDuplicateEdges(out.edges);
    return ProjectCover(out.edges, nullptr, in, ws, out, keepDrawing);
}

bool GetTenkuLineOfEdges(const std::vector<TLineEnt>& skyEdges, const SkyInput& in, OutlineWorkspace& ws,
                         SkyProjection& out) {
    out = SkyProjection{};
    out.edges = skyEdges;
    return ProjectCover(out.edges, nullptr, in, ws, out, false);
}

SkyEdges PrepareSkyEdges(const std::vector<TLineEnt>& BuildingEdges, long double plane) {
    SkyEdges prepared;
    prepared.plane = plane;
    prepared.edges = BuildSkyEdges(BuildingEdges, plane);
    DropDuplicateEdges(prepared.edges);
    prepared.first.assign(1, 0);
    for (const TLineEnt& e : prepared.edges) {
        if (e.id == kSkyTopEdge && sky_steps::Projected(e, plane)) {
            const std::vector<TAcadPoint> sub = sky_steps::SubdivideEdge(e);
            prepared.points.insert(prepared.points.end(), sub.begin(), sub.end());
        }
        prepared.first.push_back(prepared.points.size());
    }
    return prepared;
}

bool GetTenkuLineOfEdges(const SkyEdges& prepared, const SkyInput& in, OutlineWorkspace& ws, SkyProjection& out) {
    out = SkyProjection{};
    if (in.plane != prepared.plane) return GetTenkuLineOfEdges(prepared.edges, in, ws, out);
    return ProjectCover(prepared.edges, &prepared, in, ws, out, false);
}

}  // namespace velsorn
