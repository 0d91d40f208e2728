// The sky projection of a building: the edge list (duplicates found through a hash of their end
// points), the subdivided and projected edges turned north up, and the region they cover.
#include "sky/sky_projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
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

// The runs a cover is found from: a list of them, or a prepared edge list's divided top edges
// (run r is the edge grid->edges[r]), taken only when a point comes to them.
struct RunSource {
    const std::vector<TopRun>* list = nullptr;
    const SkyEdges* prepared = nullptr;
    const std::vector<std::size_t>* edges = nullptr;
    std::size_t size() const { return list ? list->size() : edges->size(); }
    TopRun operator[](std::size_t r) const {
        if (list) return (*list)[r];
        const std::size_t j = (*edges)[r];
        return {prepared->points.data() + prepared->first[j], prepared->first[j + 1] - prepared->first[j]};
    }
};

// Where a run lies in plan: its points' box, the highest of them and the longest plan step
// between two in a row, each widened a little against the rounding of the conversion to doubles.
struct RunBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, top = 0, step = 0;
    void Take(const RunBox& o) {
        x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
        top = std::max(top, o.top), step = std::max(step, o.step);
    }
};

RunBox BoxOf(const TopRun& r) {
    RunBox b;
    long double x0 = r.points[0].x, x1 = x0, y0 = r.points[0].y, y1 = y0, top = r.points[0].z, step = 0;
    for (std::size_t k = 1; k < r.count; ++k) {
        const TAcadPoint& p = r.points[k];
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        top = std::max(top, p.z);
        step = std::max(step, Distance2D(r.points[k - 1], p));
    }
    const auto widen = [](long double v) { return 1e-6L * (std::fabs(v) + 1); };
    b.x0 = static_cast<double>(x0 - widen(x0)), b.x1 = static_cast<double>(x1 + widen(x1));
    b.y0 = static_cast<double>(y0 - widen(y0)), b.y1 = static_cast<double>(y1 + widen(y1));
    b.top = static_cast<double>(top + widen(top)), b.step = static_cast<double>(step + 1e-3L);
    return b;
}

}  // namespace

// The runs by plan cell: each run in the cell of its box's centre, each cell's box the union of
// its runs' boxes. About eight runs a cell.
struct SkyRunGrid {
    std::vector<std::size_t> edges;   // the edge list's index of each run, for a prepared list
    std::vector<RunBox> boxes;        // one per run
    std::vector<RunBox> cells;        // one per non-empty cell
    std::vector<std::uint32_t> runs;  // run indices cell by cell
    std::vector<std::size_t> first;   // cell c's runs in runs[first[c], first[c + 1])
};

namespace {

SkyRunGrid GridOf(const std::vector<TopRun>& runs) {
    SkyRunGrid g;
    g.boxes.reserve(runs.size());
    for (const TopRun& r : runs) g.boxes.push_back(BoxOf(r));
    if (runs.empty()) return g;
    double x0 = g.boxes[0].x0, x1 = g.boxes[0].x1, y0 = g.boxes[0].y0, y1 = g.boxes[0].y1;
    for (const RunBox& b : g.boxes) {
        x0 = std::min(x0, (b.x0 + b.x1) / 2), x1 = std::max(x1, (b.x0 + b.x1) / 2);
        y0 = std::min(y0, (b.y0 + b.y1) / 2), y1 = std::max(y1, (b.y0 + b.y1) / 2);
    }
    const std::size_t side = std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(runs.size() / 8.0)));
    const double w = std::max(x1 - x0, 1.0) / static_cast<double>(side),
                 h = std::max(y1 - y0, 1.0) / static_cast<double>(side);
    const auto cellOf = [&](const RunBox& b) {
        const auto at = [&](double v, double lo, double size) {
            const double k = std::floor((v - lo) / size);
            return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(side - 1)));
        };
        return at((b.y0 + b.y1) / 2, y0, h) * side + at((b.x0 + b.x1) / 2, x0, w);
    };
    std::vector<std::size_t> count(side * side + 1, 0);
    for (const RunBox& b : g.boxes) ++count[cellOf(b) + 1];
    for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
    std::vector<std::uint32_t> sorted(runs.size());
    std::vector<std::size_t> at(count.begin(), count.end() - 1);
    for (std::size_t r = 0; r < runs.size(); ++r) sorted[at[cellOf(g.boxes[r])]++] = static_cast<std::uint32_t>(r);
    for (std::size_t c = 0; c + 1 < count.size(); ++c) {
        if (count[c] == count[c + 1]) continue;
        RunBox box = g.boxes[sorted[count[c]]];
        for (std::size_t k = count[c]; k < count[c + 1]; ++k) box.Take(g.boxes[sorted[k]]);
        g.cells.push_back(box);
        g.first.push_back(g.runs.size());
        g.runs.insert(g.runs.end(), sorted.begin() + static_cast<std::ptrdiff_t>(count[c]),
                      sorted.begin() + static_cast<std::ptrdiff_t>(count[c + 1]));
    }
    g.first.push_back(g.runs.size());
    return g;
}

