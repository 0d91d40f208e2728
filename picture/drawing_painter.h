// Paints the model space of a drawing into any QPainter through a view transform; the picture
// export and the drawing window both use it.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <string>
#include <vector>

#include "cad/drawing.h"
#include "picture/drawing_extents.h"
#include "picture/drawing_walk.h"
#include "picture/plan_figures.h"
#include "picture/text_layout.h"

namespace velsorn::gui {

// Drawing units to device units: one scale for both axes, y up in the drawing and down on the device.
struct ViewTransform {
    double scale = 1;     // device units per drawing unit
    Point2 world_center;  // the drawing point shown at device_center
    QPointF device_center;

    QTransform ToDevice() const;
    QPointF Map(Point2 world) const;
    Point2 Unmap(QPointF device) const;
    // Shows the whole of world inside device, keeping margin device units free on every side.
    static ViewTransform Fit(const Bounds2& world, const QRectF& device, double margin);
};

struct PaintOptions {
    QColor background = Qt::white;  // ACI 7 takes whichever of black and white contrasts with it
    double line_width = 1;          // device units
    QString font_family = QStringLiteral("Noto Sans CJK JP");
    bool show_highlight = false;  // highlighted entities drawn dashed, as a selection
    // Nested blocks can expand a small file into billions of entities; painting stops after
    // this many (inserts included) and tells the caller.
    std::uint64_t max_entities = 10000000;
    // Texts on these layers label lines: none is drawn smaller than min_text_height device
    // units, and one that would print on top of another label or a text of another layer (a
    // table) slides a short way along its own line to a free place, or stays.
    std::vector<std::string> label_layers;
    double min_text_height = 0;
};

// Colours with less than this contrast ratio to the background are darkened (on a light one)
// or lightened (on a dark one) until they have it: no yellow on white, no dark blue on black.
inline constexpr double kMinLineContrast = 3.0;
double ContrastRatio(const QColor& a, const QColor& b);
QColor LegibleOn(const QColor& colour, const QColor& background);
QColor EntityColor(int aci, const QColor& background);

// Where a label text goes in the picture: the device box it covers and how far it was moved.
struct PlacedLabel {
    std::uint64_t visit = 0;  // the text's place in the walk of model space
    QPolygonF box;            // device corners, after enlarging and moving
    double height = 0;        // device height of a capital
    QPointF shift;
};

// A linetype's pattern as a Qt pen's dashes, both in pen widths. Every dash and gap is at least
// one pen width and the whole at least six, so dashes stay visible when zoomed out. Empty for
// a pattern without gaps.
struct PenDashes {
    QList<qreal> pattern;
    qreal offset = 0;
};
PenDashes PenDashesFor(const std::vector<double>& pattern, double device_per_unit, double pen_width);

class DrawingPainter {
public:
    // Fonts need a QGuiApplication (see EnsureGuiApplication) before one is made.
    explicit DrawingPainter(PaintOptions options = {});

    // Strokes every visible entity, up to options().max_entities; the background is the
    // caller's to fill. The result says whether everything was painted.
    WalkResult Paint(QPainter& painter, const cad::Drawing& drawing, const ViewTransform& view) const;

    // Text runs measured with the painter's font, for extents that match what is painted.
    TextRun MeasureText(const std::string& decoded_text) const;
    TextMeasure Measure() const;

    // The label texts as they will be painted in this view, in walk order.
    std::vector<PlacedLabel> LayoutLabels(const cad::Drawing& drawing, const ViewTransform& view) const;

    const PaintOptions& options() const { return options_; }

private:
    bool IsLabelLayer(const std::string& layer) const;
    // Font pixels to device units for a text, enlarged to the minimum height on a label layer.
    QTransform TextToDevice(const PlanText& text, const QTransform& to_device, bool label) const;

    PaintOptions options_;
    QFont font_;
    double cap_height_ = 1;  // of font_, in its pixels
};

}  // namespace velsorn::gui
