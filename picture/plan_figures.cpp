// Turns each entity kind into plan-view figures; planar kinds go through their object
// coordinate system so that mirrored and tilted ones land where the CAD shows them.
#include "picture/plan_figures.h"

#include <cmath>

#include "core/angles.h"

namespace velsorn::gui {
namespace {

// Converts one entity at a time into paths, a dot or a text in plan coordinates, which are world x
// and y with z dropped. FigureOf picks the case by kind and checks that the geometry matches; a
// mismatch leaves the figure empty. Line, face and point coordinates go straight through Plan,
// while circles, arcs, flat polylines and texts are first placed in the plane given by their
// normal. Curves are kept as a piece of the unit circle plus an affine map, so tilting or uneven
// scaling changes just the map and not the angles.
Point2 Plan(const Affine3& to_world, const TAcadPoint& p) {
    Vec3 w = to_world.Apply(ToVec3(p));
    return {w.x, w.y};
}

// Drops z; for planar entities the height goes separately into PlaneToPlan.
Point2 ToPoint2(const TAcadPoint& p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// Scales the unit circle, moves it to the centre, then maps it to the plan: with radius 5 and
// centre (10, 0) the angle 0 lands on (15, 0) before the plane's own map. A tilted circle becomes
// an ellipse this way without a case of its own.
PlanArc CircleArc(const Affine2& ocs_plan, Point2 center, double radius, double start, double sweep) {
    Affine2 unit = Compose(ocs_plan, Compose(Translate2(center.x, center.y), Scale2(radius, radius)));
    return {unit, start, sweep};
}

Point2 ArcEnd(const PlanArc& arc) {
    double a = arc.start_rad + arc.sweep_rad;
    return arc.unit_to_plan.Apply({std::cos(a), std::sin(a)});
}

Point2 ArcStart(const PlanArc& arc) {
    return arc.unit_to_plan.Apply({std::cos(arc.start_rad), std::sin(arc.start_rad)});
}

// A path of one arc piece. The end point is stored beside the arc, computed from the same map, so
// the two agree.
PlanPath ArcPath(const PlanArc& arc, bool closed) {
    PlanPath path;
    path.start = ArcStart(arc);
    path.pieces.push_back({ArcEnd(arc), arc});
    path.closed = closed;
    return path;
}

// Counter-clockwise sweep from start to end, a full turn when they coincide.
double CounterClockwiseSweep(double start, double end) {
    // fmod keeps the sign of end - start, hence the correction. From 350 to 10 degrees it gives
    // -340, which becomes 20; equal angles give 0, which becomes a full turn.
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep <= 0) sweep += kTwoPi;
    return sweep;
}

// Needs at least one vertex, since v[0] is read unchecked and size() - 1 would wrap around on an
// empty list; FigureOf filters out lists of fewer than two.
PlanPath PolylinePath(const cad::PolylineGeom& g, bool planar, const Affine3& to_world, const TAcadPoint& normal) {
    PlanPath path;
    path.closed = g.closed;
    const auto& v = g.vertices;
    if (!planar) {
        // 3-D polylines have no bulges and world vertices.
        path.start = Plan(to_world, v[0].pt);
        for (std::size_t i = 1; i < v.size(); ++i) path.pieces.push_back({Plan(to_world, v[i].pt), {}});
        // The closing edge is added as a piece of its own, besides the closed flag.
        if (g.closed && v.size() > 1) path.pieces.push_back({path.start, {}});
        return path;
    }
    // Flat polylines take their height from the elevation, and the z of their vertices is ignored.
    Affine2 ocs_plan = PlaneToPlan(Compose(to_world, OcsToWcs(normal)), g.elevation);
    path.start = ocs_plan.Apply(ToPoint2(v[0].pt));
    // Four vertices make four edges when closed and three when open. The modulo below leads the
    // last edge back to the first vertex; in an open polyline the last vertex's bulge is unused.
    std::size_t count = g.closed ? v.size() : v.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        Point2 from = ToPoint2(v[i].pt);
        Point2 to = ToPoint2(v[(i + 1) % v.size()].pt);
        Point2 end = ocs_plan.Apply(to);
        // The arc is computed from the untransformed points because a bulge describes a circle in
        // the polyline's own plane; after projection it may be an ellipse. Without an arc the edge
        // is straight.
        if (auto bulge = ArcFromBulge(from, to, v[i].bulge)) {
            path.pieces.push_back(
                {end, CircleArc(ocs_plan, bulge->center, bulge->radius, bulge->start_rad, bulge->sweep_rad)});
        } else {
            path.pieces.push_back({end, {}});
        }
    }
    return path;
}

}  // namespace

