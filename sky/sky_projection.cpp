// The sky projection of a building. Each value is computed by the same expressions as the plain
// form in tests/sky (same bits); only the searches are narrowed: duplicate edges are found through
// a hash of their end points, and the rim angles are computed once instead of once per pair.
#include "sky/sky_projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "core/geometry.h"
#include "core/tolerances.h"
#include "sky/sky_hidden.h"

namespace velsorn {

namespace {

constexpr long double kSubdivision = 250;               // drawing units between projected points
constexpr long double kRimArcStep = 0.25L * kPi / 180;  // the rim arc's points are 0.25 deg apart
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
    constexpr long double kLimit = 1e12L;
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

// Angle at the centre between two directions, folded to [0, pi].
long double Folded(long double a, long double b) {
    long double d = std::fabs(a - b);
    if (d > kPi) d = 2 * kPi - d;
    return d;
}

}  // namespace

long double SkyInput::Rotation() const { return (90.0L - north) * kPi / 180; }

std::vector<TLineEnt> BuildSkyEdges(const std::vector<TLineEnt>& BuildingEdges, long double plane) {
    const auto above = [plane](const TLineEnt& e) {
        return e.st.z > plane && e.ed.z > plane && e.st.z > kCoincide && e.ed.z > kCoincide;
    };
    std::vector<TLineEnt> edges;
    edges.reserve(BuildingEdges.size() * 4);
    for (const TLineEnt& e : BuildingEdges)
        if (above(e)) {
            TLineEnt top = e;
            top.id = kSkyTopEdge;
            edges.push_back(top);
        }
    for (const TLineEnt& e : BuildingEdges)
        if (above(e)) {
            TLineEnt base = e;
            base.id = kSkyBaseEdge;
            base.st.z = base.ed.z = plane;
            edges.push_back(base);
        }
    for (const TLineEnt& e : BuildingEdges)
        if (above(e))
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

// What the projection makes of an edge: nothing when it has no length, its two rim points when no
// part of it is above the plane, else its subdivided points.
enum class EdgeProjection { kNothing, kRimPoints, kSubdivided };

EdgeProjection ProjectionOf(const TLineEnt& e, long double plane) {
    const long double Lp = Distance2D(e.st, e.ed);
    const long double delta = e.st.z - e.ed.z;
    if (std::sqrt(Lp * Lp + delta * delta) <= kCoincide) return EdgeProjection::kNothing;
    if (!(e.st.z > plane || e.ed.z > plane)) return EdgeProjection::kRimPoints;
    return EdgeProjection::kSubdivided;
}

// The directions of an edge's ends from the measurement point, as points on the rim.
void AppendRimPoints(const TLineEnt& e, const SkyInput& in, std::vector<TAcadPoint>& rim) {
    rim.push_back(PolarPoint(kCentre, static_cast<double>(Angle2D(in.point, e.st)), in.R()));
    rim.push_back(PolarPoint(kCentre, static_cast<double>(Angle2D(in.point, e.ed)), in.R()));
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

void ProjectEdge(const TLineEnt& e, const SkyInput& in, std::vector<TLineEnt>& segments,
                 std::vector<TAcadPoint>& rim, SkyProjection* drawing) {
    const EdgeProjection made = ProjectionOf(e, in.plane);
    if (made == EdgeProjection::kNothing) return;
    if (made == EdgeProjection::kRimPoints) return AppendRimPoints(e, in, rim);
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

void FarthestRimPair(const std::vector<TAcadPoint>& rim, std::size_t& b, std::size_t& p) {
    std::vector<long double> angle(rim.size());
    for (std::size_t i = 0; i < rim.size(); ++i) angle[i] = Angle2D(kCentre, rim[i]);
    // Most rim points come twice (the corner two edges at the plane share). Equal angles fold
    // alike, so the first pair with the greatest folding is a pair of first occurrences of their
    // angles: a pair of one angle folds to 0, the greatest only when all angles are one, and then
    // the first pair is (0, 1).
    std::vector<std::size_t> order(rim.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return angle[x] != angle[y] ? angle[x] < angle[y] : x < y;
    });
    std::vector<std::size_t> firsts;
    for (std::size_t k = 0; k < order.size(); ++k)
        if (k == 0 || angle[order[k]] != angle[order[k - 1]]) firsts.push_back(order[k]);
    std::sort(firsts.begin(), firsts.end());
    b = 0;
    p = 1;
    if (firsts.size() < 2) return;
    long double best = -1;
    for (std::size_t i : firsts)
        for (std::size_t j : firsts) {
            if (i == j) continue;
            const long double f = Folded(angle[i], angle[j]);
            if (f > best) {
                best = f;
                b = i;
                p = j;
            }
        }
}

void AppendRimArc(const std::vector<TAcadPoint>& rim, long double R, std::vector<TLineEnt>& segments,
                  std::vector<TAcadPoint>* arc) {
    if (rim.size() < 2) return;
    std::size_t bi = 0, pi = 1;
    FarthestRimPair(rim, bi, pi);
    TAcadPoint B = rim[bi], P = rim[pi];
    if (OutlineWorkspace::TurnAngle(B, kCentre, P, false) > OutlineWorkspace::TurnAngle(P, kCentre, B, false))
        std::swap(B, P);
    const double C = OutlineWorkspace::TurnAngle(B, kCentre, P, false);
    const long long n = static_cast<long long>(C / kRimArcStep);
    const long double start = Angle2D(kCentre, B);
    TAcadPoint last = B;
    if (arc) arc->push_back(B);
    for (long long j = 1; j <= n; ++j) {
        const TAcadPoint q = PolarPoint(kCentre, static_cast<double>(start + j * kRimArcStep), R);
        TLineEnt s;
        s.st = last;
        s.ed = q;
        segments.push_back(s);
        last = q;
        if (arc) arc->push_back(q);
    }
    TLineEnt s;
    s.st = last;
    s.ed = P;
    segments.push_back(s);
    if (arc) arc->push_back(P);
}

TAcadPoint TurnAboutCentre(TAcadPoint p, long double rot) {
    return PolarPoint(kCentre, static_cast<double>(Angle2D(kCentre, p) + rot), Distance2D(kCentre, p));
}

bool TraceSkyOutline(OutlineWorkspace& ws) {
    if (ws.ChainLines.size() <= 2) return false;
    ws.MergeOverlappingSegments(false);
    return TraceMergedOutline(ws);
}

bool TraceMergedOutline(OutlineWorkspace& ws) {
    ws.SplitAtIntersections();
    ws.RemoveDuplicateSegments();
    ws.ComputeMinCorner();
    ws.TracePredecessor = ws.MinCorner;
    ws.TracePredecessor.y -= 1000;
    ws.TraceStart = ws.FindTraceStart();
    ws.ChainLines.clear();
    return ws.TraceOuterOutline(false);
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

// The map point of a subdivision point as ProjectPoint gives it, in doubles: the same steps
// (the direction snapped to an axis as Angle2D snaps it; R cos(atan(z / D)) as R D / sqrt(D^2 +
// z^2)), off by the rounding of doubles only.
void ApproxMapPoint(const TAcadPoint& p, const SkyInput& in, double R, double& x, double& y) {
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
    x = r * ux;
    y = r * uy;
}

// The projection of `edges` and the outline traced from it. Which segments can be part of the
// outline is decided on a projection in doubles (the decisions keep margins far above its
// rounding); only the points of the segments that go to the trace are projected exactly, and
// turned, as the plain form computes them.
bool ProjectAndTrace(const std::vector<TLineEnt>& edges, const SkyEdges* prepared, const SkyInput& in,
                     OutlineWorkspace& ws, SkyProjection& out, bool keepDrawing) {
    std::vector<TLineEnt> approx;             // every map segment, its ends in doubles
    std::vector<TAcadPoint> points;           // the subdivision points, run after run
    std::vector<std::size_t> pointOf;         // approx[i] runs from points[pointOf[i]] to the next
    std::vector<sky_steps::ProjectedRun> runs;
    approx.reserve(edges.size() * 2 + 1024);
    pointOf.reserve(edges.size() * 2 + 1024);
    points.reserve(edges.size() * 3);
    runs.reserve(edges.size());
    Feedback* sink = ws.ShowProgress && ws.Progress ? ws.Progress : nullptr;
    const std::size_t n = edges.size();
    const std::size_t every = n < 101 ? 1 : n / 100;
    if (sink) sink->PhaseStarted(n < 101 ? static_cast<int>(n) : 100);
    int position = 0;
    const long double R = in.R();
    const double Rd = static_cast<double>(R);
    for (std::size_t j = 0; j < n; ++j) {
        if (sink && j % every == 0) {
            sink->Progress(++position);
            sink->ProcessMessages();
        }
        const TLineEnt& e = edges[j];
        if (e.id < 0) continue;
        if (keepDrawing) {
            const std::size_t first = approx.size();
            sky_steps::ProjectEdge(e, in, approx, out.rim, &out);
            if (approx.size() > first) runs.push_back({first, approx.size() - first, e.id});
            continue;
        }
        // As ProjectEdge: nothing for an edge of no length, rim points for one at the plane.
        const sky_steps::EdgeProjection made = sky_steps::ProjectionOf(e, in.plane);
        if (made == sky_steps::EdgeProjection::kNothing) continue;
        if (made == sky_steps::EdgeProjection::kRimPoints) {
            sky_steps::AppendRimPoints(e, in, out.rim);
            continue;
        }
        std::vector<TAcadPoint> own;
        const TAcadPoint* sub = nullptr;
        std::size_t count = 0;
        if (prepared) {
            sub = prepared->points.data() + prepared->first[j];
            count = prepared->first[j + 1] - prepared->first[j];
        } else {
            own = sky_steps::SubdivideEdge(e);
            sub = own.data();
            count = own.size();
        }
        const std::size_t base = points.size(), first = approx.size();
        points.insert(points.end(), sub, sub + count);
        double px = 0, py = 0;
        for (std::size_t k = 0; k < count; ++k) {
            double x, y;
            ApproxMapPoint(sub[k], in, Rd, x, y);
            if (k > 0) {
                TLineEnt s;
                s.st = {px, py, 0};
                s.ed = {x, y, 0};
                approx.push_back(s);
                pointOf.push_back(base + k - 1);
            }
            px = x, py = y;
        }
        if (approx.size() > first) runs.push_back({first, approx.size() - first, e.id});
    }
    const std::size_t arcFirst = approx.size();
    sky_steps::AppendRimArc(out.rim, R, approx, keepDrawing ? &out.rim_arc : nullptr);
    if (sink) sink->Progress(0);

    const long double rot = in.Rotation();
    if (keepDrawing) {
        for (TAcadPoint& q : out.rim_arc) q = sky_steps::TurnAboutCentre(q, rot);
        TurnSegments(approx, rot, out.segments);
    }
    // The exact map segment i (approx itself when drawing: then it is exact already, and the arc's
    // segments always are).
    std::vector<TAcadPoint> exact(keepDrawing ? 0 : points.size());
    std::vector<char> projected(keepDrawing ? 0 : points.size(), 0);
    sky_steps::PlanView view;
    const auto exactPoint = [&](std::size_t k) -> const TAcadPoint& {
        if (!projected[k]) {
            long double z, h;
            exact[k] = sky_steps::ProjectPointFrom(points[k], in, view, z, h);
            projected[k] = 1;
        }
        return exact[k];
    };
    const auto exactSegment = [&](std::size_t i) {
        if (keepDrawing || i >= arcFirst) return approx[i];
        TLineEnt s;
        s.st = exactPoint(pointOf[i]);
        s.ed = exactPoint(pointOf[i] + 1);
        return s;
    };
    // Only the segments that can be part of the outline go to the trace. The walk around the
    // outline stops after as many steps as there are pieces, and an outline that runs along some
    // pieces twice (sky between separate parts) may need more steps than the fewer pieces give:
    // a walk that does not close is walked again over every segment, as the whole list would be.
    // Merged segments deep inside a wedge are left out of splitting and tracing as well.
    const sky_steps::SkyInterior interior(approx, runs, arcFirst, R);
    const std::vector<char> hidden = sky_steps::HiddenSegments(approx, arcFirst, R, interior);
    std::vector<TLineEnt> kept;
    kept.reserve(approx.size());
    for (std::size_t i = 0; i < approx.size(); ++i)
        if (!hidden[i]) kept.push_back(exactSegment(i));
    bool culled = kept.size() < approx.size();
    TurnSegments(kept, rot, ws.ChainLines);
    bool traced = false;
    if (ws.ChainLines.size() > 2) {
        ws.MergeOverlappingSegments(false);
        const std::vector<char> inside = sky_steps::InsideMerged(ws.ChainLines, interior, static_cast<double>(rot));
        std::size_t left = 0;
        for (std::size_t i = 0; i < ws.ChainLines.size(); ++i)
            if (!inside[i]) ws.ChainLines[left++] = ws.ChainLines[i];
        culled = culled || left < ws.ChainLines.size();
        ws.ChainLines.resize(left);
        traced = sky_steps::TraceMergedOutline(ws);
    }
    if (!traced && culled) {
        kept.clear();
        for (std::size_t i = 0; i < approx.size(); ++i) kept.push_back(exactSegment(i));
        TurnSegments(kept, rot, ws.ChainLines);
        traced = sky_steps::TraceSkyOutline(ws);
    }
    if (traced) out.outline = ws.ChainLines;
    return traced;
}

}  // namespace


bool GetTenkuLine(const std::vector<TLineEnt>& BuildingEdges, const SkyInput& in, OutlineWorkspace& ws,
                  SkyProjection& out, bool keepDrawing) {
    out = SkyProjection{};
    out.edges = BuildSkyEdges(BuildingEdges, in.plane);
    DropDuplicateEdges(out.edges);
    return ProjectAndTrace(out.edges, nullptr, in, ws, out, keepDrawing);
}

bool GetTenkuLineOfEdges(const std::vector<TLineEnt>& skyEdges, const SkyInput& in, OutlineWorkspace& ws,
                         SkyProjection& out) {
    out = SkyProjection{};
    out.edges = skyEdges;
    return ProjectAndTrace(out.edges, nullptr, in, ws, out, false);
}

SkyEdges PrepareSkyEdges(const std::vector<TLineEnt>& BuildingEdges, long double plane) {
    SkyEdges prepared;
    prepared.plane = plane;
    prepared.edges = BuildSkyEdges(BuildingEdges, plane);
    DropDuplicateEdges(prepared.edges);
    prepared.first.assign(1, 0);
    for (const TLineEnt& e : prepared.edges) {
        if (e.id >= 0 && sky_steps::ProjectionOf(e, plane) == sky_steps::EdgeProjection::kSubdivided) {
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
    return ProjectAndTrace(prepared.edges, &prepared, in, ws, out, false);
}

}  // namespace velsorn
