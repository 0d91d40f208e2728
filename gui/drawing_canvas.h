// The drawing window's canvas: the open drawing painted through the shared painter, panned by a
// drag and zoomed by the wheel, with the pick box, rubber line and selection window of the request
// the CAD is waiting on.
#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>
#include <chrono>
#include <optional>

#include "cad/snap.h"
#include "core/point.h"
#include "picture/drawing_painter.h"

namespace velsorn::gui {

class DrawingWindow;

constexpr double kPickBoxPixels = 5;  // half-size of the pick box
inline const QColor kCanvasBackground(28, 32, 38);

class DrawingCanvas : public QWidget {
public:
    explicit DrawingCanvas(DrawingWindow& window);

    ViewTransform view;
    // The view is repainted as the mouse moves, so it stops sooner than a picture file does.
    DrawingPainter painter{
        PaintOptions{kCanvasBackground, 1, QStringLiteral("Noto Sans CJK JP"), false, 2000000, {}, 0}};

    // The whole drawing in view (a default scale when it is empty).
    void Fit();
    void FitTo(const Bounds2& world);
    TAcadPoint WorldAt(QPointF device) const;
    // Whether a run's repaint is due: a run adds entities at every step, and painting the whole
    // drawing each time would take longer than the run, so it waits a multiple of the last paint.
    bool RunRepaintDue() const { return std::chrono::steady_clock::now() >= next_run_repaint_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent*) override;

private:
    void PaintRequestOverlay(QPainter& p);
    void PaintMarks(QPainter& p);
    // Where a click there would snap to, while a point or an angle is asked.
    std::optional<cad::SnapPoint> SnapNear(QPointF device) const;

    static constexpr int kMarkColor = 30;  // orange: apart from the drawing's usual colours
    DrawingPainter marker_{
        PaintOptions{kCanvasBackground, 3, QStringLiteral("Noto Sans CJK JP"), false, 2000000, {}, 0}};
    DrawingWindow& window_;
    cad::Drawing preview_at_cursor_;
    QPointF press_, last_;
    std::optional<QPointF> cursor_;
    bool dragged_ = false;
    bool fitted_ = false;
    bool told_cut_short_ = false;
    std::chrono::steady_clock::time_point next_run_repaint_{};
    Qt::MouseButton button_ = Qt::NoButton;
};

}  // namespace velsorn::gui
