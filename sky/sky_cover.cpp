// The covered region of a sky map by a sweep round the centre. Seen from the centre, every chord
// covers the directions it spans from itself out to the rim, so the union is, direction by
// direction, everything beyond the nearest chord: the sweep finds that nearest chord between
// the directions where chords start, end or cross.
#include "sky/sky_cover.h"

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/tolerances.h"

namespace velsorn {

namespace {

constexpr long double kTwoPiL = 2 * kPi;
constexpr long double kRimArcStep = 0.25L * kPi / 180;  // the rim's points are 0.25 deg apart
// Sky narrower than this between two stretches of building is no gap: rounding, not sky.
constexpr long double kNoGap = 1e-7L;
const TAcadPoint kCentre{0, 0, 0};

long double Cross(long double ax, long double ay, long double bx, long double by) { return ax * by - ay * bx; }

// A direction with its cosine and sine, taken once for every chord that meets it.
struct Ray {
    long double angle, ux, uy;
    explicit Ray(long double a) : angle(a), ux(std::cos(a)), uy(std::sin(a)) {}
};

// The point of the chord's line in the direction of the ray (its ends exactly at their angles).
TAcadPoint PointAt(const SkyChord& c, const Ray& ray) {
    if (ray.angle == c.from) return c.a;
    if (ray.angle == c.to) return c.b;
    const long double ux = ray.ux, uy = ray.uy;
    const long double dx = c.b.x - c.a.x, dy = c.b.y - c.a.y;
    const long double den = Cross(ux, uy, dx, dy);
    if (den == 0) return Distance2D(kCentre, c.a) < Distance2D(kCentre, c.b) ? c.a : c.b;
    const long double t = std::clamp(-Cross(ux, uy, c.a.x, c.a.y) / den, 0.0L, 1.0L);
    return {c.a.x + t * dx, c.a.y + t * dy, 0};
}

TAcadPoint PointAt(const SkyChord& c, long double angle) {
    if (angle == c.from) return c.a;
    if (angle == c.to) return c.b;
    return PointAt(c, Ray(angle));
}

// The same plan point to the bit.
bool Same(TAcadPoint a, TAcadPoint b) { return a.x == b.x && a.y == b.y; }

long double Radius(TAcadPoint p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// The chords of a segment seen from the centre, cut at the +x axis; none when the segment is
// seen edge-on (it covers no direction).
void AddChords(TAcadPoint p, TAcadPoint q, std::vector<SkyChord>& out) {
    p.z = q.z = 0;
    if (Same(p, q)) return;
    // A chord on a line through the centre is an edge straight over the point's vertical: seen
    // edge-on, it covers no direction (and its end at the centre has none).
    const long double length = Distance2D(p, q);
    if (std::fabs(Cross(p.x, p.y, q.x - p.x, q.y - p.y)) < kCoincide * length) return;
    long double ap = Angle2D(kCentre, p), aq = Angle2D(kCentre, q);
    long double turn = aq - ap;
    if (turn < 0) turn += kTwoPiL;
    if (turn > kPi) {
        std::swap(p, q);
        std::swap(ap, aq);
        turn = kTwoPiL - turn;
    }
    if (!(turn > 0)) return;
    if (aq > ap) {
        out.push_back({p, q, ap, aq});
        return;
    }
    if (aq == 0) {
        out.push_back({p, q, ap, kTwoPiL});
        return;
    }
    // Across the +x axis: the crossing point ends the first piece and starts the second.
    const long double dx = q.x - p.x, dy = q.y - p.y;
    const long double t = dy != 0 ? -p.y / dy : 0;
    const TAcadPoint x{p.x + t * dx, 0, 0};
    out.push_back({p, x, ap, kTwoPiL});
    out.push_back({x, q, 0, aq});
}

// Where two chords' lines cross, as a direction near `near` (the same turn as it).
bool CrossingAngle(const SkyChord& c, const SkyChord& d, long double near, long double& angle, TAcadPoint& at) {
    const long double rx = c.b.x - c.a.x, ry = c.b.y - c.a.y, sx = d.b.x - d.a.x, sy = d.b.y - d.a.y;
    const long double den = Cross(rx, ry, sx, sy);
    if (den == 0) return false;
    const long double t = Cross(d.a.x - c.a.x, d.a.y - c.a.y, sx, sy) / den;
    at = {c.a.x + t * rx, c.a.y + t * ry, 0};
    long double a = std::atan2(at.y, at.x);
    while (a < near - kPi) a += kTwoPiL;
    while (a > near + kPi) a -= kTwoPiL;
    angle = a;
    return true;
}

// The nearest chords between two successive event directions lo < hi, appended as stretches.
void EnvelopeBetween(const std::vector<SkyChord>& chords, const std::vector<int>& active, const Ray& rlo,
                     const Ray& rhi, long double R, std::vector<SkyStretch>& out) {
    const long double lo = rlo.angle, hi = rhi.angle;
    if (active.empty()) {
        out.push_back({lo, hi, -1, PolarPoint(kCentre, static_cast<double>(lo), R),
                       PolarPoint(kCentre, static_cast<double>(hi), R)});
        return;
    }
    const std::size_t n = active.size();
    std::vector<long double> r0(n), r1(n);
    std::size_t cur = 0;
    for (std::size_t i = 0; i < n; ++i) {
        r0[i] = Radius(PointAt(chords[active[i]], rlo));
        r1[i] = Radius(PointAt(chords[active[i]], rhi));
        if (r0[i] < r0[cur] || (r0[i] == r0[cur] && r1[i] < r1[cur])) cur = i;
    }
    const long double slack = R * 1e-12L;
    long double at = lo;
    TAcadPoint from = PointAt(chords[active[cur]], rlo);
    // Each change goes to a chord that ends nearer at hi, so there are fewer changes than chords.
    for (std::size_t guard = 0; guard <= n; ++guard) {
        long double best = hi;
        std::size_t next = n;
        TAcadPoint cross;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == cur || !(r1[i] < r1[cur] - slack)) continue;
            long double angle;
            TAcadPoint x;
            if (!CrossingAngle(chords[active[cur]], chords[active[i]], (lo + hi) / 2, angle, x)) continue;
            angle = std::clamp(angle, at, hi);
            if (angle < best || (angle == best && next < n && r1[i] < r1[next])) {
                best = angle;
                next = i;
                cross = x;
            }
        }
        if (next == n || !(best < hi)) break;
        // The crossing as the point both chords share there.
        if (best > at) {
            out.push_back({at, best, active[cur], from, cross});
            from = cross;
        } else {
            from = PointAt(chords[active[next]], at);
        }
        at = best;
        cur = next;
    }
    out.push_back({at, hi, active[cur], from, PointAt(chords[active[cur]], rhi)});
}

// Where a chord starts or ends behind the nearest one, the sweep cuts that one's stretch in two;
// the cut is no point of the outline, so stretches of one chord (or of sky) in a row are one.
void MergeStretches(std::vector<SkyStretch>& stretches) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        if (kept > 0 && stretches[kept - 1].chord == stretches[i].chord) {
            stretches[kept - 1].to = stretches[i].to;
            stretches[kept - 1].at_to = stretches[i].at_to;
            continue;
        }
        stretches[kept++] = stretches[i];
    }
    stretches.resize(kept);
}

