// Plan geometry of entities for selection and picking: exact arcs, finely divided ellipses,
// estimated text boxes, block contents followed through their references.
#include "cad/entity_geometry.h"

#include <algorithm>
#include <cmath>

#include "cad/transform.h"
#include "core/angles.h"
#include "core/geometry.h"

namespace velsorn::cad {

namespace {

// Ellipses and tilted curves are divided into this many pieces per turn.
constexpr int kCurveDivisions = 720;
// Nested references deeper than this are taken as a cycle and not followed.
constexpr int kMaxNesting = 16;
// Glyph advance as a part of the text height: half-width characters and the rest.
constexpr double kNarrowAdvance = 0.7;
constexpr double kWideAdvance = 1.0;

PlanPoint Plan(TAcadPoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// Brings an angle in radians into one turn from 0. fmod keeps the sign of its argument, so a
// negative remainder is lifted by a full turn: -90 degrees becomes 270.
double NormalizeAngle(double a) {
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

PlanPiece Segment(PlanPoint a, PlanPoint b) {
    PlanPiece p;
    p.a = a;
    p.b = b;
    return p;
}

// The sweep runs counter-clockwise and must not be negative, because AngleOnArc compares offsets
// from the start with it. A full circle is an arc with a sweep of one turn, whose two end points
// then coincide.
PlanPiece Arc(PlanPoint c, double r, double start, double sweep) {
    PlanPiece p;
    p.is_arc = true;
    p.center = c;
    p.radius = r;
    p.start = NormalizeAngle(start);
    p.sweep = sweep;
    p.a = {c.x + r * std::cos(start), c.y + r * std::sin(start)};
    p.b = {c.x + r * std::cos(start + sweep), c.y + r * std::sin(start + sweep)};
    return p;
}

// Measuring from the arc's start makes arcs across the zero direction work: with start 350 and
// sweep 20 degrees, a direction of 5 degrees lies 15 past the start and is on the arc. The small
// allowance absorbs rounding at the far end.
bool AngleOnArc(const PlanPiece& arc, double angle) { return NormalizeAngle(angle - arc.start) <= arc.sweep + 1e-12; }

void AddPolylinePieces(const std::vector<TAcadPoint>& pts, std::vector<PlanPiece>& out) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) out.push_back(Segment(Plan(pts[i]), Plan(pts[i + 1])));
    // A lone point becomes a zero-length segment, so that it still has extents and a distance to
    // pick by. An empty list yields no piece.
    if (pts.size() == 1) out.push_back(Segment(Plan(pts[0]), Plan(pts[0])));
}

// A curve of object coordinates divided into short segments, then taken to world plan.
template <class F>
void AddCurve(F&& at, double from, double sweep, TAcadPoint normal, std::vector<PlanPiece>& out) {
    // The number of pieces follows the share of a turn, so a quarter turn gets about 180 of them;
    // very short sweeps still get two.
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / kTwoPi * kCurveDivisions)));
    std::vector<TAcadPoint> pts;
    for (int i = 0; i <= n; ++i) pts.push_back(OcsToWorld(at(from + sweep * i / n), normal));
    AddPolylinePieces(pts, out);
}

// Estimates the width by walking UTF-8 text one character at a time, the lead byte giving the
// length. One-byte characters take the narrow advance and longer ones the wide. "30%%d" counts
// three narrow glyphs, so at height 10 and width factor 1 it is 3 * 0.7 * 10 = 21 wide.
double TextWidth(const TextGeom& t) {
    double units = 0;
    for (std::size_t i = 0; i < t.text.size();) {
        const auto c = static_cast<unsigned char>(t.text[i]);
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // "%%d" and the like are one glyph.
        if (c == '%' && t.text.compare(i, 2, "%%") == 0 && i + 2 < t.text.size()) {
            units += kNarrowAdvance;
            i += 3;
            continue;
        }
        units += len == 1 ? kNarrowAdvance : kWideAdvance;
        i += len;
    }
    return units * t.height * t.width_factor;
}

