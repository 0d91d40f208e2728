// One entity as plan-view figures: paths of straight and elliptic pieces, a placed text run or a
// dot. The painter strokes them and the extents bound them, so both read the geometry alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cad/drawing.h"
#include "picture/plan_geometry.h"
#include "picture/text_layout.h"

namespace velsorn::gui {

// The image of the unit circle's arc from start_rad through sweep_rad under unit_to_plan.
struct PlanArc {
    Affine2 unit_to_plan;
    double start_rad = 0;
    double sweep_rad = 0;
};

// A piece ends where the next starts; an arc piece starts at the previous end.
struct PlanPiece {
    Point2 end;
    std::optional<PlanArc> arc;
};

struct PlanPath {
    Point2 start;
    std::vector<PlanPiece> pieces;
    bool closed = false;
};

struct PlanText {
    std::string text;  // percent codes decoded
    TextRun run;
    Affine2 run_to_plan;
    Point2 anchor;  // the run point the text is aligned at, which stays put when it is enlarged
};

struct EntityFigure {
    std::vector<PlanPath> paths;
    std::optional<PlanText> text;
    std::vector<PlanText> more_lines;  // the further lines of a paragraph text
    std::optional<Point2> dot;
    bool filled = false;  // the paths are the boundary of a solid fill (even-odd)
};

// to_world maps the entity's own coordinates (a block's, inside an insert) to the world.
// Inserts and kinds the drawing does not model give an empty figure.
EntityFigure FigureOf(const cad::Entity& entity, const Affine3& to_world, const TextMeasure& measure);

// One line of text placed as the drawing places it; none for an empty or flat text.
std::optional<PlanText> TextFigure(const cad::TextGeom& text, const TAcadPoint& normal, const Affine3& to_world,
                                   const TextMeasure& measure);
// Paragraph texts, splines and hatches, kept by the drawing as their DXF groups.
void AddOtherFigure(const cad::OtherGeom& g, const TAcadPoint& normal, const Affine3& to_world,
                    const TextMeasure& measure, EntityFigure& fig);

}  // namespace velsorn::gui