void AppendSegment(std::vector<TLineEnt>& chain, TAcadPoint a, TAcadPoint b) {
    if (Same(a, b)) return;
    TLineEnt s;
    s.st = a;
    s.ed = b;
    chain.push_back(s);
}

// The rim from `from` to `to` (counter-clockwise) at 0.25 deg steps, its ends included.
std::vector<TAcadPoint> RimPoints(long double from, long double to, long double R) {
    std::vector<TAcadPoint> out;
    out.push_back(PolarPoint(kCentre, static_cast<double>(from), R));
    const long long n = static_cast<long long>((to - from) / kRimArcStep);
    for (long long j = 1; j <= n; ++j)
        out.push_back(PolarPoint(kCentre, static_cast<double>(from + j * kRimArcStep), R));
    const TAcadPoint end = PolarPoint(kCentre, static_cast<double>(to), R);
    if (!SamePoint2D(out.back(), end, kCoincide)) out.push_back(end);
    return out;
}

// Points within the coincidence tolerance are one point (two edges' projections of one corner,
// or a subdivision's last step of no length): the corner test needs neighbours apart.
void PushEdgePoint(SkyCoverPart& part, TAcadPoint p, long double angle) {
    if (!part.edge.empty() && SamePoint2D(part.edge.back(), p, kCoincide)) return;
    part.edge.push_back(p);
    part.edge_angle.push_back(angle);
}

