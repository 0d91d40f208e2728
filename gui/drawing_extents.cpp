// Bounds of plan figures: an affine image of a circular arc reaches its extremes where the
// derivative of each coordinate vanishes, so those angles are tested besides the ends.
#include "gui/drawing_extents.h"

#include <cmath>

#include "gui/drawing_walk.h"

namespace velsorn::gui {
namespace {

constexpr double kPi = 3.14159265358979323846;

bool WithinSweep(double angle, double start, double sweep) {
    double lo = sweep >= 0 ? start : start + sweep;
    double d = std::fmod(angle - lo, 2 * kPi);
    if (d < 0) d += 2 * kPi;
    return d <= std::fabs(sweep);
}

void AddArc(Bounds2& box, const PlanArc& arc) {
    const Affine2& m = arc.unit_to_plan;
    auto at = [&](double t) { return m.Apply({std::cos(t), std::sin(t)}); };
    box.Add(at(arc.start_rad));
    box.Add(at(arc.start_rad + arc.sweep_rad));
    // x = a cos t + c sin t + e is extreme at t = atan2(c, a) and opposite; y likewise with b, d.
    const double extremes[2] = {std::atan2(m.c, m.a), std::atan2(m.d, m.b)};
    for (double t : extremes) {
        for (double candidate : {t, t + kPi}) {
            if (WithinSweep(candidate, arc.start_rad, arc.sweep_rad)) box.Add(at(candidate));
        }
    }
}

}  // namespace

void Bounds2::Add(Point2 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    min_x = std::fmin(min_x, p.x);
    min_y = std::fmin(min_y, p.y);
    max_x = std::fmax(max_x, p.x);
    max_y = std::fmax(max_y, p.y);
}

void Bounds2::Add(const Bounds2& other) {
    if (other.Empty()) return;
    Add(Point2{other.min_x, other.min_y});
    Add(Point2{other.max_x, other.max_y});
}

Bounds2 FigureBounds(const EntityFigure& fig) {
    Bounds2 box;
    for (const auto& path : fig.paths) {
        box.Add(path.start);
        for (const auto& piece : path.pieces) {
            box.Add(piece.end);
            if (piece.arc) AddArc(box, *piece.arc);
        }
    }
    if (fig.text) {
        const TextRun& r = fig.text->run;
        for (Point2 corner : {Point2{0, -r.descent}, Point2{r.advance, -r.descent},
                              Point2{0, r.ascent}, Point2{r.advance, r.ascent}}) {
            box.Add(fig.text->run_to_plan.Apply(corner));
        }
    }
    if (fig.dot) box.Add(*fig.dot);
    return box;
}

Bounds2 DrawingExtents(const cad::Drawing& drawing, const TextMeasure& measure) {
    Bounds2 box;
    WalkModelSpace(drawing, [&](const cad::Entity& e, const Affine3& to_world, const EntityStyle&) {
        box.Add(FigureBounds(FigureOf(e, to_world, measure)));
    });
    return box;
}

}  // namespace velsorn::gui
