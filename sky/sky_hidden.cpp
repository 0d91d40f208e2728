// Hidden segments of the sky projection. The map is cut into narrow sectors; for each sector the
// lowest bound is kept on how far out a top edge's chain reaches there, over the edges whose wedge
// holds the whole sector. A segment farther out than that bound in every sector it meets (and
// short of the rim) lies inside such a wedge. The decisions take doubles and margins far above
// their rounding; the outline itself is traced from the exact coordinates.
#include "sky/sky_hidden.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "sky/sky_projection.h"

namespace velsorn::sky_steps {

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPiD;
constexpr long kBins = 4096;
constexpr double kBin = kTwoPi / kBins;
// Angle kept clear of the radial lines at a wedge's sides and of the rim arc's ends.
constexpr double kSideRoom = 1e-4;
// A top edge seen over more than this angle gives no wedge (the point is near its line).
constexpr double kWidestWedge = 170 * kPiD / 180;
// A segment seen over more than this angle is kept: it passes close to the centre.
constexpr double kWidestSegment = 0.5;
// Lines this close in direction (radians) and offset (drawing units) count as one line.
constexpr double kLineAngle = 1e-6, kLineOffset = 0.1;
// Room on the tolerances of merging: collinear within 0.01, an end on a segment within 1e-5 of
// the sum of its distances to the segment's ends.
constexpr double kMergeRoom = 0.05;

double AngleOf(double x, double y) {
    const double a = std::atan2(y, x);
    return a < 0 ? a + kTwoPi : a;
}

double Wrapped(double d) {
    while (d > kPiD) d -= kTwoPi;
    while (d <= -kPiD) d += kTwoPi;
    return d;
}

long BinOf(double phi) { return static_cast<long>(std::floor(phi / kBin)); }
std::size_t Slot(long b) { return static_cast<std::size_t>(((b % kBins) + kBins) % kBins); }

double X(const TAcadPoint& p) { return static_cast<double>(p.x); }
double Y(const TAcadPoint& p) { return static_cast<double>(p.y); }
double Radius(const TAcadPoint& p) { return std::sqrt(X(p) * X(p) + Y(p) * Y(p)); }

// Distance from the centre to the segment.
double NearestRadius(const TLineEnt& s) {
    const double ax = X(s.st), ay = Y(s.st), dx = X(s.ed) - ax, dy = Y(s.ed) - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
    const double nx = ax + t * dx, ny = ay + t * dy;
    return std::sqrt(nx * nx + ny * ny);
}

struct Line {
    double angle, offset;  // direction in [0, pi), signed distance of the line from the centre
};

bool LineOf(const TLineEnt& s, Line& l) {
    const double dx = X(s.ed) - X(s.st), dy = Y(s.ed) - Y(s.st);
    if (dx == 0 && dy == 0) return false;
    double phi = std::atan2(dy, dx);
    // The unit direction at phi: the segment's own, or its reverse when phi is turned by pi.
    const double len = std::sqrt(dx * dx + dy * dy);
    double ux = dx / len, uy = dy / len;
    if (phi < 0) phi += kPiD, ux = -ux, uy = -uy;
    if (phi >= kPiD) phi -= kPiD, ux = -ux, uy = -uy;
    l = {phi, -uy * X(s.st) + ux * Y(s.st)};
    return true;
}

// The rim arc's start angle and sweep (counter-clockwise); false without an arc.
bool ArcRange(const std::vector<TLineEnt>& segments, std::size_t arcFirst, double& start, double& sweep) {
    if (arcFirst >= segments.size()) return false;
    start = AngleOf(X(segments[arcFirst].st), Y(segments[arcFirst].st));
    sweep = 0;
    for (std::size_t i = arcFirst; i < segments.size(); ++i) {
        const TLineEnt& s = segments[i];
        const double d = Wrapped(AngleOf(X(s.ed), Y(s.ed)) - AngleOf(X(s.st), Y(s.st)));
        if (d < 0) return false;  // not the counter-clockwise arc it is built as
        sweep += d;
    }
    return sweep > 0 && sweep < kPiD + kSideRoom;
}

// Folds one top edge's chain into `reach`: for every sector wholly inside its wedge, the farthest
// radius of the chain's segments that meet the sector.
void FoldWedge(const EndsPolar& ends, const ProjectedRun& run, double arcStart, double arcSweep, double rimLimit,
               std::vector<double>& reach, std::vector<double>& local, std::vector<double>& phi,
               std::vector<double>& radius) {
    const std::size_t n = run.count;
    phi.resize(n + 1);
    radius.resize(n + 1);
    phi[0] = ends.angleSt[run.first];
    radius[0] = ends.radiusSt[run.first];
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = run.first + i;
        phi[i + 1] = phi[i] + Wrapped(ends.angleEd[j] - ends.angleSt[j]);
        radius[i + 1] = ends.radiusEd[j];
    }
    // Both ends well inside the rim, so that the radial lines down to it are there.
    if (!(radius[0] < rimLimit) || !(radius[n] < rimLimit)) return;
    const double sweep = phi[n] - phi[0];
    if (!(std::fabs(sweep) < kWidestWedge)) return;
    // The azimuth along a straight edge only turns one way.
    for (std::size_t i = 0; i < n; ++i)
        if ((phi[i + 1] - phi[i]) * sweep < 0) return;
    const double lo = std::min(phi[0], phi[n]), hi = std::max(phi[0], phi[n]);
    double rel = std::fmod(lo - arcStart, kTwoPi);
    if (rel < 0) rel += kTwoPi;
    if (rel < kSideRoom || rel + (hi - lo) > arcSweep - kSideRoom) return;
    const long first = BinOf(lo + kSideRoom) + 1, last = BinOf(hi - kSideRoom) - 1;
    if (last < first) return;
    local.assign(static_cast<std::size_t>(last - first + 1), 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const long b0 = std::max(first, BinOf(std::min(phi[i], phi[i + 1])));
        const long b1 = std::min(last, BinOf(std::max(phi[i], phi[i + 1])));
        const double r = std::max(radius[i], radius[i + 1]);
        for (long b = b0; b <= b1; ++b) {
            double& v = local[static_cast<std::size_t>(b - first)];
            v = std::max(v, r);
        }
    }
    for (long b = first; b <= last; ++b) {
        double& v = reach[Slot(b)];
        v = std::min(v, local[static_cast<std::size_t>(b - first)]);
    }
}


