// Sky factors of a traced outline by three area methods. The triangle methods work part by part:
// a projection in separate parts (two masses with open sky between them) gets one sector and one
// path per part, so the chords never run across the sky between the parts.
#include "sky/sky_factor.h"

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

// The vertex of segment i is its end point, so its neighbours are that segment's start and the
// next segment's end, wrapping at the list's end. The segments must therefore form a closed chain
// in order.
std::vector<VertexKind> ClassifyVertices(const std::vector<TLineEnt>& outline, long double R) {
    const std::size_t n = outline.size();
    const long double t = R * kRimTolerance;
    std::vector<VertexKind> kinds(n, VertexKind::kPlain);
    for (std::size_t i = 0; i < n; ++i) {
        const TAcadPoint v = outline[i].ed;
        // The rim test comes first, so a sharp vertex on the rim is never a corner. With R = 10000
        // the tolerance is 0.05: distance 9999.96 counts as rim, 9999.9 does not. Points beyond R
        // count as rim too.
        if (!(Distance2D(kCentre, v) + t < R)) kinds[i] = VertexKind::kRim;
        else if (VertexAngle(v, outline[i].st, outline[i + 1 < n ? i + 1 : 0].ed) < kCornerLimit)
            kinds[i] = VertexKind::kCorner;
    }
    return kinds;
}