// Lays out the box in the text's own axes, with x0 and y0 as the lower left corner relative to the
// anchor, then rotates it about the anchor. The result is the four edges, not a filled area.
void AddTextBox(const TextGeom& t, std::vector<PlanPiece>& out) {
    const double h = t.height;
    double w = TextWidth(t);
    // Only text with both alignments at 0 is placed by its insertion point; other settings are
    // placed by the alignment point, except the two that switch back to the insertion below.
    TAcadPoint anchor = (t.halign == 0 && t.valign == 0) ? t.insertion : t.alignment;
    double rot = t.rotation_deg * kDegree;
    double x0 = 0, y0 = 0;
    switch (t.halign) {
        case 1: x0 = -w / 2; break;
        case 2: x0 = -w; break;
        case 3:
        case 5:
            // Aligned and fitted texts run from the insertion to the alignment point.
            anchor = t.insertion;
            // The estimated width and the stored rotation are both replaced, since the two points
            // alone fix the length and direction of the baseline.
            w = static_cast<double>(Distance2D(t.insertion, t.alignment));
            rot = static_cast<double>(Angle2D(t.insertion, t.alignment));
            break;
        case 4:
            x0 = -w / 2;
            y0 = -h / 2;
            break;
        default: break;
    }
    // Alignment 4 has already centred the box vertically, so the vertical setting must not shift
    // it a second time.
    if (t.halign != 4) {
        if (t.valign == 2) y0 = -h / 2;
        if (t.valign == 3) y0 = -h;
    }
    const double c = std::cos(rot), s = std::sin(rot);
    const PlanPoint o = Plan(anchor);
    auto corner = [&](double x, double y) { return PlanPoint{o.x + x * c - y * s, o.y + x * s + y * c}; };
    const PlanPoint p[4] = {corner(x0, y0), corner(x0 + w, y0), corner(x0 + w, y0 + h), corner(x0, y0 + h)};
    for (int i = 0; i < 4; ++i) out.push_back(Segment(p[i], p[(i + 1) % 4]));
}