EntityFigure FigureOf(const cad::Entity& e, const Affine3& to_world, const TextMeasure& measure) {
    EntityFigure fig;
    switch (e.kind) {
        case cad::EntityKind::Line: {
            const auto* gp = std::get_if<cad::LineGeom>(&e.geom);
            if (!gp) break;
            const auto& g = *gp;
            fig.paths.push_back({Plan(to_world, g.start), {{Plan(to_world, g.end), {}}}, false});
            break;
        }
        case cad::EntityKind::Circle: {
            const auto* gp = std::get_if<cad::CircleGeom>(&e.geom);
            if (!gp) break;
            const auto& g = *gp;
            // Written as a negation so that a NaN radius is rejected along with zero and negative
            // ones.
            if (!(g.radius > 0)) break;
            Affine2 ocs = PlaneToPlan(Compose(to_world, OcsToWcs(e.normal)), static_cast<double>(g.center.z));
            fig.paths.push_back(ArcPath(CircleArc(ocs, ToPoint2(g.center), g.radius, 0, kTwoPi), true));
            break;
        }
        case cad::EntityKind::Arc: {
            const auto* gp = std::get_if<cad::ArcGeom>(&e.geom);
            if (!gp) break;
            const auto& g = *gp;
            if (!(g.radius > 0)) break;
            Affine2 ocs = PlaneToPlan(Compose(to_world, OcsToWcs(e.normal)), static_cast<double>(g.center.z));
            double start = g.start_deg * kTwoPi / 360.0;
            // Both angles are converted to radians first, as the sweep is reduced by a full turn
            // in radians.
            double sweep = CounterClockwiseSweep(start, g.end_deg * kTwoPi / 360.0);
            fig.paths.push_back(ArcPath(CircleArc(ocs, ToPoint2(g.center), g.radius, start, sweep), false));
            break;
        }
        case cad::EntityKind::Ellipse: {
            const auto* gp = std::get_if<cad::EllipseGeom>(&e.geom);
            if (!gp) break;
            const auto& g = *gp;
            // The minor axis is the normal crossed with the major axis, shortened by the ratio.
            Vec3 n = ToVec3(e.normal), major = ToVec3(g.major_axis);
            double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // A zero normal would divide by zero below, so the z axis stands in for it.
            if (nl == 0) n = {0, 0, 1}, nl = 1;
            // With normal (0, 0, 1), major axis (4, 0, 0) and ratio 0.5 this gives (0, 2, 0).
            // Dividing by nl makes the result independent of the normal's length.
            Vec3 minor{(n.y * major.z - n.z * major.y) / nl * g.ratio, (n.z * major.x - n.x * major.z) / nl * g.ratio,
                       (n.x * major.y - n.y * major.x) / nl * g.ratio};
            Vec3 c = to_world.Apply(ToVec3(g.center));
            // Axes are directions, so they take only the linear part; a translation would distort
            // them. Centre and axes are used as world coordinates, without the plane's transform
            // that circles need.
            Vec3 pm = to_world.ApplyLinear(major), pn = to_world.ApplyLinear(minor);
            // The map sends the unit circle's (1, 0) to the end of the major axis and (0, 1) to
            // the end of the minor one, so the ellipse's parameters serve directly as angles.
            Affine2 unit{pm.x, pm.y, pn.x, pn.y, c.x, c.y};
            // The tolerance lets a span that rounding left just short of a full turn still count
            // as closed.
            bool full = std::fabs(g.end_param - g.start_param) >= kTwoPi - 1e-12;
            double sweep = full ? kTwoPi : CounterClockwiseSweep(g.start_param, g.end_param);
            fig.paths.push_back(ArcPath({unit, g.start_param, sweep}, full));
            break;
        }
        case cad::EntityKind::LwPolyline:
        case cad::EntityKind::Polyline2D:
        case cad::EntityKind::Polyline3D: {
            const auto* gp = std::get_if<cad::PolylineGeom>(&e.geom);
            if (!gp) break;
            const auto& g = *gp;
            if (g.vertices.empty()) break;
            if (g.vertices.size() == 1) {
                fig.dot = Plan(to_world, g.vertices[0].pt);
                break;
            }
            fig.paths.push_back(PolylinePath(g, e.kind != cad::EntityKind::Polyline3D, to_world, e.normal));
            break;
        }
        case cad::EntityKind::Text: {
            const auto* gp = std::get_if<cad::TextGeom>(&e.geom);
            if (!gp) break;
            fig.text = TextFigure(*gp, e.normal, to_world, measure);
            break;
        }
        case cad::EntityKind::Face3D: {
            const auto* gp = std::get_if<cad::FaceGeom>(&e.geom);
            if (!gp) break;
            const auto& g = *gp;
            PlanPath path;
            path.start = Plan(to_world, g.corners[0]);
            path.closed = true;
            // A triangle is stored with its third corner repeated as the fourth; skipping the
            // repeat avoids an edge of zero length.
            int corners = g.corners[3] == g.corners[2] ? 3 : 4;
            for (int i = 1; i < corners; ++i) path.pieces.push_back({Plan(to_world, g.corners[i]), {}});
            path.pieces.push_back({path.start, {}});
            fig.paths.push_back(std::move(path));
            break;
        }
        case cad::EntityKind::Point:
            if (const auto* g = std::get_if<cad::PointGeom>(&e.geom)) fig.dot = Plan(to_world, g->pt);
            break;
        case cad::EntityKind::Other:
            if (const auto* g = std::get_if<cad::OtherGeom>(&e.geom))
                AddOtherFigure(*g, e.normal, to_world, measure, fig);
            break;
        // An insert has no figure of its own.
        case cad::EntityKind::Insert: break;
    }
    return fig;
}

std::optional<PlanText> TextFigure(const cad::TextGeom& g, const TAcadPoint& normal, const Affine3& to_world,
                                   const TextMeasure& measure) {
    if (!(g.height > 0)) return std::nullopt;
    PlanText text;
    // Codes are decoded before measuring, so the width belongs to the text as shown. A text that
    // decodes to nothing yields no figure.
    text.text = DecodeTextCodes(g.text);
    if (text.text.empty()) return std::nullopt;
    // An empty measure function falls back to an approximate width, so figures can be built
    // without a font.
    text.run = measure ? measure(text.text) : ApproximateTextRun(text.text);
    Affine2 ocs = PlaneToPlan(Compose(to_world, OcsToWcs(normal)), static_cast<double>(g.insertion.z));
    // Placement and anchor are derived from the same measured run; mixing two measurements would
    // shift aligned text away from its anchor.
    text.run_to_plan = Compose(ocs, TextPlacement(g, text.run));
    text.anchor = TextAnchor(g, text.run);
    return text;
}

}  // namespace velsorn::gui