// A segment as the merge test takes it: start, direction, squared length, and how far from it an
// end may lie and still count as lying on it when merging (the sum of its distances to the two
// ends within the coincidence tolerance), with room.
struct MergeShape {
    double x, y, dx, dy, len2, reach2;
};

MergeShape ShapeOf(const TLineEnt& s) {
    MergeShape m{X(s.st), Y(s.st), X(s.ed) - X(s.st), Y(s.ed) - Y(s.st), 0, 0};
    m.len2 = m.dx * m.dx + m.dy * m.dy;
    const double reach = std::sqrt(2e-5 * (2 * std::sqrt(m.len2) + 2e-5)) + kMergeRoom;
    m.reach2 = reach * reach;
    return m;
}

double Distance2ToSegment(double px, double py, const MergeShape& s) {
    const double t = s.len2 > 0 ? std::clamp(((px - s.x) * s.dx + (py - s.y) * s.dy) / s.len2, 0.0, 1.0) : 0.0;
    const double ex = s.x + t * s.dx - px, ey = s.y + t * s.dy - py;
    return ex * ex + ey * ey;
}

// Whether the point lies within kMergeRoom of the line of s (of its start when s is a point).
bool NearLineOf(double px, double py, const MergeShape& s) {
    const double cross = (px - s.x) * s.dy - (py - s.y) * s.dx;
    if (s.len2 > 0) return cross * cross < kMergeRoom * kMergeRoom * s.len2;
    return (px - s.x) * (px - s.x) + (py - s.y) * (py - s.y) < kMergeRoom * kMergeRoom;
}

// Whether merging could join the two segments, directly or as parts of longer merged ones: the
// shorter lies along the longer one's line, and an end of one lies on the other.
bool MayMerge(const MergeShape& a, const MergeShape& b) {
    const MergeShape& longer = a.len2 >= b.len2 ? a : b;
    const MergeShape& shorter = a.len2 >= b.len2 ? b : a;
    if (!NearLineOf(shorter.x, shorter.y, longer) ||
        !NearLineOf(shorter.x + shorter.dx, shorter.y + shorter.dy, longer))
        return false;
    return Distance2ToSegment(a.x, a.y, b) < b.reach2 || Distance2ToSegment(a.x + a.dx, a.y + a.dy, b) < b.reach2 ||
           Distance2ToSegment(b.x, b.y, a) < a.reach2 || Distance2ToSegment(b.x + b.dx, b.y + b.dy, a) < a.reach2;
}

// A square grid over the map (the disc of radius rim), in doubles; points beyond it fall in its
// border cells.
class MapGrid {
public:
    MapGrid(double rim, std::size_t segments)
        : origin_(-(rim + 1)),
          side_(std::clamp(static_cast<long>(3 * std::sqrt(static_cast<double>(segments))), 16L, 1024L)),
          cell_(2 * (rim + 1) / static_cast<double>(side_)) {}
    std::size_t Cells() const { return static_cast<std::size_t>(side_ * side_); }

