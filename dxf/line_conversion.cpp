// The conversions of curves and thick lines into segments, appended to DxfLines in the order
// the lists hold them.
#include "dxf/line_conversion.h"

#include <cmath>
#include <unordered_map>

#include "core/geometry.h"
#include "core/tolerances.h"

namespace velsorn::dxf {

// Turns circles, arcs, ellipses and polylines into straight segments appended to DxfLines, and
// thick lines into raised copies joined by vertical edges. Circles, arcs and bulged polyline
// segments share ArcToLines, while ellipses are stepped on their own; OcsToWcs brings object
// coordinates into world coordinates on the way. Thickness and extrusion travel along on the new
// segments, so ExtrudeThickLines must run after the curve conversions if curves are to be raised
// too. The source lists stay as they are, so running a conversion twice appends its segments
// twice. The segment count n per turn must be positive.
TAcadPoint NormalizeVector(TAcadPoint v) {
    const double len = static_cast<double>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    if (len == 0) return v;
    return {v.x / len, v.y / len, v.z / len};
}

TAcadPoint CrossProduct(TAcadPoint a, TAcadPoint b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TAcadPoint SubtractPoints(TAcadPoint a, TAcadPoint b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Builds the object system's x and y axes from N alone and sums p along them. N = (0,0,1) gives
// back p unchanged; N = (0,0,-1) gives ax = (-1,0,0) and ay = (0,1,0), so (1,2,3) becomes
// (-1,2,-3). N may have any length but not zero, which would send every point to the origin.
TAcadPoint OcsToWcs(TAcadPoint p, TAcadPoint N) {
    N = NormalizeVector(N);
    const long double limit = 1.0L / 64;
    // Close to the Z axis a cross product with Z would nearly vanish and leave ax without a
    // reliable direction, so Y takes its place there.
    const TAcadPoint aux = std::fabs(N.x) < limit && std::fabs(N.y) < limit ? TAcadPoint{0, 1, 0} : TAcadPoint{0, 0, 1};
    const TAcadPoint ax = NormalizeVector(CrossProduct(aux, N));
    const TAcadPoint ay = NormalizeVector(CrossProduct(N, ax));
    return {p.x * ax.x + p.y * ay.x + p.z * N.x, p.x * ax.y + p.y * ay.y + p.z * N.y,
            p.x * ax.z + p.y * ay.z + p.z * N.z};
}

namespace {

constexpr long double kArcEndSlack = 1e-9L;  // radians

TAcadPoint Add(TAcadPoint a, TAcadPoint b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TAcadPoint Scale(TAcadPoint a, long double s) { return {a.x * s, a.y * s, a.z * s}; }

// Layer, line type and colour keep the record's defaults ("0", BYLAYER, 256); nothing of the
// source entity's is passed on.
void AppendLine(DxfLists& lists, TAcadPoint st, TAcadPoint ed, TAcadPoint N, double t, SmallInt convtype) {
    TAcadLineBlk line;
    line.st = st;
    line.ed = ed;
    line.code210 = N;
    line.atsumi = t;
    line.convtype = convtype;
    lists.DxfLines.push_back(std::move(line));
}

// Lines by their start point, for the shared vertical edges of thick lines: the cells are far
// wider than the tolerance, so a point within it lies in one of at most eight cells.
class LineIndex {
public:
    // Stores the position in DxfLines rather than a pointer, because the vector may reallocate as
    // lines are appended. The positions hold as long as lines are neither removed nor reordered.
    void Add(TAcadPoint a, std::size_t i) { cells_.emplace(Key(a.x, a.y, a.z), i); }

    // Cells are keyed by start point alone, so a line drawn from b to a is found by a second
    // search from b.
    bool Has(const std::vector<TAcadLineBlk>& lines, TAcadPoint a, TAcadPoint b) const {
        return Find(lines, a, b) || Find(lines, b, a);
    }

private:
    static constexpr long double kCell = 1e-6L, kTol = 1e-12L;
    struct Cell {
        long long x, y, z;
        bool operator==(const Cell&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Cell& c) const {
            return std::hash<long long>()(c.x * 73856093LL ^ c.y * 19349663LL ^ c.z * 83492791LL);
        }
    };
    // Rounds down instead of toward zero, so that -0.5e-6 lands in cell -1 and not together with
    // 0.5e-6 in cell 0.
    static long long At(long double v) { return static_cast<long long>(std::floor(v / kCell)); }
    static Cell Key(long double x, long double y, long double z) { return {At(x), At(y), At(z)}; }
    static bool Near(TAcadPoint p, TAcadPoint q) {
        return std::fabs(p.x - q.x) <= kTol && std::fabs(p.y - q.y) <= kTol && std::fabs(p.z - q.z) <= kTol;
    }

    // Looks up the corners of the tolerance box around a. A stored start at 1e-6 - 0.5e-12 lies in
    // cell 0 and a query at 1e-6 + 0.4e-12 in cell 1; the corner at minus kTol still reaches cell
    // 0.
    bool Find(const std::vector<TAcadLineBlk>& lines, TAcadPoint a, TAcadPoint b) const {
        for (long double dx : {-kTol, kTol})
            for (long double dy : {-kTol, kTol})
                for (long double dz : {-kTol, kTol}) {
                    const Cell c = Key(a.x + dx, a.y + dy, a.z + dz);
                    // Corners that fall into a cell already searched find the same lines again.
                    const auto range = cells_.equal_range(c);
                    for (auto it = range.first; it != range.second; ++it)
                        if (Near(lines[it->second].st, a) && Near(lines[it->second].ed, b)) return true;
                }
        return false;
    }

    std::unordered_multimap<Cell, std::size_t, Hash> cells_;
};

}  // namespace

// C is already in world coordinates: the points are computed around the origin, turned by N and
// then moved by C. Mind that end comes before start in the parameters.
int ArcToLines(DxfLists& lists, TAcadPoint C, TAcadPoint N, int n, double t, long double end, long double start,
               long double r) {
    // An arc through angle zero gets one more turn: 350 to 10 degrees runs from 350 to 370, which
    // at n = 36 makes two chords. Equal angles give a full turn.
    if (start >= end) end += 2 * kPi;
    const double step = static_cast<double>(2 * kPi / n);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const long double a = start + static_cast<long double>(step) * i;
        // A step that ends a rounding error short of the end is the last one: another would
        // be a segment of no length.
        const long double unclamped = a + step;
        const bool last = unclamped >= end - kArcEndSlack;
        const long double b = last ? end : unclamped;
        const TAcadPoint p = Add(OcsToWcs({r * std::cos(a), r * std::sin(a), 0}, N), C);
        const TAcadPoint q = Add(OcsToWcs({r * std::cos(b), r * std::sin(b), 0}, N), C);
        AppendLine(lists, p, q, N, t, 0);
        ++count;
        if (last) break;
    }
    return count;
}

int CirclesAndArcsToLines(DxfLists& lists, int n) {
    int count = 0;
    // Copies: appending to DxfLines leaves the circle and arc lists alone, but stay safe.
    const std::vector<TCircleBlk> circles = lists.DxfCircles;
    for (const TCircleBlk& c : circles) {
        // Written as a negation so that a NaN radius is skipped along with zero and negative ones.
        if (!(c.hankei > 0)) continue;
        count += ArcToLines(lists, OcsToWcs(c.center, c.code210), c.code210, n, c.atsumi, 2 * kPi, 0, c.hankei);
    }
    const std::vector<TArcBlk> arcs = lists.DxfArcs;
    for (const TArcBlk& a : arcs) {
        if (!(a.hankei > 0)) continue;
        // Angles are stored in degrees and ArcToLines takes radians.
        count += ArcToLines(lists, OcsToWcs(a.center, a.code210), a.code210, n, a.atsumi, a.ed * kPi / 180,
                            a.st * kPi / 180, a.hankei);
    }
    return count;
}

void EllipsesToLines(DxfLists& lists, int n) {
    for (const TEllipseBlk& e : std::vector<TEllipseBlk>(lists.DxfEllipses)) {
        const double a = static_cast<double>(
            std::sqrt(e.endpoint.x * e.endpoint.x + e.endpoint.y * e.endpoint.y + e.endpoint.z * e.endpoint.z));
        // An axis of no length has no direction, and the division below would fail.
        if (a == 0) continue;
        const TAcadPoint U = Scale(e.endpoint, 1 / static_cast<long double>(a));
        // With U = (1,0,0) and extrusion (0,0,1) this is (0,-1,0), the minor axis pointing
        // backwards; the minus sign before henpei in `at` turns it round, so a quarter turn
        // reaches +Y.
        const TAcadPoint W = CrossProduct(U, e.code210);
        const auto at = [&](long double th) {
            return Add(Add(e.center, Scale(U, a * std::cos(th))), Scale(W, -e.henpei * a * std::sin(th)));
        };
        long double th = e.kaisi;
        TAcadPoint prev = at(th);
        const double step = static_cast<double>(2 * kPi / n);
        while (th < e.owari) {
            // Clamping makes the last point fall exactly on the end parameter.
            th = std::min<long double>(th + step, e.owari);
            const TAcadPoint next = at(th);
            if (!SamePoint3D(prev, next, kCoincide)) AppendLine(lists, prev, next, {0, 0, 1}, 0, 0);
            prev = next;
        }
    }
}

int PolylinesToLines(DxfLists& lists, int n) {
    int count = 0;
    // Vertices by polyline, in list order: one pass instead of one per polyline.
    std::unordered_map<std::int32_t, std::vector<const TLwpEle*>> by_polyline;
    for (const TLwpEle& v : lists.DxfVertices) by_polyline[v.ihand].push_back(&v);
    const std::vector<TLwpBlk> polylines = lists.DxfPolylines;
    for (const TLwpBlk& pl : polylines) {
        const TAcadPoint N = pl.code210;
        const double t = pl.atsumi;
        std::vector<TAcadPoint> v;
        std::vector<double> bulge;
        for (const TLwpEle* e : by_polyline[pl.ihand]) {
            v.push_back(e->code10);
            bulge.push_back(e->code42);
        }
        // Repeating the first vertex lets the loop below draw the closing segment like the others.
        // Its bulge is never read and just keeps both vectors the same length.
        if (pl.code70 & 1 && !v.empty()) {
            v.push_back(v.front());
            bulge.push_back(bulge.front());
        }
        if (v.size() < 2) continue;
        const TAcadPoint F = v.front();
        TAcadPoint origin = F;
        // Without bit 8 the elevation replaces the first vertex's z; with it the vertex keeps its
        // own.
        if (!(pl.code70 & 8)) origin.z = pl.Koudo;
        const TAcadPoint O = OcsToWcs(origin, N);
        // Vertices become offsets from F, and O puts F's world position back. With N = (0,0,1) and
        // Koudo 2, (10,5) and (14,5) become offsets (0,0) and (4,0), and the line runs from
        // (10,5,2) to (14,5,2).
        for (TAcadPoint& p : v) p = SubtractPoints(p, F);
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            if (bulge[i] == 0) {
                AppendLine(lists, Add(OcsToWcs(v[i], N), O), Add(OcsToWcs(v[i + 1], N), O), N, t, 0);
                ++count;
                continue;
            }
            const ArcFromBulge arc = BulgeToArc(v[i], v[i + 1], bulge[i]);
            count += ArcToLines(lists, Add(OcsToWcs(arc.center, N), O), N, n, t, arc.end, arc.start, arc.radius);
        }
    }
    return count;
}

// Scans the whole list on each call. ExtrudeThickLines asks the same question through LineIndex,
// so this tolerance and kTol must stay equal for the two to agree.
bool LineExists(const DxfLists& lists, TAcadPoint a, TAcadPoint b) {
    const auto near = [](TAcadPoint p, TAcadPoint q) {
        return std::fabs(p.x - q.x) <= 1e-12L && std::fabs(p.y - q.y) <= 1e-12L && std::fabs(p.z - q.z) <= 1e-12L;
    };
    for (const TAcadLineBlk& l : lists.DxfLines)
        if ((near(l.st, a) && near(l.ed, b)) || (near(l.st, b) && near(l.ed, a))) return true;
    return false;
}

// A line from (0,0,0) to (4,0,0) with thickness 3 along Z gains a copy at z = 3 and two vertical
// edges; a thick neighbour starting at (4,0,0) then adds two lines, not three. The originals keep
// their thickness, so a second call would add the raised copies again.
int ExtrudeThickLines(DxfLists& lists) {
    LineIndex index;
    for (std::size_t i = 0; i < lists.DxfLines.size(); ++i) index.Add(lists.DxfLines[i].st, i);
    const auto append = [&](TAcadPoint st, TAcadPoint ed, SmallInt convtype) {
        AppendLine(lists, st, ed, {0, 0, 1}, 0, convtype);
        index.Add(st, lists.DxfLines.size() - 1);
    };
    // Taken before anything is appended, so the loop does not visit its own additions.
    const std::size_t original = lists.DxfLines.size();
    int added = 0;
    for (std::size_t i = 0; i < original; ++i) {
        // A copy, since append may move the vector's storage while the line is still in use.
        const TAcadLineBlk line = lists.DxfLines[i];
        if (line.atsumi == 0) continue;
        // A negative thickness lowers the copy. The extrusion is not normalized here, so its
        // length scales the rise.
        const TAcadPoint rise = Scale(line.code210, line.atsumi);
        const TAcadPoint top_st = Add(line.st, rise), top_ed = Add(line.ed, rise);
        append(top_st, top_ed, 1);
        // append writes (0,0,1), so the raised copy gets its source's extrusion back while it is
        // still the last line.
        lists.DxfLines.back().code210 = line.code210;
        ++added;
        for (auto [base, top] : {std::pair{line.st, top_st}, std::pair{line.ed, top_ed}}) {
            if (index.Has(lists.DxfLines, base, top)) continue;
            append(base, top, 2);
            ++added;
        }
    }
    return added;
}

}  // namespace velsorn::dxf