std::vector<TAcadPoint> Corners(const std::vector<TLineEnt>& outline, const std::vector<VertexKind>& kinds) {
    std::vector<TAcadPoint> corners;
    for (std::size_t i = 0; i < outline.size(); ++i)
        if (kinds[i] == VertexKind::kCorner) corners.push_back(outline[i].ed);
    return corners;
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

// The first outline segment (in list order) met by the ray from the centre to `end`.
const TLineEnt* FirstMet(const std::vector<TLineEnt>& outline, TAcadPoint end, TAcadPoint& at) {
    // A segment with both ends clearly on one side of the ray's line cannot be met: the crossing
    // of the lines then lies off the segment by more than a 1e-9 part of it, far beyond what the
    // test in long double can round into its range. Doubles decide that much.
    const double ex = static_cast<double>(end.x), ey = static_cast<double>(end.y);
    const double reach = 1e-9 * std::sqrt(ex * ex + ey * ey);
    for (const TLineEnt& s : outline) {
        const double ax = static_cast<double>(s.st.x), ay = static_cast<double>(s.st.y);
        const double bx = static_cast<double>(s.ed.x), by = static_cast<double>(s.ed.y);
        // Cross products whose sign tells the side of the ray's line. For end (10, 0) and a
        // segment (2, 1) to (3, 4) they are 10 and 40, both far above `room`, so the segment is
        // skipped.
        const double sa = ex * ay - ey * ax, sb = ex * by - ey * bx;
        const double room = reach * (std::sqrt(ax * ax + ay * ay) + std::sqrt(bx * bx + by * by));
        if ((sa > room && sb > room) || (sa < -room && sb < -room)) continue;
        // The pointer refers into `outline` and holds only while that vector is unchanged.
        if (IntersectSegments(kCentre, end, s.st, s.ed, true, at)) return &s;
    }
    return nullptr;
}

// Shifts a chord parallel to itself onto the outline and cuts it again with the rays through its
// ends. For (-3, 4) and (3, 4) below an outline edge at y = 5, the midpoint (0, 4) leads to X =
// (0, 5) and the new ends are (-3.75, 5) and (3.75, 5). Once shifted, `a` holds the farther of the
// original ends; on an early return both stay as they were.
void PushOut(TAcadPoint& a, TAcadPoint& b, const std::vector<TLineEnt>& outline, long double R, long double t) {
    TAcadPoint F = a, N = b;
    if (Distance2D(kCentre, b) > Distance2D(kCentre, a)) std::swap(F, N);
    const TAcadPoint mid = ScalePoint(AddPoints(F, N), 0.5L);
    TAcadPoint met;
    const TLineEnt* s = FirstMet(outline, PolarPoint(kCentre, static_cast<double>(Angle2D(kCentre, mid)), R - t), met);
    if (!s) return;
    const long double chord = Angle2D(F, N);
    TAcadPoint X;
    if (!IntersectSegments(s->st, s->ed, mid, PolarPoint(mid, static_cast<double>(chord + kPi / 2), 100), false, X))
        return;
    const long double e = Distance2D(X, mid);
    // No shift when X coincides with the midpoint, as the chord then already touches the outline,
    // or when X lies as far away as the rim.
    if (!(e < R - t && e > kCoincide)) return;
    const TAcadPoint along = PolarPoint(X, static_cast<double>(chord), 100);
    TAcadPoint moved;
    // Each end moves on its own; one that would land on or beyond the rim keeps its place.
    if (IntersectSegments(X, along, kCentre, F, false, moved) && Distance2D(kCentre, moved) < R) F = moved;
    if (IntersectSegments(X, along, kCentre, N, false, moved) && Distance2D(kCentre, moved) < R) N = moved;
    a = F;
    b = N;
}

SkyPart MeasurePart(std::vector<TAcadPoint> corners, const std::vector<TLineEnt>& outline, const SkyInput& in,
                    int& next_no) {
    SkyPart part;
    const long double R = in.R(), t = R * kRimTolerance;
    const std::size_t n = corners.size();
    // No sector can be spanned by fewer than two corners; the part comes back with its corners
    // only and `next_no` unchanged.
    if (n < 2) {
        part.corners = std::move(corners);
        return part;
    }
    std::vector<long double> angle(n);
    for (std::size_t i = 0; i < n; ++i) angle[i] = Angle2D(kCentre, corners[i]);
    // Looks for the two corners farthest apart as seen from the centre. Starting at -1 lets even a
    // zero angle win, and on a tie the first pair found stays.
    long double best = -1;
    std::size_t bi = 0, bj = 1;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (i != j && Folded(angle[i], angle[j]) > best) {
                best = Folded(angle[i], angle[j]);
                bi = i;
                bj = j;
            }
    TAcadPoint I = corners[bi], J = corners[bj];
    if (OutlineWorkspace::TurnAngle(J, kCentre, I, false) < OutlineWorkspace::TurnAngle(I, kCentre, J, false))
        std::swap(I, J);
    part.I = I;
    part.J = J;

    // Backwards through the outline order, from the corner before J (cyclically) to J.
    std::size_t K = n;
    for (std::size_t k = 0; k < n; ++k)
        if (SamePoint2D(corners[k], J, kCoincide)) {
            K = k;
            break;
        }
    if (K < n) {
        std::vector<TAcadPoint> ordered;
        ordered.reserve(n);
        // Adding n keeps the unsigned index from dropping below zero when K is 0. With n = 4 and K
        // = 1 the order becomes 0, 3, 2, 1, ending at J.
        for (std::size_t k = 0; k < n; ++k) ordered.push_back(corners[(K + n - 1 - k) % n]);
        corners = std::move(ordered);
    }
    part.corners = corners;

    // The angle is rounded to 3 decimals first and the sector area follows from the rounded angle;
    // the area itself is left unrounded.
    part.sector_deg = RoundDecimals(static_cast<double>(Folded(Angle2D(kCentre, I), Angle2D(kCentre, J)) * 180 / kPi), 3);
    part.sector_area = CircleArea(in) * part.sector_deg / 360;

    for (std::size_t k = 0; k + 1 < n; ++k) {
        const TAcadPoint q = corners[k], q2 = corners[k + 1];
        const long double g = Folded(Angle2D(kCentre, q), Angle2D(kCentre, q2));
        // Number of equal steps between two corners: 25 degrees gives 3.5, cut to 3, so two rays
        // stand between them 8.33 degrees apart; 9 degrees gives 1 and no ray.
        const long long m = static_cast<long long>(g / kMaxRayStep + 1);
        const long double H = Angle2D(kCentre, q);
        part.path.push_back(q);
        for (long long W = 1; W < m; ++W) {
            TAcadPoint at;
            // A ray that meets no segment simply adds no point to the path.
            if (FirstMet(outline, PolarPoint(kCentre, static_cast<double>(H + W * g / m), R - t), at))
                part.path.push_back(at);
        }
    }
    // The loop adds only the first corner of each pair, so the last one is still owed.
    part.path.push_back(corners.back());

    // The two lists count separately from the same start, so a triangle too low for one list
    // leaves no gap in its numbers.
    int no_in = next_no, no_out = next_no;
    for (std::size_t k = 0; k + 1 < part.path.size(); ++k) {
        TSansya row;
        if (TriangleRow(part.path[k], part.path[k + 1], row)) {
            row.no = no_in++;
            part.naisetu.push_back(row);
        }
        // Copies, because the next chord must start from the unshifted path point.
        TAcadPoint a = part.path[k], b = part.path[k + 1];
        PushOut(a, b, outline, R, t);
        TSansya pushed;
        if (TriangleRow(a, b, pushed)) {
            pushed.no = no_out++;
            part.gaisetu.push_back(pushed);
        }
    }
    // Continues after the longer list so that numbers do not repeat in a later part: from 1, five
    // inner and four outer rows give 6 and 5, and the next part starts at 6.
    next_no = std::max(no_in, no_out);
    AddAreas(part.naisetu, in.scale, part.naisetu_sum);
    AddAreas(part.gaisetu, in.scale, part.gaisetu_sum);
    return part;
}

}  // namespace sky_steps