// Appends the pieces of one entity to out and calls itself for the contents of block references.
// Curves in the plan plane stay exact arcs; tilted ones are divided, because their projection to
// plan is no longer circular. Kinds without geometry here add nothing, so callers must cope with
// an empty list.
void CollectPieces(const Drawing& drawing, const Entity& e, int depth, std::vector<PlanPiece>& out) {
    const bool plan = IsPlanNormal(e.normal);
    switch (e.kind) {
        case EntityKind::Line: {
            const auto& g = std::get<LineGeom>(e.geom);
            out.push_back(Segment(Plan(g.start), Plan(g.end)));
            break;
        }
        case EntityKind::Circle:
        case EntityKind::Arc: {
            TAcadPoint c;
            double r, a0 = 0, sweep = kTwoPi;
            if (e.kind == EntityKind::Circle) {
                const auto& g = std::get<CircleGeom>(e.geom);
                c = g.center;
                r = g.radius;
            } else {
                const auto& g = std::get<ArcGeom>(e.geom);
                c = g.center;
                r = g.radius;
                a0 = g.start_deg * kDegree;
                // Taking the difference modulo one turn handles arcs across zero: from 350 to 10
                // degrees gives -340, which becomes a sweep of 20. Equal start and end would give
                // 0 and is read as a full circle.
                sweep = NormalizeAngle(g.end_deg * kDegree - a0);
                if (sweep == 0) sweep = kTwoPi;
            }
            if (plan) {
                out.push_back(Arc(Plan(c), r, a0, sweep));
            } else {
                // The centre is a world point; the curve lies in the plane of the normal.
                const TAcadPoint oc = WorldToOcs(c, e.normal);
                AddCurve(
                    [&](double t) {
                        return TAcadPoint{oc.x + r * std::cos(t), oc.y + r * std::sin(t), oc.z};
                    },
                    a0, sweep, e.normal, out);
            }
            break;
        }
        case EntityKind::Ellipse: {
            const auto& g = std::get<EllipseGeom>(e.geom);
            const TAcadPoint u = g.major_axis;
            const TAcadPoint n = e.normal;
            // minor axis = ratio * (n x u)
            const TAcadPoint v{g.ratio * (n.y * u.z - n.z * u.y), g.ratio * (n.z * u.x - n.x * u.z),
                               g.ratio * (n.x * u.y - n.y * u.x)};
            double sweep = NormalizeAngle(g.end_param - g.start_param);
            if (sweep == 0) sweep = kTwoPi;
            const int steps = std::max(2, static_cast<int>(std::ceil(sweep / kTwoPi * kCurveDivisions)));
            std::vector<TAcadPoint> pts;
            for (int i = 0; i <= steps; ++i) {
                const double t = g.start_param + sweep * i / steps;
                const double ct = std::cos(t), st = std::sin(t);
                pts.push_back({g.center.x + u.x * ct + v.x * st, g.center.y + u.y * ct + v.y * st,
                               g.center.z + u.z * ct + v.z * st});
            }
            AddPolylinePieces(pts, out);
            break;
        }
        case EntityKind::LwPolyline:
        case EntityKind::Polyline2D: {
            const auto& g = std::get<PolylineGeom>(e.geom);
            const std::size_t n = g.vertices.size();
            if (n == 0) break;
            if (n == 1) {
                const TAcadPoint w = OcsToWorld({g.vertices[0].pt.x, g.vertices[0].pt.y, g.elevation}, e.normal);
                out.push_back(Segment(Plan(w), Plan(w)));
                break;
            }
            // A closed polyline has one span more than an open one, and the modulo below leads
            // that last span back to the first vertex.
            const std::size_t spans = g.closed ? n : n - 1;
            for (std::size_t i = 0; i < spans; ++i) {
                const PolyVertex& v1 = g.vertices[i];
                const PolyVertex& v2 = g.vertices[(i + 1) % n];
                const TAcadPoint p1{v1.pt.x, v1.pt.y, g.elevation}, p2{v2.pt.x, v2.pt.y, g.elevation};
                // A bulge between coinciding points has no chord to build an arc on, so such a
                // span is kept as a straight, possibly zero-length, segment.
                if (v1.bulge == 0 || SamePoint2D(p1, p2, 1e-12L)) {
                    out.push_back(Segment(Plan(OcsToWorld(p1, e.normal)), Plan(OcsToWorld(p2, e.normal))));
                    continue;
                }
                // The arc is computed in object coordinates. With a plan normal these are world
                // coordinates already, so it can be used directly; otherwise it is divided and
                // converted point by point at the polyline's elevation.
                const ArcFromBulge a = BulgeToArc(p1, p2, v1.bulge);
                const double start = static_cast<double>(a.start);
                double sweep = NormalizeAngle(static_cast<double>(a.end - a.start));
                if (plan) {
                    out.push_back(Arc(Plan(a.center), static_cast<double>(a.radius), start, sweep));
                } else {
                    AddCurve(
                        [&](double t) {
                            return TAcadPoint{a.center.x + a.radius * std::cos(t), a.center.y + a.radius * std::sin(t),
                                              g.elevation};
                        },
                        start, sweep, e.normal, out);
                }
            }
            break;
        }
        case EntityKind::Polyline3D: {
            const auto& g = std::get<PolylineGeom>(e.geom);
            std::vector<TAcadPoint> pts;
            for (const auto& v : g.vertices) pts.push_back(v.pt);
            // With two points the closing span would only retrace the first one, so it is added
            // from three points on.
            if (g.closed && pts.size() > 2) pts.push_back(pts.front());
            AddPolylinePieces(pts, out);
            break;
        }
        case EntityKind::Text: AddTextBox(std::get<TextGeom>(e.geom), out); break;
        case EntityKind::Insert: {
            // The limit ends the recursion when blocks refer to each other in a circle; whatever
            // lies deeper contributes no pieces.
            if (depth >= kMaxNesting) break;
            const auto& g = std::get<InsertGeom>(e.geom);
            if (!FindBlock(drawing, g.block)) break;
            std::vector<Entity> parts;
            try {
                parts = ExplodeInsert(drawing, e);
            } catch (...) {
                // Contents that cannot be placed are represented by the insertion point.
                out.push_back(Segment(Plan(g.insertion), Plan(g.insertion)));
                break;
            }
            // The exploded parts are handled as entities of the drawing itself, so nested
            // references among them take the same path one level deeper.
            for (const Entity& part : parts) CollectPieces(drawing, part, depth + 1, out);
            break;
        }
        case EntityKind::Face3D: {
            const auto& g = std::get<FaceGeom>(e.geom);
            for (int i = 0; i < 4; ++i) out.push_back(Segment(Plan(g.corners[i]), Plan(g.corners[(i + 1) % 4])));
            break;
        }
        case EntityKind::Point: {
            const auto& g = std::get<PointGeom>(e.geom);
            out.push_back(Segment(Plan(g.pt), Plan(g.pt)));
            break;
        }
        case EntityKind::Other: break;
    }
}

