// Writes a picture of a drawing's model space, fitted to its extents, as PNG, SVG or PDF.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QSize>

#include "app/window/picture_sheet.h"
#include "cad/drawing.h"
#include "picture/drawing_extents.h"
#include "picture/drawing_painter.h"

namespace velsorn::gui {

enum class PictureBackground { White, Black };

struct PictureOptions {
    PictureBackground background = PictureBackground::White;
    // PNG and SVG: the picture's longer side, the pen and the free border, in pixels.
    int long_side_px = 2000;
    double line_width_px = 2;
    double margin_px = 80;
    // PDF: an A3 sheet turned to suit the drawing, pen and border in millimetres.
    double page_long_mm = 420;
    double page_short_mm = 297;
    double line_width_mm = 0.25;
    double margin_mm = 10;
    int pdf_resolution_dpi = 600;
    // With a sheet: the smallest capital height of a label, in millimetres of the printed sheet
    // (a PNG or SVG counts its longer side as the page's longer side). A sheet sets the page to
    // its paper and, for a PNG or SVG, the longer side to the paper at the sheet's resolution.
    double min_label_mm = 2.0;
    std::uint64_t max_entities = PaintOptions{}.max_entities;
};

// The size of a PNG or SVG picture of the given extents, the view that fits them into it and,
// with a sheet, the panel beside the drawing (legend_rows lines of legend).
struct PictureLayout {
    QSize size;
    ViewTransform view;
    QRectF panel;   // empty without a sheet
    double mm = 1;  // device units per millimetre of the printed sheet
};
PictureLayout LayoutPicture(const Bounds2& extents, const PictureOptions& options, const PictureSheet* sheet = nullptr,
                            std::size_t legend_rows = 0);

// The format follows the file name's extension (.png, .svg, .pdf, any case). Returns the
// reason when nothing usable was written: an unknown extension or a file that cannot be written.
// A picture that could not show everything is still written, with a line in notes saying why.
// With a sheet the picture carries its panel (true north, legend, conditions) and keeps the
// labels of its layers legible and apart.
std::optional<std::string> ExportPicture(const cad::Drawing& drawing, const std::string& path,
                                         const PictureOptions& options = {}, std::vector<std::string>* notes = nullptr,
                                         const PictureSheet* sheet = nullptr);

}  // namespace velsorn::gui
