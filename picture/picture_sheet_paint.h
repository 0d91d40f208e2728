// The sheet beside a picture: true north, the legend of the diagram lines found in the drawing
// and the title block with the conditions, painted into a panel of the picture.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "app/window/picture_sheet.h"
#include "cad/drawing.h"

namespace velsorn::gui {

// One legend line: a sample of the line in its colour and what it is.
struct LegendRow {
    QColor colour;
    std::string text;
};

// The rows of the sheet's legend layers that the drawing has lines on, in the sheet's order;
// colours as the picture paints them on the background.
// Looks at no more than max_entities entities (nested blocks can multiply a small file into
// billions), as the painting itself does.
std::vector<LegendRow> LegendRows(const cad::Drawing& drawing, const PictureSheet& sheet, const QColor& background,
                                  std::uint64_t max_entities);

// Millimetres of the printed sheet the panel needs across, and down for the given legend.
inline constexpr double kSheetPanelWidthMm = 80;
double SheetPanelHeightMm(const PictureSheet& sheet, std::size_t legend_rows);

// Paints the panel into the rectangle; mm is device units per millimetre of the printed sheet.
void PaintSheetPanel(QPainter& painter, const QRectF& panel, const PictureSheet& sheet,
                     const std::vector<LegendRow>& legend, double mm, const QColor& background,
                     const QString& font_family);

}  // namespace velsorn::gui