// Projects the point on the line and clamps the parameter to 0..1, so beyond an end the distance
// to that end counts. A zero-length segment keeps t at 0 and gives the distance to its point,
// without a division by zero.
double DistanceToSegment(PlanPoint p, PlanPoint a, PlanPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool Inside(PlanPoint p, const Extents& w) {
    return p.x >= w.min_x && p.x <= w.max_x && p.y >= w.min_y && p.y <= w.max_y;
}

// Liang-Barsky clipping: does the segment meet the box?
bool SegmentMeetsBox(PlanPoint a, PlanPoint b, const Extents& w) {
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - w.min_x, w.max_x - a.x, a.y - w.min_y, w.max_y - a.y};
    // Each side of the box narrows the part t0..t1 of the segment that can be inside; an empty
    // range means a miss. For a box from 0 to 10 and a segment from (-5, 5) to (5, 5), the left
    // side raises t0 to 0.5 and t1 stays 1, so they meet. A direction parallel to a side only
    // needs to start on its inner side, which also covers zero-length segments.
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
        } else {
            const double r = q[i] / p[i];
            if (p[i] < 0) t0 = std::max(t0, r);
            else t1 = std::min(t1, r);
            if (t0 > t1) return false;
        }
    }
    return true;
}

// An arc with an end point in the box meets it at once. Otherwise it can only enter by crossing an
// edge, so the four edge lines are cut with the circle. A box lying wholly within the circle is
// not met, since only the curve counts.
bool ArcMeetsBox(const PlanPiece& arc, const Extents& w) {
    if (Inside(arc.a, w) || Inside(arc.b, w)) return true;
    const double cx = arc.center.x, cy = arc.center.y, r = arc.radius;
    // Crossings of the circle with the four box edges, kept when they lie on the arc.
    auto vertical = [&](double x) {
        const double d = x - cx;
        if (std::fabs(d) > r) return false;
        const double h = std::sqrt(r * r - d * d);
        for (double y : {cy + h, cy - h})
            if (y >= w.min_y && y <= w.max_y && AngleOnArc(arc, std::atan2(y - cy, d))) return true;
        return false;
    };
    auto horizontal = [&](double y) {
        const double d = y - cy;
        if (std::fabs(d) > r) return false;
        const double h = std::sqrt(r * r - d * d);
        for (double x : {cx + h, cx - h})
            if (x >= w.min_x && x <= w.max_x && AngleOnArc(arc, std::atan2(d, x - cx))) return true;
        return false;
    };
    return vertical(w.min_x) || vertical(w.max_x) || horizontal(w.min_y) || horizontal(w.max_y);
}

