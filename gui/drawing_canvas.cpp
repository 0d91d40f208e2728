// The canvas: painting, the view's pan and zoom, and the mouse turned into answers to the CAD.
#include "gui/drawing_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "gui/drawing_window.h"
#include "picture/drawing_extents.h"

namespace velsorn::gui {
namespace {

// Paints the window's drawing and turns the mouse into clicks, selection windows and view changes.
// Press, move and release work together through press_, last_, dragged_ and button_: a short left
// press becomes a click on release, a longer drag a pan or a selection window. Painting and mouse
// handling share one view transform, so what is drawn and what is picked agree. The window says
// which request is waiting, and that decides how a drag is read, whether points snap and which
// overlay is painted.
constexpr int kDragPixels = 4;  // a press that moves less than this is a click
// A run repaints at most this often, and spends at most a tenth of its time painting.
constexpr std::chrono::milliseconds kRunRepaintPause{250};
constexpr int kRunTimePerPaintTime = 9;

}  // namespace

DrawingCanvas::DrawingCanvas(DrawingWindow& window) : window_(window) {
    // Without tracking, moves arrive only while a button is held, and the overlay could not follow
    // a free cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    setCursor(Qt::CrossCursor);
}

void DrawingCanvas::Fit() {
    const cad::Drawing* drawing = window_.drawing();
    const Bounds2 extents = drawing ? DrawingExtents(*drawing, painter.Measure()) : Bounds2{};
    // At least one pixel each way, so that a widget without a size still gives a usable area.
    const QRectF area(0, 0, std::max(width(), 1), std::max(height(), 1));
    if (extents.Empty()) {
        view = ViewTransform{};
        // With no drawing or nothing in it there is nothing to fit; at this scale 1000 drawing
        // units take 50 pixels.
        view.scale = 0.05;
        view.device_center = area.center();
    } else {
        view = ViewTransform::Fit(extents, area, 16);
    }
    update();
}

TAcadPoint DrawingCanvas::WorldAt(QPointF device) const {
    const Point2 p = view.Unmap(device);
    return TAcadPoint{p.x, p.y, 0};
}

void DrawingCanvas::paintEvent(QPaintEvent*) {
    const auto started = std::chrono::steady_clock::now();
    QPainter p(this);
    p.fillRect(rect(), kCanvasBackground);
    p.setRenderHint(QPainter::Antialiasing);
    if (const cad::Drawing* drawing = window_.PaintedDrawing()) {
        const WalkResult painted = painter.Paint(p, *drawing, view);
        // Said once: the view is repainted on every move of the mouse.
        if (!painted.complete && !told_cut_short_) {
            told_cut_short_ = true;
            window_.Log("図形が多すぎるため, 最初の " + std::to_string(painted.visited) + " 個だけを表示しています.");
        }
    }
    // Marks go over the drawing and the request overlay over both.
    PaintMarks(p);
    PaintRequestOverlay(p);
    const auto ended = std::chrono::steady_clock::now();
    // Painting that took 100 ms holds the next run repaint back by 900 ms; one of 20 ms would give
    // 180 ms, so the 250 ms pause applies.
    next_run_repaint_ = ended + std::max<std::chrono::steady_clock::duration>(kRunRepaintPause,
                                                                              (ended - started) * kRunTimePerPaintTime);
}

void DrawingCanvas::PaintMarks(QPainter& p) {
    const std::vector<cad::Handle> marked = window_.Marked();
    const cad::Drawing* drawing = window_.PaintedDrawing();
    // Leaving here spares an ordinary repaint the copying of layers and blocks below.
    if (marked.empty() || !drawing) return;
    const std::unordered_set<cad::Handle> wanted(marked.begin(), marked.end());
    // The marked entities again, over the drawing, wide and in the mark's colour.
    cad::Drawing part;
    // The tables come along so that the copied entities can still be resolved against their
    // layers, line types and blocks.
    part.layers = drawing->layers;
    part.linetypes = drawing->linetypes;
    part.blocks = drawing->blocks;
    for (const cad::Entity& e : drawing->model_space) {
        if (!wanted.count(e.handle)) continue;
        part.model_space.push_back(e);
        // Recolours the copy; the drawing itself is untouched.
        part.model_space.back().color = kMarkColor;
    }
    marker_.Paint(p, part, view);
}

// Both the overlay and the click on release ask here, so the marked point is the one the click
// delivers. Requests other than a point or an angle get no snap.
std::optional<cad::SnapPoint> DrawingCanvas::SnapNear(QPointF device) const {
    const auto kind = window_.waiting();
    if (kind != DrawingWindow::Request::Point && kind != DrawingWindow::Request::Angle) return std::nullopt;
    const cad::Drawing* drawing = window_.PaintedDrawing();
    if (!drawing) return std::nullopt;
    // The reach is fixed in pixels and converted to drawing units: at scale 0.05 each pixel counts
    // for 20 units. The lower bound keeps a zero scale from dividing by zero.
    return cad::SnapAt(*drawing, WorldAt(device), kPickBoxPixels / std::max(view.scale, 1e-12));
}

void DrawingCanvas::FitTo(const Bounds2& world) {
    view = ViewTransform::Fit(world, QRectF(0, 0, std::max(width(), 1), std::max(height(), 1)), 16);
    update();
}

void DrawingCanvas::resizeEvent(QResizeEvent* event) {
    // Keep the centre of the view where it was.
    const QPointF old_center = view.device_center;
    // world_center is left alone, so the same point of the drawing stays in the middle.
    view.device_center = QPointF(width() / 2.0, height() / 2.0);
    // The first resize brings a real size to fit to; later ones keep the user's pan and zoom.
    if (!fitted_) {
        fitted_ = true;
        Fit();
    } else if (old_center != view.device_center) {
        update();
    }
    QWidget::resizeEvent(event);
}

void DrawingCanvas::mousePressEvent(QMouseEvent* event) {
    press_ = event->position();
    last_ = press_;
    dragged_ = false;
    button_ = event->button();
    if (button_ == Qt::RightButton && window_.waiting() == DrawingWindow::Request::Selection)
        window_.Submit("");  // the right button ends a selection, as Enter does
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    cursor_ = pos;
    if (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) {
        // Stays set until the release or the next press, so a drag that returns to its start is no
        // click. The distance is the sum of both axes: 2 pixels across and 2 down already count.
        if ((pos - press_).manhattanLength() >= kDragPixels) dragged_ = true;
        // During a selection the left button draws the window, while the middle button still pans.
        const bool selecting =
            window_.waiting() == DrawingWindow::Request::Selection && (event->buttons() & Qt::LeftButton);
        if (dragged_ && !selecting) {
            // Both positions are unmapped with the same view, and the centre moves by their
            // difference, so the drawing follows the cursor. last_ advances after each event,
            // which makes every step an increment.
            const Point2 a = view.Unmap(last_), b = view.Unmap(pos);
            view.world_center.x += a.x - b.x;
            view.world_center.y += a.y - b.y;
            setCursor(Qt::ClosedHandCursor);
        }
    }
    last_ = pos;
    update();
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent* event) {
    setCursor(Qt::CrossCursor);
    const QPointF pos = event->position();
    // Read before button_ is cleared; if another button was pressed during a left drag, the
    // release counts for nothing.
    const bool was_left = button_ == Qt::LeftButton && event->button() == Qt::LeftButton;
    button_ = Qt::NoButton;
    if (!was_left) return;
    if (!dragged_) {
        const std::optional<cad::SnapPoint> snap = SnapNear(pos);
        window_.ClickAt(snap ? snap->point : WorldAt(pos));
    } else if (window_.waiting() == DrawingWindow::Request::Selection) {
        // The corners go in the order of the drag, unsorted, which keeps its direction readable.
        window_.WindowAt(WorldAt(press_), WorldAt(pos));
    }
    dragged_ = false;
    update();
}

void DrawingCanvas::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a common wheel; finer devices give fractions, which zoom by
    // a matching part of the 1.25 factor.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    const QPointF pos = event->position();
    const Point2 before = view.Unmap(pos);
    view.scale *= std::pow(1.25, steps);
    // Keeps the point under the cursor in place: one notch in, a point 100 units from the centre
    // reads as 80, and moving the centre by the missing 20 makes it 100 again.
    const Point2 after = view.Unmap(pos);
    view.world_center.x += before.x - after.x;
    view.world_center.y += before.y - after.y;
    update();
}