void BuildRing(SkyCoverPart& part, long double R) {
    if (part.surrounds) {
        const std::vector<TAcadPoint> rim = RimPoints(0, kTwoPiL, R);
        for (std::size_t k = 0; k + 1 < rim.size(); ++k) AppendSegment(part.ring, rim[k], rim[k + 1]);
        AppendSegment(part.ring, rim.back(), rim.front());
        const auto& e = part.edge;
        for (std::size_t k = e.size(); k-- > 1;) AppendSegment(part.hole, e[k], e[k - 1]);
        if (!e.empty()) AppendSegment(part.hole, e.front(), e.back());
        return;
    }
    part.rim = RimPoints(part.from, part.to, R);
    const std::vector<TAcadPoint>& rim = part.rim;
    for (std::size_t k = 0; k + 1 < rim.size(); ++k) AppendSegment(part.ring, rim[k], rim[k + 1]);
    TAcadPoint last = rim.back();
    for (std::size_t k = part.edge.size(); k-- > 0;) {
        AppendSegment(part.ring, last, part.edge[k]);
        last = part.edge[k];
    }
    AppendSegment(part.ring, last, rim.front());
}

}  // namespace

namespace {

constexpr int kBins = 2048;
constexpr double kTwoPiD = 2 * 3.14159265358979323846;
constexpr double kBinWidth = kTwoPiD / kBins;

// The direction of every bin edge, taken once.
const std::vector<std::pair<double, double>>& BinEdges() {
    static const std::vector<std::pair<double, double>> edges = [] {
        std::vector<std::pair<double, double>> e(kBins + 1);
        for (int k = 0; k <= kBins; ++k) e[k] = {std::cos(k * kBinWidth), std::sin(k * kBinWidth)};
        return e;
    }();
    return edges;
}

// Distance along a segment's line in a bin edge's direction (clamped to the segment).
double RadiusAt(const NearestBins::Flat& c, const std::pair<double, double>& u) {
    const double dx = c.bx - c.ax, dy = c.by - c.ay;
    const double den = u.first * dy - u.second * dx;
    const double t = den != 0 ? std::clamp(-(u.first * c.ay - u.second * c.ax) / den, 0.0, 1.0) : 0;
    return std::hypot(c.ax + t * dx, c.ay + t * dy);
}

long Wrap(long k) { return ((k % kBins) + kBins) % kBins; }

}  // namespace

NearestBins::Flat NearestBins::Of(double ax, double ay, double bx, double by) {
    double a0 = std::atan2(ay, ax), a1 = std::atan2(by, bx);
    if (a0 < 0) a0 += kTwoPiD;
    if (a1 < 0) a1 += kTwoPiD;
    return Of(ax, ay, a0, bx, by, a1);
}