    // fn(cell) for every cell that holds a point within `slack` of the segment (and some others).
    template <class Fn>
    void ForEachCell(const MergeShape& s, double slack, Fn&& fn) const {
        const double ax = s.x, ay = s.y, bx = s.x + s.dx, by = s.y + s.dy;
        const double room = slack + 1e-9 * cell_ * static_cast<double>(side_);
        const long r0 = Index(std::min(ay, by) - room), r1 = Index(std::max(ay, by) + room);
        for (long r = r0; r <= r1; ++r) {
            double xlo = std::min(ax, bx), xhi = std::max(ax, bx);
            if (s.dy != 0 && r0 != r1) {
                // The part of the segment within the row's band, the band widened by the room.
                constexpr double kAll = std::numeric_limits<double>::infinity();
                const double lo = r == 0 ? -kAll : origin_ + static_cast<double>(r) * cell_ - room;
                const double hi = r == side_ - 1 ? kAll : origin_ + static_cast<double>(r + 1) * cell_ + room;
                const double t1 = std::clamp((lo - ay) / s.dy, 0.0, 1.0), t2 = std::clamp((hi - ay) / s.dy, 0.0, 1.0);
                xlo = std::min(ax + t1 * s.dx, ax + t2 * s.dx);
                xhi = std::max(ax + t1 * s.dx, ax + t2 * s.dx);
            }
            const long c0 = Index(xlo - room), c1 = Index(xhi + room);
            for (long c = c0; c <= c1; ++c) fn(static_cast<std::size_t>(r * side_ + c));
        }
    }

private:
    long Index(double v) const {
        const double q = (v - origin_) * inverse_;
        if (!(q >= 0)) return 0;
        if (q >= static_cast<double>(side_ - 1)) return side_ - 1;
        return static_cast<long>(q);  // q >= 0: truncation is the floor
    }
    double origin_;
    long side_;
    double cell_, inverse_ = 1 / cell_;
};

// Hidden segments that merging could join, step by step, to a kept one are kept too: merging
// moves the ends of the segments it joins, so a hidden piece could reshape a visible one.
void KeepMergePartners(const std::vector<TLineEnt>& segments, double rim, std::vector<char>& hidden) {
    std::vector<MergeShape> shape(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) shape[i] = ShapeOf(segments[i]);
    // The hidden segments in the cells within their reach, as compressed rows: two segments that
    // may merge come within the reach of one of them, so the kept one's cells within its own
    // reach meet the hidden one's.
    const MapGrid grid(rim, segments.size());
    std::vector<std::uint32_t> start(grid.Cells() + 1, 0), items;
    std::vector<std::uint32_t> queue;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (hidden[i]) grid.ForEachCell(shape[i], std::sqrt(shape[i].reach2), [&](std::size_t c) { ++start[c + 1]; });
        else queue.push_back(static_cast<std::uint32_t>(i));
    }
    for (std::size_t c = 0; c + 1 < start.size(); ++c) start[c + 1] += start[c];
    items.resize(start.back());
    {
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < segments.size(); ++i)
            if (hidden[i])
                grid.ForEachCell(shape[i], std::sqrt(shape[i].reach2),
                                 [&](std::size_t c) { items[fill[c]++] = static_cast<std::uint32_t>(i); });
    }
    while (!queue.empty()) {
        const MergeShape& k = shape[queue.back()];
        queue.pop_back();
        grid.ForEachCell(k, std::sqrt(k.reach2), [&](std::size_t c) {
            for (std::uint32_t j = start[c]; j < start[c + 1]; ++j) {
                const std::uint32_t g = items[j];
                if (hidden[g] && MayMerge(shape[g], k)) {
                    hidden[g] = 0;
                    queue.push_back(g);
                }
            }
        });
    }
}

// Marked segments on (nearly) the line of an unmarked one are unmarked: see the header. Only the
// first `limit` segments can be marked.
void KeepNearLines(const std::vector<TLineEnt>& segments, std::size_t limit, std::vector<char>& marked) {
    std::vector<Line> kept;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Line l;
        if (!marked[i] && LineOf(segments[i], l)) kept.push_back(l);
    }
    std::sort(kept.begin(), kept.end(), [](const Line& p, const Line& q) { return p.angle < q.angle; });
    const auto near_line = [&](double angle, double offset) {
        auto it = std::lower_bound(kept.begin(), kept.end(), angle - kLineAngle,
                                   [](const Line& l, double v) { return l.angle < v; });
        for (; it != kept.end() && it->angle <= angle + kLineAngle; ++it)
            if (std::fabs(it->offset - offset) < kLineOffset) return true;
        return false;
    };
    for (std::size_t i = 0; i < limit; ++i) {
        Line l;
        if (!marked[i] || !LineOf(segments[i], l)) continue;
        // Across the wrap of the direction at pi the offset changes sign.
        if (near_line(l.angle, l.offset) || near_line(l.angle + kPiD, -l.offset) ||
            near_line(l.angle - kPiD, -l.offset))
            marked[i] = 0;
    }
}

}  // namespace

