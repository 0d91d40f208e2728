// Sky factors of the covered region by three area methods. The triangle methods work part by
// part: each mass gets its own sectors and paths, so no chord runs across the sky between masses,
// and no sector is wider than 180 deg.
#include "sky/sky_factor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/geometry.h"
#include "core/outline.h"
#include "core/tolerances.h"
#include "host/output.h"

namespace velsorn {

namespace {

// Measures how much of a circular sky map stays open around a traced outline, with the map's
// centre at the origin. GetTenkuRitu sorts the outline's vertices, cuts its corners into parts at
// the rim and hands each part to MeasurePart. There a path of points on the outline yields two
// triangle lists, one from the chords as they are (naisetu) and one from chords shifted onto the
// outline (gaisetu). Sector minus triangles is the projected area, and the rest of the circle is
// the factor. AreaMethodFactor reaches its figure separately, from the area the host computes for
// a temporary polyline. Lengths stay in drawing units until they are divided by the scale.
const TAcadPoint kCentre{0, 0, 0};
constexpr long double kMaxRayStep = 10.0L * kPi / 180;  // rays of the path at most 10 deg apart
constexpr long double kRimTolerance = 5e-6L;            // of R: vertices this near the rim lie on it
constexpr double kMinHeight = 0.1;                      // lower triangles are left out

// The smaller angle between two directions, 0 to pi, for inputs at most one turn apart: 350 and 10
// degrees differ by 340, which folds to 20.
long double Folded(long double a, long double b) {
    long double d = std::fabs(a - b);
    if (d > kPi) d = 2 * kPi - d;
    return d;
}

// Circle area of the map in mm² on paper, unrounded.
double CircleArea(const SkyInput& in) {
    const double r = static_cast<double>(in.R() / in.scale);
    return r * r * static_cast<double>(kPi);
}

// Base and half height are rounded to 5 decimals and their product to 3, so the sum adds the
// rounded row areas. For teihen 1000, takasa 500 and scale 100 this is 10 * 2.5 = 25. `sum` is
// added to, not reset.
void AddAreas(std::vector<TSansya>& rows, double scale, double& sum) {
    for (TSansya& row : rows) {
        const double base = RoundDecimals(row.teihen / scale, 5);
        const double half = RoundDecimals(row.takasa / scale * 0.5, 5);
        row.menseki = RoundDecimals(base * half, 3);
        sum += row.menseki;
    }
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

// Rounds through decimal text, so the stored binary value decides and no scaling by a power of ten
// adds its own error: 1.005 is stored slightly low and gives 1.00 at two decimals.
double RoundDecimals(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    const std::string text = FormatFixed(value, decimals);
    double out = value;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

namespace sky_steps {

// The angle between the two edges at a vertex: pi where the outline runs straight on, near 0 at a
// spike. It does not tell which side is inside.
long double VertexAngle(TAcadPoint vertex, TAcadPoint a, TAcadPoint b) {
    return Folded(Angle2D(vertex, a), Angle2D(vertex, b));
}

bool IsCorner(TAcadPoint vertex, TAcadPoint before, TAcadPoint after, long double R) {
    return Distance2D(kCentre, vertex) + R * kRimTolerance < R && VertexAngle(vertex, before, after) < kCornerLimit;
}

// Measures the triangle centre-a-b with the line from the centre to the farther point as base and
// the nearer point's distance from that line as height. For (0, 8) and (3, 4) the foot is (0, 4),
// so the base is 8 and the height 3. `row` is written only on success.
bool TriangleRow(TAcadPoint a, TAcadPoint b, TSansya& row) {
    TAcadPoint F = a, N = b;
    if (Distance2D(kCentre, b) > Distance2D(kCentre, a)) std::swap(F, N);
    const TAcadPoint q = PolarPoint(N, static_cast<double>(Angle2D(kCentre, F) + kPi / 2), 100);
    TAcadPoint foot;
    if (!IntersectSegments(kCentre, F, N, q, false, foot)) return false;
    const double height = static_cast<double>(Distance2D(N, foot));
    // The limit applies in drawing units, before scaling; written this way it also rejects a
    // height that is not a number.
    if (!(height > kMinHeight)) return false;
    row.teihen = static_cast<double>(Distance2D(kCentre, F));
    row.takasa = height;
    return true;
}

void PushOut(TAcadPoint& a, TAcadPoint& b, const SkyCover& cover, long double t) {
    const long double R = cover.R;
    TAcadPoint F = a, N = b;
    if (Distance2D(kCentre, b) > Distance2D(kCentre, a)) std::swap(F, N);
    const TAcadPoint mid = ScalePoint(AddPoints(F, N), 0.5L);
    int chord = -1;
    const TAcadPoint met = cover.Nearest(Angle2D(kCentre, mid), &chord);
    if (chord < 0 || !(Distance2D(kCentre, met) < R - t)) return;
    const SkyChord& s = cover.chords[static_cast<std::size_t>(chord)];
    const long double direction = Angle2D(F, N);
    TAcadPoint X;
    if (!IntersectSegments(s.a, s.b, mid, PolarPoint(mid, static_cast<double>(direction + kPi / 2), 100), false, X))
        return;
    const long double e = Distance2D(X, mid);
    if (!(e < R - t && e > kCoincide)) return;
    const TAcadPoint along = PolarPoint(X, static_cast<double>(direction), 100);
    // An end pushed past the rim stops on it rather than staying put, so the chord still encloses
    // the curve's bulge next to that end.
    const auto push = [&](TAcadPoint& end) {
        TAcadPoint moved;
        if (!IntersectSegments(X, along, kCentre, end, false, moved)) return;
        if (Distance2D(kCentre, moved) < R) end = moved;
        else end = PolarPoint(kCentre, static_cast<double>(Angle2D(kCentre, end)), R - t);
    };
    push(F);
    push(N);
    a = F;
    b = N;
}

}  // namespace sky_steps

namespace {

// A point of the outline with its direction (counting on past 2pi within its part).
struct Node {
    TAcadPoint p;
    long double angle;
};

// The corners of a part's edge in its order: vertices off the rim whose angle is below 178.2 deg.
// The feet's tops turn towards the rim, a part round the centre closes on itself.
std::vector<Node> PartCorners(const SkyCoverPart& part, long double R) {
    const std::size_t n = part.edge.size();
    std::vector<Node> corners;
    for (std::size_t k = 0; k < n; ++k) {
        const TAcadPoint v = part.edge[k];
        TAcadPoint before, after;
        if (part.surrounds) {
            if (n < 3) continue;
            before = part.edge[(k + n - 1) % n];
            after = part.edge[(k + 1) % n];
        } else {
            before = k > 0 ? part.edge[k - 1] : part.rim.front();
            after = k + 1 < n ? part.edge[k + 1] : part.rim.back();
        }
        if (sky_steps::IsCorner(v, before, after, R)) corners.push_back({v, part.edge_angle[k]});
    }
    return corners;
}

// One piece [a, b] of a part: path from I at a through the corners to J at b, and its triangles.
SkyPart MeasurePiece(const SkyCover& cover, const SkyCoverPart& part, const std::vector<Node>& corners, long double a,
                     long double b, const SkyInput& in, int& next_no) {
    SkyPart piece;
    const long double R = in.R(), t = R * kRimTolerance;
    const bool firstFoot = !part.surrounds && a == part.from, lastFoot = !part.surrounds && b == part.to;
    std::vector<Node> nodes;
    nodes.push_back({firstFoot ? part.edge.front() : cover.Nearest(a), a});
    for (const Node& c : corners)
        if (c.angle > a && c.angle < b) {
            nodes.push_back(c);
            piece.corners.push_back(c.p);
        }
    nodes.push_back({lastFoot ? part.edge.back() : cover.Nearest(b, nullptr, true), b});
    piece.I = nodes.front().p;
    piece.J = nodes.back().p;
    piece.sector_deg = RoundDecimals(static_cast<double>((b - a) * 180 / kPi), 3);
    piece.sector_area = CircleArea(in) * piece.sector_deg / 360;

    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
        const long double g = nodes[k + 1].angle - nodes[k].angle, H = nodes[k].angle;
        const long long m = static_cast<long long>(g / kMaxRayStep + 1);
        piece.path.push_back(nodes[k].p);
        for (long long W = 1; W < m; ++W) {
            int chord = -1;
            const TAcadPoint at = cover.Nearest(H + W * g / m, &chord);
            if (chord >= 0 && Distance2D(kCentre, at) < R - t) piece.path.push_back(at);
        }
    }
    piece.path.push_back(nodes.back().p);

    int no_in = next_no, no_out = next_no;
    for (std::size_t k = 0; k + 1 < piece.path.size(); ++k) {
        TSansya row;
        if (sky_steps::TriangleRow(piece.path[k], piece.path[k + 1], row)) {
            row.no = no_in++;
            piece.naisetu.push_back(row);
        }
        TAcadPoint p = piece.path[k], q = piece.path[k + 1];
        sky_steps::PushOut(p, q, cover, t);
        TSansya pushed;
        if (sky_steps::TriangleRow(p, q, pushed)) {
            pushed.no = no_out++;
            piece.gaisetu.push_back(pushed);
        }
    }
    next_no = std::max(no_in, no_out);
    AddAreas(piece.naisetu, in.scale, piece.naisetu_sum);
    AddAreas(piece.gaisetu, in.scale, piece.gaisetu_sum);
    return piece;
}

// The factor of a projected area V (mm²), which can be neither negative nor above the circle.
double FactorOf(double V, double C) { return (C - std::clamp(V, 0.0, C)) / C * 100; }

}  // namespace

SkyFactors GetTenkuRitu(const SkyCover& cover, const SkyInput& in) {
    SkyFactors f;
    f.circle_area = RoundDecimals(CircleArea(in), 3);
    if (cover.Empty()) {
        f.naisetu = f.gaisetu = 100;
        f.failure = SkyFailure::kNothingAbove;
        return f;
    }
    const long double R = in.R();
    int next_no = 1;
    double sector = 0, sum_in = 0, sum_out = 0;
    for (const SkyCoverPart& part : cover.parts) {
        std::vector<Node> corners = PartCorners(part, R);
        const long double span = part.to - part.from;
        const long long pieces = std::max(1LL, static_cast<long long>(std::ceil(span / kPi - 1e-12L)));
        // A part all round the point is cut where the plan's east lies, so the pieces turn with
        // the building when true north changes; a part with feet is cut evenly between them.
        const long double start = part.surrounds ? in.Rotation() : part.from;
        if (part.surrounds) {
            // The corners in the edge's order from the cut on (two corners of a radial step share
            // their direction: only the order along the edge tells them apart).
            long double s0 = std::fmod(start, 2 * kPi);
            if (s0 < 0) s0 += 2 * kPi;
            std::size_t k = 0;
            while (k < corners.size() && corners[k].angle < s0) ++k;
            std::rotate(corners.begin(), corners.begin() + static_cast<std::ptrdiff_t>(k), corners.end());
            for (std::size_t i = 0; i < corners.size(); ++i)
                corners[i].angle += start - s0 + (i >= corners.size() - k ? 2 * kPi : 0);
        }
        for (const Node& c : corners) f.corners.push_back(c.p);
        for (long long i = 0; i < pieces; ++i) {
            const long double a = i == 0 ? start : start + span * i / pieces;
            const long double b = i + 1 == pieces ? start + span : start + span * (i + 1) / pieces;
            f.parts.push_back(MeasurePiece(cover, part, corners, a, b, in, next_no));
            const SkyPart& p = f.parts.back();
            sector += p.sector_area;
            sum_in += p.naisetu_sum;
            sum_out += p.gaisetu_sum;
        }
    }
    const double C = f.circle_area;
    f.projected_naisetu = std::clamp(RoundDecimals(sector - sum_in, 3), 0.0, C);
    f.projected_gaisetu = std::clamp(RoundDecimals(sector - sum_out, 3), 0.0, C);
    f.naisetu = FactorOf(f.projected_naisetu, C);
    f.gaisetu = FactorOf(f.projected_gaisetu, C);
    f.failure = SkyFailure::kSkyMeasured;
    return f;
}

double MeasureOutlineArea(host::IApplication& app, const std::string& layer, const std::vector<SkyRing>& rings,
                          TAcadPoint placement) {
    double area = 0;
    for (const SkyRing& ring : rings) {
        if (ring.chain.size() < 3) continue;
        host::EnsureLayer(app, layer);
        std::vector<double> xy;
        xy.reserve(ring.chain.size() * 2);
        for (const TLineEnt& s : ring.chain) {
            xy.push_back(static_cast<double>(s.st.x + placement.x));
            xy.push_back(static_cast<double>(s.st.y + placement.y));
        }
        auto polyline = app.ActiveDocument()->ModelSpace()->AddLightWeightPolyline(xy);
        polyline->SetLayer(layer);
        const double a = std::fabs(polyline->Area());
        polyline->Delete();
        area += ring.hole ? -a : a;
    }
    return area;
}

double AreaFactor(double area, const SkyInput& in, double circle_area) {
    if (circle_area <= 0) return 0;
    const double projected = RoundDecimals(area / (in.scale * in.scale), 3);
    return RoundDecimals(FactorOf(projected, circle_area), 3);
}

double AreaMethodFactor(host::IApplication* app, const std::string& layer, const std::vector<SkyRing>& rings,
                        const SkyInput& in, double circle_area) {
    return AreaFactor(app ? MeasureOutlineArea(*app, layer, rings, in.placement) : 0, in, circle_area);
}

}  // namespace velsorn