NearestBins::Flat NearestBins::Of(double ax, double ay, double a0, double bx, double by, double a1) {
    Flat f{ax, ay, bx, by, 0, 0, false};
    double turn = a1 - a0;
    if (turn < 0) turn += kTwoPiD;
    if (turn > kTwoPiD / 2) {
        std::swap(f.ax, f.bx);
        std::swap(f.ay, f.by);
        std::swap(a0, a1);
        turn = kTwoPiD - turn;
    }
    f.from = a0;
    f.to = a0 + turn;
    // As AddChords: a segment on a line through the centre covers no direction.
    const double dx = f.bx - f.ax, dy = f.by - f.ay;
    f.spans = turn > 0 && std::fabs(f.ax * dy - f.ay * dx) >= static_cast<double>(kCoincide) * std::hypot(dx, dy);
    return f;
}

double NearestBins::BinWidth() { return kBinWidth; }

NearestBins::NearestBins(long double R, double margin)
    : margin_(margin), bound_(kBins, static_cast<double>(R) + margin) {}

void NearestBins::Add(const Flat& c) {
    if (!c.spans) return;
    const auto& edges = BinEdges();
    const long first = static_cast<long>(std::ceil(c.from / kBinWidth));
    const long last = static_cast<long>(std::floor(c.to / kBinWidth));
    if (first >= last) return;
    double before = RadiusAt(c, edges[first % kBins]);
    for (long k = first; k < last; ++k) {
        const double after = RadiusAt(c, edges[(k + 1) % kBins]);
        double& b = bound_[k % kBins];
        b = std::min(b, std::max(before, after) + margin_);
        before = after;
    }
}

void NearestBins::AddChain(const double* x, const double* y, const double* angle, const Flat* segments,
                           std::size_t points) {
    if (points < 2) return;
    // The directions counted on along the chain; it must turn one way only, by less than a half
    // turn (a straight edge seen from off its line does), or it is taken segment by segment.
    // A point at the centre has no direction, and a segment seen edge-on that turns is one through
    // the centre: the chain's directions then jump.
    std::vector<double> u(points);
    u[0] = angle[0];
    int way = 0;
    bool oneWay = !(x[0] == 0 && y[0] == 0);
    for (std::size_t i = 1; i < points && oneWay; ++i) {
        double d = angle[i] - angle[i - 1];
        if (d > kTwoPiD / 2) d -= kTwoPiD;
        if (d < -kTwoPiD / 2) d += kTwoPiD;
        if (x[i] == 0 && y[i] == 0) oneWay = false;
        if (!segments[i - 1].spans && std::fabs(d) > 1e-9) oneWay = false;
        if (d != 0) {
            const int w = d > 0 ? 1 : -1;
            if (way == 0) way = w;
            oneWay = oneWay && w == way;
        }
        u[i] = u[i - 1] + d;
    }
    const double lo = std::min(u[0], u[points - 1]), hi = std::max(u[0], u[points - 1]);
    if (way == 0 || !oneWay || !(hi - lo < kTwoPiD / 2)) {
        for (std::size_t i = 0; i + 1 < points; ++i) Add(segments[i]);
        return;
    }
    const auto& edges = BinEdges();
    const long k0 = static_cast<long>(std::floor(lo / kBinWidth));
    const long k1 = std::max(k0 + 1, static_cast<long>(std::ceil(hi / kBinWidth)));
    // A bin no piece was found in keeps its bound.
    std::vector<double> farthest(static_cast<std::size_t>(k1 - k0), -1.0);
    for (std::size_t i = 0; i + 1 < points; ++i) {
        const Flat& f = segments[i];
        // A segment seen edge-on turns no direction; its ends belong to its neighbours too.
        if (!f.spans) continue;
        const bool up = u[i + 1] >= u[i];
        const double s0 = up ? u[i] : u[i + 1], s1 = up ? u[i + 1] : u[i];
        const double r0 = std::hypot(up ? x[i] : x[i + 1], up ? y[i] : y[i + 1]);
        const double r1 = std::hypot(up ? x[i + 1] : x[i], up ? y[i + 1] : y[i]);
        // The farthest point of the segment's piece within each bin it meets is an end of that
        // piece (distance along a line is largest at its ends): a vertex, or where a bin edge cuts it.
        const long a = std::max(k0, static_cast<long>(std::floor(s0 / kBinWidth)));
        const long b = std::min(k1, std::max(a + 1, static_cast<long>(std::ceil(s1 / kBinWidth))));
        for (long k = a; k < b; ++k) {
            const double start = s0 >= k * kBinWidth ? r0 : RadiusAt(f, edges[Wrap(k)]);
            const double end = s1 <= (k + 1) * kBinWidth ? r1 : RadiusAt(f, edges[Wrap(k + 1)]);
            double& m = farthest[static_cast<std::size_t>(k - k0)];
            m = std::max({m, start, end});
        }
    }
    const long inside0 = static_cast<long>(std::ceil(lo / kBinWidth));
    const long inside1 = static_cast<long>(std::floor(hi / kBinWidth));
    for (long k = inside0; k < inside1; ++k) {
        const double m = farthest[static_cast<std::size_t>(k - k0)];
        double& b = bound_[Wrap(k)];
        if (m >= 0) b = std::min(b, m + margin_);
    }
}