SkyFactors GetTenkuRitu(const std::vector<TLineEnt>& outline, const SkyInput& in) {
    SkyFactors f;
    // Fewer than three segments enclose nothing; the result is returned as constructed.
    if (outline.size() < 3) return f;
    const long double R = in.R();
    const auto kinds = sky_steps::ClassifyVertices(outline, R);
    f.corners = sky_steps::Corners(outline, kinds);
    if (f.corners.size() < 2) {
        f.failure = SkyFailure::kTooFewCorners;
        return f;
    }
    f.circle_area = RoundDecimals(CircleArea(in), 3);
    // A centre inside the outline has building all round it: no sector can describe that.
    long double span = 0;
    for (const TLineEnt& s : outline) span = std::max({span, Distance2D(kCentre, s.st), Distance2D(kCentre, s.ed)});
    // The length handed over is more than twice the farthest reach of the outline, and the added 1
    // keeps it above zero.
    if (OutlineWorkspace::IsPointInsideChain(kCentre, outline, 2 * span + 1)) {
        f.failure = SkyFailure::kSurrounded;
        return f;
    }

    // Parts: the runs of vertices off the rim, taken from just after a rim vertex.
    const std::size_t n = outline.size();
    // Starting after a rim vertex keeps a part that crosses the list's end in one piece. With
    // corner, corner, rim, corner, corner the walk begins at index 3 and finds one run of four,
    // not two of two. Without a rim vertex the whole outline is one run.
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (kinds[i] == sky_steps::VertexKind::kRim) {
            start = (i + 1) % n;
            break;
        }
    std::vector<std::vector<TAcadPoint>> runs(1);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (start + k) % n;
        if (kinds[i] == sky_steps::VertexKind::kRim) {
            // Several rim vertices in a row open only one new run. Plain vertices neither end a
            // run nor join it.
            if (!runs.back().empty()) runs.emplace_back();
        } else if (kinds[i] == sky_steps::VertexKind::kCorner) {
            runs.back().push_back(outline[i].ed);
        }
    }
    // A walk that ends on the rim leaves an empty run behind, which would otherwise fail as a part
    // with too few corners.
    if (runs.back().empty()) runs.pop_back();

    int next_no = 1;
    double sector = 0, sum_in = 0, sum_out = 0;
    std::size_t rows_in = 0, rows_out = 0;
    for (auto& corners : runs) {
        // One part with a single corner fails the whole measurement. Parts measured before it stay
        // in the result, so `failure` must be read before the figures.
        if (corners.size() < 2) {
            f.failure = SkyFailure::kTooFewCorners;
            return f;
        }
        // `next_no` goes by reference, which carries the row numbering on from part to part.
        f.parts.push_back(sky_steps::MeasurePart(std::move(corners), outline, in, next_no));
        const SkyPart& p = f.parts.back();
        sector += p.sector_area;
        for (const TSansya& r : p.naisetu) sum_in += r.menseki;
        for (const TSansya& r : p.gaisetu) sum_out += r.menseki;
        rows_in += p.naisetu.size();
        rows_out += p.gaisetu.size();
    }
    if (rows_in == 0 || rows_out == 0) {
        f.failure = SkyFailure::kNoTriangles;
        return f;
    }
    const double C = f.circle_area;
    // The triangles cover the sector from the centre to the path, so what remains is the
    // projection between path and rim. With a circle of 31415.927, a sector of 9000 and triangles
    // of 6000, 3000 remains and the factor is about 90.451.
    f.projected_naisetu = RoundDecimals(sector - sum_in, 3);
    f.projected_gaisetu = RoundDecimals(sector - sum_out, 3);
    // The percentages are left unrounded, unlike the areas they come from.
    f.naisetu = (C - f.projected_naisetu) / C * 100;
    f.gaisetu = (C - f.projected_gaisetu) / C * 100;
    f.failure = SkyFailure::kSkyMeasured;
    return f;
}

double MeasureOutlineArea(host::IApplication& app, const std::string& layer, const std::vector<TLineEnt>& outline,
                          TAcadPoint placement) {
    if (outline.size() < 3) return 0;
    host::EnsureLayer(app, layer);
    std::vector<double> xy;
    xy.reserve(outline.size() * 2);
    for (const TLineEnt& s : outline) {
        // Start points alone are enough, and the polyline need not be closed, since the host's
        // area counts the outline as closed either way. The placement shifts the figure without
        // changing its area.
        xy.push_back(static_cast<double>(s.st.x + placement.x));
        xy.push_back(static_cast<double>(s.st.y + placement.y));
    }
    auto polyline = app.ActiveDocument()->ModelSpace()->AddLightWeightPolyline(xy);
    polyline->SetLayer(layer);
    const double area = polyline->Area();
    // The polyline serves only the measurement, so it leaves the drawing once its area is read.
    polyline->Delete();
    return area;
}

// Areas shrink with the square of the scale: 30,000,000 at scale 100 becomes 3000. Without an
// application the area counts as 0, so a positive circle gives 100.
double AreaMethodFactor(host::IApplication* app, const std::string& layer, const std::vector<TLineEnt>& outline,
                        const SkyInput& in, double circle_area) {
    const double area =
        app ? RoundDecimals(MeasureOutlineArea(*app, layer, outline, in.placement) / (in.scale * in.scale), 3) : 0;
    // Guards the division below; an empty circle gives 0.
    if (circle_area <= 0) return 0;
    return RoundDecimals((circle_area - area) / circle_area * 100, 3);
}

}  // namespace velsorn