// Plan distance from (px, py) to a box; 0 inside it.
double DistanceToBox(const RunBox& b, double px, double py) {
    const double dx = std::max({b.x0 - px, 0.0, px - b.x1}), dy = std::max({b.y0 - py, 0.0, py - b.y1});
    return std::hypot(dx, dy);
}

// Whether every map segment of the runs in `b` is hidden by the bins' bounds so far, so that
// MayBeNearest would drop each of them even once all the rest had been added.
//
// Why this holds: every point of those runs lies at a plan distance D >= Dmin from the point and
// at most z <= zmax above the plane, so its map point lies at r = R D / sqrt(D^2 + z^2) >= r0 from
// the centre (r grows with D and falls with z). Two points in a row are at most `step` apart in
// plan, so seen from the point their directions differ by a turn t with sin(t/2) <= step / 2Dmin,
// and the map segment between them (a chord of two points at least r0 out, t apart) comes no
// nearer than r0 cos(t/2). That lower bound, less a relative 1e-9 for the rounding of doubles, is
// compared with the highest bound of the bins the box's directions meet (two bins wider on each
// side for the axis snapping of the directions): when the segments' nearest points lie beyond it
// by the margin, MayBeNearest keeps none of them, and none of them could lower any of those bins'
// bounds either (each would add at least its nearest radius plus the margin), so leaving them out
// changes neither what it keeps of the others nor the bounds it decides by.
bool HiddenThroughout(const NearestBins& bins, const RunBox& b, double px, double py, double plane, double R,
                      double rot) {
    const double Dmin = DistanceToBox(b, px, py);
    if (!(Dmin > 1000) || !(b.step < Dmin)) return false;
    const double zmax = std::max(0.0, b.top - plane);
    const double half = b.step / (2 * Dmin);
    const double r0 = R * Dmin / std::sqrt(Dmin * Dmin + zmax * zmax) * std::sqrt(1 - half * half) * (1 - 1e-9);
    // The box's directions: seen from outside it, within a half turn of the direction of its centre.
    const double centre = std::atan2((b.y0 + b.y1) / 2 - py, (b.x0 + b.x1) / 2 - px);
    double lo = 0, hi = 0;
    for (double x : {b.x0, b.x1})
        for (double y : {b.y0, b.y1}) {
            double d = std::atan2(y - py, x - px) - centre;
            while (d > kPiDouble) d -= 2 * kPiDouble;
            while (d < -kPiDouble) d += 2 * kPiDouble;
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
    const double twoBins = 2 * NearestBins::BinWidth();
    const double from = centre + lo + rot - twoBins, to = centre + hi + rot + twoBins;
    return r0 - bins.Margin() > bins.Reach(from, to);
}

// The covered region of the top edges' runs. Which segments can bound it is decided on the
// projection in doubles; only those are projected exactly (as the drawing projects them) and
// swept. The map and the list both come here, so they measure one region. With `grid`, the runs
// are taken by cell from the point outwards and cells and runs hidden behind what is already
// known are left out unprojected (HiddenThroughout); the segments kept are the same. With `refused`,
// more than kMostSkyCoverSegments kept segments give no cover and the reason there.
SkyCover CoverOfRuns(const RunSource& runs, const SkyRunGrid* grid, const SkyInput& in,
                     std::string* refused = nullptr) {
    const long double R = in.R(), rot = in.Rotation();
    const double Rd = static_cast<double>(R), c = std::cos(static_cast<double>(rot)),
                 s = std::sin(static_cast<double>(rot));
    NearestBins bins(R, 1e-7 * Rd);
    struct Piece {
        std::size_t run, point;  // the segment from runs[run].points[point] to the next
        NearestBins::Flat flat;
    };
    std::vector<Piece> pieces;
    std::vector<double> xs, ys, angles;
    std::vector<NearestBins::Flat> flats;
    const auto project = [&](std::size_t r) {
        const TopRun run = runs[r];
        const std::size_t n = run.count;
        xs.resize(n), ys.resize(n), angles.resize(n), flats.resize(n - 1);
        for (std::size_t k = 0; k < n; ++k) {
            ApproxMapPoint(run.points[k], in, Rd, c, s, xs[k], ys[k]);
            angles[k] = std::atan2(ys[k], xs[k]);
            if (angles[k] < 0) angles[k] += 2 * kPiDouble;
            if (k > 0) {
                flats[k - 1] = NearestBins::Of(xs[k - 1], ys[k - 1], angles[k - 1], xs[k], ys[k], angles[k]);
                pieces.push_back({r, k - 1, flats[k - 1]});
            }
        }
        bins.AddChain(xs.data(), ys.data(), angles.data(), flats.data(), n);
    };
    if (!grid) {
        for (std::size_t r = 0; r < runs.size(); ++r) project(r);
    } else {
        const double px = static_cast<double>(in.point.x), py = static_cast<double>(in.point.y);
        const double plane = static_cast<double>(in.plane), rotd = static_cast<double>(rot);
        std::vector<std::pair<double, std::size_t>> order(grid->cells.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = {DistanceToBox(grid->cells[k], px, py), k};
        std::sort(order.begin(), order.end());
        for (const auto& [distance, cell] : order) {
            if (HiddenThroughout(bins, grid->cells[cell], px, py, plane, Rd, rotd)) continue;
            for (std::size_t k = grid->first[cell]; k < grid->first[cell + 1]; ++k) {
                const std::size_t r = grid->runs[k];
                if (!HiddenThroughout(bins, grid->boxes[r], px, py, plane, Rd, rotd)) project(r);
            }
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> kept;
    for (const Piece& p : pieces)
        if (bins.MayBeNearest(p.flat)) kept.push_back({p.run, p.point});
    pieces = {};
    if (refused && kept.size() > kMostSkyCoverSegments) {
        *refused = TooManySkyCoverSegmentsMessage(kept.size());
        SkyCover none;
        none.R = R;
        return none;
    }
    std::sort(kept.begin(), kept.end());
    std::vector<TLineEnt> exact;
    exact.reserve(kept.size());
    std::size_t lastRun = runs.size(), lastPoint = 0;
    TAcadPoint lastMap;
    sky_steps::PlanView view;
    const auto exactPoint = [&](std::size_t r, std::size_t k) {
        long double z, h;
        return sky_steps::TurnAboutCentre(sky_steps::ProjectPointFrom(runs[r].points[k], in, view, z, h), rot);
    };
    for (const auto& [r, k] : kept) {
        TLineEnt seg;
        // A kept segment after its kept neighbour starts where that one ended (the same bits).
        seg.st = r == lastRun && k == lastPoint ? lastMap : exactPoint(r, k);
        seg.ed = exactPoint(r, k + 1);
        exact.push_back(seg);
        lastRun = r, lastPoint = k + 1, lastMap = seg.ed;
    }
    return CoverOfSegments(exact, R);
}

// The runs of a prepared list's divided top edges, in edge order.
std::vector<TopRun> RunsOf(const SkyEdges& prepared, std::vector<std::size_t>* edges = nullptr) {
    std::vector<TopRun> runs;
    for (std::size_t j = 0; j < prepared.edges.size(); ++j)
        if (prepared.first[j + 1] > prepared.first[j]) {
            runs.push_back({prepared.points.data() + prepared.first[j], prepared.first[j + 1] - prepared.first[j]});
            if (edges) edges->push_back(j);
        }
    return runs;
}

// How many points SubdivideEdge makes of an edge, counted without dividing it: one for each whole
// 250 of its length, one more and its end, at least three; at most five for an edge straight up.
double SubdivisionCount(const TLineEnt& e) {
    const long double Lp = Distance2D(e.st, e.ed), delta = e.st.z - e.ed.z;
    const long double L = std::sqrt(Lp * Lp + delta * delta);
    return Lp < kCoincide ? 5 : std::max(3.0, std::floor(static_cast<double>(L / kSubdivision)) + 2);
}

// The top edges that are projected, with the points they come to.
double ProjectedPoints(const std::vector<TLineEnt>& edges, long double plane) {
    double points = 0;
    for (const TLineEnt& e : edges)
        if (e.id == kSkyTopEdge && sky_steps::Projected(e, plane)) points += SubdivisionCount(e);
    return points;
}

// The projection of `edges` and the region it covers. Only the top edges can bound that region:
// the base edges lie on the rim and the vertical edges are seen edge-on.
bool ProjectCover(const std::vector<TLineEnt>& edges, const SkyEdges* prepared, const SkyInput& in,
                  OutlineWorkspace& ws, SkyProjection& out, bool keepDrawing) {
    const double count = prepared ? prepared->projected_points : ProjectedPoints(edges, in.plane);
    if (count > kMostSkyProjectionPoints) {
        out.refused = TooManySkyPointsMessage(count);
        return false;
    }
    Feedback* sink = ws.ShowProgress && ws.Progress ? ws.Progress : nullptr;
    // Measuring alone from a prepared list: the grid names the runs, and only those the point
    // comes to are looked at.
    if (prepared && prepared->grid && !keepDrawing && !sink) {
        out.cover =
            CoverOfRuns(RunSource{nullptr, prepared, &prepared->grid->edges}, prepared->grid.get(), in, &out.refused);
        ws.ChainLines.clear();
        return !out.cover.Empty();
    }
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
    if (prepared && prepared->grid) {
        out.cover = CoverOfRuns(RunSource{&runs}, prepared->grid.get(), in, &out.refused);
    } else {
        const SkyRunGrid grid = GridOf(runs);
        out.cover = CoverOfRuns(RunSource{&runs}, &grid, in, &out.refused);
    }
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
    prepared.projected_points = ProjectedPoints(prepared.edges, plane);
    prepared.first.assign(1, 0);
    const bool divide = prepared.projected_points <= kMostSkyProjectionPoints;
    for (const TLineEnt& e : prepared.edges) {
        if (divide && e.id == kSkyTopEdge && sky_steps::Projected(e, plane)) {
            const std::vector<TAcadPoint> sub = sky_steps::SubdivideEdge(e);
            prepared.points.insert(prepared.points.end(), sub.begin(), sub.end());
        }
        prepared.first.push_back(prepared.points.size());
    }
    std::vector<std::size_t> runEdges;
    SkyRunGrid grid = GridOf(RunsOf(prepared, &runEdges));
    grid.edges = std::move(runEdges);
    prepared.grid = std::make_shared<const SkyRunGrid>(std::move(grid));
    return prepared;
}

bool GetTenkuLineOfEdges(const SkyEdges& prepared, const SkyInput& in, OutlineWorkspace& ws, SkyProjection& out) {
    out = SkyProjection{};
    if (in.plane != prepared.plane) return GetTenkuLineOfEdges(prepared.edges, in, ws, out);
    return ProjectCover(prepared.edges, &prepared, in, ws, out, false);
}

std::string TooManySkyPointsMessage(double points) {
    return "図形が多すぎます: 天空図に投影する建物の辺が " + std::to_string(static_cast<long long>(points)) +
           " 点に分かれます（上限 " + std::to_string(static_cast<long long>(kMostSkyProjectionPoints)) +
           " 点）．遠い建物や長すぎる辺を除いて取得して下さい．";
}

std::string TooManySkyCoverSegmentsMessage(std::size_t segments) {
    return "図形が多すぎます: この測定点の天空図の輪郭になり得る線分が " + std::to_string(segments) +
           " 本あります（上限 " + std::to_string(kMostSkyCoverSegments) +
           " 本）．長すぎる辺や遠い建物を除いて取得して下さい．";
}

SkyCover sky_steps::CoverOfEdges(const SkyEdges& prepared, const SkyInput& in, SkyCull cull) {
    if (cull != SkyCull::kNone) {
        const std::vector<TopRun> runs = RunsOf(prepared);
        return CoverOfRuns(RunSource{&runs}, cull == SkyCull::kFarAndHidden ? prepared.grid.get() : nullptr, in);
    }
    // Every segment of every top edge projected exactly and swept.
    std::vector<TLineEnt> raw, exact;
    for (const TLineEnt& e : prepared.edges)
        if (e.id == kSkyTopEdge) sky_steps::ProjectEdge(e, in, raw, nullptr);
    TurnSegments(raw, in.Rotation(), exact);
    return CoverOfSegments(exact, in.R());
}

}  // namespace velsorn
