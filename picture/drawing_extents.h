// The plan-view box around what a picture of model space shows, to fit the view to it.
#pragma once

#include <limits>

#include "cad/drawing.h"
#include "picture/plan_figures.h"
#include "picture/text_layout.h"

namespace velsorn::gui {

struct Bounds2 {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = std::numeric_limits<double>::infinity();
    double max_x = -std::numeric_limits<double>::infinity();
    double max_y = -std::numeric_limits<double>::infinity();

    bool Empty() const { return !(min_x <= max_x && min_y <= max_y); }
    void Add(Point2 p);
    void Add(const Bounds2& other);
};

// Arcs are bounded exactly; text by its run box (measured by measure, estimated without it).
Bounds2 FigureBounds(const EntityFigure& figure);
// Visible entities only, inserts expanded; empty for a drawing with nothing to show.
Bounds2 DrawingExtents(const cad::Drawing& drawing, const TextMeasure& measure = {});

}  // namespace velsorn::gui
