// Where a picked point snaps to: the end points and vertices of lines, arcs and polylines, and the
// centres of circles and arcs, so that a click on a mark or a corner gives its exact point.
#pragma once

#include <optional>

#include "cad/drawing.h"

namespace velsorn::cad {

struct SnapPoint {
    enum class Kind { End, Center };
    Kind kind = Kind::End;
    TAcadPoint point;
};

// The snap point nearest to p within tolerance among model space's end points and centres; a
// click on a circle's (or arc's) curve, within tolerance, snaps to its centre. Entities on frozen
// or switched-off layers give none.
std::optional<SnapPoint> SnapAt(const Drawing& drawing, TAcadPoint p, double tolerance);

}  // namespace velsorn::cad