bool NearestBins::MayBeNearest(const Flat& c) const {
    if (!c.spans) return false;
    const long first = static_cast<long>(std::floor(c.from / kBinWidth));
    const long last = std::max(first + 1, static_cast<long>(std::ceil(c.to / kBinWidth)));
    double reach = 0;
    for (long k = first; k < last; ++k) reach = std::max(reach, bound_[k % kBins]);
    const double dx = c.bx - c.ax, dy = c.by - c.ay, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(-(c.ax * dx + c.ay * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(c.ax + t * dx, c.ay + t * dy) - margin_ <= reach;
}

double NearestBins::Reach(double from, double to) const {
    const long first = static_cast<long>(std::floor(from / kBinWidth));
    const long last = std::max(first + 1, static_cast<long>(std::ceil(to / kBinWidth)));
    if (last - first >= kBins) return *std::max_element(bound_.begin(), bound_.end());
    double reach = 0;
    for (long k = first; k < last; ++k) reach = std::max(reach, bound_[Wrap(k)]);
    return reach;
}

std::vector<char> MayBeNearest(const std::vector<TLineEnt>& segments, long double R, double margin) {
    NearestBins bins(R, margin);
    std::vector<NearestBins::Flat> flat(segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const TLineEnt& s = segments[i];
        flat[i] = NearestBins::Of(static_cast<double>(s.st.x), static_cast<double>(s.st.y), static_cast<double>(s.ed.x),
                                  static_cast<double>(s.ed.y));
        bins.Add(flat[i]);
    }
    std::vector<char> keep(segments.size(), 0);
    for (std::size_t i = 0; i < flat.size(); ++i) keep[i] = bins.MayBeNearest(flat[i]);
    return keep;
}

long double ChainArea(const std::vector<TLineEnt>& chain) {
    long double a = 0;
    for (const TLineEnt& s : chain) a += s.st.x * s.ed.y - s.ed.x * s.st.y;
    return a / 2;
}

SkyCover CoverOfSegments(const std::vector<TLineEnt>& segments, long double R) {
    SkyCover cover;
    cover.R = R;
    const std::vector<char> near = MayBeNearest(segments, R, 1e-9 * static_cast<double>(R));
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (near[i]) AddChords(segments[i].st, segments[i].ed, cover.chords);
    const std::vector<SkyChord>& chords = cover.chords;

    std::vector<long double> events{0, kTwoPiL};
    events.reserve(chords.size() * 2 + 2);
    for (const SkyChord& c : chords) {
        events.push_back(c.from);
        events.push_back(c.to);
    }
    std::sort(events.begin(), events.end());
    events.erase(std::unique(events.begin(), events.end()), events.end());
    std::vector<int> byStart(chords.size());
    for (std::size_t i = 0; i < chords.size(); ++i) byStart[i] = static_cast<int>(i);
    std::sort(byStart.begin(), byStart.end(), [&](int x, int y) { return chords[x].from < chords[y].from; });

    std::vector<int> active;
    std::size_t started = 0;
    Ray rhi(events[0]);
    for (std::size_t k = 0; k + 1 < events.size(); ++k) {
        const Ray rlo = rhi;
        rhi = Ray(events[k + 1]);
        const long double lo = events[k];
        while (started < byStart.size() && chords[byStart[started]].from <= lo) active.push_back(byStart[started++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](int c) { return chords[c].to <= lo; }),
                     active.end());
        EnvelopeBetween(chords, active, rlo, rhi, R, cover.stretches);
    }
    MergeStretches(cover.stretches);

    // Parts: runs of building between real gaps of sky.
    std::vector<SkyStretch>& st = cover.stretches;
    const auto gap = [&](const SkyStretch& s) { return s.chord < 0 && s.to - s.from >= kNoGap; };
    std::size_t first_gap = st.size();
    for (std::size_t i = 0; i < st.size(); ++i)
        if (gap(st[i])) {
            first_gap = i;
            break;
        }
    bool any = false;
    for (const SkyStretch& s : st) any = any || s.chord >= 0;
    if (!any) return cover;
    if (first_gap == st.size()) {
        SkyCoverPart part;
        part.surrounds = true;
        part.from = 0;
        part.to = kTwoPiL;
        for (const SkyStretch& s : st) {
            if (s.chord < 0) continue;
            PushEdgePoint(part, s.at_from, s.from);
            PushEdgePoint(part, s.at_to, s.to);
        }
        if (part.edge.size() > 1 && SamePoint2D(part.edge.front(), part.edge.back(), kCoincide)) {
            part.edge.pop_back();
            part.edge_angle.pop_back();
        }
        BuildRing(part, R);
        cover.parts.push_back(std::move(part));
        return cover;
    }
    SkyCoverPart part;
    bool open = false;
    long double turn = 0;  // a part that runs on past 2pi keeps counting its directions upward
    for (std::size_t k = 1; k <= st.size(); ++k) {
        const std::size_t i = (first_gap + k) % st.size();
        if (i == 0 && k > 1) turn = kTwoPiL;
        const SkyStretch& s = st[i];
        if (gap(s) || k == st.size()) {
            if (open) {
                BuildRing(part, R);
                cover.parts.push_back(std::move(part));
                part = SkyCoverPart{};
                open = false;
            }
            continue;
        }
        if (s.chord < 0) continue;  // a sliver of sky inside a part
        if (!open) {
            part.from = s.from + turn;
            open = true;
        }
        part.to = s.to + turn;
        PushEdgePoint(part, s.at_from, s.from + turn);
        PushEdgePoint(part, s.at_to, s.to + turn);
    }
    return cover;
}

TAcadPoint SkyCover::Nearest(long double angle, int* chord, bool before) const {
    angle = std::fmod(angle, kTwoPiL);
    if (angle < 0) angle += kTwoPiL;
    if (before && angle == 0) angle = kTwoPiL;
    const auto it = before ? std::lower_bound(stretches.begin(), stretches.end(), angle,
                                              [](const SkyStretch& s, long double a) { return s.to < a; })
                           : std::upper_bound(stretches.begin(), stretches.end(), angle,
                                              [](long double a, const SkyStretch& s) { return a < s.to; });
    if (it == stretches.end() || it->chord < 0) {
        if (chord) *chord = -1;
        return PolarPoint(kCentre, static_cast<double>(angle), R);
    }
    if (chord) *chord = it->chord;
    return PointAt(chords[it->chord], angle);
}

long double SkyCover::Area() const {
    long double a = 0;
    for (const SkyCoverPart& p : parts) a += ChainArea(p.ring) + ChainArea(p.hole);
    return a;
}

std::vector<SkyRing> SkyCover::Rings() const {
    std::vector<SkyRing> out;
    for (const SkyCoverPart& p : parts) {
        out.push_back({p.ring, false});
        if (!p.hole.empty()) out.push_back({p.hole, true});
    }
    return out;
}

}  // namespace velsorn