void DrawingCanvas::leaveEvent(QEvent*) {
    // An empty cursor keeps PaintRequestOverlay from drawing at a stale position.
    cursor_.reset();
    update();
}

void DrawingCanvas::PaintRequestOverlay(QPainter& p) {
    const auto kind = window_.waiting();
    if (kind == DrawingWindow::Request::None || !cursor_) return;
    const QPointF at = *cursor_;
    if (kind == DrawingWindow::Request::Selection && button_ == Qt::LeftButton && dragged_) {
        // Left to right selects what lies inside (solid), right to left what it crosses (dashed).
        const bool window = at.x() >= press_.x();
        QColor fill = window ? QColor(60, 120, 255, 50) : QColor(60, 200, 90, 50);
        p.setPen(QPen(fill.lighter(200), 1, window ? Qt::SolidLine : Qt::DashLine));
        p.setBrush(fill);
        p.drawRect(QRectF(press_, at).normalized());
        // The selection rectangle replaces the pick box while it is being drawn.
        return;
    }
    if (const std::optional<cad::SnapPoint> snap = SnapNear(at)) {
        // The point a click takes: a square on an end point, a circle on a centre.
        const QPointF q = view.Map({static_cast<double>(snap->point.x), static_cast<double>(snap->point.y)});
        p.setPen(QPen(QColor(80, 220, 255), 2));
        p.setBrush(Qt::NoBrush);
        const QRectF box(q.x() - 6, q.y() - 6, 12, 12);
        if (snap->kind == cad::SnapPoint::Kind::Center) p.drawEllipse(box);
        else p.drawRect(box);
    }
    if (kind == DrawingWindow::Request::Insertion && !window_.PlacementPreview().model_space.empty()) {
        // The block where a click would put it.
        cad::Drawing& shown = preview_at_cursor_;
        // Works on a copy, so moving the insertion leaves the window's preview as it was. The
        // preview's first entity must hold an InsertGeom, or std::get throws.
        shown = window_.PlacementPreview();
        const Point2 w = view.Unmap(at);
        std::get<cad::InsertGeom>(shown.model_space.front().geom).insertion = {w.x, w.y, 0};
        p.setOpacity(0.7);
        marker_.Paint(p, shown, view);
        // The same painter draws the remaining parts, which must be opaque again.
        p.setOpacity(1);
    }
    const std::optional<TAcadPoint>& from = window_.request_.base;
    if (from) {
        p.setPen(QPen(QColor(255, 220, 80), 1, Qt::DashLine));
        p.drawLine(view.Map({static_cast<double>(from->x), static_cast<double>(from->y)}), at);
    }
    if (kind == DrawingWindow::Request::Entity || kind == DrawingWindow::Request::Selection) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(at.x() - kPickBoxPixels, at.y() - kPickBoxPixels, 2 * kPickBoxPixels, 2 * kPickBoxPixels));
    }
}

}  // namespace velsorn::gui