void ArcExtents(const PlanPiece& arc, Extents& e) {
    e.Add(arc.a.x, arc.a.y);
    e.Add(arc.b.x, arc.b.y);
    // The end points do not bound an arc that bulges past them, so the four axis directions are
    // added where the arc covers them. Radius 10 from 45 to 135 degrees has ends at height 7.07,
    // but the direction of 90 degrees raises the top to 10.
    for (int k = 0; k < 4; ++k) {
        const double angle = k * kTwoPi / 4;
        if (AngleOnArc(arc, angle))
            e.Add(arc.center.x + arc.radius * std::cos(angle), arc.center.y + arc.radius * std::sin(angle));
    }
}

}  // namespace

// The first point replaces the zero defaults; merging with them would wrongly pull the origin into
// the box.
void Extents::Add(double x, double y) {
    if (!valid) {
        min_x = max_x = x;
        min_y = max_y = y;
        valid = true;
        return;
    }
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
}

void Extents::Add(const Extents& e) {
    if (!e.valid) return;
    Add(e.min_x, e.min_y);
    Add(e.max_x, e.max_y);
}

// An exact comparison: a normal that is only nearly vertical, or has another length, takes the
// general path through the computed axes.
bool IsPlanNormal(TAcadPoint n) { return n.x == 0 && n.y == 0 && n.z == 1; }

namespace {
// Builds three perpendicular unit axes from the normal. The helper direction switches from world Z
// to world Y when the normal is close to vertical, because a cross product of nearly parallel
// vectors has no dependable direction. A zero normal is treated as (0, 0, 1).
void ArbitraryAxes(TAcadPoint n, TAcadPoint& ax, TAcadPoint& ay, TAcadPoint& az) {
    const long double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    az = len > 0 ? TAcadPoint{n.x / len, n.y / len, n.z / len} : TAcadPoint{0, 0, 1};
    const TAcadPoint w =
        (std::fabs(az.x) < 1.0L / 64 && std::fabs(az.y) < 1.0L / 64) ? TAcadPoint{0, 1, 0} : TAcadPoint{0, 0, 1};
    ax = {w.y * az.z - w.z * az.y, w.z * az.x - w.x * az.z, w.x * az.y - w.y * az.x};
    const long double lx = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
    ax = {ax.x / lx, ax.y / lx, ax.z / lx};
    ay = {az.y * ax.z - az.z * ax.y, az.z * ax.x - az.x * ax.z, az.x * ax.y - az.y * ax.x};
}
}  // namespace

// Sums the object axes weighted by the coordinates. For the normal (0, 0, -1) the axes are (-1, 0,
// 0), (0, 1, 0) and (0, 0, -1), so the point (2, 3, 0) lands at (-2, 3, 0), mirrored in X.
TAcadPoint OcsToWorld(TAcadPoint p, TAcadPoint normal) {
    if (IsPlanNormal(normal)) return p;
    TAcadPoint ax, ay, az;
    ArbitraryAxes(normal, ax, ay, az);
    return {p.x * ax.x + p.y * ay.x + p.z * az.x, p.x * ax.y + p.y * ay.y + p.z * az.y,
            p.x * ax.z + p.y * ay.z + p.z * az.z};
}

// The inverse of OcsToWorld: as the axes are perpendicular unit vectors, projecting the point on
// each of them undoes the weighted sum.
TAcadPoint WorldToOcs(TAcadPoint p, TAcadPoint normal) {
    if (IsPlanNormal(normal)) return p;
    TAcadPoint ax, ay, az;
    ArbitraryAxes(normal, ax, ay, az);
    return {p.x * ax.x + p.y * ax.y + p.z * ax.z, p.x * ay.x + p.y * ay.y + p.z * ay.z,
            p.x * az.x + p.y * az.y + p.z * az.z};
}

std::vector<PlanPiece> PlanPieces(const Drawing& drawing, const Entity& entity) {
    std::vector<PlanPiece> out;
    CollectPieces(drawing, entity, 0, out);
    return out;
}

// Returns no value for an empty list, so that an entity without pieces is not mistaken for one at
// the origin.
std::optional<Extents> PieceExtents(const std::vector<PlanPiece>& pieces) {
    Extents e;
    for (const PlanPiece& p : pieces) {
        if (p.is_arc) {
            ArcExtents(p, e);
        } else {
            e.Add(p.a.x, p.a.y);
            e.Add(p.b.x, p.b.y);
        }
    }
    if (!e.valid) return std::nullopt;
    return e;
}

