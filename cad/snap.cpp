// Snap points of model-space entities for picked points.
#include "cad/snap.h"

#include <cmath>

namespace velsorn::cad {
namespace {

// Finds the end point, vertex or centre nearest to a picked point in one pass over model space.
// SnapAt skips entities on hidden layers and feeds each candidate through one lambda that keeps
// the best so far and its distance, so the search radius shrinks from tolerance as candidates are
// accepted. Distances are measured in plan, so z never decides, though the returned point keeps
// its own z.
double Distance(TAcadPoint a, TAcadPoint b) {
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

TAcadPoint OnCircle(TAcadPoint c, double r, double deg) {
    const double a = deg * 3.14159265358979323846 / 180;
    return {c.x + r * std::cos(a), c.y + r * std::sin(a), c.z};
}

// A name missing from the layer table counts as shown; a negative colour number means the layer is
// switched off.
bool LayerShown(const Drawing& d, const std::string& name) {
    for (const Layer& l : d.layers)
        if (l.name == name) return !l.frozen && l.color >= 0;
    return true;
}

}  // namespace

std::optional<SnapPoint> SnapAt(const Drawing& drawing, TAcadPoint p, double tolerance) {
    std::optional<SnapPoint> best;
    double best_distance = tolerance;
    const auto offer = [&](SnapPoint::Kind kind, TAcadPoint q, double distance) {
        // With <= a candidate exactly at tolerance is accepted, and of two equally near the one
        // offered later wins.
        if (distance <= best_distance) {
            best_distance = distance;
            best = SnapPoint{kind, q};
        }
    };
    const auto point = [&](SnapPoint::Kind kind, TAcadPoint q) { offer(kind, q, Distance(p, q)); };
    for (const Entity& e : drawing.model_space) {
        if (!LayerShown(drawing, e.layer)) continue;
        if (const auto* l = std::get_if<LineGeom>(&e.geom)) {
            point(SnapPoint::Kind::End, l->start);
            point(SnapPoint::Kind::End, l->end);
        } else if (const auto* pl = std::get_if<PolylineGeom>(&e.geom)) {
            for (const PolyVertex& v : pl->vertices) point(SnapPoint::Kind::End, {v.pt.x, v.pt.y, pl->elevation});
        } else if (const auto* c = std::get_if<CircleGeom>(&e.geom)) {
            point(SnapPoint::Kind::Center, c->center);
            // The curve itself stands for its centre: a mark is clicked where it is drawn.
            offer(SnapPoint::Kind::Center, c->center, std::fabs(Distance(p, c->center) - c->radius));
        } else if (const auto* a = std::get_if<ArcGeom>(&e.geom)) {
            point(SnapPoint::Kind::End, OnCircle(a->center, a->radius, a->start_deg));
            point(SnapPoint::Kind::End, OnCircle(a->center, a->radius, a->end_deg));
            point(SnapPoint::Kind::Center, a->center);
        }
    }
    return best;
}

}  // namespace velsorn::cad
