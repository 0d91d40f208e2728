// The sky-map book as a PDF: a first page listing every measurement point with its factors, then
// one page per point with its map and tables at the drawing scale on the smallest sheet that
// holds them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPointF>

#include "app/window/picture_sheet.h"
#include "cad/drawing.h"
#include "picture/drawing_extents.h"

namespace velsorn::gui {

// Where the pieces of one point go on its sheet, in millimetres from the sheet's top left.
struct SkyPageLayout {
    std::string sheet;  // "A4" or "A3"
    bool landscape = false;
    double width_mm = 0, height_mm = 0;
    double factor = 1;             // 1 at the drawing scale; below 1 when nothing holds it at scale
    std::vector<QPointF> origins;  // top left corner of each piece
};

// Pieces (in drawing units) at 1 mm per `scale` units, in rows beneath the heading: the first of
// A4 upright, A4 across, A3 upright, A3 across that holds them; else reduced onto the A3 that
// needs the least reduction.
SkyPageLayout LayoutSkyPage(const std::vector<Bounds2>& pieces, double scale);

// The drawn content of each window: what the drawing shows inside it, trimmed to its ink.
std::vector<Bounds2> SkyPieceBounds(const cad::Drawing& drawing, const std::vector<WorldWindow>& windows);

// Writes the book as a PDF; returns the reason when it could not be written. Pages that are
// reduced say so in their heading.
std::optional<std::string> ExportSkyBook(const cad::Drawing& drawing, const SkyMapBook& book, const std::string& path);

}  // namespace velsorn::gui