std::optional<Extents> EntityExtents(const Drawing& drawing, const Entity& entity) {
    return PieceExtents(PlanPieces(drawing, entity));
}

// The shortest distance over the list, or infinity when it is empty, which no finite pick
// tolerance accepts.
double DistanceToPieces(const std::vector<PlanPiece>& pieces, PlanPoint p) {
    double best = INFINITY;
    for (const PlanPiece& piece : pieces) {
        double d;
        if (piece.is_arc) {
            const double dx = p.x - piece.center.x, dy = p.y - piece.center.y;
            const double rho = std::hypot(dx, dy);
            // When the point lies in a direction the arc covers, the nearest spot is straight
            // along the radius; otherwise it is one of the ends. The centre has no direction, but
            // there the distance to an end equals the radius, which is right as well.
            if (rho > 0 && AngleOnArc(piece, std::atan2(dy, dx))) d = std::fabs(rho - piece.radius);
            else
                d = std::min(std::hypot(p.x - piece.a.x, p.y - piece.a.y),
                             std::hypot(p.x - piece.b.x, p.y - piece.b.y));
        } else {
            d = DistanceToSegment(p, piece.a, piece.b);
        }
        best = std::min(best, d);
    }
    return best;
}

// The window's minimum must not exceed its maximum; its valid flag is not consulted. Only outlines
// are tested, so a window drawn in the empty middle of a circle does not touch it.
bool PiecesCrossWindow(const std::vector<PlanPiece>& pieces, const Extents& window) {
    for (const PlanPiece& piece : pieces) {
        if (piece.is_arc ? ArcMeetsBox(piece, window) : SegmentMeetsBox(piece.a, piece.b, window)) return true;
    }
    return false;
}

// Adds the signed shoelace area of the vertices and the signed circular segments of the bulges,
// and drops the sign only at the end, so the direction of travel does not matter. Two vertices 2
// apart on a closed outline, both with bulge 1, have no polygon area but two half discs of radius
// 1, together pi.
double PolylineArea(const PolylineGeom& pl) {
    const std::size_t n = pl.vertices.size();
    if (n < 2) return 0;
    long double twice = 0, segments = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PolyVertex& v1 = pl.vertices[i];
        const PolyVertex& v2 = pl.vertices[(i + 1) % n];
        twice += v1.pt.x * v2.pt.y - v2.pt.x * v1.pt.y;
        // The shoelace term above runs for the closing span even when the polyline is open; only
        // the bulge of that span is left out then.
        const bool spans = i + 1 < n || pl.closed;
        if (!spans || v1.bulge == 0) continue;
        // The circular segment between chord and arc; a positive bulge swells to the right of
        // the direction of travel, which adds to a counter-clockwise outline.
        const long double theta = 4 * std::atan(static_cast<long double>(v1.bulge));
        const long double chord = std::hypot(v2.pt.x - v1.pt.x, v2.pt.y - v1.pt.y);
        const long double r = chord / (2 * std::sin(theta / 2));
        segments += r * r / 2 * (theta - std::sin(theta));
    }
    return static_cast<double>(std::fabs(twice / 2 + segments));
}

// Points come in vertex order and the first is not repeated for a closed polyline. Vertices of a
// 3D polyline are world points already; the other kinds take their height from the shared
// elevation.
std::vector<TAcadPoint> PolylineWorldPoints(const Entity& e) {
    std::vector<TAcadPoint> pts;
    const auto& g = std::get<PolylineGeom>(e.geom);
    for (const auto& v : g.vertices) {
        if (e.kind == EntityKind::Polyline3D) pts.push_back(v.pt);
        else pts.push_back(OcsToWorld({v.pt.x, v.pt.y, g.elevation}, e.normal));
    }
    return pts;
}

}  // namespace velsorn::cad