EndsPolar::EndsPolar(const std::vector<TLineEnt>& segments, std::size_t count)
    : angleSt(count), angleEd(count), radiusSt(count), radiusEd(count) {
    for (std::size_t i = 0; i < count; ++i) {
        const TLineEnt& s = segments[i];
        if (i > 0 && s.st.x == segments[i - 1].ed.x && s.st.y == segments[i - 1].ed.y) {
            angleSt[i] = angleEd[i - 1];
            radiusSt[i] = radiusEd[i - 1];
        } else {
            angleSt[i] = AngleOf(X(s.st), Y(s.st));
            radiusSt[i] = Radius(s.st);
        }
        angleEd[i] = AngleOf(X(s.ed), Y(s.ed));
        radiusEd[i] = Radius(s.ed);
    }
}

SkyInterior::SkyInterior(const std::vector<TLineEnt>& segments, const std::vector<ProjectedRun>& runs,
                         std::size_t arcFirst, long double R) {
    double arcStart = 0, arcSweep = 0;
    if (!ArcRange(segments, arcFirst, arcStart, arcSweep)) return;
    const double rim = static_cast<double>(R);
    margin_ = std::max(0.05, rim * 1e-7);
    // The rim arc's chords lie within 2.4e-6 R inside the rim.
    rimLimit_ = rim * (1 - 1e-5) - margin_;
    constexpr double kNone = std::numeric_limits<double>::infinity();
    reach_.assign(kBins, kNone);
    ends_ = EndsPolar(segments, arcFirst);
    std::vector<double> local, phi, radius;
    for (const ProjectedRun& run : runs)
        if (run.kind == kSkyTopEdge && run.count > 0)
            FoldWedge(ends_, run, arcStart, arcSweep, rimLimit_, reach_, local, phi, radius);
}

bool SkyInterior::Inside(const TLineEnt& s, double angleSt, double angleEd, double radiusSt, double radiusEd) const {
    if (reach_.empty()) return false;
    if (!(std::max(radiusSt, radiusEd) < rimLimit_)) return false;
    const double near = NearestRadius(s);
    if (!(near > 100 * margin_)) return false;
    const double turn = Wrapped(angleEd - angleSt);
    if (!(std::fabs(turn) < kWidestSegment)) return false;
    // Anything within this angle of the segment is nearer to it than twice the margin.
    const double room = 2 * margin_ / near;
    const long b0 = BinOf(std::min(angleSt, angleSt + turn) - room);
    const long b1 = BinOf(std::max(angleSt, angleSt + turn) + room);
    for (long b = b0; b <= b1; ++b)
        if (!(reach_[Slot(b)] + margin_ <= near)) return false;
    return true;
}

std::vector<char> HiddenSegments(const std::vector<TLineEnt>& segments, const std::vector<ProjectedRun>& runs,
                                 std::size_t arcFirst, long double R) {
    return HiddenSegments(segments, arcFirst, R, SkyInterior(segments, runs, arcFirst, R));
}

std::vector<char> HiddenSegments(const std::vector<TLineEnt>& segments, std::size_t arcFirst, long double R,
                                 const SkyInterior& interior) {
    std::vector<char> hidden(segments.size(), 0);
    if (interior.Empty()) return hidden;
    // The ends of the list the wedges came from are known already.
    const bool same = interior.Ends().angleSt.size() == arcFirst;
    const EndsPolar own = same ? EndsPolar() : EndsPolar(segments, arcFirst);
    const EndsPolar& ends = same ? interior.Ends() : own;
    bool any = false;
    for (std::size_t i = 0; i < arcFirst; ++i)
        if (interior.Inside(segments[i], ends.angleSt[i], ends.angleEd[i], ends.radiusSt[i], ends.radiusEd[i]))
            hidden[i] = any = 1;
    if (!any) return hidden;
    KeepMergePartners(segments, static_cast<double>(R), hidden);
    KeepNearLines(segments, arcFirst, hidden);
    return hidden;
}

std::vector<char> InsideMerged(const std::vector<TLineEnt>& merged, const SkyInterior& interior, double turn) {
    std::vector<char> inside(merged.size(), 0);
    if (interior.Empty()) return inside;
    bool any = false;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const TLineEnt& s = merged[i];
        double a0 = AngleOf(X(s.st), Y(s.st)) - turn, a1 = AngleOf(X(s.ed), Y(s.ed)) - turn;
        if (a0 < 0) a0 += kTwoPi;
        if (a1 < 0) a1 += kTwoPi;
        if (interior.Inside(s, a0, a1, Radius(s.st), Radius(s.ed))) inside[i] = any = 1;
    }
    if (any) KeepNearLines(merged, merged.size(), inside);
    return inside;
}

}  // namespace velsorn::sky_steps
